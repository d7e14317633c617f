/*
 * Reads and writes single keys of INI text kept in a password-enciphered file. Each call deciphers
 * the whole file through readPlain and splits it into GBK lines. The section is found by a
 * Latin-case-blind match of its header line, and only the lines up to the next header are used. A
 * write edits the line list and writes the whole file back enciphered. state and keepAside
 * classify the file and move a damaged one aside; writeTo also uses keepAside when the file does
 * not decipher.
 */
#include "platform/SettingsFile.h"

#include "platform/DataDirectory.h"
#include "platform/Gbk.h"
#include "platform/ProtectedFile.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>

namespace moquan {

namespace {

const QString kPassword = QStringLiteral("9157");

// Upper-cases Latin letters only, as the section lookup does.
QString latinUpper(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

bool isSectionLine(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QStringList splitLines(const QByteArray &plain)
{
    // An empty text gives no lines, not one empty line.
    if (plain.isEmpty())
        return {};
    QStringList lines = fromGbk(plain).split(QStringLiteral("\r\n"));
    // joinLines ends every line with CRLF, so splitting leaves one empty piece at the end: "a",
    // "b", "" becomes "a", "b".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray joinLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines) {
        out += toGbk(l);
        out += "\r\n";
    }
    return out;
}

int findSection(const QStringList &lines, const QString &section)
{
    // Compares whole lines, untrimmed, against the bracketed section name.
    const QString wanted = latinUpper(QLatin1Char('[') + section + QLatin1Char(']'));
    for (int i = 0; i < lines.size(); ++i)
        if (latinUpper(lines[i]) == wanted)
            return i;
    return -1;
}

bool blank(const QString &s) { return s.trimmed().isEmpty(); }

ProtectedRead readPlain(const QString &file, QByteArray *plain)
{
    // The size cap turns an oversized file into Corrupt, which state reports as Damaged, without
    // reading it.
    return readProtectedFile(file, kPassword, plain, kMaxSettingsBytes);
}

} // namespace

QString SettingsFile::path() { return dataFile(QStringLiteral("rivi.kemotari")); }

QString SettingsFile::read(const QString &section, const QString &key, const QString &fallback)
{
    return readFrom(path(), section, key, fallback);
}

WriteResult SettingsFile::write(const QString &section, const QString &key, const QString &value)
{
    return writeTo(path(), section, key, value);
}

QStringList SettingsFile::lines(const QString &file)
{
    QByteArray plain;
    if (readPlain(file, &plain) != ProtectedRead::Ok)
        return {};
    return splitLines(plain);
}

SettingsFileState SettingsFile::state(const QString &file)
{
    // Tested first because the protected read reports a directory as Unreadable, which would hide
    // it among the other unreadable cases.
    if (QFileInfo(file).isDir())
        return SettingsFileState::Directory;
    QByteArray plain;
    switch (readPlain(file, &plain)) {
    case ProtectedRead::Ok:
        return SettingsFileState::Ok;
    case ProtectedRead::Missing:
        return SettingsFileState::Missing;
    case ProtectedRead::Unreadable:
        return SettingsFileState::Unreadable;
    case ProtectedRead::Corrupt:
        break;
    }
    return SettingsFileState::Damaged;
}

QString SettingsFile::keepAside(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return QString();
    // At most 9999 names are tried. A name already present is skipped, even a dangling symlink
    // that exists() does not see.
    for (int n = 1; n < 10000; ++n) {
        const QString aside = file + QStringLiteral(".bad") + QString::number(n);
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        // QFile::rename never replaces an existing file, so two starts racing
        // for the same number cannot lose a copy: the loser tries the next.
        if (QFile::rename(file, aside))
            return aside;
        // A failed rename whose target is still free was not lost to another start, so no further
        // numbers are tried.
        if (!QFileInfo::exists(aside))
            return QString();
    }
    return QString();
}

QString SettingsFile::readFrom(const QString &file, const QString &section, const QString &key,
                               const QString &fallback)
{
    QByteArray plain;
    if (readPlain(file, &plain) != ProtectedRead::Ok)
        return QString();
    const QStringList all = splitLines(plain);
    const int start = findSection(all, section);
    if (start < 0)
        return fallback;
    // Only the lines up to the next section header are searched, and lines without "=" are
    // skipped.
    for (int i = start + 1; i < all.size(); ++i) {
        const QString &line = all[i];
        if (isSectionLine(line))
            return fallback;
        if (!line.contains(QLatin1Char('=')))
            continue;
        const QStringList parts = line.split(QLatin1Char('='));
        // The line needs exactly one "=". The key is compared after trimming the file's side, and
        // the value is returned untrimmed: "自动备份=1" gives "1".
        if (parts.size() == 2 && parts[0].trimmed() == key)
            return parts[1];
    }
    return fallback;
}

WriteResult SettingsFile::writeTo(const QString &file, const QString &section, const QString &key,
                                  const QString &value)
{
    if (blank(section) || blank(key) || blank(value))
        return {EINVAL, QStringLiteral("设置项的名称和值不能为空")};
    // Checked before anything else: even a damaged file is not moved aside
    // while the user has made it read-only.
    if (isReadOnlyFile(file))
        return {EACCES, QStringLiteral("设置文件是只读的")};
    QByteArray plain;
    const ProtectedRead state = readPlain(file, &plain);
    if (state == ProtectedRead::Unreadable) {
        // The protected read has no separate result for a directory, so it is told apart here to
        // give EISDIR.
        if (QFileInfo(file).isDir())
            return {EISDIR, QStringLiteral("设置文件无法写入（%1）").arg(systemErrorText(EISDIR))};
        return {EACCES, QStringLiteral("设置文件无法读取")};
    }
    if (state == ProtectedRead::Corrupt) {
        // A damaged file is kept aside, never overwritten silently.
        if (keepAside(file).isEmpty())
            return {EACCES, QStringLiteral("损坏的设置文件无法移到一旁")};
        plain.clear();
    }
    QStringList all = splitLines(plain);
    const QString newLine = key + QLatin1Char('=') + value;
    const int start = findSection(all, section);
    // When the section does not exist yet, its header and the key are appended at the end of the
    // file.
    if (start < 0) {
        all << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
    } else {
        int i = start + 1;
        bool done = false;
        for (; i < all.size(); ++i) {
            const QString line = all[i];
            if (isSectionLine(line)) {
                // Reaching the next header means the key is absent, so the key goes just before
                // that header, at the end of its own section. With "[软件设置]", "自动备份=1", "[其他]", a
                // new key lands between the second and third lines.
                all.insert(i, newLine);
                done = true;
                break;
            }
            if (!line.contains(QLatin1Char('=')))
                continue;
            const QStringList parts = line.split(QLatin1Char('='));
            if (parts.size() >= 2 && parts[0].trimmed() == key) {
                // The key text keeps its original spacing, so " 自动备份 =0" becomes " 自动备份 =1".
                all[i] = parts[0] + QLatin1Char('=') + value;
                done = true;
                break;
            }
        }
        if (!done)
            all << newLine;
    }
    WriteResult written = writeProtectedFile(file, kPassword, joinLines(all));
    // A failure keeps its error code, and the reason from the protected write is wrapped in the
    // settings sentence.
    if (!written)
        written.reason = QStringLiteral("设置文件无法写入（%1）").arg(written.reason);
    return written;
}

} // namespace moquan
