#include "StoreFiles.h"
#include "platform/DataDirectory.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/Restore.h"
#include "store/Schema.h"
#include "support/DoneCheck.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Yuan.h"

#include <QDir>
#include <QTest>
#include <algorithm>

using namespace moquan;
using namespace moquan::testing;

namespace {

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

// Every row of our tables, column by column with its type, in id order:
// two equal dumps are the same book as far as the program can tell.
QStringList rowDump(const QString &path)
{
    Database db;
    if (!db.openForReading(path, Database::Reading::Frozen))
        return {"cannot open"};
    QStringList out;
    for (const QString &table : tableNames()) {
        QStringList cols;
        for (const QString &c : tableColumns(table))
            cols << QString("quote(\"%1\") || ':' || typeof(\"%1\")").arg(c);
        Recordset rs = db.Query(
            QString("select %1 from \"%2\" order by rowid").arg(cols.join(" || '|' || "), table));
        if (!rs.isValid())
            return {"cannot read " + table};
        for (; !rs.IsEOF(); rs.MoveNext())
            out << table + ":" + rs.textAt(1);
    }
    return out;
}

int rowCount(const QString &table)
{
    Recordset rs = database().Query(QString("select count(*) from \"%1\"").arg(table));
    return rs.isValid() ? int(rs.integerAt(1)) : -1;
}

// A candidate of ours with a product, a purchase and a sale of it, made
// through a raw connection, then changed by `sql` as another program could.
bool makeHostile(const QString &path, const char *sql)
{
    if (!makeDatabaseWithData(path, 2))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    const bool ok = exec(db,
                         "update 产品 set 库存数 = 50, 使用天数 = 30, 产品定价 = 99.9;"
                         "insert into 顾客 (姓名) values ('王丽');"
                         "insert into 进货 (产品名称, 进货日期, 产品定价, 本次进货, 进货合计) "
                         "values ('产品0', '2026-01-05', 99.9, 10, 990);"
                         "insert into 销售 (购买顾客, 购买产品, 购买日期, 预期用至, 数量, 总金额) "
                         "values ('王丽', '产品0', '2026-02-01', '2026-03-03', 2, 198);")
        && exec(db, sql);
    sqlite3_close(db);
    return ok;
}

// A WAL-mode book of ours at `work` whose last change (`sql`) is only in its
// -wal, copied with its -wal to `to` while its program still runs: what a
// kill -9 leaves, or a copy made by hand.  Call through CHECKED.
void copyWalBookWithItsLog(const QString &work, const char *sql, const QString &to)
{
    QVERIFY(makeDatabaseWithData(work, 2));
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(work.toUtf8().constData(), &db), SQLITE_OK);
    const bool changed = exec(db, "pragma journal_mode=wal; pragma wal_autocheckpoint=0;") && exec(db, sql);
    const bool copied = changed && fileBytes(work + "-wal").size() > 0 && (QFile::remove(to) || true)
                        && QFile::copy(work, to) && QFile::copy(work + "-wal", to + "-wal");
    sqlite3_close(db);
    QVERIFY(copied);
}

// A book of ours whose text is stored in `encoding` (SQLite's name for
// it), made table by table from the statements of a fresh book of ours,
// with one product.
bool makeEncodedBook(const QString &path, const char *encoding)
{
    const QString model = path + ".model";
    if (!makeDatabaseWithData(model, 0))
        return false;
    QStringList statements;
    {
        Database db;
        if (!db.openForReading(model, Database::Reading::Frozen))
            return false;
        Recordset rs = db.Query("select sql from sqlite_master where sql is not null "
                                "and name <> 'sqlite_sequence' order by type = 'index', rowid");
        for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
            statements << rs.textAt(1);
    }
    QFile::remove(model);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = exec(db, QByteArray("pragma encoding = '") .append(encoding).append("';").constData());
    for (const QString &sql : statements)
        ok = ok && exec(db, sql.toUtf8().constData());
    ok = ok && exec(db, "insert into 产品 (产品名称) values ('产品0');");
    sqlite3_close(db);
    return ok;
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
    // In the class, where it is found before the store's Result template.
    using Result = RestoreOutcome::Result;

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
        // The scratch copy of a candidate that a kill left.
        QVERIFY(QDir().mkpath(dataDirectory() + "/.restore-AbCdEf"));
        QVERIFY(writeFile(dataDirectory() + "/.restore-AbCdEf/candidate.db", "x"));
        const RestoreOutcome r = restoreDatabase(candidate);
        QVERIFY(!QFileInfo::exists(dataDirectory() + "/.restore-AbCdEf"));
        QCOMPARE(r.result, Result::Restored);
        QVERIFY(r.reason.isEmpty());
        QCOMPARE(rowDump(databasePath()), rowDump(candidate));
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
        QTest::newRow("zero bytes") << "empty"
                                    << "文件是空的（0 字节）";
        QTest::newRow("text") << "text"
                              << "文件不是本软件的数据库";
        QTest::newRow("truncated") << "truncated"
                                   << "数据库文件不完整（被截断）";
        QTest::newRow("another program's") << "foreign"
                                           << "这是其他程序的数据库，缺少本软件的数据表";
        QTest::newRow("missing a table") << "lacking"
                                         << "这是其他程序的数据库，缺少本软件的数据表";
        QTest::newRow("gone") << "missing"
                              << "文件不存在";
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
            QVERIFY(exec(db,
                         "create table notes(id integer primary key, body text);"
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
        QTest::newRow("copying in") << int(RestoreStep::CopyIn) << false;
        QTest::newRow("keeping aside") << int(RestoreStep::KeepAside) << false;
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
        const RestoreOutcome r =
            restoreDatabase(candidate, [step](RestoreStep s) { return int(s) == step; });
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

    void hostileCandidates_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("restored");
        const auto row = [](const char *name, const char *sql, bool restored = true) {
            QTest::newRow(name) << QByteArray(sql) << restored;
        };
        row("trigger on insert into 销售",
            "create trigger wipe after insert on 销售 begin delete from 进货; "
            "delete from 销售 where id <> new.id; end;");
        row("trigger on update of 产品",
            "create trigger zero after update on 产品 begin update 销售 set 数量 = 0; end;");
        row("trigger that aborts",
            "create trigger stop before insert on 销售 begin select raise(ignore); end;"
            "create trigger stop2 before insert on 进货 begin select raise(abort, 'no'); end;");
        row("view", "create view 便宜 as select * from 产品 where 产品定价 < 10;");
        row("extra index", "create unique index 怪 on 销售(数量);");
        row("extra table", "create table 其他 (x); insert into 其他 values (1);");
        row("extra column", "alter table 进货 add column 秘密 text default 'x';");
        // A table remade by another program: the same columns without their
        // types or the id key; a row without an id gets one of its own.
        row("changed types, missing primary key",
            "create table t as select * from 进货; drop table 进货; alter table t rename to 进货;"
            "insert into 进货 (id, 产品名称, 本次进货) values (NULL, '产品1', '4');");
        row("a text where a number belongs",
            "create table t as select * from 进货; drop table 进货; alter table t rename to 进货;"
            "insert into 进货 (产品名称, 本次进货) values ('产品1', 'abc');",
            false);
        row("duplicate ids",
            "create table t as select * from 进货; drop table 进货; alter table t rename to 进货;"
            "insert into 进货 select * from 进货;",
            false);
        row("WAL mode", "pragma journal_mode=wal;");
    }

    // The candidate's rows come in, nothing else of it does: after the
    // restore, a sale, a purchase and a stock-window batch leave the book
    // holding the candidate's rows plus exactly those actions.  A candidate
    // whose rows do not fit our tables is refused, the book untouched.
    void hostileCandidates()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, restored);
        TestHome home;
        const QString candidate = prepare(4);
        QVERIFY(makeHostile(candidate + ".made", sql.constData()));
        QVERIFY(QFile::remove(candidate));
        QVERIFY(QFile::rename(candidate + ".made", candidate));
        const QStringList bookBefore = rowDump(databasePath());

        const RestoreOutcome r = restoreDatabase(candidate);
        if (!restored) {
            QCOMPARE(r.result, Result::Refused);
            QVERIFY2(r.reason.contains("进货"), qPrintable(r.reason));
            QCOMPARE(rowDump(databasePath()), bookBefore);
            return;
        }
        QCOMPARE(r.result, Result::Restored);
        QCOMPARE(probeDatabaseFile(databasePath(), ProbeDepth::Integrity), ProbeResult::Good);
        const QStringList rows = rowDump(databasePath());
        QCOMPARE(rows.size(), rowDump(candidate).size());

        QCOMPARE(database().open(databasePath()), Database::OpenResult::Opened);
        const int purchases = rowCount("进货"), sales = rowCount("销售");
        SaleFields sale;
        sale.customer = "王丽";
        sale.product = "产品0";
        sale.date = "2026-12-01";
        sale.useUntil = "2026-12-31";
        sale.price = 99_yuan;
        sale.quantity = 3;
        QVERIFY_DONE(SaleStore().addSale(sale));
        PurchaseInput purchase;
        purchase.product = "产品1";
        purchase.date = "2026-12-02";
        purchase.quantity = "5";
        QVERIFY_DONE(PurchaseStore().addPurchase(purchase));
        StockRecordRow batch;
        batch.productId = 1;
        batch.product = "产品0";
        batch.quantity = 7;
        batch.date = "2026-12-03";
        batch.price = 99_yuan;
        QVERIFY_DONE(StockStore().recordStockRows(StockMode::Purchasing, {batch}));
        QCOMPARE(rowCount("进货"), purchases + 2);
        QCOMPARE(rowCount("销售"), sales + 1);
        Recordset left = database().Query(
            "select count(*) from 销售 where 数量 = 2 and 购买日期 = '2026-02-01'");
        QCOMPARE(left.integerAt(1), qint64(1));
        left.CloseRecordset();
        Recordset ids = database().Query("select count(*) from 进货 where id is null");
        QCOMPARE(ids.integerAt(1), qint64(0));
        ids.CloseRecordset();
        Recordset stock = database().Query("select 库存数 from 产品 where 产品名称 = '产品0'");
        QCOMPARE(stock.integerAt(1), qint64(50 - 3 + 7));
        stock.CloseRecordset();
        database().close();
    }

    // A WAL-mode candidate whose last changes are only in its -wal (copied
    // while the program that wrote it was running): the restore takes them.
    void walCandidateWithItsLog()
    {
        TestHome home;
        const QString candidate = prepare(4);
        CHECKED(copyWalBookWithItsLog(home.file("wal.db"),
                                      "insert into 顾客 (姓名) values ('只在日志里');", candidate));
        const auto backupsBefore = folderSnapshot(backupDirectory());

        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        QVERIFY(rowDump(databasePath()).join("\n").contains("只在日志里"));
        QCOMPARE(logsBeside(databasePath()), {});
        // Nothing was made or changed beside the candidate but the copy kept aside.
        auto backupsAfter = folderSnapshot(backupDirectory());
        backupsAfter.remove(r.keptAside);
        QCOMPARE(backupsAfter, backupsBefore);
    }

    // A WAL-mode book at the database path after a crash: its -wal holds a
    // committed sale.  The open recovers it instead of refusing the book,
    // and a restore keeps it with the copy set aside.
    void walBookAfterACrashKeepsItsCommittedRows()
    {
        TestHome home;
        const QString candidate = prepare(4);
        CHECKED(copyWalBookWithItsLog(home.file("wal.db"),
                                      "insert into 销售 (购买产品, 数量) values ('产品0', 9);",
                                      databasePath()));
        const QString crashed = home.file("crashed.db");
        QVERIFY(QFile::copy(databasePath(), crashed));
        QVERIFY(QFile::copy(databasePath() + "-wal", crashed + "-wal"));

        {
            Database book;
            QCOMPARE(book.open(databasePath()), Database::OpenResult::Opened);
            Recordset rs = book.Query("select count(*) from 销售 where 数量 = 9");
            QCOMPARE(rs.integerAt(1), qint64(1));
        }
        QCOMPARE(logsBeside(databasePath()), {});

        // The same crash, then a restore straight away.
        QVERIFY(QFile::remove(databasePath()));
        QVERIFY(QFile::copy(crashed, databasePath()));
        QVERIFY(QFile::copy(crashed + "-wal", databasePath() + "-wal"));
        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        Database aside;
        QCOMPARE(aside.open(backupPath(r.keptAside)), Database::OpenResult::Opened);
        Recordset rs = aside.Query("select count(*) from 销售 where 数量 = 9");
        QCOMPARE(rs.integerAt(1), qint64(1));
    }

    // Each restore keeps a whole copy of the book aside; the newest three stay.
    void keepsTheNewestThreeCopiesAside()
    {
        TestHome home;
        const QString candidate = prepare(2);
        QStringList older = {"还原前2020年01月01日10时00分00秒.kemotari",
                             "还原前2021年01月01日10时00分00秒.kemotari",
                             "还原前2021年01月01日10时00分00秒-2.kemotari",
                             "还原前2022年01月01日10时00分00秒.kemotari"};
        for (const QString &name : older)
            QVERIFY(writeFile(backupPath(name), "x"));
        QVERIFY(writeFile(backupPath("自动备份2011年03月05日.kemotari.mine"), "x"));
        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Restored);
        QCOMPARE(QDir(backupDirectory()).entryList({"还原前*"}, QDir::Files, QDir::Name),
                 QStringList({"还原前2021年01月01日10时00分00秒-2.kemotari",
                              "还原前2022年01月01日10时00分00秒.kemotari", r.keptAside}));
        QVERIFY(QFileInfo::exists(backupPath("自动备份2011年03月05日.kemotari.mine")));
        QVERIFY(QFileInfo::exists(candidate));
    }

    // A candidate whose numbering has run out would restore into a book
    // that records no sale (every insert then fails): it is refused by name,
    // the book untouched.  A high counter with room left restores.
    void exhaustedNumberingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("restored");
        QTest::newRow("counter at the highest number")
            << QByteArray("update sqlite_sequence set seq = 9223372036854775807 "
                          "where name = '销售';")
            << false;
        QTest::newRow("a row of the highest number")
            << QByteArray("insert into 销售 (id, 购买产品, 数量) "
                          "values (9223372036854775807, '产品0', 1);")
            << false;
        QTest::newRow("counter a few numbers short of it")
            << QByteArray("update sqlite_sequence set seq = 9223372036854775800 "
                          "where name = '销售';")
            << false;
        QTest::newRow("a high counter with room left")
            << QByteArray("update sqlite_sequence set seq = 1000000000000 where name = '销售';")
            << true;
    }
    void exhaustedNumberingIsRefused()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, restored);
        TestHome home;
        const QString candidate = prepare(4);
        QVERIFY(makeHostile(candidate + ".made", sql.constData()));
        QVERIFY(QFile::remove(candidate));
        QVERIFY(QFile::rename(candidate + ".made", candidate));
        const QByteArray before = fileBytes(databasePath());

        const RestoreOutcome r = restoreDatabase(candidate);
        if (!restored) {
            QCOMPARE(r.result, Result::Refused);
            QVERIFY2(r.reason.startsWith("备份中“销售”表的编号已经用尽（已用到 92233720368547758"),
                     qPrintable(r.reason));
            QCOMPARE(fileBytes(databasePath()), before);
            QCOMPARE(QDir(dataDirectory()).entryList({"*.restore*"}, QDir::AllEntries | QDir::Hidden),
                     {});
            return;
        }
        QCOMPARE(r.result, Result::Restored);
        QCOMPARE(database().open(databasePath()), Database::OpenResult::Opened);
        QVERIFY(database().ExecuteSql("insert into 销售 (购买产品, 数量) values ('产品0', 1)"));
        QCOMPARE(database().lastInsertId(), qint64(1000000000001));
        database().close();
    }

    // SQLite attaches no database of another text encoding to ours: such a
    // backup is refused by name, not as a failed disk.
    void utf16CandidateIsRefusedByName_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("UTF-16le") << QByteArray("UTF-16le");
        QTest::newRow("UTF-16be") << QByteArray("UTF-16be");
    }
    void utf16CandidateIsRefusedByName()
    {
        QFETCH(QByteArray, encoding);
        TestHome home;
        const QString candidate = prepare(4);
        QVERIFY(QFile::remove(candidate));
        QVERIFY(makeEncodedBook(candidate, encoding.constData()));
        QCOMPARE(probeDatabaseFile(candidate, ProbeDepth::Tables), ProbeResult::Good);
        const QByteArray before = fileBytes(databasePath());

        const RestoreOutcome r = restoreDatabase(candidate);
        QCOMPARE(r.result, Result::Refused);
        QCOMPARE(r.reason, QString("备份文件的文字编码是 UTF-16，本软件只能还原 UTF-8 编码的数据库"
                                   "（本软件做的备份都是 UTF-8）"));
        QCOMPARE(fileBytes(databasePath()), before);
    }

    // The rows copied are told as they are copied, in one transaction: the
    // count grows to the whole, and a stop leaves the book as it was.
    void progressTellsTheRowsCopied()
    {
        TestHome home;
        const QString candidate = prepare(4);
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(candidate.toUtf8().constData(), &db), SQLITE_OK);
            QVERIFY(exec(db, "with recursive n(i) as (select 1 union all select i+1 from n "
                             "where i < 25000) insert into 销售 (购买产品, 数量) "
                             "select '产品0', i from n;"));
            sqlite3_close(db);
        }
        const qint64 all = 25000 + 3;
        const QByteArray before = fileBytes(databasePath());

        QList<QPair<qint64, qint64>> told;
        RestoreOutcome r = restoreDatabase(candidate, {}, [&](qint64 done, qint64 total) {
            told.append({done, total});
            return told.size() < 2;
        });
        QCOMPARE(r.result, Result::Cancelled);
        QCOMPARE(r.reason, QString("还原已取消，数据库没有改动。"));
        QCOMPARE(fileBytes(databasePath()), before);
        QCOMPARE(QDir(dataDirectory()).entryList({"*.restore*"}, QDir::AllEntries | QDir::Hidden),
                 {});

        told.clear();
        r = restoreDatabase(candidate, {}, [&](qint64 done, qint64 total) {
            told.append({done, total});
            return true;
        });
        QCOMPARE(r.result, Result::Restored);
        QVERIFY2(told.size() >= 4, qPrintable(QString::number(told.size())));
        QCOMPARE(told.first(), qMakePair(qint64(0), all));
        QCOMPARE(told.last(), qMakePair(all, all));
        for (qsizetype i = 1; i < told.size(); ++i) {
            QVERIFY(told[i].first >= told[i - 1].first);
            QCOMPARE(told[i].second, all);
        }
        // Every 10 000 rows within a table, not only between tables.
        QVERIFY(std::any_of(told.cbegin(), told.cend(),
                            [](const auto &t) { return t.first == 10000; }));
        QCOMPARE(rowDump(databasePath()), rowDump(candidate));
    }

    // What a restore killed part-way leaves goes, and nothing else: not a
    // name that only looks like it, not a link (nor what it points at).
    void removesWhatAKilledRestoreLeft()
    {
        TestHome home;
        prepare(2);
        const QString data = dataDirectory();
        const QStringList leftovers = {databasePath() + ".restore",
                                       databasePath() + ".restore-journal",
                                       data + "/.restore-a1B2c3/candidate.db",
                                       data + "/.restore-a1B2c3/candidate.db-journal",
                                       backupPath("还原前2026年01月02日03时04分05秒.kemotari.tmp")};
        const QString outside = home.file("elsewhere/mine.txt");
        const QStringList kept = {databasePath(),
                                  databasePath() + ".restore.mine",
                                  data + "/.restore-ab/x",
                                  data + "/notes.txt",
                                  backupPath("还原前2026年01月02日03时04分05秒.kemotari"),
                                  backupPath("我的.kemotari.tmp"),
                                  outside};
        for (const QString &path : leftovers + kept) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            if (path != databasePath())
                CHECKED(writeFile(path, "x"));
        }
        QVERIFY(QFile::link(QFileInfo(outside).absolutePath(), data + "/.restore-zz99ZZ"));
        QVERIFY(QFile::link(outside, backupPath("还原前2026年01月02日03时04分06秒.kemotari.tmp")));

        removeRestoreLeftovers();
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!QFileInfo::exists(data + "/.restore-a1B2c3"));
        for (const QString &path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(data + "/.restore-zz99ZZ").isSymLink());
        QVERIFY(QFileInfo(backupPath("还原前2026年01月02日03时04分06秒.kemotari.tmp")).isSymLink());
        QCOMPARE(fileBytes(outside), QByteArray("x"));
    }

    // A missing database (first run, or deleted by hand): nothing to keep
    // aside, the restore still works; a failure leaves it missing.
    void restoresWhereThereIsNoDatabase()
    {
        TestHome home;
        const QString candidate = prepare(1);
        QVERIFY(QFile::remove(databasePath()));
        RestoreOutcome r =
            restoreDatabase(candidate, [](RestoreStep s) { return s == RestoreStep::Check; });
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
