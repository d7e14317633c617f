// The readers of typed numbers: amounts (the money module), whole numbers of
// stock, quantities and days, the leading number of a quick search, and the
// text forms of any double.
#include "FuzzSupport.h"

#include "catalog/ProductSearch.h"
#include "stock/PurchaseStore.h"
#include "stock/StockStore.h"
#include "store/Money.h"

#include <cmath>
#include <cstring>

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString typed = fuzz::text(data, size);

    if (const std::optional<double> v = money::parse(typed)) {
        FUZZ_CHECK(money::inRange(*v));
        // What the program shows of an amount reads back as nearly the same.
        const QString shown = money::numberText(*v);
        const std::optional<double> again = money::parse(shown);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(std::fabs(*again - *v) <= 1e-12 * std::fmax(1.0, std::fabs(*v)));
        const double r = money::rounded(*v);
        FUZZ_CHECK(std::isfinite(r));
        FUZZ_CHECK(std::fabs(r - *v) <= 0.00005 + 1e-12 * std::fabs(*v));
        FUZZ_CHECK(money::text(*v).startsWith(QStringLiteral("￥")));
        (void)money::whole(*v);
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

    // Any double, NaN and the infinities included, through the shown forms.
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data + size - sizeof d, sizeof d);
        const QString shown = money::numberText(d);
        FUZZ_CHECK(!shown.isEmpty());
        (void)money::text(d);
        (void)money::rounded(d);
        (void)money::whole(d);
        (void)money::net(d);
        if (money::inRange(d))
            FUZZ_CHECK(money::parse(shown).has_value());
    }
    return 0;
}
