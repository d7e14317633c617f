#include <QTest>
class TestDataGen : public QObject { Q_OBJECT private slots: void nothing() {} };
QTEST_MAIN(TestDataGen)
#include "tst_datagen.moc"
