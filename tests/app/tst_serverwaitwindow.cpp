// The desk while the shared book's server does not answer, on a throw-away
// server whose process for the desk's connection is stopped
// (support/PgCluster.h): the notice with 取消 after a few seconds, the
// main window's refresh that keeps its figures and never waits, and a
// refused login told once.
#include "app/MainWindow.h"
#include "app/ServerWaitWindow.h"
#include "chrome/WindowRegistry.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Result.h"
#include "support/Drive.h"
#include "support/PgCluster.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/WhenOpen.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

bool addMemo(const QString &subject)
{
    Transaction tx(database());
    return tx.isActive()
        && database().ExecuteSql(
            QStringLiteral("insert into 备忘 (时间, 主题) values ('2026-12-13', ?)"), {subject})
        && tx.commit();
}

} // namespace

class TestServerWaitWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    ScriptedDialogs *dlg = nullptr;
    int books_ = 0;

    PgSettings newBook(const QString &user = QString::fromLatin1(PgCluster::kSuperuser),
                       const QString &password = QString())
    {
        const QString name = QStringLiteral("desk%1").arg(++books_);
        if (!cluster_->createDatabase(name))
            return {};
        Database db;
        if (!db.createShared(cluster_->settings(name)).ok())
            return {};
        if (user != QLatin1String(PgCluster::kSuperuser)
            && !db.ExecuteSql(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL "
                                             "TABLES IN SCHEMA public TO ")
                              + user))
            return {};
        return cluster_->settings(name, user, password);
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);
        installWindowServerWait();
        setServerDeadlineMs(kServerNoticeMs + 4000);
    }
    void init() { dlg = ScriptedDialogs::installNew(); }
    void cleanup() { database().close(); }
    void cleanupTestCase()
    {
        installServerWait(nullptr);
        setServerDeadlineMs(kServerNoticeMs);
        cluster_.reset();
    }

    // After kServerNoticeMs the notice says the desk is waiting; its 取消
    // ends the action at once, told in Chinese, nothing stored, and the
    // next action after the server runs again is stored.
    void theNoticeCancels()
    {
        TestHome home;
        const PgSettings book = newBook();
        QVERIFY(database().openShared(book).ok());
        StoppedServer stopped(database());
        QString noticeText;
        qint64 noticeAt = -1;
        QElapsedTimer clock;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ServerWaitWindow *w = openWindow<ServerWaitWindow>();
            if (!w || !w->isVisible() || noticeAt >= 0)
                return;
            noticeAt = clock.elapsed();
            noticeText = child<QLabel>(w, "等待提示")->text();
            click(w, "取消");
        });
        watch.start(50);
        clock.start();
        QVERIFY(!addMemo(QStringLiteral("停住时")));
        const qint64 took = clock.elapsed();
        watch.stop();
        QVERIFY2(noticeAt >= kServerNoticeMs - 100 && noticeAt < kServerNoticeMs + 1000,
                 qPrintable(QString::number(noticeAt)));
        QVERIFY2(noticeText.startsWith(QStringLiteral("正在等待服务器回应……已等 3 秒。")),
                 qPrintable(noticeText));
        QVERIFY2(took < noticeAt + 1500, qPrintable(QString::number(took)));
        QCOMPARE(database().failureText(),
                 QStringLiteral("已取消：服务器没有回应，这次操作没有保存"));
        QVERIFY(!database().inTransaction());
        QTRY_VERIFY(!openWindow<ServerWaitWindow>() || !openWindow<ServerWaitWindow>()->isVisible());
        stopped.resume();
        QVERIFY2(addMemo(QStringLiteral("之后")), qPrintable(database().failureText()));
        Recordset rs = database().Query(QStringLiteral("select 主题 from 备忘"));
        QVERIFY(rs.isValid() && !rs.IsEOF());
        QCOMPARE(rs.textAt(1), QStringLiteral("之后"));
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
    }

    // The 5-second refresh with the server stopped returns at once, again
    // and again, keeping the figures it showed, greyed with the time they
    // were read; they are current again once the server answers.
    void theRefreshNeverWaits()
    {
        TestHome home;
        const PgSettings book = newBook();
        QVERIFY(database().openShared(book).ok());
        MainWindow main;
        QTreeWidget *months = child<QTreeWidget>(&main, "月统计");
        // Greyed, with the time the figures were read: not current.
        const auto notCurrent = [months] {
            return months->toolTip().startsWith(QStringLiteral("服务器暂时没有回应：显示的是 "));
        };
        main.refreshDashboard();
        QVERIFY(!notCurrent());
        const QString before = months->topLevelItem(12)->text(1);
        StoppedServer stopped(database());
        QElapsedTimer clock;
        for (int i = 0; i < 3; ++i) {
            clock.start();
            main.refreshDashboard();
            QVERIFY2(clock.elapsed() < kBackgroundWaitMs + 300,
                     qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(notCurrent());
        QCOMPARE(months->styleSheet(), QStringLiteral("color: gray;"));
        QCOMPARE(months->topLevelItem(12)->text(1), before);
        QVERIFY(!openWindow<ServerWaitWindow>());
        QVERIFY(dlg->shown.isEmpty());
        stopped.resume();
        QTRY_VERIFY([&] {
            main.refreshDashboard();
            return !notCurrent();
        }());
    }

    // The desk's password changed on the server: the refresh finds the
    // login refused and says so once, with where to fix it, not at every
    // attempt.
    void aRefusedLoginIsToldOnce()
    {
        TestHome home;
        QVERIFY(cluster_->admin(QStringLiteral("CREATE ROLE kasse LOGIN PASSWORD 'eins'")));
        const PgSettings book = newBook(QStringLiteral("kasse"), QStringLiteral("eins"));
        QVERIFY(!book.database.isEmpty());
        QVERIFY(database().openShared(book).ok());
        MainWindow main;
        QVERIFY(cluster_->admin(QStringLiteral("ALTER ROLE kasse PASSWORD 'zwei'")));
        QVERIFY(cluster_->admin(QStringLiteral(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'kasse'")));
        for (int i = 0; i < 4; ++i) {
            main.refreshDashboard();
            QTest::qWait(600);
        }
        QCOMPARE(dlg->messages(),
                 QStringList{QStringLiteral(
                     "共享账本的服务器拒绝登录：用户名或密码不对（服务器上的密码可能改过了）。\n"
                     "请在“设置 → 数据管理 → 共享账本”里改正用户名和密码，再点“使用共享账本”。\n"
                     "在这之前，本机每隔一段时间（最长一分钟）再试一次。")});
    }
};

QTEST_MAIN(TestServerWaitWindow)
#include "tst_serverwaitwindow.moc"
