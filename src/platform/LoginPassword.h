#pragma once
// The login password.  It keeps casual hands out of the program; it does not
// encipher the data, which anyone with the files can read.
//
// The settings file holds only a salted one-way hash of the password
// (libsodium's crypto_pwhash_str, Argon2id) of the exact text typed, UTF-8,
// so any text the user can type works and the password cannot be read back
// from the file.
#include <QString>

namespace moquan {

// The password the login dialogue asks for while none is stored.  It is
// never stored itself: "no stored password" is what makes it the expected
// one, and it is printed in the dialogue's prompt anyway.
inline const QString kDefaultPassword = QStringLiteral("ruvel");

// The stored form of a password: the crypto_pwhash_str text as upper-case
// hexadecimal digits (the hash text holds "=", which a settings value cannot
// hold).  A fresh salt every time, so the same password gives a new text.
// The empty text when hashing fails (out of memory).
QString hashPassword(const QString &password);
// True when `typed` is the password whose stored form is `stored`; false for
// an empty or malformed stored form.
bool passwordMatches(const QString &typed, const QString &stored);

// The reversible RC4 scramble under the fixed key "205837146920583714", as
// upper-case hexadecimal text.  No longer used for the login password; the
// help window's registry value "data" is still stored this way.
QString ScramblePassword(const QString &password);
QString UnscramblePassword(const QString &scrambled);

} // namespace moquan
