#pragma once
// Putting a backup in place of the database.  Runs while the connection is
// closed.  The chosen file's bytes never become the database: a fresh
// database is made by the code that makes a new book and only the rows of
// our tables are copied into it, so a trigger, view or other object that a
// file from elsewhere carries never reaches the live book.  The database as
// it was is first kept in databak/ under a name of its own, so the user can
// always go back, and the swap itself is one rename, so the database path
// never holds half a file.
#include <QDateTime>
#include <QString>
#include <functional>

namespace moquan {

// The steps of a restore that write something, in order.
enum class RestoreStep {
    CopyIn,    // a fresh database made beside ours and filled with the chosen
               // file's rows, under a temporary name
    KeepAside, // the copy of the current database in databak/
    Replace,   // the rename over the database
    Check,     // the database checked in its place
};

// How many "还原前…" copies stay in databak/ after a restore (the newest).
inline constexpr int kKeptAsideCopies = 3;

struct RestoreOutcome {
    enum class Result {
        Restored,
        Refused, // the chosen file is not a good database of ours; nothing was touched
        Failed,  // a step failed; the database is as it was (see reason)
        Cancelled, // the user stopped the copy; the database is as it was
    };
    Result result = Result::Failed;
    QString reason;    // in Chinese; empty when restored
    QString keptAside; // name in databak/ of the copy of the database as it was
                       // before; empty when there was none to keep
};

// 还原前2011年03月05日14时02分09秒.kemotari: outside the backup set
// (自动备份*.kemotari), so pruning never takes it, but listed with it.
QString keptAsideFileName(const QDateTime &when);

// Replaces the database (databasePath()) by a fresh one holding the rows of
// `candidate`, read as SQLite would after a crash (its -wal or journal
// recovered on a copy).  A candidate that is not our database, fails the
// integrity check, or whose rows do not fit our tables is refused with its
// reason and the database is left as it was.  After a restore, the newest
// kKeptAsideCopies "还原前…" copies are kept.  A failure after the
// database was kept aside puts the database back as it was, and no journal
// of the old database is ever left beside the new one.
// `failAt`, for tests, makes a step fail as a full disk would.  `progress`
// is told the rows copied so far and the rows in all while the rows are
// copied (a large book takes minutes); returning false stops the restore
// with nothing changed (Cancelled).
using RestoreProgress = std::function<bool(qint64 done, qint64 total)>;
RestoreOutcome restoreDatabase(const QString &candidate,
                               const std::function<bool(RestoreStep)> &failAt = {},
                               const RestoreProgress &progress = {});

// Removes what a restore killed part-way leaves in the data folder and in
// databak/: the new database under its temporary name with its journal,
// half copies of the database kept aside, and the scratch folders of
// candidates' copies.  Only those exact names, never through a link.  For
// the one instance that holds the book (a running restore's files are
// otherwise taken from under it).
void removeRestoreLeftovers();

} // namespace moquan
