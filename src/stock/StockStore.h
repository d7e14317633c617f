#pragma once
// Stock as the stock windows change it.  Stock (产品.库存数) moves only with
// the purchase and sale rows that explain it, always relative to the stored
// value and in the same transaction as those rows.
#include "listtools/ListCell.h"
#include "stock/ListView.h"
#include "stock/StockSheet.h"
#include "store/Database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace moquan {

// The corrections of the product list (ProductCorrection, CorrectionResult)
// and parseCorrectionNumber are the catalogue's (catalog/ProductSearch.h).

// ---- Sales -----------------------------------------------------------------

// A sale as the sale entry window hands it to the store.  The product's
// number and category are taken from the catalogue, not from the window.
struct SaleFields {
    QString customer;    // 购买顾客, may be empty
    QString product;     // 购买产品, a product of the catalogue
    QString date;        // 购买日期, a DateText
    QString useUntil;    // 预期用至, a DateText
    double price = 0;    // 产品定价 of the sale (see listPriceChange for the product's)
    double amount = 0;   // 总金额
    qint64 quantity = 0; // 数量
    double netAmount = 0; // 总净额
    QString comment;     // 客户意见
    QString saleNumber;  // 销售单号
    // What the sale does to its product's list price: by default the sale's
    // price becomes it; Keep leaves it as it is; Given makes it `listPrice`
    // (a price typed over the one shown, fraction and all).
    enum class ListPrice { FromSale, Keep, Given };
    ListPrice listPriceChange = ListPrice::FromSale;
    double listPrice = 0;
};

// A sale row as stored.
struct Sale {
    qint64 id = 0;
    QString customer;
    QString product;
    QString productNumber;
    QString date;
    QString useUntil;
    double price = 0;
    qint64 quantity = 0;
    QString comment;
    QString saleNumber;
    QString category;
};

enum class SaleResult {
    Ok,
    NoSuchProduct,  // the product is not in the catalogue
    NoSuchCustomer, // a customer name that is not in the register
    NoSuchSale,     // the sale was deleted meanwhile
    Failed,         // the database refused a statement; nothing was changed
};

// One row of the sales list: what its twelve columns are made from.
struct SaleListEntry {
    qint64 id = 0;
    QString customer;
    QString product;
    QString productNumber;
    QString date;
    double price = 0;
    qint64 quantity = 0;
    QString comment;
    QString saleNumber;
    QString category;
};
} // namespace moquan
// Moved as plain bytes when a list of 200 000 of them grows.
Q_DECLARE_TYPEINFO(moquan::SaleListEntry, Q_RELOCATABLE_TYPE);
namespace moquan {

// The sales list's columns, by index.
enum SaleListColumn {
    SaleColCustomer = 0,
    SaleColProduct = 1,
    SaleColNumber = 2,
    SaleColDate = 3,
    SaleColPrice = 4,
    SaleColNet = 5,
    SaleColQuantity = 6,
    SaleColAmount = 7,
    SaleColNetAmount = 8,
    SaleColComment = 9,
    SaleColSaleNumber = 10,
    SaleColCategory = 11,
    SaleListColumnCount = 12
};

// The twelve cells of a sale's row.  The money columns come from the whole
// part of the price, not from the amounts stored with the sale: ￥P, ￥P×kNetFactor,
// the quantity, ￥P×Q, ￥P×Q×kNetFactor.
// The amounts are kept as numbers and written out only when a cell is shown.
QList<ListCell> saleListRow(const SaleListEntry &entry);
QStringList saleListCells(const SaleListEntry &entry);
// The same cells with the entry's texts moved into them, for a list being
// filled row by row.
std::array<ListCell, SaleListColumnCount> takeSaleListRow(SaleListEntry &&entry);

// The sums under the list, in double precision so that 200 000 rows do not
// lose their cents.
struct SalesTotals {
    double quantity = 0;
    double amount = 0;
    double net = 0;
};
SalesTotals salesTotals(const QList<SaleListEntry> &entries);
void addToSalesTotals(SalesTotals &totals, const SaleListEntry &entry);
QString salesQuantityText(const SalesTotals &t); // "总进货数量:12"
QString salesAmountText(const SalesTotals &t);   // "总进货金额:￥123.00元"
QString salesNetText(const SalesTotals &t);      // "总净额:￥104.55元"

// The first and last DateText of a month.
QString monthStart(int year, int month);
QString monthEnd(int year, int month);

// ---- The stock window's rows -------------------------------------------------

// A row of the stock window to record: a sale or a purchase of `quantity`
// pieces of the product listed with `productId`.
struct StockRecordRow {
    qint64 productId = 0;
    QString product;     // the name as listed, to name a product that is gone
    qint64 quantity = 0;
    QString date;        // the date cell: a date in one of the accepted forms
    double price = 0;    // P: the row's price (a sale's price, which becomes the product's)
    double amount = 0;   // the row's amount (总金额 / 进货合计)
    double netAmount = 0; // its net (总净额 / 进货净额)
    QString buyer;       // 购买顾客 of a sale; may be empty
    // Whether the price was typed over the one listed: only then does a sale
    // make it the product's price.
    bool priceTyped = false;
};

struct StockRecordResult {
    bool ok = false;
    int recorded = 0;     // rows recorded
    QStringList missing;  // products no longer in the catalogue, passed over
    QString problem;      // why nothing was recorded, in Chinese
};

class StockStore {
public:
    explicit StockStore(Database &db = database()) : db_(db) {}

    // Writes the corrections in one transaction.  For each product that still
    // exists: days of use that differ from those listed are written; a stock
    // count N that differs from the listed count O books a purchase dated
    // `today` of N − O pieces at the whole price W the list shows (产品定价 W,
    // 净额 W×kNetFactor, 进货合计 W×(N−O), 进货净额 W×(N−O)×kNetFactor, with the product's
    // name, number, category and brand) and moves the stock by N − O.  A stock
    // correction of a product whose stored stock is no longer O is refused
    // (named in `stale`), and then nothing at all is written.  Either every
    // change is written or none is.
    CorrectionResult saveProductCorrections(const QList<ProductCorrection> &corrections,
                                            const QString &today);

    // ---- The stock window ----
    // The products of a query over the stock window's columns
    // (stockProductsQuery), handed to `take` one by one as they are read, so
    // that the window makes its rows straight from them; false when they
    // could not be read (some may have been handed over before the failure).
    bool readStockProducts(const ProductQuery &query,
                           const std::function<void(StockProduct &&)> &take);
    // A product as the stock window lists it, read again; nullopt when it is
    // gone or could not be read.
    std::optional<StockProduct> stockProduct(qint64 id);
    // Records the rows as sales (selling) or purchases (purchasing), each
    // moving its product's stock by the stock rule, all in one transaction.
    // Each row is stored priced at the whole part W of its own price P, the
    // one it showed: 产品定价 W, 净额 W×kNetFactor, the amount W×Q and its net; a
    // sale whose price was typed makes P the product's price.  Either every
    // row is recorded or none.  A row whose product was deleted
    // since it was listed is passed over and named in `missing`.  A sale
    // keeps its use-until date as a DateText (its date plus the product's
    // days of use), so that the reminder list finds it.
    StockRecordResult recordStockRows(StockMode mode, const QList<StockRecordRow> &rows);

    // ---- Sales ----
    // The stock rule for sales: a sale of Q lowers its product's stock by Q,
    // a change from O to Q by Q − O, a deletion of N raises it by N, always
    // relative to the stock stored at that moment.  Adding and changing a sale
    // also change the product's list price as the sale says (by default its
    // price becomes the product's).  Each call is one
    // transaction (a savepoint inside a caller's).

    // The names of the customer register, in the order the rows were written.
    QStringList customerNames() const;
    // Whether a customer of exactly this name (byte for byte) is registered;
    // the empty name counts as registered, for a sale without a customer.
    bool isCustomer(const QString &name) const;

    SaleResult addSale(const SaleFields &sale);
    SaleResult modifySale(qint64 id, const SaleFields &sale);
    SaleResult deleteSale(qint64 id);
    // Deletes the sales, each with its stock restored, all or none.
    SaleResult deleteSales(const QList<qint64> &ids);

    std::optional<Sale> sale(qint64 id) const;
    // The rows of a view of the sales list, newest first; empty (and
    // listFailed()) when the list could not be read.
    QList<SaleListEntry> saleEntries(const ListView &view);
    // The same rows handed one by one to `row`, so that a list of 200 000
    // sales is filled without a copy of them all; false (and listFailed())
    // when the list could not be read, after which the rows handed over so
    // far are to be dropped.  With `count`, the number of rows is counted
    // first and handed over before the first row, so that the list can be
    // made its full size at once (growing it would copy it, and for a while
    // hold it twice).
    bool forEachSaleEntry(const ListView &view, const std::function<void(SaleListEntry &&)> &row,
                          const std::function<void(qsizetype)> &count = {});
    bool listFailed() const { return listFailed_; }
    // Why the last sale action or list failed, in Chinese; empty after a success.
    QString problem() const { return problem_; }
    qint64 lastSaleId() const { return lastSaleId_; }

private:
    SaleResult failed();
    // Moves a product's stock by `delta` (relative to what is stored).
    bool moveStock(const QString &product, qint64 delta);
    bool checkSaleFields(const SaleFields &sale, SaleResult *refusal);
    bool setListPrice(const SaleFields &sale);

    Database &db_;
    QString problem_;
    bool listFailed_ = false;
    qint64 lastSaleId_ = 0;
};

} // namespace moquan
