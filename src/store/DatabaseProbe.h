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
    Damaged,       // the integrity check failed
};

enum class ProbeDepth {
    // Header and tables: cheap, used on every start.  A rollback journal
    // beside the file, left by a crash of this program, is allowed: the file
    // is judged as it will be once the journal is rolled back (on a copy).
    Tables,
    // Also PRAGMA integrity_check; for backups and restores, whose file is
    // copied on its own, so a pending journal counts against it.
    Integrity,
};

ProbeResult probeDatabaseFile(const QString &path, ProbeDepth depth);
// The reason in Chinese, for a message such as "无法还原：" + reason.
// Empty for Good.
QString probeResultText(ProbeResult result);

} // namespace moquan
