#include "app/ServerWaitWindow.h"

#include "chrome/FormKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <poll.h>

namespace moquan {

ServerWaitWindow::ServerWaitWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(300, 110), parent)
{
    text_ = form::label(this, QStringLiteral("等待提示"), QString(), QRect(16, 32, 268, 40));
    text_->setWordWrap(true);
    cancelButton_ = form::button(this, QStringLiteral("取消"), QStringLiteral("取  消"),
                                 QRect(118, 78, 64, 22), 1);
    connect(cancelButton_, &QPushButton::clicked, this, &ServerWaitWindow::cancel);
    setUpFrame();
    skinButtons();
    showWaited(kServerNoticeMs);
}

ServerWaitWindow::ServerWaitWindow(const QString &title, const QString &words, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(340, 134), parent)
{
    text_ = form::label(this, QStringLiteral("等待提示"), words, QRect(16, 32, 308, 40));
    text_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("进度条"));
    bar_->setGeometry(16, 78, 308, 16);
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->hide(); // until the work counts its steps
    cancelButton_ = form::button(this, QStringLiteral("取消"), QStringLiteral("取  消"),
                                 QRect(138, 102, 64, 22), 1);
    connect(cancelButton_, &QPushButton::clicked, this, &ServerWaitWindow::cancel);
    setUpFrame();
    setTitleText(title);
    skinButtons();
}

void ServerWaitWindow::showWork(const WorkControl &work)
{
    if (cancelled_)
        return;
    text_->setText(work.words());
    if (bar_ && work.total() > 0) {
        bar_->show();
        bar_->setValue(int(std::clamp<qint64>(work.done() * 1000 / work.total(), 0, 1000)));
    }
}

void ServerWaitWindow::showCancelling()
{
    text_->setText(QStringLiteral("正在取消……"));
    cancelButton_->setEnabled(false);
}

void ServerWaitWindow::showWaited(qint64 ms)
{
    text_->setText(QStringLiteral("正在等待服务器回应……已等 %1 秒。\n"
                                  "服务器可能停住了，或者网络不通。")
                       .arg(ms / 1000));
}

void ServerWaitWindow::cancel()
{
    if (cancelled_ && bar_)
        return; // a work told once is ending already
    cancelled_ = true;
    Q_EMIT cancelRequested();
}

void WorkControl::setWords(const QString &words)
{
    QMutexLocker lock(&mutex_);
    words_ = words;
}

void WorkControl::setSteps(qint64 done, qint64 total)
{
    total_ = total;
    done_ = done;
}

QString WorkControl::words() const
{
    QMutexLocker lock(&mutex_);
    return words_;
}

namespace {

// The work the calling thread runs, if any (WorkOnThisThread).
thread_local const WorkControl *t_work = nullptr;

// A wait on a work's thread: poll() in short slices, so that 取消 ends it
// within one of them instead of at the deadline.
ServerWaitOutcome pollUnlessCancelled(const ServerWaitRequest &request, const WorkControl &work)
{
    constexpr qint64 kSliceMs = 50;
    for (;;) {
        if (work.cancelled())
            return ServerWaitOutcome::Cancelled;
        const qint64 left = request.deadlineMs - request.since.elapsed();
        if (left <= 0)
            return ServerWaitOutcome::TimedOut;
        ServerWaitRequest slice = request;
        slice.deadlineMs = int(request.since.elapsed() + std::min(left, kSliceMs));
        if (pollServer(slice) == ServerWaitOutcome::Ready)
            return ServerWaitOutcome::Ready;
    }
}

} // namespace

WorkOnThisThread::WorkOnThisThread(const WorkControl &control) : before_(t_work)
{
    t_work = &control;
}

WorkOnThisThread::~WorkOnThisThread() { t_work = before_; }

WorkWait::WorkWait(QWidget *parent, const QString &title, std::shared_ptr<WorkControl> control,
                   WorkCancel how)
    : parent_(parent), title_(title), control_(std::move(control)), how_(how)
{
}

WorkWait::~WorkWait()
{
    if (window_) {
        window_->hide();
        delete window_.data();
    }
}

bool WorkWait::waitFor(QFutureWatcherBase &watcher)
{
    QEventLoop loop;
    bool abandoned = false;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, [&] { loop.exit(1); });
    QElapsedTimer since;
    since.start();
    // Connected as the window is made: its 取消 may be chosen in the same
    // pass of the loop that shows it.
    const auto cancel = [&] {
        control_->cancel();
        if (how_ == WorkCancel::Abandon) {
            abandoned = true;
            loop.exit(1);
        } else {
            window_->showCancelling();
        }
    };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!window_ && since.elapsed() >= kWorkWindowAfterMs) {
            window_ = new ServerWaitWindow(title_, control_->words(), parent_);
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
            window_->setWindowModality(Qt::ApplicationModal);
            QObject::connect(window_, &ServerWaitWindow::cancelRequested, &loop, cancel);
            window_->show();
            // From now on the window takes the clicks (its 取消); the
            // windows under it are blocked by its modality.
            loop.exit(0);
        }
        if (window_)
            window_->showWork(*control_);
    });
    tick.start(50);
    while (!watcher.isFinished() && !abandoned) {
        const int ended =
            loop.exec(window_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        if (ended == 1)
            break;
    }
    return !abandoned;
}

void ServerWaitWindow::frameClose() { cancel(); }

// The notice, if one is up at the very end, goes with the application.
WindowServerWait::~WindowServerWait() = default;

ServerWaitOutcome WindowServerWait::wait(const ServerWaitRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (t_work)
        return pollUnlessCancelled(request, *t_work);
    if (!app || QThread::currentThread() != app->thread())
        return pollServer(request);
    // Most answers are there at once: no event loop for them.
    pollfd p{request.socket, short(request.forWrite ? POLLOUT : POLLIN), 0};
    if (::poll(&p, 1, 0) != 0)
        return ServerWaitOutcome::Ready;
    if (window_ && window_->cancelled())
        return ServerWaitOutcome::Cancelled;

    QEventLoop loop;
    ServerWaitOutcome outcome = ServerWaitOutcome::TimedOut;
    const auto end = [&](ServerWaitOutcome o) {
        outcome = o;
        loop.exit(1);
    };
    QSocketNotifier socket(qintptr(request.socket),
                           request.forWrite ? QSocketNotifier::Write : QSocketNotifier::Read);
    QObject::connect(&socket, &QSocketNotifier::activated, &loop,
                     [&] { end(ServerWaitOutcome::Ready); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop,
                     [&] { end(ServerWaitOutcome::TimedOut); });
    deadline.start(int(qMax<qint64>(0, request.deadlineMs - request.since.elapsed())));
    // The seconds on the notice, and the notice itself when it is due.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (request.noticeMs < 0 || request.since.elapsed() < request.noticeMs)
            return;
        if (!window_) {
            window_ = new ServerWaitWindow(QApplication::activeWindow());
            window_->setAttribute(Qt::WA_DeleteOnClose, false);
            window_->setWindowModality(Qt::ApplicationModal);
            window_->show();
            window_->raise();
            // From now on the notice takes the clicks (its 取消); the
            // windows under it are blocked by its modality.
            loop.exit(0);
        }
        window_->showWaited(request.since.elapsed());
    });
    tick.start(200);
    for (;;) {
        QMetaObject::Connection cancel;
        if (window_) {
            // 取消 may have been chosen in the events the loop handled
            // after the notice came up.
            if (window_->cancelled())
                return ServerWaitOutcome::Cancelled;
            cancel = QObject::connect(window_, &ServerWaitWindow::cancelRequested, &loop,
                                      [&] { end(ServerWaitOutcome::Cancelled); });
        }
        const int ended = loop.exec(window_ ? QEventLoop::AllEvents
                                            : QEventLoop::ExcludeUserInputEvents);
        QObject::disconnect(cancel);
        if (ended == 1)
            break;
    }
    return outcome;
}

void WindowServerWait::finished()
{
    if (window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
    }
}

void installWindowServerWait()
{
    static WindowServerWait wait;
    installServerWait(&wait);
}

} // namespace moquan
