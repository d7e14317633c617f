/*
 * Exercises Database and its helpers on real files: the shared text pool, creation of the eight
 * tables, refusal of foreign files without touching them, an older book gaining its indexes, bound
 * and typed values, nested transactions, and pruned backups. Most tests make a TestHome and open
 * databasePath() inside it, so every test starts from its own empty folder. Transactions are
 * nested objects on one connection: transactionDepth() counts the open levels, and a level that
 * ends without commit undoes only what was done since it began, including what deeper levels
 * committed.
 */
#include "platform/DataDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/TextPool.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace moquan;

namespace {

// Returns every brand name in rowid order, so a test can compare the whole table, order included,
// with one expected list; an empty table gives an empty list.
QStringList brands(Database &db)
{
    QStringList out;
    // The Recordset lives only for the loop, which stops as soon as IsEOF() is true.
    for (Recordset rs = db.Query("select 品牌 from 品牌 order by rowid"); !rs.IsEOF();
         rs.MoveNext())
        out << rs.text("品牌");
    return out;
}

} // namespace

// Each slot is run by QTest as a separate test; slots ending in _data supply the rows their
// namesake is run once per.
class TestDatabase : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A long list's repeated names come out as one shared text each, read
    // back exactly, through the table's growth and past its limit.
    void textPoolSharesRepeatedTexts()
    {
        // A pool that keeps at most 3000 texts, fed 5000 distinct ones, so 2000 arrive after it is
        // full.
        TextPool pool(3000);
        QList<QString> first;
        for (int i = 0; i < 5000; ++i) {
            const QByteArray b = QStringLiteral("产品%1").arg(i).toUtf8();
            first.append(pool.text(b.constData(), b.size()));
        }
        // The size stops at the limit: once full, the pool decodes new bytes but keeps none of
        // them.
        QCOMPARE(pool.size(), 3000);
        for (int i = 0; i < 5000; ++i) {
            const QByteArray b = QStringLiteral("产品%1").arg(i).toUtf8();
            const QString again = pool.text(b.constData(), b.size());
            QCOMPARE(again, QStringLiteral("产品%1").arg(i));
            // Kept texts are shared; those past the limit are decoded anew.
            QCOMPARE(again.constData() == first[i].constData(), i < 3000);
        }
        // Equal bytes up to a shorter length are another text.
        QCOMPARE(pool.text("产品1", 3), QStringLiteral("产"));
        // The pointer, not the length, decides between empty and null: a non-null pointer with
        // length 0 gives an empty but non-null text, while nullptr gives a null one.
        QVERIFY(pool.text("", 0).isEmpty() && !pool.text("", 0).isNull());
        QVERIFY(pool.text(nullptr, 0).isNull());
    }

    // A fresh path is created with all eight tables in the order tableNames() gives, each with
    // exactly the columns tableColumns() lists and no rows.
    void createsTheEightTablesInOrder()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        const QStringList expected = {"备忘", "产品", "顾客", "进货",
                                      "课程", "类别", "品牌", "销售"};
        QCOMPARE(tableNames(), expected);
        for (const QString &table : expected) {
            Recordset rs =
                db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
            QStringList cols;
            for (; !rs.IsEOF(); rs.MoveNext())
                cols << rs.text("name");
            QCOMPARE(cols, tableColumns(table));
            // A table name cannot be bound as a value, so it is pasted in quotes for the count.
            Recordset count = db.Query(QStringLiteral("select count(*) from \"%1\"").arg(table));
            // Indexes are counted from 1: the only column of the count is read at 1.
            QCOMPARE(count.ReadColByIndex(1).toLongLong(), 0);
        }
        // These pin a few facts of the schema itself, so a change to tableColumns() cannot pass
        // just by matching the created tables.
        QCOMPARE(tableColumns("销售").first(), QString("ID"));
        QCOMPARE(tableColumns("产品").size(), 12);
        QCOMPARE(tableColumns("顾客").size(), 19);
        db.close();
        // An existing file is opened as it is.
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Opened);
    }

    void foreignFilesAreLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::newRow("text file") << QByteArray("not a database at all, just some text\n")
                                   << int(Database::OpenResult::NotADatabase);
        // An empty content is the marker for building a real SQLite file instead of writing bytes.
        QTest::newRow("other sqlite db")
            << QByteArray() << int(Database::OpenResult::MissingTables);
    }
    void foreignFilesAreLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        TestHome home;
        const QString path = databasePath();
        // A book created normally, then with 品牌 dropped and copied over the path, is a valid
        // SQLite file that lacks one table, hence MissingTables.
        if (content.isEmpty()) {
            Database other;
            QVERIFY(other.open(home.file("other.db")) == Database::OpenResult::Created);
            QVERIFY(other.ExecuteSql("DROP TABLE 品牌"));
            other.close();
            QVERIFY(QFile::copy(home.file("other.db"), path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The bytes are read before the open, to prove afterwards that the refusal wrote nothing.
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        Database db;
        QCOMPARE(int(db.open(path)), result);
        // After a refusal the connection stays closed, and queries and statements fail instead of
        // reaching the file.
        QVERIFY(!db.isOpen());
        QVERIFY(!db.Query("select * from 产品").isValid());
        QVERIFY(!db.ExecuteSql("delete from 产品"));
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
    }

    // A book of an earlier version lacks the month sums' covering indexes:
    // the open adds them, and the book is then exactly a new one's schema
    // (which the backup check requires).
    void anEarlierBookGetsTheNewIndexes()
    {
        TestHome home;
        {
            Database db;
            QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
            QVERIFY(db.ExecuteSql("insert into 销售 (购买日期, 总金额) values ('2011-03-05', 5)"));
            // Dropping the two covering indexes makes the book look like one from an earlier
            // version.
            QVERIFY(db.ExecuteSql("drop index \"进货.日期合计\""));
            QVERIFY(db.ExecuteSql("drop index \"销售.日期金额\""));
        }
        // Before the open adds them back, the deep probe sees a schema unlike a new book's.
        QCOMPARE(probeDatabaseFile(databasePath(), ProbeDepth::Integrity), ProbeResult::ForeignSchema);
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Opened);
        // The plan's detail column is the fourth, read with textAt(4); it must name a covering
        // index for the month sums.
        Recordset plan = db.Query("explain query plan select substr(购买日期, 6, 2) as M, sum(总金额) "
                                  "from 销售 where 购买日期 >= ? and 购买日期 <= ? group by M",
                                  {"2011-01-01", "2011-12-31"});
        QVERIFY(plan.isValid());
        QVERIFY2(plan.textAt(4).contains("COVERING INDEX"), qPrintable(plan.textAt(4)));
        // The plan's statement is released before the connection closes.
        plan.CloseRecordset();
        db.close();
        // After the open added the indexes, the probe finds exactly a new book's schema.
        QCOMPARE(probeDatabaseFile(databasePath(), ProbeDepth::Integrity), ProbeResult::Good);
    }

    void zeroByteFileCountsAsMissing()
    {
        TestHome home;
        QFile f(databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Database db;
        // An empty file counts as no book, so it is created rather than refused as NotADatabase.
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
    }

    void valuesAreBoundNotPasted()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        // A quote, a percent sign and underscores, all of which would matter if the value were
        // pasted into SQL text; the second, similar row must not match it.
        const QString name = QStringLiteral("O'Neil 100% _x_");
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {name}));
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)",
                              {QStringLiteral("O'Neil 1000 ax")}));
        Recordset rs = db.Query("select * from 品牌 where 品牌=?", {name});
        // Exactly one row comes back, so the similar name was not matched.
        QCOMPARE(rs.text("品牌"), name);
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
        // Missing rows and columns read as the empty text, which is 0 as a number.
        Recordset none = db.Query("select * from 产品 where 产品名称=?", {"无"});
        QVERIFY(none.IsEOF());
        QCOMPARE(none.ReadColByName("库存数").toString(), QString());
        QCOMPARE(none.integer("库存数"), 0);
        // rs has already passed its last row, and an unknown column also reads as the empty text.
        QCOMPARE(rs.ReadColByName("没有这列").toString(), QString());
    }

    void typesAreEnforced()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        // Raw statements here: the numbers go in as text on purpose, and the
        // point is what the table's types make of them.
        QVERIFY(db.ExecuteSql("insert into 产品 (产品名称, 库存数, 产品定价) values (?, ?, ?)",
                              {"A", "12", "99.5"}));
        Recordset rs = db.Query("select 库存数, 产品定价 from 产品");
        // The column's type turns the text "12" into a 64-bit integer.
        QCOMPARE(rs.ReadColByName("库存数").typeId(), int(QMetaType::LongLong));
        QCOMPARE(rs.integer("库存数"), 12);
        QCOMPARE(rs.number("产品定价"), 99.5);
        // Text that is no number is refused by a count column.
        QVERIFY(!db.ExecuteSql("insert into 产品 (产品名称, 库存数) values (?, ?)", {"B", "abc"}));
        // The limit of 50 is counted in characters: 50 of 字, three UTF-8 bytes each, still fit.
        QVERIFY(!db.ExecuteSql("insert into 品牌 (品牌) values (?)", {QString(51, QChar(u'字'))}));
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {QString(50, QChar(u'字'))}));
        // Picture bytes come back unchanged.
        QByteArray picture("GIF89a\x00\x01\xff", 9);
        // The bytes are bound to the first placeholder and the list fills the ones after it.
        QVERIFY(
            db.ExecuteSqlWithBytes("update 产品 set 产品图片=? where 产品名称=?", picture, {"A"}));
        QCOMPARE(db.Query("select 产品图片 from 产品").bytes("产品图片"), picture);
        // Table and column names are matched without regard to Latin case.
        QVERIFY(db.Query("select id from 产品 where ID=1").isValid());
    }

    void transactionRollsBackTogether()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        {
            Transaction tx(db);
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"甲"}));
            // A raw statement the table's types refuse ("x" is no count).
            QVERIFY(!db.ExecuteSql("insert into 产品 (库存数) values (?)", {"x"}));
        } // no commit
        // Leaving the scope without commit undid the brand that had been stored.
        QVERIFY(db.Query("select * from 品牌").IsEOF());
        {
            Transaction tx(db);
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"乙"}));
            QVERIFY(tx.commit());
        }
        QCOMPARE(db.Query("select * from 品牌").text("品牌"), QString("乙"));
    }

    // A store function guards itself with a Transaction and may be called
    // inside a larger action that has its own.
    void nestedTransactions_data()
    {
        QTest::addColumn<bool>("innerFails");
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("stored");
        // Each row gives the brands left after both levels end: an inner level that fails or does
        // not commit loses only 乙, and an outer rollback loses everything.
        QTest::newRow("both commit") << false << true << true << QStringList{"甲", "乙"};
        QTest::newRow("inner failure, outer keeps the rest")
            << true << false << true << QStringList{"甲"};
        QTest::newRow("inner failure, outer rolls back") << true << false << false << QStringList{};
        QTest::newRow("inner success, outer rolls back") << false << true << false << QStringList{};
    }
    void nestedTransactions()
    {
        QFETCH(bool, innerFails);
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, stored);
        TestHome home;
        Database db;
        db.open(databasePath());
        {
            Transaction outer(db);
            QVERIFY(outer.isActive());
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"甲"}));
            {
                Transaction inner(db);
                QVERIFY(inner.isActive());
                QCOMPARE(db.transactionDepth(), 2);
                QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"乙"}));
                if (innerFails) // a raw statement the table's types refuse
                    QVERIFY(!db.ExecuteSql("insert into 产品 (库存数) values (?)", {"x"}));
                // Without commit, the inner level's end undoes only what it did, leaving 甲 to the
                // outer level.
                if (innerCommits)
                    QVERIFY(inner.commit());
            }
            // The inner level's end brings the depth back to one.
            QCOMPARE(db.transactionDepth(), 1);
            if (outerCommits)
                QVERIFY(outer.commit());
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(brands(db), stored);
        // The connection takes the next action as usual.
        Transaction next(db);
        QVERIFY(next.isActive());
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"丙"}));
        QVERIFY(next.commit());
        QCOMPARE(brands(db), stored + QStringList{"丙"});
    }

    void innerRollbackTakesWhatItsInnerLevelsCommitted()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        {
            Transaction outer(db);
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"甲"}));
            {
                Transaction middle(db);
                QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"乙"}));
                // inner is declared after middle in the same scope, so it ends first, committing
                // before middle rolls back.
                Transaction inner(db);
                QCOMPARE(db.transactionDepth(), 3);
                QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"丙"}));
                // Committing an inner level only hands its change to middle; middle's rollback
                // then takes 丙 along with 乙.
                QVERIFY(inner.commit());
            } // middle rolled back
            QVERIFY(outer.commit());
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(brands(db), QStringList{"甲"});
    }

    // SQLite rolls a whole transaction back by itself on some failures (a full
    // disk, an I/O error).  The statements after it must not be stored alone.
    void nothingIsStoredAfterTheTransactionWasLost()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        {
            Transaction outer(db);
            QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"甲"}));
            {
                Transaction inner(db);
                // The raw ROLLBACK ends the whole SQLite transaction while both Transaction
                // objects are still open.
                QVERIFY(db.ExecuteSql("ROLLBACK")); // as SQLite does on such a failure
            }
            // The next statement is refused instead of being stored on its own outside any action.
            QVERIFY(!db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"乙"}));
            Transaction another(db);
            // No new level can start, and the outer commit fails, until the lost levels have
            // ended.
            QVERIFY(!another.isActive());
            QVERIFY(!outer.commit());
        }
        QVERIFY(!db.inTransaction());
        QCOMPARE(brands(db), QStringList{});
        // Once the outer level is gone, the connection stores statements again.
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"丙"}));
        QCOMPARE(brands(db), QStringList{"丙"});
    }

    void backupIsACheckedCopyPrunedToFive()
    {
        TestHome home;
        Database db;
        db.open(databasePath());
        db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"安利"});
        QDir().mkpath(backupDirectory());
        // Six empty files named as automatic backups for days 1 through 6 of one month.
        for (int d = 1; d <= 6; ++d) {
            QFile f(backupDirectory() + "/" + backupFileName(QDate(2011, 3, d)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A file whose name is not a dated backup name is never pruned.
        QFile other(backupDirectory() + "/手工备份.kemotari");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // Two backups on the same day give one file: seven dated names remain, and the five
        // newest, days 3 through 7, are kept.
        for (int i = 0; i < 2; ++i) {
            const BackupResult made = makeBackup(db, QDate(2011, 3, 7));
            QVERIFY2(made.ok(), qPrintable(made.reason()));
        }
        const QStringList set = backupSet();
        QCOMPARE(set.size(), 5);
        QCOMPARE(set.first(), backupFileName(QDate(2011, 3, 3)));
        QCOMPARE(set.last(), QString("自动备份2011年03月07日.kemotari"));
        QVERIFY(QFile::exists(backupDirectory() + "/手工备份.kemotari"));
        const QString copy = backupDirectory() + "/" + set.last();
        // The newest copy passes the good-file check and opens as an existing book with the stored
        // brand.
        QVERIFY(isGoodDatabaseFile(copy));
        Database restored;
        QCOMPARE(restored.open(copy), Database::OpenResult::Opened);
        QCOMPARE(restored.Query("select * from 品牌").text("品牌"), QString("安利"));
        // No file ending in .tmp is left in the backup folder.
        QVERIFY(QDir(backupDirectory()).entryList({"*.tmp"}, QDir::Files).isEmpty());
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
