// ProductFinderWindow and ProductInfoPopup driven through their named
// controls: brand → category → product picking, the quick search, the popup
// beside the finder, and the hand-over of the chosen product.
#include "catalog/ProductFinderWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Inserts a product row straight into the database through insertProductRow, without the editor.
// The stock is not set here.
void addProduct(const QString &name, const QString &number, const QString &quick, double price,
                const QString &category, const QString &brand, const QString &intro = {},
                const QByteArray &picture = {})
{
    ProductRow row;
    row.name = name;
    row.number = number;
    row.quickCode = quick;
    row.price = price;
    row.category = category;
    row.brand = brand;
    row.introduction = intro;
    row.picture = picture;
    insertProductRow(database(), row);
}

} // namespace

class TestProductFinder : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        // 护肤 exists under both 安利 and 天狮; the category search by name depends on that.
        EXEC("insert into 品牌 (品牌) values ('安利'),('天狮')");
        EXEC("insert into 类别 (类别名称,净额比例,所属品牌) values ('护肤','0','安利'),"
             "('营养','0','安利'),('护肤','0','天狮')");
        // Only 中国茶 has an introduction and a picture. Its number A12 and 雅姿乳液's 120 both contain
        // "12", which the quick search uses.
        addProduct("中国茶", "A12", "ZGC", 99.5, "营养", "安利", "好茶", imageBytes("PNG"));
        addProduct("雅姿乳液", "120", "YZRY", 20, "护肤", "安利");
        addProduct("天狮面霜", "B7", "TSMS", 30, "护肤", "天狮");
    }
    void cleanup()
    {
        // Closing the popup and then delivering pending DeferredDelete events destroys it before
        // the database home goes.
        ProductInfoPopup::closePopup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        home.reset();
    }

    void picksByBrandThenCategory()
    {
        ProductFinderWindow f;
        auto *brand = child<QComboBox>(&f, "品牌");
        auto *category = child<QComboBox>(&f, "分类");
        auto *products = child<QListWidget>(&f, "产品");
        QCOMPARE(items(brand), (QStringList{"安利", "天狮"}));
        // activated is emitted directly, as a user pick would send it; index 0 is 安利.
        Q_EMIT brand->activated(0);
        QCOMPARE(items(category), (QStringList{"护肤", "营养"}));
        QCOMPARE(category->currentIndex(), 0);
        // A category is found by its name alone: both brands' 护肤 products.
        Q_EMIT category->activated(0);
        QCOMPARE(lines(products), (QStringList{"雅姿乳液", "天狮面霜"}));
        Q_EMIT category->activated(1);
        QCOMPARE(lines(products), (QStringList{"中国茶"}));
        Q_EMIT brand->activated(1);
        // 天狮 has only 护肤.
        QCOMPARE(items(category), (QStringList{"护肤"}));
    }

    void quickSearchAndSelection()
    {
        ProductFinderWindow f;
        // The finder is put at a fixed place so the popup's position can be checked against it.
        f.move(100, 80);
        f.show();
        auto *quick = child<LineEdit>(&f, "快速取词");
        auto *products = child<QListWidget>(&f, "产品");
        // "12" matches the numbers A12 and 120, so two products are listed.
        QTest::keyClicks(quick, "12");
        QCOMPARE(lines(products), (QStringList{"雅姿乳液", "中国茶"}));
        // Clearing the box lists all three products again.
        quick->clear();
        QCOMPARE(products->count(), 3);
        // Lower-case zg matches the quick code ZGC.
        QTest::keyClicks(quick, "zg");
        QCOMPARE(lines(products), QStringList{"中国茶"});
        // setText brings back the two-row list for the selection below.
        quick->setText("12");

        // Selecting writes the quick code without a new search, sets the
        // brand and category, and shows the popup at the finder's right edge.
        products->setCurrentRow(1);
        // The box shows the quick code of the selection, but the list still holds the two rows
        // found for "12".
        QCOMPARE(quick->text(), QString("ZGC"));
        QCOMPARE(lines(products), (QStringList{"雅姿乳液", "中国茶"}));
        QCOMPARE(child<QComboBox>(&f, "品牌")->currentText(), QString("安利"));
        QCOMPARE(child<QComboBox>(&f, "分类")->currentText(), QString("营养"));
        ProductInfoPopup *popup = ProductInfoPopup::current();
        QVERIFY(popup);
        QCOMPARE(popup->productName(), QString("中国茶"));
        QVERIFY(popup->isVisible());
        // The name label is indented by four spaces. The price keeps the stored 99.5 after ￥.
        QCOMPARE(child<QLabel>(popup, "产品名称")->text(), QString("    中国茶"));
        QCOMPARE(child<QLabel>(popup, "产品编号")->text(), QString("产品编号:A12"));
        QCOMPARE(child<QLabel>(popup, "产品定价")->text(), QString("产品定价:￥99.5"));
        QCOMPARE(child<TextEdit>(popup, "产品介绍")->text(), QString("好茶"));
        QCOMPARE(child<PictureBox>(popup, "产品图片")->bytes(), imageBytes("PNG"));
        // The popup's top-left sits at the finder's right edge, at the same height.
        QCOMPARE(popup->pos(), QPoint(f.x() + f.width(), f.y()));

        // The popup follows the finder; another product refills the same popup.
        f.move(300, 200);
        // Moving the finder moves the popup with it.
        QCOMPARE(popup->pos(), QPoint(300 + f.width(), 200));
        products->setCurrentRow(0);
        // A new selection fills the same popup object.
        QCOMPARE(ProductInfoPopup::current(), popup);
        QCOMPARE(child<QLabel>(popup, "产品编号")->text(), QString("产品编号:120"));
        // 雅姿乳液 has no picture, so the previous picture is cleared.
        QVERIFY(!child<PictureBox>(popup, "产品图片")->hasPicture());

        // Closing the finder closes the popup and forgets the name.
        child<QPushButton>(&f, "取消")->click();
        QVERIFY(!f.isVisible());
        QVERIFY(!ProductInfoPopup::current());
    }

    // Another program holding the book: the quick lookup says it could not
    // read the products instead of showing "no matches", keeps no matches of
    // before, and the popup says why it shows no figures rather than ￥0.
    void aLockedBookIsSaidNotTakenForNoMatches()
    {
        ProductFinderWindow f;
        f.show();
        auto *quick = child<LineEdit>(&f, "快速取词");
        auto *products = child<QListWidget>(&f, "产品");
        // Before the lock, "12" finds two products and shows no message.
        QTest::keyClicks(quick, "12");
        QCOMPARE(products->count(), 2);
        QVERIFY(dlg->messages().isEmpty());
        {
            const LockedBook lock;
            QVERIFY(lock.isHeld());
            // The search for "120" runs under the lock, reports the failure and empties the list,
            // though 雅姿乳液 would match.
            QTest::keyClicks(quick, "0");
            QCOMPARE(dlg->lastMessage(),
                     QString("无法读取产品列表：数据库正被其他程序占用，请稍后再试"));
            QCOMPARE(dlg->lastTitle(), QString("失败"));
            QCOMPARE(products->count(), 0);

            // Under the lock the price label has no figure and the introduction gives the reason.
            ProductInfoPopup *p = ProductInfoPopup::show("中国茶", nullptr);
            QVERIFY(p);
            QCOMPARE(child<QLabel>(p, "产品定价")->text(), QString("产品定价:"));
            QCOMPARE(child<TextEdit>(p, "产品介绍")->text(),
                     QString("无法读取产品“中国茶”：数据库正被其他程序占用，请稍后再试"));
            // The popup is closed before the lock is released.
            ProductInfoPopup::closePopup();
        }
        dlg->clear();
        // Once the lock is gone, the same search lists both products with no message.
        quick->setText("12");
        QCOMPARE(lines(products), (QStringList{"雅姿乳液", "中国茶"}));
        QVERIFY(dlg->messages().isEmpty());
    }

    void popupOfAnUnknownProduct()
    {
        // Unlike the locked case, an unknown name still gets a popup, with an empty number and ￥0.
        ProductInfoPopup *p = ProductInfoPopup::show("没有这个", nullptr);
        QVERIFY(p);
        QCOMPARE(child<QLabel>(p, "产品编号")->text(), QString("产品编号:"));
        QCOMPARE(child<QLabel>(p, "产品定价")->text(), QString("产品定价:￥0"));
        QVERIFY(!child<PictureBox>(p, "产品图片")->hasPicture());
        // An empty name closes it.
        QVERIFY(!ProductInfoPopup::show(QString(), nullptr));
        QVERIFY(!ProductInfoPopup::current());
    }

    void opensBesidePurchaseListWhenPopupIsOpen()
    {
        QWidget purchaseList;
        // The parent widget is placed at (40, 60) but never shown.
        purchaseList.move(40, 60);
        // The popup is opened before the finder is built, so the finder places itself by its
        // parent.
        ProductInfoPopup *p = ProductInfoPopup::show("中国茶", nullptr);
        QVERIFY(p);
        {
            ProductFinderWindow f(&purchaseList);
            f.move(500, 300);
            f.show();
            // The finder's x is 90, which is the parent's 40 plus 50, whatever the earlier
            // move(500, 300).
            QCOMPARE(f.x(), 90);
            QCOMPARE(p->pos(), QPoint(f.x() + f.width(), f.y()));
        }
        // Destroying the finder at the end of the block closes the popup.
        QVERIFY(!ProductInfoPopup::current());
    }

    // After a pick, typing into the quick box keeps what is typed: refilling
    // the list is not a choice of "no product".
    void typingAfterAPickKeepsTheText()
    {
        ProductFinderWindow f;
        f.show();
        Q_EMIT child<QComboBox>(&f, "品牌")->activated(0);
        auto *category = child<QComboBox>(&f, "分类");
        // Index 1 among 安利's categories is 营养.
        category->hidePopup();
        category->setCurrentIndex(1);
        Q_EMIT category->activated(1); // 营养
        auto *products = child<QListWidget>(&f, "产品");
        // Row 0 is 中国茶, the only 营养 product.
        products->setCurrentRow(0);
        auto *quick = child<LineEdit>(&f, "快速取词");
        QCOMPARE(quick->text(), QString("ZGC"));
        QVERIFY(ProductInfoPopup::current());
        quick->setFocus();
        // selectAll makes the typed zg replace ZGC.
        quick->selectAll();
        QTest::keyClicks(quick, "zg");
        QCOMPARE(quick->text(), QString("zg"));
        QCOMPARE(lines(products), QStringList{"中国茶"});
        QCOMPARE(child<QComboBox>(&f, "品牌")->currentText(), QString("安利"));
        QCOMPARE(category->currentText(), QString("营养"));
    }

    void choosingHandsBackTheProduct()
    {
        ProductFinderWindow f;
        f.show();
        auto *products = child<QListWidget>(&f, "产品");
        QTest::keyClicks(child<LineEdit>(&f, "快速取词"), "zg");
        products->setCurrentRow(0);
        QVERIFY(ProductInfoPopup::current());
        // A double-click accepts, hides the finder, keeps the name and closes the popup.
        Q_EMIT products->itemDoubleClicked(products->item(0));
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(f.chosenProduct(), QString("中国茶"));
        QVERIFY(!ProductInfoPopup::current());

        // Nothing selected hands back an empty name.
        ProductFinderWindow g;
        g.show();
        child<QPushButton>(&g, "确定")->click();
        QCOMPARE(g.result(), int(QDialog::Accepted));
        QVERIFY(g.chosenProduct().isEmpty());
    }

    void chosenFromTheModalFinder()
    {
        ProductFinderWindow f;
        // The lambda runs once exec has opened f, inside the modal loop, and first checks that the
        // window is f itself.
        auto driver = whenOpen<ProductFinderWindow>([&](ProductFinderWindow *opened) {
            QCOMPARE(opened, &f);
            auto *brand = child<QComboBox>(&f, "品牌");
            // 天狮's only category is 护肤. 护肤 lists 雅姿乳液 and 天狮面霜, so row 1 is 天狮面霜.
            Q_EMIT brand->activated(1);
            auto *category = child<QComboBox>(&f, "分类");
            category->hidePopup();
            Q_EMIT category->activated(0);
            child<QListWidget>(&f, "产品")->setCurrentRow(1);
            child<QPushButton>(&f, "确定")->click();
        });
        // 确定 ends the modal loop, and exec returns Accepted.
        QCOMPARE(f.exec(), int(QDialog::Accepted));
        QCOMPARE(f.chosenProduct(), QString("天狮面霜"));
    }
};

QTEST_MAIN(TestProductFinder)
#include "tst_productfinder.moc"
