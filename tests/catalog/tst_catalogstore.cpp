// Brands, categories and products in the database: duplicate refusals, the
// renames carried into every table (all or nothing), product save with the
// re-pricing of its purchases and sales.
#include "catalog/CatalogStore.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "support/BothEngines.h"
#include "support/Outcome.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/Yuan.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Inserts a 进货 row straight through SQL with number N0, price 10, net 8.5 and both totals 0, so a
// later re-pricing shows up as non-zero totals while untouched rows keep 0.
void addPurchase(const QString &product, int quantity, const QString &category,
                 const QString &brand)
{
    exec("insert into 进货 (产品名称, 产品编号, 进货日期, 产品定价, 净额, 本次进货, 进货合计, "
         "进货净额, 类别, 大类别) values (?, 'N0', '2011-03-05', 10, 8.5, ?, 0, 0, ?, ?)",
         {product, quantity, category, brand});
}

// Inserts a 销售 row with price 10, net 8.5 and both amounts 0; the row has a 类别 but no brand
// column, so only category edits reach it.
void addSale(const QString &product, int quantity, const QString &category)
{
    exec("insert into 销售 (购买顾客, 购买产品, 产品编号, 购买日期, 预期用至, 产品定价, 净额, 数量, "
         "总金额, 总净额, 类别) values ('张三', ?, 'N0', '2011-03-05', '2011-4-5', 10, 8.5, ?, 0, 0, ?)",
         {product, quantity, category});
}

// Fills every product field with valid text, all as strings as typed; stock "5" and days "30" come
// back as the integers 5 and 30 once stored.
ProductFields fields(const QString &name, const QString &price = "10")
{
    ProductFields f;
    f.name = name;
    f.number = "P1";
    f.price = price;
    f.stock = "5";
    f.alertLevel = "1";
    f.category = "面霜";
    f.brand = "安利";
    f.daysOfUse = "30";
    f.introduction = "介绍";
    f.quickCode = "QC";
    return f;
}

// A category and a product as an editor would show them (only the name when
// there is none), for a change saved against them.
Category shownCategory(const QString &name)
{
    // Falls back to a name-only Category both when the read fails and when no row matches, so a
    // save can be tried against a record that is not in the table.
    const Result<std::optional<Category>> read = CatalogStore().category(name);
    return read.ok() && *read ? **read : Category{name, {}, {}};
}
Product shownProduct(const QString &name)
{
    const Result<std::optional<Product>> read = CatalogStore().product(name);
    if (read.ok() && *read)
        return **read;
    Product p;
    p.name = name;
    return p;
}

// Makes the next UPDATE of a table fail, as a full disk or a locked file would.
void breakUpdatesOf(const QString &table) { QVERIFY(refuseRows(QStringLiteral("update"), table)); }

// What a store call gave: whether it worked, and the failure's kind and reason.
struct Outcome {
    bool ok = false;
    DbFailure kind = DbFailure::None;
    QString reason;
};
// Reduces any store result that has ok(), kind() and reason() to one Outcome, so calls returning
// lists, flags, counts or optional rows can sit in the same map.
template <class R> Outcome outcome(const R &r) { return {r.ok(), r.kind(), r.reason()}; }

// Every read of the store, and the writes that hand back only whether they
// worked, by name.
const QMap<QString, std::function<Outcome(CatalogStore &)>> &storeCalls()
{
    // Built once on first use; its keys also become the data rows of callsUnderALockFail, so
    // adding an entry adds a test case.
    static const QMap<QString, std::function<Outcome(CatalogStore &)>> calls = {
        {"brands", [](CatalogStore &s) { return outcome(s.brands()); }},
        {"isBrand", [](CatalogStore &s) { return outcome(s.isBrand("安利")); }},
        {"categories", [](CatalogStore &s) { return outcome(s.categories()); }},
        {"categoryNames", [](CatalogStore &s) { return outcome(s.categoryNames("安利")); }},
        {"categoryNames every row",
         [](CatalogStore &s) { return outcome(s.categoryNames("安利", false)); }},
        {"category", [](CatalogStore &s) { return outcome(s.category("面霜")); }},
        {"product", [](CatalogStore &s) { return outcome(s.product("雪花膏")); }},
        {"productById", [](CatalogStore &s) { return outcome(s.productById(1)); }},
        {"productExists", [](CatalogStore &s) { return outcome(s.productExists("雪花膏")); }},
        {"quickMatches", [](CatalogStore &s) { return outcome(s.quickMatches("QC")); }},
        {"productCount", [](CatalogStore &s) { return outcome(s.productCount()); }},
        {"productNamesInCategory",
         [](CatalogStore &s) { return outcome(s.productNamesInCategory("面霜")); }},
        {"productEntries",
         [](CatalogStore &s) { return outcome(s.productEntries(ProductListing::newest())); }},
        {"deleteBrand", [](CatalogStore &s) { return outcome(s.deleteBrand("安利")); }},
        {"deleteCategory", [](CatalogStore &s) { return outcome(s.deleteCategory("面霜")); }},
        {"deleteCategories",
         [](CatalogStore &s) {
             return outcome(s.deleteCategories({"面霜", "口红"}));
         }},
        {"deleteProduct", [](CatalogStore &s) { return outcome(s.deleteProduct("雪花膏")); }},
        {"deleteProducts", [](CatalogStore &s) { return outcome(s.deleteProducts({1})); }},
    };
    return calls;
}

// All brand, category and product names in every table, for "nothing changed".
QStringList snapshot()
{
    // Each table is read in rowid or ID order so two snapshots compare row by row; the 进货合计 and
    // 总金额 columns make a re-pricing that was not rolled back visible.
    QStringList s;
    s << column("select 品牌 from 品牌 order by rowid")
      << column("select 类别名称 || '/' || 所属品牌 || '/' || 净额比例 from 类别 order by rowid")
      << column("select 产品名称 || '/' || 类别 || '/' || 大类别 || '/' || 产品定价 from 产品 order by ID")
      << column("select 产品名称 || '/' || 类别 || '/' || 大类别 || '/' || 进货合计 from 进货 order by id")
      << column("select 购买产品 || '/' || 类别 || '/' || 总金额 from 销售 order by ID");
    return s;
}

} // namespace

// home is reset in cleanup and made again in init, so every test function and every data row
// starts on a new BookHome.
class TestCatalogStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;
    CatalogStore store;

    // Two brands, a category under each, a product of 安利 with a purchase and a sale.
    void seed()
    {
        CHECKED(moquan::testing::addBrands({"安利", "雅芳"}));
        // 面霜 is added without a ratio and reads back as "0" (checked in categoryNamesAreUnique),
        // while 口红 gets 0.3.
        CHECKED(addCategory("安利", "面霜"));
        CHECKED(addCategory("雅芳", "口红", "0.3"));
        CHECKED(addProduct(fields("雪花膏")));
        CHECKED(addPurchase("雪花膏", 3, "面霜", "安利"));
        CHECKED(addSale("雪花膏", 2, "面霜"));
    }

private Q_SLOTS:
    void init()
    {
        // A new BookHome for each run; the test stops here if it could not be opened.
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup()
    {
        home.reset();
    }

    void brandNamesAreUnique_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<WriteOutcome>("result");
        QTest::addColumn<QString>("reason");
        QTest::newRow("new") << "雅芳" << kDone << "";
        // The reason is the name as given followed by fixed text, so the empty name of the next
        // row leaves only the fixed text.
        QTest::newRow("same") << "Amway" << refusedAs(Refusal::NameTaken) << "Amway已经存在拉!";
        // The name check ignores letter case: AMWAY is refused against Amway.
        QTest::newRow("other case") << "AMWAY" << refusedAs(Refusal::NameTaken) << "AMWAY已经存在拉!";
        QTest::newRow("empty") << "" << refusedAs(Refusal::NameMissing) << "已经存在拉!";
        // A quote and a percent sign are stored as typed, not taken as SQL or pattern characters.
        QTest::newRow("quote and percent") << "O'Neil 100%" << kDone << "";
    }
    void brandNamesAreUnique()
    {
        QFETCH(QString, name);
        QFETCH(WriteOutcome, result);
        QFETCH(QString, reason);
        QVERIFY(store.addBrand("Amway").ok());
        const Done added = store.addBrand(name);
        QCOMPARE(outcomeOf(added), result);
        QCOMPARE(added.reason(), reason);
        // The list holds the new name after Amway only when the add was done; a refusal leaves
        // Amway alone.
        const QStringList expected = result == kDone
            ? QStringList{"Amway", name}
            : QStringList{"Amway"};
        QCOMPARE(store.brands().value(), expected);
    }

    void renameBrandCarriesTheName()
    {
        CHECKED(seed());
        // The rename reaches 品牌, the product's 大类别, the category's 所属品牌 and the purchase row's
        // 大类别, while 口红 under 雅芳 must stay as it was.
        QVERIFY(store.renameBrand("安利", "安利中国").ok());
        QCOMPARE(store.brands().value(), QStringList({"安利中国", "雅芳"}));
        QCOMPARE(one("select 大类别 from 产品 where 产品名称='雪花膏'"), QString("安利中国"));
        QCOMPARE(one("select 所属品牌 from 类别 where 类别名称='面霜'"), QString("安利中国"));
        QCOMPARE(one("select 大类别 from 进货"), QString("安利中国"));
        QCOMPARE(one("select 所属品牌 from 类别 where 类别名称='口红'"), QString("雅芳"));
        // Refused: the unchanged name, another brand's name, the empty name.
        for (const QString &name : {QString("安利中国"), QString("雅芳")})
            QCOMPARE(outcomeOf(store.renameBrand("安利中国", name)), refusedAs(Refusal::NameTaken));
        QCOMPARE(outcomeOf(store.renameBrand("安利中国", QString())), refusedAs(Refusal::NameMissing));
        // Letter case alone may change.
        QVERIFY(store.addBrand("amway").ok());
        QVERIFY(store.renameBrand("amway", "Amway").ok());
    }

    void failedRenameChangesNothing_data()
    {
        QTest::addColumn<QString>("brokenTable");
        QTest::addColumn<bool>("brand"); // brand rename, else category edit
        // The brand rename writes to 品牌, 类别 and 进货, the category edit to 产品 and 销售; breaking any
        // one of them must undo the writes made before it.
        QTest::newRow("brand: 品牌") << "品牌" << true;
        QTest::newRow("brand: 类别") << "类别" << true;
        QTest::newRow("brand: 进货 (last)") << "进货" << true;
        QTest::newRow("category: 产品") << "产品" << false;
        QTest::newRow("category: 销售 (last)") << "销售" << false;
    }
    void failedRenameChangesNothing()
    {
        QFETCH(QString, brokenTable);
        QFETCH(bool, brand);
        CHECKED(seed());
        const QStringList before = snapshot();
        breakUpdatesOf(brokenTable);
        if (brand)
            QVERIFY(failedInDatabase(store.renameBrand("安利", "新品牌")));
        else
            QVERIFY(failedInDatabase(store.editCategory(shownCategory("面霜"), "安利", "晚霜", "0.5")));
        // Equal snapshots prove that the tables written before the broken one were rolled back;
        // the next check proves no transaction was left open.
        QCOMPARE(snapshot(), before);
        QVERIFY(!database().inTransaction());
    }

    void categoryBrandIsCheckedExactly_data()
    {
        QTest::addColumn<QString>("brand");
        QTest::addColumn<WriteOutcome>("result");
        // AB is added before A, so a match on part of a name would find AB first; only the exact A
        // is accepted.
        QTest::newRow("exact, a longer brand listed first") << "A" << kDone;
        QTest::newRow("part of a brand") << "B" << refusedAs(Refusal::NoSuchBrand);
        // Unlike brand uniqueness, this check does not ignore case: "a" is no brand although "A"
        // is.
        QTest::newRow("other case") << "a" << refusedAs(Refusal::NoSuchBrand);
        QTest::newRow("empty") << "" << refusedAs(Refusal::NoSuchBrand);
    }
    void categoryBrandIsCheckedExactly()
    {
        QFETCH(QString, brand);
        QFETCH(WriteOutcome, result);
        QVERIFY(store.addBrand("AB").ok());
        QVERIFY(store.addBrand("A").ok());
        const Done added = store.addCategory(brand, "面霜", "");
        QCOMPARE(outcomeOf(added), result);
        // The editor's words for a brand that is none, not a bare failure.
        QCOMPARE(added.reason(), result == kDone ? QString() : QString("不存在此品牌!!!"));
        // editCategory keeps the same exact check; for the refused rows 面霜 was never added, so
        // shownCategory gives a name-only record and the brand refusal is what must come back.
        QCOMPARE(outcomeOf(store.editCategory(shownCategory("面霜"), brand, "面霜", "")), result);
    }

    void categoryNamesAreUnique()
    {
        CHECKED(seed());
        QCOMPARE(store.categories()->first().ratio, QString("0")); // empty ratio stored as 0
        // The category reason puts a space between the name and the fixed text, unlike the brand
        // reason.
        const Done taken = store.addCategory("雅芳", "面霜", "1");
        QCOMPARE(outcomeOf(taken), refusedAs(Refusal::NameTaken));
        QCOMPARE(taken.reason(), QString("面霜 已经存在拉!"));
        QCOMPARE(outcomeOf(store.addCategory("雅芳", "", "1")), refusedAs(Refusal::NameMissing));
        // Renaming 面霜 to 口红, which 雅芳's category already holds, is refused and leaves both
        // categories in place.
        QCOMPARE(outcomeOf(store.editCategory(shownCategory("面霜"), "安利", "口红", "1")),
                 refusedAs(Refusal::NameTaken));
        QCOMPARE(store.categories()->size(), 2);
        // Keeping its own name and changing the ratio and brand is fine.
        QVERIFY(store.editCategory(shownCategory("面霜"), "雅芳", "面霜", "abc").ok());
        QCOMPARE(store.category("面霜").value()->ratio, QString("abc"));
        // After the move 雅芳 holds both categories, with 面霜 listed first.
        QCOMPARE(store.categoryNames("雅芳").value(), QStringList({"面霜", "口红"}));
    }

    void editCategoryCarriesTheName()
    {
        CHECKED(seed());
        // The new name 晚霜 is carried into 产品, 进货 and 销售 and stored with the new ratio; the old
        // name then reads as no category.
        QVERIFY(store.editCategory(shownCategory("面霜"), "安利", "晚霜", "0.5").ok());
        QCOMPARE(one("select count(*) from 类别 where 类别名称='晚霜' and 净额比例='0.5'"), QString("1"));
        QCOMPARE(one("select 类别 from 产品"), QString("晚霜"));
        QCOMPARE(one("select 类别 from 进货"), QString("晚霜"));
        QCOMPARE(one("select 类别 from 销售"), QString("晚霜"));
        QCOMPARE(store.category("面霜").value(), std::nullopt);
    }

    void deletesTouchOnlyTheirOwnTable()
    {
        CHECKED(seed());
        // Deleting 安利 leaves its category still naming 安利, and deleting the product leaves the one
        // 进货 and one 销售 row that seed added.
        QVERIFY(store.deleteBrand("安利"));
        QCOMPARE(store.brands().value(), QStringList{"雅芳"});
        QCOMPARE(store.category("面霜").value()->brand, QString("安利"));
        QVERIFY(store.deleteCategories({"面霜", "口红"}));
        QVERIFY(store.categories()->isEmpty());
        QVERIFY(store.deleteProduct("雪花膏"));
        QVERIFY(!store.productExists("雪花膏").value());
        QCOMPARE(one("select count(*) from 进货"), QString("1"));
        QCOMPARE(one("select count(*) from 销售"), QString("1"));
    }

    void productNumbersMustBeNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<WriteOutcome>("result");
        const WriteOutcome notANumber = refusedAs(Refusal::NotANumber);
        // A fraction is accepted for price but not for stock (see the row below), and blanks
        // around a whole number are accepted.
        QTest::newRow("price with fraction") << "price" << "99.5" << kDone;
        QTest::newRow("blank-padded stock") << "stock" << " 7 " << kDone;
        QTest::newRow("price text") << "price" << "abc" << notANumber;
        QTest::newRow("empty price") << "price" << "" << notANumber;
        QTest::newRow("fraction of stock") << "stock" << "1.5" << notANumber;
        QTest::newRow("empty days") << "days" << "" << notANumber;
        // 3000000000 is larger than 2147483647, the largest 32-bit signed value, so it is refused
        // rather than wrapped.
        QTest::newRow("alert beyond long") << "alert" << "3000000000" << notANumber;
    }
    void productNumbersMustBeNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(WriteOutcome, result);
        // The chained conditional picks which field gets the text; any field name other than
        // price, stock or days falls to alertLevel.
        ProductFields f = fields("雪花膏");
        (field == "price" ? f.price : field == "stock" ? f.stock
                                    : field == "days"  ? f.daysOfUse
                                                       : f.alertLevel) = text;
        const Result<qint64> added = store.addProduct(f);
        QCOMPARE(outcomeOf(added), result);
        // A refused add leaves no product, and a done add returns the same id that a later read of
        // the product gives back.
        QCOMPARE(store.productExists("雪花膏").value(), result == kDone);
        if (added)
            QCOMPARE(store.product("雪花膏").value()->id, *added);
    }

    void addProductStoresWhatWasTyped()
    {
        // The name holds a quote, an underscore and a percent sign, which are special in SQL
        // strings and LIKE patterns; the last add shows that a name differing only in letter case
        // still counts as taken.
        ProductFields f = fields("产品'A_%");
        // A text longer than its column is refused with the field named,
        // never cut to fit.
        f.quickCode = QString(51, 'Q');
        const Result<qint64> tooLong = store.addProduct(f);
        QCOMPARE(outcomeOf(tooLong), refusedAs(Refusal::TooLong));
        QCOMPARE(tooLong.reason(), QString("快速助记词最多50个字，现在有51个字。"));
        QVERIFY(!store.productExists("产品'A_%").value());
        // An emoji as the 50th character is one character, as in the column.
        f.quickCode = QString(49, 'Q') + QString::fromUtf8("😀");
        // The explicit length of 13 keeps the bytes after the first zero, so the picture is
        // compared as binary data.
        f.picture = QByteArray("GIF89a\x01\x00\x01\x00\x00\xff\x00", 13);
        const Result<qint64> added = store.addProduct(f);
        QVERIFY2(added.ok(), qPrintable(added.reason()));
        const std::optional<Product> p = store.product("产品'A_%").value();
        QVERIFY(p);
        QCOMPARE(p->quickCode, QString(49, 'Q') + QString::fromUtf8("😀"));
        QCOMPARE(p->picture, f.picture);
        QCOMPARE(p->stock, 5);
        QCOMPARE(p->daysOfUse, 30);
        // This name differs from the stored one only in the case of one letter and is refused as
        // taken.
        const Result<qint64> taken = store.addProduct(fields("产品'a_%"));
        QCOMPARE(outcomeOf(taken), refusedAs(Refusal::NameTaken));
        QCOMPARE(taken.reason(), QString("产品'a_%已经存在拉!"));
    }

    void saveProductRepricesPurchasesAndSales()
    {
        CHECKED(seed());
        // 口红一号 is a second product whose rows must stay untouched when 雪花膏 is saved.
        QVERIFY(store.addProduct(fields("口红一号")).ok());
        // Together with seed's row of 3, 雪花膏 now has purchases of 3 and 5 and a sale of 2.
        addPurchase("雪花膏", 5, "面霜", "安利");
        addPurchase("口红一号", 4, "口红", "雅芳");
        ProductFields f = fields("雪花膏二代", "99.5");
        f.number = "X2";
        f.category = "晚霜";
        f.brand = "雅芳";
        // The save changes name, number, price, category and brand at once, against the record as
        // read from the table.
        QVERIFY(store.saveProduct(shownProduct("雪花膏"), f).ok());

        const std::optional<Product> p = store.product("雪花膏二代").value();
        QVERIFY(p);
        QCOMPARE(p->price, 99.5_yuan);
        QCOMPARE(p->brand, QString("雅芳"));
        // In the expected 进货 rows, 84.575 is 99.5 × 0.85, the same share as 8.5 of 10 in the
        // inserted rows; the totals are 99.5 × 3 = 298.5 and 99.5 × 5 = 497.5, the nets 84.575 × 3
        // = 253.725 and 84.575 × 5 = 422.875.
        QVERIFY(!store.productExists("雪花膏").value());
        // Each row is priced at 99.5, to the cent, its amounts follow its own
        // quantity; the brand of a purchase row stays.
        QCOMPARE(
            column("select 产品编号 || '/' || 产品定价 || '/' || 净额 || '/' || 进货合计 || '/' || "
                   "进货净额 || '/' || 类别 || '/' || 大类别 from 进货 where 产品名称='雪花膏二代' "
                   "order by id"),
            realsAsWritten(QStringList{"X2/99.5/84.575/298.5/253.725/晚霜/安利",
                                       "X2/99.5/84.575/497.5/422.875/晚霜/安利"}));
        // The sale of 2 gives 99.5 × 2 = 199.0 and 84.575 × 2 = 169.15.
        QCOMPARE(
            column("select 产品编号 || '/' || 产品定价 || '/' || 净额 || '/' || 总金额 || '/' || "
                   "总净额 || '/' || 类别 from 销售 where 购买产品='雪花膏二代'"),
            realsAsWritten(QStringList{"X2/99.5/84.575/199.0/169.15/晚霜"}));
        // The other product's rows are untouched.
        QCOMPARE(one("select 进货合计 from 进货 where 产品名称='口红一号'"), QString("0"));
    }

    void saveProductRefusesAnotherProductsName()
    {
        CHECKED(seed());
        QVERIFY(store.addProduct(fields("口红一号")).ok());
        // Taking another stored product's name is refused, while keeping its own name with a new
        // price of 12 goes through.
        QCOMPARE(outcomeOf(store.saveProduct(shownProduct("雪花膏"), fields("口红一号"))),
                 refusedAs(Refusal::NameTaken));
        QVERIFY(store.saveProduct(shownProduct("雪花膏"), fields("雪花膏", "12")).ok());
        QCOMPARE(store.product("雪花膏").value()->price, 12_yuan);
        // A product that is not there (deleted meanwhile) is not reported saved.
        QCOMPARE(outcomeOf(store.saveProduct(shownProduct("没有"), fields("没有"))),
                 refusedAs(Refusal::NotFound));
        QVERIFY(!store.productExists("没有").value());
    }

    // Two desks opened the same record; the other desk's change landed
    // first.  The save against what this desk showed is refused with what
    // is stored now and changes nothing; saved again against the stored
    // record it goes through.  A record nobody changed saves at once.
    void aSaveAgainstAStaleRecordIsRefused_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<WriteOutcome>("result");
        QTest::addColumn<QString>("problem");
        // Every Changed reason starts with this text, followed by each changed field as name：value
        // on its own line.
        const QString changed = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n";
        const auto row = [](const char *name, const char *record, const char *sql,
                            WriteOutcome result, const QString &problem) {
            QTest::newRow(name) << QString(record) << QString(sql) << result << problem;
        };
        const WriteOutcome stale = refusedAs(Refusal::Changed);
        const WriteOutcome gone = refusedAs(Refusal::NotFound);
        // An empty statement means the other desk writes nothing.
        row("product: nobody changed it", "产品", "", kDone, "");
        // Seed stored stock 5; the other desk's 4 is the one change listed.
        row("product: sold elsewhere", "产品", "update 产品 set 库存数 = 4", stale,
            changed + "库存数：4");
        // Two changed fields are listed one per line, number before introduction.
        row("product: number and introduction", "产品",
            "update 产品 set 产品编号 = 'P2', 产品介绍 = '新介绍'", stale,
            changed + "产品编号：P2\n产品介绍：新介绍");
        row("product: deleted", "产品", "delete from 产品", gone, "产品“雪花膏”已不存在。");
        row("category: nobody changed it", "类别", "", kDone, "");
        row("category: another ratio", "类别",
            "update 类别 set 净额比例 = '0.5' where 类别名称 = '面霜'", stale,
            changed + "净额比例：0.5");
        // A category renamed elsewhere counts as gone, not changed, because the shown name no
        // longer finds it.
        row("category: renamed", "类别", "update 类别 set 类别名称 = '晚霜' where 类别名称 = '面霜'",
            gone, "类别“面霜”在您打开后已被另一台电脑改名或删除。");
        row("brand: nobody changed it", "品牌", "", kDone, "");
        // A brand rename has no stored record to compare, so renamed and deleted give the same
        // NotFound text.
        row("brand: renamed", "品牌", "update 品牌 set 品牌 = '安利中国' where 品牌 = '安利'",
            gone, "品牌“安利”在您打开后已被另一台电脑改名或删除。");
        row("brand: deleted", "品牌", "delete from 品牌 where 品牌 = '安利'", gone,
            "品牌“安利”在您打开后已被另一台电脑改名或删除。");
    }
    void aSaveAgainstAStaleRecordIsRefused()
    {
        QFETCH(QString, record);
        QFETCH(QString, otherDesk);
        QFETCH(WriteOutcome, result);
        QFETCH(QString, problem);
        CHECKED(seed());
        const Product product = shownProduct("雪花膏");
        const Category category = shownCategory("面霜");
        // A second connection stands for the other desk; its write lands before this desk saves.
        Database other;
        QVERIFY(openOtherDesk(other));
        if (!otherDesk.isEmpty())
            QVERIFY2(other.ExecuteSql(otherDesk), qPrintable(other.failureText()));
        // Adds the product columns that the other desk's statements touch and that snapshot does
        // not read, so a refused save is shown to change none of them.
        const auto everything = [] {
            return snapshot()
                + column("select 产品编号 || '/' || 库存数 || '/' || 使用天数 || '/' || 产品介绍 "
                         "from 产品 order by ID");
        };
        // Taken after the other desk's write, so it is the state a refused save must keep.
        const QStringList before = everything();

        // Price 20 differs from the stored 10, so a save that went through would show.
        const ProductFields typed = fields("雪花膏", "20");
        const auto save = [&]() -> Done {
            if (record == "产品")
                return store.saveProduct(product, typed);
            if (record == "类别")
                return store.editCategory(category, "安利", "面霜", "0.2");
            return store.renameBrand("安利", "安利一");
        };
        const Done saved = save();
        QCOMPARE(outcomeOf(saved), result);
        QCOMPARE(saved.reason(), problem);
        QVERIFY(!database().inTransaction());
        // A save that was done is not tried again.
        if (result == kDone)
            return;
        QCOMPARE(everything(), before);
        // What the other desk stored is handed back whole, to take or save
        // over; a record that is gone hands back nothing.
        const Product *storedProduct = saved.failure().storedAs<Product>();
        const Category *storedCategory = saved.failure().storedAs<Category>();
        // Only a Changed refusal carries the stored record, and only for products and categories;
        // NotFound refusals and brand renames carry none.
        QCOMPARE(storedProduct != nullptr, record == "产品" && result == refusedAs(Refusal::Changed));
        QCOMPARE(storedCategory != nullptr, record == "类别" && result == refusedAs(Refusal::Changed));
        if (storedProduct) {
            QVERIFY(*storedProduct == shownProduct("雪花膏"));
            // Saving over the stored record writes the typed P1, stock 5 and 介绍 over the other
            // desk's values, so the row reads P1/5/介绍 whatever that desk changed.
            QVERIFY(store.saveProduct(*storedProduct, typed).ok());
            QCOMPARE(one("select 产品编号 || '/' || 库存数 || '/' || 产品介绍 from 产品"),
                     QString("P1/5/介绍"));
        } else if (storedCategory) {
            QVERIFY(*storedCategory == shownCategory("面霜"));
            // With the stored record as the base, the edit to ratio 0.2 now goes through.
            QVERIFY(store.editCategory(*storedCategory, "安利", "面霜", "0.2").ok());
            QCOMPARE(store.category("面霜").value()->ratio, QString("0.2"));
        }
    }

    void failedProductSaveChangesNothing_data()
    {
        QTest::addColumn<QString>("brokenTable");
        // Each row breaks one of the tables the product save re-prices.
        QTest::newRow("进货") << "进货";
        QTest::newRow("销售 (last)") << "销售";
    }
    void failedProductSaveChangesNothing()
    {
        QFETCH(QString, brokenTable);
        CHECKED(seed());
        const QStringList before = snapshot();
        breakUpdatesOf(brokenTable);
        // The save renames and re-prices to 50; after the failure the snapshot must still show 雪花膏
        // at its old price in 产品, 进货 and 销售.
        QVERIFY(failedInDatabase(store.saveProduct(shownProduct("雪花膏"), fields("新名字", "50"))));
        QCOMPARE(snapshot(), before);
    }

    // Another program holding the book: every read says it failed and why,
    // never an empty list, a missing row, false or 0.
    void callsUnderALockFail_data()
    {
        QTest::addColumn<QString>("call");
        for (const QString &name : storeCalls().keys())
            QTest::newRow(qPrintable(name)) << name;
    }
    void callsUnderALockFail()
    {
        FILE_BOOK_ONLY("another program's lock on the file");
        QFETCH(QString, call);
        CHECKED(seed());
        {
            // The lock lasts until the closing brace, so the call after the block runs without it.
            const LockedBook lock;
            QVERIFY(lock.isHeld());
            // A failed read must report Busy with a reason, not pass as an empty or false result.
            const Outcome o = storeCalls().value(call)(store);
            QVERIFY(!o.ok);
            QCOMPARE(o.kind, DbFailure::Busy);
            QVERIFY(!o.reason.isEmpty());
        }
        // The same call succeeding once the lock is gone shows that the lock caused the failure.
        QVERIFY(storeCalls().value(call)(store).ok); // the lock was why
    }

    // Under a lock, the checks before a change fail too: that is no missing
    // brand nor a free name, and the store says why it failed.
    void changesUnderALockFailWithTheReason_data()
    {
        QTest::addColumn<int>("change");
        // Each number selects a case of the switch below; 5 falls to the default case,
        // renameBrand.
        QTest::newRow("addBrand") << 0;
        QTest::newRow("addCategory (is the brand one?)") << 1;
        QTest::newRow("editCategory") << 2;
        QTest::newRow("addProduct (is the name free?)") << 3;
        QTest::newRow("saveProduct") << 4;
        QTest::newRow("renameBrand") << 5;
    }
    void changesUnderALockFailWithTheReason()
    {
        FILE_BOOK_ONLY("another program's lock on the file");
        QFETCH(int, change);
        CHECKED(seed());
        const QStringList before = snapshot();
        Done result;
        {
            const LockedBook lock;
            QVERIFY(lock.isHeld());
            switch (change) {
            case 0:
                result = store.addBrand("新品牌");
                break;
            case 1:
                result = store.addCategory("安利", "晚霜", "0");
                break;
            case 2:
                result = store.editCategory(shownCategory("面霜"), "安利", "晚霜", "0");
                break;
            case 3:
                // addProduct returns Result<qint64>, not Done, so only its failure is copied into
                // result.
                if (const Result<qint64> added = store.addProduct(fields("新产品")); !added)
                    result = added.failure();
                break;
            case 4:
                result = store.saveProduct(shownProduct("雪花膏"), fields("雪花膏", "50"));
                break;
            default:
                result = store.renameBrand("安利", "安利中国");
                break;
            }
        }
        // Busy with a reason mentioning 其他程序 and an unchanged snapshot are required of every case,
        // including those whose row names mark a brand or name check as their first step.
        QCOMPARE(outcomeOf(result), failedAs(DbFailure::Busy));
        QVERIFY(result.reason().contains("其他程序"));
        QCOMPARE(snapshot(), before);
    }

    void closedDatabaseFails()
    {
        // Closing the shared connection makes every later call fail before it reaches any table.
        database().close();
        QCOMPARE(outcomeOf(store.addBrand("A")), failedAs(DbFailure::NotOpen));
        QCOMPARE(outcomeOf(store.renameBrand("A", "B")), failedAs(DbFailure::NotOpen));
        QCOMPARE(outcomeOf(store.addProduct(fields("x"))), failedAs(DbFailure::NotOpen));
        // deleteProduct only reports whether it worked, so the closed case shows as false rather
        // than as a kind.
        QVERIFY(!store.deleteProduct("x"));
        QCOMPARE(store.brands().kind(), DbFailure::NotOpen);
        QCOMPARE(store.productCount().kind(), DbFailure::NotOpen);
    }
};

QTEST_GUILESS_MAIN(TestCatalogStore)
#include "tst_catalogstore.moc"
