/*
 * These tests cover how list columns are sorted. sortKey reads the leading number of a text (after
 * trimmed blanks, full-width forms and a ￥ sign) and gives 0 when there is none; sortKeysEqual
 * treats nearby keys as ties; dateKey turns a date, with an optional time, into a comparable
 * number or -1. sortPermutation and sortRows apply these keys with a stable order, use pinyin
 * collation for names, and make descending the exact reverse of ascending. ListCell must give the
 * same key as its text, and ListSorter decides the direction and the header marker for each click.
 */
#include "listtools/ListCell.h"
#include "listtools/SortRule.h"
#include "store/Database.h"
#include "store/Money.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace moquan;

// Declares the test slots; each *_data slot feeds the slot of the same name.
class TestListSort : public QObject {
    Q_OBJECT

private slots:
    void sortKey_data();
    void sortKey();
    void keysWithinToleranceAreEqual();
    void dateKey_data();
    void dateKey();
    void sortRows_data();
    void sortRows();
    void wholeRowsMove();
    void cellKeyIsTheKeyOfItsText_data();
    void cellKeyIsTheKeyOfItsText();
    void amountCellsOverManyAmounts();
    void matchesStableInsertionOnManyTies();
    void textColumnMatchesPlainCollation();
    void directionRule();
    void reopenedWindowKeepsLastColumnButNoMarker();
};

void TestListSort::sortKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("key");

    // The number is read from the start of the text and stops at the first character that cannot
    // continue it. So "1,234" gives 1 and "2010-05-01" gives 2010, a sign must be followed
    // directly by digits or a point ("- 5" gives 0), and an exponent needs digits ("3e" gives 3).
    // Text with no number, including hex, inf and nan, gives 0.
    QTest::newRow("integer") << "12" << 12.0;
    QTest::newRow("decimal, blanks trimmed") << "  12.5 " << 12.5;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("sign and point") << "-.5kg" << -0.5;
    QTest::newRow("trailing point") << "7." << 7.0;
    QTest::newRow("exponent") << "1.5e+06" << 1.5e6;
    QTest::newRow("incomplete exponent") << "3e" << 3.0;
    QTest::newRow("exponent sign without digits") << "3e+x" << 3.0;
    QTest::newRow("date reads as its year") << "2010-05-01" << 2010.0;
    QTest::newRow("number then text") << "3号" << 3.0;
    QTest::newRow("thousands comma stops") << "1,234" << 1.0;
    QTest::newRow("name") << "玫瑰精油" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("sign then blank") << "- 5" << 0.0;
    QTest::newRow("no hex") << "0x1A" << 0.0;
    QTest::newRow("no inf") << "inf" << 0.0;
    QTest::newRow("no nan") << "nan" << 0.0;
    // Full-width digits, point and minus, and ideographic blanks, are read like their ASCII forms.
    QTest::newRow("full-width digits") << "１２．５" << 12.5;
    QTest::newRow("full-width sign") << "－７" << -7.0;
    QTest::newRow("ideographic blanks") << "\u3000８\u3000" << 8.0;
    // ￥ is skipped only at the start, before the sign; "12￥" reads 12 because the number ends at
    // the sign.
    QTest::newRow("money") << "￥12.5" << 12.5;
    QTest::newRow("negative money") << "￥-150" << -150.0;
    QTest::newRow("money in exponent form") << "￥1.5e+06" << 1.5e6;
    QTest::newRow("money sign in the middle") << "12￥" << 12.0;
}

void TestListSort::sortKey()
{
    QFETCH(QString, text);
    QFETCH(double, key);
    QCOMPARE(moquan::sortKey(text), key);
}

void TestListSort::keysWithinToleranceAreEqual()
{
    // A difference of 5e-8 at 1.0 counts as equal and 2e-7 does not, so the tolerance lies between
    // the two. "1e999" overflows to infinity and equals HUGE_VAL.
    QVERIFY(sortKeysEqual(1.0, 1.00000005));
    QVERIFY(sortKeysEqual(1.00000005, 1.0));
    QVERIFY(!sortKeysEqual(1.0, 1.0000002));
    QVERIFY(sortKeysEqual(HUGE_VAL, moquan::sortKey(u"1e999")));
}

void TestListSort::dateKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("key");
    // A date gives yyyymmdd as a number, so 2026-12-31 gives 20261231.0. A time adds its seconds
    // since midnight divided by 100 000: 08:30:15 is 30 615 s, giving 20110305.30615, always below
    // the next day.
    QTest::newRow("DateText") << "2026-12-31" << 20261231.0;
    QTest::newRow("unpadded") << " 2011-3-5 " << 20110305.0;
    QTest::newRow("with a time") << "2011-03-05 08:30:15" << 20110305 + 30615 / 100000.0;
    QTest::newRow("time without seconds") << "2011-03-05 23:59" << 20110305 + 86340 / 100000.0;
    // Any text that is not a valid, whole y-m-d date with a four-digit year gives -1, including
    // out-of-range months or days, trailing text, dashless digits and empty text.
    QTest::newRow("month 13") << "2011-13-01" << -1.0;
    QTest::newRow("day 0") << "2011-01-00" << -1.0;
    QTest::newRow("text after") << "2011-01-02号" << -1.0;
    QTest::newRow("digits only") << "20110305" << -1.0;
    QTest::newRow("five-digit year") << "20111-01-01" << -1.0;
    QTest::newRow("name") << "玫瑰" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
}

void TestListSort::dateKey()
{
    QFETCH(QString, text);
    QFETCH(double, key);
    QCOMPARE(moquan::dateKey(text), key);
}

void TestListSort::sortRows_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ascending");
    // Each order entry is an index into `texts`, so {1, 0, 3, 2} means "12" first and "100" last.
    QTest::addColumn<QList<int>>("order"); // present indices, top to bottom

    const QStringList prices{"12.5", "12", "100", "20"};
    // Compared as numbers, not as text: 12 < 12.5 < 20 < 100, whereas text order would put "100"
    // first.
    QTest::newRow("prices ascending") << prices << true << QList<int>{1, 0, 3, 2};
    QTest::newRow("prices descending") << prices << false << QList<int>{2, 3, 0, 1};
    const QStringList money{"￥12.5", "￥12", "￥100", "￥20", "￥-1"};
    QTest::newRow("money ascending") << money << true << QList<int>{4, 1, 0, 3, 2};

    // Names in pinyin order both ways: bai, lan, mei, mo.
    const QStringList names{"玫瑰", "百合", "兰花", "茉莉"};
    QTest::newRow("names in pinyin order") << names << true << QList<int>{1, 2, 0, 3};
    QTest::newRow("names in pinyin order, descending") << names << false << QList<int>{3, 0, 2, 1};
    const QStringList people{"张伟", "王芳", "李娜", "陈静", "安琪"};
    // In pinyin order: an, chen, li, wang, zhang.
    QTest::newRow("surnames") << people << true << QList<int>{4, 3, 2, 1, 0};
    // Runs of digits as numbers, before the characters.
    const QStringList numbered{"3号", "甲", "10号", "乙"};
    // 3号 comes before 10号 because the digit runs compare as numbers, and both come before 甲 and 乙.
    QTest::newRow("numbered names") << numbered << true << QList<int>{0, 2, 1, 3};
    // Letters without regard to case; equal texts keep their order.
    const QStringList latin{"b", "A", "a", "B2", "b10"};
    // A and a are equal when case is ignored and keep their input order (1, 2); then b, B2, and
    // b10, where 2 < 10 as numbers.
    QTest::newRow("letters without case") << latin << true << QList<int>{1, 2, 0, 3, 4};
    QTest::newRow("empty names first")
        << QStringList{"张三", "", "李四", " "} << true << QList<int>{1, 3, 2, 0};
    QTest::newRow("empty amount counts as 0")
        << QStringList{"5", "", "-3"} << true << QList<int>{2, 1, 0};

    // Dates by the whole date, padded or not, empty first.
    const QStringList dates{"2011-03-01", "2010-05-01", "2011-01-02", "2010-01-09", "2011-12-31"};
    // 2010-05-01 and 2010-01-09 would tie on sortKey (both 2010); the whole date separates them.
    QTest::newRow("dates ascending") << dates << true << QList<int>{3, 1, 2, 0, 4};
    QTest::newRow("dates descending") << dates << false << QList<int>{4, 0, 2, 1, 3};
    const QStringList unpadded{"2026-1-1", "2026-12-31", "2026-2-15", "", "2025-12-31"};
    // Descending: 2026-12-31, 2026-2-15, 2026-1-1, 2025-12-31, and the empty text last; text order
    // would wrongly place "2026-2-15" above "2026-12-31".
    QTest::newRow("unpadded dates") << unpadded << false << QList<int>{1, 2, 0, 4, 3};
    const QStringList times{"2011-03-05 10:00", "2011-03-05 09:30", "2011-03-04 23:59"};
    QTest::newRow("dates with times") << times << true << QList<int>{2, 1, 0};

    // A key equal to the first one of its group still comes after it.
    const QStringList ties{"0", "10", "0", "5", "10", "5"};
    QTest::newRow("ties stay in order") << ties << true << QList<int>{0, 2, 3, 5, 1, 4};
    // Descending is the exact reverse of ascending, so equal keys come out in reverse input order
    // (4 before 1).
    QTest::newRow("ties reversed") << ties << false << QList<int>{4, 1, 5, 3, 2, 0};

    const QStringList close{"1.00000005", "0.5", "1", "1.0000001"};
    // 1.00000005, 1 and 1.0000001 lie within tolerance of each other and keep their input order 0,
    // 2, 3.
    QTest::newRow("keys within tolerance tie") << close << true << QList<int>{1, 0, 2, 3};

    // Signs, magnitudes and zeros of both signs; the keys around zero are
    // within the tolerance of each other and keep their order.
    const QStringList extremes{"-1e300", "1e-300", "-0", "0", "-5", "1e300", "-1e-300"};
    // 1e-300, -0, 0 and -1e-300 form one tie group in input order 1, 2, 3, 6, between -5 and
    // 1e300.
    QTest::newRow("extremes ascending") << extremes << true << QList<int>{0, 4, 1, 2, 3, 6, 5};
    QTest::newRow("extremes descending") << extremes << false << QList<int>{5, 6, 3, 2, 1, 4, 0};

    QTest::newRow("empty list") << QStringList{} << true << QList<int>{};
    QTest::newRow("one row") << QStringList{"x"} << false << QList<int>{0};
}

void TestListSort::sortRows()
{
    QFETCH(QStringList, texts);
    QFETCH(bool, ascending);
    QFETCH(QList<int>, order);
    const Qt::SortOrder dir = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;

    QCOMPARE(sortPermutation(texts, dir), order);

    // The same through whole rows, sorting the second column.
    QList<ListRow> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.append(ListRow{{QStringLiteral("名称"), texts[i]}, i, false, -1});
    moquan::sortRows(rows, 1, dir);
    QList<int> moved;
    for (const ListRow &row : rows)
        moved.append(int(row.hiddenValue));
    QCOMPARE(moved, order);
}

void TestListSort::wholeRowsMove()
{
    QList<ListRow> rows{
        {{"玫瑰", "30", "2010-01-01"}, 101, true, 1},
        {{"百合", "12.5", "2011-01-01"}, 102, false, 2},
        {{"兰花", "100"}, 103, true, -1}, // no third cell: counts as 0
    };
    const QList<ListRow> before = rows;

    // Sorting column 1 ascending gives 12.5 (102), 30 (101), 100 (103).
    moquan::sortRows(rows, 1, Qt::AscendingOrder);
    QCOMPARE(rows[0].hiddenValue, qint64(102));
    QCOMPARE(rows[1].hiddenValue, qint64(101));
    QCOMPARE(rows[2].hiddenValue, qint64(103));
    for (const ListRow &row : rows) {
        // hiddenValue − 101 finds each row's pre-sort copy, which checks that cells, checked and
        // image moved together with the row.
        const ListRow &old = before[int(row.hiddenValue - 101)];
        QCOMPARE(row.cells, old.cells);
        QCOMPARE(row.checked, old.checked);
        QCOMPARE(row.image, old.image);
    }

    // The names in pinyin order, descending: mei, lan, bai.
    moquan::sortRows(rows, 0, Qt::DescendingOrder);
    QCOMPARE(rows[0].hiddenValue, qint64(101));
    QCOMPARE(rows[1].hiddenValue, qint64(103));
    QCOMPARE(rows[1].checked, true);
    QCOMPARE(rows[2].hiddenValue, qint64(102));
    QCOMPARE(rows[2].image, 2);

    // The dates by the whole date; the row without the cell counts as empty.
    moquan::sortRows(rows, 2, Qt::AscendingOrder);
    QCOMPARE(rows[0].hiddenValue, qint64(103));
    QCOMPARE(rows[1].hiddenValue, qint64(101));
}

void TestListSort::cellKeyIsTheKeyOfItsText_data()
{
    QTest::addColumn<double>("amount");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("whole") << 198.0;
    // Products like 99 × 0.85 are not exact in binary, which tests that the key of the formatted
    // text matches the key computed directly.
    QTest::newRow("cents as computed") << 99 * 0.85;
    QTest::newRow("negative cents") << -2 * 99 * 0.85;
    QTest::newRow("a third") << 1.0 / 3;
    QTest::newRow("tenths that do not add up") << 0.1 + 0.2;
    QTest::newRow("13 digits") << 9999999999999.0;
    QTest::newRow("past 13 digits") << 12345678901234.0;
    QTest::newRow("large with cents") << 123456789012.35;
    QTest::newRow("tiny") << 1.5e-9;
    QTest::newRow("infinity") << qInf();
    QTest::newRow("not a number") << qQNaN();
}

// Money cells find their key without writing their text; the key must be the
// one the text gives.
void TestListSort::cellKeyIsTheKeyOfItsText()
{
    QFETCH(double, amount);
    const ListCell cell = ListCell::money(moquan::money::Amount::fromStored(amount));
    // The money module writes it, as every other amount on screen, from the
    // stored value taken to ten-thousandths.
    QCOMPARE(cell.text(), moquan::money::Amount::fromStored(amount).text());
    QCOMPARE(cell.sortKey(), moquan::sortKey(cell.text()));
    // textLength must equal the length of the text without the text being written.
    QCOMPARE(cell.textLength(), cell.text().size());
    QVERIFY(!cell.isText());

    const ListCell whole = ListCell::integer(qint64(-42));
    QCOMPARE(whole.text(), QStringLiteral("-42"));
    QCOMPARE(whole.sortKey(), -42.0);
    QCOMPARE(whole.textLength(), 3);
    QCOMPARE(ListCell(QStringLiteral("3号")).sortKey(), 3.0);
}

void TestListSort::amountCellsOverManyAmounts()
{
    // A fixed seed makes every run use the same 20 000 amounts.
    QRandomGenerator rng(42);
    for (int i = 0; i < 20000; ++i) {
        const double w = double(rng.bounded(1, 100000));
        const double q = double(int(rng.bounded(2001)) - 1000);
        // The weight is 1..99 999 and the quantity −1000..1000; with the 0.85 discount and the
        // division by 7, this covers many values whose cents need rounding.
        for (const double v : {w * q, w * q * 0.85, w * 0.85, w * q * 0.85 / 7}) {
            const ListCell cell = ListCell::money(moquan::money::Amount::fromStored(v));
            if (cell.sortKey() != moquan::sortKey(cell.text())
                || cell.textLength() != cell.text().size())
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(v, 0, 'g', 17).arg(cell.text())));
        }
    }
}

// The order against a plain insertion, row by row into a growing list, each
// going after every row whose key is not greater than its own.
void TestListSort::matchesStableInsertionOnManyTies()
{
    QRandomGenerator rng(20240611);
    // Each form writes the same value differently but with the same sortKey, so texts that differ
    // still tie.
    const QStringList forms{"%1", " %1 ", "￥%1", "%1.0", "%1e0"};
    for (int round = 0; round < 20; ++round) {
        const int n = 1 + int(rng.bounded(400));
        const int distinct = 1 + int(rng.bounded(12));
        QStringList texts;
        for (int i = 0; i < n; ++i) {
            // The values are shifted down by distinct/3 so that some are negative; about one text
            // in eight is empty and keys as 0.
            const int value = int(rng.bounded(distinct)) - distinct / 3;
            texts.append(rng.bounded(8) == 0 ? QString()
                                             : forms[int(rng.bounded(forms.size()))].arg(value));
        }

        QList<int> reference;
        for (int i = 0; i < n; ++i) {
            const double x = moquan::sortKey(texts[i]);
            qsizetype at = reference.size();
            // Moving left only past strictly greater keys places a new row after every equal one,
            // which is the stable order sortPermutation must match exactly.
            while (at > 0 && moquan::sortKey(texts[reference[at - 1]]) > x)
                --at;
            reference.insert(at, i);
        }
        QCOMPARE(sortPermutation(texts, Qt::AscendingOrder), reference);
        // The descending order must be the reversed ascending order, not a fresh stable sort.
        std::reverse(reference.begin(), reference.end());
        QCOMPARE(sortPermutation(texts, Qt::DescendingOrder), reference);
    }
}

// A column of names against a plain stable sort by the Chinese collation,
// both ways, with many repeated names and names equal but for case.
void TestListSort::textColumnMatchesPlainCollation()
{
    const QStringList pool{"张伟", "王芳", "李娜",  "刘洋",   "陈静", "杨帆", "赵磊",
                           "黄敏", "周杰", "吴丹",  "徐丽",   "孙强", "胡",   "朱",
                           "高",   "林",   "何",    "郭",     "马",   "罗",   "Amy",
                           "amy",  "bob",  "顾客2", "顾客10", ""};
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Confirms that the reference collator orders by pinyin (li before zhang) before it is trusted
    // as the reference.
    QVERIFY(collator.compare(QStringLiteral("李"), QStringLiteral("张")) < 0);
    QRandomGenerator rng(7);
    for (int round = 0; round < 10; ++round) {
        QStringList texts;
        for (int i = 0, n = 1 + int(rng.bounded(600)); i < n; ++i)
            texts << pool[int(rng.bounded(pool.size()))];
        QList<int> reference(texts.size());
        std::iota(reference.begin(), reference.end(), 0);
        // stable_sort keeps texts the collator calls equal, such as Amy and amy, in input order.
        std::stable_sort(reference.begin(), reference.end(),
                         [&](int a, int b) { return collator.compare(texts[a], texts[b]) < 0; });
        QCOMPARE(sortPermutation(texts, Qt::AscendingOrder), reference);
        std::reverse(reference.begin(), reference.end());
        QCOMPARE(sortPermutation(texts, Qt::DescendingOrder), reference);
    }
}

void TestListSort::directionRule()
{
    ListSorter sorter;
    // A fresh sorter counts column 0 as the last sorted column.
    QCOMPARE(sorter.lastColumn(), 0);

    // The first click sorts descending; the same column again reverses.
    QCOMPARE(sorter.click(4), Qt::DescendingOrder);
    QCOMPARE(sorter.marker(4), SortMarker::Descending);
    QCOMPARE(sorter.click(4), Qt::AscendingOrder);
    QCOMPARE(sorter.marker(4), SortMarker::Ascending);
    QCOMPARE(sorter.click(4), Qt::DescendingOrder);

    // Another column sorts opposite to what the previous one showed, and only
    // the newly sorted column shows a marker.
    QCOMPARE(sorter.click(3), Qt::AscendingOrder);
    QCOMPARE(sorter.lastColumn(), 3);
    QCOMPARE(sorter.marker(3), SortMarker::Ascending);
    QCOMPARE(sorter.marker(4), SortMarker::None);
    QCOMPARE(sorter.click(5), Qt::DescendingOrder);
    QCOMPARE(sorter.marker(5), SortMarker::Descending);
    QCOMPARE(sorter.marker(3), SortMarker::None);

    // Column 0 is the last sorted column at program start.
    ListSorter fresh;
    // Clicking column 0 on a fresh sorter gives descending, the same as a first click on any other
    // column.
    QCOMPARE(fresh.click(0), Qt::DescendingOrder);
    QCOMPARE(fresh.click(0), Qt::AscendingOrder);
}

void TestListSort::reopenedWindowKeepsLastColumnButNoMarker()
{
    ListSorter sorter;
    sorter.click(2);
    QCOMPARE(sorter.click(2), Qt::AscendingOrder);

    // Clearing the marker keeps both the column and its direction: the next click on 2 reverses
    // the ascending it had.
    sorter.clearMarker();
    QCOMPARE(sorter.lastColumn(), 2);
    QCOMPARE(sorter.marker(2), SortMarker::None);
    QCOMPARE(sorter.click(2), Qt::DescendingOrder);

    sorter.click(2); // ascending
    sorter.clearMarker();
    // After column 2 ended ascending and its marker was cleared, a new column still starts
    // opposite to it, i.e. descending.
    QCOMPARE(sorter.click(6), Qt::DescendingOrder);
}

// Runs without a widget application, since no window is created here.
QTEST_GUILESS_MAIN(TestListSort)
#include "tst_sortrule.moc"
