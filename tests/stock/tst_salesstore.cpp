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
#include "support/DoneCheck.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/Yuan.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::ListFilter)
Q_DECLARE_METATYPE(moquan::Refusal)
Q_DECLARE_METATYPE(std::optional<double>)

// A sale added through the store; its ID as `id`, or the test fails with the
// store's reason.
#define ADD_SALE(id, call)                                                                        \
    const Result<qint64> id##Added = (call);                                                      \
    QVERIFY2(id##Added.ok(), qPrintable(id##Added.reason()));                                     \
    const qint64 id = *id##Added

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

SaleFields saleOf(const QString &product, qint64 quantity,
                  money::Amount price = money::Amount::fromCents(9990))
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
        QTest::addColumn<Refusal>("result"); // None: saved
        QTest::addColumn<QString>("problem");
        const QString changed = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n";
        QTest::newRow("sale: nobody changed it") << true << "" << Refusal::None << "";
        QTest::newRow("sale: another quantity")
            << true << "update 销售 set 数量 = 5" << Refusal::Changed << changed + "数量：5";
        QTest::newRow("sale: another buyer and comment")
            << true << "update 销售 set 购买顾客 = 'Lily', 客户意见 = '很好'"
            << Refusal::Changed << changed + "购买顾客：Lily\n客户意见：很好";
        QTest::newRow("sale: deleted") << true << "delete from 销售" << Refusal::NotFound
                                       << "这条销售记录已被删除";
        QTest::newRow("purchase: nobody changed it") << false << "" << Refusal::None << "";
        QTest::newRow("purchase: another remark")
            << false << "update 进货 set 备注 = '补货'" << Refusal::Changed
            << changed + "备注：补货";
        QTest::newRow("purchase: deleted") << false << "delete from 进货" << Refusal::NotFound
                                           << "这条进货记录已经不在了。";
    }
    void aSaveAgainstAStaleSaleOrPurchaseIsRefused()
    {
        QFETCH(bool, sale);
        QFETCH(QString, otherDesk);
        QFETCH(Refusal, result);
        QFETCH(QString, problem);
        SaleStore sales;
        PurchaseStore purchases;
        PurchaseInput typed;
        typed.product = "雅姿乳液";
        typed.date = "2011-03-06";
        typed.quantity = "3";
        typed.price = 99.9_yuan;
        qint64 id = 0;
        if (sale) {
            const Result<qint64> added = sales.addSale(saleOf("雅姿乳液", 2));
            QVERIFY2(added.ok(), qPrintable(added.reason()));
            id = *added;
        } else {
            QVERIFY_DONE(purchases.addPurchase(typed));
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
        Done saved;
        const auto save = [&](bool again) {
            if (sale)
                saved = sales.modifySale(again ? *saved.failure().storedAs<Sale>() : shownSaleRow,
                                         saleOf("雅姿乳液", 4));
            else
                saved = purchases.modifyPurchase(
                    again ? *saved.failure().storedAs<PurchaseRow>() : *shownPurchaseRow, typed);
            return saved.refusal();
        };
        QCOMPARE(save(false), result);
        QCOMPARE(saved.reason(), problem);
        QCOMPARE(saved.kind(), result == Refusal::None ? DbFailure::None : DbFailure::Refused);
        QVERIFY(!database().inTransaction());
        const QString quantity = sale ? "select 数量 from 销售" : "select 本次进货 from 进货";
        if (result == Refusal::None) {
            QCOMPARE(one(quantity), QString("4"));
            return;
        }
        QCOMPARE(snapshot()
                     + column("select 本次进货 || '/' || 备注 || '/' || 进货日期 from 进货 order by id"),
                 before);
        if (result != Refusal::Changed)
            return;
        // What the other desk stored is handed back whole, to save over.
        if (sale)
            QVERIFY(*saved.failure().storedAs<Sale>() == shownSale(id));
        else
            QVERIFY(*saved.failure().storedAs<PurchaseRow>()
                    == *PurchaseStore().purchase(id).value());
        QCOMPARE(save(true), Refusal::None);
        QCOMPARE(one(quantity), QString("4"));
    }

    void addingASaleLowersTheStockAndSetsThePrice()
    {
        SaleStore store;
        SaleFields s = saleOf("雅姿乳液", 2, 99_yuan);
        ADD_SALE(id, store.addSale(s));
        QCOMPARE(stockOf("雅姿乳液"), QString("8"));
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称='雅姿乳液'").toDouble(), 99.0);
        const Result<std::optional<Sale>> read = store.sale(id);
        QVERIFY(read && *read);
        const std::optional<Sale> &stored = *read;
        QCOMPARE(stored->productNumber, QString("A-雅姿")); // from the catalogue
        QCOMPARE(stored->category, QString("护肤"));
        QCOMPARE(stored->useUntil, QString("2011-04-05"));
        QCOMPARE(one("select 净额 || '/' || 总金额 || '/' || 总净额 from 销售"),
                 realsAsWritten("84.15/198.0/168.3"));

        // A typed price of 120 becomes the product's price.
        QVERIFY_DONE(store.addSale(saleOf("雅姿乳液", 1, 120_yuan)));
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称='雅姿乳液'").toDouble(), 120.0);
        QCOMPARE(stockOf("雅姿乳液"), QString("7"));
    }

    void changingASaleMovesTheStockByTheDifference()
    {
        SaleStore store;
        ADD_SALE(id, store.addSale(saleOf("雅姿乳液", 5))); // 10 → 5
        EXEC("update 产品 set 库存数=10 where 产品名称='雅姿乳液'"); // changed elsewhere meanwhile
        QVERIFY_DONE(store.modifySale(shownSale(id), saleOf("雅姿乳液", 3)));
        QCOMPARE(stockOf("雅姿乳液"), QString("12"));
        QCOMPARE(store.sale(id).value()->quantity, qint64(3));

        // Moved to another product: the old one gets its 3 back, the new one loses 4.
        QVERIFY_DONE(store.modifySale(shownSale(id), saleOf("中国茶", 4, 50_yuan)));
        QCOMPARE(stockOf("雅姿乳液"), QString("15"));
        QCOMPARE(stockOf("中国茶"), QString("-4"));
    }

    void deletingSalesRestoresTheStock()
    {
        SaleStore store;
        ADD_SALE(four, store.addSale(saleOf("中国茶", 4, 50_yuan)));
        EXEC("update 产品 set 库存数=1 where 产品名称='中国茶'");
        QVERIFY_DONE(store.deleteSale(four));
        QCOMPARE(stockOf("中国茶"), QString("5"));
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
        QCOMPARE(store.deleteSale(four).refusal(), Refusal::NotFound);

        // Two checked sales of one product, of 1 and 2 units: the stock rises by 3.
        ADD_SALE(a, store.addSale(saleOf("雅姿乳液", 1)));
        ADD_SALE(b, store.addSale(saleOf("雅姿乳液", 2)));
        QCOMPARE(stockOf("雅姿乳液"), QString("7"));
        QVERIFY_DONE(store.deleteSales({a, b}));
        QCOMPARE(stockOf("雅姿乳液"), QString("10"));
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
    }

    // The store, not the window, decides what a sale does to its product's
    // list price: sold at the price shown, the catalogue keeps its own
    // (fraction and all); a price typed over it becomes the list price; a
    // sale made with no price shown sets it.  Added and changed alike.
    void theStoreDecidesTheListPrice_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<double>("price");
        QTest::addColumn<std::optional<double>>("shown");
        QTest::addColumn<double>("listPrice");
        for (const bool modify : {false, true}) {
            const char *how = modify ? "modify: " : "add: ";
            QTest::addRow("%sat the price shown", how)
                << modify << 12.35 << std::optional<double>(12.35) << 12.345;
            QTest::addRow("%sa price typed over it", how)
                << modify << 13.5 << std::optional<double>(12.35) << 13.5;
            QTest::addRow("%sno price shown", how)
                << modify << 12.35 << std::optional<double>() << 12.35;
        }
    }
    void theStoreDecidesTheListPrice()
    {
        QFETCH(bool, modify);
        QFETCH(double, price);
        QFETCH(std::optional<double>, shown);
        QFETCH(double, listPrice);
        CHECKED(addProductWith("燕麦片", "12.345", "10"));
        SaleStore store;
        SaleFields s = saleOf("燕麦片", 2, money::Amount::fromStored(price));
        if (shown)
            s.shownListPrice = money::Amount::fromStored(*shown);
        if (modify) {
            SaleFields first = saleOf("燕麦片", 1, 12.345_yuan);
            first.shownListPrice = 12.345_yuan;
            ADD_SALE(id, store.addSale(first));
            QCOMPARE(one("select 产品定价 from 产品 where 产品名称='燕麦片'").toDouble(), 12.345);
            QVERIFY_DONE(store.modifySale(shownSale(id), s));
        } else {
            QVERIFY_DONE(store.addSale(s));
        }
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称='燕麦片'").toDouble(), listPrice);
        // The sale itself is priced from its price, to the cent.
        QCOMPARE(one("select 总金额 from 销售 order by ID desc").toDouble(),
                 money::amounts(money::Amount::fromStored(price), 2).amount.toStored());
    }

    // A sale whose amount passes the largest the book keeps is refused by the
    // store, added or changed, and nothing is stored.
    void aSalePastTheLargestAmountIsRefused()
    {
        SaleStore store;
        ADD_SALE(id, store.addSale(saleOf("雅姿乳液", 1)));
        const QStringList before = snapshot();
        const SaleFields huge = saleOf("雅姿乳液", 100000000, 99.9_yuan);
        const QString words = QStringLiteral("总金额 %1 超出了可以记下的金额。")
                                  .arg(money::amounts(99.9_yuan, 100000000).amount.numberText());
        const Result<qint64> added = store.addSale(huge);
        QCOMPARE(added.refusal(), Refusal::TooLarge);
        QCOMPARE(added.reason(), words);
        const Done modified = store.modifySale(shownSale(id), huge);
        QCOMPARE(modified.refusal(), Refusal::TooLarge);
        QCOMPARE(modified.reason(), words);
        QCOMPARE(snapshot(), before);
    }

    // Another desk renames the product while a sale of it is changed or
    // deleted (a trigger renames it right after the sale's own statement):
    // the stock still moves, on the product found by its ID.
    void aProductRenamedMeanwhileKeepsItsStockMove_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("stockAfter"); // 雅姿乳液 (renamed) / 中国茶
        QTest::newRow("modify, same product") << "modify"
                                              << "7/0";  // 10 − 2, then 2 back and 3 out
        QTest::newRow("modify, to another product") << "move"
                                                    << "10/-3";
        QTest::newRow("delete") << "delete"
                                << "10/0";
    }
    void aProductRenamedMeanwhileKeepsItsStockMove()
    {
        FILE_BOOK_ONLY("a temporary trigger stands for the other desk's rename");
        QFETCH(QString, action);
        QFETCH(QString, stockAfter);
        SaleStore store;
        ADD_SALE(id, store.addSale(saleOf("雅姿乳液", 2)));
        const char *when = action == "delete" ? "after delete" : "after update";
        EXEC(QStringLiteral("create temp trigger renamed %1 on 销售 begin "
                            "update 产品 set 产品名称='新雅姿乳液' where 产品名称='雅姿乳液'; end")
                 .arg(QLatin1String(when)));
        if (action == "delete")
            QVERIFY_DONE(store.deleteSale(id));
        else
            QVERIFY_DONE(store.modifySale(
                shownSale(id), saleOf(action == "move" ? "中国茶" : "雅姿乳液", 3)));
        EXEC("drop trigger renamed");
        QCOMPARE(stockOf("新雅姿乳液") + "/" + stockOf("中国茶"), stockAfter);
    }

    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<Refusal>("result");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no product") << "" << "张三" << Refusal::NoSuchProduct << " 产品不存在";
        QTest::newRow("typed name") << "雅姿" << "张三" << Refusal::NoSuchProduct
                                    << "雅姿 产品不存在";
        QTest::newRow("unknown customer") << "雅姿乳液" << "李四" << Refusal::NoSuchCustomer
                                          << "李四 用户不存在";
        QTest::newRow("customer in other case") << "雅姿乳液" << "lily" << Refusal::NoSuchCustomer
                                                << "lily 用户不存在";
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, product);
        QFETCH(QString, customer);
        QFETCH(Refusal, result);
        QFETCH(QString, problem);
        SaleStore store;
        ADD_SALE(id, store.addSale(saleOf("雅姿乳液", 1)));
        const QStringList before = snapshot();
        SaleFields s = saleOf(product, 2);
        s.customer = customer;
        const Result<qint64> added = store.addSale(s);
        QCOMPARE(added.kind(), DbFailure::Refused);
        QCOMPARE(added.refusal(), result);
        QCOMPARE(added.reason(), problem);
        const Done modified = store.modifySale(shownSale(id), s);
        QCOMPARE(modified.refusal(), result);
        QCOMPARE(modified.reason(), problem);
        QCOMPARE(snapshot(), before);
    }

    void anEmptyCustomerIsAllowed()
    {
        SaleStore store;
        SaleFields s = saleOf("雅姿乳液", 1);
        s.customer.clear();
        QVERIFY_DONE(store.addSale(s));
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
            const Result<qint64> added = store.addSale(saleOf("雅姿乳液", 1));
            QCOMPARE(added.kind(), DbFailure::Busy);
            QCOMPARE(added.reason(), failureText(DbFailure::Busy));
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
        ADD_SALE(a, store.addSale(saleOf("雅姿乳液", 1)));
        ADD_SALE(b, store.addSale(saleOf("中国茶", 2, 50_yuan)));
        const QStringList before = snapshot();
        if (broken == "second")
            QVERIFY(refuseRows(QStringLiteral("delete"), QStringLiteral("销售"),
                               QStringLiteral("old.ID=%1").arg(b)));
        else
            CHECKED(breakUpdatesOf(broken));

        Done r;
        if (action == "add") {
            if (const Result<qint64> added = store.addSale(saleOf("雅姿乳液", 3)); !added)
                r = added.failure();
        } else if (action == "modify") {
            r = store.modifySale(shownSale(a), saleOf("雅姿乳液", 3));
        } else if (action == "delete") {
            r = store.deleteSale(a);
        } else {
            r = store.deleteSales({a, b});
        }
        // The database's failure, its kind kept: not a refusal of the store.
        QVERIFY(!r.ok());
        QVERIFY(r.kind() != DbFailure::Refused);
        QVERIFY(!r.reason().isEmpty());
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
            e.price = 12.5_yuan;
            e.quantity = 3;
            rows << e;
        }
        const SalesTotals t = salesTotals(rows);
        // In the words of sales, not of purchases.
        QCOMPARE(salesQuantityText(t), QString("总销售数量:600000"));
        QCOMPARE(salesAmountText(t), QString("总销售金额:￥7500000.00元"));
        QCOMPARE(salesNetText(t), QString("总净额:￥6375000.00元"));
    }

    // Totals that come to half a cent are rounded up, as the seller reckons
    // them; summed in doubles they fell a hair below and lost the cent.
    void totalsAreExact_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("net");
        QTest::newRow("ten at 0.05") << "0.05" << 10 << "总销售金额:￥0.50元" << "总净额:￥0.43元";
        QTest::newRow("thirty at 0.03") << "0.03" << 30 << "总销售金额:￥0.90元" << "总净额:￥0.77元";
        QTest::newRow("fifty at 0.05") << "0.05" << 50 << "总销售金额:￥2.50元" << "总净额:￥2.13元";
    }
    void totalsAreExact()
    {
        QFETCH(QString, price);
        QFETCH(int, rows);
        QFETCH(QString, amount);
        QFETCH(QString, net);
        QList<SaleListEntry> entries;
        for (int i = 0; i < rows; ++i) {
            SaleListEntry e;
            e.price = *money::Amount::parse(price);
            e.quantity = 1;
            entries << e;
        }
        const SalesTotals t = salesTotals(entries);
        QCOMPARE(salesAmountText(t), amount);
        QCOMPARE(salesNetText(t), net);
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
