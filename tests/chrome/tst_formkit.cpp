// The form kit: picture boxes, the report list model and view, the control
// makers and the skin sounds.
#include "chrome/AppLook.h"
#include "chrome/FormKit.h"
#include "chrome/SkinSounds.h"
#include "listtools/ReportModel.h"
#include "support/ScriptedDialogs.h"
#include "support/WhenOpen.h"
#include "support/Yuan.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Draws a 23 x 17 picture of one colour and returns it in the named format. The pictureBox rows
// expect exactly this size back from image().size().
QByteArray encoded(const char *format)
{
    QImage img(23, 17, QImage::Format_RGB32);
    img.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    // QImage::save needs an open device. The buffer writes straight into bytes, so the array holds
    // the whole file once save returns.
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A 1 x 1 GIF (Qt reads GIF but does not write it).
QByteArray tinyGif()
{
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                        0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04,
                                        0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                        0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // QByteArray copies the given length. sizeof counts every element of the array, and nothing is
    // added past the last one.
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof gif);
}

// Three columns for the model and view tests, 170, 60 and 50 wide. The tests show that column 2
// takes edits and column 1 does not, which matches the true on the third entry only.
QList<ReportColumn> columns()
{
    return {{QStringLiteral("产品名称"), 170}, {QStringLiteral("产品编号"), 60},
            {QStringLiteral("数量"), 50, true}};
}

} // namespace

// Each slot builds its own widgets and models on the stack. What carries between slots is the
// application look, plus the clipboard and default locale that some slots change.
class TestFormKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Done once before any slot. applicationFont reads the font this installs. The calendar
        // test applies it again after resetting the locale.
        applyApplicationLook(*qApp);
    }

    void pictureBoxGivesBackItsBytes_data();
    void pictureBoxGivesBackItsBytes();
    void reportModelBulkFill();
    void reportModelUserEdits();
    void reportModelOrder();
    void reportModelSortsByColumn();
    void reportView();
    void controlsByFormTable();
    void skinSounds();
    void applicationFont();
    void columnLimitRefusesLongPastes_data();
    void columnLimitRefusesLongPastes();
    void columnLimitCountsCharacters_data();
    void columnLimitCountsCharacters();
    void columnLimitCutsSetTextByCharacters();
    void calendarsReadChineseUnderAnEnglishSystem();
};

// Each row gives the bytes, whether they decode as a picture, and the expected image size. A JPEG
// followed by junk bytes still decodes. The box must still hand back the junk with it.
void TestFormKit::pictureBoxGivesBackItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("jpeg") << encoded("JPEG") << true << QSize(23, 17);
    QTest::newRow("bmp") << encoded("BMP") << true << QSize(23, 17);
    QTest::newRow("gif") << tinyGif() << true << QSize(1, 1);
    QTest::newRow("jpeg with trailing bytes") << encoded("JPEG") + QByteArray("\0\1tail", 6) << true
                                              << QSize(23, 17);
    QTest::newRow("not a picture") << QByteArray("plain text, not a picture") << false << QSize(0, 0);
    QTest::newRow("empty") << QByteArray() << false << QSize(0, 0);
}

// setBytes reports whether the bytes decoded, yet bytes() returns exactly what was set even when
// they did not. Painting must not change them, and clear() empties both the bytes and the picture.
void TestFormKit::pictureBoxGivesBackItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, picture);
    QFETCH(QSize, size);
    QWidget form;
    PictureBox *box = form::pictureBox(&form, QStringLiteral("产品图片"), QRect(293, 33, 216, 304));
    QCOMPARE(box->setBytes(bytes), picture);
    QCOMPARE(box->bytes(), bytes);
    QCOMPARE(box->hasPicture(), picture);
    QCOMPARE(box->image().size(), size);
    box->grab();   // draws without trouble
    QCOMPARE(box->bytes(), bytes);
    box->clear();
    QVERIFY(box->bytes().isEmpty());
    QVERIFY(!box->hasPicture());
}

// 100000 rows go over in one setRows, which must emit a single modelReset. Row i has value 3i+1
// and number text 1000+i. It is ticked when i is a multiple of 7.
void TestFormKit::reportModelBulkFill()
{
    ReportModel m;
    m.setColumns(columns());
    m.setCheckable(true);
    QList<ReportRow> rows;
    const int n = 100000;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(ReportRow{{QStringLiteral("产品%1").arg(i), QString::number(1000 + i), QString()},
                              qint64(i) * 3 + 1, i % 7 == 0});
    // The spy is made before setRows so the one reset it emits is counted.
    QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
    m.setRows(std::move(rows));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m.rowCount(), n);
    QCOMPARE(m.columnCount(), 3);
    QCOMPARE(m.value(99999), qint64(99999) * 3 + 1);
    QCOMPARE(m.text(12345, 1), QStringLiteral("13345"));
    // The multiples of 7 from 0 to 99995 are 0..14285 times 7, which is 14286 rows, or
    // (100000+6)/7.
    QCOMPARE(m.checkedRows().size(), (n + 6) / 7);
    QCOMPARE(m.data(m.index(14, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(m.data(m.index(15, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The check state lives only in column 0; other columns return no value for CheckStateRole.
    QVERIFY(!m.data(m.index(14, 1), Qt::CheckStateRole).isValid());
    // ValueRole gives the row's value from any column: row 5 is 3*5+1 = 16.
    QCOMPARE(m.data(m.index(5, 2), ReportModel::ValueRole).toLongLong(), qint64(16));
    // 31 is 3*10+1, so row 10 is found. No row has value 2, since no 3i+1 equals 2, so the answer
    // is -1.
    QCOMPARE(m.findValue(31), 10);
    QCOMPARE(m.findValue(2), -1);
    QCOMPARE(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("产品编号"));

    // Rows shorter than the columns read empty text; setText grows them.
    const int added = m.addRow({QStringLiteral("单格")}, 7);
    QCOMPARE(m.text(added, 2), QString());
    m.setText(added, 2, QStringLiteral("5"));
    QCOMPARE(m.rowCells(added), QStringList({QStringLiteral("单格"), QString(), QStringLiteral("5")}));
    // Removing the added row brings the count back to n, showing addRow appended at the end.
    m.removeRowAt(added);
    QCOMPARE(m.rowCount(), n);
    // After clear, reads past the end give empty text and value 0 rather than failing.
    m.clear();
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.text(0, 0), QString());
    QCOMPARE(m.value(0), qint64(0));
}

// User changes go through setData and emit checkToggled or cellEdited. Program changes through
// setChecked emit nothing. cellEdited carries row, column, old text and new text.
void TestFormKit::reportModelUserEdits()
{
    ReportModel m;
    m.setColumns(columns());
    m.setCheckable(true);
    m.addRow({QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("2")}, 11);
    QSignalSpy toggled(&m, &ReportModel::checkToggled);
    QSignalSpy edited(&m, &ReportModel::cellEdited);

    QVERIFY(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(m.isChecked(0));
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.last(), QVariantList({0, true}));
    m.setChecked(0, false);   // by the program: no user signal
    QCOMPARE(toggled.count(), 1);
    QVERIFY(!m.isChecked(0));

    // Only editable columns take edits.
    QVERIFY(!(m.flags(m.index(0, 1)) & Qt::ItemIsEditable));
    // Column 1 is not editable, so setData refuses and the cell keeps "1".
    QVERIFY(!m.setData(m.index(0, 1), QStringLiteral("9"), Qt::EditRole));
    QCOMPARE(m.text(0, 1), QStringLiteral("1"));
    QVERIFY(m.flags(m.index(0, 2)) & Qt::ItemIsEditable);
    QVERIFY(m.setData(m.index(0, 2), QStringLiteral("8"), Qt::EditRole));
    QCOMPARE(m.text(0, 2), QStringLiteral("8"));
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.last(), QVariantList({0, 2, QStringLiteral("2"), QStringLiteral("8")}));
    // Editing can be switched off for a column after the model is built. The same setData is then
    // refused.
    m.setColumnEditable(2, false);
    QVERIFY(!m.setData(m.index(0, 2), QStringLiteral("3"), Qt::EditRole));

    // Without check boxes there is no check state.
    m.setCheckable(false);
    // Turning check boxes off removes both the check-state data and the checkable flag.
    QVERIFY(!m.data(m.index(0, 0), Qt::CheckStateRole).isValid());
    QVERIFY(!(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable));
}

// applyOrder puts old row order[k] at new row k. With {3,1,0,2}, row 0 gets r3 (103) and row 2
// gets r0 (100). The tick and the held index on old row 1 stay with it at row 1.
void TestFormKit::reportModelOrder()
{
    ReportModel m;
    m.setColumns(columns());
    m.setCheckable(true);
    for (int i = 0; i < 4; ++i)
        m.addRow({QStringLiteral("r%1").arg(i)}, 100 + i);
    m.setChecked(1, true);
    QPersistentModelIndex kept(m.index(1, 0));
    m.applyOrder({3, 1, 0, 2});
    QCOMPARE(m.text(0, 0), QStringLiteral("r3"));
    QCOMPARE(m.value(0), qint64(103));
    QCOMPARE(m.value(2), qint64(100));
    QCOMPARE(m.checkedRows(), QList<int>({1}));
    QCOMPARE(kept.row(), 1);
    // Not a permutation: nothing moves.
    m.applyOrder({0, 0, 1, 2});
    // A list shorter than the row count is refused like the duplicate one above, leaving r3 first
    // and r2 last.
    m.applyOrder({0, 1});
    QCOMPARE(m.text(0, 0), QStringLiteral("r3"));
    QCOMPARE(m.text(3, 0), QStringLiteral("r2"));
}

// Rows handed over whole, amounts kept as numbers: a column sort by the
// shown amounts moves whole rows, keeps ticks and a held index with their
// rows, and ties keep their order ascending.
void TestFormKit::reportModelSortsByColumn()
{
    ReportModel m;
    m.setColumns(columns());
    m.setCheckable(true);
    ReportRows rows(3);
    // The third argument ticks the row. 乙 is ticked here and is later found at row 0 after the
    // first sort.
    rows.append({QStringLiteral("甲"), ListCell::money(84.15_yuan), ListCell::integer(2)}, 1);
    rows.append({QStringLiteral("乙"), ListCell::money(12.5_yuan), ListCell::integer(2)}, 2, true);
    rows.append({QStringLiteral("丙"), ListCell::money(100_yuan)}, 3);
    // 丁's amount is plain text, not a money cell. The sort below still places it as 20, between
    // 12.5 and 84.15.
    rows.append({QStringLiteral("丁"), QStringLiteral("￥20"), ListCell::integer(-1)}, 4);
    m.setRows(std::move(rows));
    QCOMPARE(m.text(0, 1), QStringLiteral("￥84.15"));
    // 丙 has no third cell, which reads as empty text.
    QCOMPARE(m.data(m.index(2, 2), Qt::DisplayRole).toString(), QString());
    // number reads the money cell back as a double.
    QCOMPARE(m.number(0, 1), 84.15);
    // Held on 乙, which the ascending sort below moves to row 0.
    QPersistentModelIndex held(m.index(1, 0));

    auto values = [&m] {
        QList<qint64> v;
        for (int r = 0; r < m.rowCount(); ++r)
            v << m.value(r);
        return v;
    };
    // Column 1 ascending: 12.5 (2), 20 (4), 84.15 (1), 100 (3), giving values {2,4,1,3}.
    m.sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(values(), QList<qint64>({2, 4, 1, 3}));
    QCOMPARE(m.rowCells(1), QStringList({QStringLiteral("丁"), QStringLiteral("￥20"), QStringLiteral("-1")}));
    QCOMPARE(m.checkedRows(), QList<int>({0}));
    QCOMPARE(held.row(), 0);
    m.sortByColumn(2, Qt::AscendingOrder);   // an empty cell counts as 0
    // Column 2 ascending: -1 (4), empty as 0 (3), then 2 for both rows 2 and 1. The tie keeps 2
    // before 1, its prior order.
    QCOMPARE(values(), QList<qint64>({4, 3, 2, 1}));
    m.sortByColumn(2, Qt::DescendingOrder);   // ties come out reversed
    // Descending: 2, 2, 0, -1, with the tied rows reversed to 1 before 2.
    QCOMPARE(values(), QList<qint64>({1, 2, 3, 4}));

    // An edit in place turns a number into the typed text.
    m.setText(1, 1, QStringLiteral("7"));
    // After the edit, number follows the typed text, not the old money amount.
    QCOMPARE(m.number(1, 1), 7.0);
    QCOMPARE(m.text(1, 1), QStringLiteral("7"));

    // A column of amounts only, sorted again after an earlier sort moved the
    // rows and a removed row left its cells behind: rows, ticks, pictures
    // and marks go with their amounts, ties keep the order they had.
    ReportModel a;
    a.setColumns(columns());
    a.setCheckable(true);
    ReportRows amounts(3);
    amounts.append({QStringLiteral("甲"), ListCell::money(3_yuan), ListCell::integer(1)}, 1);
    amounts.append({QStringLiteral("乙"), ListCell::money(84.15_yuan), ListCell::integer(2)}, 2,
                   true);
    amounts.markLast(Qt::yellow, QStringLiteral("少"));
    amounts.append({QStringLiteral("丙"), ListCell::money(84.15_yuan), ListCell::integer(3)}, 3);
    amounts.markLast(Qt::yellow, QStringLiteral("少"));
    amounts.append({QStringLiteral("丁"), ListCell::money(-1_yuan), ListCell::integer(4)}, 4);
    amounts.setLastImage(QIcon(QPixmap(4, 4)));
    amounts.append({QStringLiteral("戊"), ListCell::money(1e6_yuan), ListCell::integer(5)}, 5);
    a.setRows(std::move(amounts));
    // 戊 is removed before any sort, so the sorts work on the four rows left.
    a.removeRowAt(4);
    auto order = [&a] {
        QList<qint64> v;
        for (int r = 0; r < a.rowCount(); ++r)
            v << a.value(r);
        return v;
    };
    a.sortByColumn(2, Qt::DescendingOrder);
    // Column 2 holds 1..4 by row, so descending gives {4,3,2,1}.
    QCOMPARE(order(), QList<qint64>({4, 3, 2, 1}));
    a.sortByColumn(1, Qt::AscendingOrder); // 84.15 twice: they keep 3 before 2
    // -1 (丁), 3 (甲), then the tied 84.15 rows keep 丙 before 乙, as the previous sort left them.
    QCOMPARE(order(), QList<qint64>({4, 1, 3, 2}));
    QCOMPARE(a.checkedValues(), QList<qint64>({2}));
    // 丁's picture moved with it to row 0; 甲 at row 1 has none.
    QVERIFY(!a.data(a.index(0, 0), Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(a.data(a.index(1, 0), Qt::DecorationRole).isNull());
    QCOMPARE(a.rowBackground(3), QColor(Qt::yellow));
    // Changing one row's mark leaves the row that shared it alone.
    a.setRowMark(3, Qt::red, QStringLiteral("缺"));
    QCOMPARE(a.rowBackground(2), QColor(Qt::yellow));
    QCOMPARE(a.rowToolTip(2), QStringLiteral("少"));
    QCOMPARE(a.rowBackground(3), QColor(Qt::red));

    // Indexes held on many rows (more than a view's current row and
    // selection) follow their rows too.
    ReportModel many;
    many.setColumns(columns());
    ReportRows manyRows(3);
    for (int i = 0; i < 20; ++i)
        manyRows.append(
            {QStringLiteral("行%1").arg(i), ListCell::money(money::Amount::fromYuan(i % 7)),
             ListCell::integer(i)},
            i);
    many.setRows(std::move(manyRows));
    QList<QPersistentModelIndex> heldRows;
    for (int r = 0; r < 20; r += 2)
        heldRows.append(QPersistentModelIndex(many.index(r, 1)));
    // heldRows[k] started on row 2k, whose value is 2k. After the sort each index must still reach
    // value 2k and keep column 1.
    many.sortByColumn(1, Qt::DescendingOrder);
    for (int k = 0; k < heldRows.size(); ++k) {
        QCOMPARE(many.value(heldRows[k].row()), qint64(2 * k));
        QCOMPARE(heldRows[k].column(), 1);
    }
}

// Eight rows leave empty space at the bottom of the list. A right click there hits no row and
// reports -1.
void TestFormKit::reportView()
{
    QWidget form;
    form.resize(600, 400);
    ReportView *v = form::listView(&form, QStringLiteral("产品目录"), QRect(8, 27, 500, 300), columns(), true);
    QCOMPARE(v->objectName(), QStringLiteral("产品目录"));
    QCOMPARE(v->columnWidth(0), 170);
    QCOMPARE(v->columnWidth(2), 50);
    QVERIFY(v->reportModel()->isCheckable());
    for (int i = 0; i < 8; ++i)   // fewer rows than the list shows
        v->reportModel()->addRow({QStringLiteral("产品%1").arg(i), QString::number(i)}, i);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    QSignalSpy current(v, &ReportView::currentRowChanged);
    // No row is current until one is set.
    QCOMPARE(v->currentRow(), -1);
    v->setCurrentRow(3);
    QCOMPARE(v->currentRow(), 3);
    QCOMPARE(current.last().at(0).toInt(), 3);

    QSignalSpy doubled(v, &ReportView::rowDoubleClicked);
    const QRect cell = v->visualRect(v->reportModel()->index(5, 1));
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.last(), QVariantList({5, 1}));
    QCOMPARE(v->rowAtPoint(cell.center()), 5);
    QCOMPARE(v->columnAtPoint(cell.center()), 1);
    // cellRect is in the view's own coordinates. It equals visualRect, which is in the viewport's,
    // moved by the viewport's offset.
    QCOMPARE(v->cellRect(5, 1).topLeft(), cell.topLeft() + v->viewport()->pos());

    QSignalSpy right(v, &ReportView::rightClicked);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, cell.center());
    QCOMPARE(right.last().at(0).toInt(), 5);
    // A right click on a row also makes it current.
    QCOMPARE(v->currentRow(), 5);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, QPoint(10, v->viewport()->height() - 2));
    QCOMPARE(right.last().at(0).toInt(), -1);

    // Header texts change in place; the sort marker comes and goes.
    v->reportModel()->setHeaderText(2, QStringLiteral("销售"));
    QCOMPARE(v->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("销售"));
    v->setSortMarker(1, Qt::DescendingOrder);
    QVERIFY(v->horizontalHeader()->isSortIndicatorShown());
    QCOMPARE(v->horizontalHeader()->sortIndicatorSection(), 1);
    // A column of -1 hides the sort marker.
    v->setSortMarker(-1, Qt::AscendingOrder);
    QVERIFY(!v->horizontalHeader()->isSortIndicatorShown());
}

// A tag given to button is kept as the "tag" property; without one the property is not set at all.
// The combo with true starts with empty text; with false it shows its first item.
void TestFormKit::controlsByFormTable()
{
    QWidget form;
    auto *b = form::button(&form, QStringLiteral("增加品牌"), QStringLiteral("增加品牌"), QRect(9, 184, 58, 22), 2);
    QCOMPARE(b->objectName(), QStringLiteral("增加品牌"));
    QCOMPARE(b->geometry(), QRect(9, 184, 58, 22));
    QCOMPARE(b->property("tag").toInt(), 2);
    QVERIFY(!b->isSkinned());
    QVERIFY(!form::button(&form, QStringLiteral("退出"), {}, QRect(0, 0, 32, 22))->property("tag").isValid());

    auto *masked = form::maskedEdit(&form, QStringLiteral("密码"), QRect(1, 2, 100, 20));
    QCOMPARE(masked->echoMode(), QLineEdit::Password);

    auto *combo = form::comboBox(&form, QStringLiteral("年"), QRect(0, 0, 80, 20), true,
                                 {QStringLiteral("2010"), QStringLiteral("2011")});
    QCOMPARE(combo->count(), 2);
    QVERIFY(combo->currentText().isEmpty());
    auto *fixed = form::comboBox(&form, QStringLiteral("性别"), QRect(0, 0, 80, 20), false,
                                 {QStringLiteral("男"), QStringLiteral("女")});
    QCOMPARE(fixed->currentText(), QStringLiteral("男"));

    auto *date = form::datePicker(&form, QStringLiteral("日期框1"), QRect(65, 62, 104, 24));
    // The date picker starts on today's date in year-month-day form.
    QCOMPARE(date->date(), QDate::currentDate());
    QCOMPARE(date->displayFormat(), QStringLiteral("yyyy-MM-dd"));

    auto *label = form::label(&form, QStringLiteral("节日"), QStringLiteral("元旦"), QRect(0, 0, 80, 20), true);
    QSignalSpy pressed(label, &Label::leftPressed);
    // A press and release together make one leftPressed.
    QTest::mousePress(label, Qt::LeftButton);
    QTest::mouseRelease(label, Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);

    auto *tree = form::treeView(&form, QStringLiteral("类型列表"), QRect(8, 27, 176, 199));
    QVERIFY(tree->isHeaderHidden());
    QVERIFY(!treeIcon(TreeIcon::Folder).isNull());

    auto *edit = form::multiEdit(&form, QStringLiteral("产品介绍"), QRect(0, 0, 100, 100), QStringLiteral("一\n二"));
    QCOMPARE(edit->text(), QStringLiteral("一\n二"));
}

// Checks the WAV header at fixed offsets. The RIFF size at 4 is the total minus 8, and the data
// size at 40 is the total minus 44. The sample count is 22050 * ms / 1000: Enter's 96 ms gives
// 2116 samples, Click's 4 ms gives 88.
void TestFormKit::skinSounds()
{
    struct Expect {
        SkinSound sound;
        int ms;
    };
    for (Expect e : {Expect{SkinSound::Enter, 96}, Expect{SkinSound::Click, 4}}) {
        const QByteArray wav = skinSoundWav(e.sound);
        const auto *d = reinterpret_cast<const uchar *>(wav.constData());
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(d + 4), quint32(wav.size() - 8));
        QCOMPARE(qFromLittleEndian<quint16>(d + 20), quint16(1));       // PCM
        QCOMPARE(qFromLittleEndian<quint16>(d + 22), quint16(1));       // mono
        QCOMPARE(qFromLittleEndian<quint32>(d + 24), quint32(22050));
        QCOMPARE(qFromLittleEndian<quint16>(d + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const quint32 dataBytes = qFromLittleEndian<quint32>(d + 40);
        QCOMPARE(dataBytes, quint32(wav.size() - 44));
        // Each sample is 16-bit mono, so two bytes per sample.
        QCOMPARE(int(dataBytes / 2), 22050 * e.ms / 1000);
        // Not silent.
        bool sound = false;
        // Any sample louder than 1000 either way counts as sound.
        for (quint32 i = 0; i < dataBytes / 2 && !sound; ++i)
            sound = qAbs(qFromLittleEndian<qint16>(d + 44 + 2 * i)) > 1000;
        QVERIFY(sound);
    }
    // The sounds are muted here, so the next call plays nothing.
    QVERIFY(skinSoundsMuted());
    playSkinSound(SkinSound::Enter);   // muted: returns at once
}

void TestFormKit::applicationFont()
{
    QCOMPARE(QApplication::font().family(), QStringLiteral("WenQuanYi Zen Hei"));
    QCOMPARE(QApplication::font().pointSize(), 9);
    // The font is installed and has the Chinese characters.
    QFontMetrics fm(QApplication::font());
    QVERIFY(fm.inFont(QChar(0x58A8)));   // 墨
    // QFontInfo gives the family actually resolved. It would differ from the requested one if that
    // font were not installed.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("WenQuanYi Zen Hei"));
}

void TestFormKit::columnLimitRefusesLongPastes_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<int>("pasted");
    QTest::addColumn<QString>("after");
    // Limit 5: "ab" plus 2 is 4 and plus 3 is 5, both taken. Plus 4 would be 6, so it is refused
    // and the text stays "ab".
    QTest::newRow("fits") << "ab" << false << 2 << "abxx";
    QTest::newRow("fits exactly") << "ab" << false << 3 << "abxxx";
    QTest::newRow("too long") << "ab" << false << 4 << "ab";
    // With all selected, the paste replaces all five characters, so five x's fit.
    QTest::newRow("replaces the selection") << "abcde" << true << 5 << "xxxxx";
}

// A paste that would overflow the column is refused with a message, never
// cut to fit.
void TestFormKit::columnLimitRefusesLongPastes()
{
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(int, pasted);
    QFETCH(QString, after);
    // The installed dialogs record each message, so the refusal can be counted instead of shown.
    ScriptedDialogs *dlg = ScriptedDialogs::installNew();
    QWidget w;
    auto *box = form::edit(&w, QStringLiteral("名称"), QRect(0, 0, 100, 20), before);
    box->setColumnLimit(5);
    QGuiApplication::clipboard()->setText(QString(pasted, QLatin1Char('x')));
    box->setFocus();
    // The cursor goes to the end without selecting, so a paste appends.
    box->end(false);
    if (selectAll)
        box->selectAll();
    QTest::keySequence(box, QKeySequence::Paste);
    QCOMPARE(box->text(), after);
    // A message is expected exactly when the paste was refused and the text did not change.
    QCOMPARE(dlg->messages().size(), after == before ? 1 : 0);
}

void TestFormKit::columnLimitCountsCharacters_data()
{
    QTest::addColumn<int>("before"); // characters already in the box
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("pasted"); // pasted, else typed in one key press
    QTest::addColumn<bool>("taken");
    const QString smile = QString::fromUtf8("😀");
    // An emoji is two UTF-16 units but one character. 49 + 1 is 50 and is taken, though the text
    // then holds 51 units.
    QTest::newRow("emoji typed as the 50th character") << 49 << smile << false << true;
    QTest::newRow("emoji typed as the 51st character") << 50 << smile << false << false;
    QTest::newRow("emoji pasted as the 50th character") << 49 << smile << true << true;
    // 48 + 2 emoji is 50 characters and is taken. 49 + 2 is 51, so the next row is refused.
    QTest::newRow("two emoji pasted into the last two places")
        << 48 << smile + smile << true << true;
    QTest::newRow("two emoji pasted into the last place") << 49 << smile + smile << true << false;
    QTest::newRow("Chinese typed as the 50th character") << 49 << QString("字") << false << true;
}

// The limit counts characters as the database does: an emoji at the last
// place is taken whole (never half a surrogate pair, stored as "?"), and
// one past it is refused.
void TestFormKit::columnLimitCountsCharacters()
{
    QFETCH(int, before);
    QFETCH(QString, input);
    QFETCH(bool, pasted);
    QFETCH(bool, taken);
    ScriptedDialogs *dlg = ScriptedDialogs::installNew();
    QWidget w;
    const QString start(before, QChar(0x5B57));
    auto *box = form::edit(&w, QStringLiteral("主题"), QRect(0, 0, 100, 20), start);
    box->setColumnLimit(50);
    box->setFocus();
    box->end(false);
    if (pasted) {
        QGuiApplication::clipboard()->setText(input);
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(dlg->messages().size(), taken ? 0 : 1);
    } else {
        // The typed case sends the whole input as the text of one key press and release, so an
        // emoji arrives in a single event.
        QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, input, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, input, Qt::NoModifier);
    }
    QCOMPARE(box->text(), taken ? start + input : start);
    // Whatever happened, the box never holds more than 50 characters.
    QVERIFY(characterCount(box->text()) <= 50);
}

// A text the program sets is cut to the column by characters, never in the
// middle of an emoji.
void TestFormKit::columnLimitCutsSetTextByCharacters()
{
    QWidget w;
    auto *box = form::edit(&w, QStringLiteral("快速助记词"), QRect(0, 0, 100, 20));
    box->setColumnLimit(50);
    const QString smile = QString::fromUtf8("😀");
    // 49 Z plus two emoji is 51 characters. The cut keeps 49 Z and the first emoji whole, which is
    // 50 characters.
    box->setText(QString(49, QLatin1Char('Z')) + smile + smile);
    QCOMPARE(box->text(), QString(49, QLatin1Char('Z')) + smile);
    // Plain text is cut the same way: 60 down to 50.
    box->setText(QString(60, QLatin1Char('Z')));
    QCOMPARE(box->text(), QString(50, QLatin1Char('Z')));
}

// The date pickers' calendars, and every date and number a widget draws,
// read Chinese although the system's locale (LANG=C.UTF-8, set in main below)
// is English.
void TestFormKit::calendarsReadChineseUnderAnEnglishSystem()
{
    // The test starts from the system locale that main set to English, so the switch made by
    // applyApplicationLook can be seen.
    QLocale::setDefault(QLocale::system());
    QCOMPARE(QLocale().monthName(12), QStringLiteral("December"));
    applyApplicationLook(*qApp);
    QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
    QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    DatePickerButton picker;
    picker.setDate(QDate(2026, 12, 1));
    // The calendar exists only once shown. Its month button is found by the object name Qt gives
    // it.
    picker.showCalendar();
    auto *calendar = childOrNull<QCalendarWidget>(&picker);
    QVERIFY(calendar);
    QCOMPARE(child<QToolButton>(calendar, QStringLiteral("qt_calendar_monthbutton"))->text(),
             QStringLiteral("十二月"));
    // A plain QDateEdit made after the look takes the Chinese default locale too.
    QDateEdit edit(QDate(2026, 12, 1));
    QCOMPARE(edit.locale().language(), QLocale::Chinese);
}

// Written out instead of QTEST_MAIN so the locale variables are set before QApplication reads
// them. LC_ALL takes precedence over LANG, so both are set.
int main(int argc, char *argv[])
{
    // An English system, as many desktops and every bare container are.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    QApplication app(argc, argv);
    TestFormKit test;
    // This sets the source path that QTEST_MAIN would otherwise set.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_formkit.moc"
