// The year chart against the dashboard it is opened from: its bars and its
// commission line are the figures of the group 月统计 for the same year and
// mode, the year before beside them; its year box, its refresh and the page
// it prints.
#include "app/MainWindow.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/YearChartWindow.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>

using namespace moquan;
using namespace moquan::testing;

namespace {

QBarSet *barSet(YearChartWindow *w, int index)
{
    const auto series = w->chart()->series();
    auto *bars = qobject_cast<QBarSeries *>(series.value(0));
    return bars ? bars->barSets().value(index) : nullptr;
}

QLineSeries *commissionLine(YearChartWindow *w)
{
    return qobject_cast<QLineSeries *>(w->chart()->series().value(1));
}

QString yuan(double v) { return "￥" + QString::number(v, 'f', 0); }

} // namespace

class TestYearChartWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> main;
    ScriptedDialogs *dlg = nullptr;

    QTreeWidget *monthly() { return child<QTreeWidget>(main.get(), "月统计"); }
    void showYear(const QString &year)
    {
        auto *box = child<QComboBox>(main.get(), "年");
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
        // 2011: purchases in March and May, sales in March and October (so
        // the stock mode goes below zero), nothing in the other months;
        // 2010: a little in March and in December.
        EXEC("insert into 进货 (进货日期, 进货合计) values "
             "('2011-03-02', 2500.6), ('2011-03-30', 99.5), ('2011-05-10', 30000), ('2010-03-01', "
             "1200)");
        EXEC("insert into 销售 (购买日期, 总金额) values "
             "('2011-03-15', 1800.25), ('2011-10-01', 12345.75), ('2010-12-31', 700)");
    }
    void cleanup()
    {
        dashboardLinks() = {};
        main.reset();
        database().close();
        home.reset();
    }

    void seriesAreTheDashboardsFigures_data()
    {
        QTest::addColumn<QString>("modeBox");
        QTest::addColumn<QString>("year");
        QTest::newRow("进货 2011") << "总统计"
                                   << "2011";
        QTest::newRow("销售 2011") << "已出"
                                   << "2011";
        QTest::newRow("库存 2011") << "未出"
                                   << "2011";
        QTest::newRow("销售 2010, mostly empty") << "已出"
                                                 << "2010";
        QTest::newRow("库存 2009, all empty") << "未出"
                                              << "2009";
    }
    void seriesAreTheDashboardsFigures()
    {
        QFETCH(QString, modeBox);
        QFETCH(QString, year);
        auto *box = child<QCheckBox>(main.get(), modeBox);
        if (!box->isChecked())
            box->click();
        CHECKED(showYear(year));
        const QString yearBefore = QString::number(year.toInt() - 1);

        std::array<QString, 12> before;
        QStringList totals;
        // Opened by a double-click on the month list, with its mode and year.
        auto driver = whenOpen<YearChartWindow>([&](YearChartWindow *w) {
            QCOMPARE(w->year(), year.toInt());
            QBarSet *shown = barSet(w, 1);
            QBarSet *previous = barSet(w, 0);
            QLineSeries *line = commissionLine(w);
            QVERIFY(shown && previous && line);
            QCOMPARE(shown->label(), year + "年");
            QCOMPARE(previous->label(), yearBefore + "年");
            QCOMPARE(line->count(), 12);
            for (int m = 0; m < 12; ++m) {
                QTreeWidgetItem *row = monthly()->topLevelItem(m);
                QCOMPARE(yuan(shown->at(m)), row->text(1));
                QCOMPARE(yuan(line->at(m).y()), row->text(4));
                before[size_t(m)] = yuan(previous->at(m));
            }
            totals = w->totalLines();
        });
        emit monthly()->itemDoubleClicked(monthly()->topLevelItem(2), 0);
        QVERIFY(driver.ran());

        // The totals under the chart are the dashboard's row 合计.
        QTreeWidgetItem *total = monthly()->topLevelItem(12);
        QCOMPARE(total->text(0), QString("合计"));
        QCOMPARE(totals.value(0),
                 QString("%1年合计：总金额 %2　净营业 %3　拥金 %4")
                     .arg(year, total->text(1), total->text(2), total->text(4)));

        // The lighter bars are the dashboard's figures of the year before.
        CHECKED(showYear(yearBefore));
        for (int m = 0; m < 12; ++m)
            QCOMPARE(before[size_t(m)], monthly()->topLevelItem(m)->text(1));
    }

    void yearBoxAndRefresh()
    {
        YearChartWindow w(StatisticsMode::Purchases, 2011, nullptr);
        auto *box = child<QComboBox>(&w, "年");
        QCOMPARE(items(box), QStringList({"2010", "2011"}));
        QCOMPARE(barSet(&w, 1)->at(4), 30000.0);
        // Only the current year marks its month.
        QVERIFY(barSet(&w, 1)->selectedBars().isEmpty());

        box->setCurrentIndex(0);
        emit box->activated(0);
        QCOMPARE(w.year(), 2010);
        QCOMPARE(barSet(&w, 1)->at(2), 1200.0);
        QCOMPARE(barSet(&w, 0)->label(), QString("2009年"));

        // A purchase made while the window is open shows at the next refresh,
        // and its year joins the box.
        EXEC("insert into 进货 (进货日期, 进货合计) values ('2010-03-05', 800), ('2007-01-01', 5)");
        w.refresh();
        QCOMPARE(barSet(&w, 1)->at(2), 2000.0);
        QCOMPARE(items(box), QStringList({"2007", "2010", "2011"}));
        QCOMPARE(box->currentText(), QString("2010"));
    }

    void failedReadIsSaid_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("line");
        QTest::newRow("table gone")
            << false << "无法读取2011年的统计：" + failureText(DbFailure::Other);
        QTest::newRow("book locked")
            << true << "无法读取2011年的统计：" + failureText(DbFailure::Busy);
    }
    void failedReadIsSaid()
    {
        QFETCH(bool, locked);
        QFETCH(QString, line);
        std::optional<LockedBook> lock;
        if (locked) {
            lock.emplace();
            QVERIFY(lock->isHeld());
        } else {
            EXEC("alter table 销售 rename to 销售旧");
        }
        YearChartWindow w(StatisticsMode::Sales, 2011, nullptr);
        // The line says why, in Chinese; no total passes for the year's.
        QCOMPARE(w.totalLines().size(), 1);
        QVERIFY2(w.totalLines().first().startsWith(line), qPrintable(w.totalLines().first()));
        QVERIFY(!child<QLabel>(&w, "合计")->text().contains("￥"));
        // Nor are the months drawn as bars of ￥0.
        QVERIFY(child<QChartView>(&w, "图表")->isHidden());
    }

    void currentMonthIsMarked()
    {
        const QDate today = QDate::currentDate();
        EXEC("insert into 销售 (购买日期, 总金额) values (?, 900)", {dateText(today)});
        // Opened from the 功能 menu, in the dashboard's mode and year.
        child<QCheckBox>(main.get(), "已出")->click();
        auto driver = whenOpen<YearChartWindow>([&](YearChartWindow *w) {
            QCOMPARE(w->year(), today.year());
            QCOMPARE(w->mode(), StatisticsMode::Sales);
            QCOMPARE(barSet(w, 1)->selectedBars(), QList<int>({today.month() - 1}));
            QVERIFY(barSet(w, 1)->at(today.month() - 1) >= 900);
        });
        child<QAction>(main->menu("功能(&T)"), "年度图表(&N)")->trigger();
        QVERIFY(driver.ran());
    }

    // The change against the year before covers the same months on both
    // sides: in the current year January to this month (the year to date
    // against the whole year before read as a fall), and says which; a past
    // year is compared whole.
    void comparisonTakesTheSameMonths_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("line");
        // Purchases 2011: March 2600, May 30000; 2010: March 1200.
        QTest::newRow("purchases, April")
            << int(StatisticsMode::Purchases) << QDate(2011, 4, 15)
            << "1—4月比2010年1—4月：总金额 +￥1400（+116.7%）";
        QTest::newRow("purchases, a past year")
            << int(StatisticsMode::Purchases) << QDate(2012, 1, 10)
            << "比2010年：总金额 +￥31400（+2616.7%）";
        // Sales 2011: March 1800, October 12345; 2010: December 700.
        QTest::newRow("sales, March") << int(StatisticsMode::Sales) << QDate(2011, 3, 20)
                                      << "1—3月比2010年1—3月：总金额 +￥1800　";
        QTest::newRow("sales, January") << int(StatisticsMode::Sales) << QDate(2011, 1, 5)
                                        << "1月比2010年1月：总金额 +￥0　";
        QTest::newRow("sales, December") << int(StatisticsMode::Sales) << QDate(2011, 12, 31)
                                         << "1—12月比2010年1—12月：总金额 +￥13445（+1920.7%）";
    }
    void comparisonTakesTheSameMonths()
    {
        QFETCH(int, mode);
        QFETCH(QDate, today);
        QFETCH(QString, line);
        YearChartWindow w(StatisticsMode(mode), 2011, nullptr, [today] { return today; });
        QVERIFY2(w.totalLines().value(1).startsWith(line), qPrintable(w.totalLines().join('\n')));
        // The year's own total stays the whole year's.
        QVERIFY2(w.totalLines().value(0).startsWith(
                     mode == int(StatisticsMode::Sales) ? "2011年合计：总金额 ￥14145"
                                                        : "2011年合计：总金额 ￥32600"),
                 qPrintable(w.totalLines().join('\n')));
        QCOMPARE(child<QLabel>(&w, "合计")->text(), w.totalLines().join('\n'));
    }

    void printedPageShowsTheTotals()
    {
        QVERIFY2(QFile::exists("/usr/bin/pdftotext"), "pdftotext is needed (poppler-utils)");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("chart.pdf");
        YearChartWindow w(StatisticsMode::Sales, 2011, nullptr);
        w.show();
        dlg->answerPreviewToPdf(pdf);
        click(&w, "打印");
        QCOMPARE(dlg->shown.last().kind, QString("preview"));
        QCOMPARE(dlg->shown.last().text, QString("A4 landscape"));

        QProcess p;
        p.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // Sales of 1800.25 + 12345.75 in 2011 against 700 in 2010; each
        // month counts its whole yuan, as the dashboard shows it.
        QVERIFY2(text.contains("2011年销售月统计"), qPrintable(text));
        QVERIFY2(text.contains("2011年合计：总金额 ￥14145"), qPrintable(text));
        QVERIFY2(text.contains("比2010年：总金额 +￥13445"), qPrintable(text));
        QVERIFY2(text.contains("最好的月份：10月"), qPrintable(text));
    }
};

QTEST_MAIN(TestYearChartWindow)
#include "tst_yearchartwindow.moc"
