#pragma once
// Moving a whole book between a desk's file and the book a shop's desks
// share: up to an empty shared book ("上传本机账本到共享账本"), down into a
// new file ("把共享账本保存到本机", which is also the shared book's backup),
// and a backup file restored into the shared book.  Each is one transaction
// on the shared book: it is wholly there or untouched.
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
};

struct BookCopyResult {
    BookCopyFailure kind = BookCopyFailure::None;
    QString words;   // the engine's or the system's words behind the failure
    qint64 rows = 0; // rows copied
    bool ok() const { return kind == BookCopyFailure::None; }
    // The reason in Chinese; empty when the copy was made.
    QString reason() const;
};

// Told after each batch of rows: rows copied so far and the rows in all;
// returning false stops the copy (Cancelled).
using BookCopyProgress = std::function<bool(qint64 done, qint64 total)>;

// Copies the open file book `from` into the empty shared book at `to`,
// making its tables there first (the role needs the right to create them),
// and sets each table's numbering past the copied numbers.  Refuses, with
// NotEmpty, a database whose book tables hold any row.
BookCopyResult uploadBook(Database &from, const PgSettings &to,
                          const BookCopyProgress &progress = {});

// Copies the open shared book `from` into a new file book at `path`,
// written under a temporary name, checked and put in place in one step (an
// earlier file there is replaced only when the copy is whole).
BookCopyResult saveSharedBook(Database &from, const QString &path,
                              const BookCopyProgress &progress = {});

// Replaces every row of the open shared book `into` with the rows of the
// file book `file` (a backup), in one transaction.
BookCopyResult restoreIntoShared(Database &into, const QString &file,
                                 const BookCopyProgress &progress = {});

} // namespace moquan
