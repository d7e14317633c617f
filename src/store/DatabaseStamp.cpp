// Database::changeStamp, kept apart from the rest of Database: it answers
// with a Result, whose Failure is made from a Database (store/Result.h), and
// Database itself needs nothing of Result.
#include "store/Database.h"
#include "store/Result.h"
#include "store/SqlDialect.h"

namespace moquan {

Result<ChangeStamp> Database::changeStamp()
{
    if (!conn_)
        return Failure{DbFailure::NotOpen, moquan::failureText(DbFailure::NotOpen)};
    ChangeStamp s;
    s.connection = connection_;
    // Our own commits, where the engine counts them: its stamp below moves
    // only for the other connections' (SQLite's data_version).
    s.changes = conn_->totalChanges();
    // One round trip of a tiny statement: SQLite's data_version, or the
    // stamp every action that changed a shared book moved (commit()), ours
    // included.
    Recordset rs = Query(QString::fromUtf8(dialect().changeStampQuery));
    if (!rs.isValid() || rs.IsEOF())
        return Failure::of(rs, *this);
    const int n = rs.columnIndex(QStringLiteral("n"));
    s.dataVersion = rs.integerAt(n > 0 ? n : 1);
    // Absent in a book no restore or upload has reached since this version,
    // and on a file: none counted yet.
    s.restores = rs.integer(QStringLiteral("restores"));
    return s;
}

} // namespace moquan
