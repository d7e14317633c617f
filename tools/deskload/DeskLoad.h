#pragma once
// Several desks selling and buying the same products of one shared book at
// once: the load test of the suite and the benchmark run desk processes of
// moquan_deskload, each a bounded mix of the actions a shop's desks do
// (sales, purchases, stock-window batches and corrections of the product
// list) on the same few products, and then check that the book adds up.
// Editing desks change the same customers and products in their editors
// meanwhile; no save they were told was done may be lost.
#include <QString>
#include <QStringList>

namespace moquan {

class Database;
struct PgSettings;

namespace deskload {

// The products every desk works on, and the stock each opens with.
inline constexpr int kProducts = 20;
inline constexpr long long kOpeningStock = 1000;
// The customers the editing desks change.
inline constexpr int kCustomers = 3;

// What one desk did: actions stored, refused as stale (a correction or an
// edit made against figures another desk had changed: nothing written, as it
// must), and failed (with their reasons); the rows its stored actions wrote;
// the edits it was told were saved, each "<table> <id> <token read> <token
// saved>" ("-" for an empty token), a token being the value of the field
// every edit of that table changes (a customer's 备注, a product's 产品介绍).
struct Tally {
    int stored = 0;
    int stale = 0;
    int failed = 0;
    int edited = 0;
    QStringList edits;
    long long saleRows = 0;
    long long purchaseRows = 0;
    double seconds = 0;
    QStringList failures;

    // "stored=… stale=… failed=… sales=… purchases=… edited=… seconds=…"
    QString line() const;
    static Tally fromLine(const QString &line, bool *ok);
    Tally &operator+=(const Tally &other);
};

// The products, made in an empty book.
bool seedBook(Database &db, QString *why);

// Runs `actions` actions of desk number `desk` (the mix depends on the seed).
Tally runDesk(Database &db, int desk, int actions, unsigned seed);
// Runs `actions` edits of desk number `desk`: each reads a customer or a
// product as its editor would, changes a field or two, and saves against
// what it read.
Tally runEditDesk(Database &db, int desk, int actions, unsigned seed);

// Whether the book adds up after desks that did `total`: every product's
// stock is its opening stock plus its purchases less its sales, and the
// rows are exactly those the desks stored.  Empty when it does; else what
// is wrong.
QString checkBook(Database &db, const Tally &total);
// The stocks alone, for desks whose tallies were lost (killed midway).
QString checkStocks(Database &db);
// Whether every edit the desks were told was saved is kept: the edits of a
// record, each from the token it read to the one it saved, make one chain
// from the record's first token to its stored one.  Two edits from the same
// token mean one was written over unseen.  Empty when they do.
QString checkEdits(Database &db, const Tally &total);

// The arguments that give a desk process its book.
QStringList bookArguments(const PgSettings &book);
// The book those arguments give; false when they lack one.
bool bookFromArguments(const QStringList &arguments, PgSettings *book);

// Runs `desks` processes of `program` on the shared book, each doing
// `actions`, and beside them `editingDesks` editing desks doing as many
// edits, all started together; their tallies summed (seconds: the longest
// desk's).  *why says what went wrong when a process failed.
Tally runDeskProcesses(const QString &program, const PgSettings &book, int desks, int actions,
                       QString *why, int editingDesks = 0);

} // namespace deskload
} // namespace moquan
