#pragma once
// A book shared by the desks of a shop on a PostgreSQL server: where it is,
// why it could not be opened, and the engine that reaches it.
//
// The engine itself (libpq and the libraries it brings) is a plugin, loaded
// the first time a shared book is opened or tried: a desk that keeps its own
// file loads none of it.  Database holds the connection through the
// interfaces of store/Connection.h and hands the store classes the same
// Recordset either way.
#include "store/Connection.h"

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
    WrongEngine,   // the plugin found was built for another version of the program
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

// A connection to a shared book: a Connection that is opened with the
// book's settings.
class SharedConnection : public Connection {
public:
    // Connects and checks the server's version (connectTo) and also that the
    // database holds the book (open).
    virtual PgOpenResult connectTo(const PgSettings &settings) = 0;
    virtual PgOpenResult open(const PgSettings &settings) = 0;
};

// The plugin's two entry points, resolved by these names: the version of
// store/Connection.h it was built with, checked before the second is used.
using SharedEngineVersion = int (*)();
using SharedEngineMaker = SharedConnection *(*)();
inline constexpr char kSharedEngineVersionSymbol[] = "moquan_pg_engine_version";
inline constexpr char kSharedEngineMakerSymbol[] = "moquan_new_pg_connection";

// A new, unconnected connection from the engine plugin; null, with
// *failure saying why (NoEngine, WrongEngine), when the plugin cannot be
// loaded or is of another version.
std::unique_ptr<SharedConnection> newSharedConnection(PgOpenResult *failure = nullptr);

// Makes newSharedConnection() use an engine linked into the program (the
// tests link it) instead of loading the plugin.
void useLinkedSharedEngine(SharedEngineMaker make);

// Connects, checks the book's tables and closes: "测试连接".
PgOpenResult testSharedBook(const PgSettings &settings);

} // namespace moquan
