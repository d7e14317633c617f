#pragma once
// Files for the store tests: databases with data, crash images, foreign
// SQLite files, and a way to tell that a folder was left exactly as it was.
#include "store/Database.h"
#include "support/Seed.h"
#include "support/Unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <sqlite3.h>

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
    ProductRow row;
    row.price = 99.5;
    row.introduction = QString(600, QChar(u'介'));
    for (int i = 0; i < count; ++i) {
        row.name = prefix + QString::number(i);
        row.number = QString::number(i);
        row.stock = i;
        if (insertProductRow(db, row) < 0)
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

} // namespace moquan::testing
