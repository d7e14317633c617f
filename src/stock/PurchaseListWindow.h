#pragma once
// PurchaseListWindow (进货窗口): the purchases of a month, of all time, of a
// date range or of one product, with the quantity, amount and net totals
// below; new purchases three ways, changes, and deletions of one or of the
// ticked purchases with the stock restored.
#include "stock/MonthListWindow.h"

#include <QString>

class QMenu;

namespace moquan {

class PurchaseListWindow : public MonthListWindow {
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

    // The product of the list's current row, or of the row current last.
    QString currentProduct() const { return currentProduct_; }

public Q_SLOTS:
    void quickPurchase();      // menu "按直接快速进货方式"
    void purchaseByCategory(); // menu "按分类查找方式进货"

protected:
    Done readRows(const ListFilter &view, ReportRows &rows, MonthListSums &sums) override;
    Done deleteRow(qint64 id) override;
    Done deleteRows(const QList<qint64> &ids) override;
    ExportQuery exportQuery(const ListFilter &view) const override;
    int editRow(int row) override;

private:
    PurchaseListWindow(ListSortMemory *sorting, QWidget *parent);

    QString currentProduct_;
    QMenu *purchaseMenu_ = nullptr; // 进货菜单
};

} // namespace moquan
