// Stock corrections made in the product list: each changed stock books a
// purchase of the difference, all corrections in one transaction.  And the
// reads of the stock stores (purchases, sales, the stock window's products,
// the buyers) when another program holds the book: each tells its failure.
#include "customers/CustomerStore.h"
#include "platform/DataDirectory.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/BothEngines.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/Yuan.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// A store read, with what it handed back reduced to whether it worked.
using StoreRead = std::function<Done()>;

// Turns a read's Result into a Done so that reads which return a value and reads which already
// return a Done can share one table column: a successful read gives an empty Done, and a failed
// read keeps the Result's failure, with its kind and reason.
template <class T> Done outcome(const Result<T> &r)
{
    if (r)
        return {};
    return r.failure();
}

// A filter of kind All, so each list read covers every row the test inserts. Otherwise an empty
// selection could make a failed read look like a read that found nothing.
ListFilter allRows()
{
    ListFilter v;
    v.kind = ListFilter::Kind::All;
    return v;
}

} // namespace

// Registers the std::function type with Qt's meta-type system so that QTest::addColumn<StoreRead>
// can carry each read as a data column.
Q_DECLARE_METATYPE(StoreRead)

class TestStockStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private Q_SLOTS:
    // Each test function and each data row starts with a freshly opened book. The test stops here
    // if it cannot be opened.
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    // Drops the book after each test, so no rows or locks carry into the next row.
    void cleanup()
    {
        home.reset();
    }

    // One row for each read of the purchase, sale, stock and customer stores. Each lambda builds
    // its own store, so no state passes from one row to the next.
    void readsOfALockedBookFail_data()
    {
        QTest::addColumn<StoreRead>("read");
        QTest::newRow("purchase") << StoreRead([] { return outcome(PurchaseStore().purchase(1)); });
        QTest::newRow("purchases")
            << StoreRead([] { return outcome(PurchaseStore().purchases(allRows())); });
        QTest::newRow("forEachPurchase") << StoreRead(
            [] { return PurchaseStore().forEachPurchase(allRows(), [](PurchaseRow &&) {}); });
        QTest::newRow("forEachPurchase, counted") << StoreRead([] {
            return PurchaseStore().forEachPurchase(
                allRows(), [](PurchaseRow &&) {}, [](qsizetype) {});
        });
        QTest::newRow("forEachStoredPurchase") << StoreRead([] {
            return PurchaseStore().forEachStoredPurchase(allRows(),
                                                         [](const QVariantList &) { return true; });
        });
        QTest::newRow("storedPurchaseCount")
            << StoreRead([] { return outcome(PurchaseStore().storedPurchaseCount(allRows())); });
        QTest::newRow("sale") << StoreRead([] { return outcome(SaleStore().sale(1)); });
        QTest::newRow("saleEntries")
            << StoreRead([] { return outcome(SaleStore().saleEntries(allRows())); });
        QTest::newRow("forEachSaleEntry, counted") << StoreRead([] {
            return SaleStore().forEachSaleEntry(
                allRows(), [](SaleListEntry &&) {}, [](qsizetype) {});
        });
        QTest::newRow("forEachStoredSale") << StoreRead([] {
            return SaleStore().forEachStoredSale(allRows(),
                                                 [](const QVariantList &) { return true; });
        });
        QTest::newRow("storedSaleCount")
            << StoreRead([] { return outcome(SaleStore().storedSaleCount(allRows())); });
        QTest::newRow("readStockProducts") << StoreRead([] {
            return StockStore().readStockProducts(StockMode::Purchasing,
                                                  StockSelection{true, {}, {}},
                                                  [](StockProduct &&) {});
        });
        QTest::newRow("stockProduct")
            << StoreRead([] { return outcome(StockStore().stockProduct(1)); });
        // The corrections read each product before they change it.
        QTest::newRow("saveProductCorrections") << StoreRead([] {
            // The correction has to read product 1 before it writes anything, so the lock should
            // stop it at that read.
            return outcome(StockStore().saveProductCorrections({{1, 40, 8, 30, 5}},
                                                              QStringLiteral("2011-03-05")));
        });
        QTest::newRow("customerNames")
            << StoreRead([] { return outcome(CustomerStore().customerNames()); });
        QTest::newRow("isBuyer") << StoreRead(
            [] { return outcome(CustomerStore().isBuyer(QStringLiteral("张三"))); });
    }
    void readsOfALockedBookFail()
    {
        // Skipped on the other engine: the lock is another program holding the book's file.
        FILE_BOOK_ONLY("another program's lock on the file");
        QFETCH(StoreRead, read);
        // Rows there to be read, so that a failure cannot pass for none.
        const qint64 id = insertProduct("中国茶", "A12", "ZGC", 99.5, 5, 30, "茶", "天狮");
        QVERIFY(id > 0);
        EXEC("insert into 进货 (产品名称,进货日期,本次进货) values ('中国茶','2011-03-05',1)");
        EXEC("insert into 销售 (购买顾客,购买产品,购买日期,数量) values "
             "('张三','中国茶','2011-03-05',1)");
        EXEC("insert into 顾客 (姓名) values ('张三')");
        // The read must succeed before the lock is taken. That way the later failure comes from
        // the lock and not from a broken read.
        QVERIFY(read()); // unlocked, the read works
        // The lock is held from here until the function returns, so only the second read runs
        // against a busy book.
        LockedBook lock;
        QVERIFY(lock.isHeld());
        const Done r = read();
        QVERIFY(!r.ok());
        // The failure must be reported as Busy with its standard text. It must not come back as a
        // refusal or as an empty result.
        QCOMPARE(r.kind(), DbFailure::Busy);
        QCOMPARE(r.reason(), failureText(DbFailure::Busy));
    }

    // Empty text counts as 0 and surrounding blanks are ignored. Fractions, letters, a sign on its
    // own and an over-long number are refused, even though 99999999999 would still fit in a
    // qint64.
    void correctionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "3" << true << qint64(3);
        QTest::newRow("empty is 0") << "" << true << qint64(0);
        QTest::newRow("negative") << "-7" << true << qint64(-7);
        QTest::newRow("blanks") << " 12 " << true << qint64(12);
        QTest::newRow("fraction") << "3.5" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("sign alone") << "-" << false << qint64(0);
        QTest::newRow("too big") << "99999999999" << false << qint64(0);
    }
    void correctionNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // v starts at -1, so a parse that never writes it cannot pass the "empty is 0" row by
        // accident.
        qint64 v = -1;
        QCOMPARE(parseCorrectionNumber(text, &v), ok);
        // The value is checked only when the text is accepted, because nothing is promised about v
        // on a refusal.
        if (ok)
            QCOMPARE(v, value);
    }

    void stockCorrectionBooksAPurchase()
    {
        const qint64 id = insertProduct("中国茶", "A12", "ZGC", 99.5, 5, 30, "茶", "天狮");
        const qint64 other = insertProduct("安利", "B1", "AL", 10, 1, 20);
        // 中国茶 was inserted with stock 5 and 30 days. Correcting it to stock 3 books one purchase
        // of 5 − 3 reversed, that is −2. 安利 keeps its stock of 1 and only its days go from 20 to
        // 45, so it counts in daysChanged but books no purchase.
        const Result<StockCorrections> r =
            StockStore().saveProductCorrections({{id, 30, 3, 30, 5}, {other, 45, 1, 20, 1}}, "2011-03-05");
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QCOMPARE(r->purchasesBooked, 1);
        QCOMPARE(r->daysChanged, 1);
        QCOMPARE(one("select 库存数 from 产品 where id=?", {id}), QString("3"));
        QCOMPARE(one("select 使用天数 from 产品 where id=?", {other}), QString("45"));
        QCOMPARE(one("select count(*) from 进货"), QString("1"));
        Recordset rs = database().Query("select * from 进货");
        QCOMPARE(rs.text("产品名称"), QString("中国茶"));
        QCOMPARE(rs.text("产品编号"), QString("A12"));
        QCOMPARE(rs.text("进货日期"), QString("2011-03-05"));
        // Priced at the price the list shows, to the cent, as its amounts are.
        QCOMPARE(rs.number("产品定价"), 99.5);
        // The net price is 0.85 × 99.5 = 84.575, the same ratio the sales use (99 → 84.15).
        QCOMPARE(rs.number("净额"), 84.575);
        QCOMPARE(rs.integer("本次进货"), qint64(-2));
        // The total is −2 × 99.5 = −199.0, and the net total is −2 × 84.575 = −169.15.
        QCOMPARE(rs.number("进货合计"), -199.0);
        QCOMPARE(rs.number("进货净额"), -169.15);
        QCOMPARE(rs.text("类别"), QString("茶"));
        QCOMPARE(rs.text("大类别"), QString("天狮"));
    }

    // The stock window's rows are booked by the product's ID: a product
    // renamed after it was listed, its old name now another product's, is
    // booked under its new name, and only its stock and price move.
    void stockRowsFollowTheProductById_data()
    {
        QTest::addColumn<bool>("selling");
        QTest::newRow("purchasing") << false;
        QTest::newRow("selling") << true;
    }
    void stockRowsFollowTheProductById()
    {
        QFETCH(bool, selling);
        const qint64 listed = insertProduct("甲", "A1", "J", 10, 20, 30, "茶", "天狮");
        // The listed product is renamed to 乙, and then a second product takes the old name 甲. A
        // lookup by name would therefore land on the wrong product.
        QVERIFY(database().ExecuteSql("update 产品 set 产品名称='乙' where id=?", {listed}));
        const qint64 other = insertProduct("甲", "B2", "J", 50, 20, 30, "酒", "安利");
        StockRecordRow row;
        row.productId = listed;
        // The row still carries the name as it was listed, so only productId can lead back to the
        // right product.
        row.product = "甲"; // as listed
        row.quantity = 3;
        row.date = "2011-03-05";
        row.price = 12.5_yuan;
        row.priceTyped = true;
        const Result<StockRecorded> r = StockStore().recordStockRows(
            selling ? StockMode::Selling : StockMode::Purchasing, {row});
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QCOMPARE(r->recorded, 1);
        QVERIFY(r->missing.isEmpty());
        const QString table = selling ? "销售" : "进货";
        const QString nameColumn = selling ? "购买产品" : "产品名称";
        // The booked row takes the current name, number and category of the product found by ID:
        // 乙/A1/茶, not B2/酒.
        QCOMPARE(one(QString("select %1||'/'||产品编号||'/'||类别 from %2").arg(nameColumn, table)),
                 QString("乙/A1/茶"));
        // The listed product started at a stock of 20 and moves by 3: selling leaves 17,
        // purchasing gives 23.
        QCOMPARE(one("select 库存数 from 产品 where id=?", {listed}), QString(selling ? "17" : "23"));
        // The product that now holds the old name keeps its stock of 20.
        QCOMPARE(one("select 库存数 from 产品 where id=?", {other}), QString("20"));
        // A typed sale price becomes the product's; a purchase leaves it.
        QCOMPARE(one("select 产品定价 from 产品 where id=?", {listed}).toDouble(),
                 selling ? 12.5 : 10.0);
        QCOMPARE(one("select 产品定价 from 产品 where id=?", {other}).toDouble(), 50.0);
    }

    void unchangedAndVanishedProductsWriteNothing()
    {
        const qint64 id = insertProduct("p", "1", "P", 10, 5, 30);
        // The first correction repeats the shown values exactly, so nothing changes. The ID 100
        // past the only product matches nothing and is skipped without a failure or a new product.
        const Result<StockCorrections> r = StockStore().saveProductCorrections(
            {{id, 30, 5, 30, 5}, {id + 100, 1, 1, 2, 2}}, todayDateText());
        QVERIFY(r.ok());
        QCOMPARE(r->purchasesBooked, 0);
        QCOMPARE(r->daysChanged, 0);
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
        QCOMPARE(one("select count(*) from 产品"), QString("1"));
    }

    void failedCorrectionLeavesEverythingUnchanged()
    {
        const qint64 a = insertProduct("a", "1", "A", 10, 5, 30);
        const qint64 b = insertProduct("b", "2", "B", 10, 5, 30);
        // The second product's purchase row is refused by the database.
        QVERIFY(refuseRows("insert", "进货", "new.产品名称='b'"));
        const Result<StockCorrections> r = StockStore().saveProductCorrections(
            {{a, 40, 8, 30, 5}, {b, 30, 1, 30, 5}}, "2011-03-05");
        // A failure on any product undoes the corrections of every product, because all of them
        // run in one transaction.
        QVERIFY(!r.ok());
        // The reason names the product the database refused.
        QVERIFY2(r.reason().startsWith(
                     QStringLiteral("产品“b”的修改没有被保存，所有修改都已撤回。\n")),
                 qPrintable(r.reason()));
        // The kind is the database's Constraint failure, not a refusal of the store.
        QCOMPARE(r.kind(), DbFailure::Constraint);
        // Product a keeps its stock of 5 and its 30 days, and no purchase row is left behind.
        QCOMPARE(one("select 库存数 from 产品 where id=?", {a}), QString("5"));
        QCOMPARE(one("select 使用天数 from 产品 where id=?", {a}), QString("30"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
    }
};

// The test needs no widgets, so it runs without a GUI application.
QTEST_GUILESS_MAIN(TestStockStore)
#include "tst_stockstore.moc"
