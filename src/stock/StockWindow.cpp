#include "stock/StockWindow.h"

#include "listtools/HeaderSorting.h"

#include "catalog/CatalogStore.h"
#include "catalog/ProductEditWindow.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "customers/CustomerStore.h"
#include "listtools/ReportModel.h"
#include "stock/PurchaseEntryWindow.h"
#include "stock/StockStore.h"
#include "store/DateText.h"
#include "store/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <functional>

namespace moquan {

namespace {

const QSize kFormSize(858, 539);
const QRect kListRect(8, 55, 840, 433);
const QString kTitle = QStringLiteral("提示");
// The money columns and the width the form gives them, the least they take.
constexpr std::array<int, 4> kMoneyColumns = {StockColPrice, StockColAmount, StockColNet,
                                              StockColNetAmount};
constexpr int kMoneyColumnWidth = 65;
// The cell editor is as tall as a row of the list.
constexpr int kEditorHeight = 18;

QString recordText(StockMode mode)
{
    return mode == StockMode::Selling ? QStringLiteral("销   售") : QStringLiteral("进   货");
}

QColor lowStockColour() { return QColor::fromRgb(QRgb(kLowStockBackground)); }

// The total labels' widths on the form, the least they take.
constexpr std::array<int, 4> kTotalWidths = {104, 112, 168, 167};
constexpr int kTotalsLeft = 14;

// Draws the quantity cell as the list's own delegate does and, in a row
// with a suggestion and nothing typed, the suggestion greyed over the empty
// cell: seen, but plainly not a quantity.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    SuggestionDelegate(QAbstractItemDelegate *cells,
                       std::function<std::optional<qint64>(int)> suggestion, QObject *parent)
        : QStyledItemDelegate(parent), cells_(cells), suggestion_(std::move(suggestion))
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        cells_->paint(painter, option, index);
        const std::optional<qint64> q = suggestion_(index.row());
        if (!q)
            return;
        painter->save();
        QFont f = option.font;
        f.setItalic(true);
        painter->setFont(f);
        // A mid grey: plainly not typed, yet readable on a short row's amber.
        painter->setPen(QColor(0x70, 0x70, 0x70));
        painter->drawText(option.rect.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          suggestionText(*q));
        painter->restore();
    }

private:
    QAbstractItemDelegate *cells_;
    std::function<std::optional<qint64>(int)> suggestion_;
};

} // namespace

StockWindow::StockWindow(Mode mode, QWidget *parent) : StockWindow(ownSorter_, mode, parent) {}

StockWindow::StockWindow(ListSorter &sorting, Mode mode, QWidget *parent)
    : FramedWindow(staticMetaObject, kFormSize, parent), mode_(mode), sorter_(&sorting)
{
    buildForm();
    enableListSorting(list_, *sorter_);
    setUpFrame();
    installResizeGrips();
    setMode(mode);
    // Opening the window is one action: the first read that fails (another
    // program holding the book) ends it with one message, rather than every
    // read after it waiting for the same lock and saying so again.
    if (fillList()) {
        // The two boxes are read together and a lock that stops both is told once.
        const Result<QStringList> buyers = CustomerStore().customerNames();
        const Result<QStringList> brands = buyers ? CatalogStore().brands() : Result<QStringList>(buyers.failure());
        QStringList unread;
        if (buyers)
            buyers_->addItems(*buyers);
        else
            unread << QStringLiteral("顾客名单");
        if (brands)
            brand_->addItems(*brands);
        else
            unread << QStringLiteral("品牌列表");
        if (!unread.isEmpty())
            dialogs().messageBox(this,
                                 readFailureText(unread.join(QStringLiteral("、")),
                                                 buyers ? brands.failure() : buyers.failure()),
                                 kTitle, DialogIcon::Warning);
    }
    brand_->setCurrentIndex(-1);
    skinButtons();
    connect(this, &FramedWindow::frameLaidOut, this, &StockWindow::layOutList);
}

StockWindow::~StockWindow()
{
    // The cell editor loses the focus as the window's children are
    // destroyed, after this window is gone: it must not commit into it.
    disconnect(cellEdit_, nullptr, this, nullptr);
}

void StockWindow::buildForm()
{
    selling_ = form::checkBox(this, QStringLiteral("现有的存货"), QStringLiteral("现有的存货"),
                              QRect(9, 30, 96, 20), true);
    purchasing_ = form::checkBox(this, QStringLiteral("缺陷的存货"), QStringLiteral("缺陷的存货"),
                                 QRect(103, 30, 90, 20));
    form::label(this, QStringLiteral("标签1"), QStringLiteral("查看全部产品 -->> 选择品牌:"),
                QRect(225, 30, 162, 20));
    brand_ = form::comboBox(this, QStringLiteral("品牌"), QRect(392, 30, 144, 20), false);
    form::label(this, QStringLiteral("标签2"), QStringLiteral("选择分类:"), QRect(553, 30, 60, 20));
    category_ = form::comboBox(this, QStringLiteral("分类"), QRect(618, 30, 144, 20), false);

    const QList<ReportColumn> columns = {
        {QStringLiteral("产品名称"), 170}, {QStringLiteral("产品编号"), 60},
        {QStringLiteral("产品定价"), 65},  {QStringLiteral("总价钱"), 65},
        {QStringLiteral("净营业额"), 65},  {QStringLiteral("总净额"), 65},
        {QStringLiteral("使用天数"), 60},  {QStringLiteral("库存"), 40},
        {QStringLiteral("进货"), 50},      {QStringLiteral("进货日期"), 80},
        {QStringLiteral("类别"), 90},
    };
    list_ = form::listView(this, QStringLiteral("产品目录"), kListRect, columns);

    // The cell editor and its commit button, hidden until a double-click on
    // the price, the quantity or the date.
    cellEdit_ = form::edit(this, QStringLiteral("输入数量"), QRect(9, 72, 127, kEditorHeight));
    cellEdit_->hide();
    commit_ = form::plainButton(this, QStringLiteral("提交"), QStringLiteral("提交"),
                                QRect(136, 72, 64, 20));
    commit_->hide();
    buyers_ = form::listBox(this, QStringLiteral("顾客选择"), QRect(9, 87, 127, 112));
    buyers_->hide();

    group_ = form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(8, 490, 842, 40));
    count_ = form::label(group_, QStringLiteral("当前数量"), QStringLiteral("当前数量"),
                         QRect(14, 12, 104, 20));
    quantitySum_ = form::label(group_, QStringLiteral("现有产品"), QStringLiteral("现有产品"),
                               QRect(118, 12, 112, 20));
    amountSum_ = form::label(group_, QStringLiteral("现有产品总余额"),
                             QStringLiteral("现有产品总余额"), QRect(230, 12, 168, 20));
    netSum_ = form::label(group_, QStringLiteral("现有产品净额"), QStringLiteral("现有产品净额"),
                          QRect(399, 12, 167, 20));
    record_ = form::button(group_, QStringLiteral("保存"), QStringLiteral("经   销"),
                           QRect(678, 12, 64, 22), 1);
    close_ = form::button(group_, QStringLiteral("关闭"), QStringLiteral("关   闭"),
                          QRect(761, 12, 64, 22), 2);

    // Suggestions are taken for several rows at once, so rows can be chosen
    // together; a right-click opens the menu over them.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->viewport()->installEventFilter(this);
    list_->setItemDelegateForColumn(
        StockColQuantity,
        new SuggestionDelegate(list_->itemDelegate(), [this](int row) { return suggestion(row); },
                               list_));
    menu_ = form::menu(this, QStringLiteral("右键菜单"));
    form::menuItem(menu_, QStringLiteral("采用建议数量"), this,
                   &StockWindow::takeSelectedSuggestions);
    form::menuItem(menu_, QStringLiteral("全部采用建议数量"), this,
                   &StockWindow::takeAllSuggestions);
    connect(list_, &ReportView::rightClicked, this, &StockWindow::showMenu);

    connect(selling_, &QCheckBox::clicked, this, [this] { switchMode(selling_); });
    connect(purchasing_, &QCheckBox::clicked, this, [this] { switchMode(purchasing_); });
    connect(brand_, &QComboBox::activated, this, &StockWindow::chooseBrand);
    connect(category_, &QComboBox::activated, this, &StockWindow::chooseCategory);
    connect(list_, &ReportView::rowDoubleClicked, this, &StockWindow::onDoubleClicked);
    connect(list_, &ReportView::leftPressed, buyers_, &QWidget::hide);
    connect(list_, &ReportView::currentRowChanged, buyers_, &QWidget::hide);
    connect(cellEdit_, &LineEdit::focusLeft, this, &StockWindow::commitCellEdit);
    connect(cellEdit_, &LineEdit::keyReleased, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            commitCellEdit();
    });
    connect(commit_, &QPushButton::clicked, this, &StockWindow::commitCellEdit);
    connect(buyers_, &QListWidget::itemSelectionChanged, this, &StockWindow::pickBuyer);
    connect(record_, &QPushButton::clicked, this, &StockWindow::recordRows);
    connect(close_, &QPushButton::clicked, this, &StockWindow::frameClose);
}

ReportModel *StockWindow::model() const { return list_->reportModel(); }

ReportView *StockWindow::view() const { return list_; }

void StockWindow::done(int r)
{
    // Whatever button closed it, a window that recorded rows has changed what
    // its opener lists.
    FramedWindow::done(changed_ ? QDialog::Accepted : r);
}

// ---- Modes and browsing ------------------------------------------------------

void StockWindow::setMode(Mode mode)
{
    mode_ = mode;
    selling_->setChecked(mode == Mode::Selling);
    purchasing_->setChecked(mode == Mode::Purchasing);
    record_->setText(recordText(mode));
    model()->setHeaderText(StockColQuantity, stockQuantityHeader(mode));
    model()->setHeaderText(StockColLast, stockLastHeader(mode));
}

void StockWindow::switchMode(QCheckBox *clicked)
{
    // The clicked box decides; the other one always shows the opposite.
    const bool selling = clicked == selling_ ? clicked->isChecked() : !clicked->isChecked();
    setMode(selling ? Mode::Selling : Mode::Purchasing);
    selection_ = StockSelection{};
    {
        const QSignalBlocker b1(brand_);
        const QSignalBlocker b2(category_);
        brand_->setCurrentIndex(-1);
        category_->clear();
    }
    fillList();
}

void StockWindow::chooseBrand()
{
    const QString brand = brand_->currentText();
    const Result<QStringList> names = CatalogStore().categoryNames(brand);
    if (!names) {
        // The action ends at the read that failed: the list and its boxes
        // stay on what they showed, and no second wait follows the first.
        const QSignalBlocker block(brand_);
        brand_->setCurrentIndex(selection_.browsing ? brand_->findText(selection_.brand) : -1);
        dialogs().messageBox(this, readFailureText(QStringLiteral("类别列表"), names.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    {
        const QSignalBlocker block(category_);
        category_->clear();
        category_->addItems(*names);
        category_->setCurrentIndex(-1);
    }
    selection_ = {true, brand, QString()};
    fillList();
}

void StockWindow::chooseCategory()
{
    selection_ = {true, brand_->currentText(), category_->currentText()};
    fillList();
}

void StockWindow::browse(const QString &brand, const QString &category)
{
    {
        const QSignalBlocker b1(brand_);
        const QSignalBlocker b2(category_);
        brand_->setCurrentIndex(brand_->findText(brand));
        category_->clear();
        if (!brand.isEmpty()) {
            if (const Result<QStringList> names = CatalogStore().categoryNames(brand)) {
                category_->addItems(*names);
            } else {
                // One failed read, one message: the list is not read too.
                dialogs().messageBox(this,
                                     readFailureText(QStringLiteral("类别列表"), names.failure()),
                                     QStringLiteral("失败"), DialogIcon::Warning);
                return;
            }
        }
        category_->setCurrentIndex(category_->findText(category));
    }
    selection_ = {true, brand, category};
    fillList();
}

// ---- The list ----------------------------------------------------------------

bool StockWindow::fillList()
{
    closeCellEdit();
    buyers_->hide();
    const QString today = stockTodayText();
    const QColor low = lowStockColour();
    const QString note = lowStockNote();
    // The new rows are made in the memory of the old ones, which are let go
    // first: a list filled again mostly has about as many rows as before.
    const qsizetype expected = qMax<qsizetype>(lines_.size(), 64);
    ReportRows rows = model()->takeRows();
    rows.clear();
    lines_.clear();
    lines_.reserve(expected);
    rows.reserve(expected);
    moneyWidths_ = {};
    // The rows are made as the products are read; a row's hidden value is
    // its line's index, which stays with it when the list is sorted.
    const Done read = StockStore().readStockProducts(
        mode_, selection_, [&](StockProduct &&product) {
            const qint64 at = lines_.size();
            lines_.append(stockLine(std::move(product), mode_, today));
            const StockLine &line = lines_.last();
            std::array<ListCell, StockColumnCount> cells = stockCells(line, mode_);
            for (size_t i = 0; i < kMoneyColumns.size(); ++i)
                moneyWidths_[i].add(cells[size_t(kMoneyColumns[i])]);
            rows.append(std::move(cells), at);
            if (isLowStock(line.product.stock, line.product.alertLevel))
                rows.markLast(low, note);
        });
    if (!read) {
        dialogs().messageBox(this, readFailureText(QStringLiteral("产品列表"), read.failure()),
                             kTitle);
        lines_.clear();
        rows = ReportRows(StockColumnCount);
        moneyWidths_ = {};
    }
    model()->setRows(std::move(rows));
    fitMoneyColumns();
    count_->setText(QStringLiteral("当前数量:") + QString::number(model()->rowCount()));
    updateTotals();
    return read.ok();
}

void StockWindow::fitMoneyColumns()
{
    // The form's widths are the least.
    for (size_t i = 0; i < kMoneyColumns.size(); ++i)
        list_->fitMoneyColumn(kMoneyColumns[i], kMoneyColumnWidth, moneyWidths_[i]);
}

void StockWindow::updateTotals()
{
    const StockTotals t = stockTotals(lines_);
    quantitySum_->setText(stockQuantityText(t));
    amountSum_->setText(stockAmountText(t));
    netSum_->setText(stockNetText(t));
    layOutTotals();
}

void StockWindow::layOutTotals()
{
    const std::array<QLabel *, 4> labels = {count_, quantitySum_, amountSum_, netSum_};
    int x = kTotalsLeft;
    for (size_t i = 0; i < labels.size(); ++i) {
        QLabel *l = labels[i];
        const int needed = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 4;
        const int w = qMax(kTotalWidths[i], needed);
        l->setGeometry(x, l->y(), w, l->height());
        x += w;
    }
}

const StockLine *StockWindow::lineAt(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return nullptr;
    const qint64 at = model()->value(row);
    return at >= 0 && at < lines_.size() ? &lines_[at] : nullptr;
}

std::optional<qint64> StockWindow::suggestion(int row) const
{
    const StockLine *line = lineAt(row);
    if (!line || line->quantity || mode_ != Mode::Purchasing)
        return std::nullopt;
    return line->suggested;
}

StockLine *StockWindow::lineAt(int row)
{
    if (row < 0 || row >= model()->rowCount())
        return nullptr;
    const qint64 at = model()->value(row);
    return at >= 0 && at < lines_.size() ? &lines_[at] : nullptr;
}

void StockWindow::showLine(int row)
{
    const StockLine *line = lineAt(row);
    if (!line)
        return;
    std::array<ListCell, StockColumnCount> cells = stockCells(*line, mode_);
    for (size_t i = 0; i < kMoneyColumns.size(); ++i)
        moneyWidths_[i].add(cells[size_t(kMoneyColumns[i])]);
    for (int c = 0; c < StockColumnCount; ++c)
        model()->setCell(row, c, std::move(cells[size_t(c)]));
    // A column grows for a larger amount typed; it shrinks again only when
    // the list is filled anew.
    fitMoneyColumns();
}

// ---- Editing the rows ----------------------------------------------------------

void StockWindow::onDoubleClicked(int row, int column)
{
    if (row < 0)
        return;
    switch (column) {
    case StockColName:
        editProduct(row);
        break;
    case StockColPrice:
    case StockColQuantity:
    case StockColDate:
        beginCellEdit(row, column);
        break;
    case StockColLast:
        if (mode_ == Mode::Selling)
            showBuyers(row);
        break;
    case StockColNumber:
    case StockColAmount:
    case StockColNet:
    case StockColNetAmount:
    case StockColDays:
    case StockColStock:
        if (mode_ == Mode::Purchasing)
            enterPurchase(row);
        break;
    default:
        break;
    }
}

void StockWindow::beginCellEdit(int row, int column)
{
    closeCellEdit();
    editRow_ = row;
    editColumn_ = column;
    list_->scrollTo(model()->index(row, column));
    const QRect cell = list_->cellRect(row, column).translated(list_->pos());
    const int w = list_->columnWidth(column);
    cellEdit_->setGeometry(cell.x(), cell.y(), w, kEditorHeight);
    commit_->setGeometry(cell.x(), cell.y() + 20, commit_->width(), commit_->height());
    // What is typed is checked when the cell is committed: a quantity that is
    // not a whole number is refused then, never trimmed to one as it is typed.
    // An empty quantity cell offers its suggestion as the editor's hint.
    const std::optional<qint64> offered = column == StockColQuantity ? suggestion(row) : std::nullopt;
    cellEdit_->setPlaceholderText(offered ? suggestionText(*offered) : QString());
    cellEdit_->setText(model()->text(row, column));
    cellEdit_->raise();
    commit_->raise();
    cellEdit_->show();
    commit_->show();
    // The list waits, greyed and tinted, until the cell is committed.
    list_->setEnabled(false);
    QPalette tint = list_->palette();
    tint.setColor(QPalette::Disabled, QPalette::Base, QColor(0xE8, 0xEE, 0xF8));
    list_->setPalette(tint);
    cellEdit_->selectAll();
    cellEdit_->setFocus();
}

void StockWindow::closeCellEdit()
{
    const bool open = editRow_ >= 0;
    editRow_ = editColumn_ = -1;
    if (!open)
        return;
    cellEdit_->setPlaceholderText(QString());
    cellEdit_->hide();
    commit_->hide();
    list_->setPalette(QPalette());
    list_->setEnabled(true);
}

void StockWindow::commitCellEdit()
{
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    const int column = editColumn_;
    const QString text = cellEdit_->text().trimmed();
    // Closed before any message, whose box takes the focus from the editor.
    closeCellEdit();
    list_->viewport()->update();
    StockLine *line = lineAt(row);
    if (!line)
        return;

    switch (column) {
    case StockColPrice: {
        QString typed = text;
        typed.remove(QChar(0xFFE5)).remove(QChar(0x00A5));
        const std::optional<money::Amount> price = money::Amount::parse(typed);
        if (!price) {
            dialogs().messageBox(
                this, QStringLiteral("产品定价必须是一个数字（不超过±999999999.9999）"), kTitle);
            return;
        }
        // Only a price that differs from the one shown counts as typed: it
        // alone becomes the product's price when the row is sold.
        if (*price != line->price)
            line->priceTyped = true;
        line->price = *price;
        break;
    }
    case StockColQuantity: {
        if (text.isEmpty()) {
            line->quantity.reset();
            break;
        }
        // Refused whole, in the words of the entry windows, and the cell kept:
        // "1e308" is not 1308 pieces.
        const std::optional<qint64> q = stockQuantity(text);
        if (!q) {
            dialogs().messageBox(this,
                                 mode_ == Mode::Selling
                                     ? QStringLiteral("购买数量必须是一个整数")
                                     : QStringLiteral("本次进货数必须是一个整数。"),
                                 kTitle);
            return;
        }
        // The stock after the row is worked out from the stock as stored now;
        // unread, the quantity is not taken rather than shown against a
        // stock that may be stale.
        bool failed = false;
        const std::optional<StockProduct> now = storedProduct(line->product.id, &failed);
        if (failed)
            return;
        line->quantity = *q;
        if (now)
            line->product.stock = now->stock;
        break;
    }
    case StockColDate:
        if (!isValidDateText(text)) {
            dialogs().messageBox(
                this, QStringLiteral("“%1”不是一个日期，请写成 2011-03-05 这样。").arg(text),
                kTitle);
            return;
        }
        line->date = text;
        break;
    default:
        return;
    }
    showLine(row);
    updateTotals();
}

void StockWindow::showBuyers(int row)
{
    closeCellEdit();
    buyerRow_ = row;
    const QRect cell = list_->cellRect(row, StockColLast).translated(list_->pos());
    {
        const QSignalBlocker block(buyers_);
        buyers_->clearSelection();
        buyers_->setCurrentRow(-1);
    }
    buyers_->setGeometry(cell.x(), cell.y() + 18, list_->columnWidth(StockColLast),
                         buyers_->height());
    buyers_->raise();
    buyers_->show();
    buyers_->setFocus();
}

void StockWindow::pickBuyer()
{
    const QList<QListWidgetItem *> picked = buyers_->selectedItems();
    if (buyerRow_ < 0 || picked.isEmpty() || !buyers_->isVisible())
        return;
    const int row = buyerRow_;
    buyerRow_ = -1;
    buyers_->hide();
    if (StockLine *line = lineAt(row)) {
        line->buyer = picked.first()->text();
        showLine(row);
    }
}

std::optional<StockProduct> StockWindow::storedProduct(qint64 id, bool *failed)
{
    const Result<std::optional<StockProduct>> now = StockStore().stockProduct(id);
    if (failed)
        *failed = !now;
    if (!now) {
        dialogs().messageBox(this, readFailureText(QStringLiteral("产品"), now.failure()), kTitle);
        return std::nullopt;
    }
    return *now;
}

void StockWindow::editProduct(int row)
{
    StockLine *line = lineAt(row);
    if (!line)
        return;
    const qint64 id = line->product.id;
    const qint64 lineIndex = model()->value(row);
    if (openModal<ProductEditWindow>(this, ProductEditWindow::Mode::Edit, line->product.name)
        != QDialog::Accepted)
        return;
    changed_ = true;
    // The row shows the product as saved and keeps what was typed into it.
    // A product deleted there keeps its row; recording passes it over.
    const std::optional<StockProduct> now = storedProduct(id);
    const int at = model()->findValue(lineIndex);
    StockLine *same = lineAt(at);
    if (!now || !same)
        return;
    if (!same->priceTyped)
        same->price = money::rowPrice(now->price);
    same->product = *now;
    showLine(at);
    updateTotals();
}

void StockWindow::enterPurchase(int row)
{
    const StockLine *line = lineAt(row);
    if (!line)
        return;
    if (openModal<PurchaseEntryWindow>(this,
                                       PurchaseEntryWindow::Opening::fromStock(line->product.name))
        == QDialog::Accepted) {
        changed_ = true;
        fillList();
    }
}

// ---- Recording -------------------------------------------------------------------

void StockWindow::recordRows()
{
    commitCellEdit();
    // Only the rows with a quantity typed (or a suggestion taken) are
    // recorded; a suggestion merely shown is not.
    QList<StockRecordRow> rows;
    StockBatch batch;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const StockLine *line = lineAt(row);
        if (!line || !line->quantity)
            continue;
        StockRecordRow r;
        r.productId = line->product.id;
        r.product = line->product.name;
        r.quantity = *line->quantity;
        r.date = line->date;
        r.price = line->price;
        r.priceTyped = line->priceTyped;
        r.buyer = line->buyer;
        rows.append(r);
        ++batch.rows;
        // The sum asked about is the rows' amounts as the store will price
        // them (the store prices each row itself, from its price).
        batch.amount += stockAmount(*line, mode_).value_or(money::Amount());
    }
    if (rows.isEmpty()) {
        QString text = QStringLiteral("没有要记录的行：请先在“%1”列输入数量。")
                           .arg(stockQuantityHeader(mode_));
        if (mode_ == Mode::Purchasing)
            text += QStringLiteral("\n灰色的建议数量要输入，或选中行后右键“采用建议数量”，才会记录。");
        dialogs().messageBox(this, text, kTitle);
        return;
    }
    if (!dialogs().confirm(this, stockBatchQuestion(batch, mode_), kTitle))
        return;
    const Result<StockRecorded> recorded = StockStore().recordStockRows(mode_, rows);
    if (!recorded) {
        // Nothing was recorded: the rows keep what was typed, to be put right.
        messages::changeFailed(this, recorded.reason() + QStringLiteral("\n所有的行都没有记录。"));
        return;
    }
    const StockRecorded &result = *recorded;
    if (result.recorded > 0)
        changed_ = true;
    fillList();
    QString text =
        QStringLiteral("修改成功!!!\n记录了 %1 条%2。")
            .arg(result.recorded)
            .arg(mode_ == Mode::Selling ? QStringLiteral("销售") : QStringLiteral("进货"));
    if (!result.missing.isEmpty())
        text += QStringLiteral("\n这些产品已不在产品目录中，没有记录：")
            + result.missing.join(QStringLiteral("、"));
    dialogs().messageBox(this, text, kTitle);
}

// ---- Suggestions -------------------------------------------------------------------

void StockWindow::takeSuggestions(const QList<int> &rows)
{
    bool taken = false;
    for (const int row : rows) {
        StockLine *line = lineAt(row);
        if (!line || mode_ != Mode::Purchasing)
            continue;
        // The stock after the row is worked out from the stock as stored now,
        // as for a quantity typed; a failed read stops at the row.
        bool failed = false;
        const std::optional<StockProduct> now = storedProduct(line->product.id, &failed);
        if (failed)
            break;
        if (!takeSuggestion(*line))
            continue;
        if (now)
            line->product.stock = now->stock;
        showLine(row);
        taken = true;
    }
    if (taken)
        updateTotals();
}

void StockWindow::takeSelectedSuggestions()
{
    QList<int> rows = menuRows_;
    menuRows_.clear();
    if (rows.isEmpty())
        for (const QModelIndex &i : list_->selectionModel()->selectedRows())
            rows.append(i.row());
    takeSuggestions(rows);
}

void StockWindow::takeAllSuggestions()
{
    menuRows_.clear();
    QList<int> rows;
    for (int row = 0; row < model()->rowCount(); ++row)
        rows.append(row);
    takeSuggestions(rows);
}

void StockWindow::showMenu(int row, const QPoint &globalPos)
{
    if (mode_ != Mode::Purchasing)
        return;
    if (row >= 0 && !menuRows_.contains(row))
        menuRows_ = {row};
    menu_->popup(globalPos);
}

bool StockWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The view selects the row under the pointer when the right button is
    // released; the rows selected before are the ones the menu is for.
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
        menuRows_.clear();
        for (const QModelIndex &i : list_->selectionModel()->selectedRows())
            menuRows_.append(i.row());
    }
    return FramedWindow::eventFilter(watched, event);
}

// ---- Size --------------------------------------------------------------------------

void StockWindow::layOutList()
{
    if (size() == kFormSize && list_->geometry() == kListRect)
        return;
    const int width = this->width() - 22;
    const int height = this->height() - 100;
    list_->setGeometry(10, list_->y(), width, height);
    group_->setGeometry(10, list_->y() + height + 2, width, group_->height());
    record_->move(width - 150, record_->y());
    close_->move(width - 80, record_->y());
}

} // namespace moquan
