/*
 * Holds the two catalogue links as function-local statics and wraps each use. A filled link is
 * called through. An unfilled one logs a warning naming the link and gives a harmless answer: not
 * open, not entered, or a refusal.
 */
#include "catalog/CatalogLinks.h"

#include <QDebug>

namespace moquan {

namespace {

void warnUnfilled(const char *link)
{
    qWarning("catalogue link %s is not filled: the action does nothing", link);
}

} // namespace

PurchaseLink &purchaseLink()
{
    // A single link for the whole run, built on first use, so filling and using it depend on no
    // static-initialisation order.
    static PurchaseLink link;
    return link;
}

StockCorrectionLink &stockCorrectionLink()
{
    static StockCorrectionLink link;
    return link;
}

bool isPurchaseEntryOpen()
{
    const PurchaseLink &link = purchaseLink();
    if (!link.isEntryOpen) {
        warnUnfilled("PurchaseLink::isEntryOpen");
        // An unfilled link counts as no entry open.
        return false;
    }
    return link.isEntryOpen();
}

bool enterPurchase(QWidget *parent, const QString &productName)
{
    const PurchaseLink &link = purchaseLink();
    if (!link.enterPurchase) {
        warnUnfilled("PurchaseLink::enterPurchase");
        return false;
    }
    link.enterPurchase(parent, productName);
    return true;
}

Result<StockCorrections> saveStockCorrections(const QList<ProductCorrection> &corrections,
                                      const QString &today)
{
    const StockCorrectionLink &link = stockCorrectionLink();
    if (!link.save) {
        warnUnfilled("StockCorrectionLink::save");
        // A refusal rather than an empty success, so the caller never reports unsaved corrections
        // as saved.
        return Failure::refused(QStringLiteral("库存修改无法保存：程序没有接上库存记录。"));
    }
    return link.save(corrections, today);
}

} // namespace moquan
