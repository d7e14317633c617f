#include "store/Restore.h"

#include "platform/SystemError.h"
#include "store/DataDirectory.h"
#include "store/DatabaseProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace moquan {

namespace {

// The new database is written beside the old one, so the swap is a rename
// within one folder.
const QString kIncomingSuffix = QStringLiteral(".restore");
const QString kTempSuffix = QStringLiteral(".tmp");

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool syncToDisk(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A step that a test asks to fail reports what a full disk reports.
bool injected(const std::function<bool(RestoreStep)> &failAt, RestoreStep step, int *error)
{
    if (failAt && failAt(step)) {
        *error = ENOSPC;
        return true;
    }
    return false;
}

// Copies a file's bytes and makes them reach the disk; 0, or the errno of the
// first failure (the half-written target is then removed).
int copyFile(const QString &from, const QString &to)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (error)
        ::unlink(native(to).constData());
    return error;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

void removeLogsBeside(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A crash in the middle of a write leaves our database with a journal that
// the next open plays back.  It is played back now, so the copy kept aside
// is the database as it was last committed and the journal can go.
void settleJournal(const QString &path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal")))
        return;
    if (probeDatabaseFile(path, ProbeDepth::Tables) != ProbeResult::Good)
        return;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(native(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Copies `from` to `to` through a temporary name: written, synced, compared
// byte for byte, then renamed into place.  0 or an errno (EIO when the copy
// differs from its source).
int verifiedCopy(const QString &from, const QString &to)
{
    const QString temp = to + kTempSuffix;
    int error = copyFile(from, temp);
    if (!error && !sameBytes(from, temp))
        error = EIO;
    if (!error && std::rename(native(temp).constData(), native(to).constData()) != 0)
        error = errno;
    if (error)
        QFile::remove(temp);
    else
        syncToDisk(QFileInfo(to).absolutePath());
    return error;
}

QString freeAsideName()
{
    const QDir dir(backupDirectory());
    const QDateTime now = QDateTime::currentDateTime();
    QString name = keptAsideFileName(now);
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = keptAsideFileName(now).replace(QStringLiteral(".kemotari"),
                                              QStringLiteral("-%1.kemotari").arg(n));
    return name;
}

} // namespace

QString keptAsideFileName(const QDateTime &when)
{
    return QStringLiteral("还原前") + when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"))
           + QStringLiteral(".kemotari");
}

RestoreOutcome restoreDatabase(const QString &candidate,
                               const std::function<bool(RestoreStep)> &failAt)
{
    RestoreOutcome out;
    const ProbeResult check = probeDatabaseFile(candidate, ProbeDepth::Integrity);
    if (check != ProbeResult::Good) {
        out.result = RestoreOutcome::Result::Refused;
        out.reason = probeResultText(check);
        return out;
    }

    const QString dbPath = databasePath();
    const QString incoming = dbPath + kIncomingSuffix;
    QFile::remove(incoming); // what a kill during an earlier restore left
    // ... and the half copies such a kill left in databak/, each as large as
    // the database: no name of the backup set, so nothing else removes them.
    const QDir kept(backupDirectory());
    for (const QString &name : kept.entryList({QStringLiteral("还原前*.kemotari") + kTempSuffix},
                                              QDir::Files | QDir::Hidden))
        QFile::remove(kept.filePath(name));
    int error = 0;

    // 1. The database as it is goes aside first; without that copy nothing
    //    else happens.
    settleJournal(dbPath);
    const QFileInfo current(dbPath);
    if (current.exists() && current.size() > 0) {
        if (!QDir().mkpath(backupDirectory())) {
            out.reason = QStringLiteral("无法创建备份目录，数据库没有改动。");
            return out;
        }
        const QString aside = freeAsideName();
        if (!injected(failAt, RestoreStep::KeepAside, &error))
            error = verifiedCopy(dbPath, QDir(backupDirectory()).filePath(aside));
        if (error) {
            out.reason = QStringLiteral("无法保存当前数据库的副本（") + systemErrorText(error)
                         + QStringLiteral("），数据库没有改动。");
            return out;
        }
        out.keptAside = aside;
    }

    // 2. The chosen file is copied beside the database and checked there: it
    //    could have changed, or the copy could be short, since it was probed.
    if (!injected(failAt, RestoreStep::CopyIn, &error))
        error = copyFile(candidate, incoming);
    if (!error && probeDatabaseFile(incoming, ProbeDepth::Integrity) != ProbeResult::Good)
        error = EIO;
    if (error) {
        QFile::remove(incoming);
        out.reason = QStringLiteral("无法复制备份文件（") + systemErrorText(error)
                     + QStringLiteral("），数据库没有改动。");
        return out;
    }

    // 3. The swap.  A journal of the old database beside the new one would be
    //    played back into it at the next open and ruin it.
    removeLogsBeside(dbPath);
    if (!injected(failAt, RestoreStep::Replace, &error)
        && std::rename(native(incoming).constData(), native(dbPath).constData()) != 0)
        error = errno;
    if (error) {
        QFile::remove(incoming);
        out.reason = QStringLiteral("无法替换数据库文件（") + systemErrorText(error)
                     + QStringLiteral("），数据库没有改动。");
        return out;
    }
    syncToDisk(QFileInfo(dbPath).absolutePath());

    // 4. The database in its place, checked once more; a bad one is replaced
    //    by the copy kept aside.
    if (!injected(failAt, RestoreStep::Check, &error)
        && probeDatabaseFile(dbPath, ProbeDepth::Integrity) == ProbeResult::Good) {
        out.result = RestoreOutcome::Result::Restored;
        return out;
    }
    if (!error)
        error = EIO;
    removeLogsBeside(dbPath);
    const int putBack = out.keptAside.isEmpty()
                            ? (QFile::remove(dbPath) || !QFileInfo::exists(dbPath) ? 0 : EIO)
                            : verifiedCopy(QDir(backupDirectory()).filePath(out.keptAside), dbPath);
    if (putBack == 0) {
        out.reason = QStringLiteral("还原后的数据库检查失败（") + systemErrorText(error)
                     + QStringLiteral("），已恢复原来的数据库。");
    } else {
        out.reason = QStringLiteral("还原后的数据库检查失败，原来的数据库也无法放回（")
                     + systemErrorText(putBack) + QStringLiteral("）。原来的数据库保存在备份目录中：")
                     + out.keptAside;
    }
    return out;
}

} // namespace moquan
