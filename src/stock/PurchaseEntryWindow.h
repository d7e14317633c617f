#pragma once
// PurchaseEntryWindow (进货添加): records one purchase, or changes or deletes
// the one its opener names, with the product's stock moved by the purchase
// rule (PurchaseStore).  It shows the product's stock before and after and what
// the purchase and the stock are worth, with the product's popup beside it.
// It closes accepted once it has stored a change, so the opener lists its
// rows again.
#include "chrome/FramedWindow.h"
#include "stock/PurchaseStore.h"

#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace moquan {

class DatePickerButton;
class LineEdit;
class ProductMatchBox;
class TextEdit;

class PurchaseEntryWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode {
        ForProduct = 1, // a new purchase of a given product (finder, product editor)
        Modify = 2,     // change or delete a stored purchase
        Quick = 3,      // a new purchase, the product chosen in this window
        FromStock = 4,  // a new purchase of a product of the stock window
    };

    // What the opener hands over.
    struct Opening {
        Mode mode = Mode::Quick;
        // The product to purchase.  In Quick mode the product the figures
        // start with (the purchase list's current row), used while "产品名称"
        // is left untouched.
        QString product;
        qint64 purchaseId = 0; // Modify: the purchase's id
        QString presetDate;    // a DateText that replaces today, or empty
        // The window the entry sits beside (the purchase list it was opened
        // over), so that it and the product's popup leave the list's rows
        // in sight; none, it stays where the frame puts it.
        QWidget *beside = nullptr;

        static Opening forProduct(const QString &product);
        static Opening fromStock(const QString &product);
        static Opening quick(const QString &product, const QString &presetDate = {});
        static Opening modify(qint64 purchaseId, const QString &product);
    };

    explicit PurchaseEntryWindow(const Opening &opening, QWidget *parent = nullptr);
    ~PurchaseEntryWindow() override;

    Mode mode() const { return opening_.mode; }
    // The product the purchase is of now.
    QString product() const { return product_; }

public Q_SLOTS:
    void save();           // "确   定"
    void deletePurchase(); // "删   除" (Modify only)
    void viewProduct();    // "查看商品"

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void buildForm();
    // *Load the product figures* of product().
    void loadFigures();
    // False (after saying why) when the purchase could not be read.
    bool loadPurchase();
    // Fills the boxes with a purchase as stored; a save is checked against it.
    void showPurchase(const PurchaseRow &row);
    void recompute();
    void pickProduct(const QString &name);
    void showPopup();

    Opening opening_;
    // The purchase as read when the boxes were filled (Modify), so that
    // another desk's change is never written over unseen.
    PurchaseRow shown_;
    QString product_;
    qint64 stockBefore_ = 0;
    qint64 oldQuantity_ = 0;
    // The price the figures were last worked out at, which the purchase is
    // then made at; none while no product is found.
    std::optional<money::Amount> shownPrice_;
    QString figuresProduct_; // the product they were worked out for
    // The product could not be read for them, and the user was told.
    bool figuresUnread_ = false;

    LineEdit *number_ = nullptr;
    LineEdit *quick_ = nullptr;
    LineEdit *name_ = nullptr;
    QListWidget *list_ = nullptr;
    ProductMatchBox *matches_ = nullptr;
    LineEdit *before_ = nullptr;
    LineEdit *quantity_ = nullptr;
    LineEdit *after_ = nullptr;
    LineEdit *date_ = nullptr;
    DatePickerButton *picker_ = nullptr;
    TextEdit *remark_ = nullptr;
    QLabel *budget_ = nullptr;
    QLabel *stockValue_ = nullptr;
    QLabel *afterValue_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *delete_ = nullptr;
};

} // namespace moquan
