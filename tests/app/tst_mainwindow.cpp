/*
 * Qt Test suite that drives MainWindow end to end, each test inside its own TestHome, so the data
 * directory, settings and database start fresh. It covers the window's layout and menus, how a
 * foreign or damaged database is reported, the close paths with and without the automatic backup,
 * tray minimising, every opener's modal window, the refresh while 数据管理 has the database closed,
 * and the help window. Before each test, init swaps in new scripted dialogs and clears the
 * program-end flag. After each test, cleanup closes the shared database, so no state carries from
 * one test into the next.
 */
#include "app/BackupProgressWindow.h"
#include "app/HelpWindow.h"
#include "app/MainWindow.h"
#include "app/ProgramEnd.h"
#include "chrome/DialogService.h"
#include "chrome/WindowRegistry.h"
#include "platform/DataDirectory.h"
#include "platform/Settings.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/DatabaseHealth.h"
#include "store/StoreFiles.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Unwritable.h"
#include "support/WhenOpen.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

using namespace moquan;
using moquan::testing::child;
using moquan::testing::childOrNull;

// Test slots run in declaration order; each `_data` slot feeds rows to the slot of the same name
// without the suffix.
class TestMainWindow : public QObject {
    Q_OBJECT
private:
    // Replaced in every init, so messages(), lastMessage() and lastTitle() only ever hold what the
    // current test caused.
    ScriptedDialogs *dlg = nullptr;

    // Flattens a menu into one list, writing "-" for each separator, so a whole menu layout,
    // separators included, is checked with a single QCOMPARE.
    static QStringList itemTexts(QMenu *m)
    {
        QStringList out;
        for (QAction *a : m->actions())
            out << (a->isSeparator() ? QString("-") : a->text());
        return out;
    }

private Q_SLOTS:
    // The scripted dialogs go in first, before any window can ask or tell anything; the
    // program-end reset stops a close from an earlier test making programEnded() already true.
    void init()
    {
        dlg = ScriptedDialogs::installNew();
        resetProgramEndForTest();
    }
    // Runs even when a QVERIFY has returned from the test early, so the next test never inherits
    // an open database.
    void cleanup() { database().close(); }

    void formAndMenus()
    {
        TestHome home;
        MainWindow w;
        w.show();
        QCOMPARE(w.height(), 490);
        QVERIFY(QFile::exists(databasePath()));
        QVERIFY(database().isOpen());
        const QStringList tools = {"库存查看", "进货", "销售", "品牌", "类别", "产品", "顾客", "个人备忘", "课程列表"};
        for (const QString &name : tools) {
            // Buttons are found by object name, not caption; 课程列表 below shows that the two can
            // differ (its text is 信息设置).
            auto *b = child<QPushButton>(&w, name);
            QVERIFY2(b, qPrintable(name));
        }
        CHECKED(moquan::testing::checkControlsShowWhole(
            &w, {"库存查看", "进货", "销售", "品牌", "类别", "产品", "顾客", "个人备忘", "课程列表", "设置",
                 "产品产品", "经销", "功能", "帮助"}));
        CHECKED(moquan::testing::checkSameSize(
            &w, {"库存查看", "进货", "销售", "品牌", "类别", "产品", "顾客", "个人备忘", "课程列表"}));
        CHECKED(moquan::testing::checkSameSize(&w, {"设置", "产品产品", "经销", "功能", "帮助"}));
        QCOMPARE(child<QPushButton>(&w, "课程列表")->text(), QString("信息设置"));
        QCOMPARE(itemTexts(w.menu("设置(&S)")),
                 QStringList({"基本设置(&J)", "-", "登陆设置(&L)", "-", "数据管理(&D)", "-", "在线升级(&Z)", "-", "退出(&C)"}));
        QCOMPARE(itemTexts(w.menu("产品(&C)")), QStringList({"产品管理(&G)", "-", "类别管理(&L)", "-", "品牌管理(&P)"}));
        QCOMPARE(itemTexts(w.menu("经销(&V)")), QStringList({"进货(&J)", "-", "销售(&X)", "-", "库存(&K)", "-", "联系提醒(&L)"}));
        QCOMPARE(itemTexts(w.menu("功能(&T)")), QStringList({"顾客列表(&G)", "-", "个人备忘(&B)", "-", "信息设置(&K)", "-", "年度图表(&N)"}));
        QCOMPARE(itemTexts(w.menu("帮助(&H)")), QStringList({"使用说明(&H)", "-", "关于墨泉进销存(&V)"}));
        QCOMPARE(itemTexts(w.menu("右键")), QStringList({"最小化(&N)", "关闭墨泉进销存(&C)", "-", "关于墨泉进销存(&V)"}));
        QCOMPARE(child<QLabel>(&w, "广告条")->text(), QString("欢迎您使用，如果您有什么问题或者意见提出！"));
        QVERIFY(child<QLabel>(&w, "显示时间")->text().contains("★"));
        auto *year = child<QComboBox>(&w, "年");
        // The year list starts at 2007 and ends one past the current year, with the current year
        // selected; in year Y the last item is Y+1.
        QCOMPARE(year->itemText(0), QString("2007"));
        QCOMPARE(year->itemText(year->count() - 1), QString::number(QDate::currentDate().year() + 1));
        QCOMPARE(year->currentText(), QString::number(QDate::currentDate().year()));
        // Twelve month rows plus the 合计 total row.
        QCOMPARE(child<QTreeWidget>(&w, "月统计")->topLevelItemCount(), 13); // with 合计
        QCOMPARE(w.trayIcon()->toolTip(), QString("墨泉进销存"));
        // Online upgrade only explains itself.
        child<QAction>(&w, "在线升级(&Z)")->trigger();
        QVERIFY(dlg->lastMessage().contains("在线升级"));
    }

    // The file is written before MainWindow is built, so the window's own open meets it; the
    // window must leave the database closed, point to the restore, and leave every byte of the
    // file as it was.
    void foreignDatabaseIsReportedAndKept()
    {
        TestHome home;
        QFile f(databasePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello, not a database");
        f.close();
        MainWindow w;
        QVERIFY(!database().isOpen());
        QVERIFY(dlg->lastMessage().contains("不是本软件的数据库"));
        QVERIFY(dlg->lastMessage().contains("还原"));
        QFile again(databasePath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), QByteArray("hello, not a database"));
    }

    // Once the window shows, the database is checked: a file or folder that
    // cannot be written is said at once, a damaged page when the background
    // check finds it, pointing to the restore; a sound database says nothing.
    void databaseCheckedAfterShow_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("said"); // a part of the one message; empty for none
        QTest::newRow("sound") << "sound"
                               << "";
        QTest::newRow("damaged page") << "damaged"
                                      << "数据文件已损坏";
        QTest::newRow("file read-only") << "file"
                                        << "数据文件是只读的";
        QTest::newRow("folder read-only") << "folder"
                                          << "数据目录是只读的";
    }
    void databaseCheckedAfterShow()
    {
        QFETCH(QString, state);
        QFETCH(QString, said);
        TestHome home;
        // Three hundred rows make the file span many 4096-byte blocks, so the overwritten block
        // below lands inside table data and not in the header.
        QVERIFY(moquan::testing::makeDatabaseWithData(home.file("made.db"), 300));
        QByteArray bytes = moquan::testing::fileBytes(home.file("made.db"));
        // Only the copy at databasePath() may remain, so the window opens that copy and nothing
        // else.
        QFile::remove(home.file("made.db"));
        if (state == "damaged") // a page amid the product rows overwritten, as a bad sector would
            bytes.replace(bytes.size() * 2 / 3 / 4096 * 4096, 4096, QByteArray(4096, '\x55'));
        QVERIFY(moquan::testing::writeFile(databasePath(), bytes));
        // Held in a unique_ptr so the read-only state lasts until the test returns; it is only
        // made for the file and folder rows.
        std::unique_ptr<moquan::testing::Unwritable> readOnly;
        if (state == "file" || state == "folder") {
            readOnly = std::make_unique<moquan::testing::Unwritable>(
                state == "file" ? databasePath() : home.path());
            if (!readOnly->ok())
                QSKIP("this file system cannot make a file read-only for this user");
        }

        MainWindow w;
        QVERIFY(dlg->messages().isEmpty()); // nothing before the window shows
        w.show();
        DatabaseCheck *check = nullptr;
        // The assignment inside the condition keeps the check object once the polling finds it; it
        // only appears after show.
        QTRY_VERIFY((check = childOrNull<DatabaseCheck>(&w)) != nullptr);
        // The background check may scan the whole file, hence the 20-second timeout instead of the
        // default.
        QTRY_VERIFY_WITH_TIMEOUT(check->report().status != HealthStatus::NotChecked, 20000);
        // Read-only rows still report Ok: their message comes from the writability check at show,
        // not from the health status.
        QCOMPARE(check->report().status,
                 state == "damaged" ? HealthStatus::Damaged : HealthStatus::Ok);
        const QStringList messages = dlg->messages();
        if (said.isEmpty()) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join(" | ")));
            return;
        }
        // Exactly one message: the writability notice and the damage notice never both fire for
        // one state.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(said), qPrintable(messages.first()));
        QVERIFY(messages.first().contains(databasePath()));
        if (state == "damaged")
            QVERIFY(messages.first().contains("数据管理") && messages.first().contains("还原"));
        // Said once: showing the window again starts no second check.  The
        // check of a show starts on a 300 ms timer; a marker timer started
        // after the second show with a longer delay runs after it, so once
        // the marker has run, a repeated check would be there to count.
        w.hide();
        w.show();
        bool pastCheckDelay = false;
        QTimer::singleShot(600, &w, [&] { pastCheckDelay = true; });
        QTRY_VERIFY_WITH_TIMEOUT(pastCheckDelay, 5000);
        QCOMPARE(w.findChildren<DatabaseCheck *>().size(), 1);
        QCOMPARE(dlg->messages().size(), 1);
    }

    // Auto backup is on here, so the check below also proves that a cancelled close starts no
    // backup.
    void closeCancelledKeepsRunning()
    {
        TestHome home;
        settings::setAutoBackup(true);
        MainWindow w;
        w.show();
        // The answer is queued before close(), because the question is asked inside close itself.
        dlg->answer(DialogAnswer::Cancel);
        w.close();
        QCOMPARE(dlg->lastMessage(), QString("是否真的退出？"));
        QCOMPARE(dlg->lastTitle(), QString("询问"));
        QVERIFY(w.isVisible());
        QVERIFY(!programEnded());
        // Either no backup folder was ever made, or it holds no backup.
        QVERIFY(!QDir(backupDirectory()).exists() || backupSet().isEmpty());
    }

    void closeRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("frame button") << "窗口设置关闭";
        QTest::newRow("menu 退出") << "退出(&C)";
        QTest::newRow("menu 关闭") << "关闭墨泉进销存(&C)";
        // An empty route stands for a close request from the window system, sent through
        // QWidget::close().
        QTest::newRow("window system") << "";
    }
    void closeRoutes()
    {
        QFETCH(QString, route);
        TestHome home;
        settings::setAutoBackup(false);
        MainWindow w;
        w.show();
        dlg->answer(DialogAnswer::Ok);
        // Empty route calls close(); a name that matches a QAction triggers it; any other name is
        // a frame widget and gets a mouse click.
        if (route.isEmpty())
            w.close();
        else if (auto *a = childOrNull<QAction>(&w, route))
            a->trigger();
        else
            QTest::mouseClick(child<QWidget>(&w, route), Qt::LeftButton);
        QCOMPARE(dlg->messages(), QStringList({"是否真的退出？"}));
        QVERIFY(programEnded());
        QVERIFY(!database().isOpen());
        // Auto backup is off in these rows, so a confirmed close leaves the backup set empty.
        QVERIFY(backupSet().isEmpty());
    }

    void closeWithBackupRunsTheBar()
    {
        TestHome home;
        settings::setAutoBackup(true);
        MainWindow w;
        w.show();
        // A row written just before closing, so reading it back from the backup proves the copy
        // holds current data.
        database().ExecuteSql("insert into 品牌 (品牌) values (?)", {"安利"});
        // Watch the bar while it runs: some step strictly between 0 and 100
        // must be seen before the program ends.
        int seenStep = -1;
        // The watch timer can only fire while runCloseSequence processes events, so a step it
        // records was seen during the backup, not after.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *p = openWindow<BackupProgressWindow>())
                if (p->step() > 0 && p->step() < 100)
                    seenStep = p->step();
        });
        watch.start();
        dlg->answer(DialogAnswer::Ok);
        // True means the close sequence finished and the program ended.
        QVERIFY(w.runCloseSequence());
        QVERIFY(programEnded());
        QVERIFY(seenStep > 0 && seenStep < 100);
        // One backup file, named from today's date, is expected.
        const QString name = backupFileName(QDate::currentDate());
        QCOMPARE(backupSet(), QStringList({name}));
        // Opening the backup as a separate Database checks that it is a usable database, not just
        // a file with the right name.
        Database copy;
        QCOMPARE(copy.open(backupDirectory() + "/" + name), Database::OpenResult::Opened);
        QCOMPARE(copy.Query("select 品牌 from 品牌").text("品牌"), QString("安利"));
    }

    // A backup that fails at close says why in Chinese; SQLite's own words,
    // when it gave any, follow in parentheses.
    void failedBackupSaysWhyInChinese_data()
    {
        QTest::addColumn<QString>("harm");
        QTest::addColumn<QString>("message");
        QTest::newRow("database overwritten while open")
            << "overwrite"
            << "自动备份失败：数据文件已损坏，不是数据库文件（file is not a database）";
        QTest::newRow("backup folder is a file") << "folder" << "自动备份失败：无法创建备份目录";
    }
    void failedBackupSaysWhyInChinese()
    {
        QFETCH(QString, harm);
        QFETCH(QString, message);
        TestHome home;
        settings::setAutoBackup(true);
        MainWindow w;
        w.show();
        // The start-up check done first, so that only the backup speaks of the harm.
        QTRY_VERIFY(childOrNull<DatabaseCheck>(&w)
                    && childOrNull<DatabaseCheck>(&w)->report().status != HealthStatus::NotChecked);
        if (harm == "overwrite") {
            // In place, as another program writing over the file would.
            QFile f(databasePath());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwritten in place to the same size with 'x' bytes, so the file keeps its name and
            // length but is no longer a database.
            QVERIFY(f.write(QByteArray(int(f.size()), 'x')) == f.size());
        } else {
            // A plain file created at the backup folder's path makes creating that folder fail.
            QFile f(backupDirectory());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        dlg->answer(DialogAnswer::Ok);
        QVERIFY(w.runCloseSequence());
        // mid(1) skips the first message, the exit question, leaving only the backup's failure
        // text.
        QCOMPARE(dlg->messages().mid(1), QStringList({message}));
        QCOMPARE(dlg->lastTitle(), QString("提示"));
    }

    void closingTheBarEarlyKeepsRunning()
    {
        TestHome home;
        settings::setAutoBackup(true);
        MainWindow w;
        w.show();
        // 200 ms after the timer starts, the progress window is closed through its frame, as a
        // user would while the bar runs.
        QTimer::singleShot(200, [&] {
            if (auto *p = openWindow<BackupProgressWindow>())
                p->frameClose();
        });
        dlg->answer(DialogAnswer::Ok);
        // False: closing the bar cancels the exit, so the program goes on with the database still
        // open.
        QVERIFY(!w.runCloseSequence());
        QVERIFY(!programEnded());
        QVERIFY(database().isOpen());
        // Even so, exactly one backup file is expected in the set.
        QCOMPARE(backupSet().size(), 1);
    }

    void minimizeAndBringBack()
    {
        TestHome home;
        MainWindow w;
        w.show();
        QTest::mouseClick(child<QWidget>(&w, "窗口设置最小化"), Qt::LeftButton);
        // Either state is accepted, since minimising may hide the window to the tray or only
        // minimise it.
        QVERIFY(w.isHidden() || w.isMinimized());
        // Bringing it back from the tray must give a normal window: visible, neither minimised nor
        // maximised.
        w.toggleFromTray();
        QVERIFY(w.isVisible());
        QVERIFY(!w.isMinimized());
        QVERIFY(!w.isMaximized());
    }

    // Every opener of the main window, on the toolbar and in the menus,
    // opens its window modally above it, and the window goes when it closes.
    void openersOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("menu"); // empty for a toolbar button
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("window");
        // Toolbar rows carry an empty menu; the row name is the button name followed by " button".
        const auto button = [](const char *name, const char *window) {
            QTest::newRow(qPrintable(QStringLiteral("%1 button").arg(QString::fromUtf8(name))))
                << QString() << QString::fromUtf8(name) << QString::fromLatin1(window);
        };
        // Menu rows are named "<menu> <item>"; window class names are ASCII, hence fromLatin1.
        const auto item = [](const char *menu, const char *name, const char *window) {
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(QString::fromUtf8(menu), QString::fromUtf8(name))))
                << QString::fromUtf8(menu) << QString::fromUtf8(name)
                << QString::fromLatin1(window);
        };
        button("库存查看", "StockWindow");
        button("进货", "PurchaseListWindow");
        button("销售", "SalesListWindow");
        button("品牌", "BrandWindow");
        button("类别", "CategoryWindow");
        button("产品", "ProductListWindow");
        button("顾客", "CustomerListWindow");
        button("个人备忘", "MemoListWindow");
        button("课程列表", "CourseListWindow");
        item("设置(&S)", "基本设置(&J)", "BasicSettingsWindow");
        item("设置(&S)", "数据管理(&D)", "DataManagementWindow");
        item("产品(&C)", "产品管理(&G)", "ProductListWindow");
        item("产品(&C)", "类别管理(&L)", "CategoryWindow");
        item("产品(&C)", "品牌管理(&P)", "BrandWindow");
        item("经销(&V)", "进货(&J)", "PurchaseListWindow");
        item("经销(&V)", "销售(&X)", "SalesListWindow");
        item("经销(&V)", "库存(&K)", "StockWindow");
        item("经销(&V)", "联系提醒(&L)", "FollowUpWindow");
        item("功能(&T)", "顾客列表(&G)", "CustomerListWindow");
        item("功能(&T)", "个人备忘(&B)", "MemoListWindow");
        item("功能(&T)", "信息设置(&K)", "CourseListWindow");
        item("功能(&T)", "年度图表(&N)", "YearChartWindow");
        item("帮助(&H)", "使用说明(&H)", "HelpWindow");
    }
    void openersOpenTheirWindows()
    {
        QFETCH(QString, menu);
        QFETCH(QString, opener);
        QFETCH(QString, window);
        TestHome home;
        MainWindow w;
        w.show();
        QAction *action = nullptr;
        if (!menu.isEmpty()) {
            QMenu *m = w.menu(menu);
            QVERIFY2(m, qPrintable(menu));
            // The item is matched on its full text, mnemonic included; if two items matched, the
            // last would win.
            for (QAction *a : m->actions())
                if (a->text() == opener)
                    action = a;
            QVERIFY2(action, qPrintable(opener));
        }
        {
            // The callback runs while the opened window is up: it checks the object name, the
            // class name with its "moquan::" prefix, modality, and that the main window is its
            // parent.
            auto driver = moquan::testing::whenOpen<FramedWindow>([&](FramedWindow *opened) {
                QCOMPARE(opened->objectName(), window);
                QCOMPARE(QString::fromLatin1(opened->metaObject()->className()),
                         QStringLiteral("moquan::") + window);
                QVERIFY(opened->isModal());
                QVERIFY(opened->parentWidget() == &w);
            });
            if (action)
                action->trigger();
            else
                QTest::mouseClick(
                    moquan::testing::child<QPushButton>(&w, opener.toUtf8().constData()),
                    Qt::LeftButton);
            // Fails if no FramedWindow opened at all, since the callback then never ran.
            QVERIFY(driver.ran());
        }
        // Once the driver's scope ends and the window has closed, only the main window is left in
        // the registry.
        QCOMPARE(windowRegistry::all(), QList<FramedWindow *>({&w}));
    }

    // While 数据管理 holds the desk's file closed, the 5-second refresh keeps
    // the figures it showed instead of "无法读取"; once it closes, the book is
    // open and read again.
    void refreshWhileDataManagementIsOpen()
    {
        TestHome home;
        MainWindow w;
        w.show();
        auto *months = moquan::testing::child<QTreeWidget>(&w, "月统计");
        // The first month's figure, which must be a currency amount starting with ￥, is the value
        // the refresh has to keep.
        const QString shown = months->topLevelItem(0)->text(1);
        QVERIFY2(shown.startsWith(QString("￥")), qPrintable(shown));
        auto *timer = child<QTimer>(&w, "刷新时钟");
        QVERIFY(timer);
        // With a 20 ms interval, the 200 ms wait below spans several refreshes.
        timer->setInterval(20);
        QAction *manage = nullptr;
        for (QAction *a : w.menu("设置(&S)")->actions())
            if (a->text() == "数据管理(&D)")
                manage = a;
        QVERIFY(manage);
        {
            // Inside, 数据管理 is open and holds the database closed; the figures must stay as they
            // were and not change to an error text.
            auto driver = moquan::testing::whenOpen<FramedWindow>([&](FramedWindow *) {
                QVERIFY(!database().isOpen());
                QTest::qWait(200); // several refreshes
                QCOMPARE(months->topLevelItem(0)->text(1), shown);
            });
            manage->trigger();
            QVERIFY(driver.ran());
        }
        // Closing 数据管理 reopens the database; the figure is unchanged, and nothing was said to the
        // user throughout.
        QVERIFY(database().isOpen());
        QCOMPARE(months->topLevelItem(0)->text(1), shown);
        QVERIFY2(dlg->messages().isEmpty(), qPrintable(dlg->messages().join(" | ")));
    }

    void helpWindow()
    {
        TestHome home;
        // Built directly with no main window; only its height, version label and introduction text
        // are checked.
        HelpWindow help(HelpWindow::Mode::Full);
        QCOMPARE(help.height(), 310);
        QCOMPARE(child<QLabel>(&help, "软件版本")->text(), QString("V 1.4"));
        QVERIFY(HelpWindow::introduction().startsWith("    直销人员量身定做的一款简单快捷进销存管理软件。包含\n"));
        QVERIFY(HelpWindow::introduction().contains("墨泉交流论坛"));
    }
};

// QTEST_MAIN supplies main() with a QApplication; the moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
