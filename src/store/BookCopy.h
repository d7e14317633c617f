#pragma once
// Moving a whole book between a desk's file and the book a shop's desks
// share: up to an empty shared book ("上传本机账本到共享账本"), down into a
// new file ("把共享账本保存到本机", which is also the shared book's backup),
// and a backup file restored into the shared book.  Each is one transaction
// on the shared book: it is wholly there or untouched.
//
// The upload and the restore write every table and set the numbering, which
// only the book's owner may do: they run on a connection of their own, as
// the owner the user names at that moment, and hold the book alone from
// their start (every other desk's action is refused, DbFailure::Restoring)
// until they end.  Numbers are never given out twice: each numbering is set
// past every number it ever gave out, not only past the copied ones.
#include <QString>
#include <functional>

namespace moquan {

class Database;
struct PgSettings;

enum class BookCopyFailure {
    None,
    NotEmpty,    // the shared book already holds rows (nothing is copied)
    CannotOpen,  // the shared book or the file could not be opened (words say why)
    ReadFailed,  // reading the book being copied failed
    WriteFailed, // writing the copy failed (words say why); nothing of it is kept
    Cancelled,   // the user stopped it; nothing of it is kept
    Exhausted,   // a table's numbering would have no number left to give
                 // (words: the table); nothing of it is kept
};

// The steps of a copy, in order, for tests that make each one fail.
enum class BookCopyStep {
    Hold,      // the book held alone (upload, restore) or the snapshot begun (save)
    MakeRoom,  // the check that the shared book is empty, or the removal of its rows
    CopyRows,  // the rows copied (it fails after the first batch)
    Numbering, // each numbering set past every number given out
    Commit,    // the copy stored: the transaction committed, the file put in place
};
// For tests: true makes the step fail as the engine's failure would (on a
// server, a statement fails there, so that its transaction is broken off).
using BookCopyFaults = std::function<bool(BookCopyStep)>;

struct BookCopyResult {
    BookCopyFailure kind = BookCopyFailure::None;
    QString words;   // the engine's or the system's words behind the failure
    qint64 rows = 0; // rows copied
    // The restores the shared book has counted, this one included (a
    // restore).
    qint64 restores = 0;
    bool ok() const { return kind == BookCopyFailure::None; }
    // The reason in Chinese; empty when the copy was made.
    QString reason() const;
};

// Told after each batch of rows: rows copied so far and the rows in all;
// returning false stops the copy (Cancelled).
using BookCopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies the open file book `from` into the empty shared book at `to`
// (settings of its owner), making its tables there first, and sets each
// table's numbering past the copied numbers.  Refuses, with NotEmpty, a
// database whose book tables hold any row.
BookCopyResult uploadBook(Database &from, const PgSettings &to,
                          const BookCopyProgress &progress = {},
                          const BookCopyFaults &failAt = {});

// Copies the open shared book `from` into a new file book at `path`,
// written under a temporary name, checked and put in place in one step (an
// earlier file there is replaced only when the copy is whole).
BookCopyResult saveSharedBook(Database &from, const QString &path,
                              const BookCopyProgress &progress = {},
                              const BookCopyFaults &failAt = {});

// Replaces every row of the shared book at `owner` (settings of its owner)
// with the rows of the file book `file` (a backup), in one transaction on a
// connection of its own, and counts the restore, so that every desk reads
// the book again.
BookCopyResult restoreIntoShared(const PgSettings &owner, const QString &file,
                                 const BookCopyProgress &progress = {},
                                 const BookCopyFaults &failAt = {});

} // namespace moquan
