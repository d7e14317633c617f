#include "store/BookCopy.h"

#include "store/Database.h"
#include "store/SharedBook.h"

namespace moquan {

QString BookCopyResult::reason() const
{
    switch (kind) {
    case BookCopyFailure::None:
        return QString();
    case BookCopyFailure::NotEmpty:
        return QStringLiteral("共享账本里已经有数据，不能再上传本机账本");
    case BookCopyFailure::CannotOpen:
        return QStringLiteral("打不开账本：") + words;
    case BookCopyFailure::ReadFailed:
        return QStringLiteral("读取账本失败：") + words;
    case BookCopyFailure::WriteFailed:
        return QStringLiteral("写入账本失败：") + words;
    case BookCopyFailure::Cancelled:
        return QStringLiteral("已取消，什么也没有复制");
    }
    return QString();
}

BookCopyResult uploadBook(Database &, const PgSettings &, const BookCopyProgress &)
{
    return {BookCopyFailure::WriteFailed, QStringLiteral("not available yet")};
}

BookCopyResult saveSharedBook(Database &, const QString &, const BookCopyProgress &)
{
    return {BookCopyFailure::WriteFailed, QStringLiteral("not available yet")};
}

BookCopyResult restoreIntoShared(Database &, const QString &, const BookCopyProgress &)
{
    return {BookCopyFailure::WriteFailed, QStringLiteral("not available yet")};
}

} // namespace moquan
