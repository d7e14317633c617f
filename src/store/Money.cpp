#include "store/Money.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace moquan::money {

namespace {
// From 2^52 on a double has no fraction left to round, and multiplying by
// 10 000 could overflow to inf (1e308 × 10 000).
constexpr double kNoFraction = 4503599627370496.0;
// A stored number is read as its text with 13 significant digits shows it,
// which drops the noise of binary arithmetic (0.1 + 0.2 is 0.3).
constexpr int kShownDigits = 13;

// A stored value as a whole number of ten-thousandths: its text of 13
// significant digits rounded half away from zero at the fourth decimal, in
// decimal, so that a value shown as 0.00005 is 0.0001 although the double
// nearest it lies below.  Nothing for values past the largest amount.
std::optional<long long> shownUnits(double value)
{
    if (!(std::fabs(value) <= double(Amount::kLargestTypedUnits) / double(Amount::kUnitsPerYuan)))
        return std::nullopt;
    constexpr int decimals = 4;
    // d.dddddddddddde±x: the 13 digits M and the exponent x, the value being
    // M × 10^(x − 12), so in units of 10^-decimals it is M × 10^(x − 12 + decimals).
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, value,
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
    long long units = digits;
    int shift = exponent - (kShownDigits - 1) + decimals;
    // Within the largest amount the exponent is at most 8, so the units never
    // need more than 13 digits.
    if (shift < -kShownDigits) {
        units = 0;
    } else if (shift < 0) {
        long long unit = 1;
        for (; shift < 0; ++shift)
            unit *= 10;
        units = digits / unit + (digits % unit * 2 >= unit ? 1 : 0);
    } else {
        for (; shift > 0; --shift)
            units *= 10;
    }
    return negative ? -units : units;
}

} // namespace

// ---- Amount

Amount Amount::fromStored(double stored)
{
    if (std::isnan(stored))
        return {};
    const double scaled = stored * double(kUnitsPerYuan);
    // 2^63 and beyond do not fit; the last doubles below it do.
    if (scaled >= 9223372036854775808.0)
        return Amount(kLimit);
    if (scaled <= -9223372036854775808.0)
        return Amount(-kLimit);
    const double nearest = std::round(scaled);
    // Only a value near half a ten-thousandth can round otherwise in its
    // decimal text than in binary (a value shown as 0.00005 lies a little
    // below it); from 2^52 a double has no fraction to round.
    if (std::fabs(scaled - nearest) < 0.375 || std::fabs(scaled) >= kNoFraction)
        return Amount(qint64(nearest));
    if (const std::optional<long long> units = shownUnits(stored))
        return Amount(*units);
    return Amount(qint64(nearest));
}

std::optional<Amount> Amount::parse(QStringView text)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // The digits, without leading zeros, as a number while it is small
    // enough to matter (more than 19 digits of a whole part are out of
    // range anyway), and the place of the point among them.
    qint64 mantissa = 0;
    int kept = 0;           // digits in mantissa
    int droppedWhole = 0;   // whole digits past those kept (out of range)
    int fractionDigits = 0; // digits of mantissa after the point
    int firstDropped = -1;  // the first fraction digit not kept, for rounding
    bool anyDigit = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            break;
        anyDigit = true;
        const int d = c - u'0';
        if (kept == 0 && d == 0) {
            if (point)
                ++fractionDigits;
            continue;
        }
        if (kept < 18) {
            mantissa = mantissa * 10 + d;
            ++kept;
            if (point)
                ++fractionDigits;
        } else if (!point) {
            ++droppedWhole;
        } else if (firstDropped < 0) {
            firstDropped = d;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            negativeExponent = text[i++] == u'-';
        bool exponentDigit = false;
        for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            exponentDigit = true;
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 100000);
        }
        if (!exponentDigit)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;
    if (mantissa == 0)
        return Amount();
    // The value is mantissa × 10^shift ten-thousandths.
    const int shift = droppedWhole + exponent - fractionDigits + 4;
    qint64 units = mantissa;
    if (shift > 0) {
        for (int k = 0; k < shift; ++k) {
            if (units > kLargestTypedUnits)
                return std::nullopt;
            units *= 10;
        }
    } else if (shift < 0) {
        if (-shift > kept) {
            units = 0; // far below half a ten-thousandth
        } else {
            qint64 unit = 1;
            for (int k = 0; k < -shift; ++k)
                unit *= 10;
            const qint64 rest = units % unit;
            units /= unit;
            // Digits dropped past the 18th lie below this place: they
            // cannot lift a remainder under half to half.
            if (rest * 2 >= unit)
                ++units;
        }
    } else if (firstDropped >= 5) {
        ++units;
    }
    if (units > kLargestTypedUnits)
        return std::nullopt;
    return Amount(negative ? -units : units);
}

namespace {

// The digits of an amount's magnitude, no trailing zeros in the fraction,
// written backwards from `end`; returns the first character.
char *writeUnits(quint64 magnitude, char *end)
{
    char *p = end;
    quint64 whole = magnitude / quint64(Amount::kUnitsPerYuan);
    quint64 fraction = magnitude % quint64(Amount::kUnitsPerYuan);
    if (fraction != 0) {
        int places = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (; places > 0; --places) {
            *--p = char('0' + fraction % 10);
            fraction /= 10;
        }
        *--p = '.';
    }
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    return p;
}

quint64 magnitudeOf(qint64 units) { return units < 0 ? quint64(0) - quint64(units) : quint64(units); }

QString signedText(qint64 units, const QChar *prefix, qsizetype prefixLength)
{
    char buf[32];
    char *const end = buf + sizeof buf;
    char *p = writeUnits(magnitudeOf(units), end);
    if (units < 0)
        *--p = '-';
    QString out(prefixLength + (end - p), Qt::Uninitialized);
    QChar *o = out.data();
    for (qsizetype k = 0; k < prefixLength; ++k)
        *o++ = prefix[k];
    for (; p < end; ++p)
        *o++ = QLatin1Char(*p);
    return out;
}

const QChar kYuanSign(0xFFE5);

} // namespace

QString Amount::numberText() const { return signedText(units_, nullptr, 0); }

QString Amount::text() const { return signedText(units_, &kYuanSign, 1); }

QString Amount::wholeText() const { return signedText(wholeYuan().units_, &kYuanSign, 1); }

qsizetype Amount::textLength() const
{
    const quint64 m = magnitudeOf(units_);
    qsizetype length = 1 + (units_ < 0 ? 1 : 0); // "￥" and the sign
    quint64 whole = m / quint64(kUnitsPerYuan);
    do {
        ++length;
        whole /= 10;
    } while (whole != 0);
    if (quint64 fraction = m % quint64(kUnitsPerYuan); fraction != 0) {
        int places = 4;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        length += 1 + places;
    }
    return length;
}

QString totalLine(const QString &label, Amount amount)
{
    const Amount cents = amount.toCent();
    const quint64 m = magnitudeOf(cents.tenThousandths()) / quint64(Amount::kUnitsPerCent);
    QString digits = QString::number(m / 100) + QLatin1Char('.')
        + QLatin1Char(char('0' + m % 100 / 10)) + QLatin1Char(char('0' + m % 10));
    if (cents < Amount())
        digits.prepend(QLatin1Char('-'));
    return label + QStringLiteral(":￥") + digits + QStringLiteral("元");
}

} // namespace moquan::money
