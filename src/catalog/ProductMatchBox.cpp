/*
 * Drives a quick product search: each change of the quick box's text asks CatalogStore for
 * matching product names and refills the list with them. A box built by dropDown keeps its list
 * hidden and above the form, without focus. It shows the list after each search and on entry to
 * the product box, and hides it shortly after the focus leaves both boxes. A line clicked or
 * activated there is passed on through picked(). A box built by inList, with a null product box,
 * only refills the list the window shows.
 */
#include "catalog/ProductMatchBox.h"

#include "catalog/CatalogStore.h"
#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "store/Result.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>

namespace moquan {

ProductMatchBox *ProductMatchBox::dropDown(QWidget *window, LineEdit *quick, LineEdit *productBox,
                                           QListWidget *list)
{
    return new ProductMatchBox(window, quick, productBox, list);
}

ProductMatchBox *ProductMatchBox::inList(QWidget *window, LineEdit *quick, QListWidget *list)
{
    return new ProductMatchBox(window, quick, nullptr, list);
}

ProductMatchBox::ProductMatchBox(QWidget *window, LineEdit *quick, LineEdit *productBox,
                                 QListWidget *list)
    : QObject(window), window_(window), quick_(quick), productBox_(productBox), list_(list),
      maxHeight_(list->height())
{
    connect(quick_, &QLineEdit::textChanged, this, &ProductMatchBox::search);
    // An in-list box stops here: its list keeps its own focus policy and visibility, and no pick
    // is reported.
    if (!productBox_)
        return;
    // A list without focus lets a click pick a line while the focus stays in the box being typed
    // in, so focusLeft does not hide it first.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->hide();
    list_->raise();
    connect(productBox_, &LineEdit::focusEntered, this, &ProductMatchBox::showList);
    connect(productBox_, &LineEdit::focusLeft, this, &ProductMatchBox::focusLeft);
    connect(quick_, &LineEdit::focusLeft, this, &ProductMatchBox::focusLeft);
    // Clicks and activation both pass the line's text on; the list stays open until the window
    // calls closeList.
    const auto pick = [this](QListWidgetItem *item) { Q_EMIT picked(item->text()); };
    connect(list_, &QListWidget::itemClicked, this, pick);
    connect(list_, &QListWidget::itemActivated, this, pick);
}

void ProductMatchBox::setQuickTextQuietly(const QString &text)
{
    // setText emits textChanged, which runs search directly within the call, so search sees the
    // flag.
    quiet_ = true;
    quick_->setText(text);
    quiet_ = false;
}

void ProductMatchBox::closeList()
{
    if (productBox_)
        list_->hide();
}

void ProductMatchBox::search(const QString &text)
{
    if (quiet_)
        return;
    // A failed read leaves the list cleared and empty; the failure is reported below.
    const Result<QStringList> names = CatalogStore().quickMatches(text);
    {
        // Refilling the list is not the user's choice of a product: the
        // finder's selection handler would write the quick code of "no
        // product" over what is being typed.
        const QSignalBlocker block(list_);
        list_->clear();
        if (names)
            list_->addItems(*names);
    }
    // With no lines, whether from no matches or a failed read, showList hides a dropped list.
    showList();
    // Matches that could not be read are not "no matches".
    if (!names)
        dialogs().messageBox(window_, readFailureText(QStringLiteral("产品列表"), names.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
    // Emitted after the warning box has been closed, so a listener sees the list already refilled.
    Q_EMIT searched(bool(names));
}

void ProductMatchBox::showList()
{
    if (!productBox_)
        return;
    // A disabled list, or one with no lines, is hidden rather than shown empty.
    if (!list_->isEnabled() || list_->count() == 0) {
        list_->hide();
        return;
    }
    form::fitListHeight(list_, maxHeight_);
    list_->show();
    list_->raise();
}

void ProductMatchBox::focusLeft()
{
    // The focus may be passing from one of the two boxes to the other.
    QTimer::singleShot(0, this, [this] {
        if (!productBox_->hasFocus() && !quick_->hasFocus())
            list_->hide();
    });
}

} // namespace moquan
