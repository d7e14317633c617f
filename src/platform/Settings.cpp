#include "platform/Settings.h"

#include "platform/SettingsFile.h"

namespace moquan::settings {

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

bool flag(const QString &name) { return SettingsFile::read(kSettingsSection, name) == kOn; }

bool setFlag(const QString &name, bool on)
{
    return SettingsFile::write(kSettingsSection, name, on ? kOn : kOff);
}

} // namespace

bool autoBackup() { return flag(key::autoBackup); }
bool setAutoBackup(bool on) { return setFlag(key::autoBackup, on); }
bool autoUpgrade() { return flag(key::autoUpgrade); }
bool setAutoUpgrade(bool on) { return setFlag(key::autoUpgrade, on); }
bool autoShortcut() { return flag(key::autoShortcut); }
bool setAutoShortcut(bool on) { return setFlag(key::autoShortcut, on); }
bool askPassword() { return flag(key::askPassword); }
bool setAskPassword(bool on) { return setFlag(key::askPassword, on); }

QString passwordHash() { return SettingsFile::read(kSettingsSection, key::passwordHash); }
bool setPasswordHash(const QString &stored)
{
    return SettingsFile::write(kSettingsSection, key::passwordHash, stored);
}

bool writeFirstRunDefaults()
{
    // Each write is tried even when an earlier one failed.
    const bool backup = setAutoBackup(true);
    const bool upgrade = setAutoUpgrade(true);
    const bool shortcut = setAutoShortcut(false);
    return backup && upgrade && shortcut;
}

} // namespace moquan::settings
