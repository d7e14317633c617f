// The PostgreSQL engine of a shared book on a throw-away server (one for the
// whole program, see support/PgCluster.h): opening and why it fails, the
// schema, values there and back, statements written with "?", nested
// transactions, and the failure kinds.
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"
#include "support/PgCluster.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Declared as metatypes so both enums can serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(moquan::DbFailure)
Q_DECLARE_METATYPE(moquan::PgOpenFailure)

namespace {

// Name of the database that holds the test book. initTestCase creates it and gives it the schema.
const QString kBook = QStringLiteral("book");

// The names of a query's first column, lower-cased.
template <class Db>
QStringList firstColumn(Db &db, const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    // Columns are counted from 1, so textAt(1) is the first column. Lower-casing lets the server's
    // folded names compare with SQLite's.
    for (auto rs = db.Query(sql, params); !rs.IsEOF(); rs.MoveNext())
        out << rs.textAt(1).toLower();
    return out;
}

} // namespace

// One PgCluster serves every test. Each test opens its own PgConnection and deletes the rows it
// leaves in 备忘, so later tests start from the tables they expect.
class TestPgEngine : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;

    // Settings for the test book, as the cluster's superuser with an empty password unless told
    // otherwise.
    PgSettings book(const QString &user = QString::fromLatin1(PgCluster::kSuperuser),
                    const QString &password = QString()) const
    {
        return cluster_->settings(kBook, user, password);
    }

    qint64 count(PgConnection &db, const QString &sql, const QVariantList &params = {})
    {
        PgRecordset rs = db.Query(sql, params);
        // Gives -1 when the query failed or returned no row, so a broken query never passes for a
        // count of zero.
        return rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        // The empty database lets openFailures reach a database with no book in it. The kassa role
        // gives a login that needs a password.
        QVERIFY(cluster_->createDatabase(kBook));
        QVERIFY(cluster_->createDatabase(QStringLiteral("empty")));
        QVERIFY(cluster_->admin(QStringLiteral("CREATE ROLE kassa LOGIN PASSWORD 'richtig'")));
        PgConnection db;
        // connectTo is used because the book has no tables yet. open refuses such a database as
        // NotOurSchema, as openFailures shows.
        QCOMPARE(db.connectTo(book()).kind, PgOpenFailure::None);
        QVERIFY2(createSchema(db), qPrintable(db.lastError()));
    }

    // Drops the cluster after the last test.
    void cleanupTestCase() { cluster_.reset(); }

    // What "测试连接" says, from the server's refusal or libpq's.
    void openFailures_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("portOffset");
        QTest::addColumn<PgOpenFailure>("kind");
        QTest::addColumn<QString>("text");
        const QString su = QString::fromLatin1(PgCluster::kSuperuser);
        // The port plus one is a port where the cluster does not listen, so the connection is
        // refused before any login.
        QTest::newRow("no server on the port")
            << kBook << su << "" << 1 << PgOpenFailure::Refused
            << "连接不上服务器：地址或端口不对，或者服务器没有运行";
        QTest::newRow("wrong password")
            << kBook << "kassa"
            << "falsch" << 0 << PgOpenFailure::WrongPassword << "服务器拒绝登录：用户名或密码不对";
        // An empty password for a role that has one is refused the same way as a wrong one.
        QTest::newRow("no password")
            << kBook << "kassa"
            << "" << 0 << PgOpenFailure::WrongPassword << "服务器拒绝登录：用户名或密码不对";
        // An unknown user gets the same refusal and text as a wrong password.
        QTest::newRow("unknown user")
            << kBook << "niemand"
            << "richtig" << 0 << PgOpenFailure::WrongPassword << "服务器拒绝登录：用户名或密码不对";
        QTest::newRow("no such database")
            << "nirgends" << su << "" << 0 << PgOpenFailure::NoDatabase << "服务器上没有这个数据库";
        // The empty database exists and accepts the login but lacks the book's tables.
        QTest::newRow("database without the book")
            << "empty" << su << "" << 0 << PgOpenFailure::NotOurSchema
            << "这个数据库里没有本程序的账本（缺少数据表）";
        QTest::newRow("a user with a password") << kBook << "kassa"
                                                << "richtig" << 0 << PgOpenFailure::None << "";
    }
    void openFailures()
    {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, portOffset);
        QFETCH(PgOpenFailure, kind);
        QFETCH(QString, text);
        PgSettings s = cluster_->settings(database, user, password);
        // portOffset moves only the port. Everything else comes from the cluster's settings.
        s.port += portOffset;
        PgConnection db;
        const PgOpenResult r = db.open(s);
        // On a mismatch, the message shows both the text and libpq's detail.
        QVERIFY2(r.kind == kind, qPrintable(r.text() + QStringLiteral(" / ") + r.detail));
        QCOMPARE(r.text(), text);
        // The connection counts as open exactly when the result says ok.
        QCOMPARE(db.isOpen(), r.ok());
        // An unknown kind still says libpq's words.
        const PgOpenResult other{PgOpenFailure::Other, QStringLiteral("x y")};
        QCOMPARE(other.text(), QStringLiteral("连接失败（x y）"));
    }

    // The same tables, columns and indexes as a SQLite book, names folded to
    // lower case; 品牌 and 类别 carry the hidden rowid, and the one-row table
    // of the change stamp is added.
    void sameSchemaAsSqlite()
    {
        QTemporaryDir dir;
        Database lite;
        // A fresh file in a temporary directory, so open creates a new SQLite book with the
        // current schema.
        QCOMPARE(lite.open(dir.filePath(QStringLiteral("book.db"))), Database::OpenResult::Created);
        PgConnection pg;
        QVERIFY(pg.open(book()).ok());
        const SqlDialect &l = SqlDialect::sqlite();
        const SqlDialect &p = SqlDialect::postgres();

        QStringList liteTables = firstColumn(lite, QString::fromUtf8(l.tableNamesQuery));
        // sqlite_sequence is SQLite's own table of AUTOINCREMENT counters, not part of the book.
        liteTables.removeAll(QStringLiteral("sqlite_sequence"));
        QStringList pgTables = firstColumn(pg, QString::fromUtf8(p.tableNamesQuery));
        // The change stamp the desks' refresh reads, the server's only extra.
        QVERIFY(pgTables.removeAll(QString::fromUtf8(p.stampTable)) == 1);
        // Both lists are sorted because the two catalogues list tables in no agreed order.
        liteTables.sort();
        pgTables.sort();
        QCOMPARE(pgTables, liteTables);

        for (const QString &table : tableNames()) {
            // Column lists are compared unsorted, so the columns must stand in the same order on
            // both engines.
            QStringList pgColumns = firstColumn(pg, QString::fromUtf8(p.columnNamesQuery), {table});
            const QStringList liteColumns =
                firstColumn(lite, QString::fromUtf8(l.columnNamesQuery), {table});
            // For a table without an id column, the server's list ends with rowid. takeLast checks
            // that and removes it so the rest can match SQLite's list.
            if (!tableColumns(table).contains(QStringLiteral("id"), Qt::CaseInsensitive))
                QCOMPARE(pgColumns.takeLast(), QStringLiteral("rowid"));
            QCOMPARE(pgColumns, liteColumns);
        }

        QStringList liteIndexes = firstColumn(lite, QString::fromUtf8(l.indexNamesQuery));
        QStringList pgIndexes = firstColumn(pg, QString::fromUtf8(p.indexNamesQuery));
        // _pkey is PostgreSQL's default name for the index behind a primary key. SQLite's index
        // list has no such entry, so these are dropped.
        pgIndexes.removeIf([](const QString &n) { return n.endsWith(QLatin1String("_pkey")); });
        liteIndexes.sort();
        pgIndexes.sort();
        QCOMPARE(pgIndexes, liteIndexes);
        // An index whose name holds a dot is listed under that full name.
        QVERIFY(pgIndexes.contains(QStringLiteral("进货.日期合计")));
    }

    // Names written in either case reach the folded columns; texts compare
    // and match without regard to case unless asked for the exact text;
    // rows without a number keep the order they were added in.
    void namesAndCase()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        // returningId is appended so the insert hands back the new row's id for lastInsertId.
        QVERIFY(db.ExecuteSql(QStringLiteral("insert into 产品 (产品名称, 产品编号) values (?, ?)")
                                  + QString::fromUtf8(SqlDialect::postgres().returningId),
                              {QStringLiteral("Rose Cream 玫瑰"), QStringLiteral("AB-1")}));
        const qint64 id = db.lastInsertId();
        // The column is written as ID and the value in lower case. The row still matches, and its
        // text comes back as stored.
        PgRecordset rs =
            db.Query(QStringLiteral("select ID, 产品名称 from 产品 where 产品名称 = ?"),
                     {QStringLiteral("rose cream 玫瑰")});
        QVERIFY(rs.isValid() && !rs.IsEOF());
        QCOMPARE(rs.integer(QStringLiteral("ID")), id);
        QCOMPARE(rs.text(QStringLiteral("产品名称")), QStringLiteral("Rose Cream 玫瑰"));
        // A lower-case LIKE pattern matches the stored upper-case number.
        QCOMPARE(count(db, QStringLiteral("select count(*) from 产品 where 产品编号 like ?"),
                       {QStringLiteral("ab-%")}),
                 1);
        // exactText wraps the column so that the comparison respects case.
        const QString exact =
            QStringLiteral("select count(*) from 产品 where %1 = ?")
                .arg(SqlDialect::postgres().exactText(QStringLiteral("产品名称")));
        QCOMPARE(count(db, exact, {QStringLiteral("rose cream 玫瑰")}), 0);
        QCOMPARE(count(db, exact, {QStringLiteral("Rose Cream 玫瑰")}), 1);

        // Rows of 品牌 go in in this order and must come back in it through rowid. The a in the
        // expected list is the A lower-cased by firstColumn.
        for (const char *brand : {"甲", "b", "A"})
            QVERIFY(db.ExecuteSql(QStringLiteral("insert into 品牌 (品牌) values (?)"),
                                  {QString::fromUtf8(brand)}));
        QCOMPARE(firstColumn(db, QStringLiteral("select 品牌 from 品牌 order by rowid")),
                 (QStringList{"甲", "b", "a"}));
        QVERIFY(db.ExecuteSql(QStringLiteral("delete from 品牌")));
        // changes reports the rows the last statement touched: all three brands.
        QCOMPARE(db.changes(), 3);
    }

    // Each kind of value there and back: typed reads as SQLite's Recordset
    // gives them, NULL as NULL, bytes as they were.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        // 9007199254740993 is 2^53 + 1, which no double can hold, so any trip through a double
        // would change it.
        QTest::newRow("bigint past a double's precision")
            << "库存数" << QVariant(qint64(9007199254740993));
        QTest::newRow("negative") << "警戒库存" << QVariant(qint64(-5));
        QTest::newRow("real") << "产品定价" << QVariant(0.1);
        // A real far past any amount must still come back as the same double.
        QTest::newRow("huge real") << "产品定价" << QVariant(1.5e300);
        QTest::newRow("Chinese text")
            << "产品介绍" << QVariant(QStringLiteral("玫瑰润肤霜 “特价” ¥12"));
        QTest::newRow("quotes and question marks")
            << "产品介绍" << QVariant(QStringLiteral("it's ? and \"?\" -- ?"));
        // The explicit length of 9 keeps the leading zero byte, where a constructor reading a C
        // string would stop. 0xff and the backslash are bytes that are not text.
        QTest::newRow("bytes") << "产品图片" << QVariant(QByteArray("\0\x01\xff\\x PNG", 9));
        // An empty but non-null byte array must come back non-null, not as NULL.
        QTest::newRow("no bytes") << "产品图片" << QVariant(QByteArray(""));
        QTest::newRow("null") << "产品介绍" << QVariant();
    }
    void roundTrip()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        // returningId again supplies lastInsertId for the select that follows.
        QVERIFY2(db.ExecuteSql(QStringLiteral("insert into 产品 (%1) values (?)").arg(column)
                                   + QString::fromUtf8(SqlDialect::postgres().returningId),
                               {value}),
                 qPrintable(db.lastError()));
        PgRecordset rs = db.Query(QStringLiteral("select %1 from 产品 where id = ?").arg(column),
                                  {db.lastInsertId()});
        QVERIFY(rs.isValid() && !rs.IsEOF());
        // The column name comes back as written in the query, and columnIndex finds it at 1.
        QCOMPARE(rs.columnName(1), column);
        QCOMPARE(rs.columnIndex(column), 1);
        if (!value.isValid()) {
            QVERIFY(rs.isNullAt(1));
            // A NULL reads as an empty QString variant, not as an invalid QVariant.
            QCOMPARE(rs.ReadColByIndex(1), QVariant(QString()));
            return;
        }
        QVERIFY(!rs.isNullAt(1));
        QCOMPARE(rs.ReadColByIndex(1), value);
        // The type is compared too, because QVariant equality can hold between different numeric
        // types.
        QCOMPARE(rs.ReadColByIndex(1).typeId(), value.typeId());
        switch (value.typeId()) {
        case QMetaType::LongLong:
            QCOMPARE(rs.integerAt(1), value.toLongLong());
            // An integer column also reads as its decimal text.
            QCOMPARE(rs.textAt(1), value.toString());
            break;
        case QMetaType::Double:
            QCOMPARE(rs.numberAt(1), value.toDouble());
            break;
        case QMetaType::QByteArray:
            QCOMPARE(rs.bytes(column), value.toByteArray());
            // The result is non-null even for the empty byte array.
            QVERIFY(!rs.bytesAt(1).isNull());
            break;
        default:
            QCOMPARE(rs.textAt(1), value.toString());
        }
        rs.MoveNext();
        QVERIFY(rs.IsEOF());
        // Past the last row there is no current row, and reading a column gives an empty QString
        // variant.
        QCOMPARE(rs.ReadColByIndex(1), QVariant(QString())); // no current row
    }

    // "?" becomes "$n" outside quoted texts, quoted names and comments;
    // SQLite's "?N" names the N-th value.
    void placeholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        // Plain ? marks are numbered from $1, left to right.
        QTest::newRow("plain") << "select ?, ? from t where a=?"
                               << "select $1, $2 from t where a=$3";
        // ?N keeps its number, so one value can be used twice.
        QTest::newRow("numbered") << "a like ?1 or b like ?1 and c = ?2"
                                  << "a like $1 or b like $1 and c = $2";
        // A plain ? after ?2 takes the next number past the largest so far, $3, as SQLite numbers
        // it.
        QTest::newRow("plain after numbered") << "?2, ?"
                                              << "$2, $3";
        // '' inside a quoted text is an escaped quote, so the ? after it is still inside the text.
        QTest::newRow("quoted text") << "select '?', ?, 'it''s ?'"
                                     << "select '?', $1, 'it''s ?'";
        // Doubled double quotes escape inside a quoted name in the same way.
        QTest::newRow("quoted name") << "select \"a?\"\"?\" from t where x=?"
                                     << "select \"a?\"\"?\" from t where x=$1";
        QTest::newRow("comments") << "select ? -- why?\n, ? /* ? */, ?"
                                  << "select $1 -- why?\n, $2 /* ? */, $3";
        // An unclosed quote leaves the rest of the statement unchanged.
        QTest::newRow("unclosed quote") << "select ?, 'a?"
                                        << "select $1, 'a?";
    }
    void placeholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        // pgStatementText returns UTF-8 bytes, hence the fromUtf8.
        QCOMPARE(QString::fromUtf8(pgStatementText(sql)), server);
    }
    void placeholdersOnTheServer()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        // One value serves both ? and ?1, since both become $1. The quoted ? texts come back as
        // written.
        PgRecordset rs =
            db.Query(QStringLiteral("select '?' as a, ? as b, 'it''s ?' as c, ?1 as d"),
                     {QStringLiteral("值")});
        QVERIFY2(rs.isValid() && !rs.IsEOF(), qPrintable(db.lastError()));
        // The alias a is folded to lower case, yet looking it up as A still finds it.
        QCOMPARE(rs.text(QStringLiteral("A")), QStringLiteral("?"));
        QCOMPARE(rs.text(QStringLiteral("b")), QStringLiteral("值"));
        QCOMPARE(rs.text(QStringLiteral("c")), QStringLiteral("it's ?"));
        QCOMPARE(rs.text(QStringLiteral("d")), QStringLiteral("值"));
    }

    // An inner level rolled back, or one whose statement failed, undoes its
    // own work only; the outer level commits the rest.
    void innerLevelsUndoOnlyTheirWork()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        const QString insert = QStringLiteral("insert into 备忘 (主题) values (?)");
        // One character over kTextLength, which makes the insert fail as TooLong.
        const QString tooLong(kTextLength + 1, QChar(u'长'));

        QVERIFY(db.begin());
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("外层")}));
        // A second begin opens an inner level inside the outer action.
        QVERIFY(db.begin());
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("回滚的内层")}));
        // This undoes only the inner insert. The outer one stays.
        db.rollback();
        QVERIFY(db.begin());
        QVERIFY(!db.ExecuteSql(insert, {tooLong}));
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        // Nothing more runs on the failed level, and the reason stays.
        QVERIFY(!db.ExecuteSql(insert, {QStringLiteral("失败之后")}));
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        db.rollback();
        QVERIFY(db.begin());
        QVERIFY(!db.ExecuteSql(insert, {tooLong}));
        QVERIFY(!db.commit()); // an inner commit of a failed level undoes it
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        // The failed inner level is gone, and the outer level is still open.
        QCOMPARE(db.transactionDepth(), 1);
        QVERIFY(db.begin());
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("提交的内层")}));
        QVERIFY(db.commit());
        // The outer commit stores the outer row together with the committed inner one.
        QVERIFY2(db.commit(), qPrintable(db.lastError()));
        QCOMPARE(db.transactionDepth(), 0);

        QCOMPARE(firstColumn(db, QStringLiteral("select 主题 from 备忘 order by id")),
                 (QStringList{"外层", "提交的内层"}));
        // Emptied again because failedOuterLevelStoresNothing counts the rows of 备忘 and expects
        // none.
        QVERIFY(db.ExecuteSql(QStringLiteral("delete from 备忘")));
    }

    // A statement of the outermost level that failed loses the whole action:
    // nothing of it is stored, and the next action works.
    void failedOuterLevelStoresNothing()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        const QString insert = QStringLiteral("insert into 备忘 (主题) values (?)");
        QVERIFY(db.begin());
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("丢失")}));
        // A failure at the outermost level spoils the whole action. The statement after it fails
        // too, and the reason stays TooLong.
        QVERIFY(!db.ExecuteSql(insert, {QString(kTextLength + 1, QChar(u'长'))}));
        QVERIFY(!db.ExecuteSql(insert, {QStringLiteral("也丢失")}));
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        // commit fails and ends the action, and the first insert is rolled back with it.
        QVERIFY(!db.commit());
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        QVERIFY(!db.inTransaction());
        QCOMPARE(count(db, QStringLiteral("select count(*) from 备忘")), 0);
        // With no action open, the next statement runs on its own and succeeds.
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("下一个")}));
        QVERIFY(db.ExecuteSql(QStringLiteral("delete from 备忘")));
    }

    // The server's refusals as the failure kinds the windows already tell.
    void failureKinds_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<DbFailure>("kind");
        QTest::addColumn<QString>("text");
        const QVariant tooLong = QString(kTextLength + 1, QChar(u'长'));
        QTest::newRow("too long") << ""
                                  << "insert into 品牌 (品牌) values (?)" << tooLong
                                  << DbFailure::TooLong << "“品牌”太长（最多 50 个字）";
        // The message names the column, whether the name is in Chinese or in Latin letters.
        QTest::newRow("too long, Latin name") << ""
                                              << "insert into 顾客 (QQ) values (?)" << tooLong
                                              << DbFailure::TooLong << "“QQ”太长（最多 50 个字）";
        QTest::newRow("not a number")
            << ""
            << "insert into 产品 (库存数) values (?)" << QVariant(QStringLiteral("很多"))
            << DbFailure::NotANumber << "有一项必须是数字";
        // on conflict do nothing lets the setup succeed even when id 424242 is already taken. The
        // test insert then collides with it.
        QTest::newRow("taken number")
            << "insert into 课程 (id, 主题) values (424242, '占用') on conflict do nothing"
            << "insert into 课程 (id, 主题) values (?, '重复')" << QVariant(424242)
            << DbFailure::Constraint << "内容不符合数据表的要求";
        // A missing table is no known kind, so it is Other, and only the opening of its text is
        // checked.
        QTest::newRow("unknown table")
            << ""
            << "select * from 没有这个表 where id = ?" << QVariant(1) << DbFailure::Other << "";
    }
    void failureKinds()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(QVariant, value);
        QFETCH(DbFailure, kind);
        QFETCH(QString, text);
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        if (!setup.isEmpty())
            QVERIFY(db.ExecuteSql(setup));
        QVERIFY(!db.ExecuteSql(sql, {value}));
        QCOMPARE(db.lastFailure(), kind);
        QVERIFY(!db.lastError().isEmpty());
        if (kind == DbFailure::Other) // the server's words in brackets
            QVERIFY2(db.failureText().startsWith(QStringLiteral("数据库出错（")),
                     qPrintable(db.failureText()));
        else
            QCOMPARE(db.failureText(), text);
        // The same statement run as a query also gives an invalid recordset.
        QVERIFY(!db.Query(sql, {value}).isValid());
        // The failed statement was outside any action, so the next statement runs normally.
        QVERIFY(
            db.ExecuteSql(QStringLiteral("select 1"))); // a failure outside an action ends with it
    }

    // Two desks that lock the same rows in opposite order: the server ends
    // one action, which fails as Conflict (to be run again); the other goes on.
    void deadlockIsAConflict()
    {
        PgConnection a;
        QVERIFY(a.open(book()).ok());
        // Both rows start with a stock of 0, so one action moving each row once leaves a sum of 2.
        QVERIFY(a.ExecuteSql(
            QStringLiteral("insert into 产品 (产品名称, 库存数) values ('锁一', 0), ('锁二', 0)")));
        const QString move =
            QStringLiteral("update 产品 set 库存数 = 库存数 + 1 where 产品名称 = ?");
        QVERIFY(a.begin());
        // Desk a now holds the row lock on 锁一 until its action ends.
        QVERIFY(a.ExecuteSql(move, {QStringLiteral("锁一")}));

        DbFailure otherFailure = DbFailure::None;
        bool otherCommitted = false;
        // The second desk runs on its own thread with its own connection. It locks 锁二 first and
        // then waits for 锁一, and it reports through the captured variables, which are read only
        // after wait returns.
        std::unique_ptr<QThread> other(QThread::create([&] {
            PgConnection b;
            if (!b.open(book()).ok() || !b.begin())
                return;
            if (b.ExecuteSql(move, {QStringLiteral("锁二")})
                && b.ExecuteSql(move, {QStringLiteral("锁一")})) {
                otherCommitted = b.commit();
                return;
            }
            otherFailure = b.lastFailure();
            b.rollback();
        }));
        // Started only after a holds 锁一. The poll that follows waits up to ten seconds until
        // exactly one lock is ungranted, which is b's wait on 锁一.
        other->start();
        // Let the other desk hold 锁二 and wait for 锁一.
        QTRY_COMPARE_WITH_TIMEOUT(
            count(a, QStringLiteral("select count(*) from pg_locks where not granted")), 1, 10000);
        // Desk a now asks for 锁二, which b holds while waiting for 锁一. This closes the deadlock,
        // and the server breaks it by failing one of the two actions.
        const bool moved = a.ExecuteSql(move, {QStringLiteral("锁二")});
        const DbFailure ours = a.lastFailure();
        if (moved)
            QVERIFY(a.commit());
        else
            a.rollback();
        // Waits up to twenty seconds for desk b to finish before its results are read.
        QVERIFY(other->wait(20000));

        QVERIFY2(moved != otherCommitted, "exactly one desk's action goes through");
        // Whichever desk lost reports Conflict.
        QCOMPARE(moved ? otherFailure : ours, DbFailure::Conflict);
        QCOMPARE(failureText(DbFailure::Conflict),
                 QStringLiteral("另一台电脑同时在修改同样的数据，请再试一次"));
        // The action that went through moved both rows once.
        QCOMPARE(count(a,
                       QStringLiteral(
                           "select sum(库存数) from 产品 where 产品名称 in ('锁一', '锁二')")),
                 2);
    }

    // A connection the server cut: the action in flight fails as Unreachable
    // and is wholly absent; the next action connects again.
    void lostConnection()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        const QString insert = QStringLiteral("insert into 备忘 (主题) values (?)");
        QVERIFY(db.begin());
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("半途")}));
        // Ends the server process behind this connection in the middle of the action.
        QVERIFY(cluster_->admin(
            QStringLiteral("select pg_terminate_backend(%1)").arg(db.backendPid())));
        // The next statement finds the connection gone.
        QVERIFY(!db.ExecuteSql(insert, {QStringLiteral("断开之后")}));
        QCOMPARE(db.lastFailure(), DbFailure::Unreachable);
        QCOMPARE(db.failureText(), QStringLiteral("连接不上账本所在的服务器，请检查网络和服务器"));
        // Further statements and the commit of the same action still fail, so none of the action
        // is stored.
        QVERIFY(!db.ExecuteSql(insert, {QStringLiteral("同一个操作")}));
        QVERIFY(!db.commit());
        QCOMPARE(db.lastFailure(), DbFailure::Unreachable);

        // A statement after the failed action connects again and succeeds.
        QVERIFY2(db.ExecuteSql(insert, {QStringLiteral("下一个操作")}), qPrintable(db.lastError()));
        // Only the new action's row is there. 半途 was lost with the cut connection.
        QCOMPARE(firstColumn(db, QStringLiteral("select 主题 from 备忘")),
                 QStringList{"下一个操作"});
        QVERIFY(db.ExecuteSql(QStringLiteral("delete from 备忘")));
    }

    // The new row's number through RETURNING, and the rows a statement changed.
    void lastInsertIdAndChanges()
    {
        PgConnection db;
        QVERIFY(db.open(book()).ok());
        const QString insert = QStringLiteral("insert into 销售 (购买产品, 数量) values (?, ?)")
            + QString::fromUtf8(SqlDialect::postgres().returningId);
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("面霜"), 2}));
        const qint64 first = db.lastInsertId();
        // The first id depends on rows added earlier, so only its sign and the step after it are
        // checked.
        QVERIFY(first > 0);
        QVERIFY(db.ExecuteSql(insert, {QStringLiteral("面霜"), 3}));
        // The next insert gets the id one higher.
        QCOMPARE(db.lastInsertId(), first + 1);
        QCOMPARE(count(db, QStringLiteral("select max(ID) from 销售")), first + 1);
        QVERIFY(db.ExecuteSql(QStringLiteral("update 销售 set 数量 = 数量 + ? where 购买产品 = ?"),
                              {1, QStringLiteral("面霜")}));
        // Both 面霜 rows are updated.
        QCOMPARE(db.changes(), 2);
        // sum() of bigint is numeric on the server: still read as a whole number.
        PgRecordset rs = db.Query(QStringLiteral("select sum(数量) from 销售"));
        // The quantities 2 and 3, each raised by 1, sum to 7.
        QCOMPARE(rs.ReadColByIndex(1), QVariant(qint64(7)));
    }
};

QTEST_GUILESS_MAIN(TestPgEngine)
#include "tst_pgengine.moc"
