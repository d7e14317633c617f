#pragma once
// The stock windows build on the catalogue, yet the product editor's "+"
// beside 库存数 enters a purchase.  The catalogue cannot include the stock
// windows, so the program fills this link once at start (and tests fill it
// with their own); unfilled, the button does nothing.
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

} // namespace moquan
