#include "store/TextPool.h"

namespace moquan {

QString TextPool::text(const char *utf8, qsizetype bytes)
{
    if (!utf8 || bytes <= 0)
        return utf8 ? QString::fromUtf8(utf8, 0) : QString();
    // Looked up over the bytes where they lie: no copy unless the text is new.
    const auto found = texts_.constFind(QByteArray::fromRawData(utf8, bytes));
    if (found != texts_.cend())
        return found.value();
    QString decoded = QString::fromUtf8(utf8, bytes);
    if (texts_.size() < limit_)
        texts_.insert(QByteArray(utf8, bytes), decoded);
    return decoded;
}

} // namespace moquan
