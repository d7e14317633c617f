// The dashboard's queries on a real database: month sums of a year, the due
// window around month ends, and the coming birthdays.
#include "dashboard/DashboardStore.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/BothEngines.h"
#include "support/Sql.h"

#include <QTest>
#include <functional>
#include <memory>
#include <numeric>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

// One read of the store, giving the kind of its failure.
using StoreRead = std::function<DbFailure(const DashboardStore &)>;
Q_DECLARE_METATYPE(StoreRead)

class TestDashboardStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

    static void sale(const QString &bought, const QString &until, double amount, const QString &customer = "王芳")
    {
        EXEC("insert into 销售 (购买顾客, 购买产品, 购买日期, 预期用至, 总金额) values (?, '雪花膏', ?, ?, ?)",
             {customer, bought, until, amount});
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup() { home.reset(); }

    void monthSumsOfAYear()
    {
        // The last day of each month counts in it, 29 February of a leap year
        // too; the neighbouring years and a text that is no DateText do not.
        CHECKED(sale("2012-01-31", "", 100.5));
        CHECKED(sale("2012-01-01", "", 0.25));
        CHECKED(sale("2012-02-29", "", 2000));
        CHECKED(sale("2012-12-31", "", 7));
        CHECKED(sale("2011-12-31", "", 1000));
        CHECKED(sale("2013-01-01", "", 1000));
        CHECKED(sale("2012-3-5", "", 1000));
        EXEC("insert into 进货 (进货日期, 进货合计) values ('2012-02-01', 50), ('2012-02-29', 25)");

        const DashboardStore store(database());
        const Result<std::array<money::Amount, 12>> sold = store.saleSums(2012);
        QVERIFY2(sold.ok(), qPrintable(sold.reason()));
        QCOMPARE((*sold)[0], money::Amount::fromCents(10075));
        QCOMPARE((*sold)[1], money::Amount::fromYuan(2000));
        QCOMPARE((*sold)[2], money::Amount());
        QCOMPARE((*sold)[11], money::Amount::fromYuan(7));
        const Result<std::array<money::Amount, 12>> bought = store.purchaseSums(2012);
        QVERIFY(bought.ok());
        QCOMPARE((*bought)[1], money::Amount::fromYuan(75));
        QCOMPARE(std::accumulate(bought->begin(), bought->end(), money::Amount()), money::Amount::fromYuan(75));
        QCOMPARE(store.saleSums(2010).value()[0], money::Amount());
    }

    void dueWindow_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Real days: the first days of a month reach back into the month
        // before, late February into March, the year end into the next year.
        QTest::newRow("5th of March") << QDate(2011, 3, 5) << "2011-02-23" << "2011-03-15";
        QTest::newRow("1st of a month") << QDate(2011, 5, 1) << "2011-04-21" << "2011-05-11";
        QTest::newRow("late February, leap year") << QDate(2012, 2, 25) << "2012-02-15" << "2012-03-06";
        QTest::newRow("late February") << QDate(2011, 2, 25) << "2011-02-15" << "2011-03-07";
        QTest::newRow("year end") << QDate(2011, 12, 28) << "2011-12-18" << "2012-01-07";
        QTest::newRow("31st") << QDate(2011, 1, 31) << "2011-01-21" << "2011-02-10";
    }
    void dueWindow()
    {
        QFETCH(QDate, today);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QCOMPARE(DashboardStore::dueFrom(today), from);
        QCOMPARE(DashboardStore::dueTo(today), to);

        // Both bounds are listed, a day beyond either is not, and an old sale
        // is never listed (the 30-day arithmetic listed every one of them on
        // the first ten days of a month).
        const QString before = dateText(QDate::fromString(from, Qt::ISODate).addDays(-1));
        const QString after = dateText(QDate::fromString(to, Qt::ISODate).addDays(1));
        CHECKED(sale("2000-01-01", "2000-02-01", 1, "很久以前"));
        CHECKED(sale("2011-01-01", before, 1, "前一天"));
        CHECKED(sale("2011-01-01", from, 1, "下界"));
        CHECKED(sale("2011-01-01", dateText(today), 1, "今天"));
        CHECKED(sale("2011-01-01", to, 1, "上界"));
        CHECKED(sale("2011-01-01", after, 1, "后一天"));

        const Result<QList<DueSale>> due = DashboardStore(database()).dueSales(today);
        QVERIFY(due.ok());
        QStringList customers;
        for (const DueSale &s : *due)
            customers << s.customer;
        QCOMPARE(customers, QStringList({"上界", "今天", "下界"}));
    }

    void notesLatestFirst()
    {
        EXEC("insert into 备忘 (主题, 时间) values ('旧', '2011-01-05'), ('新', '2011-03-01'), ('中', '2011-02-01')");
        EXEC("insert into 课程 (主题, 时间, 演讲人) values ('讲座', '2011-01-05', '李老师')");
        const DashboardStore store(database());
        const Result<QList<NoteLine>> memos = store.memos();
        QVERIFY(memos.ok());
        QStringList subjects;
        for (const NoteLine &n : *memos)
            subjects << n.subject;
        QCOMPARE(subjects, QStringList({"新", "中", "旧"}));
        const Result<QList<NoteLine>> courses = store.courses();
        QVERIFY(courses.ok());
        QCOMPARE(courses->value(0).speaker, QString("李老师"));
        QVERIFY(courses->value(0).id > 0);
    }

    void birthdays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("listed"); // "MM-DD name", nearest first
        QTest::newRow("leap-day birthday on 28 February")
            << QDate(2011, 2, 25) << QStringList({"02-26 今天后一天", "02-28 闰日"});
        QTest::newRow("leap year keeps 29 February")
            << QDate(2012, 2, 25) << QStringList({"02-26 今天后一天", "02-29 闰日"});
        QTest::newRow("across the year end") << QDate(2011, 12, 30) << QStringList({"01-02 元旦后"});
        QTest::newRow("today counts, the seventh day does not")
            << QDate(2011, 2, 26) << QStringList({"02-26 今天后一天", "02-28 闰日"});
    }
    void birthdays()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, listed);
        EXEC("insert into 顾客 (姓名, 生日) values ('闰日', '1980-02-29'), ('今天后一天', '1975-2-26'), "
             "('元旦后', '1990年1月2日'), ('七天后', '1970-03-05'), ('没填', ''), ('乱填', '不知道')");
        const Result<QList<BirthdayLine>> lines = DashboardStore(database()).birthdays(today);
        QVERIFY(lines.ok());
        QStringList got;
        for (const BirthdayLine &b : *lines)
            got << b.monthDay + " " + b.name;
        QCOMPARE(got, listed);
    }

    void changesAreStamped()
    {
        const DashboardStore store(database());
        const QDate day(2011, 3, 5);
        const auto stamp = [&](const QDate &d) {
            const Result<DataStamp> s = store.stamp(d);
            return s ? *s : DataStamp{};
        };
        const DataStamp before = stamp(day);
        QVERIFY(before != DataStamp{});
        QCOMPARE(stamp(day), before);
        CHECKED(sale("2011-03-01", "2011-03-05", 1));
        QVERIFY(stamp(day) != before);
        QVERIFY(stamp(day.addDays(1)) != stamp(day));
        // A commit by another program counts too, though our connection
        // changed nothing.
        const DataStamp ours = stamp(day);
        if (onSharedBook()) {
            // Another desk's action on the shared book.
            Database other;
            QVERIFY(other.openShared(currentSharedBook()).ok());
            QVERIFY(
                other.ExecuteSql("insert into 备忘 (时间, 主题) values ('2011-03-05', '外来')"));
        } else {
            sqlite3 *other = nullptr;
            QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other,
                                  "insert into 备忘 (时间, 主题) values ('2011-03-05', '外来')",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(other);
        }
        QVERIFY(stamp(day) != ours);
        // The book opened again is another connection, whatever it counted.
        const DataStamp open = stamp(day);
        database().close();
        QVERIFY(!store.stamp(day).ok());
        if (onSharedBook())
            QVERIFY(database().openShared(currentSharedBook()).ok());
        else
            QCOMPARE(database().open(databasePath()), Database::OpenResult::Opened);
        QVERIFY(stamp(day) != open);
    }

    void aLockedBookIsNotAnEmptyOne_data()
    {
        QTest::addColumn<StoreRead>("read");
        const QDate day(2011, 3, 5);
        const auto row = [](const char *name, StoreRead read) { QTest::newRow(name) << read; };
        // Each read hands back its failure: the kind and, for the user, a reason.
        row("stamp", [=](const DashboardStore &s) { return check(s.stamp(day)); });
        row("purchase sums", [](const DashboardStore &s) { return check(s.purchaseSums(2011)); });
        row("sale sums", [](const DashboardStore &s) { return check(s.saleSums(2011)); });
        row("stock months", [](const DashboardStore &s) {
            return check(s.yearMonths(StatisticsMode::Stock, 2011));
        });
        row("years with rows", [](const DashboardStore &s) { return check(s.yearsWithRows()); });
        row("due sales", [=](const DashboardStore &s) { return check(s.dueSales(day)); });
        row("follow-ups",
            [](const DashboardStore &s) { return check(s.followUps("2011-01-01", "2011-12-31")); });
        row("memos", [](const DashboardStore &s) { return check(s.memos()); });
        row("courses", [](const DashboardStore &s) { return check(s.courses()); });
        row("birthdays", [=](const DashboardStore &s) { return check(s.birthdays(day)); });
        row("customer exists",
            [](const DashboardStore &s) { return check(s.customerExists("王芳")); });
    }

    // Another program holding the book: each read says why it gave nothing,
    // so the dashboard never shows ￥0 or empty reminders as the book's.
    void aLockedBookIsNotAnEmptyOne()
    {
        FILE_BOOK_ONLY("another program's lock on the file");
        QFETCH(StoreRead, read);
        CHECKED(sale("2011-03-01", "2011-03-05", 1));
        {
            LockedBook locked;
            QVERIFY(locked.isHeld());
            QCOMPARE(read(DashboardStore(database())), DbFailure::Busy);
        }
        QCoreApplication::processEvents(); // the next action waits afresh
        const Result<std::array<money::Amount, 12>> again = DashboardStore(database()).saleSums(2011);
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE((*again)[2], money::Amount::fromYuan(1));
    }

private:
    // The kind of a failed read; Other (and a failed check) when it worked
    // or gave no reason.
    template <class T> static DbFailure check(const Result<T> &r)
    {
        if (r.ok() || r.reason().isEmpty())
            return DbFailure::None;
        return r.kind();
    }
};

QTEST_GUILESS_MAIN(TestDashboardStore)
#include "tst_dashboardstore.moc"
