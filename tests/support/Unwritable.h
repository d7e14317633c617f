#pragma once
// A file or folder made read-only for a test, also where the test runs as root.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moquan::testing {

// Makes a file or folder unwritable for this process while it lives: by its
// mode, and where that is not enough (tests running as root) by the immutable
// attribute.  ok() is false where neither works (a file system without the
// attribute); the test then cannot show a read-only file and skips.
class Unwritable {
public:
    explicit Unwritable(const QString &path) : path_(QFile::encodeName(path))
    {
        folder_ = QFileInfo(path).isDir();
        ::chmod(path_.constData(), folder_ ? 0555 : 0444);
        if (writable())
            immutable_ = setImmutable(true);
    }
    ~Unwritable()
    {
        if (immutable_)
            setImmutable(false);
        ::chmod(path_.constData(), folder_ ? 0755 : 0644);
    }
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;
    bool ok() const { return !writable(); }

private:
    bool writable() const { return ::access(path_.constData(), W_OK) == 0; }
    bool setImmutable(bool on) const
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    QByteArray path_;
    bool folder_ = false;
    bool immutable_ = false;
};

} // namespace moquan::testing
