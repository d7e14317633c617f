#pragma once
// ProductListWindow (产品管理): the tree of brands and categories at the
// left, the products of the chosen node in the list "产品目录" with their
// stock value and net value, totals below; search, stock filters, in-place
// correction of days of use and stock, deletes, and the product editor for
// adding and editing.
#include "catalog/ProductSearch.h"
#include "chrome/FramedWindow.h"
#include "listtools/SortRule.h"
#include "store/Result.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace moquan {

struct StaleStock;

class LineEdit;
class PictureBox;
class ReportModel;
class ReportView;
class SkinButton;

class ProductListWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit ProductListWindow(QWidget *parent = nullptr);
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); without it the window keeps its own.
    explicit ProductListWindow(ListSorter &sorting, QWidget *parent = nullptr);
    ~ProductListWindow() override;

    // The name and ID of the product in the selected row of "产品目录";
    // empty / 0 when no row is selected.
    QString selectedProductName() const;
    qint64 selectedProductId() const;

    // *Reload by selection*: lists the remembered tree selection again (a
    // category of a brand, a brand, or every product newest first), as after
    // a save or a delete in the product editor.  Corrections not yet saved
    // are dropped.
    void reloadForCurrentNode();
    void readAgain() override { reloadForCurrentNode(); }

    // The tree node last chosen: its text and, for a category, its brand;
    // both empty for the root or no node.
    QString treeNode() const { return treeNode_; }
    QString treeParent() const { return treeParent_; }

    // The rows as listed (tests and the later export read them).
    ReportModel *model() const;
    ReportView *view() const;

    // The stock filter in force.
    StockFilter stockFilter() const { return filter_; }

public Q_SLOTS:
    // *Save corrections* ("保持数据", menu "修改").
    void saveCorrections();
    // *Delete the selected product* ("删除产品", menu "删除").
    void deleteSelected();
    // *Delete the ticked products* ("删除选中").
    void deleteTicked();
    // "增加产品": ProductEditWindow in add mode.
    void addProduct();
    // "导出Excel", menu "导出列表": every product to a workbook.
    void exportList();
    // "打印列表": the list as shown, in the print preview.
    void printList();

private:
    ProductListWindow(ListSorter *sorting, QWidget *parent);
    void buildForm();
    void buildTree();
    // *Select a tree node* for the tree's current node (the root when none).
    void selectCurrentNode();
    void onTreeNodeChanged(QTreeWidgetItem *current);
    // Lists `listing` (or the stock filter in force instead) and fills the list.
    void fillList(const ProductListing &listing);
    void updateCounts();
    void updateTotals();
    void layOutTotals();
    void fitMoneyColumns();
    void onSearchTextChanged(const QString &text);
    void onFilterClicked(QCheckBox *box, StockFilter filter);
    void onCurrentRowChanged(int row);
    void onDoubleClicked(int row, int column);
    void beginCellEdit(int row, int column);
    void commitCellEdit();
    void onRightClicked(int row, const QPoint &globalPos);
    // The cells 库存, 总价钱 and 总净额 of a row for a stock of `stock`.
    void showStock(int row, qint64 stock);
    void showReadFailure(const QString &what, const Failure &failure);
    void editProduct(const QString &name);
    // After a save refused because figures changed elsewhere: the user is
    // told what is stored and takes it (those rows show the stored figures)
    // or keeps what was typed, to be saved against the stored figures;
    // true when the save is to run again.
    bool answerStoredFigures(const QString &question, const QList<StaleStock> *stale);

    QTreeWidget *tree_ = nullptr;
    QLabel *productName_ = nullptr;
    PictureBox *picture_ = nullptr;
    ReportView *list_ = nullptr;
    LineEdit *cellEdit_ = nullptr;
    QPushButton *commit_ = nullptr;
    QGroupBox *group_ = nullptr;
    LineEdit *search_ = nullptr;
    QLabel *totalCount_ = nullptr;
    QLabel *currentCount_ = nullptr;
    QLabel *stockSum_ = nullptr;
    QLabel *valueSum_ = nullptr;
    QLabel *netSum_ = nullptr;
    QCheckBox *inStock_ = nullptr;
    QCheckBox *belowZero_ = nullptr;
    QMenu *emptyMenu_ = nullptr;  // 右键菜单
    QMenu *rowMenu_ = nullptr;    // 右键管理

    ListSorter ownSorter_;
    ListSorter *sorter_ = nullptr;
    // What the list shows, in words, for the head of a printed list.
    QString shownText_ = QStringLiteral("全部产品");
    StockFilter filter_ = StockFilter::None;
    QString treeNode_;
    QString treeParent_;
    // The cell of an open in-place edit (row -1 when none).
    int editRow_ = -1;
    int editColumn_ = -1;
    // Each row as listed, by ID: its days of use and stock, so that a save
    // writes only the rows the user corrected, and its price, which a
    // corrected stock's amounts are computed from.
    struct ListedRow {
        qint64 days = 0;
        qint64 stock = 0;
        money::Amount price;
    };
    QHash<qint64, ListedRow> listed_;
    // The money columns are made from each row's price and stock alone: a
    // fill whose prices and stocks (in order) are those the columns were last
    // fitted to keeps the widths, so listing the same rows again measures
    // nothing.
    quint64 listedAmounts_ = 0;
    std::optional<quint64> fittedAmounts_;
};

} // namespace moquan
