#pragma once
// The desktop and autostart entries that start the program.
#include "platform/CheckedWrite.h"

#include <QString>

namespace moquan {

// The user's desktop directory (xdg-user-dir DESKTOP, else ~/Desktop).
QString desktopDirectory();
// The autostart directory (~/.config/autostart).
QString autostartDirectory();
// Writes (or overwrites) "墨泉进销存.desktop" in a folder, starting the
// program at `executable` in `workingDir`, through the checked write.
WriteResult writeShortcut(const QString &folder, const QString &executable,
                          const QString &workingDir);
QString shortcutFileName();

} // namespace moquan
