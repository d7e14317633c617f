/*
 * Writes what a list view shows to an .xls workbook. saveShownList collects the visible columns in
 * header order and names them by the model's header texts. It then feeds every model row, from 0
 * up, to an XlsWriter. exportShownList asks for a path, calls saveShownList, and reports a failure
 * with the writer's reason in a warning box; an empty path writes nothing.
 */
#include "listtools/ShownListExport.h"

#include "chrome/DialogService.h"
#include "listtools/ExportDialog.h"
#include "listtools/ReportModel.h"
#include "listtools/XlsWriter.h"

#include <QFileInfo>
#include <QHeaderView>

namespace moquan {

bool saveShownList(const ReportView *view, const QString &sheet, const QString &path,
                   QString *problem)
{
    const ReportModel *model = view->reportModel();
    const QHeaderView *header = view->horizontalHeader();
    QList<int> columns;
    // Walks visual positions so the columns follow the order the header shows; logicalIndex maps
    // each back to a model column, and a negative index or a hidden column is skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (column >= 0 && !view->isColumnHidden(column))
            columns.append(column);
    }
    QStringList names;
    for (int c : columns)
        names << model->headerText(c);
    XlsWriter writer;
    bool ok = writer.begin(sheet, names);
    // With ok in the condition, the loop stops at the first refused row, and save is then skipped;
    // the writer keeps its first error for errorString.
    for (int row = 0; ok && row < model->rowCount(); ++row) {
        QList<QVariant> values;
        values.reserve(columns.size());
        // An amount goes as the exact money number, which the sheet can add
        // up; every other cell as the text it shows.
        for (int c : columns)
            values.append(model->isMoney(row, c) ? QVariant::fromValue(model->amount(row, c))
                                                 : QVariant(model->text(row, c)));
        ok = writer.addRow(values);
    }
    ok = ok && writer.save(path);
    if (!ok && problem)
        *problem = writer.errorString();
    return ok;
}

ExportResult exportShownList(QWidget *parent, const ReportView *view, const QString &sheet)
{
    // An empty path is taken as a cancelled choice and returns before anything is written.
    const QString path = chooseXlsFile(parent);
    if (path.isEmpty())
        return ExportResult::Cancelled;
    QString problem;
    if (saveShownList(view, sheet, path, &problem))
        return ExportResult::Written;
    dialogs().messageBox(parent, QStringLiteral("导出失败\n") + problem, QStringLiteral("失败"),
                         DialogIcon::Warning);
    return ExportResult::Failed;
}

} // namespace moquan
