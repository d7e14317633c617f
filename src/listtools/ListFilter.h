#pragma once
// What a purchase or sales list shows: one of its four views and the bounds
// of that view.  The list keeps it while it is open and shows the same view
// again after a change (a deletion in a date range lists that range again);
// the list filter window hands a new one back to the list.
#include <QString>

namespace moquan {

struct ListFilter {
    enum class Kind {
        All = 1,       // every row, newest first ("显示全部")
        Month = 2,     // the rows of one month (the 年 and 月 boxes)
        DateRange = 3, // the rows between two dates, both included
        Product = 4,   // the rows of one product
    };
    Kind kind = Kind::Month;
    int year = 0;    // Month
    int month = 0;   // Month, 1..12
    QString from;    // DateRange: a DateText
    QString to;      // DateRange: a DateText
    QString product; // Product: the product name
};

} // namespace moquan
