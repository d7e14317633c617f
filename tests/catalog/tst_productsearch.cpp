// The quick product search rule, the product list's cells and totals and what
// the tree, the stock filters and the search list, without widgets, on both
// engines.
#include "catalog/CatalogStore.h"
#include "catalog/ProductSearch.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/BothEngines.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Yuan.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

QStringList names(const ProductListing &q)
{
    QStringList out;
    const Result<QList<ProductListEntry>> entries = CatalogStore().productEntries(q);
    if (!entries)
        qWarning("the product list could not be read: %s", qPrintable(entries.reason()));
    for (const ProductListEntry &e : entries.value())
        out << e.name;
    return out;
}

// The quick lookup as the finder and the entry windows make it.
QStringList searchNames(const QString &text) { return CatalogStore().quickMatches(text).value(); }

} // namespace

class TestProductSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup()
    {
        home.reset();
    }

    void searchColumnRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byNumber");
        QTest::newRow("12") << "12" << true;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("letters") << "zg" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("digits then letters") << "3abc" << true;
        QTest::newRow("negative") << "-4" << true;
        QTest::newRow("fraction below one") << "0.5" << false;
        QTest::newRow("leading blanks") << "  12" << true;
        QTest::newRow("letter first") << "a12" << false;
        QTest::newRow("zero padded") << "007" << true;
        QTest::newRow("sign alone") << "-" << false;
    }
    void searchColumnRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, byNumber);
        QCOMPARE(quickSearchColumn(text) == QuickSearchColumn::ProductNumber, byNumber);
    }

    void quickSearchFindsByNumberOrQuickCode()
    {
        insertProduct("中国茶", "A12", "ZGC", 10, 1);    // 1
        insertProduct("安利", "120", "AL", 20, 1);       // 2
        insertProduct("维生素", "B3", "WSS0", 30, 1);    // 3: a quick code holding 0
        insertProduct("中国面", "X9", "ZGM", 40, 1);     // 4
        // Number search, newest first.
        QCOMPARE(searchNames("12"), (QStringList{"安利", "中国茶"}));
        // Letters search quick codes, ignoring letter case.
        QCOMPARE(searchNames("zg"), (QStringList{"中国面", "中国茶"}));
        QCOMPARE(searchNames("ZG"), searchNames("zg"));
        // 0 alone searches quick codes, not numbers.
        QCOMPARE(searchNames("0"), (QStringList{"维生素"}));
        // Empty: every product, newest first.
        QCOMPARE(searchNames(""), (QStringList{"中国面", "维生素", "安利", "中国茶"}));
        QCOMPARE(searchNames("9"), (QStringList{"中国面"}));
        // The product list's search box lists the same products.
        QCOMPARE(names(ProductListing::search("zg")), searchNames("zg"));
    }

    void wildcardsTypedAreMatchedAsThemselves()
    {
        insertProduct("甲", "1%2", "J%", 1, 1);
        insertProduct("乙", "152", "YX", 1, 1);
        insertProduct("丙", "1_2", "B_C", 1, 1);
        insertProduct("丁", "1\\2", "D\\", 1, 1);
        QCOMPARE(searchNames("1%"), (QStringList{"甲"}));
        QCOMPARE(searchNames("1_"), (QStringList{"丙"}));
        QCOMPARE(searchNames("1\\"), (QStringList{"丁"}));
        QCOMPARE(searchNames("%"), (QStringList{"甲"}));
        QCOMPARE(searchNames("_"), (QStringList{"丙"}));
        QCOMPARE(searchNames("'"), QStringList());
        QCOMPARE(likeContainsPattern("a%b_c\\"), QString("%a\\%b\\_c\\\\%"));
    }

    void treeQueries()
    {
        insertProduct("p1", "1", "P1", 1, 1, 1, "X", "A");
        insertProduct("p2", "2", "P2", 1, 1, 1, "X", "B");
        insertProduct("p3", "3", "P3", 1, 1, 1, "Y", "A");
        QCOMPARE(names(ProductListing::ofTreeNode("A", "")), (QStringList{"p1", "p3"}));
        QCOMPARE(names(ProductListing::ofTreeNode("X", "A")), (QStringList{"p1"}));
        QCOMPARE(names(ProductListing::ofTreeNode("", "")), (QStringList{"p3", "p2", "p1"}));
        QCOMPARE(names(ProductListing::root()), (QStringList{"p1", "p2", "p3"}));
        // Two brands with a category X: the finder lists both by the name alone.
        QCOMPARE(CatalogStore().productNamesInCategory("X").value(), (QStringList{"p1", "p2"}));
        QCOMPARE(CatalogStore().productCount().value(), 3);
    }

    void stockFilters()
    {
        insertProduct("plus", "1", "P", 1, 5);
        insertProduct("zero", "2", "Z", 1, 0);
        insertProduct("minus", "3", "M", 1, -2);
        QCOMPARE(names(ProductListing::filtered(StockFilter::InStock)), (QStringList{"plus"}));
        QCOMPARE(names(ProductListing::filtered(StockFilter::BelowZero)), (QStringList{"minus"}));
    }

    void listCellsAndTotals()
    {
        ProductListEntry e;
        e.id = 7;
        e.name = "中国";
        e.number = "N1";
        e.price = 99.5_yuan; // priced to the cent, fraction and all
        e.stock = 3;
        e.days = 30;
        e.category = "护肤";
        const QStringList cells = productListCells(e);
        QCOMPARE(cells, (QStringList{"中国", "N1", "￥99.5", "￥298.5", "￥84.575", "￥253.725", "30",
                                     "3", "护肤"}));
        const auto first = productListRowCells(e);
        e.price = 1234567_yuan;
        e.stock = 10;
        const QStringList big = productListCells(e);
        QCOMPARE(big.at(ColValue), QString("￥12345670"));

        // The totals over the rows as the list holds them.
        using Row = std::array<ListCell, ProductListColumnCount>;
        const auto totalsOf = [](const QList<Row> &rows) {
            return productTotals(
                rows.size(),
                [&rows](qsizetype row, int column) { return rows.at(row).at(column).sortKey(); },
                [&rows](qsizetype row, int column) { return rows.at(row).at(column).exactAmount(); });
        };
        const ProductTotals t = totalsOf({first, productListRowCells(e)});
        QCOMPARE(stockTotalText(t), QString("总进货数量:13"));
        QCOMPARE(valueTotalText(t), QString("总进货金额:￥12345968.50元"));
        // 253.725 + 10493819.5 is 10494073.225: half a cent, rounded up (the
        // sum in doubles fell below it and showed .22).
        QCOMPARE(netTotalText(t), QString("总净额:￥10494073.23元"));
        QCOMPARE(stockTotalText(totalsOf({})), QString("总进货数量:0"));
        // Amounts past 13 digits are written with all their digits and still add up.
        QCOMPARE(stockValueCell(5000000_yuan, 4000000).text(), QString("￥20000000000000"));
        e.price = 5000000_yuan;
        e.stock = 4000000;
        QCOMPARE(totalsOf({productListRowCells(e)}).value, money::Amount::fromYuan(20000000000000));
        // A corrected stock is priced at the price to the cent, as the row is.
        QCOMPARE(stockNetValueCell(99.9_yuan, -2).text(), QString("￥-169.83"));
        QCOMPARE(stockValueCell(99.9_yuan, 3).exactAmount(), 299.7_yuan);
    }

    void deletesAllOrNothing()
    {
        const qint64 a = insertProduct("a", "1", "A", 1, 1);
        const qint64 b = insertProduct("b", "2", "B", 1, 1);
        const qint64 c = insertProduct("c", "3", "C", 1, 1);
        QVERIFY(CatalogStore().deleteProducts({a, c}));
        QCOMPARE(names(ProductListing::newest()), QStringList{"b"});
        FILE_BOOK_ONLY("the refusal is made by an SQLite trigger");
        QVERIFY(database().ExecuteSql(
            "create temp trigger keep before delete on 产品 when old.产品名称='b' "
            "begin select raise(abort, 'kept'); end"));
        const qint64 d = insertProduct("d", "4", "D", 1, 1);
        QVERIFY(!CatalogStore().deleteProducts({d, b}));
        QCOMPARE(names(ProductListing::newest()), (QStringList{"d", "b"}));
    }
};

QTEST_GUILESS_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
