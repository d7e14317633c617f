// The real dialogs of the Qt dialog service as the user meets them: where a
// box stands, and that Qt's own dialogs speak Chinese.
#include "chrome/AppLook.h"
#include "chrome/DialogService.h"
#include "support/WhenOpen.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>

using namespace moquan;
using namespace moquan::testing;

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
    void fileDialogDatesAreChineseAndWhole_data();
    void fileDialogDatesAreChineseAndWhole();
    void emojiDrawInColour();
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

// The 修改日期 column of every open and save dialog reads a Chinese date,
// whole, whatever the system's locale (Qt writes it in the system's:
// "13 Dec 2026 7:48:13" under LANG=C.UTF-8, cut to "2026/1… 17:51" under
// zh_CN in the column Qt sizes for "10/29/81 02:02PM").
void TestDialogs::fileDialogDatesAreChineseAndWhole_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("open") << int(FileDialogKind::Open);
    QTest::newRow("save") << int(FileDialogKind::Save);
    QTest::newRow("export") << int(FileDialogKind::SaveAskingNothing);
}

void TestDialogs::fileDialogDatesAreChineseAndWhole()
{
    QFETCH(int, kind);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("进货列表.xlsx"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QDateTime modified(QDate(2026, 12, 13), QTime(17, 48, 13));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const auto dialog = programFileDialog(nullptr, QStringLiteral("导出到Excel"),
                                          QStringLiteral("Excel 文件 (*.xlsx)"),
                                          FileDialogKind(kind), folder.path());
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->locale(), QLocale(QLocale::Chinese, QLocale::China));
    QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite),
             FileDialogKind(kind) == FileDialogKind::SaveAskingNothing);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto *tree = child<QTreeView>(dialog.get(), QStringLiteral("treeView"));
    QVERIFY(tree);
    QAbstractItemModel *shown = tree->model();
    QModelIndex row;
    QTRY_VERIFY_WITH_TIMEOUT(
        (row = [&] {
             const QModelIndex root = tree->rootIndex();
             for (int r = 0; r < shown->rowCount(root); ++r)
                 if (shown->index(r, 0, root).data().toString() == QStringLiteral("进货列表.xlsx"))
                     return shown->index(r, 0, root);
             return QModelIndex();
         }())
            .isValid(),
        5000);
    const QString date = shown->index(row.row(), 3, row.parent()).data().toString();
    QCOMPARE(date, QStringLiteral("2026/12/13 17:48"));
    QCOMPARE(date, fileDialogDateText(modified));
    // The widest date of the column fits, its cell margins included.
    const QString widest = fileDialogDateText(QDateTime(QDate(2026, 12, 28), QTime(20, 58)));
    const int needed = tree->fontMetrics().horizontalAdvance(widest) + 8;
    QVERIFY2(tree->header()->sectionSize(3) >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(tree->header()->sectionSize(3)).arg(needed)));
    // The name column keeps the dialog's own width.
    QVERIFY(tree->header()->sectionSize(0) > 100);
    dialog->reject();
}

// A name or remark typed with an emoji (a phone writes them readily) draws it
// in colour in the lists, not as an empty box: the Chinese font has none, and
// the font fallback reaches the colour emoji font before DejaVu Sans, which
// draws this one as a black outline.
void TestDialogs::emojiDrawInColour()
{
    QImage image(120, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        painter.setPen(QColor(0x1A, 0x2C, 0x4E));
        painter.drawText(QRect(0, 0, 120, 40), Qt::AlignCenter, QStringLiteral("😀"));
    }
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.hsvSaturation() > 100 && c.value() > 150)
                ++coloured;
        }
    QVERIFY2(coloured > 20, qPrintable(QString::number(coloured)));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
