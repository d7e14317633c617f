#include "stock/PurchaseListWindow.h"

#include "catalog/ProductFinderWindow.h"
#include "catalog/ProductSearch.h"
#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/ReportModel.h"
#include "chrome/WindowRegistry.h"
#include "listtools/ExportDialog.h"
#include "listtools/ListPrinter.h"
#include "listtools/ListSorting.h"
#include "stock/ListFilterWindow.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseStore.h"
#include "stock/StockWindow.h"
#include "store/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <array>
#include <cmath>

namespace moquan {

namespace {

const QString kWindow = QStringLiteral("PurchaseListWindow");
const QSize kFormSize(832, 528);
constexpr int kFirstYear = 2007;

} // namespace

PurchaseListWindow::PurchaseListWindow(QWidget *parent) : PurchaseListWindow(nullptr, parent) {}

PurchaseListWindow::PurchaseListWindow(ListSortMemory &sorting, QWidget *parent)
    : PurchaseListWindow(&sorting, parent)
{
}

PurchaseListWindow::PurchaseListWindow(ListSortMemory *sorting, QWidget *parent)
    : FramedWindow(kWindow, kFormSize, parent)
{
    sorting_ = sorting ? sorting : &ownSorting_;
    buildForm();
    setUpFrame();
    const QDate today = QDate::currentDate();
    year_->setCurrentText(QString::number(today.year()));
    month_->setCurrentText(QString::number(today.month()));
    view_.kind = ListView::Kind::Month;
    view_.year = today.year();
    view_.month = today.month();
    refill();
    skinButtons();
    connect(this, &FramedWindow::frameLaidOut, this, &PurchaseListWindow::layOutList);
}

PurchaseListWindow::~PurchaseListWindow() = default;

void PurchaseListWindow::buildForm()
{
    const QList<ReportColumn> columns = {
        {QStringLiteral("产品名称"), 180}, {QStringLiteral("产品编号"), 60},
        {QStringLiteral("进货日期"), 75},  {QStringLiteral("产品定价"), 60},
        {QStringLiteral("净额"), 60},      {QStringLiteral("本次进货"), 60},
        {QStringLiteral("进货合计"), 60},  {QStringLiteral("进货净额"), 60},
        {QStringLiteral("备注"), 105},     {QStringLiteral("进货单号"), 60},
        {QStringLiteral("类别"), 0},
    };
    list_ = form::listView(this, QStringLiteral("产品目录"), QRect(5, 29, 819, 400), columns, true);
    list_->setColumnHidden(ColCategory, true);

    group_ = form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(5, 427, 819, 70));
    checkAll_ = form::checkBox(group_, QStringLiteral("全选"), QStringLiteral("全选"),
                               QRect(7, 12, 49, 20));
    showAll_ = form::checkBox(group_, QStringLiteral("显示全部"), QStringLiteral("显示全部"),
                              QRect(53, 12, 76, 20));
    form::label(group_, QStringLiteral("标签按月份显示"), QStringLiteral("按月份显示"),
                QRect(131, 12, 64, 20));
    // The year and month boxes are wider than the form's so that four digits
    // and "12" show whole in our font; the labels after them move along.
    QStringList years;
    for (int y = kFirstYear; y <= QDate::currentDate().year() + 1; ++y)
        years << QString::number(y);
    year_ = form::comboBox(group_, QStringLiteral("年"), QRect(192, 12, 58, 20), false, years);
    form::label(group_, QStringLiteral("标签年"), QStringLiteral("年"), QRect(252, 12, 14, 20));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    month_ = form::comboBox(group_, QStringLiteral("月"), QRect(268, 12, 42, 20), false, months);
    form::label(group_, QStringLiteral("标签月"), QStringLiteral("月"), QRect(312, 12, 14, 20));
    quantitySum_ = form::label(group_, QStringLiteral("总数量"), QStringLiteral("总数量"),
                               QRect(330, 12, 100, 20));
    totalSum_ = form::label(group_, QStringLiteral("现有产品总余额"),
                            QStringLiteral("现有产品总余额"), QRect(432, 12, 166, 20));
    netSum_ = form::label(group_, QStringLiteral("现有产品净额"), QStringLiteral("现有产品净额"),
                          QRect(600, 12, 200, 20));
    rule_ = form::label(group_, QStringLiteral("标签3"), QString(), QRect(1, 37, 810, 2));
    rule_->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    struct Button {
        const char *name;
        const char *text;
        int x;
    };
    const Button buttons[] = {
        {"进货", "进   货", 23},           {"按缺货进货", "按缺货进货", 108},
        {"查找", "查   找", 197},          {"修改", "修   改", 288},
        {"删除", "删   除", 375},          {"删除选中", "删除选中", 465},
        {"导出到Excel", "导出Excel", 552}, {"打印列表", "打印列表", 642},
        {"退出", "退   出", 733},
    };
    QHash<QString, QPushButton *> b;
    int tag = 0;
    for (const Button &d : buttons)
        b.insert(QString::fromUtf8(d.name),
                 form::button(group_, QString::fromUtf8(d.name), QString::fromUtf8(d.text),
                              QRect(d.x, 42, 64, 22), ++tag));

    purchaseMenu_ = form::menu(this, QStringLiteral("进货菜单"));
    form::menuItem(purchaseMenu_, QStringLiteral("按缺货进货"), this,
                   &PurchaseListWindow::purchaseFromStock);
    form::menuItem(purchaseMenu_, QStringLiteral("按直接快速进货方式"), this,
                   &PurchaseListWindow::quickPurchase);
    form::menuItem(purchaseMenu_, QStringLiteral("按分类查找方式进货"), this,
                   &PurchaseListWindow::purchaseByCategory);

    emptyMenu_ = form::menu(this, QStringLiteral("管理"));
    form::menuItem(emptyMenu_, QStringLiteral("进货"), this,
                   &PurchaseListWindow::purchaseFromStock);
    form::menuItem(emptyMenu_, QStringLiteral("查找 "), this, &PurchaseListWindow::openFilter);
    form::menuItem(emptyMenu_, QStringLiteral("导出"), this, &PurchaseListWindow::exportList);
    form::menuItem(emptyMenu_, QStringLiteral("退出"), this, &PurchaseListWindow::frameClose);

    rowMenu_ = form::menu(this, QStringLiteral("编辑"));
    form::menuItem(rowMenu_, QStringLiteral("修改"), this, &PurchaseListWindow::modify);
    form::menuItem(rowMenu_, QStringLiteral("删除"), this, &PurchaseListWindow::deleteCurrent);

    QPushButton *purchase = b.value(QStringLiteral("进货"));
    connect(purchase, &QPushButton::clicked, this, [this, purchase] {
        purchaseMenu_->popup(purchase->mapToGlobal(QPoint(0, purchase->height())));
    });
    connect(b.value(QStringLiteral("按缺货进货")), &QPushButton::clicked, this,
            &PurchaseListWindow::purchaseFromStock);
    connect(b.value(QStringLiteral("查找")), &QPushButton::clicked, this,
            &PurchaseListWindow::openFilter);
    connect(b.value(QStringLiteral("修改")), &QPushButton::clicked, this,
            &PurchaseListWindow::modify);
    connect(b.value(QStringLiteral("删除")), &QPushButton::clicked, this,
            &PurchaseListWindow::deleteCurrent);
    connect(b.value(QStringLiteral("删除选中")), &QPushButton::clicked, this,
            &PurchaseListWindow::deleteChecked);
    connect(b.value(QStringLiteral("退出")), &QPushButton::clicked, this,
            &PurchaseListWindow::frameClose);
    connect(b.value(QStringLiteral("导出到Excel")), &QPushButton::clicked, this,
            &PurchaseListWindow::exportList);
    connect(b.value(QStringLiteral("打印列表")), &QPushButton::clicked, this,
            &PurchaseListWindow::printList);
    enableListSorting(list_, sorting_->purchases);

    connect(checkAll_, &QCheckBox::clicked, this, [this](bool on) {
        ReportModel *m = model();
        for (int row = 0; row < m->rowCount(); ++row)
            m->setChecked(row, on);
    });
    connect(showAll_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            ListView all;
            all.kind = ListView::Kind::All;
            showView(all);
        } else {
            showMonth();
        }
    });
    connect(year_, &QComboBox::activated, this, [this] {
        showAll_->setChecked(false);
        showMonth();
    });
    connect(month_, &QComboBox::activated, this, [this] {
        showAll_->setChecked(false);
        showMonth();
    });
    connect(list_, &ReportView::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            currentProduct_ = model()->text(row, ColProduct);
    });
    connect(list_, &ReportView::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            modify();
    });
    connect(list_, &ReportView::rightClicked, this, &PurchaseListWindow::onRightClicked);
}

ReportModel *PurchaseListWindow::model() const { return list_->reportModel(); }

ReportView *PurchaseListWindow::view() const { return list_; }

void PurchaseListWindow::showMonth()
{
    ListView month;
    month.kind = ListView::Kind::Month;
    month.year = year_->currentText().toInt();
    month.month = month_->currentText().toInt();
    showView(month);
}

void PurchaseListWindow::showView(const ListView &view)
{
    view_ = view;
    refill();
}

void PurchaseListWindow::refill()
{
    setEnabled(false);
    // Filled straight from the statement: no copy of 200 000 purchases between.
    ReportRows rows(ColumnCount);
    ProductTotals totals;
    const Done read = PurchaseStore().forEachPurchase(
        view_,
        [&rows, &totals](PurchaseRow &&p) {
            totals.stock += double(p.quantity);
            totals.value += p.total;
            totals.net += p.totalNet;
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
    if (!read) {
        rows = ReportRows(ColumnCount);
        totals = {};
    }
    model()->setRows(std::move(rows));
    checkAll_->setChecked(false);
    quantitySum_->setText(stockTotalText(totals));
    totalSum_->setText(valueTotalText(totals));
    netSum_->setText(netTotalText(totals));
    layOutTotals();
    fitMoneyColumns();
    setEnabled(true);
    if (!read)
        dialogs().messageBox(
            this, QStringLiteral("进货记录读取失败，列表没有显示。\n") + database().failureText(),
            QStringLiteral("失败"));
}

void PurchaseListWindow::fitMoneyColumns()
{
    // The form's widths are the least; a money column grows to show its
    // widest amount whole (four-digit amounts with decimals do not fit in
    // 60 pixels of our font).
    list_->fitMoneyColumns({{ColPrice, 60}, {ColNet, 60}, {ColTotal, 60}, {ColTotalNet, 60}});
}

void PurchaseListWindow::layOutList()
{
    if (size() == kFormSize && list_->geometry() == QRect(5, 29, 819, 400))
        return;
    const int width = this->width() - 22;
    const int height = this->height() - 100;
    list_->setGeometry(10, list_->y(), width, height);
    group_->setGeometry(10, height + 25, width, group_->height());
    rule_->setGeometry(rule_->x(), rule_->y(), width - 3, rule_->height());
    layOutTotals();
}

void PurchaseListWindow::layOutTotals()
{
    if (!netSum_)
        return;
    // From the 月 label's right edge to the group's; a window made wider
    // gives the totals more room.
    form::layOutRow({quantitySum_, totalSum_, netSum_}, 328, group_->width() - 6, 4);
}

void PurchaseListWindow::onRightClicked(int, const QPoint &globalPos)
{
    QMenu *menu = list_->currentRow() < 0 ? emptyMenu_ : rowMenu_;
    menu->popup(globalPos);
}

void PurchaseListWindow::modify()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    const auto opening =
        PurchaseEntryWindow::Opening::modify(model()->value(row), model()->text(row, ColProduct));
    if (openModal<PurchaseEntryWindow>(this, opening) == QDialog::Accepted)
        refill();
}

void PurchaseListWindow::quickPurchase()
{
    if (openModal<PurchaseEntryWindow>(this, PurchaseEntryWindow::Opening::quick(currentProduct_))
        == QDialog::Accepted)
        refill();
}

void PurchaseListWindow::purchaseFromStock()
{
    if (openModal<StockWindow>(this, sorting_->stock, StockWindow::Mode::Purchasing) == QDialog::Accepted)
        refill();
}

void PurchaseListWindow::purchaseByCategory()
{
    QString product;
    {
        ProductFinderWindow finder(this, this);
        if (finder.exec() != QDialog::Accepted)
            return;
        product = finder.chosenProduct();
    }
    if (product.isEmpty())
        return;
    if (openModal<PurchaseEntryWindow>(this, PurchaseEntryWindow::Opening::forProduct(product))
        == QDialog::Accepted)
        refill();
}

void PurchaseListWindow::openFilter()
{
    ListFilterWindow filter(ListFilterWindow::Target::Purchases, this);
    if (filter.exec() != QDialog::Accepted)
        return;
    // No option ticked leaves the list as it was.
    if (const std::optional<ListView> view = filter.chosenView())
        showView(*view);
}

void PurchaseListWindow::exportList()
{
    exportListToExcel(this, purchaseExport(view_));
}

void PurchaseListWindow::printList()
{
    previewList(this, printedList(list_, QStringLiteral("进货列表"), listViewText(view_),
                                  {quantitySum_->text(), totalSum_->text(), netSum_->text()}));
}

void PurchaseListWindow::deleteCurrent()
{
    const int row = list_->currentRow();
    if (row < 0 || !messages::confirmDelete(this))
        return;
    PurchaseStore store;
    if (store.deletePurchase(model()->value(row)) == PurchaseResult::Ok) {
        refill();
        messages::deleted(this);
    } else {
        refill();
        messages::deleteFailed(this, store.problem());
    }
}

void PurchaseListWindow::deleteChecked()
{
    const QList<int> checked = model()->checkedRows();
    if (checked.isEmpty()) {
        messages::nothingTicked(this);
        return;
    }
    if (!messages::confirmDelete(this))
        return;
    QList<qint64> ids;
    for (const int row : checked)
        ids.append(model()->value(row));
    PurchaseStore store;
    const bool ok = store.deletePurchases(ids) == PurchaseResult::Ok;
    refill();
    if (ok)
        messages::deleted(this);
    else
        messages::deleteFailed(this, store.problem());
}

} // namespace moquan
