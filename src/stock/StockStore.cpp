#include "stock/StockStore.h"

#include "catalog/ProductSearch.h"
#include "store/DateText.h"
#include "store/Money.h"

namespace moquan {

namespace {

// A row of 进货 or 销售 of Q pieces at price P is priced by the money
// module's one rule (money::amounts): at the whole part W of P, which is
// also the 产品定价 it keeps here, so the stored row agrees with itself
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
    Recordset rs = db.Query(QStringLiteral("select 产品名称,产品编号,产品定价,库存数,使用天数,类别,"
                                           "大类别 from 产品 where ID=?"),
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

// Books a purchase of `quantity` pieces of the product `id` priced at
// `price`, and moves its stock by the quantity.
bool bookPurchase(Database &db, qint64 id, const ListedProduct &p, const QString &date,
                  double price, qint64 quantity)
{
    const money::Amounts r = money::amounts(price, quantity);
    return db.ExecuteSql(
               QStringLiteral("INSERT INTO 进货 (产品名称,产品编号,进货日期,产品定价,净额,本次进货,"
                              "进货合计,进货净额,类别,大类别) VALUES (?,?,?,?,?,?,?,?,?,?)"),
               {p.name, p.number, date, r.wholePrice, r.net, quantity, r.amount, r.netAmount,
                p.category, p.brand})
        && db.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where ID=?"),
                         {quantity, id});
}

} // namespace

CorrectionResult StockStore::saveProductCorrections(const QList<ProductCorrection> &corrections,
                                                    const QString &today)
{
    CorrectionResult result;
    Database &db = db_;
    Transaction tx(db);
    if (!tx.isActive()) {
        result.error = db.lastError();
        return result;
    }
    auto fail = [&](const QString &name) {
        result.error = db.lastError();
        result.failedProduct = name;
        result.daysChanged = result.purchasesBooked = 0;
        return result;
    };
    for (const ProductCorrection &c : corrections) {
        bool failed = false;
        const std::optional<ListedProduct> p = listedProduct(db, c.id, &failed);
        if (failed)
            return fail(QString());
        if (!p)
            continue; // deleted since it was listed: nothing to correct

        if (c.stock != c.listedStock && p->stock != c.listedStock) {
            // Changed elsewhere since it was listed: the correction was made
            // against a figure that no longer holds.
            result.stale.append({c.id, p->name, c.listedStock, p->stock, p->days});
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
}

// ---- Sales -----------------------------------------------------------------

QList<ListCell> saleListRow(const SaleListEntry &e)
{
    const double p = money::whole(e.price);
    const double amount = p * double(e.quantity);
    return {e.customer,
            e.product,
            e.productNumber,
            e.date,
            ListCell::money(p),
            ListCell::money(money::net(p)),
            ListCell::integer(e.quantity),
            ListCell::money(amount),
            ListCell::money(money::net(amount)),
            e.comment,
            e.saleNumber,
            e.category};
}

std::array<ListCell, SaleListColumnCount> takeSaleListRow(SaleListEntry &&e)
{
    const double p = money::whole(e.price);
    const double amount = p * double(e.quantity);
    return {ListCell(std::move(e.customer)),
            ListCell(std::move(e.product)),
            ListCell(std::move(e.productNumber)),
            ListCell(std::move(e.date)),
            ListCell::money(p),
            ListCell::money(money::net(p)),
            ListCell::integer(e.quantity),
            ListCell::money(amount),
            ListCell::money(money::net(amount)),
            ListCell(std::move(e.comment)),
            ListCell(std::move(e.saleNumber)),
            ListCell(std::move(e.category))};
}

QStringList saleListCells(const SaleListEntry &e)
{
    return ListCell::texts(saleListRow(e));
}

void addToSalesTotals(SalesTotals &t, const SaleListEntry &e)
{
    const double amount = money::whole(e.price) * double(e.quantity);
    t.quantity += double(e.quantity);
    t.amount += amount;
    t.net += money::net(amount);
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
    return QStringLiteral("总进货数量:") + QString::number(t.quantity, 'f', 0);
}

QString salesAmountText(const SalesTotals &t)
{
    return money::totalLine(QStringLiteral("总进货金额"), t.amount);
}

QString salesNetText(const SalesTotals &t)
{
    return money::totalLine(QStringLiteral("总净额"), t.net);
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

// Reads the rows of a query over the stock window's columns, by position.
bool readStockProducts(Recordset rs, const std::function<void(StockProduct &&)> &take)
{
    if (!rs.isValid())
        return false;
    for (; !rs.IsEOF(); rs.MoveNext()) {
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
    return rs.isValid();
}

} // namespace

bool StockStore::readStockProducts(const ProductQuery &query,
                                   const std::function<void(StockProduct &&)> &take)
{
    problem_.clear();
    if (moquan::readStockProducts(db_.Query(query.sql, query.params), take))
        return true;
    failed();
    return false;
}

std::optional<StockProduct> StockStore::stockProduct(qint64 id)
{
    std::optional<StockProduct> found;
    moquan::readStockProducts(db_.Query(stockProductQuery(id).sql, {id}),
                              [&found](StockProduct &&p) { found = std::move(p); });
    return found;
}

StockRecordResult StockStore::recordStockRows(StockMode mode, const QList<StockRecordRow> &rows)
{
    StockRecordResult result;
    problem_.clear();
    // A refusal or failure of one row leaves every row unrecorded; the
    // reason names the product.
    auto refuse = [&result](const QString &product, const QString &why) {
        result.problem = QStringLiteral("产品“%1”：%2").arg(product, why);
        result.recorded = 0;
        result.missing.clear();
        return result;
    };
    Transaction tx(db_);
    if (!tx.isActive()) {
        failed();
        result.problem = problem_;
        return result;
    }
    for (const StockRecordRow &row : rows) {
        // By ID, so that a product renamed since it was listed is still found.
        bool failedRead = false;
        const std::optional<ListedProduct> p = listedProduct(db_, row.productId, &failedRead);
        if (failedRead) {
            failed();
            return refuse(row.product, problem_);
        }
        if (!p) {
            result.missing.append(row.product);
            continue;
        }
        const QString &name = p->name;
        if (!isValidDateText(row.date))
            return refuse(name, QStringLiteral("日期“%1”不是一个日期。").arg(row.date));
        const money::Amounts priced = money::amounts(row.price, row.quantity);
        if (!money::inRange(priced.amount) || !money::inRange(priced.netAmount))
            return refuse(name, QStringLiteral("总金额 %1 超出了可以记下的金额。")
                                    .arg(money::numberText(priced.amount)));
        if (mode == StockMode::Purchasing) {
            if (!bookPurchase(db_, row.productId, *p, ToDateText(row.date), row.price,
                              row.quantity)) {
                failed();
                return refuse(name, problem_);
            }
        } else {
            if (!isCustomer(row.buyer))
                return refuse(name, row.buyer + QStringLiteral(" 用户不存在"));
            const QString date = ToDateText(row.date);
            const bool ok =
                db_.ExecuteSql(
                    QStringLiteral("INSERT INTO 销售 (购买顾客,购买产品,产品编号,购买日期,预期用至,"
                                   "产品定价,总金额,数量,净额,总净额,客户意见,销售单号,类别) "
                                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                    {row.buyer, p->name, p->number, date,
                     carriedDateText(DateAddDays(date, QString::number(p->days))), priced.wholePrice,
                     priced.amount, row.quantity, priced.net, priced.netAmount, QString(),
                     QString(), p->category})
                && db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数-? where ID=?"),
                                  {row.quantity, row.productId})
                // The listed price is the catalogue's without its fraction:
                // only a price the user typed replaces the catalogue's, as
                // typed.
                && (!row.priceTyped
                    || db_.ExecuteSql(QStringLiteral("update 产品 set 产品定价=? where ID=?"),
                                      {money::rounded(row.price), row.productId}));
            if (!ok) {
                failed();
                return refuse(name, problem_);
            }
        }
        ++result.recorded;
    }
    if (!tx.commit()) {
        failed();
        result.problem = problem_;
        result.recorded = 0;
        result.missing.clear();
        return result;
    }
    result.ok = true;
    return result;
}

QStringList StockStore::customerNames() const
{
    QStringList names;
    Recordset rs = db_.Query(QStringLiteral("select 姓名 from 顾客 order by id"));
    for (; !rs.IsEOF(); rs.MoveNext())
        names << rs.ReadColByIndex(1).toString();
    return names;
}

bool StockStore::isCustomer(const QString &name) const
{
    if (name.isEmpty())
        return true;
    // The register is searched as the database compares, the name then
    // compared byte for byte: a sale keeps the customer's name exactly as
    // registered, so that a rename of the customer finds it.
    Recordset rs = db_.Query(QStringLiteral("select 姓名 from 顾客 where 姓名=?"), {name});
    for (; !rs.IsEOF(); rs.MoveNext())
        if (rs.ReadColByIndex(1).toString() == name)
            return true;
    return false;
}

SaleResult StockStore::failed()
{
    problem_ = db_.failureText();
    if (problem_.isEmpty())
        problem_ = db_.lastError();
    return SaleResult::Failed;
}

bool StockStore::moveStock(const QString &product, qint64 delta)
{
    if (delta == 0)
        return true;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where 产品名称=?"),
                          {delta, product});
}

bool StockStore::setListPrice(const SaleFields &sale)
{
    if (sale.listPriceChange == SaleFields::ListPrice::Keep)
        return true;
    const double price =
        sale.listPriceChange == SaleFields::ListPrice::Given ? sale.listPrice : sale.price;
    return db_.ExecuteSql(QStringLiteral("update 产品 set 产品定价=? where 产品名称=?"),
                          {money::rounded(price), sale.product});
}

bool StockStore::checkSaleFields(const SaleFields &sale, SaleResult *refusal)
{
    if (!isCustomer(sale.customer)) {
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

std::optional<CatalogProduct> catalogProduct(Database &db, const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    Recordset rs = db.Query(QStringLiteral("select 产品编号,类别 from 产品 where 产品名称=?"),
                            {name});
    if (rs.IsEOF())
        return std::nullopt;
    return CatalogProduct{rs.ReadColByIndex(1).toString(), rs.ReadColByIndex(2).toString()};
}

QVariantList saleParams(const SaleFields &s, const CatalogProduct &p)
{
    return {s.customer,
            s.product,
            p.number,
            s.date,
            s.useUntil,
            money::rounded(s.price),
            money::rounded(s.amount),
            s.quantity,
            money::rounded(money::net(money::whole(s.price))),
            money::rounded(s.netAmount),
            s.comment,
            s.saleNumber,
            p.category};
}

} // namespace

SaleResult StockStore::addSale(const SaleFields &sale)
{
    problem_.clear();
    SaleResult refusal = SaleResult::Ok;
    if (!checkSaleFields(sale, &refusal))
        return refusal;
    Transaction tx(db_);
    if (!tx.isActive())
        return failed();
    const std::optional<CatalogProduct> product = catalogProduct(db_, sale.product);
    if (!product) {
        problem_ = sale.product + QStringLiteral(" 产品不存在");
        return SaleResult::NoSuchProduct;
    }
    if (!db_.ExecuteSql(QStringLiteral("INSERT INTO 销售 (购买顾客,购买产品,产品编号,购买日期,"
                                       "预期用至,产品定价,总金额,数量,净额,总净额,客户意见,"
                                       "销售单号,类别) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        saleParams(sale, *product)))
        return failed();
    const qint64 id = db_.lastInsertId();
    if (!moveStock(sale.product, -sale.quantity))
        return failed();
    if (!setListPrice(sale))
        return failed();
    if (!tx.commit())
        return failed();
    lastSaleId_ = id;
    return SaleResult::Ok;
}

SaleResult StockStore::modifySale(qint64 id, const SaleFields &sale)
{
    problem_.clear();
    SaleResult refusal = SaleResult::Ok;
    if (!checkSaleFields(sale, &refusal))
        return refusal;
    Transaction tx(db_);
    if (!tx.isActive())
        return failed();
    const std::optional<Sale> old = this->sale(id);
    if (!old) {
        problem_ = QStringLiteral("这条销售记录已被删除");
        return SaleResult::NoSuchSale;
    }
    const std::optional<CatalogProduct> product = catalogProduct(db_, sale.product);
    if (!product) {
        problem_ = sale.product + QStringLiteral(" 产品不存在");
        return SaleResult::NoSuchProduct;
    }
    QVariantList params = saleParams(sale, *product);
    params << id;
    if (!db_.ExecuteSql(QStringLiteral("update 销售 set ") + kSaleValues
                            + QStringLiteral(" where ID=?"),
                        params))
        return failed();
    // The old quantity goes back to the product it was taken from and the new
    // one is taken from the sale's product: for the same product that is the
    // rule's S − (Q − O).
    if (old->product == sale.product) {
        if (!moveStock(sale.product, old->quantity - sale.quantity))
            return failed();
    } else if (!moveStock(old->product, old->quantity) || !moveStock(sale.product, -sale.quantity)) {
        return failed();
    }
    if (!setListPrice(sale))
        return failed();
    if (!tx.commit())
        return failed();
    return SaleResult::Ok;
}

SaleResult StockStore::deleteSale(qint64 id)
{
    problem_.clear();
    Transaction tx(db_);
    if (!tx.isActive())
        return failed();
    const std::optional<Sale> old = sale(id);
    if (!old) {
        problem_ = QStringLiteral("这条销售记录已被删除");
        return SaleResult::NoSuchSale;
    }
    if (!moveStock(old->product, old->quantity))
        return failed();
    if (!db_.ExecuteSql(QStringLiteral("delete from 销售 where ID=?"), {id}))
        return failed();
    if (!tx.commit())
        return failed();
    return SaleResult::Ok;
}

SaleResult StockStore::deleteSales(const QList<qint64> &ids)
{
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
}

std::optional<Sale> StockStore::sale(qint64 id) const
{
    Recordset rs = db_.Query(QStringLiteral("select * from 销售 where ID=?"), {id});
    if (rs.IsEOF())
        return std::nullopt;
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
    return s;
}

QList<SaleListEntry> StockStore::saleEntries(const ListView &view)
{
    QList<SaleListEntry> out;
    if (!forEachSaleEntry(view, [&out](SaleListEntry &&e) { out << std::move(e); }))
        return {};
    return out;
}

bool StockStore::forEachSaleEntry(const ListView &view,
                                  const std::function<void(SaleListEntry &&)> &row,
                                  const std::function<void(qsizetype)> &count)
{
    problem_.clear();
    listFailed_ = false;
    QString where;
    QVariantList params;
    switch (view.kind) {
    case ListView::Kind::All:
        break;
    case ListView::Kind::Month:
        where = QStringLiteral("where 购买日期 between ? and ?");
        params = {monthStart(view.year, view.month), monthEnd(view.year, view.month)};
        break;
    case ListView::Kind::DateRange:
        where = QStringLiteral("where 购买日期 between ? and ?");
        params = {view.from, view.to};
        break;
    case ListView::Kind::Product:
        where = QStringLiteral("where 购买产品=?");
        params = {view.product};
        break;
    }
    if (count) {
        Recordset n = db_.Query(QStringLiteral("select count(*) from 销售 ") + where, params);
        count(n.isValid() && !n.IsEOF() ? qsizetype(n.integerAt(1)) : 0);
    }
    Recordset rs = db_.Query(
        QStringLiteral(
            "select ID,购买顾客,购买产品,产品编号,购买日期,产品定价,数量,客户意见,销售单号,"
            "类别 from 销售 ")
            + where + QStringLiteral(" order by 购买日期 desc"),
        params);
    // Read by position and type: 200 000 rows, no QVariant per cell.
    for (; !rs.IsEOF(); rs.MoveNext()) {
        SaleListEntry e;
        e.id = rs.integerAt(1);
        e.customer = rs.textAt(2);
        e.product = rs.textAt(3);
        e.productNumber = rs.textAt(4);
        e.date = rs.textAt(5);
        e.price = rs.numberAt(6);
        e.quantity = rs.integerAt(7);
        e.comment = rs.textAt(8);
        e.saleNumber = rs.textAt(9);
        e.category = rs.textAt(10);
        row(std::move(e));
    }
    if (!rs.isValid()) {
        listFailed_ = true;
        problem_ = rs.failureText();
        if (problem_.isEmpty())
            problem_ = db_.failureText();
        return false;
    }
    return true;
}

} // namespace moquan
