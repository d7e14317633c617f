#include "app/ServerWaitWindow.h"

#include "chrome/FormKit.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <poll.h>

namespace moquan {

ServerWaitWindow::ServerWaitWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(300, 110), parent)
{
    text_ = form::label(this, QStringLiteral("等待提示"), QString(), QRect(16, 32, 268, 40));
    text_->setWordWrap(true);
    auto *cancelButton = form::button(this, QStringLiteral("取消"), QStringLiteral("取  消"),
                                      QRect(118, 78, 64, 22), 1);
    connect(cancelButton, &QPushButton::clicked, this, &ServerWaitWindow::cancel);
    setUpFrame();
    skinButtons();
    showWaited(kServerNoticeMs);
}

void ServerWaitWindow::showWaited(qint64 ms)
{
    text_->setText(QStringLiteral("正在等待服务器回应……已等 %1 秒。\n"
                                  "服务器可能停住了，或者网络不通。")
                       .arg(ms / 1000));
}

void ServerWaitWindow::cancel()
{
    cancelled_ = true;
    Q_EMIT cancelRequested();
}

void ServerWaitWindow::frameClose() { cancel(); }

// The notice, if one is up at the very end, goes with the application.
WindowServerWait::~WindowServerWait() = default;

ServerWaitOutcome WindowServerWait::wait(const ServerWaitRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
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
