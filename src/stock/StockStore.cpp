#include "stock/StockStore.h"

#include "catalog/ProductSearch.h"
#include "customers/CustomerStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/SqlDialect.h"

#include <algorithm>

namespace moquan {

namespace {

// A row of 进货 or 销售 of Q pieces at price P is priced by the money
// module's one rule (money::amounts): at P to the cent, which is also the
// 产品定价 it keeps here, so the stored row agrees with itself
// (合计 = 产品定价 × Q, its net = 合计 × kNetFactor).

// The catalogue fields a purchase or sale row copies, read by ID.
struct ListedProduct {
    QString name;
    QString number;
    double price = 0;
    qint64 stock = 0;
    qint64 days = 0;
    QString category;
    QString brand;
};

// nullopt with *failed false when the product is gone; with *failed true
// when it could not be read.
std::optional<ListedProduct> listedProduct(Database &db, qint64 id, bool *failed)
{
    *failed = false;
    // The row stays as read until the action ends: its stock is checked
    // against what the window showed, then moved.
    Recordset rs = db.Query(QStringLiteral("select 产品名称,产品编号,产品定价,库存数,使用天数,类别,"
                                           "大类别 from 产品 where ID=?")
                                + QString::fromUtf8(db.dialect().lockRows),
                            {id});
    if (!rs.isValid()) {
        *failed = true;
        return std::nullopt;
    }
    if (rs.IsEOF())
        return std::nullopt;
    return ListedProduct{rs.textAt(1),    rs.textAt(2),    rs.numberAt(3), rs.integerAt(4),
                         rs.integerAt(5), rs.textAt(6), rs.textAt(7)};
}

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

// Books a purchase of `quantity` pieces of the product `id` priced at
// `price`, and moves its stock by the quantity.
bool bookPurchase(Database &db, qint64 id, const ListedProduct &p, const QString &date,
                  double price, qint64 quantity)
{
    const money::Amounts r = money::amounts(price, quantity);
    return db.ExecuteSql(
               QStringLiteral("INSERT INTO 进货 (产品名称,产品编号,进货日期,产品定价,净额,本次进货,"
                              "进货合计,进货净额,类别,大类别) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {p.name, p.number, date, r.price, r.net, quantity, r.amount, r.netAmount,
                p.category, p.brand})
        && db.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where ID=?"),
                         {quantity, id});
}

} // namespace

CorrectionResult StockStore::saveProductCorrections(const QList<ProductCorrection> &corrections,
                                                    const QString &today)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> CorrectionResult {
        CorrectionResult result;
        Database &db = db_;
        Transaction tx(db);
        if (!tx.isActive()) {
            result.failure = Failure::of(db);
            return result;
        }
        auto fail = [&](const QString &name) {
            result.failure = Failure::of(db);
            result.failedProduct = name;
            result.daysChanged = result.purchasesBooked = 0;
            return result;
        };
        QList<qint64> ids;
        for (const ProductCorrection &c : corrections)
            if (c.stock != c.listedStock || c.days != c.listedDays)
                ids << c.id;
        if (!holdProducts(db, ids))
            return fail(QString());
        for (const ProductCorrection &c : corrections) {
            bool failed = false;
            const std::optional<ListedProduct> p = listedProduct(db, c.id, &failed);
            if (failed)
                return fail(QString());
            if (!p)
                continue; // deleted since it was listed: nothing to correct

            if ((c.stock != c.listedStock && p->stock != c.listedStock)
                || (c.days != c.listedDays && p->days != c.listedDays)) {
                // Changed elsewhere since it was listed: the correction was made
                // against a figure that no longer holds.
                result.stale.append(
                    {c.id, p->name, c.listedStock, p->stock, p->days, c.listedDays});
                continue;
            }
            if (c.days != c.listedDays) {
                if (!db.ExecuteSql(QStringLiteral("update 产品 set 使用天数=? where id=?"),
                                   {c.days, c.id}))
                    return fail(p->name);
                ++result.daysChanged;
            }
            if (c.stock != c.listedStock) {
                if (!bookPurchase(db, c.id, *p, today, p->price, c.stock - c.listedStock))
                    return fail(p->name);
                ++result.purchasesBooked;
            }
        }
        if (!result.stale.isEmpty()) {
            result.daysChanged = result.purchasesBooked = 0;
            return result; // the transaction is rolled back
        }
        if (!tx.commit())
            return fail(QString());
        result.ok = true;
        return result;
    });
}

QString monthStart(int year, int month)
{
    return dateText(QDate(year, month, 1));
}

QString monthEnd(int year, int month)
{
    const QDate first(year, month, 1);
    return dateText(first.addDays(first.daysInMonth() - 1));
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
        p.price = rs.numberAt(4);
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

StockRecordResult StockStore::recordStockRows(StockMode mode, const QList<StockRecordRow> &rows)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> StockRecordResult {
        StockRecordResult result;
        // A refusal or failure of one row leaves every row unrecorded; the
        // reason names the product.
        auto refuse = [&result](const QString &product, const QString &why) {
            result.problem = QStringLiteral("产品“%1”：%2").arg(product, why);
            result.recorded = 0;
            result.missing.clear();
            return result;
        };
        const auto failed = [this] { return Failure::of(db_).reason; };
        Transaction tx(db_);
        if (!tx.isActive()) {
            result.problem = failed();
            return result;
        }
        QList<qint64> ids;
        for (const StockRecordRow &row : rows)
            ids << row.productId;
        if (!holdProducts(db_, ids)) {
            result.problem = failed();
            return result;
        }
        for (const StockRecordRow &row : rows) {
            // By ID, so that a product renamed since it was listed is still found.
            bool failedRead = false;
            const std::optional<ListedProduct> p = listedProduct(db_, row.productId, &failedRead);
            if (failedRead)
                return refuse(row.product, failed());
            if (!p) {
                result.missing.append(row.product);
                continue;
            }
            const QString &name = p->name;
            if (!isValidDateText(row.date))
                return refuse(name, QStringLiteral("日期“%1”不是一个日期。").arg(row.date));
            const money::Amounts priced = money::amounts(row.price, row.quantity);
            if (!money::inRange(priced.amount) || !money::inRange(priced.netAmount))
                return refuse(name,
                              QStringLiteral("总金额 %1 超出了可以记下的金额。")
                                  .arg(money::numberText(priced.amount)));
            if (mode == StockMode::Purchasing) {
                if (!bookPurchase(db_, row.productId, *p, ToDateText(row.date), row.price,
                                  row.quantity))
                    return refuse(name, failed());
            } else {
                const Result<bool> known = CustomerStore(db_).isBuyer(row.buyer);
                if (!known)
                    return refuse(name, known.reason());
                if (!*known)
                    return refuse(name, row.buyer + QStringLiteral(" 用户不存在"));
                const QString date = ToDateText(row.date);
                const bool ok =
                    db_.ExecuteSql(
                        QStringLiteral(
                            "INSERT INTO 销售 (购买顾客,购买产品,产品编号,购买日期,预期用至,"
                            "产品定价,总金额,数量,净额,总净额,客户意见,销售单号,类别) "
                            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {row.buyer, p->name, p->number, date,
                         carriedDateText(DateAddDays(date, QString::number(p->days))),
                         priced.price, priced.amount, row.quantity, priced.net,
                         priced.netAmount, QString(), QString(), p->category})
                    && db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数-? where ID=?"),
                                      {row.quantity, row.productId})
                    // The listed price is the catalogue's to the cent: only a
                    // price the user typed replaces the catalogue's, as typed.
                    && (!row.priceTyped
                        || db_.ExecuteSql(QStringLiteral("update 产品 set 产品定价=? where ID=?"),
                                          {money::rounded(row.price), row.productId}));
                if (!ok)
                    return refuse(name, failed());
            }
            ++result.recorded;
        }
        if (!tx.commit()) {
            result.problem = failed();
            result.recorded = 0;
            result.missing.clear();
            return result;
        }
        result.ok = true;
        return result;
    });
}

} // namespace moquan
