// One desk of the load test: opens the shared book given on the command
// line and runs its actions, then prints its tally on the last line of
// standard output and each failure on standard error.
//   moquan_deskload --host H --port P --database D --user U --desk N --actions M [--edit]
// (--edit: an editing desk, which prints each edit it was told was saved on
// a line of its own, "edit <table> <id> <token read> <token saved>")
// or, to make the book's tables and its products in an empty database:
//   moquan_deskload --host H --port P --database D --user U --seed
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/SharedBook.h"
#include "tools/deskload/DeskLoad.h"

#include <QCoreApplication>
#include <cstdio>

using namespace moquan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    PgSettings book;
    if (!deskload::bookFromArguments(args, &book)) {
        std::fprintf(stderr,
                     "usage: moquan_deskload --host H --port P --database D --user U "
                     "--desk N --actions M\n");
        return 2;
    }
    const auto value = [&args](const char *name) {
        const qsizetype i = args.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : 0;
    };
    useLinkedSharedEngine(&moquan_new_pg_connection);
    Database db;
    const bool seed = args.contains(QStringLiteral("--seed"));
    const PgOpenResult opened = seed ? db.createShared(book) : db.openShared(book);
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.text()));
        return 1;
    }
    if (seed) {
        QString why;
        if (!deskload::seedBook(db, &why)) {
            std::fprintf(stderr, "%s\n", why.toUtf8().constData());
            return 1;
        }
        return 0;
    }
    const deskload::Tally t = args.contains(QStringLiteral("--edit"))
        ? deskload::runEditDesk(db, value("--desk"), value("--actions"), 1)
        : deskload::runDesk(db, value("--desk"), value("--actions"), 1);
    for (const QString &f : t.failures)
        std::fprintf(stderr, "%s\n", f.toUtf8().constData());
    for (const QString &e : t.edits)
        std::printf("edit %s\n", e.toUtf8().constData());
    std::printf("%s\n", t.line().toUtf8().constData());
    return 0;
}
