// The xls writer's input: a sheet name, column names and rows of any values
// (texts of any length and characters, integers, doubles of every bit
// pattern, byte arrays, nulls), written as a workbook into memory.
//
// The input is split into rows at byte 0x1E and into cells at 0x1F.  The
// first row is the sheet name and the column names.  In later rows a cell's
// first byte says what it holds: 'i' an integer of the next 8 bytes, 'd' a
// double of the next 8 bytes, 'b' a byte array of the rest, 'n' a null,
// 'x' its text repeated to past the length a cell holds; anything else is the
// text of the whole cell.  A row starting with 0x01..0x08 is added that many
// hundred times.
#include "FuzzSupport.h"

#include "listtools/XlsWriter.h"

#include <QBuffer>
#include <cstring>

using namespace moquan;

namespace {

QString utf8(const QByteArray &b) { return QString::fromUtf8(b); }

template <typename T> T bitsOf(const QByteArray &cell)
{
    T v{};
    std::memcpy(&v, cell.constData() + 1, qMin<size_t>(sizeof v, size_t(cell.size() - 1)));
    return v;
}

QVariant cellValue(const QByteArray &cell)
{
    if (cell.isEmpty())
        return QString();
    switch (cell[0]) {
    case 'i':
        return QVariant::fromValue(bitsOf<qint64>(cell));
    case 'd':
        return QVariant::fromValue(bitsOf<double>(cell));
    case 'b':
        return cell.mid(1);
    case 'n':
        return QVariant();
    case 'x':
        return utf8(cell.mid(1))
            .repeated(cell.size() > 1 ? kXlsMaxTextLength / (cell.size() - 1) + 2 : 0);
    default:
        return utf8(cell);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\x1e');
    const QList<QByteArray> head = lines.first().split('\x1f');
    const QString sheet = utf8(head.first());
    QStringList columns;
    for (qsizetype i = 1; i < head.size(); ++i)
        columns << utf8(head[i]);

    XlsWriter writer;
    if (!writer.begin(sheet, columns)) {
        FUZZ_CHECK(!writer.errorString().isEmpty());
        return 0;
    }
    bool rowsTaken = true;
    for (qsizetype r = 1; r < lines.size() && rowsTaken; ++r) {
        QByteArray line = lines[r];
        int times = 1;
        if (!line.isEmpty() && line[0] >= 1 && line[0] <= 8) {
            times = line[0] * 100;
            line.remove(0, 1);
        }
        QList<QVariant> values;
        for (const QByteArray &cell : line.split('\x1f'))
            values << cellValue(cell);
        for (int t = 0; t < times && rowsTaken; ++t)
            rowsTaken = writer.addRow(values);
        // Only a row longer than the header may be refused.
        FUZZ_CHECK(rowsTaken || values.size() > columns.size());
    }
    if (!rowsTaken) {
        FUZZ_CHECK(!writer.errorString().isEmpty());
        return 0;
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    FUZZ_CHECK(writer.finish(out));
    // A compound file: its signature, and whole 512-byte sectors.
    const QByteArray book = out.data();
    FUZZ_CHECK(book.startsWith(QByteArray("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8)));
    FUZZ_CHECK(book.size() % 512 == 0);
    return 0;
}
