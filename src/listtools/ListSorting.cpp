#include "listtools/ListSorting.h"

#include "chrome/ReportModel.h"

#include <QHeaderView>

namespace moquan {

void enableListSorting(ReportView *view, ListSorter &sorter)
{
    sorter.clearMarker();
    view->setSortMarker(-1, Qt::AscendingOrder);
    QObject::connect(view, &ReportView::headerClicked, view, [view, &sorter](int column) {
        if (column < 0 || column >= view->reportModel()->columnCount())
            return;
        const Qt::SortOrder order = sorter.click(column);
        sortListKeepingSelection(view, column, order);
        view->setSortMarker(column, order);
    });
}

void sortListKeepingSelection(ReportView *view, int column, Qt::SortOrder order)
{
    ReportModel *model = view->reportModel();
    const int selected = view->currentRow();
    const qint64 value = selected >= 0 ? model->value(selected) : 0;
    model->sortByColumn(column, order);
    if (selected < 0)
        return;
    // The selection follows its row through the model's move; the record id
    // is looked up only where it did not.
    int row = view->currentRow();
    if (row < 0 || model->value(row) != value)
        row = model->findValue(value);
    if (row >= 0)
        view->setCurrentRow(row);
}

} // namespace moquan
