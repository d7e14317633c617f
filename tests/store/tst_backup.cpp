#include "StoreFiles.h"
#include "store/Backup.h"
#include "store/DataDirectory.h"
#include "store/Database.h"
#include "support/TestHome.h"

#include <QDir>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

const QDate kToday(2011, 3, 7);

QString backupPath(const QDate &day) { return backupDirectory() + "/" + backupFileName(day); }

QStringList brandsIn(const QString &path)
{
    Database db;
    if (db.open(path) != Database::OpenResult::Opened)
        return {"(not opened)"};
    QStringList out;
    for (Recordset rs = db.Query("select 品牌 from 品牌 order by rowid"); !rs.IsEOF();
         rs.MoveNext())
        out << rs.text("品牌");
    return out;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A kill during an earlier backup left a half copy and its journal; the
    // next backup clears them away, and leaves files that are not its own.
    void leftoversOfAnEarlierAttemptAreRemoved()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        QVERIFY(QDir().mkpath(backupDirectory()));
        const QString yesterday = backupPath(kToday.addDays(-1));
        QVERIFY(writeFile(yesterday + ".tmp", QByteArray(3000, 'h')));
        QVERIFY(writeFile(yesterday + ".tmp-journal", QByteArray(512, 'j')));
        QVERIFY(writeFile(backupPath(kToday) + ".tmp", QByteArray(8192, 'h')));
        QVERIFY(writeFile(backupDirectory() + "/我的.tmp", "mine"));
        QString error;
        QVERIFY2(makeBackup(db, kToday, &error), qPrintable(error));
        QStringList left = QDir(backupDirectory()).entryList(QDir::Files);
        left.sort();
        QStringList expected{backupFileName(kToday), "我的.tmp"};
        expected.sort();
        QCOMPARE(left, expected);
    }

    // The copy is written without a journal: where none can be made (here a
    // folder stands in its way) the backup still succeeds and leaves none.
    void theCopyNeedsNoJournal()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        QVERIFY(addProducts(db, 50));
        QVERIFY(QDir().mkpath(backupPath(kToday) + ".tmp-journal"));
        QString error;
        QVERIFY2(makeBackup(db, kToday, &error), qPrintable(error));
        QVERIFY(isGoodDatabaseFile(backupPath(kToday)));
        QCOMPARE(QDir(backupDirectory()).entryList({"*-journal"}, QDir::Files), QStringList());
    }

    // Whatever makes a backup fail, today's earlier copy and the older ones
    // are left exactly as they were, and no temporary file stays.
    void aFailedBackupKeepsTheEarlierOnes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("backup folder read-only") << "read-only";
        QTest::newRow("damaged database") << "damaged";
        QTest::newRow("database file gone") << "gone";
    }
    void aFailedBackupKeepsTheEarlierOnes()
    {
        QFETCH(QString, cause);
        TestHome home;
        {
            Database db;
            QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
            QVERIFY(addProducts(db, 300));
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"早上的"}));
            QString error;
            QVERIFY2(makeBackup(db, kToday, &error), qPrintable(error));
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"下午的"}));
        }
        // Five older days: a backup that pruned after failing would drop one.
        for (int d = 1; d <= 5; ++d)
            QVERIFY(writeFile(backupPath(kToday.addDays(-d)), "older"));
        const auto before = folderSnapshot(backupDirectory());

        Database db; // closed: the backup reads the file, as the data management window has it
        std::unique_ptr<Unwritable> readOnly;
        if (cause == "read-only") {
            readOnly = std::make_unique<Unwritable>(backupDirectory());
            if (!readOnly->ok())
                QSKIP("this file system cannot make a folder read-only for this user");
        } else if (cause == "damaged") {
            QByteArray bytes = fileBytes(databasePath());
            bytes.replace(bytes.size() * 2 / 3 / 4096 * 4096, 4096, QByteArray(4096, '\x55'));
            QVERIFY(writeFile(databasePath(), bytes));
        } else {
            QVERIFY(QFile::remove(databasePath()));
        }
        QString error;
        QVERIFY(!makeBackup(db, kToday, &error));
        QVERIFY(!error.isEmpty());
        readOnly.reset();
        QCOMPARE(folderSnapshot(backupDirectory()), before);
        QCOMPARE(brandsIn(backupPath(kToday)), QStringList{"早上的"});
    }

    // A second backup on the same day replaces the first with the later state.
    void aLaterBackupReplacesTodaysCopy()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"早上的"}));
        QString error;
        QVERIFY2(makeBackup(db, kToday, &error), qPrintable(error));
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"下午的"}));
        QVERIFY2(makeBackup(db, kToday, &error), qPrintable(error));
        QCOMPARE(brandsIn(backupPath(kToday)), QStringList({"早上的", "下午的"}));
        QCOMPARE(QDir(backupDirectory()).entryList(QDir::Files),
                 QStringList{backupFileName(kToday)});
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
