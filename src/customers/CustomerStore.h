#pragma once
// The customer register as its windows read and change it.  A customer's name
// is the link to the sales: every sale keeps the buyer's name as text in
// 销售.购买顾客, so a rename is carried into the sales in the same
// transaction, and two customers may never share a name (as the database
// compares names, letter case aside), or a rename, the sale entry's customer
// check and the editor would not know which of them is meant.  A customer
// already loaded is changed and deleted by its id, so a name with blanks at
// either end, or one changed meanwhile, still reaches the customer's own row.
#include "store/Database.h"
#include "store/EditCheck.h"
#include "store/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace moquan {

// A customer as the editor shows and types it.  The two dates are texts as
// typed; the store turns them into DateText.
struct CustomerFields {
    QString name;       // 姓名
    QString sex;        // 性别
    QString cardNumber; // 顾客卡号
    QString department; // 所属部门
    QString idNumber;   // 身份证
    QString joined;     // 加入日期
    QString occupation; // 职业
    QString birthday;   // 生日
    QString workplace;  // 工作单位
    QString qq;         // QQ
    QString phone;      // 联系电话
    QString email;      // 电子邮件
    QString address;    // 家住地址
    QString remark;     // 备注
    QByteArray photo;   // 相片: the bytes of the image file, as opened

    bool operator==(const CustomerFields &) const = default;
};

struct Customer {
    qint64 id = 0;
    CustomerFields fields;
};

// The columns of the customer list, in order.
enum CustomerListColumn {
    CustName,
    CustSex,
    CustCard,
    CustJoined,
    CustOccupation,
    CustPhone,
    CustAddress,
    CustQQ,
    CustRemark,
    CustColumnCount
};

// One row of the customer list: the customer's id and the texts of the
// columns above (a NULL reads as the empty text).
struct CustomerListEntry {
    qint64 id = 0;
    std::array<QString, CustColumnCount> cells;
};

class CustomerStore {
public:
    explicit CustomerStore(Database &db = database()) : db_(db) {}

    // Every customer in the order written; with a search text only those whose
    // name, phone or card number holds it (letter case aside for Latin
    // letters).  A list that could not be read is a failure, which is not
    // the same as no customers.
    Result<QList<CustomerListEntry>> entries(const QString &search = {});
    // The customer of an id; none when there is no such customer.
    Result<std::optional<Customer>> customerById(qint64 id);
    // The first customer of that name, as the database compares names; none
    // when there is no such customer.
    Result<std::optional<Customer>> customer(const QString &name);
    // Adds the customer and gives its id.  Refused NameTaken when another
    // customer has the name; NameMissing when the name is empty, TooLong when
    // a text is longer than its column, NotADate when a date box holds no
    // date (the reason names the box).
    Result<qint64> add(const CustomerFields &fields);
    // Writes every field of the customer `shown` was read from, photo
    // included, and carries a new name into the buyer of every sale of the
    // old name, in one transaction.  Refused Changed when the stored customer
    // is no longer `shown` (another desk or window saved it meanwhile; the
    // failure's storedAs<Customer>() has it); NameTaken when another customer
    // has the new name; NotFound when the customer is gone.
    Done modify(const Customer &shown, const CustomerFields &fields);
    // Deletes the customer; the sales keep the buyer's name.
    Done remove(qint64 id);

    // ---- The buyers of sales ----
    // The names of all customers in the order written (the buyer lists of
    // the sale entry and the stock window).
    Result<QStringList> customerNames() const;
    // Whether a sale may name this buyer: the empty name (a sale without a
    // customer), or a registered name exactly, byte for byte, so that the
    // sale keeps the name as registered and a rename of the customer finds it.
    Result<bool> isBuyer(const QString &name) const;

private:
    struct Dates {
        QString joined;
        QString birthday;
    };
    // The two dates as stored, or the refusal of a field that cannot be
    // stored as typed.
    static Result<Dates> check(const CustomerFields &fields);
    Result<bool> nameTaken(const QString &name, qint64 exceptId);
    Database &db_;
};

// The fields of a customer with the words of the editor's boxes, for a
// refusal that says what is stored.
FieldTexts customerTexts(const CustomerFields &fields);

} // namespace moquan
