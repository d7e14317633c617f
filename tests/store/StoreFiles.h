#pragma once
// Files for the store tests: databases with data, crash images, foreign
// SQLite files, and a way to tell that a folder was left exactly as it was.
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace moquan::testing {

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every file of a folder (not recursing) with its bytes: two equal snapshots
// mean nothing was created, removed or changed.
inline QMap<QString, QByteArray> folderSnapshot(const QString &dir)
{
    QMap<QString, QByteArray> out;
    const QDir d(dir);
    for (const QString &name : d.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, fileBytes(d.filePath(name)));
    return out;
}

// A product row whose introduction fills most of a page, so that a few
// hundred products give a file of several hundred pages.
inline bool addProducts(Database &db, int count, const QString &prefix = QStringLiteral("产品"))
{
    Transaction tx(db);
    for (int i = 0; i < count; ++i) {
        if (!db.ExecuteSql(
                QStringLiteral("insert into 产品 (产品名称, 产品编号, 产品定价, 库存数, 产品介绍) "
                               "values (?, ?, ?, ?, ?)"),
                {prefix + QString::number(i), QString::number(i), 99.5, i,
                 QString(600, QChar(u'介'))}))
            return false;
    }
    return tx.commit();
}

// Our database at `path` holding `products` products.
inline bool makeDatabaseWithData(const QString &path, int products)
{
    Database db;
    return db.open(path) == Database::OpenResult::Created && addProducts(db, products);
}

// Runs SQL on a raw connection of its own (a second program, as far as the
// database is concerned).
inline bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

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
