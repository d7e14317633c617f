#pragma once
// Money as the program computes, stores and shows it.  Amounts are doubles;
// the rules that every window shares (the net factor, how a row is priced,
// the whole part the commission scale takes, four decimals when stored, the
// range a typed number may take, the text form with "￥") live here once.
#include <QString>
#include <optional>

namespace moquan::money {

// The net amount of a sale or purchase is this share of its amount, in
// hundredths (so that a price in cents has an exact net in ten-thousandths).
inline constexpr long long kNetPercent = 85;
inline constexpr double kNetFactor = double(kNetPercent) / 100.0;
// The largest amount, in yuan, that a typed number may hold: a seller's prices,
// quantities and totals fit with room to spare, and at this size four decimals
// are still exact in a double, so a stored amount reads back as it was typed.
inline constexpr double kLargestTyped = 999999999.9999;

// An amount as it is stored: the number as the program shows it (13
// significant digits, which drops the noise of binary arithmetic such as
// 0.1 + 0.2) rounded half away from zero to four decimals.  Values too large
// to carry a fraction, and inf or nan, come back unchanged.
double rounded(double amount);
// The whole part of an amount: the fraction is dropped, not rounded (-2.7
// gives -2).  Only the commission scale takes a month's sums so; a row is
// never priced by it (rowPrice).
double whole(double amount);
// The net amount of an amount.
inline double net(double amount) { return amount * kNetFactor; }
// The price a purchase or sale row is made at: the price as the program
// shows it (numberText) taken to the cent, half away from zero (99.9 stays
// 99.9, 12.345 is 12.35).  inf, nan and amounts past kLargestTyped come back
// unchanged.
double rowPrice(double price);
// The amounts of a row of `quantity` pieces at `price`, as stored: every
// purchase and sale row is priced by this one rule, so that the total a row
// shows is its price times its quantity and its amounts agree with each
// other: the row price P (rowPrice), its net P×0.85, the amount P×Q and the
// amount's net P×Q×0.85, each exact (cents, and ten-thousandths for a net).
struct Amounts {
    double price = 0;
    double net = 0;
    double amount = 0;
    double netAmount = 0;
};
Amounts amounts(double price, long long quantity);
// Whether a number may be taken as typed: finite and within ±kLargestTyped.
bool inRange(double value);
// The amount a user typed: blanks around it are ignored; anything else than
// a plain decimal number (optionally with exponent) within range is refused.
std::optional<double> parse(const QString &text);

// A number as the program shows it: at most 13 significant digits, no
// trailing zeros, "0" for zero (also -0).
QString numberText(double value);
// The amount as a whole number of cents, when its shown text is exactly
// those cents (nearly every amount: a whole price, its net, their sums)
// and they are fewer than 1e13; nothing for any other amount, inf or nan.
std::optional<long long> shownCents(double value);
// numberText(value) read back as a number, found without writing the text
// for whole amounts and amounts in cents (nearly all of them): the value a
// list sorts an amount by and the start of rounded().  inf and nan come back
// unchanged.
double shown(double value);
// An amount as shown in lists and labels: "￥" + numberText.
QString text(double amount);
// The total line under a list: label + ":￥" + the amount with two decimals
// + "元", e.g. totalLine("总净额", 104.55) is "总净额:￥104.55元".
QString totalLine(const QString &label, double amount);

} // namespace moquan::money
