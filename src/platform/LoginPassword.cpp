/*
 * Hashes and checks the login password with libsodium's Argon2id string, stored as upper-case hex.
 * It also keeps an RC4 scramble and its inverse: text goes to GBK bytes, is XORed with a keystream
 * from a fixed key and is written as hex, and the same steps run backwards. The interactive limits
 * set the hash cost, and libsodium is initialised once on first use.
 */
#include "platform/LoginPassword.h"

#include "platform/Gbk.h"

#include <sodium.h>

#include <array>

namespace moquan {

namespace {

// libsodium's interactive limits: 2 passes over 64 MiB, about a tenth of a
// second, paid once per start and once per login dialogue.
constexpr unsigned long long kHashPasses = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kHashMemory = crypto_pwhash_MEMLIMIT_INTERACTIVE;

bool sodiumReady()
{
    // sodium_init runs once; every later call reuses its result.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return QString();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          kHashPasses, kHashMemory)
        != 0)
        return QString();
    // crypto_pwhash_str leaves a NUL-terminated string in out, so QByteArray(out) stops at the
    // NUL; each byte then becomes two hex digits.
    return QString::fromLatin1(QByteArray(out).toHex().toUpper());
}

bool passwordMatches(const QString &typed, const QString &stored)
{
    if (stored.isEmpty() || !sodiumReady())
        return false;
    // A stored value that gives no bytes is refused just below.
    const QByteArray hashText = QByteArray::fromHex(stored.toLatin1());
    // The verifier reads up to the first NUL inside a fixed-size buffer.
    if (hashText.isEmpty() || hashText.size() >= qsizetype(crypto_pwhash_STRBYTES)
        || hashText.contains('\0'))
        return false;
    // The zeroed buffer makes the copied text, shorter than the buffer by the check above, end in
    // a NUL.
    char str[crypto_pwhash_STRBYTES] = {};
    std::copy(hashText.cbegin(), hashText.cend(), str);
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(str, utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

static QByteArray rc4(const QByteArray &input)
{
    static const QByteArray key("205837146920583714");
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = static_cast<unsigned char>(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key schedule cycles through the key bytes, so any key length fills all 256 steps.
        j = (j + s[size_t(i)] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    QByteArray out(input.size(), '\0');
    int a = 0, b = 0;
    for (qsizetype n = 0; n < input.size(); ++n) {
        a = (a + 1) & 0xFF;
        b = (b + s[size_t(a)]) & 0xFF;
        std::swap(s[size_t(a)], s[size_t(b)]);
        const unsigned char k = s[size_t((s[size_t(a)] + s[size_t(b)]) & 0xFF)];
        // Output is input XOR keystream, so the same function both scrambles and unscrambles.
        out[n] = char(static_cast<unsigned char>(input[n]) ^ k);
    }
    return out;
}

QString ScramblePassword(const QString &password)
{
    // An empty password gives empty text rather than an empty scramble.
    if (password.isEmpty())
        return QString();
    return QString::fromLatin1(rc4(toGbk(password)).toHex().toUpper());
}

QString UnscramblePassword(const QString &scrambled)
{
    if (scrambled.isEmpty())
        return QString();
    QByteArray bytes;
    // An odd trailing digit is dropped: "A1F" is read as "A1".
    const QString text = scrambled.left(scrambled.size() / 2 * 2);
    for (qsizetype i = 0; i + 1 < text.size(); i += 2) {
        bool ok = false;
        const int v = text.mid(i, 2).toInt(&ok, 16);
        // A pair that is not hexadecimal becomes a zero byte, so the byte count still matches the
        // pairs.
        bytes.append(char(ok ? v : 0));
    }
    return fromGbk(rc4(bytes));
}

} // namespace moquan
