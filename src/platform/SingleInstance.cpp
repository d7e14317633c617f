#include "platform/SingleInstance.h"

#include "platform/SystemError.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moquan {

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

} // namespace moquan
