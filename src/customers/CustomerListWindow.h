#pragma once
// CustomerListWindow (顾客管理): every customer in the list "顾客目录", the
// photo and main fields of the current row in the panel beside it, the
// search box "查找顾客" that narrows the list by name, phone or card number
// as the user types, and the editor for adding, changing and deleting.
#include "chrome/FramedWindow.h"

class QLabel;
class QMenu;

namespace moquan {

class LineEdit;
class PictureBox;
class ReportModel;
class ReportView;

class CustomerListWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit CustomerListWindow(QWidget *parent = nullptr);

    ReportModel *model() const;
    ReportView *view() const;
    // The name in column 0 of the current row; empty when no row is current.
    QString selectedName() const;

public Q_SLOTS:
    void addCustomer();    // "增加顾客"
    void editCustomer();   // "修改顾客", a double-click on a row
    void deleteCustomer(); // "删除用户"
    void exportList();     // "导出Excel", menu "导出列表": every customer
    void printList();      // "打印列表"
    // Lists the customers that the search box lets through again, keeping the
    // current customer current when it is still listed.
    void reload();
    void readAgain() override { reload(); }

private:
    void buildForm();
    void fillList(qint64 currentId);
    void showDetails(int row);
    void clearDetails();
    void selectId(qint64 id);
    void onRightClicked(int row, const QPoint &globalPos);

    ReportView *list_ = nullptr;
    PictureBox *photo_ = nullptr;
    QLabel *name_ = nullptr;
    QLabel *sex_ = nullptr;
    QLabel *joined_ = nullptr;
    QLabel *card_ = nullptr;
    QLabel *occupation_ = nullptr;
    QLabel *phone_ = nullptr;
    QLabel *qq_ = nullptr;
    QLabel *address_ = nullptr;
    QLabel *remark_ = nullptr;
    LineEdit *search_ = nullptr;
    QMenu *emptyMenu_ = nullptr; // 右键菜单
    QMenu *rowMenu_ = nullptr;   // 右键管理
};

} // namespace moquan
