#include "store/Money.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace moquan;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("blanks around") << " 12.5 " << true << 12.5;
        QTest::newRow("negative") << "-3.25" << true << -3.25;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("largest") << "999999999.9999" << true << 999999999.9999;
        QTest::newRow("most negative") << "-999999999.9999" << true << -999999999.9999;
        QTest::newRow("just over") << "1000000000" << false << 0.0;
        QTest::newRow("just under") << "-1000000000" << false << 0.0;
        QTest::newRow("1e308") << "1e308" << false << 0.0;
        QTest::newRow("overflow") << "1e400" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-inf") << "-inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("number then letters") << "12.5元" << false << 0.0;
        QTest::newRow("group separator") << "1,000" << false << 0.0;
        QTest::newRow("full-width digits") << "１２" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, value);
        const std::optional<double> v = money::parse(typed);
        QCOMPARE(v.has_value(), accepted);
        if (accepted)
            QCOMPARE(*v, value);
    }

    void inRange_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("inRange");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("edge") << money::kLargestTyped << true;
        QTest::newRow("negative edge") << -money::kLargestTyped << true;
        QTest::newRow("past edge") << 1000000000.0 << false;
        QTest::newRow("1e308") << 1e308 << false;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void inRange()
    {
        QFETCH(double, value);
        QFETCH(bool, inRange);
        QCOMPARE(money::inRange(value), inRange);
    }

    void rounded_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        QTest::newRow("four decimals kept") << 12.3456 << 12.3456;
        QTest::newRow("fifth decimal rounds up") << 12.34567 << 12.3457;
        QTest::newRow("fifth decimal rounds down") << 12.34564 << 12.3456;
        QTest::newRow("half away from zero") << 0.00005 << 0.0001;
        QTest::newRow("negative half away from zero") << -0.00005 << -0.0001;
        QTest::newRow("binary noise") << 0.1 + 0.2 << 0.3;
        QTest::newRow("net of a whole price") << 1234567.0 * money::kNetFactor << 1049381.95;
        QTest::newRow("largest typed") << money::kLargestTyped << money::kLargestTyped;
        // Rounding must not turn a huge finite value into inf.
        QTest::newRow("1e308") << 1e308 << 1e308;
        QTest::newRow("-1e308") << -1e308 << -1e308;
    }
    void rounded()
    {
        QFETCH(double, value);
        QFETCH(double, stored);
        QCOMPARE(money::rounded(value), stored);
    }

    // The quick reading of an amount's text must give exactly what writing
    // the text and reading it back gives: the lists sort by it and every
    // stored amount starts from it.
    void shownReadsTheTextBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << 1234567.0;
        QTest::newRow("negative whole") << -98.0;
        QTest::newRow("13 whole digits") << 9999999999999.0;
        QTest::newRow("14 whole digits") << 12345678901234.0;
        QTest::newRow("net of 99") << 99 * money::kNetFactor;
        QTest::newRow("net of a large amount") << 123456789.0 * money::kNetFactor;
        QTest::newRow("cents") << 84.15;
        QTest::newRow("negative cents") << -0.07;
        QTest::newRow("binary noise") << 0.1 + 0.2;
        QTest::newRow("tenth of a cent") << 12.345;
        QTest::newRow("many decimals") << 3.14159265358979;
        QTest::newRow("tiny") << 1e-300;
        QTest::newRow("huge") << 1e300;
        QTest::newRow("cents near the 13th digit") << 12345678901.23;
        QTest::newRow("minus zero") << -0.0;
    }
    void shownReadsTheTextBack()
    {
        QFETCH(double, value);
        const double quick = money::shown(value);
        const double readBack = money::numberText(value).toDouble();
        // Exactly, not within QCOMPARE's fuzz for doubles.
        QVERIFY2(quick == readBack, qPrintable(QString::number(quick, 'g', 17) + QStringLiteral(" != ")
                                                + QString::number(readBack, 'g', 17)));
    }

    void roundedKeepsInfAndNan()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QCOMPARE(money::rounded(inf), inf);
        QCOMPARE(money::rounded(-inf), -inf);
        QVERIFY(std::isnan(money::rounded(std::numeric_limits<double>::quiet_NaN())));
    }

    void whole_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("whole");
        QTest::newRow("fraction dropped") << 99.99 << 99.0;
        QTest::newRow("negative towards zero") << -2.7 << -2.0;
        QTest::newRow("below one") << 0.9 << 0.0;
        QTest::newRow("negative below one") << -0.9 << 0.0;
    }
    void whole()
    {
        QFETCH(double, price);
        QFETCH(double, whole);
        const double w = money::whole(price);
        QCOMPARE(w, whole);
        QVERIFY(!std::signbit(w) || w != 0); // never -0, which would show as "-0"
    }

    void text_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << 0.0 << "￥0";
        QTest::newRow("negative zero") << -0.0 << "￥0";
        QTest::newRow("whole") << 1234567.0 << "￥1234567";
        QTest::newRow("fraction") << 1049381.95 << "￥1049381.95";
        QTest::newRow("no trailing zeros") << 12.5000 << "￥12.5";
        QTest::newRow("negative") << -3.25 << "￥-3.25";
        QTest::newRow("13 significant digits") << 1234567890.12345 << "￥1234567890.123";
        QTest::newRow("largest typed") << money::kLargestTyped << "￥999999999.9999";
        QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "￥0.3";
    }
    void text()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        QCOMPARE(money::text(amount), shown);
        QCOMPARE(QChar(0xFFE5) + money::numberText(amount), shown);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
