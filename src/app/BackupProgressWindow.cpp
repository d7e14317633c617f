#include "app/BackupProgressWindow.h"

#include "app/BookChoice.h"
#include "app/ProgramEnd.h"
#include "chrome/DialogService.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace moquan {

QString backupFailureMessage(const BackupResult &result)
{
    return QStringLiteral("自动备份失败：") + result.reason();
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
    : FramedWindow(staticMetaObject, QSize(520, 87), parent)
{
    canvas_ = new ProgressCanvas(this);
    canvas_->setObjectName(QStringLiteral("画板1"));
    canvas_->setGeometry(41, 34, 438, 15);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("时钟1"));
    timer_->setInterval(10);
    connect(timer_, &QTimer::timeout, this, &BackupProgressWindow::tick);
    setUpFrame();

    if (!database().isShared()) {
        run_ = std::make_unique<BackupRun>(database(), QDate::currentDate());
        if (run_->finished()) // it could not even start (no folder, no database)
            finishBackup();
    }
    step_ = 0;
    timer_->start();
}

BackupProgressWindow::~BackupProgressWindow() = default;

bool BackupProgressWindow::backupMade() const
{
    if (!run_)
        return shared_ && shared_->ok();
    return run_->finished() && run_->result().ok();
}

void BackupProgressWindow::copySharedBook()
{
    if (shared_)
        return;
    shared_ = backUpSharedBook(QDate::currentDate(), [this](qint64 done, qint64 total) {
        if (total > 0) {
            canvas_->setStep(int(std::clamp<qint64>(done * 100 / total, 0, 99)));
            canvas_->repaint();
        }
        return true;
    });
}

void BackupProgressWindow::finishBackup()
{
    QString failure;
    if (run_) {
        run_->finish();
        if (!run_->result().ok())
            failure = backupFailureMessage(run_->result());
    } else {
        copySharedBook();
        if (!shared_->ok())
            failure = QStringLiteral("自动备份失败：") + shared_->reason();
    }
    if (failure.isEmpty() || told_)
        return;
    told_ = true;
    // The bar waits while the user reads why.
    const bool running = timer_->isActive();
    timer_->stop();
    dialogs().messageBox(this, failure, QStringLiteral("提示"), DialogIcon::Warning,
                         DialogButtons::Ok);
    if (running)
        timer_->start();
}

void BackupProgressWindow::done(int result)
{
    // Closed early: the backup is still made, the program goes on.
    timer_->stop();
    finishBackup();
    FramedWindow::done(result);
}

void BackupProgressWindow::tick()
{
    // A share of the book at each step: 1 MB of 4 KB pages.
    constexpr int kPagesPerStep = 256;
    if (!run_) {
        // The shared book is copied whole at the first step; the bar then
        // goes on from where the copy left it.
        if (!shared_) {
            finishBackup();
            step_ = qMax(step_, canvas_->step());
        }
        if (step_ < 100)
            ++step_;
    } else {
        if (!run_->finished() && !run_->step(kPagesPerStep))
            finishBackup(); // says why when it failed
        // The bar keeps pace with the copy, and fills once the copy has ended.
        if (step_ < 100 && (run_->finished() || step_ < run_->percent()))
            ++step_;
    }
    canvas_->setStep(step_);
    if (step_ >= 100) {
        timer_->stop();
        endProgram();
        accept();
    }
}

} // namespace moquan
