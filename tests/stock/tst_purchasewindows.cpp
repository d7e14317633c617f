// The purchase entry and the purchase list driven through their named
// controls with scripted dialogs: the four openings of the entry, its figures
// and saves, the list's views, totals and deletions, and the ways the list
// opens the entry.
#include "app/WindowLinks.h"
#include "catalog/CatalogLinks.h"
#include "catalog/ProductFinderWindow.h"
#include "chrome/FormKit.h"
#include "stock/ListFilterWindow.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/PurchaseListWindow.h"
#include "stock/PurchaseStore.h"
#include "store/DateText.h"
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
#include <QDateEdit>
#include <QTest>
#include <memory>
#include <optional>

using namespace moquan;
using namespace moquan::testing;

using Entry = PurchaseEntryWindow;
using List = PurchaseListWindow;

namespace {

// Takes the product number and quick code as well, since the entry's quick search finds products
// by them.
void addProduct(const QString &name, const QString &number, const QString &quick, double price,
                qint64 stock)
{
    insertProduct(name, number, quick, price, stock);
}

// Reads the stock by product name, so a product is asked for under the name it has now.
qint64 stockOf(const QString &name)
{
    return one(QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {name}).toLongLong();
}

// The purchase list with its store calls in reach, to see the failure a
// delete hands the window.
class ListProbe : public List {
public:
    using List::List;
    using List::deleteRow;
    using List::deleteRows;
};

// Adds through the store with order number 7 and gives the new id, or 0 when the add fails;
// listCellsAndTotals reads that 7 back in the list's number column.
qint64 purchase(const QString &product, qint64 quantity, const QString &date,
                const QString &remark = {})
{
    PurchaseInput in;
    in.product = product;
    in.date = date;
    in.quantity = QString::number(quantity);
    in.remark = remark;
    in.number = QStringLiteral("7");
    return PurchaseStore().addPurchase(in).ok() ? database().lastInsertId() : 0;
}

// One reader for fields that are line edits and figures that are labels: a QLineEdit of that name
// is read when there is one, otherwise the QLabel.
QString text(QWidget *w, const char *name)
{
    if (auto *e = childOrNull<QLineEdit>(w, QString::fromUtf8(name)))
        return e->text();
    return child<QLabel>(w, name)->text();
}

// Sets the whole text in one step; the entry's figures are checked right after such calls.
void type(QWidget *w, const char *name, const QString &t) { child<QLineEdit>(w, name)->setText(t); }

// Fails the test when the item is not in the box. setCurrentIndex alone does not emit activated,
// which Qt sends only for a user's choice, so it is emitted here for the window to react as to a
// pick.
void choose(QComboBox *box, const QString &item)
{
    const int i = box->findText(item);
    QVERIFY2(i >= 0, qPrintable(item));
    box->setCurrentIndex(i);
    emit box->activated(i);
}

// Each named label shows its whole text, inside its group and clear of the
// label before it.
void labelsShowWhole(QWidget *w, const QStringList &names)
{
    // previous starts invalid, so the first label skips the overlap check.
    QRect previous;
    for (const QString &name : names) {
        auto *l = child<QLabel>(w, qPrintable(name));
        QVERIFY(l);
        // The text's drawn width must fit inside the label, or part of the figure would be cut.
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(QStringLiteral("%1 is %2 wide").arg(l->text()).arg(l->width())));
        // The label must also end inside its parent group.
        QVERIFY2(l->geometry().right() < l->parentWidget()->width(), qPrintable(l->text()));
        // Labels at the same y sit on one row, and each must start to the right of the one before.
        if (previous.isValid() && previous.y() == l->y())
            QVERIFY2(previous.right() < l->x(), qPrintable(l->text()));
        previous = l->geometry();
    }
}

ListFilter allView()
{
    ListFilter v;
    v.kind = ListFilter::Kind::All;
    return v;
}

} // namespace

class TestPurchaseWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        // dlg records every message, title and icon the windows show and gives the scripted
        // answers, so no dialog waits for a user.
        dlg = ScriptedDialogs::installNew();
        // Every test starts from these two products: 蛋白粉 at 99.9 with stock 10, 钙片 at 12.5 with
        // stock 0; most figures below are derived from them.
        CHECKED(addProduct(QStringLiteral("蛋白粉"), QStringLiteral("123"), QStringLiteral("DBF"),
                           99.9, 10));
        CHECKED(addProduct(QStringLiteral("钙片"), QStringLiteral("456"), QStringLiteral("GP"),
                           12.5, 0));
    }
    void cleanup() { home.reset(); }

    // "查找" opens the list filter; the date range it hands back is listed.
    void findShowsTheChosenRange()
    {
        // Two purchases a month apart, so only the March one falls in the range chosen below.
        QVERIFY(purchase(QStringLiteral("蛋白粉"), 2, QStringLiteral("2011-03-05")));
        QVERIFY(purchase(QStringLiteral("钙片"), 3, QStringLiteral("2011-04-20")));
        PurchaseListWindow list;
        list.show();
        // A range found while every purchase was shown unticks 显示全部.
        child<QCheckBox>(&list, "显示全部")->click();
        // Set up before the 查找 click that opens the filter: it ticks 按日期, sets 2011-03-01 to
        // 2011-03-31 and confirms.
        auto driver = whenOpen<ListFilterWindow>([](ListFilterWindow *f) {
            child<QCheckBox>(f, "按日期")->click();
            child<QDateEdit>(f, "日期框1")->setDate(QDate(2011, 3, 1));
            child<QDateEdit>(f, "日期框2")->setDate(QDate(2011, 3, 31));
            click(f, "确定");
        });
        click(&list, "查找");
        QCOMPARE(list.listView().kind, ListFilter::Kind::DateRange);
        QCOMPARE(list.listView().from, QString("2011-03-01"));
        // Only the 2011-03-05 purchase lies in the range.
        QCOMPARE(list.model()->rowCount(), 1);
        QVERIFY(!child<QCheckBox>(&list, "显示全部")->isChecked());
    }

    void entryOpenings_data()
    {
        // Per opening: the name shown, whether the name and quick-code fields take input, the
        // quantity and date shown, and whether an order number is filled in.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("choosable");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("numbered");
        const QString today = todayDateText();
        QTest::newRow("for a product")
            << int(Entry::Mode::ForProduct) << "蛋白粉" << false << "" << today << true;
        QTest::newRow("from the stock window")
            << int(Entry::Mode::FromStock) << "蛋白粉" << false << "" << today << true;
        // The list's current product gives the figures; the name box stays empty.
        QTest::newRow("quick") << int(Entry::Mode::Quick) << "" << true << "" << today << true;
        // Only the modify opening shows the purchase's own quantity and date, and it fills in no
        // order number.
        QTest::newRow("modify") << int(Entry::Mode::Modify) << "蛋白粉" << false << "5"
                                << "2011-03-05" << false;
    }
    void entryOpenings()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(bool, choosable);
        QFETCH(QString, quantity);
        QFETCH(QString, date);
        QFETCH(bool, numbered);
        // 10 + 5 brings 蛋白粉 to 15, which every opening shows as the stock before; 15 × 99.9 =
        // 1498.5 is that stock's worth.
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 5, QStringLiteral("2011-03-05"),
                                   QStringLiteral("周末"));
        Entry::Opening o;
        o.mode = Entry::Mode(mode);
        o.product = QStringLiteral("蛋白粉");
        // Only the modify opening names the purchase; the others get id 0.
        o.purchaseId = mode == int(Entry::Mode::Modify) ? id : 0;
        Entry w(o);
        QCOMPARE(text(&w, "产品名称"), name);
        QCOMPARE(child<QLineEdit>(&w, "产品名称")->isEnabled(), choosable);
        QCOMPARE(child<QLineEdit>(&w, "快速取词")->isEnabled(), choosable);
        QCOMPARE(text(&w, "进货前库存数"), QStringLiteral("15"));
        QCOMPARE(text(&w, "本次进货数"), quantity);
        QCOMPARE(text(&w, "日期框"), date);
        QCOMPARE(text(&w, "进货单号").isEmpty(), !numbered);
        // 删除 is enabled only when a purchase is being modified.
        QCOMPARE(child<QPushButton>(&w, "删除")->isEnabled(), mode == int(Entry::Mode::Modify));
        // A modified purchase starts from the stock it already brought.
        QCOMPARE(text(&w, "进货后库存数"), QStringLiteral("15"));
        QCOMPARE(text(&w, "原有库存金额"), QStringLiteral("原有库存金额:￥1498.5"));
    }

    // A purchase that cannot be read opens with the reason, not as an empty
    // purchase to be saved over.
    void aPurchaseThatCannotBeReadIsNotShownEmpty()
    {
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 5, QStringLiteral("2011-03-05"));
        // While the lock is held the purchase cannot be read, and the read fails as Busy.
        LockedBook lock;
        QVERIFY(lock.isHeld());
        Entry w(Entry::Opening::modify(id, QStringLiteral("蛋白粉")));
        QVERIFY(dlg->messages().contains(QStringLiteral("无法读取这条进货记录：")
                                         + failureText(DbFailure::Busy)));
        // Both buttons are off and the quantity stays empty, so nothing can be saved over the
        // purchase.
        QVERIFY(!child<QPushButton>(&w, "确定")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "删除")->isEnabled());
        QCOMPARE(text(&w, "本次进货数"), QString());
    }

    // A product that cannot be read gives no figures, not a stock of 0 worth
    // ￥0: the window says why, once while the lock lasts, keeps what was
    // typed, and saves nothing without them.
    void figuresThatCannotBeReadAreSaid_data()
    {
        QTest::addColumn<QString>("step");
        // told is how many times the busy message is shown: once for opening locked, once for two
        // typings under one lock, and once more for the 确定 after them.
        QTest::addColumn<int>("told");
        QTest::newRow("opened") << "open" << 1;
        QTest::newRow("quantity typed") << "type" << 1;
        QTest::newRow("saved") << "save" << 2;
    }
    void figuresThatCannotBeReadAreSaid()
    {
        QFETCH(QString, step);
        QFETCH(int, told);
        const QString busy = QStringLiteral("无法读取产品资料：") + failureText(DbFailure::Busy);
        // In the open row the lock is taken before the entry is built; the other rows open on a
        // free book and lock it afterwards.
        std::optional<LockedBook> lock;
        if (step == "open")
            lock.emplace();
        Entry w(Entry::Opening::forProduct(QStringLiteral("蛋白粉")));
        if (!lock) {
            QCOMPARE(text(&w, "进货前库存数"), QStringLiteral("10"));
            lock.emplace();
            type(&w, "本次进货数", QStringLiteral("3"));
            // Two edits under the same lock, to show the message is not repeated for each.
            type(&w, "本次进货数", QStringLiteral("30"));
        }
        QVERIFY(lock->isHeld());
        if (step == "save")
            click(&w, "确定");
        // QStringList(told, busy) holds told copies of the same message.
        QCOMPARE(dlg->messages(), QStringList(told, busy));
        QCOMPARE(dlg->lastTitle(), QStringLiteral("失败"));
        QCOMPARE(text(&w, "产品名称"), QStringLiteral("蛋白粉"));
        // Only the open row had nothing typed; the other rows keep the last typed 30.
        QCOMPARE(text(&w, "本次进货数"), step == "open" ? QString() : QStringLiteral("30"));
        QCOMPARE(text(&w, "进货前库存数"), QString());
        QCOMPARE(text(&w, "进货后库存数"), QString());
        for (const char *figure : {"本次预算金额", "原有库存金额", "进货后总金额"})
            QVERIFY2(!text(&w, figure).contains(QStringLiteral("￥")), figure);
        lock.reset();
        // The entry did not end accepted and no purchase was written while the figures were
        // missing.
        QVERIFY(w.result() != QDialog::Accepted);
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("0"));
        // Once the book is free the figures are read again.
        type(&w, "本次进货数", QStringLiteral("3"));
        // With the book free again: 10 + 3 = 13 in stock and 3 × 99.9 = 299.7 for this purchase.
        QCOMPARE(text(&w, "进货后库存数"), QStringLiteral("13"));
        QCOMPARE(text(&w, "本次预算金额"), QStringLiteral("本次预算金额:￥299.7"));
    }

    void presetDateReplacesToday()
    {
        Entry w(Entry::Opening::quick(QString(), QStringLiteral("2011-02-03")));
        QCOMPARE(text(&w, "日期框"), QStringLiteral("2011-02-03"));
        // An opening without a preset date shows today again, so the preset does not stick to
        // later entries.
        Entry next(Entry::Opening::quick(QString()));
        QCOMPARE(text(&next, "日期框"), todayDateText());
    }

    void entryAddsWithFiguresAndStock()
    {
        // Worked figures for 3 at 99.9: stock 10 + 3 = 13, this purchase 3 × 99.9 = 299.7, stock
        // before 10 × 99.9 = 999, and after 999 + 299.7 = 1298.7.
        auto driver = whenOpen<Entry>([](Entry *w) {
            type(w, "本次进货数", QStringLiteral("3"));
            QCOMPARE(text(w, "进货后库存数"), QStringLiteral("13"));
            QCOMPARE(text(w, "本次预算金额"), QStringLiteral("本次预算金额:￥299.7"));
            QCOMPARE(text(w, "原有库存金额"), QStringLiteral("原有库存金额:￥999"));
            QCOMPARE(text(w, "进货后总金额"), QStringLiteral("进货后总金额:￥1298.7"));
            // The typed number replaces the one filled in and is stored as typed.
            type(w, "进货单号", QStringLiteral("A-001"));
            click(w, "确定");
        });
        // The product editor's "+" reaches the entry through the link.
        fillWindowLinks();
        purchaseLink().enterPurchase(nullptr, QStringLiteral("蛋白粉"));
        QCOMPARE(dlg->lastMessage(), QStringLiteral("添加成功"));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 13);
        // The stored net is 3 × 84.915 = 254.745, 84.915 being 99.9 × 0.85.
        QCOMPARE(one(QStringLiteral("select 进货单号||'|'||进货合计||'|'||进货净额 from 进货")),
                 QStringLiteral("A-001|299.7|254.745"));
    }

    void entryRefusesAndStaysOpen_data()
    {
        // message is the whole text shown: 添加失败, a line break, then the reason.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown product")
            << "没有的产品"
            << "3"
            << "2011-03-05"
            << "添加失败\n产品“没有的产品”不在产品目录中，请从列表中选择产品。";
        QTest::newRow("no date") << "钙片"
                                 << "3"
                                 << ""
                                 << "添加失败\n请填写进货日期。";
        QTest::newRow("letters") << "钙片"
                                 << "三"
                                 << "2011-03-05"
                                 << "添加失败\n本次进货数必须是一个整数。";
    }
    void entryRefusesAndStaysOpen()
    {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, date);
        QFETCH(QString, message);
        auto driver = whenOpen<Entry>([&](Entry *w) {
            type(w, "产品名称", name);
            type(w, "本次进货数", quantity);
            type(w, "日期框", date);
            click(w, "确定");
            // After a refused save the entry is still open for the input to be corrected.
            QVERIFY(w->isVisible());
            QCOMPARE(dlg->lastMessage(), message);
        });
        // The entry never ends accepted, and no purchase is written.
        QCOMPARE(openModal<Entry>(nullptr, Entry::Opening::quick(QString())),
                 int(QDialog::Rejected));
        QCOMPARE(one(QStringLiteral("select count(*) from 进货")), QStringLiteral("0"));
    }

    void quickSearchChoosesTheProduct_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // 45 is part of 钙片's number 456 and dbf matches the quick code DBF in another case;
        // neither product's number nor quick code contains a 0, so that row finds nothing.
        QTest::newRow("by number") << "45" << QStringList{"钙片"};
        QTest::newRow("by quick code") << "dbf" << QStringList{"蛋白粉"};
        QTest::newRow("0 is a quick code") << "0" << QStringList{};
    }
    void quickSearchChoosesTheProduct()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Opened quick on 蛋白粉; the search below may choose another product.
        Entry w(Entry::Opening::quick(QStringLiteral("蛋白粉")));
        type(&w, "快速取词", typed);
        auto *list = child<QListWidget>(&w, "列表");
        QCOMPARE(lines(list), found);
        if (found.isEmpty())
            return;
        // The click on the first found item is sent straight to the list.
        emit list->itemClicked(list->item(0));
        QCOMPARE(w.product(), found.first());
        QCOMPARE(text(&w, "产品名称"), found.first());
        // Choosing fills in the product and hides the list.
        QVERIFY(list->isHidden());
    }

    void quickPurchaseOfTheListsProduct()
    {
        // Dated today, so the list as first opened shows it; 钙片 goes from 0 to 2.
        CHECKED(purchase(QStringLiteral("钙片"), 2, todayDateText()));
        List l;
        l.view()->setCurrentRow(0);
        QCOMPARE(l.currentProduct(), QStringLiteral("钙片"));
        // Saved with the name box untouched: the list's product is bought.
        auto driver = whenOpen<Entry>([](Entry *w) {
            QCOMPARE(text(w, "产品名称"), QString());
            QCOMPARE(text(w, "进货前库存数"), QStringLiteral("2"));
            type(w, "本次进货数", QStringLiteral("4"));
            click(w, "确定");
        });
        // 2 + 4 = 6, and the new purchase adds a second row to the list.
        l.quickPurchase();
        QCOMPARE(stockOf(QStringLiteral("钙片")), 6);
        QCOMPARE(l.model()->rowCount(), 2);
    }

    void purchaseByCategoryThroughTheFinder()
    {
        List l;
        std::optional<ModalDriver> entry;
        // The finder is driven when it opens: gp finds 钙片, which is picked and confirmed.
        auto finder = whenOpen<ProductFinderWindow>([&](ProductFinderWindow *f) {
            type(f, "快速取词", QStringLiteral("gp"));
            child<QListWidget>(f, "产品")->setCurrentRow(0);
            // The entry's driver goes into the outer optional so it outlives this lambda; the
            // entry is expected in ForProduct mode on the product picked in the finder.
            entry.emplace(whenOpen<Entry>([](Entry *w) {
                QCOMPARE(w->mode(), Entry::Mode::ForProduct);
                QCOMPARE(text(w, "产品名称"), QStringLiteral("钙片"));
                type(w, "本次进货数", QStringLiteral("3"));
                click(w, "确定");
            }));
            click(f, "确定");
        });
        // 钙片 goes from 0 to 3, and the list shows that one purchase.
        l.purchaseByCategory();
        QCOMPARE(stockOf(QStringLiteral("钙片")), 3);
        QCOMPARE(column(l.view(), List::ColProduct), QStringList{"钙片"});
    }

    void modifyFromTheList()
    {
        const qint64 id = purchase(QStringLiteral("蛋白粉"), 5, todayDateText());
        // The stock is moved to 20 after the purchase of 5, so changing it to 8 shows 20 + 3 = 23
        // before saving.
        EXEC(QStringLiteral("update 产品 set 库存数=20"));
        List l;
        l.view()->setCurrentRow(0);
        auto driver = whenOpen<Entry>([](Entry *w) {
            QCOMPARE(text(w, "本次进货数"), QStringLiteral("5"));
            type(w, "本次进货数", QStringLiteral("8"));
            QCOMPARE(text(w, "进货后库存数"), QStringLiteral("23"));
            click(w, "确定");
        });
        click(&l, "修改");
        QCOMPARE(dlg->lastMessage(), QStringLiteral("修改成功"));
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 23);
        QCOMPARE(column(l.view(), List::ColQuantity), QStringList{"8"});
        // The row keeps the same id, so the purchase was changed in place, not added anew.
        QCOMPARE(l.model()->value(0), id);
    }

    void deleteFromTheEntry()
    {
        purchase(QStringLiteral("蛋白粉"), 5, todayDateText());
        EXEC(QStringLiteral("update 产品 set 库存数=3"));
        List l;
        l.view()->setCurrentRow(0);
        // modify opens the entry on the current row, and 删除 there deletes the purchase.
        auto driver = whenOpen<Entry>([](Entry *w) { click(w, "删除"); });
        l.modify();
        QCOMPARE(dlg->lastMessage(), QStringLiteral("删除成功"));
        // The stock was set to 3, and deleting the purchase of 5 leaves 3 − 5 = −2.
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), -2);
        QCOMPARE(l.model()->rowCount(), 0);
    }

    void listCellsAndTotals()
    {
        // 蛋白粉 is repriced before it is bought, so its one purchase totals 1500000.
        EXEC(QStringLiteral("update 产品 set 产品定价=1500000 where 产品名称='蛋白粉'"));
        purchase(QStringLiteral("钙片"), 3, QStringLiteral("2011-03-05"), QStringLiteral("第一批"));
        purchase(QStringLiteral("蛋白粉"), 1, QStringLiteral("2011-03-31"));
        purchase(QStringLiteral("钙片"), 1, QStringLiteral("2011-04-01"));
        List l;
        choose(child<QComboBox>(&l, "年"), QStringLiteral("2011"));
        // Choosing the year and then the month switches the list to a Month view of March 2011:
        // the 03-05 and 03-31 purchases.
        choose(child<QComboBox>(&l, "月"), QStringLiteral("3"));
        QCOMPARE(l.listView().kind, ListFilter::Kind::Month);
        QCOMPARE(l.model()->rowCount(), 2);
        // Row 1 is the older 03-05 purchase of 钙片: price 12.5, net 12.5 × 0.85 = 10.625, total 3 ×
        // 12.5 = 37.5, net total 3 × 10.625 = 31.875, then remark, number 7 and category.
        QCOMPARE(l.model()->rowCells(1),
                 QStringList({"钙片", "456", "2011-03-05", "￥12.5", "￥10.625", "3", "￥37.5",
                              "￥31.875", "第一批", "7", "护肤"}));
        QCOMPARE(l.model()->text(0, List::ColTotal), QStringLiteral("￥1500000"));
        QCOMPARE(text(&l, "总数量"), QStringLiteral("总进货数量:4"));
        // Totals of the two rows: quantity 1 + 3 = 4, amount 1500000 + 37.5 shown with two
        // decimals, and net 1275000 + 31.875 = 1275031.875 shown as 1275031.88.
        QCOMPARE(text(&l, "现有产品总余额"), QStringLiteral("总进货金额:￥1500037.50元"));
        QCOMPARE(text(&l, "现有产品净额"), QStringLiteral("总净额:￥1275031.88元"));

        auto *all = child<QCheckBox>(&l, "显示全部");
        // 显示全部 lists all three purchases, newest first.
        all->click();
        QCOMPARE(column(l.view(), List::ColDate),
                 QStringList({"2011-04-01", "2011-03-31", "2011-03-05"}));
        choose(child<QComboBox>(&l, "月"), QStringLiteral("4"));
        // Choosing a month unticks 显示全部 and lists April only.
        QVERIFY(!all->isChecked());
        QCOMPARE(column(l.view(), List::ColDate), QStringList{"2011-04-01"});
        const QStringList years = items(child<QComboBox>(&l, "年"));
        // The year box runs from 2007 to next year.
        QCOMPARE(years.first(), QStringLiteral("2007"));
        QCOMPARE(years.last(), QString::number(QDate::currentDate().year() + 1));
    }

    // 进货单号 widens to show the longest number whole (a number taken from
    // the date and time was cut to "20261…"), and keeps the form's width for
    // short ones.
    void orderNumbersShowWhole_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("date and time") << "20261213174813";
        QTest::newRow("short") << "7";
        QTest::newRow("words") << "十二月第三批（补货）";
    }
    void orderNumbersShowWhole()
    {
        QFETCH(QString, number);
        purchase(QStringLiteral("钙片"), 3, QStringLiteral("2011-03-05"));
        purchase(QStringLiteral("钙片"), 1, QStringLiteral("2011-03-06"));
        // Set straight in the row of 2011-03-05, the older of the two, so it is the last row once
        // all are shown newest first.
        EXEC("update 进货 set 进货单号=? where 进货日期='2011-03-05'", {number});
        List l;
        l.show();
        child<QCheckBox>(&l, "显示全部")->click();
        QCOMPARE(l.model()->text(l.model()->rowCount() - 1, List::ColOrderNumber), number);
        ReportView *view = l.view();
        const int width = view->columnWidth(List::ColOrderNumber);
        const int text = view->fontMetrics().horizontalAdvance(number);
        // The column is at least the text's width plus 8 and never narrower than 60; a number that
        // fits in 60 with 12 to spare leaves it at exactly 60.
        QVERIFY2(width >= text + 8, qPrintable(QStringLiteral("%1 < %2 + 8").arg(width).arg(text)));
        QVERIFY(width >= 60);
        if (text + 12 <= 60)
            QCOMPARE(width, 60);
    }

    void deletionsRestoreStockAndKeepTheView()
    {
        // 钙片 gets 3 + 4 + 1 = 8 in stock and 蛋白粉 10 + 2 = 12.
        purchase(QStringLiteral("钙片"), 3, QStringLiteral("2011-03-05"));
        purchase(QStringLiteral("钙片"), 4, QStringLiteral("2011-03-06"));
        purchase(QStringLiteral("蛋白粉"), 2, QStringLiteral("2011-03-07"));
        purchase(QStringLiteral("钙片"), 1, QStringLiteral("2011-03-08"));
        List l;
        ListFilter byProduct;
        byProduct.kind = ListFilter::Kind::Product;
        byProduct.product = QStringLiteral("钙片");
        l.showView(byProduct);
        // The product view shows 钙片's three purchases, newest first: 03-08, 03-06, 03-05.
        QCOMPARE(l.model()->rowCount(), 3);

        // With nothing ticked, nothing is asked or deleted.
        click(&l, "删除选中");
        QCOMPARE(dlg->lastMessage(), QStringLiteral("没有勾选任何记录，请先勾选要删除的记录。"));
        // Two purchases of one product ticked: both take their stock back.
        l.model()->setChecked(1, true);
        l.model()->setChecked(2, true);
        // Rows 1 and 2 are the 03-06 and 03-05 purchases, so 钙片 keeps 8 − 4 − 3 = 1.
        click(&l, "删除选中");
        QCOMPARE(dlg->lastMessage(), QStringLiteral("删除成功"));
        QCOMPARE(stockOf(QStringLiteral("钙片")), 1);
        QCOMPARE(l.listView().kind, ListFilter::Kind::Product);
        QCOMPARE(column(l.view(), List::ColDate), QStringList{"2011-03-08"});

        // Cancelled, then confirmed.
        l.view()->setCurrentRow(0);
        // Only the first 删除 below is cancelled and deletes nothing; the second goes through.
        dlg->answer(DialogAnswer::Cancel);
        click(&l, "删除");
        QCOMPARE(stockOf(QStringLiteral("钙片")), 1);
        click(&l, "删除");
        // The last 钙片 purchase of 1 is gone and its stock with it; 蛋白粉 is never touched and stays
        // at 12.
        QCOMPARE(stockOf(QStringLiteral("钙片")), 0);
        QCOMPARE(l.model()->rowCount(), 0);
        QCOMPARE(stockOf(QStringLiteral("蛋白粉")), 12);

        // No current row: nothing happens.
        l.showView(allView());
        dlg->clear();
        // The new view leaves no current row, so 删除 shows no dialog at all.
        click(&l, "删除");
        QVERIFY(dlg->shown.isEmpty());
    }

    // A delete from the list on a book another program holds fails as busy
    // (not as a refusal of the store) and the window says why in those words.
    void aDeleteOnALockedBookSaysItIsBusy()
    {
        CHECKED(addProduct(QStringLiteral("钙片"), QStringLiteral("C1"), QString(), 10, 0));
        const qint64 a = purchase(QStringLiteral("钙片"), 3, todayDateText());
        const qint64 b = purchase(QStringLiteral("钙片"), 4, todayDateText());
        QVERIFY(a > 0 && b > 0);
        ListProbe l;
        l.view()->setCurrentRow(0);
        {
            LockedBook lock;
            QVERIFY(lock.isHeld());
            // The store call fails as Busy, with the busy text as its reason, not as a refusal.
            const Done single = l.deleteRow(a);
            QCOMPARE(single.kind(), DbFailure::Busy);
            QCOMPARE(single.reason(), failureText(DbFailure::Busy));
            QCOMPARE(l.deleteRows({a, b}).kind(), DbFailure::Busy);
            dlg->clear();
            click(&l, "删除");
            // The window shows 删除失败 and then the same busy text on the next line.
            QCOMPARE(dlg->messages().last(), "删除失败\n" + failureText(DbFailure::Busy));
        }
        // No delete went through while the book was held, so the stock still has the 7 both
        // purchases brought.
        QCOMPARE(stockOf(QStringLiteral("钙片")), 7);
    }

    // A book another program holds is said, and the list keeps no purchase
    // or total that would pass for the view's; once the book is free the
    // view lists again.
    void aLockedBookIsSaidNotListedAsEmpty()
    {
        CHECKED(purchase(QStringLiteral("钙片"), 3, todayDateText()));
        List l;
        QCOMPARE(l.model()->rowCount(), 1);
        const QStringList names = {"总数量", "现有产品总余额", "现有产品净额"};
        {
            LockedBook locked;
            QVERIFY(locked.isHeld());
            dlg->clear();
            // Listing again under the lock shows the reason, titled 失败 with a warning icon.
            child<QCheckBox>(&l, "显示全部")->click();
            QCOMPARE(dlg->messages(),
                     QStringList{"无法读取进货列表：数据库正被其他程序占用，请稍后再试"});
            QCOMPARE(dlg->lastTitle(), QStringLiteral("失败"));
            QCOMPARE(dlg->shown.last().icon, DialogIcon::Warning);
            // Rows and every total are cleared, so no earlier figure passes for the new view, and
            // the window stays usable.
            QCOMPARE(l.model()->rowCount(), 0);
            for (const QString &name : names)
                QCOMPARE(text(&l, qPrintable(name)), QString());
            QVERIFY(l.isEnabled());
        }
        // Once the lock is gone, refill reads the view again.
        l.refill();
        QCOMPARE(l.model()->rowCount(), 1);
        QCOMPARE(text(&l, "总数量"), QStringLiteral("总进货数量:3"));
    }

    // With a book's totals in the tens of millions (and far beyond) every
    // total under the list shows its whole figure, side by side.
    void listTotalsShowWhole_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("net");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("a year's book")
            << qint64(109837) << 4975512.0 << 4229185.2
            << QStringList{"总进货数量:109837", "总进货金额:￥4975512.00元",
                           "总净额:￥4229185.20元"};
        QTest::newRow("tens of millions")
            << qint64(1098370) << 49755120.5 << 42291852.43
            << QStringList{"总进货数量:1098370", "总进货金额:￥49755120.50元",
                           "总净额:￥42291852.43元"};
        // Totals are shown with two decimals: 4229185.2 becomes 4229185.20 and 8395061728.6
        // becomes 8395061728.60.
        QTest::newRow("billions") << qint64(1234567890) << 9876543210.12 << 8395061728.6
                                  << QStringList{"总进货数量:1234567890",
                                                 "总进货金额:￥9876543210.12元",
                                                 "总净额:￥8395061728.60元"};
    }
    void listTotalsShowWhole()
    {
        QFETCH(qint64, quantity);
        QFETCH(double, total);
        QFETCH(double, net);
        QFETCH(QStringList, texts);
        // Written straight into 进货, so the totals are exactly these figures and not a price times
        // a quantity.
        EXEC(QStringLiteral("insert into 进货 (产品名称,进货日期,产品定价,净额,本次进货,进货合计,"
                            "进货净额) values ('蛋白粉','2011-03-05',99,84.15,?,?,?)"),
             {quantity, total, net});
        List l;
        l.show();
        child<QCheckBox>(&l, "显示全部")->click();
        const QStringList names = {"总数量", "现有产品总余额", "现有产品净额"};
        QStringList shown;
        for (const QString &name : names)
            shown << text(&l, qPrintable(name));
        QCOMPARE(shown, texts);
        CHECKED(labelsShowWhole(&l, names));
        // A narrower window still shows every figure whole.
        l.resize(700, l.height());
        // At 700 wide the three totals must still fit side by side.
        CHECKED(labelsShowWhole(&l, names));
    }

    // A large quantity makes the purchase's figures longer than their group
    // is wide: they still show whole.
    void entryFiguresShowWhole()
    {
        Entry w(Entry::Opening::forProduct(QStringLiteral("蛋白粉")));
        w.show();
        type(&w, "本次进货数", QStringLiteral("2000000000"));
        // 2000000000 × 99.9 = 199800000000; adding the 999 that the stock of 10 is worth gives
        // 199800000999.
        QCOMPARE(text(&w, "本次预算金额"), QStringLiteral("本次预算金额:￥199800000000"));
        QCOMPARE(text(&w, "进货后总金额"), QStringLiteral("进货后总金额:￥199800000999"));
        CHECKED(labelsShowWhole(&w, {"本次预算金额", "原有库存金额", "进货后总金额"}));
        type(&w, "本次进货数", QStringLiteral("3"));
        // Back to a short figure, the labels must still show whole.
        CHECKED(labelsShowWhole(&w, {"本次预算金额", "原有库存金额", "进货后总金额"}));
        // A short figure is drawn in the form's font again.
        QCOMPARE(child<QLabel>(&w, "本次预算金额")->font(), w.font());
    }

    void checkAllAndMenus()
    {
        purchase(QStringLiteral("钙片"), 3, todayDateText());
        purchase(QStringLiteral("钙片"), 4, todayDateText());
        List l;
        // 全选 ticks both rows.
        child<QCheckBox>(&l, "全选")->click();
        QCOMPARE(l.model()->checkedRows(), QList<int>({0, 1}));
        QCOMPARE(child<QMenu>(&l, "进货菜单")->actions().size(), 3);
        QStringList manage;
        for (QAction *a : child<QMenu>(&l, "管理")->actions())
            manage << a->text();
        // 查找 with its trailing space is compared as it stands.
        QCOMPARE(manage, QStringList({"进货", "查找 ", "导出", "退出"}));
        QStringList edit;
        for (QAction *a : child<QMenu>(&l, "编辑")->actions())
            edit << a->text();
        QCOMPARE(edit, QStringList({"修改", "删除"}));
    }
};

// QTEST_MAIN makes a QApplication, which the windows here need.
QTEST_MAIN(TestPurchaseWindows)
#include "tst_purchasewindows.moc"
