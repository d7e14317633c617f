/*
 * Checks the database health helpers on a real file: quickCheckDatabase called directly,
 * DatabaseCheck run in the background until its finished signal, and databaseWritability with the
 * file or its folder made read-only. The quick check runs on a good copy and on one with a page
 * overwritten, while a Database connection of its own holds the file open, and each test builds
 * its data in a TestHome.
 */
#include "StoreFiles.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DatabaseHealth.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Registered so QTest::addColumn and QFETCH can carry these enum values in the data rows.
Q_DECLARE_METATYPE(moquan::HealthStatus)
Q_DECLARE_METATYPE(moquan::Writability)

namespace {

// A page in the middle of the product rows overwritten, as a bad sector would.
QByteArray damaged(QByteArray bytes)
{
    // The offset is two thirds into the file, rounded down to a multiple of 4096, and the same
    // length is written back, so the size is kept; for a 40960-byte file, 81920 / 3 = 27306, /
    // 4096 = 6, so bytes 24576 to 28671 are replaced.
    return bytes.replace(bytes.size() * 2 / 3 / 4096 * 4096, 4096, QByteArray(4096, '\x55'));
}

} // namespace

class TestDatabaseHealth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quickCheck_data()
    {
        QTest::addColumn<bool>("damage");
        QTest::addColumn<HealthStatus>("status");
        QTest::newRow("good file") << false << HealthStatus::Ok;
        QTest::newRow("damaged page") << true << HealthStatus::Damaged;
    }
    // Run as the main window runs it: in the background while our own
    // connection has the database open.
    void quickCheck()
    {
        QFETCH(bool, damage);
        QFETCH(HealthStatus, status);
        TestHome home;
        // Built under another name and copied in as bytes, so the damaged variant is at the
        // database path before any connection opens it.
        QVERIFY(makeDatabaseWithData(home.file("made.db"), 300));
        const QByteArray bytes = fileBytes(home.file("made.db"));
        QVERIFY(writeFile(databasePath(), damage ? damaged(bytes) : bytes));
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Opened);
        const auto before = folderSnapshot(home.path());

        const HealthReport direct = quickCheckDatabase(databasePath());
        QCOMPARE(direct.status, status);
        // A report carries a detail text exactly when its status is not Ok.
        QCOMPARE(direct.detail.isEmpty(), status == HealthStatus::Ok);

        DatabaseCheck check;
        QSignalSpy done(&check, &DatabaseCheck::finished);
        check.start(databasePath());
        QVERIFY(done.wait(10000));
        QCOMPARE(check.report().status, status);
        QVERIFY(!check.isRunning());
        // Neither way of checking may leave the data folder any different from before.
        QCOMPARE(folderSnapshot(home.path()), before);
        // Our connection still writes after the check.
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"安利"}));
    }

    // The main window may close while the check runs; that must neither hang
    // nor report to a window that is gone.
    void deletingARunningCheckCancelsIt()
    {
        TestHome home;
        // 3000 rows, so the check is still running when it goes out of scope below.
        QVERIFY(makeDatabaseWithData(databasePath(), 3000));
        QElapsedTimer clock;
        clock.start();
        bool reported = false;
        {
            DatabaseCheck check;
            connect(&check, &DatabaseCheck::finished, this, [&reported] { reported = true; });
            check.start(databasePath());
            QVERIFY(check.isRunning());
        }
        // Delivers any queued finished signal, so a report sent after destruction would set the
        // flag here.
        QCoreApplication::processEvents();
        QVERIFY(!reported);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }

    void writability_data()
    {
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<Writability>("writability");
        QTest::newRow("writable") << "" << Writability::Writable;
        QTest::newRow("file read-only") << "file" << Writability::FileReadOnly;
        QTest::newRow("folder read-only") << "folder" << Writability::FolderReadOnly;
    }
    void writability()
    {
        QFETCH(QString, readOnly);
        QFETCH(Writability, writability);
        TestHome home;
        QVERIFY(makeDatabaseWithData(databasePath(), 1));
        std::unique_ptr<Unwritable> guard;
        if (!readOnly.isEmpty()) {
            guard = std::make_unique<Unwritable>(readOnly == "file" ? databasePath() : home.path());
            if (!guard->ok())
                QSKIP("this file system cannot make a file read-only for this user");
        }
        QCOMPARE(databaseWritability(databasePath()), writability);
        // Only Writable has no text to show.
        QCOMPARE(writabilityText(writability).isEmpty(), writability == Writability::Writable);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseHealth)
#include "tst_databasehealth.moc"
