// CustomerStore without windows: what an add stores, the fields it refuses,
// unique names, a rename carried into the sales in one transaction, and the
// list with its search.
#include "customers/CustomerStore.h"
#include "support/BothEngines.h"
#include "support/Outcome.h"
#include "support/Sql.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// One call of the store, giving the kind of its failure.
using CustomerCall = std::function<DbFailure(CustomerStore &)>;
// Registers the call type with Qt's meta-type system, so a std::function can sit in a QTest data
// column and be read back with QFETCH.
Q_DECLARE_METATYPE(CustomerCall)

namespace {
// Gives None when the call succeeded, and also when it failed with an empty reason. Otherwise it
// gives the failure's kind, so only a failure that comes with its reason text is reported.
template <class T> DbFailure failureOf(const Result<T> &r)
{
    return r.ok() || r.reason().isEmpty() ? DbFailure::None : r.kind();
}

// The customer a lookup found; an empty one (id 0, no name) when it found
// none or the read failed.
Customer found(const Result<std::optional<Customer>> &read)
{
    // The value is used only when the read succeeded and the optional holds a customer. Both a
    // failed read and a lookup that found nothing give a default Customer.
    return read.ok() && *read ? **read : Customer{};
}

// The customer of an id as an editor would show it (only its id when there
// is none), for a change saved against it.
Customer shown(qint64 id)
{
    // Reads through a new CustomerStore rather than the test's member.
    Customer c = found(CustomerStore().customerById(id));
    // The id is set even when the lookup found nothing, so a modify aimed at a deleted row still
    // carries that row's id and reaches the store's NotFound check.
    c.id = id;
    return c;
}
} // namespace

namespace {

// Both dates are valid ISO dates, so only the field a test overwrites can cause a refusal.
CustomerFields fields(const QString &name)
{
    CustomerFields f;
    f.name = name;
    f.joined = QStringLiteral("2011-03-05");
    f.birthday = QStringLiteral("1980-12-01");
    return f;
}

// Writes the sale with plain SQL, not through the store. The buyer text is stored exactly as
// given, even when no customer has that name.
void addSale(const QString &buyer, const QString &product)
{
    exec(QStringLiteral("insert into 销售 (购买顾客, 购买产品, 数量) values (?, ?, 1)"),
         {buyer, product});
}

// Every customer row and every sale's buyer, for "nothing changed".
QStringList snapshot()
{
    QStringList s;
    // hex(相片) turns the photo bytes into comparable text. The sales part keeps only each sale's
    // buyer, so a rename carried into the sales shows up as a difference.
    s << column("select id || '/' || 姓名 || '/' || 联系电话 || '/' || 生日 || '/' || "
                "hex(相片) from 顾客 order by id")
      << column("select ID || '/' || 购买顾客 from 销售 order by ID");
    return s;
}

} // namespace

// The store member is shared by every test function. The book is made anew for each function and
// each data row.
class TestCustomerStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;
    CustomerStore store;

    // A failed add logs its reason and returns 0, so callers check id > 0 and the reason still
    // shows in the test output.
    qint64 add(const CustomerFields &f)
    {
        const Result<qint64> r = store.add(f);
        if (!r)
            qWarning("add %s: %s", qPrintable(f.name), qPrintable(r.reason()));
        return r ? *r : 0;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. It stops the test at once if the new book
    // did not open.
    void init()
    {
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    // Closes the book after each test function and each data row.
    void cleanup() { home.reset(); }

    void addStoresEveryField()
    {
        CustomerFields f;
        f.name = "王丽";
        f.sex = "女";
        f.cardNumber = "K-0001";
        f.department = "三部";
        f.idNumber = "110101198012010022";
        // Non-ISO date spellings, with the expected values below, show that add stores dates as
        // yyyy-MM-dd: "2011年3月5日" becomes "2011-03-05" and "1980-12-1" becomes "1980-12-01".
        f.joined = "2011年3月5日";
        f.occupation = "教师";
        f.birthday = "1980-12-1";
        f.workplace = "第一中学";
        f.qq = "12345";
        f.phone = "13800000000";
        f.email = "wl@example.com";
        // The quote, the percent sign and, below, the newline must come back unchanged.
        f.address = "北京市 O'Neil 路 100%";
        f.remark = "第一行\n第二行";
        f.photo = QByteArray("\xff\xd8\xff\xe0 photo bytes, not checked here");
        const qint64 id = add(f);
        QVERIFY(id > 0);

        const Result<std::optional<Customer>> read = store.customerById(id);
        QVERIFY(read.ok() && *read);
        const std::optional<Customer> &c = *read;
        CustomerFields expected = f;
        expected.joined = "2011-03-05";
        expected.birthday = "1980-12-01";
        const CustomerFields &g = c->fields;
        QCOMPARE(QStringList({g.name, g.sex, g.cardNumber, g.department, g.idNumber, g.joined,
                              g.occupation, g.birthday, g.workplace, g.qq, g.phone, g.email,
                              g.address, g.remark}),
                 QStringList({expected.name, expected.sex, expected.cardNumber,
                              expected.department, expected.idNumber, expected.joined,
                              expected.occupation, expected.birthday, expected.workplace,
                              expected.qq, expected.phone, expected.email, expected.address,
                              expected.remark}));
        // The photo is a QByteArray, so it is compared on its own, outside the string lists.
        QCOMPARE(g.photo, f.photo);
        // Reads the column directly to check that the qq field lands in the QQ column.
        QCOMPARE(one("select QQ from 顾客"), QString("12345"));
        // Columns the register never writes stay empty.
        QCOMPARE(one("select coalesce(不保存生日, '') || coalesce(生日提醒, '') || "
                     "coalesce(拜访日期, '') from 顾客"),
                 QString());
        // A lookup by name must find the same row the add returned.
        QCOMPARE(found(store.customer("王丽")).id, id);
        QCOMPARE(store.customerNames().value(), QStringList({"王丽"}));
    }

    void fieldsThatCannotBeStoredAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<WriteOutcome>("refusal");
        // Fifty-one characters, one above the fifty that the expected messages name.
        const QString tooLong = QString(51, QChar(u'长'));
        const WriteOutcome missing = refusedAs(Refusal::NameMissing);
        const WriteOutcome longer = refusedAs(Refusal::TooLong);
        const WriteOutcome noDate = refusedAs(Refusal::NotADate);
        QTest::newRow("empty name") << "name" << "" << "请填写姓名。" << missing;
        // A name of blanks only counts as missing, the same as an empty one.
        QTest::newRow("blank name") << "name" << "   " << "请填写姓名。" << missing;
        QTest::newRow("long name") << "name" << tooLong << "姓名最多50个字，现在有51个字。" << longer;
        QTest::newRow("long phone")
            << "phone" << tooLong << "联系电话最多50个字，现在有51个字。" << longer;
        QTest::newRow("long address")
            << "address" << tooLong << "家住地址最多50个字，现在有51个字。" << longer;
        QTest::newRow("joined not a date")
            << "joined" << "2011-02-30" << "加入日期“2011-02-30”不是日期。" << noDate;
        QTest::newRow("birthday not a date") << "birthday" << "abc" << "生日“abc”不是日期。" << noDate;
        QTest::newRow("birthday 30 February") << "birthday"
                                              << "1980-02-30"
                                              << "生日“1980-02-30”不是日期。" << noDate;
    }
    // Each bad value is tried through both add and modify, and both must refuse it with the same
    // kind and reason. Any field name other than the first four falls through to birthday.
    void fieldsThatCannotBeStoredAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, problem);
        // An existing customer gives modify a real row to refuse against.
        const qint64 id = add(fields("李明"));
        QVERIFY(id > 0);
        CustomerFields f = fields("张三");
        QString *target = field == "name" ? &f.name
            : field == "phone"            ? &f.phone
            : field == "address"          ? &f.address
            : field == "joined"           ? &f.joined
                                          : &f.birthday;
        *target = text;
        const QStringList before = snapshot();
        QFETCH(WriteOutcome, refusal);
        const Result<qint64> added = store.add(f);
        QCOMPARE(outcomeOf(added), refusal);
        QCOMPARE(added.reason(), problem);
        // Modifies against the stored state of 李明, so a refusal can only come from the bad field,
        // not from a stale customer.
        const Done modified = store.modify(shown(id), f);
        QCOMPARE(outcomeOf(modified), refusal);
        QCOMPARE(modified.reason(), problem);
        QCOMPARE(snapshot(), before);
    }

    // Each 😀 is two UTF-16 units, so the address has a QString length of 100. The store must
    // accept it, and SQL length() must count 50.
    void fiftyCharactersFit()
    {
        // Characters as the column counts them: one outside the basic plane is one.
        CustomerFields f = fields(QString(50, QChar(u'中')));
        QString emoji;
        for (int i = 0; i < 50; ++i)
            emoji += QString::fromUtf8("😀");
        f.address = emoji;
        // A 5000-character remark must be accepted.
        f.remark = QString(5000, QChar(u'备')); // a memo, no limit
        QVERIFY(add(f) > 0);
        QCOMPARE(one("select length(家住地址) from 顾客"), QString("50"));
    }

    // Both the exact name and one that differs only in letter case are refused, for add and for
    // renaming Bob. The reason is the name followed by a fixed suffix.
    void namesAreUnique()
    {
        const qint64 amy = add(fields("Amy"));
        const qint64 bob = add(fields("Bob"));
        QVERIFY(amy > 0 && bob > 0);
        // As the database compares names: another letter case is the same name.
        for (const QString &name : {QString("Amy"), QString("AMY")}) {
            const Result<qint64> added = store.add(fields(name));
            QCOMPARE(outcomeOf(added), refusedAs(Refusal::NameTaken));
            QCOMPARE(added.reason(), name + "已经存在拉!");
            QCOMPARE(outcomeOf(store.modify(shown(bob), fields(name))), refusedAs(Refusal::NameTaken));
        }
        QCOMPARE(store.customerNames().value(), QStringList({"Amy", "Bob"}));
        // A customer keeps its own name, and may change its letter case.
        QVERIFY(store.modify(shown(amy), fields("Amy")).ok());
        QVERIFY(store.modify(shown(amy), fields("AMY")).ok());
        QCOMPARE(store.customerNames().value(), QStringList({"AMY", "Bob"}));
        // The three checks below show that isBuyer matches the whole name exactly: no case folding
        // and no prefix match.
        QVERIFY(store.isBuyer("AMY").value());
        QVERIFY(!store.isBuyer("Amy").value());
        QVERIFY(!store.isBuyer("AM").value());
    }

    // Only sales whose buyer is exactly "Amy" follow the rename. The "amy" sale keeps its text, so
    // carrying a rename into the sales is case-sensitive.
    void renameIsCarriedIntoTheSales()
    {
        const qint64 amy = add(fields("Amy"));
        QVERIFY(add(fields("王丽")) > 0);
        CHECKED(addSale("Amy", "面霜"));
        CHECKED(addSale("王丽", "面霜"));
        CHECKED(addSale("Amy", "口红"));
        CHECKED(addSale("amy", "口红")); // a sale of an earlier customer, deleted since
        CustomerFields f = fields("Amy Chen");
        f.phone = "139";
        QVERIFY(store.modify(shown(amy), f).ok());
        QCOMPARE(column("select 购买顾客 from 销售 order by ID"),
                 QStringList({"Amy Chen", "王丽", "Amy Chen", "amy"}));
        QCOMPARE(found(store.customerById(amy)).fields.phone, QString("139"));
        // The modify must not leave a transaction open.
        QVERIFY(!database().inTransaction());
    }

    // " 王丽 " and "王丽" are two distinct customers. The photo saved through the padded one must land
    // on its own row by id, and the plain row keeps an empty photo.
    void photoLandsOnTheCustomersOwnRow()
    {
        // Blanks around the name do not lose the photo, and the name keeps them.
        const qint64 id = add(fields(" 王丽 "));
        QVERIFY(add(fields("王丽")) > 0);
        CustomerFields f = fields(" 王丽 ");
        f.photo = "photo bytes";
        QVERIFY(store.modify(shown(id), f).ok());
        QCOMPARE(found(store.customerById(id)).fields.photo, QByteArray("photo bytes"));
        QCOMPARE(found(store.customerById(id)).fields.name, QString(" 王丽 "));
        const Customer plain = found(store.customer("王丽"));
        QVERIFY(plain.id > 0 && plain.id != id);
        QCOMPARE(plain.fields.photo, QByteArray());
    }

    void failedRenameChangesNothing_data()
    {
        // Names the table whose updates refuseRows makes fail. In the "销售 (last)" row, the
        // customer row was already changed when the failure comes, so that change must be undone
        // too.
        QTest::addColumn<QString>("brokenTable");
        QTest::newRow("顾客") << "顾客";
        QTest::newRow("销售 (last)") << "销售";
    }
    void failedRenameChangesNothing()
    {
        QFETCH(QString, brokenTable);
        const qint64 amy = add(fields("Amy"));
        QVERIFY(amy > 0);
        CHECKED(addSale("Amy", "面霜"));
        const QStringList before = snapshot();
        QVERIFY(refuseRows(QStringLiteral("update"), brokenTable));
        CustomerFields f = fields("Amy Chen");
        f.phone = "139";
        f.photo = "photo";
        const Done modified = store.modify(shown(amy), f);
        // The failure must come from the database, with a reason. The snapshot and the closed
        // transaction show that none of the name, phone, photo or sale change remains.
        QVERIFY(failedInDatabase(modified));
        QVERIFY(!modified.reason().isEmpty());
        QCOMPARE(snapshot(), before);
        QVERIFY(!database().inTransaction());
    }

    void changingADeletedCustomerFails()
    {
        const qint64 id = add(fields("Amy"));
        CHECKED(addSale("Amy", "面霜"));
        // The Result is used as a bool, which is true on success.
        QVERIFY(store.remove(id));
        // shown(id) now carries only the old id, since the read found nothing.
        const Done modified = store.modify(shown(id), fields("Bob"));
        QCOMPARE(outcomeOf(modified), refusedAs(Refusal::NotFound));
        QCOMPARE(modified.reason(), QString("找不到这位顾客，可能已被删除。"));
        QVERIFY(store.customerNames().value().isEmpty());
        // Deleting a customer keeps the sales and the buyer's name on them.
        QCOMPARE(column("select 购买顾客 from 销售"), QStringList({"Amy"}));
    }

    // Two desks opened the same customer; the other desk's save landed
    // first.  A save against what this desk showed is refused with what is
    // stored now, and nothing changes; saved again against the stored
    // customer it goes through.  A customer nobody changed saves at once.
    void aSaveAgainstAStaleCustomerIsRefused_data()
    {
        // otherDesk is SQL run on a second connection after this desk has read the customer. An
        // empty string means that desk wrote nothing.
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<WriteOutcome>("result");
        QTest::addColumn<QString>("problem");
        const QString changed = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n";
        const WriteOutcome stale = refusedAs(Refusal::Changed);
        QTest::newRow("nobody changed it") << "" << kDone << "";
        QTest::newRow("another phone")
            << "update 顾客 set 联系电话 = '13900000000'" << stale
            << changed + "联系电话：13900000000";
        // A change only in letter case still counts as a change.
        QTest::newRow("the name in another letter case")
            << "update 顾客 set 姓名 = 'ZHANG Yan'" << stale << changed + "姓名：ZHANG Yan";
        QTest::newRow("a remark emptied")
            << "update 顾客 set 备注 = ''" << stale << changed + "备注：（空）";
        // The other desk binds the three bytes "xyz", which gives the "3 字节" in the message.
        QTest::newRow("another photo")
            << "update 顾客 set 相片 = ?" << stale << changed + "相片：（3 字节的图片）";
        QTest::newRow("deleted") << "delete from 顾客" << refusedAs(Refusal::NotFound)
                                 << "找不到这位顾客，可能已被删除。";
    }
    void aSaveAgainstAStaleCustomerIsRefused()
    {
        QFETCH(QString, otherDesk);
        QFETCH(WriteOutcome, result);
        QFETCH(QString, problem);
        CustomerFields f = fields("Zhang Yan");
        f.phone = "13800000000";
        f.remark = "老顾客";
        f.photo = "abcd";
        const qint64 id = add(f);
        CHECKED(addSale("Zhang Yan", "面霜"));
        // Taken before the other desk writes, so it holds what this desk showed.
        const Customer mine = shown(id);
        Database other;
        QVERIFY(openOtherDesk(other));
        if (!otherDesk.isEmpty()) {
            // A statement with a placeholder goes through the byte-binding call, and the others go
            // through plain execution.
            const bool ok = otherDesk.contains('?')
                ? other.ExecuteSqlWithBytes(otherDesk, QByteArray("xyz"), {})
                : other.ExecuteSql(otherDesk);
            QVERIFY2(ok, qPrintable(other.failureText()));
        }
        // Taken after the other desk's write, so a later match shows that this desk's refused save
        // wrote nothing.
        const QStringList before = snapshot();

        // Only the address differs from what this desk showed.
        CustomerFields typed = mine.fields;
        typed.address = "杭州";
        const Done modified = store.modify(mine, typed);
        QCOMPARE(outcomeOf(modified), result);
        QCOMPARE(modified.reason(), problem);
        QVERIFY(!database().inTransaction());
        if (result == kDone) {
            QCOMPARE(found(store.customerById(id)).fields, typed);
            return;
        }
        QCOMPARE(snapshot(), before);
        // Only a Changed refusal carries the stored customer. A deleted one gives a null pointer.
        const Customer *stored = modified.failure().storedAs<Customer>();
        QCOMPARE(stored != nullptr, result == refusedAs(Refusal::Changed));
        if (!stored)
            return;
        // What the other desk stored is handed back whole, to take or save over.
        const Customer now = shown(id);
        QCOMPARE(stored->id, id);
        QVERIFY(stored->fields == now.fields);
        // Saving the same typed fields against the returned customer must now succeed, overwriting
        // the other desk's change.
        QVERIFY(store.modify(*stored, typed).ok());
        QVERIFY(found(store.customerById(id)).fields == typed);
        // The sale follows the name this desk saved, whatever the other desk wrote.
        QCOMPARE(column("select 购买顾客 from 销售"), QStringList{"Zhang Yan"});
    }

    void searchFindsNamePhoneOrCard_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        // An empty search returns every customer in the order they were added.
        QTest::newRow("nothing: all, in the order written")
            << "" << QStringList({"王丽", "Amy", "李_明", "周100%"});
        QTest::newRow("part of a name") << "丽" << QStringList({"王丽"});
        // "aM" finds Amy, and "VIP" below finds the card "vip-2", so the search ignores Latin
        // letter case.
        QTest::newRow("Latin letters, any case") << "aM" << QStringList({"Amy"});
        QTest::newRow("phone") << "0571" << QStringList({"王丽", "李_明"});
        QTest::newRow("card number") << "VIP" << QStringList({"Amy"});
        // "_" and "%" are matched literally, not as LIKE wildcards. "_" finds only 李_明, and "0%"
        // finds only 周100%, not the 0571 phones.
        QTest::newRow("underscore is itself") << "_" << QStringList({"李_明"});
        QTest::newRow("percent is itself") << "0%" << QStringList({"周100%"});
        // Every seed lives in 杭州, yet the search finds none, so the address is not searched.
        QTest::newRow("not the address") << "杭州" << QStringList();
    }
    void searchFindsNamePhoneOrCard()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        struct Seed {
            const char *name, *phone, *card;
        };
        for (const Seed &s : {Seed{"王丽", "0571-888", "A1"}, Seed{"Amy", "139", "vip-2"},
                              Seed{"李_明", "0571-999", ""}, Seed{"周100%", "", "B3"}}) {
            CustomerFields f = fields(QString::fromUtf8(s.name));
            f.phone = QString::fromUtf8(s.phone);
            f.cardNumber = QString::fromUtf8(s.card);
            f.address = "杭州";
            QVERIFY(add(f) > 0);
        }
        const Result<QList<CustomerListEntry>> rows = store.entries(search);
        QVERIFY(rows);
        QStringList found;
        for (const CustomerListEntry &e : *rows)
            found << e.cells.at(CustName);
        QCOMPARE(found, names);
    }

    // A list row has nine cells in a fixed order (name, sex, card, joined, occupation, phone,
    // address, QQ, remark). Birthday is not among them.
    void listRowsCarryTheNineColumns()
    {
        CustomerFields f = fields("王丽");
        f.sex = "女";
        f.cardNumber = "A1";
        f.occupation = "教师";
        f.phone = "139";
        f.address = "杭州";
        f.qq = "123";
        f.remark = "老顾客";
        const qint64 id = add(f);
        // A row written by an earlier program, with NULLs.
        EXEC("insert into 顾客 (姓名) values ('旧')");
        const Result<QList<CustomerListEntry>> rows = store.entries();
        QVERIFY(rows);
        QCOMPARE(rows->size(), 2);
        QCOMPARE(rows->at(0).id, id);
        // Copies one row's cells into a QStringList so the whole row compares in one step.
        auto cells = [&rows](int row) {
            const auto &c = rows->at(row).cells;
            return QStringList(c.cbegin(), c.cend());
        };
        QCOMPARE(cells(0), QStringList({"王丽", "女", "A1", "2011-03-05", "教师", "139", "杭州",
                                        "123", "老顾客"}));
        QCOMPARE(cells(1), QStringList({"旧", "", "", "", "", "", "", "", ""}));
    }

    // Each row is one store call that returns the failure kind. Reads and delete use failureOf.
    void aLockedBookIsNotAnEmptyOne_data()
    {
        QTest::addColumn<CustomerCall>("call");
        const auto row = [](const char *name, CustomerCall call) { QTest::newRow(name) << call; };
        row("list", [](CustomerStore &s) { return failureOf(s.entries()); });
        row("list searched", [](CustomerStore &s) { return failureOf(s.entries("王")); });
        row("by id", [](CustomerStore &s) { return failureOf(s.customerById(1)); });
        row("by name", [](CustomerStore &s) { return failureOf(s.customer("王丽")); });
        row("delete", [](CustomerStore &s) { return failureOf(s.remove(1)); });
        // The changes keep the kind too, with the reason that names it.
        for (const bool adding : {true, false})
            row(adding ? "add" : "modify", [adding](CustomerStore &s) {
                CustomerFields f;
                f.name = "李明";
                f.joined = "2011-03-05";
                // Add and modify report their kind only when the reason is the busy message. Any
                // other reason gives None, which fails the comparison with Busy.
                const auto said = [](const auto &r) {
                    return r.reason() == "数据库正被其他程序占用，请稍后再试" ? r.kind()
                                                                               : DbFailure::None;
                };
                return adding ? said(s.add(f)) : said(s.modify(Customer{1, f}, f));
            });
    }
    // Another program holding the book: every call says so, and no read
    // passes for an empty register or a missing customer.
    void aLockedBookIsNotAnEmptyOne()
    {
        // The test needs another program's lock on the book's file, as the macro's text says.
        FILE_BOOK_ONLY("another program's lock on the file");
        QFETCH(CustomerCall, call);
        QVERIFY(add(fields("王丽")) > 0);
        const QStringList before = snapshot();
        {
            // The lock is held only inside this block. It is released before the snapshot below
            // reads the book.
            LockedBook locked;
            QVERIFY(locked.isHeld());
            // Each call must report Busy. A read that returned an empty list or no customer would
            // give None and fail here.
            QCOMPARE(call(store), DbFailure::Busy);
        }
        QCOMPARE(snapshot(), before);
    }
};

// Builds a main on QCoreApplication, since the store needs no widgets.
QTEST_GUILESS_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
