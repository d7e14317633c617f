/*
 * Lists products read from CatalogStore for a tree node, a search or a stock filter, and lets the
 * user correct days of use and stock in place. fillList is the single path that reads rows: it
 * records each row's listed figures in listed_ and a fingerprint of prices and stocks, then
 * refreshes the counts and totals below the list. Cell edits change only the model's cells.
 * saveCorrections compares those cells with listed_ and writes the rows that differ, and runs
 * again when the store refuses changed figures and the user keeps what was typed. Deletes, adds
 * and edits relist through the tree node or the current selection.
 */
#include "catalog/ProductListWindow.h"

#include "catalog/CatalogLinks.h"
#include "catalog/CatalogStore.h"
#include "catalog/ProductEditWindow.h"
#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "listtools/ExportDialog.h"
#include "listtools/HeaderSorting.h"
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"
#include "store/DateText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTreeWidget>

#include <bit>

namespace moquan {

namespace {

// The text of the top node. onTreeNodeChanged recognises the root by its having no parent, not by
// this text.
const QString kRootText = QStringLiteral("产品总目录");

// The node pictures: root and brands a folder, categories a leaf; every node
// shows the book picture while it is selected.
QIcon nodeIcon(TreeIcon normal)
{
    QIcon icon;
    icon.addPixmap(treeIcon(normal).pixmap(16, 16), QIcon::Normal);
    // The tree draws the Selected-mode pixmap for the selected item, so each kind of node swaps to
    // the root's picture while it is selected.
    icon.addPixmap(treeIcon(TreeIcon::Root).pixmap(16, 16), QIcon::Selected);
    return icon;
}

// A running fingerprint of the price and stock of the rows in order.
quint64 amountsMixed(quint64 h, money::Amount price, qint64 stock)
{
    // The shifted copies of x make the result depend on the order the values arrive in, so the
    // same figures in another row order usually give another fingerprint.
    const auto mix = [](quint64 x, quint64 v) {
        x ^= v + 0x9E3779B97F4A7C15ull + (x << 6) + (x >> 2);
        return x;
    };
    // The price enters as its whole count of ten-thousandths. A negative stock cast to quint64
    // wraps to a large value that is still distinct.
    return mix(mix(h, quint64(price.tenThousandths())), quint64(stock));
}

} // namespace

// Delegates with no sorter, so the window sorts with its own ownSorter_.
ProductListWindow::ProductListWindow(QWidget *parent) : ProductListWindow(nullptr, parent) {}

ProductListWindow::ProductListWindow(ListSorter &sorting, QWidget *parent)
    : ProductListWindow(&sorting, parent)
{
}

ProductListWindow::ProductListWindow(ListSorter *sorting, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(869, 541), parent)
{
    // sorter_ must be set before buildForm, which hands *sorter_ to enableListSorting.
    sorter_ = sorting ? sorting : &ownSorter_;
    buildForm();
    setUpFrame();

    // The list opens on every product, newest first, with no tree node chosen.
    fillList(ProductListing::newest());
    skinButtons();
    // buildTree blocks the tree's signals, so building it neither selects a node nor replaces the
    // newest-first list.
    buildTree();
}

ProductListWindow::~ProductListWindow() = default;

void ProductListWindow::buildForm()
{
    tree_ = form::treeView(this, QStringLiteral("类型列表"), QRect(8, 27, 176, 199));
    productName_ = form::label(this, QStringLiteral("产品名称"), QStringLiteral("产品名称"),
                               QRect(9, 232, 175, 24));
    productName_->setWordWrap(true);
    picture_ = form::pictureBox(this, QStringLiteral("产品图片"), QRect(9, 259, 175, 168));

    const QList<ReportColumn> columns = {
        {QStringLiteral("产品名称"), 130}, {QStringLiteral("产品编号"), 60},
        {QStringLiteral("产品定价"), 60}, {QStringLiteral("总价钱"), 60},
        {QStringLiteral("净营业额"), 60}, {QStringLiteral("总净额"), 60},
        {QStringLiteral("使用天数"), 60}, {QStringLiteral("库存"), 40},
        {QStringLiteral("类别"), 110},
    };
    list_ = form::listView(this, QStringLiteral("产品目录"), QRect(192, 26, 664, 400), columns, true);

    // The in-place editor of a cell and its commit button, hidden until a
    // double-click on 使用天数 or 库存.
    cellEdit_ = form::edit(this, QStringLiteral("输入数量"), QRect(0, 0, 60, 20));
    // An optional sign and at most nine digits: any accepted text fits in qint64. Empty text or a
    // lone sign gets past the validator, and commitCellEdit then leaves the cell as it was if
    // parseCorrectionNumber rejects it.
    cellEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[+-]?[0-9]{0,9}")), cellEdit_));
    cellEdit_->hide();
    commit_ = form::plainButton(this, QStringLiteral("提交"), QStringLiteral("提交"),
                                QRect(0, 0, 60, 20));
    commit_->hide();

    group_ = form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(6, 426, 852, 64));
    form::label(group_, QStringLiteral("总数量1"), QStringLiteral("搜索"), QRect(9, 12, 30, 16));
    search_ = form::edit(group_, QStringLiteral("搜索框内容"), QRect(41, 12, 137, 16));
    totalCount_ = form::label(group_, QStringLiteral("总数量"), QStringLiteral("总数量"),
                              QRect(184, 12, 104, 20));
    currentCount_ = form::label(group_, QStringLiteral("当前数量"), QStringLiteral("当前数量"),
                                QRect(290, 12, 104, 20));
    stockSum_ = form::label(group_, QStringLiteral("现有产品"), QStringLiteral("现有产品"),
                            QRect(400, 12, 112, 20));
    valueSum_ = form::label(group_, QStringLiteral("现有产品总余额"),
                            QStringLiteral("现有产品总余额"), QRect(512, 12, 168, 20));
    netSum_ = form::label(group_, QStringLiteral("现有产品净额"), QStringLiteral("现有产品净额"),
                          QRect(682, 12, 167, 20));
    inStock_ = form::checkBox(group_, QStringLiteral("现有的存货"), QStringLiteral("现有的存货"),
                              QRect(8, 37, 90, 20));
    belowZero_ = form::checkBox(group_, QStringLiteral("缺陷的存货"), QStringLiteral("缺陷的存货"),
                                QRect(102, 36, 90, 20));
    SkinButton *save = form::button(group_, QStringLiteral("保持数据"), QStringLiteral("保持数据"),
                                    QRect(238, 36, 64, 22), 1);
    SkinButton *add = form::button(group_, QStringLiteral("增加产品"), QStringLiteral("增加产品"),
                                   QRect(329, 36, 64, 22), 2);
    SkinButton *del = form::button(group_, QStringLiteral("删除产品"), QStringLiteral("删除产品"),
                                   QRect(422, 36, 64, 22), 3);
    SkinButton *delTicked = form::button(group_, QStringLiteral("删除选中"),
                                         QStringLiteral("删除选中"), QRect(514, 36, 64, 22), 4);
    SkinButton *exportButton = form::button(group_, QStringLiteral("导出到Excel"),
                                            QStringLiteral("导出Excel"), QRect(603, 36, 64, 22), 5);
    SkinButton *print = form::button(group_, QStringLiteral("打印列表"), QStringLiteral("打印列表"),
                                     QRect(690, 36, 64, 22), 6);
    SkinButton *quit = form::button(group_, QStringLiteral("退出"), QStringLiteral("退   出"),
                                    QRect(776, 36, 64, 22), 7);

    // onRightClicked pops up emptyMenu_ when no row is current and rowMenu_ otherwise.
    emptyMenu_ = form::menu(this, QStringLiteral("右键菜单"));
    form::menuItem(emptyMenu_, QStringLiteral("增加产品"), this, &ProductListWindow::addProduct);
    form::menuItem(emptyMenu_, QStringLiteral("导出列表"), this, &ProductListWindow::exportList);
    form::menuItem(emptyMenu_, QStringLiteral("退出"), this, &QWidget::close);
    rowMenu_ = form::menu(this, QStringLiteral("右键管理"));
    form::menuItem(rowMenu_, QStringLiteral("修改"), this, &ProductListWindow::saveCorrections);
    form::menuItem(rowMenu_, QStringLiteral("删除"), this, &ProductListWindow::deleteSelected);

    // Passes the first selected item, or nullptr when the selection empties. selectCurrentNode
    // repeats the same choice.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> sel = tree_->selectedItems();
        onTreeNodeChanged(sel.isEmpty() ? nullptr : sel.first());
    });
    connect(search_, &QLineEdit::textChanged, this, &ProductListWindow::onSearchTextChanged);
    // clicked fires only on user clicks, so the setChecked(false) that onFilterClicked applies to
    // the other box does not come back here.
    connect(inStock_, &QCheckBox::clicked, this,
            [this] { onFilterClicked(inStock_, StockFilter::InStock); });
    connect(belowZero_, &QCheckBox::clicked, this,
            [this] { onFilterClicked(belowZero_, StockFilter::BelowZero); });
    connect(save, &QPushButton::clicked, this, &ProductListWindow::saveCorrections);
    connect(add, &QPushButton::clicked, this, &ProductListWindow::addProduct);
    connect(del, &QPushButton::clicked, this, &ProductListWindow::deleteSelected);
    connect(delTicked, &QPushButton::clicked, this, &ProductListWindow::deleteTicked);
    connect(exportButton, &QPushButton::clicked, this, &ProductListWindow::exportList);
    connect(print, &QPushButton::clicked, this, &ProductListWindow::printList);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    enableListSorting(list_, *sorter_);
    connect(list_, &ReportView::currentRowChanged, this, &ProductListWindow::onCurrentRowChanged);
    connect(list_, &ReportView::rowDoubleClicked, this, &ProductListWindow::onDoubleClicked);
    connect(list_, &ReportView::rightClicked, this, &ProductListWindow::onRightClicked);
    // Focus leaving, Return or Enter, and the commit button all commit. commitCellEdit returns
    // early once the edit has closed, so a second trigger, such as focus leaving when the button
    // is clicked, does nothing.
    connect(cellEdit_, &LineEdit::focusLeft, this, &ProductListWindow::commitCellEdit);
    connect(cellEdit_, &LineEdit::keyReleased, this, [this](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            commitCellEdit();
    });
    connect(commit_, &QPushButton::clicked, this, &ProductListWindow::commitCellEdit);
}

ReportModel *ProductListWindow::model() const { return list_->reportModel(); }

ReportView *ProductListWindow::view() const { return list_; }

QString ProductListWindow::selectedProductName() const
{
    const int row = list_->currentRow();
    return row < 0 ? QString() : model()->text(row, ColName);
}

qint64 ProductListWindow::selectedProductId() const
{
    const int row = list_->currentRow();
    // The row's value is the product ID that fillList attached to it with rows.append.
    return row < 0 ? 0 : model()->value(row);
}

// ---- Tree ------------------------------------------------------------------

void ProductListWindow::buildTree()
{
    // The window stays disabled while the store is read. readFailed enables it again before
    // showing the message.
    setEnabled(false);
    // Keeps clear() and the new items from emitting itemSelectionChanged and relisting.
    const QSignalBlocker block(tree_);
    tree_->clear();
    auto *root = new QTreeWidgetItem(tree_, {kRootText});
    root->setIcon(0, nodeIcon(TreeIcon::Folder));
    // A tree that could not be read whole shows the root alone, not some of
    // the brands as if they were all.
    const auto readFailed = [&](const Failure &failure) {
        // takeChildren detaches the brand nodes built so far, together with their categories, and
        // qDeleteAll frees them.
        qDeleteAll(root->takeChildren());
        root->setExpanded(true);
        setEnabled(true);
        showReadFailure(QStringLiteral("品牌和类别"), failure);
    };
    CatalogStore store;
    const Result<QStringList> brands = store.brands();
    if (!brands)
        return readFailed(brands.failure());
    // A failure to read one brand's categories drops the whole tree, including brands already
    // read.
    for (const QString &brand : *brands) {
        auto *b = new QTreeWidgetItem(root, {brand});
        b->setIcon(0, nodeIcon(TreeIcon::Folder));
        const Result<QStringList> categories = store.categoryNames(brand);
        if (!categories)
            return readFailed(categories.failure());
        for (const QString &category : *categories) {
            auto *c = new QTreeWidgetItem(b, {category});
            c->setIcon(0, nodeIcon(TreeIcon::Leaf));
        }
    }
    root->setExpanded(true);
    setEnabled(true);
}

void ProductListWindow::onTreeNodeChanged(QTreeWidgetItem *item)
{
    // shownText_ holds the words for the head of a printed list, for example "类别：Y / X" for
    // category X under brand Y.
    if (!item || !item->parent())
        shownText_ = QStringLiteral("全部产品");
    else if (!item->parent()->parent())
        shownText_ = QStringLiteral("品牌：") + item->text(0);
    else
        shownText_ = QStringLiteral("类别：%1 / %2").arg(item->parent()->text(0), item->text(0));
    // A category sits two levels below the root and a brand one level. The root lists
    // ProductListing::root() and no node lists newest(). Both clear treeNode_ and treeParent_, so
    // a later reloadForCurrentNode passes ofTreeNode two empty strings.
    if (!item || !item->parent()) {
        // The root, or no node: every product.
        treeNode_.clear();
        treeParent_.clear();
        fillList(item ? ProductListing::root() : ProductListing::newest());
    } else if (!item->parent()->parent()) {
        treeNode_ = item->text(0);
        treeParent_.clear();
        fillList(ProductListing::ofBrand(treeNode_));
    } else {
        treeNode_ = item->text(0);
        treeParent_ = item->parent()->text(0);
        fillList(ProductListing::ofCategory(treeParent_, treeNode_));
    }
}

void ProductListWindow::selectCurrentNode()
{
    // Also run after a filter change and after deletes. It relists the selected node, resets
    // shownText_ and so replaces any search listing.
    const QList<QTreeWidgetItem *> sel = tree_->selectedItems();
    onTreeNodeChanged(sel.isEmpty() ? nullptr : sel.first());
}

void ProductListWindow::reloadForCurrentNode()
{
    // Unlike onTreeNodeChanged, this leaves shownText_ as it was.
    fillList(ProductListing::ofTreeNode(treeNode_, treeParent_));
}

// ---- List ------------------------------------------------------------------

void ProductListWindow::fillList(const ProductListing &listing)
{
    // An open edit's row refers to the old rows, so it is dropped before setRows replaces them.
    if (editRow_ >= 0) {
        // A reload drops an edit still open.
        editRow_ = editColumn_ = -1;
        cellEdit_->hide();
        commit_->hide();
        list_->setEnabled(true);
    }
    // With a stock filter on, the filter's listing replaces `listing` entirely, so neither the
    // tree node nor the search narrows it.
    Result<QList<ProductListEntry>> read = CatalogStore().productEntries(
        filter_ == StockFilter::None ? listing : ProductListing::filtered(filter_));
    // A failed read lists no rows. The labels set from those empty rows are overwritten below.
    QList<ProductListEntry> entries = read ? std::move(*read) : QList<ProductListEntry>();
    ReportRows rows(ProductListColumnCount);
    rows.reserve(entries.size());
    listed_.clear();
    listed_.reserve(entries.size());
    // The fingerprint is seeded with the row count, so lists of different lengths start from
    // different seeds.
    listedAmounts_ = quint64(entries.size());
    for (ProductListEntry &e : entries) {
        listedAmounts_ = amountsMixed(listedAmounts_, e.price, e.stock);
        // These figures are what saveCorrections compares the cells with. A duplicate ID keeps the
        // later entry's figures.
        listed_.insert(e.id, {e.days, e.stock, e.price});
        const qint64 id = e.id;
        // The low-stock test and the ID are taken before e is moved into its cells.
        const bool low = isLowStock(e.stock, e.alertLevel);
        rows.append(productListRowCells(std::move(e)), id);
        if (low)
            rows.markLast(QColor::fromRgb(QRgb(kLowStockBackground)), lowStockNote());
    }
    model()->setRows(std::move(rows));
    productName_->setText(QStringLiteral("产品名称"));
    picture_->clear();
    updateCounts();
    updateTotals();
    search_->setFocus();
    // Rows that could not be read must not pass for a catalogue without
    // products, nor their sums for 0 and ￥0.
    if (!read) {
        // Replaces the 0 and ￥0 figures set from the empty rows. totalCount_ keeps the result of
        // its own read in updateCounts.
        const QString unread = QStringLiteral("无法读取");
        currentCount_->setText(QStringLiteral("当前数量:") + unread);
        stockSum_->setText(QStringLiteral("总进货数量:") + unread);
        valueSum_->setText(QStringLiteral("总进货金额:") + unread);
        netSum_->setText(QStringLiteral("总净额:") + unread);
        layOutTotals();
        showReadFailure(QStringLiteral("产品列表"), read.failure());
    }
}

void ProductListWindow::showReadFailure(const QString &what, const Failure &failure)
{
    dialogs().messageBox(this, readFailureText(what, failure), QStringLiteral("失败"),
                         DialogIcon::Warning);
}

void ProductListWindow::updateCounts()
{
    currentCount_->setText(QStringLiteral("当前数量:") + QString::number(model()->rowCount()));
    // A count that could not be read is not 0.
    const Result<qint64> total = CatalogStore().productCount();
    // The total comes from a separate count query, so it can read while the list fails, and the
    // other way round.
    totalCount_->setText(QStringLiteral("总数量:")
                         + (total ? QString::number(*total) : QStringLiteral("无法读取")));
    if (!total)
        totalCount_->setToolTip(total.reason());
    else
        totalCount_->setToolTip(QString());
    layOutTotals();
}

void ProductListWindow::updateTotals()
{
    const ReportModel *m = model();
    // Sums are taken from the model's cells, so figures typed in place count before they are
    // saved.
    const ProductTotals t = productTotals(
        m->rowCount(), [m](qsizetype row, int column) { return m->number(int(row), column); },
        [m](qsizetype row, int column) { return m->amount(int(row), column); });
    // An empty optional never equals the fingerprint, so the first call and any call after a reset
    // always refit.
    if (fittedAmounts_ != listedAmounts_) {
        fitMoneyColumns();
        fittedAmounts_ = listedAmounts_;
    }
    stockSum_->setText(stockTotalText(t));
    valueSum_->setText(valueTotalText(t));
    netSum_->setText(netTotalText(t));
    layOutTotals();
}

void ProductListWindow::layOutTotals()
{
    // A book of a seller's ten years holds tens of millions in stock: each
    // figure widens to its text and pushes the next along the group.
    form::layOutRow({totalCount_, currentCount_, stockSum_, valueSum_, netSum_}, 184,
                    group_->width() - 3, 2);
}

void ProductListWindow::fitMoneyColumns()
{
    // The form's widths are the least; a money column grows to show its
    // widest amount whole (four-digit amounts with decimals do not fit in
    // 60 pixels of our font).
    list_->fitMoneyColumns({{ColPrice, 60}, {ColValue, 60}, {ColNet, 60}, {ColNetValue, 60}});
}

void ProductListWindow::onSearchTextChanged(const QString &text)
{
    // The head shows the trimmed text, while the search is run with the text as typed. treeNode_
    // is kept, so a later reload lists the node again, not the search.
    shownText_ = QStringLiteral("搜索：") + text.trimmed();
    fillList(ProductListing::search(text));
}

void ProductListWindow::onFilterClicked(QCheckBox *box, StockFilter filter)
{
    // The boxes exclude each other: ticking one clears the other, and clearing the ticked one
    // turns the filter off.
    QCheckBox *other = box == inStock_ ? belowZero_ : inStock_;
    if (box->isChecked()) {
        filter_ = filter;
        other->setChecked(false);
    } else {
        filter_ = StockFilter::None;
    }
    tree_->update();
    // Relists through the selected node, which drops any search that was showing.
    selectCurrentNode();
}

void ProductListWindow::onCurrentRowChanged(int row)
{
    // -1 means no row is current, for example while the rows are being replaced.
    if (row < 0)
        return;
    // Reads the product by its ID for the picture. value_or yields an empty Product when the ID no
    // longer exists, which blanks the name and clears the picture.
    const Result<std::optional<Product>> read = CatalogStore().productById(model()->value(row));
    if (!read) {
        picture_->clear();
        // On a failed read the name shown is the list's own cell.
        productName_->setText(model()->text(row, ColName));
        showReadFailure(QStringLiteral("产品“%1”").arg(model()->text(row, ColName)),
                        read.failure());
        return;
    }
    const Product d = read->value_or(Product{});
    if (d.picture.isEmpty())
        picture_->clear();
    else
        picture_->setBytes(d.picture);
    productName_->setText(d.name);
}

void ProductListWindow::onDoubleClicked(int row, int column)
{
    if (row < 0)
        return;
    // Columns from ColName through ColNetValue, in enum order, open the product editor. Days and
    // stock open the cell editor, and any other column does nothing.
    if (column >= ColName && column <= ColNetValue)
        editProduct(model()->text(row, ColName));
    else if (column == ColDays || column == ColStock)
        beginCellEdit(row, column);
}

void ProductListWindow::beginCellEdit(int row, int column)
{
    editRow_ = row;
    editColumn_ = column;
    // The scroll comes first, so that cellRect measures the cell where it is shown.
    list_->scrollTo(model()->index(row, column));
    // cellRect is in the list's coordinates. The editor is a child of the window, so the rect is
    // shifted by the list's position.
    const QRect cell = list_->cellRect(row, column).translated(list_->pos());
    const int w = list_->columnWidth(column);
    cellEdit_->setGeometry(cell.x(), cell.y(), w, qMax(cell.height(), 20));
    // The commit button sits just under the editor, at the same width.
    commit_->setGeometry(cell.x(), cellEdit_->geometry().bottom() + 1, w, 20);
    cellEdit_->setText(model()->text(row, column));
    cellEdit_->raise();
    commit_->raise();
    cellEdit_->show();
    commit_->show();
    // The list waits (greyed, still drawn) until the edit is committed.
    list_->setEnabled(false);
    cellEdit_->selectAll();
    cellEdit_->setFocus();
}

void ProductListWindow::commitCellEdit()
{
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    const int column = editColumn_;
    // Cleared before anything is hidden, so a focusLeft raised while hiding returns early.
    editRow_ = editColumn_ = -1;

    qint64 value = 0;
    // Unparsable text leaves the cell unchanged, yet the edit still closes.
    if (parseCorrectionNumber(cellEdit_->text(), &value)) {
        // Stock goes through showStock so that its amount cells follow. Days change only the text.
        if (column == ColStock)
            showStock(row, value);
        else
            model()->setText(row, column, QString::number(value));
    }
    cellEdit_->hide();
    commit_->hide();
    list_->setEnabled(true);
    list_->viewport()->update();
    // Forces the money columns to refit on the next updateTotals.
    fittedAmounts_.reset(); // a corrected stock may need a wider column
    updateTotals();
}

// ---- Actions ---------------------------------------------------------------

void ProductListWindow::saveCorrections()
{
    // Commits an open edit first, so the figure being typed is saved too.
    commitCellEdit();
    if (!dialogs().confirm(this, QStringLiteral("真要保存记录吗？"), QStringLiteral("提示")))
        return;
    // Each row carries the figures it was listed with: only a cell the user
    // changed is written, and a figure changed elsewhere since is not undone.
    Result<StockCorrections> result = StockCorrections{};
    // The corrections are rebuilt on each pass, because answerStoredFigures updates listed_ and
    // possibly the cells.
    do {
        QList<ProductCorrection> corrections;
        const ReportModel *m = model();
        for (int row = 0; row < m->rowCount(); ++row) {
            ProductCorrection c;
            c.id = m->value(row);
            // A row whose days or stock cell does not parse is not written.
            if (!parseCorrectionNumber(m->text(row, ColDays), &c.days)
                || !parseCorrectionNumber(m->text(row, ColStock), &c.stock))
                continue;
            const auto it = listed_.constFind(c.id);
            if (it == listed_.cend())
                continue;
            c.listedDays = it->days;
            c.listedStock = it->stock;
            // Rows still at their listed figures are skipped. When nothing changed, the list
            // passed to the save is empty.
            if (c.days == c.listedDays && c.stock == c.listedStock)
                continue;
            corrections.append(c);
        }
        result = saveStockCorrections(corrections, todayDateText());
    } while (result.refusal() == Refusal::Changed
             && answerStoredFigures(result.reason(),
                                    result.failure().storedAs<QList<StaleStock>>()));
    // Still refused: the user took the stored figures, chose neither, or no stale rows came back.
    // The method returns with neither a message nor a reload, and the cells stay as they are.
    if (result.refusal() == Refusal::Changed)
        return;
    if (!result) {
        // Nothing was written: say why (the store names the product the
        // database refused), and show what is stored again, so no unsaved
        // figure looks saved.
        messages::changeFailed(this, result.reason());
        // The reload drops the unsaved corrections, so the cells show what is stored.
        reloadForCurrentNode();
        return;
    }
    reloadForCurrentNode();
    dialogs().messageBox(this, QStringLiteral("修改成功!!!"), QStringLiteral("提示"));
}

bool ProductListWindow::answerStoredFigures(const QString &question,
                                            const QList<StaleStock> *staleRows)
{
    // Without stale rows there is nothing to show, and the save ends refused.
    if (!staleRows)
        return false;
    const QList<StaleStock> &stale = *staleRows;
    const messages::ChangedChoice choice =
        messages::changedMeanwhile(this, question);
    if (choice == messages::ChangedChoice::Neither)
        return false;
    // Either way the stored figures are now the ones the rows were listed
    // with; taking them also shows them, and the other rows keep what was
    // typed, to be saved again.
    const bool take = choice == messages::ChangedChoice::TakeStored;
    for (const StaleStock &s : stale) {
        // operator[] inserts an entry for an ID not listed.
        ListedRow &listed = listed_[s.id];
        listed.days = s.storedDays;
        listed.stock = s.storedStock;
        const int row = model()->findValue(s.id);
        // When the user keeps the typed figures, only listed_ changes, so the next pass writes the
        // typed figures against the stored ones. A stored row no longer in the list is skipped
        // too.
        if (!take || row < 0)
            continue;
        model()->setText(row, ColDays, QString::number(s.storedDays));
        showStock(row, s.storedStock);
    }
    fittedAmounts_.reset();
    updateTotals();
    // True, so the save runs again, only when the user keeps the typed figures.
    return !take;
}

void ProductListWindow::deleteSelected()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    // The ID is taken before the dialog, while the row is known to be current.
    const qint64 id = model()->value(row);
    if (messages::confirmDelete(this)) {
        if (const Done deleted = CatalogStore().deleteProducts({id}); !deleted)
            messages::deleteFailed(this, deleted.reason());
    }
    // Relists even after a cancel or a failure, which also replaces a search listing.
    selectCurrentNode();
}

void ProductListWindow::deleteTicked()
{
    // The IDs of the rows whose check boxes are ticked.
    const QList<qint64> ids = model()->checkedValues();
    if (ids.isEmpty()) {
        messages::nothingTicked(this);
        return;
    }
    if (!messages::confirmDelete(this))
        return;
    if (const Done deleted = CatalogStore().deleteProducts(ids))
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
    selectCurrentNode();
}

void ProductListWindow::addProduct()
{
    // Relists only when openModal returns true.
    if (openModal<ProductEditWindow>(this, ProductEditWindow::Mode::Add, QString()))
        reloadForCurrentNode();
}

void ProductListWindow::editProduct(const QString &name)
{
    if (openModal<ProductEditWindow>(this, ProductEditWindow::Mode::Edit, name))
        reloadForCurrentNode();
}

void ProductListWindow::exportList()
{
    exportListToExcel(this, productExport());
}

void ProductListWindow::printList()
{
    // The head is the shown text, plus the ticked filter box's label in parentheses, for example
    // "全部产品（现有的存货）".
    QString shown = shownText_;
    if (filter_ != StockFilter::None)
        shown += QStringLiteral("（%1）").arg(
            (filter_ == StockFilter::InStock ? inStock_ : belowZero_)->text());
    // The totals are printed as the labels show them, 无法读取 included.
    previewList(this, printedList(list_, QStringLiteral("产品列表"), shown,
                                  {stockSum_->text(), valueSum_->text(), netSum_->text()}));
}

void ProductListWindow::showStock(int row, qint64 stock)
{
    // The amounts come from the price the row was listed with, not from the
    // text its price cell shows.
    model()->setText(row, ColStock, QString::number(stock));
    // The price is looked up by the row's ID in listed_.
    const auto it = listed_.constFind(model()->value(row));
    if (it == listed_.cend())
        return; // every row is listed; no amount is made up for one that is not
    // Both amount cells are computed from the listed price and the new stock.
    model()->setCell(row, ColValue, stockValueCell(it->price, stock));
    model()->setCell(row, ColNetValue, stockNetValueCell(it->price, stock));
}

void ProductListWindow::onRightClicked(int, const QPoint &globalPos)
{
    // Chooses by the current row, not by the row the click reports, which is ignored.
    QMenu *menu = list_->currentRow() < 0 ? emptyMenu_ : rowMenu_;
    menu->popup(globalPos);
}

} // namespace moquan
