#pragma once
// Stock as the stock windows change it: the corrections of the product list
// and the rows of the stock window.  Stock (产品.库存数) moves only with the
// purchase and sale rows that explain it, always relative to the stored
// value and in the same transaction as those rows (the sales' own rule is
// SaleStore's, the purchases' PurchaseStore's).
#include "listtools/ListCell.h"
#include "stock/StockSheet.h"
#include "store/Database.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace moquan {

// The corrections of the product list (ProductCorrection, StockCorrections)
// and parseCorrectionNumber are the catalogue's (catalog/ProductSearch.h).


// ---- The stock window's rows -------------------------------------------------

// A row of the stock window to record: a sale or a purchase of `quantity`
// pieces of the product listed with `productId`.
struct StockRecordRow {
    qint64 productId = 0;
    QString product;     // the name as listed, to name a product that is gone
    qint64 quantity = 0;
    QString date;        // the date cell: a date in one of the accepted forms
    // P: the row's price; the store prices the row from it (its amounts
    // are P × quantity by money::amounts), so no amount is handed over.
    money::Amount price;
    QString buyer;       // 购买顾客 of a sale; may be empty
    // Whether the price was typed over the one listed: only then does a sale
    // make it the product's price.
    bool priceTyped = false;
};

// What recordStockRows recorded.
struct StockRecorded {
    int recorded = 0;     // rows recorded
    QStringList missing;  // products no longer in the catalogue, passed over
};

class StockStore {
public:
    explicit StockStore(Database &db = database()) : db_(db) {}

    // Writes the corrections in one transaction.  For each product that still
    // exists: days of use that differ from those listed are written; a stock
    // count N that differs from the listed count O books a purchase dated
    // `today` of N − O pieces at the price P the list shows, to the cent
    // (money::amounts: 产品定价 P, 净额 P.net(), 进货合计 P×(N−O),
    // 进货净额 (P×(N−O)).net(), with the product's
    // name, number, category and brand) and moves the stock by N − O.  A stock
    // correction of a product whose stored stock (or days of use) is no
    // longer the one listed is refused as Changed (the failure's storedAs<QList<StaleStock>>() names them),
    // and then nothing at all is written.  Either every change is written or
    // none is; a database failure names the product whose change it refused.
    Result<StockCorrections> saveProductCorrections(const QList<ProductCorrection> &corrections,
                                                    const QString &today);

    // ---- The stock window ----
    // The products the window lists in `mode` with `selection` (see
    // StockSelection), handed to `take` one by one as they are read, so
    // that the window makes its rows straight from them; the failure when
    // they could not be read (the products handed over before it are then
    // to be dropped).
    Done readStockProducts(StockMode mode, const StockSelection &selection,
                           const std::function<void(StockProduct &&)> &take);
    // A product as the stock window lists it, read again; nullopt when it is
    // gone.
    Result<std::optional<StockProduct>> stockProduct(qint64 id);
    // Records the rows as sales (selling) or purchases (purchasing), each
    // moving its product's stock by the stock rule, all in one transaction.
    // Each row is stored priced at its own price P, the one it showed, to the
    // cent (money::amounts): 产品定价 P, 净额 P.net(), the amount P×Q and its net; a
    // sale whose price was typed makes P the product's price.  Either every
    // row is recorded or none.  A row whose product was deleted
    // since it was listed is passed over and named in `missing`.  A sale
    // keeps its use-until date as a DateText (its date plus the product's
    // days of use), so that the reminder list finds it.  A row refused or
    // failed leaves every row unrecorded; the reason names its product.
    Result<StockRecorded> recordStockRows(StockMode mode, const QList<StockRecordRow> &rows);

private:
    Database &db_;
};

} // namespace moquan
