/*
 * Lists every category with its ratio and brand, and runs add, edit and the two kinds of delete
 * from five buttons and a row double-click. Add and edit open CategoryEditWindow modally and read
 * the list again only when openModal returns true. Both delete paths go through deleteCategories,
 * which reports the outcome and then always reloads. loadCategories is the only place the rows are
 * filled; the constructor and readAgain both call it.
 */
#include "catalog/CategoryWindow.h"

#include "catalog/CatalogStore.h"
#include "catalog/CategoryEditWindow.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "listtools/ReportModel.h"

namespace moquan {

namespace {
} // namespace

CategoryWindow::CategoryWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(429, 412), parent)
{
    // Column 0 holds the category name, which selectedCategoryName and deleteTickedCategories read
    // back as the key of a row.
    list_ = form::listView(this, QStringLiteral("类别列表"), QRect(8, 27, 408, 328),
                           {{QStringLiteral("类别名称"), 200},
                            {QStringLiteral("静额比例"), 60},
                            {QStringLiteral("所属品牌"), 120}},
                           true);
    const QList<std::pair<QString, void (CategoryWindow::*)()>> buttons = {
        {QStringLiteral("增加类别"), &CategoryWindow::addCategory},
        {QStringLiteral("修改类别"), &CategoryWindow::editCategory},
        {QStringLiteral("删除类别"), &CategoryWindow::deleteSelectedCategory},
        {QStringLiteral("删除选中"), &CategoryWindow::deleteTickedCategories},
        {QStringLiteral("退出"), &CategoryWindow::frameClose},
    };
    // Buttons run left to right from x 29, 72 pixels apart (29, 101, 173, 245, 317), with tags 1
    // to 5 in list order.
    int x = 29;
    int tag = 1;
    for (const auto &[text, slot] : buttons) {
        auto *b = form::button(this, text, text, QRect(x, 360, 64, 22), tag++);
        connect(b, &QPushButton::clicked, this, slot);
        x += 72;
    }
    // A double-click does the same as 修改类别, so it edits the selected row.
    connect(list_, &ReportView::rowDoubleClicked, this, [this] { editCategory(); });

    setUpFrame();
    loadCategories();
    skinButtons();
}

void CategoryWindow::loadCategories()
{
    QList<ReportRow> rows;
    const Result<QList<Category>> read = CatalogStore().categories();
    // The rows are emptied before the message, so no list from an earlier read stays on screen.
    if (!read) {
        // No rows of before stay to pass for the categories now.
        list_->reportModel()->setRows(QList<ReportRow>());
        dialogs().messageBox(this, readFailureText(QStringLiteral("类别列表"), read.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    const QList<Category> &categories = *read;
    rows.reserve(categories.size());
    // Walks the store's order backwards, so its last category becomes the first row: [A, B, C]
    // lists C, B, A.
    for (auto it = categories.crbegin(); it != categories.crend(); ++it)
        rows.append(ReportRow{{it->name, it->ratio, it->brand}});
    list_->reportModel()->setRows(std::move(rows));
}

QString CategoryWindow::selectedCategoryName() const
{
    const int row = list_->currentRow();
    // A null string means no selection; editCategory and deleteSelectedCategory test it with
    // isNull.
    return row < 0 ? QString() : list_->reportModel()->text(row, 0);
}

void CategoryWindow::addCategory()
{
    if (openModal<CategoryEditWindow>(this, CategoryEditWindow::Mode::Add, QString()))
        loadCategories();
}

void CategoryWindow::editCategory()
{
    const QString name = selectedCategoryName();
    if (name.isNull())
        return;
    if (openModal<CategoryEditWindow>(this, CategoryEditWindow::Mode::Edit, name))
        loadCategories();
}

void CategoryWindow::deleteCategories(const QStringList &names)
{
    // All names go to the store in one call; the list is read again whether or not the delete
    // succeeded, so it shows what is stored afterwards.
    if (const Done deleted = CatalogStore().deleteCategories(names))
        messages::deleted(this);
    else
        messages::deleteFailed(this, deleted.reason());
    loadCategories();
}

void CategoryWindow::deleteSelectedCategory()
{
    const QString name = selectedCategoryName();
    if (name.isNull())
        return;
    if (messages::confirmDelete(this))
        deleteCategories({name});
}

void CategoryWindow::deleteTickedCategories()
{
    QStringList names;
    const ReportModel *model = list_->reportModel();
    // Takes the ticked rows, not the selected one; with none ticked the user is told so and no
    // confirmation is asked.
    for (const int row : model->checkedRows())
        names << model->text(row, 0);
    if (names.isEmpty()) {
        messages::nothingTicked(this);
        return;
    }
    if (messages::confirmDelete(this))
        deleteCategories(names);
}

} // namespace moquan
