#pragma once
// ProductInfoPopup: a small window, not modal, that shows one product's
// name, number, price, introduction and picture beside the product finder
// and the entry windows.  At most one is open; its openers show it for a
// product name and it keeps that name while it is open.
#include "chrome/FramedWindow.h"

#include <QPointer>

class QLabel;

namespace moquan {

class PictureBox;
class TextEdit;

class ProductInfoPopup : public FramedWindow {
    Q_OBJECT
public:
    ~ProductInfoPopup() override;

    // The open popup, or nullptr.
    static ProductInfoPopup *current();
    // Shows the product in the open popup, or in a new one (not modal, shown
    // without taking the focus) when none is open.  `owner` is the window
    // the popup belongs to: it stays usable above that window's modal dialog
    // and goes when that window goes.  An empty name closes the popup and
    // gives nullptr.
    static ProductInfoPopup *show(const QString &productName, QWidget *owner);
    // Closes the open popup, if any.
    static void closePopup();

    // The product shown; empty once the popup has closed.
    QString productName() const { return productName_; }
    // *Place the popup*: left edge on the anchor's right edge, same top;
    // raised above the other windows without taking the focus.
    void placeBeside(QWidget *anchor);
    // Places the popup beside the anchor now and again whenever the anchor
    // moves or changes size, until it follows another window.
    void follow(QWidget *anchor);
    QWidget *anchor() const { return anchor_; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ProductInfoPopup(QWidget *parent);
    // *Fill the popup* from the product named productName_.
    void fill();
    void popupClosed();

    QString productName_;
    QLabel *name_ = nullptr;
    PictureBox *picture_ = nullptr;
    QLabel *number_ = nullptr;
    QLabel *price_ = nullptr;
    TextEdit *introduction_ = nullptr;
    QPointer<QWidget> anchor_;
    bool closed_ = false;
};

} // namespace moquan
