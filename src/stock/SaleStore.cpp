#include "stock/SaleStore.h"

#include "customers/CustomerStore.h"
#include "stock/ListFilterStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/SqlDialect.h"
#include "store/TextPool.h"

namespace moquan {

QList<ListCell> saleListRow(const SaleListEntry &e)
{
    std::array<ListCell, SaleListColumnCount> cells = takeSaleListRow(SaleListEntry(e));
    return QList<ListCell>(std::make_move_iterator(cells.begin()),
                           std::make_move_iterator(cells.end()));
}

std::array<ListCell, SaleListColumnCount> takeSaleListRow(SaleListEntry &&e)
{
    // Priced by the money rule from the stored price and quantity (the
    // stored amounts are not shown).
    const money::Amounts a = money::amounts(e.price, e.quantity);
    return {ListCell(std::move(e.customer)),
            ListCell(std::move(e.product)),
            ListCell(std::move(e.productNumber)),
            ListCell(std::move(e.date)),
            ListCell::money(a.price),
            ListCell::money(a.net),
            ListCell::integer(e.quantity),
            ListCell::money(a.amount),
            ListCell::money(a.netAmount),
            ListCell(std::move(e.comment)),
            ListCell(std::move(e.saleNumber)),
            ListCell(std::move(e.category))};
}

QStringList saleListCells(const SaleListEntry &e) { return ListCell::texts(saleListRow(e)); }

void addToSalesTotals(SalesTotals &t, const SaleListEntry &e)
{
    const money::Amounts a = money::amounts(e.price, e.quantity);
    t.quantity += double(e.quantity);
    t.amount += a.amount;
    t.net += a.netAmount;
}

SalesTotals salesTotals(const QList<SaleListEntry> &entries)
{
    SalesTotals t;
    for (const SaleListEntry &e : entries)
        addToSalesTotals(t, e);
    return t;
}

QString salesQuantityText(const SalesTotals &t)
{
    return QStringLiteral("总销售数量:") + QString::number(t.quantity, 'f', 0);
}

QString salesAmountText(const SalesTotals &t)
{
    return money::totalLine(QStringLiteral("总销售金额"), t.amount);
}

QString salesNetText(const SalesTotals &t)
{
    return money::totalLine(QStringLiteral("总净额"), t.net);
}

// ---- Reading ---------------------------------------------------------------

namespace {

// The rows of a view of the sales, by their date and product columns.
TableRows salesOf(const ListFilter &view)
{
    return filteredRows(
        view, {QStringLiteral("销售"), QStringLiteral("购买日期"), QStringLiteral("购买产品")});
}

} // namespace

ExportQuery salesExport(const ListFilter &view, Database &db)
{
    return tableExport(salesOf(view), QStringLiteral("销售列表"), db);
}

Done SaleStore::forEachStoredSale(const ListFilter &view, const TakeTableRow &take) const
{
    return forEachTableRow(db_, salesOf(view), take);
}

Result<qint64> SaleStore::storedSaleCount(const ListFilter &view) const
{
    return countTableRows(db_, salesOf(view));
}

namespace {

// The sale of `id` as `select` (of every column of one sale) reads it.
Result<std::optional<Sale>> readSale(Database &db, const QString &select, qint64 id)
{
    Recordset rs = db.Query(select, {id});
    if (!rs.isValid())
        return Failure::of(rs, db);
    if (rs.IsEOF())
        return std::optional<Sale>();
    Sale s;
    s.id = id;
    s.customer = rs.text(QStringLiteral("购买顾客"));
    s.product = rs.text(QStringLiteral("购买产品"));
    s.productNumber = rs.text(QStringLiteral("产品编号"));
    s.date = rs.text(QStringLiteral("购买日期"));
    s.useUntil = rs.text(QStringLiteral("预期用至"));
    s.price = rs.number(QStringLiteral("产品定价"));
    s.quantity = rs.integer(QStringLiteral("数量"));
    s.comment = rs.text(QStringLiteral("客户意见"));
    s.saleNumber = rs.text(QStringLiteral("销售单号"));
    s.category = rs.text(QStringLiteral("类别"));
    return std::optional<Sale>(std::move(s));
}

} // namespace

Result<std::optional<Sale>> SaleStore::sale(qint64 id) const
{
    return readSale(db_, QStringLiteral("select * from 销售 where ID=?"), id);
}

FieldTexts saleTexts(const Sale &s)
{
    return {{QStringLiteral("购买顾客"), s.customer},
            {QStringLiteral("购买产品"), s.product},
            {QStringLiteral("产品编号"), s.productNumber},
            {QStringLiteral("购买日期"), s.date},
            {QStringLiteral("预期用至"), s.useUntil},
            {QStringLiteral("产品定价"), money::numberText(s.price)},
            {QStringLiteral("数量"), QString::number(s.quantity)},
            {QStringLiteral("客户意见"), s.comment},
            {QStringLiteral("销售单号"), s.saleNumber},
            {QStringLiteral("类别"), s.category}};
}

Result<QList<SaleListEntry>> SaleStore::saleEntries(const ListFilter &view) const
{
    QList<SaleListEntry> out;
    if (const Done read =
            forEachSaleEntry(view, [&out](SaleListEntry &&e) { out << std::move(e); });
        !read)
        return read.failure();
    return out;
}

Done SaleStore::forEachSaleEntry(const ListFilter &view,
                                 const std::function<void(SaleListEntry &&)> &row,
                                 const std::function<void(qsizetype)> &count) const
{
    const TableRows rows = salesOf(view);
    if (count) {
        const Result<qint64> n = countTableRows(db_, rows);
        if (!n)
            return n.failure();
        count(qsizetype(*n));
    }
    Recordset rs = db_.Query(
        QStringLiteral(
            "select ID,购买顾客,购买产品,产品编号,购买日期,产品定价,数量,客户意见,销售单号,"
            "类别 from 销售 ")
            + rows.condition + QLatin1Char(' ') + rows.order,
        rows.values);
    // Read by position and type: 200 000 rows, no QVariant per cell.  The
    // customers, products, their numbers, days and categories repeat down
    // the rows: each is decoded once and shared by the rows that hold it.
    TextPool products, days, categories;
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
        SaleListEntry e;
        e.id = rs.integerAt(1);
        e.customer = rs.textAt(2);
        e.product = rs.textAt(3, products);
        e.productNumber = rs.textAt(4);
        e.date = rs.textAt(5, days);
        e.price = rs.numberAt(6);
        e.quantity = rs.integerAt(7);
        e.comment = rs.textAt(8);
        e.saleNumber = rs.textAt(9);
        e.category = rs.textAt(10, categories);
        row(std::move(e));
    }
    // A walk that stopped at an error is not a short list.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return {};
}

// ---- Changing --------------------------------------------------------------

SaleResult SaleStore::failed()
{
    problem_ = Failure::of(db_).reason;
    return SaleResult::Failed;
}

bool SaleStore::moveStock(const QString &product, qint64 delta)
{
    if (delta == 0)
        return true;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where 产品名称=?"),
                          {delta, product});
}

// `key` names the column `product` is found by: ID for a booking, 产品名称
// for a change of a sale.
bool SaleStore::setListPrice(const SaleFields &sale, const QString &key, const QVariant &product)
{
    if (sale.listPriceChange == SaleFields::ListPrice::Keep)
        return true;
    const double price =
        sale.listPriceChange == SaleFields::ListPrice::Given ? sale.listPrice : sale.price;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 产品定价=? where %1=?").arg(key),
                          {money::rounded(price), product});
}

bool SaleStore::checkSaleFields(const SaleFields &sale, SaleResult *refusal)
{
    const Result<bool> known = CustomerStore(db_).isBuyer(sale.customer);
    if (!known) {
        // Not knowing whether the customer is registered is no answer that
        // they are not.
        problem_ = known.reason();
        *refusal = SaleResult::Failed;
        return false;
    }
    if (!*known) {
        problem_ = sale.customer + QStringLiteral(" 用户不存在");
        *refusal = SaleResult::NoSuchCustomer;
        return false;
    }
    return true;
}

namespace {

const QString kSaleValues = QStringLiteral(
    "购买顾客=?,购买产品=?,产品编号=?,购买日期=?,预期用至=?,产品定价=?,总金额=?,数量=?,"
    "净额=?,总净额=?,客户意见=?,销售单号=?,类别=?");

struct CatalogProduct {
    QString number;
    QString category;
};

// The catalogue's fields of the sale's product; nullopt when there is no
// product of that name.
Result<std::optional<CatalogProduct>> catalogProduct(Database &db, const QString &name)
{
    if (name.isEmpty())
        return std::optional<CatalogProduct>();
    Recordset rs =
        db.Query(QStringLiteral("select 产品编号,类别 from 产品 where 产品名称=?"), {name});
    if (!rs.isValid())
        return Failure::of(rs, db);
    if (rs.IsEOF())
        return std::optional<CatalogProduct>();
    return std::optional<CatalogProduct>(CatalogProduct{rs.textAt(1), rs.textAt(2)});
}

// The row is priced here, by the money module's one rule, from its price
// and quantity: no caller can store amounts that are not its price times
// its quantity.
QVariantList saleParams(const SaleFields &s, const QString &product, const CatalogProduct &p)
{
    const money::Amounts a = money::amounts(s.price, s.quantity);
    return {s.customer,
            product,
            p.number,
            s.date,
            s.useUntil,
            a.price,
            a.amount,
            s.quantity,
            a.net,
            a.netAmount,
            s.comment,
            s.saleNumber,
            p.category};
}

} // namespace

SaleResult SaleStore::addSale(const SaleFields &sale)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> SaleResult {
        problem_.clear();
        SaleResult refusal = SaleResult::Ok;
        if (!checkSaleFields(sale, &refusal))
            return refusal;
        Transaction tx(db_);
        if (!tx.isActive())
            return failed();
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, sale.product);
        if (!product) {
            problem_ = product.reason();
            return SaleResult::Failed;
        }
        if (!*product) {
            problem_ = sale.product + QStringLiteral(" 产品不存在");
            return SaleResult::NoSuchProduct;
        }
        const Result<qint64> id = book(**product, sale);
        if (!id) {
            problem_ = id.reason();
            return SaleResult::Failed;
        }
        if (!tx.commit())
            return failed();
        lastSaleId_ = *id;
        return SaleResult::Ok;
    });
}

Result<qint64> SaleStore::book(const BookedProduct &product, const SaleFields &sale)
{
    // A savepoint: called alone, it still writes the whole sale or nothing.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    const bool ok =
        db_.ExecuteSql(QStringLiteral("INSERT INTO 销售 (购买顾客,购买产品,产品编号,购买日期,"
                                      "预期用至,产品定价,总金额,数量,净额,总净额,客户意见,"
                                      "销售单号,类别) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                           + QString::fromUtf8(db_.dialect().returningId),
                       saleParams(sale, product.name, {product.number, product.category}));
    if (!ok)
        return Failure::of(db_);
    const qint64 id = db_.lastInsertId();
    if (!db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数-? where ID=?"),
                        {sale.quantity, product.id})
        || !setListPrice(sale, QStringLiteral("ID"), product.id) || !tx.commit())
        return Failure::of(db_);
    return id;
}

SaleResult SaleStore::modifySale(const Sale &shown, const SaleFields &sale)
{
    const qint64 id = shown.id;
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> SaleResult {
        problem_.clear();
        SaleResult refusal = SaleResult::Ok;
        if (!checkSaleFields(sale, &refusal))
            return refusal;
        Transaction tx(db_);
        if (!tx.isActive())
            return failed();
        // The sale as stored, held until the action ends: one changed since
        // the window read it is not written over.
        const Result<std::optional<Sale>> old =
            readSale(db_, heldRow(db_, QStringLiteral("select * from 销售 where ID=?")), id);
        if (!old) {
            problem_ = old.reason();
            return SaleResult::Failed;
        }
        if (!*old) {
            problem_ = QStringLiteral("这条销售记录已被删除");
            return SaleResult::NoSuchSale;
        }
        if (**old != shown) {
            // `shown` may be stored_ itself (saved again against it): said first.
            problem_ = changedMeanwhileText(saleTexts(shown), saleTexts(**old));
            stored_ = **old;
            return SaleResult::Changed;
        }
        const Result<std::optional<CatalogProduct>> product = catalogProduct(db_, sale.product);
        if (!product) {
            problem_ = product.reason();
            return SaleResult::Failed;
        }
        if (!*product) {
            problem_ = sale.product + QStringLiteral(" 产品不存在");
            return SaleResult::NoSuchProduct;
        }
        QVariantList params = saleParams(sale, sale.product, **product);
        params << id;
        if (!db_.ExecuteSql(QStringLiteral("update 销售 set ") + kSaleValues
                                + QStringLiteral(" where ID=?"),
                            params))
            return failed();
        // The old quantity goes back to the product it was taken from and the new
        // one is taken from the sale's product: for the same product that is the
        // rule's S − (Q − O).
        const Sale &was = **old;
        if (was.product == sale.product) {
            if (!moveStock(sale.product, was.quantity - sale.quantity))
                return failed();
        } else if (!moveStock(was.product, was.quantity)
                   || !moveStock(sale.product, -sale.quantity)) {
            return failed();
        }
        if (!setListPrice(sale, QStringLiteral("产品名称"), sale.product))
            return failed();
        if (!tx.commit())
            return failed();
        return SaleResult::Ok;
    });
}

SaleResult SaleStore::deleteSale(qint64 id)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> SaleResult {
        problem_.clear();
        Transaction tx(db_);
        if (!tx.isActive())
            return failed();
        const Result<std::optional<Sale>> old = sale(id);
        if (!old) {
            problem_ = old.reason();
            return SaleResult::Failed;
        }
        if (!*old) {
            problem_ = QStringLiteral("这条销售记录已被删除");
            return SaleResult::NoSuchSale;
        }
        if (!moveStock((*old)->product, (*old)->quantity))
            return failed();
        if (!db_.ExecuteSql(QStringLiteral("delete from 销售 where ID=?"), {id}))
            return failed();
        if (!tx.commit())
            return failed();
        return SaleResult::Ok;
    });
}

SaleResult SaleStore::deleteSales(const QList<qint64> &ids)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> SaleResult {
        problem_.clear();
        Transaction tx(db_);
        if (!tx.isActive())
            return failed();
        for (qint64 id : ids) {
            const SaleResult r = deleteSale(id);
            if (r != SaleResult::Ok)
                return r;
        }
        if (!tx.commit())
            return failed();
        return SaleResult::Ok;
    });
}

} // namespace moquan
