/*
 * Reads the one product row that a booking is made against, found either by its ID or by its name.
 * Both lookups share one query helper, which appends the dialect's row-lock clause so the row
 * stays held for the rest of the booking's transaction. No matching row gives nullopt, and a
 * failed query gives a Failure.
 */
#include "stock/BookedProductStore.h"

#include "store/Database.h"
#include "store/SqlDialect.h"

namespace moquan {

namespace {

Result<std::optional<BookedProduct>> heldProduct(Database &db, const QString &key,
                                                 const QVariant &value)
{
    // The key is a column name pasted into the SQL text, and only the two fixed names below ever
    // reach it; the value is a bound parameter. If several rows match, the lowest ID wins because
    // of the order by.
    Recordset rs = db.Query(QStringLiteral("select ID,产品名称,产品编号,产品定价,库存数,使用天数,"
                                           "类别,大类别 from 产品 where %1=? order by ID")
                                    .arg(key)
                                + QString::fromUtf8(db.dialect().lockRows),
                            {value});
    if (!rs.isValid())
        return Failure::of(rs, db);
    if (rs.IsEOF())
        return std::optional<BookedProduct>();
    return std::optional<BookedProduct>(
        BookedProduct{rs.integerAt(1), rs.textAt(2), rs.textAt(3),
                      money::Amount::fromStored(rs.numberAt(4)),
                      rs.integerAt(5), rs.integerAt(6), rs.textAt(7), rs.textAt(8)});
}

} // namespace

Result<std::optional<BookedProduct>> bookedProduct(Database &db, qint64 id)
{
    return heldProduct(db, QStringLiteral("ID"), id);
}

Result<std::optional<BookedProduct>> bookedProduct(Database &db, const QString &name)
{
    // An empty name counts as no product, so no query runs and no row is locked.
    if (name.isEmpty())
        return std::optional<BookedProduct>();
    return heldProduct(db, QStringLiteral("产品名称"), name);
}

} // namespace moquan
