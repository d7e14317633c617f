// BrandWindow, CategoryWindow and CategoryEditWindow driven through their
// named controls with scripted dialogs.
#include "catalog/BrandWindow.h"
#include "catalog/CatalogStore.h"
#include "catalog/CategoryEditWindow.h"
#include "catalog/CategoryWindow.h"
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
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// Each test gets a fresh database home in init and drops it in cleanup; the scripted dialogs
// object receives the answers a test queues before a click, and the test reads its shown list and
// last message and title to see what a window said.
class TestBrandCategory : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    // Replaced in init by installNew, so answers and messages never carry over from one test to
    // the next.
    ScriptedDialogs *dlg = nullptr;
    // Used to add a category or ask about a brand without a window; it sees what the windows
    // wrote, as the brand check after the plus button shows.
    CatalogStore store;

    // Two brands with one category each, plus one product of the first brand with one purchase and
    // one sale, so that renames and deletes have product, purchase and sale rows to carry along or
    // leave.
    void seed()
    {
        CHECKED(moquan::testing::addBrands({"安利", "雅芳"}));
        CHECKED(addCategory("安利", "面霜", "0.2"));
        CHECKED(addCategory("雅芳", "口红", "0.3"));
        CHECKED(addProduct(productFields("雪花膏", "安利", "面霜")));
        CHECKED(addPurchaseRow("雪花膏", 1, "面霜", "安利"));
        CHECKED(addSaleRow("雪花膏", 1, "面霜"));
    }

private Q_SLOTS:
    void init()
    {
        // The database home is made before the dialogs are installed, and home->opened() must hold
        // before any window touches the book.
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
    }
    void cleanup()
    {
        home.reset();
    }

    void brandWindowForm()
    {
        BrandWindow w;
        QCOMPARE(w.size(), QSize(225, 213));
        QVERIFY(w.titleText().startsWith("    品牌管理墨泉进销存 V1.4 "));
        CHECKED(checkControlsShowWhole(&w, {"品牌列表", "增加品牌", "修改品牌", "删除品牌", "退出"}));
        // openWindow finds the window just built, not a new one.
        QCOMPARE(openWindow<BrandWindow>(), &w);
    }

    void addBrands()
    {
        BrandWindow w;
        auto *list = child<QListWidget>(&w, "品牌列表");
        // answerText queues the name the next input box returns.
        dlg->answerText("安利");
        click(&w, "增加品牌");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(dlg->lastTitle(), QString("成功"));
        dlg->answerText("雅芳");
        click(&w, "增加品牌");
        QCOMPARE(lines(list), QStringList({"安利", "雅芳"}));

        // A name that exists, and the empty name, are refused.
        dlg->answerText("安利");
        click(&w, "增加品牌");
        QCOMPARE(dlg->lastMessage(), QString("安利已经存在拉!"));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        // The refusal is the typed name followed by fixed words: "安利" gives "安利已经存在拉!", and an
        // empty name leaves only the fixed words.
        dlg->answerText("");
        click(&w, "增加品牌");
        QCOMPARE(dlg->lastMessage(), QString("已经存在拉!"));
        QCOMPARE(lines(list), QStringList({"安利", "雅芳"}));

        // Cancelling asks and shows nothing more.
        dlg->clear();
        dlg->answerCancel();
        click(&w, "增加品牌");
        QCOMPARE(dlg->shown.size(), 1);
        QCOMPARE(dlg->shown[0].kind, QString("input"));
    }

    // Another program holding the book while a brand is added or renamed:
    // the window says the book is busy, in the words of the failure's kind.
    void aWriteUnderALockSaysWhy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        const QString busy = "数据库正被其他程序占用，请稍后再试";
        QTest::newRow("add") << "增加品牌" << "添加失败\n" + busy;
        QTest::newRow("rename") << "修改品牌" << "修改失败\n" + busy;
    }
    // The lock exists only for the click; it is released before the table is read back, so that
    // read is not itself blocked.
    void aWriteUnderALockSaysWhy()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        CHECKED(seed());
        BrandWindow w;
        child<QListWidget>(&w, "品牌列表")->setCurrentRow(0);
        // Read before the lock is taken, so the comparison afterwards shows the refused write
        // changed nothing.
        const QStringList before = column("select 品牌 from 品牌 order by rowid");
        {
            const LockedBook lock;
            QVERIFY(lock.isHeld());
            dlg->answerText("新品牌");
            click(&w, qPrintable(button));
        }
        QVERIFY2(dlg->messages().contains(expected), qPrintable(dlg->messages().join('|')));
        QCOMPARE(column("select 品牌 from 品牌 order by rowid"), before);
    }

    void renameBrandThroughTheList()
    {
        CHECKED(seed());
        BrandWindow w;
        auto *list = child<QListWidget>(&w, "品牌列表");

        // Nothing selected: the buttons and a double-click do nothing.
        click(&w, "修改品牌");
        click(&w, "删除品牌");
        QVERIFY(dlg->shown.isEmpty());

        // Renaming a brand to its own name is refused like any existing name.
        list->setCurrentRow(0);
        dlg->answerText("安利");
        click(&w, "修改品牌");
        QCOMPARE(dlg->shown.last().kind, QString("message"));
        QCOMPARE(dlg->lastMessage(), QString("安利已经存在拉!"));

        // The selection is set again before the double-click, which must take the same path as the
        // button.
        list->setCurrentRow(0);
        dlg->answerText("安利中国");
        emit list->itemDoubleClicked(list->currentItem());
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QCOMPARE(lines(list), QStringList({"安利中国", "雅芳"}));
        // The new name is carried into the product, category and purchase rows that named the old
        // one.
        QCOMPARE(one("select 大类别 from 产品"), QString("安利中国"));
        QCOMPARE(one("select 所属品牌 from 类别 where 类别名称='面霜'"), QString("安利中国"));
        QCOMPARE(one("select 大类别 from 进货"), QString("安利中国"));
    }

    void failedRenameIsReportedAndChangesNothing()
    {
        CHECKED(seed());
        // The temporary trigger aborts any update of 进货, so the rename fails partway through; the
        // checks below show the product and category updates are undone with it.
        QVERIFY(database().ExecuteSql("create temp trigger t before update on main.进货 "
                                      "begin select raise(abort, 'x'); end"));
        BrandWindow w;
        auto *list = child<QListWidget>(&w, "品牌列表");
        list->setCurrentRow(0);
        dlg->answerText("新安利");
        click(&w, "修改品牌");
        // With the database's reason.
        QCOMPARE(dlg->lastMessage(), QString("修改失败\n内容不符合数据表的要求"));
        QCOMPARE(lines(list), QStringList({"安利", "雅芳"}));
        QCOMPARE(one("select 大类别 from 产品"), QString("安利"));
        QCOMPARE(one("select 所属品牌 from 类别 where 类别名称='面霜'"), QString("安利"));
    }

    void deleteBrandAsksFirst()
    {
        CHECKED(seed());
        BrandWindow w;
        auto *list = child<QListWidget>(&w, "品牌列表");
        list->setCurrentRow(1);
        // The Cancel answer is used by the first question only, so the second click goes through.
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "删除品牌");
        QCOMPARE(dlg->lastMessage(), QString("真要删除这条记录吗？"));
        QCOMPARE(dlg->shown.last().buttons, DialogButtons::OkCancel);
        QCOMPARE(list->count(), 2);
        list->setCurrentRow(1);
        click(&w, "删除品牌");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(lines(list), QStringList{"安利"});
        // Deleting a brand leaves the category row that still names it.
        QCOMPARE(one("select 所属品牌 from 类别 where 类别名称='口红'"), QString("雅芳"));
    }

    void categoryWindowListsNewestFirst()
    {
        CHECKED(seed());
        CategoryWindow w;
        QCOMPARE(w.height(), 395);
        QVERIFY(w.titleText().startsWith("    类别管理 -> 墨泉进销存 V1.4 "));
        ReportView *view = w.view();
        QCOMPARE(view->objectName(), QString("类别列表"));
        QCOMPARE(view->reportModel()->headerText(1), QString("静额比例"));
        // Rows come newest first: 口红 was added after 面霜, so it leads.
        QCOMPARE(column(view, 0), QStringList({"口红", "面霜"}));
        QCOMPARE(column(view, 1), QStringList({"0.3", "0.2"}));
        QCOMPARE(column(view, 2), QStringList({"雅芳", "安利"}));
        CHECKED(checkControlsShowWhole(&w, {"类别列表", "增加类别", "修改类别", "删除类别", "删除选中", "退出"}));
        CHECKED(checkSameSize(&w, {"增加类别", "修改类别", "删除类别", "删除选中", "退出"}));
    }

    void addCategoryThroughTheEditor()
    {
        CHECKED(seed());
        CategoryWindow w;
        w.show();
        // The callback runs once the editor opens during the click; the driver is held in a
        // variable so that it stays alive across that click.
        auto driver = whenOpen<CategoryEditWindow>([this](CategoryEditWindow *e) {
            QCOMPARE(e->mode(), CategoryEditWindow::Mode::Add);
            QCOMPARE(e->height(), 150);
            QVERIFY(!child<QPushButton>(e, "删除")->isEnabled());
            auto *brand = child<QComboBox>(e, "所属品牌");
            QCOMPARE(brand->count(), 2);
            QCOMPARE(brand->currentText(), QString());
            brand->setEditText("雅芳");
            child<QLineEdit>(e, "类别名称")->setText("眼影");
            click(e, "保存");
            QCOMPARE(dlg->lastMessage(), QString("添加成功"));
            QCOMPARE(dlg->lastTitle(), QString("成功"));
        });
        click(&w, "增加类别");
        QCOMPARE(column(w.view(), 0), QStringList({"眼影", "口红", "面霜"}));
        QCOMPARE(column(w.view(), 1).first(), QString("0")); // empty ratio stored as 0
    }

    void categoryEditorRefusals_data()
    {
        // A mode of 2 clicks the add button and any other value clicks the edit button.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("add: name exists") << 2 << "雅芳" << "面霜" << "面霜 已经存在拉!";
        // With an empty name the message begins with the space that follows the name.
        QTest::newRow("add: empty name") << 2 << "雅芳" << "" << " 已经存在拉!";
        // The brand must match a whole name: "雅" begins "雅芳" and is still refused.
        QTest::newRow("add: part of a brand") << 2 << "雅" << "眼影" << "不存在此品牌!!!";
        QTest::newRow("add: empty brand") << 2 << "" << "眼影" << "不存在此品牌!!!";
        QTest::newRow("edit: another category's name") << 1 << "雅芳" << "面霜" << "面霜 已经存在拉!";
        QTest::newRow("edit: empty name") << 1 << "雅芳" << "" << " 已经存在拉!";
    }
    void categoryEditorRefusals()
    {
        QFETCH(int, mode);
        QFETCH(QString, brand);
        QFETCH(QString, name);
        QFETCH(QString, message);
        CHECKED(seed());
        CategoryWindow w;
        w.show();
        w.view()->setCurrentRow(0); // 口红
        bool stayedOpen = false;
        auto driver = whenOpen<CategoryEditWindow>([&](CategoryEditWindow *e) {
            child<QComboBox>(e, "所属品牌")->setEditText(brand);
            child<QLineEdit>(e, "类别名称")->setText(name);
            click(e, "保存");
            // Read inside the callback, while the editor would still be up had it not closed on a
            // refusal.
            stayedOpen = e->isVisible();
        });
        click(&w, mode == 2 ? "增加类别" : "修改类别");
        QCOMPARE(dlg->lastMessage(), message);
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QVERIFY(stayedOpen);
        QCOMPARE(column(w.view(), 0), QStringList({"口红", "面霜"}));
    }

    // Another program holding the book: each window says what it could not
    // read, and the category editor does not take an unreadable brand for
    // one that does not exist.
    void aLockedBookIsSaid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("what");
        QTest::newRow("brand window") << "brands"
                                      << "品牌列表";
        QTest::newRow("category window") << "categories"
                                         << "类别列表";
        QTest::newRow("category editor opened") << "editor"
                                                << "类别“口红”";
        QTest::newRow("category editor saving") << "saving"
                                                << "品牌“雅芳”";
    }
    void aLockedBookIsSaid()
    {
        QFETCH(QString, window);
        QFETCH(QString, what);
        CHECKED(seed());
        std::unique_ptr<QWidget> w;
        // The saving case builds its editor before the lock, so it loads normally and only the
        // save click meets the lock.
        if (window == "saving")
            w = std::make_unique<CategoryEditWindow>(CategoryEditWindow::Mode::Edit, "口红");
        // The lock is held to the end of the test, so every window below is built or saved while
        // it is held.
        const LockedBook lock;
        QVERIFY(lock.isHeld());
        if (window == "brands")
            w = std::make_unique<BrandWindow>();
        else if (window == "categories")
            w = std::make_unique<CategoryWindow>();
        else if (window == "editor")
            w = std::make_unique<CategoryEditWindow>(CategoryEditWindow::Mode::Edit, "口红");
        else
            click(w.get(), "保存");
        // For example, for the brand window the expected text is "无法读取品牌列表" followed by the busy
        // wording.
        const QString expected = "无法读取" + what + "：数据库正被其他程序占用，请稍后再试";
        QVERIFY2(dlg->messages().contains(expected), qPrintable(dlg->messages().join('|')));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        // Under the lock, the lists stay empty instead of showing stale rows.
        if (window == "brands")
            QCOMPARE(child<QListWidget>(w.get(), "品牌列表")->count(), 0);
        if (window == "categories")
            QCOMPARE(static_cast<CategoryWindow *>(w.get())->view()->reportModel()->rowCount(), 0);
    }

    void editCategoryCarriesTheName()
    {
        CHECKED(seed());
        CategoryWindow w;
        w.show();
        // Nothing selected: no editor.
        click(&w, "修改类别");
        // Nothing selected: the edit button opens no editor.
        QVERIFY(!isWindowOpen<CategoryEditWindow>());

        w.view()->setCurrentRow(1); // 面霜
        auto driver = whenOpen<CategoryEditWindow>([this](CategoryEditWindow *e) {
            QVERIFY(child<QPushButton>(e, "删除")->isEnabled());
            QCOMPARE(child<QComboBox>(e, "所属品牌")->currentText(), QString("安利"));
            QCOMPARE(child<QLineEdit>(e, "类别名称")->text(), QString("面霜"));
            QCOMPARE(child<QLineEdit>(e, "静额比例")->text(), QString("0.2"));
            child<QLineEdit>(e, "类别名称")->setText("晚霜");
            // A cleared ratio is stored as "0", as the column check below shows.
            child<QLineEdit>(e, "静额比例")->clear();
            click(e, "保存");
            QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        });
        // A double-click on row 1 opens the editor the same way the edit button does.
        emit w.view()->rowDoubleClicked(1, 0);
        QCOMPARE(column(w.view(), 0), QStringList({"口红", "晚霜"}));
        QCOMPARE(column(w.view(), 1), QStringList({"0.3", "0"}));
        // The rename reaches the product, purchase and sale rows.
        QCOMPARE(one("select 类别 from 产品"), QString("晚霜"));
        QCOMPARE(one("select 类别 from 进货"), QString("晚霜"));
        QCOMPARE(one("select 类别 from 销售"), QString("晚霜"));
    }

    void failedCategoryEditKeepsTheEditorOpen()
    {
        CHECKED(seed());
        // The trigger aborts updates of 销售, the last table the rename reaches here, so the product
        // change before it must be undone too.
        QVERIFY(database().ExecuteSql("create temp trigger t before update on main.销售 "
                                      "begin select raise(abort, 'x'); end"));
        CategoryWindow w;
        w.show();
        w.view()->setCurrentRow(1);
        bool stayedOpen = false;
        auto driver = whenOpen<CategoryEditWindow>([&](CategoryEditWindow *e) {
            child<QLineEdit>(e, "类别名称")->setText("晚霜");
            click(e, "保存");
            stayedOpen = e->isVisible();
            // The editor keeps the typed name after the failure, so the user can try again.
            QCOMPARE(child<QLineEdit>(e, "类别名称")->text(), QString("晚霜"));
        });
        click(&w, "修改类别");
        QVERIFY(stayedOpen);
        QCOMPARE(dlg->lastMessage(), QString("修改失败\n内容不符合数据表的要求"));
        QCOMPARE(one("select 类别 from 产品"), QString("面霜"));
        QCOMPARE(column(w.view(), 0), QStringList({"口红", "面霜"}));
    }

    void deleteFromTheEditorUsesTheLoadedName()
    {
        CHECKED(seed());
        CategoryWindow w;
        w.show();
        w.view()->setCurrentRow(0);
        auto driver = whenOpen<CategoryEditWindow>([](CategoryEditWindow *e) {
            // The typed name is changed before deleting, to show that the delete uses the name the
            // editor was opened with, which removes 口红 from row 0.
            child<QLineEdit>(e, "类别名称")->setText("别的名字");
            click(e, "删除");
        });
        click(&w, "修改类别");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(column(w.view(), 0), QStringList({"面霜"}));
        // The product of the remaining category is untouched.
        QCOMPARE(one("select count(*) from 产品 where 类别='面霜'"), QString("1"));
    }

    void deleteSelectedAndTicked()
    {
        CHECKED(seed());
        // A third category with an empty ratio; newest first, it becomes row 0, with 口红 in row 1
        // and 面霜 in row 2.
        QVERIFY(store.addCategory("雅芳", "眼影", "").ok());
        CategoryWindow w;
        // No tick: says so, asks nothing, deletes nothing.
        click(&w, "删除选中");
        QCOMPARE(dlg->messages(), QStringList({"没有勾选任何记录，请先勾选要删除的记录。"}));
        QCOMPARE(w.view()->reportModel()->rowCount(), 3);

        // Ticking rows 0 and 2 removes 眼影 and 面霜 and leaves only 口红.
        w.view()->reportModel()->setChecked(0, true); // 眼影
        w.view()->reportModel()->setChecked(2, true); // 面霜
        click(&w, "删除选中");
        QCOMPARE(column(w.view(), 0), QStringList{"口红"});

        // The first delete is cancelled and keeps its row; the second deletes it.
        dlg->answer(DialogAnswer::Cancel);
        w.view()->setCurrentRow(0);
        click(&w, "删除类别");
        QCOMPARE(w.view()->reportModel()->rowCount(), 1);
        w.view()->setCurrentRow(0);
        click(&w, "删除类别");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(w.view()->reportModel()->rowCount(), 0);
    }

    // Names longer than their 50-character column are refused with the
    // reason, whichever way they arrive.
    void overlongNamesAreRefused()
    {
        CHECKED(seed());
        // Fifty-one characters, one over the column's limit of 50.
        const QString longName(51, QChar(u'长'));
        BrandWindow brands;
        dlg->answerText(longName);
        click(&brands, "增加品牌");
        QCOMPARE(dlg->lastMessage(), QString("添加失败\n品牌名称最多50个字，现在有51个字。"));
        child<QListWidget>(&brands, "品牌列表")->setCurrentRow(0);
        dlg->answerText(longName);
        click(&brands, "修改品牌");
        QCOMPARE(dlg->lastMessage(), QString("修改失败\n品牌名称最多50个字，现在有51个字。"));
        QCOMPARE(column("select 品牌 from 品牌 order by rowid"), QStringList({"安利", "雅芳"}));

        CategoryEditWindow e(CategoryEditWindow::Mode::Add, QString());
        // The editor's boxes carry the same limit of 50, so over-long text is held back at the
        // box.
        auto *name = child<LineEdit>(&e, "类别名称");
        QCOMPARE(name->columnLimit(), 50);
        QCOMPARE(child<LineEdit>(&e, "静额比例")->columnLimit(), 50);
    }

    // Enter in the editor's boxes presses no button: "+" would open the
    // brand window, and nothing would be saved.
    void enterInTheEditorPressesNothing()
    {
        CHECKED(seed());
        CategoryEditWindow e(CategoryEditWindow::Mode::Add, QString());
        int presses = 0;
        // Every button of the editor counts its clicks, so any press caused by Enter shows up.
        for (QPushButton *b : e.findChildren<QPushButton *>())
            connect(b, &QPushButton::clicked, &e, [&presses] { ++presses; });
        e.show();
        // Waiting until the window is exposed lets the key go to a shown, focused box.
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        auto *name = child<QLineEdit>(&e, "类别名称");
        name->setFocus();
        name->setText("眼影");
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(presses, 0);
        QVERIFY(!isWindowOpen<BrandWindow>());
        QVERIFY(e.isVisible());
    }

    void editorPlusOpensBrandWindow()
    {
        CategoryEditWindow e(CategoryEditWindow::Mode::Add, QString());
        e.show();
        auto driver = whenOpen<BrandWindow>([this](BrandWindow *b) {
            dlg->answerText("新品牌");
            click(b, "增加品牌");
        });
        // Pressing the plus button opens the brand window, where the driver adds a brand.
        QPushButton *plus = child<QPushButton>(&e, "增加");
        CHECKED(checkControlsShowWhole(&e, {"标签所属品牌", "所属品牌", "增加", "标签类别名称", "类别名称",
                                            "标签静额比例", "静额比例", "保存", "删除", "退出"}));
        plus->click();
        // The brand added through the brand window is in the book.
        QVERIFY(store.isBrand("新品牌").value());
        // The editor's brand list is not reloaded until it opens again.
        QCOMPARE(child<QComboBox>(&e, "所属品牌")->count(), 0);
    }
};

QTEST_MAIN(TestBrandCategory)
#include "tst_brandcategory.moc"
