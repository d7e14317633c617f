#pragma once
// Printing of a list as the window shows it: the title and what the list
// shows at the head of every page, the column headers repeated on every
// page, the rows in their shown order, the window's totals after the last
// row, and the page number at the foot.  The columns are those the list
// shows, in their shown order.  Text is set in the program's CJK font.
//
// Dates, numbers and amounts are never cut: such a column is as wide as its
// widest printed text (and its header), found over every row.  Columns of
// other texts (names, remarks) take the width that is left and cut their
// texts with "…" where it is not enough.  A list too wide for portrait is
// printed in landscape; one that still does not fit the page at its size has
// its font made smaller, down to a size still readable.
#include "listtools/ListFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QWidget;

namespace moquan {

class ReportModel;
class ReportView;

struct PrintedList {
    QString title;    // "销售列表"
    QString subtitle; // what the list shows: "2011年3月", "全部记录", ...
    const ReportModel *model = nullptr;
    QList<int> columns; // model columns, left to right
    QStringList totals; // the total lines under the list
};

// The list as `view` shows it: its visible columns in their shown order.
PrintedList printedList(const ReportView *view, const QString &title, const QString &subtitle,
                        const QStringList &totals);

// Told the pages done and the pages in all as pages are painted (first
// with 0 done); false stops the painting.
using PrintProgress = std::function<bool(int done, int pages)>;

// What the layout needs to know of every row, read once for a list (a list
// is measured through all its rows, which for 200 000 rows takes a while,
// and the preview paints it again whenever its page setup changes).
struct PrintSample;
std::shared_ptr<const PrintSample> samplePrintedList(const PrintedList &list);

// Paints the list onto the pages of `device` (a QPrinter or a QPdfWriter,
// its page layout set); the number of pages painted, 0 when the device could
// not be painted on.  When `progress` stops it, the pages painted so far.
int paintList(const PrintedList &list, QPagedPaintDevice *device,
              const PrintProgress &progress = {}, std::shared_ptr<const PrintSample> sample = {});

// True when the list is printed in landscape on A4: at its full size its
// dates and numbers, with its names cut no shorter than eight characters, do
// not fit across a portrait page.
bool needsLandscape(const PrintedList &list, const PrintSample &sample);

// The print preview of the list, A4 (landscape where needsLandscape), through
// the dialog service; from it the user prints to a printer or a PDF file.
// While pages are laid out and printed a progress box (shown once it takes a
// moment) tells how far it is and can stop it.  True when printed.
bool previewList(QWidget *parent, const PrintedList &list);

// What a purchase or sales list shows, in words: "2011年3月", "全部记录",
// "2011-03-01 至 2011-03-31", "产品：雅姿洁面乳".
QString listViewText(const ListFilter &view);

} // namespace moquan
