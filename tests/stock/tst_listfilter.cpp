// ListFilterWindow driven through its named controls: the three options as a
// group, the view handed back by "确定" (or none), the reversed date range,
// and the product by quick search and by the finder.
#include "catalog/ProductFinderWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "stock/ListFilterWindow.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/TestHome.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Lets ListFilter::Kind be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(moquan::ListFilter::Kind)

class TestListFilter : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    // Set anew in init for each test.
    ScriptedDialogs *dlg = nullptr;

    // True only when all four product controls are enabled. It is not the negation of
    // productControlsDisabled: a mix of enabled and disabled fails both.
    static bool productControlsEnabled(ListFilterWindow *w)
    {
        return child<QComboBox>(w, "购买产品")->isEnabled()
            && child<QPushButton>(w, "选择产品")->isEnabled()
            && child<QLineEdit>(w, "快速取词")->isEnabled()
            && child<QLabel>(w, "标签8")->isEnabled();
    }
    static bool productControlsDisabled(ListFilterWindow *w)
    {
        return !child<QComboBox>(w, "购买产品")->isEnabled()
            && !child<QPushButton>(w, "选择产品")->isEnabled()
            && !child<QLineEdit>(w, "快速取词")->isEnabled()
            && !child<QLabel>(w, "标签8")->isEnabled();
    }
    // Both date pickers must be enabled.
    static bool datesEnabled(ListFilterWindow *w)
    {
        return child<QDateEdit>(w, "日期框1")->isEnabled()
            && child<QDateEdit>(w, "日期框2")->isEnabled();
    }

private Q_SLOTS:
    // Each test gets a fresh database and two products in one brand and category. Their quick
    // codes both begin with YZ, so the quick search for "yz" finds both.
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        CHECKED(addBrands({"安利"}));
        CHECKED(addCategory("安利", "护肤"));
        ProductFields a = productFields("雅姿乳液", "安利", "护肤");
        a.quickCode = "YZRY";
        CHECKED(addProduct(a));
        ProductFields b = productFields("雅姿面霜", "安利", "护肤");
        b.quickCode = "YZMS";
        CHECKED(addProduct(b));
    }
    void cleanup()
    {
        // The popup is closed and pending deferred deletes are run before the database home is
        // dropped, so no object deleted later outlives it.
        ProductInfoPopup::closePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.reset();
    }

    // A new window starts with all three options unticked and with the dates and product controls
    // disabled.
    void opensWithNothingTickedAndControlsDisabled()
    {
        ListFilterWindow w(ListFilterWindow::Target::Sales, nullptr);
        QVERIFY(!child<QCheckBox>(&w, "全部查寻")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "按日期")->isChecked());
        QVERIFY(!child<QCheckBox>(&w, "按名称")->isChecked());
        QVERIFY(!child<QDateEdit>(&w, "日期框1")->isEnabled());
        QVERIFY(!child<QDateEdit>(&w, "日期框2")->isEnabled());
        QVERIFY(productControlsDisabled(&w));
    }

    void optionsActAsAGroup()
    {
        ListFilterWindow w(ListFilterWindow::Target::Purchases, nullptr);
        auto *all = child<QCheckBox>(&w, "全部查寻");
        auto *byDate = child<QCheckBox>(&w, "按日期");
        auto *byName = child<QCheckBox>(&w, "按名称");

        // Ticking the product option enables only the product controls.
        byName->click();
        QVERIFY(productControlsEnabled(&w));
        QVERIFY(!datesEnabled(&w));
        // Dates after a product: the product box is unticked and its controls go.
        byDate->click();
        QVERIFY(byDate->isChecked());
        QVERIFY(!byName->isChecked());
        QVERIFY(productControlsDisabled(&w));
        QVERIFY(datesEnabled(&w));
        // Unticking dates disables the pickers and ticks nothing else.
        byDate->click();
        QVERIFY(!datesEnabled(&w));
        QVERIFY(!all->isChecked() && !byName->isChecked());

        // Re-ticks dates so that ticking "all" has something to untick.
        byDate->click();
        all->click();
        QVERIFY(all->isChecked());
        QVERIFY(!byDate->isChecked());
        QVERIFY(!datesEnabled(&w));
        QVERIFY(productControlsDisabled(&w));
        // Unticking "all" changes nothing else.
        all->click();
        QVERIFY(!all->isChecked() && !byDate->isChecked() && !byName->isChecked());
    }

    // Dates are handed back as yyyy-MM-dd text; the "all" row has invalid dates and expects empty
    // text.
    void applyHandsBackTheView_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<ListFilter::Kind>("kind");
        QTest::addColumn<QString>("fromText");
        QTest::addColumn<QString>("toText");

        QTest::newRow("all") << "全部查寻" << QDate() << QDate() << ListFilter::Kind::All
                             << QString() << QString();
        QTest::newRow("a month of dates") << "按日期" << QDate(2011, 3, 1) << QDate(2011, 3, 31)
                                          << ListFilter::Kind::DateRange << "2011-03-01"
                                          << "2011-03-31";
        // A range whose start equals its end is accepted; only a reversed one is refused.
        QTest::newRow("the same day") << "按日期" << QDate(2011, 3, 5) << QDate(2011, 3, 5)
                                      << ListFilter::Kind::DateRange << "2011-03-05"
                                      << "2011-03-05";
    }
    void applyHandsBackTheView()
    {
        QFETCH(QString, option);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(ListFilter::Kind, kind);
        QFETCH(QString, fromText);
        QFETCH(QString, toText);

        ListFilterWindow w(ListFilterWindow::Target::Sales, nullptr);
        // The option column holds the checkbox's object name.
        child<QCheckBox>(&w, option)->click();
        // Dates are set only for the rows that have them.
        if (from.isValid()) {
            child<QDateEdit>(&w, "日期框1")->setDate(from);
            child<QDateEdit>(&w, "日期框2")->setDate(to);
        }
        click(&w, "确定");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // A valid choice is accepted without any dialog.
        QVERIFY(dlg->shown.isEmpty());
        const std::optional<ListFilter> v = w.chosenView();
        QVERIFY(v.has_value());
        QCOMPARE(v->kind, kind);
        QCOMPARE(v->from, fromText);
        QCOMPARE(v->to, toText);
    }

    // The window is shown so that isVisible can show it stayed open after the refusal.
    void reversedDatesAreRefusedAndTheWindowStays()
    {
        ListFilterWindow w(ListFilterWindow::Target::Purchases, nullptr);
        w.show();
        child<QCheckBox>(&w, "按日期")->click();
        child<QDateEdit>(&w, "日期框1")->setDate(QDate(2011, 3, 31));
        child<QDateEdit>(&w, "日期框2")->setDate(QDate(2011, 3, 1));
        click(&w, "确定");
        // Exactly one message, under the default title, and no view handed back.
        QCOMPARE(dlg->messages(), QStringList{"请注意开始日期和结束日期！"});
        QCOMPARE(dlg->lastTitle(), kDefaultTitle);
        QVERIFY(w.isVisible());
        QVERIFY(!w.chosenView().has_value());
    }

    // Accepting with nothing ticked closes the window but hands back no view.
    void nothingTickedChangesNothing()
    {
        ListFilterWindow w(ListFilterWindow::Target::Sales, nullptr);
        click(&w, "确定");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.chosenView().has_value());
    }

    void quickSearchOffersTheMatchesAndTheTypedProductIsTheView()
    {
        ListFilterWindow w(ListFilterWindow::Target::Sales, nullptr);
        child<QCheckBox>(&w, "按名称")->click();
        auto *product = child<QComboBox>(&w, "购买产品");
        // Lower-case "yz" matches the upper-case codes YZRY and YZMS.
        child<QLineEdit>(&w, "快速取词")->setText("yz");
        QCOMPARE(items(product), (QStringList{"雅姿面霜", "雅姿乳液"}));
        // Nothing is selected until the user picks a product.
        QCOMPARE(product->currentText(), QString());
        // Index 1 is the second listed item, 雅姿乳液.
        product->setCurrentIndex(1);
        click(&w, "确定");
        QVERIFY(w.chosenView().has_value());
        QCOMPARE(w.chosenView()->kind, ListFilter::Kind::Product);
        QCOMPARE(w.chosenView()->product, QString("雅姿乳液"));
    }

    // Names that differ only at their end are told apart: the drop-down
    // shows each whole, and each line's tooltip is its whole name.
    void longNamesShowWholeInTheDropDown()
    {
        // The two names match up to their last few characters and share the quick code TYYH.
        const QStringList names = {"天颜樱花保湿修护精华乳液套装（礼盒）I561号",
                                   "天颜樱花保湿修护精华乳液套装（礼盒）I477号"};
        for (const QString &name : names) {
            ProductFields f = productFields(name, "安利", "护肤");
            f.quickCode = "TYYH";
            CHECKED(addProduct(f));
        }
        ListFilterWindow w(ListFilterWindow::Target::Purchases, nullptr);
        w.show();
        child<QCheckBox>(&w, "按名称")->click();
        child<QLineEdit>(&w, "快速取词")->setText("tyyh");
        auto *box = child<QComboBox>(&w, "购买产品");
        QCOMPARE(items(box), (QStringList{names[1], names[0]}));
        // Each line's tooltip equals its text.
        for (int i = 0; i < box->count(); ++i)
            QCOMPARE(box->itemData(i, Qt::ToolTipRole).toString(), box->itemText(i));
        // The popup is opened so its viewport has its real width, which must be at least each
        // whole name's width in the view's font.
        box->showPopup();
        const QFontMetrics fm(box->view()->font());
        for (const QString &name : names)
            QVERIFY2(box->view()->viewport()->width() >= fm.horizontalAdvance(name),
                     qPrintable(QString::number(box->view()->viewport()->width())));
        box->hidePopup();
    }

    void theFindersChoiceIsTheProduct()
    {
        ListFilterWindow w(ListFilterWindow::Target::Purchases, nullptr);
        child<QCheckBox>(&w, "按名称")->click();
        // whenOpen runs this callback on the finder that the click on 选择产品 opens. It picks the
        // only match for YZMS and confirms, and driver.ran() shows that it ran.
        auto driver = whenOpen<ProductFinderWindow>([](ProductFinderWindow *f) {
            child<QLineEdit>(f, "快速取词")->setText("YZMS");
            auto *list = child<QListWidget>(f, "产品");
            QCOMPARE(lines(list), QStringList{"雅姿面霜"});
            list->setCurrentRow(0);
            click(f, "确定");
        });
        click(&w, "选择产品");
        QVERIFY(driver.ran());
        // The finder's choice fills the product box, and its quick code fills the quick-search
        // field.
        QCOMPARE(child<QComboBox>(&w, "购买产品")->currentText(), QString("雅姿面霜"));
        QCOMPARE(child<QLineEdit>(&w, "快速取词")->text(), QString("YZMS"));
        click(&w, "确定");
        // After the second 确定, the view handed back names the product the finder chose.
        QCOMPARE(w.chosenView()->product, QString("雅姿面霜"));
    }
};

// The test's main() runs every slot, and the moc include builds this class's Q_OBJECT code.
QTEST_MAIN(TestListFilter)
#include "tst_listfilter.moc"
