#include "stock/PurchaseStore.h"

#include "catalog/ProductSearch.h"
#include "stock/ListFilterStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "store/TextPool.h"

namespace moquan {

// ---- Purchases ---------------------------------------------------------------

namespace {

// The columns of 进货 a purchase list shows, in PurchaseRow's order.
const QString kPurchaseColumns = QStringLiteral(
    "id,产品名称,产品编号,进货日期,产品定价,净额,本次进货,进货合计,进货净额,备注,进货单号,类别");

Done eachPurchase(Database &db, Recordset rs, const std::function<void(PurchaseRow &&)> &each);

} // namespace

QString defaultPurchaseNumber(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    QString s;
    for (const int part : {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()})
        s += QString::number(part);
    return s;
}

std::optional<qint64> purchaseQuantity(const QString &text)
{
    qint64 value = 0;
    if (text.trimmed().isEmpty() || !parseCorrectionNumber(text, &value))
        return std::nullopt;
    return value;
}

namespace {

// The checks of the typed boxes: the quantity, or why the input is refused.
Result<qint64> checkedQuantity(const PurchaseInput &input)
{
    if (!isValidDateText(input.date))
        return Failure::refused(
            Refusal::NotADate,
            input.date.trimmed().isEmpty()
                ? QStringLiteral("请填写进货日期。")
                : QStringLiteral("进货日期“%1”不是一个日期，请写成 2011-03-05 这样。").arg(input.date));
    const std::optional<qint64> q = purchaseQuantity(input.quantity);
    if (!q)
        return Failure::refused(Refusal::NotANumber, QStringLiteral("本次进货数必须是一个整数。"));
    if (input.number.size() > kTextLength)
        return Failure::refused(Refusal::TooLong,
                                QStringLiteral("进货单号最多%1个字，现在有%2个字。")
                                    .arg(kTextLength)
                                    .arg(input.number.size()));
    return *q;
}

// A price and its row's amounts that the book's money columns can hold.
Done checkedAmounts(money::Amount price, const money::RowAmounts &a)
{
    if (!price.inRange())
        return Failure::refused(
            Refusal::TooLarge,
            QStringLiteral("产品定价 %1 超出了可以记下的金额。").arg(price.numberText()));
    if (!a.amount.inRange() || !a.netAmount.inRange())
        return Failure::refused(Refusal::TooLarge,
                                QStringLiteral("进货合计 %1 超出了可以记下的金额。")
                                    .arg(a.amount.numberText()));
    return {};
}

} // namespace

Done PurchaseStore::addPurchase(const PurchaseInput &input)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        const Result<qint64> q = checkedQuantity(input);
        if (!q)
            return q.failure();
        if (input.product.isEmpty())
            return Failure::refused(Refusal::NoSuchProduct,
                                    QStringLiteral("请先选择要进货的产品。"));

        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, input.product);
        if (!product)
            return product.failure();
        if (!*product)
            return Failure::refused(
                Refusal::NoSuchProduct,
                QStringLiteral("产品“%1”不在产品目录中，请从列表中选择产品。").arg(input.product));
        const money::Amount price = input.price.value_or((*product)->price);
        if (const Done fits = checkedAmounts(price, money::amounts(price, *q)); !fits)
            return fits;
        if (const Done booked =
                book(**product, {ToDateText(input.date), price, *q, input.remark, input.number});
            !booked)
            return booked;
        if (!tx.commit())
            return Failure::of(db_);
        return {};
    });
}

Done PurchaseStore::book(const BookedProduct &p, const PurchaseBooking &b)
{
    // A savepoint: called alone, it still writes the whole purchase or nothing.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    const auto text = [](const std::optional<QString> &t) {
        return t ? QVariant(*t) : QVariant();
    };
    const money::RowAmounts a = money::amounts(b.price, b.quantity);
    if (!db_.ExecuteSql(QStringLiteral("INSERT INTO 进货 (产品名称,产品编号,进货日期,产品定价,净额,"
                                       "本次进货,进货合计,进货净额,备注,进货单号,类别,大类别) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {p.name, p.number, b.date, a.price.toStored(), a.net.toStored(), b.quantity,
                         a.amount.toStored(), a.netAmount.toStored(), text(b.remark), text(b.orderNumber), p.category, p.brand})
        || !db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where ID=?"),
                           {b.quantity, p.id})
        || !tx.commit())
        return Failure::of(db_);
    return {};
}

Done PurchaseStore::modifyPurchase(const PurchaseRow &shown, const PurchaseInput &input)
{
    const qint64 id = shown.id;
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        const Result<qint64> q = checkedQuantity(input);
        if (!q)
            return q.failure();

        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        // The purchase as stored, held until the action ends: one changed
        // since the window read it is not written over.
        std::optional<PurchaseRow> now;
        if (const Done read = eachPurchase(
                db_,
                db_.Query(heldRow(db_, QStringLiteral("select %1 from 进货 where id=?")
                                           .arg(kPurchaseColumns)),
                          {id}),
                [&now](PurchaseRow &&r) { now = std::move(r); });
            !read)
            return read;
        if (!now)
            return Failure::refused(Refusal::NotFound, QStringLiteral("这条进货记录已经不在了。"));
        if (*now != shown)
            return Failure::refused(Refusal::Changed,
                                    changedMeanwhileText(purchaseTexts(shown), purchaseTexts(*now)),
                                    *now);
        const QString name = now->product;
        const qint64 old = now->quantity;

        // The product held and found by its ID before anything is written: one
        // renamed by another desk meanwhile still gets its stock moved.
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, name);
        if (!product)
            return product.failure();
        // The purchase is priced again at its product's price: with the product
        // gone there is no price, and zero amounts would be stored.
        if (!*product)
            return Failure::refused(
                Refusal::NoSuchProduct,
                QStringLiteral("产品“%1”已不在产品目录中，这条进货不能修改。").arg(name));
        const money::Amount price = input.price.value_or((*product)->price);

        const money::RowAmounts a = money::amounts(price, *q);
        if (const Done fits = checkedAmounts(price, a); !fits)
            return fits;
        const bool ok =
            db_.ExecuteSql(
                QStringLiteral("update 进货 set 本次进货=?,进货日期=?,备注=?,产品定价=?,净额=?,"
                               "进货合计=?,进货净额=? where id=?"),
                {*q, ToDateText(input.date), input.remark, a.price.toStored(), a.net.toStored(),
                 a.amount.toStored(), a.netAmount.toStored(), id})
            && db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where ID=?"),
                              {*q - old, (*product)->id});
        if (!ok || !tx.commit())
            return Failure::of(db_);
        return {};
    });
}

FieldTexts purchaseTexts(const PurchaseRow &r)
{
    return {{QStringLiteral("产品名称"), r.product},
            {QStringLiteral("产品编号"), r.number},
            {QStringLiteral("进货日期"), r.date},
            {QStringLiteral("产品定价"), r.price.numberText()},
            {QStringLiteral("本次进货"), QString::number(r.quantity)},
            {QStringLiteral("进货合计"), r.total.numberText()},
            {QStringLiteral("备注"), r.remark},
            {QStringLiteral("进货单号"), r.orderNumber},
            {QStringLiteral("类别"), r.category}};
}

Done PurchaseStore::deleteRows(const QList<qint64> &ids, bool missingIsOk)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        for (const qint64 id : ids) {
            Recordset row =
                db_.Query(QStringLiteral("select 产品名称,本次进货 from 进货 where id=?"), {id});
            if (!row.isValid())
                return Failure::of(row, db_);
            if (row.IsEOF()) {
                if (missingIsOk)
                    continue; // deleted meanwhile, its stock already restored
                return Failure::refused(Refusal::NotFound,
                                        QStringLiteral("这条进货记录已经不在了。"));
            }
            const QString name = row.text(QStringLiteral("产品名称"));
            const qint64 n = row.integer(QStringLiteral("本次进货"));
            row.CloseRecordset();
            // The product held and found by its ID before the purchase goes: one
            // renamed by another desk meanwhile still gives its stock back.  A
            // product no longer in the catalogue has no stock to give back.
            const Result<std::optional<BookedProduct>> product = bookedProduct(db_, name);
            if (!product)
                return product.failure();
            if (!db_.ExecuteSql(QStringLiteral("delete from 进货 where id=?"), {id}))
                return Failure::of(db_);
            if (*product
                && !db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数-? where ID=?"),
                                   {n, (*product)->id}))
                return Failure::of(db_);
        }
        if (!tx.commit())
            return Failure::of(db_);
        return {};
    });
}

Done PurchaseStore::deletePurchase(qint64 id) { return deleteRows({id}, false); }

Done PurchaseStore::deletePurchases(const QList<qint64> &ids) { return deleteRows(ids, true); }

namespace {

// The rows of a view of the purchases, by their date and product columns.
TableRows purchasesOf(const ListFilter &view)
{
    return filteredRows(
        view, {QStringLiteral("进货"), QStringLiteral("进货日期"), QStringLiteral("产品名称")});
}

// Hands each row of a query over kPurchaseColumns to `each`, columns by
// position; the failure when the rows could not be read.
Done eachPurchase(Database &db, Recordset rs, const std::function<void(PurchaseRow &&)> &each)
{
    // Products, their numbers, days and categories repeat down the rows:
    // each is decoded once and shared by the rows that hold it.
    TextPool products, days, categories;
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
        PurchaseRow r;
        r.id = rs.integerAt(1);
        r.product = rs.textAt(2, products);
        r.number = rs.textAt(3);
        r.date = rs.textAt(4, days);
        r.price = money::Amount::fromStored(rs.numberAt(5));
        r.net = money::Amount::fromStored(rs.numberAt(6));
        r.quantity = rs.integerAt(7);
        r.total = money::Amount::fromStored(rs.numberAt(8));
        r.totalNet = money::Amount::fromStored(rs.numberAt(9));
        r.remark = rs.textAt(10);
        r.orderNumber = rs.textAt(11);
        r.category = rs.textAt(12, categories);
        each(std::move(r));
    }
    // A walk that stopped at an error is not an empty list.
    if (!rs.isValid())
        return Failure::of(rs, db);
    return {};
}

} // namespace

ExportQuery purchaseExport(const ListFilter &view, Database &db)
{
    return tableExport(purchasesOf(view), QStringLiteral("进货列表"), db);
}

Done PurchaseStore::forEachStoredPurchase(const ListFilter &view, const TakeTableRow &take) const
{
    return forEachTableRow(db_, purchasesOf(view), take);
}

Result<qint64> PurchaseStore::storedPurchaseCount(const ListFilter &view) const
{
    return countTableRows(db_, purchasesOf(view));
}

Result<std::optional<PurchaseRow>> PurchaseStore::purchase(qint64 id) const
{
    std::optional<PurchaseRow> found;
    if (const Done read = eachPurchase(
            db_,
            db_.Query(QStringLiteral("select %1 from 进货 where id=?").arg(kPurchaseColumns), {id}),
            [&found](PurchaseRow &&r) { found = std::move(r); });
        !read)
        return read.failure();
    return found;
}

Result<QList<PurchaseRow>> PurchaseStore::purchases(const ListFilter &view) const
{
    QList<PurchaseRow> rows;
    if (const Done read =
            forEachPurchase(view, [&rows](PurchaseRow &&r) { rows.append(std::move(r)); });
        !read)
        return read.failure();
    return rows;
}

Done PurchaseStore::forEachPurchase(const ListFilter &view,
                                    const std::function<void(PurchaseRow &&)> &row,
                                    const std::function<void(qsizetype)> &count) const
{
    const TableRows rows = purchasesOf(view);
    if (count) {
        const Result<qint64> n = countTableRows(db_, rows);
        if (!n)
            return n.failure();
        count(qsizetype(*n));
    }
    return eachPurchase(db_,
                        db_.Query(QStringLiteral("select %1 from 进货 ").arg(kPurchaseColumns)
                                      + rows.condition + QLatin1Char(' ') + rows.order,
                                  rows.values),
                        row);
}

} // namespace moquan
