#pragma once
// Database helpers the tests share: reading the open database and running
// statements on it, and ending a test when a checking helper failed.  No
// widgets, so the tests of the widget-free core use them too.
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariantList>
#include <sqlite3.h>

// Runs a helper that checks with QVERIFY/QCOMPARE and ends the calling test
// when it failed: a check inside a helper returns only from the helper.
#define CHECKED(call)                                                                              \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                           \
            return;                                                                                \
    } while (false)

// Runs a statement on the open database; a failure ends the test with the
// database's message.
#define EXEC(...) CHECKED(::moquan::testing::exec(__VA_ARGS__))

namespace moquan::testing {

// ---- Database ----

// The first column of the first row as text; empty when there is no row.
inline QString one(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = database().Query(sql, params);
    return rs.IsEOF() ? QString() : rs.ReadColByIndex(1).toString();
}

// The first column of every row as text.
inline QStringList column(const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    Recordset rs = database().Query(sql, params);
    for (; !rs.IsEOF(); rs.MoveNext())
        out << rs.ReadColByIndex(1).toString();
    return out;
}

// Runs a statement; a failure fails the test with the database's message
// (call it through EXEC, which also ends the test).
inline void exec(const QString &sql, const QVariantList &params = {})
{
    QVERIFY2(database().ExecuteSql(sql, params), qPrintable(database().lastError()));
}

// Another program holding the open database: a second connection with an
// exclusive transaction, so that every read and write of ours meets the lock
// (after the wait the lock limit allows) and fails as Busy.  Released when
// it goes out of scope.  The program's own wait is cut to `waitMs` meanwhile
// so that a table of such reads runs quickly.
class LockedBook {
public:
    explicit LockedBook(int waitMs = 50) : limit_(database(), waitMs)
    {
        if (sqlite3_open_v2(database().path().toUtf8().constData(), &other_, SQLITE_OPEN_READWRITE,
                            nullptr)
                == SQLITE_OK
            && sqlite3_exec(other_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK)
            held_ = true;
    }
    ~LockedBook()
    {
        if (held_)
            sqlite3_exec(other_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other_);
    }
    LockedBook(const LockedBook &) = delete;
    LockedBook &operator=(const LockedBook &) = delete;
    // Whether the lock is held; check with QVERIFY before relying on it.
    bool isHeld() const { return held_; }

private:
    LockWaitLimit limit_;
    sqlite3 *other_ = nullptr;
    bool held_ = false;
};

} // namespace moquan::testing
