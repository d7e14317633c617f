/*
 * Drives and checks a concurrent load test over one shared book. seedBook makes the products and
 * customers. runDesk and runEditDesk each run a seeded random mix of actions and count the
 * outcomes in a Tally. runDeskProcesses starts one process per desk, rebuilds each process's Tally
 * from its printed output and sums them. That sum feeds checkBook, which compares row counts and
 * stocks with what the desks reported, and checkEdits, which checks that every save a desk was
 * told succeeded still shows in the stored data.
 */
#include "tools/deskload/DeskLoad.h"

#include "catalog/CatalogStore.h"
#include "customers/CustomerStore.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Database.h"
#include "store/Money.h"
#include "store/SharedBook.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <random>
#include <vector>

namespace moquan::deskload {

namespace {

// Names are numbered from 1 and zero-padded to two digits, so i = 0 gives 货品01 and i = 19 gives
// 货品20. Sales, purchases and checkStocks find products by this name, so it must match what
// seedBook stored.
QString productName(int i) { return QStringLiteral("货品%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// Same pattern for customers: 顾客01 to 顾客03 for kCustomers = 3.
QString customerName(int i) { return QStringLiteral("顾客%1").arg(i + 1, 2, 10, QLatin1Char('0')); }

// The one date carried by every seeded customer, sale, purchase and correction.
const QString kDate = QStringLiteral("2026-12-13");

} // namespace

// Only the counters go on this line, in the order fromLine's expression expects; seconds gets
// three decimals. Edits and failures travel on their own output lines instead.
QString Tally::line() const
{
    return QStringLiteral("stored=%1 stale=%2 failed=%3 sales=%4 purchases=%5 edited=%6 seconds=%7")
        .arg(stored)
        .arg(stale)
        .arg(failed)
        .arg(saleRows)
        .arg(purchaseRows)
        .arg(edited)
        .arg(seconds, 0, 'f', 3);
}

// The expression is not anchored, so text around the tally is ignored, but the fields must come in
// the order line() writes them. ok must not be null. With no match, *ok is false and a zeroed
// Tally is returned. Edits and failures are always empty here and are filled in by the caller.
Tally Tally::fromLine(const QString &line, bool *ok)
{
    static const QRegularExpression re(
        QStringLiteral("stored=(\\d+) stale=(\\d+) failed=(\\d+) sales=(\\d+) purchases=(\\d+) "
                       "edited=(\\d+) seconds=([0-9.]+)"));
    const QRegularExpressionMatch m = re.match(line);
    Tally t;
    *ok = m.hasMatch();
    if (*ok) {
        t.stored = m.captured(1).toInt();
        t.stale = m.captured(2).toInt();
        t.failed = m.captured(3).toInt();
        t.saleRows = m.captured(4).toLongLong();
        t.purchaseRows = m.captured(5).toLongLong();
        t.edited = m.captured(6).toInt();
        t.seconds = m.captured(7).toDouble();
    }
    return t;
}

Tally &Tally::operator+=(const Tally &o)
{
    stored += o.stored;
    stale += o.stale;
    failed += o.failed;
    saleRows += o.saleRows;
    purchaseRows += o.purchaseRows;
    edited += o.edited;
    edits += o.edits;
    // The desks run side by side, so the total keeps the slowest desk's time rather than the sum
    // of all times.
    seconds = std::max(seconds, o.seconds);
    failures += o.failures;
    return *this;
}

// Adds kProducts products, each opening with kOpeningStock, which is the base checkStocks measures
// from. It then adds kCustomers customers. The first refused add stops the run with its reason in
// *why, and everything added before it stays in place.
bool seedBook(Database &db, QString *why)
{
    CatalogStore catalog(db);
    for (int i = 0; i < kProducts; ++i) {
        ProductFields f;
        f.name = productName(i);
        f.number = QStringLiteral("N%1").arg(i + 1);
        f.price = QStringLiteral("10");
        f.stock = QString::number(kOpeningStock);
        f.alertLevel = QStringLiteral("0");
        f.daysOfUse = QStringLiteral("30");
        if (const Result<qint64> added = catalog.addProduct(f); !added) {
            *why = added.reason();
            return false;
        }
    }
    CustomerStore customers(db);
    for (int i = 0; i < kCustomers; ++i) {
        CustomerFields f;
        f.name = customerName(i);
        f.joined = kDate;
        if (const Result<qint64> added = customers.add(f); !added) {
            *why = added.reason();
            return false;
        }
    }
    return true;
}

namespace {

// The ids of a table's rows, in order; empty when they could not be read.
std::vector<qint64> idsOf(Database &db, const QString &table)
{
    std::vector<qint64> ids;
    // Ordering by id keeps the list in the same order in every process, so a given pick index
    // names the same row on every desk.
    Recordset rs = db.Query(QStringLiteral("select id from %1 order by id").arg(table));
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        ids.push_back(rs.integerAt(1));
    // A read that fails partway yields an empty list rather than a partial one, so the caller's
    // size check catches it.
    if (!rs.isValid())
        ids.clear();
    return ids;
}

// An empty field becomes "-" so each edit line keeps exactly four space-separated parts, which
// checkEdits splits on; the generated tokens contain no spaces.
QString tokenText(const QString &token) { return token.isEmpty() ? QStringLiteral("-") : token; }

} // namespace

Tally runEditDesk(Database &db, int desk, int actions, unsigned seed)
{
    // The seed is mixed with the desk number, so desks sharing a seed still choose differently
    // while each run stays repeatable. pick(n) yields 0 to n-1 by modulo, so n must be positive.
    std::mt19937 random(seed * 104729u + unsigned(desk));
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    const std::vector<qint64> customers = idsOf(db, QStringLiteral("顾客"));
    const std::vector<qint64> products = idsOf(db, QStringLiteral("产品"));
    Tally t;
    // If the counts differ from what seedBook made, the picks below could index past these lists,
    // so the desk reports a single failure and does nothing.
    if (customers.size() != size_t(kCustomers) || products.size() != size_t(kProducts)) {
        t.failed = 1;
        t.failures << QStringLiteral("读取顾客和产品失败：") + db.failureText();
        return t;
    }
    QElapsedTimer clock;
    clock.start();
    const auto failed = [&t](const QString &why) {
        ++t.failed;
        t.failures << why;
    };
    // The user at the form between the read and the save, while other
    // desks go on: long enough, over few customers, that two desks' edits
    // of one customer often cross.
    const auto typing = [&pick] { QThread::usleep(unsigned(1000 + pick(8000))); };
    for (int a = 0; a < actions; ++a) {
        // Each token is unique per desk and action; desk 2's action 7 writes d2-7. checkEdits
        // chains saves by which token each one replaced.
        const QString token = QStringLiteral("d%1-%2").arg(desk).arg(a);
        // Half the actions edit a customer and half edit a product.
        if (pick(2) == 0) {
            CustomerStore store(db);
            const qint64 id = customers[size_t(pick(kCustomers))];
            const Result<std::optional<Customer>> read = store.customerById(id);
            if (!read || !*read) {
                failed(QStringLiteral("读取顾客：") + read.reason());
                continue;
            }
            const Customer shown = **read;
            CustomerFields f = shown.fields;
            (pick(2) ? f.phone : f.address) = token;
            f.remark = token;
            typing();
            // The save is given the record as it was read, so a record changed since then comes
            // back as Refusal::Changed and counts as stale, not as a failure. Only a successful
            // save is logged, with the remark it replaced and the one it wrote.
            const Done r = store.modify(shown, f);
            if (r) {
                ++t.edited;
                t.edits << QStringLiteral("顾客 %1 %2 %3").arg(id).arg(tokenText(shown.fields.remark), token);
            } else if (r.refusal() == Refusal::Changed) {
                ++t.stale;
            } else {
                failed(QStringLiteral("修改顾客：") + r.reason());
            }
        } else {
            CatalogStore store(db);
            const qint64 id = products[size_t(pick(kProducts))];
            const Result<std::optional<Product>> read = store.productById(id);
            if (!read || !*read) {
                failed(QStringLiteral("读取产品：") + read.reason());
                continue;
            }
            const Product shown = **read;
            // The editor's boxes as it fills them, stock included.
            ProductFields f;
            f.name = shown.name;
            f.number = shown.number;
            f.price = shown.price.numberText();
            f.stock = QString::number(shown.stock);
            f.alertLevel = QString::number(shown.alertLevel);
            f.category = shown.category;
            f.brand = shown.brand;
            f.daysOfUse = QString::number(shown.daysOfUse);
            f.introduction = token;
            f.quickCode = shown.quickCode;
            f.picture = shown.picture;
            typing();
            const Done r = store.saveProduct(shown, f);
            if (r) {
                ++t.edited;
                t.edits << QStringLiteral("产品 %1 %2 %3").arg(id).arg(tokenText(shown.introduction), token);
            } else if (r.refusal() == Refusal::Changed) {
                ++t.stale;
            } else {
                failed(QStringLiteral("修改产品：") + r.reason());
            }
        }
    }
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    return t;
}

Tally runDesk(Database &db, int desk, int actions, unsigned seed)
{
    // The multiplier differs from runEditDesk's, so an editing desk and a selling desk with the
    // same number draw different sequences.
    std::mt19937 random(seed * 7919u + unsigned(desk));
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    // The products' numbers, read once as the windows list them.
    std::vector<qint64> ids;
    {
        Recordset rs = db.Query(QStringLiteral("select id from 产品 order by id"));
        for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
            ids.push_back(rs.integerAt(1));
        // The batch and correction actions index ids by product number, so a short or failed read
        // ends the desk.
        if (!rs.isValid() || ids.size() != size_t(kProducts)) {
            Tally t;
            t.failed = 1;
            t.failures << QStringLiteral("读取产品失败：") + db.failureText();
            return t;
        }
    }
    Tally t;
    QElapsedTimer clock;
    clock.start();
    const auto failed = [&t](const QString &why) {
        ++t.failed;
        t.failures << why;
    };
    for (int a = 0; a < actions; ++a) {
        // kind splits the actions: 0 to 39 is a sale (40%), 40 to 64 a purchase (25%), 65 to 84 a
        // stock-window batch (20%) and 85 to 99 a correction (15%). q is 1 to 3.
        const int kind = pick(100);
        const int p = pick(kProducts);
        const qint64 q = 1 + pick(3);
        if (kind < 40) {
            SaleStore store(db);
            SaleFields s;
            s.product = productName(p);
            s.date = kDate;
            s.useUntil = QStringLiteral("2027-01-12");
            s.price = money::Amount::fromYuan(10);
            s.quantity = q;
            s.shownListPrice = s.price;
            if (const Result<qint64> added = store.addSale(s)) {
                ++t.stored;
                ++t.saleRows;
            } else {
                failed(QStringLiteral("销售：") + added.reason());
            }
        } else if (kind < 65) {
            PurchaseStore store(db);
            PurchaseInput in;
            in.product = productName(p);
            in.date = kDate;
            in.quantity = QString::number(q);
            in.price = money::Amount::fromYuan(10);
            if (const Done added = store.addPurchase(in)) {
                ++t.stored;
                ++t.purchaseRows;
            } else {
                failed(QStringLiteral("进货：") + added.reason());
            }
        } else if (kind < 85) {
            const StockMode mode = pick(2) ? StockMode::Selling : StockMode::Purchasing;
            QList<StockRecordRow> rows;
            // A batch has 2 to 5 rows on random products, and repeats are allowed. It counts as
            // one stored action, but adds r->recorded rows to whichever side its mode books.
            const int n = 2 + pick(4);
            for (int i = 0; i < n; ++i) {
                const int r = pick(kProducts);
                StockRecordRow row;
                row.productId = ids[size_t(r)];
                row.product = productName(r);
                row.quantity = 1 + pick(3);
                row.date = kDate;
                row.price = money::Amount::fromYuan(10);
                rows << row;
            }
            const Result<StockRecorded> r = StockStore(db).recordStockRows(mode, rows);
            // The batch counts only when no product is reported missing. Otherwise it is tallied
            // as a failure and none of its recorded rows enter the tally.
            if (r && r->missing.isEmpty()) {
                ++t.stored;
                (mode == StockMode::Selling ? t.saleRows : t.purchaseRows) += r->recorded;
            } else {
                failed(QStringLiteral("库存批量：") + r.reason());
            }
        } else {
            StockStore stock(db);
            const Result<std::optional<StockProduct>> listed = stock.stockProduct(ids[size_t(p)]);
            if (!listed || !*listed) {
                failed(QStringLiteral("读取库存：") + listed.reason());
                continue;
            }
            const StockProduct &shown = **listed;
            ProductCorrection c;
            c.id = shown.id;
            c.days = c.listedDays = shown.days;
            c.listedStock = shown.stock;
            // Stock moves up or down by q from the figure just read. listedStock and listedDays
            // carry what was shown, so a product another desk changed in the meantime comes back
            // as Refusal::Changed. Purchase rows the correction books are added so checkBook's row
            // count still matches.
            c.stock = shown.stock + (pick(2) ? q : -q);
            const Result<StockCorrections> r = stock.saveProductCorrections({c}, kDate);
            if (r) {
                ++t.stored;
                t.purchaseRows += r->purchasesBooked;
            } else if (r.refusal() == Refusal::Changed) {
                ++t.stale;
            } else {
                failed(QStringLiteral("库存修正：") + r.reason());
            }
        }
    }
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    return t;
}

namespace {

// Returns the first column of the first row as an integer, or -1 when the query fails or returns
// no row. Callers compare the result like any other value.
qint64 number(Database &db, const QString &sql, const QVariantList &params = {})
{
    Recordset rs = db.Query(sql, params);
    return rs.isValid() && !rs.IsEOF() ? rs.integerAt(1) : -1;
}

} // namespace

QString checkStocks(Database &db)
{
    QStringList wrong;
    for (int i = 0; i < kProducts; ++i) {
        const QString name = productName(i);
        const qint64 stock =
            number(db, QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {name});
        const qint64 in = number(
            db, QStringLiteral("select coalesce(sum(本次进货),0) from 进货 where 产品名称=?"),
            {name});
        const qint64 out = number(
            db, QStringLiteral("select coalesce(sum(数量),0) from 销售 where 购买产品=?"), {name});
        // Purchases are summed from 本次进货 and sales from 数量. For example, an opening of 1000 plus
        // 12 purchased less 30 sold must leave 982.
        if (stock != kOpeningStock + in - out)
            wrong << QStringLiteral("%1: stock %2, opening %3 + purchases %4 - sales %5")
                         .arg(name)
                         .arg(stock)
                         .arg(kOpeningStock)
                         .arg(in)
                         .arg(out);
    }
    return wrong.join(QLatin1Char('\n'));
}

QString checkBook(Database &db, const Tally &total)
{
    QStringList wrong;
    const qint64 sales = number(db, QStringLiteral("select count(*) from 销售"));
    const qint64 purchases = number(db, QStringLiteral("select count(*) from 进货"));
    if (sales != total.saleRows)
        wrong << QStringLiteral("销售 rows %1, desks stored %2").arg(sales).arg(total.saleRows);
    if (purchases != total.purchaseRows)
        wrong << QStringLiteral("进货 rows %1, desks stored %2")
                     .arg(purchases)
                     .arg(total.purchaseRows);
    // A stock mismatch is appended after any row-count mismatches, one product per line.
    const QString stocks = checkStocks(db);
    if (!stocks.isEmpty())
        wrong << stocks;
    return wrong.join(QLatin1Char('\n'));
}

QString checkEdits(Database &db, const Tally &total)
{
    QStringList wrong;
    // Each record's saves: the token each replaced, and the one it saved.
    QHash<QString, QHash<QString, QString>> saves;
    for (const QString &edit : total.edits) {
        const QStringList part = edit.split(QLatin1Char(' '));
        if (part.size() != 4) {
            wrong << QStringLiteral("edit line %1").arg(edit);
            continue;
        }
        // Saves are grouped per record under a key such as "顾客 5", mapping the token read to the
        // token saved. Two saves from the same read token both started from the same state and
        // were both told done, so one overwrote the other.
        QHash<QString, QString> &record = saves[part[0] + QLatin1Char(' ') + part[1]];
        if (record.contains(part[2]))
            wrong << QStringLiteral("%1 %2: saves %3 and %4 were both made over %5: one is lost")
                         .arg(part[0], part[1], record.value(part[2]), part[3], part[2]);
        record.insert(part[2], part[3]);
    }
    for (const auto &[table, field] : {std::pair{QStringLiteral("顾客"), QStringLiteral("备注")},
                                       std::pair{QStringLiteral("产品"), QStringLiteral("产品介绍")}}) {
        Recordset rs = db.Query(QStringLiteral("select id, %1 from %2 order by id").arg(field, table));
        for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
            const QString key = table + QLatin1Char(' ') + QString::number(rs.integerAt(1));
            const QHash<QString, QString> record = saves.value(key);
            // The walk starts from "-", since the seeded records leave both followed fields empty,
            // and follows each replaced token to its replacement. steps may reach one past the map
            // size, so a cycle cannot loop forever. Example: "-"→d0-1 and d0-1→d3-4 take two steps
            // and end at d3-4.
            QString last = QStringLiteral("-");
            qsizetype steps = 0;
            while (record.contains(last) && steps <= record.size()) {
                last = record.value(last);
                ++steps;
            }
            // Fewer steps than saves means some save hangs off a token outside the chain, or a
            // duplicate replaced a map entry. Either way, a save told done was lost.
            if (steps != record.size())
                wrong << QStringLiteral("%1: %2 saves told done, %3 of them in one chain")
                             .arg(key)
                             .arg(record.size())
                             .arg(steps);
            // A record no desk saved has an empty map, so last stays "-" and its stored field must
            // still be empty.
            const QString stored = tokenText(rs.textAt(2));
            if (stored != last)
                wrong << QStringLiteral("%1: %2 %3 stored, the last save told done was %4")
                             .arg(key, field, stored, last);
        }
        if (!rs.isValid())
            wrong << QStringLiteral("reading %1: %2").arg(table, db.failureText());
    }
    return wrong.join(QLatin1Char('\n'));
}

QStringList bookArguments(const PgSettings &book)
{
    // The password is not put on the command line. bookFromArguments reads it from
    // MOQUAN_DESK_PASSWORD, which the child processes inherit through QProcess's default
    // environment.
    return {QStringLiteral("--host"),     book.host,
            QStringLiteral("--port"),     QString::number(book.port),
            QStringLiteral("--database"), book.database,
            QStringLiteral("--user"),     book.user};
}

bool bookFromArguments(const QStringList &arguments, PgSettings *book)
{
    // A flag that is absent, or last with no value after it, gives an empty string, so a missing
    // --port becomes 0 and the call returns false.
    const auto value = [&arguments](const char *name) {
        const qsizetype i = arguments.indexOf(QLatin1String(name));
        return i >= 0 && i + 1 < arguments.size() ? arguments[i + 1] : QString();
    };
    book->host = value("--host");
    book->port = value("--port").toInt();
    book->database = value("--database");
    book->user = value("--user");
    book->password = qEnvironmentVariable("MOQUAN_DESK_PASSWORD");
    return book->port > 0 && !book->database.isEmpty();
}

Tally runDeskProcesses(const QString &program, const PgSettings &book, int desks, int actions,
                       QString *why, int editingDesks)
{
    std::vector<std::unique_ptr<QProcess>> running;
    // Numbers 0 to desks-1 are plain desks and the next editingDesks numbers are editing desks, so
    // each process gets its own number and random sequence. All processes start before any is
    // waited on, so they overlap.
    for (int d = 0; d < desks + editingDesks; ++d) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList arguments =
            bookArguments(book)
            + QStringList{QStringLiteral("--desk"), QString::number(d),
                          QStringLiteral("--actions"), QString::number(actions)};
        if (d >= desks)
            arguments << QStringLiteral("--edit");
        p->start(program, arguments);
        running.push_back(std::move(p));
    }
    Tally total;
    for (auto &p : running) {
        // Each wait allows up to 600000 ms from when it begins. A process that times out, crashes
        // or exits non-zero adds its standard error to *why and contributes nothing to the total.
        if (!p->waitForFinished(600000) || p->exitStatus() != QProcess::NormalExit
            || p->exitCode() != 0) {
            *why += QStringLiteral("desk process failed: ")
                + QString::fromUtf8(p->readAllStandardError());
            continue;
        }
        const QString out = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
        bool ok = false;
        // Only the last output line holds the tally. Earlier lines that start with "edit " are
        // added to edits with that prefix removed.
        Tally t = Tally::fromLine(out.section(QLatin1Char('\n'), -1), &ok);
        if (!ok) {
            *why += QStringLiteral("desk process said: ") + out;
            continue;
        }
        for (const QString &line : out.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("edit ")))
                t.edits << line.mid(5);
        // A desk that finished normally prints its per-action failures on standard error, one per
        // line. They are kept as tally failures, not as a process failure.
        const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
        if (!err.isEmpty())
            t.failures += err.split(QLatin1Char('\n'));
        total += t;
    }
    return total;
}

} // namespace moquan::deskload
