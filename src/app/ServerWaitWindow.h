#pragma once
// What the desk shows while a statement of the shared book waits for the
// server (store/ServerWait.h): the window stays painted and its timers run,
// but takes no clicks or keys until the answer is back; after
// kServerNoticeMs a small window says that the desk is waiting, counts the
// seconds and offers 取消.
//
// The same window shows work run on a thread of its own (runOffThread):
// connecting to a server or copying a whole book, which would otherwise
// freeze the desk for up to the connect timeout or for the whole copy.
#include "chrome/FramedWindow.h"
#include "store/ServerWait.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace moquan {

class WorkControl;

// The notice: "正在等待服务器回应……" with the seconds waited, and 取消;
// or, made with a title and words, the window of a work in progress: what
// it does, a bar once the work counts its steps, and 取消.
class ServerWaitWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit ServerWaitWindow(QWidget *parent = nullptr);
    ServerWaitWindow(const QString &title, const QString &words, QWidget *parent);
    void showWaited(qint64 ms);
    // The work's words and, once it counts them, its steps done.
    void showWork(const WorkControl &work);
    // 取消 was chosen and the work is ending: the button waits.
    void showCancelling();
    bool cancelled() const { return cancelled_; }

Q_SIGNALS:
    void cancelRequested();

protected:
    // Closing the notice is the same as 取消: the statement is given up.
    void frameClose() override;

private:
    void cancel();
    QLabel *text_ = nullptr;
    QProgressBar *bar_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    bool cancelled_ = false;
};

// What a work run off the GUI thread shares with the window that waits for
// it: the user's 取消, and the words and steps the window shows.  The work
// must touch nothing of the GUI thread (no widget, not the program's
// database() connection): it opens the connections it uses itself.
class WorkControl {
public:
    explicit WorkControl(const QString &words) : words_(words) {}
    bool cancelled() const { return cancelled_.load(); }
    void cancel() { cancelled_ = true; }
    // From the work's thread.
    void setWords(const QString &words);
    void setSteps(qint64 done, qint64 total);
    QString words() const;
    qint64 done() const { return done_.load(); }
    qint64 total() const { return total_.load(); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<qint64> done_{0};
    std::atomic<qint64> total_{0};
    mutable QMutex mutex_;
    QString words_;
};

// What 取消 does to a work.
enum class WorkCancel {
    // The attempt is given up at once (connecting, testing): the window
    // goes, the work's result is dropped, and the wait the work is in ends
    // as cancelled.
    Abandon,
    // The work is told to stop and waited for (a copy stops between
    // batches and its transaction is rolled back): the window says it is
    // cancelling until the work has ended, and its result is what happened.
    Stop,
};

// Keeps the window's events going while `watcher`'s work runs: for the
// first moment (most work is over at once) paint, timer and socket events
// only, then the modal window of `control`'s words with 取消.
class WorkWait {
public:
    WorkWait(QWidget *parent, const QString &title, std::shared_ptr<WorkControl> control,
             WorkCancel how);
    ~WorkWait();
    WorkWait(const WorkWait &) = delete;
    WorkWait &operator=(const WorkWait &) = delete;
    // False when the work was abandoned.
    bool waitFor(QFutureWatcherBase &watcher);

private:
    QWidget *parent_;
    QString title_;
    std::shared_ptr<WorkControl> control_;
    WorkCancel how_;
    QPointer<ServerWaitWindow> window_;
};

// How long a work runs before its window shows.
inline constexpr int kWorkWindowAfterMs = 300;

// Marks the calling thread as running `control`'s work while this lives:
// the statements it sends wait for the server in short slices and end as
// cancelled once 取消 is chosen (WindowServerWait).
class WorkOnThisThread {
public:
    explicit WorkOnThisThread(const WorkControl &control);
    ~WorkOnThisThread();
    WorkOnThisThread(const WorkOnThisThread &) = delete;
    WorkOnThisThread &operator=(const WorkOnThisThread &) = delete;

private:
    const WorkControl *before_;
};

// Runs `work` on a thread of the pool while the window stays painted and
// answers, behind a modal window titled `title` that shows `words` and the
// work's steps; the result comes back on the GUI thread.  Nullopt when the
// user abandoned the work (WorkCancel::Abandon).
template <class R>
std::optional<R> runOffThread(QWidget *parent, const QString &title, const QString &words,
                              WorkCancel how, std::function<R(WorkControl &)> work)
{
    auto control = std::make_shared<WorkControl>(words);
    WorkWait wait(parent, title, control, how);
    QFutureWatcher<R> watcher;
    watcher.setFuture(QtConcurrent::run([control, work = std::move(work)] {
        WorkOnThisThread marked(*control);
        return work(*control);
    }));
    if (!wait.waitFor(watcher))
        return std::nullopt;
    return watcher.result();
}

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
