// The crash-safety driver.  crashtest.sh runs it as:
//   moquan_crashtest setup <dir>   a data directory with a catalogue and many
//                                  purchase and sale rows, and a stock snapshot
//   moquan_crashtest run <dir> <seed>
//                                  catalogue actions in a loop until killed
//   moquan_crashtest check <dir>   after a kill: one line of findings; exit
//                                  status 1 when something is wrong
//
// The journal (crashtest.journal, one JSON object a line) records each action
// with its facts before it starts and its result after it returns, so the
// check knows which action a kill may have cut and what it should look like.
#include "CrashActions.h"

#include "catalog/CatalogStore.h"
#include "platform/DataDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Money.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

using namespace moquan;
using namespace moquan::crashtest;

namespace {

QString journalPath() { return dataFile(QStringLiteral("crashtest.journal")); }
QString snapshotPath() { return dataFile(QStringLiteral("crashtest.snapshot")); }

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QList<QJsonObject> readJournal()
{
    QList<QJsonObject> entries;
    QFile f(journalPath());
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : f.readAll().split('\n')) {
        // A kill inside the write of a line leaves half a line: the action
        // it announced had not started.
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            entries << doc.object();
    }
    return entries;
}

// Appends one line with a single write(), so the line is in the file once
// the call returns, whatever kills the process next.
bool appendJournal(QFile &journal, const QJsonObject &entry)
{
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    return journal.write(line) == line.size() && journal.flush();
}

bool openDatabase()
{
    const Database::OpenResult r = database().open(databasePath());
    if (r == Database::OpenResult::Opened || r == Database::OpenResult::Created)
        return true;
    say(QStringLiteral("FAIL cannot open %1: %2").arg(databasePath(), database().lastError()));
    return false;
}

qint64 scalar(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = database().Query(sql, params);
    return rs.isValid() && !rs.IsEOF() ? rs.ReadColByIndex(1).toLongLong() : -1;
}

// ---------------------------------------------------------------------------

int setup()
{
    if (QFile::exists(databasePath())) {
        say(QStringLiteral("FAIL %1 exists already").arg(databasePath()));
        return 1;
    }
    if (!openDatabase())
        return 1;
    Database &db = database();
    CatalogStore store(db);
    // The fixed seed makes every setup draw the same stock levels and pick the same products for
    // the random rows.
    QRandomGenerator rng(20110305);
    struct Item {
        QString name, category, brand;
        money::Amount price;
    };
    QList<Item> products;
    // Six brands, four categories each and five products per category give 120 products, each
    // named by its three loop counters.
    for (int b = 1; b <= 6; ++b) {
        const QString brand = QStringLiteral("品牌%1").arg(b);
        if (const Done added = store.addBrand(brand); !added) {
            say(QStringLiteral("FAIL seeding %1: %2").arg(brand, added.reason()));
            return 1;
        }
        for (int c = 1; c <= 4; ++c) {
            const QString category = QStringLiteral("类别%1-%2").arg(b).arg(c);
            if (const Done added = store.addCategory(brand, category, QStringLiteral("0.3"));
                !added) {
                say(QStringLiteral("FAIL seeding %1: %2").arg(category, added.reason()));
                return 1;
            }
            for (int p = 1; p <= 5; ++p) {
                ProductFields f;
                f.name = QStringLiteral("产品%1-%2-%3").arg(b).arg(c).arg(p);
                f.number = QStringLiteral("N%1%2%3").arg(b).arg(c).arg(p);
                // The price text for p = 3 is "80.5"; the Item kept below for the row amounts uses
                // fromYuan(50 + 10 * p), which is 80 for the same p.
                f.price = QString::number(50 + 10 * p) + QStringLiteral(".5");
                // Opening stock is drawn from 0 to 199.
                f.stock = QString::number(rng.bounded(200));
                f.alertLevel = QStringLiteral("5");
                f.daysOfUse = QStringLiteral("30");
                f.category = category;
                f.brand = brand;
                if (const Result<qint64> added = store.addProduct(f); !added) {
                    say(QStringLiteral("FAIL seeding %1: %2").arg(f.name, added.reason()));
                    return 1;
                }
                products << Item{f.name, category, brand, money::Amount::fromYuan(50 + 10 * p)};
            }
        }
    }
    // Rows enough that carrying a rename or a price takes a while: most of
    // them on four products, so their saves touch thousands of rows.
    Transaction tx(db);
    const QString today = todayDateText();
    // Row i = 1, 2 and 3 go to products 7, 14 and 21, and every fourth row (i = 4, 8, …) to a
    // random one, so three quarters of all rows fall on three products.
    for (int i = 0; i < 40000; ++i) {
        const Item &it = i % 4 != 0 ? products.at(i % 4 * 7)
                                    : products.at(int(rng.bounded(quint32(products.size()))));
        const qint64 quantity = 1 + rng.bounded(5);
        const money::RowAmounts a = money::amounts(it.price, quantity);
        // Two rows in three are purchases: i = 0 gives a sale, i = 1 and 2 give purchases.
        const bool purchase = i % 3 != 0;
        const bool ok = purchase
            ? db.ExecuteSql(QStringLiteral("insert into 进货 (产品名称, 产品编号, 进货日期, 产品定价, 净额, "
                                           "本次进货, 进货合计, 进货净额, 类别, 大类别) "
                                           "values (?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {it.name, today, a.price.toStored(), a.net.toStored(), quantity,
                             a.amount.toStored(), a.netAmount.toStored(), it.category, it.brand})
            : db.ExecuteSql(QStringLiteral("insert into 销售 (购买顾客, 购买产品, 产品编号, 购买日期, 预期用至, "
                                           "产品定价, 净额, 数量, 总金额, 总净额, 类别) "
                                           "values ('顾客', ?, '', ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {it.name, today, today, a.price.toStored(), a.net.toStored(), quantity,
                             a.amount.toStored(), a.netAmount.toStored(), it.category});
        if (!ok) {
            say(QStringLiteral("FAIL seeding rows: %1").arg(db.lastError()));
            return 1;
        }
    }
    // All 40000 inserts sit in one transaction, so setup either commits them together or reports
    // failure and exits with 1.
    if (!tx.commit()) {
        say(QStringLiteral("FAIL seeding commit: %1").arg(db.lastError()));
        return 1;
    }

    // The stock of every product now, and the last row ids: from here on,
    // stock moves only by rows with a higher id.
    QJsonArray stocks;
    // The snapshot stores each product as an [id, stock] pair, which check() reads back by
    // position.
    Recordset rs = db.Query(QStringLiteral("select id, 库存数 from 产品"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        stocks.append(QJsonArray{rs.integer(QStringLiteral("id")), rs.integer(QStringLiteral("库存数"))});
    rs.CloseRecordset();
    // coalesce turns an empty table into 0, so check() then counts every row in that table as
    // written after the snapshot.
    const QJsonObject snapshot{{"stocks", stocks},
                               {"lastPurchase", scalar(QStringLiteral("select coalesce(max(id), 0) from 进货"))},
                               {"lastSale", scalar(QStringLiteral("select coalesce(max(ID), 0) from 销售"))}};
    QFile f(snapshotPath());
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(snapshot).toJson()) < 0 || !f.flush()) {
        say(QStringLiteral("FAIL cannot write %1").arg(snapshotPath()));
        return 1;
    }
    // The database is closed before reporting, so the run phase starts from a closed file.
    database().close();
    say(QStringLiteral("set up %1: %2 products, 40000 purchase and sale rows")
            .arg(dataDirectory())
            .arg(products.size()));
    return 0;
}

// ---------------------------------------------------------------------------

int run(quint32 seed, qint64 limit)
{
    // Numbering continues after the largest seq already in the journal, so a rerun with the same
    // seed still builds names it has never used.
    if (!openDatabase())
        return 1;
    qint64 seq = 0;
    const QList<QJsonObject> before = readJournal();
    for (const QJsonObject &e : before)
        seq = qMax(seq, e[QStringLiteral("seq")].toInteger());
    QFile journal(journalPath());
    // Unbuffered, together with appendJournal's flush, keeps an announced action from sitting in a
    // Qt buffer when the kill comes.
    if (!journal.open(QIODevice::Append | QIODevice::Unbuffered)) {
        say(QStringLiteral("FAIL cannot open %1").arg(journalPath()));
        return 1;
    }
    QRandomGenerator rng(seed);
    int total = 0;
    for (const Action &a : actions())
        total += a.weight;
    // A negative limit, the default when no action count is given, loops until the process is
    // killed.
    for (qint64 n = 0; limit < 0 || n < limit; ++n) {
        // The roll walks the weights in order. With weights 3, 1, 2 (total 6) and roll 4: 4 ≥ 3
        // leaves 1, 1 ≥ 1 leaves 0, and 0 < 2 picks the third action.
        int roll = int(rng.bounded(quint32(total)));
        // Fallback for the pick; the loop sets the action whenever the roll is below the total.
        const Action *action = &actions().first();
        for (const Action &a : actions()) {
            if (roll < a.weight) {
                action = &a;
                break;
            }
            roll -= a.weight;
        }
        // seq is used up even when prepare finds no target, so seq numbers in the journal may
        // skip.
        ++seq;
        const std::optional<QJsonObject> facts =
            action->prepare(database(), rng, QStringLiteral("%1-%2").arg(seed).arg(seq));
        // An action with no target is neither journaled nor performed.
        if (!facts)
            continue;
        // The begin line is written before perform, so a kill anywhere inside perform finds it
        // announced with no result; a failed journal write stops the run before the action starts.
        if (!appendJournal(journal, {{"seq", seq}, {"begin", action->kind}, {"facts", *facts}}))
            return 1;
        // The same rng that chose the action is handed to prepare, so one seed fixes the order of
        // picks and targets only as far as the database state repeats.
        const bool ok = action->perform(database(), *facts);
        if (!appendJournal(journal, {{"seq", seq}, {"done", ok}}))
            return 1;
    }
    database().close();
    return 0;
}

// ---------------------------------------------------------------------------

int check()
{
    // Problems make the exit status 1; notes are only reported.
    QStringList problems;
    QStringList notes;
    // The check opens the database as the program would, which rolls back a
    // transaction the kill cut short (the hot journal).
    if (!openDatabase())
        return 1;
    Database &db = database();

    {
        // SQLite's integrity_check returns a single row "ok" when the file is sound, otherwise its
        // first row holds the first message; when the query itself fails, the database's last
        // error is compared instead.
        Recordset rs = db.Query(QStringLiteral("pragma integrity_check"));
        const QString result = rs.isValid() && !rs.IsEOF() ? rs.ReadColByIndex(1).toString()
                                                           : db.lastError();
        if (result != QLatin1String("ok"))
            problems << QStringLiteral("integrity_check: ") + result;
    }

    // The last action the journal announced: cut by the kill when it has no
    // result, so it may be present or absent but never partial; with a
    // result, it must be present when it succeeded and absent when not.
    const QList<QJsonObject> journal = readJournal();
    enum class Outcome { Cut, Refused, Finished };
    QJsonObject begin;
    Outcome outcome = Outcome::Cut;
    // Only the last begin counts. A done line settles it only when its seq matches, so a done left
    // over from an earlier action cannot mark this one finished.
    for (const QJsonObject &e : journal) {
        if (e.contains(QStringLiteral("begin"))) {
            begin = e;
            outcome = Outcome::Cut;
        } else if (e.contains(QStringLiteral("done"))
                   && e[QStringLiteral("seq")] == begin[QStringLiteral("seq")]) {
            outcome = e[QStringLiteral("done")].toBool() ? Outcome::Finished : Outcome::Refused;
        }
    }
    // Counts refused actions as well as successful ones.
    qint64 completed = 0;
    for (const QJsonObject &e : journal)
        completed += e.contains(QStringLiteral("done")) ? 1 : 0;
    QString last = QStringLiteral("no action yet");
    // An empty journal, or one with no complete begin line, leaves begin empty and nothing to
    // check.
    if (!begin.isEmpty()) {
        const QString kind = begin[QStringLiteral("begin")].toString();
        const Action *action = findAction(kind);
        if (!action) {
            problems << QStringLiteral("unknown action in journal: ") + kind;
        } else {
            const Finding found = action->check(db, begin[QStringLiteral("facts")].toObject());
            const QString state = outcome == Outcome::Finished  ? QStringLiteral("finished")
                                  : outcome == Outcome::Refused ? QStringLiteral("refused")
                                                                : QStringLiteral("cut");
            last = QStringLiteral("%1 %2 %3").arg(kind, state, verdictText(found.verdict));
            // A partial verdict is always wrong. A cut action may be present or absent. A finished
            // one must be present. A refused one must be absent, unless the action allows a
            // refused run to look present, and then either is accepted.
            bool sound = found.verdict != Verdict::Partial;
            if (outcome == Outcome::Finished)
                sound = sound && found.verdict == Verdict::Present;
            else if (outcome == Outcome::Refused && !action->refusedMayLookPresent)
                sound = sound && found.verdict == Verdict::Absent;
            if (!sound)
                problems << QStringLiteral("%1 %2 is %3 %4")
                                .arg(kind, state, verdictText(found.verdict), found.detail);
        }
    }

    // Every product's stock is its snapshot moved by the purchase and sale
    // rows written since.
    QFile snap(snapshotPath());
    // A missing snapshot is reported as a problem instead of skipping the stock check silently.
    if (!snap.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("no snapshot");
    } else {
        const QJsonObject s = QJsonDocument::fromJson(snap.readAll()).object();
        const qint64 lastPurchase = s[QStringLiteral("lastPurchase")].toInteger();
        const qint64 lastSale = s[QStringLiteral("lastSale")].toInteger();
        int wrong = 0;
        const QJsonArray stocks = s[QStringLiteral("stocks")].toArray();
        // Each entry is the [id, stock] pair written by setup().
        for (const QJsonValue &v : stocks) {
            const qint64 id = v.toArray().at(0).toInteger();
            const qint64 was = v.toArray().at(1).toInteger();
            Recordset rs = db.Query(QStringLiteral("select 产品名称, 库存数 from 产品 where id = ?"), {id});
            // A product row missing from the database is reported, and its stock check is skipped.
            if (rs.IsEOF()) {
                problems << QStringLiteral("product %1 is gone").arg(id);
                continue;
            }
            const QString name = rs.text(QStringLiteral("产品名称"));
            const qint64 stock = rs.integer(QStringLiteral("库存数"));
            rs.CloseRecordset();
            // Rows are matched by the product's current name and by id above the snapshot's last
            // id. Example: stock 100 at the snapshot, 3 bought and 5 sold since, so 98 is
            // expected.
            const qint64 in = scalar(QStringLiteral("select coalesce(sum(本次进货), 0) from 进货 where id > ? and 产品名称 = ?"),
                                     {lastPurchase, name});
            const qint64 out = scalar(QStringLiteral("select coalesce(sum(数量), 0) from 销售 where ID > ? and 购买产品 = ?"),
                                      {lastSale, name});
            if (stock != was + in - out) {
                // Only the first three mismatches are spelled out; the total follows after the
                // loop.
                if (++wrong <= 3)
                    problems << QStringLiteral("stock of %1 is %2, snapshot %3 + %4 in - %5 out")
                                    .arg(name)
                                    .arg(stock)
                                    .arg(was)
                                    .arg(in)
                                    .arg(out);
            }
        }
        if (wrong > 3)
            problems << QStringLiteral("... %1 products with wrong stock in all").arg(wrong);
        notes << QStringLiteral("stock of %1 products checked").arg(stocks.size());
    }

    // No copy under a backup's final name may be half written.
    int goodBackups = 0;
    // Each name in the backup set must open as a good database under its final name.
    for (const QString &name : backupSet()) {
        if (isGoodDatabaseFile(backupDirectory() + QLatin1Char('/') + name))
            ++goodBackups;
        else
            problems << QStringLiteral("backup %1 is not a good database").arg(name);
    }
    // filter keeps every file whose name contains ".tmp" anywhere. Such leftovers go into the
    // notes only, so by themselves they do not fail the check.
    const QStringList leftovers =
        QDir(backupDirectory()).entryList(QDir::Files).filter(QStringLiteral(".tmp"));
    notes << QStringLiteral("%1 good backups").arg(goodBackups);
    if (!leftovers.isEmpty())
        notes << QStringLiteral("temporary files in databak: %1").arg(leftovers.join(QStringLiteral(", ")));
    database().close();

    // The line reads "ok" or "FAIL", the last action with its state and verdict, the count of done
    // lines, the notes, and then the problems when there are any.
    say(QStringLiteral("%1 | last action: %2 | %3 actions finished so far | %4%5")
            .arg(problems.isEmpty() ? QStringLiteral("ok") : QStringLiteral("FAIL"), last)
            .arg(completed)
            .arg(notes.join(QStringLiteral(", ")),
                 problems.isEmpty() ? QString() : QStringLiteral(" | ") + problems.join(QStringLiteral("; "))));
    // The status is 1 for any problem, which the calling script treats as a failed check.
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Every mode needs at least the mode word and the data directory; a usage error exits with 2,
    // which a script can tell apart from a failed check's 1.
    if (args.size() < 3) {
        say(QStringLiteral("usage: moquan_crashtest setup|run|check <data directory> [seed [actions]]"));
        return 2;
    }
    // The directory argument is put into MOQUAN_HOME before any mode runs.
    qputenv("MOQUAN_HOME", QFile::encodeName(args.at(2)));
    const QString mode = args.at(1);
    if (mode == QLatin1String("setup"))
        return setup();
    if (mode == QLatin1String("run"))
        return run(args.size() > 3 ? args.at(3).toUInt() : 1, args.size() > 4 ? args.at(4).toLongLong() : -1);
    if (mode == QLatin1String("check"))
        return check();
    // An unknown mode exits with 2, the same status as a usage error.
    say(QStringLiteral("unknown mode ") + mode);
    return 2;
}
