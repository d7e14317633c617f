/*
 * Reads the dashboard's data from the book: a change stamp paired with the day, each month's
 * amounts for a statistics mode, the years that have rows, sales due near today, follow-up rows
 * with contact details, memos, courses, coming birthdays and whether a customer name is
 * registered. Each read that walks rows tests the recordset again after the loop, so a read cut
 * off part-way returns its Failure rather than a shortened list. Dates are cut and compared as
 * DateText strings.
 */
#include "dashboard/DashboardStore.h"

#include "dashboard/CommissionScale.h"
#include "store/Database.h"
#include "store/DateText.h"

#include <algorithm>

namespace moquan {

namespace {

// The birthday of a customer in a given year: 29 February falls on the 28th
// in a year without it.
QDate birthdayIn(int year, int month, int day)
{
    // For example birthdayIn(2025, 2, 29) gives 2025-02-28, while birthdayIn(2024, 2, 29) stays
    // 2024-02-29.
    if (month == 2 && day == 29 && !QDate::isLeapYear(year))
        day = 28;
    return QDate(year, month, day);
}

// Reads the rows left in rs: id, time and subject from select columns 1 to 3, the speaker from
// column 4 only when asked; a read that stops only ends the loop, so the caller must test rs
// afterwards.
QList<NoteLine> noteLines(Recordset &rs, bool withSpeaker)
{
    QList<NoteLine> out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        NoteLine line;
        line.id = rs.ReadColByIndex(1).toLongLong();
        line.time = rs.ReadColByIndex(2).toString();
        line.subject = rs.ReadColByIndex(3).toString();
        if (withSpeaker)
            line.speaker = rs.ReadColByIndex(4).toString();
        out.append(line);
    }
    return out;
}

} // namespace

DashboardStore::DashboardStore(Database &db) : db_(db) {}

// The stamp changes once the data changes or the date turns; a changeStamp failure is passed on
// with its kind, which callers test for NoAnswer.
Result<DataStamp> DashboardStore::stamp(const QDate &today) const
{
    Result<ChangeStamp> data = db_.changeStamp();
    if (!data)
        return data.failure();
    return DataStamp{*data, today};
}

// The sql takes the two bounds as parameters and selects the month key first and the sum second;
// bounds such as 2012-01-01 and 2012-12-31 compare as strings because DateText is fixed-width.
Result<std::array<money::Amount, 12>> DashboardStore::monthSums(const QString &sql, int year) const
{
    std::array<money::Amount, 12> sums{};
    const QString from = monthFirstDay(year, 1);
    const QString to = monthLastDay(year, 12);
    if (from.isEmpty())
        return sums; // no such year: no rows
    Recordset rs = db_.Query(sql, {from, to});
    if (!rs)
        return Failure::of(rs, db_);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        // Stored dates are DateText, so characters 6 and 7 are the month;
        // anything else is no month of this year.
        const QString key = rs.ReadColByIndex(1).toString();
        bool isNumber = false;
        const int month = key.toInt(&isNumber);
        // A row dated 2012-02-15 has key 02, month 2, index 1; += keeps the total right even if a
        // month came in more than one row.
        if (isNumber && key.size() == 2 && month >= 1 && month <= 12)
            sums[size_t(month - 1)] += money::Amount::fromStored(rs.ReadColByIndex(2).toDouble());
    }
    if (!rs) // stopped part-way
        return Failure::of(rs, db_);
    return sums;
}

namespace {

// substr counts from 1, so positions 6 and 7 of a DateText are the month; both bounds are
// inclusive.
const QString kPurchaseSums = QStringLiteral("select substr(进货日期, 6, 2) as M, sum(进货合计) as H from 进货 "
                                             "where 进货日期 >= ? and 进货日期 <= ? group by M");
const QString kSaleSums = QStringLiteral("select substr(购买日期, 6, 2) as M, sum(总金额) as H from 销售 "
                                         "where 购买日期 >= ? and 购买日期 <= ? group by M");

} // namespace

Result<std::array<money::Amount, 12>> DashboardStore::purchaseSums(int year) const
{
    return monthSums(kPurchaseSums, year);
}

Result<std::array<money::Amount, 12>> DashboardStore::saleSums(int year) const
{
    return monthSums(kSaleSums, year);
}

// Stock reads purchases, then sales, and returns the first failure; other modes read one sum, the
// sales only for Sales. A stock month with purchases 1200.5 and sales 300.7 works from 1200 less
// 300.
Result<std::array<MonthAmounts, 12>> DashboardStore::yearMonths(StatisticsMode mode, int year) const
{
    std::array<MonthAmounts, 12> months;
    if (mode == StatisticsMode::Stock) {
        const Result<std::array<money::Amount, 12>> bought = monthSums(kPurchaseSums, year);
        if (!bought)
            return bought.failure();
        const Result<std::array<money::Amount, 12>> sold = monthSums(kSaleSums, year);
        if (!sold)
            return sold.failure();
        for (size_t m = 0; m < 12; ++m)
            months[m] = monthAmountsOfStock((*bought)[m], (*sold)[m]);
    } else {
        const Result<std::array<money::Amount, 12>> sums =
            monthSums(mode == StatisticsMode::Sales ? kSaleSums : kPurchaseSums, year);
        if (!sums)
            return sums.failure();
        for (size_t m = 0; m < 12; ++m)
            months[m] = monthAmountsOfSum((*sums)[m]);
    }
    return months;
}

// union drops repeated years and order by sorts four-digit keys as numbers would sort; a key that
// is not four digits or not above zero, such as an empty date's, is skipped.
Result<QList<int>> DashboardStore::yearsWithRows() const
{
    // Dates are DateText, so the first four characters are the year; the
    // date indexes give the years without reading the rows.
    Recordset rs = db_.Query(QStringLiteral("select substr(进货日期, 1, 4) as Y from 进货 group by Y "
                                            "union select substr(购买日期, 1, 4) as Y from 销售 group by Y "
                                            "order by Y"));
    if (!rs)
        return Failure::of(rs, db_);
    QList<int> years;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString key = rs.ReadColByIndex(1).toString();
        bool ok = false;
        const int year = key.toInt(&ok);
        if (ok && key.size() == 4 && year > 0 && (years.isEmpty() || years.last() != year))
            years.append(year);
    }
    if (!rs)
        return Failure::of(rs, db_);
    return years;
}

// The window reaches kDueWindowDays either side of today; between includes both ends.
QString DashboardStore::dueFrom(const QDate &today)
{
    return dateText(today.addDays(-kDueWindowDays));
}

QString DashboardStore::dueTo(const QDate &today)
{
    return dateText(today.addDays(kDueWindowDays));
}

// Latest expected end first, the higher ID first on the same day; the columns fill the DueSale in
// select order.
Result<QList<DueSale>> DashboardStore::dueSales(const QDate &today) const
{
    QList<DueSale> out;
    Recordset rs = db_.Query(QStringLiteral("select ID, 预期用至, 购买产品, 购买顾客 from 销售 "
                                            "where 预期用至 between ? and ? "
                                            "order by 预期用至 desc, ID desc"),
                             {dueFrom(today), dueTo(today)});
    if (!rs)
        return Failure::of(rs, db_);
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append({rs.ReadColByIndex(1).toLongLong(), rs.ReadColByIndex(2).toString(),
                    rs.ReadColByIndex(3).toString(), rs.ReadColByIndex(4).toString()});
    if (!rs)
        return Failure::of(rs, db_);
    return out;
}

// The left join keeps sales whose buyer is not registered, their phone and QQ then read empty;
// where several customers share a name, the lowest id gives the details. Rows run earliest due
// first, the reverse of dueSales.
Result<QList<FollowUp>> DashboardStore::followUps(const QString &from, const QString &to) const
{
    Recordset rs = db_.Query(
        QStringLiteral("select s.ID, s.预期用至, s.购买顾客, c.联系电话, c.QQ, s.购买产品, s.数量 from 销售 s "
                       "left join 顾客 c on c.id = (select min(id) from 顾客 where 姓名 = s.购买顾客) "
                       "where s.预期用至 between ? and ? order by s.预期用至, s.ID"),
        {from, to});
    if (!rs)
        return Failure::of(rs, db_);
    QList<FollowUp> out;
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append({rs.ReadColByIndex(1).toLongLong(), rs.ReadColByIndex(2).toString(),
                    rs.ReadColByIndex(3).toString(), rs.ReadColByIndex(4).toString(),
                    rs.ReadColByIndex(5).toString(), rs.ReadColByIndex(6).toString(),
                    rs.ReadColByIndex(7).toLongLong()});
    if (!rs)
        return Failure::of(rs, db_);
    return out;
}

// Newest published first; time and id break ties so the order stays fixed.
Result<QList<NoteLine>> DashboardStore::memos() const
{
    Recordset rs = db_.Query(QStringLiteral(
        "select id, 时间, 主题 from 备忘 order by 发布时间 desc, 时间 desc, id desc"));
    if (!rs)
        return Failure::of(rs, db_);
    QList<NoteLine> out = noteLines(rs, false);
    if (!rs)
        return Failure::of(rs, db_);
    return out;
}

Result<QList<NoteLine>> DashboardStore::courses() const
{
    Recordset rs = db_.Query(QStringLiteral(
        "select id, 时间, 主题, 演讲人 from 课程 order by 发布时间 desc, 时间 desc, id desc"));
    if (!rs)
        return Failure::of(rs, db_);
    QList<NoteLine> out = noteLines(rs, true);
    if (!rs)
        return Failure::of(rs, db_);
    return out;
}

// With today 2026-12-30 a birthday of 01-02 has passed this year, so it falls on 2027-01-02, 3
// days away, and is kept while that is below kBirthdayDays; a birthday today is 0 days away. The
// stable sort keeps query order among equal distances.
Result<QList<BirthdayLine>> DashboardStore::birthdays(const QDate &today) const
{
    QList<BirthdayLine> out;
    Recordset rs = db_.Query(QStringLiteral("select id, 姓名, 生日 from 顾客 where 生日 <> ''"));
    if (!rs)
        return Failure::of(rs, db_);
    for (; !rs.IsEOF(); rs.MoveNext()) {
        int y = 0, m = 0, d = 0;
        if (!parseDateText(rs.ReadColByIndex(3).toString(), &y, &m, &d))
            continue;
        QDate next = birthdayIn(today.year(), m, d);
        if (next < today)
            next = birthdayIn(today.year() + 1, m, d);
        const qint64 away = today.daysTo(next);
        if (away < 0 || away >= kBirthdayDays)
            continue;
        out.append({rs.ReadColByIndex(1).toLongLong(), next.toString(QStringLiteral("MM-dd")),
                    rs.ReadColByIndex(2).toString(), int(away)});
    }
    if (!rs)
        return Failure::of(rs, db_);
    std::stable_sort(out.begin(), out.end(), [](const BirthdayLine &a, const BirthdayLine &b) {
        return a.daysAway < b.daysAway;
    });
    return out;
}

// Exact name match; an empty recordset means no such customer.
Result<bool> DashboardStore::customerExists(const QString &name) const
{
    Recordset rs = db_.Query(QStringLiteral("select 1 from 顾客 where 姓名 = ? limit 1"), {name});
    if (!rs)
        return Failure::of(rs, db_);
    return !rs.IsEOF();
}

} // namespace moquan
