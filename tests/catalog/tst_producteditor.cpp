// ProductEditWindow driven through its named controls: the three modes, the
// quick code as the name is typed, pictures, save with the re-pricing of
// purchases and sales, delete, and the "+" buttons.
#include "catalog/BrandWindow.h"
#include "catalog/CatalogLinks.h"
#include "catalog/CatalogStore.h"
#include "catalog/CategoryWindow.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductListWindow.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Yuan.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Finds a line edit by the object name the form gives it, so the tests reach controls by those
// names and not by their position.
QLineEdit *edit(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name);
}

// Does the same lookup for a combo box, such as 所属品牌 or 所属类别.
QComboBox *combo(QWidget *w, const char *name)
{
    return child<QComboBox>(w, name);
}

// Chinese text arrives as an input method's commit, as typed with a pinyin IME.
void typeChinese(QWidget *w, const QString &text)
{
    // A QInputMethodEvent that carries only a commit string reaches the widget as finished IME
    // input, not as separate key presses.
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

} // namespace

// These short aliases for the editor's two modes serve as test data in saveRefusals_data and as
// arguments to openEditor.
constexpr auto Add = ProductEditWindow::Mode::Add;
constexpr auto Edit = ProductEditWindow::Mode::Edit;

class TestProductEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    // init replaces this for every test through installNew. Tests queue answers on it and then
    // read back the messages and titles it recorded.
    ScriptedDialogs *dlg = nullptr;
    // Reads back, without the editor, what a save or a delete left in the database.
    CatalogStore store;

    // Brands 安利 (面霜, 洗发水) and 雅芳 (口红); the product 雪花膏 at 99.5
    // with two purchases and a sale.
    void seed()
    {
        // Brands come first because each category names the brand it belongs to.
        CHECKED(moquan::testing::addBrands({"安利", "雅芳"}));
        CHECKED(addCategory("安利", "面霜"));
        CHECKED(addCategory("雅芳", "口红"));
        // 洗发水 is added after 口红, yet the tests expect 安利's categories as 面霜, 洗发水, which is this
        // order within one brand.
        CHECKED(addCategory("安利", "洗发水"));
        // One ProductFields is reused. The second product keeps every field of 雪花膏 except name,
        // brand and category, so it also has number A001 and quick code XHG1.
        ProductFields f;
        f.name = "雪花膏";
        f.number = "A001";
        f.price = "99.5";
        f.stock = "5";
        f.alertLevel = "2";
        f.daysOfUse = "30";
        f.category = "面霜";
        f.brand = "安利";
        f.introduction = "滋润";
        f.quickCode = "XHG1";
        // The stored picture is GIF bytes. The edit test compares the picture box against the same
        // imageBytes("GIF").
        f.picture = imageBytes("GIF");
        CHECKED(addProduct(f));
        f.name = "口红一号";
        f.brand = "雅芳";
        f.category = "口红";
        CHECKED(addProduct(f));
        // These are two purchases of 3 and 5 at 99.5, so their totals are 298.5 and 497.5, the
        // figures the rename test reads back.
        for (int q : {3, 5})
            CHECKED(addPurchaseRow("雪花膏", q, "面霜", "安利", 99.5));
        // This is one sale of 2 at 99.5. Its 总金额 is 199.0, and the rename test expects 总净额 169.15,
        // which is 0.85 × 199.0.
        CHECKED(addSaleRow("雪花膏", 2, "面霜", 99.5));
    }

    // The window has no parent unless one is passed, and the unique_ptr owns it, so each editor is
    // destroyed when its test function returns, before cleanup resets the database home.
    std::unique_ptr<ProductEditWindow> openEditor(ProductEditWindow::Mode mode,
                                                  const QString &name = {},
                                                  QWidget *parent = nullptr)
    {
        return std::make_unique<ProductEditWindow>(mode, name, parent);
    }

private Q_SLOTS:
    // The purchase link is reset before anything else because one test fills it with lambdas that
    // capture its own locals. After that, each test gets a new database home and a new scripted
    // dialog service.
    void init()
    {
        // No purchase entry is open unless a test says so.
        purchaseLink() = PurchaseLink{[] { return false; }, nullptr};
        // If the database cannot be opened, this QVERIFY fails in init and the test function does
        // not run.
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
    }
    void cleanup()
    {
        // Editors opened through openEditor are already gone by this point, so no window still
        // uses the database when it is dropped.
        home.reset();
    }

    void formInAddMode()
    {
        CHECKED(seed());
        auto w = openEditor(Add);
        // The form's size in pixels is compared exactly.
        QCOMPARE(w->size(), QSize(522, 440));
        // Only the start of the title is compared; the text goes on after this prefix.
        QVERIFY(w->titleText().startsWith("    产品管理 -> 墨泉进销存 V1.4 "));
        CHECKED(checkControlsShowWhole(w.get(), {"产品名称", "所属品牌", "增加品牌", "所属类别", "增加类别",
                                                 "产品定价", "库存数", "增加库存", "警戒库存", "产品编号",
                                                 "预计可用天数", "产品介绍", "产品图片", "打开图片钮",
                                                 "保存图片钮", "快速助记词", "保存", "删除", "退出"}));
        // In add mode the numeric fields start as "0", not empty.
        for (const char *name : {"产品定价", "库存数", "警戒库存", "产品编号", "预计可用天数"})
            QCOMPARE(edit(w.get(), name)->text(), QString("0"));
        CHECKED(checkSameSize(w.get(), {"打开图片钮", "保存图片钮", "保存", "删除", "退出"}));
        QCOMPARE(child<QPushButton>(w.get(), "保存")->text(), QString("保  存"));
        // Add mode has no stored product, so 删除 starts disabled. Edit mode enables it.
        QVERIFY(!child<QPushButton>(w.get(), "删除")->isEnabled());
        QCOMPARE(items(combo(w.get(), "所属品牌")), QStringList({"安利", "雅芳"}));
        // The brands are listed but none is chosen, so the category box stays empty until a brand
        // is activated.
        QCOMPARE(combo(w.get(), "所属品牌")->currentText(), QString());
        QCOMPARE(combo(w.get(), "所属类别")->count(), 0);
        // openWindow finds the editor right after it is built, before any show().
        QCOMPARE(openWindow<ProductEditWindow>(), w.get());
    }

    void quickCodeFollowsTheName()
    {
        // There is no seed here, because the quick code is derived from the name alone.
        auto w = openEditor(Add);
        QLineEdit *name = edit(w.get(), "产品名称");
        QLineEdit *code = edit(w.get(), "快速助记词");
        // Committing 中国 gives ZG, one letter per character.
        typeChinese(name, "中国");
        QCOMPARE(code->text(), QString("ZG"));
        // A code typed by hand is not kept. The next change to the name overwrites it.
        code->setText("自己写的");
        // Latin letters and digits are upper-cased and appended, so 中国a1 gives ZGA1.
        QTest::keyClicks(name, "a1");
        QCOMPARE(code->text(), QString("ZGA1"));
        // A plain setText also updates the code, so changes made in code follow the name too.
        name->setText("安利");
        QCOMPARE(code->text(), QString("AL"));
        // Sixty characters give only fifty letters, so the quick code is cut at 50.
        name->setText(QString(60, QChar(u'中')));
        QCOMPARE(code->text(), QString(50, 'Z'));
    }

    void pickingABrandListsItsCategories()
    {
        CHECKED(seed());
        auto w = openEditor(Add);
        QComboBox *brand = combo(w.get(), "所属品牌");
        // activated is emitted by hand because Qt sends it only on user interaction. Index 0 is
        // 安利.
        emit brand->activated(0);
        QCOMPARE(items(combo(w.get(), "所属类别")), QStringList({"面霜", "洗发水"}));
        // Once the list is filled, the first category becomes the current one.
        QCOMPARE(combo(w.get(), "所属类别")->currentText(), QString("面霜"));
        // The index is set before activated(1), so the window sees 雅芳 as the current brand when it
        // refills the categories.
        brand->setCurrentIndex(1);
        emit brand->activated(1);
        QCOMPARE(items(combo(w.get(), "所属类别")), QStringList({"口红"}));
    }

    void addAProduct()
    {
        CHECKED(seed());
        const QString jpeg = home->file("photo.jpg");
        // The JPEG is written under the test home so the file dialog can answer with its path.
        writeFile(jpeg, imageBytes("JPEG"));
        auto w = openEditor(Add);
        // The window is shown so the test can later see the successful save hide it.
        w->show();
        edit(w.get(), "产品名称")->setText("洗发露");
        combo(w.get(), "所属品牌")->setCurrentIndex(0);
        emit combo(w.get(), "所属品牌")->activated(0);
        // Index 1 among 安利's categories is 洗发水, which is the category the stored product gets.
        combo(w.get(), "所属类别")->setCurrentIndex(1);
        edit(w.get(), "产品定价")->setText("45.8");
        edit(w.get(), "库存数")->setText("12");
        edit(w.get(), "预计可用天数")->setText("60");
        child<TextEdit>(w.get(), "产品介绍")->setText("第一行\n第二行");
        // answerFile queues the path for the next file dialog, and the click on 打开图片钮 uses it.
        dlg->answerFile(jpeg);
        click(w.get(), "打开图片钮");
        click(w.get(), "保存");
        // An add reports under the title 成功, while an edit reports under 提示.
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(dlg->lastTitle(), QString("成功"));
        QVERIFY(!w->isVisible());

        const std::optional<Product> p = store.product("洗发露").value();
        QVERIFY(p);
        QCOMPARE(p->brand, QString("安利"));
        QCOMPARE(p->category, QString("洗发水"));
        QCOMPARE(p->price, 45.8_yuan);
        QCOMPARE(p->stock, 12);
        QCOMPARE(p->daysOfUse, 60);
        QCOMPARE(p->introduction, QString("第一行\n第二行"));
        // No code was typed, so the quick code comes from 洗发露 and reads XFL.
        QCOMPARE(p->quickCode, QString("XFL"));
        // The picture is stored as the file's exact bytes.
        QCOMPARE(p->picture, fileBytes(jpeg));
        // Adding with a stock of 12 books no purchase row; the stock is stored directly.
        QCOMPARE(one("select count(*) from 进货 where 产品名称='洗发露'"), QString("0"));
    }

    void editLoadsTheHandedOverProduct()
    {
        CHECKED(seed());
        auto w = openEditor(Edit, "雪花膏");
        // keyName is the name given to the constructor, and it is the key of the stored row that
        // the save replaces.
        QCOMPARE(w->keyName(), QString("雪花膏"));
        QVERIFY(child<QPushButton>(w.get(), "删除")->isEnabled());
        QCOMPARE(edit(w.get(), "产品名称")->text(), QString("雪花膏"));
        QCOMPARE(combo(w.get(), "所属品牌")->currentText(), QString("安利"));
        QCOMPARE(combo(w.get(), "所属类别")->currentText(), QString("面霜"));
        // The category list belongs to the product's brand 安利 and is loaded together with the
        // current values.
        QCOMPARE(items(combo(w.get(), "所属类别")), QStringList({"面霜", "洗发水"}));
        QCOMPARE(edit(w.get(), "产品定价")->text(), QString("99.5")); // as stored
        QCOMPARE(edit(w.get(), "库存数")->text(), QString("5"));
        QCOMPARE(edit(w.get(), "警戒库存")->text(), QString("2"));
        QCOMPARE(edit(w.get(), "产品编号")->text(), QString("A001"));
        QCOMPARE(edit(w.get(), "预计可用天数")->text(), QString("30"));
        QCOMPARE(child<TextEdit>(w.get(), "产品介绍")->text(), QString("滋润"));
        QCOMPARE(edit(w.get(), "快速助记词")->text(), QString("XHG1")); // stored code wins
        QCOMPARE(child<PictureBox>(w.get(), "产品图片")->bytes(), imageBytes("GIF"));
    }

    void saveCarriesTheChangeIntoPurchasesAndSales()
    {
        CHECKED(seed());
        auto w = openEditor(Edit, "雪花膏");
        w->show();
        // Renaming changes the key: after the save, no product named 雪花膏 remains.
        edit(w.get(), "产品名称")->setText("雪花膏二代");
        edit(w.get(), "产品编号")->setText("A002");
        // setEditText puts in text without choosing from the list. The save still takes 洗发水.
        combo(w.get(), "所属类别")->setEditText("洗发水");
        click(w.get(), "保存");
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QVERIFY(!w->isVisible());

        QVERIFY(!store.productExists("雪花膏").value());
        const std::optional<Product> p = store.product("雪花膏二代").value();
        QCOMPARE(p->price, 99.5_yuan); // the price shown is what is saved, fraction and all
        // The quick code is worked out again from the new name, 雪花膏二代 → XHGED, in place of the
        // stored XHG1.
        QCOMPARE(p->quickCode, QString("XHGED"));
        QCOMPARE(p->picture, imageBytes("GIF"));
        // Both purchase rows take the new number and category. Their totals stay 3 × 99.5 = 298.5
        // and 5 × 99.5 = 497.5, since the price did not change.
        QCOMPARE(one("select group_concat(产品编号 || '/' || 产品定价 || '/' || 进货合计 || '/' || 类别, ' ') "
                     "from 进货 where 产品名称='雪花膏二代'"),
                 QString("A002/99.5/298.5/洗发水 A002/99.5/497.5/洗发水"));
        // The sale row is renamed as well, and its amounts keep 2 × 99.5 = 199.0 with a net of
        // 169.15.
        QCOMPARE(one("select 总金额 || '/' || 总净额 from 销售 where 购买产品='雪花膏二代'"),
                 QString("199.0/169.15"));
    }

    // A refused save keeps the editor open with what was typed and changes
    // nothing.
    void saveRefusals_data()
    {
        // field names the line edit that gets value. name goes into 产品名称 before that.
        QTest::addColumn<ProductEditWindow::Mode>("mode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // A duplicate name is refused with the title 失败, in either mode.
        QTest::newRow("add: name exists") << Add << "产品定价" << "雪花膏" << "1" << "雪花膏已经存在拉!" << "失败";
        QTest::newRow("add: price not a number") << Add << "产品定价" << "新产品" << "十块" << "添加失败\n产品定价必须是一个不超过 999999999.9999 的数字。" << "失败";
        // 1e308 and inf parse as numbers but are above the limit, so they get the same message as
        // text that is not a number.
        QTest::newRow("add: price 1e308") << Add << "产品定价" << "新产品" << "1e308" << "添加失败\n产品定价必须是一个不超过 999999999.9999 的数字。" << "失败";
        QTest::newRow("add: price inf") << Add << "产品定价" << "新产品" << "inf" << "添加失败\n产品定价必须是一个不超过 999999999.9999 的数字。" << "失败";
        QTest::newRow("edit: price 1e20") << Edit << "产品定价" << "雪花膏" << "1e20" << "修改失败\n产品定价必须是一个不超过 999999999.9999 的数字。" << "提示";
        // In edit mode, renaming 雪花膏 to the name of another stored product is refused as a
        // duplicate.
        QTest::newRow("edit: another product's name") << Edit << "库存数" << "口红一号" << "5" << "口红一号已经存在拉!" << "失败";
        // The stock must be a whole number; Chinese numerals are refused.
        QTest::newRow("edit: stock not a number") << Edit << "库存数" << "雪花膏" << "五" << "修改失败\n库存数必须是一个整数。" << "提示";
    }
    void saveRefusals()
    {
        QFETCH(ProductEditWindow::Mode, mode);
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, title);
        CHECKED(seed());
        // Takes a snapshot of every product's name, price and stock and every sale's product,
        // price and total. ifnull stops a NULL cell from making the whole SQLite concatenation
        // NULL.
        const auto stored = [] {
            return column("select 产品名称 || '/' || 产品定价 || '/' || 库存数 from 产品 order by id")
                + column("select 购买产品 || '/' || ifnull(产品定价, '') || '/' || ifnull(总金额, '') from 销售 order by id");
        };
        const QStringList before = stored();
        // Edit rows open 雪花膏, so keeping that name is not a duplicate. Add rows open on an empty
        // name.
        auto w = openEditor(mode, mode == Edit ? QStringLiteral("雪花膏") : QString());
        w->show();
        edit(w.get(), "产品名称")->setText(name);
        // qPrintable turns the field name into the const char* that edit() takes.
        edit(w.get(), qPrintable(field))->setText(value);
        click(w.get(), "保存");
        QCOMPARE(dlg->lastMessage(), message);
        QCOMPARE(dlg->lastTitle(), title);
        // After a refusal the editor stays shown and keeps the typed name.
        QVERIFY(w->isVisible());
        QCOMPARE(edit(w.get(), "产品名称")->text(), name);
        QCOMPARE(stored(), before);
    }

    void deleteActsOnTheProductShown()
    {
        CHECKED(seed());
        auto w = openEditor(Edit, "雪花膏");
        w->show();
        // Only the first confirmation gets Cancel. With no answer queued, the second confirmation
        // goes ahead.
        dlg->answer(DialogAnswer::Cancel);
        click(w.get(), "删除");
        QVERIFY(store.productExists("雪花膏").value());
        QVERIFY(w->isVisible());
        click(w.get(), "删除");
        QCOMPARE(dlg->lastMessage(), QString("真要删除这条记录吗？"));
        QVERIFY(!store.productExists("雪花膏").value());
        // 口红一号 has the same number A001 and quick code XHG1 and still stays, so the delete does
        // not match on those fields.
        QVERIFY(store.productExists("口红一号").value());
        QVERIFY(!w->isVisible());
        // Deleting a product leaves its two purchase rows in place.
        QCOMPARE(one("select count(*) from 进货"), QString("2")); // purchases stay
    }

    void deleteFromTheListReloadsTheList()
    {
        CHECKED(seed());
        ProductListWindow list;
        list.show();
        // The list's order is not assumed, so the row holding 雪花膏 is looked up.
        const int row = list.model()->text(0, 0) == "雪花膏" ? 0 : 1;
        list.view()->setCurrentRow(row);
        // whenOpen runs this lambda when the double-click opens the editor. The editor's delete
        // has to make the list reload.
        auto driver = whenOpen<ProductEditWindow>([](ProductEditWindow *w) {
            QCOMPARE(w->keyName(), QString("雪花膏"));
            click(w, "删除");
        });
        emit list.view()->rowDoubleClicked(row, 0);
        QVERIFY(!store.productExists("雪花膏").value());
        QCOMPARE(list.model()->rowCount(), 1);
        QCOMPARE(list.model()->text(0, 0), QString("口红一号"));
    }

    void openAndSavePictures_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("JPEG") << QByteArray("JPEG");
        QTest::newRow("BMP") << QByteArray("BMP");
        QTest::newRow("GIF") << QByteArray("GIF");
    }
    void openAndSavePictures()
    {
        QFETCH(QByteArray, format);
        // The file extension is the lower-cased format: in.jpeg, in.bmp or in.gif.
        const QString source = home->file("in." + format.toLower());
        writeFile(source, imageBytes(format.constData()));
        // Checks the fixture: the written bytes must decode as an image before the window is
        // judged.
        QVERIFY(!QImage::fromData(fileBytes(source)).isNull());
        auto w = openEditor(Add);
        auto *box = child<PictureBox>(w.get(), "产品图片");

        dlg->answerFile(source);
        click(w.get(), "打开图片钮");
        // The prompt of the open dialog is taken from the last entry the service recorded.
        QCOMPARE(dlg->shown.last().text, QString("请选择打开文件："));
        // The box keeps the file's bytes as they are, including BMP and GIF.
        QCOMPARE(box->bytes(), fileBytes(source));
        QVERIFY(box->hasPicture());

        // No extension: ".jpg" is added; an extension is kept.
        dlg->answerFile(home->file("out"));
        // The answer has no extension, so the save writes out.jpg.
        click(w.get(), "保存图片钮");
        QCOMPARE(dlg->shown.last().text, QString("请请输入文件名："));
        // The saved file holds the loaded bytes unchanged, even when BMP or GIF bytes are saved
        // under .jpg.
        QCOMPARE(fileBytes(home->file("out.jpg")), fileBytes(source));
        dlg->answerFile(home->file("copy.jpg"));
        click(w.get(), "保存图片钮");
        QCOMPARE(fileBytes(home->file("copy.jpg")), fileBytes(source));
        // copy.jpg already has an extension, so nothing is appended to it.
        QVERIFY(!QFile::exists(home->file("copy.jpg.jpg")));
    }

    void pictureDialogsCancelledOrRefused()
    {
        auto w = openEditor(Add);
        auto *box = child<PictureBox>(w.get(), "产品图片");
        // No picture yet: nothing to save, no file written.
        click(w.get(), "保存图片钮");
        // Saving with no picture shows a message, not a file dialog.
        QCOMPARE(dlg->shown.last().kind, QString("message"));
        // clear drops what was recorded, so lastTitle below refers to the open attempt.
        dlg->clear();

        const QString text = home->file("notes.jpg");
        // This file ends in .jpg but does not decode. Opening it fails with 失败 and leaves the box
        // empty.
        writeFile(text, "not a picture");
        dlg->answerFile(text);
        click(w.get(), "打开图片钮");
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QVERIFY(box->bytes().isEmpty());

        const QString gif = home->file("a.gif");
        writeFile(gif, imageBytes("GIF"));
        dlg->answerFile(gif);
        click(w.get(), "打开图片钮");
        // answerCancel makes the next file dialog cancel. The GIF that was already loaded stays.
        dlg->answerCancel();
        click(w.get(), "打开图片钮");
        QCOMPARE(box->bytes(), imageBytes("GIF"));
        dlg->answerCancel();
        click(w.get(), "保存图片钮");
        // The cancelled save writes no file, so the count of .jpg files stays at the one written
        // before.
        QCOMPARE(QDir(home->path()).entryList(QDir::Files).filter(".jpg").size(), 1); // notes.jpg
    }

    void plusButtonsOpenBrandAndCategoryWindows()
    {
        CHECKED(seed());
        auto w = openEditor(Edit, "雪花膏");
        w->show();
        {
            // The empty driver only lets the brand window open and close inside this block.
            auto driver = whenOpen<BrandWindow>([](BrandWindow *) {});
            click(w.get(), "增加品牌");
        }
        // CategoryWindow closing lists this brand's categories again.
        auto driver = whenOpen<CategoryWindow>([this](CategoryWindow *) {
            // A category is added to 安利 while the category window is open.
            QVERIFY(store.addCategory("安利", "精华", "").ok());
        });
        click(w.get(), "增加类别");
        // 精华 is appended after 安利's categories are read again, and the chosen 面霜 stays current.
        QCOMPARE(items(combo(w.get(), "所属类别")), QStringList({"面霜", "洗发水", "精华"}));
        QCOMPARE(combo(w.get(), "所属类别")->currentText(), QString("面霜"));
    }

    void stockPlusEntersAPurchaseAndReloads()
    {
        CHECKED(seed());
        // The link's lambdas capture locals of this test, so it is emptied before those locals go
        // out of scope.
        PurchaseLink &link = purchaseLink();
        bool entryOpen = true;
        QString handedOver;
        link.isEntryOpen = [&] { return entryOpen; };
        link.enterPurchase = [&](QWidget *, const QString &name) {
            handedOver = name;
            QVERIFY(database().ExecuteSql(
                "update 产品 set 库存数 = 库存数 + 3 where 产品名称 = '雪花膏'"));
        };
        {
            auto w = openEditor(Edit, "雪花膏");
            // While a purchase entry is reported open, 增加库存 starts disabled.
            QVERIFY(!child<QPushButton>(w.get(), "增加库存")->isEnabled());
        }
        // Only editors opened after this see false and enable the button.
        entryOpen = false;
        auto w = openEditor(Edit, "雪花膏");
        QVERIFY(child<QPushButton>(w.get(), "增加库存")->isEnabled());
        click(w.get(), "增加库存");
        // Emptying the link also sets up the case of an unfilled link below.
        link = PurchaseLink{};
        QCOMPARE(handedOver, QString("雪花膏"));
        // After the purchase the editor shows the new stock, each category once.
        QCOMPARE(edit(w.get(), "库存数")->text(), QString("8"));
        // The reload after the purchase fills the combos again without adding entries twice.
        QCOMPARE(items(combo(w.get(), "所属类别")), QStringList({"面霜", "洗发水"}));
        QCOMPARE(items(combo(w.get(), "所属品牌")), QStringList({"安利", "雅芳"}));

        // Unfilled, the link does nothing but says so in the log.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("PurchaseLink::enterPurchase"));
        // With the link empty, the click logs a warning naming PurchaseLink::enterPurchase and
        // leaves the stock at 8.
        click(w.get(), "增加库存");
        QCOMPARE(edit(w.get(), "库存数")->text(), QString("8"));
    }

    // Another program holding the book: the editor says it could not read the
    // brands rather than offering an empty box as the list of brands.
    void aLockedBookIsSaid()
    {
        CHECKED(seed());
        // LockedBook holds the database while it lives, so the editor opens against a locked book.
        const LockedBook lock;
        QVERIFY(lock.isHeld());
        auto w = openEditor(Edit, "雪花膏");
        // Only the brand read is reported; the list must contain exactly this one message.
        QCOMPARE(dlg->messages(),
                 QStringList{"无法读取品牌列表：数据库正被其他程序占用，请稍后再试"});
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        // The product is not loaded either, so the name stays empty.
        QCOMPARE(edit(w.get(), "产品名称")->text(), QString());
    }
};

QTEST_MAIN(TestProductEditor)
#include "tst_producteditor.moc"
