#pragma once
// Whole rows of a table as they are stored: every column in stored order,
// each value typed as the database holds it (a NULL stays a null QVariant,
// not an empty text).  The exports write them to a workbook one by one, so
// that a table of 200 000 rows is never held in memory twice.
#include "store/Result.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace moquan {

// Which rows of a table: all of them, or those a condition keeps, in an order.
struct TableRows {
    QString table;
    QString condition; // empty, or "where ..." with ? for the values below
    QVariantList values;
    QString order; // empty, or "order by ..."
};

// Takes one row; false stops the walk (which is then no failure).
using TakeTableRow = std::function<bool(const QVariantList &values)>;

// How many rows `rows` selects.
Result<qint64> countTableRows(Database &db, const TableRows &rows);
// Hands each row to `take`, every column of the table in stored order.  A
// walk that stopped at an error returns its failure; the rows handed over
// before it are to be dropped.
Done forEachTableRow(Database &db, const TableRows &rows, const TakeTableRow &take);

} // namespace moquan
