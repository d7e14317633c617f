#pragma once
// The dashboard opens windows of the stock and customer subsystems (the
// calendar box enters a purchase or a sale on a day, a due sale opens its
// customer), which are built above it.  The program fills this link once at
// start, tests fill it with their own; an unfilled entry does nothing.
#include <QString>
#include <functional>

class QWidget;

namespace moquan {

struct DashboardLinks {
    // Opens the purchase entry modally for a new purchase dated dateText
    // (a DateText); returns when it has closed.
    std::function<void(QWidget *parent, const QString &dateText)> enterPurchaseOn;
    // The same for a new sale.
    std::function<void(QWidget *parent, const QString &dateText)> enterSaleOn;
    // Opens the customer's editor modally, so the seller sees the phone number.
    std::function<void(QWidget *parent, const QString &customerName)> openCustomer;
    // Opens the customer editor modally for a new customer, the name filled in.
    std::function<void(QWidget *parent, const QString &customerName)> addCustomer;
};

DashboardLinks &dashboardLinks();

} // namespace moquan
