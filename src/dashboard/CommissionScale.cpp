#include "dashboard/CommissionScale.h"

#include "store/DateText.h"
#include "store/Money.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace moquan {

namespace {

struct Threshold {
    double net;
    int percent;
    const char *text;
};

// Highest first: the first threshold reached gives the step.
constexpr Threshold kScale[] = {
    {80000, 27, "27%"}, {56000, 24, "24%"}, {32000, 21, "21%"}, {19200, 18, "18%"},
    {9600, 15, "15%"},  {4800, 12, "12%"},  {1600, 9, "09%"},
};

// The step a net amount reaches; null below the first threshold.
const Threshold *stepReached(double net)
{
    for (const Threshold &t : kScale) {
        if (net >= t.net - kThresholdTolerance)
            return &t;
    }
    return nullptr;
}

QString wholeText(double v) { return QString::number(v, 'f', 0); }

// The commission is earned on the whole-yuan amount, as the seller's company
// reckons it; the rate shown is the one that commission was taken at, so a
// month whose fraction alone lifts the net amount over a threshold shows the
// lower rate beside its commission instead of a rate the commission never got.
double earning(double amountWhole) { return money::net(amountWhole); }

MonthAmounts amounts(double amountWhole, double net)
{
    return {amountWhole, net, commission(earning(amountWhole))};
}

} // namespace

CommissionStep commissionStep(double netAmount)
{
    const Threshold *t = stepReached(netAmount);
    if (!t)
        return {0.0, QString()};
    return {t->percent / 100.0, QString::fromLatin1(t->text)};
}

double commission(double netAmount)
{
    const Threshold *t = stepReached(netAmount);
    if (!t)
        return 0;
    return money::whole(netAmount * t->percent / 100.0);
}

MonthAmounts monthAmountsOfSum(double sum)
{
    if (!std::isfinite(sum))
        sum = 0;
    return amounts(money::whole(sum), money::net(sum));
}

MonthAmounts monthAmountsOfStock(double purchaseSum, double saleSum)
{
    if (!std::isfinite(purchaseSum))
        purchaseSum = 0;
    if (!std::isfinite(saleSum))
        saleSum = 0;
    const double difference = money::whole(purchaseSum) - money::whole(saleSum) + 0.0;
    return amounts(difference, money::net(difference));
}

MonthFigures monthFigures(const MonthAmounts &a)
{
    MonthFigures f;
    f.amount = QStringLiteral("￥") + wholeText(a.amount);
    f.net = money::text(a.net);
    f.rate = commissionStep(earning(a.amount)).text;
    f.commission = QStringLiteral("￥") + wholeText(a.commission);
    return f;
}

MonthFigures monthFiguresOfSum(double sum)
{
    return monthFigures(monthAmountsOfSum(sum));
}

MonthFigures monthFiguresOfStock(double purchaseSum, double saleSum)
{
    return monthFigures(monthAmountsOfStock(purchaseSum, saleSum));
}

MonthAmounts yearTotal(const std::array<MonthAmounts, 12> &months) { return monthsTotal(months, 12); }

int comparedMonths(int year, const QDate &today)
{
    return year == today.year() ? today.month() : 12;
}

MonthAmounts monthsTotal(const std::array<MonthAmounts, 12> &months, int count)
{
    MonthAmounts total;
    for (const MonthAmounts &m : std::span(months).first(size_t(std::clamp(count, 0, 12)))) {
        total.amount += m.amount;
        total.net += m.net;
        total.commission += m.commission;
    }
    // Twelve additions leave binary noise in the net amount (the net share of each
    // month); the year's net is shown as stored amounts are.
    total.net = money::rounded(total.net) + 0.0;
    return total;
}

MonthFigures yearFigures(const MonthAmounts &total)
{
    MonthFigures f = monthFigures(total);
    f.rate.clear();
    return f;
}

QString changeText(double now, double before)
{
    const double difference = money::rounded(now - before) + 0.0;
    QString text = (difference < 0 ? QStringLiteral("-￥") : QStringLiteral("+￥"))
        + money::numberText(std::abs(difference));
    if (before > 0) {
        const double percent = difference * 100.0 / before;
        text += QStringLiteral("（%1%2%）")
                    .arg(percent < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                    .arg(QString::number(std::abs(percent), 'f', 1));
    }
    return text;
}

QString monthFirstDay(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? dateText(first) : QString();
}

QString monthLastDay(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? dateText(first.addDays(first.daysInMonth() - 1)) : QString();
}

} // namespace moquan
