#pragma once
// Which book the program keeps: the desk's own file (the default) or the
// book the shop's desks share on a PostgreSQL server, chosen in the settings
// ("共享账本" in 数据管理) or for one run with --book.
#include "platform/Settings.h"
#include "store/BookCopy.h"
#include "store/SharedBook.h"

#include <QDate>
#include <QString>
#include <optional>

namespace moquan {

// The stored settings as the engine takes them, and back.
PgSettings pgSettings(const settings::SharedBookSettings &stored);
settings::SharedBookSettings storedSettings(const PgSettings &book, bool use);

// What "--book postgresql://user@host:port/db" names.  The password is the
// address's own, or else the saved one when the saved settings name the same
// user, server, port and database; passwordKnown says whether either gave it.
struct BookAddress {
    PgSettings settings;
    bool passwordKnown = false;
};
// nullopt when the text is not the address of a shared book.
std::optional<BookAddress> bookFromAddress(const QString &address,
                                           const settings::SharedBookSettings &saved);

// Opens the shared book at start when `address` (--book; empty when not
// given) names one or the settings choose it; the desk's file is left to the
// main window.  A shared book that cannot be opened is never replaced by an
// empty one in silence: the user is told why and chooses "重试", "打开本机账本"
// (the desk's file, for this run) or "退出".  False when the program is to end
// (退出, or the password box of an address cancelled).
bool openBookAtStart(const QString &address);

// The backup of the open shared book: a file book written into databak/
// under the day's backup name (store/Backup.h, the name the desk's file
// backups take), and the backup set pruned as for them once the copy is in
// place.  A failed copy prunes nothing.
BookCopyResult backUpSharedBook(const QDate &today, const BookCopyProgress &progress = {});
// The same, read through `from`, a connection to the shared book of the
// caller's own (a worker thread's).
BookCopyResult backUpSharedBook(Database &from, const QDate &today,
                                const BookCopyProgress &progress = {});

// The open book in words for the main window's title: "共享账本
// user@host:port/db" or "本机账本"; never the password.
QString openBookText();

} // namespace moquan
