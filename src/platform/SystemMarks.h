#pragma once
// The marks the program leaves outside its data directory: the registry
// values (an INI file in the user's config directory), desktop and autostart
// entries, the single-instance lock, and the working-set trim.
#include "platform/CheckedWrite.h"

#include <QString>

namespace moquan {

// ~/.config/墨泉进销存/registry.ini (or $XDG_CONFIG_HOME), group "Software".
QString registryFilePath();
// Writes Name, Install and version through the checked write, keeping the
// file's other values.
WriteResult writeRegistryMarks(const QString &installDir);
// A value of the same file ("data" for the help window); empty when missing.
QString readRegistryValue(const QString &name);

// The user's desktop directory (xdg-user-dir DESKTOP, else ~/Desktop).
QString desktopDirectory();
// The autostart directory (~/.config/autostart).
QString autostartDirectory();
// Writes (or overwrites) "墨泉进销存.desktop" in a folder, starting the
// program at `executable` in `workingDir`, through the checked write.
WriteResult writeShortcut(const QString &folder, const QString &executable,
                          const QString &workingDir);
QString shortcutFileName();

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

// Gives freed heap memory back to the system; cheap.  The main window calls
// it with every dashboard refresh.
void trimWorkingSet();

// Keeps the memory a long list frees for the next fill instead of handing it
// back to the system at once: a list of 200 000 rows takes some 100 MB, and
// memory fresh from the system costs a page fault for every 4 KB touched
// (on this kind of virtual machine about half the time of filling the list
// again).  trimWorkingSet gives it back once the program is idle.  Call
// once, at start.
void keepFreedMemoryForReuse();

} // namespace moquan
