#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace moquan {

namespace {

struct ErrorText {
    int error;
    const char *text;
};

// The errors a file or folder of ours meets, in the user's words.  Several
// numbers share a sentence where the user acts on them alike (EPERM is also
// what a file or folder set immutable gives, even to root).
constexpr ErrorText kErrorTexts[] = {
    {EACCES, "没有写入权限"},
    {EPERM, "没有写入权限"},
    {EROFS, "所在的磁盘是只读的"},
    {ENOSPC, "磁盘已满"},
    {EDQUOT, "磁盘配额已用完"},
    {EFBIG, "文件太大，磁盘放不下"},
    {EEXIST, "同名的文件已经存在"},
    {EISDIR, "同名的是一个文件夹"},
    {ENOTDIR, "文件夹不存在（同名的是一个文件）"},
    {ENOENT, "文件或文件夹不存在"},
    {ENOTEMPTY, "文件夹不是空的"},
    {ENAMETOOLONG, "文件名或路径太长"},
    {ELOOP, "同名的是一个符号链接"},
    {EBUSY, "文件正被其他程序使用"},
    {ETXTBSY, "文件正被其他程序使用"},
    {ENOLCK, "文件系统不支持文件锁"},
    {EIO, "磁盘读写出错"},
    {EXDEV, "不能在不同的磁盘之间移动"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "打开的文件太多"},
    {ENOMEM, "内存不足"},
    {EINVAL, "文件系统不支持这项操作"},
    {EBADF, "文件没有打开"},
};

} // namespace

QString systemErrorText(int error)
{
    for (const ErrorText &e : kErrorTexts)
        if (e.error == error)
            return QString::fromUtf8(e.text);
    // A rare error keeps the system's own words, after a Chinese sentence.
    return QStringLiteral("系统错误（%1：%2）")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace moquan
