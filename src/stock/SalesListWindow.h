#pragma once
// SalesListWindow (销售窗口): the sales of one month, of all time, of a date
// range or of one product, with their totals; from here sales are recorded,
// changed, looked for and deleted (the stock restored by the stock rule).
#include "chrome/FramedWindow.h"
#include "listtools/ListSorting.h"
#include "stock/ListView.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;

namespace moquan {

class ReportModel;
class ReportView;

class SalesListWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit SalesListWindow(QWidget *parent);
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); without it the window keeps its own.
    SalesListWindow(ListSortMemory &sorting, QWidget *parent);
    ~SalesListWindow() override;

    ReportModel *model() const;
    ReportView *view() const { return list_; }
    // What the list shows now.
    const ListView &listView() const { return view_; }

public Q_SLOTS:
    // *Show the view*: lists the current view again.
    void showView();
    void sell();
    void sellFromStock();
    void find();
    void modify();
    void deleteCurrent();
    void deleteChecked();
    void exportList();   // "导出Excel", menu "导出": the view's sales
    void printList();    // "打印列表"

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    SalesListWindow(ListSortMemory *sorting, QWidget *parent);
    void buildForm();
    void showAll();
    void showMonth();
    void checkAll();
    void rightClicked(int row, const QPoint &globalPos);
    void layOutList();
    // The three totals side by side, each shown whole.
    void layOutTotals();
    void fitColumns();

    ReportView *list_ = nullptr;
    QGroupBox *group_ = nullptr;
    QLabel *rule_ = nullptr;
    QCheckBox *checkAll_ = nullptr;
    QCheckBox *showAll_ = nullptr;
    QComboBox *year_ = nullptr;
    QComboBox *month_ = nullptr;
    QLabel *quantitySum_ = nullptr;
    QLabel *amountSum_ = nullptr;
    QLabel *netSum_ = nullptr;
    QMenu *rowMenu_ = nullptr;
    QMenu *emptyMenu_ = nullptr;
    ListView view_;
    ListSortMemory ownSorting_;
    ListSortMemory *sorting_ = nullptr;
};

} // namespace moquan
