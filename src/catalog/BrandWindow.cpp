/*
 * Shows the brand list and carries out CatalogStore's brand add, rename and delete from its
 * buttons and from a double-click on a line. Each action asks for input through dialogs() and
 * reports the store's answer through messages::. It then reloads the whole list from the store.
 * The one exception is a name refused as taken or missing, which returns with the list left as it
 * was.
 */
#include "catalog/BrandWindow.h"

#include "catalog/CatalogStore.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"

#include <QListWidget>

namespace moquan {

namespace {
} // namespace

BrandWindow::BrandWindow(QWidget *parent) : FramedWindow(staticMetaObject, QSize(225, 213), parent)
{
    list_ = form::listBox(this, QStringLiteral("品牌列表"), QRect(9, 27, 208, 152));
    auto *add = form::button(this, QStringLiteral("增加品牌"), QStringLiteral("增加品牌"),
                             QRect(9, 184, 58, 22));
    auto *rename = form::button(this, QStringLiteral("修改品牌"), QStringLiteral("修改品牌"),
                                QRect(67, 184, 58, 22));
    auto *remove = form::button(this, QStringLiteral("删除品牌"), QStringLiteral("删除品牌"),
                                QRect(125, 184, 58, 22));
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退出"),
                              QRect(184, 184, 32, 22));
    connect(add, &QPushButton::clicked, this, &BrandWindow::addBrand);
    connect(rename, &QPushButton::clicked, this, &BrandWindow::renameBrand);
    connect(remove, &QPushButton::clicked, this, &BrandWindow::deleteBrand);
    // 退出 goes through frameClose, the same path as closing the frame.
    connect(quit, &QPushButton::clicked, this, &BrandWindow::frameClose);
    connect(list_, &QListWidget::itemDoubleClicked, this, &BrandWindow::renameBrand);

    setUpFrame();
    // The list is filled only after setUpFrame, once the widgets are laid out in the frame.
    loadBrands();
}

void BrandWindow::loadBrands()
{
    list_->clear();
    // The list was cleared above, so on a failed read it stays empty while the failure is shown.
    const Result<QStringList> brands = CatalogStore().brands();
    if (!brands) {
        dialogs().messageBox(this, readFailureText(QStringLiteral("品牌列表"), brands.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    list_->addItems(*brands);
}

QString BrandWindow::selectedBrand() const
{
    const QListWidgetItem *item = list_->currentItem();
    // A current item can remain with nothing selected, so both are tested. Callers test for the
    // null QString returned here, not for an empty one.
    return item && item->isSelected() ? item->text() : QString();
}

void BrandWindow::addBrand()
{
    const std::optional<QString> name = dialogs().inputText(this, QString(), QString(), QString(), false);
    if (!name)
        return;
    const Done added = CatalogStore().addBrand(*name);
    // Taken and empty names get their own message and skip the reload. Any other refusal, such as
    // a name that is too long, falls to the generic add failure, and the list is reloaded.
    switch (added.refusal()) {
    case Refusal::NameTaken:
    case Refusal::NameMissing:
        messages::nameRefused(this, added.reason());
        return;
    default:
        if (added)
            messages::added(this);
        else
            messages::addFailed(this, added.reason());
        break;
    }
    loadBrands();
}

void BrandWindow::renameBrand()
{
    const QString oldName = selectedBrand();
    if (oldName.isNull())
        return;
    const std::optional<QString> newName =
        dialogs().inputText(this, QString(), QString(), oldName, false);
    if (!newName)
        return;
    // Typing the old name back is refused by the store as taken, so it is shown here as a name
    // refusal.
    const Done renamed = CatalogStore().renameBrand(oldName, *newName);
    switch (renamed.refusal()) {
    case Refusal::NameTaken:
    case Refusal::NameMissing:
        messages::nameRefused(this, renamed.reason());
        return;
    default:
        if (renamed)
            messages::changed(this);
        else
            messages::changeFailed(this, renamed.reason());
        break;
    }
    loadBrands();
}

void BrandWindow::deleteBrand()
{
    const QString name = selectedBrand();
    if (name.isNull())
        return;
    if (!messages::confirmDelete(this))
        return;
    // Only after confirmation. The list is reloaded whether the delete worked or not.
    if (const Done deleted = CatalogStore().deleteBrand(name))
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
    loadBrands();
}

} // namespace moquan
