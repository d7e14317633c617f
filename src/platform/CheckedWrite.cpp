#include "platform/CheckedWrite.h"

#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moquan {

namespace {

std::function<int(WriteStep)> &faultHook()
{
    static std::function<int(WriteStep)> hook;
    return hook;
}

int injected(WriteStep step)
{
    const auto &hook = faultHook();
    return hook ? hook(step) : 0;
}

bool syncFolder(const QByteArray &folder, int *error)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    int rc = ::fsync(fd);
    *error = rc == 0 ? 0 : errno;
    ::close(fd);
    if (const int fault = injected(WriteStep::SyncFolder)) {
        *error = fault;
        rc = -1;
    }
    // Some file systems cannot sync a folder at all; the rename is then as
    // safe as they make it.
    return rc == 0 || *error == EINVAL;
}

// The file a write lands in: the target of a symbolic link, so that the link
// stays a link.
QString resolvedTarget(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        const QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return path;
}

class DeviceOver : public QIODevice {
public:
    explicit DeviceOver(CheckedWrite &owner) : owner_(owner) {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (owner_.write(data, size))
            return size;
        setErrorString(owner_.result().reason);
        return -1;
    }

private:
    CheckedWrite &owner_;
};

} // namespace

bool isReadOnlyFile(const QString &path)
{
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The mode says what the user meant even where the system would let this
    // process write anyway (root).
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
        || ::access(name.constData(), W_OK) != 0;
}

struct CheckedWrite::Private {
    QString path;
    QByteArray target; // encoded, links resolved
    QByteArray temp;
    QByteArray folder;
    int mode = -1;
    int fd = -1;
    qint64 written = 0;
    bool byName = false; // written by another writer through pathForWriter()
    bool committed = false;
    WriteResult result;
    std::unique_ptr<DeviceOver> device;

    bool fail(int error, const QString &reason = QString())
    {
        if (result.ok()) {
            result.error = error ? error : EIO;
            result.reason = reason.isEmpty() ? systemErrorText(result.error) : reason;
        }
        drop();
        return false;
    }
    void drop()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        if (!temp.isEmpty()) {
            ::unlink(temp.constData());
            temp.clear();
        }
        // The device stays open: a failure may come from inside its own
        // write, and every later write through it fails by itself.
    }
};

CheckedWrite::CheckedWrite(const QString &path, int mode) : d(std::make_unique<Private>())
{
    d->path = path;
    d->mode = mode;
}

CheckedWrite::~CheckedWrite()
{
    if (!d->committed)
        d->drop();
}

void CheckedWrite::setFaultForTesting(std::function<int(WriteStep)> fault)
{
    faultHook() = std::move(fault);
}

const WriteResult &CheckedWrite::result() const { return d->result; }
QString CheckedWrite::path() const { return d->path; }

bool CheckedWrite::open()
{
    if (d->fd >= 0 || !d->result.ok() || d->committed)
        return d->fd >= 0;
    if (d->path.isEmpty())
        return d->fail(ENOENT);
    const QString target = resolvedTarget(d->path);
    d->target = QFile::encodeName(target);
    d->folder = QFile::encodeName(QFileInfo(target).absolutePath());

    struct stat st {};
    const bool exists = ::stat(d->target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return d->fail(EISDIR);
    // Renaming over a read-only file would replace it all the same; it is
    // refused as writing into it would be.
    if (exists && isReadOnlyFile(target))
        return d->fail(EACCES, QStringLiteral("文件是只读的"));

    if (const int fault = injected(WriteStep::Open))
        return d->fail(fault);
    // A hidden name of its own beside the target: the same file system, so
    // the rename is one step.  (removeCheckedWriteLeftovers knows its form.)
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = QFile::encodeName(
            QFileInfo(target).absolutePath() + QStringLiteral("/.") + QFileInfo(target).fileName()
            + QStringLiteral(".%1.part")
                  .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return d->fail(errno);
        d->fd = fd;
        d->temp = candidate;
        break;
    }
    if (d->fd < 0)
        return d->fail(EEXIST);
    // The new file takes the caller's permissions, or keeps the old one's.
    const int mode = d->mode >= 0 ? d->mode : exists ? int(st.st_mode & 07777) : -1;
    if (mode >= 0 && ::fchmod(d->fd, mode_t(mode)) != 0)
        return d->fail(errno);
    d->written = 0;
    return true;
}

bool CheckedWrite::write(const char *data, qint64 size)
{
    if (d->fd < 0)
        return d->result.ok() ? d->fail(EBADF) : false;
    qint64 done = 0;
    const int fault = injected(WriteStep::Write);
    const qint64 allowed = fault ? size / 2 : size;
    while (done < allowed) {
        const ssize_t n = ::write(d->fd, data + done, size_t(allowed - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return d->fail(errno);
        // A write that takes nothing and gives no error is a full disk all
        // the same.
        if (n == 0)
            return d->fail(ENOSPC);
        done += n;
        d->written += n;
    }
    if (fault)
        return d->fail(fault);
    return true;
}

QString CheckedWrite::pathForWriter()
{
    if (d->fd < 0)
        return QString();
    d->byName = true;
    return QFile::decodeName(d->temp);
}

QIODevice &CheckedWrite::device()
{
    if (!d->device) {
        d->device = std::make_unique<DeviceOver>(*this);
        if (d->fd >= 0)
            d->device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    return *d->device;
}

WriteResult CheckedWrite::commit()
{
    if (d->fd < 0 || d->committed) {
        if (d->result.ok() && !d->committed)
            d->fail(EBADF);
        return d->result;
    }
    if (d->device && d->device->isOpen())
        d->device->close();
    int fault = injected(WriteStep::Sync);
    if (::fsync(d->fd) != 0 || fault) {
        d->fail(fault ? fault : errno);
        return d->result;
    }
    struct stat st {};
    fault = injected(WriteStep::Size);
    if (::fstat(d->fd, &st) != 0 || (!d->byName && st.st_size != d->written) || fault) {
        d->fail(fault ? fault : EIO, QStringLiteral("写入的文件长度不符"));
        return d->result;
    }
    const int fd = d->fd;
    d->fd = -1;
    if (::close(fd) != 0) {
        d->fail(errno);
        return d->result;
    }
    fault = injected(WriteStep::Rename);
    if (fault || std::rename(d->temp.constData(), d->target.constData()) != 0) {
        d->fail(fault ? fault : errno);
        return d->result;
    }
    d->temp.clear();
    d->committed = true;
    int error = 0;
    if (!syncFolder(d->folder, &error)) {
        // The new file is in place; only whether its name reached the disk
        // is in doubt.
        d->result.error = error;
        d->result.reason =
            QStringLiteral("文件已写入，但无法确认已存到磁盘：") + systemErrorText(error);
    }
    return d->result;
}

void CheckedWrite::cancel()
{
    if (!d->committed)
        d->drop();
}

int removeCheckedWriteLeftovers(const QString &folder)
{
    static const QRegularExpression temporary(QStringLiteral("^\\..+\\.[0-9a-f]{8}\\.part$"));
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)
            && ::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

WriteResult writeFileChecked(const QString &path, const QByteArray &bytes, int mode)
{
    CheckedWrite w(path, mode);
    if (!w.open() || !w.write(bytes))
        return w.result();
    return w.commit();
}

WriteResult copyFileChecked(const QString &from, const QString &to, int mode)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        const QFileInfo info(from);
        const int error = !info.exists() ? ENOENT : info.isDir() ? EISDIR : EACCES;
        return {error, systemErrorText(error)};
    }
    CheckedWrite w(to, mode);
    if (!w.open())
        return w.result();
    QByteArray chunk;
    constexpr qint64 kPiece = 1024 * 1024;
    while (!in.atEnd()) {
        chunk = in.read(kPiece);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            w.cancel();
            return {EIO, QStringLiteral("无法读取文件“%1”").arg(from)};
        }
        if (!w.write(chunk))
            return w.result();
    }
    if (in.error() != QFileDevice::NoError) {
        w.cancel();
        return {EIO, QStringLiteral("无法读取文件“%1”").arg(from)};
    }
    return w.commit();
}

} // namespace moquan
