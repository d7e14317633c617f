#include "StoreFiles.h"
#include "platform/DataDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QDir>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::BackupFailure)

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
        const BackupResult made = makeBackup(db, kToday);
        QVERIFY2(made.ok(), qPrintable(made.reason()));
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
        const BackupResult made = makeBackup(db, kToday);
        QVERIFY2(made.ok(), qPrintable(made.reason()));
        QVERIFY(isGoodDatabaseFile(backupPath(kToday)));
        QCOMPARE(QDir(backupDirectory()).entryList({"*-journal"}, QDir::Files), QStringList());
    }

    // Whatever makes a backup fail, today's earlier copy and the older ones
    // are left exactly as they were, and no temporary file stays.
    void aFailedBackupKeepsTheEarlierOnes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<BackupFailure>("kind");
        QTest::addColumn<QString>("reason"); // as the user reads it
        QTest::newRow("backup folder read-only")
            << "read-only" << BackupFailure::ReadOnly
            << "无法写入备份文件：文件或所在的文件夹是只读的（unable to open database file）";
        // The copy takes the pages as they are; the check of the copy finds
        // the damage.
        QTest::newRow("damaged database") << "damaged" << BackupFailure::CheckFailed
                                          << "备份文件校验失败：数据库文件已损坏";
        QTest::newRow("database file gone")
            << "gone" << BackupFailure::NoDatabase << "数据库文件不存在";
    }
    void aFailedBackupKeepsTheEarlierOnes()
    {
        QFETCH(QString, cause);
        QFETCH(BackupFailure, kind);
        QFETCH(QString, reason);
        TestHome home;
        {
            Database db;
            QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
            QVERIFY(addProducts(db, 300));
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"早上的"}));
            const BackupResult made = makeBackup(db, kToday);
            QVERIFY2(made.ok(), qPrintable(made.reason()));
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
        const BackupResult failed = makeBackup(db, kToday);
        QCOMPARE(failed.kind, kind);
        QCOMPARE(failed.reason(), reason);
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
        const BackupResult made = makeBackup(db, kToday);
        QVERIFY2(made.ok(), qPrintable(made.reason()));
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"下午的"}));
        const BackupResult again = makeBackup(db, kToday);
        QVERIFY2(again.ok(), qPrintable(again.reason()));
        QCOMPARE(brandsIn(backupPath(kToday)), QStringList({"早上的", "下午的"}));
        QCOMPARE(QDir(backupDirectory()).entryList(QDir::Files),
                 QStringList{backupFileName(kToday)});
    }

    // A run made a few pages at a time tells how far it has come, and one
    // dropped before its end leaves nothing behind.
    void aRunGoesPageByPage()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        QVERIFY(addProducts(db, 300));
        {
            BackupRun dropped(db, kToday);
            QVERIFY(dropped.step(1));
            while (dropped.percent() == 0 && dropped.step(1)) {
            }
            QVERIFY2(dropped.percent() > 0 && dropped.percent() < 100,
                     qPrintable(QString::number(dropped.percent())));
        }
        QCOMPARE(QDir(backupDirectory()).entryList(QDir::Files), QStringList());
        BackupRun run(db, kToday);
        int steps = 0;
        int last = 0;
        while (run.step(2)) {
            QVERIFY(run.percent() >= last);
            last = run.percent();
            ++steps;
        }
        QVERIFY(steps > 1);
        QVERIFY(run.finished());
        QVERIFY2(run.result().ok(), qPrintable(run.result().reason()));
        QCOMPARE(run.percent(), 100);
        QVERIFY(isGoodDatabaseFile(backupPath(kToday)));
        QCOMPARE(QDir(backupDirectory()).entryList(QDir::Files), QStringList{backupFileName(kToday)});
    }

    // Another program holding the open book: the backup waits its turn, then
    // says the book is busy, and today's copy stays as it was.
    void aLockedBookIsBusy()
    {
        TestHome home;
        QCOMPARE(database().open(databasePath()), Database::OpenResult::Created);
        QVERIFY(database().ExecuteSql("insert into 品牌 (品牌) values (?)", {"早上的"}));
        QVERIFY(makeBackup(database(), kToday).ok());
        QVERIFY(database().ExecuteSql("insert into 品牌 (品牌) values (?)", {"下午的"}));
        BackupResult failed;
        {
            LockedBook locked;
            QVERIFY(locked.isHeld());
            failed = makeBackup(database(), kToday);
        }
        database().close();
        QCOMPARE(failed.kind, BackupFailure::Busy);
        QCOMPARE(failed.reason(),
                 QString("数据库正被其他程序占用，请稍后再试（database is locked）"));
        QCOMPARE(brandsIn(backupPath(kToday)), QStringList{"早上的"});
    }

    // Every kind has its own words; SQLite's or the system's, when given,
    // follow in parentheses.
    void everyFailureHasChineseWords()
    {
        QCOMPARE(backupFailureText(BackupFailure::DiskFull, "database or disk is full"),
                 QString("磁盘空间不足（database or disk is full）"));
        QCOMPARE(backupFailureText(BackupFailure::CheckFailed, "文件不完整"),
                 QString("备份文件校验失败：文件不完整"));
        QCOMPARE(BackupResult{}.reason(), QString());
        QStringList texts;
        for (int k = int(BackupFailure::NoFolder); k <= int(BackupFailure::Other); ++k) {
            const QString text = backupFailureText(BackupFailure(k));
            QVERIFY2(!text.isEmpty() && text.front().unicode() >= 0x80, qPrintable(text));
            texts << text;
        }
        texts.removeDuplicates();
        QCOMPARE(texts.size(), int(BackupFailure::Other));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
