#pragma once
// Database helpers the tests share: reading the open database and running
// statements on it, and ending a test when a checking helper failed.  No
// widgets, so the tests of the widget-free core use them too.
#include "store/Database.h"

#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariantList>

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

} // namespace moquan::testing
