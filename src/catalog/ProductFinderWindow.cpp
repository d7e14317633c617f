/*
 * Narrows products by brand, then category, then name, with ProductMatchBox linking the
 * quick-search edit to the product list. Selecting a product sets the quick text, shows or
 * refreshes the shared ProductInfoPopup, and writes the product's brand and category into the
 * combos. Each time the popup is placed, the finder first moves beside purchaseList_. done and the
 * destructor close the popup, and chosen_ is set just before accept.
 */
#include "catalog/ProductFinderWindow.h"

#include "catalog/CatalogStore.h"
#include "catalog/ProductInfoPopup.h"
#include "catalog/ProductMatchBox.h"
#include "catalog/ProductSearch.h"
#include "catalog/QuickCode.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "store/Result.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace moquan {

namespace {

void showReadFailure(QWidget *parent, const QString &what, const Failure &failure)
{
    dialogs().messageBox(parent, readFailureText(what, failure), QStringLiteral("失败"),
                         DialogIcon::Warning);
}

} // namespace

ProductFinderWindow::ProductFinderWindow(QWidget *purchaseList, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(236, 303), parent), purchaseList_(purchaseList)
{

    form::label(this, QStringLiteral("标签1"), QStringLiteral("选择品牌:"), QRect(17, 33, 56, 16));
    brand_ = form::comboBox(this, QStringLiteral("品牌"), QRect(74, 31, 144, 20));
    form::label(this, QStringLiteral("标签2"), QStringLiteral("选择分类:"), QRect(17, 61, 56, 16));
    category_ = form::comboBox(this, QStringLiteral("分类"), QRect(74, 57, 144, 20));
    form::label(this, QStringLiteral("标签3"), QStringLiteral("快速取词/编号"), QRect(17, 86, 82, 16));
    quick_ = form::edit(this, QStringLiteral("快速取词"), QRect(100, 84, 115, 20));
    form::label(this, QStringLiteral("标签4"), QStringLiteral("选择产品:"), QRect(17, 111, 56, 16));
    products_ = form::listBox(this, QStringLiteral("产品"), QRect(17, 129, 200, 130));
    QLabel *line = form::label(this, QStringLiteral("标签11"), QString(), QRect(0, 265, 250, 2));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    SkinButton *ok = form::button(this, QStringLiteral("确定"), QStringLiteral("确  定"),
                                  QRect(42, 271, 64, 22), 1);
    SkinButton *cancel = form::button(this, QStringLiteral("取消"), QStringLiteral("关  闭"),
                                      QRect(130, 271, 64, 22), 2);

    setUpFrame();
    skinButtons();
    // Brands are listed with none current, so the category list stays empty until the user picks a
    // brand.
    brand_->clear();
    if (const Result<QStringList> brands = CatalogStore().brands())
        brand_->addItems(*brands);
    else
        showReadFailure(this, QStringLiteral("品牌列表"), brands.failure());
    brand_->setCurrentIndex(-1);

    connect(brand_, &QComboBox::activated, this, &ProductFinderWindow::pickBrand);
    connect(category_, &QComboBox::activated, this, &ProductFinderWindow::pickCategory);
    matches_ = ProductMatchBox::inList(this, quick_, products_);
    connect(products_, &QListWidget::itemSelectionChanged, this,
            &ProductFinderWindow::productSelected);
    connect(products_, &QListWidget::itemDoubleClicked, this, &ProductFinderWindow::chooseProduct);
    connect(ok, &QPushButton::clicked, this, &ProductFinderWindow::chooseProduct);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    // A popup already open is placed beside this finder at once.
    if (ProductInfoPopup::current())
        placePopup();
}

ProductFinderWindow::~ProductFinderWindow()
{
    // Gone without being closed: the popup goes all the same.
    if (isVisible())
        ProductInfoPopup::closePopup();
}

// ---- Events ----------------------------------------------------------------

QString ProductFinderWindow::selectedProductName() const
{
    const QList<QListWidgetItem *> sel = products_->selectedItems();
    // Only the first selected item counts; with none selected the result is empty.
    return sel.isEmpty() ? QString() : sel.first()->text();
}

void ProductFinderWindow::pickBrand(int index)
{
    const QString brand = brand_->itemText(index);
    category_->clear();
    const Result<QStringList> names = CatalogStore().categoryNames(brand, false);
    // On a failed read the category box stays empty and no category is current.
    if (!names) {
        showReadFailure(this, QStringLiteral("类别列表"), names.failure());
        return;
    }
    category_->addItems(*names);
    // With categories found, the first is made current and the list dropped open, but only once
    // the finder is on screen.
    if (category_->count() > 0) {
        category_->setCurrentIndex(0);
        if (isVisible())
            category_->showPopup();
    }
}

void ProductFinderWindow::pickCategory(int index)
{
    const QString category = category_->itemText(index);
    // The list is cleared before the read, so a failed read leaves it empty rather than showing
    // the previous category's products.
    products_->clear();
    if (const Result<QStringList> names = CatalogStore().productNamesInCategory(category))
        products_->addItems(*names);
    else
        showReadFailure(this, QStringLiteral("产品列表"), names.failure());
}

void ProductFinderWindow::productSelected()
{
    const QString name = selectedProductName();
    matches_->setQuickTextQuietly(quickCode(name));

    // ProductInfoPopup::show closes the popup and returns null for an empty name, so placePopup
    // runs only when a popup shows this product.
    if (ProductInfoPopup::show(name, this))
        placePopup();

    // With no selection the name is empty; a read that finds no product sets both combos' text
    // empty through the default Product.
    const Result<std::optional<Product>> read = CatalogStore().product(name);
    if (!read) {
        showReadFailure(this, QStringLiteral("产品“%1”").arg(name), read.failure());
        return;
    }
    const Product d = read->value_or(Product{});
    brand_->setEditText(d.brand);
    category_->setEditText(d.category);
}

void ProductFinderWindow::moveBesidePurchaseList()
{
    if (purchaseList_)
        move(purchaseList_->frameGeometry().x() + 50, y());
}

void ProductFinderWindow::placePopup()
{
    moveBesidePurchaseList();
    // follow installs an event filter on the finder, so the popup keeps to its right edge when the
    // finder moves, resizes or shows.
    if (ProductInfoPopup *popup = ProductInfoPopup::current())
        popup->follow(this);
}

void ProductFinderWindow::showEvent(QShowEvent *e)
{
    FramedWindow::showEvent(e);
    // Placed again once shown, since the placing in the constructor runs before the finder is on
    // screen.
    if (ProductInfoPopup::current())
        placePopup();
}

void ProductFinderWindow::chooseProduct()
{
    // With nothing selected chosen_ is empty, yet the finder still closes accepted.
    chosen_ = selectedProductName();
    accept();
}

void ProductFinderWindow::done(int r)
{
    // *Close the finder*: the popup goes with it.
    ProductInfoPopup::closePopup();
    FramedWindow::done(r);
}

} // namespace moquan
