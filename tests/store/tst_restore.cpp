#include "StoreFiles.h"
#include "store/Backup.h"
#include "store/DataDirectory.h"
#include "store/Database.h"
#include "store/Restore.h"
#include "support/TestHome.h"

#include <QDir>
#include <QTest>

using namespace moquan;
using namespace moquan::testing;

namespace {

using Result = RestoreOutcome::Result;

QString backupPath(const QString &name) { return backupDirectory() + "/" + name; }

int productCount(const QString &path)
{
    Database db;
    if (db.open(path) != Database::OpenResult::Opened)
        return -1;
    Recordset rs = db.Query("select count(*) from 产品");
    return rs.isValid() ? int(rs.integerAt(1)) : -1;
}

// Our database with `products` products at the database path, and a good
// candidate with 3 products in databak/.
QString prepare(int products)
{
    [&] { QVERIFY(makeDatabaseWithData(databasePath(), products)); }();
    QDir().mkpath(backupDirectory());
    const QString candidate = backupPath("自动备份2011年03月05日.kemotari");
    [&] { QVERIFY(makeDatabaseWithData(candidate, 3)); }();
    return candidate;
}

QStringList logsBeside(const QString &path)
{
    QStringList out;
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(path + suffix))
            out << path + suffix;
    return out;
}

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The chosen file replaces the database; the database as it was stays in
    // databak/ under a name the pruning does not count.
    void restoresAndKeepsTheOldDatabaseAside()
    {
        TestHome home;
        const QString candidate = prepare(7);
        const QByteArray before = fileBytes(databasePath());
        // Half a copy kept aside by a restore a kill cut short.
        QVERIFY(writeFile(backupPath("还原前2011年03月05日14时02分09秒.kemotari.tmp"),
                          QByteArray(4096, 'x')));
        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        QVERIFY(r.reason.isEmpty());
        QCOMPARE(fileBytes(databasePath()), fileBytes(candidate));
        QVERIFY(r.keptAside.startsWith("还原前"));
        QCOMPARE(fileBytes(backupPath(r.keptAside)), before);
        QVERIFY(!backupSet().contains(r.keptAside));
        QCOMPARE(productCount(databasePath()), 3);
        QCOMPARE(productCount(backupPath(r.keptAside)), 7);

        // Going back is one more restore, and keeps a second copy aside.
        const RestoreOutcome back = restoreDatabase(backupPath(r.keptAside));
        QCOMPARE(back.result, Result::Restored);
        QVERIFY(back.keptAside != r.keptAside);
        QCOMPARE(productCount(databasePath()), 7);
        QCOMPARE(QDir(dataDirectory()).entryList({"*.restore*", "*.tmp"}, QDir::Files), {});
        QCOMPARE(QDir(backupDirectory()).entryList({"*.tmp"}, QDir::Files), {});
    }

    // A journal of the old database would be played back into the restored
    // one at the next open.  A hot one (a crash mid-write) is settled into the
    // copy kept aside first; none is left beside the new database.
    void noJournalOfTheOldDatabaseSurvives()
    {
        TestHome home;
        const QString candidate = prepare(5);
        // A crash in the middle of a write: the journal is hot.
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &db), SQLITE_OK);
            QVERIFY(exec(db, "PRAGMA cache_size=1; BEGIN; DELETE FROM 产品;"));
            QVERIFY(QFileInfo::exists(databasePath() + "-journal"));
            // What a dead program leaves: the half-written file and its journal.
            const QByteArray journal = fileBytes(databasePath() + "-journal");
            const QByteArray half = fileBytes(databasePath());
            exec(db, "ROLLBACK");
            sqlite3_close(db);
            QVERIFY(half != fileBytes(databasePath()));
            QVERIFY(writeFile(databasePath() + "-journal", journal));
            QVERIFY(writeFile(databasePath(), half));
        }
        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        QCOMPARE(logsBeside(databasePath()), {});
        QCOMPARE(logsBeside(backupPath(r.keptAside)), {});
        QCOMPARE(productCount(backupPath(r.keptAside)), 5);
        QCOMPARE(productCount(databasePath()), 3);
    }

    void refusesFilesThatAreNotOurDatabases_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("zero bytes") << "empty" << "文件是空的（0 字节）";
        QTest::newRow("text") << "text" << "文件不是本软件的数据库";
        QTest::newRow("truncated") << "truncated" << "数据库文件不完整（被截断）";
        QTest::newRow("another program's") << "foreign" << "这是其他程序的数据库，缺少本软件的数据表";
        QTest::newRow("missing a table") << "lacking" << "这是其他程序的数据库，缺少本软件的数据表";
        QTest::newRow("gone") << "missing" << "文件不存在";
    }

    // A refused file changes nothing: not the database, not databak/, and
    // nothing is made beside the candidate either.
    void refusesFilesThatAreNotOurDatabases()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        TestHome home;
        const QString good = prepare(4);
        const QString candidate = backupPath("候选.kemotari");
        if (kind == "empty") {
            QVERIFY(writeFile(candidate, {}));
        } else if (kind == "text") {
            QVERIFY(writeFile(candidate, "产品名称,库存数\n雪花膏,3\n"));
        } else if (kind == "truncated") {
            const QByteArray whole = fileBytes(good);
            QVERIFY(whole.size() > 8192);
            QVERIFY(writeFile(candidate, whole.left(whole.size() / 2 + 100)));
        } else if (kind == "foreign") {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(candidate.toUtf8().constData(), &db), SQLITE_OK);
            QVERIFY(exec(db, "create table notes(id integer primary key, body text);"
                             "insert into notes(body) values ('hello');"));
            sqlite3_close(db);
        } else if (kind == "lacking") {
            QVERIFY(QFile::copy(good, candidate));
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(candidate.toUtf8().constData(), &db), SQLITE_OK);
            QVERIFY(exec(db, "drop table 顾客"));
            sqlite3_close(db);
        }
        const auto dataBefore = folderSnapshot(dataDirectory());
        const auto backupsBefore = folderSnapshot(backupDirectory());
        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Refused);
        QCOMPARE(r.reason, reason);
        QVERIFY(r.keptAside.isEmpty());
        QCOMPARE(folderSnapshot(dataDirectory()), dataBefore);
        QCOMPARE(folderSnapshot(backupDirectory()), backupsBefore);
    }

    void aFailedStepLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("keeping aside") << int(RestoreStep::KeepAside) << false;
        QTest::newRow("copying in") << int(RestoreStep::CopyIn) << true;
        QTest::newRow("replacing") << int(RestoreStep::Replace) << true;
        // The new file is already in place: the old one is put back.
        QTest::newRow("checking in place") << int(RestoreStep::Check) << true;
    }

    void aFailedStepLeavesTheDatabaseAsItWas()
    {
        QFETCH(int, step);
        QFETCH(bool, keptAside);
        TestHome home;
        const QString candidate = prepare(6);
        const QByteArray before = fileBytes(databasePath());
        const RestoreOutcome r = restoreDatabase(
            candidate, [step](RestoreStep s) { return int(s) == step; });
        QCOMPARE(r.result, Result::Failed);
        QVERIFY(r.reason.contains("磁盘已满"));
        QCOMPARE(fileBytes(databasePath()), before);
        QCOMPARE(logsBeside(databasePath()), {});
        QCOMPARE(!r.keptAside.isEmpty(), keptAside);
        if (keptAside)
            QCOMPARE(fileBytes(backupPath(r.keptAside)), before);
        QCOMPARE(QDir(dataDirectory()).entryList({"*.restore*", "*.tmp"}, QDir::Files), {});
        QCOMPARE(productCount(databasePath()), 6);
    }

    // A missing database (first run, or deleted by hand): nothing to keep
    // aside, the restore still works; a failure leaves it missing.
    void restoresWhereThereIsNoDatabase()
    {
        TestHome home;
        const QString candidate = prepare(1);
        QVERIFY(QFile::remove(databasePath()));
        RestoreOutcome r = restoreDatabase(candidate, [](RestoreStep s) { return s == RestoreStep::Check; });
        QCOMPARE(r.result, Result::Failed);
        QVERIFY(!QFileInfo::exists(databasePath()));
        r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        QVERIFY(r.keptAside.isEmpty());
        QCOMPARE(productCount(databasePath()), 3);
    }
};

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
