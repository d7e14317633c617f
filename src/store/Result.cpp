/*
 * Turns the failure a Database or Recordset recorded into a Failure, and words a failed read for
 * the user.
 */
#include "store/Result.h"

#include "store/Database.h"

namespace moquan {

Failure Failure::of(const Database &db)
{
    // When db recorded no failure, kind and reason fall back to Other, so a Failure made here
    // never has kind None.
    const DbFailure kind = db.lastFailure() == DbFailure::None ? DbFailure::Other : db.lastFailure();
    const QString reason = db.lastFailure() == DbFailure::None ? failureText(DbFailure::Other)
                                                               : db.failureText();
    return {kind, reason};
}

Failure Failure::of(const Recordset &rows, const Database &db)
{
    if (rows.failure() != DbFailure::None)
        return {rows.failure(), rows.failureText()};
    return of(db);
}

QString readFailureText(const QString &what, const Failure &failure)
{
    return QStringLiteral("无法读取") + what + QStringLiteral("：") + failure.reason;
}

} // namespace moquan
