// Every store that writes purchase and sale rows, driven through the price ×
// quantity table of PricedRows.h on the desk's file and on the shared book:
// each stores the price the row shows, to the cent, and the amounts of that
// price times the quantity.  Rows stored before keep their figures.
#include "catalog/CatalogStore.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Money.h"
#include "support/BothEngines.h"
#include "support/DoneCheck.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "stock/PricedRows.h"
#include "support/Yuan.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

constexpr auto kDate = "2026-12-13";

// A product at `price` with `stock` pieces; its id.
qint64 product(const QString &name, double price, qint64 stock)
{
    ProductRow row;
    row.name = name;
    row.price = price;
    row.stock = stock;
    return insertProductRow(database(), row);
}

PurchaseInput purchaseOf(const QString &name, qint64 quantity)
{
    PurchaseInput in;
    in.product = name;
    in.date = QString::fromLatin1(kDate);
    in.quantity = QString::number(quantity);
    return in;
}

SaleFields saleOf(const QString &name, double price, qint64 quantity)
{
    SaleFields s;
    s.product = name;
    s.date = QString::fromLatin1(kDate);
    s.useUntil = QStringLiteral("2027-01-12");
    s.price = money::Amount::fromStored(price);
    s.quantity = quantity;
    s.shownListPrice = s.price; // sold at the price shown: the list price stays
    return s;
}

StockRecordRow stockRow(qint64 id, const QString &name, double price, qint64 quantity)
{
    StockRecordRow r;
    r.productId = id;
    r.product = name;
    r.price = money::Amount::fromStored(price);
    r.quantity = quantity;
    r.date = QString::fromLatin1(kDate);
    return r;
}

// The editor's fields of a product saved at `price`.
ProductFields savedAt(const QString &name, double price)
{
    ProductFields f = productFields(name);
    f.price = money::Amount::fromStored(price).numberText();
    f.category = QStringLiteral("护肤");
    f.brand = QStringLiteral("安利");
    return f;
}

} // namespace

class TestRowPricing : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup() { home.reset(); }

    void everyStoreWriterPricesTheRowAsShown_data() { pricedRowsData(); }
    void everyStoreWriterPricesTheRowAsShown()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);

        // A purchase at the catalogue's price (the purchase entry, quick or
        // from the editor's "+"), and one at the price its window showed.
        product("进货", price, 0);
        QVERIFY_DONE(PurchaseStore().addPurchase(purchaseOf("进货", quantity)));
        CHECKED(checkPricedRow("addPurchase", false, "进货"));
        product("进货价", 1, 0);
        PurchaseInput shown = purchaseOf("进货价", quantity);
        shown.price = money::Amount::fromStored(price);
        QVERIFY_DONE(PurchaseStore().addPurchase(shown));
        CHECKED(checkPricedRow("addPurchase at the shown price", false, "进货价"));

        // A purchase changed after its product's price changed: priced again.
        product("改进货", 1, 0);
        QVERIFY_DONE(PurchaseStore().addPurchase(purchaseOf("改进货", 1)));
        const qint64 purchaseId = database().lastInsertId();
        EXEC("update 产品 set 产品定价=? where 产品名称='改进货'", {price});
        QVERIFY_DONE(PurchaseStore().modifyPurchase(**PurchaseStore().purchase(purchaseId),
                                                    purchaseOf("改进货", quantity)));
        CHECKED(checkPricedRow("modifyPurchase", false, "改进货"));

        // A sale, added and changed.
        product("销售", 1, 0);
        SaleStore sales;
        QVERIFY_DONE(sales.addSale(saleOf("销售", price, quantity)));
        CHECKED(checkPricedRow("addSale", true, "销售"));
        product("改销售", 1, 0);
        const Result<qint64> saleId = sales.addSale(saleOf("改销售", 1, 1));
        QVERIFY2(saleId.ok(), qPrintable(saleId.reason()));
        QVERIFY_DONE(sales.modifySale(**sales.sale(*saleId), saleOf("改销售", price, quantity)));
        CHECKED(checkPricedRow("modifySale", true, "改销售"));

        // The stock window's rows, in both modes.
        const qint64 bought = product("库存进货", 1, 0);
        QVERIFY_DONE(StockStore().recordStockRows(
            StockMode::Purchasing, {stockRow(bought, "库存进货", price, quantity)}));
        CHECKED(checkPricedRow("recordStockRows purchasing", false, "库存进货"));
        const qint64 sold = product("库存销售", 1, quantity);
        QVERIFY_DONE(StockStore().recordStockRows(StockMode::Selling,
                                                  {stockRow(sold, "库存销售", price, quantity)}));
        CHECKED(checkPricedRow("recordStockRows selling", true, "库存销售"));

        // The product list's stock correction from 0 to the quantity.
        ProductCorrection c;
        c.id = product("盘点", price, 0);
        c.listedDays = c.days = 30;
        c.stock = quantity;
        QVERIFY_DONE(StockStore().saveProductCorrections({c}, QString::fromLatin1(kDate)));
        CHECKED(checkPricedRow("saveProductCorrections", false, "盘点"));

        // A product saved at a new price re-prices its purchases and sales.
        product("改价", 1, 0);
        CHECKED(addPurchaseRow("改价", quantity, "护肤", "安利", 1.0));
        CHECKED(addSaleRow("改价", quantity, "护肤", 1.0));
        CatalogStore catalog;
        QVERIFY(catalog.saveProduct(**catalog.product("改价"), savedAt("改价", price)).ok());
        CHECKED(checkPricedRow("saveProduct, its purchase", false, "改价"));
        CHECKED(checkPricedRow("saveProduct, its sale", true, "改价"));
    }

    // Rows stored before the rule keep the figures they were stored with:
    // reading, listing or pricing other rows changes none of them.
    void rowsStoredBeforeKeepTheirFigures()
    {
        EXEC("insert into 进货 (产品名称,产品定价,净额,本次进货,进货合计,进货净额) "
             "values ('蛋白粉',99.9,84.15,20,1980,1683)");
        EXEC("insert into 销售 (购买产品,产品定价,净额,数量,总金额,总净额) "
             "values ('维生素C',12.0,10.2,4,48,40.8)");
        product("钙片", 99.9, 0);
        QVERIFY_DONE(PurchaseStore().addPurchase(purchaseOf("钙片", 20)));
        QCOMPARE(column("select 产品名称||'/'||进货合计||'/'||进货净额 from 进货 order by id"),
                 realsAsWritten(QStringList{"蛋白粉/1980.0/1683.0", "钙片/1998.0/1698.3"}));
        QCOMPARE(column("select 总金额||'/'||总净额 from 销售"),
                 realsAsWritten(QStringList{"48.0/40.8"}));
        // The sales list prices its rows from the stored price by the same
        // rule, so an old row (whole price) shows what it always showed.
        const SalesTotals t = salesTotals({SaleListEntry{0, {}, {}, {}, {}, 12_yuan, 4, {}, {}, {}}});
        QCOMPARE(t.amount, 48_yuan);
    }

    // A row whose amount would pass the largest amount is refused by every
    // store writer, and nothing is stored.
    void anAmountPastTheLargestIsRefused()
    {
        const qint64 id = product("蛋白粉", 99.9, 0);
        QCOMPARE(PurchaseStore().addPurchase(purchaseOf("蛋白粉", 100000000)).refusal(),
                 Refusal::TooLarge);
        const Result<StockRecorded> r = StockStore().recordStockRows(
            StockMode::Purchasing, {stockRow(id, "蛋白粉", 99.9, 100000000)});
        QCOMPARE(r.refusal(), Refusal::TooLarge);
        QVERIFY2(r.reason().contains(QStringLiteral("超出了可以记下的金额")), qPrintable(r.reason()));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestRowPricing)
#include "tst_rowpricing.moc"
