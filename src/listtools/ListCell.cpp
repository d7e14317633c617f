/*
 * Builds list cells that keep a whole number or an amount unformatted and write its text only when
 * asked. Sorting and column measuring get their key or length straight from the number. MoneyWidth
 * gathers amounts one by one into a few representative shapes, so fitting a money column measures
 * a handful of texts instead of every cell.
 */
#include "listtools/ListCell.h"

#include "listtools/SortRule.h"
#include "store/Database.h"
#include "store/Money.h"

#include <algorithm>

namespace moquan {

ListCell ListCell::integer(qint64 value)
{
    ListCell c;
    c.kind_ = Kind::Integer;
    c.integer_ = value;
    return c;
}

ListCell ListCell::money(money::Amount amount)
{
    ListCell c;
    c.kind_ = Kind::Money;
    c.integer_ = amount.tenThousandths();
    return c;
}

QString ListCell::text() const
{
    switch (kind_) {
    case Kind::Integer:
        return QString::number(integer_);
    case Kind::Money:
        return exactAmount().text();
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
        // The double nearest the decimal text, as the text's key reads it.
        return exactAmount().toStored();
    case Kind::Text:
        break;
    }
    // Only text cells go through the text rule of SortRule.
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

// Negating in unsigned arithmetic keeps the most negative qint64 from overflowing.
quint64 magnitude(qint64 n) { return n < 0 ? quint64(0) - quint64(n) : quint64(n); }

} // namespace

qsizetype ListCell::textLength() const
{
    switch (kind_) {
    case Kind::Integer:
        // For -120 this gives 3 digits plus 1 for the sign, so 4.
        return digitCount(magnitude(integer_)) + (integer_ < 0 ? 1 : 0);
    case Kind::Money:
        return exactAmount().textLength();
    case Kind::Text:
        break;
    }
    return text_.size();
}

// ---- MoneyWidth

void MoneyWidth::add(money::Amount amount)
{
    const qint64 units = amount.tenThousandths();
    // Amounts in cents below 1e11 yuan show all their whole digits and at
    // most two decimals; anything else is measured whole.
    constexpr qint64 kShapedBelow = qint64(100000000000) * money::Amount::kUnitsPerYuan;
    // Only amounts in whole cents within this range are reduced to a sign, a whole-yuan count and
    // a cents flag; the rest fall through to the length comparison below.
    if (amount.isCents() && units > -kShapedBelow && units < kShapedBelow) {
        // An amount of -1234.50 yuan counts 1234 toward deepest_, and its half yuan sets cents_.
        const qint64 whole = (units < 0 ? -units : units) / money::Amount::kUnitsPerYuan;
        if (units < 0)
            deepest_ = std::max(deepest_, whole);
        else
            largest_ = std::max(largest_, whole);
        cents_ = cents_ || units % money::Amount::kUnitsPerYuan != 0;
        return;
    }
    // Of the amounts that do not reduce, only the one with the longest text is kept; a tie keeps
    // the first.
    if (const qsizetype length = amount.textLength(); length > otherLength_) {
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
        add(cell.exactAmount());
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
    const auto shape = [&](qint64 whole, qint64 sign) {
        // 11 fen gives two decimals whose digits both show, so once zeroed the shape has the width
        // of any amount with cents.
        const money::Amount a = money::Amount::fromYuan(whole) + money::Amount::fromCents(cents_ ? 11 : 0);
        return zeroed((sign < 0 ? -a : a).text());
    };
    // -1 marks a side with no amounts, so a column of only positive amounts yields no negative
    // shape.
    if (largest_ >= 0)
        out.append(shape(largest_, 1));
    if (deepest_ >= 0)
        out.append(shape(deepest_, -1));
    if (otherLength_ > 0)
        out.append(zeroed(other_.text()));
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
