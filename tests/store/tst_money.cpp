/*
 * Checks money::Amount, a signed count of ten-thousandths of a yuan, and the row, commission and
 * text rules built on it. Each data-driven test pairs a *_data table with a function that fetches
 * its columns. amountsExact reuses the row table that amounts_data fills through
 * testing::pricedRowsData. Amounts are built from stored doubles with fromStored, from typed text
 * with parse, or from cents, yuan or raw units. They are checked on the way back out through
 * toStored, the text forms and parse again. The edges covered are rounding half away from zero,
 * the largest amount a user may type, the kLimit bound where arithmetic saturates, and inf, nan
 * and overflowing input.
 */
#include "stock/PricedRows.h"
#include "store/Money.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace moquan;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The range is symmetric about zero. Both ±kLargestTypedUnits are in range, one unit past
    // either is out, and kLimit, where arithmetic saturates, is out too.
    void inRange_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("zero") << qint64(0) << true;
        QTest::newRow("edge") << money::Amount::kLargestTypedUnits << true;
        QTest::newRow("negative edge") << -money::Amount::kLargestTypedUnits << true;
        QTest::newRow("past edge") << money::Amount::kLargestTypedUnits + 1 << false;
        QTest::newRow("negative past edge") << -money::Amount::kLargestTypedUnits - 1 << false;
        QTest::newRow("the bound") << money::Amount::kLimit << false;
    }
    void inRange()
    {
        QFETCH(qint64, units);
        QFETCH(bool, inRange);
        // inRange is decided from the unit count alone, so building with ofTenThousandths tests it
        // with no rounding in the way.
        QCOMPARE(money::Amount::ofTenThousandths(units).inRange(), inRange);
        // This check does not depend on the row: largest() must sit exactly on the edge the table
        // probes.
        QCOMPARE(money::Amount::largest().tenThousandths(), money::Amount::kLargestTypedUnits);
    }

    // A stored value becomes the amount its text shows, to four decimals,
    // and goes back as the double nearest that amount.
    void rounded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("four decimals kept") << 12.3456 << 12.3456;
        // 12.34567 has a fifth decimal of 7, so the fourth decimal goes from 6 to 7, giving
        // 12.3457.
        QTest::newRow("fifth decimal rounds up") << 12.34567 << 12.3457;
        QTest::newRow("fifth decimal rounds down") << 12.34564 << 12.3456;
        QTest::newRow("half away from zero") << 0.00005 << 0.0001;
        QTest::newRow("negative half away from zero") << -0.00005 << -0.0001;
        // 0.1 + 0.2 is the double 0.30000000000000004. To four decimals its text is 0.3, which
        // goes back as the double nearest 0.3.
        QTest::newRow("binary noise") << 0.1 + 0.2 << 0.3;
        // The product is worked out in doubles and lands next to 1049381.95 rather than on it.
        // Four-decimal rounding brings back the double nearest 1049381.95.
        QTest::newRow("net of a whole price") << 1234567.0 * 0.85 << 1049381.95;
        QTest::newRow("largest typed") << 999999999.9999 << 999999999.9999;
    }
    void rounded()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        QCOMPARE(money::Amount::fromStored(value).toStored(), stored);
    }

    void whole_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("whole");
        // wholeYuan cuts toward zero rather than rounding: 99.99 gives 99, and -2.7 gives -2, not
        // -3.
        QTest::newRow("fraction dropped") << "99.99" << "￥99";
        QTest::newRow("negative towards zero") << "-2.7" << "￥-2";
        QTest::newRow("below one") << "0.9" << "￥0";
        QTest::newRow("negative below one") << "-0.9" << "￥0"; // never "-0"
    }
    void whole()
    {
        QFETCH(QString, price);
        QFETCH(QString, whole);
        // Every price in this table is text that parse accepts, so the optional is taken as it
        // stands.
        const money::Amount a = *money::Amount::parse(price);
        // The two routes to the whole-yuan text must agree, down to dropping the minus sign when
        // the cut reaches zero.
        QCOMPARE(a.wholeYuan().text(), whole);
        QCOMPARE(a.wholeText(), whole);
    }

    // A row is priced at the price as shown, to the cent, and every amount
    // is exact: the stored double is the one nearest the decimal amount.
    void amounts_data()
    {
        // Every writer's table, then the edges only the rule itself meets.
        testing::pricedRowsData();
        // Zero pieces keep the price and the net but make both row amounts zero. In every row here
        // the net is 85% of the row price, so 99.9 gives 84.915.
        QTest::newRow("no pieces") << 99.9 << qint64(0) << 99.9 << 84.915 << 0.0 << 0.0;
        // A negative quantity carries its sign into both amounts: 99.5 × -2 = -199, and 84.575 ×
        // -2 = -169.15.
        QTest::newRow("negative quantity") << 99.5 << qint64(-2) << 99.5 << 84.575 << -199.0
                                           << -169.15;
        // For a negative price, -12.9 × 4 = -51.6, and its net gives -10.965 × 4 = -43.86.
        QTest::newRow("negative price") << -12.9 << qint64(4) << -12.9 << -10.965 << -51.6
                                        << -43.86;
        // A price with more than cents is taken to the cent, half away from
        // zero in its decimals (the double nearest 12.345 lies below it).
        QTest::newRow("half a cent, negative") << -12.345 << qint64(1) << -12.35 << -10.4975
                                               << -12.35 << -10.4975;
        // 0.0049 is under half a cent, so the row price is 0 and every amount worked from it is 0
        // too.
        QTest::newRow("below half a cent") << 0.0049 << qint64(3) << 0.0 << 0.0 << 0.0 << 0.0;
        // Four decimals go to cents first: 1.0051 becomes 1.01, and the net is worked from 1.01
        // (0.8585), not from 1.0051.
        QTest::newRow("four decimals") << 1.0051 << qint64(1) << 1.01 << 0.8585 << 1.01 << 0.8585;
        // The noise of 0.1 + 0.2 is gone before the price is used, so 0.3 × 3 = 0.9 and 0.255 × 3
        // = 0.765 come out exact.
        QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(3) << 0.3 << 0.255 << 0.9 << 0.765;
        // The largest typed price rounds up at the cent to a whole 1000000000, one cent past what
        // parse accepts.
        QTest::newRow("largest price") << 999999999.9999 << qint64(1) << 1000000000.0
                                       << 850000000.0 << 1000000000.0 << 850000000.0;
    }
    void amounts()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, rowPrice);
        QFETCH(double, net);
        QFETCH(double, amount);
        QFETCH(double, netAmount);
        // The price goes in as a double, the way a row read back from the book reaches the row
        // rule.
        const money::Amount stored = money::Amount::fromStored(price);
        const money::RowAmounts a = money::amounts(stored, quantity);
        // The failure message puts the amount's own digits beside the expected double at 17
        // significant digits, which is enough to tell any two doubles apart.
        auto same = [](money::Amount got, double want) {
            return qPrintable(got.numberText() + QStringLiteral(" != ")
                              + QString::number(want, 'g', 17));
        };
        // Exactly, not within QCOMPARE's fuzz for doubles.
        QVERIFY2(a.price.toStored() == rowPrice, same(a.price, rowPrice));
        // rowPrice on its own must give the same price that amounts works from.
        QVERIFY2(money::rowPrice(stored).toStored() == rowPrice, same(money::rowPrice(stored), rowPrice));
        QVERIFY2(a.net.toStored() == net, same(a.net, net));
        QVERIFY2(a.amount.toStored() == amount, same(a.amount, amount));
        QVERIFY2(a.netAmount.toStored() == netAmount, same(a.netAmount, netAmount));
        // As stored and read back: the same amounts.
        for (const money::Amount v : {a.price, a.net, a.amount, a.netAmount})
            QCOMPARE(money::Amount::fromStored(v.toStored()), v);
    }

    // Past the largest amount (a row its writer refuses) and at inf or nan,
    // the amounts are no number a row could be stored with.
    void amountsPastTheLargest()
    {
        using money::Amount;
        // 99.90 times qint64's largest quantity saturates instead of wrapping round to a small or
        // negative number.
        QVERIFY(!money::amounts(Amount::fromCents(9990), 9223372036854775807LL).amount.inRange());
        // 1e300 already saturates in fromStored, and doubling it keeps it past the range.
        QVERIFY(!money::amounts(Amount::fromStored(1e300), 2).amount.inRange());
        const Amount inf = Amount::fromStored(std::numeric_limits<double>::infinity());
        // Rounding to the cent leaves a saturated amount as it is.
        QCOMPARE(money::rowPrice(inf), inf);
        QVERIFY(!money::amounts(inf, 1).amount.inRange());
        // nan is read as zero, so a nan price gives a zero row amount rather than a saturated one.
        QCOMPARE(money::amounts(Amount::fromStored(std::numeric_limits<double>::quiet_NaN()), 1).amount,
                 Amount());
    }

    // Sums that doubles get wrong come out exact in ten-thousandths.
    void exactSums_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("sum");
        QTest::newRow("0.1 ten times") << "0.1" << qint64(10) << "1";
        QTest::newRow("0.1 + 0.2 style") << "0.3" << qint64(3) << "0.9";
        // 84.9915 is the net of 99.99 at 85%. Added 100000 times, it comes to exactly 8499150.
        QTest::newRow("net of 99.99, 100 000 rows") << "84.9915" << qint64(100000) << "8499150";
        QTest::newRow("net of a cent, 100 000 rows") << "0.0085" << qint64(100000) << "850";
        // 9999999999999 units × 200000 = 1999999999999800000 units. That is under qint64's largest
        // value, so this sum is exact and not saturated.
        QTest::newRow("large total") << "999999999.9999" << qint64(200000) << "199999999999980";
        QTest::newRow("negative terms") << "-0.07" << qint64(100000) << "-7000";
    }
    void exactSums()
    {
        QFETCH(QString, term);
        QFETCH(qint64, count);
        QFETCH(QString, sum);
        const std::optional<money::Amount> t = money::Amount::parse(term);
        QVERIFY(t);
        // A default-built Amount is zero, which starts the exact sum.
        money::Amount total;
        double doubles = 0;
        for (qint64 i = 0; i < count; ++i) {
            total += *t;
            // The same terms are also summed as doubles, for the last check.
            doubles += t->toStored();
        }
        QCOMPARE(total.numberText(), sum);
        // Multiplying by the count must give the same amount as repeated addition.
        QCOMPARE(total, *t * count);
        // Each row is one that the double sum gets wrong.
        QVERIFY2(doubles != total.toStored(), qPrintable(QString::number(doubles, 'g', 17)));
    }

    void amountParse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("units");
        QTest::newRow("plain") << "12.5" << true << qint64(125000);
        QTest::newRow("blanks around") << " 12.5 " << true << qint64(125000);
        QTest::newRow("negative") << "-3.25" << true << qint64(-32500);
        // Exponents are accepted: 1e3 is 1000 yuan, which is 10000000 units.
        QTest::newRow("exponent") << "1e3" << true << qint64(10000000);
        QTest::newRow("negative exponent") << "125e-2" << true << qint64(12500);
        QTest::newRow("point first") << ".5" << true << qint64(5000);
        QTest::newRow("point last") << "5." << true << qint64(50000);
        QTest::newRow("0.1 exactly") << "0.1" << true << qint64(1000);
        // Rounding works on the typed digits, half away from zero at the fifth decimal. ...65
        // rounds up, and ...64999 rounds down.
        QTest::newRow("fifth decimal half up") << "12.34565" << true << qint64(123457);
        QTest::newRow("fifth decimal below half") << "12.34564999" << true << qint64(123456);
        QTest::newRow("negative half away from zero") << "-0.00005" << true << qint64(-1);
        // Rounded on its own digits, 0.12344999... stays at 1234 units, however many nines follow.
        QTest::newRow("many digits") << "0.123449999999999999999999" << true << qint64(1234);
        QTest::newRow("leading zeros") << "000000000000000000000012" << true << qint64(120000);
        QTest::newRow("largest") << "999999999.9999" << true << qint64(9999999999999);
        // Rounding can carry past the largest typed amount. The rounded result is what gets
        // checked, so this text is refused.
        QTest::newRow("largest rounded up past it") << "999999999.99995" << false << qint64(0);
        QTest::newRow("just over") << "1000000000" << false << qint64(0);
        QTest::newRow("just under") << "-1000000000" << false << qint64(0);
        QTest::newRow("1e308") << "1e308" << false << qint64(0);
        // A value too small to reach one ten-thousandth parses as zero, while 1e400 further down
        // is refused.
        QTest::newRow("tiny") << "1e-400" << true << qint64(0);
        QTest::newRow("twenty digits") << "12345678901234567890" << false << qint64(0);
        QTest::newRow("inf") << "inf" << false << qint64(0);
        QTest::newRow("nan") << "nan" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        // Trailing text of any kind makes the whole text refused. Only blanks around the number
        // are dropped.
        QTest::newRow("number then letters") << "12.5元" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("exponent without digits") << "1e" << false << qint64(0);
        QTest::newRow("group separator") << "1,000" << false << qint64(0);
        // Only ASCII digits count, so full-width digits are refused.
        QTest::newRow("full-width digits") << "１２" << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
        // Empty or blank text is refused rather than read as zero.
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("most negative") << "-999999999.9999" << true << qint64(-9999999999999);
        QTest::newRow("overflow") << "1e400" << false << qint64(0);
        QTest::newRow("-inf") << "-inf" << false << qint64(0);
    }
    void amountParse()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(qint64, units);
        const std::optional<money::Amount> a = money::Amount::parse(typed);
        QCOMPARE(a.has_value(), accepted);
        if (accepted)
            QCOMPARE(a->tenThousandths(), units);
    }

    // A stored REAL becomes the amount its decimal text shows, and goes back
    // as the same double: a book written before reads the same figures.
    void fromStored_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<qint64>("units");
        QTest::newRow("cents") << 84.15 << qint64(841500);
        QTest::newRow("four decimals") << 84.9915 << qint64(849915);
        QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(3000);
        // Half a ten-thousandth rounds away from zero for both signs, as in rounded_data.
        QTest::newRow("half away from zero") << 0.00005 << qint64(1);
        QTest::newRow("negative half away from zero") << -0.00005 << qint64(-1);
        QTest::newRow("fifth decimal below half") << 12.34564 << qint64(123456);
        QTest::newRow("largest typed") << 999999999.9999 << qint64(9999999999999);
        // An amount past the typed range, as a sum can be, is still read to every digit.
        QTest::newRow("a sum past it") << 123456789012.3456 << qint64(1234567890123456);
        // -0.0 gives plain zero units.
        QTest::newRow("minus zero") << -0.0 << qint64(0);
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
        // inf and very large doubles clamp to ±kLimit instead of overflowing the unit count.
        QTest::newRow("inf saturates")
            << std::numeric_limits<double>::infinity() << money::Amount::kLimit;
        QTest::newRow("-1e308 saturates") << -1e308 << -money::Amount::kLimit;
    }
    void fromStored()
    {
        QFETCH(double, stored);
        QFETCH(qint64, units);
        const money::Amount a = money::Amount::fromStored(stored);
        QCOMPARE(a.tenThousandths(), units);
        // Only in-range amounts are checked on the way back, and for them units / 10000 is the
        // expected double.
        if (a.inRange())
            QCOMPARE(a.toStored(), double(units) / 10000);
    }

    void amountText_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("total");
        // The total line always shows two decimals, rounded to the cent, after the label and a
        // colon and before 元. The short text drops trailing zeros.
        QTest::newRow("zero") << qint64(0) << "￥0" << "￥0" << "x:￥0.00元";
        QTest::newRow("whole") << qint64(12345670000) << "￥1234567" << "￥1234567" << "x:￥1234567.00元";
        QTest::newRow("no trailing zeros") << qint64(125000) << "￥12.5" << "￥12" << "x:￥12.50元";
        QTest::newRow("four decimals") << qint64(849915) << "￥84.9915" << "￥84" << "x:￥84.99元";
        QTest::newRow("half a cent away from zero") << qint64(1250) << "￥0.125" << "￥0" << "x:￥0.13元";
        QTest::newRow("negative") << qint64(-32500) << "￥-3.25" << "￥-3" << "x:￥-3.25元";
        // -0.001 rounds to zero cents and cuts to zero yuan, and both show with no minus sign.
        QTest::newRow("negative below a cent") << qint64(-10) << "￥-0.001" << "￥0" << "x:￥0.00元";
        QTest::newRow("every digit of a large sum") << qint64(12345678901234567) << "￥1234567890123.4567"
                                                    << "￥1234567890123" << "x:￥1234567890123.46元";
        // kLimit, shown as 922337203685477.5807, is qint64's largest unit count, and every text
        // form keeps all its digits.
        QTest::newRow("the bound") << money::Amount::kLimit << "￥922337203685477.5807"
                                   << "￥922337203685477" << "x:￥922337203685477.58元";
        QTest::newRow("the negative bound") << -money::Amount::kLimit << "￥-922337203685477.5807"
                                            << "￥-922337203685477" << "x:￥-922337203685477.58元";
    }
    void amountText()
    {
        QFETCH(qint64, units);
        QFETCH(QString, shown);
        QFETCH(QString, whole);
        QFETCH(QString, total);
        const money::Amount a = money::Amount::ofTenThousandths(units);
        QCOMPARE(a.text(), shown);
        QCOMPARE(money::text(a), shown);
        // textLength must equal the length of text().
        QCOMPARE(a.textLength(), shown.size());
        QCOMPARE(a.wholeText(), whole);
        QCOMPARE(money::totalLine(QStringLiteral("x"), a), total);
        // Typed back, the shown number is the same amount.
        if (a.inRange())
            QCOMPARE(money::Amount::parse(a.numberText()), std::optional(a));
    }

    // The exact row rule gives what the stored doubles of every writer's
    // table give, and never wraps round past the largest amount.
    void amountsExact_data() { amounts_data(); }
    void amountsExact()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, rowPrice);
        QFETCH(double, net);
        QFETCH(double, amount);
        QFETCH(double, netAmount);
        // The price passes through its shown digits and parse, as a user would type it, instead of
        // through fromStored alone.
        const std::optional<money::Amount> typed =
            money::Amount::parse(money::Amount::fromStored(price).numberText());
        // A stored price whose digits parse refuses cannot come from typing, so the row is
        // skipped.
        if (!typed)
            QSKIP("a price no one can type");
        const money::RowAmounts a = money::amounts(*typed, quantity);
        // QCOMPARE on doubles allows a small fuzz, unlike the exact checks in amounts.
        QCOMPARE(a.price.toStored(), rowPrice);
        QCOMPARE(a.net.toStored(), net);
        QCOMPARE(a.amount.toStored(), amount);
        QCOMPARE(a.netAmount.toStored(), netAmount);
    }

    void saturates()
    {
        using money::Amount;
        const Amount top = Amount::ofTenThousandths(Amount::kLimit);
        // Adding past kLimit sticks at kLimit, and subtracting past -kLimit sticks at -kLimit.
        QCOMPARE((top + Amount::fromYuan(1)).tenThousandths(), Amount::kLimit);
        QCOMPARE((-top - Amount::fromYuan(1)).tenThousandths(), -Amount::kLimit);
        // 99.99 times qint64's largest value clamps to kLimit.
        QCOMPARE((Amount::fromCents(9999) * Q_INT64_C(9223372036854775807)).tenThousandths(),
                 Amount::kLimit);
        // The negative clamp is -kLimit, not qint64's smallest value, so the range stays
        // symmetric.
        QCOMPARE((Amount::fromCents(-1) * Q_INT64_C(9223372036854775807)).tenThousandths(),
                 -Amount::kLimit);
        QVERIFY(!money::amounts(Amount::fromCents(9990), Q_INT64_C(9223372036854775807)).amount.inRange());
        // The net of the bound stays positive and no larger than the bound itself.
        QVERIFY(!(top.net() > top) && top.net() > Amount());
    }

    // The commission's whole-yuan rule and the net rule, exact at the edges
    // where doubles needed a tolerance.
    void commissionOf_data()
    {
        QTest::addColumn<qint64>("netUnits");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("yuan");
        // 16000000 units is 1600 yuan, and 9% of that is exactly 144.
        QTest::newRow("exact threshold") << qint64(16000000) << 9 << qint64(144);
        // 1600.9999 × 9% = 144.089991, and dropping the fraction gives 144.
        QTest::newRow("fraction dropped") << qint64(16009999) << 9 << qint64(144);
        // Negative nets cut toward zero: the result is -144, not -145.
        QTest::newRow("negative towards zero") << qint64(-16009999) << 9 << qint64(-144);
        // At the 85% the row tests show, 1882.35 nets 1599.9975, just under 1600. 9% of that is
        // 143.999775, which drops to 143.
        QTest::newRow("net of 1882.35 at 9%") << money::Amount::fromCents(188235).net().tenThousandths()
                                              << 9 << qint64(143);
    }
    void commissionOf()
    {
        QFETCH(qint64, netUnits);
        QFETCH(int, percent);
        QFETCH(qint64, yuan);
        QCOMPARE(money::commissionOf(money::Amount::ofTenThousandths(netUnits), percent),
                 money::Amount::fromYuan(yuan));
    }

    void text_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0 << "￥0";
        // Negative zero shows as ￥0.
        QTest::newRow("negative zero") << -0.0 << "￥0";
        QTest::newRow("whole") << 1234567.0 << "￥1234567";
        QTest::newRow("fraction") << 1049381.95 << "￥1049381.95";
        QTest::newRow("no trailing zeros") << 12.5000 << "￥12.5";
        QTest::newRow("negative") << -3.25 << "￥-3.25";
        // This amount is past the largest typed one, but the text still shows all four decimals.
        QTest::newRow("four decimals") << 1234567890.1234 << "￥1234567890.1234";
        QTest::newRow("largest typed") << 999999999.9999 << "￥999999999.9999";
        // Only four decimals are kept, so the noise of 0.1 + 0.2 never shows.
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "￥0.3";
    }
    void text()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const money::Amount a = money::Amount::fromStored(amount);
        QCOMPARE(money::text(a), shown);
        // The text is the same ￥ sign followed directly by numberText.
        QCOMPARE(QChar(0xFFE5) + a.numberText(), shown);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
