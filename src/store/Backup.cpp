#include "store/Backup.h"

#include "platform/SystemError.h"

#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moquan {

namespace {

// A copy is written under its final name plus this, so a kill or a full disk
// never leaves half a backup under a name that counts.
const QString kTempSuffix = QStringLiteral(".tmp");

// Makes what was written to a file (or, for a folder, a rename in it) reach
// the disk before the next step relies on it.
bool syncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The kind of a failure the system reported by its error number; `other`
// for one without a kind of its own.
BackupFailure kindOfError(int error, BackupFailure other)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return BackupFailure::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return BackupFailure::ReadOnly;
    default:
        return other;
    }
}

BackupResult systemFailure(int error)
{
    const BackupFailure kind = kindOfError(error, BackupFailure::WriteFailed);
    return {kind,
            kind == BackupFailure::WriteFailed ? systemErrorText(error)
                                               : QString::fromLocal8Bit(std::strerror(error))};
}

// The kind of a failure SQLite reported on a connection (`con` may be null),
// with its English words.  `cannotOpen` is the kind of a file that could
// not be opened for no reason the system named.
BackupResult sqliteFailure(int rc, sqlite3 *con, BackupFailure cannotOpen)
{
    const QString words = QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {BackupFailure::Busy, words};
    case SQLITE_FULL:
        return {BackupFailure::DiskFull, words};
    case SQLITE_READONLY:
        return {BackupFailure::ReadOnly, words};
    case SQLITE_NOTADB:
        return {BackupFailure::NotADatabase, words};
    case SQLITE_CORRUPT:
        return {BackupFailure::Damaged, words};
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return {kindOfError(con ? sqlite3_system_errno(con) : 0, cannotOpen), words};
    case SQLITE_IOERR:
        return {kindOfError(con ? sqlite3_system_errno(con) : 0, BackupFailure::IoError), words};
    default:
        return {BackupFailure::Other, words};
    }
}

// What a kill or a failed copy of an earlier run left: the temporary copy
// and anything SQLite kept beside it.
void removeLeftovers(const QDir &dir)
{
    const QStringList names =
        dir.entryList({QStringLiteral("自动备份*.kemotari") + kTempSuffix + QLatin1Char('*')},
                      QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

} // namespace

QString backupFileName(const QDate &day)
{
    return QStringLiteral("自动备份%1年%2月%3日.kemotari")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool isGoodDatabaseFile(const QString &path)
{
    return probeDatabaseFile(path, ProbeDepth::Integrity) == ProbeResult::Good;
}

QString backupFailureText(BackupFailure kind, const QString &words)
{
    const auto withWords = [&words](const QString &sentence) {
        return words.isEmpty() ? sentence
                               : sentence + QStringLiteral("（") + words + QStringLiteral("）");
    };
    switch (kind) {
    case BackupFailure::None:
        return {};
    case BackupFailure::NoFolder:
        return QStringLiteral("无法创建备份目录");
    case BackupFailure::NoDatabase:
        return QStringLiteral("数据库文件不存在");
    case BackupFailure::CannotOpen:
        return withWords(QStringLiteral("无法打开数据库文件"));
    case BackupFailure::CannotCreate:
        return withWords(QStringLiteral("无法建立备份文件"));
    case BackupFailure::Busy:
        return withWords(QStringLiteral("数据库正被其他程序占用，请稍后再试"));
    case BackupFailure::DiskFull:
        return withWords(QStringLiteral("磁盘空间不足"));
    case BackupFailure::ReadOnly:
        return withWords(QStringLiteral("无法写入备份文件：文件或所在的文件夹是只读的"));
    case BackupFailure::NotADatabase:
        return withWords(QStringLiteral("数据文件已损坏，不是数据库文件"));
    case BackupFailure::Damaged:
        return withWords(QStringLiteral("数据文件已损坏"));
    case BackupFailure::IoError:
        return withWords(QStringLiteral("读写文件时出错"));
    case BackupFailure::CheckFailed:
        return QStringLiteral("备份文件校验失败：") + words;
    case BackupFailure::WriteFailed:
        return words.isEmpty() ? QStringLiteral("无法写入备份文件")
                               : QStringLiteral("无法写入备份文件：") + words;
    case BackupFailure::Other:
        break;
    }
    return withWords(QStringLiteral("数据库出错"));
}

BackupRun::BackupRun(Database &db, const QDate &today) : db_(db)
{
    folder_ = backupDirectory();
    if (!QDir().mkpath(folder_)) {
        end({BackupFailure::NoFolder, {}});
        return;
    }
    removeLeftovers(QDir(folder_));
    finalPath_ = QDir(folder_).filePath(backupFileName(today));
    tempPath_ = finalPath_ + kTempSuffix;

    if (db_.isOpen()) {
        source_ = db_.handle();
    } else {
        const QString source = db_.path().isEmpty() ? databasePath() : db_.path();
        if (!QFileInfo::exists(source)) {
            end({BackupFailure::NoDatabase, {}});
            return;
        }
        ownSource_ = true;
        if (const int rc = sqlite3_open_v2(source.toUtf8().constData(), &source_,
                                           SQLITE_OPEN_READONLY, nullptr);
            rc != SQLITE_OK) {
            end(sqliteFailure(rc, source_, BackupFailure::CannotOpen));
            return;
        }
    }
    if (const int rc = sqlite3_open_v2(tempPath_.toUtf8().constData(), &copy_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK) {
        // SQLite keeps no reliable error number for a file it could not
        // make; the folder itself tells whether it can be written.
        BackupResult failed = sqliteFailure(rc, copy_, BackupFailure::CannotCreate);
        if (failed.kind == BackupFailure::CannotCreate
            && ::access(QFile::encodeName(folder_).constData(), W_OK) != 0)
            failed.kind = kindOfError(errno, BackupFailure::CannotCreate);
        end(failed);
        return;
    }
    // The copy is not a database anyone uses until it is checked and renamed:
    // a journal would only leave a .tmp-journal behind after a kill or a full
    // disk.
    sqlite3_exec(copy_, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    backup_ = sqlite3_backup_init(copy_, "main", source_, "main");
    if (!backup_)
        end(sqliteFailure(sqlite3_errcode(copy_), copy_, BackupFailure::CannotCreate));
}

BackupRun::~BackupRun()
{
    // Dropped part-way: nothing of it stays.
    if (!finished_)
        end({BackupFailure::Other, {}});
}

bool BackupRun::step(int pages)
{
    if (finished_)
        return false;
    const int rc = sqlite3_backup_step(backup_, pages);
    pageCount_ = sqlite3_backup_pagecount(backup_);
    remaining_ = sqlite3_backup_remaining(backup_);
    if (rc == SQLITE_OK)
        return true;
    // The step's own code says which side failed (a damaged source, a full
    // disk under the copy); another program's lock, after the wait the
    // connection allows, fails the run too.
    if (rc != SQLITE_DONE)
        end(sqliteFailure(rc, copy_, BackupFailure::CannotCreate));
    else
        complete();
    return false;
}

const BackupResult &BackupRun::finish()
{
    while (step(-1)) {
    }
    return result_;
}

int BackupRun::percent() const
{
    if (finished_)
        return 100;
    if (pageCount_ <= 0)
        return 0;
    return int(qint64(pageCount_ - remaining_) * 100 / pageCount_);
}

void BackupRun::complete()
{
    sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    sqlite3_close(copy_);
    copy_ = nullptr;
    if (!syncToDisk(tempPath_)) {
        end(systemFailure(errno));
        return;
    }
    const ProbeResult check = probeDatabaseFile(tempPath_, ProbeDepth::Integrity);
    if (check != ProbeResult::Good) {
        end({BackupFailure::CheckFailed, probeResultText(check)});
        return;
    }
    // Today's earlier copy stays until the new one has replaced it in one
    // step: rename(2) over an existing name never leaves the name missing.
    if (std::rename(QFile::encodeName(tempPath_).constData(),
                    QFile::encodeName(finalPath_).constData())
        != 0) {
        end(systemFailure(errno));
        return;
    }
    syncToDisk(folder_);
    pruneBackups();
    end({});
}

void BackupRun::end(BackupResult result)
{
    if (backup_)
        sqlite3_backup_finish(backup_);
    backup_ = nullptr;
    sqlite3_close(copy_);
    copy_ = nullptr;
    if (ownSource_)
        sqlite3_close(source_);
    source_ = nullptr;
    // A failed copy is never pruned against, so a run of failures cannot
    // empty the set.
    if (!result && !folder_.isEmpty())
        removeLeftovers(QDir(folder_));
    result_ = std::move(result);
    finished_ = true;
}

BackupResult makeBackup(Database &db, const QDate &today)
{
    BackupRun run(db, today);
    return run.finish();
}

QStringList backupSet()
{
    QDir dir(backupDirectory());
    QStringList names =
        dir.entryList({QStringLiteral("自动备份*.kemotari")}, QDir::Files, QDir::Name);
    names.sort();
    return names;
}

bool isBackupName(const QString &name)
{
    static const QRegularExpression ours(QStringLiteral(
        "^(自动备份\\d{4}年\\d{2}月\\d{2}日"
        "|还原前\\d{4}年\\d{2}月\\d{2}日\\d{2}时\\d{2}分\\d{2}秒(-\\d+)?"
        "|共享账本\\d{4}年\\d{2}月\\d{2}日)"
        "\\.kemotari(\\.tmp)?(-journal|-wal|-shm)?$"));
    return ours.match(name).hasMatch();
}

ClearedBackups deleteAllBackups()
{
    ClearedBackups out;
    const int folder = ::open(QFile::encodeName(backupDirectory()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        if (errno != ENOENT)
            out.error = errno;
        return out;
    }
    DIR *entries = ::fdopendir(folder);
    if (!entries) {
        out.error = errno;
        ::close(folder);
        return out;
    }
    // The names first: removing while reading may skip or repeat one.
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(entries)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    }
    for (const QByteArray &name : std::as_const(names)) {
        // Looked at and removed by the folder's handle: a name swapped for a
        // link meanwhile is still looked at as what it is.
        struct stat st {};
        if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode) || !isBackupName(QFile::decodeName(name))) {
            ++out.leftAlone;
            continue;
        }
        if (::unlinkat(folder, name.constData(), 0) == 0)
            ++out.removed;
        else if (!out.error)
            out.error = errno;
    }
    ::closedir(entries); // closes `folder` too
    return out;
}

void pruneBackups(int keep)
{
    const QStringList names = backupSet();
    for (int i = 0; i + keep < names.size(); ++i)
        QFile::remove(backupDirectory() + QLatin1Char('/') + names[i]);
}

} // namespace moquan
