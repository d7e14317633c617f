#pragma once
// What a store write came to, as one value that a table of cases names and
// QCOMPARE prints: done, refused by the store with its code, or failed in the
// database with its kind.
#include "store/Result.h"

#include <QMetaType>
#include <QTest>

namespace moquan::testing {

struct WriteOutcome {
    DbFailure kind = DbFailure::None;
    Refusal refusal = Refusal::None;

    bool operator==(const WriteOutcome &) const = default;
};

inline constexpr WriteOutcome kDone{};
inline constexpr WriteOutcome refusedAs(Refusal code) { return {DbFailure::Refused, code}; }
inline constexpr WriteOutcome failedAs(DbFailure kind) { return {kind, Refusal::None}; }

template <class T> WriteOutcome outcomeOf(const Result<T> &r) { return {r.kind(), r.refusal()}; }

// A failure of the database itself (a statement refused), not a refusal of
// the store's own.
template <class T> bool failedInDatabase(const Result<T> &r)
{
    return !r.ok() && r.kind() != DbFailure::Refused && r.refusal() == Refusal::None;
}

inline char *toString(const WriteOutcome &o)
{
    if (o == kDone)
        return QTest::toString("done");
    if (o.kind == DbFailure::Refused)
        return QTest::toString(QByteArray("refused ") + QByteArray::number(int(o.refusal)));
    return QTest::toString(QByteArray("failed ") + QByteArray::number(int(o.kind)));
}

} // namespace moquan::testing

Q_DECLARE_METATYPE(moquan::testing::WriteOutcome)
