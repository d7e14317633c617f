/*
 * A list window for one kind of stock row (purchases or sales), laid out from a MonthListForm that
 * supplies geometry, columns, captions and messages. The current ListFilter in view_ drives every
 * refill. The year and month boxes, 显示全部 and the filter dialog each replace view_ and call refill,
 * which reads rows and sums through readRows, loads the model, fits the columns and shows the
 * totals. open() must run after construction: it picks the current month, fills the list for the
 * first time and starts following the frame's layout. Edits, stock entries and deletions each
 * refill afterwards, so the list shows what is stored.
 */
#include "stock/MonthListWindow.h"

#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "listtools/ExportDialog.h"
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"
#include "store/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace moquan {

namespace {

// The 年 box lists the years from the first year of the book to next year.
constexpr int kFirstYear = 2007;

} // namespace

MonthListWindow::MonthListWindow(const MonthListForm &form, ListSortMemory *sorting,
                                 QWidget *parent)
    : FramedWindow(*form.window, form.size, parent), form_(form)
{
    // Without a shared ListSortMemory the window keeps its own, and the sorting is then remembered
    // only for this window's lifetime.
    sorting_ = sorting ? sorting : &ownSorting_;
    buildForm();
    setUpFrame();
}

MonthListWindow::~MonthListWindow() = default;

void MonthListWindow::buildForm()
{
    const MonthListForm &f = form_;
    list_ = form::listView(this, QStringLiteral("产品目录"), f.list, f.columns, true);
    for (const int column : f.hiddenColumns)
        list_->setColumnHidden(column, true);

    group_ = form::groupBox(this, QStringLiteral("分组框1"), QString(), f.group);
    checkAll_ = form::checkBox(group_, QStringLiteral("全选"), QStringLiteral("全选"), f.checkAll);
    showAll_ =
        form::checkBox(group_, QStringLiteral("显示全部"), QStringLiteral("显示全部"), f.showAll);
    form::label(group_, QStringLiteral("标签按月份显示"), QStringLiteral("按月份显示"),
                f.byMonthLabel);
    // The year and month boxes are wider than the form's so that four digits
    // and "12" show whole in our font; the labels after them move along.
    QStringList years;
    // The years run from kFirstYear through the year after the current one, so the box gains an
    // entry each new year.
    for (int y = kFirstYear; y <= QDate::currentDate().year() + 1; ++y)
        years << QString::number(y);
    year_ = form::comboBox(group_, QStringLiteral("年"), f.year, false, years);
    form::label(group_, QStringLiteral("标签年"), QStringLiteral("年"), f.yearLabel);
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    month_ = form::comboBox(group_, QStringLiteral("月"), f.month, false, months);
    form::label(group_, QStringLiteral("标签月"), QStringLiteral("月"), f.monthLabel);
    const std::array<QString, 3> totalNames = {
        QStringLiteral("总数量"), QStringLiteral("现有产品总余额"), QStringLiteral("现有产品净额")};
    for (size_t i = 0; i < totals_.size(); ++i)
        totals_[i] = form::label(group_, totalNames[i], totalNames[i], f.totals[i]);
    rule_ = form::label(group_, QStringLiteral("标签3"), QString(), f.rule);
    rule_->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    struct Button {
        QString name;
        QString text;
        void (MonthListWindow::*slot)();
    };
    // The first entry button gets no slot here, and the second opens the stock window. Each
    // button's place in this array sets its tag and its position from buttonLeft.
    const Button buttons[] = {
        {f.entryButtons[0].first, f.entryButtons[0].second, nullptr},
        {f.entryButtons[1].first, f.entryButtons[1].second, &MonthListWindow::openFromStock},
        {QStringLiteral("查找"), QStringLiteral("查   找"), &MonthListWindow::openFilter},
        {QStringLiteral("修改"), QStringLiteral("修   改"), &MonthListWindow::modify},
        {QStringLiteral("删除"), QStringLiteral("删   除"), &MonthListWindow::deleteCurrent},
        {QStringLiteral("删除选中"), QStringLiteral("删除选中"), &MonthListWindow::deleteChecked},
        {QStringLiteral("导出到Excel"), QStringLiteral("导出Excel"), &MonthListWindow::exportList},
        {QStringLiteral("打印列表"), QStringLiteral("打印列表"), &MonthListWindow::printList},
        {QStringLiteral("退出"), QStringLiteral("退   出"), &MonthListWindow::frameClose},
    };
    int tag = 0;
    for (const Button &b : buttons) {
        QPushButton *button = form::button(group_, b.name, b.text,
                                           QRect(f.buttonLeft[tag], f.buttonTop, 64, 22), tag + 1);
        // Only the first two buttons are stored, in entryButtons_; the others are reached only
        // through their connections.
        if (tag < 2)
            entryButtons_[tag] = button;
        if (b.slot)
            connect(button, &QPushButton::clicked, this, b.slot);
        ++tag;
    }

    rowMenu_ = form::menu(this, f.rowMenu);
    form::menuItem(rowMenu_, QStringLiteral("修改"), this, &MonthListWindow::modify);
    form::menuItem(rowMenu_, QStringLiteral("删除"), this, &MonthListWindow::deleteCurrent);
    emptyMenu_ = form::menu(this, f.emptyMenu);
    form::menuItem(emptyMenu_, f.emptyMenuEntry, this, &MonthListWindow::openFromStock);
    form::menuItem(emptyMenu_, f.emptyMenuFind, this, &MonthListWindow::openFilter);
    form::menuItem(emptyMenu_, QStringLiteral("导出"), this, &MonthListWindow::exportList);
    form::menuItem(emptyMenu_, QStringLiteral("退出"), this, &MonthListWindow::frameClose);

    // Ticks or unticks every row of the model; refill sets 全选 back to unticked with each new set
    // of rows.
    connect(checkAll_, &QCheckBox::clicked, this, [this](bool on) {
        ReportModel *m = model();
        for (int row = 0; row < m->rowCount(); ++row)
            m->setChecked(row, on);
    });
    // Unticking 显示全部 falls back to the month in the year and month boxes, not to an earlier
    // filter.
    connect(showAll_, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            ListFilter all;
            all.kind = ListFilter::Kind::All;
            showView(all);
        } else {
            showMonth();
        }
    });
    // activated fires only on a user's pick, so setting the boxes in code does not refill the
    // list.
    connect(year_, &QComboBox::activated, this, &MonthListWindow::showMonth);
    connect(month_, &QComboBox::activated, this, &MonthListWindow::showMonth);
    connect(list_, &ReportView::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            modify();
    });
    connect(list_, &ReportView::rightClicked, this, &MonthListWindow::onRightClicked);
    // The sort state is the form's chosen member of the ListSortMemory, so each list kind keeps
    // its own.
    enableListSorting(list_, sorting_->*(f.sorter));
}

void MonthListWindow::open()
{
    const QDate today = QDate::currentDate();
    // The list starts on today's month, whatever it showed before.
    view_ = ListFilter{ListFilter::Kind::Month, today.year(), today.month(), {}, {}, {}};
    {
        // Signals are blocked while the boxes are set to that month, and refill below reads view_
        // directly.
        const QSignalBlocker blockYear(year_);
        const QSignalBlocker blockMonth(month_);
        year_->setCurrentIndex(year_->findText(QString::number(view_.year)));
        month_->setCurrentIndex(month_->findText(QString::number(view_.month)));
    }
    skinButtons();
    refill();
    // Connected only once open() has run; from then on, each frame layout resizes the list and the
    // group box.
    connect(this, &FramedWindow::frameLaidOut, this, &MonthListWindow::layOutList);
}

ReportModel *MonthListWindow::model() const { return list_->reportModel(); }

void MonthListWindow::showMonth()
{
    showAll_->setChecked(false);
    ListFilter month;
    month.kind = ListFilter::Kind::Month;
    // The month comes from the 1–12 box, so it always falls inside the range that filteredRows
    // accepts.
    month.year = year_->currentText().toInt();
    month.month = month_->currentText().toInt();
    showView(month);
}

void MonthListWindow::showView(const ListFilter &view)
{
    view_ = view;
    refill();
}

void MonthListWindow::refill()
{
    // The window is disabled while rows are read and loaded, so no button acts on a half-filled
    // list.
    setEnabled(false);
    ReportRows rows(int(form_.columns.size()));
    MonthListSums sums;
    const Done read = readRows(view_, rows, sums);
    // Rows read before a failure stopped the walk are not the list: the list
    // is emptied, and no total is shown for rows that could not be read.
    if (!read.ok())
        rows = ReportRows(int(form_.columns.size()));
    // After a failed read this is an empty set of rows, never a partial one.
    model()->setRows(std::move(rows));
    checkAll_->setChecked(false);
    list_->fitMoneyColumns(form_.fittedColumns);
    for (const auto &[column, least] : form_.fittedTextColumns)
        list_->fitTextColumn(column, least);
    // A null pointer clears all three total labels.
    showTotals(read.ok() ? &sums : nullptr);
    setEnabled(true);
    if (!read.ok())
        dialogs().messageBox(this, readFailureText(form_.readFailure, read.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
}

void MonthListWindow::showTotals(const MonthListSums *sums)
{
    if (sums) {
        const QString total = QStringLiteral("总") + form_.totalsWord;
        // The quantity is printed with no decimals; for example, 12.4 shows as 12.
        totals_[0]->setText(total + QStringLiteral("数量:")
                            + QString::number(sums->quantity, 'f', 0));
        totals_[1]->setText(money::totalLine(total + QStringLiteral("金额"), sums->amount));
        totals_[2]->setText(money::totalLine(QStringLiteral("总净额"), sums->net));
    } else {
        for (QLabel *total : totals_)
            total->clear();
    }
    layOutTotals();
}

void MonthListWindow::layOutList()
{
    // When the form places the list itself, and both the window and the list still have the form's
    // sizes, nothing is moved.
    if (form_.formPlacesAtFormSize && size() == form_.size && list_->geometry() == form_.list)
        return;
    // The list takes what the window gains; the group box stays under it.
    const int width = qMax(100, this->width() - 22);
    const int height = qMax(100, this->height() - form_.heightLess);
    list_->setGeometry(10, form_.list.y(), width, height);
    // The group box sits groupOverlap pixels up over the list's bottom edge and takes the same
    // width.
    group_->setGeometry(10, form_.list.y() + height - form_.groupOverlap, width, group_->height());
    rule_->setGeometry(form_.rule.x(), form_.rule.y(), width - 3, form_.rule.height());
    layOutTotals();
}

void MonthListWindow::layOutTotals()
{
    // From the 月 label's right edge to the group's; a window made wider
    // gives the totals more room.
    form::layOutRow({totals_[0], totals_[1], totals_[2]}, form_.totalsLeft, group_->width() - 6, 4);
}

void MonthListWindow::onRightClicked(int, const QPoint &globalPos)
{
    // With no current row, the menu offers entry, find, export and exit instead of modify and
    // delete.
    QMenu *menu = list_->currentRow() < 0 ? emptyMenu_ : rowMenu_;
    menu->popup(globalPos);
}

void MonthListWindow::refillIfAccepted(int dialogResult)
{
    // A rejected dialog leaves the list as it is, and nothing is read again.
    if (dialogResult == QDialog::Accepted)
        refill();
}

void MonthListWindow::modify()
{
    const int row = list_->currentRow();
    // With no current row, double-click or modify opens nothing.
    if (row >= 0)
        refillIfAccepted(editRow(row));
}

void MonthListWindow::openFromStock()
{
    // The stock window shares the sort memory's stock member, so its sorting is kept between
    // openings.
    refillIfAccepted(openModal<StockWindow>(this, sorting_->stock, form_.stockMode));
}

void MonthListWindow::openFilter()
{
    ListFilterWindow filter(form_.filterTarget, this);
    if (filter.exec() != QDialog::Accepted)
        return;
    // No option ticked leaves the list as it was.
    if (const std::optional<ListFilter> view = filter.chosenView()) {
        // 显示全部 is ticked to match a chosen all-rows filter, and a date or product filter unticks
        // it.
        showAll_->setChecked(view->kind == ListFilter::Kind::All);
        showView(*view);
    }
}

// The export queries what view_ selects rather than taking the rows now loaded.
void MonthListWindow::exportList() { exportListToExcel(this, exportQuery(view_)); }

void MonthListWindow::printList()
{
    // The printout carries a line describing view_ and the current text of the three totals, which
    // is empty after a failed read.
    previewList(this,
                printedList(list_, form_.printTitle, listViewText(view_),
                            {totals_[0]->text(), totals_[1]->text(), totals_[2]->text()}));
}

void MonthListWindow::deleteCurrent()
{
    const int row = list_->currentRow();
    if (row < 0 || !messages::confirmDelete(this))
        return;
    // The row's value is its key for deleteRow. The list is refilled before the message whether or
    // not the delete worked.
    const Done deleted = deleteRow(model()->value(row));
    refill();
    if (deleted.ok())
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
}

void MonthListWindow::deleteChecked()
{
    // Only ticked rows are deleted, not selected ones; with none ticked, a message is shown and
    // nothing is deleted.
    const QList<qint64> ids = model()->checkedValues();
    if (ids.isEmpty()) {
        messages::nothingTicked(this);
        return;
    }
    if (!messages::confirmDelete(this))
        return;
    // All ticked keys are passed in one call, and the list is refilled whatever the outcome, so it
    // shows what is stored.
    const Done deleted = deleteRows(ids);
    refill();
    if (deleted.ok())
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
}

} // namespace moquan
