// The dashboard as the main window shows it: the monthly statistics through
// its boxes, the refresh that keeps the user's year and selections, the
// reminder lists and the calendar box's question.
#include "app/MainWindow.h"
#include "chrome/AppLook.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/DashboardPanel.h"
#include "dashboard/LunarDateBox.h"
#include "listtools/ReportModel.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <memory>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

class TestDashboardPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> main;
    ScriptedDialogs *dlg = nullptr;

    QStringList monthRow(int month)
    {
        QTreeWidgetItem *item = child<QTreeWidget>(main.get(), "月统计")->topLevelItem(month - 1);
        return {item->text(0), item->text(1), item->text(2), item->text(3), item->text(4)};
    }
    ReportView *list(const char *name) { return child<ReportView>(main.get(), name); }
    static QString thisYear(const char *monthDay)
    {
        return QString::number(QDate::currentDate().year()) + "-" + monthDay;
    }
    static void chooseYear(QComboBox *box, const QString &year)
    {
        const int i = box->findText(year);
        QVERIFY(i >= 0);
        box->setCurrentIndex(i);
        emit box->activated(i);
    }

private Q_SLOTS:
    // The program's font, so the fitting of texts is checked as it shows.
    void initTestCase() { applyApplicationLook(*qApp); }
    void init()
    {
        home = std::make_unique<TestHome>();
        dlg = ScriptedDialogs::installNew();
        main = std::make_unique<MainWindow>();
        QVERIFY(database().isOpen());
    }
    void cleanup()
    {
        dashboardLinks() = {};
        main.reset();
        database().close();
        home.reset();
    }

    // Another program holding the book: the 5-second refresh does not wait
    // for it (the window stays responsive), and the statistics and the
    // reminder lists say they could not be read instead of showing ￥0 and
    // nothing; once the book is free the next refresh shows it.
    void aLockedBookIsSaid()
    {
        EXEC("insert into 销售 (购买日期, 预期用至, 购买产品, 购买顾客, 总金额) values (?, ?, '雪花膏', '王芳', 2000)",
             {thisYear("03-01"), dateText(QDate::currentDate())});
        EXEC("insert into 进货 (进货日期, 进货合计) values (?, 2000)", {thisYear("03-02")});
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        main->refreshDashboard();
        QVERIFY2(clock.elapsed() < kBusyTimeoutMs / 2, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(monthRow(3), QStringList({"3", "无法读取", "", "", ""}));
        QCOMPARE(child<QTreeWidget>(main.get(), "月统计")->toolTip(),
                 QString("无法读取月统计：数据库正被其他程序占用，请稍后再试"));
        for (const char *name : {"产品用完提示", "备忘", "课程"}) {
            ReportModel *m = list(name)->reportModel();
            QCOMPARE(m->rowCount(), 1);
            QCOMPARE(m->text(0, 0), QString("无法读取"));
            QCOMPARE(m->text(0, 1), QString("数据库正被其他程序占用，请稍后再试"));
        }
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        QCoreApplication::processEvents();
        main->refreshDashboard();
        QCOMPARE(monthRow(3).mid(0, 2), QStringList({"3", "￥2000"}));
        QCOMPARE(list("产品用完提示")->reportModel()->text(0, 1), QString("雪花膏"));
        QCOMPARE(list("备忘")->reportModel()->rowCount(), 0);
    }

    void statisticsThroughTheBoxes()
    {
        EXEC("insert into 销售 (购买日期, 总金额) values (?, 1500), (?, 500)", {thisYear("03-01"), thisYear("03-31")});
        EXEC("insert into 进货 (进货日期, 进货合计) values (?, 500.9)", {thisYear("03-15")});
        main->refreshDashboard();
        // Mode 1 at start: purchases; a month without any shows zeros.
        QCOMPARE(monthRow(3), QStringList({"3", "￥500", "￥425.765", "", "￥0"}));
        QCOMPARE(monthRow(4), QStringList({"4", "￥0", "￥0", "", "￥0"}));

        auto *sales = child<QCheckBox>(main.get(), "已出");
        auto *purchases = child<QCheckBox>(main.get(), "总统计");
        sales->click();
        QVERIFY(!purchases->isChecked());
        QCOMPARE(monthRow(3), QStringList({"3", "￥2000", "￥1700", "09%", "￥153"}));
        // The row under month 12 adds up the months, without a rate.
        QCOMPARE(monthRow(13), QStringList({"合计", "￥2000", "￥1700", "", "￥153"}));

        // Purchases less sales, each month's sum first cut to a whole number.
        child<QCheckBox>(main.get(), "未出")->click();
        QVERIFY(!sales->isChecked());
        QCOMPARE(monthRow(3), QStringList({"3", "￥-1500", "￥-1275", "", "￥0"}));

        // Unticking the ticked box keeps its mode, also through the refresh.
        child<QCheckBox>(main.get(), "未出")->click();
        main->refreshDashboard();
        QCOMPARE(monthRow(3).at(1), QString("￥-1500"));
    }

    void refreshKeepsYearAndSelection()
    {
        EXEC("insert into 进货 (进货日期, 进货合计) values ('2011-05-10', 3000)");
        auto *year = child<QComboBox>(main.get(), "年");
        CHECKED(chooseYear(year, "2011"));
        QCOMPARE(monthRow(5).at(1), QString("￥3000"));
        auto *monthly = child<QTreeWidget>(main.get(), "月统计");
        monthly->setCurrentItem(monthly->topLevelItem(4));

        EXEC("insert into 进货 (进货日期, 进货合计) values ('2011-05-11', 1000)");
        main->refreshDashboard();
        QCOMPARE(year->currentText(), QString("2011"));
        QCOMPARE(monthRow(5).at(1), QString("￥4000"));
        QCOMPARE(monthly->currentItem(), monthly->topLevelItem(4));
    }

    void remindersFollowTheData()
    {
        const QDate today = QDate::currentDate();
        EXEC("insert into 销售 (购买顾客, 购买产品, 预期用至) values ('王芳', '雪花膏', ?), ('李娜', '口红', ?)",
             {dateText(today.addDays(3)), dateText(today.addDays(11))});
        EXEC("insert into 备忘 (主题, 时间) values ('进货', '2011-01-05'), ('拜访', '2011-02-05')");
        EXEC("insert into 顾客 (姓名, 生日) values ('张三', ?)", {dateText(today.addYears(-30))});
        EXEC("insert into 课程 (主题, 时间, 演讲人) values ('讲座', '2011-01-05', '李老师')");
        main->refreshDashboard();
        QCOMPARE(column(list("产品用完提示"), 2), QStringList({"王芳"}));
        QCOMPARE(column(list("产品用完提示"), 0), QStringList({dateText(today.addDays(3))}));
        QCOMPARE(list("课程")->reportModel()->rowCells(0),
                 QStringList({today.toString("MM-dd"), "生日", "张三"}));
        QCOMPARE(column(list("课程"), 1), QStringList({"生日", "讲座"}));

        // Nothing changed: no list is filled again, so nothing loses its row.
        ReportView *memos = list("备忘");
        QCOMPARE(column(memos, 1), QStringList({"拜访", "进货"}));
        memos->setCurrentRow(1);
        QSignalSpy resets(memos->reportModel(), &QAbstractItemModel::modelReset);
        main->refreshDashboard();
        QCOMPARE(resets.count(), 0);

        // A new memo above the selected one: the selection follows its memo.
        EXEC("insert into 备忘 (主题, 时间) values ('开会', '2011-03-05')");
        main->refreshDashboard();
        QCOMPARE(column(memos, 1), QStringList({"开会", "拜访", "进货"}));
        QCOMPARE(memos->currentRow(), 2);
    }

    // A due row opens its buyer; a buyer missing from the register is told
    // and offered to be added with the name filled in, never shown an empty
    // editor that fails on saving.
    void dueRowOpensItsCustomer_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("opened");
        QTest::newRow("in the register") << true << -1 << "edit 王芳";
        QTest::newRow("not in the register, added")
            << false << int(DialogAnswer::Yes) << "add 王芳";
        QTest::newRow("not in the register, declined") << false << int(DialogAnswer::No) << "";
    }
    void dueRowOpensItsCustomer()
    {
        QFETCH(bool, registered);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        EXEC("insert into 销售 (购买顾客, 购买产品, 预期用至) values ('王芳', '雪花膏', ?)", {todayDateText()});
        if (registered)
            EXEC("insert into 顾客 (姓名) values ('王芳')");
        main->refreshDashboard();
        QString got;
        dashboardLinks().openCustomer = [&](QWidget *, const QString &name) {
            got = "edit " + name;
        };
        dashboardLinks().addCustomer = [&](QWidget *, const QString &name) { got = "add " + name; };
        if (answer >= 0)
            dlg->answer(DialogAnswer(answer));
        emit list("产品用完提示")->rowDoubleClicked(0, 0);
        QCOMPARE(got, opened);
        if (registered) {
            QCOMPARE(dlg->shown.size(), 0);
        } else {
            QCOMPARE(dlg->lastMessage(),
                     QString("顾客“王芳”不在顾客资料中。\n要把这位顾客加入顾客资料吗？"));
            QCOMPARE(dlg->shown.last().buttons, DialogButtons::YesNo);
        }
    }

    // The due list is too narrow for a product's name: a row's tip holds the
    // whole row.
    void dueRowTipHoldsTheWholeRow()
    {
        EXEC("insert into 销售 (购买顾客, 购买产品, 预期用至) values ('欧阳娜娜', "
             "'金桂珍珠美白保湿霜', ?)",
             {todayDateText()});
        main->refreshDashboard();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        ReportView *due = list("产品用完提示");
        const QPoint at = due->visualRect(due->model()->index(0, 1)).center();
        QHelpEvent tip(QEvent::ToolTip, at, due->viewport()->mapToGlobal(at));
        QApplication::sendEvent(due->viewport(), &tip);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QString("过期时间：%1\n产品名称：金桂珍珠美白保湿霜\n顾客姓名：欧阳娜娜\n"
                         "（双击一行查看顾客资料）")
                     .arg(todayDateText()));
        QToolTip::hideText();
    }

    // The calendar's six weeks show whole, lunar lines included, and the
    // reminder lists show four rows with no horizontal bar taking room.
    void calendarAndListsFit()
    {
        for (int i = 0; i < 6; ++i)
            EXEC("insert into 销售 (购买顾客, 购买产品, 预期用至) values ('欧阳娜娜', "
                 "'金桂珍珠美白保湿霜', ?)",
                 {todayDateText()});
        main->refreshDashboard();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        // Each cell's day and lunar lines fit it whole, for the row heights
        // the box is made with (its rows differ by a pixel) and round them.
        auto *calendar = child<QCalendarWidget>(main.get(), "农历日期框1");
        auto *grid = childOrNull<QTableView>(calendar);
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 7); // the day names and six weeks
        QSet<int> heights;
        for (int r = 0; r < 7; ++r)
            heights << grid->rowHeight(r) - 1 << grid->rowHeight(r) << grid->rowHeight(r) + 1;
        for (int h : heights) {
            const QRect cell(0, 100, 30, h);
            const LunarDateBox::CellLayout c = LunarDateBox::cellLayout(cell, calendar->font());
            const QString at = QString("cell height %1").arg(h);
            QVERIFY2(cell.contains(c.dayRect) && cell.contains(c.lunarRect), qPrintable(at));
            QVERIFY2(c.dayRect.bottom() < c.lunarRect.top(), qPrintable(at));
            QVERIFY2(QFontMetrics(c.lunarFont).height() <= c.lunarRect.height(), qPrintable(at));
            QVERIFY2(QFontMetrics(c.dayFont).height() <= c.dayRect.height(), qPrintable(at));
        }
        const int last = grid->rowViewportPosition(6) + grid->rowHeight(6);
        QVERIFY(grid->viewport()->mapTo(calendar, QPoint(0, last)).y() <= calendar->height());
        for (const char *name : {"产品用完提示", "备忘", "课程"}) {
            ReportView *view = list(name);
            QVERIFY2(!view->horizontalScrollBar()->isVisible(), name);
            QVERIFY2(view->rowViewportPosition(3) + view->rowHeight(3)
                         <= view->viewport()->height(),
                     name);
        }
        // A date is never cut in the due list.
        ReportView *due = list("产品用完提示");
        QVERIFY(due->columnWidth(0) >= due->fontMetrics().horizontalAdvance(todayDateText()) + 4);
    }

    // The 年 box holds only its list's years, its current item is the year
    // shown, and the arrow keys step through the years.
    void yearBoxStepsThroughItsYears()
    {
        const int now = QDate::currentDate().year();
        EXEC("insert into 进货 (进货日期, 进货合计) values (?, 3000), (?, 700)",
             {QString::number(now - 1) + "-05-10", QString::number(now + 1) + "-05-10"});
        auto *year = child<QComboBox>(main.get(), "年");
        QVERIFY(!year->isEditable());
        QCOMPARE(year->currentText(), QString::number(now));
        QCOMPARE(items(year).first(), QString("2007"));
        QCOMPARE(items(year).last(), QString::number(now + 1));

        QTest::keyClick(year, Qt::Key_Up);
        QCOMPARE(year->currentText(), QString::number(now - 1));
        QCOMPARE(monthRow(5).at(1), QString("￥3000"));
        QTest::keyClick(year, Qt::Key_Down);
        QTest::keyClick(year, Qt::Key_Down);
        QCOMPARE(year->currentText(), QString::number(now + 1));
        QCOMPARE(monthRow(5).at(1), QString("￥700"));
        main->refreshDashboard();
        QCOMPARE(year->currentText(), QString::number(now + 1));
        QCOMPARE(monthRow(5).at(1), QString("￥700"));
    }

    // Across New Year a year the user did not choose follows the current
    // year (the list grows to hold it); one the user chose stays.
    void newYear_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("shownAfter");
        QTest::newRow("not chosen") << "" << 2041;
        QTest::newRow("chosen the current year") << "2040" << 2041;
        QTest::newRow("chosen another year") << "2039" << 2039;
    }
    void newYear()
    {
        QFETCH(QString, chosen);
        QFETCH(int, shownAfter);
        EXEC("insert into 进货 (进货日期, 进货合计) values ('2039-01-10', 100), ('2041-01-10', "
             "200)");
        QDate today(2040, 12, 31);
        DashboardPanel panel(database(), nullptr, [&] { return today; });
        auto *year = child<QComboBox>(&panel, "年");
        QCOMPARE(year->currentText(), QString("2040"));
        if (!chosen.isEmpty())
            CHECKED(chooseYear(year, chosen));
        today = QDate(2041, 1, 1);
        panel.refresh();
        QCOMPARE(panel.year(), shownAfter);
        QCOMPARE(year->currentText(), QString::number(shownAfter));
        QCOMPARE(items(year).last(), QString("2042"));
        auto *monthly = child<QTreeWidget>(&panel, "月统计");
        QCOMPARE(monthly->topLevelItem(0)->text(1),
                 shownAfter == 2041 ? QString("￥200") : QString("￥100"));
    }

    // The current month's row is marked and in view while its year is shown,
    // whole; so is the 合计 row under it wherever both fit (December in view
    // alone left 合计 cut in half at the bottom of the list).
    void currentMonthMarkedAndInView_data()
    {
        QTest::addColumn<int>("month");
        QTest::newRow("January") << 1;
        QTest::newRow("October") << 10;
        QTest::newRow("November") << 11;
        QTest::newRow("December") << 12;
    }
    void currentMonthMarkedAndInView()
    {
        QFETCH(int, month);
        DashboardPanel panel(database(), nullptr, [&] { return QDate(2040, month, 15); });
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        auto *monthly = child<QTreeWidget>(&panel, "月统计");
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(monthly->topLevelItem(m - 1)->font(1).bold(), m == month);
        const QRect row = monthly->visualItemRect(monthly->topLevelItem(month - 1));
        QVERIFY2(monthly->viewport()->rect().contains(row), "the current month is out of view");
        const QRect total = monthly->visualItemRect(monthly->topLevelItem(12));
        if (month >= 10)
            QVERIFY2(monthly->viewport()->rect().contains(total),
                     qPrintable(QStringLiteral("合计 at %1..%2, the list shows 0..%3")
                                    .arg(total.top()).arg(total.bottom())
                                    .arg(monthly->viewport()->height() - 1)));
        // 合计 is never the row cut by the bottom edge.
        QVERIFY(!(total.top() < monthly->viewport()->height()
                  && total.bottom() >= monthly->viewport()->height()));

        CHECKED(chooseYear(child<QComboBox>(&panel, "年"), "2039"));
        QVERIFY(!monthly->topLevelItem(month - 1)->font(1).bold());
    }

    void calendarAsksPurchaseOrSale_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("entered");
        QTest::newRow("确定 enters a purchase") << int(DialogAnswer::Yes) << "purchase 2011-03-05";
        QTest::newRow("否定 enters a sale") << int(DialogAnswer::No) << "sale 2011-03-05";
    }
    void calendarAsksPurchaseOrSale()
    {
        QFETCH(int, answer);
        QFETCH(QString, entered);
        QStringList calls;
        dashboardLinks().enterPurchaseOn = [&](QWidget *, const QString &day) { calls << "purchase " + day; };
        dashboardLinks().enterSaleOn = [&](QWidget *, const QString &day) { calls << "sale " + day; };
        dlg->answer(DialogAnswer(answer));
        auto *box = child<QCalendarWidget>(main.get(), "农历日期框1");
        emit box->clicked(QDate(2011, 3, 5));
        QCOMPARE(calls, QStringList({entered}));
        QCOMPARE(dlg->beeps, 1);
        QCOMPARE(dlg->lastMessage(), QString("[确定] 进货 [否定] 销售 你要做什么？"));
        QCOMPARE(dlg->lastTitle(), QString("询问"));
        QCOMPARE(dlg->shown.last().buttons, DialogButtons::YesNo);
    }

    void clockFollowsTheCalendarBox()
    {
        // 2010-12-10 is the fifth day of the eleventh month of 庚寅 (tiger).
        child<QCalendarWidget>(main.get(), "农历日期框1")->setSelectedDate(QDate(2010, 12, 10));
        main->updateClock();
        QVERIFY(child<QLabel>(main.get(), "显示时间")->text().startsWith("庚寅年(虎)冬月初五\r\n"));
    }
};

QTEST_MAIN(TestDashboardPanel)
#include "tst_dashboardpanel.moc"
