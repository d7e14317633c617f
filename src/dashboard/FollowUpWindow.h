#pragma once
// 联系提醒: the sales whose 预期用至 falls in a range of days (at first ten
// days either side of today, as the dashboard lists them), with the buyer's
// phone and QQ, earliest first, so the seller calls each buyer before the
// product runs out.  The rows of today stand out; a double-click opens the
// buyer; the list prints and exports as the other lists.
#include "chrome/FramedWindow.h"

#include <QDate>

class QDateEdit;
class QLabel;

namespace moquan {

class ReportView;

class FollowUpWindow : public FramedWindow {
    Q_OBJECT
public:
    // The range shown at first: today ± kDueWindowDays.
    explicit FollowUpWindow(QWidget *parent = nullptr);

    ReportView *view() const { return list_; }

public Q_SLOTS:
    // Lists the sales of the range in the date boxes.
    void reload();
    void readAgain() override { reload(); }
    void print();        // "打印"
    void exportList();   // "导出Excel"
    void openCustomer(); // "查看顾客", double-click

private:
    QString rangeText() const;

    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QLabel *count_ = nullptr;
    ReportView *list_ = nullptr;
};

} // namespace moquan
