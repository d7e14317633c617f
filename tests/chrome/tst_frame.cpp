// The skinned frame: layout, maximize and restore, disabled buttons, the
// rounded shape, resize grips, button skins and the window table.
#include "chrome/AppLook.h"
#include "chrome/ChromePictures.h"
#include "chrome/FormKit.h"
#include "chrome/FramedWindow.h"
#include "chrome/WindowRegistry.h"
#include "chrome/WindowSettings.h"
#include "support/WhenOpen.h"

#include <QApplication>
#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace moquan;
using namespace moquan::testing;

namespace {

// A window of a given form size with a few tagged buttons, like the windows
// of the program build themselves.
class SampleWindow : public FramedWindow {
    Q_OBJECT
public:
    // Builds the named frame around a form of the given size and adds taggedButtons buttons, each
    // 58 x 20 at y 60 and 70 pixels apart (x = 10, 80, 150, …), tagged with its own number 1, 2, 3
    // and so on. Tests such as skinButtons depend on these tags and positions.
    SampleWindow(const QString &name, QSize form, int taggedButtons = 0)
        : FramedWindow(name, form)
    {
        for (int i = 1; i <= taggedButtons; ++i)
            form::button(this, QStringLiteral("按钮%1").arg(i), QStringLiteral("确  定"),
                         QRect(10 + 70 * (i - 1), 60, 58, 20), i);
        // setUpFrame runs after the tagged buttons are created, so the buttons already exist when
        // it works on the window's children.
        setUpFrame();
    }
};

QWidget *piece(QWidget *w, const char *name)
{
    // Frame pieces are looked up by object name as they stand; the tests below use these names
    // directly.
    return child<QWidget>(w, name);
}

QAbstractButton *frameButton(QWidget *w, const char *name)
{
    // qobject_cast yields null when the named piece is not a button, so a renamed or retyped piece
    // shows up as a null dereference in the test rather than a wrong comparison.
    return qobject_cast<QAbstractButton *>(piece(w, name));
}

QImage pictureImage(ChromePicture p)
{
    // Converting to QImage lets a button's current picture be compared pixel for pixel with the
    // stored picture.
    return chromePicture(p).toImage();
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The application look is applied once, before any window is built, so every test sees the
        // same palette and style. framePixels compares against the window palette.
        applyApplicationLook(*qApp);
    }

    void layout_data();
    void layout();
    void windowTable_data();
    void windowTable();
    void everyFramedWindowHasItsRow();
    void maximizeAndRestore_data();
    void maximizeAndRestore();
    void disabledButtonsDoNothing();
    void popupHidesFrameButtons();
    void roundedShape();
    void gripsFollowResize();
    void gripDragResizesByHand();
    void moving();
    void stripRightClick();
    void skinButtons();
    void framePixels();
    void registryFindsOpenWindowsByType();
    void enterPressesNoButton();
};

// Each row gives a window name, its form size, the size the frame should end up with, and the x of
// the three title-bar buttons. As the rows show, those x values are fixed offsets from the right
// edge: close at W − 36, maximize at W − 61, minimize at W − 85. For example, for width 225 they
// are 189, 164 and 140.
void TestFrame::layout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QSize>("expectedSize");
    QTest::addColumn<int>("minimizeX");
    QTest::addColumn<int>("maximizeX");
    QTest::addColumn<int>("closeX");
    QTest::newRow("BrandWindow 225") << "BrandWindow" << QSize(225, 213) << QSize(225, 213) << 140 << 164 << 189;
    // MainWindow's form is 576 high but the frame is 490, the height its settings row gives. Rows
    // whose table height is 0, such as BrandWindow and StockWindow, keep the form's height.
    QTest::newRow("MainWindow height 490") << "MainWindow" << QSize(641, 576) << QSize(641, 490) << 556 << 580 << 605;
    QTest::newRow("StockWindow") << "StockWindow" << QSize(858, 539) << QSize(858, 539) << 773 << 797 << 822;
    QTest::newRow("CategoryEditWindow height 150") << "CategoryEditWindow" << QSize(300, 260) << QSize(300, 150)
                                                   << 215 << 239 << 264;
}

void TestFrame::layout()
{
    QFETCH(QString, window);
    QFETCH(QSize, form);
    QFETCH(QSize, expectedSize);
    QFETCH(int, minimizeX);
    QFETCH(int, maximizeX);
    QFETCH(int, closeX);

    SampleWindow w(window, form);
    // This compares with the expected size, not the form, because a non-zero table height replaces
    // the form's height.
    QCOMPARE(w.size(), expectedSize);
    const int W = w.width();
    const int H = w.height();

    QCOMPARE(piece(&w, "窗口设置最小化")->geometry(), QRect(minimizeX, 0, 26, 16));
    QCOMPARE(piece(&w, "窗口设置最大化1")->geometry(), QRect(maximizeX, 0, 26, 16));
    QCOMPARE(piece(&w, "窗口设置最大化")->geometry(), QRect(maximizeX, 0, 26, 16));
    QCOMPARE(piece(&w, "窗口设置关闭")->geometry(), QRect(closeX, 0, 26, 16));
    // The edge pieces tile the frame. For BrandWindow (W = 225, H = 213): the top edge is 195
    // wide, the top-right corner starts at x 194 and overlaps one pixel past the right edge, the
    // side edges run from y 24 with height 185, and the bottom edge sits at y 208.
    QCOMPARE(piece(&w, "窗口顶边1")->geometry(), QRect(0, 0, W - 30, 24));
    QCOMPARE(piece(&w, "窗口顶左2")->geometry(), QRect(0, 0, 32, 24));
    QCOMPARE(piece(&w, "窗口顶右3")->geometry(), QRect(W - 31, 0, 32, 24));
    QCOMPARE(piece(&w, "窗口左4")->geometry(), QRect(0, 24, 4, H - 28));
    QCOMPARE(piece(&w, "窗口右5")->geometry(), QRect(W - 5, 24, 4, H - 28));
    QCOMPARE(piece(&w, "窗口下6")->geometry(), QRect(0, H - 5, W, 4));
    QCOMPARE(piece(&w, "图形按钮2")->geometry(), QRect(14, 5, 16, 16));
    QCOMPARE(piece(&w, "标题")->pos(), QPoint(8, 5));

    // Exactly one of maximize and restore is shown; buttons lie above the title.
    QVERIFY(!piece(&w, "窗口设置最大化1")->isHidden());
    // The restore button starts hidden; maximizeAndRestore checks that the two buttons swap
    // visibility.
    QVERIFY(piece(&w, "窗口设置最大化")->isHidden());
    QWidget *close = piece(&w, "窗口设置关闭");
    // childAt at the close button's centre must return the close button itself, which proves it is
    // stacked above the title and strip pieces that share the top rows.
    QCOMPARE(w.childAt(close->geometry().center()), close);

    // Each frame button carries its pictures, of the fixed sizes.
    auto *min = qobject_cast<PictureButton *>(piece(&w, "窗口设置最小化"));
    auto *max = qobject_cast<PictureButton *>(piece(&w, "窗口设置最大化1"));
    auto *cls = qobject_cast<PictureButton *>(piece(&w, "窗口设置关闭"));
    QVERIFY(min && max && cls);
    QCOMPARE(min->normalPicture().deviceIndependentSize().toSize(), QSize(24, 16));
    QCOMPARE(max->disabledPicture().deviceIndependentSize().toSize(), QSize(25, 16));
    QCOMPARE(cls->pressedPicture().deviceIndependentSize().toSize(), QSize(26, 16));
}

// Each row is a window's expected settings row: title, table height (0 keeps the form height),
// whether it moves freely, whether maximize and minimize are enabled, the count of skinned
// buttons, and the skin kind as an int.
void TestFrame::windowTable_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("moveFreely");
    QTest::addColumn<bool>("maximizable");
    QTest::addColumn<bool>("minimizable");
    QTest::addColumn<int>("skinned");
    QTest::addColumn<int>("skin");
    // Every title ends in this shared tail, so each row only spells out its prefix.
    const QString tail = QStringLiteral("墨泉进销存 V1.4 www.moquan.net");
    const int standard = int(SkinKind::Standard);
    QTest::newRow("MainWindow") << "MainWindow" << QStringLiteral("    ") + tail << 490 << false << false << true
                                << 9 << int(SkinKind::Toolbar);
    QTest::newRow("BrandWindow, no arrow") << "BrandWindow" << QStringLiteral("    品牌管理") + tail << 0 << true
                                           << false << true << 0 << standard;
    QTest::newRow("PurchaseListWindow") << "PurchaseListWindow" << QStringLiteral("    进货 -> ") + tail << 0
                                        << true << true << true << 9 << standard;
    QTest::newRow("ProductEditWindow") << "ProductEditWindow" << QStringLiteral("    产品管理 -> ") + tail << 440
                                       << false << false << true << 5 << standard;
    QTest::newRow("HelpWindow") << "HelpWindow" << QStringLiteral("    ") + tail << 310 << false << false << false
                                << 0 << standard;
    QTest::newRow("StockWindow") << "StockWindow" << QStringLiteral("    查看库存 -> ") + tail << 0 << true
                                 << true << true << 2 << standard;
    QTest::newRow("ListFilterWindow") << "ListFilterWindow" << QStringLiteral("    设置显示方式 -> ") + tail << 0
                                      << true << false << true << 3 << standard;
    QTest::newRow("YearChartWindow") << "YearChartWindow" << QStringLiteral("    年度图表 -> ") + tail << 0
                                     << true << false << true << 2 << standard;
    QTest::newRow("ServerWaitWindow") << "ServerWaitWindow" << QStringLiteral("    等待服务器") + tail
                                      << 0 << true << false << true << 1 << standard;
}

void TestFrame::windowTable()
{
    QFETCH(QString, window);
    QFETCH(QString, title);
    QFETCH(int, height);
    QFETCH(bool, moveFreely);
    QFETCH(bool, maximizable);
    QFETCH(bool, minimizable);
    QFETCH(int, skinned);
    QFETCH(int, skin);

    const WindowSettings &s = windowSettings(window);
    QCOMPARE(s.window, window);
    QCOMPARE(s.title, title);
    QCOMPARE(s.height, height);
    QCOMPARE(s.moveFreely, moveFreely);
    QCOMPARE(s.maximizable, maximizable);
    QCOMPARE(s.minimizable, minimizable);
    QCOMPARE(s.skinnedButtons, skinned);
    QCOMPARE(int(s.skin), skin);

    // Setting up the frame writes the title and the button states.
    SampleWindow w(window, QSize(400, 300));
    // Building a SampleWindow is enough to see the settings applied: the title reaches both
    // titleText and the title label, and the enabled state of maximize and minimize follows the
    // row's flags.
    QCOMPARE(w.titleText(), title);
    QCOMPARE(qobject_cast<QLabel *>(piece(&w, "标题"))->text(), title);
    QCOMPARE(frameButton(&w, "窗口设置最大化1")->isEnabled(), maximizable);
    QCOMPARE(frameButton(&w, "窗口设置最小化")->isEnabled(), minimizable);

    // Every window of the program is in the table, each once.
    QCOMPARE(allWindowSettings().size(), 26);
    // An unknown name still returns a settings object, recognisable by its empty window field.
    // everyFramedWindowHasItsRow depends on this.
    QVERIFY(windowSettings(QStringLiteral("NoSuchWindow")).window.isEmpty());
}

// The window classes of the program, read from its headers: every class made
// from FramedWindow, directly or through a base of its own, that no other
// class is made from (a shared base such as the two note lists' is no
// window of its own).
static QStringList framedWindowClasses()
{
    // Maps each class name to the first public base its declaration names. A class declared in
    // more than one header keeps the base from the header read last.
    QHash<QString, QString> baseOf;
    // If MOQUAN_TEST_SOURCE is unset the scan starts at "/src", finds few or no classes, and the
    // size check in everyFramedWindowHasItsRow fails.
    const QString root = qEnvironmentVariable("MOQUAN_TEST_SOURCE") + QStringLiteral("/src");
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    // Only declarations that begin a line with "class Name [final] : public Base" are matched.
    // Later bases on the same line and non-public bases are not captured.
    static const QRegularExpression decl(
        QStringLiteral("^class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(\\w+)"),
        QRegularExpression::MultilineOption);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = decl.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            baseOf.insert(match.captured(1), match.captured(2));
        }
    }
    const QStringList bases = baseOf.values();
    QStringList windows;
    for (auto i = baseOf.cbegin(); i != baseOf.cend(); ++i) {
        QString base = i.value();
        // The chain is followed upward until it reaches FramedWindow or a base declared in no
        // scanned header, such as a Qt class. For example, X : public ListBase with ListBase :
        // public FramedWindow reaches FramedWindow in two steps.
        while (base != QLatin1String("FramedWindow") && baseOf.contains(base))
            base = baseOf.value(base);
        // A class that appears as anyone's base is left out. In the example above, ListBase is
        // dropped and only X is kept.
        if (base == QLatin1String("FramedWindow") && !bases.contains(i.key()))
            windows << i.key();
    }
    // Sorting makes the failure message list the classes in a stable order.
    windows.sort();
    return windows;
}

void TestFrame::everyFramedWindowHasItsRow()
{
    const QStringList windows = framedWindowClasses();
    // The lower bound catches a scan that found almost nothing, such as a wrong source path. The
    // message lists what was found.
    QVERIFY2(windows.size() >= 20, qPrintable(windows.join(u' ')));
    QStringList missing;
    // A class counts as missing when the table's lookup does not return a row carrying its own
    // name.
    for (const QString &w : windows)
        if (windowSettings(w).window != w)
            missing << w;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + QStringLiteral(" have no row")));
}

// The second row moves the window before maximizing, so restoring has to return to the geometry it
// had at the moment of the click, not where it first opened.
void TestFrame::maximizeAndRestore_data()
{
    QTest::addColumn<QPoint>("moveFirst");
    QTest::newRow("where it opened") << QPoint();
    QTest::newRow("moved first") << QPoint(37, 41);
}

void TestFrame::maximizeAndRestore()
{
    QFETCH(QPoint, moveFirst);
    SampleWindow w(QStringLiteral("PurchaseListWindow"), QSize(500, 380));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (!moveFirst.isNull())
        w.move(moveFirst);
    // The geometry is taken after the optional move, so it is the rect that restore must bring
    // back.
    const QRect before = w.geometry();
    QVERIFY(!w.isFrameMaximized());

    QTest::mouseClick(frameButton(&w, "窗口设置最大化1"), Qt::LeftButton);
    const QRect screenArea = w.screen()->availableGeometry();
    QVERIFY(w.isFrameMaximized());
    // Maximizing fills the screen's available area, not the whole screen, and remembers the
    // earlier geometry as the restore rect.
    QCOMPARE(w.geometry(), screenArea);
    QCOMPARE(w.restoreGeometryRect(), before);
    // The frame follows: close button 36 pixels from the right edge, edges at the new size.
    QCOMPARE(piece(&w, "窗口设置关闭")->x(), w.width() - 36);
    QCOMPARE(piece(&w, "窗口下6")->geometry(), QRect(0, w.height() - 5, w.width(), 4));
    // The rounded shape is recut for the new size; its bounding rect spans the whole maximized
    // window.
    QCOMPARE(w.frameShape().boundingRect(), QRect(QPoint(0, 0), screenArea.size()));
    QVERIFY(piece(&w, "窗口设置最大化1")->isHidden());
    QVERIFY(!piece(&w, "窗口设置最大化")->isHidden());

    // The restore button, now visible, is clicked to undo the maximize.
    QTest::mouseClick(frameButton(&w, "窗口设置最大化"), Qt::LeftButton);
    QVERIFY(!w.isFrameMaximized());
    QCOMPARE(w.geometry(), before);
    QCOMPARE(piece(&w, "窗口设置关闭")->x(), before.width() - 36);
    QCOMPARE(w.frameShape().boundingRect(), QRect(QPoint(0, 0), before.size()));
    QVERIFY(!piece(&w, "窗口设置最大化1")->isHidden());
    QVERIFY(piece(&w, "窗口设置最大化")->isHidden());
}

void TestFrame::disabledButtonsDoNothing()
{
    // BrandWindow's settings row marks it not maximizable, so its maximize button is disabled from
    // the start.
    SampleWindow brand(QStringLiteral("BrandWindow"), QSize(225, 213));
    brand.show();
    QVERIFY(QTest::qWaitForWindowExposed(&brand));
    const QRect before = brand.geometry();
    auto *max = qobject_cast<PictureButton *>(piece(&brand, "窗口设置最大化1"));
    QVERIFY(!max->isEnabled());
    // The disabled button shows the dedicated disabled picture, not its normal one.
    QCOMPARE(max->currentPicture().toImage(), pictureImage(ChromePicture::MaximizeDisabled));
    QTest::mouseClick(max, Qt::LeftButton);
    // Calling frameMaximize directly must also be refused, so the guard is in the frame itself and
    // not only in the button being disabled.
    brand.frameMaximize();   // also when called directly
    QVERIFY(!brand.isFrameMaximized());
    QCOMPARE(brand.geometry(), before);
    QVERIFY(!max->isHidden());
    QVERIFY(piece(&brand, "窗口设置最大化")->isHidden());

    // HelpWindow: minimize is disabled too.
    SampleWindow help(QStringLiteral("HelpWindow"), QSize(520, 359));
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QTest::mouseClick(frameButton(&help, "窗口设置最小化"), Qt::LeftButton);
    help.frameMinimize();
    QVERIFY(!help.isMinimized());

    // The close button closes.
    QTest::mouseClick(frameButton(&help, "窗口设置关闭"), Qt::LeftButton);
    QVERIFY(!help.isVisible());
}

void TestFrame::popupHidesFrameButtons()
{
    // All four title-bar buttons are hidden and the title is empty, but the edge pieces are still
    // shown.
    SampleWindow popup(QStringLiteral("ProductInfoPopup"), QSize(422, 375));
    for (const char *name : {"窗口设置最小化", "窗口设置最大化1", "窗口设置最大化", "窗口设置关闭"})
        QVERIFY2(piece(&popup, name)->isHidden(), name);
    QVERIFY(popup.titleText().isEmpty());
    QVERIFY(!piece(&popup, "窗口下6")->isHidden());
}

void TestFrame::roundedShape()
{
    // The frame is 395 high, not the form's 420, so the expected bounding rect uses 395.
    SampleWindow w(QStringLiteral("CategoryWindow"), QSize(425, 420));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRegion m = w.frameShape();
    // On the offscreen platform the mask is not compared with frameShape. The shape itself is
    // still checked through frameShape below.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QCOMPARE(w.mask(), m);
    QCOMPARE(m.boundingRect(), QRect(0, 0, 425, 395));
    // The corners are cut, the middle of every side is kept.
    for (QPoint outside : {QPoint(0, 0), QPoint(424, 0), QPoint(0, 394), QPoint(424, 394), QPoint(1, 1)})
        QVERIFY2(!m.contains(outside), qPrintable(QStringLiteral("%1,%2").arg(outside.x()).arg(outside.y())));
    for (QPoint inside : {QPoint(212, 0), QPoint(0, 197), QPoint(424, 197), QPoint(212, 394), QPoint(7, 0),
                          QPoint(0, 7), QPoint(4, 2)})
        QVERIFY2(m.contains(inside), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    // Symmetric: as much is cut from each corner.
    const QRegion cut = QRegion(0, 0, 425, 395) - m;
    QCOMPARE(cut.intersected(QRect(0, 0, 8, 8)).boundingRect().size(),
             cut.intersected(QRect(417, 387, 8, 8)).boundingRect().size());

    // The shape is cut again at every layout.
    w.resize(300, 200);
    QCOMPARE(w.frameShape().boundingRect(), QRect(0, 0, 300, 200));
}

void TestFrame::gripsFollowResize()
{
    SampleWindow w(QStringLiteral("StockWindow"), QSize(858, 539));
    // addResizeGrips is called before show so the grips exist when the window first lays out.
    addResizeGrips(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.move(20, 30);

    // The window system resizes the window (as after an interactive resize).
    w.resize(700, 450);
    QCOMPARE(piece(&w, "标签下")->geometry(), QRect(0, 440, 700, 12));
    QCOMPARE(piece(&w, "标签右")->x(), 690);
    QCOMPARE(piece(&w, "标签右")->geometry().bottom(), 449);
    QCOMPARE(piece(&w, "标签右下")->geometry(), QRect(690, 440, 16, 16));
    QCOMPARE(piece(&w, "窗口设置关闭")->x(), 664);
    QCOMPARE(piece(&w, "窗口右5")->geometry(), QRect(695, 24, 4, 422));
    QCOMPARE(piece(&w, "窗口下6")->geometry(), QRect(0, 445, 700, 4));
    QCOMPARE(w.frameShape().boundingRect(), QRect(0, 0, 700, 450));
    // A resize that is not a maximize also updates the restore rect to the current geometry.
    QCOMPARE(w.restoreGeometryRect(), w.geometry());
    // The grips lie above the window's own controls; the right grip leaves the close button free.
    QCOMPARE(w.childAt(695, 445), piece(&w, "标签右下"));
    QCOMPARE(w.childAt(piece(&w, "窗口设置关闭")->geometry().center()), piece(&w, "窗口设置关闭"));
}

void TestFrame::gripDragResizesByHand()
{
    // Without a window manager the system resize is refused; the grip resizes by hand.
    SampleWindow w(QStringLiteral("StockWindow"), QSize(600, 400));
    addResizeGrips(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // startSystemResize returning true means the platform handles the resize, so the hand-made
    // path would not be exercised; the test is skipped then.
    if (w.windowHandle()->startSystemResize(Qt::RightEdge))
        QSKIP("the platform resizes windows itself");
    QWidget *corner = piece(&w, "标签右下");
    // Dragging the corner grip by (50, 30) grows 600 x 400 to 650 x 430. The close button moves to
    // 614 and the corner grip to (640, 420), 10 pixels in from each side.
    QTest::mousePress(corner, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseMove(corner, QPoint(4 + 50, 4 + 30));
    QTest::mouseRelease(corner, Qt::LeftButton, {}, QPoint(4 + 50, 4 + 30));
    QCOMPARE(w.size(), QSize(650, 430));
    QCOMPARE(w.restoreGeometryRect(), w.geometry());
    QCOMPARE(piece(&w, "窗口设置关闭")->x(), 650 - 36);
    QCOMPARE(piece(&w, "标签右下")->pos(), QPoint(640, 420));
}

void TestFrame::moving()
{
    // A window that moves freely follows a drag from any free point; MainWindow only from its strip.
    SampleWindow free(QStringLiteral("SalesListWindow"), QSize(500, 400));
    free.show();
    QVERIFY(QTest::qWaitForWindowExposed(&free));
    // As with the grips, the hand-made move is tested only when the platform refuses a system
    // move.
    if (free.windowHandle()->startSystemMove())
        QSKIP("the platform moves windows itself");
    free.move(50, 50);
    // Dragging from (200, 200) to (230, 220) adds (30, 20) to the position, taking it from (50,
    // 50) to (80, 70).
    QTest::mousePress(&free, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseMove(&free, QPoint(230, 220));
    QTest::mouseRelease(&free, Qt::LeftButton, {}, QPoint(230, 220));
    QCOMPARE(free.pos(), QPoint(80, 70));

    SampleWindow main(QStringLiteral("MainWindow"), QSize(641, 576));
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    main.move(10, 10);
    // MainWindow does not move freely: a drag starting at y 200, below the strip, leaves it at
    // (10, 10).
    QTest::mousePress(&main, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(&main, QPoint(340, 230));
    QTest::mouseRelease(&main, Qt::LeftButton, {}, QPoint(340, 230));
    QCOMPARE(main.pos(), QPoint(10, 10));
    // The same 40 x 20 drag started at y 10, on the strip, moves it to (50, 30).
    QTest::mousePress(&main, Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(&main, QPoint(340, 30));
    QTest::mouseRelease(&main, Qt::LeftButton, {}, QPoint(340, 30));
    QCOMPARE(main.pos(), QPoint(50, 30));

    // A maximized window stays where it is.
    SampleWindow list(QStringLiteral("PurchaseListWindow"), QSize(500, 400));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Once maximized, even a drag on the strip leaves the position unchanged.
    list.frameMaximize();
    const QPoint at = list.pos();
    QTest::mousePress(&list, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(&list, QPoint(260, 60));
    QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(260, 60));
    QCOMPARE(list.pos(), at);
}

void TestFrame::stripRightClick()
{
    SampleWindow w(QStringLiteral("MainWindow"), QSize(641, 576));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The spy records each stripRightClicked emission; its first argument is the global point of
    // the click.
    QSignalSpy spy(&w, &FramedWindow::stripRightClicked);
    // A right click at y 200 is below the strip, so nothing is emitted.
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(300, 200));   // not on the strip
    QCOMPARE(spy.count(), 0);
    // The title text and the strip pieces let the pointer through to the window.
    QCOMPARE(w.childAt(60, 10), nullptr);
    QCOMPARE(w.childAt(300, 12), nullptr);
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(60, 10));
    QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(300, 12));
    QCOMPARE(spy.count(), 2);
    // The point is emitted in global coordinates, hence the mapToGlobal in the comparison.
    QCOMPARE(spy.last().at(0).toPoint(), w.mapToGlobal(QPoint(300, 12)));
}

void TestFrame::skinButtons()
{
    // CategoryEditWindow skins three buttons; a fourth tagged one and an
    // untagged one keep their form size; tags may be texts.
    SampleWindow w(QStringLiteral("CategoryEditWindow"), QSize(300, 260), 4);
    auto *byText = form::button(&w, QStringLiteral("文字标记"), QStringLiteral("退出"), QRect(10, 100, 40, 20));
    // A tag set as the string "3" is treated like the number 3, so this button is skinned too.
    byText->setProperty("tag", QStringLiteral("3"));
    auto *untagged = form::button(&w, QStringLiteral("无标记"), QStringLiteral("+"), QRect(10, 120, 18, 18));
    // skinButtons is called after every button exists; buttons added later would not be covered by
    // this call.
    w.skinButtons();
    for (int i = 1; i <= 3; ++i) {
        auto *b = child<SkinButton>(&w, QStringLiteral("按钮%1").arg(i));
        QVERIFY(b->isSkinned());
        QCOMPARE(b->size(), QSize(64, 22));
        // Skinning grows each button from 58 x 20 to 64 x 22 but keeps its top-left corner.
        QCOMPARE(b->pos(), QPoint(10 + 70 * (i - 1), 60));
    }
    QVERIFY(byText->isSkinned());
    QCOMPARE(byText->size(), QSize(64, 22));
    auto *fourth = child<SkinButton>(&w, QStringLiteral("按钮4"));
    QVERIFY(!fourth->isSkinned());
    // The fourth tagged button is beyond the window's skinned count, so it keeps its 58 x 20 form
    // size.
    QCOMPARE(fourth->size(), QSize(58, 20));
    QVERIFY(!untagged->isSkinned());
    QCOMPARE(untagged->size(), QSize(18, 18));

    // MainWindow: nine toolbar buttons of 60 x 50.
    SampleWindow main(QStringLiteral("MainWindow"), QSize(641, 576), 9);
    main.skinButtons();
    const auto buttons = main.findChildren<SkinButton *>();
    QCOMPARE(buttons.size(), 9);
    for (SkinButton *b : buttons) {
        QCOMPARE(b->skin(), SkinKind::Toolbar);
        QCOMPARE(b->size(), QSize(60, 50));
    }
    // The skin pictures have the skins' sizes.
    QCOMPARE(chromePicture(ChromePicture::SkinHover).deviceIndependentSize().toSize(), QSize(64, 22));
    QCOMPARE(chromePicture(ChromePicture::ToolbarPressed).deviceIndependentSize().toSize(), QSize(60, 50));
}

void TestFrame::framePixels()
{
    // The drawn frame: edge colour on the three sides, a blue strip, the
    // form's face inside, transparent corners outside the shape.
    SampleWindow w(QStringLiteral("CategoryEditWindow"), QSize(300, 260), 3);
    form::label(&w, QStringLiteral("标签1"), QStringLiteral("类别名称:"), QRect(14, 40, 70, 20));
    form::edit(&w, QStringLiteral("类别名称"), QRect(90, 38, 190, 20), QStringLiteral("营养品"));
    w.skinButtons();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage img = w.grab().toImage();
    // If MOQUAN_CHROME_SHOT names a file, the grabbed image is saved there for inspection. An
    // empty value skips saving.
    const QString shot = qEnvironmentVariable("MOQUAN_CHROME_SHOT");
    if (!shot.isEmpty())
        img.save(shot);
    const QColor edge = QColor::fromRgb(QRgb(kEdgeColour));
    const int W = w.width(), H = w.height();
    // The sample points fall inside the 4-pixel edges: x 1 in the left edge (0–3), W − 3 in the
    // right edge (W − 5 to W − 2), and H − 3 in the bottom edge (H − 5 to H − 2).
    QCOMPARE(img.pixelColor(1, H / 2), edge);
    QCOMPARE(img.pixelColor(W - 3, H / 2), edge);
    QCOMPARE(img.pixelColor(W / 2, H - 3), edge);
    // y 22 lies within the 24-pixel top edge. The strip counts as blue when its blue channel
    // exceeds its red by more than 60.
    const QColor strip = img.pixelColor(W / 2, 22);
    QVERIFY(strip.blue() > strip.red() + 60);
    // y 120 is inside the 150-pixel frame and below the form's controls, so it shows the plain
    // window colour from the palette.
    QCOMPARE(img.pixelColor(W / 2, 120), w.palette().window().color());
}

void TestFrame::registryFindsOpenWindowsByType()
{
    // Windows count as open once constructed, without being shown, and stop counting when
    // destroyed.
    QVERIFY(!openWindow<SampleWindow>());
    {
        SampleWindow a(QStringLiteral("BrandWindow"), {225, 213});
        QCOMPARE(openWindow<SampleWindow>(), &a);
        // Lookup by a base type finds the same window, so the registry matches subclasses.
        QCOMPARE(openWindow<FramedWindow>(), &a);
        {
            SampleWindow b(QStringLiteral("CategoryWindow"), {429, 412});
            // With two windows of the type alive, the one built last is returned.
            QCOMPARE(openWindow<SampleWindow>(), &b); // the newest
        }
        // Once b is destroyed, the lookup falls back to a.
        QCOMPARE(openWindow<SampleWindow>(), &a);
    }
    QVERIFY(!isWindowOpen<SampleWindow>());
}

// No button of a framed window is a default button: Enter in an edit box
// presses nothing, whichever button was made first or clicked last.
void TestFrame::enterPressesNoButton()
{
    SampleWindow w(QStringLiteral("CategoryEditWindow"), {283, 170}, 2);
    auto *edit = new QLineEdit(&w);
    edit->setGeometry(10, 30, 100, 20);
    // Every button's clicked signal increments this counter, so any press caused by Enter would be
    // counted.
    int presses = 0;
    for (QPushButton *b : w.findChildren<QPushButton *>())
        QObject::connect(b, &QPushButton::clicked, &w, [&presses] { ++presses; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Clicking button 2 first and then resetting the count checks that a click does not make a
    // button the default for later Enter presses.
    child<QPushButton>(&w, QStringLiteral("按钮2"))->click();
    presses = 0;
    edit->setFocus();
    // Both Return and the keypad Enter are sent, since either key can trigger a default button.
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
    QCOMPARE(presses, 0);
    QVERIFY(w.isVisible());
    // No button is default or auto-default, whichever was created first.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
}

QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
