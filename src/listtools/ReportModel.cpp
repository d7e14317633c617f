/*
 * Holds a list's rows for a table view and paints them. ReportModel keeps its cells column by
 * column in a ReportRows block, each visible row being a small record (`info_`) that names its
 * stored position, record id (`value`), check state and indexes into shared pictures and marks.
 * Sorting, removing and reordering move or drop only these records, so cells stay where they were
 * stored until the whole block is replaced. ReportView owns one model, paints cells through
 * ReportDelegate's cached single-pass text drawing, forwards header clicks and mouse actions as
 * its own signals, and sizes columns to their widest text.
 */
#include "listtools/ReportModel.h"

#include "listtools/SortRule.h"

#include <QApplication>
#include <QCache>
#include <QCursor>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QtMath>

#include <utility>

namespace moquan {

ReportModel::ReportModel(QObject *parent) : QAbstractTableModel(parent) {}

// Resets because the column count changes; widenRows only adds block columns, so a shorter column
// list keeps the extra stored cells. columnsChanged is emitted after the reset, when the view
// already has the new columns to set widths on.
void ReportModel::setColumns(const QList<ReportColumn> &columns)
{
    beginResetModel();
    columns_ = columns;
    widenRows(int(columns_.size()));
    endResetModel();
    Q_EMIT columnsChanged();
}

// An out-of-range column is ignored; only that header section is refreshed, with no reset.
void ReportModel::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].header = text;
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QString ReportModel::headerText(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_[column].header : QString();
}

// Emits nothing: flags() and setData read the editable bit each time they are asked.
void ReportModel::setColumnEditable(int column, bool editable)
{
    if (column >= 0 && column < columns_.size())
        columns_[column].editable = editable;
}

bool ReportModel::isColumnEditable(int column) const
{
    return column >= 0 && column < columns_.size() && columns_[column].editable;
}

// A reset, since the check state and flags of column 0 change on every row; returning when
// unchanged avoids a needless reset of the view.
void ReportModel::setCheckable(bool checkable)
{
    if (checkable_ == checkable)
        return;
    beginResetModel();
    checkable_ = checkable;
    endResetModel();
}

// ---- ReportModel rows

void ReportModel::clear()
{
    // An empty list emits no reset; the new empty block keeps the stored width so later rows need
    // no widening.
    if (rows_.info_.isEmpty())
        return;
    beginResetModel();
    rows_ = ReportRows(rows_.columns_);
    endResetModel();
}

// The block is as wide as the declared columns or the widest row, whichever is more, so no cell is
// dropped: with 5 declared columns and a row of 7 cells the block has 7 columns, while columnCount
// still reports 5 and cells 5 and 6 are reached only through text() and cell().
void ReportModel::setRows(const QList<ReportRow> &rows)
{
    int columns = int(columns_.size());
    for (const ReportRow &r : rows)
        columns = qMax(columns, int(r.cells.size()));
    ReportRows all(columns);
    all.reserve(rows.size());
    for (const ReportRow &r : rows) {
        all.append(r.cells, r.value, r.checked);
        all.setLastImage(r.image);
    }
    setRows(std::move(all));
}

// Takes the block by move; widened to the declared columns in case it was built narrower.
void ReportModel::setRows(ReportRows rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    widenRows(int(columns_.size()));
    endResetModel();
}

// Hands the block out and leaves an empty one of the declared width, so the model stays usable.
ReportRows ReportModel::takeRows()
{
    beginResetModel();
    ReportRows taken = std::exchange(rows_, ReportRows(int(columns_.size())));
    endResetModel();
    return taken;
}

// Never narrows. Each new column gets one empty cell per stored row, removed rows included, so
// every record's stored position is valid in it: a block of 3 columns and 10 stored rows widened
// to 5 gains two lists of 10 empty cells.
void ReportModel::widenRows(int columns)
{
    if (columns <= rows_.columns_)
        return;
    // New columns of empty cells beside the kept ones.
    for (int c = rows_.columns_; c < columns; ++c)
        rows_.cells_.append(QList<ListCell>(rows_.stored_));
    rows_.columns_ = columns;
}

// Widening comes before the insert so the appended cells have a column to go into. The returned
// index counts visible records, which differs from the stored count once rows have been removed.
int ReportModel::addRow(const ReportRow &row)
{
    widenRows(int(row.cells.size()));
    const int at = int(rows_.info_.size());
    beginInsertRows({}, at, at);
    rows_.append(row.cells, row.value, row.checked);
    rows_.setLastImage(row.image);
    endInsertRows();
    return at;
}

int ReportModel::addRow(const QStringList &cells, qint64 value)
{
    return addRow(ReportRow(ListCell::fromTexts(cells), value));
}

void ReportModel::removeRowAt(int row)
{
    // An invalid row is ignored; the block keeps the row's cells, so its stored count is not
    // rowCount().
    if (!validRow(row))
        return;
    beginRemoveRows({}, row, row);
    // Its cells stay in the block until the rows are replaced.
    rows_.info_.removeAt(row);
    endRemoveRows();
}

const ListCell *ReportModel::cell(int row, int column) const
{
    // Columns up to the block's width are accepted, which may be past the declared columns; null
    // for an invalid row or column.
    if (!validRow(row) || column < 0 || column >= rows_.columns_)
        return nullptr;
    return &rows_.cellAt(rows_.info_.at(row), column);
}

QString ReportModel::text(int row, int column) const
{
    const ListCell *c = cell(row, column);
    return c ? c->text() : QString();
}

double ReportModel::number(int row, int column) const
{
    const ListCell *c = cell(row, column);
    // The cell's numeric sort key; 0 for a missing cell, the same key a cell with no number gets.
    return c ? c->sortKey() : 0.0;
}

money::Amount ReportModel::amount(int row, int column) const
{
    const ListCell *c = cell(row, column);
    return c ? c->exactAmount() : money::Amount();
}

bool ReportModel::isMoney(int row, int column) const
{
    const ListCell *c = cell(row, column);
    return c && c->isMoney();
}

qsizetype ReportModel::textLength(int row, int column) const
{
    const ListCell *c = cell(row, column);
    return c ? c->textLength() : 0;
}

void ReportModel::setText(int row, int column, const QString &text)
{
    // There is no upper limit on the column: the block is widened to reach it, so a cell past the
    // declared columns can be written.
    if (!validRow(row) || column < 0)
        return;
    widenRows(column + 1);
    rows_.cellAt(rows_.info_.at(row), column) = ListCell(text);
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

void ReportModel::setCell(int row, int column, ListCell cell)
{
    if (!validRow(row) || column < 0)
        return;
    widenRows(column + 1);
    rows_.cellAt(rows_.info_.at(row), column) = std::move(cell);
    const QModelIndex i = index(row, column);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
}

MoneyWidth ReportModel::moneyWidth(int column) const
{
    // Only visible records are measured; cells of removed rows still in the block are not.
    MoneyWidth widest;
    if (column < 0 || column >= rows_.columns_)
        return widest;
    for (const ReportRows::Info &info : rows_.info_)
        widest.add(rows_.cellAt(info, column));
    return widest;
}

QStringList ReportModel::rowCells(int row) const
{
    // All block columns, which may be more than columnCount().
    QStringList out;
    if (!validRow(row))
        return out;
    for (int c = 0; c < rows_.columns_; ++c)
        out.append(text(row, c));
    return out;
}

// 0 for an invalid row, which a caller cannot tell from a row whose id is 0.
qint64 ReportModel::value(int row) const { return validRow(row) ? rows_.info_.at(row).value : 0; }

void ReportModel::setValue(int row, qint64 value)
{
    // Emits nothing, although data() serves the value under ValueRole.
    if (validRow(row))
        rows_.info_[row].value = value;
}

bool ReportModel::isChecked(int row) const { return validRow(row) && rows_.info_.at(row).checked; }

void ReportModel::setChecked(int row, bool checked)
{
    // Emits only on a change, and only dataChanged: unlike a check made through setData, no
    // checkToggled follows.
    if (!validRow(row) || rows_.info_.at(row).checked == checked)
        return;
    rows_.info_[row].checked = checked;
    const QModelIndex i = index(row, 0);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

QList<int> ReportModel::checkedRows() const
{
    QList<int> out;
    // Visible row indexes in the current order.
    for (int i = 0; i < rows_.info_.size(); ++i)
        if (rows_.info_.at(i).checked)
            out.append(i);
    return out;
}

QList<qint64> ReportModel::checkedValues() const
{
    QList<qint64> out;
    for (const auto &info : rows_.info_)
        if (info.checked)
            out.append(info.value);
    return out;
}

void ReportModel::setRowImage(int row, const QIcon &image)
{
    if (!validRow(row))
        return;
    ReportRows::Info &info = rows_.info_[row];
    // A null picture only clears the row's index; the picture stays in `images_`.
    if (image.isNull()) {
        info.image = -1;
    } else if (info.image >= 0) {
        rows_.images_[info.image] = image; // a row's picture is its own
    } else {
        info.image = qint32(rows_.images_.size());
        rows_.images_.append(image);
    }
    const QModelIndex i = index(row, 0);
    Q_EMIT dataChanged(i, i, {Qt::DecorationRole});
}

void ReportModel::setRowMark(int row, const QColor &background, const QString &toolTip)
{
    if (!validRow(row))
        return;
    ReportRows::Info &info = rows_.info_[row];
    // An invalid colour removes the mark; its entry in `marks_` stays.
    if (!background.isValid()) {
        info.mark = -1;
    } else {
        // Rows marked alike while the list filled share one mark, so the row
        // gets a mark of its own rather than changing theirs.
        info.mark = qint32(rows_.marks_.size());
        rows_.marks_.append({background, toolTip});
    }
    // Background and tool tip are served on every column of a marked row, so the whole row is
    // refreshed.
    Q_EMIT dataChanged(index(row, 0), index(row, int(columns_.size()) - 1),
                       {Qt::BackgroundRole, Qt::ToolTipRole});
}

QColor ReportModel::rowBackground(int row) const
{
    if (!validRow(row) || rows_.info_.at(row).mark < 0)
        return {};
    return rows_.marks_.at(rows_.info_.at(row).mark).background;
}

QString ReportModel::rowToolTip(int row) const
{
    if (!validRow(row) || rows_.info_.at(row).mark < 0)
        return {};
    return rows_.marks_.at(rows_.info_.at(row).mark).toolTip;
}

int ReportModel::findValue(qint64 value) const
{
    // Linear search returning the first row with the id, -1 when none; sortListKeepingSelection
    // uses it to find a record again after a sort.
    for (int i = 0; i < rows_.info_.size(); ++i)
        if (rows_.info_.at(i).value == value)
            return i;
    return -1;
}

// `order[i]` is the old row placed at position i: {2, 0, 1} puts old row 2 first. A wrong size, an
// out-of-range entry or a repeated entry leaves the rows untouched.
void ReportModel::applyOrder(const QList<int> &order)
{
    const qsizetype n = rows_.info_.size();
    if (order.size() != n)
        return;
    QList<bool> seen(n, false);
    for (int from : order) {
        if (from < 0 || from >= n || seen[from])
            return; // not a permutation: leave the rows as they are
        seen[from] = true;
    }
    reorder(order);
}

// Expects a full permutation of the visible rows; applyOrder checks that, the numeric path of
// sortByColumn builds one. The layout signal goes first so views record their persistent indexes
// before the records move.
void ReportModel::reorder(const QList<int> &order)
{
    const qsizetype n = rows_.info_.size();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Only the row records move; the cells stay where they are.
    const int *from = order.constData();
    {
        QList<ReportRows::Info> sorted(n);
        ReportRows::Info *to = sorted.data();
        const ReportRows::Info *info = rows_.info_.constData();
        for (qsizetype i = 0; i < n; ++i)
            to[i] = info[from[i]];
        rows_.info_ = std::move(sorted);
    }
    // The view's current row and selection follow their rows.  They are a
    // handful of indexes on one or two rows, found by one pass over the
    // order rather than by inverting all of it.
    const QModelIndexList before = persistentIndexList();
    // Usually only the current row's indexes are persistent.
    if (!before.isEmpty()) {
        QList<int> oldRows;
        for (const QModelIndex &i : before)
            if (!oldRows.contains(i.row()))
                oldRows.append(i.row());
        QList<int> newRows(oldRows.size(), -1);
        // Up to 8 distinct rows are found by scanning the order until all have turned up; with
        // more, one inverse of the whole order is cheaper than a scan per row.
        if (oldRows.size() <= 8) {
            qsizetype found = 0;
            for (qsizetype to = 0; to < n && found < oldRows.size(); ++to)
                if (const qsizetype k = oldRows.indexOf(from[to]); k >= 0) {
                    newRows[k] = int(to);
                    ++found;
                }
        } else {
            QList<int> inverse(n);
            for (qsizetype to = 0; to < n; ++to)
                inverse[from[to]] = int(to);
            for (qsizetype k = 0; k < oldRows.size(); ++k)
                newRows[k] = inverse.at(oldRows.at(k));
        }
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex &i : before)
            after.append(index(newRows.at(oldRows.indexOf(i.row())), i.column()));
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ReportModel::sortByColumn(int column, Qt::SortOrder order)
{
    // Keys are read per stored cell and then mapped to visible rows through each record's stored
    // position: stored keys [5, 1, 3] with records pointing at stored rows 2 and 0 give keys [3,
    // 5]. A single text cell anywhere in the stored column, removed rows included, ends the scan
    // and sends the sort to the general path.
    const qsizetype n = rows_.info_.size();
    // A column of numbers and amounts only (most columns a list is sorted
    // by): each cell's key read in one pass, in the order the cells lie in
    // memory rather than the order the last sort left the rows in.
    if (column >= 0 && column < rows_.columns_) {
        const QList<ListCell> &kept = rows_.cells_.at(column);
        const qsizetype stored = kept.size();
        QList<double> byStored(stored);
        double *key = byStored.data();
        const ListCell *c = kept.constData();
        bool numbers = true;
        for (qsizetype s = 0; s < stored && numbers; ++s, ++c) {
            numbers = !c->isText();
            key[s] = numbers ? c->sortKey() : 0.0;
        }
        if (numbers && stored > 0) {
            QList<double> keys(n);
            double *inOrder = keys.data();
            const double *byRow = byStored.constData();
            const ReportRows::Info *info = rows_.info_.constData();
            for (qsizetype i = 0; i < n; ++i)
                inOrder[i] = byRow[info[i].row];
            reorder(sortPermutation(keys, order));
            return;
        }
    }
    // The general path: a null pointer for a column outside the block, and the permutation is
    // checked by applyOrder before use.
    QList<const ListCell *> cells(n);
    for (qsizetype i = 0; i < n; ++i)
        cells[i] = cell(int(i), column);
    applyOrder(columnSortPermutation(cells, order));
}

int ReportModel::rowCount(const QModelIndex &parent) const
{
    // Visible records, not stored rows.
    return parent.isValid() ? 0 : int(rows_.info_.size());
}

int ReportModel::columnCount(const QModelIndex &parent) const
{
    // Declared columns, not the block's width.
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const ReportRows::Info &r = rows_.info_.at(index.row());
    // Check state and picture are served on column 0 only; background and tool tip on every column
    // of a marked row; ValueRole gives the record id.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(index.row(), index.column());
    case Qt::CheckStateRole:
        if (checkable_ && index.column() == 0)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::DecorationRole:
        if (index.column() == 0 && r.image >= 0)
            return rows_.images_.at(r.image);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() < columns_.size())
            return int(columns_[index.column()].alignment);
        return {};
    case Qt::BackgroundRole:
        if (r.mark >= 0)
            return rows_.marks_.at(r.mark).background;
        return {};
    case Qt::ToolTipRole:
        if (r.mark >= 0)
            return rows_.marks_.at(r.mark).toolTip;
        return {};
    case ValueRole:
        return r.value;
    default:
        return {};
    }
}

// A handled role returns true even when nothing changed. A check toggled here also emits
// checkToggled, and an edit emits cellEdited with the old and new text, after the cell has
// changed.
bool ReportModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !validRow(index.row()))
        return false;
    const int row = index.row();
    if (role == Qt::CheckStateRole && checkable_ && index.column() == 0) {
        const bool checked = value.toInt() == Qt::Checked;
        if (rows_.info_.at(row).checked != checked) {
            rows_.info_[row].checked = checked;
            Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
            Q_EMIT checkToggled(row, checked);
        }
        return true;
    }
    if (role == Qt::EditRole && isColumnEditable(index.column())) {
        const QString old = text(row, index.column());
        const QString now = value.toString();
        if (old != now) {
            setText(row, index.column(), now);
            Q_EMIT cellEdited(row, index.column(), old, now);
        }
        return true;
    }
    return false;
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections past the declared columns fall to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return columns_[section].header;
    case Qt::DecorationRole:
        return columns_[section].image.isNull() ? QVariant() : QVariant(columns_[section].image);
    case Qt::TextAlignmentRole:
        // Headers are left aligned whatever the column's own alignment.
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Every valid cell is enabled and selectable; column 0 is checkable only in a checkable model, and
// editability follows the column.
Qt::ItemFlags ReportModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkable_ && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    if (isColumnEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// ---------------------------------------------------------------- ReportView

namespace {

// Draws a cell's text in one plain text draw, cut with "…" at the right.  The
// style's own item drawing lays every cell's text out twice (once to measure
// it, once to draw it), which made painting a page of a long list cost as
// much as filling it.  Background, selection, check box and picture are
// still the style's.
class ReportDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text is taken out of the option so the style draws background, check box and picture
    // without it; the text is drawn afterwards.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // Focused cells and those with a check box or picture keep the style's full drawing.
        const bool plain =
            !(opt.features
              & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))
            && !(opt.state & QStyle::State_HasFocus);
        if (plain) {
            // A cell of text alone (nearly all of a page of rows): its
            // background filled as the style fills an item's panel, without
            // the style's whole item drawing for every cell.
            if (opt.state & QStyle::State_Selected) {
                // The same colour group choice as the text pen below: disabled, then active or
                // inactive window.
                const QPalette::ColorGroup cg = !(opt.state & QStyle::State_Enabled)
                    ? QPalette::Disabled
                    : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                         : QPalette::Inactive;
                painter->fillRect(opt.rect, opt.palette.brush(cg, QPalette::Highlight));
            } else if (opt.backgroundBrush.style() != Qt::NoBrush) {
                painter->fillRect(opt.rect, opt.backgroundBrush);
            }
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        }
        if (text.isEmpty())
            return;

        // The text starts right of the check box and picture where the cell has them.
        int left = opt.rect.left();
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
            left = qMax(
                left,
                style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).right()
                    + 1);
        if (opt.features & QStyleOptionViewItem::HasDecoration)
            left = qMax(
                left,
                style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget).right() + 1);
        // The focus frame margin plus one pixel on each side; a cell too narrow for any text draws
        // none.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect box(left + margin, opt.rect.top(),
                        opt.rect.right() - margin - (left + margin) + 1, opt.rect.height());
        if (box.width() <= 0)
            return;

        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
            : (opt.state & QStyle::State_Active)                                ? QPalette::Normal
                                                 : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(
            group,
            (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // Most cells fit their column: such a text is measured once and
        // drawn on its baseline, without the line layout a text in a
        // rectangle goes through; only a text too wide is cut with "…".
        const QFontMetrics &fm = opt.fontMetrics;
        // A text with a line break gets no cached layout; its width is set one more than the box
        // so it always takes the elided path below.
        const QStaticText *laid =
            text.contains(QLatin1Char('\n')) ? nullptr : laidOut(text, opt.font);
        const int width = laid ? qCeil(laid->size().width()) : box.width() + 1;
        if (width <= box.width()) {
            const Qt::Alignment h = QStyle::visualAlignment(
                opt.direction, opt.displayAlignment & Qt::AlignHorizontal_Mask);
            int x = box.left();
            if (h & Qt::AlignRight)
                x = box.right() + 1 - width;
            else if (h & Qt::AlignHCenter)
                x = box.left() + (box.width() - width) / 2;
            // A static text is placed by its top.
            const int y = box.top() + (box.height() - fm.height()) / 2;
            painter->drawStaticText(QPoint(x, y), *laid);
        } else {
            // Cut with the view's elide mode ("…" at the right, as ReportView sets) to the box
            // width.
            painter->drawText(box, int(opt.displayAlignment) | Qt::TextSingleLine,
                              fm.elidedText(text, opt.textElideMode, box.width()));
        }
        painter->restore();
    }

private:
    // The texts of the cells painted lately, shaped once: a page of a long
    // list repeats its days, prices, products and categories, and a list
    // scrolled or sorted shows the same texts again, so most cells are drawn
    // from glyphs already placed.
    const QStaticText *laidOut(const QString &text, const QFont &font) const
    {
        // A different font makes every cached layout wrong, so the whole cache is emptied.
        if (font != font_) {
            texts_.clear();
            font_ = font;
        }
        // The pointer is used at once, before any later insert can evict it.
        if (QStaticText *kept = texts_.object(text))
            return kept;
        auto *made = new QStaticText(text);
        made->setTextFormat(Qt::PlainText);
        made->prepare(QTransform(), font);
        texts_.insert(text, made);
        return made;
    }
    // Up to 4000 texts, each counted as one.
    mutable QCache<QString, QStaticText> texts_{4000};
    mutable QFont font_;
};

} // namespace

// The model is a child of the view and lives as long as it does.
ReportView::ReportView(QWidget *parent) : QTableView(parent), model_(new ReportModel(this))
{
    setModel(model_);
    setItemDelegate(new ReportDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height of the font's line plus 6 pixels; no per-row measuring.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // The sort marker stays hidden until setSortMarker shows it for a column.
    horizontalHeader()->setSortIndicatorShown(false);
    setMouseTracking(true);

    connect(model_, &ReportModel::columnsChanged, this, &ReportView::applyColumnWidths);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ReportView::headerClicked);
    // The current row is the selected row: a list that merely has the focus
    // has no current row until one is chosen.
    auto announce = [this] {
        // currentRowChanged is emitted only when the row differs from the one last announced.
        const int row = currentRow();
        if (row != announcedRow_) {
            announcedRow_ = row;
            Q_EMIT currentRowChanged(row);
        }
    };
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, announce);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, announce);
    // Reset, reordering and removal move or drop rows without selection signals, so they are
    // watched too.
    connect(model_, &QAbstractItemModel::modelReset, this, announce);
    connect(model_, &QAbstractItemModel::layoutChanged, this, announce);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, announce);
}

int ReportView::currentRow() const
{
    // -1 when there is a current index whose row is not selected.
    const QModelIndex i = currentIndex();
    if (!i.isValid() || !selectionModel()->isRowSelected(i.row(), {}))
        return -1;
    return i.row();
}

void ReportView::setCurrentRow(int row)
{
    // An out-of-range row, -1 included, clears both the current index and the selection.
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearCurrentIndex();
        clearSelection();
        return;
    }
    const QModelIndex i = model_->index(row, 0);
    selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(i);
}

int ReportView::rowAtPoint(const QPoint &viewportPos) const { return rowAt(viewportPos.y()); }

int ReportView::columnAtPoint(const QPoint &viewportPos) const { return columnAt(viewportPos.x()); }

int ReportView::rowUnderPointer() const
{
    return rowAtPoint(viewport()->mapFromGlobal(QCursor::pos()));
}

int ReportView::columnUnderPointer() const
{
    return columnAtPoint(viewport()->mapFromGlobal(QCursor::pos()));
}

QRect ReportView::cellRect(int row, int column) const
{
    // Moved from viewport coordinates into the view's own.
    const QRect r = visualRect(model_->index(row, column));
    return r.translated(viewport()->pos());
}

void ReportView::freezeDrawing(bool frozen) { setUpdatesEnabled(!frozen); }

void ReportView::setSortMarker(int column, Qt::SortOrder order)
{
    // A negative column hides the marker; the order is then ignored.
    if (column < 0) {
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

void ReportView::applyColumnWidths()
{
    // Widths as the column definitions give them, applied after every setColumns.
    const auto &cols = model_->columns();
    for (int i = 0; i < cols.size(); ++i)
        setColumnWidth(i, cols[i].width);
}

// Width is the widest shape plus 12 pixels, at least `least`: shapes of 80 px with a least of 60
// give 92. An equal width is not set again.
void ReportView::fitMoneyColumn(int column, int least, const MoneyWidth &widest)
{
    int pixels = 0;
    const QFontMetrics fm(font());
    for (const QString &shape : widest.shapes())
        pixels = qMax(pixels, fm.horizontalAdvance(shape));
    // The cell's margins on both sides and a little air.
    const int width = qMax(least, pixels + 12);
    if (columnWidth(column) != width)
        setColumnWidth(column, width);
}

void ReportView::fitMoneyColumns(const QList<QPair<int, int>> &columnsAndLeast)
{
    for (const auto &[column, least] : columnsAndLeast)
        fitMoneyColumn(column, least, model_->moneyWidth(column));
}

// A character's width is added as measured alone, which can differ from the whole text's. Only the
// text with the largest sum is measured whole and the larger of the two kept: sums of 120 and 130
// pick the second text, and its whole measure of 128 leaves 130.
void ReportView::fitTextColumn(int column, int least)
{
    // Each text is measured by its characters, each character once: a long
    // list repeats a few dozen of them, and measuring 200 000 texts whole
    // would cost more than filling the list.  The widest is then measured
    // whole, for what its characters alone do not tell.
    const QFontMetrics fm(font());
    QHash<char16_t, int> advances;
    int widest = 0;
    QString widestText;
    for (int row = 0; row < model_->rowCount(); ++row) {
        // Empty cells are skipped without building their text.
        if (model_->textLength(row, column) == 0)
            continue;
        const QString text = model_->text(row, column);
        int pixels = 0;
        for (const QChar c : text) {
            auto it = advances.constFind(c.unicode());
            if (it == advances.cend())
                it = advances.insert(c.unicode(), fm.horizontalAdvance(c));
            pixels += *it;
        }
        if (pixels > widest) {
            widest = pixels;
            widestText = text;
        }
    }
    const int pixels = qMax(widest, fm.horizontalAdvance(widestText));
    // The cell's margins on both sides and a little air, as a money column.
    const int width = qMax(least, pixels + 12);
    if (columnWidth(column) != width)
        setColumnWidth(column, width);
}

void ReportView::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // Emitted before the base handling, so the row under the press is reported before the
    // selection moves.
    if (e->button() == Qt::LeftButton)
        Q_EMIT leftPressed(rowAtPoint(p), columnAtPoint(p));
    QTableView::mousePressEvent(e);
}

void ReportView::mouseReleaseEvent(QMouseEvent *e)
{
    // The base handles the release first. A right click then selects the row under the pointer and
    // emits with the global position; over empty space row -1 is still emitted and the selection
    // is left alone.
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::RightButton) {
        const int row = rowAtPoint(e->position().toPoint());
        if (row >= 0)
            setCurrentRow(row);
        Q_EMIT rightClicked(row, e->globalPosition().toPoint());
    }
}

void ReportView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // The cell is found before the base handling, which may start an editor.
    const QPoint p = e->position().toPoint();
    const int row = rowAtPoint(p);
    const int column = columnAtPoint(p);
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && row >= 0)
        Q_EMIT rowDoubleClicked(row, column);
}

// A view with its object name, geometry and check boxes set; an empty column list leaves the
// model's columns as they are.
ReportView *form::listView(QWidget *parent, const QString &name, QRect geom,
                           const QList<ReportColumn> &columns, bool checkBoxes)
{
    auto *v = new ReportView(parent);
    v->setObjectName(name);
    v->setGeometry(geom);
    v->reportModel()->setCheckable(checkBoxes);
    if (!columns.isEmpty())
        v->reportModel()->setColumns(columns);
    return v;
}

} // namespace moquan
