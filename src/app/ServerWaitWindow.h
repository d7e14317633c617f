#pragma once
// What the desk shows while a statement of the shared book waits for the
// server (store/ServerWait.h): the window stays painted and its timers run,
// but takes no clicks or keys until the answer is back; after
// kServerNoticeMs a small window says that the desk is waiting, counts the
// seconds and offers 取消.
#include "chrome/FramedWindow.h"
#include "store/ServerWait.h"

#include <QPointer>

class QLabel;

namespace moquan {

// The notice: "正在等待服务器回应……" with the seconds waited, and 取消.
class ServerWaitWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit ServerWaitWindow(QWidget *parent = nullptr);
    void showWaited(qint64 ms);
    bool cancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelRequested();

protected:
    // Closing the notice is the same as 取消: the statement is given up.
    void frameClose() override;

private:
    void cancel();
    QLabel *text_ = nullptr;
    bool cancelled_ = false;
};

// The program's wait: on the main thread, a local event loop that handles
// paint, timer and socket events but leaves user input queued (so a click
// cannot start a second action on a connection that is busy), and from the
// notice on the window above, modal, whose 取消 ends the wait.  Elsewhere it
// polls (store/ServerWait.h).
class WindowServerWait final : public ServerWait {
public:
    ~WindowServerWait() override;
    ServerWaitOutcome wait(const ServerWaitRequest &request) override;
    void finished() override;
    // The notice now shown, if any (for tests).
    ServerWaitWindow *notice() const { return window_; }

private:
    QPointer<ServerWaitWindow> window_;
};

// Installs the program's wait for the rest of the run.
void installWindowServerWait();

} // namespace moquan
