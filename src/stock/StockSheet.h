#pragma once
// The stock window's sheet without widgets: which products it lists, the
// figures of each row as the user types quantities and prices into it, the
// totals under it, and the low-stock rule.  The window shows these rows; the
// stock store records them.
#include "catalog/ProductSearch.h"
#include "listtools/ListCell.h"
#include "store/Money.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace moquan {

// What the rows of the stock window record: sales of products in stock, or
// purchases of products that ran short.
enum class StockMode { Selling, Purchasing };

// A product as the stock window lists it.
struct StockProduct {
    qint64 id = 0;
    QString name;          // 产品名称
    QString number;        // 产品编号
    money::Amount price;   // 产品定价 as stored
    qint64 stock = 0;      // 库存数
    qint64 alertLevel = 0; // 警戒库存; 0 or less means none
    qint64 days = 0;       // 使用天数
    QString category;      // 类别
    QString brand;         // 大类别
};

// The products the window lists: its mode's own selection, or, once a brand
// (and perhaps one of its categories) was chosen, every product of it
// whatever its stock.  Browsing with no brand lists every product.
struct StockSelection {
    bool browsing = false;
    QString brand;
    QString category;
};
// (Read by StockStore::readStockProducts.)

// ---- Low stock -------------------------------------------------------------

// When a product is short, and how its row looks, is the catalogue's rule
// (isLowStock, kLowStockBackground, lowStockNote in catalog/ProductSearch.h).

// The purchase that brings a short product back up to its alert level; 0
// when none is needed.
qint64 lowStockTopUp(qint64 stock, qint64 alertLevel);

// ---- Rows ------------------------------------------------------------------

// The columns of the stock window, by index.
enum StockColumn {
    StockColName = 0,
    StockColNumber = 1,
    StockColPrice = 2,
    StockColAmount = 3,    // 总价钱
    StockColNet = 4,       // 净营业额
    StockColNetAmount = 5, // 总净额
    StockColDays = 6,
    StockColStock = 7,
    StockColQuantity = 8, // 进货 / 销售
    StockColDate = 9,
    StockColLast = 10, // 类别 / 购买人
    StockColumnCount = 11
};

// The headers of columns 8 and 10, which change with the mode.
QString stockQuantityHeader(StockMode mode);
QString stockLastHeader(StockMode mode);

// One row of the sheet as the user has filled it in so far.
struct StockLine {
    StockProduct product;
    money::Amount price; // P: 产品定价 to the cent, or the price typed over it
    bool priceTyped = false;
    std::optional<qint64> quantity; // the quantity typed, or a suggestion taken
    // The top-up a short product needs, offered in purchasing mode.  It is
    // only shown (greyed): a row records nothing until the user types a
    // quantity or takes the suggestion.
    std::optional<qint64> suggested;
    QString date;                   // the date cell as typed
    QString buyer;                  // the buyer picked (selling)
};

// A fresh row for a listed product: its price to the cent, today's date and, in
// purchasing mode, the top-up of a short product as its suggestion.
StockLine stockLine(StockProduct product, StockMode mode, const QString &today);
// Makes a row's suggestion its quantity, when it has one and nothing was
// typed; whether it did.
bool takeSuggestion(StockLine &line);
// The text of a suggestion as the quantity cell shows it, greyed.
QString suggestionText(qint64 quantity);

// A quantity typed into the list: a whole number that fits the book's
// quantity columns (blanks around it and a sign allowed); nullopt for
// anything else, which is refused rather than read in part.
std::optional<qint64> stockQuantity(const QString &text);

// The row's amount P × Q, priced like every purchase and sale row
// (money::amounts: P to the cent); without a quantity, P × stock in
// purchasing mode and nothing in selling mode.
std::optional<money::Amount> stockAmount(const StockLine &line, StockMode mode);
// The net of that amount.
std::optional<money::Amount> stockNetAmount(const StockLine &line, StockMode mode);
// The stock after the row's quantity is sold or purchased (the stock when no
// quantity is typed).
qint64 stockAfter(const StockLine &line, StockMode mode);

// The eleven cells of a row.
std::array<ListCell, StockColumnCount> stockCells(const StockLine &line, StockMode mode);

// "Today's text": year, month and day as plain numbers (2011-3-5), the date
// every row starts with.
QString stockTodayText();

// The sums under the list over the rows that 进货 or 销售 will record (those
// with a quantity): the quantities, their amounts (column 3) and their nets
// (column 5), exactly, so that they agree with the question asked before
// recording.
struct StockTotals {
    double quantity = 0;
    money::Amount amount;
    money::Amount net;
};
StockTotals stockTotals(const QList<StockLine> &lines);
QString stockQuantityText(const StockTotals &t); // "总数量:12"
QString stockAmountText(const StockTotals &t);   // "总金额:￥123.00元"
QString stockNetText(const StockTotals &t);      // "总净额:￥104.55元"

// The rows about to be recorded (those with a quantity): how many, and the
// sum of their amounts, for the question asked before they are recorded.
struct StockBatch {
    int rows = 0;
    money::Amount amount;
};
// "将记录 74 条进货，合计 ￥2400000，确定吗？"
QString stockBatchQuestion(const StockBatch &batch, StockMode mode);

} // namespace moquan

Q_DECLARE_TYPEINFO(moquan::StockProduct, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(moquan::StockLine, Q_RELOCATABLE_TYPE);
