// A book several desks share on a throw-away server (support/PgCluster.h):
// desk processes selling and buying the same products at once lose
// nothing, an action another desk crossed is run again, a server stopped in
// the middle of a stock batch leaves the batch whole or absent and the next
// action connects again, and the program's engine plugin loads.
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/SharedBook.h"
#include "support/DoneCheck.h"
#include "support/PgCluster.h"
#include "support/Yuan.h"
#include "tools/deskload/DeskLoad.h"

#include <QProcess>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace moquan;
using namespace moquan::testing;

class TestSharedBook : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    int books_ = 0;

    // A new shared book with the load test's products.
    PgSettings newBook()
    {
        const QString name = QStringLiteral("shop%1").arg(++books_);
        if (!cluster_->createDatabase(name))
            return {};
        Database db;
        if (!db.createShared(cluster_->settings(name)).ok())
            return {};
        QString why;
        if (!deskload::seedBook(db, &why)) {
            qWarning("%s", qPrintable(why));
            return {};
        }
        return cluster_->settings(name);
    }

    static qint64 count(Database &db, const QString &sql)
    {
        Recordset rs = db.Query(sql);
        return rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : -1;
    }

    // A stock batch selling `rows` pieces, one row for each, over the products.
    static QList<StockRecordRow> batch(Database &db, int rows)
    {
        QList<qint64> ids;
        for (Recordset rs = db.Query(QStringLiteral("select id from 产品 order by id"));
             !rs.IsEOF(); rs.MoveNext())
            ids << rs.integerAt(1);
        QList<StockRecordRow> out;
        for (int i = 0; i < rows && !ids.isEmpty(); ++i) {
            StockRecordRow r;
            r.productId = ids[i % ids.size()];
            r.product = QStringLiteral("货品");
            r.quantity = 1;
            r.date = QStringLiteral("2026-12-13");
            r.price = 10_yuan;
            out << r;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);
    }

    // Four desk processes, each a mix of sales, purchases, stock batches and
    // corrections on the same 20 products, and two desks editing the same
    // 3 customers and those products meanwhile: every action stored is
    // whole, none is lost, every stock adds up, and no edit a desk was told
    // was saved is written over unseen (the others were refused).
    void desksAtOnceLoseNothing()
    {
        const PgSettings book = newBook();
        QVERIFY(!book.database.isEmpty());
        QString why;
        const deskload::Tally t =
            deskload::runDeskProcesses(QStringLiteral(MOQUAN_DESKLOAD), book, 4, 150, &why, 2);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY2(t.failed == 0, qPrintable(t.failures.join(QLatin1Char('\n'))));
        QCOMPARE(t.stored + t.edited + t.stale, 6 * 150);
        QCOMPARE(qsizetype(t.edited), t.edits.size());
        QVERIFY(t.edited > 0);
        qInfo("edits saved %d, refused or stale %d", t.edited, t.stale);
        Database db;
        QVERIFY(db.openShared(book).ok());
        const QString wrong = deskload::checkBook(db, t);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        const QString lost = deskload::checkEdits(db, t);
        QVERIFY2(lost.isEmpty(), qPrintable(lost));
    }

    // Desk processes killed at random moments in the middle of their
    // actions: what each stored is whole (every stock adds up with the rows
    // that explain it) and the others go on.
    void killedDesksLeaveTheBookWhole()
    {
        const PgSettings book = newBook();
        QVERIFY(!book.database.isEmpty());
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int d = 0; d < 4; ++d) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(MOQUAN_DESKLOAD),
                     deskload::bookArguments(book)
                         + QStringList{QStringLiteral("--desk"), QString::number(d),
                                       QStringLiteral("--actions"), QStringLiteral("1000000")});
            QVERIFY(p->waitForStarted());
            desks.push_back(std::move(p));
        }
        QTest::qWait(700);
        for (auto &p : desks) {
            p->kill(); // SIGKILL: no chance to end its action
            QVERIFY(p->waitForFinished());
            QTest::qWait(150);
        }
        Database db;
        QVERIFY(db.openShared(book).ok());
        QVERIFY(count(db, QStringLiteral("select count(*) from 销售")) > 0);
        const QString wrong = deskload::checkStocks(db);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // An action whose transaction the server broke off (a deadlock, a
    // serialization failure) is run again, a bounded number of times, and
    // only as a whole action.
    void crossedActionsRunAgain()
    {
        const PgSettings book = newBook();
        Database db;
        QVERIFY(db.openShared(book).ok());
        int runs = 0;
        const auto action = [&](int failing) {
            return [&db, &runs, failing] {
                Transaction tx(db);
                if (++runs <= failing)
                    return db.ExecuteSql(QStringLiteral(
                               "DO $$ BEGIN RAISE EXCEPTION 'crossed' USING ERRCODE = "
                               "'serialization_failure'; END $$"))
                        && tx.commit();
                return db.ExecuteSql(QStringLiteral("insert into 备忘 (时间, 主题) values "
                                                    "('2026-12-13', '再试')"))
                    && tx.commit();
            };
        };
        QVERIFY(retryCrossedAction(db, action(1)));
        QCOMPARE(runs, 2);
        runs = 0;
        QVERIFY(!retryCrossedAction(db, action(100)));
        QCOMPARE(runs, kConflictTries);
        QCOMPARE(db.lastFailure(), DbFailure::Conflict);
        QVERIFY(!db.failureText().isEmpty());
        // Inside an action only that action may decide: run once.
        runs = 0;
        {
            Transaction outer(db);
            QVERIFY(!retryCrossedAction(db, action(100)));
        }
        QCOMPARE(runs, 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from 备忘")), 1);
    }

    // The server stopped as by a power cut in the middle of a stock batch:
    // afterwards the batch is whole or absent, the user was told in
    // Chinese, and the next action of the same connection works.
    void serverStoppedMidBatch()
    {
        const PgSettings book = newBook();
        Database db;
        QVERIFY(db.openShared(book).ok());
        const QList<StockRecordRow> rows = batch(db, 4000);
        Result<StockRecorded> result = StockRecorded{};
        std::atomic<bool> done{false};
        std::thread desk([&] {
            result = StockStore(db).recordStockRows(StockMode::Selling, rows);
            done = true;
        });
        QTest::qWait(300);
        const bool stoppedMidway = !done;
        QVERIFY(cluster_->stop(true));
        desk.join();
        QVERIFY(cluster_->start());
        if (stoppedMidway) {
            QVERIFY(!result.ok());
            QVERIFY2(result.reason().contains(QStringLiteral("服务器")), qPrintable(result.reason()));
        } else {
            qWarning("the batch ended before the server stopped; checking it whole");
        }
        // The next action connects again.
        SaleStore sales(db);
        SaleFields s;
        s.product = QStringLiteral("货品01");
        s.date = QStringLiteral("2026-12-13");
        s.price = 10_yuan;
        s.quantity = 1;
        QVERIFY_DONE(sales.addSale(s));
        const qint64 sold = count(db, QStringLiteral("select count(*) from 销售"));
        QVERIFY2(sold == 1 || sold == 1 + rows.size(), qPrintable(QString::number(sold)));
        deskload::Tally t;
        t.saleRows = sold;
        const QString wrong = deskload::checkBook(db, t);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The desk's password changed on the server while the program ran: the
    // action after the connection was lost says so in Chinese, and once the
    // password is right again the next action works.
    void passwordChangedWhileRunning()
    {
        const PgSettings book = newBook();
        QVERIFY(cluster_->admin(QStringLiteral("CREATE ROLE desk LOGIN PASSWORD 'first'")));
        Database owner;
        QVERIFY(owner.openShared(book).ok());
        QVERIFY(owner.ExecuteSql(QStringLiteral(
            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO desk")));
        PgSettings desk = book;
        desk.user = QStringLiteral("desk");
        desk.password = QStringLiteral("first");
        Database db;
        QVERIFY(db.openShared(desk).ok());
        QVERIFY(cluster_->admin(QStringLiteral("ALTER ROLE desk PASSWORD 'second'")));
        QVERIFY(cluster_->admin(QStringLiteral(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'desk'")));
        QCOMPARE(count(db, QStringLiteral("select count(*) from 产品")), qint64(-1));
        QCOMPARE(db.lastFailure(), DbFailure::Unreachable);
        QCOMPARE(count(db, QStringLiteral("select count(*) from 产品")), qint64(-1));
        QVERIFY2(db.failureText().contains(QStringLiteral("密码")), qPrintable(db.failureText()));
        QVERIFY(cluster_->admin(QStringLiteral("ALTER ROLE desk PASSWORD 'first'")));
        QCOMPARE(count(db, QStringLiteral("select count(*) from 产品")),
                 qint64(deskload::kProducts));
        // The new session waits for locks as the first one did.
        QCOMPARE(count(db,
                       QStringLiteral("select setting::bigint from pg_settings "
                                      "where name = 'lock_timeout'")),
                 qint64(kBusyTimeoutMs));
    }

    // The program opens a shared book through the engine plugin it loads,
    // not one linked in.
    void thePluginLoads()
    {
        const PgSettings book = newBook();
        useLinkedSharedEngine(nullptr);
        qputenv("MOQUAN_PG_ENGINE", MOQUAN_PG_ENGINE_FILE);
        Database db;
        const PgOpenResult r = db.openShared(book);
        useLinkedSharedEngine(&moquan_new_pg_connection);
        QVERIFY2(r.ok(), qPrintable(r.text()));
        QVERIFY(db.isShared());
        QCOMPARE(count(db, QStringLiteral("select count(*) from 产品")),
                 qint64(deskload::kProducts));
        QVERIFY(db.bookName().endsWith(book.database));
    }
};

QTEST_GUILESS_MAIN(TestSharedBook)
#include "tst_sharedbook.moc"
