#pragma once
// Finding and listing products, without widgets: the quick product search
// (by product number or by quick code), what a product list lists, the
// cells and totals of the product list, the low-stock rule, and the stock and
// days of use corrected in the list.  CatalogStore turns what is listed into
// its statement and reads the rows; the corrections are recorded by the stock
// subsystem (see CatalogLinks.h).
#include "listtools/ListCell.h"
#include "store/Database.h"
#include "store/Result.h"

#include <QList>
#include <array>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace moquan {

// ---- Quick product search --------------------------------------------------

// The number a text starts with: optional blanks, an optional sign, digits
// and one decimal point; 0 when the text does not start with a number.
double leadingNumber(const QString &text);

enum class QuickSearchColumn { ProductNumber, QuickCode };

// A text whose leading number has a whole part other than 0 searches the
// product numbers (12, 3abc, -4); any other text (letters, 0, 0.5, empty)
// searches the quick codes.
QuickSearchColumn quickSearchColumn(const QString &text);

// The LIKE pattern "%text%" for `LIKE ? ESCAPE '\'`: "%", "_" and "\" typed
// by the user are matched as themselves.
QString likeContainsPattern(const QString &text);

// ---- What a product list lists ----------------------------------------------

enum class StockFilter { None, InStock, BelowZero };

// What a product list asks the catalogue for: a node of the product tree, a
// stock filter or the quick search.  It holds no SQL: CatalogStore makes the
// statement, so a window can ask only for what a list may show.
struct ProductListing {
    enum class Kind {
        Newest,    // every product, newest first (no tree node chosen)
        Root,      // the tree's root node: every product, in the order added
        Brand,     // a brand node: the products of `brand`
        Category,  // a category node: the products of `category` under `brand`
        InStock,   // every product with stock above zero
        BelowZero, // every product with stock below zero
        Search,    // the quick product search for `text` (see quickSearchColumn)
    };
    Kind kind = Kind::Newest;
    QString brand;
    QString category;
    QString text;

    static ProductListing newest() { return {}; }
    static ProductListing root() { return {Kind::Root, {}, {}, {}}; }
    static ProductListing ofBrand(const QString &brand) { return {Kind::Brand, brand, {}, {}}; }
    static ProductListing ofCategory(const QString &brand, const QString &category)
    {
        return {Kind::Category, brand, category, {}};
    }
    // The products a stock filter keeps; None is every product, newest first.
    static ProductListing filtered(StockFilter filter);
    // The products the quick search finds for `text`: those whose number (or
    // quick code) contains it, ignoring letter case, newest first; an empty
    // text finds every product.
    static ProductListing search(const QString &text) { return {Kind::Search, {}, {}, text}; }
    // A product tree selection listed again: a category with its brand
    // (parent), a brand (no parent), or nothing (every product, newest first).
    static ProductListing ofTreeNode(const QString &node, const QString &parent);
};

// ---- Product list rows -----------------------------------------------------

// The list's columns, by index.
enum ProductListColumn {
    ColName = 0,
    ColNumber = 1,
    ColPrice = 2,
    ColValue = 3,
    ColNet = 4,
    ColNetValue = 5,
    ColDays = 6,
    ColStock = 7,
    ColCategory = 8,
    ProductListColumnCount = 9
};

struct ProductListEntry {
    qint64 id = 0;
    QString name;
    QString number;
    money::Amount price;
    qint64 stock = 0;
    qint64 days = 0;
    QString category;
    qint64 alertLevel = 0; // 警戒库存: the row stands out at or below it
};
} // namespace moquan
// Moved as plain bytes when the list of every product grows.
Q_DECLARE_TYPEINFO(moquan::ProductListEntry, Q_RELOCATABLE_TYPE);
namespace moquan {

// The nine cells of a product's row: name, number, and the amounts of the
// product's price and stock as money::amounts gives them (price P to the
// cent, P × stock, P's net, the net of P × stock), days of use, stock, category.
QStringList productListCells(const ProductListEntry &entry);
// The same cells for the list itself, the amounts kept as numbers until they
// are shown.
std::array<ListCell, ProductListColumnCount> productListRowCells(const ProductListEntry &entry);
// The same, taking over the entry's texts.
std::array<ListCell, ProductListColumnCount> productListRowCells(ProductListEntry &&entry);
// The cells 3 (value) and 5 (net value) of a row of the product priced at
// `price` whose stock became `stock`.
ListCell stockValueCell(money::Amount price, qint64 stock);
ListCell stockNetValueCell(money::Amount price, qint64 stock);

// The totals under the list: sums of the stock (cell 7), the value (cell 3)
// and the net value (cell 5) of the rows as shown; the amounts exactly.
struct ProductTotals {
    double stock = 0;
    money::Amount value;
    money::Amount net;
};
// The totals over rowCount rows whose cells number(row, column) reads as
// numbers (the stock) and amount(row, column) as amounts.
template <class CellNumber, class CellAmount>
ProductTotals productTotals(qsizetype rowCount, CellNumber number, CellAmount amount)
{
    ProductTotals t;
    for (qsizetype row = 0; row < rowCount; ++row) {
        t.stock += number(row, ColStock);
        t.value += amount(row, ColValue);
        t.net += amount(row, ColNetValue);
    }
    return t;
}
// The texts of the labels 现有产品, 现有产品总余额 and 现有产品净额.
QString stockTotalText(const ProductTotals &t);   // "总进货数量:12"
QString valueTotalText(const ProductTotals &t);   // "总进货金额:￥123.00元"
QString netTotalText(const ProductTotals &t);     // "总净额:￥104.55元"

// ---- Low stock -------------------------------------------------------------

// A product is short when its stock is at or below its alert level, where
// one is set (a positive 警戒库存).
bool isLowStock(qint64 stock, qint64 alertLevel);
// The background of a short product's row in the lists (0xRRGGBB): a light
// amber that stays readable under the selection and beside the alternating
// row colour.
inline constexpr unsigned kLowStockBackground = 0xFFE0A8;
// Why a row stands out, for its tooltip.  One text for every such row: the
// stock and the alert level are in the row, and a list of thousands of short
// products fills without a text made for each.
QString lowStockNote();

// ---- Corrections in the list -----------------------------------------------

// An integer typed into the list (optional blanks and sign, then digits
// only); false for anything else.  An empty text counts as 0.
bool parseCorrectionNumber(const QString &text, qint64 *value);

// A product row of the list as corrected in place, with the figures the
// list showed before: a figure is written only when it differs from what was
// shown, so a list filled before the product changed elsewhere writes back
// none of its old figures.
struct ProductCorrection {
    qint64 id = 0;
    qint64 days = 0;        // 使用天数
    qint64 stock = 0;       // 库存
    qint64 listedDays = 0;  // 使用天数 as listed
    qint64 listedStock = 0; // 库存 as listed
};

// A product whose stock or days of use were changed elsewhere since the
// list showed them, where the list changed them too.
struct StaleStock {
    qint64 id = 0;
    QString product;
    qint64 listedStock = 0;
    qint64 storedStock = 0;
    qint64 storedDays = 0;
    qint64 listedDays = 0;
};

// What a save of corrections wrote.  A save that wrote nothing fails: as
// Changed when a stored stock or days of use are no longer the ones listed
// (Failure::storedAs<QList<StaleStock>>() has them), or with the database's
// failure, its reason naming the product whose change was refused.
struct StockCorrections {
    int daysChanged = 0;     // products whose days of use were written
    int purchasesBooked = 0; // purchase rows inserted for stock changes
};

} // namespace moquan
