#pragma once
// Stock as the stock windows change it.  Stock (产品.库存数) moves only with
// the purchase and sale rows that explain it, always relative to the stored
// value and in the same transaction as those rows.
#include "store/Database.h"

#include <QList>
#include <QString>

namespace moquan {

// An integer typed into the list (optional blanks and sign, then digits
// only); false for anything else.  An empty text counts as 0.
bool parseCorrectionNumber(const QString &text, qint64 *value);

// A product row of the list as corrected in place.
struct ProductCorrection {
    qint64 id = 0;
    qint64 days = 0;   // 使用天数
    qint64 stock = 0;  // 库存
};

struct CorrectionResult {
    bool ok = false;
    int daysChanged = 0;      // products whose days of use were written
    int purchasesBooked = 0;  // purchase rows inserted for stock changes
    QString error;
    QString failedProduct;    // the product whose change the database refused
};

class StockStore {
public:
    explicit StockStore(Database &db = database()) : db_(db) {}

    // Writes the corrections in one transaction.  For each product that still
    // exists: a different days of use is written; a different stock count N
    // (old count O, whole price W) books a purchase dated `today` of N − O
    // pieces (净额 W×0.85, 进货合计 W×(N−O), 进货净额 W×(N−O)×0.85, with the
    // product's name, number, price, category and brand) and moves the stock by
    // N − O.  Either every change is written or none is.
    CorrectionResult saveProductCorrections(const QList<ProductCorrection> &corrections,
                                            const QString &today);

private:
    Database &db_;
};

} // namespace moquan
