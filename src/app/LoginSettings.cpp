#include "app/LoginSettings.h"

#include "chrome/DialogService.h"
#include "platform/LoginPassword.h"
#include "platform/Settings.h"

namespace moquan {

void runLoginSettings(QWidget *parent)
{
    const QString stored = settings::passwordHash();
    const QString prompt = stored.isEmpty()
                               ? QStringLiteral("请输入密码，默认密码为 ") + kDefaultPassword
                               : QStringLiteral("密码已设置，请输入正确的密码");
    const auto warn = [parent](const QString &text) {
        dialogs().messageBox(parent, text, QStringLiteral("提示"), DialogIcon::Warning,
                             DialogButtons::Ok);
    };
    const std::optional<QString> current = dialogs().inputText(parent, prompt, QString(), QString(), true);
    if (!current)
        return;
    const bool known = stored.isEmpty() ? *current == kDefaultPassword
                                        : passwordMatches(*current, stored);
    if (!known) {
        warn(QStringLiteral("你输入的密码认证错误，请重新输入！"));
        return;
    }
    const std::optional<QString> first =
        dialogs().inputText(parent, QStringLiteral("请输入你要设置的密码"), QString(), QString(), true);
    if (!first)
        return;
    const std::optional<QString> second =
        dialogs().inputText(parent, QStringLiteral("请再次输入你要设置的密码"), QString(), QString(), true);
    if (!second)
        return;
    if (*first != *second) {
        warn(QStringLiteral("对不起，你两次输入的密码不一致，请重新设置！"));
        return;
    }
    // An empty new password only switches the prompt off: the settings file
    // refuses empty values, so the old password stays stored and the
    // dialogue keeps asking for it.  The hash goes first, so a failed write
    // never leaves the prompt switched on for a password that was not stored.
    if (!first->isEmpty()) {
        const QString hash = hashPassword(*first);
        if (hash.isEmpty()) {
            warn(QStringLiteral("密码没有设置成功：计算机内存不足。"));
            return;
        }
        if (const WriteResult written = settings::setPasswordHash(hash); !written) {
            warn(QStringLiteral("密码没有设置成功：") + written.reason + QStringLiteral("。"));
            return;
        }
    }
    if (const WriteResult written = settings::setAskPassword(!first->isEmpty()); !written) {
        warn(QStringLiteral("密码没有设置成功：") + written.reason + QStringLiteral("。"));
        return;
    }
    warn(QStringLiteral("你的密码已设置，请重新启动软件方可生效！"));
}

} // namespace moquan
