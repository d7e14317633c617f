// The quick codes of product names.
#include "FuzzSupport.h"

#include "catalog/QuickCode.h"

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = fuzz::text(data, size);
    const QString code = quickCode(name);
    // Only ASCII comes out, never more characters than went in, and no
    // lower-case letter.
    FUZZ_CHECK(code.size() <= name.size());
    for (const QChar c : code) {
        FUZZ_CHECK(c.unicode() < 0x80);
        FUZZ_CHECK(!(c >= QLatin1Char('a') && c <= QLatin1Char('z')));
    }
    for (const char32_t ch : name.toUcs4()) {
        const QChar initial = pinyinInitial(ch);
        FUZZ_CHECK(initial.isNull()
                   || (initial >= QLatin1Char('A') && initial <= QLatin1Char('Z')));
    }
    // Every code point, also those past the last plane.
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
        const char32_t cp = char32_t(data[i]) | char32_t(data[i + 1]) << 8
            | char32_t(data[i + 2]) << 16 | char32_t(data[i + 3]) << 24;
        (void)pinyinInitial(cp);
    }
    return 0;
}
