// A course's audio stays on the desk that added it (its wav/): on a shared
// book another desk plays the course without the file, and is told where
// the recording is rather than given a generic error.  On a throw-away
// server (support/PgCluster.h).
#include "notes/CoursePlayer.h"
#include "notes/NoteEditWindow.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "support/PgCluster.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/WhenOpen.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

class TestSharedCourse : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        // Without a server the whole class is skipped; otherwise the shared book laden is created
        // once and reused by every row.
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);
        QVERIFY(cluster_->createDatabase(QStringLiteral("laden")));
        Database shop;
        QVERIFY(shop.createShared(cluster_->settings(QStringLiteral("laden"))).ok());
    }
    // Fresh scripted dialogs per row keep the message count starting at zero.
    void init() { dlg = ScriptedDialogs::installNew(); }
    // The book is closed so the next row can open either the shared or the local one.
    void cleanup() { database().close(); }
    void cleanupTestCase() { cluster_.reset(); }

    void missingAudio_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("inWav"); // the file was to lie in this desk's wav/
        QTest::addColumn<bool>("otherDesk");
        // Only a shared book with the file under this desk's wav/ yields the other-desk text; the
        // other two rows get the plain not-found message.
        QTest::newRow("shared book, wav/") << true << true << true;
        QTest::newRow("shared book, another folder") << true << false << false;
        QTest::newRow("desk's file, wav/") << false << true << false;
    }
    void missingAudio()
    {
        QFETCH(bool, shared);
        QFETCH(bool, inWav);
        QFETCH(bool, otherDesk);
        TestHome home;
        QTemporaryDir elsewhere;
        if (shared)
            QVERIFY(database().openShared(cluster_->settings(QStringLiteral("laden"))).ok());
        else
            QVERIFY(database().open(databasePath()) == Database::OpenResult::Created);
        // The wav folder is made, but no file is ever written in it or in elsewhere, so the chosen
        // path is missing in every row.
        QVERIFY(QDir().mkpath(QDir(dataDirectory()).filePath("wav")));
        const QString file =
            inWav ? QDir(dataDirectory()).filePath("wav/讲座.wav") : elsewhere.filePath("讲座.wav");
        NoteEditWindow e(NoteKind::Course, NoteEditWindow::Mode::Add, 0, nullptr);
        child<QLineEdit>(&e, "音频")->setText(file);
        child<QPushButton>(&e, "播放")->click();
        // Playback may report its message asynchronously, so the test waits up to ten seconds for
        // exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(dlg->messages().size(), 1, 10000);
        if (otherDesk) {
            QCOMPARE(dlg->lastMessage(), missingHereText(file));
            QVERIFY(dlg->lastMessage().startsWith(
                "这节课程的录音在另一台电脑上，本机没有这个录音文件（讲座.wav）。"));
        } else {
            QCOMPARE(dlg->lastMessage(),
                     QString("无法播放音频文件“%1”：找不到这个文件。").arg(file));
        }
        // After the failure the button shows its plain label again rather than staying in a
        // playing state.
        QCOMPARE(child<QPushButton>(&e, "播放")->text(), QString("播放"));
    }
};

QTEST_MAIN(TestSharedCourse)
#include "tst_sharedcourse.moc"
