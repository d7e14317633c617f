#include "store/Money.h"

#include <cmath>

namespace moquan::money {

namespace {
// From 2^52 on a double has no fraction left to round, and multiplying by
// 10 000 could overflow to inf (1e308 × 10 000).
constexpr double kNoFraction = 4503599627370496.0;
} // namespace

double rounded(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= kNoFraction)
        return amount;
    const double shown = numberText(amount).toDouble();
    return std::round(shown * 10000.0) / 10000.0 + 0.0;
}

double whole(double price) { return std::trunc(price) + 0.0; }

Amounts amounts(double price, long long quantity)
{
    const double w = whole(price);
    const double amount = w * double(quantity);
    return {rounded(w), rounded(net(w)), rounded(amount), rounded(net(amount))};
}

bool inRange(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestTyped; }

std::optional<double> parse(const QString &text)
{
    bool ok = false;
    // QString::toDouble reads the C locale and also takes "inf" and "nan";
    // inRange turns those away.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !inRange(v))
        return std::nullopt;
    return v + 0.0;
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    return QString::asprintf("%.13g", value);
}

QString text(double amount) { return QChar(0xFFE5) + numberText(amount); }

QString totalLine(const QString &label, double amount)
{
    return label + QStringLiteral(":￥") + QString::number(amount, 'f', 2) + QStringLiteral("元");
}

} // namespace moquan::money
