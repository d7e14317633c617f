#include "stock/StockStore.h"

#include "store/Money.h"

#include "catalog/ProductSearch.h"

namespace moquan {

bool parseCorrectionNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    if (i >= t.size())
        return false;
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Stock and days are 32-bit in the book.
    if (!ok || v > 2147483647LL || v < -2147483648LL)
        return false;
    *value = v;
    return true;
}

CorrectionResult StockStore::saveProductCorrections(const QList<ProductCorrection> &corrections,
                                                    const QString &today)
{
    CorrectionResult result;
    Database &db = db_;
    Transaction tx(db);
    if (!tx.isActive()) {
        result.error = db.lastError();
        return result;
    }
    for (const ProductCorrection &c : corrections) {
        Recordset rs = db.Query(QStringLiteral("select * from 产品 where id=?"), {c.id});
        if (rs.IsEOF())
            continue; // deleted since it was listed: nothing to correct
        const qint64 oldDays = rs.integer(QStringLiteral("使用天数"));
        const qint64 oldStock = rs.integer(QStringLiteral("库存数"));
        const QString name = rs.text(QStringLiteral("产品名称"));
        const QString number = rs.text(QStringLiteral("产品编号"));
        const double price = rs.number(QStringLiteral("产品定价"));
        const QString category = rs.text(QStringLiteral("类别"));
        const QString brand = rs.text(QStringLiteral("大类别"));
        rs.CloseRecordset();

        if (c.days != oldDays) {
            if (!db.ExecuteSql(QStringLiteral("update 产品 set 使用天数=? where id=?"),
                               {c.days, c.id})) {
                result.error = db.lastError();
                result.failedProduct = name;
                return result;
            }
            ++result.daysChanged;
        }
        if (c.stock != oldStock) {
            const qint64 delta = c.stock - oldStock;
            const double w = wholePrice(price);
            const QString sql = QStringLiteral(
                "INSERT INTO 进货 (产品名称,产品编号,进货日期,产品定价,净额,本次进货,进货合计,"
                "进货净额,类别,大类别) VALUES (?,?,?,?,?,?,?,?,?,?)");
            const QVariantList params = {name,
                                         number,
                                         today,
                                         currencyValue(price),
                                         currencyValue(w * money::kNetFactor),
                                         delta,
                                         currencyValue(w * double(delta)),
                                         currencyValue(w * double(delta) * money::kNetFactor),
                                         category,
                                         brand};
            if (!db.ExecuteSql(sql, params)) {
                result.error = db.lastError();
                result.failedProduct = name;
                return result;
            }
            if (!db.ExecuteSql(QStringLiteral("update 产品 set 库存数=库存数+? where id=?"),
                               {delta, c.id})) {
                result.error = db.lastError();
                result.failedProduct = name;
                return result;
            }
            ++result.purchasesBooked;
        }
    }
    if (!tx.commit()) {
        result.error = db.lastError();
        result.daysChanged = result.purchasesBooked = 0;
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace moquan
