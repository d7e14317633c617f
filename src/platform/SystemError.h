#pragma once
#include <QString>

namespace moquan {

// Why a file operation failed, in words for the user: a Chinese sentence for
// each error a data folder meets (no write permission, read-only disk, full
// disk, a file where a folder belongs, ...).  A rare error gets a Chinese
// sentence too, with the system's own text and number in parentheses.
QString systemErrorText(int error);

} // namespace moquan
