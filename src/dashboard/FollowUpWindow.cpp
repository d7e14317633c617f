/*
 * Builds the 联系提醒 window: two date boxes bound the 预期用至 range, a six-column list shows what
 * DashboardStore::followUps returns for that range, and four buttons act on the list. Each change
 * of either date, and each return from opening a customer, calls reload, which reads the whole
 * range anew and replaces every row; nothing is kept between reads. reload also writes the count
 * line, which print puts on the printed page, so a print shows the state of the last reload.
 */
#include "dashboard/FollowUpWindow.h"

#include "chrome/FormKit.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/DashboardStore.h"
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"
#include "listtools/ShownListExport.h"
#include "store/Database.h"
#include "store/DateText.h"

#include <QDateEdit>
#include <QLabel>

namespace moquan {

namespace {

constexpr QSize kForm(640, 460);
// Mark colour for the rows whose 预期用至 equals today's date text.
const QColor kToday(0xFF, 0xD2, 0x7F);

// Same order as the header list given to form::listView; openCustomer reads the name through
// Customer, so a column moved there must move here too.
enum Column { Until, Customer, Phone, QQ, Product, Quantity };

} // namespace

FollowUpWindow::FollowUpWindow(QWidget *parent) : FramedWindow(staticMetaObject, kForm, parent)
{
    const QDate today = QDate::currentDate();
    form::label(this, QStringLiteral("标签从"), QStringLiteral("预期用至从"),
                QRect(12, 32, 70, 20));
    from_ = form::datePicker(this, QStringLiteral("开始日期"), QRect(84, 30, 110, 22),
                             today.addDays(-kDueWindowDays));
    form::label(this, QStringLiteral("标签至"), QStringLiteral("至"), QRect(202, 32, 16, 20));
    to_ = form::datePicker(this, QStringLiteral("结束日期"), QRect(222, 30, 110, 22),
                           today.addDays(kDueWindowDays));
    count_ = form::label(this, QStringLiteral("条数"), QString(), QRect(348, 32, 280, 20));
    // Either date changing reloads at once, so the list always matches the two boxes.
    connect(from_, &QDateEdit::dateChanged, this, &FollowUpWindow::reload);
    connect(to_, &QDateEdit::dateChanged, this, &FollowUpWindow::reload);

    list_ = form::listView(this, QStringLiteral("联系提醒"), QRect(8, 58, kForm.width() - 16, 350),
                           {{QStringLiteral("预期用至"), 84},
                            {QStringLiteral("顾客姓名"), 76},
                            {QStringLiteral("联系电话"), 110},
                            {QStringLiteral("QQ"), 90},
                            {QStringLiteral("产品名称"), 176},
                            {QStringLiteral("数量"), 50}});
    list_->setAlternatingRowColors(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setToolTip(QStringLiteral("双击一行查看顾客资料"));
    connect(list_, &ReportView::rowDoubleClicked, this, [this] { openCustomer(); });

    const QList<std::pair<QString, void (FollowUpWindow::*)()>> buttons = {
        {QStringLiteral("查看顾客"), &FollowUpWindow::openCustomer},
        {QStringLiteral("打印"), &FollowUpWindow::print},
        {QStringLiteral("导出Excel"), &FollowUpWindow::exportList},
        {QStringLiteral("关闭"), &FollowUpWindow::frameClose},
    };
    // Centres four 76-pixel buttons with 16-pixel gaps: (640 − (304 + 48)) / 2 = 144, and each
    // next button starts 92 = 76 + 16 further right; tags run 1 to 4 in button order.
    int x = (kForm.width() - (4 * 76 + 3 * 16)) / 2;
    int tag = 1;
    for (const auto &[text, slot] : buttons) {
        auto *b = form::button(this, text, text, QRect(x, 420, 76, 24), tag++);
        connect(b, &QPushButton::clicked, this, slot);
        x += 92;
    }

    setUpFrame();
    reload();
    skinButtons();
}

QString FollowUpWindow::rangeText() const
{
    return QStringLiteral("预期用至 %1 至 %2").arg(dateText(from_->date()), dateText(to_->date()));
}

void FollowUpWindow::reload()
{
    // Today is taken once, as a date text like the stored 预期用至, so every row of this read is
    // compared with the same day.
    const QString today = dateText(QDate::currentDate());
    const Result<QList<FollowUp>> sales =
        DashboardStore(database()).followUps(dateText(from_->date()), dateText(to_->date()));
    ReportRows rows(list_->reportModel()->columnCount());
    // Stays −1 when every sale lies before today or the read failed; then no row is selected or
    // scrolled to.
    int firstToCome = -1;
    int dueToday = 0;
    // A failed read leaves rows empty, so the list is cleared rather than left showing the
    // previous range.
    if (sales) {
        rows.reserve(sales->size());
        for (const FollowUp &f : *sales) {
            if (firstToCome < 0 && f.until >= today)
                firstToCome = int(rows.size());
            // Each row carries the sale's id beside its six texts.
            rows.append(
                {f.until, f.customer, f.phone, f.qq, f.product, QString::number(f.quantity)}, f.id);
            if (f.until == today) {
                rows.markLast(kToday, QStringLiteral("今天用完"));
                ++dueToday;
            }
        }
    }
    list_->reportModel()->setRows(std::move(rows));
    // A failure replaces the count in red and skips the scroll, since no rows were listed.
    if (!sales) {
        count_->setStyleSheet(QStringLiteral("color:#C0392B;"));
        count_->setText(readFailureText(QStringLiteral("销售记录"), sales.failure()));
        return;
    }
    count_->setStyleSheet(QString());
    // For 12 sales of which 2 end today this reads "共 12 条，今天用完的 2 条（黄色）".
    count_->setText(
        QStringLiteral("共 %1 条，今天用完的 %2 条（黄色）").arg(sales->size()).arg(dueToday));
    // The list opens at the buyers to call next: the first sale of today or later.
    if (firstToCome >= 0) {
        list_->setCurrentRow(firstToCome);
        list_->scrollTo(list_->reportModel()->index(firstToCome, 0),
                        QAbstractItemView::PositionAtTop);
    }
}

void FollowUpWindow::openCustomer()
{
    // −1 when no row is current; then nothing opens.
    const int row = list_->currentRow();
    if (row < 0)
        return;
    const QString customer = list_->reportModel()->text(row, Customer);
    // A row without a name, or no openCustomer link set, does nothing.
    if (customer.isEmpty() || !dashboardLinks().openCustomer)
        return;
    dashboardLinks().openCustomer(this, customer);
    // Reads the range again so the phone and QQ shown come from the register as it is after the
    // customer was opened.
    reload();
}

void FollowUpWindow::print()
{
    // The range and the count line go onto the printed list under its title.
    previewList(this,
                printedList(list_, QStringLiteral("联系提醒"), rangeText(), {count_->text()}));
}

void FollowUpWindow::exportList() { exportShownList(this, list_, QStringLiteral("联系提醒")); }

} // namespace moquan
