#pragma once
// Printing of a list as the window shows it: the title and what the list
// shows at the head of every page, the column headers repeated on every
// page, the rows in their shown order, the window's totals after the last
// row, and the page number at the foot.  The columns are those the list
// shows, in their shown order, fitted to the page width (the font grows
// smaller for a wide list, down to a size still readable; texts that still
// do not fit are cut with "…").  Text is set in the program's CJK font.
#include "stock/ListView.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Paints the list onto the pages of `device` (a QPrinter or a QPdfWriter,
// its page layout set); the number of pages, 0 when the device could not be
// painted on.
int paintList(const PrintedList &list, QPagedPaintDevice *device);

// The print preview of the list, A4 portrait, through the dialog service;
// from it the user prints to a printer or a PDF file.  True when printed.
bool previewList(QWidget *parent, const PrintedList &list);

// What a purchase or sales list shows, in words: "2011年3月", "全部记录",
// "2011-03-01 至 2011-03-31", "产品：雅姿洁面乳".
QString listViewText(const ListView &view);

} // namespace moquan
