#pragma once
// Sales as the sale windows make, change, list and delete them, each with
// its stock change in one transaction.
#include "listtools/ListCell.h"
#include "listtools/ListExport.h"
#include "listtools/ListFilter.h"
#include "stock/BookedProductStore.h"
#include "store/Database.h"
#include "store/EditCheck.h"
#include "store/Money.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace moquan {

// A sale as the sale entry window hands it to the store.  The product's
// number and category are taken from the catalogue, not from the window.
struct SaleFields {
    QString customer;     // 购买顾客, may be empty
    QString product;      // 购买产品, a product of the catalogue
    QString date;         // 购买日期, a DateText
    QString useUntil;     // 预期用至, a DateText
    // 产品定价 of the sale (see shownListPrice for the product's); the sale
    // is stored priced from it by money::amounts (产品定价 to the cent, 净额,
    // 总金额, 总净额).
    money::Amount price;
    qint64 quantity = 0;  // 数量
    QString comment;      // 客户意见
    QString saleNumber;   // 销售单号
    // The product's list price as the window showed it beside the sale.  The
    // store decides what the sale does to the list price: a sale at the
    // price shown leaves it as it is; a price typed over it becomes the
    // product's, fraction and all.  Unset, the sale's price becomes the
    // product's.
    std::optional<money::Amount> shownListPrice;
};

// A sale row as stored.
struct Sale {
    qint64 id = 0;
    QString customer;
    QString product;
    QString productNumber;
    QString date;
    QString useUntil;
    money::Amount price;
    qint64 quantity = 0;
    QString comment;
    QString saleNumber;
    QString category;

    bool operator==(const Sale &) const = default;
};

// One row of the sales list: what its twelve columns are made from.
struct SaleListEntry {
    qint64 id = 0;
    QString customer;
    QString product;
    QString productNumber;
    QString date;
    money::Amount price;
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

// The twelve cells of a sale's row.  The money columns come from the price
// by the row rule (money::amounts), not from the amounts stored with the
// sale: ￥P, ￥P.net(), the quantity, ￥P×Q, ￥(P×Q).net().
// The amounts are kept as numbers and written out only when a cell is shown.
QList<ListCell> saleListRow(const SaleListEntry &entry);
QStringList saleListCells(const SaleListEntry &entry);
// The same cells with the entry's texts moved into them, for a list being
// filled row by row.
std::array<ListCell, SaleListColumnCount> takeSaleListRow(SaleListEntry &&entry);

// The sums under the list, exact however many rows are added.
struct SalesTotals {
    double quantity = 0;
    money::Amount amount;
    money::Amount net;
};
SalesTotals salesTotals(const QList<SaleListEntry> &entries);
void addToSalesTotals(SalesTotals &totals, const SaleListEntry &entry);
QString salesQuantityText(const SalesTotals &t); // "总销售数量:12"
QString salesAmountText(const SalesTotals &t);   // "总销售金额:￥123.00元"
QString salesNetText(const SalesTotals &t);      // "总净额:￥104.55元"

// The sales of a list's view for the export: every column of 销售 in stored
// order, newest first, read by the sale store.
ExportQuery salesExport(const ListFilter &view, Database &db = database());

class SaleStore {
public:
    explicit SaleStore(Database &db = database()) : db_(db) {}

    // The stock rule for sales: a sale of Q lowers its product's stock by Q,
    // a change from O to Q by Q − O, a deletion of N raises it by N, always
    // relative to the stock stored at that moment.  Adding and changing a sale
    // also change the product's list price as the sale says (by default its
    // price becomes the product's).  Each call is one transaction (a
    // savepoint inside a caller's).  A refusal has its code (NoSuchProduct,
    // NoSuchCustomer, NotFound, Changed) and the words for the user; a
    // database failure keeps its kind; nothing is changed then.

    // Adds a sale; the new sale's ID.
    Result<qint64> addSale(const SaleFields &sale);
    // Books a sale of `product` (read by bookedProduct in the caller's
    // transaction) inside that transaction: the one statement that writes a
    // sale.  The row copies the product's name, number and category and is
    // priced from the sale's price and quantity (money::amounts); the
    // product's stock goes down by the quantity and its list price changes
    // as the sale says, both by the product's ID, so that the sale, its stock
    // and its price stay on the product read.  `sale.product` is not used;
    // the caller has checked that the buyer is registered.  The new sale's ID.
    Result<qint64> book(const BookedProduct &product, const SaleFields &sale);
    // Saves `sale` over the sale `shown` was read from; refused as Changed
    // when the stored sale is no longer `shown` (another desk or window saved
    // it), the failure then holding the sale as stored (storedAs<Sale>()).
    Done modifySale(const Sale &shown, const SaleFields &sale);
    Done deleteSale(qint64 id);
    // Deletes the sales, each with its stock restored, all or none.
    Done deleteSales(const QList<qint64> &ids);

    // A sale as stored; nullopt when there is none of that ID.
    Result<std::optional<Sale>> sale(qint64 id) const;
    // The rows of a view of the sales list, newest first.
    Result<QList<SaleListEntry>> saleEntries(const ListFilter &view) const;
    // The same rows handed one by one to `row`, so that a list of 200 000
    // sales is filled without a copy of them all; on a failure the rows
    // handed over so far are to be dropped.  With `count`, the number of
    // rows is counted first and handed over before the first row, so that
    // the list can be made its full size at once (growing it would copy it,
    // and for a while hold it twice).
    Done forEachSaleEntry(const ListFilter &view, const std::function<void(SaleListEntry &&)> &row,
                          const std::function<void(qsizetype)> &count = {}) const;
    // The sales of a view with every column of 销售 in stored order, typed
    // as stored, handed one by one to `take` (false stops), and their number.
    Done forEachStoredSale(const ListFilter &view, const TakeTableRow &take) const;
    Result<qint64> storedSaleCount(const ListFilter &view) const;

private:
    // Moves a product's stock by `delta` (relative to what is stored).
    bool moveStock(const std::optional<BookedProduct> &product, qint64 delta);
    Done checkSaleFields(const SaleFields &sale);
    bool setListPrice(const SaleFields &sale, qint64 productId);

    Database &db_;
};

// The fields of a sale with the words of its list, for a refusal that says
// what is stored.
FieldTexts saleTexts(const Sale &sale);

} // namespace moquan
