#include "dashboard/CommissionScale.h"

#include "store/DateText.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace moquan {

namespace {

struct Threshold {
    money::Amount net;
    int percent;
    const char *text;
};

// Highest first: the first threshold reached gives the step.  Exact amounts
// reach a threshold or not; no tolerance is needed.
constexpr Threshold kScale[] = {
    {money::Amount::fromYuan(80000), 27, "27%"}, {money::Amount::fromYuan(56000), 24, "24%"},
    {money::Amount::fromYuan(32000), 21, "21%"}, {money::Amount::fromYuan(19200), 18, "18%"},
    {money::Amount::fromYuan(9600), 15, "15%"},  {money::Amount::fromYuan(4800), 12, "12%"},
    {money::Amount::fromYuan(1600), 9, "09%"},
};

// The step a net amount reaches; null below the first threshold.
const Threshold *stepReached(money::Amount net)
{
    for (const Threshold &t : kScale) {
        if (net >= t.net)
            return &t;
    }
    return nullptr;
}

// The commission is earned on the whole-yuan amount, as the seller's company
// reckons it; the rate shown is the one that commission was taken at, so a
// month whose fraction alone lifts the net amount over a threshold shows the
// lower rate beside its commission instead of a rate the commission never got.
money::Amount earning(money::Amount amountWhole) { return amountWhole.net(); }

MonthAmounts amounts(money::Amount amountWhole, money::Amount net)
{
    return {amountWhole, net, commission(earning(amountWhole))};
}

} // namespace

CommissionStep commissionStep(money::Amount netAmount)
{
    const Threshold *t = stepReached(netAmount);
    if (!t)
        return {0.0, QString()};
    return {t->percent / 100.0, QString::fromLatin1(t->text)};
}

money::Amount commission(money::Amount netAmount)
{
    const Threshold *t = stepReached(netAmount);
    if (!t)
        return {};
    return money::commissionOf(netAmount, t->percent);
}

MonthAmounts monthAmountsOfSum(money::Amount sum) { return amounts(sum.wholeYuan(), sum.net()); }

MonthAmounts monthAmountsOfStock(money::Amount purchaseSum, money::Amount saleSum)
{
    const money::Amount difference = purchaseSum.wholeYuan() - saleSum.wholeYuan();
    return amounts(difference, difference.net());
}

MonthFigures monthFigures(const MonthAmounts &a)
{
    MonthFigures f;
    f.amount = a.amount.wholeText();
    f.net = a.net.text();
    f.rate = commissionStep(earning(a.amount)).text;
    f.commission = a.commission.wholeText();
    return f;
}

MonthFigures monthFiguresOfSum(money::Amount sum)
{
    return monthFigures(monthAmountsOfSum(sum));
}

MonthFigures monthFiguresOfStock(money::Amount purchaseSum, money::Amount saleSum)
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
    return total;
}

MonthFigures yearFigures(const MonthAmounts &total)
{
    MonthFigures f = monthFigures(total);
    f.rate.clear();
    return f;
}

QString changeText(money::Amount now, money::Amount before)
{
    const money::Amount difference = now - before;
    QString text = (difference < money::Amount() ? QStringLiteral("-") : QStringLiteral("+"))
        + (difference < money::Amount() ? -difference : difference).text();
    if (before > money::Amount()) {
        const double percent =
            double(difference.tenThousandths()) * 100.0 / double(before.tenThousandths());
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
