#include "store/Database.h"

#include "store/BoundValue.h"
#include "store/Result.h"
#include "store/Schema.h"
#include "store/ServerWait.h"
#include "store/SharedBook.h"
#include "store/SqlDialect.h"
#include "store/TextPool.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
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

} // namespace

QString failureText(DbFailure failure, const QString &column)
{
    switch (failure) {
    case DbFailure::None:
        return QString();
    case DbFailure::NotOpen:
        return QStringLiteral("数据库没有打开");
    case DbFailure::Busy:
        return QStringLiteral("数据库正被其他程序占用，请稍后再试");
    case DbFailure::DiskFull:
        return QStringLiteral("磁盘空间不足");
    case DbFailure::ReadOnly:
        return QStringLiteral("数据文件或数据目录是只读的");
    case DbFailure::TooLong:
        return (column.isEmpty() ? QStringLiteral("有一项内容太长")
                                 : QStringLiteral("“%1”太长").arg(column))
            + QStringLiteral("（最多 %1 个字）").arg(kTextLength);
    case DbFailure::NotANumber:
        return column.isEmpty() ? QStringLiteral("有一项必须是数字")
                                : QStringLiteral("“%1”必须是数字").arg(column);
    case DbFailure::Constraint:
        return QStringLiteral("内容不符合数据表的要求");
    case DbFailure::Damaged:
        return QStringLiteral("数据文件已损坏，请在“数据管理”中还原备份");
    case DbFailure::IoError:
        return QStringLiteral("读写数据文件时出错");
    case DbFailure::Conflict:
        return QStringLiteral("另一台电脑同时在修改同样的数据，请再试一次");
    case DbFailure::Unreachable:
        return QStringLiteral("连接不上账本所在的服务器，请检查网络和服务器");
    case DbFailure::Restoring:
        return QStringLiteral("账本正在还原，请稍候");
    case DbFailure::NumbersUsedUp:
        return (column.isEmpty() ? QStringLiteral("记录的编号已经用尽")
                                 : QStringLiteral("“%1”表的编号已经用尽").arg(column))
            + QStringLiteral("，无法再增加记录（不是磁盘空间不足）；请在“数据管理”中还原一个正常的备份");
    case DbFailure::NoAnswer:
        return QStringLiteral("服务器没有回应，这次操作没有保存");
    case DbFailure::LoginRefused:
        return QStringLiteral("服务器拒绝登录：用户名或密码不对。请在“设置 → 数据管理 → 共享账本”里改正");
    case DbFailure::Refused:
        return QStringLiteral("没有保存");
    case DbFailure::Other:
        return QStringLiteral("数据库出错");
    }
    return QString();
}

// ---- Recordset -------------------------------------------------------------

Recordset::Recordset(sqlite3_stmt *stmt) : stmt_(stmt)
{
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt_, i)).toLower();
        if (!columns_.contains(name))
            columns_.insert(name, i);
    }
    MoveFirst();
}

Recordset::Recordset(std::unique_ptr<SharedRows> rows) : rows_(std::move(rows)) {}

Recordset::~Recordset() { CloseRecordset(); }

Recordset::Recordset(Recordset &&other) noexcept
    : stmt_(other.stmt_), rows_(std::move(other.rows_)), onRow_(other.onRow_),
      failure_(other.failure_), failureColumn_(std::move(other.failureColumn_)),
      columns_(std::move(other.columns_))
{
    other.stmt_ = nullptr;
    other.onRow_ = false;
    other.failure_ = DbFailure::None;
}

Recordset &Recordset::operator=(Recordset &&other) noexcept
{
    if (this != &other) {
        CloseRecordset();
        stmt_ = other.stmt_;
        rows_ = std::move(other.rows_);
        onRow_ = other.onRow_;
        failure_ = other.failure_;
        failureColumn_ = std::move(other.failureColumn_);
        columns_ = std::move(other.columns_);
        other.stmt_ = nullptr;
        other.onRow_ = false;
        other.failure_ = DbFailure::None;
    }
    return *this;
}

void Recordset::step()
{
    const int rc = sqlite3_step(stmt_);
    onRow_ = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const Classified c = classify(sqlite3_db_handle(stmt_));
        failure_ = c.failure;
        failureColumn_ = c.column;
    }
}

void Recordset::MoveFirst()
{
    if (rows_)
        rows_->MoveFirst();
    if (!stmt_)
        return;
    sqlite3_reset(stmt_);
    failure_ = DbFailure::None;
    failureColumn_.clear();
    step();
}

bool Recordset::IsEOF() const { return rows_ ? rows_->IsEOF() : !onRow_; }

void Recordset::MoveNext()
{
    if (rows_)
        rows_->MoveNext();
    if (!stmt_ || !onRow_)
        return;
    step();
}

QVariant Recordset::ReadColByIndex(int column) const
{
    if (rows_)
        return rows_->ReadColByIndex(column);
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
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

bool Recordset::isNullAt(int column) const
{
    if (rows_)
        return rows_->isNullAt(column);
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
        return false;
    return sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

qint64 Recordset::integerAt(int column) const
{
    if (rows_)
        return rows_->integerAt(column);
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
        return 0;
    return sqlite3_column_int64(stmt_, i);
}

double Recordset::numberAt(int column) const
{
    if (rows_)
        return rows_->numberAt(column);
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
        return 0;
    return sqlite3_column_double(stmt_, i);
}

QString Recordset::textAt(int column) const
{
    if (rows_)
        return rows_->textAt(column);
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i)) : QString();
}

QString Recordset::textAt(int column, TextPool &pool) const
{
    if (rows_) {
        int length = 0;
        const char *text = rows_->rawText(column, &length);
        return text ? pool.text(text, length) : QString();
    }
    const int i = column - 1;
    if (!stmt_ || !onRow_ || i < 0 || i >= sqlite3_column_count(stmt_))
        return QString();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i));
    return text ? pool.text(text, sqlite3_column_bytes(stmt_, i)) : QString();
}

int Recordset::columnIndex(const QString &column) const
{
    if (rows_)
        return rows_->columnIndex(column);
    const auto it = columns_.constFind(column.toLower());
    return it == columns_.cend() ? 0 : it.value() + 1;
}

QVariant Recordset::ReadColByName(const QString &column) const
{
    return ReadColByIndex(columnIndex(column));
}

qint64 Recordset::integer(const QString &column) const
{
    const QVariant v = ReadColByName(column);
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

double Recordset::number(const QString &column) const { return ReadColByName(column).toDouble(); }

QByteArray Recordset::bytes(const QString &column) const
{
    const QVariant v = ReadColByName(column);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

int Recordset::columnCount() const
{
    if (rows_)
        return rows_->columnCount();
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString Recordset::columnName(int column) const
{
    if (rows_)
        return rows_->columnName(column);
    if (!stmt_ || column < 1 || column > columnCount())
        return QString();
    return QString::fromUtf8(sqlite3_column_name(stmt_, column - 1));
}

void Recordset::CloseRecordset()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    rows_.reset();
    onRow_ = false;
    failure_ = DbFailure::None;
}

// ---- Database --------------------------------------------------------------

Database::Database() = default;

Database::~Database() { close(); }

namespace {

// Each opening of a book gets its own number, so a stamp taken before a
// close never matches one taken after the reopen (SQLite may hand out the
// same handle again).
quint64 nextConnection()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

Database::OpenResult Database::open(const QString &path)
{
    close();
    path_ = path;
    openCheck_ = probeDatabaseFile(path, ProbeDepth::Tables);
    const bool create = openCheck_ == ProbeResult::Missing || openCheck_ == ProbeResult::Empty;
    switch (openCheck_) {
    case ProbeResult::Good:
    case ProbeResult::ForeignSchema: // never said at this depth
    case ProbeResult::Missing:
    case ProbeResult::Empty:
        break;
    case ProbeResult::ForeignTables:
        lastError_ = probeResultText(openCheck_);
        return OpenResult::MissingTables;
    case ProbeResult::NotAFile:
    case ProbeResult::Unreadable:
        lastError_ = probeResultText(openCheck_);
        return OpenResult::CannotOpen;
    case ProbeResult::NotADatabase:
    case ProbeResult::Truncated:
    case ProbeResult::PendingLog:
    case ProbeResult::Damaged:
        lastError_ = probeResultText(openCheck_);
        return OpenResult::NotADatabase;
    }
    sqlite3 *db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return OpenResult::CannotOpen;
    }
    db_ = db;
    connection_ = nextConnection();
    waitForLocks();
    for (const QString &sql : SqlDialect::sqlite().connectionSetup)
        run(sql);
    // A file in WAL mode (copied in by hand) keeps committed changes in its
    // -wal until a checkpoint, and a copy of the file alone (a backup, a
    // restore) would lose them: the book is taken back to the rollback
    // journal, which checkpoints the -wal into the file first.
    if (!create) {
        Recordset mode = Query(QStringLiteral("PRAGMA journal_mode"));
        if (mode.isValid()
            && mode.textAt(1).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
            mode.CloseRecordset();
            run(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        mode.CloseRecordset();
        // Without them the dashboard's month sums read every row of the
        // year; a book that cannot be written now (locked, read-only) gets
        // them at a later start.
        addMissingIndexes(*this);
    }
    if (create) {
        if (!createSchema(*this)) {
            close();
            return OpenResult::CannotOpen;
        }
        return OpenResult::Created;
    }
    return OpenResult::Opened;
}

bool Database::openForReading(const QString &path, Reading reading)
{
    close();
    path_ = path;
    QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded()
        + QByteArrayLiteral("?mode=ro");
    if (reading == Reading::Frozen)
        uri += QByteArrayLiteral("&immutable=1");
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK) {
        lastError_ = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    connection_ = nextConnection();
    waitForLocks();
    return true;
}

namespace {

// Bumped each time the event loop of the program's main thread runs again
// after a wait for a lock: everything before it was one user action.
std::atomic<quint64> g_actionTurn{0};

// How long after a spent wait a statement still counts as part of the same
// action where no event loop marks the end of actions (tools, a worker thread).
constexpr int kActionGapMs = 1000;

} // namespace

// Long enough to wait out another program's short write or our own backup's
// read lock, short enough that a window answers with a message rather than
// seeming to hang.  The wait is shared by all the statements of one user
// action: opening a list or starting the program runs many, and each waiting
// the whole time froze the window for 17 s under another program's lock.
int Database::onBusy(void *self, int count)
{
    auto *db = static_cast<Database *>(self);
    if (db->lockWaitLimitMs_ <= 0)
        return 0;
    if (count == 0 && !db->lockWaitRunning()) {
        db->lockWaitTurn_ = g_actionTurn.load();
        db->lockWait_.start();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QTimer::singleShot(0, app, [] { ++g_actionTurn; });
    }
    const qint64 left = qMin(kBusyTimeoutMs, db->lockWaitLimitMs_) - db->lockWait_.elapsed();
    if (left <= 0)
        return 0;
    sqlite3_sleep(int(std::min<qint64>(left, count < 10 ? 5 : 25)));
    return 1;
}

bool Database::lockWaitRunning() const
{
    return lockWait_.isValid() && lockWaitTurn_ == g_actionTurn.load()
        && lockWait_.elapsed() < kBusyTimeoutMs + kActionGapMs;
}

void Database::waitForLocks() { sqlite3_busy_handler(db_, &Database::onBusy, this); }

namespace {

// Whether a statement writes rows (and so moves the shared book's change
// stamp at commit).  The engine's count of changed rows cannot tell: like
// SQLite's, it stays at the last INSERT, UPDATE or DELETE through the
// statements of other kinds after it.
bool writesRows(const QString &sql)
{
    const QStringView s = QStringView(sql).trimmed();
    for (const char *verb : {"insert", "update", "delete"})
        if (s.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    return false;
}

// Whether a statement changes rows or takes them for a change to come
// (SqlDialect::lockRows): the first such statement of an action joins the
// book (Database::joinSharedAction).
bool holdsRows(const QString &sql)
{
    return writesRows(sql)
        || sql.endsWith(QLatin1String(SqlDialect::postgres().lockRows), Qt::CaseInsensitive);
}

} // namespace

bool Database::joinSharedAction()
{
    if (sharedJoined_ || !*SqlDialect::postgres().joinAction)
        return true;
    std::unique_ptr<SharedRows> joined =
        shared_->queryRows(QString::fromUtf8(SqlDialect::postgres().joinAction), {});
    takeSharedFailure();
    if (!joined)
        return false;
    if (joined->IsEOF() || joined->integerAt(1) == 0) {
        recordFailure(DbFailure::Restoring, QStringLiteral("the book is being restored"));
        return false;
    }
    sharedJoined_ = true;
    return true;
}

QString Database::bookName() const { return shared_ ? sharedName_ : path_; }

const SqlDialect &Database::dialect() const
{
    return shared_ ? SqlDialect::postgres() : SqlDialect::sqlite();
}

PgOpenResult Database::openShared(const PgSettings &settings)
{
    return openSharedBook(settings, false);
}

PgOpenResult Database::createShared(const PgSettings &settings)
{
    return openSharedBook(settings, true);
}

PgOpenResult Database::openSharedBook(const PgSettings &settings, bool create)
{
    close();
    QString why;
    std::unique_ptr<SharedConnection> c = newSharedConnection(&why);
    if (!c)
        return {PgOpenFailure::NoEngine, why};
    PgOpenResult r = create ? c->connectTo(settings) : c->open(settings);
    if (r.ok() && create && !c->makeSchema())
        r = {PgOpenFailure::Other, c->lastError()};
    if (!r.ok()) {
        lastError_ = r.detail;
        return r;
    }
    shared_ = std::move(c);
    sharedName_ = settings.displayName();
    sharedSettings_ = std::make_unique<PgSettings>(settings);
    path_.clear();
    connection_ = nextConnection();
    return r;
}

void Database::takeSharedFailure()
{
    lastFailure_ = shared_->lastFailure();
    failureColumn_ = shared_->failureColumn();
    lastError_ = shared_->lastError();
    failureSentence_ = shared_->failureSentence();
}

bool Database::waitingForServer() const { return shared_ && shared_->waitingForServer(); }

BackgroundReads::BackgroundReads(Database &db) : db_(db)
{
    if (db_.shared_)
        db_.shared_->setAnswerWait(kBackgroundWaitMs);
}

BackgroundReads::~BackgroundReads()
{
    if (db_.shared_)
        db_.shared_->setAnswerWait(-1);
}

void Database::close()
{
    depth_ = 0;
    sharedWrote_ = false;
    shared_.reset();
    sharedName_.clear();
    sharedSettings_.reset();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::recordFailure(DbFailure failure, const QString &message)
{
    failureSentence_.clear();
    lastFailure_ = failure;
    failureColumn_.clear();
    lastError_ = message;
}

void Database::recordFailure()
{
    // SQLite's words first: classifying may run a statement of its own.
    lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
    const Classified c = classify(db_);
    failureSentence_.clear();
    lastFailure_ = c.failure;
    failureColumn_ = c.column;
}

QString Database::failureText() const
{
    if (!failureSentence_.isEmpty() && lastFailure_ != DbFailure::None)
        return failureSentence_;
    const QString text = moquan::failureText(lastFailure_, failureColumn_);
    return lastFailure_ == DbFailure::Other && !lastError_.isEmpty()
        ? text + QStringLiteral("（") + lastError_ + QStringLiteral("）")
        : text;
}

// Every statement, begin() and commit() starts here, so lastFailure() always
// speaks of the latest of them.
bool Database::startStatement()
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
    failureSentence_.clear();
    return true;
}

bool Database::run(const QString &sql, bool record)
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

bool Database::bind(sqlite3_stmt *stmt, const QVariantList &params, int first)
{
    int index = first;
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

sqlite3_stmt *Database::prepare(const QString &sql, const QVariantList &params)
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

Recordset Database::Query(const QString &sql, const QVariantList &params)
{
    if (shared_) {
        if (depth_ > 0 && holdsRows(sql) && !joinSharedAction())
            return Recordset();
        std::unique_ptr<SharedRows> rows = shared_->queryRows(sql, params);
        takeSharedFailure();
        if (!rows)
            return Recordset();
        // An INSERT … RETURNING is read as a query.
        if (depth_ > 0 && writesRows(sql))
            sharedWrote_ = true;
        return Recordset(std::move(rows));
    }
    sqlite3_stmt *stmt = prepare(sql, params);
    if (!stmt)
        return Recordset();
    Recordset rs(stmt);
    // A first row that could not be read (another program's lock, a damaged
    // page) is a failed query, not an empty result.
    if (rs.failure() != DbFailure::None) {
        // As the row's step classified it: the classifying may have run a
        // statement since, so the connection no longer holds the error.
        lastFailure_ = rs.failure_;
        failureColumn_ = rs.failureColumn_;
        lastError_ = QString::fromUtf8(sqlite3_errmsg(db_));
        return Recordset();
    }
    return rs;
}

bool Database::ExecuteSql(const QString &sql, const QVariantList &params)
{
    if (shared_) {
        if (depth_ == 0) {
            // A change on its own is an action of its own, so that it moves
            // the book's change stamp like any other.
            Transaction tx(*this);
            return tx.isActive() && ExecuteSql(sql, params) && tx.commit();
        }
        if (holdsRows(sql) && !joinSharedAction())
            return false;
        const bool ok = shared_->ExecuteSql(sql, params);
        takeSharedFailure();
        if (ok && writesRows(sql))
            sharedWrote_ = true;
        return ok;
    }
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

bool Database::ExecuteSqlWithBytes(const QString &sql, const QByteArray &bytes,
                                   const QVariantList &paramsAfter)
{
    QVariantList params;
    params << QVariant(bytes.isNull() ? QByteArray("") : bytes);
    params += paramsAfter;
    return ExecuteSql(sql, params);
}

bool Database::insertRows(const QString &table, const QStringList &columns,
                          const QVariantList &values)
{
    if (columns.isEmpty() || values.size() % columns.size() != 0) {
        recordFailure(DbFailure::Other, QStringLiteral("the values do not fill whole rows"));
        return false;
    }
    if (shared_) {
        if (depth_ == 0) {
            Transaction tx(*this);
            return tx.isActive() && insertRows(table, columns, values) && tx.commit();
        }
        if (!joinSharedAction())
            return false;
        const bool ok = shared_->insertRows(table, columns, values);
        takeSharedFailure();
        if (ok)
            sharedWrote_ = true;
        return ok;
    }
    QStringList marks;
    marks.fill(QStringLiteral("?"), columns.size());
    QStringList rows;
    rows.fill(QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
              values.size() / columns.size());
    return ExecuteSql(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(table, columns.join(QLatin1Char(',')), rows.join(QLatin1Char(','))),
                      values);
}

qint64 Database::lastInsertId() const
{
    if (shared_)
        return shared_->lastInsertId();
    return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int Database::changes() const
{
    if (shared_)
        return shared_->changes();
    return db_ ? sqlite3_changes(db_) : 0;
}

bool Database::transactionLost() const { return db_ && depth_ > 0 && sqlite3_get_autocommit(db_); }

bool Database::begin()
{
    if (shared_) {
        const bool ok = shared_->begin();
        takeSharedFailure();
        if (ok && depth_++ == 0)
            sharedWrote_ = sharedJoined_ = false;
        return ok;
    }
    if (!startStatement())
        return false;
    const bool ok = depth_ == 0 ? run(QString::fromUtf8(SqlDialect::sqlite().beginAction))
                                : run(QStringLiteral("SAVEPOINT ") + savepointName(depth_));
    if (ok)
        ++depth_;
    return ok;
}

bool Database::commit()
{
    if (shared_ && depth_ > 0) {
        // The outermost level of an action that changed rows moves the
        // book's change stamp, last of all, so that the stamp's row is held
        // only while the commit runs and every desk's refresh sees the
        // action once it is stored.
        bool ok = true;
        if (depth_ == 1 && sharedWrote_
            && !shared_->ExecuteSql(QString::fromUtf8(SqlDialect::postgres().bumpChangeStamp),
                                    {})) {
            takeSharedFailure();
            shared_->rollback();
            ok = false;
        } else {
            ok = shared_->commit();
            takeSharedFailure();
        }
        --depth_;
        return ok;
    }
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

void Database::rollback()
{
    if (shared_) {
        if (depth_ > 0)
            --depth_;
        shared_->rollback();
        return;
    }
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

Result<ChangeStamp> Database::changeStamp()
{
    if (shared_) {
        // One round trip: the stamp every action that changed the book
        // moved (commit()), ours included.
        Recordset rs = Query(QString::fromUtf8(SqlDialect::postgres().changeStampQuery));
        if (!rs.isValid() || rs.IsEOF())
            return Failure::of(rs, *this);
        ChangeStamp s;
        s.connection = connection_;
        s.changes = 0;
        s.dataVersion = rs.integer(QStringLiteral("n"));
        // Absent in a book no restore or upload has reached since this
        // version: none counted yet.
        s.restores = rs.integer(QStringLiteral("restores"));
        return s;
    }
    if (!db_)
        return Failure{DbFailure::NotOpen, moquan::failureText(DbFailure::NotOpen)};
    ChangeStamp s;
    s.connection = connection_;
    s.changes = sqlite3_total_changes64(db_);
    // One step of a tiny statement: the cheap way to learn of commits by
    // others (our own ones are counted by the total of changes).
    Recordset rs = Query(QStringLiteral("PRAGMA data_version"));
    if (!rs.isValid() || rs.IsEOF())
        return Failure::of(rs, *this);
    s.dataVersion = rs.integerAt(1);
    return s;
}

bool Database::engineIdle() const
{
    if (shared_)
        return shared_->idleOnServer();
    return !db_ || sqlite3_get_autocommit(db_);
}

PgSettings Database::sharedSettings() const
{
    return sharedSettings_ ? *sharedSettings_ : PgSettings{};
}

bool Database::inTransaction() const
{
    if (shared_)
        return depth_ > 0 || shared_->inTransaction();
    return db_ && (depth_ > 0 || !sqlite3_get_autocommit(db_));
}

Database &database()
{
    static Database db;
    return db;
}

} // namespace moquan
