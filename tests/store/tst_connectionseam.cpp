// What Database offers the stores the same on either engine, through its one
// connection seam (store/Connection.h).
#include "store/Database.h"
#include "store/Result.h"
#include "support/BothEngines.h"

#include <QTest>

using namespace moquan;
using namespace moquan::testing;

class TestConnectionSeam : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private slots:
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup() { home.reset(); }

    // The new row's number from the INSERT itself, alone or inside an
    // action, and nothing when the INSERT failed.
    void insertReturningIdGivesTheNewRowsNumber()
    {
        Database &db = database();
        const QString insert = QStringLiteral("insert into 销售 (购买产品, 数量) values (?, ?)");
        const std::optional<qint64> first = db.insertReturningId(insert, {QStringLiteral("甲"), 1});
        QVERIFY2(first.has_value(), qPrintable(db.lastError()));
        {
            Transaction tx(db);
            const std::optional<qint64> second =
                db.insertReturningId(insert, {QStringLiteral("乙"), 2});
            QVERIFY2(second.has_value(), qPrintable(db.lastError()));
            QVERIFY(*second > *first);
            QVERIFY(tx.commit());
            Recordset rs = db.Query(QStringLiteral("select 购买产品 from 销售 where ID = ?"),
                                    {*second});
            QVERIFY(rs.isValid() && !rs.IsEOF());
            QCOMPARE(rs.textAt(1), QStringLiteral("乙"));
        }
        QCOMPARE(db.transactionDepth(), 0);
        QVERIFY(db.engineIdle());

        const std::optional<qint64> tooLong =
            db.insertReturningId(insert, {QString(kTextLength + 1, QLatin1Char('x')), 1});
        QVERIFY(!tooLong.has_value());
        QCOMPARE(db.lastFailure(), DbFailure::TooLong);
        QVERIFY(db.engineIdle());
    }

    // A change stored alone moves the book's stamp, as one made in an action.
    void aChangeAloneMovesTheStamp()
    {
        Database &db = database();
        const Result<ChangeStamp> before = db.changeStamp();
        QVERIFY(before.ok());
        QVERIFY(db.ExecuteSql(QStringLiteral("insert into 品牌 (品牌) values ('丙')")));
        const Result<ChangeStamp> after = db.changeStamp();
        QVERIFY(after.ok());
        QVERIFY(!(*before == *after));
    }
};

QTEST_GUILESS_MAIN(TestConnectionSeam)
#include "tst_connectionseam.moc"
