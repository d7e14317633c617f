// The shared book seen from the program: the page "共享账本" of 数据管理
// (testing the connection, switching the book), the start with a shared
// book that cannot be reached, the title naming the open book, restore and
// the backup at close of a shared book.  On a throw-away server
// (support/PgCluster.h).
#include "app/BackupProgressWindow.h"
#include "app/BookChoice.h"
#include "app/DataManagementWindow.h"
#include "app/MainWindow.h"
#include "app/ServerWaitWindow.h"
#include "chrome/WindowRegistry.h"
#include "catalog/BrandWindow.h"
#include "app/ProgramEnd.h"
#include "platform/DataDirectory.h"
#include "platform/Settings.h"
#include "store/Backup.h"
#include "store/BookCopy.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "support/Drive.h"
#include "support/PgCluster.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/WhenOpen.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

const QString kBook = QStringLiteral("laden");
const QString kUser = QStringLiteral("kassa");
const QString kPassword = QStringLiteral("richtig");

void fillForm(QWidget *w, const PgSettings &s)
{
    child<QLineEdit>(w, "服务器")->setText(s.host);
    child<QLineEdit>(w, "端口")->setText(QString::number(s.port));
    child<QLineEdit>(w, "数据库")->setText(s.database);
    child<QLineEdit>(w, "用户名")->setText(s.user);
    child<QLineEdit>(w, "密码")->setText(s.password);
    child<QComboBox>(w, "加密连接")->setCurrentIndex(s.tls == PgSettings::Tls::Require ? 1 : 0);
}

QAction *dataManagement(MainWindow &main)
{
    return child<QAction>(main.menu("设置(&S)"), "数据管理(&D)");
}

} // namespace

class TestSharedBook : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> cluster_;
    ScriptedDialogs *dlg = nullptr;

    PgSettings book(const QString &database = kBook, const QString &password = kPassword) const
    {
        return cluster_->settings(database, kUser, password);
    }

private Q_SLOTS:
    void initTestCase()
    {
        cluster_ = std::make_unique<PgCluster>();
        PG_CLUSTER_OR_SKIP(*cluster_);
        useLinkedSharedEngine(&moquan_new_pg_connection);
        QVERIFY(cluster_->admin(QStringLiteral("CREATE ROLE kassa LOGIN PASSWORD 'richtig'")));
        QVERIFY(cluster_->admin(QStringLiteral("CREATE DATABASE laden OWNER kassa")));
        QVERIFY(cluster_->admin(QStringLiteral("CREATE DATABASE leer OWNER kassa")));
        Database shop;
        const PgOpenResult made = shop.createShared(book());
        QVERIFY2(made.ok(), qPrintable(made.text()));
        QVERIFY(
            shop.ExecuteSql(QStringLiteral("insert into 品牌 (品牌) values (?)"), {"共享品牌"}));
    }

    void init()
    {
        dlg = ScriptedDialogs::installNew();
        resetProgramEndForTest();
    }
    void cleanup() { database().close(); }
    void cleanupTestCase() { cluster_.reset(); }

    // "测试连接" says "连接成功" or why not, and changes nothing: no
    // setting is written and the book stays as it was.
    void testConnection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("portOffset");
        QTest::addColumn<QString>("said");
        QTest::newRow("the book") << kBook << kPassword << 0 << "连接成功";
        QTest::newRow("wrong password")
            << kBook << "falsch" << 0 << "服务器拒绝登录：用户名或密码不对";
        QTest::newRow("no such database")
            << "nirgends" << kPassword << 0 << "服务器上没有这个数据库";
        QTest::newRow("a database without the book")
            << "leer" << kPassword << 0 << "这个数据库里没有本程序的账本（缺少数据表）";
        QTest::newRow("no server on the port")
            << kBook << kPassword << 1 << "连接不上服务器：地址或端口不对，或者服务器没有运行";
    }
    void testConnection()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(int, portOffset);
        QFETCH(QString, said);
        DatabaseHome home;
        const QByteArray settingsBefore = fileBytes(home.file("rivi.kemotari"));
        PgSettings s = book(name, password);
        s.port += portOffset;
        {
            DataManagementWindow w;
            fillForm(&w, s);
            click(&w, "测试连接");
            QCOMPARE(dlg->messages(), QStringList{said});
            QCOMPARE(child<QLabel>(&w, "当前账本")->text(), QString("现在使用：本机账本"));
        }
        QCOMPARE(fileBytes(home.file("rivi.kemotari")), settingsBefore);
        QVERIFY(database().isOpen());
        QVERIFY(!database().isShared());
        QCOMPARE(database().path(), databasePath());
    }

    // "使用共享账本" through the main window's menu: the book is switched at
    // once, the settings keep it and the title names it; "使用本机账本" goes
    // back to the desk's file.
    void switchBooksFromTheMenu()
    {
        TestHome home;
        MainWindow main;
        QVERIFY(main.titleText().endsWith("本机账本"));
        dlg->clear();
        const PgSettings s = book();
        {
            auto driver = whenOpen<DataManagementWindow>([&](DataManagementWindow *w) {
                fillForm(w, s);
                click(w, "使用共享账本");
                QVERIFY(database().isShared());
                QCOMPARE(child<QLabel>(w, "当前账本")->text(),
                         "现在使用：共享账本 " + s.displayName());
            });
            dataManagement(main)->trigger();
        }
        QCOMPARE(dlg->messages(), QStringList{"已改用共享账本 " + s.displayName() + "。"});
        QVERIFY(database().isShared());
        QCOMPARE(database().bookName(), s.displayName());
        QCOMPARE(database().Query("select 品牌 from 品牌").text("品牌"), QString("共享品牌"));
        QVERIFY2(main.titleText().endsWith("共享账本 " + s.displayName()),
                 qPrintable(main.titleText()));
        QVERIFY(main.windowTitle().endsWith("共享账本 " + s.displayName()));
        QVERIFY(!main.titleText().contains(kPassword));
        QCOMPARE(settings::sharedBook(), storedSettings(s, true));

        dlg->clear();
        {
            auto driver = whenOpen<DataManagementWindow>(
                [&](DataManagementWindow *w) { click(w, "使用本机账本"); });
            dataManagement(main)->trigger();
        }
        QCOMPARE(dlg->messages(), QStringList{"已改用本机账本。"});
        QVERIFY(database().isOpen());
        QVERIFY(!database().isShared());
        QCOMPARE(database().path(), databasePath());
        QVERIFY(main.titleText().endsWith("本机账本"));
        QCOMPARE(settings::sharedBook(), storedSettings(s, false));
    }

    // "上传本机账本到共享账本" asks first and copies the desk's file into the
    // empty book the fields name; "把共享账本保存到本机" asks for a file name
    // and writes the book there.  Either says how it went.
    void uploadAndSaveCopies()
    {
        DatabaseHome home;
        QVERIFY(database().ExecuteSql("insert into 品牌 (品牌) values (?)", {"本机品牌"}));
        QTemporaryDir out;
        const QString file = out.filePath("店里.kemotari");
        DataManagementWindow w;
        fillForm(&w, book("leer"));

        dlg->answer(DialogAnswer::No);
        click(&w, "上传本机账本到共享账本");
        QCOMPARE(dlg->messages(),
                 QStringList{"把本机账本上传到共享账本 " + book("leer").displayName()
                             + " 吗？\n共享账本必须是空的；本机账本不会改动。"});
        // Yes, then the owner's name and password, asked at that moment.
        dlg->clear();
        dlg->answer(DialogAnswer::Yes);
        dlg->answerText(kUser);
        dlg->answerText(kPassword);
        click(&w, "上传本机账本到共享账本");
        QCOMPARE(dlg->shown.size(), 4);
        QCOMPARE(dlg->shown.at(1).kind, QString("input"));
        QCOMPARE(dlg->shown.at(1).title, QString("店主登录"));
        QCOMPARE(dlg->shown.at(2).text, "请输入 " + kUser + " 的密码：");
        QCOMPARE(dlg->messages().size(), 2);
        const bool uploaded = dlg->lastMessage().startsWith("上传完毕");
        QVERIFY2(uploaded || dlg->lastMessage().startsWith("上传失败："),
                 qPrintable(dlg->lastMessage()));
        if (uploaded) {
            Database leer;
            QVERIFY(leer.openShared(book("leer")).ok());
            QCOMPARE(leer.Query("select 品牌 from 品牌").text("品牌"), QString("本机品牌"));
        }

        // Cancelled in the file dialog: nothing is written.
        dlg->clear();
        fillForm(&w, book());
        click(&w, "把共享账本保存到本机");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->shown.first().kind, QString("save"));
        dlg->clear();
        dlg->answerFile(file);
        click(&w, "把共享账本保存到本机");
        const bool saved = dlg->lastMessage() == "保存完毕：" + file;
        QVERIFY2(saved || dlg->lastMessage().startsWith("保存失败："),
                 qPrintable(dlg->lastMessage()));
        if (saved) {
            Database copy;
            QCOMPARE(copy.open(file), Database::OpenResult::Opened);
            QCOMPARE(copy.Query("select 品牌 from 品牌").text("品牌"), QString("共享品牌"));
        } else {
            QVERIFY(!QFileInfo::exists(file));
        }
    }

    // A book that does not open is not switched to, and its settings are
    // not kept.
    void aBookThatFailsIsNotTaken()
    {
        DatabaseHome home;
        {
            DataManagementWindow w;
            fillForm(&w, book(kBook, "falsch"));
            click(&w, "使用共享账本");
            QCOMPARE(dlg->messages(), QStringList{"服务器拒绝登录：用户名或密码不对"});
        }
        QCOMPARE(database().path(), databasePath());
        QVERIFY(!settings::sharedBook().use);
    }

    // At start the chosen shared book is opened; one that cannot be reached
    // is never swapped for an empty book in silence: the user retries, opens
    // the desk's file for this run, or quits.
    void startWithAnUnreachableBook_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("retry, then the desk's file") << QStringList{"重试", "打开本机账本"} << true;
        QTest::newRow("quit") << QStringList{"退出"} << false;
        QTest::newRow("box closed") << QStringList{} << false;
    }
    void startWithAnUnreachableBook()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, goesOn);
        TestHome home;
        PgSettings s = book();
        s.port += 1;
        QVERIFY(settings::setSharedBook(storedSettings(s, true)));
        for (const QString &a : answers)
            dlg->answerChoice(a);
        QCOMPARE(openBookAtStart(QString()), goesOn);
        const int asked = qMax<int>(1, int(answers.size()));
        QCOMPARE(dlg->shown.size(), asked);
        for (const ScriptedDialogs::Shown &shown : dlg->shown) {
            QCOMPARE(shown.kind, QString("choice"));
            QCOMPARE(shown.choices, QStringList({"重试", "打开本机账本", "退出"}));
            QCOMPARE(shown.text,
                     "打不开共享账本 " + s.displayName()
                         + "：\n连接不上服务器：地址或端口不对，或者服务器没有运行。"
                           "\n\n可以重试，或者这次先打开本机账本，或者退出。");
        }
        QVERIFY(!database().isOpen());
        if (!goesOn) {
            QVERIFY(!QFileInfo::exists(databasePath()));
            return;
        }
        MainWindow main;
        QCOMPARE(database().path(), databasePath());
        QVERIFY(main.titleText().endsWith("本机账本"));
        // For this run only: the settings still choose the shared book.
        QVERIFY(settings::sharedBook().use);
    }

    // Chosen in the settings, or named with --book (its password from the
    // settings when they name the same book, or else asked), the shared book
    // opens at start and the main window names it.
    void startWithTheSharedBook_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("typed"); // in the password box; null: no box
        const QString address = QStringLiteral("postgresql://kassa@localhost:%1/laden?host=%2");
        QTest::newRow("chosen in the settings") << true << QString() << QString();
        QTest::newRow("--book, password saved") << false << address << QString();
        QTest::newRow("--book, password asked")
            << false << QStringLiteral("postgresql://kassa@localhost:%1/laden?host=%2")
            << "richtig";
    }
    void startWithTheSharedBook()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, address);
        QFETCH(QString, typed);
        TestHome home;
        const PgSettings s = book();
        // The saved book is the same one unless the password is to be asked.
        PgSettings saved = s;
        if (!typed.isNull())
            saved.database = "anderes";
        QVERIFY(settings::setSharedBook(storedSettings(saved, chosen)));
        if (!typed.isNull())
            dlg->answerText(typed);
        const QString named = address.isEmpty()
            ? QString()
            : address.arg(s.port).arg(QString(QUrl::toPercentEncoding(s.host)));
        QVERIFY(openBookAtStart(named));
        QVERIFY(database().isShared());
        if (typed.isNull()) {
            QVERIFY(dlg->shown.isEmpty());
        } else {
            QCOMPARE(dlg->shown.size(), 1);
            QCOMPARE(dlg->shown.first().kind, QString("input"));
            QCOMPARE(dlg->shown.first().text,
                     "请输入共享账本 " + database().bookName() + " 的密码：");
        }
        MainWindow main;
        QVERIFY(database().isShared());
        QVERIFY2(main.titleText().endsWith("共享账本 " + database().bookName()),
                 qPrintable(main.titleText()));
        // The desk's file is neither made nor opened.
        QVERIFY(!QFileInfo::exists(databasePath()));
    }

    // Restoring into the shared book says first that every desk will see it.
    void restoreIntoTheSharedBookAsksFirst()
    {
        TestHome home;
        QVERIFY(database().openShared(book()).ok());
        QVERIFY(QDir().mkpath(backupDirectory()));
        CHECKED(writeFile(backupDirectory() + "/" + backupFileName(QDate(2026, 1, 2)), "x"));
        DataManagementWindow w;
        QVERIFY(database().isShared());
        QListWidget *list = child<QListWidget>(&w, "备份列表");
        list->setCurrentRow(0);
        dlg->answer(DialogAnswer::No);
        click(&w, "还原数据");
        const QString question =
            "还原会用这个备份替换共享账本里所有的数据，其他电脑也会看到。确定要还原吗？";
        QCOMPARE(dlg->messages(), QStringList{question});
        QCOMPARE(dlg->shown.last().buttons, DialogButtons::YesNo);
        // Yes, and then the owner is asked for: cancelled, nothing is done.
        dlg->clear();
        dlg->answer(DialogAnswer::Yes);
        dlg->answerCancel();
        click(&w, "还原数据");
        QCOMPARE(dlg->messages(), QStringList{question});
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(dlg->shown.last().kind, QString("input"));
        QCOMPARE(dlg->shown.last().text,
                 QString("这一步只有共享账本的所有者（店主）才能做。\n请输入所有者的用户名："));
        dlg->clear();
        dlg->answer(DialogAnswer::Yes);
        dlg->answerText(kUser);
        dlg->answerText(kPassword);
        click(&w, "还原数据");
        QCOMPARE(dlg->messages().first(), question);
        // Not a book: refused, and the shared book keeps its rows.
        QCOMPARE(dlg->messages().size(), 2);
        QVERIFY2(dlg->lastMessage().startsWith("还原失败："), qPrintable(dlg->lastMessage()));
        QCOMPARE(database().Query("select 品牌 from 品牌").text("品牌"), QString("共享品牌"));
    }

    // The owner's password is used for the restore's own connection and
    // nowhere else: a wrong one changes nothing, the right one restores,
    // and neither is kept in the settings nor in the desk's connection.
    void restoreAsTheOwner()
    {
        TestHome home;
        QVERIFY(cluster_->admin(QStringLiteral("CREATE DATABASE eigen OWNER kassa")));
        {
            Database made;
            QVERIFY(made.createShared(book("eigen")).ok());
            QVERIFY(made.ExecuteSql("insert into 品牌 (品牌) values ('旧')"));
        }
        const PgSettings desk = book("eigen");
        QVERIFY(settings::setSharedBook(storedSettings(desk, true)));
        QVERIFY(database().openShared(desk).ok());
        QVERIFY(QDir().mkpath(backupDirectory()));
        const QString file = backupDirectory() + "/" + backupFileName(QDate(2026, 1, 3));
        {
            Database backup;
            QCOMPARE(backup.open(file), Database::OpenResult::Created);
            QVERIFY(backup.ExecuteSql("insert into 品牌 (品牌) values ('还原的')"));
        }
        DataManagementWindow w;
        child<QListWidget>(&w, "备份列表")->setCurrentRow(0);
        dlg->answer(DialogAnswer::Yes);
        dlg->answerText(kUser);
        dlg->answerText("falsch");
        click(&w, "还原数据");
        QVERIFY2(dlg->lastMessage().startsWith("还原失败：打不开账本："),
                 qPrintable(dlg->lastMessage()));
        QCOMPARE(database().Query("select 品牌 from 品牌").text("品牌"), QString("旧"));

        dlg->clear();
        child<QListWidget>(&w, "备份列表")->setCurrentRow(0);
        dlg->answer(DialogAnswer::Yes);
        dlg->answerText(kUser);
        dlg->answerText(kPassword);
        click(&w, "还原数据");
        QCOMPARE(dlg->lastMessage(), QString("还原完毕"));
        QCOMPARE(database().Query("select 品牌 from 品牌").text("品牌"), QString("还原的"));
        QVERIFY(database().engineIdle());
        QCOMPARE(settings::sharedBook(), storedSettings(desk, true));
        QVERIFY(database().sharedSettings() == desk);
    }

    // Another desk's restore is told once on this desk, at its refresh, and
    // every open list reads the book again; this desk's own restore in
    // 数据管理 is told there and not again.
    void anotherDesksRestoreIsTold()
    {
        TestHome home;
        QVERIFY(cluster_->admin(QStringLiteral("CREATE DATABASE nebenan OWNER kassa")));
        {
            Database made;
            QVERIFY(made.createShared(book("nebenan")).ok());
            QVERIFY(made.ExecuteSql("insert into 品牌 (品牌) values ('旧')"));
        }
        QTemporaryDir dir;
        const QString file = dir.filePath("备份.kemotari");
        {
            Database backup;
            QCOMPARE(backup.open(file), Database::OpenResult::Created);
            QVERIFY(backup.ExecuteSql("insert into 品牌 (品牌) values ('还原的')"));
        }
        QVERIFY(database().openShared(book("nebenan")).ok());
        MainWindow main;
        BrandWindow brands(&main);
        brands.show();
        QListWidget *list = child<QListWidget>(&brands, "品牌列表");
        QCOMPARE(list->item(0)->text(), QString("旧"));
        main.refreshDashboard();
        dlg->clear();

        const BookCopyResult r = restoreIntoShared(book("nebenan"), file);
        QVERIFY2(r.ok(), qPrintable(r.reason()));
        main.refreshDashboard();
        QCOMPARE(dlg->messages(),
                 QStringList{"另一台电脑刚把共享账本还原成了一份备份，打开的窗口已重新读取。\n"
                             "还原前添加或修改的记录可能已不在账本里，请核对。"});
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QString("还原的"));
        main.refreshDashboard();
        QCOMPARE(dlg->messages().size(), 1);
    }

    // The backup at close of a shared book is a file of the day's backup
    // name in databak/, or a failure said in Chinese; the desk's file is
    // never taken for it.
    void backupAtCloseOfASharedBook()
    {
        TestHome home;
        QVERIFY(database().openShared(book()).ok());
        BackupProgressWindow w;
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(programEnded(), 20000);
        const QString copy = backupDirectory() + "/" + backupFileName(QDate::currentDate());
        if (w.backupMade()) {
            QCOMPARE(backupSet(), QStringList{backupFileName(QDate::currentDate())});
            Database file;
            QCOMPARE(file.open(copy), Database::OpenResult::Opened);
            QCOMPARE(file.Query("select 品牌 from 品牌").text("品牌"), QString("共享品牌"));
        } else {
            QCOMPARE(dlg->messages().size(), 1);
            QVERIFY2(dlg->lastMessage().startsWith("自动备份失败："),
                     qPrintable(dlg->lastMessage()));
            QVERIFY(backupSet().isEmpty());
        }
        QVERIFY(!QFileInfo::exists(databasePath()));
    }

    // 验证服务器证书 takes the CA file picked with 选择…, refuses to go on
    // without one, and is kept in the settings (with 必须加密 on, for a
    // program that knows only that).
    void verifyServerTakesACaFile()
    {
        TestHome home;
        MainWindow main;
        dlg->clear();
        const PgSettings s = book();
        const QString ca = QDir(home.path()).filePath(QStringLiteral("shop-ca.crt"));
        {
            auto driver = whenOpen<DataManagementWindow>([&](DataManagementWindow *w) {
                fillForm(w, s);
                child<QComboBox>(w, "加密连接")->setCurrentIndex(2);
                QCOMPARE(child<QComboBox>(w, "加密连接")->currentText(),
                         QStringLiteral("验证服务器证书"));
                click(w, "测试连接");
                QCOMPARE(dlg->lastMessage(),
                         QStringLiteral("验证服务器证书要用服务器的 CA 证书文件：请点“选择…”选好它。"));
                child<QComboBox>(w, "加密连接")->setCurrentIndex(0);
                dlg->answerFile(ca);
                click(w, "选择证书");
                QCOMPARE(child<QLineEdit>(w, "证书文件")->text(), ca);
                QCOMPARE(child<QComboBox>(w, "加密连接")->currentIndex(), 2);
                // On the server's socket no TLS is spoken: the book opens.
                click(w, "使用共享账本");
                QVERIFY(database().isShared());
            });
            dataManagement(main)->trigger();
        }
        const settings::SharedBookSettings stored = settings::sharedBook();
        QVERIFY(stored.verifyServer);
        QVERIFY(stored.requireTls);
        QCOMPARE(stored.caFile, ca);
        QCOMPARE(pgSettings(stored).tls, PgSettings::Tls::VerifyFull);
        QCOMPARE(pgSettings(stored).caFile, ca);
        {
            auto driver = whenOpen<DataManagementWindow>([&](DataManagementWindow *w) {
                QCOMPARE(child<QComboBox>(w, "加密连接")->currentIndex(), 2);
                QCOMPARE(child<QLineEdit>(w, "证书文件")->text(), ca);
            });
            dataManagement(main)->trigger();
        }
    }

    // A copy stopped with 取消 half-way leaves everything as it was: the
    // shared book (an upload into it, a restore of it: the copy's own
    // transaction is rolled back) and databak/ (the shared book's backup).
    void aStoppedCopyLeavesTheBookAsItWas_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("target"); // the shared book's database
        QTest::newRow("上传") << "上传本机账本到共享账本" << "上传失败：已取消，什么也没有复制"
                            << "stopupload";
        QTest::newRow("还原") << "还原数据"
                            << "还原失败：已取消，什么也没有复制。\n共享账本没有改动。"
                            << "stoprestore";
        QTest::newRow("备份") << "备份数据" << "备份失败：已取消，什么也没有复制"
                            << "stopbackup";
    }
    void aStoppedCopyLeavesTheBookAsItWas()
    {
        QFETCH(QString, button);
        QFETCH(QString, told);
        QFETCH(QString, target);
        const bool upload = button == "上传本机账本到共享账本";
        const bool backup = button == "备份数据";
        DatabaseHome home;
        QVERIFY(cluster_->admin("CREATE DATABASE " + target + " OWNER kassa"));
        // Rows enough for a copy of a few hundred batches.
        const QString rows = "with recursive n(i) as (select 1 union all select i+1 from n "
                             "where i < 200000) insert into 销售 (购买产品, 数量) "
                             "select '产品0', i from n";
        if (!upload) {
            Database made;
            QVERIFY(made.createShared(book(target)).ok());
            QVERIFY(made.ExecuteSql("insert into 品牌 (品牌) values ('旧')"));
            if (backup)
                QVERIFY(made.ExecuteSql(rows));
        }
        QVERIFY(database().ExecuteSql(rows));
        QVERIFY(makeBackup(database(), QDate(2026, 1, 4)).ok());
        const QStringList backupsBefore = backupSet();
        if (!upload) {
            database().close();
            QVERIFY(database().openShared(book(target)).ok());
        }

        DataManagementWindow w;
        w.show();
        fillForm(&w, book(target));
        child<QListWidget>(&w, "备份列表")->setCurrentRow(0);
        dlg->answer(DialogAnswer::Yes);
        dlg->answerText(kUser);
        dlg->answerText(kPassword);
        QString shown;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ServerWaitWindow *work = openWindow<ServerWaitWindow>();
            if (!shown.isEmpty() || !work || !work->isVisible())
                return;
            const QString words = child<QLabel>(work, "等待提示")->text();
            if (!words.contains("已复制"))
                return;
            shown = words;
            // What it does, how far it is and its 取消, each whole.
            checkControlsShowWhole(work, {"等待提示", "进度条", "取消"});
            click(work, "取消");
        });
        watch.start(10);
        click(&w, button.toUtf8().constData());
        watch.stop();
        QVERIFY2(!shown.isEmpty(), "the copy was never seen under way");
        QCOMPARE(dlg->lastMessage(), told);
        Database check;
        QVERIFY(check.openShared(book(target)).ok());
        QCOMPARE(check.Query("select count(*) from 销售").integerAt(1), backup ? 200000 : 0);
        QCOMPARE(check.Query("select count(*) from 品牌").integerAt(1), upload ? 0 : 1);
        QCOMPARE(backupSet(), backupsBefore);
    }
};

QTEST_MAIN(TestSharedBook)
#include "tst_sharedbooksetup.moc"
