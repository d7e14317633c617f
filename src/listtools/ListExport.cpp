#include "listtools/ListExport.h"

#include "listtools/XlsWriter.h"
#include "platform/CheckedWrite.h"
#include "platform/SystemError.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace moquan {

namespace {

// How many records are read between two progress reports: often enough for
// a smooth bar, seldom enough that reporting costs nothing.
constexpr qint64 kProgressStep = 512;

} // namespace

ExportQuery tableExport(const TableRows &rows, const QString &sheet, Database &db)
{
    return {sheet, tableColumns(rows.table), [&db, rows] { return countTableRows(db, rows); },
            [&db, rows](const TakeTableRow &take) { return forEachTableRow(db, rows, take); }};
}

ExportQuery productExport()
{
    return tableExport({QStringLiteral("产品"), {}, {}, {}}, QStringLiteral("产品列表"));
}

ExportQuery customerExport()
{
    return tableExport({QStringLiteral("顾客"), {}, {}, {}}, QStringLiteral("用户列表"));
}

ExportResult ListExporter::fail(const QString &reason)
{
    problem_ = reason;
    return ExportResult::Failed;
}

ExportResult ListExporter::exportTo(const ExportQuery &query, const QString &path,
                                    const ExportProgress &progress)
{
    problem_.clear();
    if (query.columns.isEmpty())
        return fail(QStringLiteral("没有要导出的列"));

    // A file that may not be written is not replaced either (the checked
    // write refuses it too; saying so here spares reading every record first).
    const QFileInfo target(path);
    const auto fileFail = [this, &path](const QString &reason) {
        return fail(
            QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (target.isDir())
        return fileFail(systemErrorText(EISDIR));
    if (isReadOnlyFile(path))
        return fileFail(QStringLiteral("文件是只读的"));
    if (!target.dir().exists())
        return fileFail(systemErrorText(ENOENT));

    qint64 total = 0;
    if (progress && query.count) {
        const Result<qint64> count = query.count();
        if (!count)
            return fail(QStringLiteral("读取记录失败：") + count.reason());
        total = *count;
    }

    XlsWriter writer;
    if (!writer.begin(query.sheet, query.columns))
        return fail(writer.errorString());
    // The walk is stopped by a refused row or a cancel; why is kept here.
    QString writeProblem;
    bool cancelled = false;
    qint64 done = 0;
    const Done read = query.records([&](const QVariantList &values) {
        if (!writer.addRow(values)) {
            writeProblem = writer.errorString();
            return false;
        }
        if (progress && ++done % kProgressStep == 0 && !progress(done, qMax(total, done))) {
            cancelled = true;
            return false;
        }
        return true;
    });
    if (!writeProblem.isEmpty())
        return fail(writeProblem);
    if (cancelled)
        return ExportResult::Cancelled;
    if (!read)
        return fail(QStringLiteral("读取记录失败：") + read.reason());
    if (progress && !progress(done, qMax(total, done)))
        return ExportResult::Cancelled;

    CheckedWrite file(path);
    if (!file.open())
        return fileFail(file.result().reason);
    if (!writer.finish(file.device())) {
        file.cancel();
        return !file.result() ? fileFail(file.result().reason) : fail(writer.errorString());
    }
    if (const WriteResult written = file.commit(); !written)
        return fileFail(written.reason);
    return ExportResult::Written;
}

} // namespace moquan
