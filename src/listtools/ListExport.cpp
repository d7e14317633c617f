#include "listtools/ListExport.h"

#include "listtools/XlsWriter.h"
#include "platform/CheckedWrite.h"
#include "platform/SystemError.h"
#include "stock/StockStore.h"
#include "store/Schema.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace moquan {

namespace {

// How many records are read between two progress reports: often enough for
// a smooth bar, seldom enough that reporting costs nothing.
constexpr qint64 kProgressStep = 512;

QString quotedColumns(const QString &table)
{
    QStringList out;
    for (const QString &c : tableColumns(table))
        out << QLatin1Char('"') + c + QLatin1Char('"');
    return out.join(QLatin1Char(','));
}

// The condition of a purchase or sales view on its date and product columns.
void setViewCondition(ExportQuery &q, const ListView &view, const QString &dateColumn,
                      const QString &productColumn)
{
    const QString between = QStringLiteral("where %1 between ? and ?").arg(dateColumn);
    switch (view.kind) {
    case ListView::Kind::All:
        break;
    case ListView::Kind::Month:
        if (view.month < 1 || view.month > 12) {
            // The lists show nothing for a month that does not exist.
            q.condition = QStringLiteral("where 0");
            break;
        }
        q.condition = between;
        q.values = {monthStart(view.year, view.month), monthEnd(view.year, view.month)};
        break;
    case ListView::Kind::DateRange:
        q.condition = between;
        q.values = {view.from, view.to};
        break;
    case ListView::Kind::Product:
        q.condition = QStringLiteral("where %1=?").arg(productColumn);
        q.values = {view.product};
        break;
    }
    q.order = QStringLiteral("order by %1 desc").arg(dateColumn);
}

} // namespace

QString ExportQuery::selectSql() const
{
    QString sql = QStringLiteral("select %1 from \"%2\"").arg(quotedColumns(table), table);
    if (!condition.isEmpty())
        sql += QLatin1Char(' ') + condition;
    if (!order.isEmpty())
        sql += QLatin1Char(' ') + order;
    return sql;
}

QString ExportQuery::countSql() const
{
    QString sql = QStringLiteral("select count(*) from \"%1\"").arg(table);
    if (!condition.isEmpty())
        sql += QLatin1Char(' ') + condition;
    return sql;
}

ExportQuery productExport()
{
    return {QStringLiteral("产品"), QStringLiteral("产品列表"), {}, {}, {}};
}

ExportQuery customerExport()
{
    return {QStringLiteral("顾客"), QStringLiteral("用户列表"), {}, {}, {}};
}

ExportQuery purchaseExport(const ListView &view)
{
    ExportQuery q{QStringLiteral("进货"), QStringLiteral("进货列表"), {}, {}, {}};
    setViewCondition(q, view, QStringLiteral("进货日期"), QStringLiteral("产品名称"));
    return q;
}

ExportQuery salesExport(const ListView &view)
{
    ExportQuery q{QStringLiteral("销售"), QStringLiteral("销售列表"), {}, {}, {}};
    setViewCondition(q, view, QStringLiteral("购买日期"), QStringLiteral("购买产品"));
    return q;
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
    const QStringList columns = tableColumns(query.table);
    if (columns.isEmpty())
        return fail(QStringLiteral("没有数据表“%1”").arg(query.table));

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
    if (progress) {
        Recordset count = db_.Query(query.countSql(), query.values);
        if (!count.isValid())
            return fail(QStringLiteral("读取记录失败：") + db_.failureText());
        total = count.integerAt(1);
    }

    Recordset rs = db_.Query(query.selectSql(), query.values);
    if (!rs.isValid())
        return fail(QStringLiteral("读取记录失败：") + db_.failureText());
    XlsWriter writer;
    if (!writer.begin(query.sheet, columns))
        return fail(writer.errorString());
    const int n = int(columns.size());
    QList<QVariant> values(n);
    qint64 done = 0;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        for (int c = 0; c < n; ++c)
            values[c] = rs.isNullAt(c + 1) ? QVariant() : rs.ReadColByIndex(c + 1);
        if (!writer.addRow(values))
            return fail(writer.errorString());
        if (progress && ++done % kProgressStep == 0 && !progress(done, qMax(total, done)))
            return ExportResult::Cancelled;
    }
    if (!rs.isValid())
        return fail(QStringLiteral("读取记录失败：") + rs.failureText());
    rs.CloseRecordset();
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
