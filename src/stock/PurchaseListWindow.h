#pragma once
// PurchaseListWindow (进货窗口): the purchases of a month, of all time, of a
// date range or of one product, with the quantity, amount and net totals
// below; new purchases three ways, changes, and deletions of one or of the
// ticked purchases with the stock restored.
#include "chrome/FramedWindow.h"
#include "listtools/ListSorting.h"
#include "stock/ListView.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;

namespace moquan {

class ReportModel;
class ReportView;

class PurchaseListWindow : public FramedWindow {
    Q_OBJECT
public:
    // The list's columns, by index.
    enum Column {
        ColProduct = 0,
        ColNumber,
        ColDate,
        ColPrice,
        ColNet,
        ColQuantity,
        ColTotal,
        ColTotalNet,
        ColRemark,
        ColOrderNumber,
        ColCategory,
        ColumnCount
    };

    explicit PurchaseListWindow(QWidget *parent = nullptr);
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); without it the window keeps its own.
    explicit PurchaseListWindow(ListSortMemory &sorting, QWidget *parent = nullptr);
    ~PurchaseListWindow() override;

    // The view shown, and showing another (the list filter's result).
    const ListView &listView() const { return view_; }
    void showView(const ListView &view);

    // The product of the list's current row, or of the row current last.
    QString currentProduct() const { return currentProduct_; }

    ReportModel *model() const;
    ReportView *view() const;

public Q_SLOTS:
    void modify();             // "修   改", menu "修改", a double-click
    void deleteCurrent();      // "删   除", menu "删除"
    void deleteChecked();      // "删除选中"
    void quickPurchase();      // menu "按直接快速进货方式"
    void purchaseByCategory(); // menu "按分类查找方式进货"
    void purchaseFromStock();  // "按缺货进货", menus "按缺货进货" and "进货"
    void openFilter();         // "查   找", menu "查找 "
    void exportList();         // "导出Excel", menu "导出": the view's purchases
    void printList();          // "打印列表"

private:
    PurchaseListWindow(ListSortMemory *sorting, QWidget *parent);
    void buildForm();
    // Lists the view in force again.
    void refill();
    void showMonth();
    void fitMoneyColumns();
    void onRightClicked(int row, const QPoint &globalPos);
    void layOutList();
    // The three totals side by side, each shown whole.
    void layOutTotals();

    ListView view_;
    QString currentProduct_;
    ListSortMemory ownSorting_;
    ListSortMemory *sorting_ = nullptr;

    ReportView *list_ = nullptr;
    QGroupBox *group_ = nullptr;
    QLabel *rule_ = nullptr;
    QCheckBox *checkAll_ = nullptr;
    QCheckBox *showAll_ = nullptr;
    QComboBox *year_ = nullptr;
    QComboBox *month_ = nullptr;
    QLabel *quantitySum_ = nullptr;
    QLabel *totalSum_ = nullptr;
    QLabel *netSum_ = nullptr;
    QMenu *purchaseMenu_ = nullptr; // 进货菜单
    QMenu *emptyMenu_ = nullptr;    // 管理
    QMenu *rowMenu_ = nullptr;      // 编辑
};

} // namespace moquan
