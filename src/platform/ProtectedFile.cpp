/*
 * Reads and writes a file enciphered with libsodium's secretbox. The file holds a five-byte magic
 * header, a random nonce, then the ciphertext with its MAC. The key comes from a password through
 * a keyed generic hash. Writing goes through writeFileChecked with owner-only permissions. Reading
 * reports Missing, Unreadable or Corrupt, and only Ok fills the output.
 */
#include "platform/ProtectedFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sodium.h>

namespace moquan {

namespace {

const QByteArray kMagic("MQSF\x01", 5);

bool sodiumReady()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

QByteArray keyFor(const QString &password)
{
    // The password ships inside the program, so a slow key derivation buys
    // nothing; a keyed hash with a fixed context is enough.
    static const QByteArray context("moquan settings file v1");
    const QByteArray pw = password.toUtf8();
    // The fixed context is the hash's key and the password its input, so one password always gives
    // the same key.
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char *>(key.data()), size_t(key.size()),
                       reinterpret_cast<const unsigned char *>(pw.constData()), size_t(pw.size()),
                       reinterpret_cast<const unsigned char *>(context.constData()),
                       size_t(context.size()));
    return key;
}

} // namespace

ProtectedRead readProtectedFile(const QString &path, const QString &password, QByteArray *plain,
                                qint64 maxBytes)
{
    // Cleared first, so every result but Ok leaves the output empty.
    plain->clear();
    const QFileInfo info(path);
    if (!info.exists())
        return ProtectedRead::Missing;
    if (!info.isFile())
        return ProtectedRead::Unreadable;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ProtectedRead::Unreadable;
    // The size is checked before readAll, so an overlong file is called Corrupt without being read
    // into memory.
    if (f.size() > maxBytes)
        return ProtectedRead::Corrupt;
    const QByteArray data = f.readAll();
    if (!sodiumReady())
        return ProtectedRead::Unreadable;
    const qsizetype header = kMagic.size() + crypto_secretbox_NONCEBYTES;
    // The shortest valid file is magic plus nonce plus MAC, which holds an empty plaintext; a
    // shorter file or a wrong magic is Corrupt.
    if (data.size() < header + qsizetype(crypto_secretbox_MACBYTES) || !data.startsWith(kMagic))
        return ProtectedRead::Corrupt;
    const QByteArray key = keyFor(password);
    const auto *nonce = reinterpret_cast<const unsigned char *>(data.constData() + kMagic.size());
    const auto *cipher = reinterpret_cast<const unsigned char *>(data.constData() + header);
    const qsizetype cipherLen = data.size() - header;
    // Plaintext length is the ciphertext length less the MAC, never negative after the check
    // above.
    QByteArray out(cipherLen - crypto_secretbox_MACBYTES, '\0');
    // A wrong password and an altered file both fail authentication, and both come back as
    // Corrupt.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(out.data()), cipher,
                                   size_t(cipherLen), nonce,
                                   reinterpret_cast<const unsigned char *>(key.constData()))
        != 0)
        return ProtectedRead::Corrupt;
    *plain = out;
    return ProtectedRead::Ok;
}

WriteResult writeProtectedFile(const QString &path, const QString &password,
                               const QByteArray &plain)
{
    if (!sodiumReady())
        return {ENOSYS, QStringLiteral("加密库无法使用")};
    const QByteArray key = keyFor(password);
    QByteArray data = kMagic;
    QByteArray nonce(crypto_secretbox_NONCEBYTES, '\0');
    // A fresh nonce on every write, so the same content gives different bytes each time.
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    data += nonce;
    QByteArray cipher(plain.size() + crypto_secretbox_MACBYTES, '\0');
    crypto_secretbox_easy(reinterpret_cast<unsigned char *>(cipher.data()),
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          size_t(plain.size()),
                          reinterpret_cast<const unsigned char *>(nonce.constData()),
                          reinterpret_cast<const unsigned char *>(key.constData()));
    data += cipher;
    // Mode 0600 makes the file the owner's alone, whatever mode the old file had.
    return writeFileChecked(path, data, 0600);
}

} // namespace moquan
