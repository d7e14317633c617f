#pragma once
// Dated copies of the database in databak/: one per day, the five newest kept.
#include <QDate>
#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_backup;

namespace moquan {

class Database;

// What kept a backup from being made, for code that acts on it; the user
// is told backupFailureText.
enum class BackupFailure {
    None,
    NoFolder,     // the backup folder cannot be made
    NoDatabase,   // the database file is gone
    CannotOpen,   // the database file cannot be opened
    CannotCreate, // the copy cannot be made in the backup folder
    Busy,         // another program holds the database
    DiskFull,     // no room for the copy
    ReadOnly,     // the backup folder or its disk cannot be written
    NotADatabase, // the database file is no database
    Damaged,      // the database file is damaged
    IoError,      // reading or writing a file failed
    CheckFailed,  // the copy did not read back as a good database
    WriteFailed,  // the copy could not be put on disk under its name
    Other,
};

// The user's words for a failure: a Chinese sentence, with `words` (SQLite's
// or the system's own, or what the check found) after it.  The one place a
// backup failure is put into Chinese.
QString backupFailureText(BackupFailure kind, const QString &words = {});

// How a backup went: ok(), or the failure's kind and the words behind it.
struct BackupResult {
    BackupFailure kind = BackupFailure::None;
    QString words;
    bool ok() const { return kind == BackupFailure::None; }
    explicit operator bool() const { return ok(); }
    // The reason in Chinese; empty when the backup was made.
    QString reason() const { return ok() ? QString() : backupFailureText(kind, words); }
};

// 自动备份2011年03月05日.kemotari
QString backupFileName(const QDate &day);

// A backup made a few pages at a time, so that a window can show how far it
// has come and stay responsive; makeBackup runs one to its end in one go.
// The copy is written under a temporary name without a journal; once every
// page is copied it is checked and renamed over today's earlier copy in one
// step, and pruning follows only then.  A run that fails, or is dropped
// before its end, leaves no copy behind and the backup set as it was.
class BackupRun {
public:
    explicit BackupRun(Database &db, const QDate &today = QDate::currentDate());
    ~BackupRun();
    BackupRun(const BackupRun &) = delete;
    BackupRun &operator=(const BackupRun &) = delete;

    // Copies up to `pages` more pages (all that are left when negative) and,
    // after the last, checks the copy and puts it in place.  True while
    // there is more to do.
    bool step(int pages);
    // Runs what is left.
    const BackupResult &finish();
    bool finished() const { return finished_; }
    // How much of the book is copied, 0 to 100; 100 once the run has ended.
    int percent() const;
    // The outcome; only once finished().
    const BackupResult &result() const { return result_; }

private:
    void complete();
    void end(BackupResult result);
    Database &db_;
    QString folder_;
    QString finalPath_;
    QString tempPath_;
    sqlite3 *source_ = nullptr; // ours to close when the book was closed
    bool ownSource_ = false;
    sqlite3 *copy_ = nullptr;
    sqlite3_backup *backup_ = nullptr;
    int pageCount_ = 0;
    int remaining_ = 0;
    bool finished_ = false;
    BackupResult result_;
};
// Copies the database (through the open connection when it is open, otherwise
// from the file) into databak/ under today's name, as a BackupRun run to its
// end.  Leftovers of an interrupted earlier attempt are removed first.  A
// failure, when no good
// copy was made: today's earlier copy and the rest of the backup set are
// then as they were.  A failed copy is never pruned against, so a run of
// failures cannot empty the set.
BackupResult makeBackup(Database &db, const QDate &today = QDate::currentDate());
// The names of the backup set (自动备份*.kemotari), ascending.
QStringList backupSet();
// Deletes all but the `keep` names of the backup set that sort last.
void pruneBackups(int keep = 5);
// Whether `name` is a name the program gives a file of databak/: a day's
// backup (自动备份2011年03月05日.kemotari), the copy of the book a restore
// kept aside (还原前2011年03月05日14时02分09秒.kemotari), a shared book saved
// under the name offered (共享账本2011年03月05日.kemotari), with the log
// SQLite keeps beside such a copy or the temporary name it is written under.
bool isBackupName(const QString &name);

// What deleteAllBackups did: the files removed, the entries it left because they
// are not backups (the user's own files, folders, links), and the errno of
// the first backup that could not be removed (0 when none).
struct ClearedBackups {
    int removed = 0;
    int leftAlone = 0;
    int error = 0;
};
// Deletes the backups in databak/ (the folder a link named databak points
// to, as backups are written there): only plain files under a backup name,
// looked at without following links.  A folder, a link or a file of another
// name is never deleted, nor anything in a folder below.
ClearedBackups deleteAllBackups();

// Whether a file is a database with integrity "ok" holding our tables; read
// only, the file is left as it was (probeDatabaseFile, ProbeDepth::Integrity).
// A zero-byte file is refused.
bool isGoodDatabaseFile(const QString &path);

} // namespace moquan
