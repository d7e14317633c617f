#include "store/PgConnection.h"

#include "store/BoundValue.h"
#include "store/SqlDialect.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libpq-fe.h>
#include <limits>
#include <poll.h>
#include <thread>
#include <vector>

namespace moquan {

namespace {

// The types a result column may have that are read as something other than
// text (the numbers of PostgreSQL's built-in types, the same on every server).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

bool isIntegerType(Oid t) { return t == Int8Oid || t == Int2Oid || t == Int4Oid || t == OidOid; }

// How long opening a connection, or making it again, may take.
constexpr int kConnectTimeoutMs = 10000;

// How many statement texts a connection keeps turned into "$n".
constexpr qsizetype kStatementCache = 1000;

// A whole number written by the server, or false.
bool wholeNumber(const char *text, qint64 *value)
{
    if (!*text)
        return false;
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    *value = v;
    return true;
}

qint64 toInteger(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

struct Classified {
    DbFailure failure;
    QString column;
};

// The kind of a failed statement from its SQLSTATE (PostgreSQL's appendix
// "Error Codes"), and the column where the user can act on it.
Classified classify(const PGresult *res)
{
    const char *field = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray state(field ? field : "");
    const auto diag = [res](int code) {
        const char *v = res ? PQresultErrorField(res, code) : nullptr;
        return v ? QString::fromUtf8(v) : QString();
    };
    // check_violation: the only checks are the lengths, named after their
    // column (store/Schema.cpp).
    if (state == "23514")
        return {DbFailure::TooLong, diag(PG_DIAG_CONSTRAINT_NAME)};
    if (state == "22001") // string_data_right_truncation
        return {DbFailure::TooLong, diag(PG_DIAG_COLUMN_NAME)};
    if (state.startsWith("23")) // unique, not null, foreign key, exclusion
        return {DbFailure::Constraint, {}};
    if (state == "22P02" || state == "22003" || state == "22018" || state == "42804")
        return {DbFailure::NotANumber, diag(PG_DIAG_COLUMN_NAME)};
    if (state == "40001" || state == "40P01") // serialization failure, deadlock
        return {DbFailure::Conflict, {}};
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return {DbFailure::Unreachable, {}};
    if (state == "2200H") // sequence_generator_limit_exceeded: the numbering ran out
        return {DbFailure::NumbersUsedUp, {}};
    if (state == "53100") // disk_full
        return {DbFailure::DiskFull, {}};
    if (state == "55P03" || state == "57014") // lock_not_available, query_canceled (timeouts)
        return {DbFailure::Busy, {}};
    if (state == "XX001" || state == "XX002") // data_corrupted, index_corrupted
        return {DbFailure::Damaged, {}};
    if (state == "58030") // io_error
        return {DbFailure::IoError, {}};
    return {DbFailure::Other, {}};
}

// libpq's message for a connection that failed, without the SQLSTATE that
// the verbose form puts before the server's words and without the server's
// source location, on one line.
QString connectMessage(const QString &verbose)
{
    static const QRegularExpression code(QStringLiteral("\\b[0-9A-Z]{5}: "));
    QStringList lines;
    for (const QString &line : verbose.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().startsWith(QLatin1String("LOCATION:")))
            lines << line.trimmed();
    return lines.join(QLatin1Char(' ')).replace(code, QString()).simplified();
}

// The failure of an encrypted connection from libpq's words (its messages
// in fe-secure-openssl.c and fe-connect.c), or None when it is not one.
PgOpenFailure tlsFailure(const QString &words)
{
    if (words.contains(QLatin1String("server does not support SSL")))
        return PgOpenFailure::TlsNotOffered;
    if (words.contains(QLatin1String("does not match host name"))
        || words.contains(QLatin1String("could not get server's host name")))
        return PgOpenFailure::TlsWrongHost;
    if (words.contains(QLatin1String("root certificate file"))
        || words.contains(QLatin1String("could not load root certificate"))
        || words.contains(QLatin1String("certificate present, but not private key")))
        return PgOpenFailure::TlsCaFile;
    if (words.contains(QLatin1String("certificate verify failed"))
        || words.contains(QLatin1String("certificate has expired")))
        return PgOpenFailure::TlsUntrusted;
    if (words.contains(QLatin1String("SSL")))
        return PgOpenFailure::Tls;
    return PgOpenFailure::None;
}

PgOpenResult connectFailure(PGconn *c, ServerWaitOutcome outcome)
{
    if (outcome == ServerWaitOutcome::TimedOut)
        return {PgOpenFailure::NoAnswer, QStringLiteral("timeout expired")};
    if (outcome == ServerWaitOutcome::Cancelled)
        return {PgOpenFailure::Cancelled, QStringLiteral("cancelled")};
    const QString verbose = QString::fromUtf8(PQerrorMessage(c));
    const QString detail = connectMessage(verbose);
    // The server's refusals carry their SQLSTATE (the verbose form:
    // "FATAL:  28P01: password authentication failed …"); libpq's own, such
    // as a refused connection, carry none.
    static const QRegularExpression serverCode(
        QStringLiteral("(?:FATAL|ERROR|致命错误|错误):\\s+([0-9A-Z]{5}):"));
    const QRegularExpressionMatch m = serverCode.match(verbose);
    if (m.hasMatch()) {
        const QString state = m.captured(1);
        if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
            return {PgOpenFailure::WrongPassword, detail};
        if (state == QLatin1String("3D000"))
            return {PgOpenFailure::NoDatabase, detail};
        if (state == QLatin1String("57P03")) // starting up or shutting down
            return {PgOpenFailure::Refused, detail};
        return {PgOpenFailure::Other, detail};
    }
    if (PQconnectionNeedsPassword(c))
        return {PgOpenFailure::WrongPassword, detail};
    if (const PgOpenFailure tls = tlsFailure(verbose); tls != PgOpenFailure::None)
        return {tls, detail};
    return {PgOpenFailure::Refused, detail};
}

// After a statement was given up, how long the server's answer to the
// cancel may take before the connection is dropped: a server that is only
// busy answers at once; a stopped one never does.
constexpr int kCancelGraceMs = 1000;

// TCP keepalives: an idle connection whose server or cable went away is
// found within kKeepaliveIdleS + kKeepaliveCount * kKeepaliveIntervalS
// seconds instead of at the next statement, and a statement whose bytes
// the server does not acknowledge fails after kTcpUserTimeoutMs (the
// kernel's own retries would take some 15 minutes).  Not used on a socket.
constexpr int kKeepaliveIdleS = 10;
constexpr int kKeepaliveIntervalS = 5;
constexpr int kKeepaliveCount = 3;
constexpr int kTcpUserTimeoutMs = kServerDeadlineMs;

} // namespace

QByteArray pgStatementText(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    int highest = 0;
    // Copies sql[from..to] (to included, clamped to the end) and returns `to`.
    const auto copy = [&](qsizetype from, qsizetype to) {
        out += QStringView(sql).mid(from, to - from + 1);
        return to;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted text or name: a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n && !(sql[j] == c && !(j + 1 < n && sql[j + 1] == c)))
                j += sql[j] == c ? 2 : 1;
            i = copy(i, j);
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = copy(i, end < 0 ? n - 1 : end);
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = copy(i, end < 0 ? n - 1 : end + 1);
        } else if (c == QLatin1Char('?')) {
            // "?" takes the number after the highest so far, as in SQLite;
            // "?N" is the N-th value.
            qsizetype j = i + 1;
            int number = 0;
            while (j < n && sql[j] >= QLatin1Char('0') && sql[j] <= QLatin1Char('9')
                   && number < 100000)
                number = number * 10 + (sql[j++].unicode() - '0');
            if (j == i + 1)
                number = highest + 1;
            highest = qMax(highest, number);
            out += QLatin1Char('$') + QString::number(number);
            i = j - 1;
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// ---- PgRecordset ------------------------------------------------------------

PgRecordset::PgRecordset(PGresult *res) : res_(res), rows_(PQntuples(res)), columns_(PQnfields(res))
{
    for (int i = 0; i < columns_; ++i) {
        const QString name = QString::fromUtf8(PQfname(res_, i)).toLower();
        if (!names_.contains(name))
            names_.insert(name, i);
    }
}

PgRecordset::~PgRecordset() { CloseRecordset(); }

PgRecordset::PgRecordset(PgRecordset &&other) noexcept
    : res_(other.res_), rows_(other.rows_), columns_(other.columns_), row_(other.row_),
      names_(std::move(other.names_))
{
    other.res_ = nullptr;
    other.rows_ = other.columns_ = other.row_ = 0;
}

PgRecordset &PgRecordset::operator=(PgRecordset &&other) noexcept
{
    if (this != &other) {
        CloseRecordset();
        res_ = other.res_;
        rows_ = other.rows_;
        columns_ = other.columns_;
        row_ = other.row_;
        names_ = std::move(other.names_);
        other.res_ = nullptr;
        other.rows_ = other.columns_ = other.row_ = 0;
    }
    return *this;
}

void PgRecordset::CloseRecordset()
{
    if (res_)
        PQclear(res_);
    res_ = nullptr;
    rows_ = columns_ = row_ = 0;
    names_.clear();
}

const char *PgRecordset::raw(int column, int *length) const
{
    const int i = column - 1;
    if (!res_ || row_ >= rows_ || i < 0 || i >= columns_ || PQgetisnull(res_, row_, i))
        return nullptr;
    if (length)
        *length = PQgetlength(res_, row_, i);
    return PQgetvalue(res_, row_, i);
}

unsigned PgRecordset::type(int column) const
{
    return column >= 1 && column <= columns_ ? PQftype(res_, column - 1) : 0;
}

bool PgRecordset::isNullAt(int column) const
{
    const int i = column - 1;
    return res_ && row_ < rows_ && i >= 0 && i < columns_ && PQgetisnull(res_, row_, i);
}

QByteArray PgRecordset::bytesAt(int column) const
{
    int length = 0;
    const char *text = raw(column, &length);
    if (!text)
        return QByteArray();
    if (type(column) != ByteaOid)
        return QByteArray(text, length);
    size_t size = 0;
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
    if (!bytes)
        return QByteArray();
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(size));
    PQfreemem(bytes);
    return out.isNull() ? QByteArray("") : out;
}

QVariant PgRecordset::ReadColByIndex(int column) const
{
    int length = 0;
    const char *text = raw(column, &length);
    if (!text)
        return QString();
    const Oid t = type(column);
    if (isIntegerType(t))
        return qint64(std::strtoll(text, nullptr, 10));
    if (t == BoolOid)
        return qint64(*text == 't' ? 1 : 0);
    if (t == Float8Oid || t == Float4Oid)
        return std::strtod(text, nullptr);
    if (t == NumericOid) {
        qint64 whole = 0;
        if (wholeNumber(text, &whole))
            return whole;
        return std::strtod(text, nullptr);
    }
    if (t == ByteaOid)
        return bytesAt(column);
    return QString::fromUtf8(text, length);
}

qint64 PgRecordset::integerAt(int column) const
{
    const char *text = raw(column);
    if (!text)
        return 0;
    const Oid t = type(column);
    if (t == BoolOid)
        return *text == 't' ? 1 : 0;
    if (t == Float8Oid || t == Float4Oid)
        return toInteger(std::strtod(text, nullptr));
    qint64 whole = 0;
    if (wholeNumber(text, &whole))
        return whole;
    // A real, or a text that starts with a number (read as far as it goes).
    return toInteger(std::strtod(text, nullptr));
}

double PgRecordset::numberAt(int column) const
{
    const char *text = raw(column);
    if (!text)
        return 0;
    if (type(column) == BoolOid)
        return *text == 't' ? 1 : 0;
    return std::strtod(text, nullptr);
}

QString PgRecordset::textAt(int column) const
{
    int length = 0;
    const char *text = raw(column, &length);
    if (!text)
        return QString();
    const Oid t = type(column);
    if (t == BoolOid)
        return *text == 't' ? QStringLiteral("1") : QStringLiteral("0");
    if (t == ByteaOid)
        return QString::fromUtf8(bytesAt(column));
    return QString::fromUtf8(text, length);
}

QString PgRecordset::columnName(int column) const
{
    if (!res_ || column < 1 || column > columns_)
        return QString();
    return QString::fromUtf8(PQfname(res_, column - 1));
}

int PgRecordset::columnIndex(const QString &column) const
{
    const auto it = names_.constFind(column.toLower());
    return it == names_.cend() ? 0 : it.value() + 1;
}

// ---- PgConnection -----------------------------------------------------------

PgConnection::~PgConnection() { close(); }

void PgConnection::close()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    open_ = false;
    parked_ = false;
    depth_ = 0;
    reconnectFailures_ = 0;
    statements_.clear();
}

bool PgConnection::isOpen() const { return open_; }

int PgConnection::serverVersion() const { return conn_ ? PQserverVersion(conn_) : 0; }

const SqlDialect &PgConnection::dialect() const { return SqlDialect::postgres(); }

bool PgConnection::engineIdle() const
{
    return !conn_ || PQstatus(conn_) != CONNECTION_OK
        || PQtransactionStatus(conn_) == PQTRANS_IDLE;
}

int PgConnection::backendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }

qint64 PgConnection::now() const
{
    if (clock_)
        return clock_();
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

ServerWaitRequest PgConnection::newRequest() const
{
    ServerWaitRequest r;
    r.since.start();
    if (answerWaitMs_ >= 0) {
        r.deadlineMs = answerWaitMs_;
        r.noticeMs = -1;
    } else {
        r.deadlineMs = serverDeadlineMs();
        r.noticeMs = kServerNoticeMs;
    }
    return r;
}

PgOpenResult PgConnection::connectTo(const PgSettings &settings)
{
    close();
    keys_.clear();
    values_.clear();
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys_.emplace_back(key);
            values_.push_back(value.toUtf8());
        }
    };
    add("host", settings.host);
    add("port", QString::number(settings.port));
    add("dbname", settings.database);
    add("user", settings.user);
    add("password", settings.password);
    switch (settings.tls) {
    case PgSettings::Tls::Prefer:
        add("sslmode", QStringLiteral("prefer"));
        break;
    case PgSettings::Tls::Require:
        add("sslmode", QStringLiteral("require"));
        break;
    case PgSettings::Tls::VerifyFull:
        add("sslmode", QStringLiteral("verify-full"));
        // Never libpq's default of ~/.postgresql/root.crt: the file the
        // user chose, or one that cannot exist, so that a missing choice
        // is told rather than some other CA trusted.
        add("sslrootcert",
            settings.caFile.isEmpty() ? QStringLiteral("/nonexistent/moquan-ca.crt")
                                      : settings.caFile);
        break;
    }
    add("connect_timeout", QString::number(kConnectTimeoutMs / 1000));
    add("keepalives", QStringLiteral("1"));
    add("keepalives_idle", QString::number(kKeepaliveIdleS));
    add("keepalives_interval", QString::number(kKeepaliveIntervalS));
    add("keepalives_count", QString::number(kKeepaliveCount));
    add("tcp_user_timeout", QString::number(kTcpUserTimeoutMs));
    add("application_name", QStringLiteral("moquan"));
    add("client_encoding", QStringLiteral("UTF8"));
    PgOpenResult why;
    PGconn *c = connectNow(&why);
    if (!c)
        return why;
    conn_ = c;
    open_ = true;
    lastFailure_ = DbFailure::None;
    lastError_.clear();
    sentence_.clear();
    setUpSession();
    return {};
}

PGconn *PgConnection::connectNow(PgOpenResult *why)
{
    std::vector<const char *> k;
    std::vector<const char *> v;
    for (size_t i = 0; i < keys_.size(); ++i) {
        k.push_back(keys_[i].constData());
        v.push_back(values_[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    ++connectAttempts_;
    // expand_dbname 0: a database name is a name, never a connection string.
    PGconn *c = PQconnectStartParams(k.data(), v.data(), 0);
    if (!c) {
        *why = {PgOpenFailure::Other, QStringLiteral("out of memory")};
        return nullptr;
    }
    // The verbose form puts the SQLSTATE into the server's refusals.
    PQsetErrorVerbosity(c, PQERRORS_VERBOSE);
    ServerWaitOutcome outcome = ServerWaitOutcome::Ready;
    if (PQstatus(c) != CONNECTION_BAD) {
        ServerWaitRequest request = newRequest();
        request.deadlineMs = qMin(request.deadlineMs, kConnectTimeoutMs);
        PostgresPollingStatusType state = PGRES_POLLING_WRITING;
        while (state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
            request.socket = PQsocket(c);
            request.forWrite = state == PGRES_POLLING_WRITING;
            if (request.socket < 0)
                break;
            outcome = waitForServer(request);
            if (outcome != ServerWaitOutcome::Ready)
                break;
            state = PQconnectPoll(c);
        }
        serverWaitFinished();
    }
    if (outcome != ServerWaitOutcome::Ready || PQstatus(c) != CONNECTION_OK) {
        *why = connectFailure(c, outcome);
        PQfinish(c);
        return nullptr;
    }
    PQsetErrorVerbosity(c, PQERRORS_DEFAULT);
    // Notices ("… does not exist, skipping") are not failures; libpq would
    // print them on standard error.
    PQsetNoticeProcessor(
        c, [](void *, const char *) {}, nullptr);
    if (PQserverVersion(c) < kOldestPgServer) {
        *why = {PgOpenFailure::TooOld, QString::fromUtf8(PQparameterStatus(c, "server_version"))};
        PQfinish(c);
        return nullptr;
    }
    // Sending never blocks: a statement goes out, and its answer is waited
    // for, through waitForServer, within the deadline.
    PQsetnonblocking(c, 1);
    return c;
}

bool PgConnection::setUpSession()
{
    bool ok = true;
    for (const QString &sql : SqlDialect::postgres().connectionSetup)
        ok = run(sql.toUtf8()) && ok;
    return ok;
}

PgOpenResult PgConnection::open(const PgSettings &settings)
{
    PgOpenResult r = connectTo(settings);
    if (!r.ok())
        return r;
    switch (checkSchema(*this)) {
    case SchemaCheck::Ok:
        return r;
    case SchemaCheck::MissingTables:
        r = {PgOpenFailure::NotOurSchema, QString()};
        break;
    case SchemaCheck::NotADatabase:
        r = lastFailure_ == DbFailure::NoAnswer ? PgOpenResult{PgOpenFailure::NoAnswer, lastError_}
                                                : PgOpenResult{PgOpenFailure::Other, lastError_};
        break;
    }
    close();
    return r;
}

void PgConnection::recordFailure(DbFailure failure, const QString &message,
                                 const QString &sentence)
{
    lastFailure_ = failure;
    failureColumn_.clear();
    lastError_ = message;
    sentence_ = sentence;
}

void PgConnection::recordFailure(PGresult *res)
{
    if (connectionLost()) {
        recordFailure(DbFailure::Unreachable,
                      conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed()
                            : QStringLiteral("the connection was lost"));
        return;
    }
    const Classified c = classify(res);
    lastFailure_ = c.failure;
    failureColumn_ = c.column;
    sentence_.clear();
    lastError_ =
        QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_)).trimmed();
}

QString PgConnection::failureText() const
{
    if (!sentence_.isEmpty() && lastFailure_ != DbFailure::None)
        return sentence_;
    const QString text = moquan::failureText(lastFailure_, failureColumn_);
    return lastFailure_ == DbFailure::Other && !lastError_.isEmpty()
        ? text + QStringLiteral("（") + lastError_ + QStringLiteral("）")
        : text;
}

bool PgConnection::levelFailed() const
{
    return conn_ && PQtransactionStatus(conn_) == PQTRANS_INERROR;
}

bool PgConnection::connectionLost() const { return !conn_ || PQstatus(conn_) == CONNECTION_BAD; }

void PgConnection::dropConnection()
{
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
    parked_ = false;
}

bool PgConnection::reconnect()
{
    // The reads nobody asked for (the refresh of every idle desk) wait out
    // the pause, so a refused login or a server that is gone is not knocked
    // at every few seconds; a user's action tries at once: the user may
    // just have had the password put right on the server.
    if (reconnectFailures_ > 0 && now() < nextReconnectAt_ && answerWaitMs_ >= 0) {
        recordFailure(reconnectFailure_, reconnectError_, reconnectSentence_);
        return false;
    }
    dropConnection();
    PgOpenResult why;
    PGconn *c = connectNow(&why);
    if (!c) {
        ++reconnectFailures_;
        nextReconnectAt_ = now() + reconnectPauseMs(reconnectFailures_);
        if (why.kind == PgOpenFailure::WrongPassword)
            recordFailure(DbFailure::LoginRefused, why.detail,
                          why.text()
                              + QStringLiteral("。请在“设置 → 数据管理 → 共享账本”里改正用户名和"
                                               "密码，再点“使用共享账本”"));
        else if (why.kind == PgOpenFailure::Cancelled)
            recordFailure(DbFailure::NoAnswer, why.detail,
                          QStringLiteral("已取消：没有连上服务器，这次操作没有保存"));
        else
            recordFailure(DbFailure::Unreachable, why.detail,
                          why.kind == PgOpenFailure::NoAnswer || why.kind == PgOpenFailure::Refused
                              ? QString()
                              : moquan::failureText(DbFailure::Unreachable) + QStringLiteral("：")
                                  + why.text());
        reconnectFailure_ = lastFailure_;
        reconnectError_ = lastError_;
        reconnectSentence_ = sentence_;
        return false;
    }
    conn_ = c;
    reconnectFailures_ = 0;
    // A new session: its settings are made again.
    return setUpSession();
}

bool PgConnection::takeParkedAnswer()
{
    if (answerWaitMs_ >= 0) {
        // A background read: no wait at all, and no second statement out
        // while the first is.
        if (PQconsumeInput(conn_) && PQisBusy(conn_)) {
            recordFailure(DbFailure::NoAnswer,
                          QStringLiteral("the server has not answered the last statement yet"),
                          QStringLiteral("服务器暂时没有回应"));
            return false;
        }
    }
    parked_ = false;
    lastFailure_ = DbFailure::None;
    sentence_.clear();
    // The answer belongs to a read nobody waits for any more.
    PGresult *res = awaitAnswer();
    PQclear(res);
    return conn_ != nullptr && lastFailure_ != DbFailure::NoAnswer;
}

// Every statement, begin() and commit() starts here, so lastFailure() always
// speaks of the latest of them.
bool PgConnection::startStatement()
{
    if (!open_) {
        recordFailure(DbFailure::NotOpen, QStringLiteral("the database is not open"));
        return false;
    }
    if (inFlight_) {
        // The window is kept painted while a statement waits, so its timers
        // run: none of them may send another statement on this connection.
        recordFailure(DbFailure::NoAnswer, QStringLiteral("a statement is out"),
                      QStringLiteral("正在等待服务器回应，请稍候"));
        return false;
    }
    if (parked_ && conn_ && !takeParkedAnswer())
        return false;
    if (connectionLost()) {
        if (depth_ > 0) {
            // The action's transaction went with the connection: nothing of
            // it may be run on a new one.  The failure that lost it stays
            // the reason.
            if (lastFailure_ != DbFailure::Unreachable && lastFailure_ != DbFailure::NoAnswer)
                recordFailure(DbFailure::Unreachable, QStringLiteral("the connection was lost"));
            return false;
        }
        // Between actions: the next one connects again.
        if (!reconnect())
            return false;
    }
    if (depth_ > 0 && levelFailed()) {
        // A statement of this level failed: the server runs nothing more of
        // it until it is rolled back.  That failure stays the reason.
        if (lastFailure_ == DbFailure::None)
            recordFailure(DbFailure::Other, QString());
        lastError_ = QStringLiteral("an earlier statement of this action failed");
        return false;
    }
    lastFailure_ = DbFailure::None;
    failureColumn_.clear();
    lastError_.clear();
    sentence_.clear();
    return true;
}

bool PgConnection::flushOut(const ServerWaitRequest &request, ServerWaitOutcome *outcome)
{
    ServerWaitRequest r = request;
    for (;;) {
        const int f = PQflush(conn_);
        if (f <= 0)
            return true; // sent, or broken (the answer says so)
        r.socket = PQsocket(conn_);
        r.forWrite = true;
        *outcome = waitForServer(r);
        if (*outcome != ServerWaitOutcome::Ready)
            return false;
        // Read what the server says meanwhile, or it may stop reading us
        // while its own output is full.
        PQconsumeInput(conn_);
    }
}

PGresult *PgConnection::awaitAnswer(bool committing)
{
    if (!conn_)
        return nullptr;
    const ServerWaitRequest request = newRequest();
    inFlight_ = true;
    ServerWaitOutcome outcome = ServerWaitOutcome::Ready;
    PGresult *last = nullptr;
    if (flushOut(request, &outcome)) {
        ServerWaitRequest r = request;
        for (;;) {
            while (PQisBusy(conn_)) {
                r.socket = PQsocket(conn_);
                r.forWrite = false;
                outcome = r.socket < 0 ? ServerWaitOutcome::Ready : waitForServer(r);
                if (outcome != ServerWaitOutcome::Ready || !PQconsumeInput(conn_))
                    break;
            }
            if (outcome != ServerWaitOutcome::Ready)
                break;
            PGresult *res = PQgetResult(conn_);
            if (!res)
                break;
            const ExecStatusType status = PQresultStatus(res);
            // As PQexec: the first failure stays the answer.
            if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
                PQclear(res);
            } else {
                PQclear(last);
                last = res;
            }
            if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
                break;
            if (connectionLost())
                break;
        }
    }
    inFlight_ = false;
    if (outcome != ServerWaitOutcome::Ready) {
        PQclear(last);
        last = giveUp(outcome, committing);
    }
    serverWaitFinished();
    return last;
}

PGresult *PgConnection::giveUp(ServerWaitOutcome outcome, bool committing)
{
    if (answerWaitMs_ >= 0 && outcome == ServerWaitOutcome::TimedOut && !committing) {
        // A background read: its answer is left to come and taken by the
        // next statement; the window goes on with what it showed.
        parked_ = true;
        recordFailure(DbFailure::NoAnswer, QStringLiteral("the server has not answered yet"),
                      QStringLiteral("服务器暂时没有回应"));
        return nullptr;
    }
    // Asked on a thread of its own: PQcancel waits for the server to take
    // the request, and a stopped server never does.
    if (PGcancel *cancel = PQgetCancel(conn_)) {
        std::thread([cancel] {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }).detach();
    }
    ServerWaitRequest grace;
    grace.since.start();
    grace.deadlineMs = kCancelGraceMs;
    grace.noticeMs = -1;
    bool answered = false;
    PGresult *last = nullptr;
    while (!answered) {
        grace.socket = PQsocket(conn_);
        if (grace.socket < 0 || pollServer(grace) != ServerWaitOutcome::Ready
            || !PQconsumeInput(conn_))
            break;
        while (!PQisBusy(conn_)) {
            PGresult *res = PQgetResult(conn_);
            if (!res) {
                answered = true;
                break;
            }
            if (last && PQresultStatus(last) == PGRES_FATAL_ERROR) {
                PQclear(res);
            } else {
                PQclear(last);
                last = res;
            }
        }
    }
    const bool done = answered && last
        && (PQresultStatus(last) == PGRES_COMMAND_OK || PQresultStatus(last) == PGRES_TUPLES_OK);
    if (done)
        return last; // it ended before the cancel reached it
    PQclear(last);
    if (!answered) {
        // The server said nothing: the connection is dropped, and the
        // server, once it runs again, finds it closed and rolls the open
        // transaction back.  The next action connects again.
        dropConnection();
    }
    const bool cancelled = outcome == ServerWaitOutcome::Cancelled;
    const QString english = cancelled ? QStringLiteral("cancelled by the user")
                                      : QStringLiteral("no answer from the server within %1 s")
                                            .arg(serverDeadlineMs() / 1000);
    QString sentence;
    if (committing && !answered)
        // The commit may have reached the server before it stopped: it
        // stores the whole action or none of it, but which is unknown here.
        sentence = QStringLiteral("服务器没有回应，不能确定这次操作是否已经保存：请在服务器恢复后"
                                  "查看一下再决定是否重做");
    else if (cancelled)
        sentence = QStringLiteral("已取消：服务器没有回应，这次操作没有保存");
    else
        sentence = QStringLiteral("服务器 %1 秒没有回应，这次操作没有保存：服务器可能停住了，"
                                  "或者网络不通")
                       .arg(serverDeadlineMs() / 1000);
    recordFailure(DbFailure::NoAnswer, english, sentence);
    return nullptr;
}

const QByteArray &PgConnection::statementText(const QString &sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // Texts made for a number of rows ("in (?, ?, …)") may each be new:
        // the store's fixed statements are far fewer than this.
        if (statements_.size() >= kStatementCache)
            statements_.clear();
        it = statements_.insert(sql, pgStatementText(sql));
    }
    return it.value();
}

PGresult *PgConnection::exec(const QString &sql, const QVariantList &params)
{
    if (!startStatement())
        return nullptr;
    if (sql.trimmed().isEmpty()) {
        recordFailure(DbFailure::Other, QStringLiteral("empty statement"));
        return nullptr;
    }
    const QByteArray &text = statementText(sql);
    const int n = int(params.size());
    std::vector<QByteArray> values(static_cast<size_t>(n));
    std::vector<const char *> pointers(size_t(n), nullptr);
    std::vector<int> lengths(size_t(n), 0);
    std::vector<int> formats(size_t(n), 0);
    // Type 0: the server takes each value's type from where it stands (a
    // number for a bigint column, a text for a text column), as SQLite's
    // column types take what is bound.
    std::vector<Oid> types(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QVariant &v = params[i];
        QByteArray &value = values[size_t(i)];
        switch (boundKind(v)) {
        case BoundKind::Null:
            continue;
        case BoundKind::Whole:
            value = QByteArray::number(v.toLongLong());
            break;
        case BoundKind::Real:
            value = realText(v.toDouble());
            break;
        case BoundKind::Bytes:
            value = v.toByteArray();
            formats[size_t(i)] = 1; // the bytes as they are
            types[size_t(i)] = ByteaOid;
            break;
        case BoundKind::Text:
            value = v.toString().toUtf8();
        }
        pointers[size_t(i)] = value.isNull() ? "" : value.constData();
        lengths[size_t(i)] = int(value.size());
    }
    PGresult *res = nullptr;
    if (PQsendQueryParams(conn_, text.constData(), n, types.data(), pointers.data(),
                          lengths.data(), formats.data(), 0))
        res = awaitAnswer();
    else if (lastFailure_ == DbFailure::None)
        recordFailure(nullptr);
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        if (res || lastFailure_ == DbFailure::None)
            recordFailure(res);
        PQclear(res);
        return nullptr;
    }
    const char *command = PQcmdStatus(res);
    const bool insert = std::strncmp(command, "INSERT", 6) == 0;
    if (insert || std::strncmp(command, "UPDATE", 6) == 0
        || std::strncmp(command, "DELETE", 6) == 0)
        changes_ = std::atoi(PQcmdTuples(res));
    if (insert && status == PGRES_TUPLES_OK && PQntuples(res) > 0 && PQnfields(res) > 0)
        lastInsertId_ = std::strtoll(PQgetvalue(res, 0, 0), nullptr, 10);
    return res;
}

PgRecordset PgConnection::Query(const QString &sql, const QVariantList &params)
{
    PGresult *res = exec(sql, params);
    return res ? PgRecordset(res) : PgRecordset();
}

std::unique_ptr<Rows> PgConnection::queryRows(const QString &sql, const QVariantList &params)
{
    PGresult *res = exec(sql, params);
    return res ? std::unique_ptr<Rows>(new PgRecordset(res)) : nullptr;
}

std::optional<qint64> PgConnection::insertReturningId(const QString &sql,
                                                      const QVariantList &params)
{
    PgRecordset rs = Query(sql + QString::fromUtf8(dialect().returningId), params);
    if (!rs.isValid())
        return std::nullopt;
    if (rs.IsEOF()) {
        recordFailure(DbFailure::Other, QStringLiteral("the INSERT gave back no number"));
        return std::nullopt;
    }
    return rs.integerAt(1);
}

bool PgConnection::ExecuteSql(const QString &sql, const QVariantList &params)
{
    PGresult *res = exec(sql, params);
    PQclear(res);
    return res != nullptr;
}

bool PgConnection::ExecuteSqlWithBytes(const QString &sql, const QByteArray &bytes,
                                       const QVariantList &paramsAfter)
{
    QVariantList params;
    params << QVariant(bytes.isNull() ? QByteArray("") : bytes);
    params += paramsAfter;
    return ExecuteSql(sql, params);
}

namespace {

// One value in COPY's text format: \N for NULL, a backslash before the
// characters that would end the value or the row, bytes as bytea's hex
// form (whose own backslash is doubled).
void appendCopyValue(QByteArray &out, const QVariant &v)
{
    switch (boundKind(v)) {
    case BoundKind::Null:
        out += "\\N";
        return;
    case BoundKind::Whole:
        out += QByteArray::number(v.toLongLong());
        return;
    case BoundKind::Real:
        out += realText(v.toDouble());
        return;
    case BoundKind::Bytes:
        out += "\\\\x";
        out += v.toByteArray().toHex();
        return;
    case BoundKind::Text:
        break;
    }
    const QByteArray text = v.toString().toUtf8();
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

bool PgConnection::insertRows(const QString &table, const QStringList &columns,
                              const QVariantList &values)
{
    if (!startStatement())
        return false;
    const qsizetype width = columns.size();
    if (width == 0 || values.size() % width != 0) {
        recordFailure(DbFailure::Other, QStringLiteral("the values do not fill whole rows"));
        return false;
    }
    QByteArray data;
    for (qsizetype i = 0; i < values.size(); ++i) {
        appendCopyValue(data, values[i]);
        data += (i + 1) % width == 0 ? '\n' : '\t';
    }
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table, columns.join(QLatin1Char(',')))
                               .toUtf8();
    PGresult *res = PQsendQuery(conn_, sql.constData()) ? awaitAnswer() : nullptr;
    if (!res || PQresultStatus(res) != PGRES_COPY_IN) {
        if (res || lastFailure_ == DbFailure::None)
            recordFailure(res);
        PQclear(res);
        return false;
    }
    PQclear(res);
    // The rows and the end of the COPY, each queued when libpq has room
    // (it says 0 while its buffer is full), then its own result.
    const ServerWaitRequest request = newRequest();
    ServerWaitOutcome outcome = ServerWaitOutcome::Ready;
    const auto queue = [&](const std::function<int()> &put) {
        for (;;) {
            const int r = put();
            if (r != 0)
                return r > 0;
            inFlight_ = true;
            const bool sent = flushOut(request, &outcome);
            inFlight_ = false;
            if (!sent)
                return false;
        }
    };
    const bool sent = queue([&] { return PQputCopyData(conn_, data.constData(), int(data.size())); })
        && queue([&] { return PQputCopyEnd(conn_, nullptr); });
    if (!sent) {
        if (outcome != ServerWaitOutcome::Ready) {
            giveUp(outcome, false);
            serverWaitFinished();
        } else {
            recordFailure(DbFailure::Unreachable,
                          QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        }
        return false;
    }
    res = awaitAnswer();
    if (!res || PQresultStatus(res) != PGRES_COMMAND_OK) {
        if (res || lastFailure_ == DbFailure::None)
            recordFailure(res);
        PQclear(res);
        return false;
    }
    changes_ = std::atoi(PQcmdTuples(res));
    PQclear(res);
    return true;
}

bool PgConnection::run(const QByteArray &sql, bool record)
{
    if (!conn_)
        return false;
    if (record) {
        lastFailure_ = DbFailure::None;
        sentence_.clear();
    }
    const bool committing = sql == "COMMIT";
    PGresult *res = PQsendQuery(conn_, sql.constData()) ? awaitAnswer(committing) : nullptr;
    const bool ok = res && PQresultStatus(res) == PGRES_COMMAND_OK;
    if (!ok && record && (res || lastFailure_ == DbFailure::None))
        recordFailure(res);
    PQclear(res);
    return ok;
}

bool PgConnection::begin()
{
    if (!startStatement())
        return false;
    const bool ok = depth_ == 0 ? run(SqlDialect::postgres().beginAction)
                                : run(("SAVEPOINT " + savepointName(depth_)).toUtf8());
    if (ok)
        ++depth_;
    return ok;
}

bool PgConnection::commit()
{
    if (!open_ || depth_ == 0) {
        recordFailure(open_ ? DbFailure::Other : DbFailure::NotOpen,
                      QStringLiteral("no transaction to commit"));
        return false;
    }
    --depth_;
    if (connectionLost()) {
        if (lastFailure_ != DbFailure::Unreachable && lastFailure_ != DbFailure::NoAnswer)
            recordFailure(DbFailure::Unreachable, QStringLiteral("the connection was lost"));
        return false;
    }
    const QByteArray name = savepointName(depth_).toUtf8();
    if (levelFailed()) {
        // A statement of this level failed: the level is undone, the outer
        // ones can go on, and that failure stays the reason.
        const DbFailure failure = lastFailure_;
        const QString error = lastError_;
        const QString sentence = sentence_;
        if (depth_ > 0) {
            run("ROLLBACK TO " + name, false);
            run("RELEASE " + name, false);
        } else {
            run("ROLLBACK", false);
        }
        if (failure == DbFailure::None)
            recordFailure(DbFailure::Other, QStringLiteral("the transaction was rolled back"));
        else
            recordFailure(failure, error, sentence);
        return false;
    }
    if (!startStatement())
        return false;
    if (depth_ > 0)
        return run("RELEASE " + name);
    if (run("COMMIT"))
        return true;
    // A COMMIT that failed (a serialization failure, the connection lost)
    // has ended the transaction on the server; make sure of it.
    if (!connectionLost() && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        const DbFailure failure = lastFailure_;
        const QString error = lastError_;
        const QString sentence = sentence_;
        run("ROLLBACK", false);
        recordFailure(failure, error, sentence);
    }
    return false;
}

void PgConnection::rollback()
{
    if (!open_)
        return;
    if (depth_ > 0)
        --depth_;
    if (connectionLost() || inFlight_ || PQtransactionStatus(conn_) == PQTRANS_IDLE)
        return; // nothing open any more
    // The failure that ended the action stays the reason.
    const DbFailure failure = lastFailure_;
    const QString error = lastError_;
    const QString sentence = sentence_;
    if (depth_ > 0) {
        const QByteArray name = savepointName(depth_).toUtf8();
        run("ROLLBACK TO " + name, false);
        run("RELEASE " + name, false);
    } else {
        run("ROLLBACK", false);
    }
    if (failure != DbFailure::None)
        recordFailure(failure, error, sentence);
}

} // namespace moquan

// The engine plugin's entry points (store/SharedBook.h).
extern "C" __attribute__((visibility("default"))) int moquan_pg_engine_version()
{
    return moquan::kConnectionInterfaceVersion;
}

extern "C" __attribute__((visibility("default"))) moquan::SharedConnection *
moquan_new_pg_connection()
{
    return new moquan::PgConnection;
}
