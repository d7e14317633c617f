#pragma once
// The monthly figures of the main window's group 月统计: a month's amount, its
// net amount (its money::Amount::net()), the commission rate that the net amount
// reaches on the tiered scale, and the commission. Plain arithmetic; the month
// sums come from the database in the window.
#include "store/Money.h"

#include <QDate>
#include <QString>
#include <array>

namespace moquan {

struct CommissionStep {
    double rate;  // 0 below the first threshold
    QString text; // "09%" ... "27%"; empty below the first threshold
};

// The step of the scale that a net amount reaches: below 1600 none (rate 0,
// empty text); from 1600 "09%", 4800 "12%", 9600 "15%", 19200 "18%",
// 32000 "21%", 56000 "24%", from 80000 "27%".
CommissionStep commissionStep(money::Amount netAmount);

// The commission of a net amount: net × the rate that net reaches, truncated
// towards zero to whole yuan; 0 below 1600.
money::Amount commission(money::Amount netAmount);

// The four texts of one month (columns 总销售, 净营业, 比例, 拥金).
struct MonthFigures {
    QString amount;     // "￥" + the amount as an integer
    QString net;        // "￥" + the net amount, up to 13 significant digits
    QString rate;       // the rate text of the scale
    QString commission; // "￥" + the commission as an integer
};

// The figures of one month as numbers, from which the texts above are made:
// the amount shown, the net amount and the commission.
struct MonthAmounts {
    money::Amount amount;
    money::Amount net;
    money::Amount commission;
    bool operator==(const MonthAmounts &) const = default;
};

// Modes 1 (进货) and 3 (销售): the month's sum of purchases or sales; a month
// without rows passes 0. The amount column is the sum truncated towards zero
// and the net amount keeps the sum's fraction; the commission is taken from
// the net of the truncated amount, and the rate shown is the one it was taken
// at, so the two always agree.
MonthFigures monthFiguresOfSum(money::Amount sum);
// Mode 2 (库存): purchases less sales, each sum first truncated towards zero.
MonthFigures monthFiguresOfStock(money::Amount purchaseSum, money::Amount saleSum);
// The same rules as numbers.
MonthAmounts monthAmountsOfSum(money::Amount sum);
MonthAmounts monthAmountsOfStock(money::Amount purchaseSum, money::Amount saleSum);
// The texts of a month's numbers (the rate from the net of its whole amount).
MonthFigures monthFigures(const MonthAmounts &amounts);

// A year's totals: the months' amounts, net amounts and commissions added up
// (each month's commission is on its own net amount, so the year's is their
// sum, not the scale applied to the year's net amount).
MonthAmounts yearTotal(const std::array<MonthAmounts, 12> &months);
// The sum of a year's first `count` months (0 to 12), as yearTotal sums them.
MonthAmounts monthsTotal(const std::array<MonthAmounts, 12> &months, int count);
// How many months of `year` a comparison with the year before takes, so that
// both sides cover the same months: January to today's month in the current
// year (a year to date against the whole year before would look like a
// fall), all twelve in any other year.
int comparedMonths(int year, const QDate &today);
// The texts of a year's totals: as a month's, without a rate.
MonthFigures yearFigures(const MonthAmounts &total);
// The change of a year's figure against the year before: "+￥1200（+12.5%）",
// "-￥300（-3%）", "+￥500" when the year before was not above zero.
QString changeText(money::Amount now, money::Amount before);

// The first and last day of a month as DateText ("2012-02-01", "2012-02-29"),
// the last by the Gregorian leap-year rule. Empty texts for a month outside 1-12.
QString monthFirstDay(int year, int month);
QString monthLastDay(int year, int month);

} // namespace moquan
