/*
 * Reads and writes the catalogue tables 品牌, 类别 and 产品 through db_. It returns Result or Done, so
 * every database failure and every refusal carries its reason to the window. Writes first check
 * text lengths and number fields. Where the row could have changed since it was shown, they open a
 * Transaction and re-read the row through heldRow, refusing with NotFound or Changed when it is
 * gone or different. They then check with nameTaken that the new name is free, and only then
 * update. Renames also rewrite the other tables that keep the name as text, inside the same
 * transaction. Product listings share one statement builder, so quick matches and list entries
 * filter and order alike.
 */
#include "catalog/CatalogStore.h"

#include "store/Money.h"
#include "store/SqlDialect.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace moquan {

namespace {

// Trimmed text to a double; a failed conversion and any NaN or infinity it yields both count as no
// number.
std::optional<double> parseNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A whole number that fits a long column (32 bits).
std::optional<qint64> parseLong(const QString &text)
{
    // Examples: "12.0" passes as 12, "12.5" fails the floor test, and "3000000000" exceeds qint32
    // and fails. A value that passes is returned widened to qint64.
    const std::optional<double> v = parseNumber(text);
    if (!v || *v != std::floor(*v) || *v < std::numeric_limits<qint32>::min()
        || *v > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint64(*v);
}

struct ProductValues {
    money::Amount price;
    qint64 stock = 0;
    qint64 alertLevel = 0;
    qint64 daysOfUse = 0;
};

// The number fields as typed, or the refusal of the first one that is not
// such a number.  A price must be a finite amount within the money range: a
// price of 1e308 would be stored as Inf and re-price every sale of the product.
Result<ProductValues> productValues(const ProductFields &f)
{
    // The price is checked first; its refusal names the largest amount so the user sees the bound.
    const std::optional<money::Amount> price = money::Amount::parse(f.price);
    if (!price)
        return Failure::refused(Refusal::NotANumber,
                                QStringLiteral("产品定价必须是一个不超过 %1 的数字。")
                                    .arg(money::Amount::largest().numberText()));
    // Each label is paired with a pointer into f. The loop refuses at the first field, in this
    // order, that is not a whole number.
    const QList<std::pair<QString, const QString *>> whole = {
        {QStringLiteral("库存数"), &f.stock},
        {QStringLiteral("警戒库存"), &f.alertLevel},
        {QStringLiteral("预计可用天数"), &f.daysOfUse}};
    qint64 values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<qint64> v = parseLong(*whole[i].second);
        if (!v)
            return Failure::refused(Refusal::NotANumber,
                                    whole[i].first + QStringLiteral("必须是一个整数。"));
        values[i] = *v;
    }
    // values[] is in the order of `whole`: stock, alert level, days of use.
    return ProductValues{*price, values[0], values[1], values[2]};
}

// TooLong, naming the field, when a text exceeds its column.
std::optional<Failure> tooLong(const QString &field, const QString &text)
{
    // Characters as the column's check counts them: an emoji is one.
    const qsizetype n = text.toUcs4().size();
    // Counted in code points, so a text of kTextLength emoji passes although its UTF-16 length is
    // twice that. The refusal reports the count, for example 50 allowed and 53 typed.
    if (n <= kTextLength)
        return std::nullopt;
    return Failure::refused(
        Refusal::TooLong,
        QStringLiteral("%1最多%2个字，现在有%3个字。").arg(field).arg(kTextLength).arg(n));
}

// The first of the texts of a product that exceeds its column.  The name is
// held in 50 characters by the purchase and sale rows too.
std::optional<Failure> productTooLong(const ProductFields &f)
{
    // Name, then number, then quick code: only the first overlong field is reported.
    if (auto refused = tooLong(QStringLiteral("产品名称"), f.name))
        return refused;
    if (auto refused = tooLong(QStringLiteral("产品编号"), f.number))
        return refused;
    return tooLong(QStringLiteral("快速助记词"), f.quickCode);
}

// A name refused as taken, in the words of the window that typed it: the
// name, then "已经存在拉!" (the category editor puts a blank between).  An
// empty name is refused in the same words, as the catalogue always has.
Failure nameRefused(const QString &name, bool blank = false)
{
    // An empty name gets NameMissing and any other name gets NameTaken, both in the same words.
    // With `blank`, a space comes before 已经存在拉!, giving "茶具 已经存在拉!" for the category editor.
    return Failure::refused(name.isEmpty() ? Refusal::NameMissing : Refusal::NameTaken,
                            name + (blank ? QStringLiteral(" ") : QString())
                                + QStringLiteral("已经存在拉!"));
}

} // namespace

QString storedQuickCode(const QString &code)
{
    // Cut by characters: cutting by UTF-16 units would split an emoji at the
    // last place and store "?".
    const QList<uint> characters = code.toUcs4();
    // Codes within the limit are returned unchanged. A longer one is cut by fromUcs4 to its first
    // kTextLength code points, so kTextLength+3 characters come back as kTextLength.
    if (characters.size() <= kTextLength)
        return code;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()),
                             kTextLength);
}

Result<bool> CatalogStore::nameTaken(const QString &table, const QString &column,
                                     const QString &name, const QString &except) const
{
    // A row of the same name (as the database compares names) that is not
    // the row being renamed.
    QString sql = QStringLiteral("select 1 from %1 where %2 = ?").arg(table, column);
    QVariantList params{name};
    // A null `except` (the {} that adding passes) checks every row. A non-null one excludes rows
    // of that name, so a rename does not find the row it renames.
    if (!except.isNull()) {
        sql += QStringLiteral(" and %1 <> ?").arg(column);
        params << except;
    }
    // limit 1 is enough because only whether a row exists matters; true means the name is taken.
    Recordset rs = db_.Query(sql + QStringLiteral(" limit 1"), params);
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return !rs.IsEOF();
}

// Brands ----------------------------------------------------------------

Result<QStringList> CatalogStore::brands() const
{
    // By rowid, so brands come in the order they were added.
    return firstColumn(QStringLiteral("select 品牌 from 品牌 order by rowid"), {});
}

Result<bool> CatalogStore::isBrand(const QString &name) const
{
    // Compares through the dialect's exactText of the column rather than nameTaken's plain `=`.
    Recordset rs = db_.Query(QStringLiteral("select 1 from 品牌 where %1 = ? limit 1")
                                 .arg(db_.dialect().exactText(QStringLiteral("品牌"))),
                             {name});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return !rs.IsEOF();
}

Done CatalogStore::addBrand(const QString &name)
{
    // Length is checked before emptiness. An empty name is then refused as NameMissing, in the
    // taken words.
    if (auto refused = tooLong(QStringLiteral("品牌名称"), name))
        return *refused;
    if (name.isEmpty())
        return nameRefused(name);
    const Result<bool> taken = nameTaken(QStringLiteral("品牌"), QStringLiteral("品牌"), name, {});
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameRefused(name);
    if (!db_.ExecuteSql(QStringLiteral("insert into 品牌 (品牌) values (?)"), {name}))
        return Failure::of(db_);
    return {};
}

Done CatalogStore::renameBrand(const QString &oldName, const QString &newName)
{
    if (auto refused = tooLong(QStringLiteral("品牌名称"), newName))
        return *refused;
    // Typing the old name back is refused as taken, and an empty name as missing, before any
    // transaction opens.
    if (newName.isEmpty() || newName == oldName)
        return nameRefused(newName);
    // Every check below and the four updates share this transaction. Each early return leaves it
    // uncommitted.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    // The brand exactly as the list showed it: one renamed (if only in
    // letter case) or deleted elsewhere since is not renamed over that.
    Recordset shown = db_.Query(heldRow(db_, QStringLiteral("select 品牌 from 品牌 where 品牌 = ?1 "
                                                            "and %1 = ?1")
                                                 .arg(db_.dialect().exactText(QStringLiteral("品牌")))),
                                {oldName});
    // ?1 must match both by the database's comparison and exactly. A brand whose name now differs
    // only in letter case is therefore not found, and the rename is refused as NotFound.
    if (!shown.isValid())
        return Failure::of(shown, db_);
    if (shown.IsEOF())
        return Failure::refused(
            Refusal::NotFound,
            QStringLiteral("品牌“%1”在您打开后已被另一台电脑改名或删除。").arg(oldName));
    // The held recordset is closed before nameTaken queries db_ again.
    shown.CloseRecordset();
    // Excluding oldName lets a rename change only letter case, ABC to abc, without the brand
    // blocking itself.
    const Result<bool> taken =
        nameTaken(QStringLiteral("品牌"), QStringLiteral("品牌"), newName, oldName);
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameRefused(newName);
    const QVariantList p{newName, oldName};
    // Categories keep their brand in 所属品牌, and products and purchases keep it in 大类别. The chain
    // stops at the first failed update, and Failure::of(db_) then reports that failure with
    // nothing committed.
    const bool ok = db_.ExecuteSql(QStringLiteral("update 品牌 set 品牌 = ? where 品牌 = ?"), p)
        && db_.ExecuteSql(QStringLiteral("update 产品 set 大类别 = ? where 大类别 = ?"), p)
        && db_.ExecuteSql(QStringLiteral("update 类别 set 所属品牌 = ? where 所属品牌 = ?"), p)
        && db_.ExecuteSql(QStringLiteral("update 进货 set 大类别 = ? where 大类别 = ?"), p);
    if (!ok || !tx.commit())
        return Failure::of(db_);
    return {};
}

Done CatalogStore::deleteBrand(const QString &name)
{
    if (!db_.ExecuteSql(QStringLiteral("delete from 品牌 where 品牌 = ?"), {name}))
        return Failure::of(db_);
    return {};
}

// Categories ------------------------------------------------------------

Result<QList<Category>> CatalogStore::categories() const
{
    QList<Category> out;
    Recordset rs = db_.Query(
        QStringLiteral("select 类别名称, 净额比例, 所属品牌 from 类别 order by rowid"));
    // Ordered by rowid, the order in which categories were added.
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        out << Category{rs.text(QStringLiteral("类别名称")), rs.text(QStringLiteral("净额比例")),
                        rs.text(QStringLiteral("所属品牌"))};
    // A walk that stopped part-way is no shorter list.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return out;
}

Result<QStringList> CatalogStore::categoryNames(const QString &brand, bool eachOnce) const
{
    // With eachOnce, categories of the same name within the brand collapse to one entry, placed by
    // min(rowid) where its first row stood. Two rows named 茶 at rowids 3 and 7 give one 茶 at
    // position 3.
    if (eachOnce)
        return firstColumn(QStringLiteral("select 类别名称 from 类别 where 所属品牌=? "
                                          "group by 类别名称 order by min(rowid)"),
                           {brand});
    return firstColumn(QStringLiteral("select 类别名称 from 类别 where 所属品牌=? order by rowid"),
                       {brand});
}

Result<std::optional<Category>> CatalogStore::category(const QString &name) const
{
    // Category names may repeat in the table; the earliest row by rowid is the one returned. No
    // row at all gives an empty optional, not a failure.
    Recordset rs = db_.Query(
        QStringLiteral("select 类别名称, 净额比例, 所属品牌 from 类别 where 类别名称 = ? "
                       "order by rowid limit 1"),
        {name});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Category>();
    return std::optional<Category>{Category{rs.text(QStringLiteral("类别名称")),
                                            rs.text(QStringLiteral("净额比例")),
                                            rs.text(QStringLiteral("所属品牌"))}};
}

namespace {

std::optional<Failure> categoryTooLong(const QString &name, const QString &ratio)
{
    if (auto refused = tooLong(QStringLiteral("类别名称"), name))
        return refused;
    return tooLong(QStringLiteral("静额比例"), ratio);
}

// A category's brand that is not a brand, in the words of the category editor.
Failure noSuchBrand()
{
    return Failure::refused(Refusal::NoSuchBrand, QStringLiteral("不存在此品牌!!!"));
}

} // namespace

Done CatalogStore::addCategory(const QString &brand, const QString &name, const QString &ratio)
{
    if (auto refused = categoryTooLong(name, ratio))
        return *refused;
    const Result<bool> brandKnown = isBrand(brand);
    if (!brandKnown)
        return brandKnown.failure();
    // The brand is checked before the name: an empty name under an unknown brand is refused as
    // 不存在此品牌!!!.
    if (!*brandKnown)
        return noSuchBrand();
    if (name.isEmpty())
        return nameRefused(name, true);
    const Result<bool> taken =
        nameTaken(QStringLiteral("类别"), QStringLiteral("类别名称"), name, {});
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameRefused(name, true);
    // An empty ratio is stored as "0". Any other text is stored as typed, without being parsed.
    const QString storedRatio = ratio.isEmpty() ? QStringLiteral("0") : ratio;
    if (!db_.ExecuteSql(
            QStringLiteral("insert into 类别 (所属品牌, 类别名称, 净额比例) values (?, ?, ?)"),
            {brand, name, storedRatio}))
        return Failure::of(db_);
    return {};
}

Done CatalogStore::editCategory(const Category &shown, const QString &brand,
                                const QString &newName, const QString &ratio)
{
    if (auto refused = categoryTooLong(newName, ratio))
        return *refused;
    // Unlike addCategory, the checks here run inside the transaction, with the shown row held.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    const Result<bool> brandKnown = isBrand(brand);
    if (!brandKnown)
        return brandKnown.failure();
    if (!*brandKnown)
        return noSuchBrand();
    // An empty name is refused as adding refuses it.
    if (newName.isEmpty())
        return nameRefused(newName, true);
    const QString oldName = shown.name;
    Recordset rs = db_.Query(
        heldRow(db_, QStringLiteral("select 类别名称, 净额比例, 所属品牌 from 类别 "
                                    "where 类别名称 = ? order by rowid limit 1")),
        {oldName});
    // Looked up by the name the editor showed. As in category(), the earliest row of that name is
    // the one compared.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return Failure::refused(
            Refusal::NotFound,
            QStringLiteral("类别“%1”在您打开后已被另一台电脑改名或删除。").arg(oldName));
    const Category now{rs.text(QStringLiteral("类别名称")), rs.text(QStringLiteral("净额比例")),
                       rs.text(QStringLiteral("所属品牌"))};
    rs.CloseRecordset();
    // All three fields must match what the editor read. Otherwise Changed carries both texts and
    // the current category, so the editor can show what is there now.
    if (now != shown)
        return Failure::refused(Refusal::Changed,
                                changedMeanwhileText(categoryTexts(shown), categoryTexts(now)), now);
    const Result<bool> taken =
        nameTaken(QStringLiteral("类别"), QStringLiteral("类别名称"), newName, oldName);
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameRefused(newName, true);
    const QString storedRatio = ratio.isEmpty() ? QStringLiteral("0") : ratio;
    const QVariantList p{newName, oldName};
    // The category row takes all three new fields. Products, purchases and sales take only the new
    // name, in their 类别 column, and each of these updates matches every row named oldName.
    const bool ok =
        db_.ExecuteSql(QStringLiteral("update 类别 set 所属品牌 = ?, 类别名称 = ?, 净额比例 = ? "
                                      "where 类别名称 = ?"),
                       {brand, newName, storedRatio, oldName})
        && db_.ExecuteSql(QStringLiteral("update 产品 set 类别 = ? where 类别 = ?"), p)
        && db_.ExecuteSql(QStringLiteral("update 进货 set 类别 = ? where 类别 = ?"), p)
        && db_.ExecuteSql(QStringLiteral("update 销售 set 类别 = ? where 类别 = ?"), p);
    if (!ok || !tx.commit())
        return Failure::of(db_);
    return {};
}

FieldTexts categoryTexts(const Category &c)
{
    // Labelled texts of the three fields, used when telling the user what changed meanwhile.
    return {{QStringLiteral("所属品牌"), c.brand},
            {QStringLiteral("类别名称"), c.name},
            {QStringLiteral("净额比例"), c.ratio}};
}

Done CatalogStore::deleteCategory(const QString &name)
{
    if (!db_.ExecuteSql(QStringLiteral("delete from 类别 where 类别名称 = ?"), {name}))
        return Failure::of(db_);
    return {};
}

// All names or none: the first failing delete returns before the commit.
Done CatalogStore::deleteCategories(const QStringList &names)
{
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    for (const QString &name : names)
        if (Done d = deleteCategory(name); !d)
            return d;
    if (!tx.commit())
        return Failure::of(db_);
    return {};
}

// Products --------------------------------------------------------------

namespace {

// Reads a `select *` row by column name. The stored price goes through Amount::fromStored, and the
// picture is read as bytes.
Product readProduct(const Recordset &rs)
{
    Product p;
    p.id = rs.integer(QStringLiteral("ID"));
    p.name = rs.text(QStringLiteral("产品名称"));
    p.number = rs.text(QStringLiteral("产品编号"));
    p.price = money::Amount::fromStored(rs.number(QStringLiteral("产品定价")));
    p.stock = rs.integer(QStringLiteral("库存数"));
    p.alertLevel = rs.integer(QStringLiteral("警戒库存"));
    p.category = rs.text(QStringLiteral("类别"));
    p.brand = rs.text(QStringLiteral("大类别"));
    p.daysOfUse = rs.integer(QStringLiteral("使用天数"));
    p.introduction = rs.text(QStringLiteral("产品介绍"));
    p.picture = rs.bytes(QStringLiteral("产品图片"));
    p.quickCode = rs.text(QStringLiteral("快速取编号"));
    return p;
}

} // namespace

Result<std::optional<Product>> CatalogStore::product(const QString &name) const
{
    // The earliest product of the name by ID; no row gives an empty optional.
    Recordset rs = db_.Query(
        QStringLiteral("select * from 产品 where 产品名称 = ? order by ID limit 1"), {name});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Product>();
    return std::optional<Product>(readProduct(rs));
}

Result<std::optional<Product>> CatalogStore::productById(qint64 id) const
{
    Recordset rs = db_.Query(QStringLiteral("select * from 产品 where ID = ?"), {id});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Product>();
    return std::optional<Product>(readProduct(rs));
}

Result<bool> CatalogStore::productExists(const QString &name) const
{
    // Uses nameTaken's comparison, so whether a product exists follows how the database compares
    // names.
    return nameTaken(QStringLiteral("产品"), QStringLiteral("产品名称"), name, {});
}

Result<qint64> CatalogStore::addProduct(const ProductFields &f)
{
    // Length and number refusals come before any database work.
    if (auto refused = productTooLong(f))
        return *refused;
    const Result<ProductValues> v = productValues(f);
    if (!v)
        return v.failure();
    // The check and the insert together, so no other product of the name
    // can come between them.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    const Result<bool> exists = productExists(f.name);
    if (!exists)
        return exists.failure();
    if (*exists)
        return nameRefused(f.name);
    // The dialect's returningId is appended to the insert, and lastInsertId is read before the
    // commit. f.picture is passed ahead of the value list, in step with 产品图片 leading the column
    // list.
    if (!db_.ExecuteSqlWithBytes(
            QStringLiteral("insert into 产品 (产品图片, 产品名称, 产品编号, 产品介绍, 快速取编号, "
                           "使用天数, 产品定价, 库存数, 警戒库存, 类别, 大类别) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                + QString::fromUtf8(db_.dialect().returningId),
            f.picture,
            {f.name, f.number, f.introduction, storedQuickCode(f.quickCode), v->daysOfUse,
             v->price.toStored(), v->stock, v->alertLevel, f.category, f.brand}))
        return Failure::of(db_);
    // Read before the commit, while the insert is the transaction's last statement.
    const qint64 id = db_.lastInsertId();
    if (!tx.commit())
        return Failure::of(db_);
    return id;
}

Done CatalogStore::saveProduct(const Product &shown, const ProductFields &f)
{
    if (auto refused = productTooLong(f))
        return *refused;
    const Result<ProductValues> v = productValues(f);
    if (!v)
        return v.failure();

    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    // The editor shows every column, stock included: a product changed in
    // any of them since (a sale elsewhere moves its stock) is not written
    // over with what the editor read.
    Recordset held = db_.Query(heldRow(db_, QStringLiteral("select * from 产品 where ID = ?")),
                               {shown.id});
    if (!held.isValid())
        return Failure::of(held, db_);
    if (held.IsEOF()) // deleted meanwhile
        return Failure::refused(Refusal::NotFound,
                                QStringLiteral("产品“%1”已不存在。").arg(shown.name));
    const Product now = readProduct(held);
    held.CloseRecordset();
    if (now != shown)
        return Failure::refused(Refusal::Changed,
                                changedMeanwhileText(productTexts(shown), productTexts(now)), now);
    // The stored name keys the name check and the purchase and sale rows below, which refer to the
    // product by name rather than by ID.
    const QString keyName = now.name;
    // Excluding the current name lets the product keep its name or change only its letter case.
    const Result<bool> taken =
        nameTaken(QStringLiteral("产品"), QStringLiteral("产品名称"), f.name, keyName);
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameRefused(f.name);
    // As in addProduct, the picture bytes go first, matching 产品图片 as the first column set; the row
    // is keyed by the editor's ID.
    if (!db_.ExecuteSqlWithBytes(
            QStringLiteral("update 产品 set 产品图片 = ?, 产品名称 = ?, 类别 = ?, 大类别 = ?, "
                           "产品定价 = ?, 库存数 = ?, 警戒库存 = ?, 产品编号 = ?, 使用天数 = ?, "
                           "产品介绍 = ?, 快速取编号 = ? where ID = ?"),
            f.picture,
            {f.name, f.category, f.brand, v->price.toStored(), v->stock, v->alertLevel, f.number, v->daysOfUse,
             f.introduction, storedQuickCode(f.quickCode), shown.id}))
        return Failure::of(db_);

    // Each purchase and sale row keeps its own quantity; its amounts follow
    // the price by the one rule of every purchase and sale row: priced at the
    // price to the cent, which is also the price the row keeps.
    struct Row {
        qint64 id;
        QVariant quantity; // null when the row has none
    };
    auto rowsOf = [this](const QString &sql, const QString &quantityColumn,
                         const QString &key) -> Result<QList<Row>> {
        Recordset rs = db_.Query(sql, {key});
        QList<Row> rows;
        for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext()) {
            const QVariant q = rs.ReadColByName(quantityColumn);
            // A quantity read back as a string is treated as no quantity, so that row's amounts
            // are stored as null. Sales alias ID to id so one reader serves both tables.
            rows << Row{rs.integer(QStringLiteral("id")),
                        q.typeId() == QMetaType::QString ? QVariant() : q};
        }
        if (!rs.isValid())
            return Failure::of(rs, db_);
        return rows;
    };
    // The stored values of a row: its price and net, then its amount and the
    // amount's net (null without a quantity).
    const money::Amount price = v->price;
    // Every row is priced at the new price. With no quantity, toLongLong gives 0 and only the
    // price and net are kept; the two amounts are stored null.
    auto pricedRow = [price](const QVariant &quantity) -> QVariantList {
        const money::RowAmounts a = money::amounts(price, quantity.toLongLong());
        if (!quantity.isValid())
            return {a.price.toStored(), a.net.toStored(), QVariant(), QVariant()};
        return {a.price.toStored(), a.net.toStored(), a.amount.toStored(), a.netAmount.toStored()};
    };

    // Rows are found by the old name before their updates rename them. Each update also sets the
    // new name, number and category.
    const Result<QList<Row>> purchases = rowsOf(
        QStringLiteral("select id, 本次进货 from 进货 where 产品名称 = ?"),
        QStringLiteral("本次进货"), keyName);
    if (!purchases)
        return purchases.failure();
    for (const Row &r : *purchases) {
        if (!db_.ExecuteSql(
                QStringLiteral("update 进货 set 产品名称 = ?, 产品编号 = ?, 产品定价 = ?, "
                               "净额 = ?, 进货合计 = ?, 进货净额 = ?, 类别 = ? "
                               "where id = ?"),
                QVariantList{f.name, f.number} + pricedRow(r.quantity)
                    + QVariantList{f.category, r.id}))
            return Failure::of(db_);
    }

    // The same pass over sales: 购买产品 names the product, 数量 is the quantity, and 总金额 and 总净额 are
    // the amounts.
    const Result<QList<Row>> sales = rowsOf(
        QStringLiteral("select ID as id, 数量 from 销售 where 购买产品 = ?"), QStringLiteral("数量"),
        keyName);
    if (!sales)
        return sales.failure();
    for (const Row &r : *sales) {
        if (!db_.ExecuteSql(
                QStringLiteral("update 销售 set 购买产品 = ?, 产品编号 = ?, 产品定价 = ?, "
                               "净额 = ?, 总金额 = ?, 总净额 = ?, 类别 = ? "
                               "where ID = ?"),
                QVariantList{f.name, f.number} + pricedRow(r.quantity)
                    + QVariantList{f.category, r.id}))
            return Failure::of(db_);
    }
    // The product, its purchases and its sales commit together. Any failed statement returns
    // before this point, with nothing committed.
    if (!tx.commit())
        return Failure::of(db_);
    return {};
}

FieldTexts productTexts(const Product &p)
{
    // Labelled texts for changedMeanwhileText. The numbers are shown as text, and the price in its
    // numberText form.
    return {{QStringLiteral("产品名称"), p.name},
            {QStringLiteral("所属品牌"), p.brand},
            {QStringLiteral("所属类别"), p.category},
            {QStringLiteral("产品定价"), p.price.numberText()},
            {QStringLiteral("库存数"), QString::number(p.stock)},
            {QStringLiteral("警戒库存"), QString::number(p.alertLevel)},
            {QStringLiteral("产品编号"), p.number},
            {QStringLiteral("预计可用天数"), QString::number(p.daysOfUse)},
            {QStringLiteral("产品介绍"), p.introduction},
            {QStringLiteral("快速助记词"), p.quickCode},
            // The picture's bytes say nothing to the user: only that it is another.
            {QStringLiteral("产品图片"),
             p.picture.isEmpty() ? QString()
                                 : QStringLiteral("（%1 字节的图片）").arg(p.picture.size())}};
}

Done CatalogStore::deleteProduct(const QString &name)
{
    // Deletes every product row of that name.
    if (!db_.ExecuteSql(QStringLiteral("delete from 产品 where 产品名称 = ?"), {name}))
        return Failure::of(db_);
    return {};
}

Result<QStringList> CatalogStore::firstColumn(const QString &sql, const QVariantList &params) const
{
    QStringList out;
    Recordset rs = db_.Query(sql, params);
    // Each row's first column as text; ReadColByIndex counts columns from 1. No rows gives an
    // empty list.
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        out << rs.ReadColByIndex(1).toString();
    // A walk that stopped part-way is no shorter list.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return out;
}

// By ID, all or none: the first failed delete returns before the commit.
Done CatalogStore::deleteProducts(const QList<qint64> &ids)
{
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    for (const qint64 id : ids)
        if (!db_.ExecuteSql(QStringLiteral("delete from 产品 where id=?"), {id}))
            return Failure::of(db_);
    if (!tx.commit())
        return Failure::of(db_);
    return {};
}

// Finding products ------------------------------------------------------

namespace {

// The columns of 产品 that a product list reads: everything but the picture
// and the introduction, so a long list never loads picture bytes.
const QString kProductListColumns =
    QStringLiteral("ID,产品名称,产品编号,产品定价,库存数,使用天数,类别,大类别,警戒库存");

struct Statement {
    QString sql;
    QVariantList params;
};

// The statement that lists `listing` over `columns`.
Statement listingStatement(const ProductListing &listing, const QString &columns)
{
    // `columns` is put into the SQL as text, so only a fixed list such as kProductListColumns or
    // 产品名称 belongs there.
    const QString select = QStringLiteral("select %1 from 产品 ").arg(columns);
    using Kind = ProductListing::Kind;
    switch (listing.kind) {
    // Newest breaks out to the final return: every product, newest ID first.
    case Kind::Newest:
        break;
    case Kind::Root:
        return {select + QStringLiteral("order by id"), {}};
    case Kind::Brand:
        return {select + QStringLiteral("where 大类别=? order by id"), {listing.brand}};
    case Kind::Category:
        return {select + QStringLiteral("where 大类别=? and 类别=? order by id"),
                {listing.brand, listing.category}};
    case Kind::InStock:
        return {select + QStringLiteral("where 库存数>0 order by id"), {}};
    case Kind::BelowZero:
        return {select + QStringLiteral("where 库存数<0 order by id"), {}};
    case Kind::Search: {
        // quickSearchColumn picks from the text whether 产品编号 or 快速取编号 is searched. Backslash is
        // declared the LIKE escape for the pattern from likeContainsPattern. Matches come newest
        // first, unlike the other filtered lists.
        const QString column = quickSearchColumn(listing.text) == QuickSearchColumn::ProductNumber
            ? QStringLiteral("产品编号")
            : QStringLiteral("快速取编号");
        return {select + QStringLiteral("where %1 like ? escape '\\' order by id desc").arg(column),
                {likeContainsPattern(listing.text)}};
    }
    }
    return {select + QStringLiteral("order by id desc"), {}};
}

} // namespace

Result<QStringList> CatalogStore::quickMatches(const QString &text) const
{
    // Same filter and order as a Search listing, but only names are read.
    const Statement q = listingStatement(ProductListing::search(text), QStringLiteral("产品名称"));
    return firstColumn(q.sql, q.params);
}

Result<qint64> CatalogStore::productCount() const
{
    Recordset rs = db_.Query(QStringLiteral("select count(*) from 产品"));
    // A count query that returns no row is also reported as a failure.
    if (!rs.isValid() || rs.IsEOF())
        return Failure::of(rs, db_);
    return rs.ReadColByIndex(1).toLongLong();
}

Result<QStringList> CatalogStore::productNamesInCategory(const QString &category) const
{
    // Matches on 类别 alone, whatever the brand, in ID order.
    return firstColumn(QStringLiteral("select 产品名称 from 产品 where 类别=? order by id"),
                       {category});
}

Result<QList<ProductListEntry>> CatalogStore::productEntries(const ProductListing &listing) const
{
    QList<ProductListEntry> out;
    const Statement query = listingStatement(listing, kProductListColumns);
    Recordset rs = db_.Query(query.sql, query.params);
    if (!rs)
        return Failure::of(rs, db_);
    // Column positions once, not a name lookup per cell.
    const int id = rs.columnIndex(QStringLiteral("ID"));
    const int name = rs.columnIndex(QStringLiteral("产品名称"));
    const int number = rs.columnIndex(QStringLiteral("产品编号"));
    const int price = rs.columnIndex(QStringLiteral("产品定价"));
    const int stock = rs.columnIndex(QStringLiteral("库存数"));
    const int days = rs.columnIndex(QStringLiteral("使用天数"));
    const int category = rs.columnIndex(QStringLiteral("类别"));
    const int alert = rs.columnIndex(QStringLiteral("警戒库存"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ProductListEntry e;
        e.id = rs.integerAt(id);
        e.name = rs.textAt(name);
        e.number = rs.textAt(number);
        // The picture and the introduction are never selected, so a long list loads none of their
        // data.
        e.price = money::Amount::fromStored(rs.numberAt(price));
        e.stock = rs.integerAt(stock);
        e.days = rs.integerAt(days);
        e.category = rs.textAt(category);
        e.alertLevel = rs.integerAt(alert);
        out.append(std::move(e));
    }
    // A list that cannot be read whole is not a shorter one.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return out;
}

} // namespace moquan
