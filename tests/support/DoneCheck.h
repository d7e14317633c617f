#pragma once
// A store write in a test that must go through: a failure fails the test
// with the store's own words, so the log says why (busy, refused, …).
#include <QTest>

#define QVERIFY_DONE(call)                                                                         \
    do {                                                                                           \
        const auto done_ = (call);                                                                 \
        QVERIFY2(done_.ok(), qPrintable(done_.reason()));                                          \
    } while (false)
