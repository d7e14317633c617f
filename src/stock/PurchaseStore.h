#pragma once
// Purchases as the purchase windows make, change and delete them, each with
// its stock change in one transaction.
#include "listtools/ListExport.h"
#include "listtools/ListFilter.h"
#include "stock/BookedProductStore.h"
#include "store/Database.h"
#include "store/EditCheck.h"
#include "store/Money.h"
#include "store/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace moquan {

// ---- Purchases ---------------------------------------------------------------

// The boxes of the purchase entry as typed.
struct PurchaseInput {
    QString product;   // 产品名称: the product as named in the catalogue
    QString date;      // 进货日期
    QString quantity;  // 本次进货, a whole number
    QString remark;    // 备注
    QString number;    // 进货单号
    // The price the purchase is made at, as the window showed it; unset, the
    // product's price when the purchase is stored.
    std::optional<money::Amount> price;
};

// A purchase to book (PurchaseStore::book).
struct PurchaseBooking {
    QString date;       // 进货日期, a DateText
    money::Amount price;  // 产品定价 the row is priced at
    qint64 quantity = 0;  // 本次进货
    // 备注 and 进货单号; unset, the row has none (NULL), as the rows the
    // stock windows book.
    std::optional<QString> remark;
    std::optional<QString> orderNumber;
};

// A 进货 row.
struct PurchaseRow {
    qint64 id = 0;
    QString product;    // 产品名称
    QString number;     // 产品编号
    QString date;       // 进货日期
    money::Amount price;     // 产品定价
    money::Amount net;       // 净额
    qint64 quantity = 0;     // 本次进货
    money::Amount total;     // 进货合计
    money::Amount totalNet;  // 进货净额
    QString remark;     // 备注
    QString orderNumber;  // 进货单号
    QString category;   // 类别

    bool operator==(const PurchaseRow &) const = default;
};
} // namespace moquan
// Moved as plain bytes when a list of 200 000 of them grows.
Q_DECLARE_TYPEINFO(moquan::PurchaseRow, Q_RELOCATABLE_TYPE);
namespace moquan {

// The purchases of a list's view for the export: every column of 进货 in
// stored order, newest first, read by the purchase store.
ExportQuery purchaseExport(const ListFilter &view, Database &db = database());

// The default 进货单号 of a purchase made at `when`: year, month, day, hour,
// minute and second without leading zeros (2010-03-05 08:07:09 gives
// 201035879).
QString defaultPurchaseNumber(const QDateTime &when);

// The quantity typed into a purchase: a whole number that fits the column
// (blanks around it and a sign allowed); nullopt otherwise, and for an empty box.
std::optional<qint64> purchaseQuantity(const QString &text);

class PurchaseStore {
public:
    explicit PurchaseStore(Database &db = database()) : db_(db) {}

    // ---- Purchases -------------------------------------------------------
    // A purchase moves the stock of the product it names: adding Q pieces
    // raises it by Q, changing the quantity from O to Q moves it by Q − O,
    // deleting N pieces lowers it by N.  Each action is one transaction and
    // moves the stored stock, never a figure read earlier, so another window's
    // change in between is kept.  The stock may go below zero.

    // A refusal has its code (Refusal: NoSuchProduct, NotADate, NotANumber,
    // TooLong, TooLarge, NotFound, Changed) and the words for the user; a
    // database failure keeps its kind.  Nothing is changed then.

    // Adds a purchase of the product named in `input` at the input's price,
    // or at the product's current price when it has none, priced by the
    // money module's row rule (money::amounts).
    Done addPurchase(const PurchaseInput &input);
    // Books a purchase of `product` (read by bookedProduct in the caller's
    // transaction) inside that transaction: the one statement that writes a
    // purchase.  The row copies the product's name, number, category and
    // brand and is priced from the booking's price and quantity
    // (money::amounts); the product's stock goes up by the quantity, by its
    // ID, so that the purchase and its stock stay on the product read.
    Done book(const BookedProduct &product, const PurchaseBooking &purchase);
    // Changes the quantity, date and remark of the purchase `shown` was read
    // from and prices it again at the input's price, or at its product's
    // current price when it has none; the product stays the one it names.
    // Refused as Changed when the stored purchase is no longer `shown`; the
    // failure then holds the purchase as stored (storedAs<PurchaseRow>()).
    Done modifyPurchase(const PurchaseRow &shown, const PurchaseInput &input);
    // Deletes a purchase and lowers its product's stock by its quantity.  A
    // product renamed since keeps its stock; the purchase goes all the same.
    Done deletePurchase(qint64 id);
    // Deletes every purchase of the list, or none.  Purchases already gone
    // are passed over.
    Done deletePurchases(const QList<qint64> &ids);

    // A purchase as stored; nullopt when there is none of that ID.
    Result<std::optional<PurchaseRow>> purchase(qint64 id) const;
    // The purchases a list view shows, newest date first.
    Result<QList<PurchaseRow>> purchases(const ListFilter &view) const;
    // The same rows handed one by one to `row`, so that a list of 200 000
    // purchases is filled without a copy of them all; on a failure the rows
    // handed over so far are to be dropped.  With `count`, the number of rows
    // is counted first and handed over before the first row, so that the
    // list can be made its full size at once.
    Done forEachPurchase(const ListFilter &view, const std::function<void(PurchaseRow &&)> &row,
                         const std::function<void(qsizetype)> &count = {}) const;
    // The purchases of a view with every column of 进货 in stored order,
    // typed as stored, handed one by one to `take` (false stops), and their
    // number.
    Done forEachStoredPurchase(const ListFilter &view, const TakeTableRow &take) const;
    Result<qint64> storedPurchaseCount(const ListFilter &view) const;

private:
    Done deleteRows(const QList<qint64> &ids, bool missingIsOk);

    Database &db_;
};

// The fields of a purchase with the words of its list, for a refusal that
// says what is stored.
FieldTexts purchaseTexts(const PurchaseRow &row);

} // namespace moquan
