#include "store/SqliteConnection.h"

#include "store/BoundValue.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <sqlite3.h>
#include <unistd.h>

namespace moquan {

namespace {

struct Classified {
    DbFailure failure;
    QString column;
};

// The table whose numbering (AUTOINCREMENT) has reached the highest number;
// empty when none has.  SQLite reports such a table's next insert as
// SQLITE_FULL, the code of a full disk: the counters tell the two apart.
QString tableOutOfNumbers(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    QString table;
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_sequence WHERE seq >= 9223372036854775807 "
                           "LIMIT 1",
                           -1, &stmt, nullptr)
            == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return table;
}

// The kind of a failure from the extended result code that SQLite left on
// the connection, and the column its message names where the user can act on it.
Classified classify(sqlite3 *db)
{
    const int code = sqlite3_extended_errcode(db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {DbFailure::Busy, {}};
    case SQLITE_FULL:
        if (const QString table = tableOutOfNumbers(db); !table.isEmpty())
            return {DbFailure::NumbersUsedUp, table};
        return {DbFailure::DiskFull, {}};
    case SQLITE_READONLY:
        return {DbFailure::ReadOnly, {}};
    case SQLITE_CANTOPEN: {
        // On an open connection this is the journal that could not be made
        // beside the file, usually in a folder that cannot be written.
        const char *file = sqlite3_db_filename(db, "main");
        const QString folder = QFileInfo(QString::fromUtf8(file ? file : "")).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            return {DbFailure::ReadOnly, {}};
        return {DbFailure::IoError, {}};
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return {DbFailure::Damaged, {}};
    case SQLITE_IOERR:
        return {DbFailure::IoError, {}};
    case SQLITE_MISMATCH:
        return {DbFailure::NotANumber, {}};
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_CHECK) {
            // The only CHECKs of our tables are the text lengths:
            // 'CHECK constraint failed: length("产品编号") <= 50'.
            static const QRegularExpression length(QStringLiteral("length\\(\"?([^\")]+)\"?\\)"));
            const QRegularExpressionMatch m = length.match(message);
            if (m.hasMatch())
                return {DbFailure::TooLong, m.captured(1)};
            return {DbFailure::Constraint, {}};
        }
#ifdef SQLITE_CONSTRAINT_DATATYPE
        if (code == SQLITE_CONSTRAINT_DATATYPE) {
            // STRICT tables: 'cannot store TEXT value in INTEGER column 产品.库存数'.
            const int dot = message.lastIndexOf(QLatin1Char('.'));
            return {DbFailure::NotANumber, dot < 0 ? QString() : message.mid(dot + 1)};
        }
#endif
        return {DbFailure::Constraint, {}};
    default:
        return {DbFailure::Other, {}};
    }
}

// The rows of a statement, stepped one at a time.
class SqliteRows final : public Rows {
public:
    explicit SqliteRows(sqlite3_stmt *stmt) : stmt_(stmt), count_(sqlite3_column_count(stmt))
    {
        for (int i = 0; i < count_; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, i)).toLower();
            if (!columns_.contains(name))
                columns_.insert(name, i);
        }
        MoveFirst();
    }
    ~SqliteRows() override { sqlite3_finalize(stmt_); }
    SqliteRows(const SqliteRows &) = delete;
    SqliteRows &operator=(const SqliteRows &) = delete;

    void MoveFirst() override
    {
        sqlite3_reset(stmt_);
        failure_ = DbFailure::None;
        failureColumn_.clear();
        step();
    }
    bool IsEOF() const override { return !onRow_; }
    void MoveNext() override
    {
        if (onRow_)
            step();
    }
    QVariant ReadColByIndex(int column) const override
    {
        const int i = column - 1;
        if (!has(i))
            return QString();
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(stmt_, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, i);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i)),
                                     sqlite3_column_bytes(stmt_, i));
        case SQLITE_BLOB: {
            const void *p = sqlite3_column_blob(stmt_, i);
            return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(stmt_, i));
        }
        default:
            return QString();
        }
    }
    qint64 integerAt(int column) const override
    {
        return has(column - 1) ? sqlite3_column_int64(stmt_, column - 1) : 0;
    }
    double numberAt(int column) const override
    {
        return has(column - 1) ? sqlite3_column_double(stmt_, column - 1) : 0;
    }
    QString textAt(int column) const override
    {
        int length = 0;
        const char *text = rawText(column, &length);
        return text ? QString::fromUtf8(text, length) : QString();
    }
    const char *rawText(int column, int *length) const override
    {
        const int i = column - 1;
        if (!has(i))
            return nullptr;
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
        if (length)
            *length = sqlite3_column_bytes(stmt_, i);
        return text;
    }
    bool isNullAt(int column) const override
    {
        return has(column - 1) && sqlite3_column_type(stmt_, column - 1) == SQLITE_NULL;
    }
    int columnCount() const override { return count_; }
    QString columnName(int column) const override
    {
        if (column < 1 || column > count_)
            return QString();
        return QString::fromUtf8(sqlite3_column_name(stmt_, column - 1));
    }
    int columnIndex(const QString &column) const override
    {
        const auto it = columns_.constFind(column.toLower());
        return it == columns_.cend() ? 0 : it.value() + 1;
    }
    DbFailure failure() const override { return failure_; }
    QString failureColumn() const override { return failureColumn_; }

private:
    bool has(int i) const { return onRow_ && i >= 0 && i < count_; }
    void step()
    {
        const int rc = sqlite3_step(stmt_);
        onRow_ = rc == SQLITE_ROW;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            const Classified c = classify(sqlite3_db_handle(stmt_));
            failure_ = c.failure;
            failureColumn_ = c.column;
        }
    }
    sqlite3_stmt *stmt_;
    const int count_;
    bool onRow_ = false;
    DbFailure failure_ = DbFailure::None;
    QString failureColumn_;
    QHash<QString, int> columns_; // lower-cased name -> index from 0
};

} // namespace

SqliteConnection::SqliteConnection(LockWait lockWait) : lockWait_(std::move(lockWait)) {}

SqliteConnection::~SqliteConnection() { close(); }

const SqlDialect &SqliteConnection::dialect() const { return SqlDialect::sqlite(); }

void SqliteConnection::close()
{
    depth_ = 0;
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

int SqliteConnection::onBusy(void *self, int count)
{
    auto *c = static_cast<SqliteConnection *>(self);
    const int ms = c->lockWait_ ? c->lockWait_(count) : 0;
    if (ms <= 0)
        return 0;
    sqlite3_sleep(ms);
    return 1;
}

bool SqliteConnection::opened(sqlite3 *db)
{
    db_ = db;
    sqlite3_busy_handler(db_, &SqliteConnection::onBusy, this);
    return true;
}

bool SqliteConnection::open(const QString &path, bool create)
{
    close();
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return false;
    }
    opened(db);
    for (const QString &sql : dialect().connectionSetup)
        run(sql);
    if (create) {
        if (!createSchema(*this)) {
            const QString why = lastError_;
            close();
            lastError_ = why;
            return false;
        }
        return true;
    }
    // A file in WAL mode (copied in by hand) keeps committed changes in its
    // -wal until a checkpoint, and a copy of the file alone (a backup, a
    // restore) would lose them: the book is taken back to the rollback
    // journal, which checkpoints the -wal into the file first.
    {
        std::unique_ptr<Rows> mode = queryRows(QStringLiteral("PRAGMA journal_mode"), {});
        if (mode && !mode->IsEOF()
            && mode->textAt(1).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
            mode.reset();
            run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
    }
    // Without them the dashboard's month sums read every row of the year; a
    // book that cannot be written now (locked, read-only) gets them at a
    // later start.
    addMissingIndexes(*this);
    return true;
}

bool SqliteConnection::openForReading(const QString &path, bool frozen)
{
    close();
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()
        + QByteArrayLiteral("?mode=ro");
    if (frozen)
        uri += QByteArrayLiteral("&immutable=1");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return false;
    }
    return opened(db);
}

void SqliteConnection::recordFailure(DbFailure failure, const QString &message)
{
    lastFailure_ = failure;
    failureColumn_.clear();
    lastError_ = message;
}

void SqliteConnection::recordFailure()
{
    // SQLite's words first: classifying may run a statement of its own.
    lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
    const Classified c = classify(db_);
    lastFailure_ = c.failure;
    failureColumn_ = c.column;
}

bool SqliteConnection::transactionLost() const
{
    return db_ && depth_ > 0 && sqlite3_get_autocommit(db_);
}

// Every statement, begin() and commit() starts here, so lastFailure() always
// speaks of the latest of them.
bool SqliteConnection::startStatement()
{
    if (!db_) {
        recordFailure(DbFailure::NotOpen, QStringLiteral("the database is not open"));
        return false;
    }
    if (transactionLost()) {
        // Run now, the statement would be stored alone, outside the action it
        // belongs to.  The failure that lost the transaction stays the reason.
        if (lastFailure_ == DbFailure::None)
            recordFailure(DbFailure::Other, QString());
        lastError_ = QStringLiteral("the transaction was rolled back");
        return false;
    }
    lastFailure_ = DbFailure::None;
    failureColumn_.clear();
    lastError_.clear();
    return true;
}

bool SqliteConnection::run(const QString &sql, bool record)
{
    if (!db_)
        return false;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        if (record)
            recordFailure();
        return false;
    }
    return true;
}

bool SqliteConnection::bind(sqlite3_stmt *stmt, const QVariantList &params)
{
    int index = 1;
    for (const QVariant &v : params) {
        int rc = SQLITE_OK;
        switch (boundKind(v)) {
        case BoundKind::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case BoundKind::Whole:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case BoundKind::Real:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case BoundKind::Bytes: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case BoundKind::Text: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK) {
            recordFailure();
            return false;
        }
        ++index;
    }
    return true;
}

sqlite3_stmt *SqliteConnection::prepare(const QString &sql, const QVariantList &params)
{
    if (!startStatement())
        return nullptr;
    if (sql.trimmed().isEmpty()) {
        recordFailure(DbFailure::Other, QStringLiteral("empty statement"));
        return nullptr;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK
        || !stmt) {
        recordFailure();
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!bind(stmt, params)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

std::unique_ptr<Rows> SqliteConnection::queryRows(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return nullptr;
    auto rows = std::make_unique<SqliteRows>(stmt);
    // A first row that could not be read (another program's lock, a damaged
    // page) is a failed query, not an empty result.
    if (rows->failure() != DbFailure::None) {
        // As the row's step classified it: the classifying may have run a
        // statement since, so the connection no longer holds the error.
        lastFailure_ = rows->failure();
        failureColumn_ = rows->failureColumn();
        lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return nullptr;
    }
    return rows;
}

bool SqliteConnection::ExecuteSql(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        recordFailure();
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool SqliteConnection::insertRows(const QString &table, const QStringList &columns,
                                  const QVariantList &values)
{
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    QStringList rows;
    rows.fill(QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
              values.size() / columns.size());
    return ExecuteSql(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(table, columns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
                      values);
}

std::optional<qint64> SqliteConnection::insertReturningId(const QString &sql,
                                                          const QVariantList &params)
{
    if (!ExecuteSql(sql, params))
        return std::nullopt;
    return qint64(sqlite3_last_insert_rowid(db_));
}

qint64 SqliteConnection::lastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int SqliteConnection::changes() const { return db_ ? sqlite3_changes(db_) : 0; }

qint64 SqliteConnection::totalChanges() const { return db_ ? sqlite3_total_changes64(db_) : 0; }

bool SqliteConnection::begin()
{
    if (!startStatement())
        return false;
    const bool ok = depth_ == 0 ? run(QString::fromUtf8(dialect().beginAction))
                                : run(QStringLiteral("SAVEPOINT ") + savepointName(depth_));
    if (ok)
        ++depth_;
    return ok;
}

bool SqliteConnection::commit()
{
    if (!db_ || depth_ == 0) {
        recordFailure(db_ ? DbFailure::Other : DbFailure::NotOpen,
                      QStringLiteral("no transaction to commit"));
        return false;
    }
    const bool lost = transactionLost();
    --depth_;
    if (lost)
        return false; // the failure that lost it stays the reason
    startStatement();
    if (depth_ > 0)
        return run(QStringLiteral("RELEASE ") + savepointName(depth_));
    if (run(QStringLiteral("COMMIT")))
        return true;
    // A COMMIT that failed (busy, disk full) may leave the transaction open.
    if (!sqlite3_get_autocommit(db_))
        run(QStringLiteral("ROLLBACK"), false);
    return false;
}

void SqliteConnection::rollback()
{
    if (!db_)
        return;
    if (depth_ > 0)
        --depth_;
    if (sqlite3_get_autocommit(db_))
        return; // nothing open any more: SQLite already rolled it all back
    if (depth_ > 0) {
        const QString name = savepointName(depth_);
        run(QStringLiteral("ROLLBACK TO ") + name, false);
        run(QStringLiteral("RELEASE ") + name, false);
    } else {
        run(QStringLiteral("ROLLBACK"), false);
    }
}

bool SqliteConnection::inTransaction() const
{
    return db_ && (depth_ > 0 || !sqlite3_get_autocommit(db_));
}

bool SqliteConnection::engineIdle() const { return !db_ || sqlite3_get_autocommit(db_); }

} // namespace moquan
