// The price × quantity table of PricedRows.h sent through every window that
// writes purchase and sale rows, driven through their named controls: the
// purchase entry, the quick purchase, the product editor's "+", the sale
// entry (at the list price and at a price typed), the stock window in both
// modes, the product list's stock correction and the product editor's
// re-pricing.  Each stores the price its row showed, to the cent, and the
// amounts of that price times the quantity; what the window showed before
// saving agrees with what it stored.
#include "app/WindowLinks.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "catalog/ProductListWindow.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/SaleEntryWindow.h"
#include "stock/StockWindow.h"
#include "store/Money.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "stock/PricedRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

qint64 addProduct(const QString &name, double price, qint64 stock, const QString &quick = {})
{
    ProductRow row;
    row.name = name;
    row.price = price;
    row.stock = stock;
    row.quickCode = quick;
    return insertProductRow(database(), row);
}

void type(QWidget *w, const char *name, const QString &text)
{
    child<QLineEdit>(w, name)->setText(text);
}

// Types into a cell of the stock window through its cell editor.
void typeInto(StockWindow &w, const QString &product, int col, const QString &text)
{
    const int row = column(w.model(), StockColName).indexOf(product);
    QVERIFY2(row >= 0, qPrintable(product));
    emit w.view()->rowDoubleClicked(row, col);
    child<QLineEdit>(&w, "输入数量")->setText(text);
    click(&w, "提交");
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
        fillWindowLinks();
        CHECKED(addBrands({QStringLiteral("安利")}));
        CHECKED(addCategory(QStringLiteral("安利"), QStringLiteral("护肤")));
        EXEC("insert into 顾客 (姓名) values ('张三')");
    }
    void cleanup()
    {
        ProductInfoPopup::closePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.reset();
    }

    void everyWindowPricesTheRowAsShown_data() { pricedRowsData(); }
    void everyWindowPricesTheRowAsShown()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(double, amount);
        const QString q = QString::number(quantity);

        // The product list's stock correction, from 0 to the quantity (first,
        // so that its product is the list's only row).
        addProduct(QStringLiteral("盘点"), price, 0);
        {
            ProductListWindow list;
            list.show();
            emit list.view()->rowDoubleClicked(0, ColStock);
            child<QLineEdit>(&list, "输入数量")->setText(q);
            click(&list, "提交");
            click(&list, "保持数据");
        }
        CHECKED(checkPricedRow("product list correction", false, "盘点"));

        // The purchase entry: its budget is what it stores.
        addProduct(QStringLiteral("进货"), price, 0);
        {
            PurchaseEntryWindow w(PurchaseEntryWindow::Opening::forProduct(QStringLiteral("进货")));
            type(&w, "本次进货数", q);
            QCOMPARE(child<QLabel>(&w, "本次预算金额")->text(),
                     QStringLiteral("本次预算金额:") + money::Amount::fromStored(amount).text());
            click(&w, "确定");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        }
        CHECKED(checkPricedRow("purchase entry", false, "进货"));

        // The quick purchase: the product found by its quick code.
        addProduct(QStringLiteral("快速进货"), price, 0, QStringLiteral("ksjh"));
        {
            PurchaseEntryWindow w(PurchaseEntryWindow::Opening::quick(QString()));
            type(&w, "快速取词", QStringLiteral("ksjh"));
            auto *list = child<QListWidget>(&w, "列表");
            QCOMPARE(lines(list), QStringList{QStringLiteral("快速进货")});
            emit list->itemClicked(list->item(0));
            type(&w, "本次进货数", q);
            click(&w, "确定");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        }
        CHECKED(checkPricedRow("quick purchase", false, "快速进货"));

        // The product editor's "+": a purchase entry opened on the product.
        addProduct(QStringLiteral("加库存"), price, 0);
        {
            ProductEditWindow editor(ProductEditWindow::Mode::Edit, QStringLiteral("加库存"),
                                     nullptr);
            auto driver = whenOpen<PurchaseEntryWindow>([&](PurchaseEntryWindow *e) {
                type(e, "本次进货数", q);
                click(e, "确定");
            });
            click(&editor, "增加库存");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        }
        CHECKED(checkPricedRow("editor +", false, "加库存"));

        // The sale entry at the list price, and at a price typed over another:
        // the boxes show what is stored.
        addProduct(QStringLiteral("销售"), price, 0);
        addProduct(QStringLiteral("改价销售"), 30, 0);
        for (const QString &name : {QStringLiteral("销售"), QStringLiteral("改价销售")}) {
            SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
            w.pickProduct(name);
            if (name == QStringLiteral("改价销售"))
                type(&w, "产品定价", money::Amount::fromStored(price).numberText());
            type(&w, "购买数量", q);
            QCOMPARE(child<QLineEdit>(&w, "总金额")->text(), money::Amount::fromStored(amount).numberText());
            child<QComboBox>(&w, "购买顾客")->setEditText(QStringLiteral("张三"));
            click(&w, "保存");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
            CHECKED(checkPricedRow(QStringLiteral("sale entry ") + name, true, name));
        }

        // The stock window in both modes; the question and the totals name
        // the amount stored.
        addProduct(QStringLiteral("缺货"), price, -1);
        addProduct(QStringLiteral("有货"), price, quantity);
        for (const auto mode : {StockWindow::Mode::Purchasing, StockWindow::Mode::Selling}) {
            const bool selling = mode == StockWindow::Mode::Selling;
            const QString name = selling ? QStringLiteral("有货") : QStringLiteral("缺货");
            StockWindow w(mode);
            w.show();
            CHECKED(typeInto(w, name, StockColQuantity, q));
            QCOMPARE(child<QLabel>(&w, "现有产品总余额")->text(),
                     money::totalLine(QStringLiteral("总金额"), money::Amount::fromStored(amount)));
            dlg->shown.clear();
            click(&w, "保存");
            QVERIFY(!dlg->shown.isEmpty());
            QVERIFY2(dlg->shown.first().text.contains(money::Amount::fromStored(amount).text() + QStringLiteral("，")),
                     qPrintable(dlg->shown.first().text));
            CHECKED(checkPricedRow(QStringLiteral("stock window ") + name, selling, name));
        }

        // The product editor saving a new price re-prices the product's rows.
        addProduct(QStringLiteral("改价"), 1, 0);
        CHECKED(addPurchaseRow(QStringLiteral("改价"), quantity, QStringLiteral("护肤"),
                               QStringLiteral("安利"), 1.0));
        CHECKED(addSaleRow(QStringLiteral("改价"), quantity, QStringLiteral("护肤"), 1.0));
        {
            ProductEditWindow editor(ProductEditWindow::Mode::Edit, QStringLiteral("改价"),
                                     nullptr);
            type(&editor, "产品定价", money::Amount::fromStored(price).numberText());
            click(&editor, "保存");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("修改成功"));
        }
        CHECKED(checkPricedRow("re-priced purchase", false, "改价"));
        CHECKED(checkPricedRow("re-priced sale", true, "改价"));
    }

    // The product editor shows the price as stored, so that saving it
    // unchanged keeps its fraction (and the rows priced from it).
    void theEditorKeepsThePricesFraction()
    {
        addProduct(QStringLiteral("蛋白粉"), 99.9, 0);
        CHECKED(addPurchaseRow(QStringLiteral("蛋白粉"), 20, QStringLiteral("护肤"),
                               QStringLiteral("安利"), 99.9));
        {
            ProductEditWindow editor(ProductEditWindow::Mode::Edit, QStringLiteral("蛋白粉"),
                                     nullptr);
            QCOMPARE(child<QLineEdit>(&editor, "产品定价")->text(), QStringLiteral("99.9"));
            click(&editor, "保存");
            QCOMPARE(dlg->lastMessage(), QStringLiteral("修改成功"));
        }
        QCOMPARE(one("select 产品定价 from 产品"), QStringLiteral("99.9"));
        QCOMPARE(one("select 产品定价||'/'||进货合计 from 进货"), QStringLiteral("99.9/1998.0"));
    }
};

QTEST_MAIN(TestRowAmounts)
#include "tst_rowamounts.moc"
