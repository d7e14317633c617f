#include "app/BackupProgressWindow.h"

#include "app/ProgramEnd.h"
#include "chrome/DialogService.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <sqlite3.h>

namespace moquan {

namespace {

// The failures a copy of the database can meet, by the words SQLite gives
// them (taken from SQLite itself, so they match whatever its version says).
struct KnownFailure {
    int code;
    const char *reason;
};
constexpr KnownFailure kKnownFailures[] = {
    {SQLITE_NOTADB, "数据文件已损坏，不再是数据库文件"},
    {SQLITE_CORRUPT, "数据文件已损坏"},
    {SQLITE_FULL, "磁盘空间不足"},
    {SQLITE_READONLY, "备份目录是只读的"},
    {SQLITE_PERM, "没有权限写入备份目录"},
    {SQLITE_CANTOPEN, "无法创建备份文件"},
    {SQLITE_BUSY, "数据库正被其他程序占用"},
    {SQLITE_LOCKED, "数据库正被其他程序占用"},
    {SQLITE_IOERR, "读写文件时出错"},
    {SQLITE_NOMEM, "内存不足"},
};

} // namespace

QString backupFailureMessage(const QString &reason)
{
    const QString head = QStringLiteral("自动备份失败：");
    // The backup's own reasons are Chinese already.
    bool english = true;
    for (const QChar c : reason)
        english = english && c.unicode() < 0x80;
    if (!english || reason.isEmpty())
        return head + (reason.isEmpty() ? QStringLiteral("数据库出错") : reason);
    QString chinese = QStringLiteral("数据库出错");
    for (const KnownFailure &f : kKnownFailures)
        if (reason == QLatin1String(sqlite3_errstr(f.code))) {
            chinese = QString::fromUtf8(f.reason);
            break;
        }
    // SQLite's words stay for whoever helps the user find the cause.
    return head + chinese + QStringLiteral("\n详细信息：") + reason;
}

void ProgressCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF6, 0xFB));
    p.setPen(QColor(0x19, 0x44, 0x9E));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const double fraction = step_ / 100.0;
    const int barWidth = qMax(0, int(fraction * width()) - 3);
    if (barWidth > 0) {
        QLinearGradient g(0, 0, barWidth, 0);
        g.setColorAt(0, QColor(0, 0, 255));
        g.setColorAt(1, QColor(144, 0, 255));
        p.fillRect(QRect(0, 0, barWidth, height()), g);
    }
    // The percentage reads dark on the empty part and white over the bar.
    const QString percent = QStringLiteral("%1%").arg(int(fraction * 100));
    p.setPen(QColor(0x19, 0x44, 0x9E));
    p.drawText(rect(), Qt::AlignCenter, percent);
    if (barWidth > 0) {
        p.setClipRect(QRect(0, 0, barWidth, height()));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, percent);
    }
}

BackupProgressWindow::BackupProgressWindow(QWidget *parent)
    : FramedWindow(QStringLiteral("BackupProgressWindow"), QSize(520, 87), parent)
{
    canvas_ = new ProgressCanvas(this);
    canvas_->setObjectName(QStringLiteral("画板1"));
    canvas_->setGeometry(41, 34, 438, 15);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("时钟1"));
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, &BackupProgressWindow::tick);
    setUpFrame();

    QString error;
    backupMade_ = makeBackup(database(), QDate::currentDate(), &error);
    if (!backupMade_)
        dialogs().messageBox(this, backupFailureMessage(error), QStringLiteral("提示"),
                             DialogIcon::Warning, DialogButtons::Ok);
    step_ = 0;
    timer_->start();
}

BackupProgressWindow::~BackupProgressWindow() = default;

void BackupProgressWindow::tick()
{
    if (step_ < 100) {
        ++step_;
        canvas_->setStep(step_);
    }
    if (step_ >= 100) {
        timer_->stop();
        endProgram();
        accept();
    }
}

} // namespace moquan
