#pragma once
// The one connection to the program's SQLite database and the record access
// every window uses.  Values are always bound as parameters ("?" in the SQL
// text), never pasted into it.
#include "store/Connection.h"
#include "store/DatabaseProbe.h"
#include "store/DbFailure.h"
#include "store/Recordset.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

struct sqlite3;

namespace moquan {

struct PgOpenResult;
struct PgSettings;
struct SqlDialect;
template <class T> class Result;


// Where the book stands: equal stamps mean nothing committed since, by us
// or by another program, so a reader that shows the book can skip reading
// it again.
struct ChangeStamp {
    quint64 connection = 0;  // which opening of the book; a reopen never repeats one
    qint64 changes = -1;     // rows our connection has changed so far
    qint64 dataVersion = -1; // moves when another connection or program commits
    qint64 restores = 0;     // a shared book's restores so far: a desk whose count
                             // moved shows nothing it read before
    bool operator==(const ChangeStamp &) const = default;
};

class Database {
public:
    enum class OpenResult { Opened, Created, CannotOpen, NotADatabase, MissingTables };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file; a missing or zero-byte file is created with the eight
    // tables.  An existing file is first probed read-only (probeDatabaseFile,
    // ProbeDepth::Tables): one that is not our database is left byte for byte
    // as it was, nothing is created beside it, and the connection stays
    // closed; openCheck() then says why.
    OpenResult open(const QString &path);
    // How the last open() judged the existing file (Missing or Empty when it
    // created the database).
    ProbeResult openCheck() const { return openCheck_; }

    enum class Reading {
        // With SQLite's usual locks: sees the file as the program's own
        // connection committed it.  For checking our live database.
        Shared,
        // As a file that nothing changes (SQLite's immutable mode): no locks,
        // no journal or -wal is read, nothing is ever written or created beside
        // the file.  For files not yet known to be ours.
        Frozen,
    };
    // Opens an existing file for reading only, with no check of what it holds.
    bool openForReading(const QString &path, Reading reading);
    // Opens the book a shop's desks share on a PostgreSQL server
    // (store/SharedBook.h); the connection stays closed when it fails, and
    // the result says why in Chinese.  path() is then empty.
    PgOpenResult openShared(const PgSettings &settings);
    // Connects to an empty database and makes the book's tables in it, for a
    // book copied up from a desk's file.
    PgOpenResult createShared(const PgSettings &settings);
    void close();
    bool isOpen() const { return conn_ != nullptr; }
    QString path() const { return path_; }
    // Whether the open book is a shared one, and its name for the title:
    // the file's path, or "user@server:port/database".
    bool isShared() const { return sharedSettings_ != nullptr; }
    // Where the open shared book is and who opened it; empty settings for a
    // file.
    PgSettings sharedSettings() const;
    QString bookName() const;
    // The SQL of the open book's engine that differs from the other's
    // (store/SqlDialect.h); SQLite's while none is open.
    const SqlDialect &dialect() const;

    Recordset Query(const QString &sql, const QVariantList &params = {});
    bool ExecuteSql(const QString &sql, const QVariantList &params = {});
    // SQL with one "?" for a block of bytes (pictures), after any other params.
    bool ExecuteSqlWithBytes(const QString &sql, const QByteArray &bytes,
                             const QVariantList &paramsAfter = {});
    // Adds rows to a table, `table` and `columns` named as the dialect's
    // name() writes them and `values` holding the rows one after another,
    // bound as ExecuteSql binds them: one INSERT of many rows on the file,
    // COPY on a shared book (store/PgConnection.h).  changes() is then the
    // rows added.  For a whole book copied in (store/BookCopy.h): keep a
    // call to some hundreds of rows, under SQLite's limit of 32 766 values
    // in one statement.
    bool insertRows(const QString &table, const QStringList &columns, const QVariantList &values);
    // Runs one INSERT into a table the engine numbers and gives the new
    // row's number (nullopt when it failed), whichever engine holds the book.
    std::optional<qint64> insertReturningId(const QString &sql, const QVariantList &params = {});
    // The number of the row the last INSERT added: for callers that append
    // the dialect's returningId themselves; insertReturningId() says it in
    // one call.
    qint64 lastInsertId() const;
    int changes() const;
    // SQLite's own words for the last failure (for logs and tests).
    QString lastError() const { return lastError_; }
    // The kind of failure of the last statement, begin() or commit() that ran
    // (None when it succeeded; a rollback leaves it as it was), and its reason
    // in Chinese: show "添加失败" + "\n" + failureText().
    DbFailure lastFailure() const { return lastFailure_; }
    QString failureText() const;

    // How long one user action waits, in all, for another program's lock
    // before its statements fail as Busy: the first statement that meets the
    // lock may wait this long, and the later ones of the same action (until
    // the program's event loop runs again) only for what is left of it.
    // How long the statements from now on may wait for a lock (see
    // LockWaitLimit); kBusyTimeoutMs unless limited.
    void setLockWaitLimit(int ms) { lockWaitLimitMs_ = ms; }
    int lockWaitLimit() const { return lockWaitLimitMs_; }
    // Whether a statement of the shared book is out waiting for the server's
    // answer (the window is kept painted meanwhile, so its timers run): the
    // connection takes no other statement until it is back.
    bool waitingForServer() const;

    // One user action: begin, then commit or roll back; use Transaction rather
    // than these.  Transactions nest: the outermost begin() starts the write
    // transaction (BEGIN IMMEDIATE), each inner one a savepoint.  Committing an
    // inner level only releases its savepoint: nothing is stored until the
    // outermost commit.  Rolling an inner level back undoes the work done since
    // its begin() and nothing else; the outer level then decides, from the
    // result the inner code returned, whether to commit the rest or roll back.
    // When SQLite itself has rolled the whole transaction back (a full disk,
    // an I/O error), every further statement, begin() and commit() fails until
    // the outermost level has ended, so no statement of the action is ever
    // stored on its own.
    bool begin();
    bool commit();
    void rollback();
    bool inTransaction() const;
    // How many transactions are open, the outermost counted as 1.
    int transactionDepth() const { return depth_; }
    // Whether the engine itself holds no transaction open on this
    // connection, whatever the count above says (for tests: a failure path
    // that left one open would make the next action's commit a savepoint's).
    bool engineIdle() const;

    // A handle for the backup API; null for a shared book.
    sqlite3 *handle() const;
    // The book's stamp now (store/Result.h for the result); fails when the
    // book is closed or another program's lock keeps it from being read.
    Result<ChangeStamp> changeStamp();

private:
    // How long a statement that met another program's lock waits now
    // (store/Connection.h, LockWait).
    int lockWaitMs(int count);
    bool lockWaitRunning() const;
    LockWait lockWait();
    bool startStatement();
    void recordFailure(DbFailure failure, const QString &message);
    void takeFailure();
    PgOpenResult openSharedBook(const PgSettings &settings, bool create);
    friend class BackgroundReads;
    // The open action of a shared book joins the desks' actions before its
    // first change, unless a restore holds the book alone: then it is
    // refused (DbFailure::Restoring) before it changed anything, rather than
    // waiting for the restore's locks or being stored only to be replaced.
    // Only then: a read-only action (a save's snapshot) may still set how it
    // reads, which must come before any query.  Nothing to join on an
    // engine whose dialect has no joinAction.
    bool joinAction();
    // Whether a change made outside any action is made an action of its
    // own: where the book keeps a change stamp that actions move.
    bool changeNeedsAction() const;
    std::unique_ptr<Connection> conn_;
    std::unique_ptr<PgSettings> sharedSettings_;
    QString sharedName_;
    bool wrote_ = false; // the open action has changed rows
    bool joined_ = false; // … and has joined the other desks' actions (joinAction)
    quint64 connection_ = 0; // the number of this opening (ChangeStamp)
    int depth_ = 0;
    QString path_;
    QString lastError_;
    ProbeResult openCheck_ = ProbeResult::Missing;
    DbFailure lastFailure_ = DbFailure::None;
    QString failureColumn_;
    // A shared book's own sentence for the last failure (a timed-out or
    // cancelled statement, a refused login), told instead of the kind's.
    QString failureSentence_;
    QElapsedTimer lockWait_; // since the current action began to wait for a lock
    quint64 lockWaitTurn_ = 0;
    int lockWaitLimitMs_ = kBusyTimeoutMs;
};

// Limits the wait for other programs' locks while it lives: the dashboard's
// 5-second refresh reads without waiting, so a book another program holds
// never freezes the main window every 5 seconds; it says so and tries again.
class LockWaitLimit {
public:
    LockWaitLimit(Database &db, int ms) : db_(db), old_(db.lockWaitLimit()) { db_.setLockWaitLimit(ms); }
    ~LockWaitLimit() { db_.setLockWaitLimit(old_); }
    LockWaitLimit(const LockWaitLimit &) = delete;
    LockWaitLimit &operator=(const LockWaitLimit &) = delete;

private:
    Database &db_;
    int old_;
};

// The reads of a refresh the user did not ask for, while it lives: on a
// shared book each waits for the server only kBackgroundWaitMs
// (store/ServerWait.h) and then fails as NoAnswer, leaving its answer to be
// taken by the next statement, so a slow or stopped server never holds the
// window, and a refresh never sends a statement while the last one is still
// out.  No effect on the file.
class BackgroundReads {
public:
    explicit BackgroundReads(Database &db);
    ~BackgroundReads();
    BackgroundReads(const BackgroundReads &) = delete;
    BackgroundReads &operator=(const BackgroundReads &) = delete;

private:
    Database &db_;
};

// Commits when commit() is called; rolls back when it goes out of scope without.
// May be opened inside another one (see Database::begin): a store function
// that guards itself can be called alone or as part of a larger action.
class Transaction {
public:
    explicit Transaction(Database &db) : db_(db) { ok_ = db_.begin(); }
    ~Transaction()
    {
        if (ok_ && !done_)
            db_.rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool isActive() const { return ok_ && !done_; }
    bool commit()
    {
        if (!ok_ || done_)
            return false;
        done_ = true;
        return db_.commit();
    }

private:
    Database &db_;
    bool ok_ = false;
    bool done_ = false;
};

// How many times in all one action is run when another desk's action
// crossed it on a shared book (DbFailure::Conflict: a deadlock the server
// broke, or a serialization failure) before its failure is told.
inline constexpr int kConflictTries = 3;

// Runs `action`, one whole user action that opens the outermost Transaction
// itself and returns its result, again while it failed only because another
// desk's action crossed it: the server rolled it back whole, so running it
// again is safe, and it reads the stored figures afresh.  Inside another
// action (a Transaction already open) it runs once: only the outermost
// action can be run again.
template <class Action> auto retryCrossedAction(Database &db, Action &&action)
{
    for (int tries = 1;; ++tries) {
        auto result = action();
        if (tries >= kConflictTries || db.transactionDepth() > 0
            || db.lastFailure() != DbFailure::Conflict)
            return result;
    }
}

// The process-wide connection; the main window opens it and closes it at the end.
Database &database();

} // namespace moquan
