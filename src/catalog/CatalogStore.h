#pragma once
// Brands, categories and products as the catalogue windows read and change
// them.  Names identify brands, categories and products everywhere: they are
// copied as text into the rows that refer to them, so a rename is carried into
// every table that holds the old name, all in one transaction.  Names compare
// as the database compares them (letter case aside).
#include "catalog/ProductSearch.h"
#include "store/Database.h"
#include "store/EditCheck.h"
#include "store/Result.h"
#include "store/Schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace moquan {

struct Category {
    QString name;   // 类别名称
    QString ratio;  // 净额比例, free text
    QString brand;  // 所属品牌

    bool operator==(const Category &) const = default;
};

// A product row as stored.
struct Product {
    qint64 id = 0;
    QString name;
    QString number;
    money::Amount price;
    qint64 stock = 0;
    qint64 alertLevel = 0;
    QString category;
    QString brand;
    qint64 daysOfUse = 0;
    QString introduction;
    QByteArray picture;
    QString quickCode;

    bool operator==(const Product &) const = default;
};

// A product as typed into the editor: the number fields are texts, converted
// when saved (a text that is not such a number refuses the save).
struct ProductFields {
    QString name;
    QString number;
    QString price;
    QString stock;
    QString alertLevel;
    QString category;
    QString brand;
    QString daysOfUse;
    QString introduction;
    QString quickCode;
    QByteArray picture;
};

class CatalogStore {
public:
    explicit CatalogStore(Database &db = database()) : db_(db) {}

    // Brands ------------------------------------------------------------
    // Every brand in the order the rows were written.
    Result<QStringList> brands() const;
    // Whether a brand of exactly this name (byte for byte) exists.
    Result<bool> isBrand(const QString &name) const;
    // Refused NameTaken when a brand of that name exists, NameMissing when
    // the name is empty, TooLong beyond its column.
    Done addBrand(const QString &name);
    // NameTaken when newName equals oldName or names another brand (NameMissing
    // when it is empty); otherwise 品牌, 产品.大类别, 类别.所属品牌 and 进货.大类别
    // take the new name together.  NotFound when no brand is named oldName
    // exactly any more (renamed or deleted elsewhere since the list showed it).
    Done renameBrand(const QString &oldName, const QString &newName);
    // Deletes the brand only; its categories, products and purchases keep the name.
    Done deleteBrand(const QString &name);

    // Categories --------------------------------------------------------
    Result<QList<Category>> categories() const;
    // The names of the categories of a brand (exactly that brand), in the
    // order written; each name once, unless `eachOnce` is false (the finder
    // lists every row).
    Result<QStringList> categoryNames(const QString &brand, bool eachOnce = true) const;
    // nullopt when there is no such category.
    Result<std::optional<Category>> category(const QString &name) const;
    // An empty ratio is stored as "0".  Refused NoSuchBrand unless the brand
    // is a brand exactly; NameTaken when the name is taken, NameMissing when
    // it is empty.
    Done addCategory(const QString &brand, const QString &name, const QString &ratio);
    // Changes the category `shown` was read from: brand, name and ratio of
    // its row, and its name in 产品, 进货 and 销售, in one transaction.
    // NameTaken when newName belongs to another category; Changed when the
    // stored category is no longer `shown` (the failure's storedAs<Category>()
    // has it); NotFound when no category has shown's name any more.
    Done editCategory(const Category &shown, const QString &brand, const QString &newName,
                      const QString &ratio);
    Done deleteCategory(const QString &name);
    // Deletes all the named categories, or none.
    Done deleteCategories(const QStringList &names);

    // Products ----------------------------------------------------------
    // nullopt when there is no such product.
    Result<std::optional<Product>> product(const QString &name) const;
    Result<std::optional<Product>> productById(qint64 id) const;
    Result<bool> productExists(const QString &name) const;
    // Adds a product and gives its ID; NameTaken when a product of that name
    // exists, NotANumber or TooLong for a field that cannot be stored as typed.
    // The stock typed becomes the product's stock directly.
    Result<qint64> addProduct(const ProductFields &fields);
    // Saves the product `shown` was read from, picture included, and carries
    // its name, number, price and category into its purchase and sales rows,
    // which are priced again at the new price P to the cent (money::amounts:
    // 产品定价 P, 净额 P.net(), their amounts P × their quantity and its net).
    // NameTaken when fields.name belongs to another product; Changed when the
    // stored product is no longer `shown` (the failure's storedAs<Product>()
    // has it); NotFound when the product is gone.
    Done saveProduct(const Product &shown, const ProductFields &fields);
    Done deleteProduct(const QString &name);
    // Deletes products by ID in one transaction: all of them, or none.
    Done deleteProducts(const QList<qint64> &ids);

    // Finding products ----------------------------------------------------
    // The names of the products the quick product search finds for the
    // text (see ProductListing::search), newest first.
    Result<QStringList> quickMatches(const QString &text) const;
    Result<qint64> productCount() const;
    // The names of the products of a category, whatever their brand.
    Result<QStringList> productNamesInCategory(const QString &category) const;
    // Every row of what a product list lists, in its order.
    Result<QList<ProductListEntry>> productEntries(const ProductListing &listing) const;

private:
    Result<QStringList> firstColumn(const QString &sql, const QVariantList &params) const;
    Result<bool> nameTaken(const QString &table, const QString &column, const QString &name,
                           const QString &except) const;
    Database &db_;
};

// The fields of a product and of a category with the words of their
// editors, for a refusal that says what is stored.
FieldTexts productTexts(const Product &product);
FieldTexts categoryTexts(const Category &category);

// The quick code as stored: at most 50 characters.
QString storedQuickCode(const QString &code);

} // namespace moquan
