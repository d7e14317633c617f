#pragma once
// What the main window's dashboard reads: the month sums of a year, the sales
// about to be used up, the memos, the courses and the coming birthdays.  Read
// only; every list comes back as plain rows in the order it is shown, or as
// the failure that kept it from being read.
#include "dashboard/CommissionScale.h"
#include "store/Database.h"
#include "store/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>

namespace moquan {

// How many days around today a sale's 预期用至 may lie to be listed (both
// bounds included), in real calendar days.
inline constexpr int kDueWindowDays = 10;
// Birthdays are listed from today on for this many days.
inline constexpr int kBirthdayDays = 7;

// The statistics mode of the group 月统计.
enum class StatisticsMode { Purchases = 1, Stock = 2, Sales = 3 };

struct DueSale {
    qint64 id = 0;
    QString until;    // 预期用至
    QString product;  // 购买产品
    QString customer; // 购买顾客
    bool operator==(const DueSale &) const = default;
};

// A sale to follow up: its buyer's phone and QQ from the register, empty
// where the buyer is not in it.
struct FollowUp {
    qint64 id = 0;
    QString until;    // 预期用至
    QString customer; // 购买顾客
    QString phone;    // 联系电话
    QString qq;       // QQ
    QString product;  // 购买产品
    qint64 quantity = 0;
    bool operator==(const FollowUp &) const = default;
};

struct NoteLine {
    qint64 id = 0;
    QString time;
    QString subject;
    QString speaker; // courses only
    bool operator==(const NoteLine &) const = default;
};

struct BirthdayLine {
    qint64 customerId = 0;
    QString monthDay; // "MM-DD" of the birthday this year (28 February for 29 February)
    QString name;
    int daysAway = 0;
    bool operator==(const BirthdayLine &) const = default;
};

// Identifies the state of the data the dashboard last read: the book's
// change stamp and the day.  Equal stamps mean nothing the dashboard shows
// can have changed, so the 5-second refresh reads nothing.
struct DataStamp {
    ChangeStamp data;
    QDate day;
    bool operator==(const DataStamp &) const = default;
};

class DashboardStore {
public:
    explicit DashboardStore(Database &db);

    // Fails when the book cannot be read now: the caller then reads again.
    Result<DataStamp> stamp(const QDate &today) const;

    // The sum of 进货合计 (purchases) or 总金额 (sales) of each month of a
    // year, January first; a month without rows gives 0 (a read that failed
    // gives the failure, never a month of 0).  One grouped query over the
    // year, which the date indexes serve.  The engine's sum of the REAL
    // column is taken to ten-thousandths here, as every stored amount is.
    Result<std::array<money::Amount, 12>> purchaseSums(int year) const;
    Result<std::array<money::Amount, 12>> saleSums(int year) const;
    // The twelve months of a year in a statistics mode, as the group 月统计
    // shows them: purchases, sales, or purchases less sales.
    Result<std::array<MonthAmounts, 12>> yearMonths(StatisticsMode mode, int year) const;
    // The years in which any purchase or sale was made, earliest first.
    Result<QList<int>> yearsWithRows() const;

    // The lowest and highest 预期用至 listed on a day.
    static QString dueFrom(const QDate &today);
    static QString dueTo(const QDate &today);
    // Sales whose 预期用至 lies within the due window of today, latest first.
    Result<QList<DueSale>> dueSales(const QDate &today) const;
    // Every sale whose 预期用至 lies from `from` to `to` (DateTexts, both
    // included), earliest first, with its buyer's phone and QQ; a buyer not
    // in the register (or registered twice: the first entry counts) is listed
    // all the same.
    Result<QList<FollowUp>> followUps(const QString &from, const QString &to) const;
    // All memos and all courses, latest first: by the date 时间 means
    // (发布时间), so a 时间 typed as 2010-1-5 sorts as 2010-01-05.
    Result<QList<NoteLine>> memos() const;
    Result<QList<NoteLine>> courses() const;
    // Customers whose birthday (month and day of 生日) falls from today on
    // within kBirthdayDays, the nearest first; one born on 29 February counts
    // on 28 February in a year without that day.
    Result<QList<BirthdayLine>> birthdays(const QDate &today) const;
    // Whether the register holds a customer of this name (as the customer
    // editor finds one).
    Result<bool> customerExists(const QString &name) const;

private:
    Result<std::array<money::Amount, 12>> monthSums(const QString &sql, int year) const;
    Database &db_;
};

} // namespace moquan
