#pragma once
// The report-style list: a table model holding rows of cells, each row with a
// hidden integer value, a check state and a picture, and a table view that
// shows it with the events of the forms.  Built for long lists: setRows
// replaces all rows in one step, and cells that hold numbers are written out
// only when they are shown (ListCell), so 200 000 rows fill quickly.
#include "listtools/ListCell.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTableView>
#include <type_traits>

namespace moquan {

struct ReportColumn {
    ReportColumn() = default;
    ReportColumn(const QString &header_, int width_ = 100, bool editable_ = false)
        : header(header_), width(width_), editable(editable_)
    {
    }

    QString header;
    int width = 100;
    bool editable = false; // edited in place in the list
    QIcon image;           // picture in the header
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct ReportRow {
    ReportRow() = default;
    ReportRow(QList<ListCell> cells_, qint64 value_ = 0, bool checked_ = false)
        : cells(std::move(cells_)), value(value_), checked(checked_)
    {
    }

    QList<ListCell> cells;
    qint64 value = 0; // the hidden value (a record id)
    bool checked = false;
    QIcon image; // picture before the first cell
};

// The rows of a list being filled, handed to ReportModel::setRows whole.  The
// cells are kept column by column, each column's cells in one block in the
// order the rows were added: a list of 200 000 rows costs no allocation per
// row (the texts aside), and sorting by a column reads that column's cells
// one after another rather than one from every row's share of memory.
class ReportRows {
public:
    explicit ReportRows(int columns = 0) : columns_(qMax(columns, 0)), cells_(columns_) {}
    int columnCount() const { return columns_; }
    qsizetype size() const { return info_.size(); }
    void reserve(qsizetype rows)
    {
        for (QList<ListCell> &column : cells_)
            column.reserve(rows);
        info_.reserve(rows);
    }
    // Drops every row but keeps the memory, for a list filled again.
    void clear()
    {
        for (QList<ListCell> &column : cells_)
            column.clear();
        info_.clear();
        marks_.clear();
        images_.clear();
        stored_ = 0;
    }
    // Adds a row: its cells (those past the column count are dropped, missing
    // ones are empty) and its hidden value.
    void append(std::initializer_list<ListCell> cells, qint64 value = 0, bool checked = false)
    {
        append<const std::initializer_list<ListCell> &>(cells, value, checked);
    }
    // Cells handed over as a temporary are moved, not copied.
    template <class Cells> void append(Cells &&cells, qint64 value = 0, bool checked = false)
    {
        constexpr bool move = std::is_rvalue_reference_v<
                                  Cells &&> && !std::is_const_v<std::remove_reference_t<Cells>>;
        Info info;
        info.value = value;
        info.row = stored_++;
        info.checked = checked;
        info_.append(info);
        QList<ListCell> *column = cells_.data();
        qsizetype n = 0;
        for (auto &c : cells) {
            if (n == columns_)
                break;
            if constexpr (move)
                column[n++].append(std::move(c));
            else
                column[n++].append(c);
        }
        for (; n < columns_; ++n)
            column[n].emplaceBack();
    }
    // Gives the row added last a picture before its first cell.
    void setLastImage(const QIcon &image)
    {
        if (info_.isEmpty() || image.isNull())
            return;
        info_.last().image = qint32(images_.size());
        images_.append(image);
    }
    // Makes the row added last stand out: its background colour and the
    // tooltip that says why.
    void markLast(const QColor &background, const QString &toolTip)
    {
        if (info_.isEmpty())
            return;
        // Rows marked alike share one mark.
        if (marks_.isEmpty() || marks_.last().background != background
            || marks_.last().toolTip != toolTip)
            marks_.append({background, toolTip});
        info_.last().mark = int(marks_.size()) - 1;
    }

private:
    friend class ReportModel;
    // A row's record, plain bytes: sorting a list of 200 000 rows moves
    // these and nothing else.
    struct Info {
        qint64 value = 0;
        qint32 row = 0;    // where the row's cells lie in each column of cells_
        qint32 mark = -1;  // index into marks_, -1 for a plain row
        qint32 image = -1; // index into images_, -1 for none
        bool checked = false;
    };
    static_assert(std::is_trivially_copyable_v<Info>);
    const ListCell &cellAt(const Info &info, int column) const
    {
        return cells_.at(column).at(info.row);
    }
    ListCell &cellAt(const Info &info, int column) { return cells_[column][info.row]; }
    // Few rows stand out, so their colours are kept apart from the rows.
    struct Mark {
        QColor background;
        QString toolTip;
    };
    int columns_;
    qint32 stored_ = 0;            // rows whose cells are kept (a removed row's stay)
    QList<QList<ListCell>> cells_; // by column, each in the order the rows were added
    QList<Info> info_;             // in list order; sorting moves only these
    QList<Mark> marks_;
    QList<QIcon> images_; // few rows have a picture
};

class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportModel(QObject *parent = nullptr);

    // Columns.
    void setColumns(const QList<ReportColumn> &columns);
    const QList<ReportColumn> &columns() const { return columns_; }
    void setHeaderText(int column, const QString &text);
    QString headerText(int column) const;
    void setColumnEditable(int column, bool editable);
    bool isColumnEditable(int column) const;
    // A check box before the first cell of every row.
    void setCheckable(bool checkable);
    bool isCheckable() const { return checkable_; }

    // Rows.
    void clear();
    void setRows(const QList<ReportRow> &rows);
    void setRows(ReportRows rows);
    // Hands the rows over and leaves the list empty: a list filled again
    // makes its new rows in the old ones' memory (ReportRows::clear) rather
    // than holding both while it fills.
    ReportRows takeRows();
    int addRow(const ReportRow &row);
    int addRow(const QStringList &cells, qint64 value = 0);
    void removeRowAt(int row);

    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    // Puts a cell in place, a number kept as a number.
    void setCell(int row, int column, ListCell cell);
    // A cell read as a number, as the list sorts it (ListCell::sortKey).
    double number(int row, int column) const;
    // The amount of a money cell exactly; zero for any other cell.
    money::Amount amount(int row, int column) const;
    // Whether the cell holds an amount (rather than a text or a whole number).
    bool isMoney(int row, int column) const;
    // The length of a cell's text, without writing out a number's text.
    qsizetype textLength(int row, int column) const;
    // The widest texts of a money column over all rows, for a list that did
    // not gather them while it filled.
    MoneyWidth moneyWidth(int column) const;
    QStringList rowCells(int row) const;
    qint64 value(int row) const;
    void setValue(int row, qint64 value);
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    QList<int> checkedRows() const;
    // The hidden values (record ids) of the ticked rows, top to bottom.
    QList<qint64> checkedValues() const;
    void setRowImage(int row, const QIcon &image);
    // A row that stands out (see ReportRows::markLast); an invalid colour
    // makes it plain again.
    void setRowMark(int row, const QColor &background, const QString &toolTip);
    QColor rowBackground(int row) const;
    QString rowToolTip(int row) const;
    // The first row whose hidden value is `value`; -1 when none.
    int findValue(qint64 value) const;

    // Puts the rows in a new order: the row at position i becomes the row that
    // was at order[i].  order must be a permutation of 0..rowCount()-1.
    void applyOrder(const QList<int> &order);
    // Sorts the rows by a column, each cell read as its sort key once (see
    // listtools/SortRule.h); a row without that cell counts as empty.
    void sortByColumn(int column, Qt::SortOrder order);

    // QAbstractTableModel.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static constexpr int ValueRole = Qt::UserRole + 1;

Q_SIGNALS:
    // The user ticked or unticked a row's check box.
    void checkToggled(int row, bool checked);
    // The user edited a cell in place.
    void cellEdited(int row, int column, const QString &oldText, const QString &newText);
    // Columns were set or changed (widths, headers).
    void columnsChanged();

private:
    bool validRow(int row) const { return row >= 0 && row < rows_.info_.size(); }
    const ListCell *cell(int row, int column) const;
    // Gives every row at least `columns` cells.
    void widenRows(int columns);
    // applyOrder for an order known to be a permutation (a sort's).
    void reorder(const QList<int> &order);

    QList<ReportColumn> columns_;
    ReportRows rows_;
    bool checkable_ = false;
};

// The view of a ReportModel in report style: whole rows selected, one at a
// time, column widths from the model, no row numbers.
class ReportView : public QTableView {
    Q_OBJECT
public:
    explicit ReportView(QWidget *parent = nullptr);

    ReportModel *reportModel() const { return model_; }

    // The current (selected) row, -1 when none.
    int currentRow() const;
    void setCurrentRow(int row);
    // The row and column at a point of the viewport (-1 when none).
    int rowAtPoint(const QPoint &viewportPos) const;
    int columnAtPoint(const QPoint &viewportPos) const;
    // The row and column under the pointer now.
    int rowUnderPointer() const;
    int columnUnderPointer() const;
    // The rectangle of a cell in the view's own coordinates (not the viewport's).
    QRect cellRect(int row, int column) const;
    // Stops and restarts drawing while many rows change.
    void freezeDrawing(bool frozen);
    // Shows the sort marker on a column header (-1 hides it).
    void setSortMarker(int column, Qt::SortOrder order);
    // Applies the model's column widths.
    void applyColumnWidths();
    // Widens a money column to show its widest amount whole; `least` is the
    // form's width, below which it never goes.  The default widths of the
    // forms cut four-digit amounts with decimals in our font.
    void fitMoneyColumn(int column, int least, const MoneyWidth &widest);
    // The same, each column's widest amount found among the rows.
    void fitMoneyColumns(const QList<QPair<int, int>> &columnsAndLeast);
    // Widens a column of texts (order numbers) to show its widest text
    // whole; `least` is the form's width.
    void fitTextColumn(int column, int least);

Q_SIGNALS:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row, int column);
    // Right button on the list; row -1 when it was not on a row.
    void rightClicked(int row, const QPoint &globalPos);
    void headerClicked(int column);
    void leftPressed(int row, int column);

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    ReportModel *model_;
    int announcedRow_ = -1;
};

namespace form {
// The report-style list of a form: columns with header text and width, rows
// with a hidden value, optional check boxes (checkBoxes), in-place editing
// per column; named `name` and placed at `geom` as every control of a form.
ReportView *listView(QWidget *parent, const QString &name, QRect geom,
                     const QList<ReportColumn> &columns = {}, bool checkBoxes = false);
} // namespace form

} // namespace moquan
