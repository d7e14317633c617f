/*
 * The purchase list on the shared month-list form. It hands MonthListWindow its places, columns
 * and words, reads its rows from PurchaseStore and opens PurchaseEntryWindow beside itself to add,
 * change or delete a purchase. The 进货 button pops up a menu of three ways to enter a purchase. The
 * current row's product is kept for the quick entry. Each entry that closes accepted has the list
 * read again.
 */
#include "stock/PurchaseListWindow.h"

#include "catalog/ProductFinderWindow.h"
#include "chrome/FormKit.h"
#include "chrome/WindowRegistry.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseStore.h"

#include <QMenu>
#include <QPushButton>
#include <array>

namespace moquan {

namespace {

// The eleven columns are in the order in which readRows appends a row's cells; 类别 is last, zero
// wide and hidden, yet still filled.
MonthListForm purchaseForm()
{
    using P = PurchaseListWindow;
    MonthListForm f;
    f.window = &PurchaseListWindow::staticMetaObject;
    f.size = QSize(832, 528);
    f.columns = {
        {QStringLiteral("产品名称"), 180}, {QStringLiteral("产品编号"), 60},
        {QStringLiteral("进货日期"), 75},  {QStringLiteral("产品定价"), 60},
        {QStringLiteral("净额"), 60},      {QStringLiteral("本次进货"), 60},
        {QStringLiteral("进货合计"), 60},  {QStringLiteral("进货净额"), 60},
        {QStringLiteral("备注"), 105},     {QStringLiteral("进货单号"), 60},
        {QStringLiteral("类别"), 0},
    };
    f.hiddenColumns = {P::ColCategory};
    // Four-digit amounts with decimals do not fit in 60 pixels of our font.
    f.fittedColumns = {{P::ColPrice, 60}, {P::ColNet, 60}, {P::ColTotal, 60}, {P::ColTotalNet, 60}};
    // A number taken from the date and time ("20261213174813") was cut to "20261…".
    f.fittedTextColumns = {{P::ColOrderNumber, 60}};
    f.sorter = &ListSortMemory::purchases;
    f.list = QRect(5, 29, 819, 400);
    f.group = QRect(5, 427, 819, 70);
    f.checkAll = QRect(7, 12, 49, 20);
    f.showAll = QRect(53, 12, 76, 20);
    f.byMonthLabel = QRect(131, 12, 64, 20);
    f.year = QRect(192, 12, 58, 20);
    f.yearLabel = QRect(252, 12, 14, 20);
    f.month = QRect(268, 12, 42, 20);
    f.monthLabel = QRect(312, 12, 14, 20);
    f.totals = {QRect(330, 12, 100, 20), QRect(432, 12, 166, 20), QRect(600, 12, 200, 20)};
    f.totalsLeft = 328;
    f.rule = QRect(1, 37, 810, 2);
    f.buttonTop = 42;
    f.buttonLeft = {23, 108, 197, 288, 375, 465, 552, 642, 733};
    f.entryButtons = {{{QStringLiteral("进货"), QStringLiteral("进   货")},
                       {QStringLiteral("按缺货进货"), QStringLiteral("按缺货进货")}}};
    // At the form's height of 528 the list would be 528 - 100 = 428 high, not the form's 400; with
    // formPlacesAtFormSize the form's places hold until the window is first resized.
    f.heightLess = 100;
    f.groupOverlap = 4;
    f.formPlacesAtFormSize = true;
    f.rowMenu = QStringLiteral("编辑");
    f.emptyMenu = QStringLiteral("管理");
    f.emptyMenuEntry = QStringLiteral("进货");
    f.emptyMenuFind = QStringLiteral("查找 ");
    f.stockMode = StockWindow::Mode::Purchasing;
    f.filterTarget = ListFilterWindow::Target::Purchases;
    f.printTitle = QStringLiteral("进货列表");
    f.readFailure = QStringLiteral("进货列表");
    f.totalsWord = QStringLiteral("进货");
    return f;
}

} // namespace

// Without a sorting memory the window keeps its own last sorted column.
PurchaseListWindow::PurchaseListWindow(QWidget *parent) : PurchaseListWindow(nullptr, parent) {}

PurchaseListWindow::PurchaseListWindow(ListSortMemory &sorting, QWidget *parent)
    : PurchaseListWindow(&sorting, parent)
{
}

PurchaseListWindow::PurchaseListWindow(ListSortMemory *sorting, QWidget *parent)
    : MonthListWindow(purchaseForm(), sorting, parent)
{
    // The three ways of entering a purchase, popped up under the 进货 button rather than opening an
    // entry at once.
    purchaseMenu_ = form::menu(this, QStringLiteral("进货菜单"));
    form::menuItem(purchaseMenu_, QStringLiteral("按缺货进货"), this,
                   &PurchaseListWindow::openFromStock);
    form::menuItem(purchaseMenu_, QStringLiteral("按直接快速进货方式"), this,
                   &PurchaseListWindow::quickPurchase);
    form::menuItem(purchaseMenu_, QStringLiteral("按分类查找方式进货"), this,
                   &PurchaseListWindow::purchaseByCategory);
    QPushButton *purchase = entryButton(0);
    connect(purchase, &QPushButton::clicked, this, [this, purchase] {
        purchaseMenu_->popup(purchase->mapToGlobal(QPoint(0, purchase->height())));
    });
    // A row of -1 (no current row) leaves the last product in place, so the quick entry still
    // starts with it.
    connect(view(), &ReportView::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            currentProduct_ = model()->text(row, ColProduct);
    });
    // Last, because open() lists rows through this class's virtuals, which the base constructor
    // cannot reach.
    open();
}

PurchaseListWindow::~PurchaseListWindow() = default;

// ---- The store calls ------------------------------------------------------

Done PurchaseListWindow::readRows(const ListFilter &view, ReportRows &rows, MonthListSums &sums)
{
    // The store first gives the row count, which reserves the rows; each purchase then adds to the
    // three sums and is appended as it is read.
    return PurchaseStore().forEachPurchase(
        view,
        [&rows, &sums](PurchaseRow &&p) {
            sums.quantity += double(p.quantity);
            sums.amount += p.total;
            sums.net += p.totalNet;
            // The purchase is handed over as an rvalue, so its texts are moved into the cells
            // rather than copied; its id is the row's value, which editRow reads back.
            rows.append(
                std::array<ListCell, ColumnCount>{
                    ListCell(std::move(p.product)), ListCell(std::move(p.number)),
                    ListCell(std::move(p.date)), ListCell::money(p.price), ListCell::money(p.net),
                    ListCell::integer(p.quantity), ListCell::money(p.total),
                    ListCell::money(p.totalNet), ListCell(std::move(p.remark)),
                    ListCell(std::move(p.orderNumber)), ListCell(std::move(p.category))},
                p.id);
        },
        [&rows](qsizetype count) { rows.reserve(count); });
}

Done PurchaseListWindow::deleteRow(qint64 id)
{
    return PurchaseStore().deletePurchase(id);
}

Done PurchaseListWindow::deleteRows(const QList<qint64> &ids)
{
    return PurchaseStore().deletePurchases(ids);
}

ExportQuery PurchaseListWindow::exportQuery(const ListFilter &view) const
{
    return purchaseExport(view);
}

// ---- The entry window -----------------------------------------------------

namespace {

// The entry opened over the list, sitting beside it.
int openEntry(QWidget *list, PurchaseEntryWindow::Opening opening)
{
    // With the list as beside, the entry and the product's popup leave the list's rows in sight.
    opening.beside = list;
    return openModal<PurchaseEntryWindow>(list, opening);
}

} // namespace

int PurchaseListWindow::editRow(int row)
{
    // Returns the dialog's result for the caller to act on; the row's value is the purchase id.
    return openEntry(this, PurchaseEntryWindow::Opening::modify(model()->value(row),
                                                                model()->text(row, ColProduct)));
}

void PurchaseListWindow::quickPurchase()
{
    refillIfAccepted(openEntry(this, PurchaseEntryWindow::Opening::quick(currentProduct_)));
}

void PurchaseListWindow::purchaseByCategory()
{
    QString product;
    {
        // The finder lives in this block only, so it is gone before the entry window opens over
        // the list.
        ProductFinderWindow finder(this, this);
        if (finder.exec() != QDialog::Accepted)
            return;
        product = finder.chosenProduct();
    }
    // An accepted finder with no product chosen opens nothing.
    if (product.isEmpty())
        return;
    refillIfAccepted(openEntry(this, PurchaseEntryWindow::Opening::forProduct(product)));
}

} // namespace moquan
