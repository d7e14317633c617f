#include "listtools/SortRule.h"

#include "listtools/ListCell.h"
#include "platform/Gbk.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <locale.h>
#include <numeric>
#include <stdlib.h>
#include <string>
#include <vector>

namespace moquan {

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// strtod in the C locale, whatever locale the application runs in (a comma
// decimal point must not change how "12.5" reads).
double toDoubleC(const std::string &number)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(number.c_str(), nullptr, cLocale);
}

} // namespace

namespace {

// The leading number of a trimmed text as atof reads it; *numberEnd is where the
// number ended (0 when there is none).
double leadingNumber(QStringView t, qsizetype *numberEnd)
{
    *numberEnd = 0;
    const qsizetype n = t.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? halfWidth(t[i].unicode()) : u'\0'; };

    qsizetype i = 0;
    // Money columns show "￥" before the amount; the amount is the key.
    if (t.startsWith(u'￥') || t.startsWith(u'¥')) {
        ++i;
        while (i < n && QChar(at(i)).isSpace())
            ++i;
    }

    // The number's characters, in ASCII; on the stack, since a list sort reads
    // every cell of a column.
    char small[64];
    std::string large;
    qsizetype len = 0;
    auto put = [&](char c) {
        if (len < qsizetype(sizeof small))
            small[len] = c;
        else {
            if (large.empty())
                large.assign(small, sizeof small);
            large += c;
        }
        ++len;
    };
    if (at(i) == u'-')
        put('-');
    if (at(i) == u'+' || at(i) == u'-')
        ++i;
    int mantissaDigits = 0;
    while (isDigit(at(i))) {
        put(char(at(i++)));
        ++mantissaDigits;
    }
    if (at(i) == u'.') {
        put('.');
        ++i;
        while (isDigit(at(i))) {
            put(char(at(i++)));
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0.0;
    // An exponent counts only when at least one digit follows "e", "e+" or "e-".
    if (at(i) == u'e' || at(i) == u'E') {
        qsizetype j = i + 1;
        char sign = 0;
        if (at(j) == u'+' || at(j) == u'-')
            sign = char(at(j++));
        if (isDigit(at(j))) {
            put('e');
            if (sign)
                put(sign);
            while (isDigit(at(j)))
                put(char(at(j++)));
            i = j;
        }
    }
    *numberEnd = i;
    const char *begin = large.empty() ? small : large.data();
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, begin + len, value);
    if (ec == std::errc() && end == begin + len)
        return value;
    // Out of range: atof's answer (an infinity, or zero for an underflow).
    return toDoubleC(std::string(begin, size_t(len)));
}

// A text that is a number as a whole: an amount, a count, a price, a rate
// ("85%").
bool isNumberText(QStringView t)
{
    qsizetype end = 0;
    leadingNumber(t, &end);
    if (end == 0)
        return false;
    if (end < t.size() && t[end] == u'%')
        ++end;
    return end == t.size();
}

} // namespace

double sortKey(QStringView text)
{
    qsizetype end = 0;
    return leadingNumber(text.trimmed(), &end);
}

double dateKey(QStringView text)
{
    const QStringView t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    // A run of 1 to `most` digits; -1 when there is none.
    auto digits = [&](int most) {
        int v = 0;
        const qsizetype from = i;
        while (i < n && i - from < most && isDigit(t[i].unicode()))
            v = v * 10 + (t[i++].unicode() - u'0');
        return i == from || (i < n && isDigit(t[i].unicode())) ? -1 : v;
    };
    auto skip = [&](char16_t c) { return i < n && t[i] == c ? (++i, true) : false; };
    const int y = digits(4);
    if (y < 0 || !skip(u'-'))
        return -1;
    const int m = digits(2);
    if (m < 1 || m > 12 || !skip(u'-'))
        return -1;
    const int d = digits(2);
    if (d < 1 || d > 31)
        return -1;
    double key = double(y) * 10000 + m * 100 + d;
    if (i == n)
        return key;
    if (!t[i].isSpace())
        return -1;
    while (i < n && t[i].isSpace())
        ++i;
    const int hh = digits(2);
    if (hh < 0 || hh > 23 || !skip(u':'))
        return -1;
    const int mm = digits(2);
    if (mm < 0 || mm > 59)
        return -1;
    int ss = 0;
    if (skip(u':')) {
        ss = digits(2);
        if (ss < 0 || ss > 59)
            return -1;
    }
    if (i != n)
        return -1;
    return key + (hh * 3600 + mm * 60 + ss) / 100000.0;
}

bool sortKeysEqual(double a, double b) { return a == b || std::fabs(a - b) <= kSortKeyTolerance; }

namespace {

// A key as an unsigned number in the same order (IEEE doubles compare as
// sign-magnitude integers); -0 first becomes +0, as it compares equal.
quint64 orderedBits(double key)
{
    if (key == 0)
        key = 0.0;
    const quint64 bits = std::bit_cast<quint64>(key);
    return bits & (quint64(1) << 63) ? ~bits : bits | (quint64(1) << 63);
}

struct Keyed {
    quint64 bits;
    int index;
};

// A stable least-significant-byte radix sort: eight passes at most, each
// skipped where every key has the same byte there (a column of whole amounts
// leaves most of the low bytes alike).  Several times quicker than a
// comparison sort on the 200 000 rows of a full sales list.
void radixSort(std::vector<Keyed> &items)
{
    const size_t n = items.size();
    std::vector<std::array<quint32, 256>> counts(8);
    for (auto &c : counts)
        c.fill(0);
    for (const Keyed &k : items)
        for (int b = 0; b < 8; ++b)
            ++counts[b][(k.bits >> (8 * b)) & 0xFF];
    std::vector<Keyed> scratch(n);
    for (int b = 0; b < 8; ++b) {
        const auto &c = counts[b];
        if (std::find(c.begin(), c.end(), quint32(n)) != c.end())
            continue; // all alike
        std::array<quint32, 256> start;
        quint32 sum = 0;
        for (int v = 0; v < 256; ++v) {
            start[v] = sum;
            sum += c[v];
        }
        for (const Keyed &k : items)
            scratch[start[(k.bits >> (8 * b)) & 0xFF]++] = k;
        items.swap(scratch);
    }
}

} // namespace

QList<int> sortPermutation(const QList<double> &rawKeys, Qt::SortOrder order)
{
    const qsizetype n = rawKeys.size();
    std::vector<Keyed> items(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const double k = rawKeys[i];
        items[size_t(i)] = {orderedBits(std::isnan(k) ? 0.0 : k), int(i)};
    }
    radixSort(items);

    QList<int> perm(n);
    int *const p = perm.data();
    for (qsizetype i = 0; i < n; ++i)
        p[i] = items[size_t(i)].index;
    const double *const raw = rawKeys.constData();
    auto keyAt = [&](qsizetype k) {
        const double v = raw[p[k]];
        return std::isnan(v) ? 0.0 : v;
    };

    // Keys within the tolerance of their neighbour form one group; each group
    // keeps the present order of its rows.  (Grouping neighbours makes the
    // order well defined even when a chain of close keys spans more than the
    // tolerance.)  Rows of one exact key are in order already: the radix
    // sort is stable.
    qsizetype groupStart = 0;
    for (qsizetype k = 1; k <= n; ++k) {
        if (k == n || !sortKeysEqual(keyAt(k - 1), keyAt(k))) {
            if (k - groupStart > 1 && !std::is_sorted(p + groupStart, p + k))
                std::sort(p + groupStart, p + k);
            groupStart = k;
        }
    }

    if (order == Qt::DescendingOrder)
        std::reverse(p, p + n);
    return perm;
}

ColumnKind columnKind(const QList<const ListCell *> &cells)
{
    bool dates = false;
    bool numbers = false;
    for (const ListCell *cell : cells) {
        if (!cell)
            continue;
        if (!cell->isText()) {
            numbers = true;
            continue;
        }
        const QString text = cell->text();
        const QStringView t = QStringView(text).trimmed();
        if (t.isEmpty())
            continue;
        if (dateKey(t) >= 0)
            dates = true;
        else if (isNumberText(t))
            numbers = true;
        else
            return ColumnKind::Text;
    }
    // Dates among numbers: the texts, whose runs of digits compare as
    // numbers, still order the dates by the whole date.
    if (dates && numbers)
        return ColumnKind::Text;
    return dates ? ColumnKind::Date : ColumnKind::Number;
}

namespace {

// Each text's place in Chinese order; texts that the order counts as equal
// share their place.  Names repeat (a few thousand customers over 200 000
// sales), so each distinct text is placed once and the rows are then sorted
// by place, as numbers.
QList<double> collationRanks(const QList<const ListCell *> &cells)
{
    QHash<QString, int> index;
    QStringList distinct;
    QList<int> ofCell;
    ofCell.reserve(cells.size());
    for (const ListCell *cell : cells) {
        QString text = cell ? cell->text().trimmed() : QString();
        auto it = index.constFind(text);
        if (it == index.constEnd()) {
            it = index.insert(text, int(distinct.size()));
            distinct.append(std::move(text));
        }
        ofCell.append(it.value());
    }
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(distinct.size()));
    for (const QString &t : std::as_const(distinct))
        keys.push_back(collator.sortKey(t));
    std::vector<int> byOrder(size_t(distinct.size()));
    std::iota(byOrder.begin(), byOrder.end(), 0);
    std::stable_sort(byOrder.begin(), byOrder.end(), [&keys](int a, int b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QList<double> rankOf(distinct.size());
    int rank = 0;
    for (size_t k = 0; k < byOrder.size(); ++k) {
        if (k > 0 && keys[size_t(byOrder[k - 1])].compare(keys[size_t(byOrder[k])]) != 0)
            ++rank;
        rankOf[byOrder[k]] = rank;
    }
    QList<double> ranks;
    ranks.reserve(cells.size());
    for (const int i : std::as_const(ofCell))
        ranks.append(rankOf[i]);
    return ranks;
}

} // namespace

QList<int> columnSortPermutation(const QList<const ListCell *> &cells, Qt::SortOrder order)
{
    QList<double> keys;
    switch (columnKind(cells)) {
    case ColumnKind::Number:
        keys.reserve(cells.size());
        for (const ListCell *cell : cells)
            keys.append(cell ? cell->sortKey() : 0.0);
        break;
    case ColumnKind::Date:
        keys.reserve(cells.size());
        for (const ListCell *cell : cells)
            keys.append(cell ? std::max(0.0, dateKey(cell->text())) : 0.0);
        break;
    case ColumnKind::Text:
        keys = collationRanks(cells);
        break;
    }
    return sortPermutation(keys, order);
}

QList<int> sortPermutation(const QStringList &columnTexts, Qt::SortOrder order)
{
    const QList<ListCell> cells = ListCell::fromTexts(columnTexts);
    QList<const ListCell *> column;
    column.reserve(cells.size());
    for (const ListCell &cell : cells)
        column.append(&cell);
    return columnSortPermutation(column, order);
}

void sortRows(QList<ListRow> &rows, int column, Qt::SortOrder order)
{
    QStringList texts;
    texts.reserve(rows.size());
    for (const ListRow &row : rows)
        texts.append(column >= 0 && column < row.cells.size() ? row.cells[column] : QString());

    const QList<int> perm = sortPermutation(texts, order);
    QList<ListRow> sorted;
    sorted.reserve(rows.size());
    for (int from : perm)
        sorted.append(std::move(rows[from]));
    rows = std::move(sorted);
}

Qt::SortOrder ListSorter::click(int column)
{
    const Qt::SortOrder order =
        marker_ == SortMarker::Descending ? Qt::AscendingOrder : Qt::DescendingOrder;
    marker_ = order == Qt::AscendingOrder ? SortMarker::Ascending : SortMarker::Descending;
    lastColumn_ = column;
    return order;
}

SortMarker ListSorter::marker(int column) const
{
    return column == lastColumn_ ? marker_ : SortMarker::None;
}

} // namespace moquan
