#pragma once
// Putting a backup in place of the database.  Runs while the connection is
// closed.  The chosen file is only read until it has passed the full check;
// the database as it was is first kept in databak/ under a name of its own,
// so the user can always go back, and the swap itself is one rename, so the
// database path never holds half a file.
#include <QDateTime>
#include <QString>
#include <functional>

namespace moquan {

// The steps of a restore that write something, in order.
enum class RestoreStep {
    KeepAside, // the copy of the current database in databak/
    CopyIn,    // the chosen file copied beside the database under a temporary name
    Replace,   // the rename over the database
    Check,     // the database checked in its place
};

struct RestoreOutcome {
    enum class Result {
        Restored,
        Refused, // the chosen file is not a good database of ours; nothing was touched
        Failed,  // a step failed; the database is as it was (see reason)
    };
    Result result = Result::Failed;
    QString reason;    // in Chinese; empty when restored
    QString keptAside; // name in databak/ of the copy of the database as it was
                       // before; empty when there was none to keep
};

// 还原前2011年03月05日14时02分09秒.kemotari: outside the backup set
// (自动备份*.kemotari), so pruning never takes it, but listed with it.
QString keptAsideFileName(const QDateTime &when);

// Replaces the database (databasePath()) by a copy of `candidate`.  The
// candidate must pass the read-only probe with the integrity check; one that
// does not is refused and nothing is written anywhere.  A failure after the
// database was kept aside puts the database back as it was, and no journal
// of the old database is ever left beside the new one.
// `failAt`, for tests, makes a step fail as a full disk would.
RestoreOutcome restoreDatabase(const QString &candidate,
                               const std::function<bool(RestoreStep)> &failAt = {});

} // namespace moquan
