#pragma once
// ProductMatchBox: the quick search of a product that the purchase entry, the
// sale entry and the product finder share.  What is typed into the window's
// "快速取词" box lists the products whose quick code or number matches it.
//
// In an entry the list drops below the product box: it shows while it has
// lines and the focus is in the product or quick-search box, is no taller
// than its lines, never takes the focus (a click on a line picks it while the
// focus stays where the search was typed), and a line picked is handed on
// through picked().  In the finder the list is the window's own list of
// products, always shown, and the window handles its selection.
//
// The window keeps its controls (names, places, texts); the box only drives
// them, so the behaviour is written once.
#include <QObject>
#include <QString>

class QListWidget;
class QWidget;

namespace moquan {

class LineEdit;

class ProductMatchBox : public QObject {
    Q_OBJECT
public:
    // A list that drops below `productBox`.  Its height when built is the
    // most it grows to.
    static ProductMatchBox *dropDown(QWidget *window, LineEdit *quick, LineEdit *productBox,
                                     QListWidget *list);
    // A list that the window shows at all times.
    static ProductMatchBox *inList(QWidget *window, LineEdit *quick, QListWidget *list);

    // Writes into the quick-search box without a search: the finder writes
    // the quick code of the product selected, and its list must stay.
    void setQuickTextQuietly(const QString &text);
    // Hides a dropped list (a product was picked).
    void closeList();

Q_SIGNALS:
    // After every search; `read` is false when the matches could not be read
    // (the user was told, and the list is empty).
    void searched(bool read);
    // A line of a dropped list was clicked.
    void picked(const QString &name);

private:
    ProductMatchBox(QWidget *window, LineEdit *quick, LineEdit *productBox, QListWidget *list);
    void search(const QString &text);
    void showList();
    void focusLeft();

    QWidget *window_;
    LineEdit *quick_;
    LineEdit *productBox_; // null for a list always shown
    QListWidget *list_;
    int maxHeight_;
    bool quiet_ = false;
};

} // namespace moquan
