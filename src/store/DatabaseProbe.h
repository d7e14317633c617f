#pragma once
// Tells whether a file is one of our databases without changing it.  A file
// that is not yet known to be ours (a candidate for restore, a file found at
// the database path, a fresh backup copy) is only read: it is opened read-only
// as an unchanging file (SQLite's immutable mode), so the probe never creates,
// grows or rewrites it, never merges a -wal into it and never leaves -journal,
// -wal or -shm files beside it.
#include <QString>

namespace moquan {

enum class ProbeResult {
    Good,          // our database: the eight tables with their columns
    Missing,       // nothing at the path
    Empty,         // zero bytes
    NotAFile,      // a folder or a device
    Unreadable,    // cannot be read (permissions, I/O error)
    NotADatabase,  // not an SQLite database (text, another format)
    Truncated,     // an SQLite database cut short
    PendingLog,    // a -wal (or, for a copy, a -journal) beside it holds changes
                   // that are not in the file itself
    ForeignTables, // an SQLite database without one of our tables or columns
    ForeignSchema, // our tables, but with something the program did not make:
                   // a trigger, view, index or table of another program, a
                   // changed column, or another journal mode (WAL)
    Damaged,       // the integrity check failed
};

enum class ProbeDepth {
    // Header and tables: cheap, used on every start.  A rollback journal
    // beside the file, left by a crash of this program, is allowed: the file
    // is judged as it will be once the journal is rolled back (on a copy).
    Tables,
    // Tables and PRAGMA integrity_check, for a file whose rows are taken
    // into a fresh database of ours (a restore): anything else it holds is
    // not carried, so it does not count against it.  A pending log does: the
    // restore reads a copy on which SQLite has recovered it.
    Content,
    // Content, and the file holds exactly what the program makes (no
    // trigger, view or other object, the rollback journal); for backups,
    // whose file is copied byte for byte and restored anywhere.
    Integrity,
};

ProbeResult probeDatabaseFile(const QString &path, ProbeDepth depth);
// Copies a database file with the -wal and -journal beside it: what SQLite
// needs to read it as it will after a crash.  False when a copy failed.
bool copyWithLogs(const QString &from, const QString &to);
// Plays the logs beside a database file into it, as its next open would, and
// leaves it in rollback-journal mode with no log beside it.  Only for a file
// that nothing else uses (a copy of the program's own).  False when SQLite
// could not (a damaged log or file).
bool recoverLogs(const QString &path);

// The reason in Chinese, for a message such as "无法还原：" + reason.
// Empty for Good.
QString probeResultText(ProbeResult result);

} // namespace moquan
