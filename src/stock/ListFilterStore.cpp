/*
 * Turns one ListFilter into the table, condition, bound values and order that select a purchase or
 * sales list's rows. Every kind keeps the newest-first order on the date column. Month becomes the
 * same between-range as DateRange, with its first and last day worked out here.
 */
#include "stock/ListFilterStore.h"

#include "store/DateText.h"

#include <QDate>

namespace moquan {

namespace {

// The first and last DateText of a month.
QString monthStart(int year, int month)
{
    return dateText(QDate(year, month, 1));
}

QString monthEnd(int year, int month)
{
    const QDate first(year, month, 1);
    // Example: for a February of 29 days, daysInMonth() is 29, so 28 days are added to the 1st and
    // the end is the 29th.
    return dateText(first.addDays(first.daysInMonth() - 1));
}

} // namespace

TableRows filteredRows(const ListFilter &view, const FilteredTable &t)
{
    TableRows rows{t.table, {}, {}, QStringLiteral("order by %1 desc").arg(t.dateColumn)};
    // Only the column name goes into the SQL text; both dates travel as bound values.
    const QString between = QStringLiteral("where %1 between ? and ?").arg(t.dateColumn);
    switch (view.kind) {
    case ListFilter::Kind::All:
        break;
    case ListFilter::Kind::Month:
        if (view.month < 1 || view.month > 12) {
            // The list shows nothing for a month that does not exist.
            rows.condition = QStringLiteral("where 0");
            break;
        }
        rows.condition = between;
        rows.values = {monthStart(view.year, view.month), monthEnd(view.year, view.month)};
        break;
    case ListFilter::Kind::DateRange:
        rows.condition = between;
        rows.values = {view.from, view.to};
        break;
    case ListFilter::Kind::Product:
        rows.condition = QStringLiteral("where %1=?").arg(t.productColumn);
        rows.values = {view.product};
        break;
    }
    return rows;
}

} // namespace moquan
