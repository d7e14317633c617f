#include "app/Startup.h"

#include "chrome/DialogService.h"
#include "platform/CheckedWrite.h"
#include "platform/DataDirectory.h"
#include "platform/LoginPassword.h"
#include "platform/RegistryMarks.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Shortcuts.h"
#include "platform/SingleInstance.h"
#include "store/Restore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace moquan {

namespace {

void warn(const QString &text)
{
    dialogs().messageBox(nullptr, text, QStringLiteral("提示"), DialogIcon::Warning,
                         DialogButtons::Ok);
}

// Tells the user what start-up found wrong with the settings file.  Without
// the message a damaged file would quietly switch the backup at close and
// the login prompt off.
void reportSettingsFile(const settings::FileCheck &check, const QString &file)
{
    const QString shown = QDir::toNativeSeparators(file);
    if (check.found == SettingsFileState::Damaged) {
        const QString password = QStringLiteral(
            "如果你设置过登录密码，它已不再有效，请在“设置”菜单的“登陆设置”中重新设置"
            "（当前密码处输入默认密码 ") + kDefaultPassword + QStringLiteral("）。");
        if (!check.keptAs.isEmpty())
            warn(QStringLiteral("设置文件 %1 已损坏，无法读取。\n"
                                "损坏的文件已另存为 %2，设置已恢复为初次运行时的默认值"
                                "（退出时自动备份数据库）。\n")
                     .arg(shown, QDir::toNativeSeparators(check.keptAs))
                 + password);
        else
            warn(QStringLiteral("设置文件 %1 已损坏，无法读取，也无法把它另存起来。\n"
                                "本次按初次运行时的默认设置运行，设置的更改无法保存；"
                                "请检查数据文件夹的写入权限和磁盘空间。\n")
                     .arg(shown)
                 + password);
    } else if (check.found == SettingsFileState::Directory) {
        warn(QStringLiteral("设置文件 %1 是一个文件夹，不是本软件的设置文件。\n"
                            "本次按初次运行时的默认设置运行，设置的更改无法保存；"
                            "请把这个文件夹移走或改名后重新启动软件。")
                 .arg(shown));
    } else if (check.found == SettingsFileState::Unreadable) {
        warn(QStringLiteral("无法读取设置文件 %1。\n"
                            "本次按初次运行时的默认设置运行，设置的更改无法保存；"
                            "请检查这个文件的权限后重新启动软件。")
                 .arg(shown));
    }
}

// The temporary files of the settings' and the audio copies' checked
// writes, and of a restore.  The audio folder is passed by only when it is a
// folder of its own, not a link to one elsewhere.
void removeLeftovers(const QString &dir)
{
    removeCheckedWriteLeftovers(dir);
    const QString audio = QDir(dir).filePath(QStringLiteral("wav"));
    if (QFileInfo(audio).isDir() && !QFileInfo(audio).isSymLink())
        removeCheckedWriteLeftovers(audio);
    removeRestoreLeftovers();
}

} // namespace

bool runStartupSequence(std::unique_ptr<SingleInstance> &instance)
{
    const QString dir = dataDirectory();
    const QString settingsPath = SettingsFile::path();

    // First run: the defaults, written in this order; an existing file is
    // never reset, even when it lacks some of them.  A damaged one is kept
    // aside and replaced by the defaults.
    reportSettingsFile(settings::prepareFile(), settingsPath);
    writeRegistryMarks(dir);
    // The stand-in for the system attribute: only on a file that deciphers as
    // ours, never on a directory or a stranger's file that took its name.
    if (SettingsFile::state(settingsPath) == SettingsFileState::Ok)
        QFile::setPermissions(settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (settings::autoShortcut())
        writeShortcut(desktopDirectory(), QCoreApplication::applicationFilePath(), dir);

    auto lock = std::make_unique<SingleInstance>(dir);
    switch (lock->state()) {
    case SingleInstance::State::First:
        // What a kill left of this program's writes; only now, when no other
        // copy of the program can be writing them.
        removeLeftovers(dir);
        break;
    case SingleInstance::State::AlreadyRunning:
        dialogs().messageBox(nullptr, QStringLiteral("软件已经在运行"), kDefaultTitle,
                             DialogIcon::Warning, DialogButtons::Ok);
        return false;
    case SingleInstance::State::Failed:
        // A folder that cannot take this small file will not take the
        // database's writes either; saying "already running" would send the
        // user looking for a program that is not there.
        warn(QStringLiteral("无法在数据文件夹 %1 中建立运行标记文件 moquan.lock：%2。\n"
                            "请检查这个文件夹的写入权限和磁盘空间后再启动软件。")
                 .arg(QDir::toNativeSeparators(dir), lock->errorText()));
        return false;
    }

    const QString stored = settings::passwordHash();
    if (!stored.isEmpty() && settings::askPassword()) {
        const std::optional<QString> typed =
            dialogs().inputText(nullptr, QStringLiteral("请输入密码进入操作！"), QString(), QString(), false);
        if (!typed)
            return false;
        if (!passwordMatches(*typed, stored)) {
            dialogs().messageBox(nullptr, QStringLiteral("你输入的密码认证错误，请重新输入！"),
                                 QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
            return false;
        }
    }
    instance = std::move(lock);
    return true;
}

} // namespace moquan
