// The stock rule for sales as SaleStore keeps it: adding, changing and
// deleting sales (one and several) with the stock moved relative to what is
// stored, the product's new price, the refusals, a failure in the middle of
// an action, and the sales list's cells, totals and views.
#include "customers/CustomerStore.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "support/BothEngines.h"
#include "support/Seed.h"
#include "support/Sql.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::ListFilter)

namespace {

// A sale as the sale entry would show it (only its id when there is none),
// for a change saved against it.
Sale shownSale(qint64 id)
{
    const Result<std::optional<Sale>> read = SaleStore().sale(id);
    if (read.ok() && *read)
        return **read;
    Sale s;
    s.id = id;
    return s;
}

// A product of 安利/护肤 with a price, a stock and 30 days of use.
void addProductWith(const QString &name, const QString &price, const QString &stock)
{
    ProductFields f = productFields(name, QStringLiteral("安利"), QStringLiteral("护肤"));
    f.number = QStringLiteral("A-") + name.left(2);
    f.price = price;
    f.stock = stock;
    f.daysOfUse = QStringLiteral("30");
    addProduct(f);
}

SaleFields saleOf(const QString &product, qint64 quantity, double price = 99.9)
{
    SaleFields s;
    s.customer = QStringLiteral("张三");
    s.product = product;
    s.date = QStringLiteral("2011-03-05");
    s.useUntil = QStringLiteral("2011-04-05");
    s.price = price;
    s.quantity = quantity;
    s.comment = QStringLiteral("好用");
    s.saleNumber = QStringLiteral("201135101010");
    return s;
}

QString stockOf(const QString &product)
{
    return one(QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {product});
}

// Every product's stock and price and every sale, for "nothing changed".
QStringList snapshot()
{
    QStringList s;
    s << column("select 产品名称 || '/' || 库存数 || '/' || 产品定价 from 产品 order by ID")
      << column("select ID || '/' || 购买产品 || '/' || 数量 || '/' || 产品定价 from 销售 order by ID");
    return s;
}

void breakUpdatesOf(const QString &table) { QVERIFY(refuseRows(QStringLiteral("update"), table)); }

} // namespace

class TestSalesStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
        CHECKED(addBrands({"安利"}));
        CHECKED(addCategory("安利", "护肤"));
        CHECKED(addProductWith("雅姿乳液", "99.9", "10"));
        CHECKED(addProductWith("中国茶", "50", "0"));
        EXEC("insert into 顾客 (姓名) values ('张三'),('Lily')");
    }
    void cleanup() { home.reset(); }

    // Two desks opened the same sale or purchase; the other desk's change
    // landed first.  The save against what this desk showed is refused with
    // what is stored now and changes nothing, stock included; saved again
    // against the stored row it goes through.  A row nobody changed saves.
    void aSaveAgainstAStaleSaleOrPurchaseIsRefused_data()
    {
        QTest::addColumn<bool>("sale");
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("problem");
        const QString changed = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n";
        QTest::newRow("sale: nobody changed it") << true << "" << int(SaleResult::Ok) << "";
        QTest::newRow("sale: another quantity")
            << true << "update 销售 set 数量 = 5" << int(SaleResult::Changed) << changed + "数量：5";
        QTest::newRow("sale: another buyer and comment")
            << true << "update 销售 set 购买顾客 = 'Lily', 客户意见 = '很好'"
            << int(SaleResult::Changed) << changed + "购买顾客：Lily\n客户意见：很好";
        QTest::newRow("sale: deleted") << true << "delete from 销售" << int(SaleResult::NoSuchSale)
                                       << "这条销售记录已被删除";
        QTest::newRow("purchase: nobody changed it")
            << false << "" << int(PurchaseResult::Ok) << "";
        QTest::newRow("purchase: another remark")
            << false << "update 进货 set 备注 = '补货'" << int(PurchaseResult::Changed)
            << changed + "备注：补货";
        QTest::newRow("purchase: deleted") << false << "delete from 进货"
                                           << int(PurchaseResult::NotFound)
                                           << "这条进货记录已经不在了。";
    }
    void aSaveAgainstAStaleSaleOrPurchaseIsRefused()
    {
        QFETCH(bool, sale);
        QFETCH(QString, otherDesk);
        QFETCH(int, result);
        QFETCH(QString, problem);
        SaleStore sales;
        PurchaseStore purchases;
        PurchaseInput typed;
        typed.product = "雅姿乳液";
        typed.date = "2011-03-06";
        typed.quantity = "3";
        typed.price = 99.9;
        qint64 id = 0;
        if (sale) {
            QCOMPARE(sales.addSale(saleOf("雅姿乳液", 2)), SaleResult::Ok);
            id = sales.lastSaleId();
        } else {
            QCOMPARE(purchases.addPurchase(typed), PurchaseResult::Ok);
            id = one("select max(id) from 进货").toLongLong();
        }
        const Sale shownSaleRow = shownSale(id);
        const std::optional<PurchaseRow> shownPurchaseRow = PurchaseStore().purchase(id).value();
        Database other;
        QVERIFY(openOtherDesk(other));
        if (!otherDesk.isEmpty())
            QVERIFY2(other.ExecuteSql(otherDesk), qPrintable(other.failureText()));
        const QStringList before = snapshot()
            + column("select 本次进货 || '/' || 备注 || '/' || 进货日期 from 进货 order by id");

        typed.quantity = "4";
        const auto save = [&](bool again) {
            if (sale)
                return int(sales.modifySale(again ? sales.stored() : shownSaleRow,
                                            saleOf("雅姿乳液", 4)));
            return int(purchases.modifyPurchase(again ? purchases.stored() : *shownPurchaseRow,
                                                typed));
        };
        QCOMPARE(save(false), result);
        QCOMPARE(sale ? sales.problem() : purchases.problem(), problem);
        QVERIFY(!database().inTransaction());
        const QString quantity = sale ? "select 数量 from 销售" : "select 本次进货 from 进货";
        if (result == int(SaleResult::Ok)) {
            QCOMPARE(one(quantity), QString("4"));
            return;
        }
        QCOMPARE(snapshot()
                     + column("select 本次进货 || '/' || 备注 || '/' || 进货日期 from 进货 order by id"),
                 before);
        if (result != (sale ? int(SaleResult::Changed) : int(PurchaseResult::Changed)))
            return;
        // What the other desk stored is handed back whole, to save over.
        if (sale)
            QVERIFY(sales.stored() == shownSale(id));
        else
            QVERIFY(purchases.stored() == *PurchaseStore().purchase(id).value());
        QCOMPARE(save(true), int(SaleResult::Ok));
        QCOMPARE(one(quantity), QString("4"));
    }

    void addingASaleLowersTheStockAndSetsThePrice()
    {
        SaleStore store;
        SaleFields s = saleOf("雅姿乳液", 2, 99);
        QCOMPARE(store.addSale(s), SaleResult::Ok);
        QCOMPARE(stockOf("雅姿乳液"), QString("8"));
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称='雅姿乳液'").toDouble(), 99.0);
        const Result<std::optional<Sale>> read = store.sale(store.lastSaleId());
        QVERIFY(read && *read);
        const std::optional<Sale> &stored = *read;
        QCOMPARE(stored->productNumber, QString("A-雅姿")); // from the catalogue
        QCOMPARE(stored->category, QString("护肤"));
        QCOMPARE(stored->useUntil, QString("2011-04-05"));
        QCOMPARE(one("select 净额 || '/' || 总金额 || '/' || 总净额 from 销售"),
                 realsAsWritten("84.15/198.0/168.3"));

        // A typed price of 120 becomes the product's price.
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 1, 120)), SaleResult::Ok);
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称='雅姿乳液'").toDouble(), 120.0);
        QCOMPARE(stockOf("雅姿乳液"), QString("7"));
    }

    void changingASaleMovesTheStockByTheDifference()
    {
        SaleStore store;
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 5)), SaleResult::Ok); // 10 → 5
        const qint64 id = store.lastSaleId();
        EXEC("update 产品 set 库存数=10 where 产品名称='雅姿乳液'"); // changed elsewhere meanwhile
        QCOMPARE(store.modifySale(shownSale(id), saleOf("雅姿乳液", 3)), SaleResult::Ok);
        QCOMPARE(stockOf("雅姿乳液"), QString("12"));
        QCOMPARE(store.sale(id).value()->quantity, qint64(3));

        // Moved to another product: the old one gets its 3 back, the new one loses 4.
        QCOMPARE(store.modifySale(shownSale(id), saleOf("中国茶", 4, 50)), SaleResult::Ok);
        QCOMPARE(stockOf("雅姿乳液"), QString("15"));
        QCOMPARE(stockOf("中国茶"), QString("-4"));
    }

    void deletingSalesRestoresTheStock()
    {
        SaleStore store;
        QCOMPARE(store.addSale(saleOf("中国茶", 4, 50)), SaleResult::Ok);
        const qint64 four = store.lastSaleId();
        EXEC("update 产品 set 库存数=1 where 产品名称='中国茶'");
        QCOMPARE(store.deleteSale(four), SaleResult::Ok);
        QCOMPARE(stockOf("中国茶"), QString("5"));
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
        QCOMPARE(store.deleteSale(four), SaleResult::NoSuchSale);

        // Two checked sales of one product, of 1 and 2 units: the stock rises by 3.
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 1)), SaleResult::Ok);
        const qint64 a = store.lastSaleId();
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 2)), SaleResult::Ok);
        const qint64 b = store.lastSaleId();
        QCOMPARE(stockOf("雅姿乳液"), QString("7"));
        QCOMPARE(store.deleteSales({a, b}), SaleResult::Ok);
        QCOMPARE(stockOf("雅姿乳液"), QString("10"));
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<SaleResult>("result");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no product") << "" << "张三" << SaleResult::NoSuchProduct << " 产品不存在";
        QTest::newRow("typed name") << "雅姿" << "张三" << SaleResult::NoSuchProduct
                                    << "雅姿 产品不存在";
        QTest::newRow("unknown customer") << "雅姿乳液" << "李四" << SaleResult::NoSuchCustomer
                                          << "李四 用户不存在";
        QTest::newRow("customer in other case") << "雅姿乳液" << "lily" << SaleResult::NoSuchCustomer
                                                << "lily 用户不存在";
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, product);
        QFETCH(QString, customer);
        QFETCH(SaleResult, result);
        QFETCH(QString, problem);
        SaleStore store;
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 1)), SaleResult::Ok);
        const qint64 id = store.lastSaleId();
        const QStringList before = snapshot();
        SaleFields s = saleOf(product, 2);
        s.customer = customer;
        QCOMPARE(store.addSale(s), result);
        QCOMPARE(store.problem(), problem);
        QCOMPARE(store.modifySale(shownSale(id), s), result);
        QCOMPARE(snapshot(), before);
    }

    void anEmptyCustomerIsAllowed()
    {
        SaleStore store;
        SaleFields s = saleOf("雅姿乳液", 1);
        s.customer.clear();
        QCOMPARE(store.addSale(s), SaleResult::Ok);
        QCOMPARE(one("select count(*) from 销售 where 购买顾客=''"), QString("1"));
        QCOMPARE(CustomerStore().customerNames().value(), (QStringList{"张三", "Lily"}));
    }

    // A register that cannot be read says nothing about the customer: the
    // sale fails with the reason, it is not refused as an unknown customer.
    void aLockedRegisterIsNoUnknownCustomer()
    {
        FILE_BOOK_ONLY("another program's lock on the file");
        SaleStore store;
        const QStringList before = snapshot();
        {
            LockedBook lock;
            QVERIFY(lock.isHeld());
            QCOMPARE(store.addSale(saleOf("雅姿乳液", 1)), SaleResult::Failed);
            QCOMPARE(store.problem(), failureText(DbFailure::Busy));
        }
        QCOMPARE(snapshot(), before);
    }

    // Each action's last statement fails (the product's update, or the
    // delete): everything before it is undone.
    void aFailureInTheMiddleChangesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("broken");
        QTest::newRow("add") << "add" << "产品";
        QTest::newRow("modify") << "modify" << "产品";
        QTest::newRow("delete") << "delete" << "产品";
        QTest::newRow("delete checked, second row") << "deleteSales" << "second";
    }
    void aFailureInTheMiddleChangesNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, broken);
        SaleStore store;
        QCOMPARE(store.addSale(saleOf("雅姿乳液", 1)), SaleResult::Ok);
        const qint64 a = store.lastSaleId();
        QCOMPARE(store.addSale(saleOf("中国茶", 2, 50)), SaleResult::Ok);
        const qint64 b = store.lastSaleId();
        const QStringList before = snapshot();
        if (broken == "second")
            QVERIFY(refuseRows(QStringLiteral("delete"), QStringLiteral("销售"),
                               QStringLiteral("old.ID=%1").arg(b)));
        else
            CHECKED(breakUpdatesOf(broken));

        SaleResult r = SaleResult::Ok;
        if (action == "add")
            r = store.addSale(saleOf("雅姿乳液", 3));
        else if (action == "modify")
            r = store.modifySale(shownSale(a), saleOf("雅姿乳液", 3));
        else if (action == "delete")
            r = store.deleteSale(a);
        else
            r = store.deleteSales({a, b});
        QCOMPARE(r, SaleResult::Failed);
        QVERIFY(!store.problem().isEmpty());
        QVERIFY(!database().inTransaction());
        QCOMPARE(snapshot(), before);
    }

    // The list prices a row by the row rule, from its price to the cent.
    void listCellsComeFromThePrice_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("12.5 × 3") << 12.5 << qint64(3)
                                  << QStringList{"￥12.5", "￥10.625", "3", "￥37.5", "￥31.875"};
        QTest::newRow("99.9 × 3") << 99.9 << qint64(3)
                                  << QStringList{"￥99.9", "￥84.915", "3", "￥299.7", "￥254.745"};
        QTest::newRow("99 × 2") << 99.0 << qint64(2)
                                << QStringList{"￥99", "￥84.15", "2", "￥198", "￥168.3"};
        QTest::newRow("large, no exponent") << 1234567.0 << qint64(1)
                                            << QStringList{"￥1234567", "￥1049381.95", "1",
                                                           "￥1234567", "￥1049381.95"};
    }
    void listCellsComeFromThePrice()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(QStringList, cells);
        // Whatever amounts were stored with the sale.
        EXEC("insert into 销售 (购买顾客,购买产品,产品编号,购买日期,产品定价,数量,总金额,总净额,"
             "客户意见,销售单号,类别) values ('张三','雅姿乳液','A1','2011-03-05',?,?,1,1,'意见',"
             "'123','护肤')",
             {price, quantity});
        SaleStore store;
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        const Result<QList<SaleListEntry>> rows = store.saleEntries(all);
        QVERIFY(rows);
        QCOMPARE(rows->size(), 1);
        const QStringList shown = saleListCells(rows->first());
        QCOMPARE(shown.size(), int(SaleListColumnCount));
        QCOMPARE(shown.mid(SaleColPrice, 5), cells);
        QCOMPARE(shown.mid(0, 4), (QStringList{"张三", "雅姿乳液", "A1", "2011-03-05"}));
        QCOMPARE(shown.mid(SaleColComment), (QStringList{"意见", "123", "护肤"}));
    }

    void totalsAreSummedInDoublePrecision()
    {
        QList<SaleListEntry> rows;
        for (int i = 0; i < 200000; ++i) {
            SaleListEntry e;
            e.price = 12.5;
            e.quantity = 3;
            rows << e;
        }
        const SalesTotals t = salesTotals(rows);
        // In the words of sales, not of purchases.
        QCOMPARE(salesQuantityText(t), QString("总销售数量:600000"));
        QCOMPARE(salesAmountText(t), QString("总销售金额:￥7500000.00元"));
        QCOMPARE(salesNetText(t), QString("总净额:￥6375000.00元"));
    }

    void viewsSelectTheirRows_data()
    {
        QTest::addColumn<ListFilter>("view");
        QTest::addColumn<QStringList>("dates");
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        QTest::newRow("all, newest first")
            << all << QStringList{"2012-02-29", "2011-03-31", "2011-03-01", "2011-02-28", "2011-01-31"};
        ListFilter feb11;
        feb11.year = 2011;
        feb11.month = 2;
        QTest::newRow("February 2011") << feb11 << QStringList{"2011-02-28"};
        ListFilter feb12 = feb11;
        feb12.year = 2012;
        QTest::newRow("February of a leap year") << feb12 << QStringList{"2012-02-29"};
        ListFilter mar11 = feb11;
        mar11.month = 3;
        QTest::newRow("the 31st is in its month") << mar11 << QStringList{"2011-03-31", "2011-03-01"};
        ListFilter range;
        range.kind = ListFilter::Kind::DateRange;
        range.from = "2011-02-28";
        range.to = "2011-03-01";
        QTest::newRow("date range, both ends") << range << QStringList{"2011-03-01", "2011-02-28"};
        ListFilter product;
        product.kind = ListFilter::Kind::Product;
        product.product = "中国茶";
        QTest::newRow("one product") << product << QStringList{"2011-03-31"};
    }
    void viewsSelectTheirRows()
    {
        QFETCH(ListFilter, view);
        QFETCH(QStringList, dates);
        for (const char *d : {"2011-01-31", "2011-02-28", "2011-03-01", "2012-02-29"})
            EXEC("insert into 销售 (购买产品,购买日期,数量) values ('雅姿乳液',?,1)", {QString(d)});
        EXEC("insert into 销售 (购买产品,购买日期,数量) values ('中国茶','2011-03-31',1)");
        SaleStore store;
        const Result<QList<SaleListEntry>> rows = store.saleEntries(view);
        QVERIFY2(rows, qPrintable(rows.reason()));
        QStringList got;
        for (const SaleListEntry &e : *rows)
            got << e.date;
        QCOMPARE(got, dates);
        // The export reads the same rows, every column as stored.
        QStringList exported;
        const int date = int(tableColumns("销售").indexOf("购买日期"));
        QVERIFY(store.forEachStoredSale(view, [&](const QVariantList &values) {
            exported << values.value(date).toString();
            return true;
        }));
        QCOMPARE(exported, dates);
        QCOMPARE(store.storedSaleCount(view).value(), qint64(dates.size()));
    }
};

QTEST_MAIN(TestSalesStore)
#include "tst_salesstore.moc"
