#pragma once
// CustomerEditWindow (顾客管理): adds a customer, or shows the customer its
// opener names for changing or deleting; opens and saves the photo.  It
// closes accepted when it saved (savedName() is then the name saved) or
// deleted the customer (savedName() is then empty), so the opener lists its
// customers again.
#include "chrome/FramedWindow.h"

#include <memory>

class QCheckBox;
class QPushButton;

namespace moquan {

class DatePickerButton;
class LineEdit;
class PictureBox;
class TextEdit;
struct Customer;
struct CustomerFields;

class CustomerEditWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    // `customerName` is the customer to show (Edit), or the name filled in
    // for a new customer (Add; empty for none).
    CustomerEditWindow(Mode mode, const QString &customerName, QWidget *parent = nullptr);
    ~CustomerEditWindow() override;

    Mode mode() const { return mode_; }
    // The name saved by 确定; empty until then and after a delete.
    QString savedName() const { return savedName_; }
    // The id of the customer shown (Edit; 0 when no customer has the name).
    qint64 customerId() const { return id_; }

    // The fields as typed.
    CustomerFields fields() const;

public Q_SLOTS:
    void save();           // "确定"
    void deleteCustomer(); // "删除"
    void openPhoto();      // "打开图片"
    void savePhoto();      // "保存图片"

private:
    void buildForm();
    void loadCustomer(const QString &name);
    // Fills the boxes with a customer as stored and saves against it from now on.
    void showCustomer(const Customer &customer);
    // 男 or 女 was clicked into `checked`.
    void onSexClicked(QCheckBox *box, bool checked);

    Mode mode_;
    qint64 id_ = 0;
    // The customer as read when the boxes were filled: a save is checked
    // against it, so that another desk's change is never written over unseen.
    std::unique_ptr<Customer> shown_;
    QString savedName_;

    LineEdit *name_ = nullptr;
    LineEdit *sex_ = nullptr;
    QCheckBox *male_ = nullptr;
    QCheckBox *female_ = nullptr;
    LineEdit *card_ = nullptr;
    LineEdit *department_ = nullptr;
    LineEdit *idNumber_ = nullptr;
    LineEdit *joined_ = nullptr;
    DatePickerButton *joinedPicker_ = nullptr;
    LineEdit *occupation_ = nullptr;
    LineEdit *birthday_ = nullptr;
    DatePickerButton *birthdayPicker_ = nullptr;
    LineEdit *workplace_ = nullptr;
    LineEdit *qq_ = nullptr;
    LineEdit *phone_ = nullptr;
    LineEdit *email_ = nullptr;
    LineEdit *address_ = nullptr;
    TextEdit *remark_ = nullptr;
    PictureBox *photo_ = nullptr;
    QPushButton *delete_ = nullptr;
};

} // namespace moquan
