#include "app/WindowLinks.h"

#include "catalog/CatalogLinks.h"
#include "chrome/WindowRegistry.h"
#include "customers/CustomerEditWindow.h"
#include "dashboard/DashboardLinks.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/SaleEntryWindow.h"
#include "stock/StockStore.h"

namespace moquan {

void fillWindowLinks()
{
    PurchaseLink &purchase = purchaseLink();
    purchase.isEntryOpen = [] { return isWindowOpen<PurchaseEntryWindow>(); };
    purchase.enterPurchase = [](QWidget *parent, const QString &productName) {
        openModal<PurchaseEntryWindow>(parent,
                                       PurchaseEntryWindow::Opening::forProduct(productName));
    };

    stockCorrectionLink().save = [](const QList<ProductCorrection> &corrections,
                                    const QString &today) {
        return StockStore().saveProductCorrections(corrections, today);
    };

    DashboardLinks &dashboard = dashboardLinks();
    dashboard.enterPurchaseOn = [](QWidget *parent, const QString &dateText) {
        openModal<PurchaseEntryWindow>(parent, PurchaseEntryWindow::Opening::quick({}, dateText));
    };
    dashboard.enterSaleOn = [](QWidget *parent, const QString &dateText) {
        openModal<SaleEntryWindow>(parent, SaleEntryWindow::Mode::New, qint64{0}, dateText);
    };
    dashboard.openCustomer = [](QWidget *parent, const QString &customerName) {
        openModal<CustomerEditWindow>(parent, CustomerEditWindow::Mode::Edit, customerName);
    };
    dashboard.addCustomer = [](QWidget *parent, const QString &customerName) {
        openModal<CustomerEditWindow>(parent, CustomerEditWindow::Mode::Add, customerName);
    };
}

} // namespace moquan
