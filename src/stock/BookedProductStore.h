#pragma once
// The product a sale or purchase is booked against, read inside the
// booking's transaction, its row held until the action ends so that the
// stock moved is the stock stored and no other desk renames or deletes the
// product in between.  Both booking functions (SaleStore::book,
// PurchaseStore::book) write from it, so that a row copies the same
// catalogue fields whichever window made it.
#include "store/Money.h"
#include "store/Result.h"

#include <QString>
#include <optional>

namespace moquan {

struct BookedProduct {
    qint64 id = 0;
    QString name;
    QString number;
    money::Amount price; // 产品定价, the list price
    qint64 stock = 0;
    qint64 days = 0;  // 使用天数
    QString category;
    QString brand;
};

// The product of `id`; nullopt when it is gone.
Result<std::optional<BookedProduct>> bookedProduct(Database &db, qint64 id);
// The product named `name` (names are unique in the catalogue); nullopt when
// there is none.
Result<std::optional<BookedProduct>> bookedProduct(Database &db, const QString &name);

} // namespace moquan
