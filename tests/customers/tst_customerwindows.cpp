// CustomerListWindow and CustomerEditWindow driven through their named
// controls with the scripted dialogs: add, change with the rename carried
// into the sales, delete, the duplicate check, the 男/女 boxes and date
// pickers, the photo round trip, the detail panel and the search box.
#include "app/MainWindow.h"
#include "app/WindowLinks.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "customers/CustomerEditWindow.h"
#include "customers/CustomerListWindow.h"
#include "customers/CustomerStore.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/DashboardStore.h"
#include "platform/DataDirectory.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

namespace {
// The customer a lookup found; an empty one (id 0, no name) when it found
// none or the read failed.
Customer found(const Result<std::optional<Customer>> &read)
{
    // Both the failed read and the empty optional fall to a default-constructed Customer, so a
    // test can compare its fields without checking the Result first.
    return read.ok() && *read ? **read : Customer{};
}
} // namespace

namespace {

// Short names for the two editor modes keep the constructor calls and mode checks below on one
// line.
constexpr auto Add = CustomerEditWindow::Mode::Add;
constexpr auto Edit = CustomerEditWindow::Mode::Edit;

// Every lookup below goes by the widget's object name, which here is the Chinese caption of the
// box or button.
QLineEdit *edit(QWidget *w, const char *name) { return child<QLineEdit>(w, name); }

QString label(QWidget *w, const char *name) { return child<QLabel>(w, name)->text(); }

// Writes a customer through the store rather than the window, so a test starts from known rows
// without driving any dialog.
qint64 addCustomer(const QString &name, const QString &phone = {}, const QString &card = {},
                   const QByteArray &photo = {})
{
    CustomerFields f;
    f.name = name;
    f.phone = phone;
    f.cardNumber = card;
    // The fixed join date and birthday are what later tests expect: the date pickers open on
    // 2011-3-5 and 1980-12-1, and the list's detail panel shows 2011-03-05.
    f.joined = QStringLiteral("2011-03-05");
    f.birthday = QStringLiteral("1980-12-01");
    f.photo = photo;
    const Result<qint64> added = CustomerStore().add(f);
    // qFatal stops the whole run, since no later check means anything without its seed rows.
    if (!added)
        qFatal("cannot add %s: %s", qPrintable(name), qPrintable(added.reason()));
    return *added;
}

void addSale(const QString &buyer)
{
    // One sale whose buyer is the given name, with a fixed product and quantity; tests count and
    // read these rows to see whether a rename or delete reached the sales.
    exec(QStringLiteral("insert into 销售 (购买顾客, 购买产品, 数量) values (?, '面霜', 1)"),
         {buyer});
}

QStringList customerRows()
{
    // One text per customer, joining name, phone and the photo as hex, ordered by id, so comparing
    // two snapshots catches a change to any of the three, including the picture bytes.
    return column("select 姓名 || '/' || 联系电话 || '/' || hex(相片) from 顾客 order by id");
}

} // namespace

// Each test gets a fresh database home and freshly installed scripted dialogs from init, and
// cleanup drops the home after the test. The dialogs answer from what a test queued on dlg before
// the click that opens them.
class TestCustomerWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    // Set in init; tests queue file names, OK/Cancel and choices on it and read back what was
    // shown through lastMessage, lastTitle, shown and messages.
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        // A home that failed to open would make every check below meaningless, so the test stops
        // here.
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
    }
    void cleanup() { home.reset(); }

    // ---- Editor ----

    void addThroughTheEditor()
    {
        // A real JPEG on disk for the open-picture dialog to hand back; its bytes are later
        // compared with what the store holds.
        const QString jpeg = home->file("photo.jpg");
        CHECKED(writeFile(jpeg, imageBytes("JPEG")));
        CustomerEditWindow w(Add, QString());
        QCOMPARE(w.size(), QSize(451, 430));
        QVERIFY(w.titleText().startsWith("    顾客管理 -> 墨泉进销存 V1.4 "));
        // In Add mode the join date starts at today and the birthday starts empty.
        QCOMPARE(edit(&w, "加入日期")->text(), todayDateText());
        QCOMPARE(edit(&w, "生日")->text(), QString());
        // Nothing to delete yet, so the delete button starts disabled.
        QVERIFY(!child<QPushButton>(&w, "删除")->isEnabled());
        // Each box holds what its column holds; 备注 is a memo.
        for (const char *box : {"姓名", "性别", "顾客卡号", "所属部门", "身份证", "加入日期",
                                "职业", "生日", "工作单位", "QQ", "联系电话", "电子邮件",
                                "家住地址"})
            QCOMPARE(child<LineEdit>(&w, box)->columnLimit(), 50);
        w.show();

        edit(&w, "姓名")->setText("王丽");
        child<QCheckBox>(&w, "女")->click();
        edit(&w, "顾客卡号")->setText("VIP-1");
        edit(&w, "联系电话")->setText("13800000000");
        edit(&w, "QQ")->setText("12345");
        // Typed without leading zeros; it is stored as 1980-12-01, so the editor pads the date
        // before saving.
        edit(&w, "生日")->setText("1980-12-1");
        child<TextEdit>(&w, "备注")->setText("老顾客");
        // Emitting the picker's signal directly stands in for picking 5 March 2011 in its
        // calendar; the join box then holds 2011-03-05, as the stored row later shows.
        emit child<DatePickerButton>(&w, "日期框1")->dateChosen(QDate(2011, 3, 5));
        // Queued before the click, so the file dialog the button opens returns this path at once.
        dlg->answerFile(jpeg);
        click(&w, "打开图片钮");
        QVERIFY(child<PictureBox>(&w, "相片")->hasPicture());
        // Choosing the picture writes nothing; the row and its photo appear only when 确定 is
        // pressed.
        QCOMPARE(one("select count(*) from 顾客"), QString("0")); // the photo waits for 确定
        click(&w, "确定");

        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(dlg->lastTitle(), QString("成功"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.savedName(), QString("王丽"));
        const Customer c = found(CustomerStore().customer("王丽"));
        QCOMPARE(c.fields.sex, QString("女"));
        QCOMPARE(c.fields.joined, QString("2011-03-05"));
        QCOMPARE(c.fields.birthday, QString("1980-12-01"));
        QCOMPARE(c.fields.qq, QString("12345"));
        QCOMPARE(c.fields.remark, QString("老顾客"));
        // The stored photo is the file's bytes exactly, not an image re-encoded from them.
        QCOMPARE(c.fields.photo, fileBytes(jpeg));
    }

    void refusedSavesKeepTheWindowOpen_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::newRow("name taken") << "姓名" << "李明" << "李明已经存在拉!" << "失败";
        // 'amy' clashes with the stored 'Amy', so the duplicate check ignores letter case.
        QTest::newRow("name taken, other case") << "姓名" << "amy" << "amy已经存在拉!" << "失败";
        // A name of only a space counts as no name.
        QTest::newRow("no name") << "姓名" << " " << "添加失败\n请填写姓名。" << "失败";
        QTest::newRow("not a date")
            << "加入日期" << "2011-13-01" << "添加失败\n加入日期“2011-13-01”不是日期。" << "失败";
        // 30 February has a valid form but is no calendar day, so a pattern check alone would not
        // catch it.
        QTest::newRow("birthday not a day") << "生日"
                                            << "1980-02-30"
                                            << "添加失败\n生日“1980-02-30”不是日期。"
                                            << "失败";
    }
    void refusedSavesKeepTheWindowOpen()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, title);
        addCustomer("李明");
        addCustomer("Amy");
        // A snapshot taken before the window opens; the refused save must leave it unchanged.
        const QStringList before = customerRows();
        CustomerEditWindow w(Add, QString());
        w.show();
        // A valid new name goes in first, so the only fault is the row's box; for the name rows
        // the next line overwrites it.
        edit(&w, "姓名")->setText("新顾客");
        edit(&w, qPrintable(box))->setText(text);
        click(&w, "确定");
        QCOMPARE(dlg->lastMessage(), message);
        QCOMPARE(dlg->lastTitle(), title);
        QVERIFY(w.isVisible());
        // The refused text stays in its box for the user to correct.
        QCOMPARE(edit(&w, qPrintable(box))->text(), text);
        QCOMPARE(customerRows(), before);
    }

    // A buyer missing from the register is added from the dashboard with
    // the name filled in.
    void addWithTheNameFilledIn()
    {
        // The second argument prefills the name box; the window is never shown, yet 确定 still
        // saves.
        CustomerEditWindow w(Add, QStringLiteral("王芳"));
        QCOMPARE(edit(&w, "姓名")->text(), QString("王芳"));
        click(&w, "确定");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(w.savedName(), QString("王芳"));
    }

    // A new customer's birthday box starts empty, from 增加客户 and from the
    // dashboard's due row (through the program's link): added with a phone
    // only, she is stored with no birthday and comes up in no birthday
    // reminder, today's included.
    void aNewCustomerHasNoBirthday_data()
    {
        QTest::addColumn<bool>("fromTheDueRow");
        QTest::newRow("增加客户") << false;
        QTest::newRow("the due row's add this customer") << true;
    }
    void aNewCustomerHasNoBirthday()
    {
        QFETCH(bool, fromTheDueRow);
        // A value the birthday box cannot hold, so a window that never opened cannot pass the
        // empty-text check.
        QString birthdayShown = QStringLiteral("(not opened)");
        // The callback drives the editor once it opens: it records the birthday box before
        // touching it, fills name (only on the 增加客户 path, since the due row supplies it) and
        // phone, then saves.
        auto driver = whenOpen<CustomerEditWindow>([&](CustomerEditWindow *e) {
            birthdayShown = edit(e, "生日")->text();
            if (!fromTheDueRow)
                edit(e, "姓名")->setText("王芳");
            edit(e, "联系电话")->setText("13800000000");
            click(e, "确定");
        });
        if (fromTheDueRow) {
            // The window links are filled before the dashboard's add is used, so that path reaches
            // the customer editor.
            fillWindowLinks();
            dashboardLinks().addCustomer(nullptr, QStringLiteral("王芳"));
        } else {
            openModal<CustomerEditWindow>(nullptr, Add, QString());
        }
        // Proves the editor really opened on both paths before its results are checked.
        QVERIFY(driver.ran());
        QCOMPARE(birthdayShown, QString());
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        // The brackets make an empty birthday visible in the joined text: 王芳/[]/13800000000.
        QCOMPARE(one("select 姓名 || '/[' || 生日 || ']/' || 联系电话 from 顾客"),
                 QString("王芳/[]/13800000000"));
        const Result<QList<BirthdayLine>> coming =
            DashboardStore(database()).birthdays(QDate::currentDate());
        QVERIFY(coming.ok());
        QVERIFY(coming->isEmpty());
    }

    // A seller often does not know a birthday: an empty one is stored empty,
    // on adding and on changing.
    void anEmptyBirthdayIsStoredEmpty()
    {
        CustomerEditWindow w(Add, QString());
        w.show();
        edit(&w, "姓名")->setText("王丽");
        edit(&w, "生日")->setText("");
        click(&w, "确定");
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        // The brackets show an empty string, not a stored date, between them.
        QCOMPARE(one("select '[' || 生日 || ']' from 顾客 where 姓名='王丽'"), QString("[]"));

        CustomerEditWindow e(Edit, "王丽");
        e.show();
        // Reopened for editing, the empty birthday shows empty, and changing the phone keeps it
        // empty.
        QCOMPARE(edit(&e, "生日")->text(), QString());
        edit(&e, "联系电话")->setText("13800000000");
        click(&e, "确定");
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(one("select '[' || 生日 || ']' || 联系电话 from 顾客"), QString("[]13800000000"));
    }

    void sexBoxes_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("male");
        QTest::addColumn<bool>("female");
        QTest::newRow("男") << QStringList{"男"} << "男" << true << false;
        QTest::newRow("女") << QStringList{"女"} << "女" << false << true;
        QTest::newRow("男 then 女") << QStringList{"男", "女"} << "女" << false << true;
        // Unticking 男 does not clear the sex; it ticks 女 and sets the text to 女, so exactly one
        // box is always ticked after a click.
        QTest::newRow("男 off again") << QStringList{"男", "男"} << "女" << false << true;
        // The same holds the other way: unticking 女 leaves 男 ticked and the text 男.
        QTest::newRow("女 off again") << QStringList{"女", "女"} << "男" << true << false;
    }
    void sexBoxes()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, sex);
        QFETCH(bool, male);
        QFETCH(bool, female);
        CustomerEditWindow w(Add, QString());
        // A placeholder that matches neither box, so the text compared afterwards can only come
        // from the clicks.
        edit(&w, "性别")->setText("?");
        for (const QString &box : clicks)
            child<QCheckBox>(&w, qPrintable(box))->click();
        QCOMPARE(edit(&w, "性别")->text(), sex);
        QCOMPARE(child<QCheckBox>(&w, "男")->isChecked(), male);
        QCOMPARE(child<QCheckBox>(&w, "女")->isChecked(), female);
    }

    void datePickersFillTheirBoxes()
    {
        addCustomer("王丽");
        CustomerEditWindow w(Edit, "王丽");
        auto *joined = child<DatePickerButton>(&w, "日期框1");
        auto *birthday = child<DatePickerButton>(&w, "日期框2");
        // The calendars open on the dates the boxes hold.
        QCOMPARE(joined->date(), QDate(2011, 3, 5));
        QCOMPARE(birthday->date(), QDate(1980, 12, 1));
        // Choosing a birthday writes 1981-02-03 into the birthday box only; the join box keeps its
        // date.
        emit birthday->dateChosen(QDate(1981, 2, 3));
        QCOMPARE(edit(&w, "生日")->text(), QString("1981-02-03"));
        QCOMPARE(edit(&w, "加入日期")->text(), QString("2011-03-05"));
    }

    void photoRoundTrip_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // A name chosen without an extension gets .jpg appended; an existing extension, .bmp or
        // .jpg, is kept as it is.
        QTest::newRow("no extension: .jpg added") << "out" << "out.jpg";
        QTest::newRow("own extension kept") << "copy.bmp" << "copy.bmp";
        QTest::newRow(".jpg not doubled") << "copy.jpg" << "copy.jpg";
    }
    void photoRoundTrip()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        const QByteArray bmp = imageBytes("BMP");
        const QString source = home->file("source.bmp");
        CHECKED(writeFile(source, bmp));
        addCustomer("王丽");
        // The customer already has a sale, so saving a photo change happens with sales present.
        addSale("王丽");
        {
            CustomerEditWindow w(Edit, "王丽");
            w.show();
            dlg->answerFile(source);
            click(&w, "打开图片钮");
            // The open-picture button shows a file dialog with this title.
            QCOMPARE(dlg->shown.last().title, QString("请选择打开文件："));
            click(&w, "确定");
            QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        }
        // The first editor is closed by now; a fresh read from the store holds the BMP bytes.
        QCOMPARE(found(CustomerStore().customer("王丽")).fields.photo, bmp);

        CustomerEditWindow w(Edit, "王丽");
        w.show();
        // A second editor loads the stored picture back into its box byte for byte.
        QCOMPARE(child<PictureBox>(&w, "相片")->bytes(), bmp);
        dlg->answerFile(home->file(chosen));
        click(&w, "保存图片钮");
        QCOMPARE(dlg->shown.last().title, QString("请请输入文件名："));
        // The written file is the stored bytes, under the name the extension rule gives.
        QCOMPARE(fileBytes(home->file(written)), bmp);
        // Cancelling either dialog leaves everything as it was.
        dlg->clear();
        click(&w, "打开图片钮");
        click(&w, "保存图片钮");
        QCOMPARE(child<PictureBox>(&w, "相片")->bytes(), bmp);
        // A cancel shows no message and leaves the picture.
        QVERIFY(dlg->messages().isEmpty());
    }

    void aFileThatIsNoPictureIsRefused()
    {
        const QString text = home->file("notes.jpg");
        CHECKED(writeFile(text, "just text"));
        CustomerEditWindow w(Add, QString());
        dlg->answerFile(text);
        click(&w, "打开图片钮");
        // A .jpg name whose bytes are not an image is refused, and the message names the path.
        QCOMPARE(dlg->lastMessage(), QString("不是可以显示的图像文件：") + text);
        // The refused file does not reach the picture box.
        QVERIFY(child<PictureBox>(&w, "相片")->bytes().isEmpty());
        // With the box still empty, saving reports there is nothing to save.
        click(&w, "保存图片钮");
        QCOMPARE(dlg->lastMessage(), QString("没有可以保存的图片"));
    }

    void deleteFromTheEditor()
    {
        addCustomer("王丽");
        addSale("王丽");
        CustomerEditWindow w(Edit, "王丽");
        w.show();
        // Cancelling the confirmation keeps both the window and the row.
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "删除");
        QVERIFY(w.isVisible());
        QCOMPARE(one("select count(*) from 顾客"), QString("1"));
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除");
        QCOMPARE(dlg->shown.last().text, QString("真要删除这条记录吗？"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // After a delete, the window is accepted with an empty saved name, so a caller can tell a
        // delete from a save.
        QCOMPARE(w.savedName(), QString());
        QCOMPARE(one("select count(*) from 顾客"), QString("0"));
        // The customer's sales stay in place, with the old buyer name.
        QCOMPARE(one("select 购买顾客 from 销售"), QString("王丽"));
    }

    void editingACustomerThatIsGone()
    {
        // The sale entry hands over the name in its buyer box, which may name
        // no customer (any more).
        CustomerEditWindow w(Edit, "王丽");
        w.show();
        // A name that matches no row leaves the editor with id 0 and empty boxes.
        QCOMPARE(w.customerId(), 0);
        QCOMPARE(edit(&w, "姓名")->text(), QString());
        QVERIFY(!child<QPushButton>(&w, "删除")->isEnabled());
        edit(&w, "姓名")->setText("王丽");
        click(&w, "确定");
        // Saving against id 0 updates nothing; the refusal says the customer may have been
        // deleted, and nothing is inserted instead.
        QCOMPARE(dlg->lastMessage(), QString("修改失败\n找不到这位顾客，可能已被删除。"));
        QVERIFY(w.isVisible());
        QCOMPARE(one("select count(*) from 顾客"), QString("0"));
    }

    // Two editors opened the same customer (two desks, or two windows of
    // one desk): A saves a new phone; B, opened before that, saves a new
    // address.  B is told that the customer changed, with the phone A
    // stored, and chooses: take the stored customer into the boxes (nothing
    // saved), keep what B typed and save it over A's change, or neither.
    void aStaleEditorIsToldAndChooses_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("take the stored") << messages::kTakeStored;
        QTest::newRow("keep mine") << messages::kKeepMine;
        // An empty choice stands for the box closed without either button.
        QTest::newRow("box closed") << QString();
    }
    void aStaleEditorIsToldAndChooses()
    {
        QFETCH(QString, choice);
        addCustomer("张艳", "13800000000");
        CustomerEditWindow a(Edit, "张艳");
        CustomerEditWindow b(Edit, "张艳");
        a.show();
        b.show();
        edit(&a, "联系电话")->setText("13900000000");
        click(&a, "确定");
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        edit(&b, "家住地址")->setText("杭州");
        // Clearing A's messages makes B's refusal the first one shown.
        dlg->clear();
        if (!choice.isEmpty())
            dlg->answerChoice(choice);
        click(&b, "确定");
        const QString refusal("这条记录在您打开后已被另一台电脑修改。现在保存的是：\n"
                              "联系电话：13900000000");
        // The refusal lists the field that differs from what B opened with, and its stored value.
        QCOMPARE(dlg->shown.first().text, refusal);
        QCOMPARE(dlg->shown.first().title, QString("修改失败"));
        QCOMPARE(dlg->shown.first().choices,
                 (QStringList{messages::kTakeStored, messages::kKeepMine}));
        const auto stored = [] { return one("select 联系电话 || '/' || 家住地址 from 顾客"); };
        if (choice == messages::kKeepMine) {
            QCOMPARE(dlg->messages(), (QStringList{refusal, "修改成功"}));
            QCOMPARE(b.result(), int(QDialog::Accepted));
            // Keep mine writes all of B's boxes, including the old phone, so A's phone change is
            // overwritten.
            QCOMPARE(stored(), QString("13800000000/杭州"));
            return;
        }
        QCOMPARE(dlg->messages(), QStringList{refusal});
        QVERIFY(b.isVisible());
        // Take stored and the closed box both leave A's save as the stored row.
        QCOMPARE(stored(), QString("13900000000/"));
        if (choice == messages::kTakeStored) {
            QCOMPARE(edit(&b, "联系电话")->text(), QString("13900000000"));
            // Take stored loads A's row into B's boxes, so B's typed address is gone.
            QCOMPARE(edit(&b, "家住地址")->text(), QString());
            // Now saved against what is stored: B's next change goes through.
            edit(&b, "家住地址")->setText("宁波");
            click(&b, "确定");
            QCOMPARE(dlg->lastMessage(), QString("修改成功"));
            // B now holds the stored row as its base, so its next save passes the staleness check.
            QCOMPARE(stored(), QString("13900000000/宁波"));
        } else {
            // The box closed: B keeps what was typed, still against the old
            // customer, and is asked again.
            QCOMPARE(edit(&b, "联系电话")->text(), QString("13800000000"));
            QCOMPARE(edit(&b, "家住地址")->text(), QString("杭州"));
            click(&b, "确定");
            // Closing the box leaves B's base unchanged, so every later save is refused the same
            // way.
            QCOMPARE(dlg->lastMessage(), refusal);
        }
    }

    // ---- List ----

    void listAndDetailPanel()
    {
        const qint64 wang = addCustomer("王丽", "0571-888", "A1", imageBytes("JPEG"));
        const qint64 li = addCustomer("李明", "139", "B2");
        CustomerListWindow w;
        QCOMPARE(w.size(), QSize(714, 465));
        QVERIFY(w.titleText().startsWith("    顾客管理 -> 墨泉进销存 V1.4 "));
        ReportModel *m = w.model();
        // Nine columns; CustName, CustPhone and CustRemark are indices into them.
        QCOMPARE(m->columnCount(), 9);
        QCOMPARE(m->headerText(CustRemark), QString("备注"));
        QCOMPARE(column(m, CustName), QStringList({"王丽", "李明"}));
        // value(row) gives the row's customer id, which here matches the ids addCustomer returned,
        // in insert order.
        QCOMPARE(m->value(0), wang);
        QCOMPARE(m->value(1), li);
        QCOMPARE(m->text(0, CustPhone), QString("0571-888"));
        // Before any row is chosen, the detail panel shows a placeholder and no photo.
        QCOMPARE(label(&w, "备注"), QString("<"));
        QVERIFY(!child<PictureBox>(&w, "相片")->hasPicture());

        w.view()->setCurrentRow(0);
        // Choosing a row fills the detail labels and the photo from that customer.
        QVERIFY(child<PictureBox>(&w, "相片")->hasPicture());
        QCOMPARE(label(&w, "姓名"), QString("王丽"));
        QCOMPARE(label(&w, "顾客卡号"), QString("A1"));
        QCOMPARE(label(&w, "加入日期"), QString("2011-03-05"));
        QCOMPARE(label(&w, "联系电话"), QString("0571-888"));
        w.view()->setCurrentRow(1);
        // Moving to a customer without a photo clears the picture rather than keeping the previous
        // one.
        QVERIFY(!child<PictureBox>(&w, "相片")->hasPicture());
        QCOMPARE(label(&w, "姓名"), QString("李明"));
    }

    void searchBoxFiltersAsTheUserTypes()
    {
        addCustomer("王丽", "0571-888", "A1");
        addCustomer("李明", "139", "VIP-2");
        addCustomer("王强", "0571-999", "");
        CustomerListWindow w;
        auto *search = edit(&w, "查找顾客");
        // Typed key by key, as a user would; '05' matches the two 0571 phone numbers.
        QTest::keyClicks(search, "05");
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽", "王强"}));
        // Lowercase 'vip' finds card VIP-2, so the search ignores case and also looks at card
        // numbers.
        search->setText("vip");
        QCOMPARE(column(w.model(), CustName), QStringList({"李明"}));
        search->setText("王");
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽", "王强"}));
        // A change in the editor lists the same search again.
        w.view()->setCurrentRow(1);
        auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            edit(e, "姓名")->setText("王大强");
            click(e, "确定");
        });
        click(&w, "修改顾客");
        // After the save the list is read again with the 王 search still applied, and the renamed
        // customer still matches it.
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽", "王大强"}));
        // The selection follows the renamed customer instead of falling back to the first row.
        QCOMPARE(w.selectedName(), QString("王大强"));
        search->clear();
        // Clearing the box lists all three customers again.
        QCOMPARE(w.model()->rowCount(), 3);
    }

    void renameFromTheListReachesTheSales()
    {
        addCustomer("王丽");
        addCustomer("李明");
        addSale("王丽");
        addSale("李明");
        addSale("王丽");
        CustomerListWindow w;
        w.show();
        // The list keeps insert order, so row 0 is 王丽.
        w.view()->setCurrentRow(0);
        {
            auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
                QCOMPARE(edit(e, "姓名")->text(), QString("王丽"));
                QVERIFY(child<QPushButton>(e, "删除")->isEnabled());
                edit(e, "姓名")->setText("王美丽");
                click(e, "确定");
            });
            // A double click opens the editor just as the 修改顾客 button does; the driver runs inside
            // that modal call.
            emit w.view()->rowDoubleClicked(0, 0);
        }
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        // A save from the list is confirmed under 提示, while the add from the editor showed 成功.
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QCOMPARE(column(w.model(), CustName), QStringList({"王美丽", "李明"}));
        QCOMPARE(label(&w, "姓名"), QString("王美丽"));
        // Both of 王丽's sales now carry the new name; 李明's sale is untouched.
        QCOMPARE(column("select 购买顾客 from 销售 order by ID"),
                 QStringList({"王美丽", "李明", "王美丽"}));

        // Another customer's name is refused and nothing changes.
        w.view()->setCurrentRow(1);
        {
            auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
                edit(e, "姓名")->setText("王美丽");
                click(e, "确定");
                // A refused rename keeps the editor open; the driver's callback ends it.
                QVERIFY(e->isVisible());
            });
            click(&w, "修改顾客");
        }
        QCOMPARE(dlg->lastMessage(), QString("王美丽已经存在拉!"));
        // The refusal leaves both the customer names and the buyer names on the sales as they
        // were.
        QCOMPARE(column("select 姓名 from 顾客 order by id"), QStringList({"王美丽", "李明"}));
        QCOMPARE(column("select 购买顾客 from 销售 order by ID"),
                 QStringList({"王美丽", "李明", "王美丽"}));
    }

    void aRenameThatFailsHalfwayChangesNothing()
    {
        addCustomer("王丽", "139");
        addSale("王丽");
        const QStringList customers = customerRows();
        // The sales cannot be changed, as with a full disk; the customer's own
        // row was already written when the second statement fails.
        EXEC("create temp trigger fail_update before update on main.销售 "
             "begin select raise(abort, 'broken'); end");
        CustomerListWindow w;
        w.show();
        w.view()->setCurrentRow(0);
        auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            edit(e, "姓名")->setText("王美丽");
            edit(e, "联系电话")->setText("138");
            click(e, "确定");
            QVERIFY(e->isVisible());
            // A failed save leaves no saved name, so the list has nothing to select.
            QVERIFY(e->savedName().isEmpty());
        });
        click(&w, "修改顾客");
        QVERIFY(dlg->lastMessage().startsWith("修改失败\n"));
        // The message carries the database's reason after the 修改失败 line.
        QVERIFY(dlg->lastMessage().size() > QString("修改失败\n").size());
        // The phone changed in the same save is rolled back along with the name, so the customer
        // row matches the snapshot.
        QCOMPARE(customerRows(), customers);
        QCOMPARE(one("select 购买顾客 from 销售"), QString("王丽"));
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽"}));
        // The failed save leaves no open transaction behind.
        QVERIFY(!database().inTransaction());
    }

    void addFromTheListSelectsTheNewCustomer()
    {
        addCustomer("王丽");
        CustomerListWindow w;
        w.show();
        auto driver = whenOpen<CustomerEditWindow>([](CustomerEditWindow *e) {
            QCOMPARE(e->mode(), Add);
            edit(e, "姓名")->setText("李明");
            click(e, "确定");
        });
        click(&w, "增加顾客");
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽", "李明"}));
        // After an add, the list is read again and the new customer is selected, with its details
        // in the panel.
        QCOMPARE(w.selectedName(), QString("李明"));
        QCOMPARE(label(&w, "姓名"), QString("李明"));
    }

    void deleteFromTheList()
    {
        addCustomer("王丽");
        addCustomer("李明");
        addSale("王丽");
        CustomerListWindow w;
        w.show();
        // No current row: nothing is asked.
        click(&w, "删除用户");
        QVERIFY(dlg->shown.isEmpty());
        w.view()->setCurrentRow(0);
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "删除用户");
        QCOMPARE(dlg->lastMessage(), QString("真要删除这条记录吗？"));
        QCOMPARE(w.model()->rowCount(), 2);
        // The row is chosen again before the second delete, which is confirmed this time.
        w.view()->setCurrentRow(0);
        dlg->answer(DialogAnswer::Ok);
        click(&w, "删除用户");
        QCOMPARE(column(w.model(), CustName), QStringList({"李明"}));
        // Only the two confirmation questions were shown; a failed delete would have added a third
        // message.
        QCOMPARE(dlg->messages().size(), 2); // the two questions, no failure
        // Deleting a customer keeps their sales.
        QCOMPARE(one("select 购买顾客 from 销售"), QString("王丽"));
    }

    void aDeleteThatFailsIsReported()
    {
        addCustomer("王丽");
        // The trigger makes every delete of a customer abort, so the failure path is exercised.
        EXEC("create temp trigger fail_delete before delete on main.顾客 "
             "begin select raise(abort, 'broken'); end");
        CustomerListWindow w;
        w.view()->setCurrentRow(0);
        click(&w, "删除用户");
        QVERIFY(dlg->lastMessage().startsWith("删除失败\n"));
        // The list still shows the customer the failed delete left in place.
        QCOMPARE(column(w.model(), CustName), QStringList({"王丽"}));
    }

    // Another program holding the database: the list says it could not be
    // read instead of showing no customers, and an add says why it failed.
    void aBusyDatabaseIsSaid()
    {
        addCustomer("王丽");
        sqlite3 *other = nullptr;
        // A second connection outside the program holds an exclusive transaction, so the program's
        // reads and writes meet a busy database.
        QCOMPARE(sqlite3_open(databasePath().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        const QString busy = QStringLiteral("数据库正被其他程序占用，请稍后再试");
        {
            CustomerListWindow w;
            QCOMPARE(dlg->lastMessage(), QString("无法读取顾客列表：") + busy);
            QCOMPARE(dlg->lastTitle(), QString("失败"));
            // A failed read is reported, and the list stays empty instead of being shown as a real
            // empty register.
            QCOMPARE(w.model()->rowCount(), 0);
        }
        {
            // The editor of a customer it could not read shows nothing to
            // change or delete.
            CustomerEditWindow e(Edit, "王丽");
            QCOMPARE(dlg->lastMessage(), QString("无法读取顾客资料：") + busy);
            QCOMPARE(edit(&e, "姓名")->text(), QString());
            QVERIFY(!child<QPushButton>(&e, "删除")->isEnabled());
        }
        CustomerEditWindow e(Add, QString());
        edit(&e, "姓名")->setText("李明");
        click(&e, "确定");
        QCOMPARE(dlg->lastMessage(), QString("添加失败\n") + busy);
        // The lock is released before the final check, so the store can read again.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Only the seeded customer exists; the refused add wrote nothing.
        QCOMPARE(CustomerStore().customerNames().value(), QStringList({"王丽"}));
    }

    void menusDoWhatTheButtonsDo()
    {
        addCustomer("王丽");
        CustomerListWindow w;
        w.show();
        w.view()->setCurrentRow(0);
        // Two context menus: one for a chosen row and one for the rest of the list.
        auto *rowMenu = child<QMenu>(&w, "右键管理");
        auto *emptyMenu = child<QMenu>(&w, "右键菜单");
        dlg->answer(DialogAnswer::Cancel);
        // The row menu's 删除 asks the same question as the delete button; the queued Cancel keeps
        // the row.
        child<QAction>(rowMenu, "删除")->trigger();
        QCOMPARE(dlg->lastMessage(), QString("真要删除这条记录吗？"));
        {
            auto driver = whenOpen<CustomerEditWindow>(
                [](CustomerEditWindow *e) { QCOMPARE(e->mode(), Edit); });
            child<QAction>(rowMenu, "修改")->trigger();
        }
        {
            auto driver = whenOpen<CustomerEditWindow>(
                [](CustomerEditWindow *e) { QCOMPARE(e->mode(), Add); });
            child<QAction>(emptyMenu, "增加顾客")->trigger();
        }
        // 退出 from the menu hides the list window.
        child<QAction>(emptyMenu, "退出")->trigger();
        QVERIFY(!w.isVisible());
    }

    void mainWindowOpensTheList_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("顾客 button") << "顾客";
        QTest::newRow("顾客列表 menu") << "顾客列表(&G)";
    }
    void mainWindowOpensTheList()
    {
        QFETCH(QString, control);
        // This test drops the per-test database home and uses a TestHome of its own for the main
        // window.
        home.reset();
        TestHome fresh;
        MainWindow main;
        main.show();
        auto driver = whenOpen<CustomerListWindow>([](CustomerListWindow *w) {
            // The list is opened as a modal window from either control.
            QVERIFY(w->isModal());
        });
        // The menu entry is a QAction and the button a QPushButton with the same kind of name, so
        // the action is looked up first and the button is used when there is none.
        if (auto *a = childOrNull<QAction>(&main, control))
            a->trigger();
        else
            child<QPushButton>(&main, control)->click();
        // The database is closed while fresh still exists, since fresh is destroyed only when the
        // function returns.
        database().close();
    }
};

// QTEST_MAIN builds the application object the widgets need.
QTEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
