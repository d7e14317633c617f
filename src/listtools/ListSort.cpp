#include "listtools/ListSort.h"

#include "platform/Gbk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <vector>
#include <cmath>
#include <locale.h>
#include <numeric>
#include <stdlib.h>
#include <string>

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

double sortKey(QStringView text)
{
    const QStringView t = text.trimmed();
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
        }
    }
    const char *begin = large.empty() ? small : large.data();
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, begin + len, value);
    if (ec == std::errc() && end == begin + len)
        return value;
    // Out of range: atof's answer (an infinity, or zero for an underflow).
    return toDoubleC(std::string(begin, size_t(len)));
}

bool sortKeysEqual(double a, double b)
{
    return a == b || std::fabs(a - b) <= kSortKeyTolerance;
}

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
    for (qsizetype i = 0; i < n; ++i)
        perm[i] = items[size_t(i)].index;
    auto keyAt = [&](qsizetype k) {
        const double v = rawKeys[perm[k]];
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
            if (k - groupStart > 1 && !std::is_sorted(perm.begin() + groupStart, perm.begin() + k))
                std::sort(perm.begin() + groupStart, perm.begin() + k);
            groupStart = k;
        }
    }

    if (order == Qt::DescendingOrder)
        std::reverse(perm.begin(), perm.end());
    return perm;
}

QList<int> sortPermutation(const QStringList &columnTexts, Qt::SortOrder order)
{
    QList<double> keys;
    keys.reserve(columnTexts.size());
    for (const QString &text : columnTexts)
        keys.append(sortKey(text));
    return sortPermutation(keys, order);
}

void sortRows(QList<ListRow> &rows, int column, Qt::SortOrder order)
{
    QList<double> keys;
    keys.reserve(rows.size());
    for (const ListRow &row : rows)
        keys.append(column >= 0 && column < row.cells.size() ? sortKey(row.cells[column]) : 0.0);

    const QList<int> perm = sortPermutation(keys, order);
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
