// The sort keys of the list columns and the orders made from them.
#include "FuzzSupport.h"

#include "listtools/SortRule.h"

#include <QSet>
#include <algorithm>
#include <cmath>

using namespace moquan;

namespace {

void checkPermutation(const QList<int> &order, qsizetype count)
{
    FUZZ_CHECK(order.size() == count);
    QList<bool> seen(count, false);
    for (const int i : order) {
        FUZZ_CHECK(i >= 0 && i < count && !seen[i]);
        seen[i] = true;
    }
}

// The group of each key: keys sorted by value, a new group wherever a key is
// not within the tolerance of the one before it.
QList<int> groupsOf(const QList<double> &keys)
{
    QList<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    QList<int> groupAt(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i)
        groupAt[i] =
            i == 0 ? 0 : groupAt[i - 1] + (sortKeysEqual(sorted[i - 1], sorted[i]) ? 0 : 1);
    QList<int> out;
    for (const double k : keys)
        out << groupAt[std::lower_bound(sorted.begin(), sorted.end(), k) - sorted.begin()];
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    (void)sortKey(text);

    // One cell per line: a column of a list.
    const QStringList cells = text.split(QLatin1Char('\n'));
    QList<double> keys;
    for (const QString &c : cells)
        keys << sortKey(c);
    // A column of texts is ordered by the kind its cells decide (numbers,
    // dates or names in Chinese order); whatever the kind, the descending
    // order is the ascending one reversed as a whole.
    const QList<int> ascending = sortPermutation(cells, Qt::AscendingOrder);
    checkPermutation(ascending, cells.size());
    QList<int> reversed = sortPermutation(cells, Qt::DescendingOrder);
    std::reverse(reversed.begin(), reversed.end());
    FUZZ_CHECK(reversed == ascending);
    // Number keys: in order where they differ by more than the tolerance;
    // rows of one group of close keys in their present order.
    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QList<int> byKey = sortPermutation(keys, order);
        checkPermutation(byKey, keys.size());
        if (order == Qt::AscendingOrder) {
            const QList<int> groups = groupsOf(keys);
            for (qsizetype i = 1; i < byKey.size(); ++i) {
                const int a = byKey[i - 1], b = byKey[i];
                FUZZ_CHECK(groups[a] < groups[b] || (groups[a] == groups[b] && a < b));
            }
        }
    }

    // The same cells as rows of a list with a ragged second column.
    QList<ListRow> rows;
    for (qsizetype i = 0; i < cells.size(); ++i)
        rows.append(
            ListRow{i % 2 ? QStringList{cells[i]} : QStringList{cells[i], cells[i]}, i, false, -1});
    sortRows(rows, int(size % 3), size % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
    FUZZ_CHECK(rows.size() == cells.size());
    QSet<qint64> ids;
    for (const ListRow &r : rows)
        ids.insert(r.hiddenValue);
    FUZZ_CHECK(ids.size() == rows.size());

    ListSorter sorter;
    for (size_t i = 0; i < size && i < 16; ++i)
        (void)sorter.click(data[i] % 20 - 2);
    return 0;
}
