/*
 * Gives the month list window its sales form and the store calls that fill, delete, export and
 * edit its rows. salesForm describes the columns, geometry, menus and words, and the private
 * constructor passes it to MonthListWindow, connects the first entry button to sell and opens the
 * window. readRows streams sale entries from SaleStore, sizing the rows once from the count handed
 * over first and adding each entry to exact totals before its texts are moved into a row. Sums are
 * written only when the whole read succeeded. Deletion goes through SaleStore, which restores the
 * stock, while editing and selling open SaleEntryWindow modally.
 */
#include "stock/SalesListWindow.h"

#include "chrome/WindowRegistry.h"
#include "stock/SaleEntryWindow.h"
#include "stock/SaleStore.h"

#include <QPushButton>

namespace moquan {

namespace {

MonthListForm salesForm()
{
    MonthListForm f;
    f.window = &SalesListWindow::staticMetaObject;
    f.size = QSize(867, 540);
    // The twelve headers follow SaleListColumn's order, so header i names cell i of a row built by
    // takeSaleListRow.
    f.columns = {
        {QStringLiteral("购买顾客"), 100}, {QStringLiteral("购买产品"), 170},
        {QStringLiteral("产品编号"), 60},  {QStringLiteral("销售日期"), 60},
        {QStringLiteral("产品定价"), 60},  {QStringLiteral("净额"), 60},
        {QStringLiteral("数量"), 60},      {QStringLiteral("总金额"), 65},
        {QStringLiteral("总净额"), 65},    {QStringLiteral("客户意见"), 120},
        {QStringLiteral("销售单号"), 0},   {QStringLiteral("类别"), 0},
    };
    // A DateText and four-digit amounts with decimals do not fit in 60
    // pixels of our font.
    f.fittedColumns = {{SaleColDate, 60},
                       {SaleColPrice, 60},
                       {SaleColNet, 60},
                       {SaleColAmount, 65},
                       {SaleColNetAmount, 65}};
    // Picks the sales member of a ListSortMemory, where this list's sorted column is kept.
    f.sorter = &ListSortMemory::sales;
    f.list = QRect(8, 28, 848, 400);
    f.group = QRect(9, 425, 847, 71);
    f.checkAll = QRect(8, 15, 49, 20);
    f.showAll = QRect(61, 15, 68, 20);
    f.byMonthLabel = QRect(141, 15, 64, 20);
    f.year = QRect(209, 15, 62, 20);
    f.yearLabel = QRect(273, 15, 14, 20);
    f.month = QRect(289, 15, 44, 20);
    f.monthLabel = QRect(335, 15, 14, 20);
    // Three places, in the order quantity, amount, net, the same order readRows fills the sums in.
    f.totals = {QRect(351, 15, 100, 20), QRect(452, 15, 170, 20), QRect(626, 15, 200, 20)};
    f.totalsLeft = 351;
    f.rule = QRect(-1, 39, 850, 2);
    f.buttonTop = 44;
    f.buttonLeft = {8, 93, 182, 273, 362, 450, 540, 632, 725};
    f.entryButtons = {{{QStringLiteral("销售"), QStringLiteral("销   售")},
                       {QStringLiteral("库存中销售"), QStringLiteral("库存中销售")}}};
    f.heightLess = 140;
    f.groupOverlap = 3;
    f.formPlacesAtFormSize = false;
    f.rowMenu = QStringLiteral("右键管理");
    f.emptyMenu = QStringLiteral("右键菜单");
    f.emptyMenuEntry = QStringLiteral("销售");
    f.emptyMenuFind = QStringLiteral("查找");
    f.stockMode = StockWindow::Mode::Selling;
    f.filterTarget = ListFilterWindow::Target::Sales;
    f.printTitle = QStringLiteral("销售列表");
    f.readFailure = QStringLiteral("销售列表");
    f.totalsWord = QStringLiteral("销售");
    return f;
}

} // namespace

// With no sort memory the window keeps its own, as the delegated null pointer says.
SalesListWindow::SalesListWindow(QWidget *parent) : SalesListWindow(nullptr, parent) {}

SalesListWindow::SalesListWindow(ListSortMemory &sorting, QWidget *parent)
    : SalesListWindow(&sorting, parent)
{
}

SalesListWindow::SalesListWindow(ListSortMemory *sorting, QWidget *parent)
    : MonthListWindow(salesForm(), sorting, parent)
{
    // Entry button 0 is the first of entryButtons, the "销   售" button.
    connect(entryButton(0), &QPushButton::clicked, this, &SalesListWindow::sell);
    open();
}

SalesListWindow::~SalesListWindow() = default;

// ---- The store calls ------------------------------------------------------

Done SalesListWindow::readRows(const ListFilter &view, ReportRows &rows, MonthListSums &sums)
{
    SaleStore store;
    SalesTotals totals;
    const Done read = store.forEachSaleEntry(
        view,
        [&rows, &totals](SaleListEntry &&e) {
            // Totals are added before the move below, which empties the entry's texts.
            addToSalesTotals(totals, e);
            // The ID is copied out first for the same reason: after the move the entry is not to
            // be read.
            const qint64 id = e.id;
            rows.append(takeSaleListRow(std::move(e)), id);
        },
        [&rows](qsizetype count) { rows.reserve(count); });
    // On failure the sums are left as they were, and the rows handed over so far are for the
    // caller to drop.
    if (!read)
        return read;
    sums = {totals.quantity, totals.amount, totals.net};
    return {};
}

Done SalesListWindow::deleteRow(qint64 id)
{
    // The store raises the product's stock by the sale's quantity, relative to the stock stored
    // now.
    return SaleStore().deleteSale(id);
}

Done SalesListWindow::deleteRows(const QList<qint64> &ids)
{
    // All or none: one refused sale leaves every sale and its stock as it was.
    return SaleStore().deleteSales(ids);
}

ExportQuery SalesListWindow::exportQuery(const ListFilter &view) const { return salesExport(view); }

// ---- The entry window -----------------------------------------------------

int SalesListWindow::editRow(int row)
{
    return openModal<SaleEntryWindow>(this, SaleEntryWindow::Mode::Modify, model()->value(row),
                                      static_cast<QWidget *>(this));
}

void SalesListWindow::sell()
{
    // A new sale carries ID 0, and the list is read again only when the entry window was accepted.
    refillIfAccepted(openModal<SaleEntryWindow>(this, SaleEntryWindow::Mode::New, qint64(0),
                                                static_cast<QWidget *>(this)));
}

} // namespace moquan
