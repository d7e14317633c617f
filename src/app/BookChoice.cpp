/*
 * Converts the shared book's stored settings to and from the engine's PgSettings, reads a --book
 * address, and fills in a saved password when the address names the same book. At start it opens
 * the shared book in a loop that ends only when the open succeeds or the user chooses the desk's
 * book or to quit. It also writes shared-book backups into the backup folder and gives the title
 * text.
 */
#include "app/BookChoice.h"

#include "chrome/DialogService.h"
#include "platform/DataDirectory.h"
#include "store/Backup.h"
#include "store/Database.h"

#include <QDir>

namespace moquan {

PgSettings pgSettings(const settings::SharedBookSettings &stored)
{
    PgSettings s;
    s.host = stored.server;
    s.port = stored.port;
    s.database = stored.database;
    s.user = stored.user;
    s.password = stored.password;
    // verifyServer wins over requireTls: stored (verify true, require false) gives VerifyFull, and
    // storedSettings turns that back into both true.
    s.tls = stored.verifyServer ? PgSettings::Tls::VerifyFull
        : stored.requireTls     ? PgSettings::Tls::Require
                                : PgSettings::Tls::Prefer;
    s.caFile = stored.caFile;
    return s;
}

settings::SharedBookSettings storedSettings(const PgSettings &book, bool use)
{
    settings::SharedBookSettings s;
    s.use = use;
    s.server = book.host;
    s.port = book.port;
    s.database = book.database;
    s.user = book.user;
    s.password = book.password;
    s.requireTls = book.tls != PgSettings::Tls::Prefer;
    s.verifyServer = book.tls == PgSettings::Tls::VerifyFull;
    s.caFile = book.caFile;
    return s;
}

std::optional<BookAddress> bookFromAddress(const QString &address,
                                           const settings::SharedBookSettings &saved)
{
    const std::optional<PgSettings> parsed = parseBookAddress(address.trimmed());
    if (!parsed)
        return std::nullopt;
    BookAddress book{*parsed, !parsed->password.isEmpty()};
    // An address's own password always wins; the saved one is borrowed only when it is non-empty
    // and all four of user, server, port and database match.
    if (!book.passwordKnown && saved.user == parsed->user && saved.server == parsed->host
        && saved.port == parsed->port && saved.database == parsed->database
        && !saved.password.isEmpty()) {
        book.settings.password = saved.password;
        book.passwordKnown = true;
    }
    return book;
}

namespace {

// Asks for the password of a book named on the command line.
bool askPassword(PgSettings &book)
{
    const std::optional<QString> typed = dialogs().inputText(
        nullptr, QStringLiteral("共享账本密码"),
        QStringLiteral("请输入共享账本 %1 的密码：").arg(book.displayName()), QString(), true);
    if (!typed)
        return false;
    book.password = *typed;
    return true;
}

} // namespace

bool openBookAtStart(const QString &address)
{
    PgSettings book;
    bool asked = false; // the password came from the box, so a wrong one is asked again
    if (!address.isEmpty()) {
        const std::optional<BookAddress> named = bookFromAddress(address, settings::sharedBook());
        if (!named) // main() refuses such an address before any window
            return false;
        book = named->settings;
        if (!named->passwordKnown) {
            if (!askPassword(book))
                return false;
            asked = true;
        }
    } else {
        const settings::SharedBookSettings saved = settings::sharedBook();
        if (!saved.use)
            return true;
        book = pgSettings(saved);
    }

    // Each pass tries the open once; only "重试" loops.
    for (;;) {
        const PgOpenResult r = database().openShared(book);
        if (r.ok())
            return true;
        const int choice = dialogs().choose(
            nullptr,
            QStringLiteral(
                "打不开共享账本 %1：\n%2。\n\n可以重试，或者这次先打开本机账本，或者退出。")
                .arg(book.displayName(), r.text()),
            QStringLiteral("提示"), DialogIcon::Warning,
            {QStringLiteral("重试"), QStringLiteral("打开本机账本"), QStringLiteral("退出")});
        if (choice == 0) {
            // A wrong password is asked for again only when it was typed in the box; a saved or
            // address password is retried unchanged. Cancelling the box ends the program.
            if (asked && r.kind == PgOpenFailure::WrongPassword && !askPassword(book))
                return false;
            continue;
        }
        // Choice 1 opens the desk's book; "退出", or any other value the dialog returns, ends the
        // program.
        return choice == 1;
    }
}

BookCopyResult backUpSharedBook(const QDate &today, const BookCopyProgress &progress)
{
    return backUpSharedBook(database(), today, progress);
}

BookCopyResult backUpSharedBook(Database &from, const QDate &today,
                                const BookCopyProgress &progress)
{
    const QString folder = backupDirectory();
    // No copy is tried without the folder; the failure names the folder in native separators.
    if (!QDir().mkpath(folder))
        return {BookCopyFailure::WriteFailed,
                QStringLiteral("无法建立备份文件夹 %1").arg(QDir::toNativeSeparators(folder))};
    BookCopyResult r =
        saveSharedBook(from, QDir(folder).filePath(backupFileName(today)), progress);
    if (r.ok())
        pruneBackups();
    return r;
}

QString openBookText()
{
    const Database &db = database();
    // A shared book that is not open reads as "本机账本".
    if (db.isOpen() && db.isShared())
        return QStringLiteral("共享账本 ") + db.bookName();
    return QStringLiteral("本机账本");
}

} // namespace moquan
