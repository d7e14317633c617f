#pragma once
// The rows of the purchases or the sales that a list's filter selects: the
// one statement the purchase and sales stores both list, count and export
// from, each naming its own table and columns.
#include "listtools/ListFilter.h"
#include "store/TableRows.h"

#include <QString>

namespace moquan {

struct FilteredTable {
    QString table;         // "进货"
    QString dateColumn;    // "进货日期": the month, the date range and the order
    QString productColumn; // "产品名称"
};

// Newest first; a month outside 1–12 selects nothing.
TableRows filteredRows(const ListFilter &view, const FilteredTable &t);

} // namespace moquan
