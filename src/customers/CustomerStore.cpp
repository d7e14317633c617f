#include "customers/CustomerStore.h"

#include "store/DateText.h"
#include "store/Schema.h"
#include "store/SqlDialect.h"

namespace moquan {

namespace {

// The list columns as selected, after the id.
const QString kListSelect = QStringLiteral(
    "select id, 姓名, 性别, 顾客卡号, 加入日期, 职业, 联系电话, 家住地址, QQ, 备注 from 顾客");

// A text as a LIKE pattern that finds it anywhere: its own "%", "_" and "\"
// stand for themselves.
QString containsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Characters as the table counts them (a character outside the basic plane
// is one, not two).
qsizetype characters(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

Customer readCustomer(const Recordset &rs)
{
    Customer c;
    c.id = rs.integer(QStringLiteral("id"));
    CustomerFields &f = c.fields;
    f.name = rs.text(QStringLiteral("姓名"));
    f.sex = rs.text(QStringLiteral("性别"));
    f.cardNumber = rs.text(QStringLiteral("顾客卡号"));
    f.department = rs.text(QStringLiteral("所属部门"));
    f.idNumber = rs.text(QStringLiteral("身份证"));
    f.joined = rs.text(QStringLiteral("加入日期"));
    f.occupation = rs.text(QStringLiteral("职业"));
    f.birthday = rs.text(QStringLiteral("生日"));
    f.workplace = rs.text(QStringLiteral("工作单位"));
    f.qq = rs.text(QStringLiteral("QQ"));
    f.phone = rs.text(QStringLiteral("联系电话"));
    f.email = rs.text(QStringLiteral("电子邮件"));
    f.address = rs.text(QStringLiteral("家住地址"));
    f.remark = rs.text(QStringLiteral("备注"));
    f.photo = rs.bytes(QStringLiteral("相片"));
    return c;
}

// The short texts other than the dates, with the word each box carries.
QList<std::pair<const QString *, QString>> shortTexts(const CustomerFields &f)
{
    return {
        {&f.name, QStringLiteral("姓名")},           {&f.sex, QStringLiteral("性别")},
        {&f.cardNumber, QStringLiteral("顾客卡号")}, {&f.department, QStringLiteral("所属部门")},
        {&f.idNumber, QStringLiteral("身份证")},     {&f.occupation, QStringLiteral("职业")},
        {&f.workplace, QStringLiteral("工作单位")},  {&f.qq, QStringLiteral("QQ")},
        {&f.phone, QStringLiteral("联系电话")},      {&f.email, QStringLiteral("电子邮件")},
        {&f.address, QStringLiteral("家住地址")},
    };
}

} // namespace

// ---- Reading ---------------------------------------------------------------

Result<QList<CustomerListEntry>> CustomerStore::entries(const QString &search)
{
    QString sql = kListSelect;
    QVariantList params;
    if (!search.isEmpty()) {
        sql += QStringLiteral(" where 姓名 like ?1 escape '\\' or 联系电话 like ?1 escape '\\' "
                              "or 顾客卡号 like ?1 escape '\\'");
        params << containsPattern(search);
    }
    sql += QStringLiteral(" order by id");
    Recordset rs = db_.Query(sql, params);
    if (!rs.isValid())
        return Failure::of(rs, db_);
    QList<CustomerListEntry> out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        CustomerListEntry e;
        e.id = rs.integerAt(1);
        for (int c = 0; c < CustColumnCount; ++c)
            e.cells[c] = rs.textAt(c + 2);
        out.append(std::move(e));
    }
    // A walk that stopped at an error ends like one that ran out of rows.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return out;
}

Result<std::optional<Customer>> CustomerStore::customerById(qint64 id)
{
    Recordset rs = db_.Query(QStringLiteral("select * from 顾客 where id = ?"), {id});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Customer>();
    return std::optional<Customer>(readCustomer(rs));
}

Result<std::optional<Customer>> CustomerStore::customer(const QString &name)
{
    Recordset rs =
        db_.Query(QStringLiteral("select * from 顾客 where 姓名 = ? order by id limit 1"), {name});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Customer>();
    return std::optional<Customer>(readCustomer(rs));
}

// ---- Changing --------------------------------------------------------------

Result<CustomerStore::Dates> CustomerStore::check(const CustomerFields &f)
{
    // The name is the customer's key in the sales: a customer without one
    // could never be picked as a buyer.
    if (f.name.trimmed().isEmpty())
        return Failure::refused(Refusal::NameMissing, QStringLiteral("请填写姓名。"));
    for (const auto &[text, word] : shortTexts(f)) {
        const qsizetype n = characters(*text);
        if (n > kTextLength)
            return Failure::refused(
                Refusal::TooLong,
                QStringLiteral("%1最多%2个字，现在有%3个字。").arg(word).arg(kTextLength).arg(n));
    }
    // A text that is no date would be stored as 100-01-01.  A seller often
    // does not know a customer's birthday: an empty one is stored empty.
    const bool noBirthday = f.birthday.trimmed().isEmpty();
    const QList<std::pair<const QString *, QString>> dates = {
        {&f.joined, QStringLiteral("加入日期")}, {&f.birthday, QStringLiteral("生日")}};
    for (const auto &[text, word] : dates) {
        if (text == &f.birthday && noBirthday)
            continue;
        if (!isValidDateText(*text))
            return Failure::refused(Refusal::NotADate,
                                    text->trimmed().isEmpty()
                                        ? QStringLiteral("请填写%1。").arg(word)
                                        : QStringLiteral("%1“%2”不是日期。").arg(word, *text));
    }
    return Dates{ToDateText(f.joined), noBirthday ? QString() : ToDateText(f.birthday)};
}

Result<bool> CustomerStore::nameTaken(const QString &name, qint64 exceptId)
{
    Recordset rs = db_.Query(
        QStringLiteral("select 1 from 顾客 where 姓名 = ? and id <> ? limit 1"), {name, exceptId});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return !rs.IsEOF();
}

namespace {

// A name that belongs to another customer, in the editor's words.
Failure nameTakenRefusal(const QString &name)
{
    return Failure::refused(Refusal::NameTaken, name + QStringLiteral("已经存在拉!"));
}

} // namespace

Result<qint64> CustomerStore::add(const CustomerFields &f)
{
    const Result<Dates> dates = check(f);
    if (!dates)
        return dates.failure();
    // The check and the insert together, so no other customer of the name
    // can come between them.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    // A check that could not read is no licence to add a second of the name.
    const Result<bool> taken = nameTaken(f.name, 0);
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameTakenRefusal(f.name);
    const bool ok = db_.ExecuteSqlWithBytes(
        QStringLiteral("insert into 顾客 (相片, 姓名, 性别, 顾客卡号, 所属部门, 身份证, 加入日期, "
                       "职业, 生日, 工作单位, QQ, 联系电话, 电子邮件, 家住地址, 备注) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            + QString::fromUtf8(db_.dialect().returningId),
        f.photo,
        {f.name, f.sex, f.cardNumber, f.department, f.idNumber, dates->joined, f.occupation,
         dates->birthday, f.workplace, f.qq, f.phone, f.email, f.address, f.remark});
    if (!ok)
        return Failure::of(db_);
    const qint64 id = db_.lastInsertId();
    if (!tx.commit())
        return Failure::of(db_);
    return id;
}

Done CustomerStore::modify(const Customer &shown, const CustomerFields &f)
{
    const qint64 id = shown.id;
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    // A customer deleted meanwhile (or a name that named none) is said first:
    // nothing typed could put that right.
    Recordset rs = db_.Query(heldRow(db_, QStringLiteral("select * from 顾客 where id = ?")), {id});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return Failure::refused(Refusal::NotFound, QStringLiteral("找不到这位顾客，可能已被删除。"));
    const Customer now = readCustomer(rs);
    rs.CloseRecordset();
    if (now.fields != shown.fields)
        return Failure::refused(
            Refusal::Changed,
            changedMeanwhileText(customerTexts(shown.fields), customerTexts(now.fields)), now);
    const QString oldName = now.fields.name;
    const Result<Dates> dates = check(f);
    if (!dates)
        return dates.failure();
    const Result<bool> taken = nameTaken(f.name, id);
    if (!taken)
        return taken.failure();
    if (*taken)
        return nameTakenRefusal(f.name);

    if (!db_.ExecuteSqlWithBytes(
            QStringLiteral("update 顾客 set 相片 = ?, 姓名 = ?, 性别 = ?, 顾客卡号 = ?, "
                           "所属部门 = ?, 身份证 = ?, 加入日期 = ?, 职业 = ?, 生日 = ?, "
                           "工作单位 = ?, QQ = ?, 联系电话 = ?, 电子邮件 = ?, 家住地址 = ?, "
                           "备注 = ? where id = ?"),
            f.photo,
            {f.name, f.sex, f.cardNumber, f.department, f.idNumber, dates->joined, f.occupation,
             dates->birthday, f.workplace, f.qq, f.phone, f.email, f.address, f.remark, id}))
        return Failure::of(db_);
    // A sale names its buyer exactly as a customer's name (the sale entry
    // checks it byte for byte); a sale of an earlier customer whose name
    // differed in letter case only is not this customer's.
    if (f.name != oldName
        && !db_.ExecuteSql(QStringLiteral("update 销售 set 购买顾客 = ?1 where 购买顾客 = ?2 "
                                          "and %1 = ?2")
                               .arg(db_.dialect().exactText(QStringLiteral("购买顾客"))),
                           {f.name, oldName}))
        return Failure::of(db_);
    if (!tx.commit())
        return Failure::of(db_);
    return {};
}

FieldTexts customerTexts(const CustomerFields &f)
{
    FieldTexts out;
    for (const auto &[text, word] : shortTexts(f))
        out.append({word, *text});
    out.append({QStringLiteral("加入日期"), f.joined});
    out.append({QStringLiteral("生日"), f.birthday});
    out.append({QStringLiteral("备注"), f.remark});
    // The photo's bytes say nothing to the user: only whether it is another.
    out.append({QStringLiteral("相片"),
                f.photo.isEmpty() ? QString()
                                  : QStringLiteral("（%1 字节的图片）").arg(f.photo.size())});
    return out;
}

Done CustomerStore::remove(qint64 id)
{
    if (db_.ExecuteSql(QStringLiteral("delete from 顾客 where id = ?"), {id}))
        return {};
    return Failure::of(db_);
}

// ---- The buyers of sales ----------------------------------------------------

Result<QStringList> CustomerStore::customerNames() const
{
    QStringList out;
    Recordset rs = db_.Query(QStringLiteral("select 姓名 from 顾客 order by id"));
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        out << rs.textAt(1);
    // A list that stopped part-way is no shorter list of customers.
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return out;
}

Result<bool> CustomerStore::isBuyer(const QString &name) const
{
    if (name.isEmpty())
        return true;
    // The first comparison finds the rows through the name index; the
    // second keeps only the exact name.
    Recordset rs = db_.Query(QStringLiteral("select 1 from 顾客 where 姓名 = ?1 "
                                            "and %1 = ?1 limit 1")
                                 .arg(db_.dialect().exactText(QStringLiteral("姓名"))),
                             {name});
    if (!rs.isValid())
        return Failure::of(rs, db_);
    return !rs.IsEOF();
}

} // namespace moquan
