#pragma once
// The stock subsystem builds on the catalogue, yet two catalogue actions are
// stock's to carry out: the product editor's "+" beside 库存数 enters a
// purchase, and the product list's corrected stocks are booked as purchases.
// The catalogue cannot include the stock subsystem, so the program fills
// these links once at start (and tests fill them with their own).  A link
// left unfilled says so in the log when it is used.
#include "catalog/ProductSearch.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

namespace moquan {

struct PurchaseLink {
    // Whether the purchase entry window is open now.
    std::function<bool()> isEntryOpen;
    // Opens the purchase entry modally for adding a purchase of the product;
    // returns when it has closed.
    std::function<void(QWidget *parent, const QString &productName)> enterPurchase;
};

PurchaseLink &purchaseLink();

struct StockCorrectionLink {
    // Writes the days of use and stocks corrected in the product list, all of
    // them or none, a changed stock booked as a purchase dated `today`.
    std::function<Result<StockCorrections>(const QList<ProductCorrection> &corrections,
                                   const QString &today)>
        save;
};

StockCorrectionLink &stockCorrectionLink();

// The links as the catalogue uses them.  An unfilled link is logged (a
// warning naming it): no entry is open, no purchase is entered, and the
// corrections are refused with a reason, not taken as saved.
bool isPurchaseEntryOpen();
// False when the link is unfilled.
bool enterPurchase(QWidget *parent, const QString &productName);
Result<StockCorrections> saveStockCorrections(const QList<ProductCorrection> &corrections,
                                      const QString &today);

} // namespace moquan
