/*
 * Builds the software settings window: five check boxes in one group, four of them loaded from the
 * stored settings and written only by save(), and the fifth ("开机启动") reflecting and directly
 * controlling the autostart entry file. save() and setStartWithSystem() are the two slots wired to
 * the buttons and the fifth box; each reports its outcome in a message box.
 */
#include "app/BasicSettingsWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "platform/DataDirectory.h"
#include "platform/Settings.h"
#include "platform/Shortcuts.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <cerrno>
#include <unistd.h>

namespace moquan {

namespace {
const QString kNote = QStringLiteral("提示");

void warn(QWidget *parent, const QString &text)
{
    dialogs().messageBox(parent, text, kNote, DialogIcon::Warning, DialogButtons::Ok);
}
} // namespace

BasicSettingsWindow::BasicSettingsWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(241, 197), parent)
{
    auto *group = form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(9, 27, 223, 108));
    // Every box sits at x 14 in the group, 190 by 18, with the given y; the y values step by 19,
    // so the five rows do not overlap.
    const auto box = [group](const char *name, const QString &text, int y) {
        return form::checkBox(group, QString::fromUtf8(name), text, QRect(14, y, 190, 18));
    };
    autoBackup_ = box("自动备份", QStringLiteral("自动备份数据库"), 8);
    autoUpgrade_ = box("自动升级", QStringLiteral("自动升级程序"), 27);
    askPassword_ = box("允许使用密码控制", QStringLiteral("允许使用密码控制"), 46);
    autoShortcut_ = box("自动创建快捷方式", QStringLiteral("自动创建快捷方式"), 65);
    // Unlike the four above, this one acts at once: the entry exists exactly
    // while the box is ticked.
    startWithSystem_ = box("保存1", QStringLiteral("开机启动"), 84);

    auto *saveButton = form::button(this, QStringLiteral("保存"), QStringLiteral("保存"),
                                    QRect(47, 141, 64, 22), 1);
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退出"),
                              QRect(130, 141, 64, 22), 2);
    connect(saveButton, &QPushButton::clicked, this, &BasicSettingsWindow::save);
    connect(quit, &QPushButton::clicked, this, &BasicSettingsWindow::frameClose);
    connect(startWithSystem_, &QCheckBox::clicked, this, &BasicSettingsWindow::setStartWithSystem);

    setUpFrame();
    autoBackup_->setChecked(settings::autoBackup());
    autoUpgrade_->setChecked(settings::autoUpgrade());
    askPassword_->setChecked(settings::askPassword());
    autoShortcut_->setChecked(settings::autoShortcut());
    // This box shows whether the entry file is on disk now, not a stored setting, so removing the
    // file outside the program unticks it on the next opening.
    startWithSystem_->setChecked(QFileInfo::exists(autostartEntryPath()));
    skinButtons();
}

QString BasicSettingsWindow::autostartEntryPath()
{
    return QDir(autostartDirectory()).filePath(shortcutFileName());
}

void BasicSettingsWindow::save()
{
    // Every setting is written even after one fails, so the file holds as
    // much of what the user chose as it can take; the first failure is told.
    WriteResult outcome;
    // outcome starts default-constructed and is replaced only while it still tests true, so it
    // ends holding the first failed write; later failures are dropped.
    const auto keep = [&outcome](const WriteResult &r) {
        if (!r && outcome)
            outcome = r;
    };
    keep(settings::setAutoBackup(autoBackup_->isChecked()));
    keep(settings::setAutoUpgrade(autoUpgrade_->isChecked()));
    keep(settings::setAskPassword(askPassword_->isChecked()));
    keep(settings::setAutoShortcut(autoShortcut_->isChecked()));
    if (outcome)
        dialogs().messageBox(this, QStringLiteral("设置成功！"), kNote, DialogIcon::Information,
                             DialogButtons::Ok);
    else
        warn(this, QStringLiteral("设置没有保存成功：") + outcome.reason + QStringLiteral("。"));
}

void BasicSettingsWindow::setStartWithSystem(bool on)
{
    // Blocks the box's signals for the whole slot, so the setChecked calls below that put the box
    // back emit nothing.
    const QSignalBlocker quiet(startWithSystem_);
    const QString entry = autostartEntryPath();
    if (on) {
        // The entry is already there: nothing is written and the box stays ticked, without asking.
        if (QFileInfo::exists(entry))
            return;
        if (!dialogs().confirm(this,
                               QStringLiteral("是否开机运行 墨泉进销存 ? 确定后下次开机将自动启动软件。"),
                               kNote)) {
            startWithSystem_->setChecked(false);
            return;
        }
        // The entry starts the running program's own file with the current data directory, so a
        // program moved later still needs the box ticked again.
        const WriteResult written = writeShortcut(
            autostartDirectory(), QCoreApplication::applicationFilePath(), dataDirectory());
        if (!written) {
            startWithSystem_->setChecked(false);
            warn(this,
                 QStringLiteral("开机启动没有设置成功：无法写入 %1（%2）")
                     .arg(QDir::toNativeSeparators(autostartDirectory()), written.reason));
        }
        return;
    }
    // Removal is done with unlink so errno can be read; ENOENT counts as success, since the goal
    // is that no entry exists. errno is saved before setChecked and warn can change it.
    if (::unlink(QFile::encodeName(entry).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        startWithSystem_->setChecked(true);
        warn(this, QStringLiteral("开机启动没有取消：") + systemErrorText(error));
    }
}

} // namespace moquan
