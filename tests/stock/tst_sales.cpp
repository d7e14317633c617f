// SaleEntryWindow and SalesListWindow driven through their named controls:
// a sale picked, computed and saved, changed and deleted with the stock
// following; the refusals; the list's cells, deletions and the filtered view
// shown again after a deletion.
#include "catalog/ProductInfoPopup.h"
#include "customers/CustomerEditWindow.h"
#include "listtools/ReportModel.h"
#include "stock/ListFilterWindow.h"
#include "stock/SaleEntryWindow.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "stock/StockStore.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

using namespace moquan;
using namespace moquan::testing;

namespace {

QString text(QWidget *w, const char *name)
{
    auto *e = child<QLineEdit>(w, name);
    return e ? e->text() : QStringLiteral("<missing>");
}

void setText(QWidget *w, const char *name, const QString &t)
{
    auto *e = child<QLineEdit>(w, name);
    QVERIFY2(e, name);
    e->setText(t);
}

QString stockOf(const QString &product)
{
    return one(QStringLiteral("select 库存数 from 产品 where 产品名称=?"), {product});
}

// Types the quick code and picks the first match, as the user does.
void pickByQuickCode(SaleEntryWindow *w, const QString &code)
{
    setText(w, "快速取词", code);
    auto *list = child<QListWidget>(w, QStringLiteral("列表"));
    QVERIFY(list && list->count() > 0);
    w->pickProduct(list->item(0)->text());
}

// Tells each widget as it is shown, before the window system sees it.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QWidget *)> seen) : seen_(std::move(seen))
    {
        qApp->installEventFilter(this);
    }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType())
            seen_(static_cast<QWidget *>(o));
        return false;
    }

private:
    std::function<void(QWidget *)> seen_;
};

// The sales list with its store calls in reach, to see the failure a delete
// hands the window.
class SalesListProbe : public SalesListWindow {
public:
    using SalesListWindow::SalesListWindow;
    using SalesListWindow::deleteRow;
    using SalesListWindow::deleteRows;
};

qint64 addStoredSale(const QString &product, qint64 quantity, const QString &date,
                     double price = 99)
{
    database().ExecuteSql(QStringLiteral("insert into 销售 (购买顾客,购买产品,购买日期,预期用至,产品定价,数量,类别) "
                                         "values ('张三',?,?,?,?,?,'护肤')"),
                          {product, date, date, price, quantity});
    return database().lastInsertId();
}

// Each named label shows its whole text, inside its group and clear of the
// label before it.
void labelsShowWhole(QWidget *w, const QStringList &names)
{
    QRect previous;
    for (const QString &name : names) {
        auto *l = child<QLabel>(w, qPrintable(name));
        QVERIFY(l);
        QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width(),
                 qPrintable(QStringLiteral("%1 is %2 wide").arg(l->text()).arg(l->width())));
        QVERIFY2(l->geometry().right() < l->parentWidget()->width(), qPrintable(l->text()));
        if (previous.isValid())
            QVERIFY2(previous.right() < l->x(), qPrintable(l->text()));
        previous = l->geometry();
    }
}

} // namespace

class TestSales : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        CHECKED(addBrands({"安利"}));
        CHECKED(addCategory("安利", "护肤"));
        ProductFields f = productFields("雅姿乳液", "安利", "护肤");
        f.number = "A12";
        f.price = "99.9";
        f.stock = "10";
        f.daysOfUse = "30";
        f.quickCode = "YZRY";
        CHECKED(addProduct(f));
        EXEC("insert into 顾客 (姓名) values ('张三'),('Lily')");
    }
    void cleanup()
    {
        ProductInfoPopup::closePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.reset();
    }

    // "增加客户" opens the customer editor; the customer saved there is listed
    // among the buyers and becomes the buyer.
    void addCustomerFromTheSaleEntry()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        w.show();
        auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            child<QLineEdit>(e, "姓名")->setText("新顾客");
            click(e, "确定");
        });
        click(&w, "增加客户");
        auto *buyers = child<QComboBox>(&w, "购买顾客");
        QVERIFY(items(buyers).contains("新顾客"));
        QCOMPARE(buyers->currentText(), QString("新顾客"));
        QCOMPARE(one("select count(*) from 顾客 where 姓名='新顾客'"), QString("1"));
    }

    // "增加客户" takes a buyer typed who is not in the register as her name.
    void addCustomerTakesTheNameTyped()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        child<QComboBox>(&w, "购买顾客")->setEditText("李娜");
        QString offered;
        auto driver = whenOpen<CustomerEditWindow>([&offered](CustomerEditWindow *e) {
            offered = child<QLineEdit>(e, "姓名")->text();
            click(e, "退出");
        });
        click(&w, "增加客户");
        QVERIFY(driver.ran());
        QCOMPARE(offered, QString("李娜"));
    }

    // A buyer typed who is not in the register is offered to it, as the
    // dashboard's due row offers her: yes opens 增加客户 with her name, and
    // once she is saved the sale goes on with her; no, or the editor left
    // unsaved, records nothing.
    void anUnknownBuyerIsOfferedToTheRegister_data()
    {
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("saveHer");
        QTest::addColumn<QString>("savedAs"); // the name saved in the editor
        QTest::newRow("yes, saved") << "李娜" << true << true << "李娜";
        QTest::newRow("yes, saved under another name") << "李娜" << true << true << "李娜娜";
        QTest::newRow("yes, left unsaved") << "李娜" << true << false << "";
        QTest::newRow("no") << "李娜" << false << false << "";
    }
    void anUnknownBuyerIsOfferedToTheRegister()
    {
        QFETCH(QString, buyer);
        QFETCH(bool, yes);
        QFETCH(bool, saveHer);
        QFETCH(QString, savedAs);
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        w.show();
        CHECKED(pickByQuickCode(&w, "YZRY"));
        setText(&w, "购买数量", "2");
        child<QComboBox>(&w, "购买顾客")->setEditText(buyer);
        dlg->clear();
        dlg->answer(yes ? DialogAnswer::Yes : DialogAnswer::No);
        QString offered = QStringLiteral("(not opened)");
        std::optional<ModalDriver> driver;
        if (yes)
            driver.emplace(whenOpen<CustomerEditWindow>([&](CustomerEditWindow *e) {
                offered = child<QLineEdit>(e, "姓名")->text();
                if (!saveHer) {
                    click(e, "退出");
                    return;
                }
                child<QLineEdit>(e, "姓名")->setText(savedAs);
                click(e, "确定");
            }));
        click(&w, "保存");
        const QString question =
            QStringLiteral("顾客“%1”不在顾客资料中。\n要把这位顾客加入顾客资料吗？").arg(buyer);
        QCOMPARE(dlg->shown.first().text, question);
        QCOMPARE(dlg->shown.first().title, QString("提示"));
        QCOMPARE(dlg->shown.first().buttons, DialogButtons::YesNo);
        QCOMPARE(offered, yes ? buyer : QStringLiteral("(not opened)"));
        if (!saveHer) {
            QCOMPARE(dlg->messages(), QStringList{question});
            QVERIFY(w.isVisible());
            QCOMPARE(one("select count(*) from 销售"), QString("0"));
            QCOMPARE(one("select count(*) from 顾客 where 姓名=?", {buyer}), QString("0"));
            return;
        }
        QCOMPARE(dlg->messages(), (QStringList{question, "添加成功", "添加成功"}));
        QCOMPARE(one("select 购买顾客||'/'||数量 from 销售"), savedAs + "/2");
        QCOMPARE(one("select count(*) from 顾客 where 姓名=?", {savedAs}), QString("1"));
        QCOMPARE(stockOf("雅姿乳液"), QString("8"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void aNewSaleIsComputedSavedAndMovesTheStock()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        QCOMPARE(items(child<QComboBox>(&w, "购买顾客")), (QStringList{"张三", "Lily"}));
        QVERIFY(!child<QPushButton>(&w, "删除")->isEnabled());
        setText(&w, "购买日期", "2011-03-05");
        setText(&w, "购买数量", "2");
        CHECKED(pickByQuickCode(&w, "yzry"));
        QCOMPARE(text(&w, "购买产品"), QString("雅姿乳液"));
        QCOMPARE(text(&w, "产品编号"), QString("A12"));
        QCOMPARE(text(&w, "现有存货"), QString("10"));
        QCOMPARE(text(&w, "产品定价"), QString("99.9"));
        QCOMPARE(text(&w, "总金额"), QString("199.8"));
        QCOMPARE(text(&w, "总净额"), QString("169.83"));
        QCOMPARE(text(&w, "预期用至"), QString("2011-4-4"));
        QCOMPARE(child<QComboBox>(&w, "购买顾客")->currentText(), QString("张三"));

        click(&w, "保存");
        QCOMPARE(dlg->messages(), QStringList{"添加成功"});
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(stockOf("雅姿乳液"), QString("8"));
        QCOMPARE(one("select 购买顾客 || '/' || 购买日期 || '/' || 预期用至 || '/' || 数量 || '/' || 产品编号 || '/' || 类别 from 销售"),
                 QString("张三/2011-03-05/2011-04-04/2/A12/护肤"));
    }

    // The sale counts at the price in the box when it is saved, whatever was
    // typed first, to the cent, and keeps that price.  The catalogue takes the
    // price only when another one was typed, as typed.
    void aSaleCountsAtThePriceInTheBox_data()
    {
        QTest::addColumn<QString>("typedPrice"); // empty: the price left as shown
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("shownAmount");
        QTest::addColumn<QString>("stored"); // 产品定价/总金额/净额/总净额 of the sale
        QTest::addColumn<double>("listPrice");
        QTest::newRow("shown price") << ""
                                     << "3"
                                     << "299.7"
                                     << "99.9/299.7/84.915/254.745" << 99.9;
        QTest::newRow("shown price typed again") << "99.9"
                                                 << "2"
                                                 << "199.8"
                                                 << "99.9/199.8/84.915/169.83" << 99.9;
        QTest::newRow("fraction typed") << "12.9"
                                        << "4"
                                        << "51.6"
                                        << "12.9/51.6/10.965/43.86" << 12.9;
        QTest::newRow("more than cents typed") << "12.345"
                                               << "2"
                                               << "24.7"
                                               << "12.35/24.7/10.4975/20.995" << 12.345;
        QTest::newRow("whole price typed") << "120"
                                           << "3"
                                           << "360"
                                           << "120.0/360.0/102.0/306.0" << 120.0;
    }
    void aSaleCountsAtThePriceInTheBox()
    {
        QFETCH(QString, typedPrice);
        QFETCH(QString, quantity);
        QFETCH(QString, shownAmount);
        QFETCH(QString, stored);
        QFETCH(double, listPrice);
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        CHECKED(pickByQuickCode(&w, "YZRY"));
        QCOMPARE(text(&w, "产品定价"), QString("99.9"));
        if (!typedPrice.isEmpty())
            setText(&w, "产品定价", typedPrice);
        setText(&w, "购买数量", quantity);
        QCOMPARE(text(&w, "总金额"), shownAmount);
        child<QComboBox>(&w, "购买顾客")->setEditText("张三");
        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(one("select 产品定价 || '/' || 总金额 || '/' || 净额 || '/' || 总净额 from 销售"),
                 stored);
        QCOMPARE(one("select 产品定价 from 产品").toDouble(), listPrice);
        // The list shows what is stored.
        SalesListWindow list(nullptr);
        child<QCheckBox>(&list, "显示全部")->click();
        QCOMPARE(list.model()->text(0, SaleColAmount), "￥" + shownAmount);
    }

    // The use-until date is the sale date plus the product's days of use in
    // calendar days, across month ends, February and leap years.
    void theUseUntilDateCountsCalendarDays_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");
        QTest::newRow("30 days over new year") << "2026-12-13" << 30 << "2027-1-12" << "2027-01-12";
        QTest::newRow("40 days over new year") << "2026-12-13" << 40 << "2027-1-22" << "2027-01-22";
        QTest::newRow("50 days over new year") << "2026-12-13" << 50 << "2027-2-1" << "2027-02-01";
        QTest::newRow("over February") << "2011-01-30" << 30 << "2011-3-1" << "2011-03-01";
        QTest::newRow("to a leap day") << "2024-02-01" << 28 << "2024-2-29" << "2024-02-29";
        QTest::newRow("a year over a leap day") << "2023-03-01" << 365 << "2024-2-29"
                                                << "2024-02-29";
    }
    void theUseUntilDateCountsCalendarDays()
    {
        QFETCH(QString, date);
        QFETCH(int, days);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        EXEC("update 产品 set 使用天数=?", {days});
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        CHECKED(pickByQuickCode(&w, "YZRY"));
        setText(&w, "购买日期", date);
        QCOMPARE(text(&w, "预期用至"), shown);
        child<QComboBox>(&w, "购买顾客")->setEditText("张三");
        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(one("select 预期用至 from 销售"), stored);
    }

    void refusedSavesStoreNothing_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no product") << false << "张三" << "" << "" << "请选择要销售的产品!!!";
        QTest::newRow("price out of range")
            << true << "张三" << "产品定价" << "1e308"
            << "产品定价必须是一个数字（不超过±999999999.9999）";
        QTest::newRow("quantity not whole") << true << "张三" << "购买数量" << "1.5"
                                            << "购买数量必须是一个整数";
        // Refused by the sale store, in the same words and under the same title.
        QTest::newRow("amount past the largest") << true << "张三" << "购买数量" << "100000000"
                                                 << "总金额 9990000000 超出了可以记下的金额。";
        QTest::newRow("no date") << true << "张三" << "购买日期" << "" << "购买日期不是一个有效的日期";
        QTest::newRow("no use-until date") << true << "张三" << "预期用至" << "明天"
                                           << "预期用至不是一个有效的日期";
        // Typed days that do not exist are refused, not carried into the next
        // month.
        QTest::newRow("use-until 30 February") << true << "张三"
                                               << "预期用至"
                                               << "2026-02-30"
                                               << "预期用至不是一个有效的日期";
        QTest::newRow("use-until month 13") << true << "张三"
                                            << "预期用至"
                                            << "2026-13-45"
                                            << "预期用至不是一个有效的日期";
    }
    void refusedSavesStoreNothing()
    {
        QFETCH(bool, pick);
        QFETCH(QString, customer);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        w.show();
        if (pick)
            CHECKED(pickByQuickCode(&w, "YZRY"));
        child<QComboBox>(&w, "购买顾客")->setEditText(customer);
        if (!field.isEmpty())
            CHECKED(setText(&w, field.toUtf8().constData(), value));
        dlg->clear();
        click(&w, "保存");
        QCOMPARE(dlg->messages(), QStringList{message});
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QVERIFY(w.isVisible());
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
        QCOMPARE(stockOf("雅姿乳液"), QString("10"));
    }

    // A buyer renamed through "客户信息" is the buyer under the new name, and
    // the sale is saved for it.
    void aBuyerRenamedFromTheSaleEntryStaysTheBuyer()
    {
        EXEC("update 顾客 set 加入日期='2011-01-01'");
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        CHECKED(pickByQuickCode(&w, "YZRY"));
        auto *buyer = child<QComboBox>(&w, "购买顾客");
        buyer->setEditText("张三");
        auto rename = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            child<QLineEdit>(e, "姓名")->setText("张三丰");
            click(e, "确定");
        });
        click(&w, "客户信息");
        QVERIFY(rename.ran());
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(buyer->currentText(), QString("张三丰"));
        QCOMPARE(items(buyer), (QStringList{"张三丰", "Lily"}));
        click(&w, "保存");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(one("select 购买顾客 from 销售"), QString("张三丰"));

        // Left with 退出, the editor changes nothing and the buyer stays.
        SaleEntryWindow again(SaleEntryWindow::Mode::New, 0, nullptr);
        auto *buyer2 = child<QComboBox>(&again, "购买顾客");
        buyer2->setEditText("Lily");
        auto quit = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            child<QLineEdit>(e, "姓名")->setText("Lucy");
            click(e, "退出");
        });
        click(&again, "客户信息");
        QVERIFY(quit.ran());
        QCOMPARE(buyer2->currentText(), QString("Lily"));
    }

    // A register that cannot be read is told as such: the customer check
    // does not call a registered buyer unknown, and a sale that cannot be
    // read opens with the reason and nothing to save over it.
    void aLockedBookIsToldNotTakenForNoCustomer()
    {
        const QString busy = QStringLiteral("无法读取顾客名单：") + failureText(DbFailure::Busy);
        const qint64 id = addStoredSale("雅姿乳液", 5, "2011-03-05");
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        CHECKED(pickByQuickCode(&w, "YZRY"));
        child<QComboBox>(&w, "购买顾客")->setEditText("张三");
        dlg->clear();
        {
            LockedBook lock;
            QVERIFY(lock.isHeld());
            click(&w, "保存");
            QCOMPARE(dlg->messages(), QStringList{busy});
            QCOMPARE(dlg->lastTitle(), QString("失败"));
            click(&w, "客户信息");
            QCOMPARE(dlg->lastMessage(), busy);

            dlg->clear();
            SaleEntryWindow modify(SaleEntryWindow::Mode::Modify, id, nullptr);
            QCOMPARE(dlg->messages(),
                     (QStringList{busy,
                                  QStringLiteral("无法读取这条销售记录：")
                                      + failureText(DbFailure::Busy)}));
            QVERIFY(!child<QPushButton>(&modify, "保存")->isEnabled());
            QVERIFY(!child<QPushButton>(&modify, "删除")->isEnabled());
            QCOMPARE(text(&modify, "购买日期"), QString());
        }
        QCOMPARE(one("select count(*) from 销售"), QString("1"));
        QCOMPARE(stockOf("雅姿乳液"), QString("10"));
    }

    // A product that cannot be read is not taken for no product: picking it
    // or typing the date says why (a lock that lasts while the date is typed
    // once), and the boxes keep what they held and what was typed.
    void aProductThatCannotBeReadIsToldNotTakenForNone_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("message");
        QTest::newRow("picking it") << false << "无法读取产品“雅姿乳液”：";
        QTest::newRow("typing the date") << true << "无法读取产品资料：";
    }
    void aProductThatCannotBeReadIsToldNotTakenForNone()
    {
        QFETCH(bool, picked);
        QFETCH(QString, message);
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        if (picked)
            CHECKED(pickByQuickCode(&w, "YZRY"));
        setText(&w, "购买数量", "2");
        const QStringList boxes = {"购买产品", "产品编号", "现有存货", "产品定价", "预期用至"};
        QStringList before;
        for (const QString &box : boxes)
            before << text(&w, qPrintable(box));
        dlg->clear();
        {
            LockedBook lock;
            QVERIFY(lock.isHeld());
            if (picked) {
                setText(&w, "购买日期", "2011-03-0");
                setText(&w, "购买日期", "2011-03-05");
            } else {
                w.pickProduct("雅姿乳液");
            }
            QCOMPARE(dlg->messages(), QStringList{message + failureText(DbFailure::Busy)});
            QCOMPARE(dlg->lastTitle(), QString("失败"));
        }
        QStringList after;
        for (const QString &box : boxes)
            after << text(&w, qPrintable(box));
        QCOMPARE(after, before);
        QCOMPARE(text(&w, "购买数量"), QString("2"));
        if (picked)
            QCOMPARE(text(&w, "购买日期"), QString("2011-03-05"));
    }

    void anEmptyCustomerIsAskedFor()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        CHECKED(pickByQuickCode(&w, "YZRY"));
        child<QComboBox>(&w, "购买顾客")->setEditText("");
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "保存");
        QCOMPARE(dlg->messages(), QStringList{"真的要留空顾客名销售么?"});
        QCOMPARE(one("select count(*) from 销售"), QString("0"));
        dlg->clear();
        dlg->answer(DialogAnswer::Ok);
        click(&w, "保存");
        QCOMPARE(dlg->messages(), (QStringList{"真的要留空顾客名销售么?", "添加成功"}));
        QCOMPARE(one("select count(*) from 销售 where 购买顾客=''"), QString("1"));
    }

    void modifyAndDeleteFromTheList()
    {
        const QString month = QDate::currentDate().toString("yyyy-MM-") + "01";
        const qint64 id = addStoredSale("雅姿乳液", 5, month);
        SalesListWindow list(nullptr);
        QCOMPARE(list.model()->rowCount(), 1);
        list.view()->setCurrentRow(0);

        auto modify = whenOpen<SaleEntryWindow>([](SaleEntryWindow *e) {
            QCOMPARE(e->mode(), SaleEntryWindow::Mode::Modify);
            QVERIFY(!child<QLineEdit>(e, "购买产品")->isEnabled());
            QCOMPARE(text(e, "购买数量"), QString("5"));
            setText(e, "购买数量", "3");
            QCOMPARE(text(e, "现有存货"), QString("12"));
            click(e, "保存");
        });
        click(&list, "修改");
        QVERIFY(modify.ran());
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(stockOf("雅姿乳液"), QString("12"));
        // The price was left as shown (the sale's 99): the list price keeps its fraction.
        QCOMPARE(one("select 产品定价 from 产品").toDouble(), 99.9);
        QCOMPARE(column(list.model(), SaleColQuantity), QStringList{"3"});

        list.view()->setCurrentRow(0);
        auto del = whenOpen<SaleEntryWindow>([](SaleEntryWindow *e) { click(e, "删除"); });
        click(&list, "修改");
        QVERIFY(del.ran());
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(stockOf("雅姿乳液"), QString("15"));
        QCOMPARE(list.model()->rowCount(), 0);
        QCOMPARE(one("select count(*) from 销售 where ID=?", {id}), QString("0"));
    }

    void listCellsAndCheckedDeletion()
    {
        EXEC("update 产品 set 库存数=0");
        addStoredSale("雅姿乳液", 3, "2011-03-05", 12.5);
        addStoredSale("雅姿乳液", 1, "2011-03-06");
        addStoredSale("雅姿乳液", 2, "2011-03-07");
        SalesListWindow list(nullptr);
        child<QCheckBox>(&list, "显示全部")->click();
        QCOMPARE(list.listView().kind, ListFilter::Kind::All);
        QCOMPARE(list.model()->rowCount(), 3);
        QCOMPARE(list.model()->rowCells(2).mid(SaleColPrice, 5),
                 (QStringList{"￥12.5", "￥10.625", "3", "￥37.5", "￥31.875"}));
        // The totals are the sales', in the words of sales.
        QCOMPARE(child<QLabel>(&list, "总数量")->text(), QString("总销售数量:6"));
        QCOMPARE(child<QLabel>(&list, "现有产品总余额")->text(), QString("总销售金额:￥334.50元"));

        // Nothing ticked is said; two ticked sales of 1 and 2 give back 3.
        click(&list, "删除选中");
        QCOMPARE(dlg->lastMessage(), QString("没有勾选任何记录，请先勾选要删除的记录。"));
        list.model()->setChecked(0, true);
        list.model()->setChecked(1, true);
        click(&list, "删除选中");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(stockOf("雅姿乳液"), QString("3"));
        QCOMPARE(column(list.model(), SaleColDate), QStringList{"2011-03-05"});

        // Rows listed again come unticked, and so does 全选.
        auto *checkAll = child<QCheckBox>(&list, "全选");
        checkAll->click();
        QCOMPARE(list.model()->checkedRows(), QList<int>{0});
        list.refill();
        QCOMPARE(list.model()->checkedRows(), QList<int>{});
        QVERIFY(!checkAll->isChecked());
    }

    // A delete from the list on a book another program holds fails as busy
    // (not as a refusal of the store) and the window says why in those words.
    void aDeleteOnALockedBookSaysItIsBusy()
    {
        const qint64 a = addStoredSale("雅姿乳液", 1, "2011-03-05");
        const qint64 b = addStoredSale("雅姿乳液", 2, "2011-03-06");
        SalesListProbe list(nullptr);
        child<QCheckBox>(&list, "显示全部")->click();
        list.view()->setCurrentRow(0);
        {
            LockedBook lock;
            QVERIFY(lock.isHeld());
            const Done single = list.deleteRow(a);
            QCOMPARE(single.kind(), DbFailure::Busy);
            QCOMPARE(single.reason(), failureText(DbFailure::Busy));
            QCOMPARE(list.deleteRows({a, b}).kind(), DbFailure::Busy);
            dlg->clear();
            click(&list, "删除");
            QCOMPARE(dlg->messages().last(), "删除失败\n" + failureText(DbFailure::Busy));
        }
        QCOMPARE(one("select count(*) from 销售"), QString("2"));
    }

    // A book another program holds is said, and the list keeps no sale or
    // total that would pass for the view's.
    void aLockedBookIsSaidNotListedAsEmpty()
    {
        addStoredSale("雅姿乳液", 2, QDate::currentDate().toString("yyyy-MM-dd"));
        SalesListWindow list(nullptr);
        QCOMPARE(list.model()->rowCount(), 1);
        {
            LockedBook locked;
            QVERIFY(locked.isHeld());
            dlg->clear();
            child<QCheckBox>(&list, "显示全部")->click();
            QCOMPARE(dlg->messages(),
                     QStringList{"无法读取销售列表：数据库正被其他程序占用，请稍后再试"});
            QCOMPARE(dlg->lastTitle(), QString("失败"));
            QCOMPARE(list.model()->rowCount(), 0);
            for (const char *name : {"总数量", "现有产品总余额", "现有产品净额"})
                QCOMPARE(child<QLabel>(&list, name)->text(), QString());
        }
        list.refill();
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(child<QLabel>(&list, "总数量")->text(), QString("总销售数量:2"));
    }

    // With a book's totals in the tens of millions (and far beyond) every
    // total under the list shows its whole figure, side by side.
    void listTotalsShowWhole_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("tens of millions")
            << 453.0 << qint64(109837)
            << QStringList{"总销售数量:109837", "总销售金额:￥49756161.00元",
                           "总净额:￥42292736.85元"};
        QTest::newRow("billions") << 9999.0 << qint64(1234567)
                                  << QStringList{"总销售数量:1234567",
                                                 "总销售金额:￥12344435433.00元",
                                                 "总净额:￥10492770118.05元"};
    }
    void listTotalsShowWhole()
    {
        QFETCH(double, price);
        QFETCH(qint64, quantity);
        QFETCH(QStringList, texts);
        addStoredSale("雅姿乳液", quantity, "2011-03-05", price);
        SalesListWindow list(nullptr);
        list.show();
        child<QCheckBox>(&list, "显示全部")->click();
        const QStringList names = {"总数量", "现有产品总余额", "现有产品净额"};
        QStringList shown;
        for (const QString &name : names)
            shown << child<QLabel>(&list, qPrintable(name))->text();
        QCOMPARE(shown, texts);
        CHECKED(labelsShowWhole(&list, names));
        // A narrower window still shows every figure whole.
        list.resize(700, list.height());
        CHECKED(labelsShowWhole(&list, names));
    }

    // After a product is picked the buyers' list drops open; the seller's
    // next click into another box lands in that box, so what she types goes
    // there and not into 快速取词, where it blanked the product (Qt on Linux
    // kept the click that closed the list for the closing alone).  The click
    // is sent as the window system does, through the window.
    void theClickAfterAPickReachesItsBox()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *quick = child<QLineEdit>(&w, "快速取词");
        QTest::mouseClick(quick, Qt::LeftButton);
        QTest::keyClicks(quick, QStringLiteral("YZRY"));
        auto *list = child<QListWidget>(&w, "列表");
        QVERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(text(&w, "购买产品"), QString("雅姿乳液"));
        auto *buyers = child<QComboBox>(&w, "购买顾客");
        QTRY_VERIFY(buyers->view()->isVisible());

        auto *quantity = child<QLineEdit>(&w, "购买数量");
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          quantity->mapTo(&w, quantity->rect().center()));
        QTRY_VERIFY(!buyers->view()->isVisible());
        // The offscreen platform leaves the closed list the active window;
        // a window system gives the entry its activation back.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(quantity->hasFocus());
        QVERIFY(!buyers->view()->isVisible());
        QTest::keyClick(w.windowHandle(), Qt::Key_End);
        QTest::keyClick(w.windowHandle(), Qt::Key_3);
        QCOMPARE(quantity->text(), QString("13"));
        QCOMPARE(quick->text(), QString("YZRY"));
        QCOMPARE(text(&w, "购买产品"), QString("雅姿乳液"));
        // A click on the buyers' box itself only closes the list, as before.
        buyers->showPopup();
        QTRY_VERIFY(buyers->view()->isVisible());
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                          buyers->mapTo(&w, buyers->rect().center()));
        QTRY_VERIFY(!buyers->view()->isVisible());
    }

    // The product's popup is placed beside the entry before it shows: a
    // window manager places a window by its own rule when it appears and
    // took a move just after for none (openbox laid the popup over the
    // entry).
    void theProductPopupOpensBesideTheEntry()
    {
        SaleEntryWindow w(SaleEntryWindow::Mode::New, 0, nullptr);
        w.move(40, 30);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPoint shownAt(-1, -1);
        ShowWatch watch([&](QWidget *shown) {
            if (qobject_cast<ProductInfoPopup *>(shown))
                shownAt = shown->pos();
        });
        w.pickProduct(QStringLiteral("雅姿乳液"));
        QVERIFY(ProductInfoPopup::current());
        const QRect entry = w.frameGeometry();
        QCOMPARE(shownAt, QPoint(entry.x() + entry.width(), entry.y()));
    }

    // Opened over the sales list, the entry sits beside the list it was
    // handed (30 pixels in), whatever other window is open; opened alone it
    // stays where it was put.
    void theEntrySitsBesideTheListItWasOpenedOver()
    {
        SalesListWindow list(nullptr);
        list.move(200, 40);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        SaleEntryWindow beside(SaleEntryWindow::Mode::New, 0, &list, nullptr);
        beside.move(10, 60);
        beside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&beside));
        beside.pickProduct(QStringLiteral("雅姿乳液"));
        QCOMPARE(beside.frameGeometry().x(), list.frameGeometry().x() + 30);
        beside.close();

        SaleEntryWindow alone(SaleEntryWindow::Mode::New, 0, nullptr);
        alone.move(10, 60);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        alone.pickProduct(QStringLiteral("雅姿乳液"));
        QCOMPARE(alone.frameGeometry().x(), 10);
    }

    void aDeletionShowsTheSameFilterAgain()
    {
        addStoredSale("雅姿乳液", 1, "2011-02-28");
        addStoredSale("雅姿乳液", 1, "2011-03-01");
        addStoredSale("雅姿乳液", 4, "2011-03-31");
        addStoredSale("雅姿乳液", 1, "2011-04-01");
        SalesListWindow list(nullptr);
        auto find = whenOpen<ListFilterWindow>([](ListFilterWindow *f) {
            QCOMPARE(f->target(), ListFilterWindow::Target::Sales);
            child<QCheckBox>(f, "按日期")->click();
            child<QDateEdit>(f, "日期框1")->setDate(QDate(2011, 3, 1));
            child<QDateEdit>(f, "日期框2")->setDate(QDate(2011, 3, 31));
            click(f, "确定");
        });
        click(&list, "查找");
        QVERIFY(find.ran());
        QCOMPARE(column(list.model(), SaleColDate), (QStringList{"2011-03-31", "2011-03-01"}));
        list.view()->setCurrentRow(0);
        click(&list, "删除");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(stockOf("雅姿乳液"), QString("14"));
        QCOMPARE(column(list.model(), SaleColDate), QStringList{"2011-03-01"});
    }
};

QTEST_MAIN(TestSales)
#include "tst_sales.moc"
