// The quick product lookup of the list filter and the purchase and sale
// entries under a book another program holds: the window says the products
// could not be read, rather than offering no matches, and finds them again
// once the book is free.
#include "stock/ListFilterWindow.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/SaleEntryWindow.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Each row builds one of the three windows, types a quick code while another program holds the
// book, and then again once the book is free.
class TestQuickLookup : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        // init runs before every data row, so each row starts from a fresh book holding only the
        // two products below.
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        // Both quick codes begin with YZ, so "yz" would match both products and "yzm" only the
        // second; the lowercase text typed below must match the uppercase codes.
        insertProduct("雅姿乳液", "A12", "YZRY", 20, 5);
        insertProduct("雅姿面霜", "A13", "YZMS", 30, 5);
    }
    void cleanup() { home.reset(); }

    void aLockedBookIsNoEmptyMatchList_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("list filter") << "filter";
        QTest::newRow("purchase entry") << "purchase";
        QTest::newRow("sale entry") << "sale";
    }
    void aLockedBookIsNoEmptyMatchList()
    {
        QFETCH(QString, window);
        std::unique_ptr<QWidget> w;
        if (window == "filter") {
            w = std::make_unique<ListFilterWindow>(ListFilterWindow::Target::Sales, nullptr);
            child<QCheckBox>(w.get(), "按名称")->click();
        } else if (window == "purchase") {
            w = std::make_unique<PurchaseEntryWindow>(PurchaseEntryWindow::Opening::quick({}));
        } else {
            w = std::make_unique<SaleEntryWindow>(SaleEntryWindow::Mode::New, 0, nullptr);
        }
        w->show();
        auto *quick = child<QLineEdit>(w.get(), "快速取词");
        QVERIFY(quick->isEnabled());
        // The matches as the window offers them.
        const auto matches = [&] {
            return window == "filter" ? items(child<QComboBox>(w.get(), "购买产品"))
                                      : lines(child<QListWidget>(w.get(), "列表"));
        };
        // Cleared so that the checks inside the block see only what the locked lookup reported.
        dlg->clear();
        {
            // The lock lasts only to the end of this block; its destruction frees the book for the
            // lookup after it.
            const LockedBook lock;
            QVERIFY(lock.isHeld());
            quick->setText("yz");
            QCOMPARE(dlg->lastMessage(),
                     QString("无法读取产品列表：数据库正被其他程序占用，请稍后再试"));
            QCOMPARE(dlg->lastTitle(), QString("失败"));
            QCOMPARE(matches(), QStringList());
        }
        dlg->clear();
        // The text differs from the one typed under the lock, so the lookup runs again.
        quick->setText("yzm");
        QCOMPARE(matches(), QStringList{"雅姿面霜"});
        // The earlier failure was cleared at the line before, so any message here would come from
        // the lookup on the free book.
        QVERIFY(dlg->messages().isEmpty());
    }
};

QTEST_MAIN(TestQuickLookup)
#include "tst_quicklookup.moc"
