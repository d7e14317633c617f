#pragma once
#include <QString>

namespace moquan {

// Why a file operation failed, in words for the user: the Chinese reason for
// the errors a data folder meets (no write permission, read-only disk, full
// disk, ...), otherwise the system's own text with its number.
QString systemErrorText(int error);

} // namespace moquan
