#include "listtools/HeaderSorting.h"

#include "listtools/ReportModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleOption>

namespace moquan {

namespace {

// The header marker of a sorted column: a triangle pointing up over a column
// sorted ascending (the smallest first), down over one sorted descending, as
// Qt's own styles draw it on Windows and macOS.  Fusion on Linux draws the
// two the other way round (Qt::AscendingOrder becomes a downward arrow), so
// the marker is drawn here from the order the header holds, the order the
// rows were sorted in, whatever the platform.
class SortMarkerStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const auto *header = qobject_cast<const QHeaderView *>(widget);
        const auto *o = qstyleoption_cast<const QStyleOptionHeader *>(option);
        if (element != PE_IndicatorHeaderArrow || !header || !o
            || o->sortIndicator == QStyleOptionHeader::None) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool up = header->sortIndicatorOrder() == Qt::AscendingOrder;
        const QRectF r = option->rect;
        const qreal w = qMin<qreal>(9, r.width());
        const qreal h = qMin<qreal>(5, r.height());
        const QPointF c = r.center();
        QPainterPath arrow;
        if (up) {
            arrow.moveTo(c.x() - w / 2, c.y() + h / 2);
            arrow.lineTo(c.x() + w / 2, c.y() + h / 2);
            arrow.lineTo(c.x(), c.y() - h / 2);
        } else {
            arrow.moveTo(c.x() - w / 2, c.y() - h / 2);
            arrow.lineTo(c.x() + w / 2, c.y() - h / 2);
            arrow.lineTo(c.x(), c.y() + h / 2);
        }
        arrow.closeSubpath();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(option->palette.windowText());
        painter->drawPath(arrow);
        painter->restore();
    }
};

} // namespace

void enableListSorting(ReportView *view, ListSorter &sorter)
{
    auto *style = new SortMarkerStyle;
    style->setParent(view->horizontalHeader());
    view->horizontalHeader()->setStyle(style);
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
