#include "listtools/ListCell.h"

#include "listtools/SortRule.h"
#include "store/Database.h"
#include "store/Money.h"

#include <cmath>

namespace moquan {

namespace {

// Below this a whole amount is written with all its digits, so the shown
// text reads back as the amount itself.
constexpr double kWholeDigitsLimit = 1e13;

} // namespace

ListCell ListCell::integer(qint64 value)
{
    ListCell c;
    c.kind_ = Kind::Integer;
    c.integer_ = value;
    return c;
}

ListCell ListCell::money(double amount)
{
    ListCell c;
    c.kind_ = Kind::Money;
    c.money_ = amount;
    return c;
}

QString ListCell::text() const
{
    switch (kind_) {
    case Kind::Integer:
        return QString::number(integer_);
    case Kind::Money:
        return moquan::money::text(money_);
    case Kind::Text:
        break;
    }
    return text_;
}

double ListCell::sortKey() const
{
    switch (kind_) {
    case Kind::Integer:
        return double(integer_);
    case Kind::Money:
        // "￥inf" and "￥nan" have no leading number.
        return std::isfinite(money_) ? money::shown(money_) : 0.0;
    case Kind::Text:
        break;
    }
    return moquan::sortKey(text_);
}

namespace {

qsizetype digitCount(quint64 n)
{
    qsizetype d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

quint64 magnitude(qint64 n) { return n < 0 ? quint64(0) - quint64(n) : quint64(n); }

} // namespace

qsizetype moneyTextLength(double v)
{
    if (v == 0)
        return 2; // "￥0"
    if (!std::isfinite(v))
        return ListCell::money(v).text().size();
    const double a = std::fabs(v);
    const qsizetype sign = v < 0 ? 1 : 0;
    if (v == std::trunc(v) && a < kWholeDigitsLimit)
        return 1 + sign + digitCount(quint64(a));
    // An amount in cents shows the whole part, and a point with one or two
    // digits unless the cents are round.
    if (const std::optional<long long> cents = money::shownCents(v)) {
        const quint64 c = magnitude(*cents);
        const quint64 fraction = c % 100;
        return 1 + sign + digitCount(c / 100) + (fraction == 0 ? 0 : fraction % 10 == 0 ? 2 : 3);
    }
    // The rare amount of another shape is measured on its text.
    return money::text(v).size();
}

qsizetype ListCell::textLength() const
{
    switch (kind_) {
    case Kind::Integer:
        return digitCount(magnitude(integer_)) + (integer_ < 0 ? 1 : 0);
    case Kind::Money:
        return moneyTextLength(money_);
    case Kind::Text:
        break;
    }
    return text_.size();
}

// ---- MoneyWidth

void MoneyWidth::add(double amount)
{
    const double a = std::fabs(amount);
    // Whole amounts and amounts in cents below 1e11 show all their whole
    // digits and at most two decimals; anything else is measured whole.
    if (a < 1e11) {
        const bool whole = a == std::trunc(a);
        if (whole || std::fabs(a - std::round(a * 100) / 100) < 0.25e-13 * a) {
            if (amount < 0)
                deepest_ = std::max(deepest_, a);
            else
                largest_ = std::max(largest_, a);
            cents_ = cents_ || !whole;
            return;
        }
    }
    if (const qsizetype length = moneyTextLength(amount); length > otherLength_) {
        otherLength_ = length;
        other_ = amount;
    }
}

void MoneyWidth::addText(const QString &text)
{
    if (text.size() > longestText_.size())
        longestText_ = text;
}

void MoneyWidth::add(const ListCell &cell)
{
    if (cell.isMoney())
        add(cell.amount());
    else
        addText(cell.text());
}

QStringList MoneyWidth::shapes() const
{
    QStringList out;
    auto zeroed = [](QString text) {
        for (QChar &c : text)
            if (c.isDigit())
                c = QLatin1Char('0');
        return text;
    };
    // An amount with the whole digits of `a` and, when any row has cents,
    // two decimals, as the money module writes it, its digits zeroed.
    const auto shape = [&](double a, double sign) {
        return zeroed(moquan::money::text(sign * (std::trunc(a) + (cents_ ? 0.11 : 0))));
    };
    if (largest_ >= 0)
        out.append(shape(largest_, 1));
    if (deepest_ >= 0)
        out.append(shape(deepest_, -1));
    if (otherLength_ > 0)
        out.append(zeroed(ListCell::money(other_).text()));
    if (!longestText_.isEmpty())
        out.append(zeroed(longestText_));
    return out;
}

QList<ListCell> ListCell::fromTexts(const QStringList &texts)
{
    QList<ListCell> cells;
    cells.reserve(texts.size());
    for (const QString &t : texts)
        cells.append(ListCell(t));
    return cells;
}

QStringList ListCell::texts(const QList<ListCell> &cells)
{
    QStringList out;
    out.reserve(cells.size());
    for (const ListCell &c : cells)
        out.append(c.text());
    return out;
}

} // namespace moquan
