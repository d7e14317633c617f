/*
 * Counts and walks the rows a TableRows selects. Both build their query from a head, then the
 * optional condition and, for the walk only, the order. The walk reads every column the schema
 * lists for the table, in that order, and hands each row to the caller until the caller says stop,
 * the rows run out or the recordset fails.
 */
#include "store/TableRows.h"

#include "store/Database.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"

#include <QStringList>

namespace moquan {

namespace {

// Appends the condition, then the order, each after one space. The count passes ordered false,
// since order does not change count(*). Example: head `select count(*) from "T"` with condition
// "where a=?" gives `select count(*) from "T" where a=?`.
QString sqlOf(const QString &head, const TableRows &rows, bool ordered)
{
    QString sql = head;
    if (!rows.condition.isEmpty())
        sql += QLatin1Char(' ') + rows.condition;
    if (ordered && !rows.order.isEmpty())
        sql += QLatin1Char(' ') + rows.order;
    return sql;
}

} // namespace

Result<qint64> countTableRows(Database &db, const TableRows &rows)
{
    Recordset n =
        db.Query(sqlOf(QStringLiteral("select count(*) from \"%1\"").arg(rows.table), rows, false),
                 rows.values);
    if (!n.isValid() || n.IsEOF())
        return Failure::of(n, db);
    return n.integerAt(1);
}

Done forEachTableRow(Database &db, const TableRows &rows, const TakeTableRow &take)
{
    const QStringList columns = tableColumns(rows.table);
    if (columns.isEmpty())
        return Failure::refused(QStringLiteral("没有数据表“%1”").arg(rows.table));
    const SqlDialect &d = db.dialect();
    QStringList quoted;
    for (const QString &c : columns)
        quoted << d.name(c);
    Recordset rs = db.Query(sqlOf(QStringLiteral("select %1 from %2")
                                      .arg(quoted.join(QLatin1Char(',')), d.name(rows.table)),
                                  rows, true),
                            rows.values);
    if (!rs.isValid())
        return Failure::of(rs, db);
    const int n = int(columns.size());
    QVariantList values(n);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        for (int c = 0; c < n; ++c)
            values[c] = rs.isNullAt(c + 1) ? QVariant() : rs.ReadColByIndex(c + 1);
        if (!take(values))
            return {};
    }
    // A walk that stopped at an error is not the end of the table.
    if (!rs.isValid())
        return Failure::of(rs, db);
    return {};
}

} // namespace moquan
