/*
 * Runs the export of a list from the user's side: chooseXlsFile asks for a name, completes it
 * through xlsFileName and asks before replacing a file. exportListToExcel then hands the query and
 * path to a ListExporter while a modal progress bar follows its reports and can cancel it. A
 * failure is shown with the exporter's reason, and the result goes back to the caller either way.
 */
#include "listtools/ExportDialog.h"

#include "chrome/DialogService.h"

#include <QFileInfo>
#include <QProgressDialog>

namespace moquan {

namespace {

const QString kSuffix = QStringLiteral(".xls");

} // namespace

QString xlsFileName(const QString &chosen)
{
    // The suffix test ignores case, so "账目.XLS" is kept as it is while "账目" becomes "账目.xls".
    return chosen.endsWith(kSuffix, Qt::CaseInsensitive) ? chosen : chosen + kSuffix;
}

QString chooseXlsFile(QWidget *parent)
{
    const QString chosen = dialogs().newFileName(parent, QStringLiteral("请请输入文件名："),
                                                 QStringLiteral("Excel文件 (*.xls)"));
    if (chosen.isEmpty())
        return QString();
    const QString path = xlsFileName(chosen);
    // Declining the replacement returns an empty path, which the caller treats like a cancelled
    // name dialog.
    if (QFileInfo::exists(path)
        && !dialogs().confirm(
            parent,
            QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QFileInfo(path).fileName()),
            QStringLiteral("询问")))
        return QString();
    return path;
}

ExportResult exportListToExcel(QWidget *parent, const ExportQuery &query)
{
    const QString path = chooseXlsFile(parent);
    if (path.isEmpty())
        return ExportResult::Cancelled;

    // The bar shows only when the export takes long enough to need one.
    QProgressDialog bar(QStringLiteral("正在导出%1……").arg(query.sheet), QStringLiteral("取消"), 0,
                        100, parent);
    bar.setWindowTitle(QStringLiteral("导出到Excel"));
    bar.setWindowModality(Qt::WindowModal);
    bar.setMinimumDuration(400);
    // With auto-close and auto-reset off, the bar stays up at its last value until close() below,
    // whatever value the callback sets.
    bar.setAutoClose(false);
    bar.setAutoReset(false);
    bar.setValue(0);
    ListExporter exporter;
    const ExportResult result = exporter.exportTo(query, path, [&bar](qint64 done, qint64 total) {
        // The last step, writing the file, is the tenth part of the bar.
        const int max = 1000;
        bar.setMaximum(max);
        // Reading the records fills 900 of the 1000 steps; for example, 256 done of 512 sets 450.
        bar.setValue(total > 0 ? int(done * 900 / total) : 0);
        if (done == total)
            bar.setLabelText(QStringLiteral("正在写入文件……"));
        // Returning false stops the exporter's walk, so a click on 取消 ends in
        // ExportResult::Cancelled.
        return !bar.wasCanceled();
    });
    bar.close();
    if (result == ExportResult::Failed)
        dialogs().messageBox(parent, QStringLiteral("导出失败\n") + exporter.problem(),
                             QStringLiteral("失败"), DialogIcon::Warning);
    return result;
}

} // namespace moquan
