#pragma once
// The lock that keeps a second copy of the program off the same book.
#include <QString>

namespace moquan {

// Held for the life of the first instance: an flock on "moquan.lock" in the
// data directory.  Only a live process holding that lock means "already
// running"; the kernel drops it when its holder dies, even by SIGKILL, so
// whatever a crash or power cut leaves in the file (nothing, garbage, a dead
// pid) is stale and taken over.  (QLockFile was used before: it reads an
// empty or unparsable lock file as held for good.)
class SingleInstance {
public:
    enum class State {
        First,          // we hold the lock
        AlreadyRunning, // a live process holds it
        Failed,         // the lock file could not be made; see errorText()
    };
    explicit SingleInstance(const QString &dataDir);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    State state() const { return state_; }
    bool isFirst() const { return state_ == State::First; }
    // Why the lock could not be made, in Chinese (systemErrorText).
    QString errorText() const { return error_; }
    QString lockPath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    State state_ = State::Failed;
    QString error_;
};

} // namespace moquan
