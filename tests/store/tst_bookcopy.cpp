// Moving a whole book between a desk's file and a shared book on a
// throw-away server (support/PgCluster.h): up and down again with every
// value as it was, the refusal of a book that holds rows, cancels and
// failures that leave everything as it was (and no transaction open on
// any connection), a restore into the shared book that holds it alone and
// never gives a number out twice, and the server set up as the README says,
// with a desk role of only the rights it needs.
#include "StoreFiles.h"
#include "store/BookCopy.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"
#include "store/PgConnection.h"
#include "store/Result.h"
#include "store/Schema.h"
#include "store/SharedBook.h"
#include "store/SqlDialect.h"
#include "support/PgCluster.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

Q_DECLARE_METATYPE(moquan::BookCopyFailure)
Q_DECLARE_METATYPE(moquan::BookCopyStep)

namespace {

// Every row of every table as text that tells the stored type apart (an
// integer 1, a real 1 and a text "1" differ, a NULL is not an empty text),
// in the order of entry: equal on both engines when the rows are the same.
QStringList dump(Database &db)
{
    QStringList out;
    const SqlDialect &d = db.dialect();
    for (const QString &table : tableNames()) {
        QStringList columns;
        for (const QString &c : tableColumns(table))
            columns << d.name(c);
        const QString number = numberColumn(table);
        Recordset rs =
            db.Query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                         .arg(columns.join(QLatin1Char(',')), d.name(table),
                              number.isEmpty() ? QStringLiteral("rowid") : d.name(number)));
        if (!rs.isValid())
            return {QStringLiteral("cannot read ") + table + QStringLiteral(": ") + db.lastError()};
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList row{table};
            for (int c = 1; c <= columns.size(); ++c) {
                const QVariant v = rs.ReadColByIndex(c);
                if (rs.isNullAt(c))
                    row << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::LongLong)
                    row << QStringLiteral("i") + QString::number(v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    row << QStringLiteral("r") + QString::number(v.toDouble(), 'g', 17);
                else if (v.typeId() == QMetaType::QByteArray)
                    row << QStringLiteral("b") + QString::fromLatin1(v.toByteArray().toHex());
                else
                    row << QStringLiteral("t") + v.toString();
            }
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

qint64 scalar(Database &db, const QString &sql)
{
    Recordset rs = db.Query(sql);
    return rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : -1;
}

// A desk's sale as one action; its number, or 0 when it was refused (the
// failure then in db.lastFailure()).
qint64 sell(Database &db)
{
    Transaction tx(db);
    if (!tx.isActive())
        return 0;
    Recordset rs = db.Query(
        QStringLiteral("INSERT INTO 销售 (购买产品, 数量) VALUES ('卖出', 1)") + db.dialect().returningId);
    const qint64 id = rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : 0;
    rs.CloseRecordset();
    return id != 0 && tx.commit() ? id : 0;
}

// The restores a desk's book has counted.
qint64 restoresSeen(Database &db)
{
    const Result<ChangeStamp> s = db.changeStamp();
    return s ? s->restores : -1;
}

// A picture's bytes, with every byte value in it.
QByteArray picture()
{
    QByteArray b;
    for (int i = 0; i < 600; ++i)
        b.append(char(i % 256));
    return b;
}

} // namespace

class TestBookCopy : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    QTemporaryDir dir_;
    QString source_; // a desk's file book with a row of every kind
    QString small_;  // another one with a few rows, for the restores
    int databases_ = 0;

    // A new empty database on the server, and where it is.
    PgSettings freshDatabase()
    {
        const QString name = QStringLiteral("book%1").arg(++databases_);
        if (!cluster_->createDatabase(name))
            return {};
        return cluster_->settings(name);
    }

    // The shared book at `at` uploaded from `file`.
    bool uploaded(const QString &file, const PgSettings &at)
    {
        Database from;
        if (from.open(file) != Database::OpenResult::Opened)
            return false;
        const BookCopyResult r = uploadBook(from, at);
        if (!r.ok())
            qWarning("%s", qPrintable(r.reason()));
        return r.ok();
    }

    static QStringList fileDump(const QString &file)
    {
        Database db;
        if (!db.openForReading(file, Database::Reading::Frozen))
            return {QStringLiteral("cannot open")};
        return dump(db);
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);

        source_ = dir_.filePath(QStringLiteral("source.kemotari"));
        Database db;
        QCOMPARE(db.open(source_), Database::OpenResult::Created);
        Transaction tx(db);
        const auto exec = [&db](const QString &sql, const QVariantList &params = {}) {
            return db.ExecuteSql(sql, params)
                || (qWarning("%s", qPrintable(db.lastError())), false);
        };
        // Brands and categories out of any sorted order; numbers with gaps.
        for (const char *brand : {"Zeta", "安利", "alpha", "雅诗兰黛"})
            QVERIFY(
                exec(QStringLiteral("INSERT INTO 品牌 VALUES (?)"), {QString::fromUtf8(brand)}));
        QVERIFY(exec(QStringLiteral("INSERT INTO 类别 VALUES ('面霜', '0.85', 'Zeta'), "
                                    "('Lotion', NULL, '安利'), ('口红', '', 'alpha')")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO 产品 (ID, 产品名称, 产品编号, 产品定价, 库存数, "
                                "类别, 产品介绍, 产品图片, 快速取编号) VALUES "
                                "(3, 'MiXed 墨泉 Case', 'A-1', 0.1, -4, '面霜', NULL, ?, 'mq'), "
                                "(9, '第二件', NULL, 1e15, 0, 'Lotion', '', NULL, NULL)"),
                 {picture()}));
        QVERIFY(exec(
            QStringLiteral(
                "INSERT INTO 顾客 (id, 姓名, QQ, 备注, 相片) VALUES "
                "(5, '张三', '12345', 'it''s \"quoted\" 100%_ C:\\path' || char(9) || 'x\r', ?)"),
            {QByteArray("")}));
        QVERIFY(exec(QStringLiteral("INSERT INTO 进货 (id, 产品名称, 进货日期, 产品定价, 本次进货, "
                                    "进货合计) VALUES (2, 'MiXed 墨泉 Case', '2011-03-05', "
                                    "-2.5, 7, 123456789.1234)")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO 备忘 (id, 主题, 内容) VALUES (4, '备忘', 'a\nb')")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO 课程 (id, 主题, 文件路径) VALUES (8, 'Kurs', NULL)")));
        // More sales than one batch, so the copy pages and can be cancelled
        // half-way; the numbers start past a gap.
        QVERIFY(exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1203) "
            "INSERT INTO 销售 (ID, 购买顾客, 购买产品, 购买日期, 产品定价, 数量, 总金额, 流水号) "
            "SELECT i + 10, '张三', 'MiXed 墨泉 Case', '2011-03-05', i * 0.1, i, i / 3.0, "
            "CASE WHEN i % 2 = 0 THEN i END FROM n")));
        QVERIFY(tx.commit());
        db.close();

        small_ = dir_.filePath(QStringLiteral("small.kemotari"));
        QCOMPARE(db.open(small_), Database::OpenResult::Created);
        QVERIFY(exec(QStringLiteral("INSERT INTO 品牌 VALUES ('只有一个')")));
        QVERIFY(
            exec(QStringLiteral("INSERT INTO 销售 (ID, 购买产品, 数量) VALUES (40, '别的', 2)")));
    }

    void cleanupTestCase() { cluster_.reset(); }

    // Up to the server and down into a new file: every row as it was.  The
    // numbering goes on past the copied numbers, and 品牌 keeps its order.
    void roundTrip()
    {
        const PgSettings at = freshDatabase();
        QStringList progress;
        Database from;
        QCOMPARE(from.open(source_), Database::OpenResult::Opened);
        const BookCopyResult up = uploadBook(from, at, [&](qint64 done, qint64 total) {
            progress << QStringLiteral("%1/%2").arg(done).arg(total);
            return true;
        });
        QVERIFY2(up.ok(), qPrintable(up.reason()));
        const QStringList original = dump(from);
        QCOMPARE(up.rows, qint64(original.size()));
        QCOMPARE(progress.last(), QStringLiteral("%1/%1").arg(original.size()));
        QVERIFY(progress.size() > 3);

        Database shared;
        QVERIFY(shared.openShared(at).ok());
        QCOMPARE(dump(shared), original);

        const QString saved = dir_.filePath(QStringLiteral("saved.kemotari"));
        const BookCopyResult down = saveSharedBook(shared, saved);
        QVERIFY2(down.ok(), qPrintable(down.reason()));
        QCOMPARE(down.rows, up.rows);
        QCOMPARE(probeDatabaseFile(saved, ProbeDepth::Integrity), ProbeResult::Good);
        QCOMPARE(fileDump(saved), original);

        QVERIFY(shared.ExecuteSql(QStringLiteral("INSERT INTO 品牌 VALUES ('新')")));
        for (const char *table : {"产品", "顾客", "进货", "备忘", "课程", "销售"}) {
            const QString t = QString::fromUtf8(table);
            const qint64 highest = scalar(shared, QStringLiteral("SELECT max(id) FROM ") + t);
            QVERIFY2(shared.ExecuteSql(QStringLiteral("INSERT INTO %1 (%2) VALUES ('x')")
                                           .arg(t, tableColumns(t).at(1))),
                     qPrintable(t + shared.lastError()));
            QCOMPARE(scalar(shared, QStringLiteral("SELECT max(id) FROM ") + t), highest + 1);
        }
        QCOMPARE(dump(shared).filter(QStringLiteral("品牌|")).last(), QStringLiteral("品牌|t新"));
    }

    // A shared book that holds any row is refused, and stays as it was.
    void refusesABookWithRows()
    {
        const PgSettings at = freshDatabase();
        QVERIFY(uploaded(small_, at));
        Database shared;
        QVERIFY(shared.openShared(at).ok());
        QVERIFY(shared.ExecuteSql(QStringLiteral("DELETE FROM 销售")));
        const QStringList before = dump(shared);
        QCOMPARE(before.size(), 1); // one brand left

        Database from;
        QCOMPARE(from.open(source_), Database::OpenResult::Opened);
        bool told = false;
        const BookCopyResult r = uploadBook(from, at, [&](qint64, qint64) { return told = true; });
        QCOMPARE(r.kind, BookCopyFailure::NotEmpty);
        QVERIFY(!told);
        QCOMPARE(dump(shared), before);
    }

    // Stopped half-way, nothing of the copy is kept: the shared book stays
    // empty, or no file is made and the earlier one stays; an unwritable
    // folder keeps the earlier file too.
    void failuresKeepNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("upload cancelled") << QStringLiteral("upload");
        QTest::newRow("save cancelled") << QStringLiteral("save");
        QTest::newRow("save into an unwritable folder") << QStringLiteral("unwritable");
    }
    void failuresKeepNothing()
    {
        QFETCH(QString, what);
        const PgSettings at = freshDatabase();
        int calls = 0;
        const auto cancelSecond = [&calls](qint64, qint64) { return ++calls < 2; };

        if (what == QLatin1String("upload")) {
            Database from;
            QCOMPARE(from.open(source_), Database::OpenResult::Opened);
            QCOMPARE(uploadBook(from, at, cancelSecond).kind, BookCopyFailure::Cancelled);
            QCOMPARE(calls, 2);
            Database shared;
            QVERIFY(shared.openShared(at).ok());
            QCOMPARE(dump(shared), QStringList());
            return;
        }

        QVERIFY(uploaded(source_, at));
        Database shared;
        QVERIFY(shared.openShared(at).ok());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("账本.kemotari"));
        QVERIFY(writeFile(path, "an earlier book"));
        const auto before = folderSnapshot(folder.path());
        BookCopyResult r;
        if (what == QLatin1String("save")) {
            r = saveSharedBook(shared, path, cancelSecond);
            QCOMPARE(r.kind, BookCopyFailure::Cancelled);
        } else {
            Unwritable locked(folder.path());
            if (!locked.ok())
                QSKIP("this file system cannot make a folder unwritable");
            r = saveSharedBook(shared, path);
            QCOMPARE(r.kind, BookCopyFailure::WriteFailed);
            QVERIFY(!r.words.isEmpty());
        }
        QCOMPARE(folderSnapshot(folder.path()), before);
    }

    // A backup replaces every row of the shared book, and the numbering
    // follows it; a damaged file or a cancel changes nothing.
    void restore()
    {
        const PgSettings at = freshDatabase();
        QVERIFY(uploaded(source_, at));
        Database shared;
        QVERIFY(shared.openShared(at).ok());

        const QString damaged = dir_.filePath(QStringLiteral("damaged.kemotari"));
        QByteArray bytes = fileBytes(source_);
        bytes.truncate(bytes.size() / 2);
        QVERIFY(writeFile(damaged, bytes));
        const QStringList before = dump(shared);
        BookCopyResult r = restoreIntoShared(at, damaged);
        QCOMPARE(r.kind, BookCopyFailure::CannotOpen);
        QVERIFY(!r.words.isEmpty());
        r = restoreIntoShared(at, small_, [](qint64, qint64) { return false; });
        QCOMPARE(r.kind, BookCopyFailure::Cancelled);
        QCOMPARE(dump(shared), before);
        QCOMPARE(restoresSeen(shared), qint64(0));

        r = restoreIntoShared(at, small_);
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QCOMPARE(r.restores, qint64(1));
        QCOMPARE(dump(shared), fileDump(small_));
        QCOMPARE(restoresSeen(shared), qint64(1));
        // The backup's highest sale is 40, but 41 … 1213 were given out
        // before: the next number comes after all of them.
        QCOMPARE(sell(shared), qint64(1214));
    }

    // From the restore's start to its end no other desk's action is done:
    // each is refused at once, saying why, and a change made outside an
    // action waits for the tables and fails.  Nothing a desk was told is
    // stored is lost or has its number given out again, and the desk learns
    // of the restore.
    void restoreHoldsTheBookAlone()
    {
        const PgSettings at = freshDatabase();
        QVERIFY(uploaded(source_, at));
        Database desk;
        QVERIFY(desk.openShared(at).ok());
        // A sale told stored before the restore: its number is given out.
        QCOMPARE(sell(desk), qint64(1214));
        QCOMPARE(restoresSeen(desk), qint64(0));

        QStringList during;
        const auto tryDesk = [&](const QString &when) {
            const qint64 sold = sell(desk);
            during << QStringLiteral("%1 %2 %3")
                          .arg(when)
                          .arg(sold)
                          .arg(sold == 0 ? desk.failureText() : QString());
            QVERIFY(desk.engineIdle());
        };
        bool triedOutside = false;
        bool outside = false;
        const BookCopyResult r = restoreIntoShared(
            at, source_,
            [&](qint64, qint64) {
                if (!triedOutside) {
                    triedOutside = true;
                    // Outside any action: no refusal at its start, but the
                    // held tables keep it out.
                    outside = !desk.Query(QStringLiteral("INSERT INTO 品牌 (品牌) VALUES ('旁路') "
                                                         "RETURNING 品牌"))
                                   .isValid()
                        && desk.lastFailure() == DbFailure::Busy;
                }
                tryDesk(QStringLiteral("copying"));
                return true;
            },
            [&](BookCopyStep step) {
                if (step == BookCopyStep::MakeRoom)
                    tryDesk(QStringLiteral("held"));
                return false;
            });
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QVERIFY(outside);
        QVERIFY(during.size() > 2);
        for (const QString &line : during)
            QVERIFY2(line.endsWith(QStringLiteral(" 0 账本正在还原，请稍候")), qPrintable(line));
        QCOMPARE(dump(desk), fileDump(source_));
        QCOMPARE(restoresSeen(desk), qint64(1));
        // The backup's sales end at 1213; 1214 was given out before.
        QCOMPARE(sell(desk), qint64(1215));
    }

    // A backup whose numbering has no number left is refused: stored, no
    // sale could ever be added to it.  The book stays as it was and the
    // desk's next sale is stored.
    void refusesABackupWithNoNumberLeft()
    {
        const QString full = dir_.filePath(QStringLiteral("full.kemotari"));
        {
            Database db;
            QCOMPARE(db.open(full), Database::OpenResult::Created);
            QVERIFY(db.ExecuteSql(QStringLiteral(
                "INSERT INTO 销售 (ID, 购买产品, 数量) VALUES (9223372036854775807, '最后', 1)")));
        }
        const PgSettings at = freshDatabase();
        QVERIFY(uploaded(small_, at));
        Database desk;
        QVERIFY(desk.openShared(at).ok());
        const QStringList before = dump(desk);
        const BookCopyResult r = restoreIntoShared(at, full);
        QCOMPARE(r.kind, BookCopyFailure::Exhausted);
        QCOMPARE(r.reason(),
                 QStringLiteral("“销售”表的编号已经用到最大，复制后再也不能添加记录"));
        QCOMPARE(dump(desk), before);
        QCOMPARE(restoresSeen(desk), qint64(0));
        QVERIFY(desk.engineIdle());
        QCOMPARE(sell(desk), qint64(41));
    }

    // Every step of an upload, a restore and a save that fails, and every
    // cancel, leaves the book as it was and no transaction open on any
    // connection: the desk's next action is stored when it says so.
    void failuresLeaveNoTransactionOpen_data()
    {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<int>("step"); // -1: cancelled
        const struct {
            const char *copy;
            QList<int> steps;
        } cases[] = {
            {"upload", {0, 1, 2, 3, 4, -1}},
            {"restore", {0, 1, 2, 3, 4, -1}},
            {"save", {0, 2, 4, -1}},
        };
        const char *names[] = {"Hold", "MakeRoom", "CopyRows", "Numbering", "Commit"};
        for (const auto &c : cases)
            for (int step : c.steps)
                QTest::addRow("%s %s", c.copy, step < 0 ? "cancelled" : names[step])
                    << QString::fromUtf8(c.copy) << step;
    }
    void failuresLeaveNoTransactionOpen()
    {
        QFETCH(QString, copy);
        QFETCH(int, step);
        const PgSettings at = freshDatabase();
        if (copy != QLatin1String("upload"))
            QVERIFY(uploaded(small_, at));
        Database desk;
        const bool opened = copy == QLatin1String("upload") ? desk.createShared(at).ok()
                                                            : desk.openShared(at).ok();
        QVERIFY(opened);
        const QStringList before = dump(desk);
        const BookCopyFaults failAt = [step](BookCopyStep s) { return int(s) == step; };
        const BookCopyProgress progress = [step](qint64, qint64) { return step >= 0; };

        BookCopyResult r;
        if (copy == QLatin1String("upload")) {
            Database from;
            QCOMPARE(from.open(source_), Database::OpenResult::Opened);
            r = uploadBook(from, at, progress, failAt);
            QVERIFY(from.engineIdle());
        } else if (copy == QLatin1String("restore")) {
            r = restoreIntoShared(at, source_, progress, failAt);
        } else {
            QTemporaryDir folder;
            r = saveSharedBook(desk, folder.filePath(QStringLiteral("copy.kemotari")), progress,
                               failAt);
            QCOMPARE(folderSnapshot(folder.path()).size(), 0);
        }
        QVERIFY(!r.ok());
        if (step < 0)
            QCOMPARE(r.kind, BookCopyFailure::Cancelled);
        QVERIFY(!desk.inTransaction());
        QVERIFY(desk.engineIdle());
        QCOMPARE(dump(desk), before);
        QCOMPARE(restoresSeen(desk), qint64(0));

        // The desk's next action is stored when it says so, as another
        // connection sees.
        const qint64 sold = sell(desk);
        QVERIFY2(sold > 0, qPrintable(desk.lastError()));
        QVERIFY(desk.engineIdle());
        Database other;
        QVERIFY(other.openShared(at).ok());
        QCOMPARE(scalar(other, QStringLiteral("SELECT count(*) FROM 销售 WHERE id = %1").arg(sold)),
                 qint64(1));
    }

    // The server as the README sets it up: the database of the C locale
    // owned by its owner role, the tables made by an upload as that owner,
    // then a desk role granted exactly what the README grants.  The desk
    // sells, restores a backup and saves the book, and can neither drop nor
    // make a table.
    void readmeRoles()
    {
        QVERIFY(cluster_->admin(
            QStringLiteral("CREATE ROLE moquan_owner LOGIN PASSWORD 'owner-secret'")));
        QVERIFY(cluster_->admin(QStringLiteral(
            "CREATE DATABASE moquan OWNER moquan_owner TEMPLATE template0 ENCODING 'UTF8' "
            "LC_COLLATE 'C' LC_CTYPE 'C'")));
        QVERIFY(cluster_->admin(
            QStringLiteral("CREATE ROLE moquan_desk LOGIN PASSWORD 'desk-secret'")));
        // The rest of the README's statements, run as postgres in the database.
        const auto inDatabase = [this](std::initializer_list<const char *> statements) {
            PgConnection su;
            if (!su.connectTo(cluster_->settings(QStringLiteral("moquan"))).ok())
                return false;
            for (const char *sql : statements)
                if (!su.ExecuteSql(QString::fromUtf8(sql))) {
                    qWarning("%s: %s", sql, qPrintable(su.lastError()));
                    return false;
                }
            return true;
        };
        QVERIFY(inDatabase({"REVOKE ALL ON DATABASE moquan FROM PUBLIC",
                            "GRANT CONNECT ON DATABASE moquan TO moquan_desk",
                            "ALTER SCHEMA public OWNER TO moquan_owner",
                            "REVOKE ALL ON SCHEMA public FROM PUBLIC", "SET ROLE moquan_owner",
                            "CREATE EXTENSION citext", "RESET ROLE"}));
        const PgSettings owner =
            cluster_->settings(QStringLiteral("moquan"), QStringLiteral("moquan_owner"),
                               QStringLiteral("owner-secret"));
        const PgSettings desk = cluster_->settings(
            QStringLiteral("moquan"), QStringLiteral("moquan_desk"), QStringLiteral("desk-secret"));
        // The desk cannot make the tables: the owner does, by an upload.
        {
            Database from;
            QCOMPARE(from.open(small_), Database::OpenResult::Opened);
            QCOMPARE(uploadBook(from, desk).kind, BookCopyFailure::CannotOpen);
        }
        QVERIFY(uploaded(source_, owner));
        QVERIFY(inDatabase({"SET ROLE moquan_owner", "GRANT USAGE ON SCHEMA public TO moquan_desk",
                            "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public "
                            "TO moquan_desk",
                            "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO moquan_desk"}));

        Database db;
        QCOMPARE(db.openShared(desk).kind, PgOpenFailure::None);
        {
            Transaction tx(db);
            QVERIFY(db.ExecuteSql(
                QStringLiteral("INSERT INTO 销售 (购买产品, 数量) VALUES ('MiXed 墨泉 Case', 1)")));
            QVERIFY(db.ExecuteSql(QStringLiteral(
                "UPDATE 产品 SET 库存数 = 库存数 - 1 WHERE 产品名称 = 'mixed 墨泉 case'")));
            QCOMPARE(db.changes(), 1);
            QVERIFY2(tx.commit(), qPrintable(db.lastError()));
        }
        QCOMPARE(scalar(db, QStringLiteral("SELECT max(id) FROM 销售")), qint64(1213 + 1));

        // The desk can set no numbering back: not 销售's to 1, nor to its
        // end.
        for (const char *value : {"1", "9223372036854775807"}) {
            QVERIFY(!db.Query(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"销售\"', "
                                             "'id'), %1)")
                                  .arg(QString::fromLatin1(value)))
                         .isValid());
            QVERIFY2(db.lastError().contains(QLatin1String("permission denied")),
                     qPrintable(db.lastError()));
        }
        QVERIFY(!db.ExecuteSql(QStringLiteral("ALTER SEQUENCE \"销售_id_seq\" RESTART WITH 1")));
        // Nor restore: only the owner may.
        const QStringList before = dump(db);
        BookCopyResult r = restoreIntoShared(desk, small_);
        QVERIFY(!r.ok());
        QCOMPARE(dump(db), before);
        QVERIFY(db.engineIdle());

        r = restoreIntoShared(owner, small_);
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QCOMPARE(restoresSeen(db), qint64(1));
        QCOMPARE(sell(db), qint64(1215));
        const QString saved = dir_.filePath(QStringLiteral("desk.kemotari"));
        r = saveSharedBook(db, saved);
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        QCOMPARE(fileDump(saved).size(), fileDump(small_).size() + 1);

        QVERIFY(!db.ExecuteSql(QStringLiteral("DROP TABLE 销售")));
        QVERIFY(!db.ExecuteSql(QStringLiteral("CREATE TABLE other (n bigint)")));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM 销售")), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestBookCopy)
#include "tst_bookcopy.moc"
