/*
 * Builds a fixed-position customer form that either adds a new customer or shows a stored one for
 * changing or deleting. In edit mode the customer is read by name and kept in shown_, and every
 * save is checked against that copy. save gathers the boxes into CustomerFields, then adds or
 * modifies through CustomerStore. When another desk changed the record, the user picks the stored
 * copy, their own text, or neither. The window closes accepted after a save or a delete, and
 * savedName_ tells the opener which.
 */
#include "customers/CustomerEditWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/PictureFiles.h"
#include "customers/CustomerStore.h"
#include "store/DateText.h"
#include "store/Schema.h"

#include <QCheckBox>
#include <QGroupBox>

namespace moquan {

namespace {

// Keeps a date picker on the date its box holds, so the calendar opens there.
void follow(DatePickerButton *picker, LineEdit *box)
{
    // Only text that parses as a date moves the picker. Half-typed or empty text leaves it on its
    // last date. With the picker as context object, the connection ends when the picker is
    // destroyed.
    QObject::connect(box, &QLineEdit::textChanged, picker, [picker](const QString &text) {
        int y, m, d;
        if (parseDateText(text, &y, &m, &d))
            picker->setDate(QDate(y, m, d));
    });
}

} // namespace

// buildForm must run first: in add mode joined_ copies joinedPicker_'s date, which buildForm has
// just set to today.
CustomerEditWindow::CustomerEditWindow(Mode mode, const QString &customerName, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(451, 458), parent), mode_(mode)
{
    buildForm();
    setUpFrame();
    if (mode_ == Mode::Add) {
        name_->setText(customerName);
        // The birthday starts empty: today would be a false birthday, told
        // as a reminder every year, for each customer added without one.
        joined_->setText(dateText(joinedPicker_->date()));
    } else {
        // When the read fails or no customer has this name, the boxes stay empty and 删除 stays
        // disabled.
        loadCustomer(customerName);
    }
    skinButtons();
}

CustomerEditWindow::~CustomerEditWindow() = default;

void CustomerEditWindow::buildForm()
{
    // Each caption label's object name is 标签 followed by its word, beside the box that carries the
    // word itself as its name.
    auto caption = [this](const QString &word, QRect geom) {
        form::label(this, QStringLiteral("标签") + word, word, geom);
    };
    // Two columns of boxes, each with its word at the left.
    auto box = [this, &caption](const QString &word, int column, int row, int width = 100) {
        const int x = column == 0 ? 14 : 180;
        const int y = 34 + row * 28;
        caption(word, QRect(x, y, 54, 20));
        LineEdit *e = form::edit(this, word, QRect(x + 56, y, width, 20));
        e->setColumnLimit(kTextLength); // every box but 备注 has a 50-character column
        return e;
    };
    name_ = box(QStringLiteral("姓名"), 0, 0);
    // Only 30 wide (236 to 266), leaving room for the 男 and 女 boxes placed at x 270 and 306.
    sex_ = box(QStringLiteral("性别"), 1, 0, 30);
    male_ =
        form::checkBox(this, QStringLiteral("男"), QStringLiteral("男"), QRect(270, 34, 36, 20));
    female_ =
        form::checkBox(this, QStringLiteral("女"), QStringLiteral("女"), QRect(306, 34, 36, 20));
    card_ = box(QStringLiteral("顾客卡号"), 0, 1);
    department_ = box(QStringLiteral("所属部门"), 1, 1);
    // Width 266 runs from x 70 to 336, across both columns and up to the photo group at x 344.
    idNumber_ = box(QStringLiteral("身份证"), 0, 2, 266);
    joined_ = box(QStringLiteral("加入日期"), 0, 3, 82);
    joinedPicker_ =
        form::datePickerButton(this, QStringLiteral("日期框1"), QRect(152, 118, 18, 20));
    birthday_ = box(QStringLiteral("生日"), 1, 3, 82);
    birthdayPicker_ =
        form::datePickerButton(this, QStringLiteral("日期框2"), QRect(318, 118, 18, 20));
    occupation_ = box(QStringLiteral("职业"), 0, 4);
    workplace_ = box(QStringLiteral("工作单位"), 1, 4);
    qq_ = box(QStringLiteral("QQ"), 0, 5);
    phone_ = box(QStringLiteral("联系电话"), 1, 5);
    email_ = box(QStringLiteral("电子邮件"), 0, 6, 266);
    address_ = box(QStringLiteral("家住地址"), 0, 7, 266);
    // 备注 sits on row 8 of the same grid: 34 + 8 × 28 = 258.
    caption(QStringLiteral("备注"), QRect(14, 258, 54, 20));
    remark_ = form::multiEdit(this, QStringLiteral("备注"), QRect(70, 258, 366, 108));

    QGroupBox *photoGroup = form::groupBox(this, QStringLiteral("相片组"), QStringLiteral("相片"),
                                           QRect(344, 26, 94, 140));
    // Placed in the group box's own coordinates, so it moves with the group.
    photo_ = form::pictureBox(photoGroup, QStringLiteral("相片"), QRect(6, 18, 82, 114));
    auto *openPhoto = form::button(this, QStringLiteral("打开图片钮"), QStringLiteral("打开图片"),
                                   QRect(359, 174, 64, 22), 1);
    auto *savePhoto = form::button(this, QStringLiteral("保存图片钮"), QStringLiteral("保存图片"),
                                   QRect(359, 202, 64, 22), 2);

    QLabel *line = form::label(this, QStringLiteral("标签线"), QString(), QRect(4, 376, 443, 2));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    auto *ok = form::button(this, QStringLiteral("确定"), QStringLiteral("确定"),
                            QRect(105, 390, 64, 22), 3);
    delete_ = form::button(this, QStringLiteral("删除"), QStringLiteral("删除"),
                           QRect(193, 390, 64, 22), 4);
    // Turned on only by loadCustomer after a customer was found, so add mode and a missing
    // customer cannot delete.
    delete_->setEnabled(false);
    auto *quit = form::button(this, QStringLiteral("退出"), QStringLiteral("退出"),
                              QRect(281, 390, 64, 22), 5);

    // The pickers start on today; in add mode 加入日期 takes it.
    joinedPicker_->setDate(QDate::currentDate());
    // Both pickers start on today, so an empty date box still opens its calendar on today.
    birthdayPicker_->setDate(QDate::currentDate());
    follow(joinedPicker_, joined_);
    follow(birthdayPicker_, birthday_);
    connect(joinedPicker_, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { joined_->setText(dateText(d)); });
    connect(birthdayPicker_, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { birthday_->setText(dateText(d)); });
    // The two check boxes act as one choice: a click sets the other box and writes 男 or 女 into the
    // 性别 box.
    connect(male_, &QCheckBox::clicked, this, [this](bool on) { onSexClicked(male_, on); });
    connect(female_, &QCheckBox::clicked, this, [this](bool on) { onSexClicked(female_, on); });
    connect(openPhoto, &QPushButton::clicked, this, &CustomerEditWindow::openPhoto);
    connect(savePhoto, &QPushButton::clicked, this, &CustomerEditWindow::savePhoto);
    connect(ok, &QPushButton::clicked, this, &CustomerEditWindow::save);
    connect(delete_, &QPushButton::clicked, this, &CustomerEditWindow::deleteCustomer);
    connect(quit, &QPushButton::clicked, this, &CustomerEditWindow::frameClose);
}

void CustomerEditWindow::loadCustomer(const QString &name)
{
    // The store's result separates a failed read from a missing customer, and each is handled
    // below.
    const Result<std::optional<Customer>> read = CustomerStore().customer(name);
    if (!read) {
        // Nothing shown, so nothing can be changed or deleted by mistake.
        dialogs().messageBox(this, readFailureText(QStringLiteral("顾客资料"), read.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    // Edit mode reaching save with no customer shown is refused there, because shown_ is still
    // null.
    const std::optional<Customer> &c = *read;
    if (!c)
        return; // no such customer: nothing to show, change or delete
    showCustomer(*c);
    delete_->setEnabled(true);
}

// The boxes are refilled from the stored record. A customer with no photo clears the picture box,
// so an earlier picture does not stay on screen.
void CustomerEditWindow::showCustomer(const Customer &c)
{
    id_ = c.id;
    // Replaced on every call, so after a reload from a conflict the next save is checked against
    // the record just shown.
    shown_ = std::make_unique<Customer>(c);
    const CustomerFields &f = c.fields;
    name_->setText(f.name);
    sex_->setText(f.sex);
    card_->setText(f.cardNumber);
    department_->setText(f.department);
    idNumber_->setText(f.idNumber);
    joined_->setText(f.joined);
    occupation_->setText(f.occupation);
    birthday_->setText(f.birthday);
    workplace_->setText(f.workplace);
    qq_->setText(f.qq);
    phone_->setText(f.phone);
    email_->setText(f.email);
    address_->setText(f.address);
    remark_->setText(f.remark);
    if (f.photo.isEmpty())
        photo_->clear();
    else
        photo_->setBytes(f.photo);
}

// Reads the boxes as they stand, including the photo bytes opened but not yet stored.
CustomerFields CustomerEditWindow::fields() const
{
    CustomerFields f;
    f.name = name_->text();
    f.sex = sex_->text();
    f.cardNumber = card_->text();
    f.department = department_->text();
    f.idNumber = idNumber_->text();
    f.joined = joined_->text();
    f.occupation = occupation_->text();
    f.birthday = birthday_->text();
    f.workplace = workplace_->text();
    f.qq = qq_->text();
    f.phone = phone_->text();
    f.email = email_->text();
    f.address = address_->text();
    f.remark = remark_->text();
    f.photo = photo_->bytes();
    return f;
}

void CustomerEditWindow::onSexClicked(QCheckBox *box, bool checked)
{
    // The other box always ends opposite to the clicked one.
    QCheckBox *other = box == male_ ? female_ : male_;
    other->setChecked(!checked);
    // Ticking 男 gives 男 and unticking it gives 女; ticking 女 gives 女 and unticking it gives 男.
    // Whatever was typed in 性别 is overwritten.
    const bool male = (box == male_) == checked;
    sex_->setText(male ? QStringLiteral("男") : QStringLiteral("女"));
}

void CustomerEditWindow::openPhoto()
{
    // The picture reaches the database when the editor saves.
    pictureFiles::open(photo_, this);
}

void CustomerEditWindow::savePhoto()
{
    pictureFiles::save(photo_, this);
}

void CustomerEditWindow::save()
{
    const CustomerFields f = fields();
    CustomerStore store;
    const bool adding = mode_ == Mode::Add;
    // No customer was shown in edit mode (not found or unreadable), so there is nothing to check a
    // change against.
    if (!adding && !shown_) {
        messages::changeFailed(this, QStringLiteral("找不到这位顾客，可能已被删除。"));
        return;
    }
    Done result;
    // In add mode result is set only when adding fails, so a successful add leaves result as a
    // default Done.
    if (!adding)
        result = store.modify(*shown_, f);
    else if (const Result<qint64> added = store.add(f); !added)
        result = added.failure();
    // Another desk saved the customer after it was shown: the user sees
    // what is stored now and takes it, or saves what they typed over it.
    while (result.refusal() == Refusal::Changed && result.failure().storedAs<Customer>()) {
        // The stored copy is taken out before the dialog, because result is reassigned in the
        // KeepMine branch.
        const Customer stored = *result.failure().storedAs<Customer>();
        switch (messages::changedMeanwhile(this, result.reason())) {
        case messages::ChangedChoice::TakeStored:
            // The boxes now hold the stored record and shown_ becomes it; the window stays open
            // and no save is made.
            showCustomer(stored);
            return;
        case messages::ChangedChoice::KeepMine:
            *shown_ = stored;
            result = store.modify(*shown_, f);
            break;
        // The typed values stay in the boxes and nothing is written.
        case messages::ChangedChoice::Neither:
            return;
        }
    }
    // A name already taken gets its own message, ahead of the general failure message.
    if (result.refusal() == Refusal::NameTaken) {
        messages::nameRefused(this, result.reason());
        return;
    }
    if (!result) {
        // The window stays open with what was typed, to be put right.
        if (adding)
            messages::addFailed(this, result.reason());
        else
            messages::changeFailed(this, result.reason());
        return;
    }
    // Set before accept so the opener reads the saved name once exec returns.
    savedName_ = f.name;
    if (adding)
        messages::added(this);
    else
        messages::changed(this);
    accept();
}

// Runs only for a shown customer: add mode and a name that found nobody leave id_ at 0.
void CustomerEditWindow::deleteCustomer()
{
    if (mode_ != Mode::Edit || id_ == 0)
        return;
    if (!messages::confirmDelete(this))
        return;
    // The customer is removed by id, not by the name in the box, so renaming in the form does not
    // change the target.
    if (const Done removed = CustomerStore().remove(id_); !removed) {
        messages::deleteFailed(this, removed.reason());
        return;
    }
    // An empty savedName_ on an accepted close tells the opener that the customer was deleted.
    savedName_.clear();
    accept();
}

} // namespace moquan
