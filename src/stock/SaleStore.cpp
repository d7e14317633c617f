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
    const money::RowAmounts a = money::amounts(e.price, e.quantity);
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
    const money::RowAmounts a = money::amounts(e.price, e.quantity);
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
    s.price = money::Amount::fromStored(rs.number(QStringLiteral("产品定价")));
    s.quantity = rs.integer(QStringLiteral("数量"));
    s.comment = rs.text(QStringLiteral("客户意见"));
    s.saleNumber = rs.text(QStringLiteral("销售单号"));
    s.category = rs.text(QStringLiteral("类别"));
    return std::optional<Sale>(std::move(s));
}

// The sale a change or a delete starts from, held until the action ends so
// that no other desk changes it meanwhile; refused when it is gone.
Result<Sale> heldSale(Database &db, qint64 id)
{
    const Result<std::optional<Sale>> sale =
        readSale(db, heldRow(db, QStringLiteral("select * from 销售 where ID=?")), id);
    if (!sale)
        return sale.failure();
    if (!*sale)
        return Failure::refused(Refusal::NotFound, QStringLiteral("这条销售记录已被删除"));
    return **sale;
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
            {QStringLiteral("产品定价"), s.price.numberText()},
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
        e.price = money::Amount::fromStored(rs.numberAt(6));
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

bool SaleStore::moveStock(const std::optional<BookedProduct> &product, qint64 delta)
{
    // A product deleted since has no stock to move.
    if (delta == 0 || !product)
        return true;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where ID=?"),
                          {delta, product->id});
}

bool SaleStore::setListPrice(const SaleFields &sale, qint64 productId)
{
    // Selling at the list price shown leaves the list price as the catalogue
    // holds it (it may have more than cents, which the window's box did not
    // show).
    if (sale.shownListPrice && sale.price == *sale.shownListPrice)
        return true;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 产品定价=? where ID=?"),
                          {sale.price.toStored(), productId});
}

Done SaleStore::checkSaleFields(const SaleFields &sale)
{
    const Result<bool> known = CustomerStore(db_).isBuyer(sale.customer);
    // Not knowing whether the customer is registered is no answer that they
    // are not.
    if (!known)
        return known.failure();
    if (!*known)
        return Failure::refused(Refusal::NoSuchCustomer,
                                sale.customer + QStringLiteral(" 用户不存在"));
    return {};
}

namespace {

const QString kSaleValues = QStringLiteral(
    "购买顾客=?,购买产品=?,产品编号=?,购买日期=?,预期用至=?,产品定价=?,总金额=?,数量=?,"
    "净额=?,总净额=?,客户意见=?,销售单号=?,类别=?");

// A sale whose amounts the book's money columns can hold.
Done checkedAmounts(const SaleFields &s)
{
    const money::RowAmounts a = money::amounts(s.price, s.quantity);
    if (!a.amount.inRange() || !a.netAmount.inRange())
        return Failure::refused(Refusal::TooLarge,
                                QStringLiteral("总金额 %1 超出了可以记下的金额。")
                                    .arg(a.amount.numberText()));
    return {};
}

// The row is priced here, by the money module's one rule, from its price
// and quantity: no caller can store amounts that are not its price times
// its quantity.
QVariantList saleParams(const SaleFields &s, const BookedProduct &p)
{
    const money::RowAmounts a = money::amounts(s.price, s.quantity);
    return {s.customer,
            p.name,
            p.number,
            s.date,
            s.useUntil,
            a.price.toStored(),
            a.amount.toStored(),
            s.quantity,
            a.net.toStored(),
            a.netAmount.toStored(),
            s.comment,
            s.saleNumber,
            p.category};
}

} // namespace

Result<qint64> SaleStore::addSale(const SaleFields &sale)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Result<qint64> {
        if (const Done checked = checkSaleFields(sale); !checked)
            return checked.failure();
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, sale.product);
        if (!product)
            return product.failure();
        if (!*product)
            return Failure::refused(Refusal::NoSuchProduct,
                                    sale.product + QStringLiteral(" 产品不存在"));
        const Result<qint64> id = book(**product, sale);
        if (!id)
            return id;
        if (!tx.commit())
            return Failure::of(db_);
        return id;
    });
}

Result<qint64> SaleStore::book(const BookedProduct &product, const SaleFields &sale)
{
    if (const Done fits = checkedAmounts(sale); !fits)
        return fits.failure();
    // A savepoint: called alone, it still writes the whole sale or nothing.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    const bool ok =
        db_.ExecuteSql(QStringLiteral("INSERT INTO 销售 (购买顾客,购买产品,产品编号,购买日期,"
                                      "预期用至,产品定价,总金额,数量,净额,总净额,客户意见,"
                                      "销售单号,类别) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                           + QString::fromUtf8(db_.dialect().returningId),
                       saleParams(sale, product));
    if (!ok)
        return Failure::of(db_);
    const qint64 id = db_.lastInsertId();
    if (!db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数-? where ID=?"),
                        {sale.quantity, product.id})
        || !setListPrice(sale, product.id) || !tx.commit())
        return Failure::of(db_);
    return id;
}

Done SaleStore::modifySale(const Sale &shown, const SaleFields &sale)
{
    const qint64 id = shown.id;
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        if (const Done checked = checkSaleFields(sale); !checked)
            return checked;
        if (const Done fits = checkedAmounts(sale); !fits)
            return fits;
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        // The sale as stored, held until the action ends: one changed since
        // the window read it is not written over.
        const Result<Sale> old = heldSale(db_, id);
        if (!old)
            return old.failure();
        if (*old != shown)
            return Failure::refused(Refusal::Changed,
                                    changedMeanwhileText(saleTexts(shown), saleTexts(*old)),
                                    *old);
        // The products whose stock moves, held and found by their IDs before
        // anything is written: a product renamed by another desk meanwhile
        // still gets its stock back.
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, sale.product);
        if (!product)
            return product.failure();
        if (!*product)
            return Failure::refused(Refusal::NoSuchProduct,
                                    sale.product + QStringLiteral(" 产品不存在"));
        const Sale &was = *old;
        const Result<std::optional<BookedProduct>> oldProduct =
            was.product == sale.product ? product : bookedProduct(db_, was.product);
        if (!oldProduct)
            return oldProduct.failure();
        QVariantList params = saleParams(sale, **product);
        params << id;
        if (!db_.ExecuteSql(QStringLiteral("update 销售 set ") + kSaleValues
                                + QStringLiteral(" where ID=?"),
                            params))
            return Failure::of(db_);
        // The old quantity goes back to the product it was taken from and the new
        // one is taken from the sale's product: for the same product that is the
        // rule's S − (Q − O).
        const bool moved = was.product == sale.product
            ? moveStock(*product, was.quantity - sale.quantity)
            : moveStock(*oldProduct, was.quantity) && moveStock(*product, -sale.quantity);
        if (!moved || !setListPrice(sale, (*product)->id) || !tx.commit())
            return Failure::of(db_);
        return {};
    });
}

Done SaleStore::deleteSale(qint64 id)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        // The sale and its product held, the product found by its ID before
        // the sale goes: a product renamed by another desk meanwhile still
        // gets its stock back.
        const Result<Sale> old = heldSale(db_, id);
        if (!old)
            return old.failure();
        const Result<std::optional<BookedProduct>> product = bookedProduct(db_, old->product);
        if (!product)
            return product.failure();
        if (!db_.ExecuteSql(QStringLiteral("delete from 销售 where ID=?"), {id})
            || !moveStock(*product, old->quantity) || !tx.commit())
            return Failure::of(db_);
        return {};
    });
}

Done SaleStore::deleteSales(const QList<qint64> &ids)
{
    // Run again when another desk's action crossed it (a shared book).
    return retryCrossedAction(db_, [&]() -> Done {
        Transaction tx(db_);
        if (!tx.isActive())
            return Failure::of(db_);
        for (qint64 id : ids)
            if (const Done deleted = deleteSale(id); !deleted)
                return deleted;
        if (!tx.commit())
            return Failure::of(db_);
        return {};
    });
}

} // namespace moquan
