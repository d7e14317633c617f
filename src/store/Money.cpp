#include "store/Money.h"

#include <charconv>
#include <cmath>

namespace moquan::money {

namespace {
// From 2^52 on a double has no fraction left to round, and multiplying by
// 10 000 could overflow to inf (1e308 × 10 000).
constexpr double kNoFraction = 4503599627370496.0;
// numberText shows 13 significant digits; below this a whole amount is
// written with all its digits, so the text reads back as the amount itself.
constexpr int kShownDigits = 13;
constexpr double kWholeDigitsLimit = 1e13;
} // namespace

std::optional<long long> shownCents(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    if (v == 0)
        return 0;
    // Amounts are mostly cents (a whole price times kNetFactor): when the
    // amount lies so close to a number of cents that its 13 digits show
    // exactly those cents, its text is those cents.  The margin (a quarter
    // of the 13th digit) is far above the rounding error of the test.
    const double cents = std::round(v * 100);
    if (std::fabs(cents) < kWholeDigitsLimit
        && std::fabs(v - cents / 100) < 0.25e-13 * std::fabs(v))
        return static_cast<long long>(cents);
    return std::nullopt;
}

double shown(double v)
{
    if (!std::isfinite(v))
        return v;
    if (v == 0)
        return 0.0;
    if (v == std::trunc(v) && std::fabs(v) < kWholeDigitsLimit)
        return v;
    // The text of an amount in cents reads back as that number of cents,
    // which a correctly rounded division gives.
    if (const std::optional<long long> cents = shownCents(v))
        return double(*cents) / 100;
    // Otherwise the text itself: 13 significant digits, read back.
    char buf[40];
    const auto written =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, kShownDigits);
    double back = 0;
    std::from_chars(buf, written.ptr, back);
    return back;
}

double rounded(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= kNoFraction)
        return amount;
    return std::round(shown(amount) * 10000.0) / 10000.0 + 0.0;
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
