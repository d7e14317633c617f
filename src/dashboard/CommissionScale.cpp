#include "dashboard/CommissionScale.h"

#include "store/DateText.h"
#include "store/Money.h"

#include <cmath>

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
MonthFigures figures(double amountWhole, double net)
{
    const double earning = money::net(amountWhole);
    MonthFigures f;
    f.amount = QStringLiteral("￥") + wholeText(amountWhole);
    f.net = money::text(net);
    f.rate = commissionStep(earning).text;
    f.commission = QStringLiteral("￥") + wholeText(commission(earning));
    return f;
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

MonthFigures monthFiguresOfSum(double sum)
{
    if (!std::isfinite(sum))
        sum = 0;
    return figures(money::whole(sum), money::net(sum));
}

MonthFigures monthFiguresOfStock(double purchaseSum, double saleSum)
{
    if (!std::isfinite(purchaseSum))
        purchaseSum = 0;
    if (!std::isfinite(saleSum))
        saleSum = 0;
    const double difference = money::whole(purchaseSum) - money::whole(saleSum) + 0.0;
    return figures(difference, money::net(difference));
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
