#include "store/SharedBook.h"

#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QUrl>
#include <QUrlQuery>

namespace moquan {

QString PgSettings::displayName() const
{
    // An empty host shows as 本机: user shop, port 5432 and database book give "shop@本机:5432/book".
    const QString server = host.isEmpty() ? QStringLiteral("本机") : host;
    return QStringLiteral("%1@%2:%3/%4").arg(user, server, QString::number(port), database);
}

std::optional<PgSettings> parseBookAddress(const QString &address)
{
    // StrictMode refuses a malformed address, and only the schemes postgresql and postgres are
    // taken.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()
        || (url.scheme() != QLatin1String("postgresql")
            && url.scheme() != QLatin1String("postgres")))
        return std::nullopt;
    PgSettings s;
    s.host = url.host(QUrl::FullyDecoded);
    // The port is 5432 when the address names none; a port outside 1 to 65535 is refused below.
    s.port = url.port(5432);
    s.user = url.userName(QUrl::FullyDecoded);
    s.password = url.password(QUrl::FullyDecoded);
    s.database = url.path(QUrl::FullyDecoded);
    // The path "/book" becomes the database "book"; an empty path or one that still holds a slash,
    // such as "/a/b", is refused.
    if (s.database.startsWith(QLatin1Char('/')))
        s.database.remove(0, 1);
    if (s.database.isEmpty() || s.database.contains(QLatin1Char('/')) || s.port <= 0
        || s.port > 65535)
        return std::nullopt;
    const QUrlQuery query(url);
    // Every query item must be a known key with an accepted value. Any other item, such as
    // sslmode=disable or an empty sslrootcert, refuses the whole address instead of being ignored.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("sslmode") && value == QLatin1String("require"))
            s.tls = PgSettings::Tls::Require;
        else if (key == QLatin1String("sslmode") && value == QLatin1String("verify-full"))
            s.tls = PgSettings::Tls::VerifyFull;
        else if (key == QLatin1String("sslrootcert") && !value.isEmpty())
            s.caFile = value;
        else if (key == QLatin1String("sslmode") && value == QLatin1String("prefer"))
            s.tls = PgSettings::Tls::Prefer;
        else if (key == QLatin1String("host") && !value.isEmpty())
            s.host = value; // a socket folder: postgresql://user@/db?host=/run/postgresql
        else
            return std::nullopt;
    }
    return s;
}

QString PgOpenResult::withDetail(const QString &sentence) const
{
    // The detail is added in full-width parentheses only when there is one.
    return detail.isEmpty() ? sentence : sentence + QStringLiteral("（") + detail + QStringLiteral("）");
}

QString PgOpenResult::text() const
{
    switch (kind) {
    case PgOpenFailure::None:
        return QString();
    case PgOpenFailure::Refused:
        return QStringLiteral("连接不上服务器：地址或端口不对，或者服务器没有运行");
    case PgOpenFailure::WrongPassword:
        return QStringLiteral("服务器拒绝登录：用户名或密码不对");
    case PgOpenFailure::NoDatabase:
        return QStringLiteral("服务器上没有这个数据库");
    case PgOpenFailure::NotOurSchema:
        return QStringLiteral("这个数据库里没有本程序的账本（缺少数据表）");
    case PgOpenFailure::TooOld:
        return QStringLiteral("服务器的版本太旧，需要 PostgreSQL 12 或更新的版本");
    case PgOpenFailure::NoEngine:
        return QStringLiteral("本程序缺少共享账本的组件，请重新安装本程序");
    case PgOpenFailure::WrongEngine:
        // detail: "需要 N，找到 M" (the versions the program and the plugin
        // were built with).
        return QStringLiteral("共享账本的组件版本不对（%1），请重新安装程序").arg(detail);
    case PgOpenFailure::NoAnswer:
        return QStringLiteral("服务器没有回应：服务器可能停住了，或者网络不通");
    case PgOpenFailure::Cancelled:
        return QStringLiteral("已取消连接服务器");
    case PgOpenFailure::TlsNotOffered:
        return withDetail(QStringLiteral(
            "服务器没有打开加密连接（SSL），而这里要求加密：请按说明书在服务器上打开 SSL，"
            "或者把“加密连接”改为“可以不加密”"));
    case PgOpenFailure::TlsUntrusted:
        return withDetail(QStringLiteral(
            "服务器的证书不是所选证书文件签发的，或者已经过期：无法确认连上的是您的服务器"));
    case PgOpenFailure::TlsWrongHost:
        return withDetail(QStringLiteral(
            "服务器证书上的名字与填写的服务器地址不符：请填写证书上的名字"));
    case PgOpenFailure::TlsCaFile:
        return withDetail(QStringLiteral("证书文件不存在或者读不出来：请重新选择证书文件"));
    case PgOpenFailure::Tls:
        return withDetail(QStringLiteral("加密连接失败"));
    case PgOpenFailure::Other:
        break;
    }
    // Other ends here, as does any kind value that no case lists.
    return detail.isEmpty() ? QStringLiteral("连接失败")
                            : QStringLiteral("连接失败（") + detail + QStringLiteral("）");
}

namespace {

SharedEngineMaker g_linked = nullptr;

// The plugin's file, found beside the program (the build folder), in the
// library folder of an installed program, or where MOQUAN_PG_ENGINE says.
// A plugin of another version is refused before anything of it is called
// but its version.
SharedEngineMaker loadEngine(PgOpenResult *failure)
{
    // Only a success is cached, so after a failed search the next call searches again.
    static SharedEngineMaker loaded = nullptr;
    if (loaded)
        return loaded;
    QStringList candidates;
    // A path named in the environment is tried before the two usual places.
    const QString named = qEnvironmentVariable("MOQUAN_PG_ENGINE");
    if (!named.isEmpty())
        candidates << named;
    // Without a QCoreApplication instance, the search uses the current folder.
    const QString dir =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString file = QStringLiteral("libmoquan_pg_engine.so");
    candidates << dir + QLatin1Char('/') + file
               << QDir::cleanPath(dir + QStringLiteral("/../lib/moquan/") + file);
    QString errors;
    for (const QString &path : candidates) {
        // A path that does not exist adds nothing to errors; if no candidate exists, the failure
        // says the file was not found.
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto version =
            reinterpret_cast<SharedEngineVersion>(library.resolve(kSharedEngineVersionSymbol));
        // A plugin older than the version check has no version: 0.
        const int found = version ? version() : 0;
        // A version mismatch stops the search at once and skips the later candidates. A library
        // that failed to load goes on to resolve the maker, which fails, and its error string is
        // collected.
        if (library.isLoaded() && found != kConnectionInterfaceVersion) {
            library.unload();
            if (failure)
                *failure = {PgOpenFailure::WrongEngine,
                            QStringLiteral("需要 %1，找到 %2")
                                .arg(kConnectionInterfaceVersion)
                                .arg(found)};
            return nullptr;
        }
        auto make = reinterpret_cast<SharedEngineMaker>(library.resolve(kSharedEngineMakerSymbol));
        if (make) {
            loaded = make; // the library stays loaded for the program's life
            return make;
        }
        // Errors from each candidate are joined with spaces, then trimmed when they are reported.
        errors += library.errorString() + QLatin1Char(' ');
    }
    if (failure)
        *failure = {PgOpenFailure::NoEngine,
                    errors.isEmpty() ? QStringLiteral("%1 not found").arg(file) : errors.trimmed()};
    return nullptr;
}

} // namespace

void useLinkedSharedEngine(SharedEngineMaker make) { g_linked = make; }

std::unique_ptr<SharedConnection> newSharedConnection(PgOpenResult *failure)
{
    // A linked maker wins over the plugin; failure is filled only by a failed plugin search.
    const SharedEngineMaker make = g_linked ? g_linked : loadEngine(failure);
    return make ? std::unique_ptr<SharedConnection>(make()) : nullptr;
}

PgOpenResult testSharedBook(const PgSettings &settings)
{
    PgOpenResult failure;
    std::unique_ptr<SharedConnection> c = newSharedConnection(&failure);
    if (!c)
        return failure;
    // The result of open is returned whether it succeeded or not, after the probe connection is
    // closed.
    const PgOpenResult r = c->open(settings);
    c->close();
    return r;
}

} // namespace moquan
