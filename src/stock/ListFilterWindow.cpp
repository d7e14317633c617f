/*
 * A small modal dialog with three tickable options: all rows, a date range, or one product. Each
 * option enables only its own inputs, and ticking one unticks the others. Typing a quick code
 * refills the product drop-down from the catalogue, and the finder fills both the code and the
 * name from a chosen product. On 确定, apply turns the ticked option into a ListFilter stored in
 * chosen_, or clears chosen_ when none is ticked, and then accepts. Every close, accepted or not,
 * also closes the product info popup.
 */
#include "stock/ListFilterWindow.h"

#include "catalog/CatalogStore.h"
#include "catalog/ProductFinderWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "catalog/QuickCode.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/WindowRegistry.h"
#include "store/DateText.h"
#include "store/Schema.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

namespace moquan {

namespace {

} // namespace

ListFilterWindow::ListFilterWindow(Target target, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(316, 196), parent), target_(target)
{
    // Positions are fixed pixel rectangles inside the 316 by 196 frame.
    all_ = form::checkBox(this, QStringLiteral("全部查寻"), QStringLiteral("全部查寻 显示所有"),
                          QRect(9, 30, 168, 16));
    byDate_ = form::checkBox(this, QStringLiteral("按日期"), QStringLiteral("按日期"),
                             QRect(9, 62, 56, 24));
    from_ = form::datePicker(this, QStringLiteral("日期框1"), QRect(65, 62, 104, 24));
    form::label(this, QStringLiteral("标签到"), QStringLiteral("到"), QRect(177, 62, 16, 24));
    to_ = form::datePicker(this, QStringLiteral("日期框2"), QRect(197, 62, 104, 24));
    byName_ = form::checkBox(this, QStringLiteral("按名称"), QStringLiteral("按产品名称"),
                             QRect(9, 106, 88, 16));
    product_ = form::comboBox(this, QStringLiteral("购买产品"), QRect(92, 104, 141, 20));
    product_->lineEdit()->setMaxLength(kTextLength);
    finder_ = form::button(this, QStringLiteral("选择产品"), QStringLiteral("选择产品"),
                           QRect(234, 102, 64, 22), 3);
    quickLabel_ = form::label(this, QStringLiteral("标签8"), QStringLiteral("快速取词"),
                              QRect(36, 131, 48, 16));
    quick_ = form::edit(this, QStringLiteral("快速取词"), QRect(92, 129, 117, 17));
    quick_->setColumnLimit(kTextLength);
    QLabel *rule = form::label(this, QStringLiteral("标签2"), QString(), QRect(0, 154, 315, 3));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    SkinButton *ok = form::button(this, QStringLiteral("确定"), QStringLiteral("确定"),
                                  QRect(72, 163, 64, 22), 1);
    SkinButton *cancel = form::button(this, QStringLiteral("取消"), QStringLiteral("取消"),
                                      QRect(176, 163, 64, 22), 2);

    // Nothing is ticked at first, so the date and product inputs stay disabled until their box is
    // ticked.
    enableDates(false);
    enableProduct(false);

    // clicked fires only on a user's click, not on setChecked, so the choose slots can untick the
    // other boxes without setting each other off.
    connect(all_, &QCheckBox::clicked, this, &ListFilterWindow::chooseAll);
    connect(byDate_, &QCheckBox::clicked, this, &ListFilterWindow::chooseDates);
    connect(byName_, &QCheckBox::clicked, this, &ListFilterWindow::chooseProduct);
    connect(quick_, &QLineEdit::textChanged, this, &ListFilterWindow::quickSearch);
    // The box is narrower than many names: its tooltip shows the whole one.
    connect(product_, &QComboBox::editTextChanged, product_, &QWidget::setToolTip);
    connect(finder_, &QPushButton::clicked, this, &ListFilterWindow::openFinder);
    connect(ok, &QPushButton::clicked, this, &ListFilterWindow::apply);
    connect(cancel, &QPushButton::clicked, this, &ListFilterWindow::frameClose);

    setUpFrame();
    skinButtons();
}

ListFilterWindow::~ListFilterWindow() = default;

void ListFilterWindow::enableDates(bool on)
{
    from_->setEnabled(on);
    to_->setEnabled(on);
}

void ListFilterWindow::enableProduct(bool on)
{
    product_->setEnabled(on);
    finder_->setEnabled(on);
    quick_->setEnabled(on);
    quickLabel_->setEnabled(on);
}

// The three boxes act as a group in which at most one is ticked; unticking
// one leaves the others as they are.
void ListFilterWindow::chooseAll()
{
    // Unticking 全部查寻 needs no work, because it has no inputs of its own.
    if (!all_->isChecked())
        return;
    byDate_->setChecked(false);
    byName_->setChecked(false);
    enableDates(false);
    enableProduct(false);
}

void ListFilterWindow::chooseDates()
{
    // Unticking only disables the dates and leaves the other boxes as they are, so possibly none
    // is ticked; apply reads that as no view.
    if (!byDate_->isChecked()) {
        enableDates(false);
        return;
    }
    enableDates(true);
    all_->setChecked(false);
    byName_->setChecked(false);
    enableProduct(false);
}

void ListFilterWindow::chooseProduct()
{
    if (!byName_->isChecked()) {
        enableProduct(false);
        return;
    }
    enableProduct(true);
    all_->setChecked(false);
    byDate_->setChecked(false);
    enableDates(false);
}

void ListFilterWindow::quickSearch(const QString &text)
{
    // Each keystroke runs a catalogue query. An empty or failed result leaves the drop-down list
    // empty.
    const Result<QStringList> names = CatalogStore().quickMatches(text);
    // The matches are offered in the box's list; the box itself stays empty
    // until the user picks one (or types a name).
    product_->clear();
    if (names)
        product_->addItems(*names);
    // Adding items to an empty box makes the first one current; index -1 keeps a match from
    // slipping into the edit text.
    product_->setCurrentIndex(-1);
    // Matches that could not be read are not "no matches".
    if (!names)
        dialogs().messageBox(this, readFailureText(QStringLiteral("产品列表"), names.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
    // This is cleared after any message box as well, so a failed search also leaves the box empty.
    product_->setEditText(QString());
    fitProductList();
}

void ListFilterWindow::fitProductList()
{
    QAbstractItemView *view = product_->view();
    const QFontMetrics fm(view->font());
    int widest = 0;
    // Each item gets its full name as a tooltip, and the widest text is measured in the view's own
    // font.
    for (int i = 0; i < product_->count(); ++i) {
        const QString name = product_->itemText(i);
        product_->setItemData(i, name, Qt::ToolTipRole);
        widest = qMax(widest, fm.horizontalAdvance(name));
    }
    // The line's own margins, the list's frame and a scroll bar beside it.
    const int margins = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view)
        + 2 * view->frameWidth() + 8;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // Example: a widest name of 300 px, margins of 20 px and a 16 px scroll bar ask for 336 px,
    // which is then capped at the screen's available width.
    int width = widest + margins + scrollBar;
    if (const QScreen *screen = product_->screen())
        width = qMin(width, screen->availableGeometry().width());
    // The drop-down never gets narrower than the combo box itself.
    view->setMinimumWidth(qMax(width, product_->width()));
}

void ListFilterWindow::openFinder()
{
    ProductFinderWindow finder(nullptr, this);
    // A cancelled finder or an empty choice leaves both fields untouched.
    if (finder.exec() != QDialog::Accepted || finder.chosenProduct().isEmpty())
        return;
    const QString name = finder.chosenProduct();
    // The finder's choice is the product: the search on its quick code lists
    // its neighbours, but the chosen name stays in the box.
    quick_->setText(quickCode(name));
    // The name must be set after the code: setting the code runs quickSearch, which empties the
    // box.
    product_->setEditText(name);
}

void ListFilterWindow::apply()
{
    if (all_->isChecked()) {
        ListFilter v;
        v.kind = ListFilter::Kind::All;
        chosen_ = v;
    } else if (byDate_->isChecked()) {
        const QDate from = from_->date();
        const QDate to = to_->date();
        // Equal dates are allowed and give a one-day range. A reversed range shows a message and
        // keeps the window open.
        if (to < from) {
            dialogs().messageBox(this, QStringLiteral("请注意开始日期和结束日期！"));
            return;
        }
        ListFilter v;
        v.kind = ListFilter::Kind::DateRange;
        v.from = dateText(from);
        v.to = dateText(to);
        chosen_ = v;
    } else if (byName_->isChecked()) {
        ListFilter v;
        v.kind = ListFilter::Kind::Product;
        // The text is used as it stands, even when empty, and filteredRows matches the product
        // column against it exactly.
        v.product = product_->currentText();
        chosen_ = v;
    } else {
        // The window still closes as accepted, so the caller has to test chosenView() rather than
        // rely on the dialog result alone.
        chosen_.reset();
    }
    accept();
}

void ListFilterWindow::done(int r)
{
    // The product info popup is closed on every way out, accept or cancel, before the dialog
    // itself finishes.
    ProductInfoPopup::closePopup();
    FramedWindow::done(r);
}

} // namespace moquan
