#pragma once
// The export of a list as the list windows offer it (button "导出Excel",
// menu items "导出列表" / "导出"): the file name asked, ".xls" added where
// it is missing, replacing an existing file asked first, a progress bar that
// can cancel a long export, and a failure told with its reason.
#include "listtools/ListExport.h"

class QWidget;

namespace moquan {

// Exports the records of `query` for the list window `parent`; the result,
// for tests and callers that care (nothing is said on success).
ExportResult exportListToExcel(QWidget *parent, const ExportQuery &query);

// The file an export writes for the name the user chose: ".xls" is added
// when the name does not end in it already.
QString xlsFileName(const QString &chosen);
// Asks for the workbook's name (".xls" added when missing) and, when it
// exists, whether to replace it; empty when the user cancelled.
QString chooseXlsFile(QWidget *parent);

} // namespace moquan
