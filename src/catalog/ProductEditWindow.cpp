/*
 * Builds the product form, fills it from CatalogStore and writes it back through saveProduct or
 * addProduct. The constructor fixes keyName_ once; reopen then reads the brands, the product and
 * the categories in that order, stopping at the first read that fails, and runs again after a
 * purchase. shown_ holds the product as read and is what each save is checked against; a Changed
 * refusal loops through the user's choice until it is settled. changed_ records any write, and
 * done turns every close into an accepted one once it is set.
 */
#include "catalog/ProductEditWindow.h"

#include "catalog/BrandWindow.h"
#include "catalog/CatalogLinks.h"
#include "catalog/CatalogStore.h"
#include "catalog/CategoryWindow.h"
#include "catalog/QuickCode.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/PictureFiles.h"
#include "chrome/WindowRegistry.h"
#include "store/Money.h"
#include "store/Schema.h"

#include <QComboBox>

namespace moquan {

namespace {

// Replaces a combo box's list, keeping the text it shows.
void refill(QComboBox *box, const QStringList &items)
{
    // Keeps the shown text: clearing and adding items changes the current text, so the index is
    // set to -1 before the text is put back. A box showing "茶" still shows it even when the new
    // list lacks it.
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

} // namespace

ProductEditWindow::ProductEditWindow(Mode mode, const QString &productName, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(522, 437), parent), mode_(mode)
{
    buildForm();
    setUpFrame();
    // 删除 starts disabled in buildForm and is enabled only here, so only an editor has it.
    if (mode_ == Mode::Edit) {
        delete_->setEnabled(true);
        // The key name is the stored name of the product (empty when there
        // is no such product), set once here and kept across re-openings.
        // A product that could not be read keeps the name it was opened
        // with; loading it below says why it is not shown.
        const Result<std::optional<Product>> p = CatalogStore().product(productName);
        keyName_ = !p ? productName : *p ? (*p)->name : QString();
    }
    reopen();
    skinButtons();
}

void ProductEditWindow::buildForm()
{
    auto caption = [this](const QString &text, QRect geom) {
        form::label(this, QStringLiteral("标签") + text, text, geom);
    };
    caption(QStringLiteral("产品名称"), QRect(14, 34, 56, 20));
    name_ = form::edit(this, QStringLiteral("产品名称"), QRect(71, 34, 200, 20));
    name_->setColumnLimit(kTextLength); // purchase and sale rows hold the name in 50
    caption(QStringLiteral("所属品牌"), QRect(14, 61, 56, 20));
    brand_ = form::comboBox(this, QStringLiteral("所属品牌"), QRect(71, 61, 184, 20));
    auto *addBrand = form::plainButton(this, QStringLiteral("增加品牌"), QStringLiteral("+"),
                                       QRect(257, 62, 18, 18));
    caption(QStringLiteral("所属类别"), QRect(14, 88, 56, 20));
    category_ = form::comboBox(this, QStringLiteral("所属类别"), QRect(71, 88, 184, 20));
    auto *addCategory = form::plainButton(this, QStringLiteral("增加类别"), QStringLiteral("+"),
                                          QRect(257, 88, 18, 18));
    caption(QStringLiteral("产品定价"), QRect(14, 115, 56, 20));
    price_ = form::edit(this, QStringLiteral("产品定价"), QRect(71, 115, 76, 20), QStringLiteral("0"));
    form::label(this, QStringLiteral("标签库存数"), QStringLiteral("库存数"), QRect(157, 115, 44, 20));
    stock_ = form::edit(this, QStringLiteral("库存数"), QRect(202, 115, 49, 20), QStringLiteral("0"));
    addStock_ = form::plainButton(this, QStringLiteral("增加库存"), QStringLiteral("+"),
                                  QRect(256, 116, 18, 18));
    caption(QStringLiteral("警戒库存"), QRect(14, 142, 56, 20));
    alertLevel_ = form::edit(this, QStringLiteral("警戒库存"), QRect(71, 142, 76, 20), QStringLiteral("0"));
    caption(QStringLiteral("产品编号"), QRect(14, 167, 56, 20));
    number_ = form::edit(this, QStringLiteral("产品编号"), QRect(71, 167, 184, 20), QStringLiteral("0"));
    number_->setColumnLimit(kTextLength);
    caption(QStringLiteral("预计可用天数"), QRect(14, 194, 74, 20));
    days_ = form::edit(this, QStringLiteral("预计可用天数"), QRect(89, 194, 82, 20), QStringLiteral("0"));
    caption(QStringLiteral("产品介绍"), QRect(16, 222, 60, 20));
    introduction_ = form::multiEdit(this, QStringLiteral("产品介绍"), QRect(16, 244, 264, 142));
    picture_ = form::pictureBox(this, QStringLiteral("产品图片"), QRect(293, 33, 216, 304));
    auto *openPicture = form::button(this, QStringLiteral("打开图片钮"), QStringLiteral("打开图片"),
                                     QRect(329, 342, 64, 22), 1);
    auto *savePicture = form::button(this, QStringLiteral("保存图片钮"), QStringLiteral("保存图片"),
                                     QRect(409, 342, 64, 22), 2);
    caption(QStringLiteral("快速助记词"), QRect(305, 375, 64, 20));
    quickCode_ = form::edit(this, QStringLiteral("快速助记词"), QRect(369, 375, 128, 20));
    quickCode_->setColumnLimit(kTextLength);
    QLabel *line = form::label(this, QStringLiteral("标签11"), QString(), QRect(0, 400, 620, 2));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto *save = form::button(this, QStringLiteral("保存"), QStringLiteral("保  存"),
                              QRect(125, 406, 64, 22), 3);
    delete_ = form::button(this, QStringLiteral("删除"), QStringLiteral("删  除"),
                           QRect(213, 406, 64, 22), 4);
    delete_->setEnabled(false);
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退  出"),
                              QRect(301, 406, 64, 22), 5);

    // This also fires when showProduct sets the name, so showProduct must set quickCode_ after
    // name_ for the stored code to stay.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString &name) { quickCode_->setText(quickCode(name)); });
    connect(brand_, &QComboBox::activated, this, &ProductEditWindow::onBrandPicked);
    connect(addBrand, &QPushButton::clicked, this, &ProductEditWindow::openBrands);
    connect(addCategory, &QPushButton::clicked, this, &ProductEditWindow::openCategories);
    connect(addStock_, &QPushButton::clicked, this, &ProductEditWindow::enterPurchase);
    connect(openPicture, &QPushButton::clicked, this, &ProductEditWindow::openPicture);
    connect(savePicture, &QPushButton::clicked, this, &ProductEditWindow::savePicture);
    connect(save, &QPushButton::clicked, this, &ProductEditWindow::save);
    connect(delete_, &QPushButton::clicked, this, &ProductEditWindow::deleteProduct);
    connect(quit, &QPushButton::clicked, this, &ProductEditWindow::frameClose);
}

void ProductEditWindow::reopen()
{
    // The stock "+" is disabled while isPurchaseEntryOpen reports true, checked again on each
    // reopen.
    addStock_->setEnabled(!isPurchaseEntryOpen());
    // One message for a book that cannot be read, not one per box.
    if (!fillBrands())
        return;
    if (mode_ == Mode::Edit && !loadProduct(keyName_))
        return;
    // Categories come last because reloadCategories reads the brand box, which loadProduct has
    // just filled.
    reloadCategories();
}

void ProductEditWindow::showReadFailure(const QString &what, const Failure &failure)
{
    dialogs().messageBox(this, readFailureText(what, failure), QStringLiteral("失败"),
                         DialogIcon::Warning);
}

bool ProductEditWindow::fillBrands()
{
    const Result<QStringList> brands = CatalogStore().brands();
    // A failed read leaves the box with no items but keeps its text.
    refill(brand_, brands ? *brands : QStringList());
    if (!brands)
        showReadFailure(QStringLiteral("品牌列表"), brands.failure());
    return brands.ok();
}

bool ProductEditWindow::reloadCategories()
{
    const Result<QStringList> names = CatalogStore().categoryNames(brand_->currentText());
    refill(category_, names ? *names : QStringList());
    if (!names)
        showReadFailure(QStringLiteral("类别列表"), names.failure());
    return names.ok();
}

bool ProductEditWindow::loadProduct(const QString &name)
{
    const Result<std::optional<Product>> p = CatalogStore().product(name);
    if (!p) {
        showReadFailure(QStringLiteral("产品“%1”").arg(name), p.failure());
        return false;
    }
    // shown_ is reset first, so a product that no longer exists leaves none to save against; the
    // default Product then empties every box.
    shown_.reset();
    if (*p)
        shown_ = std::make_shared<const Product>(**p);
    showProduct(p->value_or(Product{}));
    return true;
}

void ProductEditWindow::showProduct(const Product &shown)
{
    name_->setText(shown.name);
    brand_->setEditText(shown.brand);
    category_->setEditText(shown.category);
    // The price as stored: a box showing less would cut the fraction off the
    // product and every row re-priced with it on the next save.
    price_->setText(shown.price.numberText());
    stock_->setText(QString::number(shown.stock));
    alertLevel_->setText(QString::number(shown.alertLevel));
    number_->setText(shown.number);
    days_->setText(QString::number(shown.daysOfUse));
    introduction_->setText(shown.introduction);
    quickCode_->setText(shown.quickCode); // the stored code wins over the name's
    if (shown.picture.isEmpty())
        picture_->clear();
    else
        picture_->setBytes(shown.picture);
}

// Every box is taken as text without parsing; the combos give their current text, so a brand or
// category typed but not listed goes as typed.
ProductFields ProductEditWindow::fields() const
{
    ProductFields f;
    f.name = name_->text();
    f.number = number_->text();
    f.price = price_->text();
    f.stock = stock_->text();
    f.alertLevel = alertLevel_->text();
    f.category = category_->currentText();
    f.brand = brand_->currentText();
    f.daysOfUse = days_->text();
    f.introduction = introduction_->text();
    f.quickCode = quickCode_->text();
    f.picture = picture_->bytes();
    return f;
}

void ProductEditWindow::onBrandPicked(int index)
{
    // Unlike reloadCategories, a user's brand pick drops the typed category and selects the
    // brand's first one, leaving the box empty when the read fails or the brand has none.
    category_->clear();
    const Result<QStringList> names = CatalogStore().categoryNames(brand_->itemText(index));
    if (!names) {
        showReadFailure(QStringLiteral("类别列表"), names.failure());
        return;
    }
    category_->addItems(*names);
    category_->setCurrentIndex(category_->count() > 0 ? 0 : -1);
    if (isVisible())
        category_->showPopup();
}

void ProductEditWindow::openBrands()
{
    openModal<BrandWindow>(this);
}

void ProductEditWindow::openCategories()
{
    // The categories are read again however CategoryWindow closed, since it may have added or
    // deleted some.
    openModal<CategoryWindow>(this);
    reloadCategories();
}

namespace {

// What a purchase entered from the editor may change of the product (the
// purchase entry can open an editor of its own); nullopt when it could not
// be read.
std::optional<QVariantList> productState(const QString &name)
{
    const Result<std::optional<Product>> read = CatalogStore().product(name);
    if (!read)
        return std::nullopt;
    const std::optional<Product> &p = *read;
    // An empty list stands for no such product, kept apart from nullopt, which stands for a failed
    // read. The price goes in as tenThousandths so the comparison is exact; the introduction,
    // quick code and picture are left out.
    if (!p)
        return QVariantList();
    return QVariantList{p->name,       p->number,   p->price.tenThousandths(), p->stock,
                        p->alertLevel, p->category, p->brand, p->daysOfUse};
}

} // namespace

void ProductEditWindow::enterPurchase()
{
    // An editor reads the state under its key name, a new product under the name typed; the
    // purchase itself is given the typed name.
    const QString name = mode_ == Mode::Edit ? keyName_ : name_->text();
    const std::optional<QVariantList> before = productState(name);
    if (!moquan::enterPurchase(this, name_->text()))
        return;
    // A product that cannot be read now may have changed: the opener lists it again.
    const std::optional<QVariantList> after = productState(name);
    // A stock going from 10 to 15 makes the two lists differ and sets changed_; a failed read on
    // either side also counts as a change.
    if (!before || !after || *after != *before)
        changed_ = true;
    // The purchase changed the stock: load the product again.
    reopen();
}

void ProductEditWindow::done(int r)
{
    // An r of Rejected, as from 退出, becomes Accepted once changed_ is set.
    FramedWindow::done(changed_ ? QDialog::Accepted : r);
}

void ProductEditWindow::openPicture()
{
    // The picture reaches the database when the editor saves.
    pictureFiles::open(picture_, this);
}

void ProductEditWindow::savePicture()
{
    pictureFiles::save(picture_, this);
}

void ProductEditWindow::save()
{
    const ProductFields f = fields();
    CatalogStore store;
    const bool adding = mode_ == Mode::Add;
    // An editor with no shown_ had a product that was missing when loaded, so there is nothing to
    // check a save against.
    if (!adding && !shown_) {
        messages::changeFailed(this, QStringLiteral("产品“%1”已不存在。").arg(keyName_));
        return;
    }
    Done result;
    // The id returned by addProduct is not used; only its failure is kept.
    if (!adding)
        result = store.saveProduct(*shown_, f);
    else if (const Result<qint64> added = store.addProduct(f); !added)
        result = added.failure();
    // Another desk saved the product after it was shown: the user sees what
    // is stored now and takes it, or saves what they typed over it.
    while (result.refusal() == Refusal::Changed && result.failure().storedAs<Product>()) {
        // Each round rebases shown_ and keyName_ on the stored copy, so a later save or delete
        // addresses the stored name. Saving the typed fields again can be refused once more, which
        // is why this loops.
        const messages::ChangedChoice choice = messages::changedMeanwhile(this, result.reason());
        if (choice == messages::ChangedChoice::Neither)
            return;
        shown_ = std::make_shared<const Product>(*result.failure().storedAs<Product>());
        keyName_ = shown_->name;
        if (choice == messages::ChangedChoice::TakeStored) {
            showProduct(*shown_);
            reloadCategories();
            return;
        }
        result = store.saveProduct(*shown_, f);
    }
    // A name already taken gets its own message and leaves the editor open with the fields as
    // typed.
    if (result.refusal() == Refusal::NameTaken) {
        messages::nameRefused(this, result.reason());
        return;
    }
    if (!result) {
        if (adding)
            messages::addFailed(this, result.reason());
        else
            messages::changeFailed(this, result.reason());
        return;
    }
    // changed_ is set before accept so done closes accepted; the success message follows the
    // close.
    changed_ = true;
    accept();
    if (adding)
        messages::added(this);
    else
        messages::changed(this);
}

void ProductEditWindow::deleteProduct()
{
    // The editor deletes the product it shows (opened from the product list,
    // that is the list's selected row).
    if (mode_ != Mode::Edit || keyName_.isEmpty())
        return;
    if (!messages::confirmDelete(this))
        return;
    // Deletes by the key name, not the name box, so a name edited but not saved has no effect on
    // which product goes.
    if (const Done deleted = CatalogStore().deleteProduct(keyName_); !deleted) {
        messages::deleteFailed(this, deleted.reason());
        return;
    }
    changed_ = true;
    accept();
}

} // namespace moquan
