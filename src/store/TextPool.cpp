#include "store/TextPool.h"

#include <cstring>

namespace moquan {

namespace {

// FNV-1a over the bytes, its high bits folded down: names of a few dozen
// bytes hash in as many steps.
quint64 hashOf(const char *bytes, qsizetype n)
{
    quint64 h = 14695981039346656037ULL;
    for (qsizetype i = 0; i < n; ++i) {
        h ^= quint8(bytes[i]);
        h *= 1099511628211ULL;
    }
    return h ^ (h >> 32);
}

} // namespace

void TextPool::grow()
{
    std::vector<Slot> bigger(slots_.empty() ? 1024 : slots_.size() * 2);
    const size_t mask = bigger.size() - 1;
    for (const Slot &s : slots_) {
        if (s.text < 0)
            continue;
        size_t at = size_t(s.hash) & mask;
        while (bigger[at].text >= 0)
            at = (at + 1) & mask;
        bigger[at] = s;
    }
    slots_ = std::move(bigger);
}

QString TextPool::text(const char *utf8, qsizetype bytes)
{
    if (!utf8 || bytes <= 0)
        return utf8 ? QString::fromUtf8(utf8, 0) : QString();
    const quint64 hash = hashOf(utf8, bytes);
    // Kept at most half full, so an empty slot ends every search.
    if (qsizetype(slots_.size()) < 2 * (texts_.size() + 1))
        grow();
    const size_t mask = slots_.size() - 1;
    size_t at = size_t(hash) & mask;
    for (; slots_[at].text >= 0; at = (at + 1) & mask) {
        const Slot &s = slots_[at];
        if (s.hash != hash)
            continue;
        const Kept &k = texts_.at(s.text);
        if (k.bytes.size() == bytes && std::memcmp(k.bytes.constData(), utf8, size_t(bytes)) == 0)
            return k.text;
    }
    QString decoded = QString::fromUtf8(utf8, bytes);
    if (texts_.size() < limit_) {
        slots_[at] = {hash, qint32(texts_.size())};
        texts_.append({QByteArray(utf8, bytes), decoded});
    }
    return decoded;
}

} // namespace moquan
