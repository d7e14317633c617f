#include "dashboard/DashboardPanel.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "dashboard/CalendarTexts.h"
#include "dashboard/CommissionScale.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/FollowUpWindow.h"
#include "dashboard/LunarDateBox.h"
#include "dashboard/YearChartWindow.h"
#include "listtools/ReportModel.h"
#include "store/DateText.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace moquan {

namespace {

// The first year of the 年 box's list: the program's first year of use.
constexpr int kFirstListedYear = 2007;
// The background of the current month's row.
const QColor kThisMonthColor(0xFF, 0xF2, 0xC6);

// The controls keep the places of the main window's form; the panel starts
// lower down.
QRect at(int x, int y, int w, int h)
{
    return QRect(x - DashboardPanel::kArea.x(), y - DashboardPanel::kArea.y(), w, h);
}

QTreeWidget *monthList(QWidget *parent, QRect geom)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QStringLiteral("月统计"));
    list->setGeometry(geom);
    list->setHeaderLabels({QStringLiteral("月"), QStringLiteral("总销售"), QStringLiteral("净营业"),
                           QStringLiteral("比例"), QStringLiteral("拥金")});
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAlternatingRowColors(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {36, 96, 96, 60, 78};
    for (int i = 0; i < 5; ++i)
        list->setColumnWidth(i, widths[i]);
    for (int m = 1; m <= 12; ++m)
        new QTreeWidgetItem(list, {QString::number(m)});
    auto *total = new QTreeWidgetItem(list, {QStringLiteral("合计")});
    QFont bold = total->font(0);
    bold.setBold(true);
    for (int c = 0; c < 5; ++c)
        total->setFont(c, bold);
    list->setToolTip(QStringLiteral("双击查看年度图表"));
    return list;
}

ReportView *reminderList(QWidget *group, const QString &name, const QList<ReportColumn> &columns,
                         QRect geom)
{
    ReportView *view = form::listView(group, name, geom, columns);
    view->setAlternatingRowColors(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lists are small: no horizontal bar taking a row's room, the last
    // column takes what is left, rows as tall as their text, and a cell cut
    // short ends in "…" (the due list's tip shows its row whole).
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalHeader()->setStretchLastSection(true);
    const int rowHeight = view->fontMetrics().height() + 2;
    view->verticalHeader()->setMinimumSectionSize(rowHeight);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->setTextElideMode(Qt::ElideRight);
    return view;
}

} // namespace

DashboardPanel::DashboardPanel(Database &db, QWidget *parent, std::function<QDate()> today)
    : QWidget(parent), db_(db), today_(std::move(today))
{
    setObjectName(QStringLiteral("仪表盘"));
    setGeometry(kArea);
    const QDate now = today_();
    year_ = now.year();

    QGroupBox *stats = form::groupBox(this, QStringLiteral("分组框1"), QStringLiteral("月统计"),
                                      at(8, 110, 404, 226));
    purchases_ = form::checkBox(stats, QStringLiteral("总统计"), QStringLiteral("进货"),
                                QRect(10, 20, 56, 20), true);
    sales_ = form::checkBox(stats, QStringLiteral("已出"), QStringLiteral("销售"), QRect(72, 20, 56, 20));
    stock_ = form::checkBox(stats, QStringLiteral("未出"), QStringLiteral("库存"), QRect(134, 20, 56, 20));
    // Only the list's years can be shown: a typed year would stand in the box
    // above another year's figures.
    yearBox_ = form::comboBox(stats, QStringLiteral("年"), QRect(310, 18, 84, 22), false, {});
    monthly_ = monthList(stats, QRect(8, 46, 388, 172));
    connect(purchases_, &QCheckBox::clicked, this, [this] { chooseMode(purchases_, StatisticsMode::Purchases); });
    connect(sales_, &QCheckBox::clicked, this, [this] { chooseMode(sales_, StatisticsMode::Sales); });
    connect(stock_, &QCheckBox::clicked, this, [this] { chooseMode(stock_, StatisticsMode::Stock); });
    connect(yearBox_, &QComboBox::activated, this, &DashboardPanel::chooseYear);
    connect(monthly_, &QTreeWidget::itemDoubleClicked, this, [this] {
        openModal<YearChartWindow>(window(), mode_, year_);
        refresh();
    });

    calendar_ = new LunarDateBox(this);
    calendar_->setObjectName(QStringLiteral("农历日期框1"));
    // Six weeks of day and lunar lines need the few pixels the clock and
    // festival lines can spare below.
    calendar_->setGeometry(at(418, 112, 215, 174));
    calendar_->setSelectedDate(now);
    connect(calendar_, &QCalendarWidget::clicked, this, &DashboardPanel::pickDay);

    clock_ = form::label(this, QStringLiteral("显示时间"), QString(), at(418, 287, 215, 32), true);
    clock_->setAlignment(Qt::AlignCenter);
    clock_->setStyleSheet(QStringLiteral("color:#19449E;"));
    festival_ = form::label(this, QStringLiteral("节日"), QString(), at(418, 319, 215, 18), true);
    festival_->setAlignment(Qt::AlignCenter);
    festival_->setStyleSheet(QStringLiteral("color:#C0392B;"));

    // A DateText ("2026-12-22") whole, with the cell's margins.
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12;
    QGroupBox *g2 = form::groupBox(this, QStringLiteral("分组框2"), QStringLiteral("产品用完提示"),
                                   at(8, 340, 206, 120));
    due_ = reminderList(g2, QStringLiteral("产品用完提示"),
                        {{QStringLiteral("过期时间"), dateWidth},
                         {QStringLiteral("产品名称"), 56},
                         {QStringLiteral("顾客姓名"), 50}},
                        QRect(6, 18, 194, 96));
    due_->viewport()->installEventFilter(this);
    connect(due_, &ReportView::rowDoubleClicked, this, [this](int row) { openDueCustomer(row); });
    auto *followUp = form::plainButton(this, QStringLiteral("联系提醒"), QStringLiteral("联系提醒"),
                                       at(140, 338, 70, 18));
    connect(followUp, &QPushButton::clicked, this, [this] {
        openModal<FollowUpWindow>(window());
        refresh();
    });
    QGroupBox *g4 = form::groupBox(this, QStringLiteral("分组框4"), QStringLiteral("个人备忘提示"),
                                   at(218, 340, 206, 120));
    memos_ = reminderList(g4, QStringLiteral("备忘"),
                          {{QStringLiteral("时间"), dateWidth}, {QStringLiteral("主题"), 110}},
                          QRect(6, 18, 194, 96));
    QGroupBox *g5 = form::groupBox(this, QStringLiteral("分组框5"), QStringLiteral("信息提示"),
                                   at(428, 340, 205, 120));
    courses_ = reminderList(g5, QStringLiteral("课程"),
                            {{QStringLiteral("时间"), dateWidth},
                             {QStringLiteral("主题"), 56},
                             {QStringLiteral("姓名"), 44}},
                            QRect(6, 18, 193, 96));

    festival_->setText(festivalText(now));
    updateClock();
    refresh();
}

void DashboardPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list has its real height only once shown.
    if (markedRow_ >= 0)
        showMarkedMonth();
}

void DashboardPanel::chooseMode(QCheckBox *box, StatisticsMode mode)
{
    // Unticking the ticked box leaves all three unticked; its mode stays.
    if (box->isChecked())
        for (QCheckBox *other : {purchases_, sales_, stock_})
            if (other != box)
                other->setChecked(false);
    mode_ = mode;
    recomputeStatistics();
}

void DashboardPanel::chooseYear(int index)
{
    bool ok = false;
    const int y = yearBox_->itemText(index).toInt(&ok);
    if (!ok)
        return;
    const QDate today = today_();
    // Choosing the current year is going back to following it.
    chosenYear_ = y == today.year() ? std::nullopt : std::optional<int>(y);
    followYear(today);
    markMonth(today);
    recomputeStatistics();
}

void DashboardPanel::followYear(const QDate &today)
{
    year_ = chosenYear_.value_or(today.year());
    const int last = std::max(today.year(), year_) + 1;
    int first = kFirstListedYear;
    if (yearBox_->count() > 0)
        first = yearBox_->itemText(0).toInt();
    for (int y = first + yearBox_->count(); y <= last; ++y)
        yearBox_->addItem(QString::number(y));
    const int index = yearBox_->findText(QString::number(year_));
    if (index >= 0 && index != yearBox_->currentIndex())
        yearBox_->setCurrentIndex(index);
}

namespace {
const QString kUnreadable = QStringLiteral("无法读取");
const QString kStatistics = QStringLiteral("月统计");

std::optional<DataStamp> stampOrNone(const Result<DataStamp> &stamp)
{
    return stamp ? std::optional<DataStamp>(*stamp) : std::nullopt;
}

} // namespace

void DashboardPanel::markMonth(const QDate &today)
{
    const int row = year_ == today.year() ? today.month() - 1 : -1;
    if (row == markedRow_)
        return;
    for (int m = 0; m < 12; ++m) {
        QTreeWidgetItem *item = monthly_->topLevelItem(m);
        const bool marked = m == row;
        for (int c = 0; c < monthly_->columnCount(); ++c) {
            QFont f = item->font(c);
            f.setBold(marked);
            item->setFont(c, f);
            item->setBackground(c, marked ? QBrush(kThisMonthColor) : QBrush());
            item->setToolTip(c, marked ? QStringLiteral("本月") : QString());
        }
    }
    markedRow_ = row;
    if (row >= 0)
        showMarkedMonth();
}

void DashboardPanel::showMarkedMonth()
{
    // From the bottom up: a month that shows there shows with 合计 whole under
    // it, where brought into view alone December stood at the bottom edge
    // with 合计 cut in half below it; an earlier month scrolls up to the top.
    monthly_->scrollToBottom();
    monthly_->scrollToItem(monthly_->topLevelItem(markedRow_));
}

void DashboardPanel::refresh()
{
    const QDate today = today_();
    followYear(today);
    markMonth(today);
    if (purchases_->isChecked())
        mode_ = StatisticsMode::Purchases;
    if (sales_->isChecked())
        mode_ = StatisticsMode::Sales;
    if (stock_->isChecked())
        mode_ = StatisticsMode::Stock;

    // A stamp that could not be read is no reason to skip: the reads then
    // say what keeps them from the book.  A server that has not answered
    // yet is: the figures shown stay, marked as not current, and the next
    // refresh asks again.
    const Result<DataStamp> now = DashboardStore(db_).stamp(today);
    if (!now && now.kind() == DbFailure::NoAnswer) {
        markNotCurrent(true);
        return;
    }
    markNotCurrent(false);
    if (now)
        lastCurrent_ = QTime::currentTime();
    if (!now || statsStamp_ != *now || statsYear_ != year_ || statsMode_ != mode_)
        recomputeStatistics();
    if (!now || remindersStamp_ != *now)
        refreshReminders();
}

void DashboardPanel::recomputeStatistics()
{
    const DashboardStore store(db_);
    statsStamp_ = stampOrNone(store.stamp(today_()));
    statsYear_ = year_;
    statsMode_ = mode_;

    const Result<std::array<MonthAmounts, 12>> months = store.yearMonths(mode_, year_);
    if (!months && months.kind() == DbFailure::NoAnswer) {
        statsStamp_ = std::nullopt;
        markNotCurrent(true);
        return;
    }
    std::array<MonthFigures, 13> figures;
    if (months) {
        for (size_t m = 0; m < 12; ++m)
            figures[m] = monthFigures((*months)[m]);
        figures[12] = yearFigures(yearTotal(*months)); // the row 合计 under month 12
    } else {
        // A read that failed is said, never shown as months of ￥0; the next
        // refresh reads again.
        statsStamp_ = std::nullopt;
        for (MonthFigures &f : figures)
            f = {kUnreadable, {}, {}, {}};
    }
    monthly_->setToolTip(months ? QString() : readFailureText(kStatistics, months.failure()));
    for (int m = 0; m < 13; ++m) {
        QTreeWidgetItem *item = monthly_->topLevelItem(m);
        const MonthFigures &f = figures[size_t(m)];
        const QString cells[] = {f.amount, f.net, f.rate, f.commission};
        for (int c = 0; c < 4; ++c)
            if (item->text(c + 1) != cells[c])
                item->setText(c + 1, cells[c]);
    }
}

void DashboardPanel::showRows(ReportView *view, const QList<ReminderLine> &lines)
{
    ReportModel *model = view->reportModel();
    bool same = model->rowCount() == lines.size();
    for (int i = 0; same && i < lines.size(); ++i)
        same = model->value(i) == lines[i].value && model->rowCells(i) == lines[i].cells;
    if (same)
        return;
    const int current = view->currentRow();
    const qint64 selected = current >= 0 ? model->value(current) : 0;
    ReportRows rows(model->columnCount());
    rows.reserve(lines.size());
    for (const ReminderLine &line : lines)
        rows.append(line.cells, line.value);
    model->setRows(std::move(rows));
    if (current >= 0) {
        const int again = model->findValue(selected);
        if (again >= 0)
            view->setCurrentRow(again);
    }
}

void DashboardPanel::refreshReminders()
{
    const QDate today = today_();
    const DashboardStore store(db_);
    remindersStamp_ = stampOrNone(store.stamp(today));
    bool allRead = true;
    // A list that could not be read shows why in its own place, never as
    // an empty list; the next refresh reads it again.
    const auto unreadable = [&](ReportView *view, const Failure &failure) {
        allRead = false;
        if (failure.kind == DbFailure::NoAnswer) {
            markNotCurrent(true); // the rows shown stay
            return;
        }
        QStringList cells(view->reportModel()->columnCount());
        cells[0] = kUnreadable;
        cells[1] = failure.reason;
        showRows(view, {{cells, 0}});
    };

    QList<ReminderLine> rows;
    if (const Result<QList<NoteLine>> memos = store.memos()) {
        for (const NoteLine &memo : *memos)
            rows.append({{memo.time, memo.subject}, memo.id});
        showRows(memos_, rows);
    } else {
        unreadable(memos_, memos.failure());
    }

    rows = {};
    // Birthdays stand above the courses; their hidden value is the negated
    // customer id, so it never meets a course id.
    const Result<QList<BirthdayLine>> birthdays = store.birthdays(today);
    const Result<QList<NoteLine>> courses = store.courses();
    if (!birthdays) {
        unreadable(courses_, birthdays.failure());
    } else if (!courses) {
        unreadable(courses_, courses.failure());
    } else {
        for (const BirthdayLine &b : *birthdays)
            rows.append({{b.monthDay, QStringLiteral("生日"), b.name}, -b.customerId});
        for (const NoteLine &course : *courses)
            rows.append({{course.time, course.subject, course.speaker}, course.id});
        showRows(courses_, rows);
    }

    rows = {};
    if (const Result<QList<DueSale>> due = store.dueSales(today)) {
        for (const DueSale &sale : *due)
            rows.append({{sale.until, sale.product, sale.customer}, sale.id});
        showRows(due_, rows);
    } else {
        unreadable(due_, due.failure());
    }
    if (!allRead)
        remindersStamp_ = std::nullopt;
}

void DashboardPanel::markNotCurrent(bool stale)
{
    if (stale == notCurrent_)
        return;
    notCurrent_ = stale;
    // Grey figures with the time they were read: what a user sees at once
    // without a message to dismiss every 5 seconds.
    const QString tip = stale ? QStringLiteral("服务器暂时没有回应：显示的是 %1 读到的数字")
                                    .arg(lastCurrent_.toString(QStringLiteral("HH:mm:ss")))
                              : QString();
    for (QWidget *w : {static_cast<QWidget *>(monthly_), static_cast<QWidget *>(due_),
                       static_cast<QWidget *>(memos_), static_cast<QWidget *>(courses_)}) {
        w->setStyleSheet(stale ? QStringLiteral("color: gray;") : QString());
        w->setToolTip(tip);
    }
}

void DashboardPanel::updateClock()
{
    clock_->setText(clockText(calendar_->selectedDate()));
}

void DashboardPanel::pickDay(const QDate &day)
{
    const QString preset = dateText(day);
    dialogs().beep();
    const DialogAnswer answer =
        dialogs().messageBox(window(), QStringLiteral("[确定] 进货 [否定] 销售 你要做什么？"),
                             QStringLiteral("询问"), DialogIcon::Question, DialogButtons::YesNo);
    const DashboardLinks &links = dashboardLinks();
    const auto &enter = answer == DialogAnswer::Yes ? links.enterPurchaseOn : links.enterSaleOn;
    if (!enter)
        return;
    enter(window(), preset);
    refresh();
}

void DashboardPanel::openDueCustomer(int row)
{
    if (row < 0 || row >= due_->reportModel()->rowCount())
        return;
    const QString customer = due_->reportModel()->text(row, 2);
    if (customer.isEmpty())
        return;
    const DashboardLinks &links = dashboardLinks();
    // A buyer typed at the sale need not be in the register: an empty editor
    // would only fail on saving with "找不到这位顾客".
    const Result<bool> registered = DashboardStore(db_).customerExists(customer);
    if (!registered) {
        dialogs().messageBox(window(),
                             readFailureText(QStringLiteral("顾客资料"), registered.failure()),
                             QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
        return;
    }
    if (!*registered) {
        if (!messages::askAddCustomer(window(), customer) || !links.addCustomer)
            return;
        links.addCustomer(window(), customer);
    } else {
        if (!links.openCustomer)
            return;
        links.openCustomer(window(), customer);
    }
    refresh();
}

bool DashboardPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The due list is narrow: a name cut short shows whole in the tip.
    if (watched == due_->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = due_->indexAt(help->pos()).row();
        if (row >= 0) {
            QToolTip::showText(help->globalPos(), dueRowTip(row), due_->viewport());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString DashboardPanel::dueRowTip(int row) const
{
    const ReportModel *model = due_->reportModel();
    return QStringLiteral("过期时间：%1\n产品名称：%2\n顾客姓名：%3\n（双击一行查看顾客资料）")
        .arg(model->text(row, 0), model->text(row, 1), model->text(row, 2));
}

} // namespace moquan
