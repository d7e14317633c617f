// The real dialogs of the Qt dialog service as the user meets them: where a
// box stands, and that Qt's own dialogs speak Chinese.
#include "chrome/AppLook.h"
#include "chrome/DialogService.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace moquan;

namespace {

// Runs `open`, which shows one modal box of the service, and gives the place
// the box had on screen; the box is closed as soon as it has been seen.  A
// box that never shows up ends the wait after five seconds with an empty
// rectangle, so the test fails instead of hanging.
QRect placeOfBox(const std::function<void()> &open)
{
    QRect seen;
    int polls = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++polls;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QDialog *>(w);
            if (!box || !box->isVisible()
                || !(qobject_cast<QMessageBox *>(box) || qobject_cast<QInputDialog *>(box)))
                continue;
            if (seen.isNull())
                seen = box->frameGeometry();
            box->reject();
            if (auto *m = qobject_cast<QMessageBox *>(box); m && m->isVisible())
                m->buttons().constFirst()->click();
        }
        if (polls > 250)
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                    d->reject();
    });
    poll.start();
    open();
    return seen;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applyApplicationLook(*qApp); }

    void boxStandsOverItsWindow_data();
    void boxStandsOverItsWindow();
    void boxStaysOnScreen();
    void qtDialogsSpeakChinese();
};

void TestDialogs::boxStandsOverItsWindow_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("input");
    QTest::newRow("message over its window") << "window" << false;
    QTest::newRow("input box over its window") << "window" << true;
    // A control of the window as the parent: the box centres on the window.
    QTest::newRow("message from a control") << "control" << false;
    // A window that reports a failure while it is being built (the backup
    // bar at close) is not on screen yet: the box stands over its opener.
    QTest::newRow("message from a window not shown yet") << "unshown" << false;
}

void TestDialogs::boxStandsOverItsWindow()
{
    QFETCH(QString, parent);
    QFETCH(bool, input);

    QWidget opener;
    opener.resize(500, 400);
    opener.move(330, 210);
    auto *control = new QPushButton(QStringLiteral("保存"), &opener);
    control->setGeometry(10, 350, 60, 20);
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));
    auto *unshown = new QDialog(&opener);
    unshown->resize(520, 87);

    QWidget *from = parent == QLatin1String("control") ? static_cast<QWidget *>(control)
                  : parent == QLatin1String("unshown") ? static_cast<QWidget *>(unshown)
                                                       : &opener;
    QtDialogs service;
    const QRect box = placeOfBox([&] {
        if (input)
            service.inputText(from, QStringLiteral("增加品牌"), QStringLiteral("品牌名称："), QString(), false);
        else
            service.messageBox(from, QStringLiteral("自动备份失败：磁盘空间不足"), QStringLiteral("提示"),
                               DialogIcon::Warning, DialogButtons::Ok);
    });
    QVERIFY2(!box.isNull(), "the box never showed");
    const QPoint off = box.center() - opener.frameGeometry().center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1,
             qPrintable(QStringLiteral("box at %1,%2 %3x%4, its window centred at %5,%6")
                            .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                            .arg(opener.frameGeometry().center().x())
                            .arg(opener.frameGeometry().center().y())));
}

// A window dragged partly off the screen still gets its whole box on it.
void TestDialogs::boxStaysOnScreen()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget opener;
    opener.resize(300, 200);
    opener.move(screen.right() - 60, screen.bottom() - 40);
    opener.show();
    QVERIFY(QTest::qWaitForWindowExposed(&opener));

    QtDialogs service;
    const QRect box = placeOfBox([&] {
        service.messageBox(&opener, QStringLiteral("真要删除这条记录吗？"), QStringLiteral("提示"),
                           DialogIcon::Question, DialogButtons::OkCancel);
    });
    QVERIFY2(!box.isNull(), "the box never showed");
    QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                                  .arg(box.x()).arg(box.y())
                                                  .arg(box.width()).arg(box.height())));
}

// The open and save dialogs of pictures and workbooks are Qt's own; with its
// Chinese texts loaded they read 查看/文件名称/打开/取消 rather than "Look in",
// "File name", "Open", "Cancel", whatever the user's locale.
void TestDialogs::qtDialogsSpeakChinese()
{
    QFileDialog files(nullptr, QStringLiteral("请选择打开文件："), QString(),
                      QStringLiteral("图像文件 (*.jpg *.bmp *.gif)"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList texts;
    for (QLabel *label : files.findChildren<QLabel *>())
        texts << label->text();
    for (QAbstractButton *button : files.findChildren<QAbstractButton *>())
        texts << button->text();
    const QString all = texts.join(QLatin1Char('|'));
    for (const char *english : {"Look in", "File &name", "File name", "Files of type", "&Open", "Cancel"})
        QVERIFY2(!all.contains(QLatin1String(english)), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("取消")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("打开")), qPrintable(all));

    // The 类型 column of a folder.
    QCOMPARE(QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));

    QDialogButtonBox standard(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    QCOMPARE(standard.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    QVERIFY(!standard.button(QDialogButtonBox::Save)->text().contains(QLatin1String("Save")));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
