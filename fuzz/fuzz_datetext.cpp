// Date texts: the date forms a user or an old file may hold, the calendar-day
// arithmetic and the carry of an unpadded date.
#include "FuzzSupport.h"

#include "store/DateText.h"

#include <QDate>
#include <cstring>

using namespace moquan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzz::text(data, size);
    static const QString nowhere = QStringLiteral("100-01-01");

    int y = 0, m = 0, d = 0;
    const bool valid = parseDateText(text, &y, &m, &d);
    FUZZ_CHECK(valid == isValidDateText(text));
    const QString stored = ToDateText(text);
    if (valid) {
        FUZZ_CHECK(QDate::isValid(y, m, d) && y >= 1);
        // A stored date is itself a valid date text, and stays as it is.
        FUZZ_CHECK(isValidDateText(stored));
        FUZZ_CHECK(ToDateText(stored) == stored);
    } else {
        FUZZ_CHECK(stored == nowhere);
    }

    // The text split in two: a date and a day count, as the reminders add them.
    const qsizetype half = text.size() / 2;
    const QString date = text.left(half);
    const QString days = text.mid(half);
    const QString later = DateAddDays(date, days);
    FUZZ_CHECK(!later.isEmpty());
    (void)leadingInteger(days);
    const QString carried = carriedDateText(later);
    FUZZ_CHECK(carried == nowhere || isValidDateText(carried));
    const QString carriedRaw = carriedDateText(text);
    FUZZ_CHECK(carriedRaw == nowhere || isValidDateText(carriedRaw));

    if (size >= sizeof(int)) {
        int n;
        std::memcpy(&n, data + size - sizeof n, sizeof n);
        (void)DateAddDays(date, n);
    }
    return 0;
}
