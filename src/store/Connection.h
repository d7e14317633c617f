#pragma once
// The seam between Database and an engine: the SQLite file
// (store/SqliteConnection.h) and a book shared on a PostgreSQL server
// (store/PgConnection.h, loaded as a plugin) each offer these two
// interfaces, and Database keeps what is the same for both (the action's
// nesting, the wait for other programs' locks, the change stamp) above them.
#include "store/DbFailure.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace moquan {

struct SqlDialect;

// The version of the two interfaces below.  The shared book's plugin is
// built with the program, but an installation mended by hand may hold one
// of another build: the program asks the plugin for the version it was built
// with and refuses to use one that differs, rather than call into it with
// the wrong layout.  Raise it with any change of Rows or Connection.
inline constexpr int kConnectionInterfaceVersion = 1;

// The rows of one query, positioned on at most one current row; columns
// count from 1.  A NULL, a missing column or no current row reads as 0, the
// empty text or false.
class Rows {
public:
    virtual ~Rows() = default;
    virtual void MoveFirst() = 0;
    virtual bool IsEOF() const = 0;
    virtual void MoveNext() = 0;
    // Integers as qint64, reals as double, text as QString, bytes as
    // QByteArray; the empty text for a NULL.
    virtual QVariant ReadColByIndex(int column) const = 0;
    virtual qint64 integerAt(int column) const = 0;
    virtual double numberAt(int column) const = 0;
    virtual QString textAt(int column) const = 0;
    // The column's text as UTF-8 bytes valid until the next move; null for
    // NULL.
    virtual const char *rawText(int column, int *length) const = 0;
    virtual bool isNullAt(int column) const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    // 0 when the rows lack the column; names match without regard to case.
    virtual int columnIndex(const QString &column) const = 0;
    // Why the walk stopped early (rows read one at a time can meet a lock or
    // a damaged page half-way); None while they read fine.
    virtual DbFailure failure() const { return DbFailure::None; }
    virtual QString failureColumn() const { return QString(); }
};

// Asked by a statement that met another program's lock, each time with the
// count of times it asked before: how many ms to wait before trying again,
// 0 to give up (the statement then fails as Busy).
using LockWait = std::function<int(int count)>;

// One connection of an engine.  Each statement records its failure (None
// when it succeeded), which lastFailure() and the rest then tell.
class Connection {
public:
    virtual ~Connection() = default;
    // The SQL of this engine that differs from the other's.
    virtual const SqlDialect &dialect() const = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Null when the query failed, a first row that could not be read
    // included.
    virtual std::unique_ptr<Rows> queryRows(const QString &sql, const QVariantList &params) = 0;
    virtual bool ExecuteSql(const QString &sql, const QVariantList &params) = 0;
    // Database::insertRows: the rows added in one go (changes() is then
    // their number).
    virtual bool insertRows(const QString &table, const QStringList &columns,
                            const QVariantList &values) = 0;
    // Runs one INSERT into a table numbered by the engine and gives the new
    // row's number; nullopt when it failed.
    virtual std::optional<qint64> insertReturningId(const QString &sql,
                                                    const QVariantList &params) = 0;
    // The number of the row an INSERT added last (for callers that append
    // SqlDialect::returningId themselves); 0 before any.
    virtual qint64 lastInsertId() const = 0;
    // Rows the last INSERT, UPDATE or DELETE changed.
    virtual int changes() const = 0;
    // Rows this connection has changed since it opened, where the engine
    // counts them (SQLite); 0 otherwise.
    virtual qint64 totalChanges() const { return 0; }

    virtual QString lastError() const = 0;
    virtual DbFailure lastFailure() const = 0;
    virtual QString failureColumn() const = 0;
    // A sentence in Chinese for the last failure where the kind's own is not
    // enough (a timed-out statement, a refused login); empty otherwise.
    virtual QString failureSentence() const { return QString(); }

    // Transactions nest: the outermost level is the engine's transaction,
    // each inner one a savepoint.  After a failure that ended the engine's
    // transaction (SQLite's full disk, a failed statement on the server)
    // every statement fails, with that failure as the reason, until the
    // level it happened in has been rolled back.
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    // Whether the engine holds a transaction open on this connection.
    virtual bool inTransaction() const = 0;
    // Whether the engine holds none, whatever the count of levels says.
    virtual bool engineIdle() const = 0;

    // Where a statement may be out waiting for the server
    // (Database::waitingForServer, BackgroundReads); nothing on a file.
    virtual bool waitingForServer() const { return false; }
    virtual void setAnswerWait(int ms) { (void)ms; }
};

} // namespace moquan
