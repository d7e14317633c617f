#include "platform/SystemMarks.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    QTemporaryDir scratch(folder + QStringLiteral("/.registry-XXXXXX"));
    if (!scratch.isValid())
        return notWritten;
    const QString draft = scratch.filePath(QStringLiteral("registry.ini"));
    if (QFileInfo::exists(path))
        if (const WriteResult copied = copyFileChecked(path, draft); !copied)
            return copied;
    {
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
    return reg.value(QStringLiteral("Software/") + name).toString();
}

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

SingleInstance::SingleInstance(const QString &dataDir)
    : path_(dataDir + QStringLiteral("/moquan.lock"))
{
    const QByteArray name = QFile::encodeName(path_);
    // A few rounds at most: each one lost means a holder removed the file
    // between our open and our lock, and the next open makes a new one.
    for (int round = 0; round < 10; ++round) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error_ = systemErrorText(errno);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK) {
                state_ = State::AlreadyRunning;
                return;
            }
            error_ = systemErrorText(err);
            return;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0
            && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            // The pid is for people looking at the file; the lock is the flock,
            // so a write that fails (full disk) changes nothing.
            const QByteArray text = QByteArray::number(::getpid()) + "\nmoquan\n";
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
                Q_UNUSED(written);
            }
            fd_ = fd;
            state_ = State::First;
            return;
        }
        ::close(fd);
    }
    error_ = systemErrorText(EAGAIN);
}

SingleInstance::~SingleInstance()
{
    if (fd_ < 0)
        return;
    // Removed while still locked, so a start waiting on this file finds it
    // gone after our close and makes a new one.
    ::unlink(QFile::encodeName(path_).constData());
    ::close(fd_);
}

void trimWorkingSet() { malloc_trim(0); }

void keepFreedMemoryForReuse()
{
    // Blocks below this size come from the heap, where a freed one is reused;
    // glibc otherwise maps each block above 32 MB afresh and unmaps it when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    // And the heap's top is not given back at every free; see trimWorkingSet.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
}

} // namespace moquan
