// Header-click sorting through the real list windows: a numeric column both
// ways on each sortable list, a date column by the whole date, a name column
// in pinyin order, ticks and the selection moving with their rows, the marker
// on the last column only and pointing the way the rows were sorted, and the
// last sorted column kept across a reopen.
#include "catalog/ProductListWindow.h"
#include "listtools/HeaderSorting.h"
#include "listtools/ReportModel.h"
#include "stock/PurchaseListWindow.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "stock/StockWindow.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

qint64 addSale(const QString &customer, const QString &date, double price, qint64 quantity)
{
    database().ExecuteSql(
        QStringLiteral("insert into 销售 (购买顾客,购买产品,购买日期,产品定价,数量,类别) "
                       "values (?,'洁面乳',?,?,?,'护肤')"),
        {customer, date, price, quantity});
    return database().lastInsertId();
}

// A click on a column header as the user makes it.
void clickHeader(ReportView *view, int column)
{
    view->scrollTo(view->reportModel()->index(0, column));
    QHeaderView *h = view->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                    h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

QList<double> numbers(ReportView *view, int column)
{
    QList<double> out;
    for (int r = 0; r < view->reportModel()->rowCount(); ++r)
        out << view->reportModel()->number(r, column);
    return out;
}

// The marker the header shows: the column and its direction, -1 for none.
QPair<int, Qt::SortOrder> marker(ReportView *view)
{
    const QHeaderView *h = view->horizontalHeader();
    if (!h->isSortIndicatorShown())
        return {-1, Qt::AscendingOrder};
    return {h->sortIndicatorSection(), h->sortIndicatorOrder()};
}

// The direction the drawn marker points: +1 up, -1 down, 0 when no marker
// is drawn.  The marker is what a grab of the header section shows beyond
// the same section without it.
int drawnMarker(ReportView *view, int column)
{
    QHeaderView *h = view->horizontalHeader();
    const QRect section(h->sectionViewportPosition(column), 0, h->sectionSize(column), h->height());
    const QImage with = h->viewport()->grab(section).toImage();
    h->setSortIndicatorShown(false);
    const QImage without = h->viewport()->grab(section).toImage();
    h->setSortIndicatorShown(true);
    int top = -1, bottom = -1;
    QList<int> widths(with.height(), 0);
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++widths[y];
                top = top < 0 ? y : top;
                bottom = y;
            }
    if (top < 0 || top == bottom)
        return 0;
    return widths[top] < widths[bottom] ? 1 : -1;
}

void showAllSales(SalesListWindow &w)
{
    auto *all = child<QCheckBox>(&w, "显示全部");
    QVERIFY(all);
    all->click();
}

} // namespace

class TestListSorting : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        ScriptedDialogs::installNew();
    }
    void cleanup() { home.reset(); }

    // Prices sort as numbers (100 after 20, 3 before 12); a first click
    // sorts descending, a second ascending; the marker follows.
    void numericColumnBothWays_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("产品管理") << "product";
        QTest::newRow("进货") << "purchase";
        QTest::newRow("销售") << "sales";
        QTest::newRow("查看库存") << "stock";
    }
    void numericColumnBothWays()
    {
        QFETCH(QString, window);
        const QList<double> prices = {12, 100, 7, 20, 3};
        CHECKED(addBrands({"安利"}));
        CHECKED(addCategory("安利", "护肤"));
        for (int i = 0; i < prices.size(); ++i) {
            ProductFields f = productFields(QStringLiteral("产品%1").arg(i), "安利", "护肤");
            f.price = QString::number(prices[i]);
            CHECKED(addProduct(f));
            EXEC(QStringLiteral(
                     "insert into 进货 (产品名称,进货日期,产品定价,本次进货) values (?,?,?,1)"),
                 {f.name, todayDateText(), prices[i]});
            addSale(QStringLiteral("顾客%1").arg(i), todayDateText(), prices[i], 1);
        }
        ListSortMemory memory;
        ListSorter *sorter = &memory.products;
        std::unique_ptr<FramedWindow> w;
        ReportView *view = nullptr;
        int column = 0;
        if (window == "product") {
            auto *p = new ProductListWindow(*sorter);
            w.reset(p);
            view = p->view();
            column = ColPrice;
        } else if (window == "purchase") {
            auto *p = new PurchaseListWindow(memory);
            sorter = &memory.purchases;
            w.reset(p);
            view = p->view();
            column = PurchaseListWindow::ColPrice;
        } else if (window == "stock") {
            auto *k = new StockWindow(memory.stock, StockWindow::Mode::Selling);
            sorter = &memory.stock;
            w.reset(k);
            view = k->view();
            column = StockColPrice;
        } else {
            auto *s = new SalesListWindow(memory, nullptr);
            sorter = &memory.sales;
            w.reset(s);
            view = s->view();
            column = SaleColPrice;
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(view->reportModel()->rowCount(), prices.size());

        clickHeader(view, column);
        QCOMPARE(numbers(view, column), (QList<double>{100, 20, 12, 7, 3}));
        QCOMPARE(marker(view), qMakePair(column, Qt::DescendingOrder));
        clickHeader(view, column);
        QCOMPARE(numbers(view, column), (QList<double>{3, 7, 12, 20, 100}));
        QCOMPARE(marker(view), qMakePair(column, Qt::AscendingOrder));
        QCOMPARE(sorter->lastColumn(), column);
    }

    // Dates sort by the whole date, both ways, whatever order the list had.
    void dateColumnByWholeDate()
    {
        addSale("A", "2026-03-05", 5, 1);
        addSale("B", "2026-12-31", 1, 1);
        addSale("C", "2026-01-01", 3, 1);
        addSale("D", "2025-02-02", 2, 1);
        addSale("E", "2026-06-01", 4, 1);
        SalesListWindow w(nullptr);
        CHECKED(showAllSales(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickHeader(w.view(), SaleColPrice); // descending: A E C D B
        QCOMPARE(column(w.view(), SaleColCustomer), QStringList({"A", "E", "C", "D", "B"}));
        clickHeader(w.view(), SaleColDate);
        QCOMPARE(marker(w.view()), qMakePair(int(SaleColDate), Qt::AscendingOrder));
        QCOMPARE(column(w.view(), SaleColCustomer), QStringList({"D", "C", "A", "E", "B"}));
        clickHeader(w.view(), SaleColDate);
        QCOMPARE(column(w.view(), SaleColCustomer), QStringList({"B", "E", "A", "C", "D"}));
    }

    // Names sort in pinyin order both ways (an, chen, li, wang, zhang), and
    // the drawn marker points up over an ascending sort, down over a
    // descending one.
    void namesInPinyinOrderWithTheirMarker()
    {
        for (const char *name : {"李娜", "张伟", "安琪", "王芳", "陈静"})
            addSale(QString::fromUtf8(name), "2011-03-05", 1, 1);
        SalesListWindow w(nullptr);
        CHECKED(showAllSales(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(drawnMarker(w.view(), SaleColCustomer), 0);
        const QStringList pinyin{"安琪", "陈静", "李娜", "王芳", "张伟"};
        QStringList reversed = pinyin;
        std::reverse(reversed.begin(), reversed.end());

        clickHeader(w.view(), SaleColCustomer);
        QCOMPARE(marker(w.view()), qMakePair(int(SaleColCustomer), Qt::DescendingOrder));
        QCOMPARE(column(w.view(), SaleColCustomer), reversed);
        QCOMPARE(drawnMarker(w.view(), SaleColCustomer), -1);
        clickHeader(w.view(), SaleColCustomer);
        QCOMPARE(column(w.view(), SaleColCustomer), pinyin);
        QCOMPARE(drawnMarker(w.view(), SaleColCustomer), 1);
    }

    // Ticks, hidden ids and the selection move with their rows; the selected
    // row is scrolled into view.
    void ticksAndSelectionFollowTheirRows()
    {
        QList<qint64> ids;
        for (int i = 0; i < 80; ++i)
            ids << addSale(QStringLiteral("顾客%1").arg(i, 2, 10, QLatin1Char('0')),
                           dateText(QDate(2011, 1, 1).addDays(i)), 10, i + 1);
        SalesListWindow w(nullptr);
        CHECKED(showAllSales(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ReportView *view = w.view();
        ReportModel *m = view->reportModel();
        // Newest first: 顾客79 (quantity 80) at the top.
        QCOMPARE(m->value(0), ids.last());
        m->setChecked(0, true);
        m->setChecked(5, true);
        const QString ticked0 = m->text(0, SaleColCustomer);
        const QString ticked5 = m->text(5, SaleColCustomer);
        view->setCurrentRow(0);

        clickHeader(view, SaleColQuantity); // descending: the same order
        clickHeader(view, SaleColQuantity); // ascending: the top row goes last
        QCOMPARE(m->text(79, SaleColCustomer), QStringLiteral("顾客79"));
        QCOMPARE(view->currentRow(), 79);
        QCOMPARE(m->value(79), ids.last());
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(m->index(79, 0))));
        QStringList ticked;
        for (const int r : m->checkedRows())
            ticked << m->text(r, SaleColCustomer);
        QCOMPARE(ticked, QStringList({ticked5, ticked0}));
        for (int r = 0; r < m->rowCount(); ++r)
            QCOMPARE(m->value(r), ids.at(m->text(r, SaleColCustomer).mid(2).toInt()));
    }

    // A click on another column sorts opposite to what the last one showed,
    // and only the last column shows a marker.
    void anotherColumnSortsOpposite()
    {
        addSale("A", "2011-03-05", 12, 3);
        addSale("B", "2011-03-06", 100, 1);
        addSale("C", "2011-03-07", 20, 2);
        SalesListWindow w(nullptr);
        CHECKED(showAllSales(w));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickHeader(w.view(), SaleColQuantity);
        QCOMPARE(marker(w.view()), qMakePair(int(SaleColQuantity), Qt::DescendingOrder));
        clickHeader(w.view(), SaleColPrice);
        QCOMPARE(marker(w.view()), qMakePair(int(SaleColPrice), Qt::AscendingOrder));
        QCOMPARE(column(w.view(), SaleColCustomer), QStringList({"A", "C", "B"}));
        clickHeader(w.view(), SaleColAmount);
        QCOMPARE(marker(w.view()), qMakePair(int(SaleColAmount), Qt::DescendingOrder));
    }

    // The main window's memory keeps the last sorted column after the window
    // closes; the reopened window shows no marker, and its first click on
    // that column sorts descending again.
    void lastColumnKeptAcrossReopen()
    {
        addSale("A", "2011-03-05", 12, 3);
        addSale("B", "2011-03-06", 100, 1);
        addSale("C", "2011-03-07", 20, 2);
        ListSortMemory memory;
        {
            SalesListWindow w(memory, nullptr);
            CHECKED(showAllSales(w));
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            clickHeader(w.view(), SaleColQuantity);
            clickHeader(w.view(), SaleColQuantity);
            QCOMPARE(marker(w.view()), qMakePair(int(SaleColQuantity), Qt::AscendingOrder));
        }
        QCOMPARE(memory.sales.lastColumn(), int(SaleColQuantity));
        QCOMPARE(memory.purchases.lastColumn(), 0);
        SalesListWindow again(memory, nullptr);
        CHECKED(showAllSales(again));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(marker(again.view()).first, -1);
        QCOMPARE(memory.sales.lastColumn(), int(SaleColQuantity));
        clickHeader(again.view(), SaleColQuantity);
        QCOMPARE(column(again.view(), SaleColCustomer), QStringList({"A", "C", "B"}));
        QCOMPARE(marker(again.view()), qMakePair(int(SaleColQuantity), Qt::DescendingOrder));
    }
};

QTEST_MAIN(TestListSorting)
#include "tst_headersorting.moc"
