#pragma once
// The rows of a query as every store reads them, whichever engine ran it.
#include "store/Connection.h"
#include "store/DbFailure.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

namespace moquan {

class TextPool;

// The rows of one query, positioned on at most one current row.  An invalid
// Recordset stands for "no recordset": the query failed, the connection is
// closed, or reading the rows stopped at an error.  A query that could not
// be read is therefore never mistaken for one without rows: a list loader
// checks isValid() after its walk (IsEOF() is also true on a failed one) and
// says the list could not be read instead of showing it empty.
// Move-only; closed when it goes out of scope.
class Recordset {
public:
    Recordset() = default;
    // The engine's rows (store/Connection.h); null for a failed query.
    explicit Recordset(std::unique_ptr<Rows> rows) : rows_(std::move(rows)) {}
    ~Recordset() = default;
    Recordset(Recordset &&other) noexcept = default;
    Recordset &operator=(Recordset &&other) noexcept = default;
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool isValid() const { return rows_ != nullptr && rows_->failure() == DbFailure::None; }
    explicit operator bool() const { return isValid(); }

    void MoveFirst()
    {
        if (rows_)
            rows_->MoveFirst();
    }
    bool IsEOF() const { return !rows_ || rows_->IsEOF(); }
    void MoveNext()
    {
        if (rows_)
            rows_->MoveNext();
    }
    // The typed value of a column of the current row: integers as qint64, reals
    // as double, text as QString, blobs as QByteArray.  A NULL, a missing column
    // or no current row gives the empty text.
    QVariant ReadColByName(const QString &column) const;
    // Column numbers count from 1.
    QVariant ReadColByIndex(int column) const
    {
        return rows_ ? rows_->ReadColByIndex(column) : QVariant(QString());
    }
    // Typed reads by column number, for loops over long results: no QVariant
    // on the way.  A NULL, a missing column or no current row gives 0 or the
    // empty text; a column of another type is converted as SQLite does.
    qint64 integerAt(int column) const { return rows_ ? rows_->integerAt(column) : 0; }
    double numberAt(int column) const { return rows_ ? rows_->numberAt(column) : 0; }
    QString textAt(int column) const { return rows_ ? rows_->textAt(column) : QString(); }
    // The same text, shared with the rows read before it that hold the same
    // text (store/TextPool.h): for the repeated names of a long list.
    QString textAt(int column, TextPool &pool) const;
    // Whether a column of the current row holds NULL (an export writes an
    // empty cell for it, not an empty text).
    bool isNullAt(int column) const { return rows_ && rows_->isNullAt(column); }
    void CloseRecordset() { rows_.reset(); }

    // Shorthands over ReadColByName.
    QString text(const QString &column) const { return ReadColByName(column).toString(); }
    qint64 integer(const QString &column) const;
    double number(const QString &column) const;
    QByteArray bytes(const QString &column) const;

    int columnCount() const { return rows_ ? rows_->columnCount() : 0; }
    QString columnName(int column) const // from 1
    {
        return rows_ ? rows_->columnName(column) : QString();
    }
    // The number (from 1) of a column by name, 0 when the result lacks it;
    // reading column 0 gives the empty text, as a missing name does.
    int columnIndex(const QString &column) const { return rows_ ? rows_->columnIndex(column) : 0; }

    // Why reading stopped early (None while the rows read fine).
    DbFailure failure() const { return rows_ ? rows_->failure() : DbFailure::None; }
    QString failureText() const
    {
        return moquan::failureText(failure(), rows_ ? rows_->failureColumn() : QString());
    }

private:
    std::unique_ptr<Rows> rows_;
};

} // namespace moquan
