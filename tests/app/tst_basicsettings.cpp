#include "app/BasicSettingsWindow.h"
#include "platform/LoginPassword.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Shortcuts.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"
#include "support/Unwritable.h"

#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace moquan;
using namespace moquan::testing;

namespace {

const char *const kBoxes[] = {"自动备份", "自动升级", "允许使用密码控制", "自动创建快捷方式"};

QList<bool> ticks(BasicSettingsWindow &w)
{
    QList<bool> out;
    for (const char *name : kBoxes)
        out << child<QCheckBox>(&w, name)->isChecked();
    return out;
}

QList<bool> stored()
{
    return {settings::autoBackup(), settings::autoUpgrade(), settings::askPassword(),
            settings::autoShortcut()};
}

// A data directory and a config directory of the test's own.
struct Sandbox {
    Sandbox() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~Sandbox() { qunsetenv("XDG_CONFIG_HOME"); }
    TestHome home;
    QTemporaryDir config;
};

} // namespace

class TestBasicSettings : public QObject {
    Q_OBJECT
private:
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init() { dlg = ScriptedDialogs::installNew(); }

    void readsSavesAndDiscards()
    {
        Sandbox box;
        QVERIFY(settings::setAutoBackup(false) && settings::setAutoUpgrade(true)
                && settings::setAskPassword(false) && settings::setAutoShortcut(true));
        const QList<bool> before{false, true, false, true};
        {
            BasicSettingsWindow w;
            QCOMPARE(ticks(w), before);
            // "退出" writes nothing.
            for (const char *name : kBoxes)
                child<QCheckBox>(&w, name)->toggle();
            click(&w, "退出");
        }
        QCOMPARE(stored(), before);
        QVERIFY(dlg->shown.isEmpty());
        {
            BasicSettingsWindow w;
            for (const char *name : kBoxes)
                child<QCheckBox>(&w, name)->toggle();
            click(&w, "保存");
            QCOMPARE(dlg->lastMessage(), QString("设置成功！"));
            QCOMPARE(dlg->lastTitle(), QString("提示"));
        }
        QCOMPARE(stored(), QList<bool>({true, false, true, false}));
    }

    // Unticking the password box keeps the stored password; the start no
    // longer asks for it.
    void passwordBoxKeepsThePassword()
    {
        Sandbox box;
        const QString hash = hashPassword("秘密");
        QVERIFY(settings::setPasswordHash(hash) && settings::setAskPassword(true));
        BasicSettingsWindow w;
        child<QCheckBox>(&w, "允许使用密码控制")->setChecked(false);
        click(&w, "保存");
        QVERIFY(!settings::askPassword());
        QCOMPARE(settings::passwordHash(), hash);
    }

    void aFailedWriteIsNotASuccess()
    {
        Sandbox box;
        BasicSettingsWindow w;
        QVERIFY(QDir().mkpath(SettingsFile::path()));
        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(),
                 QString("设置没有保存成功：设置文件无法写入（同名的是一个文件夹）。"));
        QVERIFY(!dlg->messages().contains("设置成功！"));
    }

    // A settings file the user made read-only (mode 444, in a folder that
    // can be written) is left as it is and the save says so; the mode is
    // what counts, also where the tests run as root.
    void aReadOnlyFileIsRefused()
    {
        Sandbox box;
        QVERIFY(settings::setAutoBackup(true));
        const QString file = SettingsFile::path();
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = fileBytes(file);
        BasicSettingsWindow w;
        child<QCheckBox>(&w, "自动备份")->setChecked(false);
        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(), QString("设置没有保存成功：设置文件是只读的。"));
        QVERIFY(!dlg->messages().contains("设置成功！"));
        QCOMPARE(fileBytes(file), before);
        QVERIFY(!(QFileInfo(file).permissions() & QFile::WriteOwner));
        QCOMPARE(QDir(box.home.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"rivi.kemotari"});
        QVERIFY(settings::autoBackup());
    }

    // "开机启动" acts at once: ticked, after the question, the autostart
    // entry is made; unticked, it goes.
    void startWithTheSystem()
    {
        Sandbox box;
        const QString entry = QDir(box.config.path()).filePath("autostart/墨泉进销存.desktop");
        QCOMPARE(BasicSettingsWindow::autostartEntryPath(), entry);
        {
            BasicSettingsWindow w;
            auto *start = child<QCheckBox>(&w, "保存1");
            QCOMPARE(start->text(), QString("开机启动"));
            QVERIFY(!start->isChecked());
            // Cancelled: nothing made, the box unticked again.
            dlg->answer(DialogAnswer::Cancel);
            start->click();
            QCOMPARE(dlg->lastMessage(),
                     QString("是否开机运行 墨泉进销存 ? 确定后下次开机将自动启动软件。"));
            QCOMPARE(dlg->lastTitle(), QString("提示"));
            QVERIFY(!start->isChecked());
            QVERIFY(!QFileInfo::exists(entry));
            // OK: made.
            dlg->clear();
            start->click();
            QCOMPARE(dlg->shown.size(), 1);
            QVERIFY(start->isChecked());
            QVERIFY(QFileInfo::exists(entry));
            QVERIFY(fileBytes(entry).contains("[Desktop Entry]"));
        }
        {
            // A new window finds it; unticking removes it without a word.
            dlg->clear();
            BasicSettingsWindow w;
            auto *start = child<QCheckBox>(&w, "保存1");
            QVERIFY(start->isChecked());
            start->click();
            QVERIFY(!QFileInfo::exists(entry));
            QVERIFY(dlg->shown.isEmpty());
            // Ticked again while the folder cannot be written: told, unticked.
            Unwritable locked(QFileInfo(entry).absolutePath());
            if (!locked.ok())
                QSKIP("no way to make a folder read-only here");
            start->click();
            QVERIFY(dlg->lastMessage().startsWith("开机启动没有设置成功"));
            QVERIFY(!start->isChecked());
            QVERIFY(!QFileInfo::exists(entry));
        }
    }

    // An entry that cannot be removed stays ticked, and the user is told.
    void anEntryThatCannotBeRemoved()
    {
        Sandbox box;
        const QString entry = BasicSettingsWindow::autostartEntryPath();
        QVERIFY(writeShortcut(autostartDirectory(), "/usr/bin/moquan", box.home.path()));
        BasicSettingsWindow w;
        auto *start = child<QCheckBox>(&w, "保存1");
        QVERIFY(start->isChecked());
        Unwritable locked(autostartDirectory());
        if (!locked.ok())
            QSKIP("no way to make a folder read-only here");
        start->click();
        QVERIFY(dlg->lastMessage().startsWith("开机启动没有取消："));
        QVERIFY(start->isChecked());
        QVERIFY(QFileInfo::exists(entry));
    }
};

QTEST_MAIN(TestBasicSettings)
#include "tst_basicsettings.moc"
