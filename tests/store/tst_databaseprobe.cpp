#include "StoreFiles.h"
#include "platform/DataDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"
#include "store/Schema.h"
#include "support/TestHome.h"

#include <QDir>
#include <QTest>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::ProbeResult)

namespace {

// Writes the candidate `kind` at `path` (with whatever it needs beside it);
// scratch files go into `work`.  False when the fixture itself failed.
bool makeCandidate(const QString &kind, const QString &path, const QString &work)
{
    const QString ours = work + QStringLiteral("/ours.db");
    if (kind == "missing")
        return true;
    if (kind == "zero bytes")
        return writeFile(path, {});
    if (kind == "folder")
        return QDir().mkpath(path);
    if (kind == "text")
        return writeFile(path, "姓名,电话\n张三,123\n" + QByteArray(5000, 'x'));
    if (kind == "sqlite magic only")
        return writeFile(path, QByteArray("SQLite format 3\0", 16) + QByteArray(30, '\0'));
    if (kind == "our database")
        return makeDatabaseWithData(path, 20);
    if (kind == "cut mid-page" || kind == "cut at a page boundary" || kind == "damaged page") {
        if (!makeDatabaseWithData(ours, 300))
            return false;
        QByteArray bytes = fileBytes(ours);
        if (kind == "cut mid-page")
            bytes.chop(1000);
        else if (kind == "cut at a page boundary")
            bytes.truncate(bytes.size() / 2 / 4096 * 4096);
        else // a whole page of the product rows overwritten, as a bad sector would
            bytes.replace(bytes.size() * 2 / 3 / 4096 * 4096, 4096, QByteArray(4096, '\x55'));
        return writeFile(path, bytes);
    }
    if (kind == "another program's database" || kind == "one of our tables missing"
        || kind == "one of our columns missing") {
        Database db;
        if (db.open(ours) != Database::OpenResult::Created)
            return false;
        bool ok = true;
        if (kind == "another program's database")
            ok = db.ExecuteSql("create table contacts (name text, phone text)");
        for (const QString &table : tableNames()) {
            if (kind == "another program's database"
                || (kind == "one of our tables missing" && table == "品牌"))
                ok = ok && db.ExecuteSql(QStringLiteral("drop table \"%1\"").arg(table));
        }
        if (kind == "one of our columns missing")
            ok = db.ExecuteSql("alter table 类别 drop column 净额比例");
        db.close();
        return ok && QFile::copy(ours, path);
    }
    if (kind == "foreign WAL database with its -wal") {
        // Copied while the other program still has it open, so the -wal holds
        // changes that are not yet in the file.
        sqlite3 *db = nullptr;
        sqlite3_open(ours.toUtf8().constData(), &db);
        const bool ok = exec(db, "PRAGMA journal_mode=WAL")
            && exec(db, "PRAGMA wal_autocheckpoint=0") && exec(db, "create table notes (text)")
            && exec(db, "insert into notes values ('x')") && QFile::copy(ours, path)
            && QFile::copy(ours + "-wal", path + "-wal");
        sqlite3_close(db);
        return ok;
    }
    if (kind == "our database in WAL mode with its -wal" || kind == "our database in WAL mode"
        || kind == "our database with a trigger" || kind == "our database with another index") {
        if (!makeDatabaseWithData(ours, 20))
            return false;
        sqlite3 *db = nullptr;
        sqlite3_open(ours.toUtf8().constData(), &db);
        bool ok = true;
        if (kind == "our database with a trigger")
            ok = exec(db, "create trigger t after insert on 销售 begin delete from 进货; end");
        else if (kind == "our database with another index")
            ok = exec(db, "create index i on 销售 (数量)");
        else
            ok = exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA wal_autocheckpoint=0")
                && exec(db, "insert into 品牌 values ('只在日志里')");
        if (kind == "our database in WAL mode with its -wal")
            ok = ok && QFile::copy(ours, path) && QFile::copy(ours + "-wal", path + "-wal");
        sqlite3_close(db);
        return ok && (QFileInfo::exists(path) || QFile::copy(ours, path));
    }
    if (kind == "our database after a crash mid-write") {
        // A transaction big enough to spill into the file before its commit,
        // copied with its journal as a kill -9 would leave them.  Raw
        // statements on a connection of SQLite's own, which doubles the rows
        // in place rather than seeding them.
        if (!makeDatabaseWithData(ours, 20))
            return false;
        sqlite3 *db = nullptr;
        sqlite3_open(ours.toUtf8().constData(), &db);
        bool ok = exec(db, "PRAGMA cache_size=10") && exec(db, "BEGIN IMMEDIATE")
            && exec(db, "update 产品 set 库存数 = 库存数 + 1000")
            && exec(db,
                    "insert into 产品 (产品名称, 产品介绍) select 产品名称 || 'b', "
                    "产品介绍 from 产品")
            && exec(db,
                    "insert into 产品 (产品名称, 产品介绍) select 产品名称 || 'c', "
                    "产品介绍 from 产品");
        ok = ok && QFile::copy(ours, path) && QFile::copy(ours + "-journal", path + "-journal");
        exec(db, "ROLLBACK");
        sqlite3_close(db);
        return ok && fileBytes(path) != fileBytes(ours); // the file really is half written
    }
    return false;
}

} // namespace

class TestDatabaseProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void candidates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ProbeResult>("tables");
        QTest::addColumn<ProbeResult>("integrity");
        QTest::addColumn<Database::OpenResult>("open");
        using P = ProbeResult;
        using O = Database::OpenResult;
        const auto row = [](const char *kind, P tables, P integrity, O open) {
            QTest::newRow(kind) << QString::fromUtf8(kind) << tables << integrity << open;
        };
        row("our database", P::Good, P::Good, O::Opened);
        row("missing", P::Missing, P::Missing, O::Created);
        // The program's first run may leave an empty file; it becomes the
        // database, but an empty backup is no backup.
        row("zero bytes", P::Empty, P::Empty, O::Created);
        row("folder", P::NotAFile, P::NotAFile, O::CannotOpen);
        row("text", P::NotADatabase, P::NotADatabase, O::NotADatabase);
        row("sqlite magic only", P::Truncated, P::Truncated, O::NotADatabase);
        row("cut mid-page", P::Truncated, P::Truncated, O::NotADatabase);
        row("cut at a page boundary", P::Truncated, P::Truncated, O::NotADatabase);
        row("damaged page", P::Good, P::Damaged, O::Opened);
        row("another program's database", P::ForeignTables, P::ForeignTables, O::MissingTables);
        row("one of our tables missing", P::ForeignTables, P::ForeignTables, O::MissingTables);
        row("one of our columns missing", P::ForeignTables, P::ForeignTables, O::MissingTables);
        // Judged as SQLite reads it after a crash: with its -wal taken in.
        row("foreign WAL database with its -wal", P::ForeignTables, P::PendingLog,
            O::MissingTables);
        row("our database in WAL mode with its -wal", P::Good, P::PendingLog, O::Opened);
        // What the program never makes is not a backup of ours (a restore
        // takes only its rows).
        row("our database in WAL mode", P::Good, P::ForeignSchema, O::Opened);
        row("our database with a trigger", P::Good, P::ForeignSchema, O::Opened);
        row("our database with another index", P::Good, P::ForeignSchema, O::Opened);
        // Its journal is played back when the program opens it; a copy of the
        // file alone would be half an action.
        row("our database after a crash mid-write", P::Good, P::PendingLog, O::Opened);
    }
    void candidates()
    {
        QFETCH(QString, kind);
        QFETCH(ProbeResult, tables);
        QFETCH(ProbeResult, integrity);
        QFETCH(Database::OpenResult, open);
        TestHome home;
        const QString work = home.file("work");
        QVERIFY(QDir().mkpath(work));
        const QString path = databasePath();
        QVERIFY2(makeCandidate(kind, path, work), "fixture");
        const auto before = folderSnapshot(home.path());

        QCOMPARE(probeDatabaseFile(path, ProbeDepth::Tables), tables);
        QCOMPARE(probeDatabaseFile(path, ProbeDepth::Integrity), integrity);
        QCOMPARE(isGoodDatabaseFile(path), integrity == ProbeResult::Good);
        QCOMPARE(folderSnapshot(home.path()), before);

        Database db;
        QCOMPARE(db.open(path), open);
        QCOMPARE(db.openCheck(), tables);
        const bool opened =
            open == Database::OpenResult::Opened || open == Database::OpenResult::Created;
        QCOMPARE(db.isOpen(), opened);
        if (!opened) {
            QVERIFY(!probeResultText(tables).isEmpty());
            QVERIFY(!db.Query("select * from 产品").isValid());
            QVERIFY(!db.ExecuteSql("delete from 产品"));
            db.close();
            QCOMPARE(folderSnapshot(home.path()), before);
        }
    }

    // What the program finds after a kill in the middle of a write: the
    // journal is played back, the half-done action is gone, the rest stays.
    void crashImageOpensAsItWasBeforeTheAction()
    {
        TestHome home;
        const QString work = home.file("work");
        QVERIFY(QDir().mkpath(work));
        QVERIFY(makeCandidate("our database after a crash mid-write", databasePath(), work));
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Opened);
        Recordset rs = db.Query("select count(*), sum(库存数) from 产品");
        QCOMPARE(rs.ReadColByIndex(1).toLongLong(), 20);
        QCOMPARE(rs.ReadColByIndex(2).toLongLong(), 190); // 0 + 1 + ... + 19
        rs.CloseRecordset();
        db.close();
        QVERIFY(!QFile::exists(databasePath() + "-journal"));
        QVERIFY(isGoodDatabaseFile(databasePath()));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseProbe)
#include "tst_databaseprobe.moc"
