/*
 * Drives the data-management window through its buttons in a home of the test's own, with every
 * message box answered by a script that records its text, title, icon and beeps. The cases check
 * that the book is closed while the window is open and reopened after, that a backup keeps the
 * five newest days and says in Chinese why it failed, and that a restore puts the old file aside
 * and refuses a file that is not a database. They also check that delete and clear take only the
 * program's own backups, that a long restore shows its progress, and that steps waiting on a
 * server that never answers can be cancelled. initTestCase hands moquan_new_pg_connection to
 * useLinkedSharedEngine once, and init installs a new ScriptedDialogs before each case.
 */
#include "app/DataManagementWindow.h"
#include "app/MainWindow.h"
#include "app/ServerWaitWindow.h"
#include "chrome/WindowRegistry.h"
#include "platform/DataDirectory.h"
#include "platform/Settings.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Unwritable.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QApplication>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace moquan;
using namespace moquan::testing;

namespace {

// The title the window puts on its questions, and on its prompt when nothing is selected.
const QString kAsk = QStringLiteral("询问");

// The name a backup made today gets, taken from backupFileName so the tests never spell the date
// format out.
QString todaysBackup() { return backupFileName(QDate::currentDate()); }

QString inBackups(const QString &name) { return backupDirectory() + "/" + name; }

QListWidget *listOf(DataManagementWindow &w) { return child<QListWidget>(&w, "备份列表"); }

// Makes the one item whose text equals name exactly the current one; finding none, or several,
// fails the test and prints the name.
void select(DataManagementWindow &w, const QString &name)
{
    QListWidget *list = listOf(w);
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    list->setCurrentItem(found.first());
}

// Writes a product with only its name set into whichever book database() has open.
void addProduct(const QString &name)
{
    ProductRow row;
    row.name = name;
    insertProductRow(database(), row);
}

// Product names sorted by name, so a comparison does not depend on the order of insertion.
QStringList products() { return column("select 产品名称 from 产品 order by 产品名称"); }

// A server that takes connections (the system's queue does) and never says
// a word: a hung server, or one behind a broken network, that keeps a
// connection attempt waiting until its timeout.
class SilentServer {
public:
    // Binds to loopback with port 0 so the system picks a free port, then reads that port back
    // with getsockname. The listen backlog lets the system's queue complete connections that
    // nobody ever accepts. If any step fails, port_ stays 0, which the test checks before use.
    SilentServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&at), size) == 0
            && ::listen(fd_, 8) == 0
            && ::getsockname(fd_, reinterpret_cast<sockaddr *>(&at), &size) == 0)
            port_ = ntohs(at.sin_port);
    }
    ~SilentServer()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    int port() const { return port_; }

private:
    // Stays -1 when socket() failed; the destructor then closes nothing.
    int fd_ = -1;
    int port_ = 0;
};

// The program's wait for a server, as the program installs it, for one test.
class ProgramServerWait {
public:
    // The destructor sets the wait back to nullptr, so the program's wait does not outlast this
    // case.
    ProgramServerWait() { installWindowServerWait(); }
    ~ProgramServerWait() { installServerWait(nullptr); }
    ProgramServerWait(const ProgramServerWait &) = delete;
    ProgramServerWait &operator=(const ProgramServerWait &) = delete;
};

} // namespace

class TestDataManagement : public QObject {
    Q_OBJECT
private:
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void initTestCase() { useLinkedSharedEngine(&moquan_new_pg_connection); }
    void init() { dlg = ScriptedDialogs::installNew(); }

    // The connection is closed while the window is open, so a restore can
    // replace the file, and open again once it closes.
    void theDatabaseIsClosedWhileOpen()
    {
        DatabaseHome home;
        QVERIFY(QDir().mkpath(backupDirectory()));
        // b is written before a, yet the list below is expected as a, then b.
        CHECKED(writeFile(inBackups("b.kemotari"), "x"));
        CHECKED(writeFile(inBackups("a.kemotari"), "x"));
        {
            DataManagementWindow w;
            w.show();
            // Opening the window alone closes the book, before any button is pressed.
            QVERIFY(!database().isOpen());
            QCOMPARE(lines(listOf(w)), QStringList({"a.kemotari", "b.kemotari"}));
            // Nothing is preselected, so a restore or a delete must first be chosen.
            QVERIFY(listOf(w)->selectedItems().isEmpty());
            click(&w, "关闭");
            QVERIFY(database().isOpen());
        }
        // Destroying the window after 关闭 leaves the book open.
        QVERIFY(database().isOpen());
        QVERIFY(dlg->shown.isEmpty());
    }

    // Through the main window's menu: back up, add a product, restore the
    // backup, and the product is gone once the window has closed.
    void backUpThenRestoreFromTheMenu()
    {
        DatabaseHome home;
        MainWindow main;
        // Drops what the main window showed while opening, so the counts below start at the menu
        // action.
        dlg->clear();
        addProduct("雪花膏");
        QAction *item = child<QAction>(main.menu("设置(&S)"), "数据管理(&D)");
        QVERIFY(item);
        {
            // whenOpen drives the modal window once it opens. The driver is kept in a block so it
            // lives until trigger() returns and is gone before the next one.
            auto driver = whenOpen<DataManagementWindow>([&](DataManagementWindow *w) {
                click(w, "备份数据");
            });
            item->trigger();
        }
        // Two dialogs: the question, then the report naming today's backup.
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(dlg->shown.first().text, QString("真的要备份数据么？"));
        QCOMPARE(dlg->lastMessage(), "备份完毕，备份文件是：\n" + inBackups(todaysBackup()));
        QVERIFY(database().isOpen());
        // Added after the backup, so the restore must drop it again.
        addProduct("洗面奶");
        {
            auto driver = whenOpen<DataManagementWindow>([&](DataManagementWindow *w) {
                select(*w, todaysBackup());
                click(w, "还原数据");
            });
            item->trigger();
        }
        QCOMPARE(dlg->lastMessage(), QString("还原完毕"));
        QCOMPARE(dlg->lastTitle(), QString("恭喜"));
        QVERIFY(database().isOpen());
        // The restored book holds only what was there at the backup.
        QCOMPARE(products(), QStringList{"雪花膏"});
    }

    void backupButton()
    {
        DatabaseHome home;
        addProduct("雪花膏");
        database().close();
        DataManagementWindow w;
        // No: nothing is written.
        dlg->answer(DialogAnswer::No);
        // Answered No, the question comes with one beep and no file is written.
        click(&w, "备份数据");
        QCOMPARE(dlg->beeps, 1);
        QCOMPARE(dlg->shown.last().title, kAsk);
        QVERIFY(!QFileInfo::exists(inBackups(todaysBackup())));
        // Yes: today's copy, listed, and where it went is told.
        dlg->clear();
        // Answered Yes, the question and the report make two dialogs.
        click(&w, "备份数据");
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(dlg->lastMessage(), "备份完毕，备份文件是：\n" + inBackups(todaysBackup()));
        QCOMPARE(dlg->lastTitle(), QString("恭喜"));
        QCOMPARE(dlg->shown.last().icon, DialogIcon::Information);
        QCOMPARE(lines(listOf(w)), QStringList{todaysBackup()});
        // The backup is checked as a database file, not only for existing.
        QVERIFY(isGoodDatabaseFile(inBackups(todaysBackup())));
    }

    // Six days of backups and a copy made by hand: a new backup leaves the
    // five newest days and the hand-made copy.
    void backupPrunesToTheFiveNewest()
    {
        DatabaseHome home;
        database().close();
        QVERIFY(QDir().mkpath(backupDirectory()));
        const QDate today = QDate::currentDate();
        // Files for days -1 to -6. With today's new backup, the five newest are days 0 to -4, so
        // days -5 and -6 go.
        for (int d = 1; d <= 6; ++d)
            CHECKED(writeFile(inBackups(backupFileName(today.addDays(-d))), "old"));
        // A name not of the dated form, which pruning leaves alone.
        CHECKED(writeFile(inBackups("我的副本.kemotari"), "mine"));
        DataManagementWindow w;
        click(&w, "备份数据");
        QStringList expected{"我的副本.kemotari"};
        for (int d = 0; d <= 4; ++d)
            expected << backupFileName(today.addDays(-d));
        expected.sort();
        QCOMPARE(lines(listOf(w)), expected);
    }

    // A failed backup says so and costs no old backup.
    void aFailedBackupSaysSoAndPrunesNothing()
    {
        DatabaseHome home;
        database().close();
        QVERIFY(QDir().mkpath(backupDirectory()));
        const QDate today = QDate::currentDate();
        for (int d = 1; d <= 6; ++d)
            CHECKED(writeFile(inBackups(backupFileName(today.addDays(-d))), "old"));
        // With the book's file gone, the backup fails before anything is pruned, so all six old
        // files stay listed.
        QVERIFY(QFile::remove(databasePath()));
        DataManagementWindow w;
        click(&w, "备份数据");
        QCOMPARE(dlg->lastMessage(), QString("备份失败：数据库文件不存在"));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QCOMPARE(listOf(w)->count(), 6);
    }

    // The failure is told in Chinese, SQLite's own words only after it.
    void aFailedBackupSaysWhyInChinese_data()
    {
        QTest::addColumn<QString>("harm");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database")
            << "overwritten"
            << "备份失败：数据文件已损坏，不是数据库文件（file is not a database）";
        QTest::newRow("backup folder read-only") << "read-only"
                                                 << "备份失败：无法写入备份文件：文件或所在的文件夹"
                                                    "是只读的（unable to open database file）";
    }
    void aFailedBackupSaysWhyInChinese()
    {
        QFETCH(QString, harm);
        QFETCH(QString, message);
        DatabaseHome home;
        database().close();
        std::unique_ptr<Unwritable> readOnly;
        if (harm == "overwritten") {
            // 8192 bytes of 'x': a file that is there but has no database header.
            CHECKED(writeFile(databasePath(), QByteArray(8192, 'x')));
        } else {
            QVERIFY(QDir().mkpath(backupDirectory()));
            // Held in a unique_ptr so it lives to the end of the case; where it cannot act, the
            // case is skipped.
            readOnly = std::make_unique<Unwritable>(backupDirectory());
            if (!readOnly->ok())
                QSKIP("this file system cannot make a folder read-only for this user");
        }
        DataManagementWindow w;
        click(&w, "备份数据");
        QCOMPARE(dlg->messages().last(), message);
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        // A failed backup leaves nothing listed.
        QCOMPARE(listOf(w)->count(), 0);
    }

    void restoreButton()
    {
        DatabaseHome home;
        addProduct("雪花膏");
        // Today's backup holds 雪花膏 only; 洗面奶 comes after it.
        QVERIFY(makeBackup(database()).ok());
        addProduct("洗面奶");
        // A .kemotari name over plain text, so the name alone does not make a file restorable.
        CHECKED(writeFile(inBackups("笔记.kemotari"), "这不是数据库"));
        database().close();
        // The bytes as they were: the refused restore must leave them unchanged, and the copy put
        // aside must equal them.
        const QByteArray before = fileBytes(databasePath());
        DataManagementWindow w;

        // Nothing selected.
        click(&w, "还原数据");
        QCOMPARE(dlg->lastMessage(), QString("请选择一个？"));
        QCOMPARE(dlg->lastTitle(), kAsk);
        QCOMPARE(dlg->shown.size(), 1);
        // No.
        dlg->clear();
        select(w, todaysBackup());
        dlg->answer(DialogAnswer::No);
        click(&w, "还原数据");
        QCOMPARE(dlg->lastMessage(), QString("真的要还原这个备份数据么？"));
        // A file that is not a database is refused and changes nothing.
        dlg->clear();
        select(w, "笔记.kemotari");
        click(&w, "还原数据");
        QCOMPARE(dlg->lastMessage(), QString("无法还原：文件不是本软件的数据库。\n数据库没有改动。"));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QCOMPARE(fileBytes(databasePath()), before);
        // Still two entries: the backup and the note.
        QCOMPARE(listOf(w)->count(), 2);
        // Yes: restored; the database as it was is listed beside the backups.
        dlg->clear();
        select(w, todaysBackup());
        click(&w, "还原数据");
        QCOMPARE(dlg->beeps, 1);
        QCOMPARE(dlg->lastMessage(), QString("还原完毕"));
        // Three now: the restore listed a copy of the book as it was, named with 还原前.
        QCOMPARE(listOf(w)->count(), 3);
        const QStringList aside = lines(listOf(w)).filter("还原前");
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(inBackups(aside.first())), before);
        // Closing the window reopens the book, so products() reads the restored file.
        w.done(0);
        QCOMPARE(products(), QStringList{"雪花膏"});
    }

    void deleteButton()
    {
        DatabaseHome home;
        database().close();
        QVERIFY(QDir().mkpath(backupDirectory()));
        CHECKED(writeFile(inBackups("a.kemotari"), "a"));
        CHECKED(writeFile(inBackups("b.kemotari"), "b"));
        DataManagementWindow w;
        click(&w, "删除备份");
        QCOMPARE(dlg->lastMessage(), QString("请选择一个？"));
        dlg->clear();
        select(w, "a.kemotari");
        dlg->answer(DialogAnswer::No);
        click(&w, "删除备份");
        QCOMPARE(dlg->lastMessage(), QString("真的要删除这个备份数据么？"));
        QCOMPARE(listOf(w)->count(), 2);
        dlg->clear();
        select(w, "a.kemotari");
        click(&w, "删除备份");
        QCOMPARE(dlg->lastMessage(), QString("删除完毕"));
        QCOMPARE(dlg->lastTitle(), QString("恭喜"));
        QCOMPARE(lines(listOf(w)), QStringList{"b.kemotari"});

        // A folder that cannot be written: the file stays, and the user is told.
        Unwritable locked(backupDirectory());
        if (!locked.ok())
            QSKIP("no way to make a folder read-only here");
        dlg->clear();
        select(w, "b.kemotari");
        click(&w, "删除备份");
        QVERIFY(dlg->lastMessage().startsWith("删除失败："));
        // The failed delete keeps b.kemotari in the list.
        QCOMPARE(lines(listOf(w)), QStringList{"b.kemotari"});
    }

    void clearButton()
    {
        DatabaseHome home;
        database().close();
        QVERIFY(QDir().mkpath(backupDirectory()));
        CHECKED(writeFile(inBackups(todaysBackup()), "a"));
        DataManagementWindow w;
        dlg->answer(DialogAnswer::No);
        click(&w, "清空备份");
        QCOMPARE(dlg->lastMessage(), QString("真的要清空么？清空将删除所有备份的文件。"));
        QVERIFY(QFileInfo::exists(inBackups(todaysBackup())));
        dlg->clear();
        click(&w, "清空备份");
        QCOMPARE(dlg->lastMessage(), QString("删除完毕"));
        // The folder may remain, but no entry is left in it.
        QCOMPARE(QDir(backupDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), {});
        QCOMPARE(listOf(w)->count(), 0);

        // databak/ taken by a file: nothing to clear, said in Chinese, and
        // the list shows what is there (nothing).
        QVERIFY(QDir(backupDirectory()).removeRecursively());
        // A plain file where the backup folder should be.
        CHECKED(writeFile(backupDirectory(), "not a folder"));
        dlg->clear();
        click(&w, "清空备份");
        QCOMPARE(dlg->lastMessage(),
                 QString("删除失败：备份文件夹“%1”的位置上是一个文件，不是文件夹。")
                     .arg(QDir::toNativeSeparators(backupDirectory())));
        QCOMPARE(listOf(w)->count(), 0);
        QCOMPARE(fileBytes(backupDirectory()), QByteArray("not a folder"));
        // Back to an empty folder for the read-only part.
        QVERIFY(QFile::remove(backupDirectory()));
        QVERIFY(QDir().mkpath(backupDirectory()));

        CHECKED(writeFile(inBackups(todaysBackup()), "c"));
        Unwritable locked(backupDirectory());
        if (!locked.ok())
            QSKIP("no way to make a folder read-only here");
        dlg->clear();
        click(&w, "清空备份");
        QVERIFY(dlg->lastMessage().startsWith("删除失败："));
        // The message ends by saying the listed files were not deleted, and the list still shows
        // today's backup.
        QVERIFY(dlg->lastMessage().endsWith("列表中的文件没有删除。"));
        QCOMPARE(lines(listOf(w)), QStringList{todaysBackup()});
    }

    // The backup folder may be the user's own (databak a link to a USB
    // stick), or hold her files: only the program's backups go, never a
    // folder, a link, a file of another name, or anything below.
    void clearTakesOnlyTheBackups_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("databak a folder") << false;
        QTest::newRow("databak a link to a folder") << true;
    }
    void clearTakesOnlyTheBackups()
    {
        QFETCH(bool, linked);
        DatabaseHome home;
        database().close();
        // A folder outside the backup folder, standing for the stick the link may point at.
        const QString usb = home.file("usb");
        QVERIFY(QDir().mkpath(usb));
        if (linked)
            QVERIFY(QFile::link(usb, backupDirectory()));
        else
            QVERIFY(QDir().mkpath(backupDirectory()));
        // Names counted as the program's own backups: today's, a copy put aside before a restore,
        // its journal, and a dated 共享账本 copy.
        const QStringList backups = {todaysBackup(), "还原前2026年01月02日03时04分05秒.kemotari",
                                     "还原前2026年01月02日03时04分05秒.kemotari-journal",
                                     "共享账本2026年01月02日.kemotari"};
        // Hers: five entries at the top (mywork.txt, .hiddenfile, photos, sub, 我的副本.kemotari) plus
        // the link below make the 6 the message counts. sub holds a file under a backup's name
        // that must stay, since nothing below the top is taken.
        const QStringList theirs = {"mywork.txt", ".hiddenfile", "photos/a.jpg",
                                    "sub/userfile.txt", "sub/" + todaysBackup(),
                                    "我的副本.kemotari"};
        for (const QString &name : backups + theirs) {
            QVERIFY(QDir().mkpath(QFileInfo(inBackups(name)).absolutePath()));
            CHECKED(writeFile(inBackups(name), "x"));
        }
        // A link under a backup's name, to a file of hers elsewhere.
        const QString elsewhere = home.file("elsewhere.kemotari");
        CHECKED(writeFile(elsewhere, "hers"));
        // A link named like a backup of another date: it must stay a link, and its target must
        // keep its bytes.
        QVERIFY(QFile::link(elsewhere, inBackups(backupFileName(QDate(2011, 3, 5)))));

        DataManagementWindow w;
        click(&w, "清空备份");
        QCOMPARE(dlg->lastMessage(),
                 QString("删除完毕。备份文件夹中另有 6 项不是本软件的备份，没有删除。"));
        for (const QString &name : backups)
            QVERIFY2(!QFileInfo::exists(inBackups(name)), qPrintable(name));
        for (const QString &name : theirs)
            QVERIFY2(QFileInfo::exists(inBackups(name)), qPrintable(name));
        QVERIFY(QFileInfo(inBackups(backupFileName(QDate(2011, 3, 5)))).isSymLink());
        QCOMPARE(fileBytes(elsewhere), QByteArray("hers"));
        // databak keeps its kind: still a link when it was one.
        QCOMPARE(QFileInfo(backupDirectory()).isSymLink(), linked);
    }

    // A restore of many rows shows the rows copied while it runs.
    void restoreShowsTheRowsCopied()
    {
        DatabaseHome home;
        // 30000 rows made in one statement, enough for the copied count to pass 10000.
        EXEC("with recursive n(i) as (select 1 union all select i+1 from n where i < 30000) "
             "insert into 销售 (购买产品, 数量) select '产品0', i from n");
        QVERIFY(makeBackup(database()).ok());
        database().close();
        DataManagementWindow w;
        w.show();
        QStringList seen;
        QTimer watch;
        // A 0-ms timer fires on each pass of the event loop, so it samples the progress box's
        // label while the restore runs.
        QObject::connect(&watch, &QTimer::timeout, [&seen] {
            if (auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()))
                seen << box->labelText();
        });
        watch.start(0);
        select(w, todaysBackup());
        click(&w, "还原数据");
        watch.stop();
        QCOMPARE(dlg->lastMessage(), QString("还原完毕"));
        QVERIFY2(!seen.isEmpty(), "the progress was never shown");
        // Every label seen must have the running form, and the last one's copied count must reach
        // 10000, so the count moved while it was watched.
        static const QRegularExpression count("^正在还原……\n已复制 (\\d+) 行，共 \\d+ 行$");
        for (const QString &text : seen)
            QVERIFY2(count.match(text).hasMatch(), qPrintable(text));
        QVERIFY(count.match(seen.last()).captured(1).toInt() >= 10000);
    }

    // Each step that waits for the shared book's server runs off the
    // window's thread: while a server that never answers keeps it waiting,
    // the window's timers go on, a window says what is being done, and its
    // 取消 ends the step at once (the attempt given up, a copy stopped with
    // nothing kept), with nothing switched, saved or written.
    void serverStepsLeaveTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("doing");
        QTest::addColumn<QStringList>("told");
        // Each row gives the button, the start of the wait window's text, and the messages the
        // step shows after the click.
        QTest::newRow("测试连接") << "测试连接" << "正在连接共享账本 " << QStringList{};
        QTest::newRow("使用共享账本") << "使用共享账本" << "正在连接共享账本 " << QStringList{};
        QTest::newRow("上传")
            << "上传本机账本到共享账本" << "正在上传本机账本……"
            << QStringList{"把本机账本上传到共享账本 kassa@127.0.0.1:%1/laden 吗？\n"
                           "共享账本必须是空的；本机账本不会改动。",
                           "上传失败：已取消，什么也没有复制"};
        QTest::newRow("保存") << "把共享账本保存到本机" << "正在保存共享账本……"
                            << QStringList{"保存失败：已取消，什么也没有复制"};
    }
    void serverStepsLeaveTheWindowAnswering()
    {
        QFETCH(QString, button);
        QFETCH(QString, doing);
        QFETCH(QStringList, told);
        DatabaseHome home;
        // The settings bytes are kept to prove later that nothing was saved.
        const QByteArray settingsBefore = fileBytes(home.file("rivi.kemotari"));
        ProgramServerWait programWait;
        SilentServer silent;
        QVERIFY(silent.port() > 0);
        DataManagementWindow w;
        w.show();
        child<QLineEdit>(&w, "服务器")->setText("127.0.0.1");
        child<QLineEdit>(&w, "端口")->setText(QString::number(silent.port()));
        child<QLineEdit>(&w, "数据库")->setText("laden");
        child<QLineEdit>(&w, "用户名")->setText("kassa");
        child<QLineEdit>(&w, "密码")->setText("geheim");
        const QString copy = home.file("店里.kemotari");
        // Answers queued in order: Yes to the upload's question, then the owner's name and
        // password the step asks for.
        dlg->answer(DialogAnswer::Yes); // the upload's question
        dlg->answerText("kassa");        // its owner
        dlg->answerText("geheim");
        // Saving asks only for a file, so the queue is cleared and given the path to write to;
        // that path must not exist at the end.
        if (button == "把共享账本保存到本机") {
            dlg->clear();
            dlg->answerFile(copy);
        }

        // Counts a 20-ms timer on the test's thread; if the step blocked that thread, the count
        // would stall.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        qint64 cancelledAt = -1;
        int ticksThen = 0;
        QString shown;
        QTimer watch;
        // Once 1.5 s have passed since the click and the wait window is visible, reads its label,
        // notes the tick count and the time, and presses 取消 a single time.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ServerWaitWindow *work = openWindow<ServerWaitWindow>();
            if (!work || !work->isVisible() || cancelledAt >= 0 || clock.elapsed() < 1500)
                return;
            QVERIFY(work->isModal());
            shown = child<QLabel>(work, "等待提示")->text();
            ticksThen = ticks;
            cancelledAt = clock.elapsed();
            click(work, "取消");
        });
        watch.start(50);
        // Messages from here on are the step's own.
        const int askedBefore = int(dlg->messages().size());
        clock.start();
        click(&w, button.toUtf8().constData());
        const qint64 took = clock.elapsed();
        watch.stop();
        ticker.stop();

        QVERIFY2(cancelledAt >= 0, "the work's window never showed");
        QVERIFY2(shown.startsWith(doing), qPrintable(shown));
        // 1.5 s of a 20-ms timer: it fired all along, not only at the end.
        QVERIFY2(ticksThen >= 30, qPrintable(QString::number(ticksThen)));
        // The click must return less than 1.5 s after 取消.
        QVERIFY2(took < cancelledAt + 1500, qPrintable(QString::number(took)));
        // The upload's question names the silent server's port, so it is filled in now.
        for (QString &text : told)
            if (text.contains("%1"))
                text = text.arg(silent.port());
        QCOMPARE(dlg->messages().mid(askedBefore), told);
        QVERIFY(!openWindow<ServerWaitWindow>());
        // The work itself ended with the 取消, not at the server's timeout.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(1500));
        // Nothing switched: the book stays local, the settings bytes and the shared-book setting
        // are unchanged, and no copy was written.
        QVERIFY(!database().isShared());
        QCOMPARE(fileBytes(home.file("rivi.kemotari")), settingsBefore);
        QVERIFY(!settings::sharedBook().use);
        QVERIFY(!QFileInfo::exists(copy));
        // Every control of the window answers again.
        QVERIFY(child<QPushButton>(&w, button.toUtf8().constData())->isEnabled());
    }
};

QTEST_MAIN(TestDataManagement)
#include "tst_datamanagement.moc"
