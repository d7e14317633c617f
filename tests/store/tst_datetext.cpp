/*
 * Table-driven tests of the date text helpers: DateAddDays adds a count of calendar days and gives
 * an unpadded year-month-day, ToDateText turns the accepted date forms into a zero-padded one, and
 * carriedDateText rolls days and months that are out of range into neighbouring months, capped at
 * 9999-12-31. Unreadable dates are taken as, or returned as, 100-01-01, and the last test shows
 * why the padded form matters: it sorts as text in date order.
 */
#include "store/DateText.h"

#include <QTest>

using namespace moquan;

class TestDateText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateAddDays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("expected");
        // Calendar days, across month ends, year ends, February and leap years.
        QTest::newRow("plain") << "2011-03-05" << "10" << "2011-3-15";
        QTest::newRow("past a 31-day month") << "2011-03-25" << "10" << "2011-4-4";
        QTest::newRow("past year end") << "2011-12-25" << "10" << "2012-1-4";
        QTest::newRow("last day of the year") << "2024-12-31" << "1" << "2025-1-1";
        QTest::newRow("31st, no days") << "2011-01-31" << "0" << "2011-1-31";
        QTest::newRow("30 days from a 31-day month") << "2011-03-05" << "30" << "2011-4-4";
        QTest::newRow("30 days over new year") << "2026-12-13" << "30" << "2027-1-12";
        QTest::newRow("40 days over new year") << "2026-12-13" << "40" << "2027-1-22";
        QTest::newRow("50 days over new year") << "2026-12-13" << "50" << "2027-2-1";
        // From January 30, one day reaches January 31, 29 more reach February 28, and the
        // thirtieth is March 1.
        QTest::newRow("over February") << "2011-01-30" << "30" << "2011-3-1";
        QTest::newRow("over February, from the 31st") << "2027-01-31" << "30" << "2027-3-2";
        QTest::newRow("over a leap February") << "2024-01-31" << "30" << "2024-3-1";
        QTest::newRow("to a leap day") << "2024-02-28" << "1" << "2024-2-29";
        QTest::newRow("leap day, century of 400") << "2000-02-28" << "1" << "2000-2-29";
        // 2100 is divisible by 100 but not by 400, so its February has 28 days.
        QTest::newRow("no leap day, century") << "2100-02-28" << "1" << "2100-3-1";
        // 2023-03-01 to 2024-03-01 spans February 29 and is 366 days, so 365 stops one day short.
        QTest::newRow("a year into a leap year") << "2023-03-01" << "365" << "2024-2-29";
        QTest::newRow("a year from a leap year") << "2024-03-01" << "365" << "2025-3-1";
        QTest::newRow("a year") << "2011-03-05" << "365" << "2012-3-4";
        QTest::newRow("400 days") << "2011-03-05" << "400" << "2012-4-8";
        QTest::newRow("2000 days") << "2011-03-05" << "2000" << "2016-8-25";
        QTest::newRow("back ten") << "2011-03-15" << "-10" << "2011-3-5";
        QTest::newRow("back past month start") << "2011-03-05" << "-10" << "2011-2-23";
        QTest::newRow("back 45") << "2011-03-05" << "-45" << "2011-1-19";
        QTest::newRow("empty count") << "2011-03-05" << "" << "2011-3-5";
        // Blanks are skipped and the digits before the text are read, so 12 days are added.
        QTest::newRow("leading blanks and text") << "2011-03-05" << "  12abc" << "2011-3-17";
        // An unreadable date is counted from 100-01-01.
        QTest::newRow("invalid date") << "abc" << "1" << "100-1-2";
        QTest::newRow("chinese form") << "2011年3月5日" << "10" << "2011-3-15";
    }
    void dateAddDays()
    {
        QFETCH(QString, date);
        QFETCH(QString, days);
        QFETCH(QString, expected);
        QCOMPARE(DateAddDays(date, days), expected);
    }

    void toDateText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese") << "2011年3月5日" << "2011-03-05";
        QTest::newRow("chinese with time") << "2011年3月5日 10时20分30秒" << "2011-03-05";
        QTest::newRow("unpadded") << "2011-3-5" << "2011-03-05";
        QTest::newRow("padded") << "2011-03-05" << "2011-03-05";
        QTest::newRow("slash") << "2011/12/31" << "2011-12-31";
        QTest::newRow("dot") << "2011.1.2" << "2011-01-02";
        QTest::newRow("colon") << "2011:10:01" << "2011-10-01";
        QTest::newRow("empty") << "" << "100-01-01";
        QTest::newRow("text") << "abc" << "100-01-01";
        // ToDateText refuses a day that does not exist instead of carrying it, unlike
        // carriedDateText below.
        QTest::newRow("no such day") << "2011-2-30" << "100-01-01";
        QTest::newRow("month 13") << "2011-13-01" << "100-01-01";
        QTest::newRow("day 0") << "2011-01-00" << "100-01-01";
        QTest::newRow("negative day") << "2011-3--5" << "100-01-01";
        QTest::newRow("leap day") << "2012-2-29" << "2012-02-29";
        QTest::newRow("no leap day") << "2100-2-29" << "100-01-01";
    }
    void toDateText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToDateText(text), expected);
    }

    void carriedDate_data()
    {
        QTest::addColumn<QString>("unpadded");
        QTest::addColumn<QString>("expected");
        QTest::newRow("real") << "2011-3-15" << "2011-03-15";
        // February 2011 has 28 days, so day 30 is two days past its end: March 2.
        QTest::newRow("Feb 30") << "2011-2-30" << "2011-03-02";
        // Day 0 is the last day of the month before, February 28, so day -5 is February 23.
        QTest::newRow("negative day") << "2011-3--5" << "2011-02-23";
        // Day 0 is January 31, and 40 days before it is December 22 of the year before.
        QTest::newRow("negative day, prior month") << "2011-2--40" << "2010-12-22";
        QTest::newRow("month 0") << "2011-0-5" << "2010-12-05";
        QTest::newRow("unreadable") << "x" << "100-01-01";
        // Beyond four-digit years: the last day, which reads back as a date
        // and sorts after every other.
        QTest::newRow("last day") << "9999-12-31" << "9999-12-31";
        QTest::newRow("day past the last") << "9999-12-32" << "9999-12-31";
        QTest::newRow("five-digit year") << "23010-203-05" << "9999-12-31";
        QTest::newRow("nine-digit year") << "999999999-1-1" << "9999-12-31";
        // Month 0 is December 9999 and month -5 is July, so the carrying is done before the cap
        // and brings the year back under it.
        QTest::newRow("back below the last year") << "10000--5-1" << "9999-07-01";
        // Whatever text DateAddDays gives for the largest int count, it is capped at the last day.
        QTest::newRow("days of use 2^31-1")
            << DateAddDays("2011-03-05", "2147483647") << "9999-12-31";
    }
    void carriedDate()
    {
        QFETCH(QString, unpadded);
        QFETCH(QString, expected);
        QCOMPARE(carriedDateText(unpadded), expected);
        // Each carried result other than 100-01-01 must also read back as a valid date.
        if (expected != "100-01-01")
            QVERIFY(isValidDateText(expected));
    }

    void dateTextsSortAsText()
    {
        QVERIFY(ToDateText("2011-3-5") < ToDateText("2011-10-1"));
        // As text, '3' is greater than '1' at the sixth character, so unpadded texts sort out of
        // date order.
        QVERIFY(QString("2011-3-5") > QString("2011-10-1")); // unpadded texts do not
    }
};

QTEST_GUILESS_MAIN(TestDateText)
#include "tst_datetext.moc"
