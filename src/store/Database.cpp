#include "store/Database.h"

#include "store/Schema.h"
#include "store/ServerWait.h"
#include "store/SharedBook.h"
#include "store/SqlDialect.h"
#include "store/SqliteConnection.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

namespace moquan {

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
    auto file = std::make_unique<SqliteConnection>(lockWait());
    const bool ok = file->open(path, create);
    conn_ = std::move(file);
    takeFailure();
    if (!ok) {
        conn_.reset();
        return OpenResult::CannotOpen;
    }
    connection_ = nextConnection();
    return create ? OpenResult::Created : OpenResult::Opened;
}

bool Database::openForReading(const QString &path, Reading reading)
{
    close();
    path_ = path;
    auto file = std::make_unique<SqliteConnection>(lockWait());
    if (!file->openForReading(path, reading == Reading::Frozen)) {
        lastError_ = file->lastError();
        return false;
    }
    conn_ = std::move(file);
    connection_ = nextConnection();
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
// Long enough to wait out another program's short write or our own backup's
// read lock, short enough that a window answers with a message rather than
// seeming to hang.  The wait is shared by all the statements of one user
// action: opening a list or starting the program runs many, and each waiting
// the whole time froze the window for 17 s under another program's lock.
int Database::lockWaitMs(int count)
{
    if (lockWaitLimitMs_ <= 0)
        return 0;
    if (count == 0 && !lockWaitRunning()) {
        lockWaitTurn_ = g_actionTurn.load();
        lockWait_.start();
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            QTimer::singleShot(0, app, [] { ++g_actionTurn; });
    }
    const qint64 left = qMin(kBusyTimeoutMs, lockWaitLimitMs_) - lockWait_.elapsed();
    if (left <= 0)
        return 0;
    return int(std::min<qint64>(left, count < 10 ? 5 : 25));
}

bool Database::lockWaitRunning() const
{
    return lockWait_.isValid() && lockWaitTurn_ == g_actionTurn.load()
        && lockWait_.elapsed() < kBusyTimeoutMs + kActionGapMs;
}

LockWait Database::lockWait()
{
    return [this](int count) { return lockWaitMs(count); };
}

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
// (SqlDialect::lockRows; empty: none): the first such statement of an action joins the
// book (Database::joinSharedAction).
bool holdsRows(const QString &sql, const char *lockRows)
{
    return writesRows(sql)
        || sql.endsWith(QLatin1String(lockRows), Qt::CaseInsensitive);
}

} // namespace

bool Database::joinAction()
{
    const char *join = dialect().joinAction;
    if (joined_ || !*join)
        return true;
    std::unique_ptr<Rows> joined = conn_->queryRows(QString::fromUtf8(join), {});
    takeFailure();
    if (!joined)
        return false;
    if (joined->IsEOF() || joined->integerAt(1) == 0) {
        recordFailure(DbFailure::Restoring, QStringLiteral("the book is being restored"));
        return false;
    }
    joined_ = true;
    return true;
}

bool Database::changeNeedsAction() const { return depth_ == 0 && *dialect().bumpChangeStamp; }

QString Database::bookName() const { return isShared() ? sharedName_ : path_; }

const SqlDialect &Database::dialect() const
{
    return conn_ ? conn_->dialect() : SqlDialect::sqlite();
}

sqlite3 *Database::handle() const
{
    const auto *file = dynamic_cast<const SqliteConnection *>(conn_.get());
    return file ? file->handle() : nullptr;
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
    PgOpenResult r;
    std::unique_ptr<SharedConnection> c = newSharedConnection(&r);
    if (!c)
        return r;
    r = create ? c->connectTo(settings) : c->open(settings);
    if (r.ok() && create && !createSchema(*c))
        r = {PgOpenFailure::Other, c->lastError()};
    if (!r.ok()) {
        lastError_ = r.detail;
        return r;
    }
    conn_ = std::move(c);
    sharedName_ = settings.displayName();
    sharedSettings_ = std::make_unique<PgSettings>(settings);
    path_.clear();
    connection_ = nextConnection();
    return r;
}

void Database::takeFailure()
{
    lastFailure_ = conn_->lastFailure();
    failureColumn_ = conn_->failureColumn();
    lastError_ = conn_->lastError();
    failureSentence_ = conn_->failureSentence();
}

bool Database::waitingForServer() const { return conn_ && conn_->waitingForServer(); }

BackgroundReads::BackgroundReads(Database &db) : db_(db)
{
    if (db_.conn_)
        db_.conn_->setAnswerWait(kBackgroundWaitMs);
}

BackgroundReads::~BackgroundReads()
{
    if (db_.conn_)
        db_.conn_->setAnswerWait(-1);
}

void Database::close()
{
    depth_ = 0;
    wrote_ = joined_ = false;
    conn_.reset();
    sharedName_.clear();
    sharedSettings_.reset();
}

void Database::recordFailure(DbFailure failure, const QString &message)
{
    failureSentence_.clear();
    lastFailure_ = failure;
    failureColumn_.clear();
    lastError_ = message;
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

bool Database::startStatement()
{
    if (conn_)
        return true;
    recordFailure(DbFailure::NotOpen, QStringLiteral("the database is not open"));
    return false;
}

Recordset Database::Query(const QString &sql, const QVariantList &params)
{
    if (!startStatement())
        return Recordset();
    if (depth_ > 0 && holdsRows(sql, dialect().lockRows) && !joinAction())
        return Recordset();
    std::unique_ptr<Rows> rows = conn_->queryRows(sql, params);
    takeFailure();
    if (!rows)
        return Recordset();
    // An INSERT … RETURNING is read as a query.
    if (depth_ > 0 && writesRows(sql))
        wrote_ = true;
    return Recordset(std::move(rows));
}

bool Database::ExecuteSql(const QString &sql, const QVariantList &params)
{
    if (!startStatement())
        return false;
    if (changeNeedsAction()) {
        // A change on its own is an action of its own, so that it moves
        // the book's change stamp like any other.
        Transaction tx(*this);
        return tx.isActive() && ExecuteSql(sql, params) && tx.commit();
    }
    if (depth_ > 0 && holdsRows(sql, dialect().lockRows) && !joinAction())
        return false;
    const bool ok = conn_->ExecuteSql(sql, params);
    takeFailure();
    if (ok && depth_ > 0 && writesRows(sql))
        wrote_ = true;
    return ok;
}

std::optional<qint64> Database::insertReturningId(const QString &sql, const QVariantList &params)
{
    if (!startStatement())
        return std::nullopt;
    if (changeNeedsAction()) {
        Transaction tx(*this);
        if (!tx.isActive())
            return std::nullopt;
        const std::optional<qint64> id = insertReturningId(sql, params);
        return id && tx.commit() ? id : std::nullopt;
    }
    if (depth_ > 0 && !joinAction())
        return std::nullopt;
    const std::optional<qint64> id = conn_->insertReturningId(sql, params);
    takeFailure();
    if (id && depth_ > 0)
        wrote_ = true;
    return id;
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
    if (!startStatement())
        return false;
    if (changeNeedsAction()) {
        Transaction tx(*this);
        return tx.isActive() && insertRows(table, columns, values) && tx.commit();
    }
    if (depth_ > 0 && !joinAction())
        return false;
    const bool ok = conn_->insertRows(table, columns, values);
    takeFailure();
    if (ok && depth_ > 0)
        wrote_ = true;
    return ok;
}

qint64 Database::lastInsertId() const { return conn_ ? conn_->lastInsertId() : 0; }

int Database::changes() const { return conn_ ? conn_->changes() : 0; }

bool Database::begin()
{
    if (!startStatement())
        return false;
    const bool ok = conn_->begin();
    takeFailure();
    if (ok && depth_++ == 0)
        wrote_ = joined_ = false;
    return ok;
}

bool Database::commit()
{
    if (!conn_ || depth_ == 0) {
        recordFailure(conn_ ? DbFailure::Other : DbFailure::NotOpen,
                      QStringLiteral("no transaction to commit"));
        return false;
    }
    // The outermost level of an action that changed rows moves the book's
    // change stamp, where the book keeps one, last of all, so that the
    // stamp's row is held only while the commit runs and every desk's
    // refresh sees the action once it is stored.
    const char *bump = dialect().bumpChangeStamp;
    bool ok = true;
    if (depth_ == 1 && wrote_ && *bump && !conn_->ExecuteSql(QString::fromUtf8(bump), {})) {
        takeFailure();
        conn_->rollback();
        ok = false;
    } else {
        ok = conn_->commit();
        takeFailure();
    }
    --depth_;
    return ok;
}

void Database::rollback()
{
    if (!conn_)
        return;
    if (depth_ > 0)
        --depth_;
    conn_->rollback();
}

bool Database::engineIdle() const { return !conn_ || conn_->engineIdle(); }

PgSettings Database::sharedSettings() const
{
    return sharedSettings_ ? *sharedSettings_ : PgSettings{};
}

bool Database::inTransaction() const
{
    return conn_ && (depth_ > 0 || conn_->inTransaction());
}

Database &database()
{
    static Database db;
    return db;
}

} // namespace moquan
