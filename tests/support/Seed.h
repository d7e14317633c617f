#pragma once
// Brands, categories, products and the rows that name them, written straight
// into the open database for a test's starting point.  Each helper fails the
// test when the store refuses; call them through CHECKED.
#include "catalog/CatalogStore.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace moquan::testing {

inline void addBrands(const QStringList &names)
{
    for (const QString &n : names)
        QCOMPARE(CatalogStore().addBrand(n), CatalogResult::Ok);
}

inline void addCategory(const QString &brand, const QString &name, const QString &ratio = {})
{
    QCOMPARE(CatalogStore().addCategory(brand, name, ratio), CatalogResult::Ok);
}

// A product of a category, with every number field 1 unless set.
inline ProductFields productFields(const QString &name, const QString &brand = {},
                                   const QString &category = {})
{
    ProductFields f;
    f.name = name;
    f.brand = brand;
    f.category = category;
    f.price = f.stock = f.alertLevel = f.daysOfUse = QStringLiteral("1");
    return f;
}

inline void addProduct(const ProductFields &f)
{
    QCOMPARE(CatalogStore().addProduct(f), CatalogResult::Ok);
}

// A product row written straight into 产品, bypassing the catalogue's checks,
// for tests that need exact stored values; returns its id (-1 on failure).
inline qint64 insertProduct(const QString &name, const QString &number, const QString &quick,
                            double price, qint64 stock, qint64 days = 30,
                            const QString &category = QStringLiteral("护肤"),
                            const QString &brand = QStringLiteral("安利"))
{
    const bool ok = database().ExecuteSql(
        QStringLiteral("insert into 产品 (产品名称,产品编号,产品定价,库存数,警戒库存,类别,大类别,"
                       "使用天数,产品介绍,快速取编号) values (?,?,?,?,0,?,?,?,'',?)"),
        {name, number, price, stock, category, brand, days, quick});
    return ok ? database().lastInsertId() : -1;
}

// A purchase row of a product (only the columns the catalogue carries names into).
inline void addPurchaseRow(const QString &product, qint64 quantity, const QString &category,
                           const QString &brand, const QVariant &price = {})
{
    QVERIFY2(database().ExecuteSql(QStringLiteral("insert into 进货 (产品名称, 产品定价, 本次进货, 类别, "
                                                  "大类别) values (?, ?, ?, ?, ?)"),
                                   {product, price, quantity, category, brand}),
             qPrintable(database().lastError()));
}

// A sale row of a product.
inline void addSaleRow(const QString &product, qint64 quantity, const QString &category,
                       const QVariant &price = {})
{
    QVERIFY2(database().ExecuteSql(QStringLiteral("insert into 销售 (购买产品, 产品定价, 数量, 类别) "
                                                  "values (?, ?, ?, ?)"),
                                   {product, price, quantity, category}),
             qPrintable(database().lastError()));
}

} // namespace moquan::testing
