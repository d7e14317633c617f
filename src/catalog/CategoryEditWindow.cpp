/*
 * Shows a small dialog for adding a category or editing one, with a brand drop-down, name and
 * ratio fields and save, delete and quit buttons. In Edit mode the constructor reads the category
 * through CatalogStore and fills the fields. Saving first checks that the typed brand exists, then
 * adds or edits the category. If another desk changed the category meanwhile, the user chooses
 * whether to take the stored row or write over it. Delete works only in Edit mode.
 */
#include "catalog/CategoryEditWindow.h"

#include "catalog/BrandWindow.h"
#include "catalog/CatalogStore.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "store/Schema.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"

namespace moquan {

namespace {
} // namespace

CategoryEditWindow::CategoryEditWindow(Mode mode, const QString &categoryName, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(283, 170), parent), mode_(mode)
{
    form::label(this, QStringLiteral("标签所属品牌"), QStringLiteral("所属品牌"), QRect(32, 31, 60, 20));
    brand_ = form::comboBox(this, QStringLiteral("所属品牌"), QRect(96, 31, 136, 20));
    auto *addBrand = form::plainButton(this, QStringLiteral("增加"), QStringLiteral("+"),
                                       QRect(234, 33, 16, 16));
    form::label(this, QStringLiteral("标签类别名称"), QStringLiteral("类别名称"), QRect(32, 58, 60, 20));
    name_ = form::edit(this, QStringLiteral("类别名称"), QRect(96, 58, 152, 20));
    name_->setColumnLimit(kTextLength);
    form::label(this, QStringLiteral("标签静额比例"), QStringLiteral("静额比例"), QRect(32, 87, 60, 20));
    ratio_ = form::edit(this, QStringLiteral("静额比例"), QRect(96, 87, 152, 20));
    ratio_->setColumnLimit(kTextLength);
    auto *save = form::button(this, QStringLiteral("保存"), QStringLiteral("保存"),
                              QRect(21, 116, 64, 22), 1);
    delete_ = form::button(this, QStringLiteral("删除"), QStringLiteral("删除"),
                           QRect(101, 116, 64, 22), 2);
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退出"),
                              QRect(181, 116, 64, 22), 3);
    connect(addBrand, &QPushButton::clicked, this, &CategoryEditWindow::openBrands);
    connect(save, &QPushButton::clicked, this, &CategoryEditWindow::save);
    connect(delete_, &QPushButton::clicked, this, &CategoryEditWindow::deleteCategory);
    connect(quit, &QPushButton::clicked, this, &CategoryEditWindow::frameClose);

    setUpFrame();
    CatalogStore store;
    // A failed read only warns; the window still opens, with whatever fields could be filled.
    const auto readFailed = [this](const QString &what, const Failure &failure) {
        dialogs().messageBox(this, readFailureText(what, failure), QStringLiteral("失败"),
                             DialogIcon::Warning);
    };
    if (mode_ == Mode::Edit) {
        // oldName_ and shown_.name are set before the read, so delete and editCategory still have
        // the category's name even if the read fails or finds nothing.
        oldName_ = categoryName;
        shown_.name = categoryName;
        const Result<std::optional<Category>> c = store.category(oldName_);
        if (!c)
            readFailed(QStringLiteral("类别“%1”").arg(oldName_), c.failure());
        else if (*c)
            showCategory(**c);
    } else {
        // Add mode has no stored category to delete.
        delete_->setEnabled(false);
    }
    // Takes the brand text shown so far, for example one set by showCategory, before the list is
    // filled. Filling the list and clearing the selection could otherwise replace it with the
    // first listed brand.
    const QString shown = brand_->currentText();
    const Result<QStringList> brands = store.brands();
    if (brands)
        brand_->addItems(*brands);
    else
        readFailed(QStringLiteral("品牌列表"), brands.failure());
    brand_->setCurrentIndex(-1);
    brand_->setEditText(shown);
    skinButtons();
}

void CategoryEditWindow::showCategory(const Category &c)
{
    // Keeping shown_ and oldName_ in step with the fields makes later saves compare against, and
    // deletes target, the row now shown.
    shown_ = c;
    oldName_ = c.name;
    brand_->setEditText(c.brand);
    name_->setText(c.name);
    ratio_->setText(c.ratio);
}

void CategoryEditWindow::openBrands()
{
    openModal<BrandWindow>(this);
}

void CategoryEditWindow::save()
{
    // An empty ratio is written back as "0" in the field itself, so add and edit both send "0".
    if (ratio_->text().isEmpty())
        ratio_->setText(QStringLiteral("0"));
    const QString brand = brand_->currentText();
    const QString name = name_->text();
    const QString ratio = ratio_->text();
    CatalogStore store;
    // The brand is checked here, so a missing brand is reported before any write is tried.
    const Result<bool> brandKnown = store.isBrand(brand);
    if (!brandKnown) {
        // Not "no such brand": whether it is one could not be read.
        dialogs().messageBox(
            this, readFailureText(QStringLiteral("品牌“%1”").arg(brand), brandKnown.failure()),
            QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    if (!*brandKnown) {
        dialogs().messageBox(this, QStringLiteral("不存在此品牌!!!"), QStringLiteral("失败"));
        return;
    }
    const bool editing = mode_ == Mode::Edit;
    Done result = editing ? store.editCategory(shown_, brand, name, ratio)
                          : store.addCategory(brand, name, ratio);
    // Another desk saved the category after it was shown: the user sees
    // what is stored now and takes it, or saves what they typed over it; one
    // renamed or deleted meanwhile is only told.
    while (result.refusal() == Refusal::Changed && result.failure().storedAs<Category>()) {
        const Category stored = *result.failure().storedAs<Category>();
        const messages::ChangedChoice choice = messages::changedMeanwhile(this, result.reason());
        if (choice == messages::ChangedChoice::Neither)
            return;
        if (choice == messages::ChangedChoice::TakeStored) {
            // The stored row replaces what was typed; the user can review it and save again.
            showCategory(stored);
            return;
        }
        // Overwrite: the stored row becomes the base for the comparison, so the next editCategory
        // writes the typed values over it.
        shown_ = stored;
        result = store.editCategory(shown_, brand, name, ratio);
    }
    // Name and brand refusals get their own message instead of the generic add or change failure.
    switch (result.refusal()) {
    case Refusal::NameTaken:
    case Refusal::NameMissing:
    case Refusal::NoSuchBrand:
        messages::nameRefused(this, result.reason());
        return;
    default:
        break;
    }
    if (!result) {
        if (editing)
            messages::changeFailed(this, result.reason());
        else
            messages::addFailed(this, result.reason());
        return;
    }
    if (editing)
        messages::changed(this);
    else
        messages::added(this);
    accept();
}

void CategoryEditWindow::deleteCategory()
{
    // A delete needs Edit mode and a category name; oldName_ is null only if the window was given
    // a null name.
    if (mode_ != Mode::Edit || oldName_.isNull())
        return;
    if (!messages::confirmDelete(this))
        return;
    if (const Done deleted = CatalogStore().deleteCategory(oldName_))
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
    // The window closes after a delete attempt, whether it succeeded or failed.
    accept();
}

} // namespace moquan
