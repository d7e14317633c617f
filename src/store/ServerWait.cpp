/*
 * Keeps the deadline for every statement and the installed ServerWait in atomics, so any thread
 * can read them. waitForServer hands each wait to the installed ServerWait or, with none, to
 * pollServer. A deadline of zero or less puts back kServerDeadlineMs. reconnectPauseMs gives the
 * growing pause between attempts to reconnect.
 */
#include "store/ServerWait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>

namespace moquan {

namespace {

std::atomic<int> g_deadlineMs{kServerDeadlineMs};
std::atomic<ServerWait *> g_wait{nullptr};

} // namespace

int serverDeadlineMs() { return g_deadlineMs.load(); }

void setServerDeadlineMs(int ms) { g_deadlineMs = ms > 0 ? ms : kServerDeadlineMs; }

ServerWaitOutcome pollServer(const ServerWaitRequest &request)
{
    for (;;) {
        // Time left counts from request.since, so a poll run again after EINTR waits only for what
        // remains; a negative remainder becomes 0, and poll then checks once without blocking.
        const qint64 left = request.deadlineMs - request.since.elapsed();
        pollfd p{request.socket, short(request.forWrite ? POLLOUT : POLLIN), 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(left, 0)));
        if (ready > 0)
            return ServerWaitOutcome::Ready;
        if (ready < 0 && errno == EINTR)
            continue;
        // An error of poll itself is left to libpq to find on the socket.
        return ready < 0 ? ServerWaitOutcome::Ready : ServerWaitOutcome::TimedOut;
    }
}

void installServerWait(ServerWait *wait) { g_wait = wait; }

ServerWait *installedServerWait() { return g_wait.load(); }

ServerWaitOutcome waitForServer(const ServerWaitRequest &request)
{
    ServerWait *w = g_wait.load();
    return w ? w->wait(request) : pollServer(request);
}

void serverWaitFinished()
{
    if (ServerWait *w = g_wait.load())
        w->finished();
}

int reconnectPauseMs(int failures)
{
    if (failures <= 0)
        return 0;
    qint64 pause = kReconnectFirstPauseMs;
    // The pause doubles once for each failure after the first and stops at the cap: 3 failures
    // give 1000, 2000, then 4000 ms.
    for (int i = 1; i < failures && pause < kReconnectLongestPauseMs; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, kReconnectLongestPauseMs));
}

} // namespace moquan
