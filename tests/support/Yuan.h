#pragma once
// Amounts written in tests as they are typed: 12.5_yuan is the amount the
// text "12.5" is, read digit by digit (never through a double).
#include "store/Money.h"

#include <QString>

namespace moquan {

inline money::Amount operator""_yuan(const char *text)
{
    const std::optional<money::Amount> a = money::Amount::parse(QString::fromLatin1(text));
    Q_ASSERT(a);
    return a.value_or(money::Amount());
}

} // namespace moquan
