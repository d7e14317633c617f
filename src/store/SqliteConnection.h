#pragma once
// A connection to a SQLite file: the desk's own book, and the files a
// backup, a restore or a check reads.
#include "store/Connection.h"

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace moquan {

class SqliteConnection final : public Connection {
public:
    // `lockWait` decides how long a statement that meets another program's
    // lock waits (Database keeps the rule); without one it fails at once.
    explicit SqliteConnection(LockWait lockWait = {});
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens the file for reading and writing (creating it when `create`),
    // runs the engine's setup, and brings the book's tables and indexes up to
    // date: made in a new file, the missing indexes added to an older one.
    // false, with lastError() saying why, when it could not be opened or
    // made.
    bool open(const QString &path, bool create);
    // Opens an existing file for reading only; `frozen`: as a file nothing
    // changes (no locks, no journal read or made beside it).
    bool openForReading(const QString &path, bool frozen);
    sqlite3 *handle() const { return db_; }

    const SqlDialect &dialect() const override;
    void close() override;
    bool isOpen() const override { return db_ != nullptr; }
    std::unique_ptr<Rows> queryRows(const QString &sql, const QVariantList &params) override;
    bool ExecuteSql(const QString &sql, const QVariantList &params) override;
    bool insertRows(const QString &table, const QStringList &columns,
                    const QVariantList &values) override;
    std::optional<qint64> insertReturningId(const QString &sql,
                                            const QVariantList &params) override;
    qint64 lastInsertId() const override;
    int changes() const override;
    qint64 totalChanges() const override;
    QString lastError() const override { return lastError_; }
    DbFailure lastFailure() const override { return lastFailure_; }
    QString failureColumn() const override { return failureColumn_; }
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override;
    bool engineIdle() const override;

private:
    static int onBusy(void *self, int count);
    sqlite3_stmt *prepare(const QString &sql, const QVariantList &params);
    bool bind(sqlite3_stmt *stmt, const QVariantList &params);
    bool run(const QString &sql, bool record = true);
    bool startStatement();
    bool transactionLost() const;
    void recordFailure();
    void recordFailure(DbFailure failure, const QString &message);
    bool opened(sqlite3 *db);
    sqlite3 *db_ = nullptr;
    LockWait lockWait_;
    int depth_ = 0;
    DbFailure lastFailure_ = DbFailure::None;
    QString failureColumn_;
    QString lastError_;
};

} // namespace moquan
