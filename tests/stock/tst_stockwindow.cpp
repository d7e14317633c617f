// The stock window driven through its named controls with scripted dialogs:
// the figures of a row as quantities and prices are typed, recording the rows
// as purchases or sales (all or none), browsing and the mode boxes, short
// products, and the windows it opens and is opened from.
#include "app/WindowLinks.h"
#include "catalog/CatalogStore.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductListWindow.h"
#include "chrome/FormKit.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseListWindow.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "stock/StockStore.h"
#include "stock/StockWindow.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

using Mode = StockWindow::Mode;

namespace {

struct Product {
    QString name;
    double price = 50;
    qint64 stock = 0;
    qint64 alert = 0;
    QString brand = QStringLiteral("安利");
    QString category = QStringLiteral("护肤");
    qint64 days = 30;
};

void addProduct(const Product &p)
{
    ProductRow row;
    row.name = p.name;
    row.number = QStringLiteral("N1");
    row.price = p.price;
    row.stock = p.stock;
    row.alertLevel = p.alert;
    row.category = p.category;
    row.brand = p.brand;
    row.daysOfUse = p.days;
    insertProductRow(database(), row);
}

qint64 stockOf(const QString &name)
{
    return one(QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {name}).toLongLong();
}

int rowOf(StockWindow &w, const QString &name)
{
    return column(w.model(), StockColName).indexOf(name);
}

QString cell(StockWindow &w, const QString &name, int col)
{
    return w.model()->text(rowOf(w, name), col);
}

// Types into a cell through the cell editor, as a double-click and "提交" do.
void typeInto(StockWindow &w, const QString &name, int col, const QString &text)
{
    const int row = rowOf(w, name);
    QVERIFY2(row >= 0, qPrintable(name));
    emit w.view()->rowDoubleClicked(row, col);
    auto *editor = child<QLineEdit>(&w, "输入数量");
    QVERIFY(editor->isVisible());
    QVERIFY(!w.view()->isEnabled());
    editor->setText(text);
    click(&w, "提交");
    QVERIFY(!editor->isVisible());
    QVERIFY(w.view()->isEnabled());
}

void pickBuyer(StockWindow &w, const QString &name, const QString &buyer)
{
    emit w.view()->rowDoubleClicked(rowOf(w, name), StockColLast);
    auto *buyers = child<QListWidget>(&w, "顾客选择");
    QVERIFY(buyers->isVisible());
    const QStringList names = lines(buyers);
    QVERIFY2(names.contains(buyer), qPrintable(names.join(',')));
    buyers->setCurrentRow(int(names.indexOf(buyer)));
    QVERIFY(!buyers->isVisible());
}

void choose(QComboBox *box, const QString &item)
{
    const int i = box->findText(item);
    QVERIFY2(i >= 0, qPrintable(item));
    box->setCurrentIndex(i);
    emit box->activated(i);
}

QString label(StockWindow &w, const char *name) { return child<QLabel>(&w, name)->text(); }

// The money cells of a product's row that the list would cut with "…"
// (the cell's margins taken off its column's width).
QStringList cutAmounts(StockWindow &w, const QString &name)
{
    QStringList cut;
    const QFontMetrics fm(w.view()->font());
    for (const int c : {StockColPrice, StockColAmount, StockColNet, StockColNetAmount}) {
        const QString text = cell(w, name, c);
        if (fm.elidedText(text, Qt::ElideRight, w.view()->columnWidth(c) - 6) != text)
            cut.append(text);
    }
    return cut;
}

} // namespace

class TestStockWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
    }
    void cleanup() { home.reset(); }

    void opensInItsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selling");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("quantityHeader");
        QTest::addColumn<QString>("lastHeader");
        QTest::newRow("selling") << int(Mode::Selling) << true << "销   售"
                                 << "销售"
                                 << "购买人";
        QTest::newRow("purchasing") << int(Mode::Purchasing) << false << "进   货"
                                    << "进货"
                                    << "类别";
    }
    void opensInItsMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, selling);
        QFETCH(QString, record);
        QFETCH(QString, quantityHeader);
        QFETCH(QString, lastHeader);
        StockWindow w{Mode(mode)};
        w.show();
        QCOMPARE(w.size(), QSize(858, 539));
        QVERIFY(w.titleText().startsWith("    查看库存 -> "));
        QCOMPARE(child<QCheckBox>(&w, "现有的存货")->isChecked(), selling);
        QCOMPARE(child<QCheckBox>(&w, "缺陷的存货")->isChecked(), !selling);
        QCOMPARE(child<QPushButton>(&w, "保存")->text(), record);
        QCOMPARE(w.model()->headerText(StockColQuantity), quantityHeader);
        QCOMPARE(w.model()->headerText(StockColLast), lastHeader);
        for (const char *name :
             {"品牌", "分类", "产品目录", "分组框1", "当前数量", "现有产品", "现有产品总余额",
              "现有产品净额", "关闭", "标签右", "标签下", "标签右下"})
            QVERIFY2(child<QWidget>(&w, name), name);
    }

    // A book another program holds is told, not listed as no products and
    // no buyers; opening the window is one action, so it waits once and says
    // so once, at the first read that failed, rather than once for the list
    // and again, after a second wait, for the buyers and brands.
    void aLockedBookIsToldNotListedEmpty()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 50, 4}));
        LockedBook lock;
        QVERIFY(lock.isHeld());
        StockWindow w(Mode::Selling);
        const QString busy = failureText(DbFailure::Busy);
        QCOMPARE(dlg->messages(), QStringList{QStringLiteral("无法读取产品列表：") + busy});
        QCOMPARE(w.model()->rowCount(), 0);
    }

    // Choosing a brand while another program holds the book: the categories
    // cannot be read, that is said once, and the list is not read after it;
    // the list and the brand box stay on what they showed.
    void brandUnderALockIsToldOnce()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 50, 4, 0, "安利", "护肤"}));
        CHECKED(addProduct({QStringLiteral("香水"), 80, 2, 0, "雅芳", "香水"}));
        CHECKED(addBrands({"安利", "雅芳"}));
        StockWindow w(Mode::Selling);
        auto *brand = child<QComboBox>(&w, "品牌");
        QCOMPARE(brand->currentIndex(), -1);
        LockedBook lock;
        QVERIFY(lock.isHeld());
        CHECKED(choose(brand, "安利"));
        QCOMPARE(dlg->messages(),
                 QStringList{QStringLiteral("无法读取类别列表：") + failureText(DbFailure::Busy)});
        QCOMPARE(column(w.model(), StockColName), (QStringList{"面霜", "香水"}));
        QCOMPARE(brand->currentIndex(), -1);
    }

    // The purchasing example: stock −3 at price 50, then 10 typed and recorded.
    void purchaseOfAProductBelowZero()
    {
        CHECKED(addProduct({QStringLiteral("洗发水"), 50.8, -3}));
        CHECKED(addProduct({QStringLiteral("面霜"), 50, 4}));
        StockWindow w(Mode::Purchasing);
        w.show();
        QCOMPARE(column(w.model(), StockColName), QStringList{"洗发水"});
        const QString n = QStringLiteral("洗发水");
        QCOMPARE(w.model()->rowCells(0).mid(StockColPrice, 6),
                 (QStringList{"￥50.8", "￥-152.4", "￥43.18", "￥-129.54", "30", "-3"}));
        QCOMPARE(cell(w, n, StockColQuantity), QString());
        QCOMPARE(cell(w, n, StockColLast), QString("护肤"));
        QCOMPARE(label(w, "当前数量"), QString("当前数量:1"));
        // Nothing typed, nothing to record.
        QCOMPARE(label(w, "现有产品总余额"), QString("总金额:￥0.00元"));

        CHECKED(typeInto(w, n, StockColQuantity, "10"));
        QCOMPARE(cell(w, n, StockColAmount), QString("￥508"));
        QCOMPARE(cell(w, n, StockColNetAmount), QString("￥431.8"));
        QCOMPARE(cell(w, n, StockColStock), QString("7"));
        QCOMPARE(label(w, "现有产品"), QString("总数量:10"));
        QCOMPARE(label(w, "现有产品总余额"), QString("总金额:￥508.00元"));
        QCOMPARE(label(w, "现有产品净额"), QString("总净额:￥431.80元"));

        click(&w, "保存");
        QCOMPARE(dlg->shown.first().text, QString("将记录 1 条进货，合计 ￥508，确定吗？"));
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!\n记录了 1 条进货。"));
        QCOMPARE(
            column("select 本次进货||'/'||进货合计||'/'||进货净额||'/'||产品定价||'/'||净额||'/'"
                   "||进货日期||'/'||类别||'/'||大类别 from 进货"),
            QStringList{"10/508.0/431.8/50.8/43.18/" + todayDateText() + "/护肤/安利"});
        QCOMPARE(stockOf(n), 7);
        // Listed again: the product is no longer below zero.
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(w.changedData());
    }

    // The selling example: stock 5, 2 sold to 张三 at a price typed over the
    // list price, on a date typed into the row.
    void saleToABuyer()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 80.6, 5}));
        EXEC(QStringLiteral("insert into 顾客 (姓名) values ('李四'), ('张三')"));
        StockWindow w(Mode::Selling);
        w.show();
        const QString n = QStringLiteral("面霜");
        QCOMPARE(cell(w, n, StockColPrice), QString("￥80.6"));
        QCOMPARE(cell(w, n, StockColAmount), QString());
        QCOMPARE(cell(w, n, StockColNetAmount), QString());
        QCOMPARE(cell(w, n, StockColStock), QString("5"));

        CHECKED(typeInto(w, n, StockColQuantity, "2"));
        QCOMPARE(cell(w, n, StockColStock), QString("3"));
        QCOMPARE(cell(w, n, StockColAmount), QString("￥161.2"));
        // A price typed with a fraction shows as typed and is priced, like
        // every row, at that price to the cent.
        CHECKED(typeInto(w, n, StockColPrice, "￥88.5"));
        QCOMPARE(cell(w, n, StockColPrice), QString("￥88.5"));
        QCOMPARE(cell(w, n, StockColAmount), QString("￥177"));
        QCOMPARE(cell(w, n, StockColNet), QString("￥75.225"));
        QCOMPARE(cell(w, n, StockColNetAmount), QString("￥150.45"));
        CHECKED(typeInto(w, n, StockColDate, "2011-3-5"));
        CHECKED(pickBuyer(w, n, "张三"));
        QCOMPARE(cell(w, n, StockColLast), QString("张三"));

        click(&w, "保存");
        QCOMPARE(dlg->shown.first().text, QString("将记录 1 条销售，合计 ￥177，确定吗？"));
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!\n记录了 1 条销售。"));
        // 30 calendar days after 2011-3-5 is 2011-4-4, stored as a DateText
        // for the reminder list.
        QCOMPARE(column("select 购买顾客||'/'||数量||'/'||产品定价||'/'||总金额||'/'||总净额||'/'"
                        "||购买日期||'/'||预期用至 from 销售"),
                 QStringList{"张三/2/88.5/177.0/150.45/2011-03-05/2011-04-04"});
        QCOMPARE(stockOf(n), 3);
        QCOMPARE(one("select 产品定价 from 产品 where 产品名称=?", {n}), QString("88.5"));
    }

    void refusedCells_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("price not a number") << int(StockColPrice) << "五十"
                                            << "产品定价必须是一个数字（不超过±999999999.9999）";
        QTest::newRow("price out of range") << int(StockColPrice) << "1e12"
                                            << "产品定价必须是一个数字（不超过±999999999.9999）";
        QTest::newRow("no such day") << int(StockColDate) << "2011-2-30"
                                     << "“2011-2-30”不是一个日期，请写成 2011-03-05 这样。";
        QTest::newRow("not a date") << int(StockColDate) << "明天"
                                    << "“明天”不是一个日期，请写成 2011-03-05 这样。";
    }
    void refusedCells()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        CHECKED(addProduct({QStringLiteral("面霜"), 50, 5}));
        StockWindow w(Mode::Selling);
        w.show();
        const QStringList before = w.model()->rowCells(0);
        CHECKED(typeInto(w, "面霜", col, typed));
        QCOMPARE(dlg->lastMessage(), message);
        QCOMPARE(w.model()->rowCells(0), before);
    }

    // A brand lists all its products, also those out of stock; a category
    // narrows it; a mode box goes back to the mode's own selection.
    void browsingAndTheModeBoxes()
    {
        CHECKED(addProduct({QStringLiteral("在库"), 50, 4}));
        CHECKED(addProduct({QStringLiteral("售完"), 50, 0, 0, "安利", "彩妆"}));
        CHECKED(addProduct({QStringLiteral("欠货"), 50, -2}));
        CHECKED(addProduct({QStringLiteral("别家"), 50, 6, 0, "雅芳", "护肤"}));
        CHECKED(addBrands({"安利", "雅芳"}));
        CHECKED(addCategory("安利", "护肤"));
        CHECKED(addCategory("安利", "彩妆"));
        CHECKED(addCategory("雅芳", "香水"));

        StockWindow w(Mode::Selling);
        w.show();
        QCOMPARE(column(w.model(), StockColName), (QStringList{"在库", "别家"}));
        auto *brand = child<QComboBox>(&w, "品牌");
        auto *category = child<QComboBox>(&w, "分类");
        QCOMPARE(items(brand), (QStringList{"安利", "雅芳"}));

        CHECKED(choose(brand, "安利"));
        QCOMPARE(column(w.model(), StockColName), (QStringList{"在库", "售完", "欠货"}));
        QCOMPARE(items(category), (QStringList{"护肤", "彩妆"}));
        QCOMPARE(label(w, "当前数量"), QString("当前数量:3"));
        // The category is looked for under the brand: 雅芳's product filed
        // under 护肤 stays out.
        CHECKED(choose(category, "护肤"));
        QCOMPARE(column(w.model(), StockColName), (QStringList{"在库", "欠货"}));

        CHECKED(typeInto(w, "在库", StockColQuantity, "1"));
        child<QCheckBox>(&w, "缺陷的存货")->click();
        QCOMPARE(w.mode(), Mode::Purchasing);
        QVERIFY(!child<QCheckBox>(&w, "现有的存货")->isChecked());
        QCOMPARE(child<QPushButton>(&w, "保存")->text(), QString("进   货"));
        QCOMPARE(w.model()->headerText(StockColQuantity), QString("进货"));
        QCOMPARE(column(w.model(), StockColName), QStringList{"欠货"});
        QCOMPARE(brand->currentText(), QString());

        // Unticking the purchasing box means selling; what was typed is gone.
        child<QCheckBox>(&w, "缺陷的存货")->click();
        QCOMPARE(w.mode(), Mode::Selling);
        QVERIFY(child<QCheckBox>(&w, "现有的存货")->isChecked());
        QCOMPARE(column(w.model(), StockColName), (QStringList{"在库", "别家"}));
        QCOMPARE(cell(w, "在库", StockColQuantity), QString());
    }

    // Only rows with a quantity are recorded; a product deleted after it was
    // listed is passed over and named; one outer transaction is left.
    void recordsTheRowsWithAQuantity()
    {
        for (const char *name : {"甲", "乙", "丙"})
            CHECKED(addProduct({QString::fromUtf8(name), 50, 5}));
        StockWindow w(Mode::Selling);
        w.show();
        CHECKED(typeInto(w, "甲", StockColQuantity, "1"));
        CHECKED(typeInto(w, "丙", StockColQuantity, "2"));
        CHECKED(typeInto(w, "乙", StockColQuantity, "4"));
        CHECKED(typeInto(w, "乙", StockColQuantity, ""));
        QCOMPARE(cell(w, "乙", StockColStock), QString("5"));
        QCOMPARE(label(w, "现有产品"), QString("总数量:3"));
        EXEC(QStringLiteral("delete from 产品 where 产品名称='丙'"));

        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(),
                 QString("修改成功!!!\n记录了 1 条销售。\n这些产品已不在产品目录中，没有记录：丙"));
        QCOMPARE(column("select 购买产品||'/'||数量 from 销售"), QStringList{"甲/1"});
        QCOMPARE(stockOf("甲"), 4);
        QCOMPARE(stockOf("乙"), 5);
        QCOMPARE(database().transactionDepth(), 0);
    }

    void cancelKeepsWhatWasTyped()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 50, 5}));
        StockWindow w(Mode::Selling);
        w.show();
        CHECKED(typeInto(w, "面霜", StockColQuantity, "3"));
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "保存");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(cell(w, "面霜", StockColQuantity), QString("3"));
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
        QVERIFY(!w.changedData());
    }

    // A statement refused for the second row takes back the first row too:
    // every row or none.
    void aFailedWriteRecordsNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("sale insert")
            << int(Mode::Selling) << "before insert on 销售 when new.购买产品='乙'";
        QTest::newRow("sale stock")
            << int(Mode::Selling) << "before update of 库存数 on 产品 when new.产品名称='乙'";
        QTest::newRow("purchase insert")
            << int(Mode::Purchasing) << "before insert on 进货 when new.产品名称='乙'";
        QTest::newRow("purchase stock")
            << int(Mode::Purchasing) << "before update of 库存数 on 产品 when new.产品名称='乙'";
    }
    void aFailedWriteRecordsNothing()
    {
        QFETCH(int, mode);
        QFETCH(QString, trigger);
        const qint64 stock = Mode(mode) == Mode::Selling ? 5 : -5;
        CHECKED(addProduct({QStringLiteral("甲"), 50, stock}));
        CHECKED(addProduct({QStringLiteral("乙"), 50, stock}));
        EXEC("create trigger refuse " + trigger + " begin select raise(abort, 'refused'); end");
        StockWindow w{Mode(mode)};
        w.show();
        CHECKED(typeInto(w, "甲", StockColQuantity, "1"));
        CHECKED(typeInto(w, "乙", StockColQuantity, "2"));

        click(&w, "保存");
        QVERIFY2(dlg->lastMessage().startsWith("修改失败\n产品“乙”："),
                 qPrintable(dlg->lastMessage()));
        QVERIFY(dlg->lastMessage().endsWith("所有的行都没有记录。"));
        QCOMPARE(one("select count(*) from 销售") + one("select count(*) from 进货"),
                 QString("00"));
        QCOMPARE(stockOf("甲"), stock);
        QCOMPARE(stockOf("乙"), stock);
        QCOMPARE(database().transactionDepth(), 0);
        // The rows keep what was typed, to be recorded once the fault is gone.
        QCOMPARE(cell(w, "乙", StockColQuantity), QString("2"));
        QVERIFY(!w.changedData());
    }

    // Short products: listed for purchasing with the top-up to their alert
    // level prefilled, and marked here and in the product list.
    void moneyColumnsShowTheirWidestAmount()
    {
        // Purchasing lists products below zero with P × stock as their amount.
        CHECKED(addProduct({QStringLiteral("小样"), 3, -1}));
        CHECKED(addProduct({QStringLiteral("仪器"), 4023, -7}));
        StockWindow w(Mode::Purchasing);
        w.show();
        const QString big = QStringLiteral("仪器");
        QCOMPARE(cell(w, big, StockColNetAmount), QString("￥-23936.85"));
        QCOMPARE(cutAmounts(w, big), QStringList());
        QCOMPARE(cutAmounts(w, QStringLiteral("小样")), QStringList());
        // A column of short amounts keeps the form's width.
        QCOMPARE(w.view()->columnWidth(StockColPrice), 65);

        // Larger amounts typed into a row widen the columns; so does a price
        // with more decimals than cents.
        CHECKED(typeInto(w, big, StockColQuantity, "123456"));
        QCOMPARE(cell(w, big, StockColNetAmount), QString("￥422163964.8"));
        QCOMPARE(cutAmounts(w, big), QStringList());
        CHECKED(typeInto(w, big, StockColPrice, "1234.5678"));
        QCOMPARE(cell(w, big, StockColPrice), QString("￥1234.5678"));
        QCOMPARE(cutAmounts(w, big), QStringList());
    }

    // Short products are listed for purchasing with the top-up to their
    // alert level suggested, greyed, and marked here and in the product list.
    // A suggestion is recorded only for the rows it is taken for.
    void shortProducts()
    {
        CHECKED(addProduct({QStringLiteral("短缺"), 50, 2, 5}));
        CHECKED(addProduct({QStringLiteral("刚好"), 50, 5, 5}));
        CHECKED(addProduct({QStringLiteral("充足"), 50, 6, 5}));
        CHECKED(addProduct({QStringLiteral("欠货"), 50, -1, 0}));
        CHECKED(addProduct({QStringLiteral("也短"), 20, 1, 4}));
        StockWindow w(Mode::Purchasing);
        w.show();
        QCOMPARE(column(w.model(), StockColName), (QStringList{"短缺", "刚好", "欠货", "也短"}));
        // Nothing is typed: the quantity cells are empty, the suggestions
        // are the window's own, and the figures are those of no quantity.
        QCOMPARE(column(w.model(), StockColQuantity), (QStringList{"", "", "", ""}));
        QCOMPARE(w.suggestion(rowOf(w, "短缺")), std::optional<qint64>(3));
        QCOMPARE(w.suggestion(rowOf(w, "也短")), std::optional<qint64>(3));
        QCOMPARE(w.suggestion(rowOf(w, "刚好")), std::nullopt);
        QCOMPARE(w.suggestion(rowOf(w, "欠货")), std::nullopt);
        QCOMPARE(cell(w, "短缺", StockColStock), QString("2"));
        QCOMPARE(cell(w, "短缺", StockColAmount), QString("￥100"));
        QCOMPARE(label(w, "现有产品"), QString("总数量:0"));
        const int shortRow = rowOf(w, "短缺");
        QVERIFY(w.model()->rowBackground(shortRow).isValid());
        QCOMPARE(w.model()->data(w.model()->index(shortRow, 3), Qt::ToolTipRole).toString(),
                 QString("库存不足：库存已不高于警戒库存，该进货了"));
        QVERIFY(w.model()->rowBackground(rowOf(w, "刚好")).isValid());
        QVERIFY(!w.model()->rowBackground(rowOf(w, "欠货")).isValid());
        // The cell editor offers the suggestion as its hint, not as its text.
        emit w.view()->rowDoubleClicked(shortRow, StockColQuantity);
        auto *editor = child<QLineEdit>(&w, "输入数量");
        QCOMPARE(editor->text(), QString());
        QCOMPARE(editor->placeholderText(), QString("建议 3"));
        click(&w, "提交");
        QCOMPARE(cell(w, "短缺", StockColQuantity), QString());

        // Recording with only suggestions records nothing and asks nothing.
        click(&w, "保存");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->lastMessage(),
                 QString("没有要记录的行：请先在“进货”列输入数量。\n"
                         "灰色的建议数量要输入，或选中行后右键“采用建议数量”，才会记录。"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));

        // Taken for the selected row through the menu, typed for another.
        w.view()->setCurrentRow(shortRow);
        child<QAction>(&w, "采用建议数量")->trigger();
        QCOMPARE(cell(w, "短缺", StockColQuantity), QString("3"));
        QCOMPARE(cell(w, "短缺", StockColStock), QString("5"));
        QCOMPARE(w.suggestion(shortRow), std::nullopt);
        QCOMPARE(cell(w, "也短", StockColQuantity), QString());
        CHECKED(typeInto(w, "欠货", StockColQuantity, "2"));
        QCOMPARE(label(w, "现有产品"), QString("总数量:5"));

        dlg->clear();
        click(&w, "保存");
        QCOMPARE(dlg->shown.first().text, QString("将记录 2 条进货，合计 ￥250，确定吗？"));
        QCOMPARE(column("select 产品名称||'/'||本次进货 from 进货 order by id"),
                 (QStringList{"短缺/3", "欠货/2"}));
        QCOMPARE(stockOf("短缺"), 5);
        QCOMPARE(stockOf("也短"), 1);
        QCOMPARE(column(w.model(), StockColName), (QStringList{"短缺", "刚好", "也短"}));

        ProductListWindow products;
        ReportModel *m = products.model();
        const QStringList names = column(m, ColName);
        QVERIFY(m->rowBackground(int(names.indexOf("短缺"))).isValid());
        QCOMPARE(m->rowToolTip(int(names.indexOf("刚好"))),
                 QString("库存不足：库存已不高于警戒库存，该进货了"));
        QVERIFY(!m->rowBackground(int(names.indexOf("充足"))).isValid());
    }

    // Several rows take their suggestions at once, from the rows selected
    // (a right-click keeps the selection it is made on) or all of them.
    void suggestionsTakenForSeveralRows()
    {
        for (const char *name : {"甲", "乙", "丙"})
            CHECKED(addProduct({QString::fromUtf8(name), 10, 1, 4}));
        StockWindow w(Mode::Purchasing);
        w.show();
        QAbstractItemView *view = w.view();
        QItemSelectionModel *sel = view->selectionModel();
        const auto select = [&](const QString &name) {
            sel->select(w.model()->index(rowOf(w, name), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        select("甲");
        select("丙");
        // A right-click on one of the selected rows.
        const QPoint at = view->visualRect(w.model()->index(rowOf(w, "丙"), 1)).center();
        QTimer::singleShot(0, &w, [&w] {
            if (auto *menu = childOrNull<QMenu>(&w, QStringLiteral("右键菜单")); menu && menu->isVisible())
                menu->close();
        });
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        child<QAction>(&w, "采用建议数量")->trigger();
        QCOMPARE(column(w.model(), StockColQuantity), (QStringList{"3", "", "3"}));
        child<QAction>(&w, "全部采用建议数量")->trigger();
        QCOMPARE(column(w.model(), StockColQuantity), (QStringList{"3", "3", "3"}));
        // A quantity typed is not replaced by its suggestion.
        CHECKED(typeInto(w, "乙", StockColQuantity, "7"));
        child<QAction>(&w, "全部采用建议数量")->trigger();
        QCOMPARE(cell(w, "乙", StockColQuantity), QString("7"));
    }

    // What is not a whole number in range is refused whole, in the entry
    // windows' words, and the cell keeps what it held.
    void quantityCellRefusesWhatIsNotAWholeNumber_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("typed");
        const QString sale = QStringLiteral("购买数量必须是一个整数");
        const QString purchase = QStringLiteral("本次进货数必须是一个整数。");
        for (const auto &[mode, tag] : {std::pair{Mode::Selling, "selling"},
                                        std::pair{Mode::Purchasing, "purchasing"}}) {
            const auto row = [&](const char *what, const QString &typed) {
                QTest::addRow("%s: %s", tag, what) << int(mode) << typed;
            };
            row("exponent", "1e308");
            row("minus sign U+2212", QStringLiteral("\u22121"));
            row("twenty nines", QString(20, QLatin1Char('9')));
            row("beyond 32 bits", "2147483648");
            row("fraction", "1.5");
            row("letters", "3件");
            row("full-width digits", QStringLiteral("３"));
        }
    }
    void quantityCellRefusesWhatIsNotAWholeNumber()
    {
        QFETCH(int, mode);
        QFETCH(QString, typed);
        CHECKED(addProduct({QStringLiteral("面霜"), 50, Mode(mode) == Mode::Selling ? 5 : -5}));
        StockWindow w{Mode(mode)};
        w.show();
        CHECKED(typeInto(w, "面霜", StockColQuantity, "2"));
        const QStringList before = w.model()->rowCells(0);
        // Typed in, the editor keeps every character (no validator drops
        // some of them as they come).
        emit w.view()->rowDoubleClicked(0, StockColQuantity);
        auto *editor = child<QLineEdit>(&w, "输入数量");
        editor->clear();
        editor->insert(typed);
        QCOMPARE(editor->text(), typed);
        click(&w, "提交");
        QCOMPARE(dlg->lastMessage(), Mode(mode) == Mode::Selling
                                         ? QString("购买数量必须是一个整数")
                                         : QString("本次进货数必须是一个整数。"));
        QCOMPARE(w.model()->rowCells(0), before);
        // A whole number in range, with a sign or blanks, is taken.
        CHECKED(typeInto(w, "面霜", StockColQuantity, " -1 "));
        QCOMPARE(cell(w, "面霜", StockColQuantity), QString("-1"));
        CHECKED(typeInto(w, "面霜", StockColQuantity, "2147483647"));
        QCOMPARE(cell(w, "面霜", StockColQuantity), QString("2147483647"));
    }

    // The question before recording names how many rows and their total.
    void theQuestionNamesCountAndTotal_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("selling") << int(Mode::Selling) << "将记录 2 条销售，合计 ￥2400001.5，确定吗？";
        QTest::newRow("purchasing") << int(Mode::Purchasing)
                                    << "将记录 2 条进货，合计 ￥2400001.5，确定吗？";
    }
    void theQuestionNamesCountAndTotal()
    {
        QFETCH(int, mode);
        QFETCH(QString, question);
        const qint64 stock = Mode(mode) == Mode::Selling ? 100000 : -1;
        CHECKED(addProduct({QStringLiteral("甲"), 24000, stock}));
        CHECKED(addProduct({QStringLiteral("乙"), 1, stock}));
        CHECKED(addProduct({QStringLiteral("丙"), 7, stock}));
        StockWindow w{Mode(mode)};
        w.show();
        CHECKED(typeInto(w, "甲", StockColQuantity, "100"));
        CHECKED(typeInto(w, "乙", StockColPrice, "1.5"));
        CHECKED(typeInto(w, "乙", StockColQuantity, "1"));
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "保存");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->shown.first().text, question);
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QCOMPARE(one("select (select count(*) from 销售)+(select count(*) from 进货)"),
                 QString("0"));
    }

    // The totals under the list are what 进货 or 销售 will record, the
    // figures its question names: the rows with a quantity, not the stock
    // value of the rows without one.
    void theTotalsAreWhatIsRecorded_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("question");
        QTest::newRow("purchasing") << int(Mode::Purchasing)
                                    << "将记录 2 条进货，合计 ￥555，确定吗？";
        QTest::newRow("selling") << int(Mode::Selling) << "将记录 2 条销售，合计 ￥555，确定吗？";
    }
    void theTotalsAreWhatIsRecorded()
    {
        QFETCH(int, mode);
        QFETCH(QString, question);
        const qint64 sign = Mode(mode) == Mode::Selling ? 1 : -1;
        CHECKED(addProduct({QStringLiteral("甲"), 100, 10 * sign}));
        CHECKED(addProduct({QStringLiteral("乙"), 55, 5 * sign}));
        CHECKED(addProduct({QStringLiteral("丙"), 400, 3 * sign}));
        StockWindow w{Mode(mode)};
        w.show();
        CHECKED(typeInto(w, "甲", StockColQuantity, "5"));
        CHECKED(typeInto(w, "乙", StockColQuantity, "1"));
        QCOMPARE(label(w, "现有产品"), QString("总数量:6"));
        QCOMPARE(label(w, "现有产品总余额"), QString("总金额:￥555.00元"));
        QCOMPARE(label(w, "现有产品净额"), QString("总净额:￥471.75元"));
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "保存");
        QCOMPARE(dlg->shown.first().text, question);
        // A quantity taken back leaves its row out again.
        CHECKED(typeInto(w, "乙", StockColQuantity, ""));
        QCOMPARE(label(w, "现有产品总余额"), QString("总金额:￥500.00元"));
    }

    // Every writer of this window and of the catalogue stores a row priced
    // at the price P the row showed, to the cent: 产品定价 P, 净额 P×0.85,
    // the amount P×Q and its net, each as the money module computes and
    // stores it.
    void storedRowsArePricedAsShown_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<double>("listPrice"); // the catalogue's 产品定价
        QTest::addColumn<QString>("typedPrice");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("shownPrice"); // P, the price the row is priced at
        QTest::addColumn<double>("catalogueAfter");
        QTest::newRow("stock window purchase, price typed")
            << "purchasing" << 12.0 << "15" << qint64(4) << 15.0 << 12.0;
        QTest::newRow("stock window purchase, listed price")
            << "purchasing" << 50.8 << "" << qint64(10) << 50.8 << 50.8;
        QTest::newRow("stock window purchase, fraction typed")
            << "purchasing" << 12.0 << "12.9" << qint64(3) << 12.9 << 12.0;
        QTest::newRow("stock window sale, price typed")
            << "selling" << 12.0 << "15" << qint64(4) << 15.0 << 15.0;
        QTest::newRow("stock window sale, fraction typed")
            << "selling" << 10.0 << "12.9" << qint64(2) << 12.9 << 12.9;
        QTest::newRow("stock window sale, listed price keeps the fraction")
            << "selling" << 99.9 << "" << qint64(1) << 99.9 << 99.9;
        QTest::newRow("stock window sale, the listed price retyped")
            << "selling" << 99.9 << "99.9" << qint64(3) << 99.9 << 99.9;
        QTest::newRow("stock window sale, a price of more than cents typed")
            << "selling" << 10.0 << "12.345" << qint64(2) << 12.35 << 12.345;
        QTest::newRow("stock correction in the product list")
            << "correction" << 99.5 << "" << qint64(-2) << 99.5 << 99.5;
        QTest::newRow("product re-priced: its purchase")
            << "repricing purchase" << 20.0 << "99.9" << qint64(3) << 99.9 << 99.9;
        QTest::newRow("product re-priced: its sale")
            << "repricing sale" << 20.0 << "99.9" << qint64(2) << 99.9 << 99.9;
    }
    void storedRowsArePricedAsShown()
    {
        QFETCH(QString, writer);
        QFETCH(double, listPrice);
        QFETCH(QString, typedPrice);
        QFETCH(qint64, quantity);
        QFETCH(double, shownPrice);
        QFETCH(double, catalogueAfter);
        const QString n = QStringLiteral("蛋白粉");
        const bool purchasing = writer == "purchasing";
        CHECKED(addProduct({n, listPrice, purchasing ? -1 : 5}));
        QString table = QStringLiteral("进货");
        if (writer == "purchasing" || writer == "selling") {
            StockWindow w(purchasing ? Mode::Purchasing : Mode::Selling);
            w.show();
            if (!typedPrice.isEmpty())
                CHECKED(typeInto(w, n, StockColPrice, typedPrice));
            CHECKED(typeInto(w, n, StockColQuantity, QString::number(quantity)));
            click(&w, "保存");
            table = purchasing ? QStringLiteral("进货") : QStringLiteral("销售");
        } else if (writer == "correction") {
            fillWindowLinks(); // the list books corrections through the program's link
            ProductListWindow list;
            list.show();
            emit list.view()->rowDoubleClicked(0, ColStock);
            child<QLineEdit>(&list, "输入数量")->setText(QString::number(5 + quantity));
            click(&list, "提交");
            click(&list, "保持数据");
        } else {
            const bool sale = writer == "repricing sale";
            table = sale ? QStringLiteral("销售") : QStringLiteral("进货");
            if (sale)
                EXEC("insert into 销售 (购买产品,数量,产品定价) values (?,?,?)",
                     {n, quantity, listPrice});
            else
                EXEC("insert into 进货 (产品名称,本次进货,产品定价) values (?,?,?)",
                     {n, quantity, listPrice});
            ProductFields f;
            f.name = n;
            f.price = typedPrice;
            f.stock = "5";
            f.alertLevel = "0";
            f.number = "N1";
            f.daysOfUse = "30";
            QVERIFY(CatalogStore().saveProduct(*CatalogStore().product(n).value(), f).ok());
        }
        const bool sales = table == QStringLiteral("销售");
        Recordset rs = database().Query(
            sales ? QStringLiteral("select 产品定价,净额,数量,总金额,总净额 from 销售")
                  : QStringLiteral("select 产品定价,净额,本次进货,进货合计,进货净额 from 进货"));
        QVERIFY(!rs.IsEOF());
        const money::Amount price = money::Amount::fromStored(shownPrice);
        const money::Amount amount = price * quantity;
        QCOMPARE(rs.numberAt(1), price.toStored());
        QCOMPARE(rs.numberAt(2), price.net().toStored());
        QCOMPARE(rs.integerAt(3), quantity);
        QCOMPARE(rs.numberAt(4), amount.toStored());
        QCOMPARE(rs.numberAt(5), amount.net().toStored());
        // The row agrees with itself.
        QCOMPARE(rs.numberAt(4),
                 (money::Amount::fromStored(rs.numberAt(1)) * rs.integerAt(3)).toStored());
        // The catalogue's price changes only for a sale at a price typed.
        QCOMPARE(one("select 产品定价 from 产品").toDouble(), catalogueAfter);
    }

    // At the totals a large book reaches (tens of millions) and far beyond,
    // every total label shows its whole text.
    void totalLabelsShowTheirWholeFigure_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<double>("price");
        QTest::newRow("purchasing, owed tens of millions") << int(Mode::Purchasing)
                                                           << qint64(-3333) << 9999.0;
        QTest::newRow("selling, tens of millions sold") << int(Mode::Selling) << qint64(5) << 0.0;
        // Far beyond: browsing every product of a book whose stocks went far
        // below zero.
        QTest::newRow("purchasing, trillions owed") << int(Mode::Purchasing)
                                                    << qint64(-333333333) << 9999.0;
    }
    void totalLabelsShowTheirWholeFigure()
    {
        QFETCH(int, mode);
        QFETCH(qint64, stock);
        QFETCH(double, price);
        for (int i = 0; i < 3; ++i)
            CHECKED(addProduct({QStringLiteral("产品%1").arg(i), price + 0.99, stock}));
        StockWindow w{Mode(mode)};
        w.show();
        if (Mode(mode) == Mode::Selling) {
            for (int i = 0; i < 3; ++i) {
                CHECKED(typeInto(w, QStringLiteral("产品%1").arg(i), StockColPrice, "1999999.99"));
                CHECKED(typeInto(w, QStringLiteral("产品%1").arg(i), StockColQuantity, "7"));
            }
        }
        // Side by side, none covering the next, all left of the buttons.
        CHECKED(checkLabelsShowWhole(&w, {"当前数量", "现有产品", "现有产品总余额", "现有产品净额"},
                                     child<QPushButton>(&w, "保存")->x()));
    }

    // The name opens the product editor in both modes; the other figures open
    // the purchase entry, in purchasing mode only.
    void doubleClickOpeners_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("opens");
        QTest::newRow("name, selling") << int(Mode::Selling) << 0 << "ProductEditWindow";
        QTest::newRow("name, purchasing") << int(Mode::Purchasing) << 0 << "ProductEditWindow";
        QTest::newRow("number, purchasing") << int(Mode::Purchasing) << 1 << "PurchaseEntryWindow";
        QTest::newRow("stock, purchasing") << int(Mode::Purchasing) << 7 << "PurchaseEntryWindow";
        QTest::newRow("number, selling") << int(Mode::Selling) << 1 << "";
        QTest::newRow("stock, selling") << int(Mode::Selling) << 7 << "";
        QTest::newRow("buyer, purchasing") << int(Mode::Purchasing) << 10 << "";
    }
    void doubleClickOpeners()
    {
        QFETCH(int, mode);
        QFETCH(int, col);
        QFETCH(QString, opens);
        CHECKED(addProduct({QStringLiteral("面霜"), 50, Mode(mode) == Mode::Selling ? 5 : -5}));
        StockWindow w{Mode(mode)};
        w.show();
        QString opened;
        QTimer::singleShot(0, &w, [&opened] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->metaObject()->className();
                modal->close();
            }
        });
        emit w.view()->rowDoubleClicked(0, col);
        QCoreApplication::processEvents();
        QCOMPARE(opened.section("::", -1), opens);
        if (!opens.isEmpty())
            QVERIFY(!child<QLineEdit>(&w, "输入数量")->isVisible());
    }

    // A purchase saved in the entry opened from a row lists the rows again.
    void purchaseEntryFromARow()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 50, -3}));
        StockWindow w(Mode::Purchasing);
        w.show();
        auto driver = whenOpen<PurchaseEntryWindow>([](PurchaseEntryWindow *e) {
            QCOMPARE(e->mode(), PurchaseEntryWindow::Mode::FromStock);
            QCOMPARE(e->product(), QString("面霜"));
            child<QLineEdit>(e, "本次进货数")->setText("5");
            click(e, "确定");
        });
        emit w.view()->rowDoubleClicked(0, StockColNumber);
        QCOMPARE(stockOf("面霜"), 2);
        QCOMPARE(w.model()->rowCount(), 0);
        QVERIFY(w.changedData());
    }

    // The purchase and sales lists open the window in their mode and list
    // their rows again when it recorded some.
    void openedFromTheLists()
    {
        CHECKED(addProduct({QStringLiteral("面霜"), 50, -3}));
        CHECKED(addProduct({QStringLiteral("眼霜"), 50, 4}));
        PurchaseListWindow purchases;
        purchases.show();
        {
            auto driver = whenOpen<StockWindow>([](StockWindow *s) {
                QCOMPARE(s->mode(), Mode::Purchasing);
                CHECKED(typeInto(*s, "面霜", StockColQuantity, "3"));
                click(s, "保存");
                click(s, "关闭");
            });
            click(&purchases, "按缺货进货");
        }
        QCOMPARE(column(purchases.model(), 0), QStringList{"面霜"});

        SalesListWindow sales(nullptr);
        sales.show();
        {
            auto driver = whenOpen<StockWindow>([](StockWindow *s) {
                QCOMPARE(s->mode(), Mode::Selling);
                CHECKED(typeInto(*s, "眼霜", StockColQuantity, "1"));
                click(s, "保存");
                click(s, "关闭");
            });
            click(&sales, "库存中销售");
        }
        QCOMPARE(column(sales.model(), SaleColProduct), QStringList{"眼霜"});
    }
};

QTEST_MAIN(TestStockWindow)
#include "tst_stockwindow.moc"
