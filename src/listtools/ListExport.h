#pragma once
// Export of a list's table to an Excel 97-2003 workbook: every column of the
// table in its stored order, the column names as the first row, the records
// of the list's current view below (all products, all customers; the
// purchases or sales of the view the list shows, newest first), on a
// worksheet named after the list.  Rows past what one worksheet holds go on
// to further worksheets (XlsWriter).
//
// The records are read by their stores with bound values (a product name with a quote is a
// name like any other) and written to the file only once all of them are
// read, through the checked write (platform/CheckedWrite.h): a cancelled or
// failed export, a full disk included, leaves no file behind and any file
// that was there as it was.
#include "store/Database.h"
#include "store/Result.h"
#include "store/TableRows.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace moquan {

// The records one export writes, read by the store that holds them: the
// exporter itself runs no statement, so it neither knows nor chooses the
// rows of a list's view.
struct ExportQuery {
    QString sheet;       // "销售列表"
    QStringList columns; // the column names of the first row
    // How many records there are, for the progress shown.
    std::function<Result<qint64>()> count;
    // Hands each record to `take`, its values in the order of `columns`,
    // typed as stored (a NULL is a null QVariant and gives an empty cell);
    // `take` returns false to stop.  The failure of a read that stopped.
    std::function<Done(const TakeTableRow &take)> records;
};

// Every row of a table, all columns in stored order, on a sheet of that name.
ExportQuery tableExport(const TableRows &rows, const QString &sheet, Database &db = database());
ExportQuery productExport();  // 产品列表: every product
ExportQuery customerExport(); // 用户列表: every customer
// (The purchase and sales lists' exports are made by their stores:
// purchaseExport, salesExport.)

enum class ExportResult { Written, Cancelled, Failed };

// Told how far an export is: `done` of `total` records read.  Returning false
// cancels the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

class ListExporter {
public:
    // Writes the workbook to `path` (the name as it is: the caller has added
    // any extension).  progress, when given, is called every few hundred
    // records and once more before the file is written.
    ExportResult exportTo(const ExportQuery &query, const QString &path,
                          const ExportProgress &progress = {});

    // Why the last export failed, a Chinese sentence; empty after success.
    QString problem() const { return problem_; }

private:
    ExportResult fail(const QString &reason);

    QString problem_;
};

} // namespace moquan
