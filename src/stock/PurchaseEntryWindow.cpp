#include "stock/PurchaseEntryWindow.h"

#include "catalog/CatalogStore.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "catalog/ProductMatchBox.h"
#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "stock/PurchaseStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QListWidget>

namespace moquan {

PurchaseEntryWindow::Opening PurchaseEntryWindow::Opening::forProduct(const QString &product)
{
    return {Mode::ForProduct, product, 0, {}};
}

PurchaseEntryWindow::Opening PurchaseEntryWindow::Opening::fromStock(const QString &product)
{
    return {Mode::FromStock, product, 0, {}};
}

PurchaseEntryWindow::Opening PurchaseEntryWindow::Opening::quick(const QString &product,
                                                                 const QString &presetDate)
{
    return {Mode::Quick, product, 0, presetDate};
}

PurchaseEntryWindow::Opening PurchaseEntryWindow::Opening::modify(qint64 purchaseId,
                                                                  const QString &product)
{
    return {Mode::Modify, product, purchaseId, {}};
}

PurchaseEntryWindow::PurchaseEntryWindow(const Opening &opening, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(393, 296), parent), opening_(opening),
      product_(opening.product)
{
    buildForm();
    setUpFrame();
    setMaximizeEnabled(false);

    loadFigures();
    if (mode() == Mode::Modify) {
        // A purchase that could not be read is not shown as an empty one,
        // nor saved over with empty boxes.
        if (loadPurchase())
            delete_->setEnabled(true);
        else
            ok_->setEnabled(false);
    } else {
        date_->setText(todayDateText());
        number_->setText(defaultPurchaseNumber(QDateTime::currentDateTime()));
    }
    if (mode() == Mode::Quick) {
        name_->setEnabled(true);
        quick_->setEnabled(true);
        list_->setEnabled(true);
    }
    if (!opening_.presetDate.isEmpty())
        date_->setText(opening_.presetDate);
    recompute();
    skinButtons();
}

PurchaseEntryWindow::~PurchaseEntryWindow()
{
    // The boxes lose the focus as the window's children are destroyed, after
    // this window is gone: they must not call back into it.
    disconnect(name_, nullptr, this, nullptr);
    disconnect(quick_, nullptr, this, nullptr);
    // Gone without being closed: the popup goes all the same.
    if (isVisible())
        ProductInfoPopup::closePopup();
}

void PurchaseEntryWindow::buildForm()
{
    auto caption = [this](const QString &text, QRect geom) {
        form::label(this, QStringLiteral("标签") + text, text, geom);
    };
    caption(QStringLiteral("进货单号"), QRect(20, 33, 68, 20));
    number_ = form::edit(this, QStringLiteral("进货单号"), QRect(89, 33, 120, 20));
    number_->setColumnLimit(kTextLength);
    caption(QStringLiteral("快速取词"), QRect(230, 32, 56, 20));
    quick_ = form::edit(this, QStringLiteral("快速取词"), QRect(287, 32, 81, 20));
    quick_->setColumnLimit(kTextLength);
    quick_->setEnabled(false);
    caption(QStringLiteral("产品名称"), QRect(20, 59, 68, 20));
    name_ = form::edit(this, QStringLiteral("产品名称"), QRect(89, 59, 199, 20));
    name_->setColumnLimit(kTextLength);
    name_->setEnabled(false);
    auto *view = form::button(this, QStringLiteral("查看商品"), QStringLiteral("查看商品"),
                              QRect(294, 58, 64, 22), 1);
    caption(QStringLiteral("进货前库存数"), QRect(8, 84, 80, 20));
    before_ = form::edit(this, QStringLiteral("进货前库存数"), QRect(89, 84, 120, 20));
    before_->setEnabled(false);
    caption(QStringLiteral("本次进货数"), QRect(20, 109, 68, 20));
    quantity_ = form::edit(this, QStringLiteral("本次进货数"), QRect(89, 109, 105, 20));
    quantity_->setMaxLength(20);
    caption(QStringLiteral("进货后库存数"), QRect(8, 135, 80, 20));
    after_ = form::edit(this, QStringLiteral("进货后库存数"), QRect(89, 135, 120, 20));
    after_->setEnabled(false);
    caption(QStringLiteral("进货日期"), QRect(20, 161, 68, 20));
    date_ = form::edit(this, QStringLiteral("日期框"), QRect(89, 161, 105, 20));
    date_->setMaxLength(kTextLength);
    picker_ = form::datePickerButton(this, QStringLiteral("日期框1"), QRect(194, 161, 16, 20));
    caption(QStringLiteral("进货备注"), QRect(20, 187, 68, 20));
    remark_ = form::multiEdit(this, QStringLiteral("进货备注"), QRect(89, 187, 286, 60));

    QGroupBox *group =
        form::groupBox(this, QStringLiteral("分组框1"), QString(), QRect(214, 101, 161, 82));
    budget_ = form::label(group, QStringLiteral("本次预算金额"),
                          QStringLiteral("本次预算金额:") + money::Amount().text(), QRect(8, 12, 148, 20));
    stockValue_ =
        form::label(group, QStringLiteral("原有库存金额"),
                    QStringLiteral("原有库存金额:") + money::Amount().text(), QRect(8, 34, 148, 20));
    afterValue_ =
        form::label(group, QStringLiteral("进货后总金额"),
                    QStringLiteral("进货后总金额:") + money::Amount().text(), QRect(8, 56, 148, 20));

    ok_ = form::button(this, QStringLiteral("确定"), QStringLiteral("确   定"),
                       QRect(90, 263, 64, 22), 2);
    delete_ = form::button(this, QStringLiteral("删除"), QStringLiteral("删   除"),
                           QRect(170, 263, 64, 22), 3);
    delete_->setEnabled(false);
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退   出"),
                              QRect(250, 263, 64, 22), 4);

    // The list of the quick search drops over the figures below the name,
    // the form's height at most.
    list_ = form::listBox(this, QStringLiteral("列表"), QRect(90, 79, 198, 96));
    list_->setEnabled(false);
    matches_ = ProductMatchBox::dropDown(this, quick_, name_, list_);

    // The box holds the last product found, so a save right away buys it.
    connect(matches_, &ProductMatchBox::searched, this, [this](bool read) {
        if (read && list_->count() > 0)
            name_->setText(list_->item(list_->count() - 1)->text());
    });
    connect(name_, &QLineEdit::textChanged, this, [this](const QString &text) { product_ = text; });
    connect(name_, &LineEdit::focusLeft, this, &PurchaseEntryWindow::loadFigures);
    connect(matches_, &ProductMatchBox::picked, this, &PurchaseEntryWindow::pickProduct);
    connect(quantity_, &QLineEdit::textChanged, this, &PurchaseEntryWindow::recompute);
    connect(picker_, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { date_->setText(dateText(d)); });
    connect(view, &QPushButton::clicked, this, &PurchaseEntryWindow::viewProduct);
    connect(ok_, &QPushButton::clicked, this, &PurchaseEntryWindow::save);
    connect(delete_, &QPushButton::clicked, this, &PurchaseEntryWindow::deletePurchase);
    connect(quit, &QPushButton::clicked, this, &PurchaseEntryWindow::frameClose);
}

void PurchaseEntryWindow::loadFigures()
{
    const Result<std::optional<Product>> read = CatalogStore().product(product_);
    figuresProduct_ = product_;
    if (!read) {
        // Figures that could not be read are none, not a stock of 0 worth
        // ￥0; the name is the one typed or handed over.  A lock that lasts
        // while a quantity is typed is told once.
        if (!figuresUnread_)
            dialogs().messageBox(this, readFailureText(QStringLiteral("产品资料"), read.failure()),
                                 QStringLiteral("失败"), DialogIcon::Warning);
        figuresUnread_ = true;
        if (mode() != Mode::Quick)
            name_->setText(product_);
        shownPrice_.reset();
        stockBefore_ = 0;
        before_->clear();
        form::setFittedText(budget_, QStringLiteral("本次预算金额:"));
        form::setFittedText(stockValue_, QStringLiteral("原有库存金额:"));
        form::setFittedText(afterValue_, QStringLiteral("进货后总金额:"));
        return;
    }
    figuresUnread_ = false;
    const std::optional<Product> &found = *read;
    const Product p = found.value_or(Product{});
    shownPrice_ = found ? std::optional(p.price) : std::nullopt;
    if (mode() != Mode::Quick)
        name_->setText(p.name);
    stockBefore_ = p.stock;
    before_->setText(QString::number(p.stock));
    const money::Amount budget = money::amounts(p.price, leadingInteger(quantity_->text())).amount;
    const money::Amount stockValue = money::amounts(p.price, p.stock).amount;
    // A large quantity makes a figure longer than the group is wide: it is
    // drawn smaller rather than cut.
    form::setFittedText(budget_, QStringLiteral("本次预算金额:") + money::text(budget));
    form::setFittedText(stockValue_, QStringLiteral("原有库存金额:") + money::text(stockValue));
    form::setFittedText(afterValue_,
                        QStringLiteral("进货后总金额:") + money::text(budget + stockValue));
}

bool PurchaseEntryWindow::loadPurchase()
{
    const Result<std::optional<PurchaseRow>> read = PurchaseStore().purchase(opening_.purchaseId);
    if (!read) {
        dialogs().messageBox(this, readFailureText(QStringLiteral("这条进货记录"), read.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return false;
    }
    shown_.id = opening_.purchaseId;
    if (*read)
        showPurchase(**read);
    return true;
}

void PurchaseEntryWindow::showPurchase(const PurchaseRow &row)
{
    shown_ = row;
    oldQuantity_ = row.quantity;
    quantity_->setText(QString::number(row.quantity));
    date_->setText(row.date);
    remark_->setText(row.remark);
}

void PurchaseEntryWindow::recompute()
{
    loadFigures();
    if (figuresUnread_)
        after_->clear();
    else
        after_->setText(
            QString::number(stockBefore_ + leadingInteger(quantity_->text()) - oldQuantity_));
}

void PurchaseEntryWindow::pickProduct(const QString &name)
{
    matches_->closeList();
    name_->setText(name);
    loadFigures();
    recompute();
    showPopup();
}

void PurchaseEntryWindow::showPopup()
{
    if (opening_.beside)
        move(opening_.beside->frameGeometry().x() + 30, y());
    if (ProductInfoPopup *popup = ProductInfoPopup::show(product_, this))
        popup->follow(this);
}

void PurchaseEntryWindow::showEvent(QShowEvent *e)
{
    FramedWindow::showEvent(e);
    showPopup();
}

void PurchaseEntryWindow::viewProduct()
{
    if (name_->text().isEmpty())
        return;
    openModal<ProductEditWindow>(this, ProductEditWindow::Mode::Edit, name_->text());
    // The editor may have changed the price or the stock.
    recompute();
}

void PurchaseEntryWindow::save()
{
    // A name typed and saved at once has not had its figures shown yet; and
    // figures that could not be read are read again, told again if they
    // still cannot be, and nothing is saved without them.
    if (product_ != figuresProduct_ || figuresUnread_) {
        figuresUnread_ = false;
        recompute();
        if (figuresUnread_)
            return;
    }
    PurchaseInput in;
    in.product = product_;
    in.date = date_->text();
    in.quantity = quantity_->text();
    in.remark = remark_->text();
    in.number = number_->text();
    // Priced as the figures showed it, even if the list price changed since.
    in.price = shownPrice_;
    PurchaseStore store;
    if (mode() == Mode::Modify) {
        Done r = store.modifyPurchase(shown_, in);
        // Another desk saved the purchase after it was shown: the user sees
        // what is stored now and takes it, or saves what they typed over it.
        while (const PurchaseRow *stored = r ? nullptr : r.failure().storedAs<PurchaseRow>()) {
            const messages::ChangedChoice choice = messages::changedMeanwhile(this, r.reason());
            if (choice == messages::ChangedChoice::Neither)
                return;
            if (choice == messages::ChangedChoice::TakeStored) {
                showPurchase(*stored);
                recompute();
                return;
            }
            shown_ = *stored;
            r = store.modifyPurchase(shown_, in);
        }
        if (!r) {
            messages::changeFailed(this, r.reason());
            return;
        }
        messages::changed(this);
    } else {
        if (const Done added = store.addPurchase(in); !added) {
            messages::addFailed(this, added.reason());
            return;
        }
        messages::added(this);
    }
    accept();
}

void PurchaseEntryWindow::deletePurchase()
{
    if (mode() != Mode::Modify || !messages::confirmDelete(this))
        return;
    const Done r = PurchaseStore().deletePurchase(opening_.purchaseId);
    if (r) {
        messages::deleted(this);
        accept();
        return;
    }
    messages::deleteFailed(this, r.reason());
    // A purchase deleted elsewhere meanwhile: the opener's list is stale.
    if (r.refusal() == Refusal::NotFound)
        accept();
}

void PurchaseEntryWindow::done(int r)
{
    ProductInfoPopup::closePopup();
    FramedWindow::done(r);
}

} // namespace moquan
