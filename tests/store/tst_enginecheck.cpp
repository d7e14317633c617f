// The shared book's plugin is asked for the version of the connection
// interface it was built with before the program uses it.
#include "store/Database.h"
#include "store/SharedBook.h"

#include <QTest>

using namespace moquan;

class TestEngineCheck : public QObject {
    Q_OBJECT
private slots:
    // Runs first: a plugin that loads stays loaded for the process.
    void aPluginOfAnotherVersionIsRefused()
    {
        qputenv("MOQUAN_PG_ENGINE", MOQUAN_WRONG_ENGINE_FILE);
        PgSettings book;
        book.database = QStringLiteral("book");
        book.user = QStringLiteral("desk");
        Database db;
        const PgOpenResult r = db.openShared(book);
        QCOMPARE(r.kind, PgOpenFailure::WrongEngine);
        QCOMPARE(r.text(), QStringLiteral("共享账本的组件版本不对（需要 %1，找到 %2），请重新安装程序")
                               .arg(kConnectionInterfaceVersion)
                               .arg(kConnectionInterfaceVersion + 1));
        QVERIFY(!db.isOpen());
        QCOMPARE(testSharedBook(book).kind, PgOpenFailure::WrongEngine);
    }

    void theProgramsOwnPluginPasses()
    {
        qputenv("MOQUAN_PG_ENGINE", MOQUAN_PG_ENGINE_FILE);
        PgOpenResult failure;
        QVERIFY2(newSharedConnection(&failure) != nullptr, qPrintable(failure.text()));
    }
};

QTEST_GUILESS_MAIN(TestEngineCheck)
#include "tst_enginecheck.moc"
