#pragma once
// Several desks selling and buying the same products of one shared book at
// once: the load test of the suite and the benchmark run desk processes of
// moquan_deskload, each a bounded mix of the actions a shop's desks do
// (sales, purchases, stock-window batches and corrections of the product
// list) on the same few products, and then check that the book adds up.
#include <QString>
#include <QStringList>

namespace moquan {

class Database;
struct PgSettings;

namespace deskload {

// The products every desk works on, and the stock each opens with.
inline constexpr int kProducts = 20;
inline constexpr long long kOpeningStock = 1000;

// What one desk did: actions stored, refused as stale (a correction made
// against a stock another desk had changed: nothing written, as it must),
// and failed (with their reasons); the rows its stored actions wrote.
struct Tally {
    int stored = 0;
    int stale = 0;
    int failed = 0;
    long long saleRows = 0;
    long long purchaseRows = 0;
    double seconds = 0;
    QStringList failures;

    QString line() const; // "stored=… stale=… failed=… sales=… purchases=… seconds=…"
    static Tally fromLine(const QString &line, bool *ok);
    Tally &operator+=(const Tally &other);
};

// The products, made in an empty book.
bool seedBook(Database &db, QString *why);

// Runs `actions` actions of desk number `desk` (the mix depends on the seed).
Tally runDesk(Database &db, int desk, int actions, unsigned seed);

// Whether the book adds up after desks that did `total`: every product's
// stock is its opening stock plus its purchases less its sales, and the
// rows are exactly those the desks stored.  Empty when it does; else what
// is wrong.
QString checkBook(Database &db, const Tally &total);
// The stocks alone, for desks whose tallies were lost (killed midway).
QString checkStocks(Database &db);

// The arguments that give a desk process its book.
QStringList bookArguments(const PgSettings &book);
// The book those arguments give; false when they lack one.
bool bookFromArguments(const QStringList &arguments, PgSettings *book);

// Runs `desks` processes of `program` on the shared book, each doing
// `actions`, all started together; their tallies summed (seconds: the
// longest desk's).  *why says what went wrong when a process failed.
Tally runDeskProcesses(const QString &program, const PgSettings &book, int desks, int actions,
                       QString *why);

} // namespace deskload
} // namespace moquan
