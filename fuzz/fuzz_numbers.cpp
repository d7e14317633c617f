// The readers of typed numbers: amounts (the money module), whole numbers of
// stock, quantities and days, the leading number of a quick search, and the
// text forms of any double.
#include "FuzzSupport.h"

#include "catalog/ProductSearch.h"
#include "stock/PurchaseStore.h"
#include "stock/StockStore.h"
#include "store/Money.h"

#include <cstring>

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzz::text(data, size);

    if (const std::optional<money::Amount> v = money::Amount::parse(typed)) {
        FUZZ_CHECK(v->inRange());
        // What the program shows of an amount reads back as the same amount,
        // and so does what a REAL column stores of it.
        const std::optional<money::Amount> again = money::Amount::parse(v->numberText());
        FUZZ_CHECK(again && *again == *v);
        FUZZ_CHECK(money::Amount::fromStored(v->toStored()) == *v);
        FUZZ_CHECK(v->text().startsWith(QStringLiteral("￥")));
        FUZZ_CHECK(v->toCent().isCents());
        (void)v->net();
        (void)v->wholeText();
        (void)money::amounts(*v, 3);
    }

    qint64 n = 0;
    if (parseCorrectionNumber(typed, &n))
        FUZZ_CHECK(n >= -2147483648LL && n <= 2147483647LL);
    if (const std::optional<qint64> q = purchaseQuantity(typed)) {
        FUZZ_CHECK(!typed.trimmed().isEmpty());
        FUZZ_CHECK(parseCorrectionNumber(typed, &n) && n == *q);
    }

    (void)leadingNumber(typed);
    (void)quickSearchColumn(typed);
    (void)likeContainsPattern(typed);

    // Any double a REAL column may hold, NaN and the infinities included,
    // read as an amount and shown.
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data + size - sizeof d, sizeof d);
        const money::Amount a = money::Amount::fromStored(d);
        const QString shown = a.numberText();
        FUZZ_CHECK(!shown.isEmpty());
        (void)a.text();
        (void)a.net();
        (void)a.wholeText();
        if (a.inRange())
            FUZZ_CHECK(money::Amount::parse(shown) == a);
    }
    return 0;
}
