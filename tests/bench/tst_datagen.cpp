// The data generator: the same seed gives the same book, the book keeps the
// stock rules, and it opens as the program's own database.
#include "bench/DataGenerator.h"
#include "store/Database.h"
#include "store/DateText.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace moquan;

namespace {

// One factor feeds both the generator and plannedCounts, so the row counts expected below come
// from the same value the book was built with.
constexpr double kFactor = 0.01;

// Reads the first column of the first row as an integer; -1 stands for no row at all, a value no
// count(*) can give, so an empty result never passes a comparison with a count.
qint64 scalar(Database &db, const QString &sql)
{
    Recordset rs = db.Query(sql);
    return rs.IsEOF() ? -1 : rs.ReadColByIndex(1).toLongLong();
}

// A digest of every row of every table, in id order.
QByteArray digest(Database &db)
{
    // Each value is followed by a 0x1f separator, so moving text from one column or row into its
    // neighbour changes the digest instead of hashing to the same bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table : {"品牌", "类别", "产品", "顾客", "进货", "销售", "备忘", "课程"}) {
        // Ordering by rowid makes the digest depend on the rows and their insertion order only,
        // not on the order the engine happens to return them.
        Recordset rs = db.Query(QStringLiteral("select * from %1 order by rowid").arg(QString::fromUtf8(table)));
        for (; !rs.IsEOF(); rs.MoveNext())
            for (int c = 1; c <= rs.columnCount(); ++c)
                hash.addData(rs.ReadColByIndex(c).toString().toUtf8() + '\x1f');
    }
    return hash.result();
}

} // namespace

class TestDataGen : public QObject {
    Q_OBJECT

private slots:
    void sameSeedSameBook();
    void bookKeepsTheStockRules();
    void neverFillsABookTwice();
};

// Two books built with identical options must hash equal, and a third whose seed is raised by one
// must differ; the first book's counts must also match plannedCounts.
void TestDataGen::sameSeedSameBook()
{
    QTemporaryDir dir;
    GeneratorOptions o;
    o.factor = kFactor;
    o.lastDay = QDate(2011, 3, 5);
    GeneratedCounts counts;
    QString error;
    // Only this call passes counts and an error string, so a failure shows its reason; the later
    // calls use the defaults.
    QVERIFY2(generateDatabaseFile(dir.filePath("a.dll"), o, &counts, &error), qPrintable(error));
    QVERIFY(generateDatabaseFile(dir.filePath("b.dll"), o));
    // Only the seed changes between the second and third books, so any difference between them
    // comes from the seed.
    o.seed += 1;
    QVERIFY(generateDatabaseFile(dir.filePath("c.dll"), o));

    Database a, b, c;
    QCOMPARE(a.open(dir.filePath("a.dll")), Database::OpenResult::Opened);
    QCOMPARE(b.open(dir.filePath("b.dll")), Database::OpenResult::Opened);
    QCOMPARE(c.open(dir.filePath("c.dll")), Database::OpenResult::Opened);
    QCOMPARE(digest(a), digest(b));
    QVERIFY(digest(a) != digest(c));

    const GeneratedCounts plan = plannedCounts(kFactor);
    QCOMPARE(counts.products, plan.products);
    QCOMPARE(scalar(a, "select count(*) from 产品"), plan.products);
    QCOMPARE(scalar(a, "select count(*) from 进货"), plan.purchases);
    QCOMPARE(scalar(a, "select count(*) from 销售"), plan.sales);
    QCOMPARE(scalar(a, "select count(*) from 顾客"), plan.customers);
    // Brands and categories are checked against fixed numbers here, not against the plan.
    QCOMPARE(scalar(a, "select count(*) from 品牌"), qint64(12));
    QCOMPARE(scalar(a, "select count(*) from 类别"), qint64(60));
    QVERIFY(scalar(a, "select count(*) from 备忘") > 0);
    QVERIFY(scalar(a, "select count(*) from 课程") > 0);
}

// Opens a generated book and checks with SQL that stock, names, amounts and dates agree across the
// product, purchase and sale tables.
void TestDataGen::bookKeepsTheStockRules()
{
    QTemporaryDir dir;
    GeneratorOptions o;
    o.factor = kFactor;
    o.lastDay = QDate(2011, 1, 30);
    QVERIFY(generateDatabaseFile(dir.filePath("t.dll"), o));
    Database db;
    QCOMPARE(db.open(dir.filePath("t.dll")), Database::OpenResult::Opened);

    // Stock is what came in less what went out, product by product; a few
    // products were sold before any delivery.
    QCOMPARE(scalar(db, "select count(*) from 产品 p where 库存数 != "
                        "coalesce((select sum(本次进货) from 进货 where 产品名称 = p.产品名称), 0) - "
                        "coalesce((select sum(数量) from 销售 where 购买产品 = p.产品名称), 0)"),
             qint64(0));
    // At least one product must have negative stock; the check above allows it, since stock is the
    // plain difference of deliveries and sales.
    QVERIFY(scalar(db, "select count(*) from 产品 where 库存数 < 0") > 0);
    // Every row names a product and a customer that exist, by name.
    QCOMPARE(scalar(db, "select count(*) from 销售 where 购买产品 not in (select 产品名称 from 产品) "
                        "or 购买顾客 not in (select 姓名 from 顾客)"),
             qint64(0));
    QCOMPARE(scalar(db, "select count(*) from 产品 where 大类别 not in (select 品牌 from 品牌) "
                        "or 类别 not in (select 类别名称 from 类别)"),
             qint64(0));
    // count(distinct) minus count(*) is zero only when no name repeats; ten rows with nine
    // distinct names would give -1.
    QCOMPARE(scalar(db, "select count(distinct 姓名) - count(*) from 顾客"), qint64(0));
    QCOMPARE(scalar(db, "select count(distinct 产品名称) - count(*) from 产品"), qint64(0));

    // Amounts follow the entry windows: whole price times quantity, net 0.85.
    QCOMPARE(scalar(db, "select count(*) from 销售 where 总金额 != 产品定价 * 数量 "
                        "or abs(总净额 - 产品定价 * 数量 * 0.85) > 0.0001 or 产品定价 != cast(产品定价 as integer)"),
             qint64(0));
    // A purchase total is the product's price cut to an integer, times the quantity delivered.
    QCOMPARE(scalar(db, "select count(*) from 进货 p join 产品 x on x.产品名称 = p.产品名称 "
                        "where p.进货合计 != cast(x.产品定价 as integer) * p.本次进货"),
             qint64(0));

    // Ten years of DateText dates up to the last day, ids in date order; the
    // use-until date is the sale date plus the product's days of use.
    QCOMPARE(scalar(db, "select count(*) from 销售 where 购买日期 < '2001-01-31' or 购买日期 > '2011-01-30'"),
             qint64(0));
    // Comparing each row with the one whose id is one higher shows that ids follow the order of
    // delivery dates.
    QCOMPARE(scalar(db, "select count(*) from 进货 a join 进货 b on b.id = a.id + 1 where b.进货日期 < a.进货日期"),
             qint64(0));
    // Only the first 50 sales by ID are walked through the date helpers; the count checked after
    // the loop makes sure 50 rows were actually read.
    Recordset rs = db.Query("select 购买日期, 预期用至, 使用天数 from 销售 s join 产品 p "
                            "on p.产品名称 = s.购买产品 order by s.ID limit 50");
    int checked = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++checked) {
        const QString sold = rs.text("购买日期");
        QVERIFY(isValidDateText(sold));
        // ToDateText giving back the stored text unchanged shows the stored date is already in its
        // canonical form.
        QCOMPARE(ToDateText(sold), sold);
        // The use-until date must equal the sale date moved by the product's days of use, passed
        // through carriedDateText.
        QCOMPARE(rs.text("预期用至"), carriedDateText(DateAddDays(sold, int(rs.integer("使用天数")))));
    }
    QCOMPARE(checked, 50);
}

// Generation refuses a target that already holds a book, whether given as a file path or as an
// open database, and leaves that book as it was.
void TestDataGen::neverFillsABookTwice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.dll");
    GeneratorOptions o;
    o.factor = 0.001;
    QVERIFY(generateDatabaseFile(path, o));
    QString error;
    // A second run on the same path fails, and its message names the path.
    QVERIFY(!generateDatabaseFile(path, o, nullptr, &error));
    QVERIFY(error.contains(path));

    Database db;
    QCOMPARE(db.open(path), Database::OpenResult::Opened);
    const qint64 sales = scalar(db, "select count(*) from 销售");
    // Generating into an already filled open database fails, keeps the sale count, and leaves no
    // transaction open.
    QVERIFY(!generateData(db, o, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(scalar(db, "select count(*) from 销售"), sales);
    QVERIFY(!db.inTransaction());

    // A factor of zero is refused even on a freshly created, empty database.
    o.factor = 0;
    Database fresh;
    QCOMPARE(fresh.open(dir.filePath("u.dll")), Database::OpenResult::Created);
    QVERIFY(!generateData(fresh, o, nullptr, &error));
}

QTEST_GUILESS_MAIN(TestDataGen)
#include "tst_datagen.moc"
