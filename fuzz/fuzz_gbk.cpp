// The GBK conversion of the settings file, both directions.
#include "FuzzSupport.h"

#include "platform/Gbk.h"

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Bytes as a file holds them.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = fromGbk(bytes);
    // Whatever was read back is GBK text: it converts again to the same text.
    FUZZ_CHECK(fromGbk(toGbk(decoded)) == decoded);

    // Text as a user types it: what comes back is the text less what GBK lacks.
    const QString text = fuzz::text(data, size);
    const QByteArray gbk = toGbk(text);
    const QString back = fromGbk(gbk);
    FUZZ_CHECK(back.size() <= text.size());
    FUZZ_CHECK(toGbk(back) == gbk);
    for (const QChar c : text)
        (void)halfWidth(c.unicode());
    return 0;
}
