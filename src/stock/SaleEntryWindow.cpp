#include "stock/SaleEntryWindow.h"

#include "catalog/CatalogStore.h"
#include "catalog/ProductEditWindow.h"
#include "catalog/ProductFinderWindow.h"
#include "catalog/ProductInfoPopup.h"
#include "catalog/ProductMatchBox.h"
#include "chrome/ContentFit.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "customers/CustomerEditWindow.h"
#include "customers/CustomerStore.h"
#include "stock/SaleStore.h"
#include "stock/StockStore.h"
#include "store/DateText.h"
#include "store/Money.h"
#include "store/Schema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

namespace moquan {

namespace {

// The product box's text before a product is picked.
const QString kNoProduct = QStringLiteral("*");

// Passes on the click that closes a drop-down list to what lies under it.
// On Linux Qt keeps that click for the closing alone, and the buyers' list
// dropped open after a product is picked took the seller's next click into
// another box: what she typed then went into 快速取词 and blanked the
// product.  A click on the combo box itself stays Qt's (it closes the list).
class ClickThroughList : public QObject {
public:
    explicit ClickThroughList(QComboBox *box) : QObject(box), box_(box)
    {
        box->view()->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *list = static_cast<QWidget *>(watched);
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint global = press->globalPosition().toPoint();
        if (list->rect().contains(list->mapFromGlobal(global)))
            return false;
        QWidget *under = QApplication::widgetAt(global);
        if (!under || under == box_ || box_->isAncestorOf(under))
            return false;
        QWindow *window = under->window()->windowHandle();
        box_->hidePopup();
        if (window) {
            const QPointF local = window->mapFromGlobal(global);
            QCoreApplication::postEvent(
                window, new QMouseEvent(QEvent::MouseButtonPress, local, local, press->globalPosition(),
                                        press->button(), press->buttons(), press->modifiers()));
        }
        return true;
    }

private:
    QComboBox *box_;
};
const QString kFailed = QStringLiteral("失败");

// A label with the box's own name, left of the box.
void nameLabel(QWidget *parent, const QString &name, const QRect &box)
{
    QLabel *l = form::label(parent, QStringLiteral("标签") + name, name,
                            QRect(box.x() - 72, box.y(), 68, box.height()));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

LineEdit *labelledEdit(QWidget *parent, const QString &name, const QRect &geom,
                       const QString &text = {})
{
    nameLabel(parent, name, geom);
    LineEdit *e = form::edit(parent, name, geom, text);
    e->setColumnLimit(kTextLength);
    return e;
}

// A quantity as typed: a whole number (blanks around it allowed) that fits
// the 数量 column.
std::optional<qint64> parseQuantity(const QString &text)
{
    qint64 v = 0;
    if (text.trimmed().isEmpty() || !parseCorrectionNumber(text, &v))
        return std::nullopt;
    return v;
}

} // namespace

QString newSaleNumber(const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QString::number(d.year()) + QString::number(d.month()) + QString::number(d.day())
         + QString::number(t.hour()) + QString::number(t.minute()) + QString::number(t.second());
}

SaleEntryWindow::SaleEntryWindow(Mode mode, qint64 saleId, QWidget *parent)
    : SaleEntryWindow(mode, saleId, QString(), parent)
{
}

SaleEntryWindow::SaleEntryWindow(Mode mode, qint64 saleId, QWidget *beside, QWidget *parent)
    : SaleEntryWindow(mode, saleId, QString(), parent)
{
    beside_ = beside;
}

SaleEntryWindow::SaleEntryWindow(Mode mode, qint64 saleId, const QString &presetDate,
                                 QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(462, 399), parent), mode_(mode), saleId_(saleId)
{
    saleNumber_ = labelledEdit(this, QStringLiteral("销售单号"), QRect(90, 36, 130, 20));
    nameLabel(this, QStringLiteral("购买顾客"), QRect(90, 66, 130, 20));
    customer_ = form::comboBox(this, QStringLiteral("购买顾客"), QRect(90, 66, 130, 20));
    customer_->lineEdit()->setMaxLength(kTextLength);
    new ClickThroughList(customer_);
    SkinButton *customerInfo = form::button(this, QStringLiteral("客户信息"),
                                            QStringLiteral("客户信息"), QRect(224, 64, 64, 22), 1);
    SkinButton *addCustomerButton = form::button(
        this, QStringLiteral("增加客户"), QStringLiteral("增加客户"), QRect(289, 64, 64, 22), 2);
    SkinButton *viewProductButton = form::button(
        this, QStringLiteral("查看产品"), QStringLiteral("查看产品"), QRect(373, 64, 64, 22), 3);

    product_ = labelledEdit(this, QStringLiteral("购买产品"), QRect(90, 101, 166, 20), kNoProduct);
    product_->setEnabled(false);
    QLabel *quickLabel = form::label(this, QStringLiteral("标签快速取词"),
                                     QStringLiteral("快速取词"), QRect(262, 101, 50, 20));
    quickLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    quick_ = form::edit(this, QStringLiteral("快速取词"), QRect(315, 101, 52, 20));
    quick_->setColumnLimit(kTextLength);
    quick_->setEnabled(false);
    finder_ = form::button(this, QStringLiteral("选择产品"), QStringLiteral("选择产品"),
                           QRect(373, 99, 64, 22), 4);
    finder_->setEnabled(false);

    date_ = labelledEdit(this, QStringLiteral("购买日期"), QRect(90, 130, 126, 20));
    datePicker_ = form::datePickerButton(this, QStringLiteral("日期框1"), QRect(203, 130, 16, 20));
    date_->resize(113, 20); // the picker button stands at its right end
    productNumber_ = labelledEdit(this, QStringLiteral("产品编号"), QRect(310, 129, 130, 20));
    productNumber_->setEnabled(false);
    useUntil_ = labelledEdit(this, QStringLiteral("预期用至"), QRect(90, 161, 126, 20));
    useUntilPicker_ =
        form::datePickerButton(this, QStringLiteral("日期框2"), QRect(203, 161, 16, 20));
    useUntil_->resize(113, 20);
    stock_ = labelledEdit(this, QStringLiteral("现有存货"), QRect(310, 160, 130, 20));
    stock_->setEnabled(false);
    price_ = labelledEdit(this, QStringLiteral("产品定价"), QRect(90, 194, 130, 20),
                          QStringLiteral("0"));
    quantity_ = labelledEdit(this, QStringLiteral("购买数量"), QRect(311, 193, 113, 20),
                             QStringLiteral("1"));
    amount_ = labelledEdit(this, QStringLiteral("总金额"), QRect(90, 228, 130, 20),
                           QStringLiteral("0"));
    amount_->setEnabled(false);
    netAmount_ = labelledEdit(this, QStringLiteral("总净额"), QRect(312, 228, 130, 20),
                              QStringLiteral("0"));
    netAmount_->setEnabled(false);
    nameLabel(this, QStringLiteral("客户意见"), QRect(90, 263, 351, 20));
    comment_ = form::multiEdit(this, QStringLiteral("客户意见"), QRect(90, 263, 351, 57));
    reminder_ = form::edit(this, QStringLiteral("预计使用完提示"), QRect(90, 327, 130, 20),
                           QStringLiteral("0"));
    {
        QLabel *l = form::label(this, QStringLiteral("标签预计使用完提示"),
                                QStringLiteral("用完提示"), QRect(18, 327, 68, 20));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    reminder_->setColumnLimit(kTextLength);
    autoOrder_ = form::checkBox(this, QStringLiteral("自动增加定货"), QStringLiteral("自动增加定货"),
                                QRect(238, 328, 131, 22));
    QLabel *rule = form::label(this, QStringLiteral("标签15"), QString(), QRect(0, 356, 462, 2));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    save_ = form::button(this, QStringLiteral("保存"), QStringLiteral("保   存"),
                         QRect(89, 364, 64, 22), 5);
    delete_ = form::button(this, QStringLiteral("删除"), QStringLiteral("删   除"),
                           QRect(188, 364, 64, 22), 6);
    delete_->setEnabled(false);
    SkinButton *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退   出"),
                                    QRect(289, 364, 64, 22), 7);
    // The list of matches drops over the boxes below the product box, the
    // form's height at most.
    list_ = form::listBox(this, QStringLiteral("列表"), QRect(90, 121, 198, 96));
    matches_ = ProductMatchBox::dropDown(this, quick_, product_, list_);

    connect(customerInfo, &QPushButton::clicked, this, &SaleEntryWindow::viewCustomer);
    // 增加客户 takes the name typed as the buyer when it is not one of the
    // register's, so that it need not be typed again.
    connect(addCustomerButton, &QPushButton::clicked, this, [this] {
        const QString typed = customer_->currentText().trimmed();
        addCustomer(customer_->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0
                        ? typed
                        : QString());
    });
    connect(viewProductButton, &QPushButton::clicked, this, &SaleEntryWindow::viewProduct);
    connect(matches_, &ProductMatchBox::searched, this, &SaleEntryWindow::forgetProduct);
    connect(matches_, &ProductMatchBox::picked, this, &SaleEntryWindow::pickProduct);
    connect(finder_, &QPushButton::clicked, this, &SaleEntryWindow::openFinder);
    connect(date_, &QLineEdit::textChanged, this, &SaleEntryWindow::recomputeUseUntil);
    connect(datePicker_, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { date_->setText(dateText(d)); });
    connect(useUntilPicker_, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { useUntil_->setText(dateText(d)); });
    connect(price_, &QLineEdit::textChanged, this, &SaleEntryWindow::recomputeTotals);
    connect(quantity_, &QLineEdit::textChanged, this, &SaleEntryWindow::recomputeFromQuantity);
    connect(save_, &QPushButton::clicked, this, &SaleEntryWindow::save);
    connect(delete_, &QPushButton::clicked, this, &SaleEntryWindow::deleteSale);
    connect(quit, &QPushButton::clicked, this, &SaleEntryWindow::frameClose);

    setUpFrame();
    setMaximizeEnabled(false);
    fillCustomers();
    if (mode_ == Mode::New) {
        const QString today = todayDateText();
        {
            const QSignalBlocker block(date_);
            date_->setText(today);
        }
        showUseUntil(today);
        saleNumber_->setText(newSaleNumber(QDateTime::currentDateTime()));
        product_->setEnabled(true);
        quick_->setEnabled(true);
        finder_->setEnabled(true);
    } else if (loadSale()) {
        delete_->setEnabled(true);
    } else {
        // A sale that could not be read is not shown as an empty one, nor
        // saved over with empty boxes.
        save_->setEnabled(false);
    }
    skinButtons();
    if (!presetDate.isEmpty())
        date_->setText(presetDate);
}

SaleEntryWindow::~SaleEntryWindow()
{
    // The boxes lose the focus as the window's children are destroyed, after
    // this window is gone: they must not call back into it.
    disconnect(product_, nullptr, this, nullptr);
    disconnect(quick_, nullptr, this, nullptr);
}

void SaleEntryWindow::fillCustomers()
{
    const QString shown = customer_->currentText();
    customer_->clear();
    const Result<QStringList> names = CustomerStore().customerNames();
    if (names)
        customer_->addItems(*names);
    else
        dialogs().messageBox(this, readFailureText(QStringLiteral("顾客名单"), names.failure()),
                             kFailed, DialogIcon::Warning);
    customer_->setCurrentIndex(-1);
    customer_->setEditText(shown);
}

bool SaleEntryWindow::loadSale()
{
    const Result<std::optional<Sale>> read = SaleStore().sale(saleId_);
    if (!read) {
        dialogs().messageBox(this, readFailureText(QStringLiteral("这条销售记录"), read.failure()),
                             kFailed, DialogIcon::Warning);
        return false;
    }
    shown_.id = saleId_;
    if (*read)
        showSale(**read);
    return true;
}

void SaleEntryWindow::showSale(const Sale &sale)
{
    shown_ = sale;
    const Sale *s = &sale;
    const QSignalBlocker blockDate(date_);
    const QSignalBlocker blockPrice(price_);
    const QSignalBlocker blockQuantity(quantity_);
    saleNumber_->setText(s->saleNumber);
    customer_->setEditText(s->customer);
    product_->setText(s->product);
    date_->setText(s->date);
    showUseUntil(s->useUntil);
    productNumber_->setText(s->productNumber);
    showPrice(money::rowPrice(s->price));
    quantity_->setText(QString::number(s->quantity));
    comment_->setText(s->comment);
    storedQuantity_ = s->quantity;
    const Result<std::optional<Product>> product = CatalogStore().product(s->product);
    if (!product)
        dialogs().messageBox(this, readFailureText(QStringLiteral("产品资料"), product.failure()),
                             kFailed, DialogIcon::Warning);
    const std::optional<Product> p = product ? *product : std::nullopt;
    stockRead_ = p ? p->stock : 0;
    stock_->setText(p ? QString::number(p->stock) : QString());
    recomputeFromQuantity();
}

bool SaleEntryWindow::knownBuyer(QString *name, bool *added)
{
    if (added)
        *added = false;
    const Result<bool> known = CustomerStore().isBuyer(*name);
    if (!known) {
        // Not knowing is no answer that the customer is not registered.
        dialogs().messageBox(this, readFailureText(QStringLiteral("顾客名单"), known.failure()),
                             kFailed, DialogIcon::Warning);
        return false;
    }
    if (*known)
        return true;
    // A new buyer is often typed at her first sale: she is offered to the
    // register, as the dashboard's due row offers her, rather than refused.
    if (!messages::askAddCustomer(this, *name))
        return false;
    const QString saved = addCustomer(*name);
    if (saved.isEmpty())
        return false;
    *name = saved;
    if (added)
        *added = true;
    return true;
}

void SaleEntryWindow::forgetProduct()
{
    // Until a match is picked no product is chosen: its figures go.
    const QSignalBlocker blockPrice(price_);
    const QSignalBlocker blockQuantity(quantity_);
    product_->clear();
    productNumber_->clear();
    stock_->clear();
    stockRead_ = 0;
    showPrice(money::Amount());
    amount_->setText(QStringLiteral("0"));
    netAmount_->setText(QStringLiteral("0"));
    showUseUntil(DateAddDays(date_->text(), QString()));
}

void SaleEntryWindow::pickProduct(const QString &name)
{
    const Result<std::optional<Product>> read = CatalogStore().product(name);
    if (!read) {
        dialogs().messageBox(this,
                             readFailureText(QStringLiteral("产品“%1”").arg(name), read.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    const std::optional<Product> &p = *read;
    if (!p)
        return;
    const QSignalBlocker blockPrice(price_);
    const QSignalBlocker blockQuantity(quantity_);
    product_->setText(p->name);
    productNumber_->setText(p->number);
    stockRead_ = p->stock;
    stock_->setText(QString::number(p->stock));
    showPrice(money::rowPrice(p->price));
    recomputeTotals();
    showUseUntil(DateAddDays(date_->text(), QString::number(p->daysOfUse)));
    matches_->closeList();
    showPopup();
    if (customer_->count() > 0) {
        customer_->setCurrentIndex(0);
        if (isVisible())
            customer_->showPopup();
    }
}

void SaleEntryWindow::openFinder()
{
    ProductFinderWindow finder(nullptr, this);
    if (finder.exec() == QDialog::Accepted && !finder.chosenProduct().isEmpty())
        pickProduct(finder.chosenProduct());
    else
        showPopup(); // the finder took the popup with it
}

void SaleEntryWindow::showPopup()
{
    const QString name = product_->text();
    if (name.isEmpty() || name == kNoProduct)
        return;
    // The window takes its place first, so that the popup opens beside it.
    if (beside_)
        move(beside_->frameGeometry().x() + 30, y());
    if (ProductInfoPopup *popup = ProductInfoPopup::show(name, this))
        popup->follow(this);
}

void SaleEntryWindow::showEvent(QShowEvent *e)
{
    FramedWindow::showEvent(e);
    showPopup();
}

void SaleEntryWindow::showPrice(money::Amount price)
{
    shownPrice_ = price;
    price_->setText(price.numberText());
}

void SaleEntryWindow::showUseUntil(const QString &date)
{
    shownUseUntil_ = date;
    useUntil_->setText(date);
}

// The totals always count at the price in the box, so that what is shown is
// what is stored; while the price or the quantity is no number they show
// nothing rather than a figure of another price.
void SaleEntryWindow::recomputeTotals()
{
    const std::optional<money::Amount> p = money::Amount::parse(price_->text());
    const std::optional<qint64> q = parseQuantity(quantity_->text());
    if (!p || !q) {
        amount_->clear();
        netAmount_->clear();
        return;
    }
    const money::RowAmounts a = money::amounts(*p, *q);
    amount_->setText(a.amount.numberText());
    netAmount_->setText(a.netAmount.numberText());
}

void SaleEntryWindow::recomputeFromQuantity()
{
    recomputeTotals();
    const std::optional<qint64> q = parseQuantity(quantity_->text());
    if (!q)
        return;
    const qint64 difference = mode_ == Mode::Modify ? *q - storedQuantity_ : 0;
    if (!stock_->text().isEmpty() || mode_ == Mode::Modify)
        stock_->setText(QString::number(stockRead_ - difference));
}

void SaleEntryWindow::recomputeUseUntil()
{
    const QString name = product_->text();
    if (name.isEmpty() || name == kNoProduct) {
        showUseUntil(DateAddDays(date_->text(), QString()));
        return;
    }
    const Result<std::optional<Product>> read = CatalogStore().product(name);
    if (!read) {
        // The product's days of use are unknown: the date stays as it was,
        // and a lock that lasts while a date is typed is told once.
        if (!useUntilUnread_)
            dialogs().messageBox(this, readFailureText(QStringLiteral("产品资料"), read.failure()),
                                 kFailed, DialogIcon::Warning);
        useUntilUnread_ = true;
        return;
    }
    useUntilUnread_ = false;
    const std::optional<Product> &p = *read;
    showUseUntil(DateAddDays(date_->text(), p ? QString::number(p->daysOfUse) : QString()));
}

void SaleEntryWindow::viewProduct()
{
    const QString name = product_->text();
    if (name.isEmpty() || name == kNoProduct)
        return;
    openModal<ProductEditWindow>(this, ProductEditWindow::Mode::Edit, name);
}

void SaleEntryWindow::viewCustomer()
{
    QString name = customer_->currentText();
    if (name.isEmpty()) {
        dialogs().messageBox(this, QStringLiteral("请选择顾客再查看!!!"), kFailed);
        return;
    }
    // A buyer just added was just shown in the editor.
    bool added = false;
    if (!knownBuyer(&name, &added) || added)
        return;
    CustomerEditWindow editor(CustomerEditWindow::Mode::Edit, name, this);
    const bool saved = editor.exec() == QDialog::Accepted;
    // The customer may have been renamed or deleted: list the buyers again;
    // a renamed buyer is the same buyer under the new name.
    fillCustomers();
    if (saved && !editor.savedName().isEmpty())
        customer_->setEditText(editor.savedName());
}

QString SaleEntryWindow::addCustomer(const QString &name)
{
    CustomerEditWindow editor(CustomerEditWindow::Mode::Add, name, this);
    const bool saved = editor.exec() == QDialog::Accepted;
    fillCustomers();
    // The customer just added becomes the buyer.
    if (!saved || editor.savedName().isEmpty())
        return QString();
    customer_->setCurrentText(editor.savedName());
    return editor.savedName();
}

void SaleEntryWindow::save()
{
    const QString product = product_->text();
    if (product.isEmpty() || product == kNoProduct) {
        dialogs().messageBox(this, QStringLiteral("请选择要销售的产品!!!"), kFailed);
        return;
    }
    QString customer = customer_->currentText();
    if (customer.isEmpty()
        && !dialogs().confirm(this, QStringLiteral("真的要留空顾客名销售么?"),
                              QStringLiteral("提示")))
        return;
    if (!knownBuyer(&customer))
        return;

    const std::optional<money::Amount> price = money::Amount::parse(price_->text());
    if (!price) {
        dialogs().messageBox(this, QStringLiteral("产品定价必须是一个数字（不超过±999999999.9999）"),
                             kFailed);
        return;
    }
    const std::optional<qint64> quantity = parseQuantity(quantity_->text());
    if (!quantity) {
        dialogs().messageBox(this, QStringLiteral("购买数量必须是一个整数"), kFailed);
        return;
    }
    if (!isValidDateText(date_->text())) {
        dialogs().messageBox(this, QStringLiteral("购买日期不是一个有效的日期"), kFailed);
        return;
    }
    // The use-until date the window computed is the sale date plus the
    // product's days of use in calendar days, stored as a DateText so that
    // the reminder list, which compares date texts, finds it.
    // A date the user typed is taken only when it is one, as the sale date.
    const QString typedUseUntil = useUntil_->text();
    QString useUntil;
    if (isValidDateText(typedUseUntil))
        useUntil = ToDateText(typedUseUntil);
    else if (typedUseUntil == shownUseUntil_)
        useUntil = carriedDateText(typedUseUntil);
    if (useUntil.isEmpty() || useUntil == ToDateText(QString())) {
        dialogs().messageBox(this, QStringLiteral("预期用至不是一个有效的日期"), kFailed);
        return;
    }

    // The store prices the sale from the price in the box as it is now, and
    // decides from the price shown what the sale does to the list price.
    SaleFields s;
    s.customer = customer;
    s.product = product;
    s.date = ToDateText(date_->text());
    s.useUntil = useUntil;
    s.price = *price;
    s.quantity = *quantity;
    s.comment = comment_->text();
    s.saleNumber = saleNumber_->text();
    s.shownListPrice = shownPrice_;

    const bool adding = mode_ == Mode::New;
    SaleStore store;
    Result<qint64> r = adding ? store.addSale(s) : Result<qint64>(saleId_);
    if (!adding)
        if (const Done modified = store.modifySale(shown_, s); !modified)
            r = modified.failure();
    // Another desk saved the sale after it was shown: the user sees what is
    // stored now and takes it, or saves what they typed over it.
    while (const Sale *stored = r ? nullptr : r.failure().storedAs<Sale>()) {
        const messages::ChangedChoice choice = messages::changedMeanwhile(this, r.reason());
        if (choice == messages::ChangedChoice::Neither)
            return;
        if (choice == messages::ChangedChoice::TakeStored) {
            showSale(*stored);
            return;
        }
        shown_ = *stored;
        const Done again = store.modifySale(shown_, s);
        r = again ? Result<qint64>(saleId_) : Result<qint64>(again.failure());
    }
    if (!r) {
        if (r.refusal() == Refusal::NoSuchProduct || r.refusal() == Refusal::NoSuchCustomer
            || r.refusal() == Refusal::TooLarge)
            dialogs().messageBox(this, r.reason(), kFailed);
        else if (adding)
            messages::addFailed(this, r.reason());
        else
            messages::changeFailed(this, r.reason());
        return;
    }
    if (adding) {
        saleId_ = *r;
        messages::added(this);
    } else {
        messages::changed(this);
    }
    accept();
}

void SaleEntryWindow::deleteSale()
{
    if (mode_ != Mode::Modify)
        return;
    if (!messages::confirmDelete(this))
        return;
    if (const Done deleted = SaleStore().deleteSale(saleId_); !deleted) {
        messages::deleteFailed(this, deleted.reason());
        return;
    }
    messages::deleted(this);
    accept();
}

void SaleEntryWindow::done(int r)
{
    ProductInfoPopup::closePopup();
    FramedWindow::done(r);
}

} // namespace moquan
