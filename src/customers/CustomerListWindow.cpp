/*
 * Lists customers in a report view beside a panel that shows the current customer's details and
 * photo. fillList reads the entries that match the search box, storing each customer id as its
 * row's hidden value, and can select a given id again. Changing the current row reads that
 * customer by id into the panel. Add, edit and delete go through CustomerEditWindow or the store,
 * then refill the list, keeping the affected customer selected when it is still listed. Export and
 * print work on the list.
 */
#include "customers/CustomerListWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "customers/CustomerEditWindow.h"
#include "customers/CustomerStore.h"
#include "listtools/ExportDialog.h"
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>

namespace moquan {

namespace {

// The 备注 value label before any customer is shown.
const QString kNoRemark = QStringLiteral("<");

} // namespace

CustomerListWindow::CustomerListWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(714, 506), parent)
{
    buildForm();
    setUpFrame();
    fillList(0);
    skinButtons();
}

void CustomerListWindow::buildForm()
{
    // Column order must match the cells CustomerStore gives each entry; CustName picks the name
    // column from them.
    const QList<ReportColumn> columns = {
        {QStringLiteral("姓名"), 70},      {QStringLiteral("性别"), 40},
        {QStringLiteral("顾客卡号"), 80},  {QStringLiteral("加入日期"), 80},
        {QStringLiteral("职业"), 70},      {QStringLiteral("联系电话"), 96},
        {QStringLiteral("家住地址"), 130}, {QStringLiteral("QQ"), 80},
        {QStringLiteral("备注"), 130},
    };
    list_ = form::listView(this, QStringLiteral("顾客目录"), QRect(8, 28, 512, 384), columns);

    // The detail panel: the photo, then a caption and a value per line.
    QGroupBox *panel = form::groupBox(this, QStringLiteral("照片"), QStringLiteral("照片"),
                                      QRect(526, 24, 180, 388));
    photo_ = form::pictureBox(panel, QStringLiteral("相片"), QRect(10, 20, 160, 150));
    // Each panel line has a 36-wide caption at x 10 and a value at x 46. Word wrap is on only for
    // lines taller than 20, which here are 住址 and 备注.
    auto line = [panel](const QString &caption, const QString &name, int y, int height = 20) {
        form::label(panel, QStringLiteral("标签") + name, caption, QRect(10, y, 36, 20));
        QLabel *value = form::label(panel, name, QString(), QRect(46, y, 126, height));
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setContentsMargins(0, 3, 0, 0);
        value->setWordWrap(height > 20);
        return value;
    };
    name_ = line(QStringLiteral("姓名:"), QStringLiteral("姓名"), 176);
    sex_ = line(QStringLiteral("性别:"), QStringLiteral("性别"), 198);
    // Shrunk to 40 (x 46 to 86) so that joined_, at x 90 on the same line, fits beside it.
    sex_->resize(40, 20);
    joined_ = form::label(panel, QStringLiteral("加入日期"), QString(), QRect(90, 198, 82, 20));
    card_ = line(QStringLiteral("卡号:"), QStringLiteral("顾客卡号"), 220);
    occupation_ = line(QStringLiteral("职业:"), QStringLiteral("职业"), 242);
    phone_ = line(QStringLiteral("电话:"), QStringLiteral("联系电话"), 264);
    qq_ = line(QStringLiteral("QQ:"), QStringLiteral("QQ"), 286);
    address_ = line(QStringLiteral("住址:"), QStringLiteral("住址"), 308, 36);
    remark_ = line(QStringLiteral("备注:"), QStringLiteral("备注"), 346, 38);

    form::label(this, QStringLiteral("标签查找顾客"), QStringLiteral("查找顾客:"),
                QRect(12, 423, 60, 20));
    search_ = form::edit(this, QStringLiteral("查找顾客"), QRect(72, 423, 128, 20));
    // Buttons step 82 apart from x 216: index 5, 关闭, lands at 216 + 5 × 82 = 626.
    auto button = [this](const QString &name, const QString &text, int index) {
        return form::button(this, name, text, QRect(216 + index * 82, 422, 64, 22), index + 1);
    };
    SkinButton *add = button(QStringLiteral("增加顾客"), QStringLiteral("增加顾客"), 0);
    SkinButton *edit = button(QStringLiteral("修改顾客"), QStringLiteral("修改顾客"), 1);
    SkinButton *del = button(QStringLiteral("删除用户"), QStringLiteral("删除用户"), 2);
    SkinButton *exportButton = button(QStringLiteral("导出到Excel"), QStringLiteral("导出Excel"), 3);
    SkinButton *print = button(QStringLiteral("打印列表"), QStringLiteral("打印列表"), 4);
    SkinButton *quit = button(QStringLiteral("退出"), QStringLiteral("关闭"), 5);

    // Two menus: emptyMenu_ for a right click off the rows and rowMenu_ for a click on a row.
    emptyMenu_ = form::menu(this, QStringLiteral("右键菜单"));
    form::menuItem(emptyMenu_, QStringLiteral("增加顾客"), this, &CustomerListWindow::addCustomer);
    form::menuItem(emptyMenu_, QStringLiteral("导出列表"), this, &CustomerListWindow::exportList);
    form::menuItem(emptyMenu_, QStringLiteral("退出"), this, &QWidget::close);
    rowMenu_ = form::menu(this, QStringLiteral("右键管理"));
    form::menuItem(rowMenu_, QStringLiteral("修改"), this, &CustomerListWindow::editCustomer);
    form::menuItem(rowMenu_, QStringLiteral("删除"), this, &CustomerListWindow::deleteCustomer);

    connect(list_, &ReportView::currentRowChanged, this, &CustomerListWindow::showDetails);
    // Double-clicking empty space gives row -1 and opens no editor.
    connect(list_, &ReportView::rowDoubleClicked, this, [this](int row, int) {
        if (row >= 0)
            editCustomer();
    });
    connect(list_, &ReportView::rightClicked, this, &CustomerListWindow::onRightClicked);
    // Every change to the search text reads the list again from the store, keeping the current
    // customer when it still matches.
    connect(search_, &QLineEdit::textChanged, this, &CustomerListWindow::reload);
    connect(add, &QPushButton::clicked, this, &CustomerListWindow::addCustomer);
    connect(edit, &QPushButton::clicked, this, &CustomerListWindow::editCustomer);
    connect(del, &QPushButton::clicked, this, &CustomerListWindow::deleteCustomer);
    connect(exportButton, &QPushButton::clicked, this, &CustomerListWindow::exportList);
    connect(print, &QPushButton::clicked, this, &CustomerListWindow::printList);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

ReportModel *CustomerListWindow::model() const { return list_->reportModel(); }

ReportView *CustomerListWindow::view() const { return list_; }

// Empty when no row is current.
QString CustomerListWindow::selectedName() const
{
    const int row = list_->currentRow();
    return row < 0 ? QString() : model()->text(row, CustName);
}

// ---- List ------------------------------------------------------------------

void CustomerListWindow::reload()
{
    // The current row's id is kept rather than its position, because the row order can change
    // after the read; 0 means select nothing.
    const int row = list_->currentRow();
    fillList(row < 0 ? 0 : model()->value(row));
}

void CustomerListWindow::fillList(qint64 currentId)
{
    CustomerStore store;
    Result<QList<CustomerListEntry>> entries = store.entries(search_->text());
    // Each row carries the customer id as its hidden value, which findValue and value(row) use
    // later.
    ReportRows rows(CustColumnCount);
    if (entries) {
        rows.reserve(entries->size());
        for (CustomerListEntry &e : *entries)
            rows.append(std::move(e.cells), e.id);
    }
    // The rows are replaced even when the read failed. The old, possibly stale rows go, and the
    // panel is cleared, since no row is current any more.
    model()->setRows(std::move(rows));
    clearDetails();
    if (!entries) {
        // An empty list would say there are no customers.
        dialogs().messageBox(this, readFailureText(QStringLiteral("顾客列表"), entries.failure()),
                             QStringLiteral("失败"));
        return;
    }
    // An id that the search now filters out, or that was deleted, finds no row, and nothing is
    // selected.
    if (currentId != 0)
        selectId(currentId);
}

void CustomerListWindow::selectId(qint64 id)
{
    const int row = model()->findValue(id);
    if (row < 0)
        return;
    list_->setCurrentRow(row);
    // The row is scrolled into view before its details are read, so the selected customer can be
    // seen in a long list.
    list_->scrollTo(model()->index(row, 0));
    showDetails(row);
}

void CustomerListWindow::clearDetails()
{
    photo_->clear();
    for (QLabel *l : {name_, sex_, joined_, card_, occupation_, phone_, qq_, address_})
        l->clear();
    // The remark line shows kNoRemark instead of staying blank.
    remark_->setText(kNoRemark);
}

void CustomerListWindow::showDetails(int row)
{
    if (row < 0)
        return;
    // Read by the hidden id, not the name shown, so the panel follows the row itself.
    const Result<std::optional<Customer>> read = CustomerStore().customerById(model()->value(row));
    if (!read || !*read) {
        clearDetails();
        if (!read) // the list row stays; its details could not be read
            remark_->setText(readFailureText(QStringLiteral("顾客资料"), read.failure()));
        return;
    }
    const std::optional<Customer> &c = *read;
    const CustomerFields &f = c->fields;
    if (f.photo.isEmpty())
        photo_->clear();
    else
        photo_->setBytes(f.photo);
    name_->setText(f.name);
    sex_->setText(f.sex);
    joined_->setText(f.joined);
    card_->setText(f.cardNumber);
    occupation_->setText(f.occupation);
    phone_->setText(f.phone);
    qq_->setText(f.qq);
    address_->setText(f.address);
    remark_->setText(f.remark);
}

void CustomerListWindow::exportList()
{
    exportListToExcel(this, customerExport());
}

void CustomerListWindow::printList()
{
    // The printed subtitle is 全部顾客 when the trimmed search is empty, otherwise 查找： followed by the
    // search text.
    const QString search = search_->text().trimmed();
    previewList(this, printedList(list_, QStringLiteral("顾客列表"),
                                  search.isEmpty() ? QStringLiteral("全部顾客")
                                                   : QStringLiteral("查找：") + search,
                                  {}));
}

void CustomerListWindow::onRightClicked(int row, const QPoint &globalPos)
{
    if (row >= 0) {
        // Made current first, so that 修改 and 删除 in the menu act on the row that was clicked.
        list_->setCurrentRow(row);
        rowMenu_->popup(globalPos);
    } else {
        emptyMenu_->popup(globalPos);
    }
}

// ---- Actions ---------------------------------------------------------------

void CustomerListWindow::addCustomer()
{
    // An empty name is passed, so the add form opens with a blank 姓名.
    CustomerEditWindow editor(CustomerEditWindow::Mode::Add, QString(), this);
    if (editor.exec() != QDialog::Accepted)
        return;
    // The new customer becomes the current row when the search lets it through.
    const Result<std::optional<Customer>> added = CustomerStore().customer(editor.savedName());
    fillList(added && *added ? (*added)->id : 0);
}

void CustomerListWindow::editCustomer()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    // The id is taken before the editor opens. fillList(id) reselects it after a change, and after
    // a delete made in the editor it finds no row.
    const qint64 id = model()->value(row);
    if (openModal<CustomerEditWindow>(this, CustomerEditWindow::Mode::Edit,
                                      model()->text(row, CustName))
        == QDialog::Accepted)
        fillList(id);
}

void CustomerListWindow::deleteCustomer()
{
    const int row = list_->currentRow();
    if (row < 0)
        return;
    if (messages::confirmDelete(this)) {
        if (const Done removed = CustomerStore().remove(model()->value(row)); !removed)
            messages::deleteFailed(this, removed.reason());
    }
    // Runs whether or not the user confirmed and whether the removal failed, so the list always
    // shows what is stored now.
    reload();
}

} // namespace moquan
