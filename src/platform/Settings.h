#pragma once
// The program's options, one typed accessor per key of the settings file's
// section "软件设置".  Callers never spell a key: the names below are the
// only place the file's key texts appear.
#include "platform/SettingsFile.h"

#include <QString>

namespace moquan::settings {

// The key texts as the settings file spells them.
namespace key {
inline const QString autoBackup = QStringLiteral("自动备份");
inline const QString autoUpgrade = QStringLiteral("自动升级");
inline const QString autoShortcut = QStringLiteral("自动创建快捷方式");
inline const QString askPassword = QStringLiteral("设置软件密码");
inline const QString passwordHash = QStringLiteral("请设置密码");
inline const QString useSharedBook = QStringLiteral("使用共享账本");
inline const QString sharedServer = QStringLiteral("共享账本服务器");
inline const QString sharedPort = QStringLiteral("共享账本端口");
inline const QString sharedDatabase = QStringLiteral("共享账本数据库");
inline const QString sharedUser = QStringLiteral("共享账本用户名");
inline const QString sharedPassword = QStringLiteral("共享账本密码");
inline const QString sharedTls = QStringLiteral("共享账本加密连接");
inline const QString sharedVerify = QStringLiteral("共享账本验证证书");
inline const QString sharedCaFile = QStringLiteral("共享账本证书文件");
} // namespace key

// On/off options are stored as "1" or "0"; any other text reads as off.
// While the file cannot be read as ours (missing, damaged, unreadable, a
// directory) every option reads as on the first run, so a lost file never
// silently turns the backup at close off.  The setters fail, with the reason
// in Chinese, when the file could not be written (a full disk, a read-only
// file); a damaged file is first replaced as at start.

// Back the database up when the program ends.
bool autoBackup();
WriteResult setAutoBackup(bool on);
// Look for a newer version online.
bool autoUpgrade();
WriteResult setAutoUpgrade(bool on);
// Re-create the desktop shortcut at every start.
bool autoShortcut();
WriteResult setAutoShortcut(bool on);
// Ask for the login password at start (only when one is stored, too).
bool askPassword();
WriteResult setAskPassword(bool on);
// The stored form of the login password (see LoginPassword.h); empty when
// none was ever set.  An empty value is refused, so a password once stored
// can be switched off but never removed.
QString passwordHash();
WriteResult setPasswordHash(const QString &stored);

// Where the book a shop's desks share is, and whether this desk uses it
// instead of its own file.  The texts are kept in an encoding of their own
// (a mark and percent-encoded UTF-8), so that an empty server (the socket of
// a server on this machine), an empty password and a "=" in a password are
// stored and read back as they were; like every setting they lie only in the
// enciphered file.
struct SharedBookSettings {
    bool use = false;
    QString server;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    bool requireTls = false; // "必须加密"; otherwise encrypted where the server offers it
    // "验证服务器证书": the server's certificate must be signed by the CA in
    // caFile for its name.  Written with requireTls on, so that a program
    // that knows only 必须加密 still never connects unencrypted; a file
    // without these keys reads as before.
    bool verifyServer = false;
    QString caFile;
    bool operator==(const SharedBookSettings &) const = default;
};
// The stored settings; a port that is not a number reads as 5432.
SharedBookSettings sharedBook();
// Writes all of them; the first failure when any could not be written.
WriteResult setSharedBook(const SharedBookSettings &book);
// Writes only whether the shared book is used.
WriteResult setUseSharedBook(bool on);

// The first run's settings, in this order: 自动备份 on, 自动升级 on,
// 自动创建快捷方式 off.  The first failure when any of them could not be
// written.
WriteResult writeFirstRunDefaults();

// What start-up found in the settings file and did about it.
struct FileCheck {
    SettingsFileState found = SettingsFileState::Ok;
    QString keptAs;              // where a damaged file was moved; empty when not moved
    bool defaultsWritten = false;
};
// Start-up's care of the file: a missing file gets the first-run settings; a
// damaged one is kept aside (SettingsFile::keepAside) and replaced by them.
// Nothing else is touched.
FileCheck prepareFile();

} // namespace moquan::settings
