#pragma once
// Export of a list's table to an Excel 97-2003 workbook: every column of the
// table in its stored order, the column names as the first row, the records
// of the list's current view below (all products, all customers; the
// purchases or sales of the view the list shows, newest first), on a
// worksheet named after the list.  Rows past what one worksheet holds go on
// to further worksheets (XlsWriter).
//
// The records are read with bound values (a product name with a quote is a
// name like any other) and written to the file only once all of them are
// read, through the checked write (platform/CheckedWrite.h): a cancelled or
// failed export, a full disk included, leaves no file behind and any file
// that was there as it was.
#include "stock/ListView.h"
#include "store/Database.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace moquan {

// The records one export writes.
struct ExportQuery {
    QString table;     // "销售"
    QString sheet;     // "销售列表"
    QString condition; // empty, or "where ..." with ? for the values below
    QVariantList values;
    QString order; // empty, or "order by ..."

    // Every column of the table, in stored order.
    QString selectSql() const;
    QString countSql() const;
};

ExportQuery productExport();                      // 产品列表: every product
ExportQuery customerExport();                     // 用户列表: every customer
ExportQuery purchaseExport(const ListView &view); // 进货列表: the view's purchases
ExportQuery salesExport(const ListView &view);    // 销售列表: the view's sales

enum class ExportResult { Written, Cancelled, Failed };

// Told how far an export is: `done` of `total` records read.  Returning false
// cancels the export.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

class ListExporter {
public:
    explicit ListExporter(Database &db = database()) : db_(db) {}

    // Writes the workbook to `path` (the name as it is: the caller has added
    // any extension).  progress, when given, is called every few hundred
    // records and once more before the file is written.
    ExportResult exportTo(const ExportQuery &query, const QString &path,
                          const ExportProgress &progress = {});

    // Why the last export failed, a Chinese sentence; empty after success.
    QString problem() const { return problem_; }

private:
    ExportResult fail(const QString &reason);

    Database &db_;
    QString problem_;
};

} // namespace moquan
