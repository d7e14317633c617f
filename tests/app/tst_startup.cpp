#include "app/BookChoice.h"
#include "app/LoginSettings.h"
#include "app/Startup.h"
#include "chrome/DialogService.h"
#include "platform/DataDirectory.h"
#include "platform/Gbk.h"
#include "platform/LoginPassword.h"
#include "platform/ProtectedFile.h"
#include "platform/RegistryMarks.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Shortcuts.h"
#include "platform/SingleInstance.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace moquan;

// Keeps the registry file and the desktop inside the test's directory.
struct Sandbox {
    TestHome home;
    QByteArray oldHome = qgetenv("HOME");
    Sandbox()
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        qputenv("XDG_DESKTOP_DIR", (home.path() + "/Desktop").toUtf8());
    }
    ~Sandbox()
    {
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DESKTOP_DIR");
    }
    QString desktopShortcut() const { return desktopDirectory() + "/" + shortcutFileName(); }
};

// Damages the settings file in one of the ways a crash, a bad disk or a
// stray program can; returns the bytes left in it.
static QByteArray damaged(const QString &file, const QString &how, int seed)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    f.close();
    if (how == "flip") {
        bytes[bytes.size() / 2 + seed] ^= 0x01;
    } else if (how == "cut") {
        bytes.truncate(bytes.size() / 2 + seed);
    } else if (how == "empty") {
        bytes.clear();
    } else if (how == "random") {
        QRandomGenerator gen(quint32(7 + seed));
        bytes.resize(300);
        for (char &c : bytes)
            c = char(gen.bounded(256));
    } else if (how == "large") {
        // Well formed and under the right password, but no settings file of
        // ours is this large.
        QByteArray plain = toGbk("[软件设置]\r\n自动备份=0\r\n");
        plain += QByteArray(kMaxSettingsBytes + seed, 'x') + "\r\n";
        if (!writeProtectedFile(file, "9157", plain))
            return {};
        QFile back(file);
        back.open(QIODevice::ReadOnly);
        return back.readAll();
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(bytes);
    return bytes;
}

// A child process that holds the lock file the way a running program does
// (an flock) and waits to be killed.  Only async-signal-safe calls after the
// fork.  The child's pid, or -1.
static pid_t holdLockInChild(const QString &lockFile)
{
    const QByteArray name = QFile::encodeName(lockFile);
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
        const char ok = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
        if (::write(ready[1], &ok, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    const bool told = ::read(ready[0], &ok, 1) == 1;
    ::close(ready[0]);
    if (pid < 0 || !told || ok != '1') {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    return pid;
}

class TestStartup : public QObject {
    Q_OBJECT
private:
    ScriptedDialogs *dlg = nullptr;

    // Runs the start-up sequence answering the login prompt with `typed`;
    // true when the program would go on.
    bool startsWith(const QString &typed)
    {
        dlg->clear();
        dlg->answerText(typed);
        std::unique_ptr<SingleInstance> lock;
        return runStartupSequence(lock);
    }
    // The login dialogue with the current password and the new one twice.
    void changePassword(const QString &current, const QString &first, const QString &second)
    {
        dlg->clear();
        dlg->answerText(current);
        dlg->answerText(first);
        dlg->answerText(second);
        runLoginSettings(nullptr);
    }

private Q_SLOTS:
    void init() { dlg = ScriptedDialogs::installNew(); }

    void firstRunWritesDefaultsAndMarks()
    {
        Sandbox box;
        std::unique_ptr<SingleInstance> lock;
        QVERIFY(runStartupSequence(lock));
        QVERIFY(lock && lock->isFirst());
        QCOMPARE(SettingsFile::lines(SettingsFile::path()),
                 QStringList({"[软件设置]", "自动备份=1", "自动升级=1", "自动创建快捷方式=0"}));
        QVERIFY(dlg->shown.isEmpty());
        QVERIFY(!QFile::exists(box.desktopShortcut()));
        QSettings reg(registryFilePath(), QSettings::IniFormat);
        QCOMPARE(reg.value("Software/Name").toString(), QString("墨泉进销存"));
        QCOMPARE(reg.value("Software/version").toString(), QString("1.4"));
        QCOMPARE(reg.value("Software/Install").toString(), dataDirectory());
    }

    void existingSettingsAreNeverReset()
    {
        Sandbox box;
        settings::setAutoUpgrade(false);
        std::unique_ptr<SingleInstance> lock;
        QVERIFY(runStartupSequence(lock));
        QCOMPARE(SettingsFile::lines(SettingsFile::path()), QStringList({"[软件设置]", "自动升级=0"}));
    }

    void damagedSettingsFileIsKeptAndReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("flipped byte") << "flip";
        QTest::newRow("cut") << "cut";
        QTest::newRow("zero bytes") << "empty";
        QTest::newRow("random bytes") << "random";
        QTest::newRow("over 1 MB") << "large";
    }
    void damagedSettingsFileIsKeptAndReplaced()
    {
        QFETCH(QString, damage);
        Sandbox box;
        const QString file = SettingsFile::path();
        static const QString oldPassword = hashPassword("旧密码");
        QByteArray kept[2];
        // A second damage must not overwrite the copy of the first.
        for (int round = 0; round < 2; ++round) {
            dlg->clear();
            QVERIFY(settings::setAutoBackup(false));
            QVERIFY(settings::setAskPassword(true));
            QVERIFY(settings::setPasswordHash(oldPassword));
            kept[round] = damaged(file, damage, round);
            std::unique_ptr<SingleInstance> lock;
            QVERIFY(runStartupSequence(lock));
            lock.reset();

            const QString aside = file + ".bad" + QString::number(round + 1);
            QCOMPARE(dlg->messages().size(), 1);
            QCOMPARE(dlg->lastTitle(), QString("提示"));
            QVERIFY2(dlg->lastMessage().contains(aside), qPrintable(dlg->lastMessage()));
            QVERIFY(dlg->lastMessage().contains("已损坏"));
            QVERIFY(dlg->lastMessage().contains("登录密码"));
            QCOMPARE(SettingsFile::lines(file),
                     QStringList({"[软件设置]", "自动备份=1", "自动升级=1", "自动创建快捷方式=0"}));
            QVERIFY(settings::autoBackup());
        }
        for (int round = 0; round < 2; ++round) {
            QFile f(file + ".bad" + QString::number(round + 1));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), kept[round]);
        }
    }

    void secondInstanceIsRefusedAfterMakingTheShortcut()
    {
        Sandbox box;
        settings::setAutoShortcut(true);
        SingleInstance first(dataDirectory());
        QVERIFY(first.isFirst());
        std::unique_ptr<SingleInstance> lock;
        QVERIFY(!runStartupSequence(lock));
        QVERIFY(!lock);
        QCOMPARE(dlg->lastMessage(), QString("软件已经在运行"));
        QCOMPARE(dlg->lastTitle(), QString("信息："));
        QVERIFY(QFile::exists(box.desktopShortcut()));
        QFile f(box.desktopShortcut());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Name=墨泉进销存"));
    }

    // A kill during a settings save leaves the enciphered settings (a saved
    // password among them) under the checked write's temporary name, and a
    // killed restore its new book and scratch folder: the start removes
    // them, but only once it holds the book, and only names of its own.
    void leftoversOfAKillAreRemovedAtStart()
    {
        Sandbox box;
        const QString data = dataDirectory();
        const QStringList leftovers = {data + "/.rivi.kemotari.0123abcd.part",
                                       data + "/wav/.课程一.wav.89abcdef.part",
                                       data + "/tarikemo.dll.restore",
                                       data + "/tarikemo.dll.restore-journal",
                                       data + "/.restore-Xy12Zq/candidate.db"};
        const QString outside = box.home.path() + "/elsewhere/mine.part";
        const QStringList kept = {data + "/.rivi.kemotari.part",
                                  data + "/rivi.kemotari.0123abcd.part",
                                  data + "/.rivi.kemotari.0123abcd.part.mine",
                                  data + "/wav/课程一.wav",
                                  outside};
        for (const QString &path : leftovers + kept) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        const QString link = data + "/.link.01234567.part";
        QVERIFY(QFile::link(outside, link));

        {
            // Another copy of the program holds the book: nothing is touched.
            SingleInstance first(data);
            QVERIFY(first.isFirst());
            std::unique_ptr<SingleInstance> lock;
            QVERIFY(!runStartupSequence(lock));
            for (const QString &path : leftovers + kept)
                QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        }
        std::unique_ptr<SingleInstance> lock;
        QVERIFY(runStartupSequence(lock));
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        QVERIFY(!QFileInfo::exists(data + "/.restore-Xy12Zq"));
        for (const QString &path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    void settingsNameTakenByAStranger_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("directory") << "directory" << "是一个文件夹";
        // Opening a FIFO to read it would wait for a writer for ever.
        QTest::newRow("fifo") << "fifo" << "无法读取设置文件";
    }
    void settingsNameTakenByAStranger()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Sandbox box;
        const QString file = SettingsFile::path();
        const QByteArray name = QFile::encodeName(file);
        if (kind == "directory")
            QCOMPARE(::mkdir(name.constData(), 0755), 0);
        else
            QCOMPARE(::mkfifo(name.constData(), 0644), 0);
        struct stat before {};
        QCOMPARE(::stat(name.constData(), &before), 0);

        std::unique_ptr<SingleInstance> lock;
        QVERIFY(runStartupSequence(lock));
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY2(dlg->lastMessage().contains(message), qPrintable(dlg->lastMessage()));
        QVERIFY(dlg->lastMessage().contains(file));
        struct stat after {};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        // The program runs as on its first day, backup at close included.
        QVERIFY(settings::autoBackup());
        QVERIFY(!settings::setAutoBackup(false));
        QVERIFY(settings::autoBackup());
    }

    void instanceLock_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("message"); // a part of the one message shown
        QTest::newRow("no lock file") << "none" << true << "";
        QTest::newRow("empty lock file") << "empty" << true << "";
        QTest::newRow("garbage lock file") << "garbage" << true << "";
        QTest::newRow("dead pid in lock file") << "dead pid" << true << "";
        QTest::newRow("left by a killed process") << "killed" << true << "";
        QTest::newRow("held by a live process") << "live" << false << "软件已经在运行";
        QTest::newRow("lock name is a directory") << "directory" << false << "同名的是一个文件夹";
        QTest::newRow("data folder is a file") << "folder is file" << false << "文件夹不存在";
        QTest::newRow("read-only data folder") << "read-only" << false << "没有写入权限";
    }
    void instanceLock()
    {
        QFETCH(QString, setup);
        QFETCH(bool, runs);
        QFETCH(QString, message);
        Sandbox box;
        QString dir = dataDirectory();
        const QString lockFile = dir + "/moquan.lock";
        pid_t holder = -1;
        const auto writeLock = [&](const QByteArray &bytes) {
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        if (setup == "empty") {
            writeLock("");
        } else if (setup == "garbage") {
            writeLock(QByteArray("\xff\x00garbage\n\n\x01", 13));
        } else if (setup == "dead pid") {
            writeLock("999999999\nmoquan\nsomehost\n");
        } else if (setup == "killed" || setup == "live") {
            holder = holdLockInChild(lockFile);
            QVERIFY(holder > 0);
            if (setup == "killed") {
                ::kill(holder, SIGKILL);
                ::waitpid(holder, nullptr, 0);
                holder = -1;
                QVERIFY(QFile::exists(lockFile));
            }
        } else if (setup == "directory") {
            QVERIFY(QDir().mkpath(lockFile));
        } else if (setup == "folder is file") {
            dir = box.home.file("plain-file");
            QFile f(dir);
            QVERIFY(f.open(QIODevice::WriteOnly));
            qputenv("MOQUAN_HOME", dir.toUtf8());
        } else if (setup == "read-only") {
            if (::geteuid() == 0)
                QSKIP("root writes into a read-only folder all the same");
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        std::unique_ptr<SingleInstance> lock;
        const bool ran = runStartupSequence(lock);
        if (holder > 0) {
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        }
        QFile::setPermissions(box.home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner);
        QCOMPARE(ran, runs);
        QCOMPARE(lock != nullptr, runs);
        if (message.isEmpty()) {
            QVERIFY2(dlg->messages().isEmpty(), qPrintable(dlg->messages().join('|')));
            return;
        }
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY2(dlg->lastMessage().contains(message), qPrintable(dlg->lastMessage()));
        if (!runs && setup != "live") {
            QVERIFY(!dlg->lastMessage().contains("软件已经在运行"));
            QVERIFY(dlg->lastMessage().contains(dir));
        }
    }

    void loginPrompt_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("typed"); // invalid: cancel
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("message");
        QTest::newRow("no password") << "1" << "" << QVariant() << false << true << "";
        QTest::newRow("flag off") << "0" << "abc" << QVariant() << false << true << "";
        QTest::newRow("right") << "1" << "Abc 1" << QVariant("Abc 1") << true << true << "";
        QTest::newRow("wrong case") << "1" << "Abc 1" << QVariant("abc 1") << true << false
                                    << "你输入的密码认证错误，请重新输入！";
        QTest::newRow("empty typed") << "1" << "x" << QVariant("") << true << false
                                     << "你输入的密码认证错误，请重新输入！";
        QTest::newRow("cancel") << "1" << "x" << QVariant() << true << false << "";
        // Characters outside GBK count like any other.
        QTest::newRow("emoji") << "1" << "a😀" << QVariant("a😀") << true << true << "";
        QTest::newRow("emoji dropped") << "1" << "a😀" << QVariant("a") << true << false
                                       << "你输入的密码认证错误，请重新输入！";
        QTest::newRow("emoji only, empty typed") << "1" << "😀" << QVariant("") << true << false
                                                 << "你输入的密码认证错误，请重新输入！";
    }
    void loginPrompt()
    {
        QFETCH(QString, flag);
        QFETCH(QString, stored);
        QFETCH(QVariant, typed);
        QFETCH(bool, asked);
        QFETCH(bool, runs);
        QFETCH(QString, message);
        Sandbox box;
        SettingsFile::write(kSettingsSection, settings::key::askPassword, flag);
        if (!stored.isEmpty())
            settings::setPasswordHash(hashPassword(stored));
        if (typed.isValid())
            dlg->answerText(typed.toString());
        else
            dlg->answerCancel();
        std::unique_ptr<SingleInstance> lock;
        QCOMPARE(runStartupSequence(lock), runs);
        const bool prompted = !dlg->shown.isEmpty() && dlg->shown.first().kind == "input";
        QCOMPARE(prompted, asked);
        if (asked)
            QCOMPARE(dlg->shown.first().title, QString("请输入密码进入操作！"));
        QCOMPARE(dlg->lastMessage(), message);
        if (!message.isEmpty())
            QCOMPARE(dlg->lastTitle(), QString("提示"));
    }

    void loginSettingsDialogue()
    {
        Sandbox box;
        // First use: the default password opens the dialogue.
        changePassword("ruvel", "a😀", "a😀");
        QCOMPARE(dlg->shown.first().title, QString("请输入密码，默认密码为 ruvel"));
        QCOMPARE(dlg->lastMessage(), QString("你的密码已设置，请重新启动软件方可生效！"));
        QVERIFY(settings::askPassword());
        QVERIFY(startsWith("a😀"));
        QVERIFY(!startsWith("a"));
        QCOMPARE(dlg->lastMessage(), QString("你输入的密码认证错误，请重新输入！"));
        QVERIFY(!startsWith("ruvel"));

        // A password of characters GBK lacks replaces the old one.
        changePassword("a😀", "😀😀", "😀😀");
        QCOMPARE(dlg->shown.first().title, QString("密码已设置，请输入正确的密码"));
        QCOMPARE(dlg->lastMessage(), QString("你的密码已设置，请重新启动软件方可生效！"));
        QVERIFY(startsWith("😀😀"));
        QVERIFY(!startsWith("a😀"));
        QVERIFY(!startsWith(""));

        // Mismatching entries change nothing.
        changePassword("😀😀", "a", "b");
        QCOMPARE(dlg->lastMessage(), QString("对不起，你两次输入的密码不一致，请重新设置！"));
        QVERIFY(startsWith("😀😀"));

        // An empty new password switches the prompt off but keeps the old one.
        changePassword("😀😀", "", "");
        QCOMPARE(SettingsFile::read(kSettingsSection, settings::key::askPassword), QString("0"));
        dlg->clear();
        std::unique_ptr<SingleInstance> lock;
        QVERIFY(runStartupSequence(lock));
        QVERIFY(dlg->shown.isEmpty());
        lock.reset();

        // The dialogue still asks for the stored one, and stops at a wrong one.
        changePassword("ruvel", "x", "x");
        QCOMPARE(dlg->lastMessage(), QString("你输入的密码认证错误，请重新输入！"));
        QCOMPARE(dlg->shown.size(), 2);
        QVERIFY(passwordMatches("😀😀", settings::passwordHash()));
    }

    void loginSettingsReportsAFailedWrite()
    {
        Sandbox box;
        QVERIFY(QDir().mkpath(SettingsFile::path()));
        changePassword("ruvel", "新密码", "新密码");
        QCOMPARE(dlg->lastMessage(),
                 QString("密码没有设置成功：设置文件无法写入（同名的是一个文件夹）。"));
        QVERIFY(!dlg->messages().contains("你的密码已设置，请重新启动软件方可生效！"));
    }

    // The address of --book: the password its own, or the saved one when
    // the saved settings name the same user, server, port and database;
    // otherwise none, to be asked.  What is not such an address is refused.
    void bookAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shown"); // displayName()
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("require");
        // Saved: kassa@laden.local:6543/buch, password "gespeichert".
        QTest::newRow("same book, saved password")
            << "postgresql://kassa@laden.local:6543/buch" << true << "kassa@laden.local:6543/buch"
            << "gespeichert" << true << false;
        QTest::newRow("the address's own password wins")
            << "postgresql://kassa:eigenes@laden.local:6543/buch" << true
            << "kassa@laden.local:6543/buch"
            << "eigenes" << true << false;
        QTest::newRow("percent-encoded password")
            << "postgres://kassa:a%40b%3Dc@laden.local:6543/buch" << true
            << "kassa@laden.local:6543/buch"
            << "a@b=c" << true << false;
        QTest::newRow("another user")
            << "postgresql://anna@laden.local:6543/buch" << true << "anna@laden.local:6543/buch"
            << "" << false << false;
        QTest::newRow("another port: 5432 by default")
            << "postgresql://kassa@laden.local/buch" << true << "kassa@laden.local:5432/buch"
            << "" << false << false;
        QTest::newRow("another database") << "postgresql://kassa@laden.local:6543/andere" << true
                                          << "kassa@laden.local:6543/andere"
                                          << "" << false << false;
        QTest::newRow("TLS required") << "postgresql://kassa@laden.local:6543/buch?sslmode=require"
                                      << true << "kassa@laden.local:6543/buch"
                                      << "gespeichert" << true << true;
        QTest::newRow("surrounding blanks") << "  postgresql://kassa@laden.local:6543/buch " << true
                                            << "kassa@laden.local:6543/buch"
                                            << "gespeichert" << true << false;
        QTest::newRow("a file name") << "/home/kassa/tarikemo.dll" << false << ""
                                     << "" << false << false;
        QTest::newRow("another scheme") << "mysql://kassa@laden.local/buch" << false << ""
                                        << "" << false << false;
        QTest::newRow("no database") << "postgresql://kassa@laden.local:6543/" << false << ""
                                     << "" << false << false;
        QTest::newRow("port out of range")
            << "postgresql://kassa@laden.local:70000/buch" << false << ""
            << "" << false << false;
        QTest::newRow("unknown option")
            << "postgresql://kassa@laden.local/buch?sslmode=disable" << false << ""
            << "" << false << false;
    }
    void bookAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, shown);
        QFETCH(QString, password);
        QFETCH(bool, known);
        QFETCH(bool, require);
        settings::SharedBookSettings saved;
        saved.server = "laden.local";
        saved.port = 6543;
        saved.database = "buch";
        saved.user = "kassa";
        saved.password = "gespeichert";
        const std::optional<BookAddress> book = bookFromAddress(address, saved);
        QCOMPARE(book.has_value(), valid);
        if (!book)
            return;
        QCOMPARE(book->settings.displayName(), shown);
        QCOMPARE(book->settings.password, password);
        QCOMPARE(book->passwordKnown, known);
        QCOMPARE(book->settings.tls == PgSettings::Tls::Require, require);
        QVERIFY(!book->settings.displayName().contains(password) || password.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
