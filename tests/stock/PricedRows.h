#pragma once
// The price × quantity table that every writer of purchase and sale rows is
// driven through, with the figures a seller works out by hand: the row keeps
// the price it shows, to the cent, and its total is that price times the
// quantity (99.9 × 20 is 1998, not the 1980 of the price's whole yuan).
#include "store/Database.h"

#include <QString>
#include <QTest>
#include <optional>

namespace moquan::testing {

// The columns: the catalogue's price (or the price typed), the quantity, and
// the stored 产品定价, 净额, 合计 and its net.
inline void pricedRowsData()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<double>("rowPrice");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("netAmount");
    QTest::newRow("蛋白粉 99.9 x 20") << 99.9 << qint64(20) << 99.9 << 84.915 << 1998.0 << 1698.3;
    QTest::newRow("维生素C 12.5 x 50") << 12.5 << qint64(50) << 12.5 << 10.625 << 625.0 << 531.25;
    QTest::newRow("99.9 x 3") << 99.9 << qint64(3) << 99.9 << 84.915 << 299.7 << 254.745;
    QTest::newRow("12.9 x 4") << 12.9 << qint64(4) << 12.9 << 10.965 << 51.6 << 43.86;
    QTest::newRow("one cent") << 0.01 << qint64(1) << 0.01 << 0.0085 << 0.01 << 0.0085;
    QTest::newRow("whole price") << 120.0 << qint64(4) << 120.0 << 102.0 << 480.0 << 408.0;
    QTest::newRow("under a yuan") << 0.99 << qint64(5) << 0.99 << 0.8415 << 4.95 << 4.2075;
    QTest::newRow("more than cents") << 12.345 << qint64(2) << 12.35 << 10.4975 << 24.7 << 20.995;
    QTest::newRow("a million pieces") << 0.01 << qint64(1000000) << 0.01 << 0.0085 << 10000.0
                                      << 8500.0;
    QTest::newRow("hundreds of millions") << 2627.5 << qint64(100000) << 2627.5 << 2233.375
                                          << 262750000.0 << 223337500.0;
    QTest::newRow("near the largest") << 99.99 << qint64(9999999) << 99.99 << 84.9915
                                      << 999899900.01 << 849914915.0085;
}

// A stored row's money: 产品定价, 净额, the quantity, 合计 and its net.
struct PricedRow {
    double price = 0;
    double net = 0;
    qint64 quantity = 0;
    double amount = 0;
    double netAmount = 0;
};

// The last row of 进货 (sales false) or 销售 of the product.
inline std::optional<PricedRow> lastPricedRow(bool sales, const QString &product)
{
    Recordset rs = database().Query(
        sales ? QStringLiteral("select 产品定价,净额,数量,总金额,总净额 from 销售 "
                               "where 购买产品=? order by ID desc")
              : QStringLiteral("select 产品定价,净额,本次进货,进货合计,进货净额 from 进货 "
                               "where 产品名称=? order by id desc"),
        {product});
    if (!rs.isValid() || rs.IsEOF())
        return std::nullopt;
    return PricedRow{rs.numberAt(1), rs.numberAt(2), rs.integerAt(3), rs.numberAt(4),
                     rs.numberAt(5)};
}

// Checks the last row of the product against the running data row, exactly;
// a mismatch names the writer and the column.  Called through CHECKED.
inline void checkPricedRow(const QString &writer, bool sales, const QString &product)
{
    QFETCH(double, rowPrice);
    QFETCH(double, net);
    QFETCH(qint64, quantity);
    QFETCH(double, amount);
    QFETCH(double, netAmount);
    const std::optional<PricedRow> stored = lastPricedRow(sales, product);
    QVERIFY2(stored, qPrintable(writer + QStringLiteral(": no row stored")));
    const auto differs = [&writer](const char *column, double got, double want) {
        return (writer + QLatin1Char(' ') + QString::fromUtf8(column) + QLatin1Char(' ')
                + QString::number(got, 'g', 17) + QStringLiteral(" != ")
                + QString::number(want, 'g', 17))
            .toUtf8();
    };
    QVERIFY2(stored->price == rowPrice,
             differs("产品定价", stored->price, rowPrice).constData());
    QVERIFY2(stored->net == net, differs("净额", stored->net, net).constData());
    QVERIFY2(stored->quantity == quantity,
             differs("数量", double(stored->quantity), double(quantity)).constData());
    QVERIFY2(stored->amount == amount, differs("合计", stored->amount, amount).constData());
    QVERIFY2(stored->netAmount == netAmount,
             differs("合计净额", stored->netAmount, netAmount).constData());
}

} // namespace moquan::testing
