#include "app/Startup.h"

#include "platform/LoginPassword.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "chrome/DialogService.h"
#include "platform/SystemMarks.h"
#include "store/DataDirectory.h"

#include <QCoreApplication>
#include <QFile>

namespace moquan {

bool runStartupSequence(std::unique_ptr<SingleInstance> &instance)
{
    const QString dir = dataDirectory();
    const QString settingsPath = SettingsFile::path();

    // First run: the defaults, written in this order; an existing file is
    // never reset, even when it lacks some of them.
    if (!QFile::exists(settingsPath)) {
        settings::writeFirstRunDefaults();
    }
    writeRegistryMarks(dir);
    if (QFile::exists(settingsPath))
        QFile::setPermissions(settingsPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (settings::autoShortcut())
        writeShortcut(desktopDirectory(), QCoreApplication::applicationFilePath(), dir);

    auto lock = std::make_unique<SingleInstance>(dir);
    if (!lock->isFirst()) {
        dialogs().messageBox(nullptr, QStringLiteral("软件已经在运行"), kDefaultTitle,
                             DialogIcon::Warning, DialogButtons::Ok);
        return false;
    }

    const QString stored = UnscramblePassword(settings::passwordHash());
    if (!stored.isEmpty() && settings::askPassword()) {
        const std::optional<QString> typed =
            dialogs().inputText(nullptr, QStringLiteral("请输入密码进入操作！"), QString(), QString(), false);
        if (!typed)
            return false;
        if (*typed != stored) {
            dialogs().messageBox(nullptr, QStringLiteral("你输入的密码认证错误，请重新输入！"),
                                 QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
            return false;
        }
    }
    instance = std::move(lock);
    return true;
}

} // namespace moquan
