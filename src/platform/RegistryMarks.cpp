/*
 * Stores three marks (a name, the install folder and a version) in an INI file under the user's
 * config directory, and reads single values of it back. QSettings never writes the live file. The
 * existing file is first copied into a scratch folder beside it. The marks are set in that draft
 * and read back. Only then is the draft copied over the live file through the checked write.
 */
#include "platform/RegistryMarks.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>

namespace moquan {

QString registryFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return base + QStringLiteral("/墨泉进销存/registry.ini");
}

WriteResult writeRegistryMarks(const QString &installDir)
{
    const QString path = registryFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {EACCES, systemErrorText(EACCES)};
    QString dir = QDir::toNativeSeparators(installDir);
    // Trailing separators are dropped but a lone root is kept: "/opt/app//" becomes "/opt/app",
    // and "/" stays "/".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    const QList<std::pair<QString, QString>> marks = {
        {QStringLiteral("Software/Name"), QStringLiteral("墨泉进销存")},
        {QStringLiteral("Software/Install"), dir},
        {QStringLiteral("Software/version"), QStringLiteral("1.4")},
    };
    // QSettings writes its file through QSaveFile, which a full disk can
    // fool; so it writes a scratch copy, which is read back before the
    // checked write puts it in place.
    const WriteResult notWritten{ENOSPC, QStringLiteral("注册信息无法写入")};
    // The scratch folder lies in the same folder as the file, and QTemporaryDir removes it with
    // its draft when this function returns.
    QTemporaryDir scratch(folder + QStringLiteral("/.registry-XXXXXX"));
    if (!scratch.isValid())
        return notWritten;
    const QString draft = scratch.filePath(QStringLiteral("registry.ini"));
    // Copying the existing file first is what keeps its other groups and keys, which QSettings
    // then rewrites along with the marks.
    if (QFileInfo::exists(path))
        if (const WriteResult copied = copyFileChecked(path, draft); !copied)
            return copied;
    {
        // Scoped so that this writer is gone before a separate object reads the draft back.
        QSettings reg(draft, QSettings::IniFormat);
        for (const auto &[key, value] : marks)
            reg.setValue(key, value);
        reg.sync();
        if (reg.status() != QSettings::NoError)
            return notWritten;
    }
    const QSettings check(draft, QSettings::IniFormat);
    for (const auto &[key, value] : marks)
        if (check.value(key).toString() != value)
            return notWritten;
    return copyFileChecked(draft, path);
}

QString readRegistryValue(const QString &name)
{
    QSettings reg(registryFilePath(), QSettings::IniFormat);
    // A missing file or key gives an invalid value, which reads as the empty text.
    return reg.value(QStringLiteral("Software/") + name).toString();
}

} // namespace moquan
