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

double whole(double amount) { return std::trunc(amount) + 0.0; }

namespace {

// A price as a whole number of cents: its shown text (13 significant
// digits) rounded half away from zero at the cent, in decimal, so that a
// price shown as 12.345 is 12.35 although the double nearest 12.345 lies
// below it.  Nothing for inf, nan and prices past kLargestTyped.
std::optional<long long> priceCents(double price)
{
    if (const std::optional<long long> cents = shownCents(price))
        return cents;
    if (!inRange(price))
        return std::nullopt;
    // d.dddddddddddde±x: the 13 digits M and the exponent x, the price being
    // M × 10^(x − 12), so its cents are M × 10^(x − 10).
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, price,
                                       std::chars_format::scientific, kShownDigits - 1);
    const char *p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    long long digits = 0;
    for (; p < written.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    int exponent = 0;
    if (p < written.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    long long cents = digits;
    int shift = exponent - (kShownDigits - 1) + 2;
    // Within kLargestTyped the exponent is at most 8, so the cents never
    // need more than the 13 digits.
    if (shift < -kShownDigits) {
        cents = 0;
    } else if (shift < 0) {
        long long unit = 1;
        for (; shift < 0; ++shift)
            unit *= 10;
        cents = digits / unit + (digits % unit * 2 >= unit ? 1 : 0);
    }
    return negative ? -cents : cents;
}

} // namespace

double rowPrice(double price)
{
    const std::optional<long long> cents = priceCents(price);
    return cents ? double(*cents) / 100 : price;
}

Amounts amounts(double price, long long quantity)
{
    // In whole cents and ten-thousandths of a yuan, so that every amount is
    // exact and a division turns it into the double nearest its decimal
    // text.  A row past the largest amount (refused by its writer anyway)
    // is worked out in doubles.
    long long amountCents = 0, netAmountUnits = 0;
    const std::optional<long long> cents = priceCents(price);
    if (!cents || __builtin_mul_overflow(*cents, quantity, &amountCents)
        || __builtin_mul_overflow(amountCents, kNetPercent, &netAmountUnits)) {
        const double amount = price * double(quantity);
        return {rounded(price), rounded(net(price)), rounded(amount), rounded(net(amount))};
    }
    return {double(*cents) / 100, double(*cents * kNetPercent) / 10000,
            double(amountCents) / 100, double(netAmountUnits) / 10000};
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
