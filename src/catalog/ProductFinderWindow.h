#pragma once
// ProductFinderWindow (查询分类): picks a product by brand, then category,
// then name, or by quick search, and shows it in ProductInfoPopup beside the
// finder.  It closes accepted on *Choose the product*; the opener then takes
// chosenProduct() (empty when the user chose with no product selected).
#include "chrome/FramedWindow.h"

#include <QPointer>

class QComboBox;
class QListWidget;

namespace moquan {

class LineEdit;
class ProductMatchBox;

class ProductFinderWindow : public FramedWindow {
    Q_OBJECT
public:
    // `purchaseList` is the purchase list when it is open: while the popup
    // shows, the finder keeps 50 pixels right of that list's left edge.
    explicit ProductFinderWindow(QWidget *purchaseList = nullptr, QWidget *parent = nullptr);
    ~ProductFinderWindow() override;

    // The name selected in "产品", empty when none.
    QString selectedProductName() const;
    // The product chosen when the finder closed accepted.
    QString chosenProduct() const { return chosen_; }

public Q_SLOTS:
    // *Choose the product* ("确  定", double-click in "产品").
    void chooseProduct();

protected:
    void done(int r) override;
    void showEvent(QShowEvent *e) override;

private:
    void pickBrand(int index);
    void pickCategory(int index);
    void productSelected();
    // *Place the popup*.
    void placePopup();
    void moveBesidePurchaseList();

    QComboBox *brand_ = nullptr;
    QComboBox *category_ = nullptr;
    LineEdit *quick_ = nullptr;
    QListWidget *products_ = nullptr;
    QPointer<QWidget> purchaseList_;
    ProductMatchBox *matches_ = nullptr;
    QString chosen_;
};

} // namespace moquan
