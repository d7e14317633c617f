#pragma once
// SaleEntryWindow (销售): records a new sale or changes or deletes one, the
// stock moving with it by the stock rule for sales (StockStore).  It closes
// accepted when it saved or deleted; the sales list then lists its view again.
#include "chrome/FramedWindow.h"
#include "stock/SaleStore.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QListWidget;

namespace moquan {

class DatePickerButton;
class LineEdit;
class ProductMatchBox;
class SkinButton;
class TextEdit;

class SaleEntryWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode {
        New,    // a new sale
        Modify, // the sale `saleId`
    };

    // `saleId` is the sale to change (Modify); unused for a new sale.
    SaleEntryWindow(Mode mode, qint64 saleId, QWidget *parent);
    // A new sale dated `presetDate` (a date text) when it is not empty.
    SaleEntryWindow(Mode mode, qint64 saleId, const QString &presetDate, QWidget *parent);
    // Opened over the sales list `beside`: the window sits beside it, so
    // that it and the product's popup leave the list's rows in sight.
    SaleEntryWindow(Mode mode, qint64 saleId, QWidget *beside, QWidget *parent);
    ~SaleEntryWindow() override;

    Mode mode() const { return mode_; }
    qint64 saleId() const { return saleId_; }

public Q_SLOTS:
    // *Save* ("保存").
    void save();
    // *Delete the sale* ("删除", Modify only).
    void deleteSale();
    // *Pick a product*: the product's figures into the form.
    void pickProduct(const QString &name);

protected:
    void done(int r) override;
    void showEvent(QShowEvent *e) override;

private:
    void fillCustomers();
    // False (after saying why) when the sale could not be read.
    bool loadSale();
    // Fills the boxes with a sale as stored; a save is checked against it.
    void showSale(const Sale &sale);
    // Whether a sale may name this buyer.  A name not in the register is
    // offered to it: on yes the customer editor opens with the name, and
    // `*name` becomes the name saved there (and `*added` true).  False when
    // she was not added, and when the register could not be read, after the
    // window said why.
    bool knownBuyer(QString *name, bool *added = nullptr);
    // After a quick search: until a match is picked no product is chosen,
    // and its figures go.
    void forgetProduct();
    void openFinder();
    void viewProduct();
    void viewCustomer();
    // Opens 增加客户 with `name` filled in; the name saved there, now the
    // buyer, or empty when none was saved.
    QString addCustomer(const QString &name);
    void recomputeFromQuantity();
    void recomputeTotals();
    void recomputeUseUntil();
    // The price and the use-until date as the window fills them in; what the
    // user types over them is told apart from them on saving.
    void showPrice(money::Amount price);
    void showUseUntil(const QString &date);
    void showPopup();

    Mode mode_;
    qint64 saleId_ = 0;
    QWidget *beside_ = nullptr;
    // The sale as read when the boxes were filled (Modify), so that another
    // desk's change is never written over unseen.
    Sale shown_;
    qint64 stockRead_ = 0;
    qint64 storedQuantity_ = 0;
    money::Amount shownPrice_;
    QString shownUseUntil_;
    // The last use-until date could not be worked out (its product could not
    // be read) and the user was told.
    bool useUntilUnread_ = false;

    LineEdit *saleNumber_ = nullptr;
    QComboBox *customer_ = nullptr;
    LineEdit *product_ = nullptr;
    LineEdit *quick_ = nullptr;
    SkinButton *finder_ = nullptr;
    QListWidget *list_ = nullptr;
    ProductMatchBox *matches_ = nullptr;
    LineEdit *date_ = nullptr;
    DatePickerButton *datePicker_ = nullptr;
    LineEdit *productNumber_ = nullptr;
    LineEdit *useUntil_ = nullptr;
    DatePickerButton *useUntilPicker_ = nullptr;
    LineEdit *stock_ = nullptr;
    LineEdit *price_ = nullptr;
    LineEdit *quantity_ = nullptr;
    LineEdit *amount_ = nullptr;
    LineEdit *netAmount_ = nullptr;
    TextEdit *comment_ = nullptr;
    LineEdit *reminder_ = nullptr;
    QCheckBox *autoOrder_ = nullptr;
    SkinButton *save_ = nullptr;
    SkinButton *delete_ = nullptr;
};

// A new sale number: year, month, day, hour, minute and second, each without
// leading zeros, joined with nothing between them.
QString newSaleNumber(const QDateTime &now);

} // namespace moquan
