#pragma once
// A small file stored enciphered under a password, so that it cannot be read
// as plain text: libsodium's secretbox (XSalsa20-Poly1305) under a key hashed
// from the password, a fresh nonce on every write, written atomically.
#include "platform/CheckedWrite.h"

#include <QByteArray>
#include <QString>
#include <limits>

namespace moquan {

enum class ProtectedRead { Ok, Missing, Unreadable, Corrupt };

// Reads and deciphers the whole file.  A file larger than `maxBytes` is
// Corrupt without being read; anything but a regular file is Unreadable
// (opening a FIFO would block).
ProtectedRead readProtectedFile(const QString &path, const QString &password, QByteArray *plain,
                                qint64 maxBytes = std::numeric_limits<qint64>::max());
// Enciphers and writes the whole file through the checked write, readable
// and writable by the user only.
WriteResult writeProtectedFile(const QString &path, const QString &password,
                               const QByteArray &plain);

} // namespace moquan
