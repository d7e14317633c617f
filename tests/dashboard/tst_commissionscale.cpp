/*
 * Checks the commission scale through data-driven rows: the step a net amount falls on, the four
 * texts shown for one month, the year total, the change text between two amounts, and the first
 * and last day of a month. Every amount enters as a money::Amount built from a stored double. Each
 * row therefore also checks the rounding to a ten-thousandth and the truncation to whole yuan the
 * functions apply. In the rows, the net is 85% of the amount: 2000 gives 1700, and 1000 gives 850.
 */
#include "dashboard/CommissionScale.h"

#include <QTest>

using namespace moquan;

class TestCommissionScale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<double>("net");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("rate");

        QTest::newRow("negative") << -850.0 << "" << 0.0;
        QTest::newRow("zero") << 0.0 << "" << 0.0;
        // Exact amounts: a ten-thousandth short of a threshold is short of it.
        QTest::newRow("just short of 1600") << 1599.9999 << "" << 0.0;
        // Rounded to the ten-thousandth, 1599.99999995 becomes 1600.0000, which reaches the 9%
        // step.
        QTest::newRow("a stored sum's noise below 1600") << 1599.99999995 << "09%" << 0.09;
        QTest::newRow("exactly 1600") << 1600.0 << "09%" << 0.09;
        QTest::newRow("4800") << 4800.0 << "12%" << 0.12;
        QTest::newRow("9599.9") << 9599.9 << "12%" << 0.12;
        QTest::newRow("9600") << 9600.0 << "15%" << 0.15;
        QTest::newRow("19200") << 19200.0 << "18%" << 0.18;
        QTest::newRow("32000") << 32000.0 << "21%" << 0.21;
        QTest::newRow("56000") << 56000.0 << "24%" << 0.24;
        QTest::newRow("79999.99") << 79999.99 << "24%" << 0.24;
        QTest::newRow("exactly 80000") << 80000.0 << "27%" << 0.27;
        // The top step has no upper end: anything from 80000 up is 27%.
        QTest::newRow("far above") << 1e9 << "27%" << 0.27;
    }
    void steps()
    {
        QFETCH(double, net);
        QFETCH(QString, text);
        QFETCH(double, rate);
        // The net comes in as a stored double, so it is rounded to the ten-thousandth before the
        // step is looked up.
        const CommissionStep step = commissionStep(money::Amount::fromStored(net));
        QCOMPARE(step.text, text);
        QCOMPARE(step.rate, rate);
    }

    // The four columns of a month. Mode 2 passes purchases and sales; modes 1
    // and 3 pass the one sum (sales = -1 marks them here).
    void month_data()
    {
        QTest::addColumn<double>("purchases");
        QTest::addColumn<double>("sales");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("commission");

        QTest::newRow("no rows") << 0.0 << -1.0 << "￥0" << "￥0" << "" << "￥0";
        // 2000 × 0.85 = 1700, which falls on the 9% step, and 1700 × 9% = 153.
        QTest::newRow("2000") << 2000.0 << -1.0 << "￥2000" << "￥1700" << "09%" << "￥153";
        QTest::newRow("fraction kept in the net amount")
            << 2000.5 << -1.0 << "￥2000" << "￥1700.425" << "09%" << "￥153";
        // The commission is earned on the whole amount: a fraction that alone
        // lifts the net amount over a threshold neither raises the commission
        // nor shows a rate the commission was not taken at.
        QTest::newRow("fraction over 1600, whole amount below") << 1882.5 << -1.0 << "￥1882"
                                                                << "￥1600.125"
                                                                << ""
                                                                << "￥0";
        // The whole 5647 × 0.85 = 4799.95 stays on the 9% step; 4799.95 × 9% = 431.9955 is shown
        // truncated as 431.
        QTest::newRow("fraction over 4800, whole amount below") << 5647.5 << -1.0 << "￥5647"
                                                                << "￥4800.375"
                                                                << "09%"
                                                                << "￥431";
        QTest::newRow("whole amount over 4800") << 5648.0 << -1.0 << "￥5648"
                                                << "￥4800.8"
                                                << "12%"
                                                << "￥576";
        // 94118 × 0.85 = 80000.3 reaches 27%, and 80000.3 × 27% = 21600.081 shows as 21600.
        QTest::newRow("just over 80000") << 94118.0 << -1.0 << "￥94118"
                                         << "￥80000.3"
                                         << "27%"
                                         << "￥21600";
        // The whole 94117 × 0.85 = 79999.45 stays at 24%, giving 19199.868, shown as 19199.
        QTest::newRow("just under 80000") << 94117.64 << -1.0 << "￥94117" << "￥79999.994" << "24%" << "￥19199";
        // A net past four decimals is taken to the ten-thousandth, half away
        // from zero, as every amount is.
        QTest::newRow("net past four decimals") << 94117.647 << -1.0 << "￥94117" << "￥80000" << "24%" << "￥19199";
        QTest::newRow("below the scale") << 1000.0 << -1.0 << "￥1000" << "￥850" << "" << "￥0";
        // Single precision would show 1.23457e+06 and compute from 123456792.
        QTest::newRow("a million") << 1234567.0 << -1.0 << "￥1234567" << "￥1049381.95" << "27%" << "￥283333";
        QTest::newRow("large, exact to the cent")
            << 123456789.5 << -1.0 << "￥123456789" << "￥104938271.075" << "27%" << "￥28333333";

        QTest::newRow("stock: sums truncated first")
            << 5000.9 << 1000.9 << "￥4000" << "￥3400" << "09%" << "￥306";
        QTest::newRow("stock: more sales than purchases")
            << 1000.0 << 2000.7 << "￥-1000" << "￥-850" << "" << "￥0";
        QTest::newRow("stock: nothing") << 0.0 << 0.0 << "￥0" << "￥0" << "" << "￥0";
        QTest::newRow("stock: fractions only") << 0.5 << 0.7 << "￥0" << "￥0" << "" << "￥0";
    }
    void month()
    {
        QFETCH(double, purchases);
        QFETCH(double, sales);
        QFETCH(QString, amount);
        QFETCH(QString, net);
        QFETCH(QString, rate);
        QFETCH(QString, commission);

        // The sums come from the stored REAL columns.
        const auto stored = [](double v) { return money::Amount::fromStored(v); };
        // A negative sales value picks the one-sum path; any other value takes the
        // purchases-minus-sales path.
        const MonthFigures f = sales < 0 ? monthFiguresOfSum(stored(purchases))
                                         : monthFiguresOfStock(stored(purchases), stored(sales));
        QCOMPARE(f.amount, amount);
        QCOMPARE(f.net, net);
        QCOMPARE(f.rate, rate);
        QCOMPARE(f.commission, commission);
    }

    // A year's commission is the months' commissions added, not the scale
    // on the year's net: two months of 1000 each earn none.
    void yearTotalAddsTheMonths()
    {
        // Months left default hold no amounts and add nothing to the total.
        std::array<MonthAmounts, 12> months{};
        months[0] = monthAmountsOfSum(money::Amount::fromStored(1000.1));
        months[1] = monthAmountsOfSum(money::Amount::fromStored(1000.2));
        months[5] = monthAmountsOfSum(money::Amount::fromYuan(20000));
        const MonthAmounts total = yearTotal(months);
        QCOMPARE(total.amount, money::Amount::fromYuan(22000));
        // The net adds the months' exact nets: (1000.1 + 1000.2 + 20000) × 0.85 = 18700.255.
        QCOMPARE(total.net, money::Amount::ofTenThousandths(187002550));
        QCOMPARE(total.commission, money::Amount::fromYuan(2550)); // 17000 × 15%
        const MonthFigures f = yearFigures(total);
        // A year shows no rate, since its commission comes from several monthly rates.
        QCOMPARE(f.rate, QString());
        QCOMPARE(f.net, QString("￥18700.255"));
    }

    void change_data()
    {
        QTest::addColumn<double>("now");
        QTest::addColumn<double>("before");
        QTest::addColumn<QString>("text");
        QTest::newRow("growth") << 1125.0 << 1000.0 << "+￥125（+12.5%）";
        QTest::newRow("loss") << 970.0 << 1000.0 << "-￥30（-3.0%）";
        QTest::newRow("same") << 1000.0 << 1000.0 << "+￥0（+0.0%）";
        // With nothing before, only the difference is shown and no percentage.
        QTest::newRow("nothing before") << 500.0 << 0.0 << "+￥500";
        // A negative before also drops the percentage; the difference 100 − (−200) = 300 is still
        // shown.
        QTest::newRow("stock below zero before") << 100.0 << -200.0 << "+￥300";
        // Small stored values keep their exact difference of 0.2, which is 200% of 0.1.
        QTest::newRow("net noise") << 0.3 << 0.1 << "+￥0.2（+200.0%）";
    }
    void change()
    {
        QFETCH(double, now);
        QFETCH(double, before);
        QFETCH(QString, text);
        QCOMPARE(changeText(money::Amount::fromStored(now), money::Amount::fromStored(before)), text);
    }

    void monthBounds_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        QTest::newRow("January") << 2011 << 1 << "2011-01-01" << "2011-01-31";
        QTest::newRow("April") << 2011 << 4 << "2011-04-01" << "2011-04-30";
        QTest::newRow("February") << 2011 << 2 << "2011-02-01" << "2011-02-28";
        QTest::newRow("February, leap year") << 2012 << 2 << "2012-02-01" << "2012-02-29";
        // 1900 is not a leap year and 2000 is, so February ends on the 28th and the 29th.
        QTest::newRow("February 1900") << 1900 << 2 << "1900-02-01" << "1900-02-28";
        QTest::newRow("February 2000") << 2000 << 2 << "2000-02-01" << "2000-02-29";
        QTest::newRow("December") << 2013 << 12 << "2013-12-01" << "2013-12-31";
        // A month outside 1–12 gives empty texts for both ends.
        QTest::newRow("no such month") << 2013 << 13 << "" << "";
    }
    void monthBounds()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QCOMPARE(monthFirstDay(year, month), first);
        QCOMPARE(monthLastDay(year, month), last);
    }
};

// QTEST_GUILESS_MAIN starts only a core application, since these tests use no widgets.
QTEST_GUILESS_MAIN(TestCommissionScale)
#include "tst_commissionscale.moc"
