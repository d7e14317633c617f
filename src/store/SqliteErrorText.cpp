#include "store/SqliteErrorText.h"

#include <sqlite3.h>

namespace moquan {

namespace {

struct CodeText {
    int code;
    const char *text;
};

// By primary result code.  Whether the database itself or a copy of it
// failed, the user acts on the same sentence.
constexpr CodeText kCodeTexts[] = {
    {SQLITE_NOTADB, "数据文件已损坏，不是数据库文件"},
    {SQLITE_CORRUPT, "数据文件已损坏"},
    {SQLITE_FULL, "磁盘空间不足"},
    {SQLITE_BUSY, "数据库正被其他程序占用，请稍后再试"},
    {SQLITE_LOCKED, "数据库正被其他程序占用，请稍后再试"},
    {SQLITE_READONLY, "文件或所在的文件夹是只读的"},
    {SQLITE_IOERR, "读写文件时出错"},
    {SQLITE_CANTOPEN, "无法打开或建立文件"},
    {SQLITE_PERM, "没有权限访问文件"},
    {SQLITE_AUTH, "没有权限访问文件"},
    {SQLITE_NOMEM, "内存不足"},
    {SQLITE_TOOBIG, "内容太大"},
    {SQLITE_CONSTRAINT, "内容不符合数据表的要求"},
    {SQLITE_MISMATCH, "数据类型不符"},
    {SQLITE_INTERRUPT, "操作被中断"},
    {SQLITE_ABORT, "操作被中止"},
    {SQLITE_PROTOCOL, "数据库的锁出错，请稍后再试"},
    {SQLITE_SCHEMA, "数据表的结构已改变"},
    {SQLITE_NOLFS, "系统不支持大文件"},
    {SQLITE_RANGE, "内部错误：参数个数不符"},
    {SQLITE_MISUSE, "内部错误：数据库使用不当"},
    {SQLITE_ERROR, "数据库出错"},
};

// Our own reasons start with a Chinese word; SQLite's with an English one,
// even where they quote a Chinese table name.
bool isOurs(const QString &s) { return !s.isEmpty() && s.front().unicode() >= 0x80; }

} // namespace

QString sqliteErrorText(int resultCode)
{
    const int primary = resultCode & 0xff;
    for (const CodeText &c : kCodeTexts)
        if (c.code == primary)
            return QString::fromUtf8(c.text);
    return QStringLiteral("数据库出错");
}

QString sqliteErrorText(int resultCode, const QString &english)
{
    const QString words =
        english.isEmpty() ? QString::fromUtf8(sqlite3_errstr(resultCode)) : english;
    return sqliteErrorText(resultCode) + QStringLiteral("（") + words + QStringLiteral("）");
}

QString sqliteMessageText(const QString &english)
{
    if (english.isEmpty())
        return QStringLiteral("数据库出错");
    if (isOurs(english))
        return english;
    for (const CodeText &c : kCodeTexts)
        if (english == QLatin1String(sqlite3_errstr(c.code)))
            return sqliteErrorText(c.code, english);
    return QStringLiteral("数据库出错（") + english + QStringLiteral("）");
}

} // namespace moquan
