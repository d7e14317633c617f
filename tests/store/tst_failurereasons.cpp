#include "StoreFiles.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/SqliteErrorText.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::DbFailure)

class TestFailureReasons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // SQLite's failures in Chinese, its English words only in parentheses
    // after the sentence; an extended code speaks as its primary one.
    void sqliteCodesInChinese_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("NOTADB") << SQLITE_NOTADB << "数据文件已损坏，不是数据库文件";
        QTest::newRow("CORRUPT") << SQLITE_CORRUPT << "数据文件已损坏";
        QTest::newRow("FULL") << SQLITE_FULL << "磁盘空间不足";
        QTest::newRow("BUSY") << SQLITE_BUSY << "数据库正被其他程序占用，请稍后再试";
        QTest::newRow("LOCKED") << SQLITE_LOCKED << "数据库正被其他程序占用，请稍后再试";
        QTest::newRow("READONLY") << SQLITE_READONLY << "文件或所在的文件夹是只读的";
        QTest::newRow("IOERR") << SQLITE_IOERR << "读写文件时出错";
        QTest::newRow("IOERR_FSYNC") << SQLITE_IOERR_FSYNC << "读写文件时出错";
        QTest::newRow("CANTOPEN") << SQLITE_CANTOPEN << "无法打开或建立文件";
        QTest::newRow("PERM") << SQLITE_PERM << "没有权限访问文件";
        QTest::newRow("unknown") << 200 << "数据库出错";
    }
    void sqliteCodesInChinese()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(sqliteErrorText(code), text);
        const QString english = QString::fromUtf8(sqlite3_errstr(code));
        QCOMPARE(sqliteErrorText(code, {}), text + "（" + english + "）");
        // Known only by the words a connection left: the same sentence.
        if (code != 200)
            QCOMPARE(sqliteMessageText(english), text + "（" + english + "）");
    }
    void sqliteMessagesInChinese()
    {
        QCOMPARE(sqliteMessageText("no such table: 产品x"),
                 QString("数据库出错（no such table: 产品x）"));
        QCOMPARE(sqliteMessageText("weird failure"), QString("数据库出错（weird failure）"));
        QCOMPARE(sqliteMessageText("磁盘空间不足"), QString("磁盘空间不足"));
        QCOMPARE(sqliteMessageText(""), QString("数据库出错"));
    }

    // What a window shows on the line under "添加失败".
    void reasons_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<DbFailure>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("text too long")
            << "too long" << DbFailure::TooLong << "“品牌”太长（最多 50 个字）";
        QTest::newRow("text in a number column")
            << "not a number" << DbFailure::NotANumber << "“库存数”必须是数字";
        QTest::newRow("disk full") << "disk full" << DbFailure::DiskFull << "磁盘空间不足";
        // SQLite says "full" for a table whose numbering has run out too.
        QTest::newRow("numbering used up")
            << "numbers" << DbFailure::NumbersUsedUp
            << "“产品”表的编号已经用尽，无法再增加记录（不是磁盘空间不足）；"
               "请在“数据管理”中还原一个正常的备份";
        QTest::newRow("read-only file")
            << "read-only file" << DbFailure::ReadOnly << "数据文件或数据目录是只读的";
        QTest::newRow("read-only folder")
            << "read-only folder" << DbFailure::ReadOnly << "数据文件或数据目录是只读的";
        QTest::newRow("closed") << "closed" << DbFailure::NotOpen << "数据库没有打开";
    }
    void reasons()
    {
        QFETCH(QString, cause);
        QFETCH(DbFailure, failure);
        QFETCH(QString, text);
        TestHome home;
        const QString path = databasePath();
        {
            Database setup;
            QCOMPARE(setup.open(path), Database::OpenResult::Created);
            QVERIFY(addProducts(setup, 5));
        }
        std::unique_ptr<Unwritable> readOnly;
        if (cause == "read-only file") {
            readOnly = std::make_unique<Unwritable>(path);
            if (!readOnly->ok())
                QSKIP("this file system cannot make a file read-only for this user");
        }
        Database db;
        QCOMPARE(db.open(path), Database::OpenResult::Opened);
        QString name = "新品牌";
        QVariant stock = 1;
        QString introduction(10, QChar(u'x'));
        if (cause == "too long")
            name = QString(51, QChar(u'长'));
        if (cause == "not a number")
            stock = "abc";
        if (cause == "disk full") {
            // The page limit gives SQLite's own "database or disk is full".
            const qint64 pages = db.Query("PRAGMA page_count").ReadColByIndex(1).toLongLong();
            QVERIFY(db.ExecuteSql(QStringLiteral("PRAGMA max_page_count=%1").arg(pages)));
            introduction = QString(20 * 4096, QChar(u'x'));
        }
        if (cause == "numbers")
            QVERIFY(db.ExecuteSql("update sqlite_sequence set seq = 9223372036854775807 "
                                  "where name = '产品'"));
        if (cause == "read-only folder") {
            readOnly = std::make_unique<Unwritable>(home.path());
            if (!readOnly->ok())
                QSKIP("this file system cannot make a folder read-only for this user");
        }
        if (cause == "closed")
            db.close();
        {
            // As a store function does it: the failure is read after the
            // transaction has rolled back.  A raw statement, as the row is
            // meant to be refused with each cause's own failure.
            Transaction tx(db);
            QVERIFY(
                !db.ExecuteSql("insert into 品牌 (品牌) values (?)", {name})
                || !db.ExecuteSql("insert into 产品 (产品介绍, 产品名称, 库存数) values (?, ?, ?)",
                                  {introduction, name, stock}));
        }
        QCOMPARE(db.lastFailure(), failure);
        QCOMPARE(db.failureText(), text);
        QVERIFY(!db.inTransaction());
        readOnly.reset();
        Database check;
        QCOMPARE(check.open(path), Database::OpenResult::Opened);
        QVERIFY(check.Query("select * from 品牌").IsEOF());
        QCOMPARE(check.Query("select count(*) from 产品").ReadColByIndex(1).toLongLong(), 5);
    }

    // Another program holding the database (the sqlite3 shell's BEGIN
    // EXCLUSIVE) makes a write and a list fail as busy within the timeout,
    // and a list that could not be read is not an empty list.
    void busyDatabase()
    {
        TestHome home;
        Database db;
        QCOMPARE(db.open(databasePath()), Database::OpenResult::Created);
        QVERIFY(db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"安利"}));
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
        QVERIFY(exec(other, "BEGIN EXCLUSIVE"));

        const QString busy = QStringLiteral("数据库正被其他程序占用，请稍后再试");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!db.ExecuteSql("insert into 品牌 (品牌) values (?)", {"雅芳"}));
        const qint64 waited = clock.elapsed();
        QCOMPARE(db.lastFailure(), DbFailure::Busy);
        QCOMPARE(db.failureText(), busy);
        QVERIFY2(waited >= kBusyTimeoutMs - 200
                     && waited < kBusyTimeoutMs + 1500,
                 qPrintable(QString::number(waited)));
        // The later statements of the same action have spent their wait: a
        // window opened under the lock answers after one wait, not one per
        // statement.
        clock.restart();
        {
            Transaction tx(db);
            QVERIFY(!tx.isActive());
            QCOMPARE(db.lastFailure(), DbFailure::Busy);
        }
        Recordset rs = db.Query("select * from 品牌");
        QVERIFY(!rs.isValid());
        QVERIFY(rs.IsEOF());
        QCOMPARE(db.lastFailure(), DbFailure::Busy);
        QCOMPARE(db.failureText(), busy);
        for (int i = 0; i < 5; ++i)
            QVERIFY(!db.Query("select count(*) from 品牌").isValid());
        QVERIFY2(clock.elapsed() < kBusyTimeoutMs / 2,
                 qPrintable(QString::number(clock.elapsed())));
        // The next user action (the event loop ran between) waits again.
        QCoreApplication::processEvents();
        clock.restart();
        QVERIFY(!db.Query("select count(*) from 品牌").isValid());
        QVERIFY2(clock.elapsed() >= kBusyTimeoutMs - 200,
                 qPrintable(QString::number(clock.elapsed())));

        QVERIFY(exec(other, "COMMIT"));
        sqlite3_close(other);
        rs = db.Query("select * from 品牌");
        QVERIFY(rs.isValid());
        QCOMPARE(rs.text("品牌"), QString("安利"));
        QCOMPARE(db.lastFailure(), DbFailure::None);
        Recordset none = db.Query("select * from 品牌 where 品牌=?", {"无"});
        QVERIFY(none.isValid());
        QVERIFY(none.IsEOF());
    }

    // A damaged page found part-way through a list ends the walk with an
    // invalid recordset, so the rows read so far are not taken for the list.
    void damagedPageStopsTheWalk()
    {
        TestHome home;
        const QString path = databasePath();
        QVERIFY(makeDatabaseWithData(home.file("good.db"), 300));
        QByteArray bytes = fileBytes(home.file("good.db"));
        bytes.replace(bytes.size() * 2 / 3 / 4096 * 4096, 4096, QByteArray(4096, '\x55'));
        QVERIFY(writeFile(path, bytes));
        Database db;
        QCOMPARE(db.open(path), Database::OpenResult::Opened);
        Recordset rs = db.Query("select 产品名称, 产品介绍 from 产品 order by ID");
        QVERIFY(rs.isValid());
        int rows = 0;
        for (; !rs.IsEOF(); rs.MoveNext())
            ++rows;
        QVERIFY(rows > 0 && rows < 300);
        QVERIFY(!rs.isValid());
        QCOMPARE(rs.failure(), DbFailure::Damaged);
        QCOMPARE(rs.failureText(), QString("数据文件已损坏，请在“数据管理”中还原备份"));
    }
};

QTEST_GUILESS_MAIN(TestFailureReasons)
#include "tst_failurereasons.moc"
