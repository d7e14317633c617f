#include "stock/SalesListWindow.h"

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
#include "stock/SaleEntryWindow.h"
#include "stock/SaleStore.h"
#include "stock/StockWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace moquan {

namespace {

const QString kWindow = QStringLiteral("SalesListWindow");
const QSize kFormSize(867, 540);
// The 年 box lists the years from the first year of the book to next year.
constexpr int kFirstYear = 2007;

} // namespace

SalesListWindow::SalesListWindow(QWidget *parent) : SalesListWindow(nullptr, parent) {}

SalesListWindow::SalesListWindow(ListSortMemory &sorting, QWidget *parent)
    : SalesListWindow(&sorting, parent)
{
}

SalesListWindow::SalesListWindow(ListSortMemory *sorting, QWidget *parent)
    : FramedWindow(kWindow, kFormSize, parent)
{
    sorting_ = sorting ? sorting : &ownSorting_;
    buildForm();
    setUpFrame();
    const QDate today = QDate::currentDate();
    view_.kind = ListView::Kind::Month;
    view_.year = today.year();
    view_.month = today.month();
    {
        const QSignalBlocker blockYear(year_);
        const QSignalBlocker blockMonth(month_);
        year_->setCurrentIndex(year_->findText(QString::number(view_.year)));
        month_->setCurrentIndex(month_->findText(QString::number(view_.month)));
    }
    skinButtons();
    showView();
}

SalesListWindow::~SalesListWindow() = default;

void SalesListWindow::buildForm()
{
    const QList<ReportColumn> columns = {
        {QStringLiteral("购买顾客"), 100}, {QStringLiteral("购买产品"), 170},
        {QStringLiteral("产品编号"), 60},  {QStringLiteral("销售日期"), 60},
        {QStringLiteral("产品定价"), 60},  {QStringLiteral("净额"), 60},
        {QStringLiteral("数量"), 60},      {QStringLiteral("总金额"), 65},
        {QStringLiteral("总净额"), 65},    {QStringLiteral("客户意见"), 120},
        {QStringLiteral("销售单号"), 0},   {QStringLiteral("类别"), 0},
    };
    list_ = form::listView(this, QStringLiteral("产品目录"), QRect(8, 28, 848, 400), columns, true);

    group_ = form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(9, 425, 847, 71));
    checkAll_ = form::checkBox(group_, QStringLiteral("全选"), QStringLiteral("全选"),
                               QRect(8, 15, 49, 20));
    showAll_ = form::checkBox(group_, QStringLiteral("显示全部"), QStringLiteral("显示全部"),
                              QRect(61, 15, 68, 20));
    form::label(group_, QStringLiteral("标签按月份显示"), QStringLiteral("按月份显示"),
                QRect(141, 15, 64, 20));
    QStringList years;
    for (int y = kFirstYear; y <= QDate::currentDate().year() + 1; ++y)
        years << QString::number(y);
    year_ = form::comboBox(group_, QStringLiteral("年"), QRect(209, 15, 62, 20), false, years);
    form::label(group_, QStringLiteral("标签年"), QStringLiteral("年"), QRect(273, 15, 14, 20));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    month_ = form::comboBox(group_, QStringLiteral("月"), QRect(289, 15, 44, 20), false, months);
    form::label(group_, QStringLiteral("标签月"), QStringLiteral("月"), QRect(335, 15, 14, 20));
    quantitySum_ = form::label(group_, QStringLiteral("总数量"), QStringLiteral("总数量"),
                               QRect(351, 15, 100, 20));
    amountSum_ = form::label(group_, QStringLiteral("现有产品总余额"),
                             QStringLiteral("现有产品总余额"), QRect(452, 15, 170, 20));
    netSum_ = form::label(group_, QStringLiteral("现有产品净额"), QStringLiteral("现有产品净额"),
                          QRect(626, 15, 200, 20));
    rule_ = form::label(group_, QStringLiteral("标签3"), QString(), QRect(-1, 39, 850, 2));
    rule_->setFrameShape(QFrame::HLine);
    rule_->setFrameShadow(QFrame::Sunken);

    struct ButtonSpec {
        const char *name;
        const char *text;
        int x;
        void (SalesListWindow::*slot)();
    };
    const ButtonSpec buttons[] = {
        {"销售", "销   售", 8, &SalesListWindow::sell},
        {"库存中销售", "库存中销售", 93, &SalesListWindow::sellFromStock},
        {"查找", "查   找", 182, &SalesListWindow::find},
        {"修改", "修   改", 273, &SalesListWindow::modify},
        {"删除", "删   除", 362, &SalesListWindow::deleteCurrent},
        {"删除选中", "删除选中", 450, &SalesListWindow::deleteChecked},
        {"导出到Excel", "导出Excel", 540, &SalesListWindow::exportList},
        {"打印列表", "打印列表", 632, &SalesListWindow::printList},
        {"退出", "退   出", 725, nullptr},
    };
    int tag = 1;
    for (const ButtonSpec &b : buttons) {
        SkinButton *button = form::button(group_, QString::fromUtf8(b.name), QString::fromUtf8(b.text),
                                          QRect(b.x, 44, 64, 22), tag++);
        if (b.slot)
            connect(button, &QPushButton::clicked, this, b.slot);
        else if (qstrcmp(b.name, "退出") == 0)
            connect(button, &QPushButton::clicked, this, &SalesListWindow::frameClose);
    }

    rowMenu_ = form::menu(this, QStringLiteral("右键管理"));
    form::menuItem(rowMenu_, QStringLiteral("修改"), this, &SalesListWindow::modify);
    form::menuItem(rowMenu_, QStringLiteral("删除"), this, &SalesListWindow::deleteCurrent);
    emptyMenu_ = form::menu(this, QStringLiteral("右键菜单"));
    form::menuItem(emptyMenu_, QStringLiteral("销售"), this, &SalesListWindow::sellFromStock);
    form::menuItem(emptyMenu_, QStringLiteral("查找"), this, &SalesListWindow::find);
    form::menuItem(emptyMenu_, QStringLiteral("导出"), this, &SalesListWindow::exportList);
    form::menuItem(emptyMenu_, QStringLiteral("退出"), this, &SalesListWindow::frameClose);

    connect(checkAll_, &QCheckBox::clicked, this, &SalesListWindow::checkAll);
    connect(showAll_, &QCheckBox::clicked, this, &SalesListWindow::showAll);
    connect(year_, &QComboBox::activated, this, &SalesListWindow::showMonth);
    connect(month_, &QComboBox::activated, this, &SalesListWindow::showMonth);
    connect(list_, &ReportView::rowDoubleClicked, this, [this](int row, int) {
        if (row >= 0)
            modify();
    });
    connect(list_, &ReportView::rightClicked, this, &SalesListWindow::rightClicked);
    enableListSorting(list_, sorting_->sales);
}

ReportModel *SalesListWindow::model() const { return list_->reportModel(); }

void SalesListWindow::showView()
{
    setEnabled(false);
    SaleStore store;
    // Filled straight from the statement: no copy of 200 000 sales between.
    ReportRows rows(SaleListColumnCount);
    SalesTotals totals;
    const Done read = store.forEachSaleEntry(
        view_,
        [&rows, &totals](SaleListEntry &&e) {
            addToSalesTotals(totals, e);
            const qint64 id = e.id;
            rows.append(takeSaleListRow(std::move(e)), id);
        },
        [&rows](qsizetype count) { rows.reserve(count); });
    if (!read) {
        rows = ReportRows(SaleListColumnCount);
        totals = {};
    }
    model()->setRows(std::move(rows));
    fitColumns();
    quantitySum_->setText(salesQuantityText(totals));
    amountSum_->setText(salesAmountText(totals));
    netSum_->setText(salesNetText(totals));
    layOutTotals();
    setEnabled(true);
    if (!read)
        dialogs().messageBox(this, QStringLiteral("销售记录读取失败\n") + read.reason(),
                             QStringLiteral("失败"), DialogIcon::Warning);
}

void SalesListWindow::fitColumns()
{
    // The form's widths are the least; the date and money columns grow to
    // show their widest text whole (a DateText and four-digit amounts with
    // decimals do not fit in 60 pixels of our font).
    static const QList<QPair<int, int>> fitted = {{SaleColDate, 60},   {SaleColPrice, 60},
                                                  {SaleColNet, 60},    {SaleColAmount, 65},
                                                  {SaleColNetAmount, 65}};
    // Digits are equally wide, so only texts of the longest length need
    // measuring, and a few of them show every shape (sign, point) there is.
    constexpr int kMeasured = 8;
    const QFontMetrics fm(list_->font());
    const ReportModel *m = model();
    const int rows = m->rowCount();
    for (const auto &[column, least] : fitted) {
        qsizetype longest = 0;
        for (int row = 0; row < rows; ++row)
            longest = qMax(longest, m->textLength(row, column));
        int widest = 0;
        int measured = 0;
        for (int row = 0; row < rows && measured < kMeasured; ++row) {
            if (m->textLength(row, column) != longest)
                continue;
            widest = qMax(widest, fm.horizontalAdvance(m->text(row, column)));
            ++measured;
        }
        list_->setColumnWidth(column, qMax(least, widest + 12));
    }
}

void SalesListWindow::showAll()
{
    if (showAll_->isChecked()) {
        view_ = ListView{ListView::Kind::All, 0, 0, {}, {}, {}};
    } else {
        showMonth();
        return;
    }
    showView();
}

void SalesListWindow::showMonth()
{
    view_ = ListView{ListView::Kind::Month, year_->currentText().toInt(),
                     month_->currentText().toInt(), {}, {}, {}};
    showAll_->setChecked(false);
    showView();
}

void SalesListWindow::checkAll()
{
    const bool on = checkAll_->isChecked();
    for (int r = 0; r < model()->rowCount(); ++r)
        model()->setChecked(r, on);
}

void SalesListWindow::sell()
{
    if (openModal<SaleEntryWindow>(this, SaleEntryWindow::Mode::New, qint64(0)) == QDialog::Accepted)
        showView();
}

void SalesListWindow::sellFromStock()
{
    if (openModal<StockWindow>(this, sorting_->stock, StockWindow::Mode::Selling) == QDialog::Accepted)
        showView();
}

void SalesListWindow::find()
{
    ListFilterWindow filter(ListFilterWindow::Target::Sales, this);
    if (filter.exec() != QDialog::Accepted || !filter.chosenView())
        return;
    view_ = *filter.chosenView();
    showAll_->setChecked(view_.kind == ListView::Kind::All);
    showView();
}

void SalesListWindow::modify()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    if (openModal<SaleEntryWindow>(this, SaleEntryWindow::Mode::Modify, model()->value(row))
        == QDialog::Accepted)
        showView();
}

void SalesListWindow::deleteCurrent()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    if (!messages::confirmDelete(this))
        return;
    SaleStore store;
    const SaleResult r = store.deleteSale(model()->value(row));
    showView();
    if (r == SaleResult::Ok)
        messages::deleted(this);
    else
        messages::deleteFailed(this, store.problem());
}

void SalesListWindow::deleteChecked()
{
    QList<qint64> ids;
    for (const int row : model()->checkedRows())
        ids.append(model()->value(row));
    if (ids.isEmpty()) {
        messages::nothingTicked(this);
        return;
    }
    if (!messages::confirmDelete(this))
        return;
    SaleStore store;
    const SaleResult r = store.deleteSales(ids);
    showView();
    if (r == SaleResult::Ok)
        messages::deleted(this);
    else
        messages::deleteFailed(this, store.problem());
}

void SalesListWindow::exportList()
{
    exportListToExcel(this, salesExport(view_));
}

void SalesListWindow::printList()
{
    previewList(this, printedList(list_, QStringLiteral("销售列表"), listViewText(view_),
                                  {quantitySum_->text(), amountSum_->text(), netSum_->text()}));
}

void SalesListWindow::rightClicked(int, const QPoint &globalPos)
{
    QMenu *menu = list_->currentRow() < 0 ? emptyMenu_ : rowMenu_;
    menu->popup(globalPos);
}

void SalesListWindow::resizeEvent(QResizeEvent *e)
{
    FramedWindow::resizeEvent(e);
    layOutList();
}

// The list takes what the window gains; the group box stays under it.
void SalesListWindow::layOutList()
{
    if (!list_)
        return;
    const int listWidth = qMax(100, width() - 22);
    const int listHeight = qMax(100, height() - (kFormSize.height() - 400));
    list_->setGeometry(10, 28, listWidth, listHeight);
    group_->setGeometry(10, 28 + listHeight - 3, listWidth, group_->height());
    rule_->setGeometry(-1, 39, listWidth - 3, 2);
    layOutTotals();
}

void SalesListWindow::layOutTotals()
{
    if (!netSum_)
        return;
    // From the 月 label's right edge to the group's; a window made wider
    // gives the totals more room.
    form::layOutRow({quantitySum_, amountSum_, netSum_}, 351, group_->width() - 6, 4);
}

} // namespace moquan
