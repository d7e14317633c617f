#include "store/Schema.h"

#include "store/Connection.h"
#include "store/Recordset.h"
#include "store/SqlDialect.h"

#include <QSet>

namespace moquan {

namespace {

enum Kind { AutoNumber, Long, Currency, Text50, Memo, Ole };

struct Column {
    const char *name;
    Kind kind;
};

struct Table {
    const char *name;
    std::initializer_list<Column> columns;
    std::initializer_list<const char *> indexes; // "index name:column"
};

// Table and column names, types and order of the program's book, on either
// engine (SqlDialect gives each kind its type there).
//
// Names.  The book keeps the names as written here, Chinese and Latin, on
// SQLite.  PostgreSQL folds unquoted Latin letters to lower case (Chinese
// letters are left as they are), so there the schema stores every name with
// its Latin letters lower-cased ("ID" and "id" both become id, "QQ" becomes
// qq): the statements of the stores, which write names unquoted in either
// case, then find the same column on both engines, and a column is looked up
// in a result by its name without regard to case (Recordset::columnIndex).
// Only a result's column names differ ("id" where SQLite says "ID").
//
// Case.  Every text column ignores the case of Latin letters when compared,
// grouped, sorted or matched with LIKE: COLLATE NOCASE on SQLite, citext on
// PostgreSQL.  A statement that wants the exact text asks the dialect
// (SqlDialect::exactText).
//
// Order of entry.  品牌 and 类别 have no number of their own and are listed
// in the order their rows were added ("order by rowid"): SQLite's implicit
// rowid, and on PostgreSQL a hidden identity column of that name.
//
// Lengths.  A refusal of a short text says which column was too long on both
// engines: SQLite quotes the check, PostgreSQL names it after its column.
const std::initializer_list<Table> &tables()
{
    static const std::initializer_list<Table> all = {
        {"备忘",
         {{"id", AutoNumber}, {"主题", Text50}, {"内容", Memo}, {"时间", Text50}, {"发布时间", Text50}},
         {"ID:id"}},
        {"产品",
         {{"ID", AutoNumber}, {"产品名称", Memo}, {"产品编号", Text50}, {"产品定价", Currency},
          {"库存数", Long}, {"警戒库存", Long}, {"类别", Text50}, {"大类别", Text50},
          {"使用天数", Long}, {"产品介绍", Memo}, {"产品图片", Ole}, {"快速取编号", Text50}},
         {"ID:ID", "产品名称:产品名称"}},
        {"顾客",
         {{"id", AutoNumber}, {"姓名", Text50}, {"性别", Text50}, {"顾客卡号", Text50},
          {"所属部门", Text50}, {"身份证", Text50}, {"加入日期", Text50}, {"职业", Text50},
          {"生日", Text50}, {"不保存生日", Text50}, {"工作单位", Text50}, {"联系电话", Text50},
          {"家住地址", Text50}, {"QQ", Text50}, {"电子邮件", Text50}, {"生日提醒", Text50},
          {"备注", Memo}, {"相片", Ole}, {"拜访日期", Text50}},
         {"id:id", "姓名:姓名"}},
        {"进货",
         {{"id", AutoNumber}, {"产品名称", Text50}, {"产品编号", Text50}, {"进货日期", Text50},
          {"产品定价", Currency}, {"净额", Currency}, {"本次进货", Long}, {"进货合计", Currency},
          {"进货净额", Currency}, {"备注", Memo}, {"进货单号", Text50}, {"类别", Text50},
          {"大类别", Text50}, {"流水号", Text50}},
         {"id:id", "进货日期:进货日期", "产品名称:产品名称", "日期合计:进货日期,进货合计"}},
        {"课程",
         {{"id", AutoNumber}, {"主题", Text50}, {"时间", Text50}, {"发布时间", Text50},
          {"演讲人", Text50}, {"内容", Memo}, {"文件路径", Memo}},
         {"id:id"}},
        {"类别", {{"类别名称", Text50}, {"净额比例", Text50}, {"所属品牌", Text50}}, {}},
        {"品牌", {{"品牌", Text50}}, {"ID:品牌"}},
        {"销售",
         {{"ID", AutoNumber}, {"购买顾客", Text50}, {"购买产品", Text50}, {"产品编号", Text50},
          {"购买日期", Text50}, {"预期用至", Text50}, {"产品定价", Currency}, {"净额", Currency},
          {"数量", Long}, {"总金额", Currency}, {"总净额", Currency}, {"客户意见", Memo},
          {"销售单号", Text50}, {"类别", Text50}, {"流水号", Long}},
         {"ID:ID", "购买日期:购买日期", "预期用至:预期用至", "购买产品:购买产品",
          "购买顾客:购买顾客", "日期金额:购买日期,总金额"}},
    };
    return all;
}

QString columnDefinition(const Column &c, const SqlDialect &d)
{
    const QString original = QString::fromUtf8(c.name);
    const QString n = d.name(original);
    const auto type = [&](const char *t) { return n + QLatin1Char(' ') + QString::fromUtf8(t); };
    switch (c.kind) {
    case AutoNumber:
        return type(d.autoNumberType);
    case Long:
        return type(d.integerType);
    case Currency:
        return type(d.realType);
    case Text50:
        return type(d.textType) + QLatin1Char(' ')
            + QString::fromUtf8(d.lengthCheck)
                  .replace(QLatin1String("%1"), n)
                  .replace(QLatin1String("%2"), QString::number(kTextLength))
                  .replace(QLatin1String("%3"), original);
    case Memo:
        return type(d.textType);
    case Ole:
        return type(d.bytesType);
    }
    return n;
}

QString indexName(const QString &table, const char *index, const SqlDialect &d)
{
    return d.name(table + QLatin1Char('.')
                  + QString::fromUtf8(index).section(QLatin1Char(':'), 0, 0));
}

// "CREATE INDEX "进货.日期合计" ON "进货" ("进货日期","进货合计")" from
// "日期合计:进货日期,进货合计".
QString indexStatement(const QString &table, const char *index, bool ifMissing, const SqlDialect &d)
{
    QStringList columns;
    for (const QString &c :
         QString::fromUtf8(index).section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
        columns << d.name(c);
    return QStringLiteral("CREATE INDEX %1%2 ON %3 (%4)")
        .arg(ifMissing ? QStringLiteral("IF NOT EXISTS ") : QString(), indexName(table, index, d),
             d.name(table), columns.join(QLatin1Char(',')));
}

} // namespace

bool addMissingIndexes(Connection &db)
{
    // Read first: a write transaction at every start would wait for another
    // program's lock even when nothing is missing.
    const SqlDialect &d = SqlDialect::sqlite();
    Recordset rs(db.queryRows(QString::fromUtf8(d.indexNamesQuery), {}));
    if (!rs.isValid())
        return false;
    QSet<QString> present;
    for (; !rs.IsEOF(); rs.MoveNext())
        present.insert(rs.textAt(1));
    if (!rs.isValid())
        return false;
    rs.CloseRecordset();
    bool missing = false;
    for (const Table &t : tables())
        for (const char *ix : t.indexes)
            missing = missing
                      || !present.contains(QString::fromUtf8(t.name) + QLatin1Char('.')
                                           + QString::fromUtf8(ix).section(QLatin1Char(':'), 0, 0));
    if (!missing)
        return true;
    QStringList statements;
    for (const Table &t : tables())
        for (const char *ix : t.indexes)
            statements << indexStatement(QString::fromUtf8(t.name), ix, true, d);
    return runSchemaStatements(db, statements);
}

QStringList tableNames()
{
    QStringList out;
    for (const Table &t : tables())
        out << QString::fromUtf8(t.name);
    return out;
}

QStringList tableColumns(const QString &table)
{
    for (const Table &t : tables())
        if (QString::fromUtf8(t.name) == table) {
            QStringList out;
            for (const Column &c : t.columns)
                out << QString::fromUtf8(c.name);
            return out;
        }
    return {};
}

QString numberColumn(const QString &table)
{
    for (const Table &t : tables())
        if (QString::fromUtf8(t.name) == table)
            for (const Column &c : t.columns)
                if (c.kind == AutoNumber)
                    return QString::fromUtf8(c.name);
    return {};
}

QStringList schemaStatements(const SqlDialect &d)
{
    QStringList out = d.schemaPrelude;
    for (const Table &t : tables()) {
        const QString table = QString::fromUtf8(t.name);
        QStringList defs;
        bool hasNumber = false;
        for (const Column &c : t.columns) {
            defs << columnDefinition(c, d);
            hasNumber = hasNumber || c.kind == AutoNumber;
        }
        if (!hasNumber && *d.rowidColumn)
            defs << QString::fromUtf8(d.rowidColumn);
        out << QStringLiteral("CREATE TABLE %1 (%2)%3")
                   .arg(d.name(table), defs.join(QStringLiteral(", ")),
                        QString::fromUtf8(d.tableOptions));
        for (const char *ix : t.indexes)
            out << indexStatement(table, ix, false, d);
    }
    if (*d.stampTable)
        // n moves with every stored action, restores with every restore
        // (BookCopy.cpp): a desk that sees it move reads everything again.
        out << QStringLiteral("CREATE TABLE %1 (n %2 NOT NULL, restores %2 NOT NULL DEFAULT 0)")
                   .arg(QString::fromUtf8(d.stampTable), QString::fromUtf8(d.integerType))
            << QStringLiteral("INSERT INTO %1 VALUES (0)").arg(QString::fromUtf8(d.stampTable));
    return out;
}

bool runSchemaStatements(Connection &db, const QStringList &statements)
{
    if (!db.begin())
        return false;
    for (const QString &sql : statements)
        if (!db.ExecuteSql(sql, {})) {
            db.rollback();
            return false;
        }
    return db.commit();
}

bool createSchema(Connection &db) { return runSchemaStatements(db, schemaStatements(db.dialect())); }

SchemaCheck checkSchema(Connection &db)
{
    const SqlDialect &d = db.dialect();
    Recordset rs(db.queryRows(QString::fromUtf8(d.tableNamesQuery), {}));
    if (!rs.isValid())
        return SchemaCheck::NotADatabase;
    QSet<QString> present;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        present.insert(rs.textAt(1).toLower());
    rs.CloseRecordset();
    if (*d.stampTable && !present.contains(QString::fromUtf8(d.stampTable)))
        return SchemaCheck::MissingTables;
    for (const QString &table : tableNames()) {
        if (!present.contains(table.toLower()))
            return SchemaCheck::MissingTables;
        Recordset cols(db.queryRows(QString::fromUtf8(d.columnNamesQuery), {table}));
        QSet<QString> names;
        for (; !cols.IsEOF(); cols.MoveNext())
            names.insert(cols.textAt(1).toLower());
        for (const QString &c : tableColumns(table))
            if (!names.contains(c.toLower()))
                return SchemaCheck::MissingTables;
    }
    return SchemaCheck::Ok;
}

} // namespace moquan
