// One price × quantity sent through every writer of purchase and sale rows
// that this test can drive (the purchase entry, the sale entry, the stock
// correction of the product list and the re-pricing of a changed purchase):
// each stores the same amounts, those of the money rule, and each row agrees
// with itself (amount = whole price × quantity, net = amount × 0.85).
#include "catalog/ProductInfoPopup.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleEntryWindow.h"
#include "stock/StockStore.h"
#include "store/Money.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/TestHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// A purchase as the purchase entry would show it (only its id when there is
// none), for a change saved against it.
PurchaseRow shownPurchase(qint64 id)
{
    const Result<std::optional<PurchaseRow>> read = PurchaseStore().purchase(id);
    if (read.ok() && *read)
        return **read;
    PurchaseRow r;
    r.id = id;
    return r;
}

// A stored row's money as the writers have it in common.
struct Stored {
    double price = 0;     // 产品定价
    double unitNet = 0;   // 净额
    qint64 quantity = 0;  // 本次进货 / 数量
    double amount = 0;    // 进货合计 / 总金额
    double netAmount = 0; // 进货净额 / 总净额
};

std::optional<Stored> storedRow(const QString &sql, const QString &product)
{
    Recordset rs = database().Query(sql, {product});
    if (!rs.isValid() || rs.IsEOF())
        return std::nullopt;
    return Stored{rs.numberAt(1), rs.numberAt(2), rs.integerAt(3), rs.numberAt(4),
                  rs.numberAt(5)};
}

std::optional<Stored> purchaseOf(const QString &product)
{
    return storedRow(QStringLiteral("select 产品定价,净额,本次进货,进货合计,进货净额 from 进货 "
                                    "where 产品名称=?"),
                     product);
}

std::optional<Stored> saleOf(const QString &product)
{
    return storedRow(QStringLiteral("select 产品定价,净额,数量,总金额,总净额 from 销售 "
                                    "where 购买产品=?"),
                     product);
}

qint64 addProduct(const QString &name, double price)
{
    ProductRow row;
    row.name = name;
    row.price = price;
    row.stock = 0;
    return insertProductRow(database(), row);
}

void type(QWidget *w, const char *name, const QString &text)
{
    auto *e = w->findChild<QLineEdit *>(QString::fromUtf8(name));
    QVERIFY2(e, name);
    e->setText(text);
}

} // namespace

class TestRowAmounts : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        EXEC("insert into 顾客 (姓名) values ('张三')");
    }
    void cleanup()
    {
        ProductInfoPopup::closePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.reset();
    }

    void everyWriterStoresTheSameAmounts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::newRow("fraction") << 99.9 << qint64(3);
        QTest::newRow("fraction .9") << 12.9 << qint64(2);
        QTest::newRow("whole price") << 120.0 << qint64(4);
        QTest::newRow("under a yuan") << 0.99 << qint64(5);
        QTest::newRow("one piece") << 2627.5 << qint64(1);
        QTest::newRow("tens of millions") << 1500000.0 << qint64(17);
    }
    void everyWriterStoresTheSameAmounts()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        const QString q = QString::number(quantity);
        const money::Amounts expected = money::amounts(price, quantity);

        // The purchase entry: the product's price, the quantity typed.
        addProduct(QStringLiteral("进货"), price);
        {
            PurchaseEntryWindow w(PurchaseEntryWindow::Opening::forProduct(QStringLiteral("进货")));
            CHECKED(type(&w, "本次进货数", q));
            click(&w, "确定");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        }
        // The sale entry: the price typed over another list price, then the
        // quantity.
        addProduct(QStringLiteral("销售"), 30);
        {
            SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
            w.pickProduct(QStringLiteral("销售"));
            CHECKED(type(&w, "产品定价", money::numberText(price)));
            CHECKED(type(&w, "购买数量", q));
            w.findChild<QComboBox *>(QStringLiteral("购买顾客"))->setEditText(QStringLiteral("张三"));
            click(&w, "保存");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        }
        // The product list's stock correction: stock 0 corrected to Q.
        {
            ProductCorrection c;
            c.id = addProduct(QStringLiteral("盘点"), price);
            c.days = c.listedDays = 30; // as listed: only the stock is corrected
            c.stock = quantity;
            const CorrectionResult r =
                StockStore().saveProductCorrections({c}, QStringLiteral("2011-03-05"));
            QVERIFY2(r.ok, qPrintable(r.failure.reason));
        }
        // A purchase changed after its product's price changed is priced again.
        addProduct(QStringLiteral("改价"), 1);
        {
            PurchaseStore store;
            PurchaseInput in;
            in.product = QStringLiteral("改价");
            in.date = QStringLiteral("2011-03-05");
            in.quantity = q;
            QCOMPARE(store.addPurchase(in), PurchaseResult::Ok);
            const qint64 id = database().lastInsertId();
            EXEC("update 产品 set 产品定价=? where 产品名称='改价'", {price});
            QCOMPARE(store.modifyPurchase(shownPurchase(id), in), PurchaseResult::Ok);
        }

        const QList<std::pair<QString, std::optional<Stored>>> rows = {
            {QStringLiteral("purchase entry"), purchaseOf(QStringLiteral("进货"))},
            {QStringLiteral("sale entry"), saleOf(QStringLiteral("销售"))},
            {QStringLiteral("stock correction"), purchaseOf(QStringLiteral("盘点"))},
            {QStringLiteral("re-pricing"), purchaseOf(QStringLiteral("改价"))},
        };
        for (const auto &[writer, row] : rows) {
            const QByteArray who = writer.toUtf8();
            QVERIFY2(row, who.constData());
            QVERIFY2(money::whole(row->price) == expected.wholePrice, who.constData());
            QVERIFY2(row->quantity == quantity, who.constData());
            QVERIFY2(row->unitNet == expected.net,
                     qPrintable(writer + " 净额 " + money::numberText(row->unitNet)));
            QVERIFY2(row->amount == expected.amount,
                     qPrintable(writer + " 合计 " + money::numberText(row->amount)));
            QVERIFY2(row->netAmount == expected.netAmount,
                     qPrintable(writer + " 净合计 " + money::numberText(row->netAmount)));
            // The row agrees with itself.
            QVERIFY2(row->amount == money::whole(row->price) * double(quantity), who.constData());
            QVERIFY2(row->netAmount == money::rounded(money::net(row->amount)), who.constData());
        }
    }
};

QTEST_MAIN(TestRowAmounts)
#include "tst_rowamounts.moc"
