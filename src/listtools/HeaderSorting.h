#pragma once
// Header-click sorting of a report list.  A list window hands its view and
// the sorter that remembers the list's last sorted column to
// enableListSorting(); from then on a click on a column header applies the
// direction rule (ListSorter::click), reorders the rows through the model
// (by the column rule of ListSort.h: dates, numbers or texts), shows the
// marker on that header (pointing up over an ascending sort, down over a
// descending one), and keeps the selected record selected and in view.
#include "listtools/SortRule.h"

#include <QtGlobal>

namespace moquan {

class ReportView;

// The last sorted column of each sortable list, kept while the program runs
// (0 at start).  The main window owns one and hands each list window its
// member; a list window made without one keeps its own for as long as it is
// open.
struct ListSortMemory {
    ListSorter products;
    ListSorter purchases;
    ListSorter sales;
    ListSorter stock;
};

// Sorts `view` on header clicks by the rule of `sorter`.  The sorter must
// outlive the view.  A freshly opened window shows no marker, so the
// sorter's marker is cleared here; its last column is kept.
void enableListSorting(ReportView *view, ListSorter &sorter);

// One sort of the list: the rows ordered by the column, check marks,
// pictures and hidden values moving with their rows; the row that was
// selected (found again by its hidden value) selected and scrolled into view.
void sortListKeepingSelection(ReportView *view, int column, Qt::SortOrder order);

} // namespace moquan
