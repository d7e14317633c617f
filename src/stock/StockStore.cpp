#include "stock/StockStore.h"

#include "catalog/ProductSearch.h"
#include "customers/CustomerStore.h"
#include "stock/BookedProductStore.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/SqlDialect.h"

#include <algorithm>

namespace moquan {

namespace {

// Every purchase and sale row is written by PurchaseStore::book and
// SaleStore::book, inside the action's one transaction (their writes nest),
// from the product read again by its ID (bookedProduct): a product renamed
// since it was listed is still found, and booked under its name now.

// Holds the rows of the products an action is about to move until it ends,
// taken in the order of their IDs, so that two desks' actions over the same
// products never each hold a row the other waits for.  (The file book's
// action holds the whole file from its start.)
bool holdProducts(Database &db, QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    constexpr qsizetype kChunk = 500;
    for (qsizetype from = 0; from < ids.size(); from += kChunk) {
        const QList<qint64> part = ids.mid(from, kChunk);
        QVariantList values;
        for (qint64 id : part)
            values << id;
        QStringList marks(part.size(), QStringLiteral("?"));
        Recordset rs = db.Query(QStringLiteral("select id from 产品 where id in (%1) order by id")
                                        .arg(marks.join(QLatin1Char(',')))
                                    + QString::fromUtf8(db.dialect().lockRows),
                                values);
        if (!rs.isValid())
            return false;
    }
    return true;
}

} // namespace

namespace {

// The question put when corrections were made against figures that another
// desk or window changed since the list showed them.
QString staleQuestion(const QList<StaleStock> &stale)
{
    QStringList lines{kChangedMeanwhile + QStringLiteral("。现在保存的是：")};
    for (const StaleStock &s : stale)
        lines << QStringLiteral("产品“%1”：库存 %2（列表中是 %3），使用天数 %4（列表中是 %5）")
                     .arg(s.product)
                     .arg(s.storedStock)
                     .arg(s.listedStock)
                     .arg(s.storedDays)
                     .arg(s.listedDays);
    lines << QStringLiteral("所有修改都还没有保存。");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

Result<StockCorrections> StockStore::saveProductCorrections(
    const QList<ProductCorrection> &corrections, const QString &today)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Result<StockCorrections> {
        StockCorrections done;
        QList<StaleStock> stale;
        Database &db = db_;
        Transaction tx(db);
        // The database's failure, its kind kept; nothing was written, which
        // the reason says with the product whose change was refused.
        auto fail = [&db](const QString &name) {
            Failure f = Failure::of(db);
            if (!name.isEmpty())
                f.reason = QStringLiteral("产品“%1”的修改没有被保存，所有修改都已撤回。\n")
                               .arg(name)
                    + f.reason;
            return f;
        };
        if (!tx.isActive())
            return fail(QString());
        QList<qint64> ids;
        for (const ProductCorrection &c : corrections)
            if (c.stock != c.listedStock || c.days != c.listedDays)
                ids << c.id;
        if (!holdProducts(db, ids))
            return fail(QString());
        for (const ProductCorrection &c : corrections) {
            const Result<std::optional<BookedProduct>> read = bookedProduct(db, c.id);
            if (!read)
                return read.failure();
            const std::optional<BookedProduct> &p = *read;
            if (!p)
                continue; // deleted since it was listed: nothing to correct

            if ((c.stock != c.listedStock && p->stock != c.listedStock)
                || (c.days != c.listedDays && p->days != c.listedDays)) {
                // Changed elsewhere since it was listed: the correction was made
                // against a figure that no longer holds.
                stale.append({c.id, p->name, c.listedStock, p->stock, p->days, c.listedDays});
                continue;
            }
            if (c.days != c.listedDays) {
                if (!db.ExecuteSql(QStringLiteral("update 产品 set 使用天数=? where id=?"),
                                   {c.days, c.id}))
                    return fail(p->name);
                ++done.daysChanged;
            }
            if (c.stock != c.listedStock) {
                if (const Done booked = PurchaseStore(db).book(
                        *p, {today, p->price, c.stock - c.listedStock, {}, {}});
                    !booked) {
                    Failure f = booked.failure();
                    f.reason = QStringLiteral("产品“%1”的修改没有被保存，所有修改都已撤回。\n")
                                   .arg(p->name)
                        + f.reason;
                    return f;
                }
                ++done.purchasesBooked;
            }
        }
        if (!stale.isEmpty()) // the transaction is rolled back
            return Failure::refused(Refusal::Changed, staleQuestion(stale), stale);
        if (!tx.commit())
            return fail(QString());
        return done;
    });
}

// ---- The stock window's rows -------------------------------------------------

namespace {

// The columns the stock window reads; the picture and introduction stay out,
// so that listing every product never loads picture bytes.
const QString kStockColumns =
    QStringLiteral("ID,产品名称,产品编号,产品定价,库存数,警戒库存,使用天数,类别,大类别");

struct Statement {
    QString sql;
    QVariantList params;
};

// The statement of the products the stock window lists: see StockSelection.
Statement stockProductsQuery(StockMode mode, const StockSelection &selection)
{
    const QString select = QStringLiteral("select %1 from 产品 ").arg(kStockColumns);
    const QString order = QStringLiteral(" order by ID");
    if (selection.browsing) {
        if (selection.brand.isEmpty())
            return {select + order, {}};
        // A category is chosen from the brand's own list, so it is found
        // under that brand: another brand may have a category of that name.
        if (!selection.category.isEmpty())
            return {select + QStringLiteral("where 大类别=? and 类别=?") + order,
                    {selection.brand, selection.category}};
        return {select + QStringLiteral("where 大类别=?") + order, {selection.brand}};
    }
    if (mode == StockMode::Selling)
        return {select + QStringLiteral("where 库存数>0") + order, {}};
    // Purchasing: what is owed (below zero) and what ran short of its alert level.
    return {select + QStringLiteral("where 库存数<0 or (警戒库存>0 and 库存数<=警戒库存)") + order,
            {}};
}

// One product over the same columns.
Statement stockProductQuery(qint64 id)
{
    return {QStringLiteral("select %1 from 产品 where ID=?").arg(kStockColumns), {id}};
}

// Reads the rows of a query over the stock window's columns, by position.
Done readStockProducts(Database &db, Recordset rs, const std::function<void(StockProduct &&)> &take)
{
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
        StockProduct p;
        p.id = rs.integerAt(1);
        p.name = rs.textAt(2);
        p.number = rs.textAt(3);
        p.price = money::Amount::fromStored(rs.numberAt(4));
        p.stock = rs.integerAt(5);
        p.alertLevel = rs.integerAt(6);
        p.days = rs.integerAt(7);
        p.category = rs.textAt(8);
        p.brand = rs.textAt(9);
        take(std::move(p));
    }
    // A walk that stopped at an error is not a short list.
    if (!rs.isValid())
        return Failure::of(rs, db);
    return {};
}

} // namespace

Done StockStore::readStockProducts(StockMode mode, const StockSelection &selection,
                                   const std::function<void(StockProduct &&)> &take)
{
    const Statement query = stockProductsQuery(mode, selection);
    return moquan::readStockProducts(db_, db_.Query(query.sql, query.params), take);
}

Result<std::optional<StockProduct>> StockStore::stockProduct(qint64 id)
{
    std::optional<StockProduct> found;
    const Statement query = stockProductQuery(id);
    if (const Done read =
            moquan::readStockProducts(db_, db_.Query(query.sql, query.params),
                                      [&found](StockProduct &&p) { found = std::move(p); });
        !read)
        return read.failure();
    return found;
}

Result<StockRecorded> StockStore::recordStockRows(StockMode mode,
                                                 const QList<StockRecordRow> &rows)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Result<StockRecorded> {
        StockRecorded result;
        // A refusal or failure of one row leaves every row unrecorded; the
        // reason names the product, the failure keeps its kind and code.
        const auto refuse = [](const QString &product, Failure why) {
            why.reason = QStringLiteral("产品“%1”：%2").arg(product, why.reason);
            return why;
        };
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        QList<qint64> ids;
        for (const StockRecordRow &row : rows)
            ids << row.productId;
        if (!holdProducts(db_, ids))
            return Failure::of(db_);
        for (const StockRecordRow &row : rows) {
            // By ID, so that a product renamed since it was listed is still found.
            const Result<std::optional<BookedProduct>> read = bookedProduct(db_, row.productId);
            if (!read)
                return refuse(row.product, read.failure());
            const std::optional<BookedProduct> &p = *read;
            if (!p) {
                result.missing.append(row.product);
                continue;
            }
            const QString &name = p->name;
            if (!isValidDateText(row.date))
                return refuse(name, Failure::refused(Refusal::NotADate,
                                                     QStringLiteral("日期“%1”不是一个日期。")
                                                         .arg(row.date)));
            const money::RowAmounts priced = money::amounts(row.price, row.quantity);
            if (!priced.amount.inRange() || !priced.netAmount.inRange())
                return refuse(name, Failure::refused(Refusal::TooLarge,
                                                     QStringLiteral("总金额 %1 超出了可以记下的金额。")
                                                         .arg(priced.amount.numberText())));
            const QString date = ToDateText(row.date);
            if (mode == StockMode::Purchasing) {
                if (const Done booked =
                        PurchaseStore(db_).book(*p, {date, row.price, row.quantity, {}, {}});
                    !booked)
                    return refuse(name, booked.failure());
            } else {
                const Result<bool> known = CustomerStore(db_).isBuyer(row.buyer);
                if (!known)
                    return refuse(name, known.failure());
                if (!*known)
                    return refuse(name, Failure::refused(Refusal::NoSuchCustomer,
                                                         row.buyer + QStringLiteral(" 用户不存在")));
                SaleFields sale;
                sale.customer = row.buyer;
                sale.date = date;
                sale.useUntil = carriedDateText(DateAddDays(date, QString::number(p->days)));
                sale.price = row.price;
                sale.quantity = row.quantity;
                // The listed price is the catalogue's to the cent: only a
                // price the user typed replaces the catalogue's, as typed.
                if (!row.priceTyped)
                    sale.shownListPrice = row.price;
                if (const Result<qint64> booked = SaleStore(db_).book(*p, sale); !booked)
                    return refuse(name, booked.failure());
            }
            ++result.recorded;
        }
        if (!tx.commit())
            return Failure::of(db_);
        return result;
    });
}

} // namespace moquan
