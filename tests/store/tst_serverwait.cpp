// A shared book whose server stops answering (its process stopped, as a
// hung server or a pulled cable), on a throw-away server
// (support/PgCluster.h): an action returns by its deadline, or at 取消,
// with the reason in Chinese, stores nothing and leaves no transaction
// open, and the next action after the server runs again is stored; a
// background read never waits and never sends a second statement while one
// is out; and a desk whose login is refused connects again only after a
// growing pause.
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Result.h"
#include "store/ServerWait.h"
#include "store/SharedBook.h"
#include "support/PgCluster.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/types.h>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Answers like the program's notice, from a script: it waits on the socket
// as the plain poll does, counts the notices it would have shown, and at
// the notice chooses 取消 when told to.
class ScriptedServerWait final : public ServerWait {
public:
    bool cancelAtNotice = false;
    int notices = 0;
    int finishedCount = 0;

    ServerWaitOutcome wait(const ServerWaitRequest &request) override
    {
        for (;;) {
            ServerWaitRequest step = request;
            const qint64 elapsed = request.since.elapsed();
            qint64 until = request.deadlineMs;
            if (request.noticeMs >= 0 && elapsed < request.noticeMs)
                until = qMin<qint64>(until, request.noticeMs);
            step.deadlineMs = int(until);
            const ServerWaitOutcome o = pollServer(step);
            if (o == ServerWaitOutcome::Ready)
                return o;
            if (request.since.elapsed() >= request.deadlineMs)
                return ServerWaitOutcome::TimedOut;
            if (request.noticeMs >= 0 && request.since.elapsed() >= request.noticeMs
                && !noticed_) {
                noticed_ = true;
                ++notices;
                if (cancelAtNotice)
                    return ServerWaitOutcome::Cancelled;
            }
        }
    }
    void reset()
    {
        cancelAtNotice = false;
        notices = 0;
        finishedCount = 0;
        noticed_ = false;
    }
    void finished() override
    {
        noticed_ = false;
        ++finishedCount;
    }

private:
    bool noticed_ = false;
};

const QString kInsertMemo =
    QStringLiteral("insert into 备忘 (时间, 主题) values ('2026-12-13', ?)");

bool addMemo(Database &db, const QString &subject)
{
    Transaction tx(db);
    return tx.isActive() && db.ExecuteSql(kInsertMemo, {subject}) && tx.commit();
}

} // namespace

class TestServerWait : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    ScriptedServerWait wait_;
    int books_ = 0;

    PgSettings newBook()
    {
        const QString name = QStringLiteral("wait%1").arg(++books_);
        if (!cluster_->createDatabase(name))
            return {};
        Database db;
        if (!db.createShared(cluster_->settings(name)).ok())
            return {};
        return cluster_->settings(name);
    }

    qint64 memos(const PgSettings &book, const QString &subject)
    {
        Database other;
        if (!other.openShared(book).ok())
            return -1;
        Recordset rs =
            other.Query(QStringLiteral("select count(*) from 备忘 where 主题 = ?"), {subject});
        return rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);
        installServerWait(&wait_);
    }
    void init()
    {
        wait_.reset();
        setServerDeadlineMs(kServerNoticeMs + 1500);
    }
    void cleanupTestCase()
    {
        installServerWait(nullptr);
        setServerDeadlineMs(kServerDeadlineMs);
        cluster_.reset();
    }

    // The pause before connecting again: doubling from a second, never
    // over a minute.
    void reconnectPauses_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("first") << 1 << 1000;
        QTest::newRow("second") << 2 << 2000;
        QTest::newRow("sixth") << 6 << 32000;
        QTest::newRow("seventh, capped") << 7 << 60000;
        QTest::newRow("many") << 1000 << 60000;
    }
    void reconnectPauses()
    {
        QFETCH(int, failures);
        QFETCH(int, pauseMs);
        QCOMPARE(reconnectPauseMs(failures), pauseMs);
    }

    // With the server stopped, an action ends by its deadline (or at 取消
    // on the notice) with the Chinese reason; nothing of it is stored, no
    // transaction stays open, and once the server runs again the next
    // action of the same connection is stored.
    void stoppedServerEndsTheAction_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("said");
        QTest::newRow("deadline") << false
                                  << QStringLiteral("服务器 %1 秒没有回应，这次操作没有保存：服务器"
                                                    "可能停住了，或者网络不通")
                                         .arg((kServerNoticeMs + 1500) / 1000);
        QTest::newRow("取消") << true
                              << QStringLiteral("已取消：服务器没有回应，这次操作没有保存");
    }
    void stoppedServerEndsTheAction()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, said);
        const PgSettings book = newBook();
        Database db;
        QVERIFY(db.openShared(book).ok());
        QVERIFY(addMemo(db, QStringLiteral("之前")));
        wait_.cancelAtNotice = cancel;
        StoppedServer stopped(db);
        QVERIFY(stopped.stopped());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!addMemo(db, QStringLiteral("停住时")));
        const qint64 took = clock.elapsed();
        // Deadline, then at most the second given to the cancel.
        QVERIFY2(took < (cancel ? kServerNoticeMs : serverDeadlineMs()) + 1500,
                 qPrintable(QString::number(took)));
        QCOMPARE(wait_.notices, 1);
        QCOMPARE(db.lastFailure(), DbFailure::NoAnswer);
        QCOMPARE(db.failureText(), said);
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.transactionDepth(), 0);
        stopped.resume();
        QVERIFY2(addMemo(db, QStringLiteral("之后")), qPrintable(db.failureText()));
        QCOMPARE(memos(book, QStringLiteral("之后")), qint64(1));
        // The stopped server, running again, finds its connection closed
        // and rolls the action back.
        QTRY_COMPARE(memos(book, QStringLiteral("停住时")), qint64(0));
        QCOMPARE(memos(book, QStringLiteral("之前")), qint64(1));
    }

    // The 5-second refresh's reads: with the server stopped the first
    // waits only kBackgroundWaitMs and the ones after it not at all,
    // sending nothing while its statement is out; once the server answers,
    // the next read takes that answer and reads afresh.
    void backgroundReadsNeverWait()
    {
        const PgSettings book = newBook();
        Database db;
        QVERIFY(db.openShared(book).ok());
        QVERIFY(db.changeStamp().ok());
        StoppedServer stopped(db);
        QElapsedTimer clock;
        for (int i = 0; i < 3; ++i) {
            clock.start();
            const BackgroundReads background(db);
            const Result<ChangeStamp> stamp = db.changeStamp();
            QVERIFY(!stamp.ok());
            QCOMPARE(stamp.kind(), DbFailure::NoAnswer);
            QCOMPARE(stamp.reason(), QStringLiteral("服务器暂时没有回应"));
            QVERIFY2(clock.elapsed() < kBackgroundWaitMs + 200, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(!db.inTransaction());
        }
        QCOMPARE(wait_.notices, 0);
        stopped.resume();
        QTRY_VERIFY([&] {
            const BackgroundReads background(db);
            return db.changeStamp().ok();
        }());
        QVERIFY(addMemo(db, QStringLiteral("之后")));
    }

    // The desk's password changed on the server: over a minute the desk
    // tries to log in a few times, not at every refresh, the server's log
    // shows no more refusals than that, and the reason names where to fix
    // it; a user's action tries at once.
    void refusedLoginBacksOff()
    {
        const PgSettings book = newBook();
        QVERIFY(cluster_->admin(QStringLiteral("CREATE ROLE desk LOGIN PASSWORD 'first'")));
        {
            Database owner;
            QVERIFY(owner.openShared(book).ok());
            QVERIFY(owner.ExecuteSql(QStringLiteral(
                "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO desk")));
        }
        PgSettings desk = book;
        desk.user = QStringLiteral("desk");
        desk.password = QStringLiteral("first");
        PgConnection db;
        qint64 now = 0;
        db.setClock([&now] { return now; });
        QVERIFY(db.open(desk).ok());
        const auto refusals = [&] {
            QFile log(cluster_->logFile());
            return log.open(QIODevice::ReadOnly)
                ? int(log.readAll().count("password authentication failed for user \"desk\""))
                : -1;
        };
        const int refusedBefore = refusals();
        QVERIFY(cluster_->admin(QStringLiteral("ALTER ROLE desk PASSWORD 'second'")));
        QVERIFY(cluster_->admin(QStringLiteral(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'desk'")));
        const int attemptsBefore = db.connectAttempts();
        db.setAnswerWait(kBackgroundWaitMs);
        // A refresh every second for a minute (the main window's is every 5).
        for (now = 0; now <= 60000; now += 1000) {
            QVERIFY(!db.ExecuteSql(QStringLiteral("select 1")));
            if (now > 0)
                QCOMPARE(db.lastFailure(), DbFailure::LoginRefused);
        }
        const int attempts = db.connectAttempts() - attemptsBefore;
        // At 0, 1, 3, 7, 15, 31 s (the first after the lost connection).
        QVERIFY2(attempts >= 5 && attempts <= 7, qPrintable(QString::number(attempts)));
        QVERIFY2(db.failureText().contains(QStringLiteral("设置 → 数据管理 → 共享账本")),
                 qPrintable(db.failureText()));
        QVERIFY(db.failureText().startsWith(QStringLiteral("服务器拒绝登录：用户名或密码不对")));
        QTRY_COMPARE(refusals() - refusedBefore, attempts);
        // A user's action tries at once, pause or not (the password may
        // just have been put right on the server), and says the same.
        db.setAnswerWait(-1);
        QVERIFY(!db.ExecuteSql(QStringLiteral("select 1")));
        QCOMPARE(db.lastFailure(), DbFailure::LoginRefused);
        QCOMPARE(db.connectAttempts() - attemptsBefore, attempts + 1);
        QVERIFY(cluster_->admin(QStringLiteral("ALTER ROLE desk PASSWORD 'first'")));
        QVERIFY2(db.ExecuteSql(QStringLiteral("select 1")), qPrintable(db.failureText()));
    }
};

QTEST_GUILESS_MAIN(TestServerWait)
#include "tst_serverwait.moc"
