#pragma once
// The registry values the program leaves outside its data directory: an INI
// file in the user's config directory.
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

} // namespace moquan
