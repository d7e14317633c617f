#pragma once
// The book a store test runs on: the desk's SQLite file, or, when the test
// program runs as its "_pg" twin (MOQUAN_TEST_BOOK=postgres, see
// moquan_add_test BOTH_ENGINES), a fresh database on a throw-away
// PostgreSQL server made once for the whole program (support/PgCluster.h).
// The same test functions thus check the store classes on both engines.
//
// Without a server the twin exits at once with CTest's skip code and a line
// saying why, unless MOQUAN_REQUIRE_POSTGRES=1, where it fails.
#include "support/PgCluster.h"
#include "support/TestHome.h"

#include <QRegularExpression>
#include <QTest>
#include <cstdio>
#include <cstdlib>

namespace moquan::testing {

inline bool onSharedBook()
{
    return qEnvironmentVariable("MOQUAN_TEST_BOOK") == QLatin1String("postgres");
}

// The exit code CTest reads as "skipped" (SKIP_RETURN_CODE).
inline constexpr int kSkipExitCode = 77;

inline PgCluster *&testClusterSlot()
{
    static PgCluster *cluster = nullptr;
    return cluster;
}

// The server of the whole test program, started on first use, stopped and
// removed when the program ends.
inline PgCluster &testCluster()
{
    PgCluster *&cluster = testClusterSlot();
    if (!cluster) {
        cluster = new PgCluster;
        if (!cluster->isRunning()) {
            const QByteArray why = cluster->why().toLocal8Bit();
            if (PgCluster::required()) {
                std::fprintf(stderr, "PostgreSQL is required (MOQUAN_REQUIRE_POSTGRES=1) but: %s\n",
                             why.constData());
                std::exit(1);
            }
            std::fprintf(stdout, "PostgreSQL tests skipped: %s\n", why.constData());
            std::exit(kSkipExitCode);
        }
        useLinkedSharedEngine(&moquan_new_pg_connection);
        std::atexit([] {
            delete testClusterSlot();
            testClusterSlot() = nullptr;
        });
    }
    return *cluster;
}

// A text of reals joined by SQL ("99.0/84.15") as the open book's engine
// writes it: the server writes a whole real without its ".0".
inline QString realsAsWritten(QString text)
{
    if (onSharedBook())
        text.replace(QRegularExpression(QStringLiteral("(\\d)\\.0(?=/|$)")), QStringLiteral("\\1"));
    return text;
}
inline QStringList realsAsWritten(QStringList texts)
{
    for (QString &t : texts)
        t = realsAsWritten(t);
    return texts;
}

// Settings that reach the shared book of the current BookHome, for a second
// desk's connection in a test.
inline PgSettings &currentSharedBook()
{
    static PgSettings settings;
    return settings;
}

// Makes the book refuse each `event` ("insert", "update" or "delete") of a
// row of `table` for which `when` holds (SQL over new.… or old.…; empty:
// every row), as a rule of the tables would: the statement fails with a
// Constraint failure.  Lasts while the book is open (SQLite: a temporary
// trigger of the connection; PostgreSQL: a trigger of the test's own
// database).
inline bool refuseRows(const QString &event, const QString &table, const QString &when = {})
{
    static int made = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++made);
    if (!onSharedBook())
        return moquan::database().ExecuteSql(
            QStringLiteral("create temp trigger %1 before %2 on main.%3 %4 "
                           "begin select raise(abort, 'refused'); end")
                .arg(name, event, table,
                     when.isEmpty() ? QString() : QStringLiteral("when ") + when));
    return moquan::database().ExecuteSql(
               QStringLiteral("create function %1() returns trigger language plpgsql as "
                              "$f$ begin raise exception 'refused' using errcode = "
                              "'integrity_constraint_violation'; end $f$")
                   .arg(name))
        && moquan::database().ExecuteSql(
            QStringLiteral("create trigger %1 before %2 on %3 for each row %4 "
                           "execute function %1()")
                .arg(name, event, table,
                     when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
}

// A fresh data directory with the program's book opened: the file in it, or
// a new database of the shared server.
class BookHome : public TestHome {
public:
    BookHome()
    {
        if (!onSharedBook()) {
            opened_ = moquan::database().open(moquan::databasePath())
                != moquan::Database::OpenResult::CannotOpen;
            return;
        }
        static int made = 0;
        PgCluster &c = testCluster();
        const QString name = QStringLiteral("book%1").arg(++made);
        currentSharedBook() = c.settings(name);
        opened_ = c.createDatabase(name) && moquan::database().createShared(c.settings(name)).ok();
    }
    ~BookHome() { moquan::database().close(); }
    bool opened() const { return opened_; }

private:
    bool opened_ = false;
};

// Opens `db` as a second desk on the book of the current BookHome (on the
// file: a second connection, as a second window of one desk would see it).
inline bool openOtherDesk(moquan::Database &db)
{
    if (!onSharedBook())
        return db.open(moquan::databasePath()) != moquan::Database::OpenResult::CannotOpen;
    return db.openShared(currentSharedBook()).ok();
}

} // namespace moquan::testing

// Skips a test function that checks what only the desk's file has (SQLite's
// own triggers, locks or files).
#define FILE_BOOK_ONLY(why)                                                                        \
    do {                                                                                           \
        if (moquan::testing::onSharedBook())                                                       \
            QSKIP("the file book only: " why);                                                     \
    } while (false)
