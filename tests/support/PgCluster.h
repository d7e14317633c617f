#pragma once
// A throw-away PostgreSQL server for the tests of the shared book: a cluster
// made with initdb in a temporary folder, started with pg_ctl on its own
// port, reached only through a socket in that folder (it listens on no
// network address), stopped and removed when the object goes.
//
// As root the server runs as the postgres user (runuser), which then owns the
// folder; as anyone else, as that user.  Its superuser is "moquan" and needs
// no password on the socket; every other role logs in with its password.
//
// Where no server is installed the tests skip, with a line saying why,
// unless MOQUAN_REQUIRE_POSTGRES=1 (CI), where they fail: see
// PG_CLUSTER_OR_SKIP.
#include "store/Database.h"
#include "store/PgConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVersionNumber>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace moquan::testing {

class PgCluster {
public:
    static constexpr const char *kSuperuser = "moquan";

    // overTcp: the server also listens on localhost's TCP port, with
    // passwords (what TLS needs: a socket is never encrypted).
    explicit PgCluster(bool overTcp = false) : overTcp_(overTcp)
    {
        const QString bin = newestBinFolder();
        if (bin.isEmpty()) {
            why_ = QStringLiteral(
                "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/initdb)");
            return;
        }
        bin_ = bin;
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            runuser_ = findProgram(QStringLiteral("runuser"));
            if (!pw || runuser_.isEmpty()) {
                why_ = QStringLiteral("running as root without the postgres user or runuser");
                return;
            }
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        if (uid_ != uid_t(-1)
            && ::chown(QFile::encodeName(dir_.path()).constData(), uid_, gid_) != 0) {
            why_ = QStringLiteral("cannot hand the temporary folder to postgres");
            return;
        }
        port_ = freePort();
        const QString data = dir_.filePath(QStringLiteral("data"));
        if (!tool(QStringLiteral("initdb"),
                  {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
                   QStringLiteral("-U"), QString::fromLatin1(kSuperuser), QStringLiteral("-E"),
                   QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
                   QStringLiteral("--no-sync")}))
            return;
        // The superuser on the socket without a password; everyone else by
        // password, so that a wrong one can be shown.
        QFile hba(data + QStringLiteral("/pg_hba.conf"));
        if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || hba.write("local all moquan trust\nlocal all all scram-sha-256\n") < 0
            || (overTcp_
                && hba.write("host all all 127.0.0.1/32 scram-sha-256\n"
                             "host all all ::1/128 scram-sha-256\n")
                    < 0)) {
            why_ = QStringLiteral("cannot write pg_hba.conf");
            return;
        }
        hba.close();
        start();
    }

    // Starts the server again after stop(), on the same port and socket.
    bool start()
    {
        const QString options =
            QStringLiteral(
                "-p %1 -k %2 -c listen_addresses='%3' -c fsync=off -c full_page_writes=off "
                "-c synchronous_commit=off -c deadlock_timeout=200ms")
                .arg(port_)
                .arg(dir_.path(), overTcp_ ? QStringLiteral("localhost") : QString());
        if (!tool(QStringLiteral("pg_ctl"),
                  {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                   QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                   QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"),
                   QStringLiteral("60"), QStringLiteral("start")}))
            return false;
        running_ = true;
        return true;
    }

    // Stops the server as a power cut would (immediate: no checkpoint, every
    // connection cut, open transactions lost) or as an administrator would.
    bool stop(bool immediate = true)
    {
        const bool ok =
            tool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                  immediate ? QStringLiteral("immediate") : QStringLiteral("fast"),
                  QStringLiteral("-w"), QStringLiteral("stop")});
        if (ok)
            running_ = false;
        return ok;
    }

    ~PgCluster()
    {
        if (running_)
            tool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                  QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")});
    }

    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    bool isRunning() const { return running_; }
    // Why the server could not be had.
    QString why() const { return why_; }
    QString socketFolder() const { return dir_.path(); }
    int port() const { return port_; }

    // Settings that reach `database` as the superuser.
    PgSettings settings(const QString &database = QStringLiteral("postgres"),
                        const QString &user = QString::fromLatin1(kSuperuser),
                        const QString &password = QString()) const
    {
        PgSettings s;
        s.host = socketFolder();
        s.port = port_;
        s.database = database;
        s.user = user;
        s.password = password;
        return s;
    }

    // Runs one statement as the superuser on the maintenance database
    // (CREATE DATABASE, CREATE ROLE), outside any transaction.
    bool admin(const QString &sql) const
    {
        PgConnection c;
        if (!c.connectTo(settings()).ok())
            return false;
        return c.ExecuteSql(sql);
    }

    // A new empty database of that name.
    bool createDatabase(const QString &name) const
    {
        return admin(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    }

    // Turns TLS on with this certificate and key (PEM files), as the
    // README's steps do on a shop's server, and starts the server again.
    bool enableSsl(const QString &certFile, const QString &keyFile)
    {
        const QString data = dir_.filePath(QStringLiteral("data"));
        for (const auto &[from, to] : {std::pair{certFile, QStringLiteral("server.crt")},
                                       std::pair{keyFile, QStringLiteral("server.key")}}) {
            const QString target = data + QLatin1Char('/') + to;
            QFile::remove(target);
            if (!QFile::copy(from, target)
                || !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                || (uid_ != uid_t(-1)
                    && ::chown(QFile::encodeName(target).constData(), uid_, gid_) != 0)) {
                why_ = QStringLiteral("cannot place %1 in the cluster").arg(to);
                return false;
            }
        }
        QFile conf(data + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append) || conf.write("ssl = on\n") < 0)
            return false;
        conf.close();
        return stop(false) && start();
    }

    // The server's log (every refused login is a line of it).
    QString logFile() const { return dir_.filePath(QStringLiteral("server.log")); }

    // Whether a missing server fails the tests rather than skipping them.
    static bool required()
    {
        return qEnvironmentVariable("MOQUAN_REQUIRE_POSTGRES") == QLatin1String("1");
    }

private:
    // A program on PATH or in the system's folders.
    static QString findProgram(const QString &name)
    {
        QStringList dirs = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        dirs << QStringLiteral("/usr/sbin") << QStringLiteral("/sbin")
             << QStringLiteral("/usr/bin");
        for (const QString &d : dirs)
            if (QFileInfo(QDir(d).filePath(name)).isExecutable())
                return QDir(d).filePath(name);
        return QString();
    }

    // /usr/lib/postgresql/<version>/bin of the newest version installed.
    static QString newestBinFolder()
    {
        const QDir root(QStringLiteral("/usr/lib/postgresql"));
        QString best;
        QVersionNumber bestVersion;
        for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QVersionNumber number = QVersionNumber::fromString(v);
            const QString bin = root.filePath(v + QStringLiteral("/bin"));
            if (!number.isNull() && QFileInfo(bin + QStringLiteral("/initdb")).isExecutable()
                && QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable()
                && number > bestVersion) {
                best = bin;
                bestVersion = number;
            }
        }
        return best;
    }

    // A port no one listens on now (the socket is private anyway; the port
    // only names it).
    static int freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 55432;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }

    // Runs a program of the server's bin folder as the server's user.
    bool tool(const QString &name, const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = bin_ + QLatin1Char('/') + name;
        if (!runuser_.isEmpty())
            p.start(runuser_,
                    QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                QStringLiteral("--"), program}
                        + args);
        else
            p.start(program, args);
        const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit
            && p.exitCode() == 0;
        if (!ok) {
            QFile log(dir_.filePath(QStringLiteral("server.log")));
            why_ = name + QStringLiteral(" failed: ")
                + QString::fromLocal8Bit(p.readAll()).trimmed()
                + (log.open(QIODevice::ReadOnly)
                       ? QStringLiteral("\n") + QString::fromUtf8(log.readAll())
                       : QString());
        }
        return ok;
    }

    bool overTcp_ = false;
    QTemporaryDir dir_;
    QString bin_;
    QString runuser_;
    uid_t uid_ = uid_t(-1);
    gid_t gid_ = gid_t(-1);
    int port_ = 0;
    bool running_ = false;
    QString why_;
};

// The server process of `db`'s connection, stopped (SIGSTOP) while this
// lives: a server that stops answering, as a pulled cable or a hung server.
class StoppedServer {
public:
    explicit StoppedServer(Database &db)
    {
        Recordset rs = db.Query(QStringLiteral("select pg_backend_pid()"));
        pid_ = rs.isValid() && !rs.IsEOF() ? pid_t(rs.integerAt(1)) : 0;
        if (pid_ > 0)
            ::kill(pid_, SIGSTOP);
    }
    ~StoppedServer() { resume(); }
    StoppedServer(const StoppedServer &) = delete;
    StoppedServer &operator=(const StoppedServer &) = delete;
    void resume()
    {
        if (pid_ > 0)
            ::kill(pid_, SIGCONT);
        pid_ = 0;
    }
    bool stopped() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

} // namespace moquan::testing

// In initTestCase: skips the whole test program, with a line saying why,
// when the cluster could not be started, or fails it where a server is
// required (MOQUAN_REQUIRE_POSTGRES=1).
#define PG_CLUSTER_OR_SKIP(cluster)                                                                \
    do {                                                                                           \
        if (!(cluster).isRunning()) {                                                              \
            const QByteArray why = (cluster).why().toLocal8Bit();                                  \
            if (moquan::testing::PgCluster::required())                                            \
                QFAIL(qPrintable(QStringLiteral("PostgreSQL is required "                          \
                                                "(MOQUAN_REQUIRE_POSTGRES=1) but: ")               \
                                 + QString::fromLocal8Bit(why)));                                  \
            QSKIP(qPrintable(QStringLiteral("PostgreSQL tests skipped: ")                          \
                             + QString::fromLocal8Bit(why)));                                      \
        }                                                                                          \
    } while (false)
