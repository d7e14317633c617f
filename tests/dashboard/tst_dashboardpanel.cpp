// The dashboard as the main window shows it: the monthly statistics through
// its boxes, the refresh that keeps the user's year and selections, the
// reminder lists and the calendar box's question.
#include "app/MainWindow.h"
#include "chrome/ReportModel.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/DashboardPanel.h"
#include "store/DateText.h"
#include "store/Database.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

class TestDashboardPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> main;
    ScriptedDialogs *dlg = nullptr;

    QStringList monthRow(int month)
    {
        QTreeWidgetItem *item = main->findChild<QTreeWidget *>("月统计")->topLevelItem(month - 1);
        return {item->text(0), item->text(1), item->text(2), item->text(3), item->text(4)};
    }
    ReportView *list(const char *name) { return main->findChild<ReportView *>(name); }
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

    void statisticsThroughTheBoxes()
    {
        EXEC("insert into 销售 (购买日期, 总金额) values (?, 1500), (?, 500)", {thisYear("03-01"), thisYear("03-31")});
        EXEC("insert into 进货 (进货日期, 进货合计) values (?, 500.9)", {thisYear("03-15")});
        main->refreshDashboard();
        // Mode 1 at start: purchases; a month without any shows zeros.
        QCOMPARE(monthRow(3), QStringList({"3", "￥500", "￥425.765", "", "￥0"}));
        QCOMPARE(monthRow(4), QStringList({"4", "￥0", "￥0", "", "￥0"}));

        auto *sales = main->findChild<QCheckBox *>("已出");
        auto *purchases = main->findChild<QCheckBox *>("总统计");
        sales->click();
        QVERIFY(!purchases->isChecked());
        QCOMPARE(monthRow(3), QStringList({"3", "￥2000", "￥1700", "09%", "￥153"}));
        // The row under month 12 adds up the months, without a rate.
        QCOMPARE(monthRow(13), QStringList({"合计", "￥2000", "￥1700", "", "￥153"}));

        // Purchases less sales, each month's sum first cut to a whole number.
        main->findChild<QCheckBox *>("未出")->click();
        QVERIFY(!sales->isChecked());
        QCOMPARE(monthRow(3), QStringList({"3", "￥-1500", "￥-1275", "", "￥0"}));

        // Unticking the ticked box keeps its mode, also through the refresh.
        main->findChild<QCheckBox *>("未出")->click();
        main->refreshDashboard();
        QCOMPARE(monthRow(3).at(1), QString("￥-1500"));
    }

    void refreshKeepsYearAndSelection()
    {
        EXEC("insert into 进货 (进货日期, 进货合计) values ('2011-05-10', 3000)");
        auto *year = main->findChild<QComboBox *>("年");
        CHECKED(chooseYear(year, "2011"));
        QCOMPARE(monthRow(5).at(1), QString("￥3000"));
        auto *monthly = main->findChild<QTreeWidget *>("月统计");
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

    void dueRowOpensItsCustomer()
    {
        EXEC("insert into 销售 (购买顾客, 购买产品, 预期用至) values ('王芳', '雪花膏', ?)", {todayDateText()});
        main->refreshDashboard();
        QString opened;
        dashboardLinks().openCustomer = [&](QWidget *, const QString &name) { opened = name; };
        emit list("产品用完提示")->rowDoubleClicked(0, 0);
        QCOMPARE(opened, QString("王芳"));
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
        auto *box = main->findChild<QCalendarWidget *>("农历日期框1");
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
        main->findChild<QCalendarWidget *>("农历日期框1")->setSelectedDate(QDate(2010, 12, 10));
        main->updateClock();
        QVERIFY(main->findChild<QLabel *>("显示时间")->text().startsWith("庚寅年(虎)冬月初五\r\n"));
    }
};

QTEST_MAIN(TestDashboardPanel)
#include "tst_dashboardpanel.moc"
