#pragma once
// How a statement of the shared book waits for the server's answer.
//
// Every round trip to the server has a deadline, and the waiting itself is
// handed to a ServerWait: the program installs one that keeps its windows
// painted and, after kServerNoticeMs, shows that it is waiting with 取消
// (app/ServerWaitWindow.h); tests install one that answers from a script.
// Without one, the socket is polled until the deadline.  This library links
// no widgets, so the window is only ever reached through this interface.
#include <QElapsedTimer>

namespace moquan {

// After this long without an answer the desk says it is waiting for the
// server, with 取消: a round trip on a shop's network takes milliseconds, a
// busy server a second or two.
inline constexpr int kServerNoticeMs = 3000;
// The longest one statement (or connecting) waits for the server before it
// is given up: long enough for the slowest statement of a restore on a
// loaded server, short enough that a hung server or a pulled cable is told
// instead of freezing the desk for as long as it lasts.
inline constexpr int kServerDeadlineMs = 20000;
// How long a read the user did not ask for (the main window's 5-second
// refresh) waits before it leaves the answer to come later.
inline constexpr int kBackgroundWaitMs = 250;

// The deadline every statement runs with; kServerDeadlineMs unless a test
// shortened it.
int serverDeadlineMs();
void setServerDeadlineMs(int ms);

enum class ServerWaitOutcome {
    Ready,     // the socket can be read (or written)
    TimedOut,  // the deadline passed first
    Cancelled, // the user chose 取消
};

struct ServerWaitRequest {
    int socket = -1;
    bool forWrite = false;
    // When the statement went out: the notice and the deadline count from
    // it, over all the waits of one statement.
    QElapsedTimer since;
    int deadlineMs = kServerDeadlineMs;
    // When to show that the desk is waiting; negative: never (a wait that
    // is over in a fraction of a second).
    int noticeMs = kServerNoticeMs;
};

class ServerWait {
public:
    virtual ~ServerWait() = default;
    virtual ServerWaitOutcome wait(const ServerWaitRequest &request) = 0;
    // The statement has its answer (or was given up): a notice shown for it
    // goes away.
    virtual void finished() {}
};

// Waits on the socket with poll(), blocking the calling thread until the
// deadline: for tools, worker threads and where nothing is installed.
ServerWaitOutcome pollServer(const ServerWaitRequest &request);

// The wait statements use from now on; null puts back the plain poll.  Not
// owned.
void installServerWait(ServerWait *wait);
ServerWait *installedServerWait();
ServerWaitOutcome waitForServer(const ServerWaitRequest &request);
void serverWaitFinished();

// The pause before the next attempt to connect again after `failures`
// attempts in a row failed: 1 s, doubling, at most a minute, so a desk whose
// password was changed, or whose server is gone, does not knock at the
// server every few seconds (enough to trip a lock-out and flood its log).
inline constexpr int kReconnectFirstPauseMs = 1000;
inline constexpr int kReconnectLongestPauseMs = 60000;
int reconnectPauseMs(int failures);

} // namespace moquan
