// ProductListWindow driven through its named controls with scripted dialogs:
// the tree, the list with its totals, search and stock filters, in-place
// corrections booked as purchases, deletes, context menus and the product
// editor opened from the list.
#include "catalog/CatalogLinks.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductListWindow.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "platform/DataDirectory.h"
#include "stock/StockStore.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <optional>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

namespace {

qint64 addProduct(const QString &name, const QString &number, const QString &quick, double price,
                  qint64 stock, const QString &category, const QString &brand,
                  const QByteArray &picture = {})
{
    ProductRow row;
    row.name = name;
    row.number = number;
    row.quickCode = quick;
    row.price = price;
    row.stock = stock;
    row.category = category;
    row.brand = brand;
    row.picture = picture;
    return insertProductRow(database(), row);
}

QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

QTreeWidgetItem *node(QTreeWidget *tree, const QStringList &path)
{
    QTreeWidgetItem *it = tree->topLevelItem(0);
    for (const QString &p : path) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; it && i < it->childCount(); ++i)
            if (it->child(i)->text(0) == p)
                next = it->child(i);
        it = next;
    }
    return it;
}

} // namespace

class TestProductList : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;
    qint64 tea = 0, lotion = 0, cream = 0, soap = 0;

    QString label(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The program books corrected stocks through the stock store.
        stockCorrectionLink().save = [](const QList<ProductCorrection> &c, const QString &today) {
            return StockStore().saveProductCorrections(c, today);
        };
    }

    void init()
    {
        // No purchase entry is open unless a test says so.
        purchaseLink().isEntryOpen = [] { return false; };
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        EXEC("insert into 品牌 (品牌) values ('安利'),('天狮'),('无类')");
        EXEC("insert into 类别 (类别名称,净额比例,所属品牌) values ('护肤','0','安利'),"
             "('营养','0','安利'),('护肤','0','天狮')");
        tea = addProduct("中国茶", "A12", "ZGC", 99.5, 5, "营养", "安利", imageBytes("PNG"));
        lotion = addProduct("雅姿乳液", "120", "YZRY", 20, 2, "护肤", "安利");
        cream = addProduct("天狮面霜", "B7", "TSMS", 30, -1, "护肤", "天狮");
        soap = addProduct("香皂", "C1", "XZ", 3, 0, "", "无类");
    }
    void cleanup()
    {
        home.reset();
    }

    void opensOnEveryProductWithTheTree()
    {
        ProductListWindow w;
        QCOMPARE(w.size(), QSize(869, 500));
        QVERIFY(w.titleText().startsWith("    产品管理 -> 墨泉进销存 V1.4 "));
        QCOMPARE(openWindow<ProductListWindow>(), &w);
        CHECKED(checkControlsShowWhole(&w, {"类型列表", "产品名称", "产品图片", "产品目录"}));
        ReportModel *m = w.model();
        QCOMPARE(m->columnCount(), 9);
        QCOMPARE(m->headerText(3), QString("总价钱"));
        QCOMPARE(column(m, ColName), (QStringList{"香皂", "天狮面霜", "雅姿乳液", "中国茶"}));
        QCOMPARE(m->rowCells(3), (QStringList{"中国茶", "A12", "￥99.5", "￥497.5", "￥84.575",
                                              "￥422.875", "30", "5", "营养"}));
        QCOMPARE(m->value(3), tea);
        QVERIFY(m->isCheckable());
        QCOMPARE(label(&w, "总数量"), QString("总数量:4"));
        QCOMPARE(label(&w, "当前数量"), QString("当前数量:4"));
        QCOMPARE(label(&w, "现有产品"), QString("总进货数量:6"));
        QCOMPARE(label(&w, "现有产品总余额"), QString("总进货金额:￥507.50元"));
        QCOMPARE(label(&w, "现有产品净额"), QString("总净额:￥431.38元"));

        auto *tree = child<QTreeWidget>(&w, "类型列表");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QString("产品总目录"));
        QVERIFY(root->isExpanded());
        QCOMPARE(childTexts(root), (QStringList{"安利", "天狮", "无类"}));
        QCOMPARE(childTexts(root->child(0)), (QStringList{"护肤", "营养"}));
        QCOMPARE(root->child(2)->childCount(), 0);
        QVERIFY(tree->selectedItems().isEmpty());
        QVERIFY(!child<LineEdit>(&w, "输入数量")->isVisible());
        QVERIFY(!child<QPushButton>(&w, "提交")->isVisible());
    }

    void treeNodesSelectTheList()
    {
        ProductListWindow w;
        QVERIFY(w.treeNode().isEmpty());
        auto *tree = child<QTreeWidget>(&w, "类型列表");
        node(tree, {"安利"})->setSelected(true);
        QCOMPARE(column(w.model(), ColName), (QStringList{"中国茶", "雅姿乳液"}));
        QCOMPARE(w.treeNode(), QString("安利"));
        QVERIFY(w.treeParent().isEmpty());
        tree->setCurrentItem(node(tree, {"天狮", "护肤"}));
        QCOMPARE(column(w.model(), ColName), QStringList{"天狮面霜"});
        QCOMPARE(w.treeNode(), QString("护肤"));
        QCOMPARE(w.treeParent(), QString("天狮"));
        QCOMPARE(label(&w, "当前数量"), QString("当前数量:1"));
        QCOMPARE(label(&w, "总数量"), QString("总数量:4"));
        // A brand without categories lists its products.
        tree->setCurrentItem(node(tree, {"无类"}));
        QCOMPARE(column(w.model(), ColName), QStringList{"香皂"});
        // Another product of the brand shows on a reload by selection.
        addProduct("洗发水", "D1", "XFS", 1, 1, "", "无类");
        w.reloadForCurrentNode();
        QCOMPARE(column(w.model(), ColName), (QStringList{"香皂", "洗发水"}));
        tree->setCurrentItem(node(tree, {}));
        QCOMPARE(w.model()->rowCount(), 5);
        QVERIFY(w.treeNode().isEmpty());
    }

    void searchAndStockFilters()
    {
        ProductListWindow w;
        auto *search = child<LineEdit>(&w, "搜索框内容");
        QTest::keyClicks(search, "1");
        QCOMPARE(column(w.model(), ColName), (QStringList{"香皂", "雅姿乳液", "中国茶"}));
        search->setText("zg");
        QCOMPARE(column(w.model(), ColName), QStringList{"中国茶"});
        search->setText("0");
        QCOMPARE(w.model()->rowCount(), 0);
        search->clear();
        QCOMPARE(w.model()->rowCount(), 4);

        // With 现有的存货 ticked, a brand node still lists every product in stock.
        auto *tree = child<QTreeWidget>(&w, "类型列表");
        auto *inStock = child<QCheckBox>(&w, "现有的存货");
        auto *belowZero = child<QCheckBox>(&w, "缺陷的存货");
        tree->setCurrentItem(node(tree, {"天狮"}));
        inStock->click();
        QCOMPARE(w.stockFilter(), StockFilter::InStock);
        QCOMPARE(column(w.model(), ColName), (QStringList{"中国茶", "雅姿乳液"}));
        search->setText("ts");
        QCOMPARE(column(w.model(), ColName), (QStringList{"中国茶", "雅姿乳液"}));
        belowZero->click();
        QVERIFY(!inStock->isChecked());
        QCOMPARE(column(w.model(), ColName), QStringList{"天狮面霜"});
        belowZero->click();
        QCOMPARE(w.stockFilter(), StockFilter::None);
        QCOMPARE(column(w.model(), ColName), QStringList{"天狮面霜"});
    }

    void stockCorrectionIsBookedAsAPurchase()
    {
        ProductListWindow w;
        w.show();
        // Enter in a box presses no button.
        QTest::keyClick(child<LineEdit>(&w, "搜索框内容"), Qt::Key_Return);
        QVERIFY(dlg->shown.isEmpty());
        ReportView *view = child<ReportView>(&w, "产品目录");
        const int row = w.model()->findValue(tea);
        // A real double-click on the 库存 cell lays the editor over it.
        const QRect cell = view->visualRect(w.model()->index(row, ColStock));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        auto *edit = child<LineEdit>(&w, "输入数量");
        auto *commit = child<QPushButton>(&w, "提交");
        QVERIFY(edit->isVisible());
        QVERIFY(commit->isVisible());
        QCOMPARE(edit->text(), QString("5"));
        QCOMPARE(edit->selectedText(), QString("5"));
        QCOMPARE(edit->width(), view->columnWidth(ColStock));
        QCOMPARE(commit->x(), edit->x());
        QVERIFY(commit->y() > edit->y());
        QVERIFY(!view->isEnabled());
        edit->setText("3");
        commit->click();
        QVERIFY(!edit->isVisible());
        QVERIFY(view->isEnabled());
        QCOMPARE(w.model()->text(row, ColStock), QString("3"));
        QCOMPARE(w.model()->text(row, ColValue), QString("￥298.5"));
        QCOMPARE(w.model()->text(row, ColNetValue), QString("￥253.725"));
        QCOMPARE(label(&w, "现有产品"), QString("总进货数量:4"));
        QCOMPARE(label(&w, "现有产品总余额"), QString("总进货金额:￥308.50元"));
        // Nothing is written before 保持数据.
        QCOMPARE(one("select 库存数 from 产品 where id=?", {tea}), QString("5"));

        // An edit left empty becomes 0; days of use are corrected the same way.
        const int lrow = w.model()->findValue(lotion);
        Q_EMIT view->rowDoubleClicked(lrow, ColDays);
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w.model()->text(lrow, ColDays), QString("0"));
        QVERIFY(dlg->shown.isEmpty());

        dlg->answer(DialogAnswer::Ok);
        click(&w, "保持数据");
        QCOMPARE(dlg->shown.first().text, QString("真要保存记录吗？"));
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!"));
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QCOMPARE(one("select 库存数 from 产品 where id=?", {tea}), QString("3"));
        QCOMPARE(one("select 使用天数 from 产品 where id=?", {lotion}), QString("0"));
        QCOMPARE(one("select count(*) from 进货"), QString("1"));
        Recordset rs = database().Query("select * from 进货");
        QCOMPARE(rs.text("产品名称"), QString("中国茶"));
        QCOMPARE(rs.integer("本次进货"), qint64(-2));
        QCOMPARE(rs.text("进货日期"), todayDateText());
        QCOMPARE(rs.number("进货合计"), -199.0);
        // The list was read again.
        QCOMPARE(w.model()->text(w.model()->findValue(tea), ColStock), QString("3"));
    }

    // With the list scrolled sideways, a double-click edits the cell it lands
    // on: 库存 opens the editor of 库存 over that cell, 使用天数 its own, and
    // 类别 none.
    void doubleClickOnAListScrolledSideways_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("edited"); // -1: no cell editor
        QTest::newRow("库存") << int(ColStock) << int(ColStock);
        QTest::newRow("使用天数") << int(ColDays) << int(ColDays);
        QTest::newRow("类别") << int(ColCategory) << -1;
    }
    void doubleClickOnAListScrolledSideways()
    {
        QFETCH(int, column);
        QFETCH(int, edited);
        EXEC("update 产品 set 使用天数=45 where id=?", {tea});
        ProductListWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ReportView *view = child<ReportView>(&w, "产品目录");
        view->setColumnWidth(ColName, 420);
        QScrollBar *bar = view->horizontalScrollBar();
        // The view takes the new width in a later layout pass; until then the
        // bar still has the range of the narrower list.
        QTRY_COMPARE(bar->maximum(),
                     view->horizontalHeader()->length() - view->viewport()->width());
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        const int row = w.model()->findValue(tea);
        const QRect cell = view->visualRect(w.model()->index(row, column));
        QVERIFY(view->viewport()->rect().contains(cell.center()));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        auto *edit = child<LineEdit>(&w, "输入数量");
        if (edited < 0) {
            QVERIFY(!edit->isVisible());
            return;
        }
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->text(), edited == ColStock ? QString("5") : QString("45"));
        // Laid over the cell double-clicked, as it is drawn now.
        const QRect drawn = view->visualRect(w.model()->index(row, column));
        const QPoint at = view->viewport()->mapTo(&w, drawn.topLeft());
        QCOMPARE(edit->geometry().topLeft(), at);
        QCOMPARE(edit->width(), view->columnWidth(column));
        edit->setText("16");
        child<QPushButton>(&w, "提交")->click();
        QCOMPARE(w.model()->text(row, column), QString("16"));
        QCOMPARE(w.model()->text(row, edited == ColStock ? ColDays : ColStock),
                 edited == ColStock ? QString("45") : QString("5"));
    }

    void cancelledOrFailedSaveWritesNothing_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("message");
        // The message names the product the database refused, and why.
        QTest::newRow("refused by the database")
            << false
            << QString("修改失败\n产品“雅姿乳液”的修改没有被保存，所有修改都已撤回。\n")
                + failureText(DbFailure::Constraint);
        // A book another program holds is said in Chinese.
        QTest::newRow("book locked") << true << "修改失败\n数据库正被其他程序占用，请稍后再试";
    }
    void cancelledOrFailedSaveWritesNothing()
    {
        QFETCH(bool, locked);
        QFETCH(QString, message);
        ProductListWindow w;
        w.show();
        ReportView *view = child<ReportView>(&w, "产品目录");
        auto *edit = child<LineEdit>(&w, "输入数量");
        const int row = w.model()->findValue(lotion);
        Q_EMIT view->rowDoubleClicked(row, ColStock);
        edit->setText("9");
        click(&w, "提交");

        dlg->answer(DialogAnswer::Cancel);
        click(&w, "保持数据");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(one("select 库存数 from 产品 where id=?", {lotion}), QString("2"));

        if (!locked)
            EXEC("create temp trigger refuse before insert on 进货 begin select raise(abort,'no'); "
                 "end");
        {
            std::optional<LockedBook> lock;
            if (locked) {
                lock.emplace();
                QVERIFY(lock->isHeld());
            }
            dlg->clear();
            dlg->answer(DialogAnswer::Ok);
            click(&w, "保持数据");
            QCOMPARE(dlg->messages().value(1), message);
        }
        // The list shows the stored figures again: nothing unsaved looks saved.
        w.reloadForCurrentNode();
        QCOMPARE(one("select 库存数 from 产品 where id=?", {lotion}), QString("2"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
        QCOMPARE(w.model()->text(w.model()->findValue(lotion), ColStock), QString("2"));
    }

    // A corrected stock's amounts come from the price the row was listed
    // with, every digit of it.
    void aCorrectedStockIsPricedFromTheListedPrice()
    {
        const qint64 big = addProduct("大件", "D1", "DJ", 12345678901234.0, 1, "营养", "安利");
        ProductListWindow w;
        w.show();
        const int row = w.model()->findValue(big);
        QCOMPARE(w.model()->text(row, ColPrice), QString("￥12345678901234"));
        Q_EMIT child<ReportView>(&w, "产品目录")->rowDoubleClicked(row, ColStock);
        child<LineEdit>(&w, "输入数量")->setText("2");
        click(&w, "提交");
        QCOMPARE(w.model()->text(row, ColValue), QString("￥24691357802468"));
        QCOMPARE(w.model()->number(row, ColValue), 24691357802468.0);
    }

    // Without the program's link to the stock records a save is refused, not
    // dropped silently, and the log names the link.
    void anUnfilledCorrectionLinkIsSaid()
    {
        StockCorrectionLink &link = stockCorrectionLink();
        const StockCorrectionLink saved = link;
        link.save = nullptr;
        ProductListWindow w;
        w.show();
        Q_EMIT child<ReportView>(&w, "产品目录")
            ->rowDoubleClicked(w.model()->findValue(tea), ColStock);
        child<LineEdit>(&w, "输入数量")->setText("7");
        click(&w, "提交");
        dlg->answer(DialogAnswer::Ok);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("StockCorrectionLink::save"));
        click(&w, "保持数据");
        link = saved;
        QVERIFY(dlg->lastMessage().startsWith("修改失败"));
        QCOMPARE(one("select 库存数 from 产品 where id=?", {tea}), QString("5"));
        QCOMPARE(w.model()->text(w.model()->findValue(tea), ColStock), QString("5"));
    }

    void deleteSelectedAndTicked()
    {
        ProductListWindow w;
        ReportView *view = child<ReportView>(&w, "产品目录");
        // Nothing ticked: said so, nothing asked or deleted.
        click(&w, "删除选中");
        QCOMPARE(dlg->messages(), QStringList{"没有勾选任何记录，请先勾选要删除的记录。"});
        QCOMPARE(w.model()->rowCount(), 4);
        dlg->clear();
        // Nothing selected: nothing asked.
        click(&w, "删除产品");
        QVERIFY(dlg->shown.isEmpty());

        // Cancelling still lists the products again.
        view->setCurrentRow(w.model()->findValue(soap));
        EXEC("delete from 产品 where id=?", {cream});
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "删除产品");
        QCOMPARE(column(w.model(), ColName), (QStringList{"香皂", "雅姿乳液", "中国茶"}));

        view->setCurrentRow(w.model()->findValue(soap));
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除产品");
        QCOMPARE(dlg->shown.size(), 2);
        QCOMPARE(column(w.model(), ColName), (QStringList{"雅姿乳液", "中国茶"}));
        QCOMPARE(one("select count(*) from 产品 where id=?", {soap}), QString("0"));

        // Ticked rows go together.
        addProduct("洗发水", "D1", "XFS", 1, 1, "", "无类");
        w.reloadForCurrentNode();
        ReportModel *m = w.model();
        m->setData(m->index(m->findValue(tea), 0), Qt::Checked, Qt::CheckStateRole);
        m->setData(m->index(m->findValue(lotion), 0), Qt::Checked, Qt::CheckStateRole);
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除选中");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(column(m, ColName), QStringList{"洗发水"});
        QCOMPARE(one("select count(*) from 产品"), QString("1"));

        // A delete the database refuses is reported, and nothing goes.
        addProduct("牙膏", "E1", "YG", 1, 1, "", "无类");
        w.reloadForCurrentNode();
        EXEC("create temp trigger keep before delete on 产品 when old.产品名称='洗发水' "
             "begin select raise(abort,'kept'); end");
        for (int r = 0; r < m->rowCount(); ++r)
            m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除选中");
        QCOMPARE(dlg->lastMessage(), QString("删除失败\n内容不符合数据表的要求"));
        QCOMPARE(column(m, ColName), (QStringList{"牙膏", "洗发水"}));
        view->setCurrentRow(1);
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除产品");
        QCOMPARE(dlg->lastMessage(), QString("删除失败\n内容不符合数据表的要求"));
        QCOMPARE(m->rowCount(), 2);
    }

    void selectedRowShowsPictureAndName()
    {
        ProductListWindow w;
        ReportView *view = child<ReportView>(&w, "产品目录");
        auto *picture = child<PictureBox>(&w, "产品图片");
        view->setCurrentRow(w.model()->findValue(tea));
        QCOMPARE(label(&w, "产品名称"), QString("中国茶"));
        QCOMPARE(picture->bytes(), imageBytes("PNG"));
        QCOMPARE(w.selectedProductName(), QString("中国茶"));
        QCOMPARE(w.selectedProductId(), tea);
        view->setCurrentRow(w.model()->findValue(cream));
        QCOMPARE(label(&w, "产品名称"), QString("天狮面霜"));
        QVERIFY(!picture->hasPicture());
    }

    void contextMenus()
    {
        ProductListWindow w;
        w.show();
        ReportView *view = child<ReportView>(&w, "产品目录");
        auto *empty = child<QMenu>(&w, "右键菜单");
        auto *row = child<QMenu>(&w, "右键管理");
        Q_EMIT view->rightClicked(-1, w.mapToGlobal(QPoint(300, 300)));
        QVERIFY(empty->isVisible());
        QVERIFY(!row->isVisible());
        empty->hide();
        view->setCurrentRow(w.model()->findValue(soap));
        Q_EMIT view->rightClicked(w.model()->findValue(soap), w.mapToGlobal(QPoint(300, 300)));
        QVERIFY(row->isVisible());
        row->hide();
        dlg->answer(DialogAnswer::Ok);
        child<QAction>(row, "删除")->trigger();
        QCOMPARE(w.model()->findValue(soap), -1);
        dlg->answer(DialogAnswer::Ok);
        child<QAction>(row, "修改")->trigger();
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!"));
    }

    void productEditorOpensFromTheList()
    {
        ProductListWindow w;
        w.show();
        ReportView *view = child<ReportView>(&w, "产品目录");
        auto *tree = child<QTreeWidget>(&w, "类型列表");
        tree->setCurrentItem(node(tree, {"安利"}));

        // A double-click on one of the first six columns edits that product.
        QString key;
        auto mode = ProductEditWindow::Mode::Add;
        {
            auto driver = whenOpen<ProductEditWindow>([&](ProductEditWindow *editor) {
                key = editor->keyName();
                mode = editor->mode();
                editor->close();
            });
            Q_EMIT view->rowDoubleClicked(w.model()->findValue(lotion), ColNetValue);
        }
        QCOMPARE(mode, ProductEditWindow::Mode::Edit);
        QCOMPARE(key, QString("雅姿乳液"));

        // 增加产品 opens it in add mode.
        {
            auto driver = whenOpen<ProductEditWindow>([&](ProductEditWindow *e) {
                mode = e->mode();
                e->close();
            });
            click(&w, "增加产品");
        }
        QCOMPARE(mode, ProductEditWindow::Mode::Add);

        // The editor's 删除 deletes the product of the row and the list follows.
        view->setCurrentRow(w.model()->findValue(tea));
        auto driver = whenOpen<ProductEditWindow>([&](ProductEditWindow *e) {
            dlg->answer(DialogAnswer::Ok);
            click(e, "删除");
        });
        Q_EMIT view->rowDoubleClicked(w.model()->findValue(tea), ColName);
        QCOMPARE(one("select count(*) from 产品 where id=?", {tea}), QString("0"));
        QCOMPARE(column(w.model(), ColName), QStringList{"雅姿乳液"});
    }

    // Money columns keep the form's 60 pixels at least and grow to show the
    // widest amount whole.
    void moneyColumnsShowWholeAmounts()
    {
        addProduct("大瓶", "F1", "DP", 2290.5, 7, "护肤", "安利");
        ProductListWindow w;
        ReportView *view = child<ReportView>(&w, "产品目录");
        const QFontMetrics fm(view->font());
        for (int col : {ColPrice, ColValue, ColNet, ColNetValue}) {
            QVERIFY(view->columnWidth(col) >= 60);
            for (int r = 0; r < w.model()->rowCount(); ++r)
                QVERIFY2(fm.horizontalAdvance(w.model()->text(r, col)) < view->columnWidth(col),
                         qPrintable(w.model()->text(r, col)));
        }
        QCOMPARE(view->columnWidth(ColNumber), 60); // other columns keep the form's width
    }

    // Another program holding the database: the list says it could not be
    // read, with the reason, instead of showing a catalogue without products;
    // once the lock is gone a reload lists them again.
    void aLockedDatabaseIsSaid()
    {
        auto lock = std::make_unique<LockedBook>();
        QVERIFY(lock->isHeld());
        ProductListWindow w;
        QVERIFY(dlg->messages().contains(
            QStringLiteral("无法读取产品列表：数据库正被其他程序占用，请稍后再试")));
        QVERIFY(dlg->messages().contains(
            QStringLiteral("无法读取品牌和类别：数据库正被其他程序占用，请稍后再试")));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QCOMPARE(w.model()->rowCount(), 0);
        // Neither a count of 0 nor a tree of no brands passes for the catalogue.
        QCOMPARE(label(&w, "总数量"), QString("总数量:无法读取"));
        QCOMPARE(label(&w, "当前数量"), QString("当前数量:无法读取"));
        QCOMPARE(label(&w, "现有产品"), QString("总进货数量:无法读取"));
        QCOMPARE(label(&w, "现有产品总余额"), QString("总进货金额:无法读取"));
        QCOMPARE(label(&w, "现有产品净额"), QString("总净额:无法读取"));
        QCOMPARE(child<QTreeWidget>(&w, "类型列表")->topLevelItem(0)->childCount(), 0);
        lock.reset();
        dlg->clear();
        w.reloadForCurrentNode();
        QCOMPARE(w.model()->rowCount(), 4);
        QCOMPARE(label(&w, "总数量"), QString("总数量:4"));
        QCOMPARE(label(&w, "现有产品"), QString("总进货数量:6"));
        QVERIFY(dlg->messages().isEmpty());
    }

    // A stock changed elsewhere after the list was filled is never undone by
    // a correction made against the old figure: a row's stock is written
    // only when its cell was changed, and a changed cell whose listed stock
    // no longer holds refuses the whole save.
    void aStaleListDoesNotUndoAStockChange()
    {
        ProductListWindow w;
        w.show();
        ReportView *view = child<ReportView>(&w, "产品目录");
        auto *edit = child<LineEdit>(&w, "输入数量");
        auto correct = [&](qint64 id, int col, const QString &text) {
            Q_EMIT view->rowDoubleClicked(w.model()->findValue(id), col);
            edit->setText(text);
            click(&w, "提交");
        };
        // Bought elsewhere since the list was filled: 5 → 8 and 2 → 4.
        EXEC("update 产品 set 库存数=库存数+3 where id=?", {tea});
        EXEC("update 产品 set 库存数=库存数+2 where id=?", {lotion});

        // Only the days of use changed: they are written, the stock stays.
        correct(tea, ColDays, "45");
        dlg->answer(DialogAnswer::Ok);
        click(&w, "保持数据");
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!"));
        QCOMPARE(one("select 使用天数||'/'||库存数 from 产品 where id=?", {tea}), QString("45/8"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
        QCOMPARE(w.model()->text(w.model()->findValue(tea), ColStock), QString("8"));

        // The stock cell of a stale row changed, beside a sound change of
        // another row: nothing is written, the stale row is named with both
        // figures and shows the stored ones, the other row keeps its edit.
        EXEC("update 产品 set 库存数=库存数+1 where id=?", {tea}); // 9 now, 8 listed
        correct(tea, ColStock, "6");
        correct(cream, ColDays, "15");
        dlg->clear();
        dlg->answer(DialogAnswer::Ok);
        dlg->answerChoice(messages::kTakeStored);
        click(&w, "保持数据");
        QCOMPARE(dlg->lastMessage(),
                 QString("这条记录在您打开后已被另一台电脑修改。现在保存的是：\n"
                         "产品“中国茶”：库存 9（列表中是 8），使用天数 45（列表中是 45）\n"
                         "所有修改都还没有保存。"));
        QCOMPARE(dlg->lastTitle(), QString("修改失败"));
        QCOMPARE(one("select 库存数 from 产品 where id=?", {tea}), QString("9"));
        QCOMPARE(one("select 使用天数 from 产品 where id=?", {cream}), QString("30"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));
        const int row = w.model()->findValue(tea);
        QCOMPARE(w.model()->text(row, ColStock), QString("9"));
        QCOMPARE(w.model()->text(row, ColValue), QString("￥895.5"));
        QCOMPARE(w.model()->text(w.model()->findValue(cream), ColDays), QString("15"));

        // Saved again against the stored figure, the correction goes through.
        correct(tea, ColStock, "6");
        dlg->answer(DialogAnswer::Ok);
        click(&w, "保持数据");
        QCOMPARE(dlg->lastMessage(), QString("修改成功!!!"));
        QCOMPARE(one("select 库存数 from 产品 where id=?", {tea}), QString("6"));
        QCOMPARE(one("select 使用天数 from 产品 where id=?", {cream}), QString("15"));
        QCOMPARE(column("select 本次进货||'/'||产品定价||'/'||进货合计 from 进货"),
                 QStringList{"-3/99.5/-298.5"});
    }

    // A cell whose figure another desk changed after the list showed it,
    // the days of use as well as the stock: the save is refused with the
    // stored figures; kept, what was typed is saved against them (the stock
    // booked from the stored figure); with the box closed nothing changes
    // and the next save asks again.
    void aStaleCellIsKeptAndSavedOver_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("saved");
        QTest::newRow("days of use")
            << int(ColDays) << "update 产品 set 使用天数=60 where id=?"
            << "产品“中国茶”：库存 5（列表中是 5），使用天数 60（列表中是 30）" << "45/5";
        QTest::newRow("stock")
            << int(ColStock) << "update 产品 set 库存数=9 where id=?"
            << "产品“中国茶”：库存 9（列表中是 5），使用天数 30（列表中是 30）" << "30/45";
    }
    void aStaleCellIsKeptAndSavedOver()
    {
        QFETCH(int, column);
        QFETCH(QString, elsewhere);
        QFETCH(QString, refusal);
        QFETCH(QString, saved);
        ProductListWindow w;
        w.show();
        const int row = w.model()->findValue(tea);
        Q_EMIT child<ReportView>(&w, "产品目录")->rowDoubleClicked(row, column);
        child<LineEdit>(&w, "输入数量")->setText("45");
        click(&w, "提交");
        EXEC(elsewhere, {tea});
        const QString stored = one("select 使用天数||'/'||库存数 from 产品 where id=?", {tea});
        const QString message = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n" + refusal
            + "\n所有修改都还没有保存。";

        dlg->answer(DialogAnswer::Ok); // 真要保存记录吗？
        click(&w, "保持数据");         // the choice box closed
        QCOMPARE(dlg->lastMessage(), message);
        QCOMPARE(one("select 使用天数||'/'||库存数 from 产品 where id=?", {tea}), stored);
        QCOMPARE(w.model()->text(row, column), QString("45"));

        dlg->clear();
        dlg->answer(DialogAnswer::Ok);
        dlg->answerChoice(messages::kKeepMine);
        click(&w, "保持数据");
        QCOMPARE(dlg->messages(), (QStringList{"真要保存记录吗？", message, "修改成功!!!"}));
        QCOMPARE(one("select 使用天数||'/'||库存数 from 产品 where id=?", {tea}), saved);
        // A stock kept over another desk's is booked from the stored figure.
        QCOMPARE(one("select coalesce(sum(本次进货), 0) from 进货"),
                 QString(column == ColStock ? "36" : "0"));
    }

    // The editor's "+" enters a purchase; left with 退出 the editor still
    // changed the stock, and the list shows it.
    void theListFollowsAPurchaseEnteredFromTheEditor()
    {
        PurchaseLink &link = purchaseLink();
        const PurchaseLink saved = link;
        link.isEntryOpen = [] { return false; };
        link.enterPurchase = [](QWidget *, const QString &name) {
            EXEC("update 产品 set 库存数=库存数+3 where 产品名称=?", {name});
        };
        ProductListWindow w;
        w.show();
        bool changed = false;
        {
            auto driver = whenOpen<ProductEditWindow>([&](ProductEditWindow *e) {
                click(e, "增加库存");
                changed = e->changedData();
                click(e, "退出");
            });
            Q_EMIT w.view()->rowDoubleClicked(w.model()->findValue(tea), ColName);
        }
        link = saved;
        QVERIFY(changed);
        QCOMPARE(w.model()->text(w.model()->findValue(tea), ColStock), QString("8"));

        // Changing only the days of use afterwards leaves the stock as bought.
        Q_EMIT w.view()->rowDoubleClicked(w.model()->findValue(tea), ColDays);
        child<LineEdit>(&w, "输入数量")->setText("40");
        click(&w, "提交");
        dlg->answer(DialogAnswer::Ok);
        click(&w, "保持数据");
        QCOMPARE(one("select 使用天数||'/'||库存数 from 产品 where id=?", {tea}), QString("40/8"));
        QCOMPARE(one("select count(*) from 进货"), QString("0"));

        // An editor left without a change does not reload the list: an
        // unsaved correction stays.
        Q_EMIT w.view()->rowDoubleClicked(w.model()->findValue(lotion), ColStock);
        child<LineEdit>(&w, "输入数量")->setText("7");
        click(&w, "提交");
        {
            auto driver = whenOpen<ProductEditWindow>([&](ProductEditWindow *e) {
                changed = e->changedData();
                click(e, "退出");
            });
            Q_EMIT w.view()->rowDoubleClicked(w.model()->findValue(tea), ColName);
        }
        QVERIFY(!changed);
        QCOMPARE(w.model()->text(w.model()->findValue(lotion), ColStock), QString("7"));
    }

    // The stock of a seller's ten years is worth tens of millions: every
    // figure under the list shows whole, side by side, inside its group.
    void totalLabelsShowTheirWholeFigure()
    {
        for (int i = 0; i < 3; ++i)
            addProduct(QStringLiteral("大库存%1").arg(i), QStringLiteral("D%1").arg(i), "DKC",
                       99999.99, 33333, "护肤", "安利");
        ProductListWindow w;
        w.show();
        CHECKED(checkLabelsShowWhole(&w, {"总数量", "当前数量", "现有产品", "现有产品总余额", "现有产品净额"},
                                     child<QWidget>(&w, "分组框1")->width()));
        QVERIFY(child<QLabel>(&w, "现有产品总余额")->text().contains("9999"));
    }

    void tenThousandProducts()
    {
        {
            Transaction tx(database());
            for (int i = 1; i <= 10000; ++i)
                addProduct(QString("产品%1").arg(i), QString::number(i), "CP", 10, 2, "护肤", "安利");
            QVERIFY(tx.commit());
        }
        ProductListWindow w;
        QCOMPARE(w.model()->rowCount(), 10004);
        QCOMPARE(w.model()->text(0, ColName), QString("产品10000"));
        QCOMPARE(w.model()->text(9999, ColName), QString("产品1"));
        QCOMPARE(label(&w, "当前数量"), QString("当前数量:10004"));
        QCOMPARE(label(&w, "现有产品"), QString("总进货数量:20006"));
        QCOMPARE(label(&w, "现有产品总余额"), QString("总进货金额:￥200507.50元"));
        QCOMPARE(w.model()->findValue(tea), 10003);
    }
};

QTEST_MAIN(TestProductList)
#include "tst_productlist.moc"
