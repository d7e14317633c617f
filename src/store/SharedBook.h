#pragma once
// A book shared by the desks of a shop on a PostgreSQL server: where it is,
// why it could not be opened, and the engine that reaches it.
//
// The engine itself (libpq and the libraries it brings) is a plugin, loaded
// the first time a shared book is opened or tried: a desk that keeps its own
// file loads none of it.  Database holds the connection through the two
// interfaces below and hands the store classes the same Recordset either way.
#include "store/Database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace moquan {

enum class SchemaCheck;

// Where the shared book is and who opens it.
struct PgSettings {
    // A server's name or address, or the folder of its socket
    // ("/var/run/postgresql"); empty: the socket of a server on this machine.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // Prefer: encrypted where the server offers it; Require: refuse a server
    // that does not; VerifyFull: encrypted, and only to a server whose
    // certificate the CA of `caFile` signed for the name in `host` (without
    // it anyone on the path can pose as the server and read the password).
    enum class Tls { Prefer, Require, VerifyFull };
    Tls tls = Tls::Prefer;
    QString caFile; // the CA certificate (PEM) the user picked, for VerifyFull
    bool operator==(const PgSettings &) const = default;

    // "user@host:port/database", the book's name for the title and the log;
    // never the password.
    QString displayName() const;
};

// "postgresql://user@host:port/db" (or postgres://, with a password after the
// user as "user:password@", percent-encoded parts, and a query of
// sslmode=require|prefer|verify-full and sslrootcert=<file>); nullopt when it is not such an address.
std::optional<PgSettings> parseBookAddress(const QString &address);

// Why a shared book could not be opened, for "测试连接" and the start.
enum class PgOpenFailure {
    None,
    Refused,       // no server answered at that address and port
    WrongPassword, // the server refused the user or the password
    NoDatabase,    // the server has no database of that name
    NotOurSchema,  // the database lacks the book's tables
    TooOld,        // the server is older than PostgreSQL 12
    NoEngine,      // this installation lacks the engine plugin
    NoAnswer,      // the server did not answer in time (stopped, or the network is down)
    Cancelled,     // the user cancelled the wait
    TlsNotOffered, // encryption asked for, the server offers none
    TlsUntrusted,  // the server's certificate is not signed by the CA file (or expired)
    TlsWrongHost,  // the certificate is for another name than the server's address
    TlsCaFile,     // the CA file is missing or cannot be read
    Tls,           // another failure of the encrypted connection
    Other,
};

struct PgOpenResult {
    PgOpenFailure kind = PgOpenFailure::None;
    QString detail; // libpq's or the server's words, for Other and the log
    bool ok() const { return kind == PgOpenFailure::None; }
    // The sentence in Chinese; empty when the book opened.  The failures of
    // the encrypted connection carry libpq's words after it in brackets.
    QString text() const;

private:
    QString withDetail(const QString &sentence) const;
};

// The oldest server the book runs on.
inline constexpr int kOldestPgServer = 120000;

// The rows of one query on a shared book, all fetched with it, with a cursor
// on at most one current row; columns count from 1.
class SharedRows {
public:
    virtual ~SharedRows() = default;
    virtual void MoveFirst() = 0;
    virtual bool IsEOF() const = 0;
    virtual void MoveNext() = 0;
    virtual QVariant ReadColByIndex(int column) const = 0;
    virtual qint64 integerAt(int column) const = 0;
    virtual double numberAt(int column) const = 0;
    virtual QString textAt(int column) const = 0;
    // The column's text as the server sent it (UTF-8); null for NULL.
    virtual const char *rawText(int column, int *length) const = 0;
    virtual bool isNullAt(int column) const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual int columnIndex(const QString &column) const = 0;
};

// A connection to a shared book, as Database uses it.
class SharedConnection {
public:
    virtual ~SharedConnection() = default;
    // Connects and checks the server's version (connectTo) and also that the
    // database holds the book (open).
    virtual PgOpenResult connectTo(const PgSettings &settings) = 0;
    virtual PgOpenResult open(const PgSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Null when the query failed (lastFailure() says why).
    virtual std::unique_ptr<SharedRows> queryRows(const QString &sql,
                                                  const QVariantList &params) = 0;
    virtual bool ExecuteSql(const QString &sql, const QVariantList &params) = 0;
    // Database::insertRows: the rows added in one go (changes() is then
    // their number).
    virtual bool insertRows(const QString &table, const QStringList &columns,
                            const QVariantList &values) = 0;
    virtual qint64 lastInsertId() const = 0;
    virtual int changes() const = 0;
    virtual QString lastError() const = 0;
    virtual DbFailure lastFailure() const = 0;
    virtual QString failureColumn() const = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Whether the server holds no transaction open on the connection (or
    // there is none), whatever the count of levels says.
    virtual bool idleOnServer() const = 0;
    // The book's tables made in an empty database, in one transaction; and
    // whether the database holds them.
    virtual bool makeSchema() = 0;
    virtual SchemaCheck schemaCheck() = 0;
    // The sentence in Chinese for the last failure where the kind's own is
    // not enough (a timed-out or cancelled statement, a refused login);
    // empty otherwise.
    virtual QString failureSentence() const = 0;
    // A statement is out, waiting for the server (Database::waitingForServer).
    virtual bool waitingForServer() const = 0;
    // How long statements wait for the server from now on: negative for a
    // user's action (the deadline, with the notice and 取消); otherwise so
    // many ms, and a statement not answered by then fails as NoAnswer and
    // its answer is taken by the next (BackgroundReads).
    virtual void setAnswerWait(int ms) = 0;
};

// A new, unconnected connection from the engine plugin; null with *why set
// when the plugin cannot be loaded.
std::unique_ptr<SharedConnection> newSharedConnection(QString *why = nullptr);

// Makes newSharedConnection() use an engine linked into the program (the
// tests link it) instead of loading the plugin.
using SharedEngineMaker = SharedConnection *(*)();
void useLinkedSharedEngine(SharedEngineMaker make);

// Connects, checks the book's tables and closes: "测试连接".
PgOpenResult testSharedBook(const PgSettings &settings);

} // namespace moquan
