#pragma once
// StockWindow (查看库存): the products with their stock, where the user types
// quantities (and, for a sale, picks a buyer) straight into the rows and then
// records them all at once, as sales of products in stock (selling) or
// purchases of products that ran short (purchasing).  It closes accepted when
// it changed the data, so the opener lists its rows again.
#include "chrome/FramedWindow.h"
#include "listtools/SortRule.h"
#include "stock/StockSheet.h"

#include <QList>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QMenu;

namespace moquan {

class LineEdit;
class ReportModel;
class ReportView;
class SkinButton;

class StockWindow : public FramedWindow {
    Q_OBJECT
public:
    using Mode = StockMode;

    explicit StockWindow(Mode mode, QWidget *parent = nullptr);
    // `sorting` keeps the list's last sorted column after the window closes
    // (the main window's); without it the window keeps its own.
    StockWindow(ListSorter &sorting, Mode mode, QWidget *parent = nullptr);
    ~StockWindow() override;

    Mode mode() const { return mode_; }
    ReportModel *model() const;
    ReportView *view() const;

    // Lists every product of a brand, or of one of its categories, whatever
    // its stock, as choosing them in "品牌" and "分类" does; an empty brand
    // lists every product.  What was typed into the rows is dropped.
    void browse(const QString &brand, const QString &category = {});
    // Whether rows were recorded (or data changed through a window opened
    // from here) since the window opened.
    bool changedData() const { return changed_; }
    // The suggested quantity of a row (purchasing mode, a short product with
    // nothing typed), shown greyed and not recorded; nullopt when none.
    std::optional<qint64> suggestion(int row) const;

public Q_SLOTS:
    // *Record the rows* (the record button "保存").
    void recordRows();
    // "采用建议数量" (right-click menu): the selected rows take their
    // suggested quantities, as if typed.
    void takeSelectedSuggestions();
    // "全部采用建议数量": every row takes its suggestion.
    void takeAllSuggestions();

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();
    void switchMode(QCheckBox *clicked);
    void setMode(Mode mode);
    void chooseBrand();
    void chooseCategory();
    // *Fill the list* for the mode and the brand or category chosen; false,
    // after the window said why, when the products could not be read.
    bool fillList();
    // The product of a row as stored now; nullopt when it is gone, and when
    // it could not be read, after the window said why.
    std::optional<StockProduct> storedProduct(qint64 id, bool *failed = nullptr);
    void updateTotals();
    void fitMoneyColumns();
    // Writes a row's cells again from its line.
    void showLine(int row);
    StockLine *lineAt(int row);
    void onDoubleClicked(int row, int column);
    void beginCellEdit(int row, int column);
    void commitCellEdit();
    void closeCellEdit();
    void showBuyers(int row);
    void pickBuyer();
    void editProduct(int row);
    void enterPurchase(int row);
    void layOutList();
    // Places the total labels side by side, each as wide as its text needs
    // (the form's width at least), so that a large total shows whole.
    void layOutTotals();
    void takeSuggestions(const QList<int> &rows);
    void showMenu(int row, const QPoint &globalPos);
    const StockLine *lineAt(int row) const;

    Mode mode_;
    ListSorter ownSorter_;
    ListSorter *sorter_ = nullptr;
    StockSelection selection_;
    QList<StockLine> lines_; // by the rows' hidden values
    // The widest amounts of the money columns (kMoneyColumns) since the
    // list was filled.
    std::array<MoneyWidth, 4> moneyWidths_;
    bool changed_ = false;

    QCheckBox *selling_ = nullptr;    // 现有的存货
    QCheckBox *purchasing_ = nullptr; // 缺陷的存货
    QComboBox *brand_ = nullptr;
    QComboBox *category_ = nullptr;
    ReportView *list_ = nullptr;
    LineEdit *cellEdit_ = nullptr;
    QMenu *menu_ = nullptr; // 右键菜单
    // The rows selected when the right button went down: the menu acts on
    // them, though the click itself selects the row under the pointer.
    QList<int> menuRows_;

    QPushButton *commit_ = nullptr;
    QListWidget *buyers_ = nullptr;
    QGroupBox *group_ = nullptr;
    QLabel *count_ = nullptr;
    QLabel *quantitySum_ = nullptr;
    QLabel *amountSum_ = nullptr;
    QLabel *netSum_ = nullptr;
    SkinButton *record_ = nullptr;
    SkinButton *close_ = nullptr;

    // The cell under edit (row -1 when none) and the row whose buyer is
    // being picked.
    int editRow_ = -1;
    int editColumn_ = -1;
    int buyerRow_ = -1;
};

} // namespace moquan
