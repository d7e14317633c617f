/*
 * Draws one statistics mode's year as monthly bars beside the year before, with each month's
 * commission as a line on its own right-hand axis, and writes the year's totals and its change
 * against the year before below the chart. The bar sets, line and axes are made once in the
 * constructor with twelve zero entries; reload reads both years from DashboardStore and replaces
 * those entries in place. A 5-second timer calls refresh, which reloads only when the store's
 * DataStamp differs from the one saved by the last reload, could not be saved, or belongs to
 * another year. totalLines_ feeds both the label and print/paintPage, so printed text matches the
 * last reload.
 */
#include "dashboard/YearChartWindow.h"

#include "chrome/FormKit.h"
#include "dashboard/ChartPage.h"
#include "store/Database.h"
#include "store/Result.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>

namespace moquan {

namespace {

constexpr QSize kForm(800, 580);
const QColor kThisYear(0x2E, 0x6F, 0xD0);
const QColor kYearBefore(0xB8, 0xCE, 0xF0);
// Selected colour of the current year's bars; reload selects only the current month's bar, so only
// it is drawn in this colour.
const QColor kThisMonth(0xE6, 0x7E, 0x22);
const QColor kCommission(0xC0, 0x39, 0x2B);

QString modeWord(StatisticsMode mode)
{
    switch (mode) {
    case StatisticsMode::Purchases:
        return QStringLiteral("进货");
    case StatisticsMode::Sales:
        return QStringLiteral("销售");
    case StatisticsMode::Stock:
        return QStringLiteral("库存");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

// An axis range that holds every value and zero, with a little room above.
std::pair<double, double> rangeOf(std::initializer_list<const std::array<MonthAmounts, 12> *> years,
                                  money::Amount MonthAmounts::*field)
{
    // Both ends start at 0 so zero is always inside the range: months from 50 to 900 give 0 to
    // 900, and negative months (as purchases less sales can give) push low below 0 while high
    // stays at least 0.
    double low = 0, high = 0;
    for (const auto *months : years)
        for (const MonthAmounts &m : *months) {
            low = std::min(low, (m.*field).toStored());
            high = std::max(high, (m.*field).toStored());
        }
    // Since low ≤ 0 ≤ high, this holds only when every value is 0; a range of 0 to 100 keeps the
    // axis from having no span.
    if (high <= low)
        high = low + 100;
    return {low, high};
}

} // namespace

YearChartWindow::YearChartWindow(StatisticsMode mode, int year, QWidget *parent,
                                 std::function<QDate()> today)
    : FramedWindow(staticMetaObject, kForm, parent), mode_(mode), year_(year),
      today_(std::move(today))
{
    form::label(this, QStringLiteral("标签年"), QStringLiteral("年份："), QRect(12, 32, 44, 20));
    yearBox_ = form::comboBox(this, QStringLiteral("年"), QRect(58, 30, 84, 22), false);
    connect(yearBox_, &QComboBox::activated, this, &YearChartWindow::chooseYear);
    form::label(this, QStringLiteral("统计"), QStringLiteral("统计：") + modeWord(mode_),
                QRect(160, 32, 120, 20));

    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));

    // Labels stay empty until reload names both sets after their years.
    before_ = new QBarSet(QString());
    before_->setColor(kYearBefore);
    before_->setBorderColor(kYearBefore.darker(115));
    current_ = new QBarSet(QString());
    current_->setColor(kThisYear);
    current_->setBorderColor(kThisYear.darker(120));
    current_->setSelectedColor(kThisMonth);
    // Twelve entries exist from the start because reload only replaces values by month index 0 to
    // 11 and never appends.
    for (int m = 0; m < 12; ++m) {
        before_->append(0);
        current_->append(0);
    }
    auto *bars = new QBarSeries;
    bars->append(before_);
    bars->append(current_);
    bars->setBarWidth(0.8);
    chart->addSeries(bars);

    commission_ = new QLineSeries;
    commission_->setName(QStringLiteral("拥金（右轴）"));
    commission_->setPen(QPen(kCommission, 2));
    commission_->setPointsVisible(true);
    // Line points sit at x = 0 to 11, the same positions as the twelve month categories, so each
    // point stands over its month's bars.
    for (int m = 0; m < 12; ++m)
        commission_->append(m, 0);
    chart->addSeries(commission_);

    monthsAxis_ = new QBarCategoryAxis;
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("%1月").arg(m);
    monthsAxis_->append(months);
    chart->addAxis(monthsAxis_, Qt::AlignBottom);
    amountAxis_ = new QValueAxis;
    amountAxis_->setLabelFormat(QStringLiteral("%.0f"));
    amountAxis_->setTitleText(QStringLiteral("金额（￥）"));
    chart->addAxis(amountAxis_, Qt::AlignLeft);
    commissionAxis_ = new QValueAxis;
    commissionAxis_->setLabelFormat(QStringLiteral("%.0f"));
    commissionAxis_->setTitleText(QStringLiteral("拥金（￥）"));
    commissionAxis_->setLinePenColor(kCommission);
    commissionAxis_->setLabelsColor(kCommission);
    chart->addAxis(commissionAxis_, Qt::AlignRight);
    // Series are attached only after both they and the axes were added to the chart, as Qt Charts
    // needs.
    bars->attachAxis(monthsAxis_);
    bars->attachAxis(amountAxis_);
    commission_->attachAxis(monthsAxis_);
    commission_->attachAxis(commissionAxis_);

    view_ = new QChartView(chart, this);
    view_->setObjectName(QStringLiteral("图表"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setGeometry(8, 58, kForm.width() - 16, 400);

    totals_ = form::label(this, QStringLiteral("合计"), QString(),
                          QRect(16, 462, kForm.width() - 32, 76));
    totals_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    totals_->setTextFormat(Qt::PlainText);

    auto *printButton = form::button(this, QStringLiteral("打印"), QStringLiteral("打印"),
                                     QRect(kForm.width() / 2 - 90, 546, 72, 24), 1);
    connect(printButton, &QPushButton::clicked, this, &YearChartWindow::print);
    auto *closeButton = form::button(this, QStringLiteral("关闭"), QStringLiteral("关闭"),
                                     QRect(kForm.width() / 2 + 18, 546, 72, 24), 2);
    connect(closeButton, &QPushButton::clicked, this, &YearChartWindow::frameClose);

    setUpFrame();
    reload();
    skinButtons();

    // Parented to the window, so the timer stops with it.
    auto *timer = new QTimer(this);
    timer->setInterval(5000);
    connect(timer, &QTimer::timeout, this, &YearChartWindow::refresh);
    timer->start();
}

QChart *YearChartWindow::chart() const { return view_->chart(); }

QString YearChartWindow::title() const
{
    QString text = QStringLiteral("%1年%2月统计").arg(year_).arg(modeWord(mode_));
    // The day comes from the function given to the constructor, not from the clock directly.
    if (year_ == today_().year())
        text += QStringLiteral("（橙色为本月）");
    return text;
}

void YearChartWindow::chooseYear(int index)
{
    bool ok = false;
    const int y = yearBox_->itemText(index).toInt(&ok);
    // Text that is not a number, or the year already shown, reads nothing.
    if (!ok || y == year_)
        return;
    year_ = y;
    reload();
}

void YearChartWindow::fillYears()
{
    // The years with rows, and the one shown even when it has none.
    // A list that could not be read leaves the year shown alone in the box;
    // the totals below say why the chart is empty.
    const Result<QList<int>> read = DashboardStore(database()).yearsWithRows();
    // A failed read yields an empty list, so only year_ is put in the box.
    QList<int> years = read ? *read : QList<int>();
    if (!years.contains(year_)) {
        years.append(year_);
        std::sort(years.begin(), years.end());
    }
    QStringList texts;
    for (int y : years)
        texts << QString::number(y);
    QStringList now;
    for (int i = 0; i < yearBox_->count(); ++i)
        now << yearBox_->itemText(i);
    // The box is refilled only when its years changed, so reloads with the same years leave its
    // items untouched.
    if (now != texts) {
        yearBox_->clear();
        yearBox_->addItems(texts);
    }
    // year_ was added to the list above when missing, so findText always finds it.
    yearBox_->setCurrentIndex(yearBox_->findText(QString::number(year_)));
}

void YearChartWindow::refresh()
{
    const Result<DataStamp> now = DashboardStore(database()).stamp(today_());
    // An optional without value compares unequal, so a failed last read, a stamp that cannot be
    // read now, a changed stamp or a year changed since all read again.
    if (!now || stamp_ != *now || stampYear_ != year_)
        reload();
}

void YearChartWindow::reload()
{
    const QDate today = today_();
    const DashboardStore store(database());
    // The stamp is taken before the reads, so a change made during them gives the next refresh a
    // different stamp and another read.
    const Result<DataStamp> stamp = store.stamp(today);
    stamp_ = stamp ? std::optional<DataStamp>(*stamp) : std::nullopt;
    stampYear_ = year_;
    fillYears();

    const Result<std::array<MonthAmounts, 12>> months = store.yearMonths(mode_, year_);
    const Result<std::array<MonthAmounts, 12>> previous = store.yearMonths(mode_, year_ - 1);
    // Either year failing counts as unreadable; each failed year falls back to twelve zero months.
    const bool unreadable = !months || !previous;
    months_ = months ? *months : std::array<MonthAmounts, 12>{};
    previous_ = previous ? *previous : std::array<MonthAmounts, 12>{};
    if (unreadable)
        stamp_ = std::nullopt; // the next refresh reads again
    // Months that could not be read are not drawn as bars of 0: the chart
    // stands aside for the line that says why.
    view_->setHidden(unreadable);

    current_->setLabel(QStringLiteral("%1年").arg(year_));
    before_->setLabel(QStringLiteral("%1年").arg(year_ - 1));
    for (int m = 0; m < 12; ++m) {
        // Bars and axes take doubles, so each amount goes in through toStored.
        current_->replace(m, months_[size_t(m)].amount.toStored());
        before_->replace(m, previous_[size_t(m)].amount.toStored());
    }
    QList<QPointF> line;
    for (int m = 0; m < 12; ++m)
        line.append(QPointF(m, months_[size_t(m)].commission.toStored()));
    commission_->replace(line);

    // The best month stands out among the month names; the current month
    // (only in the current year) in its own colour.
    int best = 0;
    // Starts at January and moves only on a strictly larger amount, so ties keep the earlier
    // month: amounts 5, 9, 9 make February the best.
    for (int m = 1; m < 12; ++m)
        if (months_[size_t(m)].amount > months_[size_t(best)].amount)
            best = m;
    // False when every amount is zero; then no month gets the star and the best-month line is left
    // out.
    const bool anyRows = std::any_of(months_.begin(), months_.end(),
                                     [](const MonthAmounts &a) { return a.amount != money::Amount(); });
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << (anyRows && m - 1 == best ? QStringLiteral("★%1月").arg(m)
                                           : QStringLiteral("%1月").arg(m));
    // Categories are rebuilt only when the star moved or appeared, not on every reload.
    if (monthsAxis_->categories() != names) {
        monthsAxis_->clear();
        monthsAxis_->append(names);
    }
    current_->deselectAllBars();
    // Only in the current year; today.month() − 1 is that month's index, so in any other year no
    // bar is selected.
    if (year_ == today.year())
        current_->selectBar(today.month() - 1);

    const auto [low, high] = rangeOf({&months_, &previous_}, &MonthAmounts::amount);
    // Eight per cent headroom above the highest value: a high of 1000 gives 1080 before
    // applyNiceNumbers rounds the ends to tidy values.
    amountAxis_->setRange(low, high * 1.08);
    amountAxis_->applyNiceNumbers();
    const auto [cLow, cHigh] = rangeOf({&months_}, &MonthAmounts::commission);
    // The commission axis ranges over this year only, since only this year's commission is drawn.
    commissionAxis_->setRange(cLow, cHigh * 1.08);
    commissionAxis_->applyNiceNumbers();
    chart()->setTitle(title());

    const MonthAmounts total = yearTotal(months_);
    const MonthFigures figures = yearFigures(total);
    // The change is taken over the same months of both years.
    const int compared = comparedMonths(year_, today);
    const MonthAmounts sameMonths = monthsTotal(months_, compared);
    const MonthAmounts sameMonthsBefore = monthsTotal(previous_, compared);
    totalLines_.clear();
    if (unreadable) {
        // When both years fail, this year's failure is the one shown.
        totalLines_ << readFailureText(QStringLiteral("%1年的统计").arg(year_),
                                       months ? previous.failure() : months.failure());
        totals_->setStyleSheet(QStringLiteral("color:#C0392B;"));
    } else {
        totals_->setStyleSheet(QString());
        totalLines_ << QStringLiteral("%1年合计：总金额 %2　净营业 %3　拥金 %4")
                           .arg(year_)
                           .arg(figures.amount, figures.net, figures.commission);
        // The current year names its months: even in December its last
        // month is not over.
        const QString against =
            year_ != today.year() ? QStringLiteral("比%1年").arg(year_ - 1)
            : compared == 1       ? QStringLiteral("1月比%1年1月").arg(year_ - 1)
                                  : QStringLiteral("1—%1月比%2年1—%1月").arg(compared).arg(year_ - 1);
        // The comparison label: another year compares whole years; the current year with compared
        // = 1 names January alone, and with compared = 5 reads "1—5月比" the year before "1—5月".
        totalLines_ << QStringLiteral("%1：总金额 %2　净营业 %3　拥金 %4")
                           .arg(against,
                                changeText(sameMonths.amount, sameMonthsBefore.amount),
                                changeText(sameMonths.net, sameMonthsBefore.net),
                                changeText(sameMonths.commission, sameMonthsBefore.commission));
        if (anyRows)
            totalLines_ << QStringLiteral("最好的月份：%1月 %2")
                               .arg(best + 1)
                               .arg(months_[size_t(best)].amount.wholeText());
    }
    // Lines are joined with line breaks into a plain-text label, so nothing in them is read as
    // markup.
    totals_->setText(totalLines_.join(QLatin1Char('\n')));
}

bool YearChartWindow::paintPage(QPagedPaintDevice *device) const
{
    // Printing and paging use the same title, chart view and lines as the window, so the page
    // shows the last reload.
    return paintPicturePage(device, title(), view_, totalLines_);
}

void YearChartWindow::print() { previewPicturePage(this, title(), view_, totalLines_); }

} // namespace moquan
