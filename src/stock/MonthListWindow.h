#pragma once
// MonthListWindow: the form the purchase list and the sales list share.  A
// list of the book's rows of one month, of all time, of a date range or of
// one product; under it 全选, 显示全部, the 年 and 月 boxes, the three totals
// and nine buttons: two that enter new rows (the list's own), 查找, 修改,
// 删除, 删除选中, 导出Excel, 打印列表 and 退出.  Every action the two lists have
// in common lives here; a list hands over its form (places, columns, words)
// and supplies its store calls, its rows and the entry window that changes a
// row.
//
// A list builds in two steps: its constructor passes its form to this one,
// connects its own two entry buttons and menus, and then calls open(),
// which lists the current month (the rows come from the list's virtuals, so
// they cannot be read from this constructor).
#include "chrome/FramedWindow.h"
#include "listtools/HeaderSorting.h"
#include "listtools/ListExport.h"
#include "listtools/ListFilter.h"
#include "listtools/ReportModel.h"
#include "stock/ListFilterWindow.h"
#include "stock/StockWindow.h"
#include "store/Money.h"
#include "store/Result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace moquan {

class ReportView;

// The sums under a list, added up exactly as its rows are read.
struct MonthListSums {
    double quantity = 0;
    money::Amount amount;
    money::Amount net;
};

// One list's form: where its controls sit, its columns and the words that
// differ between the two lists.
struct MonthListForm {
    const QMetaObject *window = nullptr; // the list's class, for its row of the window table
    QSize size;
    QList<ReportColumn> columns;
    QList<int> hiddenColumns;
    // The columns that widen to show their widest text whole, each with the
    // form's width as the least.
    QList<QPair<int, int>> fittedColumns;
    // The same for columns of texts (order numbers).
    QList<QPair<int, int>> fittedTextColumns;
    ListSorter ListSortMemory::*sorter = nullptr;

    QRect list;
    QRect group;
    // Inside the group box.
    QRect checkAll, showAll, byMonthLabel, year, yearLabel, month, monthLabel;
    std::array<QRect, 3> totals; // 总数量, 现有产品总余额, 现有产品净额
    // What the rows are, in the totals' words: "进货" gives 总进货数量 and
    // 总进货金额, "销售" 总销售数量 and 总销售金额.
    QString totalsWord;
    int totalsLeft = 0;          // where the totals row starts when they widen
    QRect rule;
    int buttonTop = 0;
    std::array<int, 9> buttonLeft{};
    // The two buttons that enter new rows: object name and text.
    std::array<std::pair<QString, QString>, 2> entryButtons;

    // A window made larger or smaller: the list takes the window's height
    // less `heightLess`, the group box overlaps the list's bottom by
    // `groupOverlap`.  With `formPlacesAtFormSize`, a window at its form size
    // keeps the form's places until it is first resized.
    int heightLess = 0;
    int groupOverlap = 0;
    bool formPlacesAtFormSize = false;

    // The menu popped up on a row (修改, 删除) and the one popped up on no row
    // (the stock-window entry, find, 导出, 退出).
    QString rowMenu;
    QString emptyMenu;
    QString emptyMenuEntry; // opens the stock window
    QString emptyMenuFind;

    StockWindow::Mode stockMode = StockWindow::Mode::Purchasing;
    ListFilterWindow::Target filterTarget = ListFilterWindow::Target::Purchases;
    QString printTitle;  // "进货列表"
    QString readFailure; // what could not be read: "无法读取" + this + "：" + the reason
};

class MonthListWindow : public FramedWindow {
    Q_OBJECT
public:
    ~MonthListWindow() override;

    ReportModel *model() const;
    ReportView *view() const { return list_; }

    // The view shown, and showing another (the list filter's result).
    const ListFilter &listView() const { return view_; }
    void showView(const ListFilter &view);

public Q_SLOTS:
    // Lists the view in force again: after an entry window saved, a
    // deletion, or for a caller that changed the book.
    void refill();
    void readAgain() override { refill(); }
    void modify();        // "修   改", menu "修改", a double-click
    void deleteCurrent(); // "删   除", menu "删除"
    void deleteChecked(); // "删除选中"
    void openFromStock(); // the second entry button and the no-row menu's first item
    void openFilter();    // "查   找"
    void exportList();    // "导出Excel", menu "导出": the view's rows
    void printList();     // "打印列表"

protected:
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); null, the window keeps its own.
    MonthListWindow(const MonthListForm &form, ListSortMemory *sorting, QWidget *parent);

    // The list's current month listed, the buttons skinned: the last step
    // of the list's constructor.
    void open();

    // The two entry buttons, for the list to connect.
    QPushButton *entryButton(int which) const { return entryButtons_.at(which); }
    // Lists the view again when the window opened from here saved something.
    void refillIfAccepted(int dialogResult);

    // ---- What each list supplies --------------------------------------
    // The rows of `view` into `rows` (made their full size first, and filled
    // straight from the store without a copy between), their sums into `sums`.
    virtual Done readRows(const ListFilter &view, ReportRows &rows, MonthListSums &sums) = 0;
    virtual Done deleteRow(qint64 id) = 0;
    // All of them or none.
    virtual Done deleteRows(const QList<qint64> &ids) = 0;
    virtual ExportQuery exportQuery(const ListFilter &view) const = 0;
    // Opens the list's entry window on a row to change or delete it; its dialog result.
    virtual int editRow(int row) = 0;

private:
    void buildForm();
    void showMonth();
    void showTotals(const MonthListSums *sums);
    void onRightClicked(int row, const QPoint &globalPos);
    void layOutList();
    // The three totals side by side, each shown whole.
    void layOutTotals();

    const MonthListForm form_;
    ListFilter view_;
    ListSortMemory ownSorting_;
    ListSortMemory *sorting_ = nullptr;

    ReportView *list_ = nullptr;
    QGroupBox *group_ = nullptr;
    QLabel *rule_ = nullptr;
    QCheckBox *checkAll_ = nullptr;
    QCheckBox *showAll_ = nullptr;
    QComboBox *year_ = nullptr;
    QComboBox *month_ = nullptr;
    std::array<QLabel *, 3> totals_{};
    std::array<QPushButton *, 2> entryButtons_{};
    QMenu *rowMenu_ = nullptr;
    QMenu *emptyMenu_ = nullptr;
};

} // namespace moquan
