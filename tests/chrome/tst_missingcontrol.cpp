// The control lookup of the widget tests: a control that is not there (say
// it was renamed) fails the one test that asked for it, at the line that
// asked, and the test runs on to its end on a hidden stand-in instead of
// crashing the whole test program.  The failing test runs in a child
// process of this program, so its failure is seen without failing this one.
#include "listtools/ReportModel.h"
#include "support/Drive.h"

#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

using namespace moquan;
using namespace moquan::testing;

namespace {

const char probeVariable[] = "MOQUAN_MISSING_CONTROL_PROBE";

// The line of the lookup in missingLabel(), where the failure must point.
constexpr int missingLabelLine = __LINE__ + 2;

QLabel *missingLabel(QWidget *w) { return child<QLabel>(w, "没有的标签"); }

} // namespace

// Run in the child process: one test asks for missing controls and uses
// what it got, the next one must still run and pass.
class MissingControlProbe : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void asksForMissingControls()
    {
        QWidget w;
        auto *present = new QLabel(&w);
        present->setObjectName(QStringLiteral("有的标签"));
        child<QLabel>(&w, "有的标签")->setText(QStringLiteral("找到"));
        QCOMPARE(present->text(), QStringLiteral("找到"));

        QLabel *label = missingLabel(&w);
        label->setText(QStringLiteral("写在替身上"));
        QVERIFY(!label->isVisible());
        QVERIFY(label != present);
        child<QAction>(&w, "没有的动作")->trigger();
        QCOMPARE(child<ReportView>(&w, "没有的列表")->reportModel()->rowCount(), 0);
        // A control of the right name but another type is missing too.
        child<QPushButton>(&w, "有的标签")->click();
    }

    void nextTestStillRuns() { QVERIFY(true); }
};

class TestMissingControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failsOnlyTheTestThatAsked()
    {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
        probe.setProcessEnvironment(env);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("-o"), QStringLiteral("-,txt")});
        QVERIFY(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAll());

        // No crash: the probe ran to its end and counted exactly one failure.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY2(probe.exitCode() == 1, qPrintable(out));
        QVERIFY2(
            out.contains(QStringLiteral("FAIL!  : MissingControlProbe::asksForMissingControls() "
                                        "no control 没有的标签 (QLabel) in QWidget")),
            qPrintable(out));
        QVERIFY2(
            out.contains(
                QStringLiteral("%1(%2)").arg(QString::fromUtf8(__FILE__)).arg(missingLabelLine)),
            qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("PASS   : MissingControlProbe::nextTestStillRuns()")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral(", 1 failed,")), qPrintable(out));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(probeVariable)) {
        MissingControlProbe probe;
        return QTest::qExec(&probe, argc, argv);
    }
    TestMissingControl test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_missingcontrol.moc"
