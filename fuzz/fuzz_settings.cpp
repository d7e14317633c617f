// The settings file reader.  An even first byte: the rest is the file as it
// lies on disk (deciphered, or refused as damaged).  An odd first byte: the
// rest is the deciphered text, enciphered as the program does, so the line
// reader and the key writer see any content.
#include "FuzzSupport.h"

#include "platform/ProtectedFile.h"
#include "platform/SettingsFile.h"

#include <QFile>

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString file = fuzz::scratch() + QStringLiteral("/rivi.kemotari");
    QFile::remove(file);
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const bool plain = data[0] & 1;
    if (plain) {
        FUZZ_CHECK(writeProtectedFile(file, QStringLiteral("9157"), rest));
    } else {
        QFile f(file);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly) && f.write(rest) == rest.size());
    }

    const SettingsFileState state = SettingsFile::state(file);
    if (plain)
        FUZZ_CHECK(state == SettingsFileState::Ok);
    (void)SettingsFile::lines(file);
    (void)SettingsFile::readFrom(file, kSettingsSection, QStringLiteral("自动备份"));
    QByteArray read;
    (void)readProtectedFile(file, QStringLiteral("9157"), &read, kMaxSettingsBytes);

    // A key written is read back, whatever the file held before.
    if (state == SettingsFileState::Ok) {
        const QString key =
            data[0] & 2 ? QStringLiteral("自动备份") : QStringLiteral("设置软件密码");
        FUZZ_CHECK(SettingsFile::writeTo(file, kSettingsSection, key, QStringLiteral("1")));
        FUZZ_CHECK(SettingsFile::readFrom(file, kSettingsSection, key) == QStringLiteral("1"));
    }
    return 0;
}
