#pragma once
// The dashboard of the main window: the monthly statistics (月统计), the
// calendar box with the clock and festival lines, and the three reminder
// lists.  The main window's timers call refresh() every 5 seconds and
// updateClock() every second.
#include "dashboard/DashboardStore.h"

#include <QDate>
#include <QTime>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTreeWidget;

namespace moquan {

class Database;
class LunarDateBox;
class ReportView;

class DashboardPanel : public QWidget {
    Q_OBJECT
public:
    // The panel covers the main window's form from this top edge down; its
    // controls keep the form's places.
    static constexpr QRect kArea{0, 108, 641, 354};

    // The whole row of the due list at a row (its cells are cut short).
    QString dueRowTip(int row) const;

    // today: the day the panel takes as today (the system's date unless a
    // test hands it another clock).
    explicit DashboardPanel(Database &db, QWidget *parent = nullptr,
                            std::function<QDate()> today = &QDate::currentDate);

    StatisticsMode mode() const { return mode_; }
    // Whether the figures shown are older than the last refresh: the
    // server of a shared book did not answer it in time.
    bool notCurrent() const { return notCurrent_; }
    // The year whose figures the list shows; the 年 box always shows it.
    int year() const { return year_; }
    // The year the user chose in the 年 box; none while the shown year
    // follows the current one.
    std::optional<int> chosenYear() const { return chosenYear_; }

public Q_SLOTS:
    // The periodic refresh: the mode from the ticked box, the statistics of
    // the year shown and the reminder lists.  Nothing is read when the data,
    // the day, the year and the mode are those of the last refresh, and a
    // list whose rows are unchanged is left alone, keeping its selection.
    void refresh();
    // Recomputes the twelve months of the year and mode shown.
    void recomputeStatistics();
    // Reads the three reminder lists again.
    void refreshReminders();
    void updateClock();
    // A day picked in the calendar box: asks whether to enter a purchase or a
    // sale on it, and opens that entry with the day preset.
    void pickDay(const QDate &day);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseMode(QCheckBox *box, StatisticsMode mode);
    void chooseYear(int index);
    // The year shown: the one the user chose, else the current year; the
    // 年 box's list reaches past the current year and its current item is
    // the year shown.
    void followYear(const QDate &today);
    // Marks the current month's row while its year is shown, and brings it
    // into view when the mark moves to it.
    void markMonth(const QDate &today);
    // Scrolls the marked month into view, 合计 with it where both fit.
    void showMarkedMonth();
    void openDueCustomer(int row);
    // Greys the figures and lists, with the time they were read, while the
    // server does not answer; puts them back when it does.
    void markNotCurrent(bool stale);
    struct ReminderLine {
        QStringList cells;
        qint64 value = 0; // the hidden value of the row
    };
    // Fills a list again only when its rows changed, keeping the selected row.
    static void showRows(ReportView *view, const QList<ReminderLine> &lines);

    Database &db_;
    std::function<QDate()> today_;
    StatisticsMode mode_ = StatisticsMode::Purchases;
    int year_ = 0;
    std::optional<int> chosenYear_;
    int markedRow_ = -1;
    std::optional<DataStamp> statsStamp_;
    StatisticsMode statsMode_ = StatisticsMode::Purchases;
    int statsYear_ = 0;
    std::optional<DataStamp> remindersStamp_;
    bool notCurrent_ = false;
    QTime lastCurrent_ = QTime::currentTime(); // when the figures were last read whole

    QCheckBox *purchases_ = nullptr;
    QCheckBox *sales_ = nullptr;
    QCheckBox *stock_ = nullptr;
    QComboBox *yearBox_ = nullptr;
    QTreeWidget *monthly_ = nullptr;
    LunarDateBox *calendar_ = nullptr;
    QLabel *clock_ = nullptr;
    QLabel *festival_ = nullptr;
    ReportView *due_ = nullptr;
    ReportView *memos_ = nullptr;
    ReportView *courses_ = nullptr;
};

} // namespace moquan
