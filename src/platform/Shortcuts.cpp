#include "platform/Shortcuts.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace moquan {

QString desktopDirectory()
{
    QProcess p;
    p.start(QStringLiteral("xdg-user-dir"), {QStringLiteral("DESKTOP")});
    if (p.waitForFinished(2000) && p.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (!dir.isEmpty())
            return dir;
    }
    return QDir::homePath() + QStringLiteral("/Desktop");
}

QString autostartDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart");
}

QString shortcutFileName() { return QStringLiteral("墨泉进销存.desktop"); }

WriteResult writeShortcut(const QString &folder, const QString &executable,
                          const QString &workingDir)
{
    if (!QDir().mkpath(folder)) {
        const int error = QFileInfo(folder).exists() ? ENOTDIR : EACCES;
        return {error, systemErrorText(error)};
    }
    // A path may hold blanks, quotes, "$", "%" or even a line break; each
    // must reach the launcher as one argument and never end the line.
    const auto value = [](QString s) {
        return s.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"))
            .replace(QLatin1Char('\t'), QLatin1String("\\t")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    };
    const auto argument = [](QString s) {
        for (const QChar c : {QLatin1Char('\\'), QLatin1Char('"'), QLatin1Char('`'), QLatin1Char('$')})
            s.replace(c, QLatin1Char('\\') + c);
        return QLatin1Char('"') + s.replace(QLatin1Char('%'), QLatin1String("%%")) + QLatin1Char('"');
    };
    // The entry starts the very program that writes it: the installed one
    // when run installed, the build tree's otherwise.  Its icon lies under
    // share/icons of the install prefix, or beside the executable in a build
    // tree.  The data directory goes along, because a book kept elsewhere
    // than the default must open again from the desktop.
    const QDir exeDir = QFileInfo(executable).absoluteDir();
    const QString data = QDir(workingDir).absolutePath();
    QString icon = QDir::cleanPath(exeDir.filePath(
        QStringLiteral("../share/icons/hicolor/scalable/apps/net.moquan.Moquan.svg")));
    if (!QFile::exists(icon))
        icon = exeDir.filePath(QStringLiteral("net.moquan.Moquan.svg"));
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=墨泉进销存\n"
                                  "Name[en]=Moquan Stock Book\n")
                   + QStringLiteral("Exec=") + value(argument(executable) + QStringLiteral(" --data-dir ")
                                                     + argument(data))
                   + QStringLiteral("\nPath=") + value(data) + QLatin1Char('\n');
    if (QFile::exists(icon))
        text += QStringLiteral("Icon=") + value(icon) + QLatin1Char('\n');
    text += QStringLiteral("Terminal=false\nStartupWMClass=moquan\n");
    // Executable for the owner: desktops start only trusted entries.
    return writeFileChecked(folder + QLatin1Char('/') + shortcutFileName(), text.toUtf8(), 0744);
}

} // namespace moquan
