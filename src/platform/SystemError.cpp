#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace moquan {

QString systemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("所在的磁盘是只读的");
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
    case EISDIR:
        return QStringLiteral("同名的是一个文件夹");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case ELOOP:
        return QStringLiteral("同名的是一个符号链接");
    case ENOLCK:
        return QStringLiteral("文件系统不支持文件锁");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        return QStringLiteral("系统错误 %1：%2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace moquan
