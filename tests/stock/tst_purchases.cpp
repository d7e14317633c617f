// The purchase stock rule in the store: adding, changing and deleting
// purchases move the stock of their product, each in one transaction.
#include "stock/PurchaseStore.h"
#include "store/Database.h"
#include "store/Money.h"
#include "store/Schema.h"
#include "support/DoneCheck.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Yuan.h"

#include <QTest>
#include <memory>

// Lets Refusal be held in a QTest data column (addColumn<Refusal>) and handed back through QFETCH
// in refusedInputWritesNothing.
Q_DECLARE_METATYPE(moquan::Refusal)

using namespace moquan;
using namespace moquan::testing;

namespace {

// A purchase as the purchase entry would show it (only its id when there is
// none), for a change saved against it.
PurchaseRow shownPurchase(qint64 id)
{
    // When the read fails or finds no row, the fallback row carries only the id, so a change saved
    // against it still names that purchase.
    const Result<std::optional<PurchaseRow>> read = PurchaseStore().purchase(id);
    if (read.ok() && *read)
        return **read;
    PurchaseRow r;
    r.id = id;
    return r;
}

// Every product seeded here gets the number A1 and an empty quick code;
// addStoresAmountsAndRaisesStock reads that A1 back from the stored purchase.
void addProduct(const QString &name, double price, qint64 stock)
{
    insertProduct(name, QStringLiteral("A1"), QString(), price, stock);
}

qint64 stockOf(const QString &name)
{
    // Looks the stock up by product name, so after a rename the tests must ask with the new name.
    return one(QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {name}).toLongLong();
}

// The default date is already zero-padded. The remark and the order number are fixed, and the
// number has the shape defaultPurchaseNumber gives: year, then month, day, hour, minute and second
// without leading zeros.
PurchaseInput input(const QString &product, const QString &quantity,
                    const QString &date = QStringLiteral("2011-03-05"))
{
    PurchaseInput in;
    in.product = product;
    in.date = date;
    in.quantity = quantity;
    in.remark = QStringLiteral("备注");
    in.number = QStringLiteral("201135123");
    return in;
}

// Adds a purchase through the store and gives its id.
qint64 purchase(const QString &product, qint64 quantity,
                const QString &date = QStringLiteral("2011-03-05"))
{
    // A refused or failed add gives 0, which is why callers check id > 0; otherwise the id is the
    // database's last inserted row id, read right after the add.
    if (!PurchaseStore().addPurchase(input(product, QString::number(quantity), date)))
        return 0;
    return database().lastInsertId();
}

} // namespace

// Each test function, and each data row of one, runs against its own DatabaseHome made in init and
// dropped in cleanup, so no purchase or stock carries over between them.
class TestPurchases : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        // A database that did not open fails the test here, before any product is seeded.
        QVERIFY(home->opened());
    }
    void cleanup() { home.reset(); }

    void addStoresAmountsAndRaisesStock()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 99.9, 10));
        PurchaseStore store;
        // The date is typed as 2011-3-5; the checks below expect it stored as 2011-03-05.
        QVERIFY_DONE(store.addPurchase(input(QStringLiteral("蛋白粉"), QStringLiteral("3"),
                                             QStringLiteral("2011-3-5"))));
        Recordset rs = database().Query(QStringLiteral("select * from 进货"));
        QVERIFY(!rs.IsEOF());
        QCOMPARE(rs.number(QStringLiteral("产品定价")), 99.9);
        // Worked figures for 3 at 99.9: 净额 is 99.9 × 0.85 = 84.915, 进货合计 is 3 × 99.9 = 299.7, and
        // 进货净额 is 3 × 84.915 = 254.745.
        QCOMPARE(rs.number(QStringLiteral("净额")), 84.915);
        QCOMPARE(rs.number(QStringLiteral("进货合计")), 299.7);
        QCOMPARE(rs.number(QStringLiteral("进货净额")), 254.745);
        QCOMPARE(rs.integer(QStringLiteral("本次进货")), 3);
        QCOMPARE(rs.text(QStringLiteral("进货日期")), QStringLiteral("2011-03-05"));
        QCOMPARE(rs.text(QStringLiteral("进货单号")), QStringLiteral("201135123"));
        QCOMPARE(rs.text(QStringLiteral("产品编号")), QStringLiteral("A1"));
        QCOMPARE(rs.text(QStringLiteral("类别")), QStringLiteral("护肤"));
        QCOMPARE(rs.text(QStringLiteral("大类别")), QStringLiteral("安利"));
        rs.CloseRecordset();
        // The product was seeded with 10, so the purchase of 3 leaves 13.
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 13);
    }

    void modifyMovesStockByTheDifference_data()
    {
        QTest::addColumn<qint64>("stockBefore");
        QTest::addColumn<qint64>("newQuantity");
        QTest::addColumn<qint64>("stockAfter");
        // Each row first buys 5, then sets the stock to stockBefore; the change then moves it by
        // newQuantity − 5, e.g. 20 + (8 − 5) = 23 and 20 + (2 − 5) = 17.
        QTest::newRow("5 to 8") << qint64(20) << qint64(8) << qint64(23);
        QTest::newRow("5 to 2") << qint64(20) << qint64(2) << qint64(17);
        // Stock may go below zero: 3 + (0 − 5) = −2, and the change is still saved.
        QTest::newRow("5 to 0") << qint64(3) << qint64(0) << qint64(-2);
    }
    void modifyMovesStockByTheDifference()
    {
        QFETCH(qint64, stockBefore);
        QFETCH(qint64, newQuantity);
        QFETCH(qint64, stockAfter);
        // Bought at 12.5, so the price checked after the change shows whether the row was priced
        // again.
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 12.5, 0));
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 5);
        QVERIFY(id > 0);
        // Another window changed the stock since: the change is moved, not overwritten.
        EXEC(QStringLiteral("update 产品 set 库存数=?"), {stockBefore});
        // The product's price changes after the purchase was made, so the row read back can tell a
        // repriced purchase from one still at 12.5.
        EXEC(QStringLiteral("update 产品 set 产品定价=99.9"));
        PurchaseStore store;
        QVERIFY_DONE(store.modifyPurchase(shownPurchase(id),
                                          input(QStringLiteral("蛋白粉"),
                                                QString::number(newQuantity),
                                                QStringLiteral("2011-04-01"))));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), stockAfter);
        const Result<std::optional<PurchaseRow>> read = store.purchase(id);
        QVERIFY(read && *read);
        const std::optional<PurchaseRow> &row = *read;
        QCOMPARE(row->quantity, newQuantity);
        QCOMPARE(row->date, QStringLiteral("2011-04-01"));
        // Priced again at the product's price now.
        QCOMPARE(row->price, 99.9_yuan);
        // The total follows money::amounts at the new price, e.g. 99.9 × 8 = 799.2 for the first
        // data row.
        QCOMPARE(row->total, money::amounts(99.9_yuan, newQuantity).amount);
    }

    void deleteLowersStock()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 5);
        // The stock is set below the purchase's 5, so the delete takes it to 3 − 5 = −2.
        EXEC(QStringLiteral("update 产品 set 库存数=3"));
        PurchaseStore store;
        QVERIFY_DONE(store.deletePurchase(id));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), -2);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("0"));
        // Deleting the same id again is refused as NotFound, and the next check shows that it
        // moved no stock.
        QCOMPARE(store.deletePurchase(id).refusal(), Refusal::NotFound);
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), -2);
    }

    void deleteOfRenamedProductKeepsItsStock()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 4);
        // The purchase row still carries 蛋白粉, a name no product has after this rename.
        EXEC(QStringLiteral("update 产品 set 产品名称='新蛋白粉'"));
        QVERIFY_DONE(PurchaseStore().deletePurchase(id));
        // The delete succeeds, yet 新蛋白粉 keeps the 4 its purchase brought.
        QCOMPARE(stockOf(QStringLiteral("新蛋白粉")), 4);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("0"));
    }

    // Another desk renames the product while a purchase of it is changed or
    // deleted (a trigger renames it right after the purchase's own
    // statement): the stock still moves, on the product found by its ID.
    void aProductRenamedMeanwhileKeepsItsStockMove_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<qint64>("stockAfter");
        QTest::newRow("modify") << "modify" << qint64(7);    // 4 in, then 3 more
        QTest::newRow("delete") << "delete" << qint64(0);    // 4 in, then 4 out
    }
    void aProductRenamedMeanwhileKeepsItsStockMove()
    {
        QFETCH(QString, action);
        QFETCH(qint64, stockAfter);
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 4);
        QVERIFY(id > 0);
        // The trigger's event matches the action, so the rename fires on the very statement the
        // store runs on 进货.
        const char *when = action == "delete" ? "after delete" : "after update";
        EXEC(QStringLiteral("create temp trigger renamed %1 on 进货 begin "
                            "update 产品 set 产品名称='新蛋白粉' where 产品名称='蛋白粉'; end")
                 .arg(QLatin1String(when)));
        PurchaseStore store;
        if (action == "delete")
            QVERIFY_DONE(store.deletePurchase(id));
        else
            QVERIFY_DONE(store.modifyPurchase(shownPurchase(id),
                                              input(QStringLiteral("蛋白粉"), QStringLiteral("7"))));
        EXEC("drop trigger renamed");
        QCOMPARE(stockOf(QStringLiteral("新蛋白粉")), stockAfter);
    }

    void checkedDeleteTakesEveryRow()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        CHECKED(addProduct(QStringLiteral("钙片"), 10, 0));
        const qint64 a = purchase(QStringLiteral("蛋白粉"), 3);
        const qint64 b = purchase(QStringLiteral("蛋白粉"), 4);
        const qint64 c = purchase(QStringLiteral("钙片"), 7);
        purchase(QStringLiteral("钙片"), 1);
        // The id 9999 has no row and does not fail the batch: 蛋白粉 gives back 3 + 4 and ends at 0,
        // 钙片 gives back 7 and keeps the 1 of the purchase left out, the one row that remains.
        QVERIFY_DONE(PurchaseStore().deletePurchases({a, b, c, 9999}));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 0);
        QCOMPARE(stockOf(QStringLiteral("钙片")), 1);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("1"));
    }

    void refusedInputWritesNothing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("number");
        QTest::addColumn<Refusal>("refusal");
        // problemPart is text the refusal's reason must contain, naming the field or the product
        // at fault.
        QTest::addColumn<QString>("problemPart");
        const QString p = QStringLiteral("蛋白粉");
        const QString d = QStringLiteral("2011-03-05");
        const QString n = QStringLiteral("1");
        QTest::newRow("unknown product")
            << "没有的产品"
            << "3" << d << n << Refusal::NoSuchProduct << "没有的产品";
        // An empty product is refused like an unknown one, with a reason that mentions 选择 instead
        // of a name.
        QTest::newRow("no product") << ""
                                    << "3" << d << n << Refusal::NoSuchProduct << "选择";
        QTest::newRow("empty date") << p << "3"
                                    << "" << n << Refusal::NotADate << "进货日期";
        // 2011-02-30 has the form of a date but is no day of the calendar, so it is refused like
        // an empty date.
        QTest::newRow("not a date") << p << "3"
                                    << "2011-02-30" << n << Refusal::NotADate << "进货日期";
        QTest::newRow("letters") << p << "abc" << d << n << Refusal::NotANumber << "本次进货数";
        QTest::newRow("empty quantity") << p << "" << d << n << Refusal::NotANumber << "本次进货数";
        QTest::newRow("fraction") << p << "2.5" << d << n << Refusal::NotANumber << "本次进货数";
        // 3000000000 is past 2147483647, the largest 32-bit signed integer, and is refused as not
        // a number, while 2000000000 below it is read as a quantity.
        QTest::newRow("beyond the column")
            << p << "3000000000" << d << n << Refusal::NotANumber << "本次进货数";
        // 2000000000 at the seeded 99.9 gives 199800000000, so this row is refused for its 进货合计
        // instead.
        QTest::newRow("amount too large")
            << p << "2000000000" << d << n << Refusal::TooLarge << "进货合计";
        // Fifty-one characters of order number are refused as too long.
        QTest::newRow("number too long")
            << p << "3" << d << QString(51, QLatin1Char('9')) << Refusal::TooLong << "进货单号";
    }
    void refusedInputWritesNothing()
    {
        QFETCH(QString, product);
        QFETCH(QString, quantity);
        QFETCH(QString, date);
        QFETCH(QString, number);
        QFETCH(Refusal, refusal);
        QFETCH(QString, problemPart);
        // Seeded at 99.9 with stock 10: the amount-too-large row depends on that price, and the
        // last check on that stock.
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 99.9, 10));
        PurchaseInput in = input(product, quantity, date);
        in.number = number;
        const Done added = PurchaseStore().addPurchase(in);
        // Input refusals come back as kind Refused with a Refusal code, apart from database
        // failures such as Constraint or Busy.
        QCOMPARE(added.kind(), DbFailure::Refused);
        QCOMPARE(added.refusal(), refusal);
        // On failure the whole reason is printed with the test's message.
        QVERIFY2(added.reason().contains(problemPart), qPrintable(added.reason()));
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("0"));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 10);
    }

    void failureInTheMiddleLeavesEverythingAsItWas()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        CHECKED(addProduct(QStringLiteral("钙片"), 10, 0));
        const qint64 a = purchase(QStringLiteral("蛋白粉"), 3);
        const qint64 b = purchase(QStringLiteral("钙片"), 4);
        QVERIFY(a > 0 && b > 0);
        // The row's statement runs, then the stock's is refused.
        EXEC(QStringLiteral("create temp trigger no_stock before update of 库存数 on 产品 "
                            "begin select raise(abort, 'refused'); end"));
        PurchaseStore store;
        // The database's failure keeps its kind; its reason goes on the
        // failure message's second line.
        const Done added = store.addPurchase(input(QStringLiteral("蛋白粉"), QStringLiteral("2")));
        QVERIFY(!added.ok());
        // An abort raised by the trigger reaches the caller as Constraint.
        QCOMPARE(added.kind(), DbFailure::Constraint);
        QVERIFY(!added.reason().isEmpty());
        const Done modified =
            store.modifyPurchase(shownPurchase(a), input(QStringLiteral("蛋白粉"), QStringLiteral("9")));
        QCOMPARE(modified.kind(), DbFailure::Constraint);
        // The refused modify leaves purchase a at its first quantity of 3, and both rows stay in
        // 进货.
        QCOMPARE(store.purchase(a).value()->quantity, 3);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("2"));
        EXEC(QStringLiteral("drop trigger no_stock"));

        // The second of two deletes is refused: the first is undone too.
        EXEC(QStringLiteral("create temp trigger no_delete before delete on 进货 when old.id=? "
                            "begin select raise(abort, 'refused'); end")
                 .replace(QStringLiteral("?"), QString::number(b)));
        // The trigger aborts the delete of b, so the whole batch fails and the delete of a is
        // undone with its stock: both rows remain and the stocks stay 3 and 4.
        QCOMPARE(store.deletePurchases({a, b}).kind(), DbFailure::Constraint);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("2"));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 3);
        QCOMPARE(stockOf(QStringLiteral("钙片")), 4);
    }

    void views()
    {
        CHECKED(addProduct(QStringLiteral("蛋白粉"), 10, 0));
        CHECKED(addProduct(QStringLiteral("钙片"), 10, 0));
        // 2012 is a leap year, so 2012-02-29 falls in February; the four dates also sit on both
        // edges of that month.
        for (const char *d : {"2012-01-31", "2012-02-01", "2012-02-29", "2012-03-01"})
            QVERIFY(purchase(QStringLiteral("蛋白粉"), 1, QString::fromLatin1(d)) > 0);
        QVERIFY(purchase(QStringLiteral("钙片"), 1, QStringLiteral("2011-02-28")) > 0);
        QVERIFY(purchase(QStringLiteral("钙片"), 1, QStringLiteral("2011-03-31")) > 0);
        // Gives the dates the list returns, newest first, after checking that the export walk and
        // the stored count agree with them; any failure or mismatch comes back as a one-item list
        // so the QCOMPARE prints it.
        auto dates = [](const ListFilter &v) {
            const Result<QList<PurchaseRow>> rows = PurchaseStore().purchases(v);
            if (!rows)
                return QStringList{QStringLiteral("failed: ") + rows.reason()};
            QStringList out;
            for (const PurchaseRow &r : *rows)
                out << r.date;
            // The export reads the same rows, every column as stored.
            QStringList exported;
            // The export hands each row as values in the table's stored column order, so the date
            // is taken at the index 进货日期 has there.
            const int date =
                int(tableColumns(QStringLiteral("进货")).indexOf(QStringLiteral("进货日期")));
            const Done walked =
                PurchaseStore().forEachStoredPurchase(v, [&](const QVariantList &values) {
                    exported << values.value(date).toString();
                    return true;
                });
            const Result<qint64> count = PurchaseStore().storedPurchaseCount(v);
            if (!walked || exported != out || !count || *count != out.size())
                return QStringList{QStringLiteral("export differs")};
            return out;
        };
        ListFilter v;
        v.kind = ListFilter::Kind::Month;
        v.year = 2012;
        v.month = 2;
        // February 2012 holds 02-01 and 02-29 but not 01-31 or 03-01.
        QCOMPARE(dates(v), QStringList({"2012-02-29", "2012-02-01"}));
        v.year = 2011;
        // February 2011 ends on the 28th, which is still listed.
        QCOMPARE(dates(v), QStringList({"2011-02-28"}));
        v.month = 3;
        QCOMPARE(dates(v), QStringList({"2011-03-31"}));
        v.kind = ListFilter::Kind::All;
        QCOMPARE(dates(v).first(), QStringLiteral("2012-03-01"));
        // All lists the six purchases of both products, 2012-03-01 first.
        QCOMPARE(dates(v).size(), 6);
        v.kind = ListFilter::Kind::DateRange;
        v.from = QStringLiteral("2011-03-31");
        v.to = QStringLiteral("2012-02-01");
        // The range includes both of its ends, 2011-03-31 and 2012-02-01.
        QCOMPARE(dates(v), QStringList({"2012-02-01", "2012-01-31", "2011-03-31"}));
        v.kind = ListFilter::Kind::Product;
        v.product = QStringLiteral("钙片");
        // The product view keeps only 钙片's two purchases, newest first.
        QCOMPARE(dates(v), QStringList({"2011-03-31", "2011-02-28"}));
    }

    void defaultNumberAndQuantity()
    {
        // 2010-03-05 08:07:09 gives 2010, 3, 5, 8, 7, 9 written without leading zeros: 201035879.
        QCOMPARE(defaultPurchaseNumber(QDateTime(QDate(2010, 3, 5), QTime(8, 7, 9))),
                 QStringLiteral("201035879"));
        // Spaces around the quantity are dropped and a negative quantity is accepted; an empty
        // text gives no value.
        QCOMPARE(purchaseQuantity(QStringLiteral(" -4 ")), std::optional<qint64>(-4));
        QCOMPARE(purchaseQuantity(QString()), std::nullopt);
        const money::RowAmounts a = money::amounts(12.9_yuan, 3);
        // 12.9 × 3 = 38.7; the net per unit is 12.9 × 0.85 = 10.965, and 3 × 10.965 = 32.895.
        QCOMPARE(a.amount, 38.7_yuan);
        QCOMPARE(a.netAmount, 32.895_yuan);
        QCOMPARE(a.net, 10.965_yuan);
    }
};

// No widget is made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPurchases)
#include "tst_purchases.moc"
