#include "store/Backup.h"

#include "platform/SystemError.h"

#include "store/DataDirectory.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"
#include "store/SqliteErrorText.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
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

QString writeFailureText(int error)
{
    return QStringLiteral("无法写入备份文件：") + systemErrorText(error);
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

bool copyThroughBackupApi(sqlite3 *source, const QString &target, QString *error)
{
    sqlite3 *dest = nullptr;
    const int opened = sqlite3_open_v2(target.toUtf8().constData(), &dest,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("无法建立备份文件：") + sqliteErrorText(opened, {});
        sqlite3_close(dest);
        return false;
    }
    // The copy is not a database anyone uses until it is checked and renamed:
    // a journal would only leave a .tmp-journal behind after a kill or a full
    // disk.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", source, "main");
    int rc = SQLITE_ERROR;
    if (b) {
        rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
    }
    // The step's own code says which side failed (a damaged source, a full
    // disk under the copy); SQLite's words stay in parentheses.
    if (rc != SQLITE_DONE && error)
        *error = sqliteErrorText(rc, {});
    sqlite3_close(dest);
    return rc == SQLITE_DONE;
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

bool makeBackup(Database &db, const QDate &today, QString *error)
{
    QString reason;
    const QString dirPath = backupDirectory();
    if (!QDir().mkpath(dirPath)) {
        if (error)
            *error = QStringLiteral("无法创建备份目录");
        return false;
    }
    const QDir dir(dirPath);
    removeLeftovers(dir);
    const QString finalPath = dir.filePath(backupFileName(today));
    const QString tempPath = finalPath + kTempSuffix;

    bool copied = false;
    if (db.isOpen()) {
        copied = copyThroughBackupApi(db.handle(), tempPath, &reason);
    } else {
        const QString source = db.path().isEmpty() ? databasePath() : db.path();
        sqlite3 *src = nullptr;
        if (!QFileInfo::exists(source))
            reason = QStringLiteral("数据库文件不存在");
        else if (const int rc = sqlite3_open_v2(source.toUtf8().constData(), &src,
                                                SQLITE_OPEN_READONLY, nullptr);
                 rc == SQLITE_OK)
            copied = copyThroughBackupApi(src, tempPath, &reason);
        else
            reason = QStringLiteral("无法打开数据库文件：") + sqliteErrorText(rc, {});
        sqlite3_close(src);
    }
    if (copied && !syncToDisk(tempPath)) {
        copied = false;
        reason = writeFailureText(errno);
    }
    if (copied) {
        const ProbeResult check = probeDatabaseFile(tempPath, ProbeDepth::Integrity);
        if (check != ProbeResult::Good) {
            copied = false;
            reason = QStringLiteral("备份文件校验失败：") + probeResultText(check);
        }
    }
    // Today's earlier copy stays until the new one has replaced it in one
    // step: rename(2) over an existing name never leaves the name missing.
    if (copied
        && std::rename(QFile::encodeName(tempPath).constData(),
                       QFile::encodeName(finalPath).constData())
            != 0) {
        copied = false;
        reason = writeFailureText(errno);
    }
    if (!copied) {
        removeLeftovers(dir);
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("无法写入备份文件") : reason;
        return false;
    }
    syncToDisk(dirPath);
    pruneBackups();
    return true;
}

QStringList backupSet()
{
    QDir dir(backupDirectory());
    QStringList names =
        dir.entryList({QStringLiteral("自动备份*.kemotari")}, QDir::Files, QDir::Name);
    names.sort();
    return names;
}

void pruneBackups(int keep)
{
    const QStringList names = backupSet();
    for (int i = 0; i + keep < names.size(); ++i)
        QFile::remove(backupDirectory() + QLatin1Char('/') + names[i]);
}

} // namespace moquan
