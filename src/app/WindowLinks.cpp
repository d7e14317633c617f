#include "app/WindowLinks.h"

#include "catalog/CatalogLinks.h"
#include "chrome/WindowRegistry.h"
#include "stock/PurchaseEntryWindow.h"

namespace moquan {

void fillWindowLinks()
{
    PurchaseLink &purchase = purchaseLink();
    purchase.isEntryOpen = [] { return isWindowOpen<PurchaseEntryWindow>(); };
    purchase.enterPurchase = [](QWidget *parent, const QString &productName) {
        openModal<PurchaseEntryWindow>(parent,
                                       PurchaseEntryWindow::Opening::forProduct(productName));
    };
}

} // namespace moquan
