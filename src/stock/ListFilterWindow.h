#pragma once
// ListFilterWindow (设置方式显示): chooses what a purchase or sales list shows:
// every row, the rows between two dates, or the rows of one product.  It
// closes accepted on "确定"; the list then takes chosenView() and shows it
// (no view when nothing was ticked, and the list stays as it was).
#include "chrome/FramedWindow.h"
#include "listtools/ListFilter.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace moquan {

class LineEdit;
class SkinButton;

class ListFilterWindow : public FramedWindow {
    Q_OBJECT
public:
    // The list the view is for; the two lists share the window.
    enum class Target { Purchases, Sales };

    ListFilterWindow(Target target, QWidget *parent);
    ~ListFilterWindow() override;

    Target target() const { return target_; }
    // The view chosen by "确定"; empty when no option was ticked.
    std::optional<ListFilter> chosenView() const { return chosen_; }

public Q_SLOTS:
    // *Apply* ("确定").
    void apply();

protected:
    void done(int r) override;

private:
    void chooseAll();
    void chooseDates();
    void chooseProduct();
    void enableDates(bool on);
    void enableProduct(bool on);
    void quickSearch(const QString &text);
    // Products of one line often differ only at their end: the drop-down is
    // as wide as its longest name (within the screen) and each line's whole
    // name is its tooltip.
    void fitProductList();
    void openFinder();

    Target target_;
    QCheckBox *all_ = nullptr;
    QCheckBox *byDate_ = nullptr;
    QCheckBox *byName_ = nullptr;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QComboBox *product_ = nullptr;
    SkinButton *finder_ = nullptr;
    QLabel *quickLabel_ = nullptr;
    LineEdit *quick_ = nullptr;
    std::optional<ListFilter> chosen_;
};

} // namespace moquan
