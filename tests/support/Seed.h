#pragma once
// Brands, categories, products and the rows that name them, written straight
// into the open database for a test's starting point.  Each helper fails the
// test when the store refuses; call them through CHECKED.
#include "catalog/CatalogStore.h"
#include "store/Database.h"
#include "store/SqlDialect.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <source_location>

namespace moquan::testing {

inline void addBrands(const QStringList &names)
{
    for (const QString &n : names) {
        const Done added = CatalogStore().addBrand(n);
        QVERIFY2(added.ok(), qPrintable(n + QStringLiteral("：") + added.reason()));
    }
}

inline void addCategory(const QString &brand, const QString &name, const QString &ratio = {})
{
    const Done added = CatalogStore().addCategory(brand, name, ratio);
    QVERIFY2(added.ok(), qPrintable(added.reason()));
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
    const Result<qint64> added = CatalogStore().addProduct(f);
    QVERIFY2(added.ok(), qPrintable(added.reason()));
}

// A row of 产品 as a test seeds it.  Each field holds what most tests want
// unless set; the picture is NULL (no picture) unless given.
struct ProductRow {
    QString name;
    QString number = QStringLiteral("1");
    double price = 10;
    qint64 stock = 1;
    qint64 alertLevel = 0;
    QString category = QStringLiteral("护肤");
    QString brand = QStringLiteral("安利");
    qint64 daysOfUse = 30;
    QString introduction;
    QVariant picture;
    QString quickCode;
};

// Writes `row` straight into 产品 of `db`, bypassing the catalogue's checks,
// for tests that need exact stored values; returns its id.  A refused row
// fails the test with the database's message and gives -1.
inline qint64 insertProductRow(Database &db, const ProductRow &row,
                               std::source_location where = std::source_location::current())
{
    const bool ok = db.ExecuteSql(
        QStringLiteral("insert into 产品 (产品名称,产品编号,产品定价,库存数,警戒库存,类别,大类别,"
                       "使用天数,产品介绍,产品图片,快速取编号) values (?,?,?,?,?,?,?,?,?,?,?)")
            + QString::fromUtf8(db.dialect().returningId),
        {row.name, row.number, row.price, row.stock, row.alertLevel, row.category, row.brand,
         row.daysOfUse, row.introduction, row.picture, row.quickCode});
    if (!ok) {
        QTest::qFail(qPrintable(db.lastError()), where.file_name(), int(where.line()));
        return -1;
    }
    return db.lastInsertId();
}

// The same in the open database, with the fields most tests set.
inline qint64 insertProduct(const QString &name, const QString &number, const QString &quick,
                            double price, qint64 stock, qint64 days = 30,
                            const QString &category = QStringLiteral("护肤"),
                            const QString &brand = QStringLiteral("安利"),
                            std::source_location where = std::source_location::current())
{
    ProductRow row;
    row.name = name;
    row.number = number;
    row.quickCode = quick;
    row.price = price;
    row.stock = stock;
    row.daysOfUse = days;
    row.category = category;
    row.brand = brand;
    return insertProductRow(database(), row, where);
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
