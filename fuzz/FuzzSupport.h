#pragma once
// What the fuzz targets share: a failed property stops the run like a crash
// (libFuzzer keeps the input), the input read as text, and a scratch folder
// for targets that work on files.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond);       \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace fuzz {

// The bytes as UTF-8 text (invalid sequences become U+FFFD, as in a pasted
// text) when the first byte is even, else as raw UTF-16 units, which reach
// lone surrogates and every code point.
inline QString text(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Copied, not cast: the input need not be aligned for 16-bit units.
    QString s(qsizetype((size - 1) / 2), Qt::Uninitialized);
    if (!s.isEmpty())
        std::memcpy(s.data(), data + 1, size_t(s.size()) * 2);
    return s;
}

// One folder for the whole run: in memory (/dev/shm) where there is one, as
// the targets write and sync a file for every input.
inline const QString &scratch()
{
    static const QString shm = QStringLiteral("/dev/shm");
    static QTemporaryDir dir(QDir(shm).exists() && QFileInfo(shm).isWritable()
                                 ? shm + QStringLiteral("/moquan-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/moquan-fuzz-XXXXXX"));
    static const QString path = dir.path();
    if (!dir.isValid())
        std::abort();
    return path;
}

} // namespace fuzz
