#pragma once
// A connection to a book shared by several desks on a PostgreSQL server,
// through libpq.  It offers what Database offers over the SQLite file: the
// same statements written once with "?" for their values (bound, never
// pasted), the same typed reads of a result, the same failure kinds, and
// transactions that nest as savepoints.
#include "store/Connection.h"
#include "store/Schema.h"
#include "store/ServerWait.h"
#include "store/SharedBook.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace moquan {

// A statement's text for the server: each "?" (or SQLite's numbered "?N")
// outside quoted texts, quoted names and comments becomes "$n".
QByteArray pgStatementText(const QString &sql);

// The rows of one query, all of them fetched, read as Recordset reads
// SQLite's: positioned on at most one current row, typed reads by column
// number from 1, columns found by name without regard to case.  An invalid
// one stands for a query that failed.  Move-only.
class PgRecordset final : public Rows {
public:
    PgRecordset() = default;
    ~PgRecordset() override;
    PgRecordset(PgRecordset &&other) noexcept;
    PgRecordset &operator=(PgRecordset &&other) noexcept;
    PgRecordset(const PgRecordset &) = delete;
    PgRecordset &operator=(const PgRecordset &) = delete;

    bool isValid() const { return res_ != nullptr; }
    explicit operator bool() const { return isValid(); }

    void MoveFirst() override { row_ = 0; }
    bool IsEOF() const override { return row_ >= rows_; }
    void MoveNext() override
    {
        if (row_ < rows_)
            ++row_;
    }
    int rowCount() const { return rows_; }

    // Integers (and booleans, as 0 and 1) as qint64, reals as double, a sum
    // of integers (numeric) as qint64 when it is whole, bytea as QByteArray,
    // everything else as QString; a NULL, a missing column or no current row
    // gives the empty text.
    QVariant ReadColByIndex(int column) const override;
    QVariant ReadColByName(const QString &column) const
    {
        return ReadColByIndex(columnIndex(column));
    }
    qint64 integerAt(int column) const override;
    double numberAt(int column) const override;
    QString textAt(int column) const override;
    const char *rawText(int column, int *length) const override { return raw(column, length); }
    QByteArray bytesAt(int column) const;
    bool isNullAt(int column) const override;
    void CloseRecordset();

    QString text(const QString &column) const { return textAt(columnIndex(column)); }
    qint64 integer(const QString &column) const { return integerAt(columnIndex(column)); }
    double number(const QString &column) const { return numberAt(columnIndex(column)); }
    QByteArray bytes(const QString &column) const { return bytesAt(columnIndex(column)); }

    int columnCount() const override { return columns_; }
    QString columnName(int column) const override; // from 1
    int columnIndex(const QString &column) const override;

    // All rows are read with the query: a walk never stops at an error.
    DbFailure failure() const override { return DbFailure::None; }

private:
    friend class PgConnection;
    explicit PgRecordset(pg_result *res);
    // The raw text of a column of the current row; null for NULL or no row.
    const char *raw(int column, int *length = nullptr) const;
    unsigned type(int column) const;
    pg_result *res_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    int row_ = 0;
    QHash<QString, int> names_; // lower-cased name -> index from 0
};

class PgConnection final : public SharedConnection {
public:
    PgConnection() = default;
    ~PgConnection() override;
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Connects and checks the server's version; the book's tables are not
    // looked for (an empty database that a book is to be copied into).
    PgOpenResult connectTo(const PgSettings &settings) override;
    // Connects and checks that the database holds the book.
    PgOpenResult open(const PgSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    int serverVersion() const;
    const SqlDialect &dialect() const override;

    PgRecordset Query(const QString &sql, const QVariantList &params = {});
    std::unique_ptr<Rows> queryRows(const QString &sql, const QVariantList &params) override;
    bool ExecuteSql(const QString &sql, const QVariantList &params = {}) override;
    bool ExecuteSqlWithBytes(const QString &sql, const QByteArray &bytes,
                             const QVariantList &paramsAfter = {});
    // The rows sent with COPY … FROM STDIN, in its text format: a whole
    // book's rows go in a few times faster than as INSERTs, whose values the
    // server would parse and plan one by one.
    bool insertRows(const QString &table, const QStringList &columns,
                    const QVariantList &values) override;
    // The INSERT with the dialect's returningId appended, its answer read
    // for the number.
    std::optional<qint64> insertReturningId(const QString &sql,
                                            const QVariantList &params) override;
    // The number the last INSERT … RETURNING id handed back
    // (SqlDialect::returningId), for callers that append it themselves; 0
    // before any.
    qint64 lastInsertId() const override { return lastInsertId_; }
    // Rows the last INSERT, UPDATE, DELETE or insertRows() changed.
    int changes() const override { return changes_; }

    QString lastError() const override { return lastError_; }
    DbFailure lastFailure() const override { return lastFailure_; }
    QString failureColumn() const override { return failureColumn_; }
    QString failureText() const;
    QString failureSentence() const override { return sentence_; }
    bool waitingForServer() const override { return inFlight_; }
    void setAnswerWait(int ms) override { answerWaitMs_ = ms; }

    // How many times this connection tried to log in (the first opening
    // included), and the clock in ms the pause between attempts to connect
    // again is measured on (a test hands in its own).
    int connectAttempts() const { return connectAttempts_; }
    void setClock(std::function<qint64()> msNow) { clock_ = std::move(msNow); }

    // As Database: the outermost level is the transaction, each inner one a
    // savepoint.  A statement that fails aborts the server's transaction up
    // to the innermost open level: its rollback() makes the outer levels
    // usable again, and until then every statement fails with the first
    // failure as the reason.  An inner commit() of a level whose statement
    // failed rolls that level back and reports the failure.
    bool begin() override;
    bool commit() override;
    void rollback() override;
    bool inTransaction() const override { return depth_ > 0; }
    bool engineIdle() const override;
    int transactionDepth() const { return depth_; }

    // The server process of this connection (for tests that cut it).
    int backendPid() const;

private:
    bool startStatement();
    pg_result *exec(const QString &sql, const QVariantList &params);
    bool run(const QByteArray &sql, bool record = true);
    bool levelFailed() const;
    void recordFailure(pg_result *res);
    void recordFailure(DbFailure failure, const QString &message,
                       const QString &sentence = QString());
    const QByteArray &statementText(const QString &sql);
    // A new connection with the kept parameters, waiting as statements wait;
    // null with *why set when it failed.
    pg_conn *connectNow(PgOpenResult *why);
    bool setUpSession();
    // Connects again between actions, at most as often as the pause after
    // failed attempts allows (reconnectPauseMs).
    bool reconnect();
    bool connectionLost() const;
    // The answer of the statement just sent, waited for within the
    // deadline while the window stays painted; null, with the failure
    // recorded, when it failed, timed out or was cancelled.  A COPY stops
    // at its PGRES_COPY_IN.
    pg_result *awaitAnswer(bool committing = false);
    // Sends what libpq has queued; false when the wait ended first.
    bool flushOut(const ServerWaitRequest &request, ServerWaitOutcome *outcome);
    // The statement given up: the server is asked to cancel it, and the
    // connection is dropped when even that brings no answer.
    pg_result *giveUp(ServerWaitOutcome outcome, bool committing);
    // Takes the answer a background read left to come; false when it has
    // not come (or, for an action, did not come in time).
    bool takeParkedAnswer();
    void dropConnection();
    ServerWaitRequest newRequest() const;
    qint64 now() const;
    pg_conn *conn_ = nullptr;
    bool open_ = false; // open, even while conn_ waits to be made again
    // The connection's parameters, kept to connect again.
    std::vector<QByteArray> keys_;
    std::vector<QByteArray> values_;
    bool inFlight_ = false;
    bool parked_ = false;
    int answerWaitMs_ = -1;
    int connectAttempts_ = 0;
    int reconnectFailures_ = 0;
    qint64 nextReconnectAt_ = 0;
    DbFailure reconnectFailure_ = DbFailure::None;
    QString reconnectError_;
    QString reconnectSentence_;
    QString sentence_;
    std::function<qint64()> clock_;
    int depth_ = 0;
    qint64 lastInsertId_ = 0;
    int changes_ = 0;
    DbFailure lastFailure_ = DbFailure::None;
    QString failureColumn_;
    QString lastError_;
    QHash<QString, QByteArray> statements_; // "?" text -> "$n" text
};

} // namespace moquan

// The engine's entry points, as the plugin offers them (store/SharedBook.h);
// a program that links the engine passes the second to
// useLinkedSharedEngine().
extern "C" int moquan_pg_engine_version();
extern "C" moquan::SharedConnection *moquan_new_pg_connection();
