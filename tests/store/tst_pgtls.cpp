// The encrypted connection to a shared book, on throw-away servers that
// listen on localhost's TCP port (support/PgCluster.h): one with TLS on,
// its certificate signed by a CA made here with openssl for the name
// "localhost", and one without.  验证服务器证书 connects with the right CA
// and refuses, in Chinese with libpq's words after it, a wrong CA, a
// server reached by another name, a CA file that is not there, and a
// server without TLS.
#include "store/PgConnection.h"
#include "store/SharedBook.h"
#include "support/PgCluster.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Registering both enums lets QTest::addColumn and QFETCH carry them through the data rows of
// verifyServer.
Q_DECLARE_METATYPE(moquan::PgOpenFailure)
Q_DECLARE_METATYPE(moquan::PgSettings::Tls)

namespace {

// prepareBook creates the database under the literal name tlsbook, so this constant must stay
// equal to that name.
const QString kBook = QStringLiteral("tlsbook");

} // namespace

// Both clusters and all certificates are made once in initTestCase and shared by every row of
// verifyServer; certs_ is removed when the test object is destroyed.
class TestPgTls : public QObject {
    Q_OBJECT
    std::unique_ptr<PgCluster> tls_;
    // The same book, without TLS, reached under the same host name, for the rows where the server
    // offers no encryption.
    std::unique_ptr<PgCluster> plain_;
    // Its path is the working directory of each openssl run, so the bare file names in the
    // arguments are read and written here.
    QTemporaryDir certs_;
    // Stays empty when openssl is not on PATH, and initTestCase then skips the whole test case.
    QString openssl_;

    // Returns false when openssl cannot start, runs longer than 60 s or exits non-zero; the merged
    // output goes to the warning so openssl's own error is visible.
    bool openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(certs_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(openssl_, args);
        const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
        if (!ok)
            qWarning("openssl %s: %s", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAll().constData());
        return ok;
    }

    // A CA of its own (ca.crt, ca.key) under `name`.
    bool makeCa(const QString &name)
    {
        // Writes a self-signed P-256 certificate to name.crt and its unencrypted key (-nodes) to
        // name.key, valid for 2 days, with the common name `name`.
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                        QStringLiteral("-out"), name + QStringLiteral(".crt"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name});
    }

    // Absolute path of a file in certs_, as libpq and the cluster need.
    QString file(const QString &name) const { return certs_.filePath(name); }

    // Creates the role and the database that verifyServer logs in with, then builds the schema
    // through the cluster's own settings for that database.
    void prepareBook(PgCluster &cluster)
    {
        QVERIFY(cluster.admin(QStringLiteral("CREATE ROLE kassa LOGIN PASSWORD 'richtig'")));
        QVERIFY(cluster.admin(QStringLiteral("CREATE DATABASE tlsbook OWNER kassa")));
        PgConnection c;
        QCOMPARE(c.connectTo(cluster.settings(kBook)).kind, PgOpenFailure::None);
        QVERIFY(createSchema(c));
    }

private Q_SLOTS:
    void initTestCase()
    {
        openssl_ = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl_.isEmpty())
            QSKIP("openssl is not installed (scripts/install-deps.sh installs it)");
        // shopca signs the server certificate; otherca signs nothing and serves only as the wrong
        // CA.
        QVERIFY(makeCa(QStringLiteral("shopca")));
        QVERIFY(makeCa(QStringLiteral("otherca")));
        // The server's key and a certificate for "localhost" that the
        // shop's CA signs, as the README's steps make them.
        QVERIFY(openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                         QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                         QStringLiteral("server.key"), QStringLiteral("-out"),
                         QStringLiteral("server.csr"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=localhost")}));
        QFile ext(file(QStringLiteral("server.ext")));
        QVERIFY(ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=DNS:localhost\n") > 0);
        ext.close();
        // -CAcreateserial also writes a serial file into certs_.
        QVERIFY(openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                         QStringLiteral("server.csr"), QStringLiteral("-CA"),
                         QStringLiteral("shopca.crt"), QStringLiteral("-CAkey"),
                         QStringLiteral("shopca.key"), QStringLiteral("-CAcreateserial"),
                         QStringLiteral("-out"), QStringLiteral("server.crt"),
                         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                         QStringLiteral("server.ext")}));

        tls_ = std::make_unique<PgCluster>(true);
        PG_CLUSTER_OR_SKIP(*tls_);
        // TLS must be enabled before prepareBook, and why() gives the cluster's reason if it
        // fails.
        QVERIFY2(tls_->enableSsl(file(QStringLiteral("server.crt")),
                                 file(QStringLiteral("server.key"))),
                 qPrintable(tls_->why()));
        prepareBook(*tls_);
        plain_ = std::make_unique<PgCluster>(true);
        PG_CLUSTER_OR_SKIP(*plain_);
        prepareBook(*plain_);
    }

    void cleanupTestCase()
    {
        tls_.reset();
        plain_.reset();
    }

    // withTls chooses between the two clusters; said and libpqSaid stay empty on the rows expected
    // to succeed, whose text is never checked.
    void verifyServer_data()
    {
        QTest::addColumn<bool>("withTls");
        QTest::addColumn<QString>("host");
        QTest::addColumn<PgSettings::Tls>("mode");
        QTest::addColumn<QString>("ca");
        QTest::addColumn<PgOpenFailure>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("libpqSaid");
        const QString localhost = QStringLiteral("localhost");
        QTest::newRow("the shop's CA") << true << localhost << PgSettings::Tls::VerifyFull
                                       << "shopca.crt" << PgOpenFailure::None << "" << "";
        QTest::newRow("必须加密 on the TLS server")
            << true << localhost << PgSettings::Tls::Require << "" << PgOpenFailure::None << ""
            << "";
        QTest::newRow("another CA")
            << true << localhost << PgSettings::Tls::VerifyFull << "otherca.crt"
            << PgOpenFailure::TlsUntrusted
            << "服务器的证书不是所选证书文件签发的，或者已经过期：无法确认连上的是您的服务器"
            << "certificate verify failed";
        QTest::newRow("reached by another name")
            << true << QStringLiteral("127.0.0.1") << PgSettings::Tls::VerifyFull << "shopca.crt"
            << PgOpenFailure::TlsWrongHost
            << "服务器证书上的名字与填写的服务器地址不符：请填写证书上的名字"
            << "does not match host name";
        // No file named gone.crt is ever made in certs_.
        QTest::newRow("no CA file")
            << true << localhost << PgSettings::Tls::VerifyFull << "gone.crt"
            << PgOpenFailure::TlsCaFile << "证书文件不存在或者读不出来：请重新选择证书文件"
            << "root certificate file";
        // Shared by both rows on the server without TLS: verifying and merely requiring encryption
        // get the same refusal.
        const QString notOffered = QStringLiteral(
            "服务器没有打开加密连接（SSL），而这里要求加密：请按说明书在服务器上打开 SSL，"
            "或者把“加密连接”改为“可以不加密”");
        QTest::newRow("验证服务器证书, server without TLS")
            << false << localhost << PgSettings::Tls::VerifyFull << "shopca.crt"
            << PgOpenFailure::TlsNotOffered << notOffered << "server does not support SSL";
        QTest::newRow("必须加密, server without TLS")
            << false << localhost << PgSettings::Tls::Require << "" << PgOpenFailure::TlsNotOffered
            << notOffered << "server does not support SSL";
    }
    void verifyServer()
    {
        QFETCH(bool, withTls);
        QFETCH(QString, host);
        QFETCH(PgSettings::Tls, mode);
        QFETCH(QString, ca);
        QFETCH(PgOpenFailure, kind);
        QFETCH(QString, said);
        QFETCH(QString, libpqSaid);
        // Only host, TLS mode and CA file differ from row to row; an empty ca becomes a null
        // QString, so no CA file is set.
        PgSettings s = (withTls ? tls_ : plain_)
                           ->settings(kBook, QStringLiteral("kassa"), QStringLiteral("richtig"));
        s.host = host;
        s.tls = mode;
        s.caFile = ca.isEmpty() ? QString() : file(ca);
        PgConnection c;
        const PgOpenResult r = c.open(s);
        QCOMPARE(r.kind, kind);
        if (kind == PgOpenFailure::None) {
            // pg_stat_ssl holds one row per backend; filtering by pg_backend_pid() picks this
            // connection's row, and its ssl column reads 1 when the link is encrypted.
            PgRecordset rs = c.Query(QStringLiteral("select ssl from pg_stat_ssl where pid = "
                                                    "pg_backend_pid()"));
            QVERIFY(rs.isValid() && !rs.IsEOF());
            QCOMPARE(rs.integerAt(1), qint64(1));
            return;
        }
        // The Chinese first, libpq's words after it in brackets.
        QVERIFY2(r.text().startsWith(said + QStringLiteral("（")), qPrintable(r.text()));
        QVERIFY2(r.text().contains(libpqSaid), qPrintable(r.text()));
        QVERIFY(r.text().endsWith(QStringLiteral("）")));
    }
};

QTEST_GUILESS_MAIN(TestPgTls)
#include "tst_pgtls.moc"
