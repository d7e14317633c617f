#pragma once
// Why a database call failed, as a kind that code acts on and as a reason in
// Chinese for the user.  Kept apart from Database so that Result and the
// engines name the kinds without including the connection.
#include <QString>

namespace moquan {

// How long a statement waits for a book another program (or desk) holds
// before it gives up as Busy.
inline constexpr int kBusyTimeoutMs = 2500;

// The characters a short text column holds (the names, numbers and dates of
// every table); longer texts are refused by the database (TooLong).
inline constexpr int kTextLength = 50;

// Why a statement failed, from the SQLite result code or PostgreSQL's
// SQLSTATE.
enum class DbFailure {
    None,
    NotOpen,     // the connection is closed
    Busy,        // another program holds the database (busy or locked)
    DiskFull,    // the disk (or the database's page limit) is full
    ReadOnly,    // the database file or its folder cannot be written
    TooLong,     // a text over the length its column holds
    NotANumber,  // a text where a number column wants a number
    Constraint,  // another rule of the tables
    Damaged,     // the file is damaged
    IoError,     // reading or writing the file failed
    Conflict,    // a shared book: another desk's action crossed ours (serialization
                 // failure or deadlock); the whole action may simply be run again
    Unreachable, // a shared book: the server cannot be reached (connection lost)
    Restoring,   // a shared book: a restore holds it alone; nothing of the action was done
    NumbersUsedUp, // a table's numbering has reached its highest number: no row
                   // can be added (SQLite says "full" for it, as for a full disk)
    NoAnswer,    // a shared book: the server did not answer in time, or the user
                 // cancelled the wait; the action was not stored (or, for a commit,
                 // may have been: the sentence says which)
    LoginRefused, // a shared book: connecting again, the server refused the desk's
                  // user or password (changed on the server meanwhile)
    Refused,     // the store refused the action by a rule of its own (a name taken, a
                 // product not in the catalogue, a record changed meanwhile: see
                 // Failure::refusal); nothing of the action was done
    Other,
};

// The reason in Chinese, for the second line under "添加失败" or "修改失败";
// `column` names the column for TooLong and NotANumber when it is known, the
// table for NumbersUsedUp.
// Empty for None.
QString failureText(DbFailure failure, const QString &column = QString());

} // namespace moquan
