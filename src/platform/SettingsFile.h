#pragma once
// The program's options: INI lines (GBK, CRLF) in "rivi.kemotari" of the data
// directory, stored enciphered under the password "9157".  Every read and
// write opens the file anew; nothing is cached.
#include "platform/CheckedWrite.h"

#include <QString>

namespace moquan {

// The one section every setting lives in; the keys and their typed
// accessors are in Settings.h.
inline const QString kSettingsSection = QStringLiteral("软件设置");

// The program writes a few hundred bytes; a settings file larger than this is
// damage (or not ours) and is never read into memory.
inline constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

enum class SettingsFileState {
    Ok,         // deciphers under the program's password
    Missing,
    Unreadable, // cannot be opened, or is not a regular file
    Damaged,    // does not decipher: flipped or cut bytes, zero bytes, foreign, too large
    Directory,
};

class SettingsFile {
public:
    // The file of the data directory.
    static QString path();
    // The value of a key; the empty text when the file is missing or unreadable,
    // `fallback` when the section or key is not found.
    static QString read(const QString &section, const QString &key, const QString &fallback = {});
    // Writes a key (replacing its line in place, or appending it at the end of its
    // section).  Empty or blank section, key or value write nothing: a
    // failure.  A damaged file is kept aside (keepAside) and the key starts a
    // new file; a read-only file is left as it is and refused.  A failure
    // carries its reason in Chinese.
    static WriteResult write(const QString &section, const QString &key, const QString &value);

    // The same operations on another file (tests and tools).
    static QString readFrom(const QString &file, const QString &section, const QString &key,
                            const QString &fallback = {});
    static WriteResult writeTo(const QString &file, const QString &section, const QString &key,
                               const QString &value);
    // The deciphered lines of a file, for inspection.
    static QStringList lines(const QString &file);

    // What lies at `file`.
    static SettingsFileState state(const QString &file);
    // Moves a damaged file aside under the first free name of file + ".bad1",
    // ".bad2", ...; an earlier kept copy is never replaced.  The new path, or
    // the empty text when it could not be moved.
    static QString keepAside(const QString &file);
};

} // namespace moquan
