#pragma once
// A seller's ten years of made-up data in the program's own database: brands,
// categories, products, purchases, sales to named customers, memos and
// courses.  The same seed, factor and end date always give the same rows, so
// two runs of the benchmark, or two people trying the program, see the same
// book.
#include <QDate>
#include <QString>
#include <QtGlobal>

namespace moquan {

class Database;

struct GeneratorOptions {
    // Scales every row count (1 = 10 000 products, 200 000 purchases,
    // 200 000 sales, 5 000 customers); brands and categories stay 12 and 60.
    double factor = 1.0;
    quint64 seed = 20110305;
    // The last day of the ten years; purchases and sales fall on or before it.
    QDate lastDay = QDate::currentDate();
};

struct GeneratedCounts {
    qint64 brands = 0;
    qint64 categories = 0;
    qint64 products = 0;
    qint64 purchases = 0;
    qint64 sales = 0;
    qint64 customers = 0;
    qint64 memos = 0;
    qint64 courses = 0;
};

// The row counts a factor gives (at least one row of each kind).
GeneratedCounts plannedCounts(double factor);

// Fills the open database, which must hold no products, purchases, sales or
// customers yet, in one transaction: either all rows are written or none.
// Every product's stock is the sum of its purchases less the sum of its
// sales, as the stock rules keep it.  On failure returns false and, when
// error is not null, says why.
bool generateData(Database &db, const GeneratorOptions &options, GeneratedCounts *written = nullptr,
                  QString *error = nullptr);

// Creates the database file at path (which must not exist yet) with the
// program's schema and fills it.
bool generateDatabaseFile(const QString &path, const GeneratorOptions &options,
                          GeneratedCounts *written = nullptr, QString *error = nullptr);

} // namespace moquan
