// The product quick-match box, once, through every window that uses it: what
// is typed into 快速取词 lists the matching products; in the purchase and
// sale entries the list drops below the product box only while it has lines
// and the focus is in one of the two boxes, no taller than its lines, and a
// line picked names the product and goes; in the finder the list is the
// window's own list of products and a line picked writes its quick code
// without a new search.
#include "catalog/ProductFinderWindow.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/SaleEntryWindow.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/TestHome.h"
#include "support/WhenOpen.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

class TestProductMatchBox : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        insertProduct("雅姿乳液", "A12", "YZRY", 20, 5);
        insertProduct("雅姿面霜", "A13", "YZMS", 30, 5);
        insertProduct("蛋白粉", "45", "DBF", 99.9, 10);
    }
    void cleanup() { home.reset(); }

    void typedCodesListTheMatches_data()
    {
        // The product box and a figures box below it (empty: the list is
        // always shown), the list of matches.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("productBox");
        QTest::addColumn<QString>("figuresBox");
        QTest::addColumn<QString>("listName");
        QTest::newRow("purchase entry") << "purchase" << "产品名称" << "本次进货数" << "列表";
        QTest::newRow("sale entry") << "sale" << "购买产品" << "购买数量" << "列表";
        QTest::newRow("product finder") << "finder" << "" << "" << "产品";
    }
    void typedCodesListTheMatches()
    {
        QFETCH(QString, window);
        QFETCH(QString, productBox);
        QFETCH(QString, figuresBox);
        QFETCH(QString, listName);
        std::unique_ptr<QWidget> w;
        if (window == "purchase")
            w = std::make_unique<PurchaseEntryWindow>(PurchaseEntryWindow::Opening::quick({}));
        else if (window == "sale")
            w = std::make_unique<SaleEntryWindow>(SaleEntryWindow::Mode::New, 0, nullptr);
        else
            w = std::make_unique<ProductFinderWindow>();
        const bool dropsDown = !productBox.isEmpty();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto *list = child<QListWidget>(w.get(), qPrintable(listName));
        auto *quick = child<QLineEdit>(w.get(), "快速取词");
        QLineEdit *product = dropsDown ? child<QLineEdit>(w.get(), qPrintable(productBox)) : nullptr;

        // No matches yet: the product box shows no list.
        if (dropsDown) {
            QTest::mouseClick(product, Qt::LeftButton);
            QVERIFY(product->hasFocus());
            QVERIFY(list->isHidden());
        }

        QTest::mouseClick(quick, Qt::LeftButton);
        QTest::keyClicks(quick, QStringLiteral("YZ"));
        QCOMPARE(lines(list), (QStringList{"雅姿面霜", "雅姿乳液"}));
        QVERIFY(list->isVisible());
        QVERIFY(dlg->messages().isEmpty());
        if (dropsDown) {
            // Two lines take less than the form's height, so the boxes below
            // stay within reach; the list never takes the focus.
            QVERIFY(list->height() < 96);
            QCOMPARE(list->focusPolicy(), Qt::NoFocus);

            // A click on the figures box reaches it, and the list goes.
            auto *figures = child<QLineEdit>(w.get(), qPrintable(figuresBox));
            const QPoint inFigures = figures->mapTo(w.get(), figures->rect().center());
            QCOMPARE(w->childAt(inFigures), figures);
            QTest::mouseClick(figures, Qt::LeftButton);
            QVERIFY(figures->hasFocus());
            QTRY_VERIFY(list->isHidden());

            // Back in the product box the matches show again.
            QTest::mouseClick(product, Qt::LeftButton);
            QVERIFY(list->isVisible());
        }

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        if (dropsDown) {
            // The line picked names the product and goes; the focus stays.
            QVERIFY(list->isHidden());
            QCOMPARE(product->text(), QString("雅姿乳液"));
            QVERIFY(product->hasFocus());
        } else {
            // The quick code of the line picked is written without a search
            // that would empty the list.
            QCOMPARE(quick->text(), QString("YZRY"));
            QCOMPARE(lines(list), (QStringList{"雅姿面霜", "雅姿乳液"}));
        }

        // A code nothing matches lists nothing, and a dropped list goes.
        quick->setFocus();
        quick->setText(QStringLiteral("XQ"));
        QCOMPARE(lines(list), QStringList());
        if (dropsDown)
            QVERIFY(list->isHidden());
        QVERIFY(dlg->messages().isEmpty());
    }
};

QTEST_MAIN(TestProductMatchBox)
#include "tst_productmatchbox.moc"
