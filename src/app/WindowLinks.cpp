/*
 * Fills the catalogue's purchase and stock-correction links and the dashboard's links with lambdas
 * that open the stock and customer windows or call StockStore, so lower subsystems reach them
 * without including these headers. Each lambda only forwards its arguments. The catalogue links
 * log themselves as unfilled when used before this runs, so it must come before any such use.
 */
#include "app/WindowLinks.h"

#include "catalog/CatalogLinks.h"
#include "chrome/WindowRegistry.h"
#include "customers/CustomerEditWindow.h"
#include "dashboard/DashboardLinks.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseListWindow.h"
#include "stock/SaleEntryWindow.h"
#include "stock/StockStore.h"

namespace moquan {

void fillWindowLinks()
{
    PurchaseLink &purchase = purchaseLink();
    purchase.isEntryOpen = [] { return isWindowOpen<PurchaseEntryWindow>(); };
    purchase.enterPurchase = [](QWidget *parent, const QString &productName) {
        // Entered from a product opened over the purchase list, it sits
        // beside the list as the list's own entries do.
        PurchaseEntryWindow::Opening opening = PurchaseEntryWindow::Opening::forProduct(productName);
        // The purchase list window from openWindow is handed to the entry as `beside`; openModal
        // then returns only once the entry has closed, as PurchaseLink::enterPurchase promises.
        opening.beside = openWindow<PurchaseListWindow>();
        openModal<PurchaseEntryWindow>(parent, opening);
    };

    stockCorrectionLink().save = [](const QList<ProductCorrection> &corrections,
                                    const QString &today) {
        // A fresh StockStore for each save; the all-or-none writing the link promises is left to
        // saveProductCorrections.
        return StockStore().saveProductCorrections(corrections, today);
    };

    DashboardLinks &dashboard = dashboardLinks();
    dashboard.enterPurchaseOn = [](QWidget *parent, const QString &dateText) {
        // A quick purchase with an empty first argument and the dashboard's date text.
        openModal<PurchaseEntryWindow>(parent, PurchaseEntryWindow::Opening::quick({}, dateText));
    };
    dashboard.enterSaleOn = [](QWidget *parent, const QString &dateText) {
        // A new sale with 0 as the id argument; only the dashboard's date is passed on.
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
