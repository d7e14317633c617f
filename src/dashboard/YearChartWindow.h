#pragma once
// 年度图表: the twelve months of a year as bars, in the statistics mode the
// main window shows (进货, 销售 or 库存), beside the same months of the year
// before, with the commission as a line on its own axis; under the chart the
// year's totals and their change against the same months of the year before.  The figures are
// those of the group 月统计, read through the dashboard's store.
#include "chrome/FramedWindow.h"
#include "dashboard/CommissionScale.h"
#include "dashboard/DashboardStore.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QBarSet;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineSeries;
class QPagedPaintDevice;
class QValueAxis;

namespace moquan {

class YearChartWindow : public FramedWindow {
    Q_OBJECT
public:
    // `today` tells the current year and month (tests give their own).
    YearChartWindow(StatisticsMode mode, int year, QWidget *parent = nullptr,
                    std::function<QDate()> today = &QDate::currentDate);

    int year() const { return year_; }
    StatisticsMode mode() const { return mode_; }
    // The figures shown: the year's months, the year before's, the totals.
    const std::array<MonthAmounts, 12> &months() const { return months_; }
    const std::array<MonthAmounts, 12> &previousMonths() const { return previous_; }
    // The lines under the chart (title line first), as printed.
    QStringList totalLines() const { return totalLines_; }
    QChart *chart() const;
    // Paints the chart and the totals onto one page of `device`; false when
    // the device could not be painted on.
    bool paintPage(QPagedPaintDevice *device) const;

public Q_SLOTS:
    // Reads the year again when the data, the day or the year changed since
    // the last read (the window's timer calls it every 5 seconds).
    void refresh();
    // Reads the year shown and its year before and shows them.
    void reload();
    void readAgain() override { reload(); }
    void print(); // "打印"

private:
    void chooseYear(int index);
    void fillYears();
    QString title() const;

    StatisticsMode mode_;
    int year_;
    std::function<QDate()> today_;
    std::optional<DataStamp> stamp_;
    int stampYear_ = 0;
    std::array<MonthAmounts, 12> months_{};
    std::array<MonthAmounts, 12> previous_{};
    QStringList totalLines_;

    QComboBox *yearBox_ = nullptr;
    QChartView *view_ = nullptr;
    QLabel *totals_ = nullptr;
    QBarSet *current_ = nullptr;
    QBarSet *before_ = nullptr;
    QLineSeries *commission_ = nullptr;
    QBarCategoryAxis *monthsAxis_ = nullptr;
    QValueAxis *amountAxis_ = nullptr;
    QValueAxis *commissionAxis_ = nullptr;
};

} // namespace moquan
