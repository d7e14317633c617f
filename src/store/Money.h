#pragma once
// Money as the program computes, stores and shows it.  An amount is an exact
// count of ten-thousandths of a yuan (Amount): every stored amount has at most
// four decimals (a price in cents times 0.85), so sums, the net rule and the
// commission scale need no rounding tricks or tolerances.  The stored tables
// keep their REAL columns; an amount crosses into a double only there
// (Amount::fromStored, toStored).  The rules that every window shares (the
// net factor, how a row is priced, the whole part the commission scale takes,
// the range a typed number may take, the text form with "￥") live here once.
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <limits>
#include <optional>

namespace moquan::money {

// The net amount of a sale or purchase is this share of its amount, in
// hundredths (so that a price in cents has an exact net in ten-thousandths).
inline constexpr long long kNetPercent = 85;

// An exact amount of money: a whole number of ten-thousandths of a yuan.
// Adding, subtracting and multiplying by a quantity saturate at ±kLimit
// instead of wrapping round, so an absurd sum can never come out as a small
// or negative one; inRange() tells an amount a row may hold from one past it.
class Amount {
public:
    static constexpr qint64 kUnitsPerYuan = 10000;
    static constexpr qint64 kUnitsPerCent = 100;
    // The saturation bound, symmetric so that negating never overflows.
    static constexpr qint64 kLimit = std::numeric_limits<qint64>::max();
    // The largest amount a typed number or a row may hold, 999999999.9999
    // yuan: a seller's prices, quantities and totals fit with room to spare,
    // and at this size four decimals are still exact in a double, so a
    // stored amount reads back as it was typed.
    static constexpr qint64 kLargestTypedUnits = 9999999999999;

    constexpr Amount() = default;
    static constexpr Amount ofTenThousandths(qint64 units) { return Amount(units); }
    static constexpr Amount fromYuan(qint64 yuan) { return Amount(saturatedProduct(yuan, kUnitsPerYuan)); }
    static constexpr Amount fromCents(qint64 cents) { return Amount(saturatedProduct(cents, kUnitsPerCent)); }
    // The largest amount a typed number or a row may hold.
    static constexpr Amount largest() { return Amount(kLargestTypedUnits); }
    // A value read from a REAL column (or a sum of one): rounded half away
    // from zero to four decimals, as its decimal text shows it (the double
    // nearest 0.00005 lies below it and still gives 0.0001).  nan gives 0 and
    // anything past ±kLimit saturates: no book holds such a value.
    static Amount fromStored(double stored);
    // The amount a user typed, read digit by digit (never through a double):
    // blanks around it are ignored; an optional sign, decimal digits with an
    // optional point, an optional exponent ("1e3").  Decimals past the fourth
    // round half away from zero.  Anything else, or past ±largest(), is
    // refused.
    static std::optional<Amount> parse(QStringView text);

    // The value a REAL column stores: the double nearest the amount.
    double toStored() const { return double(units_) / double(kUnitsPerYuan); }
    constexpr qint64 tenThousandths() const { return units_; }
    // Whether a typed number or a row may hold this amount (±largest()).
    constexpr bool inRange() const { return units_ >= -kLargestTypedUnits && units_ <= kLargestTypedUnits; }

    constexpr Amount operator-() const { return Amount(-units_); }
    friend constexpr Amount operator+(Amount a, Amount b) { return Amount(saturatedSum(a.units_, b.units_)); }
    friend constexpr Amount operator-(Amount a, Amount b) { return Amount(saturatedSum(a.units_, -b.units_)); }
    friend constexpr Amount operator*(Amount a, qint64 quantity) { return Amount(saturatedProduct(a.units_, quantity)); }
    friend constexpr Amount operator*(qint64 quantity, Amount a) { return a * quantity; }
    constexpr Amount &operator+=(Amount b) { return *this = *this + b; }
    constexpr Amount &operator-=(Amount b) { return *this = *this - b; }
    friend constexpr auto operator<=>(Amount, Amount) = default;
    friend constexpr bool operator==(Amount, Amount) = default;

    // The net share of the amount (×0.85), half away from zero at the
    // ten-thousandth: exact for every amount in cents.
    constexpr Amount net() const;
    // `percent` hundredths of the amount, the fraction past a ten-thousandth
    // dropped towards zero (the commission's share).
    constexpr Amount percent(int percent) const;
    // The whole yuan of the amount: the fraction dropped towards zero (-2.7
    // gives -2), as the commission scale takes a month's sums.
    constexpr Amount wholeYuan() const { return Amount(units_ / kUnitsPerYuan * kUnitsPerYuan); }
    // The amount to the cent, half away from zero (12.345 is 12.35): the
    // price a row is made at.
    constexpr Amount toCent() const;
    // Whether the amount is a whole number of cents.
    constexpr bool isCents() const { return units_ % kUnitsPerCent == 0; }

    // The amount as the program shows it: all its digits, no trailing zeros
    // in the fraction, "0" for zero.
    QString numberText() const;
    // "￥" + numberText().
    QString text() const;
    // "￥" + the whole yuan of the amount (the commission scale's columns).
    QString wholeText() const;
    // The length of text(), found without writing it.
    qsizetype textLength() const;

private:
    constexpr explicit Amount(qint64 units) : units_(units) {}
    static constexpr qint64 saturated(bool negative) { return negative ? -kLimit : kLimit; }
    static constexpr qint64 saturatedSum(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_add_overflow(a, b, &r) || r < -kLimit)
            return saturated(b < 0);
        return r;
    }
    static constexpr qint64 saturatedProduct(qint64 a, qint64 b)
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(a, b, &r) || r < -kLimit)
            return saturated((a < 0) != (b < 0));
        return r;
    }
    // a / d with the remainder rounded half away from zero (d > 0).
    static constexpr qint64 roundedQuotient(qint64 a, qint64 d)
    {
        const qint64 q = a / d, r = a % d;
        if (r * 2 >= d)
            return q + 1;
        if (r * 2 <= -d)
            return q - 1;
        return q;
    }
    qint64 units_ = 0;
};

constexpr Amount Amount::net() const
{
    // 128 bits, so that no amount overflows on the way (the result is
    // smaller than the amount).
    const __int128 scaled = __int128(units_) * kNetPercent;
    const __int128 q = scaled / 100, r = scaled % 100;
    return Amount(qint64(r * 2 >= 100 ? q + 1 : r * 2 <= -100 ? q - 1 : q));
}

constexpr Amount Amount::percent(int percent) const
{
    return Amount(qint64(__int128(units_) * percent / 100));
}

constexpr Amount Amount::toCent() const
{
    if (units_ > kLimit - kUnitsPerCent || units_ < -kLimit + kUnitsPerCent)
        return *this;
    return Amount(roundedQuotient(units_, kUnitsPerCent) * kUnitsPerCent);
}

// The amounts of a row of `quantity` pieces at `price`: every purchase and
// sale row is priced by this one rule, so that the total a row shows is its
// price times its quantity and its amounts agree with each other: the row
// price P (the price to the cent), its net P×0.85, the amount P×Q and the
// amount's net P×Q×0.85.  A row past ±Amount::largest() saturates; its writer
// refuses it by inRange().
struct RowAmounts {
    Amount price;
    Amount net;
    Amount amount;
    Amount netAmount;
    friend constexpr bool operator==(const RowAmounts &, const RowAmounts &) = default;
};
constexpr RowAmounts amounts(Amount price, qint64 quantity)
{
    const Amount p = price.toCent();
    const Amount amount = p * quantity;
    return {p, p.net(), amount, amount.net()};
}
constexpr Amount rowPrice(Amount price) { return price.toCent(); }

// The commission earned on a net amount at `percent` of it: whole yuan, the
// fraction dropped, as the seller's company reckons it.
constexpr Amount commissionOf(Amount net, int percent) { return net.percent(percent).wholeYuan(); }

// An amount as shown in lists and labels: "￥" + its digits.
inline QString text(Amount amount) { return amount.text(); }
// The total line under a list: label + ":￥" + the amount to the cent (half
// away from zero) with two decimals + "元", e.g. totalLine("总净额", 104.55)
// is "总净额:￥104.55元".
QString totalLine(const QString &label, Amount amount);

} // namespace moquan::money

Q_DECLARE_METATYPE(moquan::money::Amount)
