#pragma once
// Export of a list as it is shown, for lists that are not one table of the
// book (a list joined from several): the columns the view shows, in their
// shown order, as the first row, and the rows in their shown order, as
// texts.  The file is asked and written as the other exports do
// (ExportDialog: ".xls" added, replacing asked first, written whole through
// a QSaveFile or not at all, a failure told with its reason).
#include "listtools/ListExport.h"

class QWidget;

namespace moquan {

class ReportView;

// Writes the shown rows of `view` to the workbook at `path`, on a worksheet
// named `sheet`; the reason of a failure in *problem.
bool saveShownList(const ReportView *view, const QString &sheet, const QString &path,
                   QString *problem = nullptr);

// Asks for the file and exports, for the list window `parent`.
ExportResult exportShownList(QWidget *parent, const ReportView *view, const QString &sheet);

} // namespace moquan
