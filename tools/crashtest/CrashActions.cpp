/*
 * Defines the crash test's catalogue of actions: brand, category and product renames, stock
 * corrections, backups, purchases, sales and their deletions, and restores. Each action pairs a
 * kind name with three functions. Prepare reads the database and random choices into a JSON
 * record, and perform runs the program's own store call with that record. Check then reads the
 * database afterwards and judges the action Present, Absent or Partial. The JSON record is the
 * only state passed between the three, so prepare must store everything check needs: the old and
 * new names, reference counts, the stock before, and fingerprints. The deletions read an id
 * snapshot from a data file, loaded once per process.
 */
#include "CrashActions.h"

#include "catalog/CatalogStore.h"
#include "platform/DataDirectory.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/Restore.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace moquan::crashtest {

namespace {

// What a read gave, or nothing when it failed: the harness then prepares no
// action from it (a failed read is no fault of the action under test).
template <class T> T orNothing(Result<T> read) { return read ? std::move(read).value() : T{}; }


// Where a name of each kind is copied to: table and column.
struct Place {
    const char *table;
    const char *column;
};
// Every table and column a brand name is stored in; renameFinding counts only these places, so a
// place missing from the list is never inspected.
const QList<Place> kBrandPlaces = {
    {"品牌", "品牌"}, {"产品", "大类别"}, {"类别", "所属品牌"}, {"进货", "大类别"}};
const QList<Place> kCategoryPlaces = {
    {"类别", "类别名称"}, {"产品", "类别"}, {"进货", "类别"}, {"销售", "类别"}};
const QList<Place> kProductPlaces = {
    {"产品", "产品名称"}, {"进货", "产品名称"}, {"销售", "购买产品"}};

// Gives -1 for a failed query or an empty result, which count(*) never gives, so a failed read
// cannot pass as a real count of zero.
qint64 scalar(Database &db, const QString &sql, const QVariantList &params = {})
{
    Recordset rs = db.Query(sql, params);
    return rs.isValid() && !rs.IsEOF() ? rs.ReadColByIndex(1).toLongLong() : -1;
}

// How many rows carry `name` in the given places.
qint64 references(Database &db, const QList<Place> &places, const QString &name)
{
    // Sums the counts over all places, e.g. a brand with its own 品牌 row, two products and one
    // purchase row gives 4.
    qint64 n = 0;
    for (const Place &p : places)
        n += scalar(db,
                    QStringLiteral("select count(*) from \"%1\" where \"%2\" = ?")
                        .arg(QString::fromUtf8(p.table), QString::fromUtf8(p.column)),
                    {name});
    return n;
}

// A rename is present when every reference moved to the new name, absent
// when none did.
Finding renameFinding(Database &db, const QList<Place> &places, const QJsonObject &f)
{
    const QString from = f[QStringLiteral("from")].toString();
    const QString to = f[QStringLiteral("to")].toString();
    const qint64 count = f[QStringLiteral("references")].toInteger();
    const qint64 old = references(db, places, from);
    const qint64 now = references(db, places, to);
    // With 5 references prepared: old 0 and new 5 is present, old 5 and new 0 is absent, and old 2
    // and new 3 (or any other split) is partial.
    if (old == 0 && now == count)
        return {Verdict::Present, {}};
    if (old == count && now == 0)
        return {Verdict::Absent, {}};
    return {Verdict::Partial,
            QStringLiteral("%1 of %2 references under the old name, %3 under the new")
                .arg(old)
                .arg(count)
                .arg(now)};
}

template <typename T> const T &pick(QRandomGenerator &rng, const QList<T> &list)
{
    // rng.bounded(n) gives an index in [0, n), so every element is equally likely.
    return list.at(int(rng.bounded(quint32(list.size()))));
}

// Brand renames -------------------------------------------------------------

std::optional<QJsonObject> prepareBrandRename(Database &db, QRandomGenerator &rng,
                                              const QString &unique)
{
    // A failed read yields an empty list through orNothing, and then no rename is prepared.
    const QStringList brands = orNothing(CatalogStore(db).brands());
    if (brands.isEmpty())
        return std::nullopt;
    const QString from = pick(rng, brands);
    // The references are counted before the rename, giving renameFinding the total that must move.
    return QJsonObject{{"from", from},
                       {"to", QStringLiteral("品牌") + unique},
                       {"references", references(db, kBrandPlaces, from)}};
}

bool performBrandRename(Database &db, const QJsonObject &f)
{
    return CatalogStore(db)
        .renameBrand(f[QStringLiteral("from")].toString(), f[QStringLiteral("to")].toString())
        .ok();
}

// Category renames (through the category editor's save) --------------------

std::optional<QJsonObject> prepareCategoryRename(Database &db, QRandomGenerator &rng,
                                                 const QString &unique)
{
    const QList<Category> all = orNothing(CatalogStore(db).categories());
    if (all.isEmpty())
        return std::nullopt;
    const Category &c = pick(rng, all);
    // Brand and ratio are kept so that perform can rebuild the category exactly as prepared.
    return QJsonObject{{"from", c.name},
                       {"to", QStringLiteral("类别") + unique},
                       {"brand", c.brand},
                       {"ratio", c.ratio},
                       {"references", references(db, kCategoryPlaces, c.name)}};
}

bool performCategoryRename(Database &db, const QJsonObject &f)
{
    // Saved against the category as prepared, as the editor saves against
    // what it showed.
    const Category shown{f[QStringLiteral("from")].toString(), f[QStringLiteral("ratio")].toString(),
                         f[QStringLiteral("brand")].toString()};
    // Brand and ratio are passed back unchanged, so only the name differs from what was prepared.
    return CatalogStore(db)
        .editCategory(shown, shown.brand, f[QStringLiteral("to")].toString(), shown.ratio)
        .ok();
}

// Product saves: a new name and price, carried into every purchase and sale
// row of the product ------------------------------------------------------------

std::optional<QJsonObject> prepareProductSave(Database &db, QRandomGenerator &rng,
                                              const QString &unique)
{
    const qint64 count = scalar(db, QStringLiteral("select count(*) from 产品"));
    if (count <= 0)
        return std::nullopt;
    // Every third save goes to one of the products with the most rows, so
    // kills land inside long transactions too.
    const QString order = rng.bounded(3) == 0
        ? QStringLiteral("(select count(*) from 进货 where 进货.产品名称 = "
                         "产品.产品名称) desc limit 4")
        : QStringLiteral("id");
    // With the heavy ordering the query yields at most 4 ids, those with the most purchase rows
    // under their name; otherwise it yields every id in id order.
    Recordset rs = db.Query(QStringLiteral("select id from 产品 order by ") + order);
    QList<qint64> ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.integer(QStringLiteral("id"));
    rs.CloseRecordset();
    const std::optional<Product> p = orNothing(CatalogStore(db).productById(pick(rng, ids)));
    if (!p)
        return std::nullopt;
    // bounded(490) gives 0..489, so the price in cents is (10..499)*100+50; a draw of 37 gives
    // 4750 cents, 47.50. Every price ends in .50 and lies between 10.50 and 499.50.
    const money::Amount price = money::Amount::fromCents(qint64(10 + rng.bounded(490)) * 100 + 50);
    return QJsonObject{{"id", p->id},
                       {"from", p->name},
                       {"to", QStringLiteral("产品") + unique},
                       {"price", price.numberText()},
                       {"references", references(db, kProductPlaces, p->name)}};
}

bool performProductSave(Database &db, const QJsonObject &f)
{
    CatalogStore store(db);
    // The product is reloaded by id when the action runs, so the unchanged fields are those stored
    // at that moment, not at prepare.
    const std::optional<Product> p = orNothing(store.productById(f[QStringLiteral("id")].toInteger()));
    if (!p)
        return false;
    // The editor's fields as it would load them, with a new name and price;
    // the stock field is the stored stock, as the editor shows it.
    ProductFields fields;
    fields.name = f[QStringLiteral("to")].toString();
    fields.number = p->number;
    fields.price = f[QStringLiteral("price")].toString();
    fields.stock = QString::number(p->stock);
    fields.alertLevel = QString::number(p->alertLevel);
    fields.category = p->category;
    fields.brand = p->brand;
    fields.daysOfUse = QString::number(p->daysOfUse);
    fields.introduction = p->introduction;
    fields.quickCode = p->quickCode;
    fields.picture = p->picture;
    // saveProduct receives the stored product as the old state and the fields with only name and
    // price changed.
    return store.saveProduct(*p, fields).ok();
}

Finding checkProductSave(Database &db, const QJsonObject &f)
{
    // The price is judged only once the rename is present; absent or partial renames are reported
    // as they are.
    Finding found = renameFinding(db, kProductPlaces, f);
    if (found.verdict != Verdict::Present)
        return found;
    // Present means the new price reached every row, too: a re-priced row
    // keeps the price its amounts are computed with, to the cent.
    const qint64 stale =
        scalar(db,
               QStringLiteral("select (select count(*) from 进货 where 产品名称 = ?1 "
                              "and 产品定价 <> ?2) + (select count(*) from 销售 "
                              "where 购买产品 = ?1 and 产品定价 <> ?2)"),
               {f[QStringLiteral("to")].toString(),
                money::rowPrice(money::Amount::parse(f[QStringLiteral("price")].toString())
                                    .value_or(money::Amount()))
                    .toStored()});
    // Counts rows under the new name in 进货 and 销售 whose stored price differs from the row price of
    // the prepared amount; e.g. 3 renamed rows of which 1 kept its old price gives "1 rows renamed
    // but not repriced".
    if (stale != 0)
        return {Verdict::Partial, QStringLiteral("%1 rows renamed but not repriced").arg(stale)};
    return found;
}

// Stock corrections: the product list's in-place stock change --------------

std::optional<QJsonObject> prepareStockCorrection(Database &db, QRandomGenerator &rng,
                                                  const QString &)
{
    Recordset rs = db.Query(QStringLiteral("select id from 产品"));
    QList<qint64> ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.integer(QStringLiteral("id"));
    rs.CloseRecordset();
    if (ids.isEmpty())
        return std::nullopt;
    const std::optional<Product> p = orNothing(CatalogStore(db).productById(pick(rng, ids)));
    if (!p)
        return std::nullopt;
    // bounded(25) gives 0..24, so the change is -5..19; a zero change becomes +1 so the target
    // always differs from the stock, e.g. stock 7 with a draw of 5 gives 8.
    const qint64 change = qint64(rng.bounded(25)) - 5;
    return QJsonObject{
        {"id", p->id},
        {"name", p->name},
        {"days", p->daysOfUse},
        {"from", p->stock},
        {"to", p->stock + (change == 0 ? 1 : change)},
        {"purchases",
         scalar(db, QStringLiteral("select count(*) from 进货 where 产品名称 = ?"), {p->name})}};
}

bool performStockCorrection(Database &db, const QJsonObject &f)
{
    const ProductCorrection c{f[QStringLiteral("id")].toInteger(),
                              f[QStringLiteral("days")].toInteger(),
                              f[QStringLiteral("to")].toInteger()};
    // The correction is dated today and saved as a one-element batch.
    return StockStore(db).saveProductCorrections({c}, todayDateText()).ok();
}

Finding checkStockCorrection(Database &db, const QJsonObject &f)
{
    const qint64 stock = scalar(db, QStringLiteral("select 库存数 from 产品 where id = ?"),
                                {f[QStringLiteral("id")].toInteger()});
    const qint64 rows = scalar(db, QStringLiteral("select count(*) from 进货 where 产品名称 = ?"),
                               {f[QStringLiteral("name")].toString()});
    const qint64 before = f[QStringLiteral("purchases")].toInteger();
    // As this check counts it, a completed correction leaves the stock at its target and exactly
    // one more purchase row under the product's name; the original stock with the old row count is
    // absent.
    if (stock == f[QStringLiteral("to")].toInteger() && rows == before + 1)
        return {Verdict::Present, {}};
    if (stock == f[QStringLiteral("from")].toInteger() && rows == before)
        return {Verdict::Absent, {}};
    return {Verdict::Partial,
            QStringLiteral("stock %1 (from %2 to %3), %4 purchase rows (before %5)")
                .arg(stock)
                .arg(f[QStringLiteral("from")].toInteger())
                .arg(f[QStringLiteral("to")].toInteger())
                .arg(rows)
                .arg(before)};
}

// Backups --------------------------------------------------------------------

std::optional<QJsonObject> prepareBackup(Database &, QRandomGenerator &, const QString &)
{
    // The name of today's backup file is recorded so that check looks for exactly that file.
    return QJsonObject{{"file", backupFileName(QDate::currentDate())}};
}

bool performBackup(Database &db, const QJsonObject &)
{
    return makeBackup(db, QDate::currentDate()).ok();
}

// Today's copy is there and good, or not there; a copy under its final name
// that is not a good database is a half backup.
Finding checkBackup(Database &, const QJsonObject &f)
{
    const QString path =
        backupDirectory() + QLatin1Char('/') + f[QStringLiteral("file")].toString();
    // A file under its final name that is not a good database counts as partial, not absent.
    if (!QFileInfo::exists(path))
        return {Verdict::Absent, {}};
    if (isGoodDatabaseFile(path))
        return {Verdict::Present, {}};
    return {Verdict::Partial, QStringLiteral("%1 is not a good database").arg(path)};
}

// Purchases and sales ------------------------------------------------------
//
// Each is told by its own unique 进货单号 / 销售单号 and its product's stock
// before.  Deletions take only rows written after the stock snapshot (the
// harness's own), since the snapshot check counts those rows.

qint64 stockOf(Database &db, qint64 productId)
{
    return scalar(db, QStringLiteral("select 库存数 from 产品 where id = ?"), {productId});
}

// A product picked at random: its id, name and price.
std::optional<Product> someProduct(Database &db, QRandomGenerator &rng)
{
    Recordset rs = db.Query(QStringLiteral("select id from 产品"));
    QList<qint64> ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.integer(QStringLiteral("id"));
    rs.CloseRecordset();
    if (ids.isEmpty())
        return std::nullopt;
    return orNothing(CatalogStore(db).productById(pick(rng, ids)));
}

// A row of `table` written after the snapshot, picked at random, with the
// stock of the product it names.
std::optional<QJsonObject> someNewRow(Database &db, QRandomGenerator &rng, const QString &sql)
{
    // The query must return id, product name and quantity as its first three columns, in that
    // order.
    Recordset rs = db.Query(sql);
    QList<QJsonObject> rows;
    // The isValid test makes a failed query yield no rows, so no deletion is prepared.
    for (rs.MoveFirst(); rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
        QJsonObject row{{"id", rs.ReadColByIndex(1).toLongLong()},
                        {"product", rs.ReadColByIndex(2).toString()},
                        {"quantity", rs.ReadColByIndex(3).toLongLong()}};
        rows << row;
    }
    rs.CloseRecordset();
    if (rows.isEmpty())
        return std::nullopt;
    // The stock is looked up by product name, since the row names its product only by name.
    QJsonObject row = pick(rng, rows);
    row[QStringLiteral("stock")] =
        scalar(db, QStringLiteral("select 库存数 from 产品 where 产品名称 = ?"),
               {row[QStringLiteral("product")].toString()});
    return row;
}

// Present when the row is there and the stock moved by `delta`; absent when
// neither happened.
Finding movedWithRow(Database &db, const QJsonObject &f, bool rowThere, qint64 delta)
{
    // `adds` says whether the action creates the row (true) or removes it (false), so rowThere ==
    // wantRow means the row side is done.
    const qint64 before = f[QStringLiteral("stock")].toInteger();
    const qint64 stock = scalar(db, QStringLiteral("select 库存数 from 产品 where 产品名称 = ?"),
                                {f[QStringLiteral("product")].toString()});
    const bool wantRow = f[QStringLiteral("adds")].toBool();
    // For a purchase of 4 with stock 10: row there and stock 14 is present, row missing and stock
    // 10 is absent, and row there with stock 10 is partial.
    if (rowThere == wantRow && stock == before + delta)
        return {Verdict::Present, {}};
    if (rowThere != wantRow && stock == before)
        return {Verdict::Absent, {}};
    return {Verdict::Partial,
            QStringLiteral("row %1, stock %2 (before %3, moved by %4 when done)")
                .arg(rowThere ? QStringLiteral("there") : QStringLiteral("missing"))
                .arg(stock)
                .arg(before)
                .arg(delta)};
}

std::optional<QJsonObject> preparePurchase(Database &db, QRandomGenerator &rng,
                                           const QString &unique)
{
    const std::optional<Product> p = someProduct(db, rng);
    if (!p)
        return std::nullopt;
    // The "CT" number carries the unique suffix, so check finds this purchase's rows by their
    // number alone.
    return QJsonObject{{"adds", true},
                       {"product", p->name},
                       {"quantity", qint64(1 + rng.bounded(20))},
                       {"number", QStringLiteral("CT") + unique},
                       {"stock", stockOf(db, p->id)}};
}

bool performPurchase(Database &db, const QJsonObject &f)
{
    PurchaseInput in;
    in.product = f[QStringLiteral("product")].toString();
    in.date = todayDateText();
    // The quantity is given as text, as the purchase form passes it.
    in.quantity = QString::number(f[QStringLiteral("quantity")].toInteger());
    in.number = f[QStringLiteral("number")].toString();
    return PurchaseStore(db).addPurchase(in).ok();
}

Finding checkPurchase(Database &db, const QJsonObject &f)
{
    const qint64 rows = scalar(db, QStringLiteral("select count(*) from 进货 where 进货单号 = ?"),
                               {f[QStringLiteral("number")].toString()});
    // Two or more rows with one purchase number is partial, whatever the stock shows.
    if (rows > 1)
        return {Verdict::Partial, QStringLiteral("%1 rows of one purchase").arg(rows)};
    return movedWithRow(db, f, rows == 1, f[QStringLiteral("quantity")].toInteger());
}

std::optional<QJsonObject> preparePurchaseDelete(Database &db, QRandomGenerator &rng,
                                                 const QString &)
{
    // Only rows newer than the snapshot's last purchase id are candidates, newest 50 first.
    std::optional<QJsonObject> row = someNewRow(
        db, rng,
        QStringLiteral(
            "select id, 产品名称, 本次进货 from 进货 where id > %1 order by id desc limit 50")
            .arg(snapshotLastPurchase()));
    // The record is marked as removing a row, so movedWithRow expects the row to be gone.
    if (row)
        (*row)[QStringLiteral("adds")] = false;
    return row;
}

bool performPurchaseDelete(Database &db, const QJsonObject &f)
{
    return PurchaseStore(db).deletePurchase(f[QStringLiteral("id")].toInteger()).ok();
}

Finding checkPurchaseDelete(Database &db, const QJsonObject &f)
{
    const bool there = scalar(db, QStringLiteral("select count(*) from 进货 where id = ?"),
                              {f[QStringLiteral("id")].toInteger()})
        == 1;
    // Deleting a purchase is expected to lower the stock by its quantity.
    return movedWithRow(db, f, there, -f[QStringLiteral("quantity")].toInteger());
}

std::optional<QJsonObject> prepareSale(Database &db, QRandomGenerator &rng, const QString &unique)
{
    const std::optional<Product> p = someProduct(db, rng);
    if (!p)
        return std::nullopt;
    // The sale uses the product's stored price, written as number text for the record.
    return QJsonObject{{"adds", true},
                       {"product", p->name},
                       {"price", p->price.numberText()},
                       {"quantity", qint64(1 + rng.bounded(5))},
                       {"number", QStringLiteral("CT") + unique},
                       {"stock", stockOf(db, p->id)}};
}

bool performSale(Database &db, const QJsonObject &f)
{
    SaleFields sale;
    sale.product = f[QStringLiteral("product")].toString();
    sale.date = todayDateText();
    // The use-until date is set 30 days after today.
    sale.useUntil = dateText(QDate::currentDate().addDays(30));
    sale.price =
        money::Amount::parse(f[QStringLiteral("price")].toString()).value_or(money::Amount());
    sale.quantity = f[QStringLiteral("quantity")].toInteger();
    sale.saleNumber = f[QStringLiteral("number")].toString();
    return SaleStore(db).addSale(sale).ok();
}

Finding checkSale(Database &db, const QJsonObject &f)
{
    const qint64 rows = scalar(db, QStringLiteral("select count(*) from 销售 where 销售单号 = ?"),
                               {f[QStringLiteral("number")].toString()});
    if (rows > 1)
        return {Verdict::Partial, QStringLiteral("%1 rows of one sale").arg(rows)};
    // A sale is expected to lower the stock by its quantity.
    return movedWithRow(db, f, rows == 1, -f[QStringLiteral("quantity")].toInteger());
}

std::optional<QJsonObject> prepareSaleDelete(Database &db, QRandomGenerator &rng, const QString &)
{
    std::optional<QJsonObject> row = someNewRow(
        db, rng,
        QStringLiteral(
            "select ID, 购买产品, 数量 from 销售 where ID > %1 order by ID desc limit 50")
            .arg(snapshotLastSale()));
    if (row)
        (*row)[QStringLiteral("adds")] = false;
    return row;
}

bool performSaleDelete(Database &db, const QJsonObject &f)
{
    return SaleStore(db).deleteSale(f[QStringLiteral("id")].toInteger()).ok();
}

Finding checkSaleDelete(Database &db, const QJsonObject &f)
{
    const bool there = scalar(db, QStringLiteral("select count(*) from 销售 where ID = ?"),
                              {f[QStringLiteral("id")].toInteger()})
        == 1;
    // Deleting a sale is expected to give its quantity back to the stock.
    return movedWithRow(db, f, there, f[QStringLiteral("quantity")].toInteger());
}

// Restores ------------------------------------------------------------------
//
// The newest good backup put in place of the database, as the data
// management window does (the connection closed around it).  Told apart by a
// fingerprint of the book: what the database held before, or the backup.

QString fingerprint(Database &db)
{
    // Joins with '/' the purchase and sale row counts, their largest ids, the total stock and the
    // sorted list of brands; two books that agree on all of these are treated as the same.
    Recordset rs = db.Query(QStringLiteral(
        "select (select count(*) from 进货) || '/' || (select coalesce(max(id), 0) from 进货) || "
        "'/' || "
        "(select count(*) from 销售) || '/' || (select coalesce(max(ID), 0) from 销售) || '/' || "
        "(select total(库存数) from 产品) || '/' || "
        "(select group_concat(品牌, ',') from (select 品牌 from 品牌 order by 品牌))"));
    // Empty when the query fails, which the restore preparation treats as an unusable copy.
    return rs.isValid() && !rs.IsEOF() ? rs.ReadColByIndex(1).toString() : QString();
}

std::optional<QJsonObject> prepareRestore(Database &db, QRandomGenerator &, const QString &)
{
    // The backups are tried in reverse name order, taking the first that opens and yields a
    // fingerprint.
    QStringList set = backupSet();
    std::sort(set.begin(), set.end());
    for (auto it = set.crbegin(); it != set.crend(); ++it) {
        const QString path = backupDirectory() + QLatin1Char('/') + *it;
        Database copy;
        if (!copy.openForReading(path, Database::Reading::Shared))
            continue;
        const QString backup = fingerprint(copy);
        copy.close();
        // A copy that opened but gave no fingerprint is skipped.
        if (backup.isEmpty())
            continue;
        // Both fingerprints are taken now: what the book is before and what it should become.
        return QJsonObject{{"file", path}, {"before", fingerprint(db)}, {"backup", backup}};
    }
    return std::nullopt;
}

// A copy of the book from elsewhere with a brand of its own and a trigger
// that, were it carried into the book, would delete every purchase and zero
// every sale's quantity at the next sale (the stock check would then fail):
// the restore takes its rows only.
std::optional<QJsonObject> prepareHostileRestore(Database &db, QRandomGenerator &,
                                                 const QString &unique)
{
    QDir().mkpath(backupDirectory());
    const QString path = backupDirectory() + QStringLiteral("/外来备份.kemotari");
    // VACUUM INTO fails when the target file exists and is not empty, so any copy left from an
    // earlier run is removed first.
    QFile::remove(path);
    if (!db.ExecuteSql(QStringLiteral("VACUUM INTO ?"), {path}))
        return std::nullopt;
    {
        // This connection lives only inside the block, so it is gone before the file is reopened
        // for reading below.
        Database copy;
        // The extra brand makes the copy's fingerprint differ from the book, so a taken restore is
        // distinguishable from none.
        if (copy.open(path) != Database::OpenResult::Opened
            || !copy.ExecuteSql(QStringLiteral("insert into 品牌 (品牌) values (?)"),
                                {QStringLiteral("外来") + unique.left(20)})
            || !copy.ExecuteSql(
                QStringLiteral("create trigger 外来 after insert on 销售 begin delete from 进货; "
                               "update 销售 set 数量 = 0; end")))
            return std::nullopt;
    }
    Database copy;
    if (!copy.openForReading(path, Database::Reading::Frozen))
        return std::nullopt;
    return QJsonObject{{"file", path}, {"before", fingerprint(db)}, {"backup", fingerprint(copy)}};
}

bool performRestore(Database &db, const QJsonObject &f)
{
    // The connection is closed around the restore and reopened after; the action succeeds only
    // when the restore reports Restored and the reopen gives Opened.
    db.close();
    const RestoreOutcome r = restoreDatabase(f[QStringLiteral("file")].toString());
    const Database::OpenResult again = db.open(databasePath());
    return r.result == RestoreOutcome::Result::Restored && again == Database::OpenResult::Opened;
}

Finding checkRestore(Database &db, const QJsonObject &f)
{
    // The current fingerprint is compared first with the backup and then with the book before;
    // anything else is partial.
    const QString now = fingerprint(db);
    if (now == f[QStringLiteral("backup")].toString())
        return {Verdict::Present, {}};
    if (now == f[QStringLiteral("before")].toString())
        return {Verdict::Absent, {}};
    return {Verdict::Partial,
            QStringLiteral("the book is neither the backup nor as it was: %1").arg(now)};
}

} // namespace

const QList<Action> &actions()
{
    // A static table built once; findAction returns pointers into it, which stay valid for the
    // rest of the process.
    static const QList<Action> all = {
        {QStringLiteral("brand rename"), 3, prepareBrandRename, performBrandRename,
         [](Database &db, const QJsonObject &f) { return renameFinding(db, kBrandPlaces, f); }},
        {QStringLiteral("category rename"), 3, prepareCategoryRename, performCategoryRename,
         [](Database &db, const QJsonObject &f) { return renameFinding(db, kCategoryPlaces, f); }},
        {QStringLiteral("product save"), 3, prepareProductSave, performProductSave,
         checkProductSave},
        {QStringLiteral("stock correction"), 4, prepareStockCorrection, performStockCorrection,
         checkStockCorrection},
        {QStringLiteral("backup"), 1, prepareBackup, performBackup, checkBackup, true},
        {QStringLiteral("purchase"), 3, preparePurchase, performPurchase, checkPurchase},
        {QStringLiteral("purchase delete"), 2, preparePurchaseDelete, performPurchaseDelete,
         checkPurchaseDelete},
        {QStringLiteral("sale"), 3, prepareSale, performSale, checkSale},
        {QStringLiteral("sale delete"), 2, prepareSaleDelete, performSaleDelete, checkSaleDelete},
        // A refused restore changes nothing; one whose backup is the book as
        // it stands looks present either way.
        {QStringLiteral("restore"), 1, prepareRestore, performRestore, checkRestore, true},
        {QStringLiteral("hostile restore"), 1, prepareHostileRestore, performRestore, checkRestore},
    };
    return all;
}

const Action *findAction(const QString &kind)
{
    // A linear search by kind name; an unknown kind gives nullptr.
    for (const Action &a : actions())
        if (a.kind == kind)
            return &a;
    return nullptr;
}

namespace {
QJsonObject snapshot()
{
    // Read once and cached; a missing or unreadable file yields an empty object, and toInteger
    // then gives 0, so deletions may take any row.
    static const QJsonObject s = [] {
        QFile f(dataFile(QStringLiteral("crashtest.snapshot")));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }();
    return s;
}
} // namespace

qint64 snapshotLastPurchase() { return snapshot()[QStringLiteral("lastPurchase")].toInteger(); }
qint64 snapshotLastSale() { return snapshot()[QStringLiteral("lastSale")].toInteger(); }

QString verdictText(Verdict v)
{
    switch (v) {
    case Verdict::Present:
        return QStringLiteral("present");
    case Verdict::Absent:
        return QStringLiteral("absent");
    case Verdict::Partial:
        return QStringLiteral("PARTIAL");
    }
    // Reached only for a value outside the three listed, which then gets empty text.
    return {};
}

} // namespace moquan::crashtest
