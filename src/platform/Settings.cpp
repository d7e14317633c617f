/*
 * Turns the single section of the settings file into typed options: flags stored as "1"/"0", the
 * login password value, and shared-book texts in a percent-encoded form. Every getter reads
 * through SettingsFile, which deciphers the file anew on each call. Every setter goes through
 * writeKey, which first moves a damaged file aside and writes the first-run defaults again, so one
 * write cannot wipe the other options. prepareFile gives the file the same care once at start.
 */
#include "platform/Settings.h"

#include "platform/SettingsFile.h"

#include <cerrno>

namespace moquan::settings {

namespace {

const QString kOn = QStringLiteral("1");
const QString kOff = QStringLiteral("0");

bool readable() { return SettingsFile::state(SettingsFile::path()) == SettingsFileState::Ok; }

// While the file is not Ok, the option reads as its first-run value: autoBackup and autoUpgrade
// true, the others false. Otherwise only the exact text "1" reads as on. The file is deciphered
// twice per call: once to check it, once to read it.
bool flag(const QString &name, bool firstRun)
{
    if (!readable())
        return firstRun;
    return SettingsFile::read(kSettingsSection, name) == kOn;
}

WriteResult writeKey(const QString &name, const QString &value)
{
    const QString file = SettingsFile::path();
    // Written straight into a damaged file, this one key would become the
    // whole file and every other option would read as off for good.  A
    // read-only file is refused by the write below before anything moves.
    if (!isReadOnlyFile(file) && SettingsFile::state(file) == SettingsFileState::Damaged) {
        if (SettingsFile::keepAside(file).isEmpty())
            return {EACCES, QStringLiteral("损坏的设置文件无法移到一旁")};
        // Its result is not checked, and the key is written either way. A default line for this
        // same key is then replaced in place, so setAutoUpgrade(false) leaves 自动备份=1, 自动升级=0,
        // 自动创建快捷方式=0.
        writeFirstRunDefaults();
    }
    return SettingsFile::write(kSettingsSection, name, value);
}

WriteResult setFlag(const QString &name, bool on) { return writeKey(name, on ? kOn : kOff); }

} // namespace

bool autoBackup() { return flag(key::autoBackup, true); }
WriteResult setAutoBackup(bool on) { return setFlag(key::autoBackup, on); }
bool autoUpgrade() { return flag(key::autoUpgrade, true); }
WriteResult setAutoUpgrade(bool on) { return setFlag(key::autoUpgrade, on); }
bool autoShortcut() { return flag(key::autoShortcut, false); }
WriteResult setAutoShortcut(bool on) { return setFlag(key::autoShortcut, on); }
bool askPassword() { return flag(key::askPassword, false); }
WriteResult setAskPassword(bool on) { return setFlag(key::askPassword, on); }

// Read without the readable() check, so a missing or damaged file reads as no password at all.
QString passwordHash() { return SettingsFile::read(kSettingsSection, key::passwordHash); }
WriteResult setPasswordHash(const QString &stored) { return writeKey(key::passwordHash, stored); }

namespace {

// A text setting in its stored form: "t" and the percent-encoded UTF-8, so
// the stored value is never empty and holds no "=" or blank.
QString encodedText(const QString &text)
{
    // For example, "a b=c" becomes "ta%20b%3Dc", and "" becomes "t", which writeTo accepts where
    // it refuses an empty value.
    return QStringLiteral("t") + QString::fromLatin1(text.toUtf8().toPercentEncoding());
}

QString decodedText(const QString &stored)
{
    // A missing key reads as the empty text and so decodes to the empty text, as does any value
    // without the mark.
    if (!stored.startsWith(QLatin1Char('t')))
        return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(stored.mid(1).toLatin1()));
}

QString readKey(const QString &name) { return SettingsFile::read(kSettingsSection, name); }

} // namespace

SharedBookSettings sharedBook()
{
    SharedBookSettings b;
    b.use = flag(key::useSharedBook, false);
    b.server = decodedText(readKey(key::sharedServer));
    bool ok = false;
    const int port = readKey(key::sharedPort).toInt(&ok);
    // A port out of range or not a number falls back, so "70000" and "abc" both give 5432.
    b.port = ok && port > 0 && port <= 65535 ? port : 5432;
    b.database = decodedText(readKey(key::sharedDatabase));
    b.user = decodedText(readKey(key::sharedUser));
    b.password = decodedText(readKey(key::sharedPassword));
    b.requireTls = readKey(key::sharedTls) == kOn;
    b.verifyServer = readKey(key::sharedVerify) == kOn;
    b.caFile = decodedText(readKey(key::sharedCaFile));
    return b;
}

WriteResult setSharedBook(const SharedBookSettings &book)
{
    WriteResult outcome;
    // Keeps only the first failure: outcome is replaced only while it still converts to true.
    // Every later key is still tried.
    const auto keep = [&outcome](const WriteResult &r) {
        if (!r && outcome)
            outcome = r;
    };
    keep(writeKey(key::sharedServer, encodedText(book.server)));
    keep(writeKey(key::sharedPort, QString::number(book.port)));
    keep(writeKey(key::sharedDatabase, encodedText(book.database)));
    keep(writeKey(key::sharedUser, encodedText(book.user)));
    keep(writeKey(key::sharedPassword, encodedText(book.password)));
    keep(setFlag(key::sharedTls, book.requireTls || book.verifyServer));
    keep(setFlag(key::sharedVerify, book.verifyServer));
    keep(writeKey(key::sharedCaFile, encodedText(book.caFile)));
    // Each key is a separate read and rewrite of the whole file, and the use flag goes last, after
    // the connection keys.
    keep(setFlag(key::useSharedBook, book.use));
    return outcome;
}

WriteResult setUseSharedBook(bool on) { return setFlag(key::useSharedBook, on); }

// Calls SettingsFile::write directly rather than writeKey, which itself calls this function on a
// damaged file.
WriteResult writeFirstRunDefaults()
{
    // Written one by one so the lines stand in this order; each is tried
    // even when an earlier one failed.
    const WriteResult backup = SettingsFile::write(kSettingsSection, key::autoBackup, kOn);
    const WriteResult upgrade = SettingsFile::write(kSettingsSection, key::autoUpgrade, kOn);
    const WriteResult shortcut = SettingsFile::write(kSettingsSection, key::autoShortcut, kOff);
    return !backup ? backup : !upgrade ? upgrade : shortcut;
}

FileCheck prepareFile()
{
    const QString file = SettingsFile::path();
    FileCheck check;
    check.found = SettingsFile::state(file);
    switch (check.found) {
    case SettingsFileState::Missing:
        check.defaultsWritten = writeFirstRunDefaults().ok();
        break;
    case SettingsFileState::Damaged:
        check.keptAs = SettingsFile::keepAside(file);
        // When the damaged file could not be moved, it is left as it is: keptAs stays empty and no
        // defaults are written over it.
        if (!check.keptAs.isEmpty())
            check.defaultsWritten = writeFirstRunDefaults().ok();
        break;
    case SettingsFileState::Ok:
    case SettingsFileState::Unreadable:
    case SettingsFileState::Directory:
        break;
    }
    return check;
}

} // namespace moquan::settings
