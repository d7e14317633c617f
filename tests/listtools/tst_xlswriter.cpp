// The .xls writer, checked from three sides: python3-xlrd and olefile read
// every workbook independently (tests/listtools/xls_check.py prints what they
// saw as JSON), a compound-file reader of our own follows the sector chains,
// and a record walker checks what Excel needs but no reader looks at.  Each
// checker is also shown a deliberately broken file, to prove it catches one.
#include "listtools/XlsWriter.h"
#include "store/Money.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <functional>

using namespace moquan;

namespace {

// Largest data part a single record may hold. walkStream flags any bigger record. sstBoundary
// sizes its filler against the same 8224 so that the first SST record ends at or just before this
// limit.
constexpr int kMaxRecordData = 8224;

// Reads a little-endian 16-bit value at byte offset at. There is no bounds check, so callers must
// keep at + 2 within b.
quint16 le16(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// Same as le16 but for 32 bits: at + 4 must lie within b.
quint32 le32(const QByteArray &b, qint64 at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
// Overwrites four bytes in place. The broken-file fixtures use it to patch one field of a good
// workbook, so at must already lie inside b.
void setLe32(QByteArray &b, qint64 at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}

// Returns an empty array when the file cannot be opened. readContainer then reports that as a
// missing signature instead of failing on its own.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written, so a short write counts as failure.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---- compound file: our own reader -----------------------------------------

struct Container {
    // One readable message per fault. An empty list means the container was followed all the way
    // to the Workbook stream.
    QStringList problems;
    QByteArray workbook;        // the Workbook stream, cut to its size
    quint32 workbookStart = 0;  // first sector
    quint32 workbookSize = 0;
    // Copied from the header. sheetSplit reads the FAT and DIFAT counts to prove that the wide
    // workbook needed DIFAT sectors.
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    // First directory sector. brokenFilesAreCaught finds the directory entries and the sector
    // after them from it.
    quint32 dirSector = 0;
};

// Follows the compound file the way a reader must: header, DIFAT, FAT, directory chain, then the
// Workbook chain. Faults that make the later steps meaningless return at once, leaving workbook
// empty. Faults that do not, such as a ragged file size or a chain of the wrong length, are only
// noted and reading goes on.
Container readContainer(const QByteArray &file)
{
    Container c;
    static const QByteArray signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // 1024 bytes is the 512-byte header plus at least one sector; a shorter file cannot hold a
    // directory.
    if (file.size() < 1024 || !file.startsWith(signature)) {
        c.problems << QStringLiteral("container: no compound file signature");
        return c;
    }
    // A ragged size is only noted: sector() still reads whole sectors up to the last complete one.
    if (file.size() % 512)
        c.problems << QStringLiteral("container: file size is no multiple of 512");
    // Header fields are checked for version 3 with 512-byte sectors, as the message says. Every
    // offset below assumes that layout, so nothing more is read when the check fails.
    if (le16(file, 26) != 3 || le16(file, 30) != 9 || le16(file, 28) != 0xFFFE) {
        c.problems << QStringLiteral("container: not version 3 with 512-byte sectors");
        return c;
    }
    // Sector n sits at file offset (n + 1) * 512 because the header fills the first 512 bytes. A
    // 2048-byte file has sectors 0 to 2, and any id of 3 or more lies outside it.
    const quint32 sectors = quint32(file.size() / 512 - 1);
    const auto sector = [&](quint32 n) { return file.mid((qint64(n) + 1) * 512, 512); };
    c.fatSectors = le32(file, 44);
    c.dirSector = le32(file, 48);
    c.difatSectors = le32(file, 72);

    // The header holds the first 109 FAT sector ids; DIFAT sectors hold the rest, up to the count
    // in fatSectors.
    QList<quint32> fatIds;
    for (int i = 0; i < 109 && quint32(fatIds.size()) < c.fatSectors; ++i)
        fatIds << le32(file, 76 + 4 * i);
    // Each DIFAT sector holds 127 ids and, in its last four bytes, the next DIFAT sector;
    // 0xFFFFFFFE ends the chain. Counting difatSeen against the header's count stops a chain that
    // loops.
    quint32 next = le32(file, 68);
    quint32 difatSeen = 0;
    while (next != 0xFFFFFFFE && quint32(fatIds.size()) < c.fatSectors) {
        if (next >= sectors || ++difatSeen > c.difatSectors) {
            c.problems << QStringLiteral("container: DIFAT chain leaves the file");
            return c;
        }
        const QByteArray s = sector(next);
        for (int i = 0; i < 127 && quint32(fatIds.size()) < c.fatSectors; ++i)
            fatIds << le32(s, 4 * i);
        next = le32(s, 508);
    }
    // Both counts must match the header exactly. A DIFAT that ends early, or that uses more
    // sectors than the header claims, is a fault even when every id it gave was valid.
    if (quint32(fatIds.size()) != c.fatSectors || difatSeen != c.difatSectors) {
        c.problems << QStringLiteral("container: DIFAT lists %1 of %2 FAT sectors in %3 of %4 DIFAT sectors")
                          .arg(fatIds.size()).arg(c.fatSectors).arg(difatSeen).arg(c.difatSectors);
        return c;
    }
    // The FAT is its sectors joined in order, four bytes per entry, so the entry of sector s sits
    // at byte 4 * s.
    QByteArray fat;
    for (quint32 id : fatIds) {
        if (id >= sectors) {
            c.problems << QStringLiteral("container: FAT sector %1 lies outside the file").arg(id);
            return c;
        }
        fat += sector(id);
    }
    // Every sector of the file needs a FAT entry; otherwise a chain could index past the FAT and
    // le32 would read beyond it.
    if (quint64(fat.size()) / 4 < sectors) {
        c.problems << QStringLiteral("container: FAT does not cover every sector");
        return c;
    }
    // Each FAT sector must be marked with 0xFFFFFFFD in the FAT itself. A missing mark is noted,
    // but reading goes on.
    for (quint32 id : fatIds)
        if (le32(fat, 4 * id) != 0xFFFFFFFD)
            c.problems << QStringLiteral("container: FAT sector %1 not marked as FAT").arg(id);

    // Collects the chain starting at start into out. A sector id outside the file, or a chain
    // longer than the file has sectors (which only a loop can produce), records the fault and
    // returns false.
    const auto chain = [&](quint32 start, QList<quint32> &out) {
        for (quint32 s = start; s != 0xFFFFFFFE; s = le32(fat, 4 * qint64(s))) {
            if (s >= sectors || quint32(out.size()) > sectors) {
                c.problems << QStringLiteral("container: chain from %1 breaks at %2").arg(start).arg(s);
                return false;
            }
            out << s;
        }
        return true;
    };
    QList<quint32> dirChain;
    if (!chain(c.dirSector, dirChain))
        return c;
    QByteArray dir;
    for (quint32 s : dirChain)
        dir += sector(s);
    // Directory entries are 128 bytes each. An entry counts only if its type byte is 2 and its
    // name length, in bytes with the closing null, is 2 to 64. "Workbook" has 8 units, so
    // nameBytes is 18 and the name is read as 18 / 2 - 1 = 8 units.
    bool found = false;
    for (qint64 at = 0; at + 128 <= dir.size(); at += 128) {
        const int nameBytes = le16(dir, at + 64);
        if (dir.at(at + 66) != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = QString::fromUtf16(
            reinterpret_cast<const char16_t *>(dir.constData() + at), nameBytes / 2 - 1);
        if (name != QLatin1String("Workbook"))
            continue;
        // The loop does not stop at a match, so if there are two Workbook entries the last one
        // wins.
        found = true;
        c.workbookStart = le32(dir, at + 116);
        c.workbookSize = le32(dir, at + 120);
    }
    if (!found) {
        c.problems << QStringLiteral("container: no Workbook stream");
        return c;
    }
    QList<quint32> wb;
    if (!chain(c.workbookStart, wb))
        return c;
    // The chain must hold exactly the sectors its size needs, rounded up. For example, 1000 bytes
    // need (1000 + 511) / 512 = 2 sectors. A mismatch is noted and the stream is still read.
    if (quint64(wb.size()) != (quint64(c.workbookSize) + 511) / 512)
        c.problems << QStringLiteral("container: Workbook chain has %1 sectors for %2 bytes")
                          .arg(wb.size()).arg(c.workbookSize);
    for (quint32 s : wb)
        c.workbook += sector(s);
    // The last sector is padded to 512 bytes. Truncating to the recorded size keeps that padding
    // away from the record walker.
    c.workbook.truncate(c.workbookSize);
    return c;
}

// ---- BIFF8 record walker ----------------------------------------------------

struct Record {
    quint16 type = 0;
    QByteArray data;
    // Stream offset of the record's 4-byte header, not of its data; the fixtures add 4 to reach
    // the data.
    qint64 offset = 0;
};

// Splits a stream into records, each a 4-byte header (type, data size) followed by that many data
// bytes. It stops at the first record cut off by the end, so records after it are never seen. An
// all-zero header also ends the walk, and then every byte after it must be zero.
QList<Record> parseRecords(const QByteArray &stream, QStringList *problems)
{
    QList<Record> out;
    qint64 pos = 0;
    while (pos < stream.size()) {
        if (pos + 4 > stream.size()) {
            *problems << QStringLiteral("walker: record header cut off at %1").arg(pos);
            break;
        }
        const quint16 type = le16(stream, pos);
        const quint16 size = le16(stream, pos + 2);
        if (type == 0 && size == 0) { // padding after the last sheet
            // count('\0') equals the remaining length only when every remaining byte is zero.
            if (stream.mid(pos).count('\0') != stream.size() - pos)
                *problems << QStringLiteral("walker: stray bytes after padding at %1").arg(pos);
            break;
        }
        if (pos + 4 + size > stream.size()) {
            *problems << QStringLiteral("walker: record 0x%1 at %2 runs past the stream")
                             .arg(type, 4, 16, QLatin1Char('0')).arg(pos);
            break;
        }
        out << Record{type, stream.mid(pos + 4, size), pos};
        pos += 4 + size;
    }
    return out;
}

// Records back into a stream, with each BOUNDSHEET pointing at its sheet again
// (so that a record dropped for a broken fixture shows only its own fault).
QByteArray serializeRecords(QList<Record> records)
{
    // Offsets of every BOF but the first. pos > 0 skips the globals BOF at stream offset 0, so
    // bofs.at(i) is where worksheet i + 1 starts once the records are laid out again.
    QList<qint64> bofs;
    qint64 pos = 0;
    for (const Record &r : records) {
        if (r.type == 0x0809 && pos > 0)
            bofs << pos;
        pos += 4 + r.data.size();
    }
    // BOUNDSHEET records are matched to worksheets in order, and their first four bytes get the
    // new offset. records is taken by value, so the caller's list keeps its old offsets.
    int sheet = 0;
    for (Record &r : records)
        if (r.type == 0x0085 && sheet < bofs.size())
            setLe32(r.data, 0, quint32(bofs.at(sheet++)));
    QByteArray out;
    for (const Record &r : records) {
        char head[4];
        qToLittleEndian<quint16>(r.type, head);
        // The size in the header is recomputed from the data, so a record the fixture grew or
        // shrank stays consistent with its header.
        qToLittleEndian<quint16>(quint16(r.data.size()), head + 2);
        out.append(head, 4);
        out.append(r.data);
    }
    return out;
}

struct Walk {
    QStringList problems;
    QList<int> sstRecordSizes; // SST, then each CONTINUE
    // Names from the BOUNDSHEET records, in stream order; sheetSplit compares them with
    // xlsSheetNames.
    QStringList sheetNames;
};

// Reads a short string: a length byte n, then a flag byte whose bit 0 marks 16-bit units, then n
// units as UTF-16 or as Latin-1. Nothing is bounds-checked, so the record must hold n + 2 more
// bytes.
QString shortString(const QByteArray &b, qint64 at)
{
    const int n = quint8(b.at(at));
    if (b.at(at + 1) & 1)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(b.constData() + at + 2), n);
    return QString::fromLatin1(b.constData() + at + 2, n);
}

// What Excel needs and no reader checks.
Walk walkStream(const QByteArray &stream)
{
    Walk w;
    // Parse problems go into the same list. When the stream is cut off, only the records before
    // the cut are walked.
    const QList<Record> records = parseRecords(stream, &w.problems);
    // The size limit applies to every record, in the globals and in the worksheets alike.
    for (const Record &r : records)
        if (r.data.size() > kMaxRecordData)
            w.problems << QStringLiteral("walker: record 0x%1 at %2 holds %3 bytes, more than %4")
                              .arg(r.type, 4, 16, QLatin1Char('0')).arg(r.offset)
                              .arg(r.data.size()).arg(kMaxRecordData);

    // Cut into substreams BOF ... EOF.
    QList<QList<Record>> subs;
    // open is true between a BOF and its EOF (type 0x000A). A record seen while closed belongs to
    // no substream; it is reported and dropped. A BOF seen while open is reported but still starts
    // a new substream.
    bool open = false;
    for (const Record &r : records) {
        if (r.type == 0x0809) {
            if (open)
                w.problems << QStringLiteral("walker: BOF at %1 inside a substream").arg(r.offset);
            subs.append(QList<Record>{});
            open = true;
        } else if (!open) {
            w.problems << QStringLiteral("walker: record 0x%1 at %2 outside any substream")
                              .arg(r.type, 4, 16, QLatin1Char('0')).arg(r.offset);
            continue;
        }
        subs.last() << r;
        if (r.type == 0x000A)
            open = false;
    }
    if (open)
        w.problems << QStringLiteral("walker: last substream has no EOF");
    // The first record of the first substream is its BOF. Its data must start with version 0x0600
    // and type 0x0005, the BIFF8 globals of the message. Without them there are no globals to
    // check the worksheets against, so the walk ends here.
    if (subs.isEmpty() || le16(subs.first().first().data, 2) != 0x0005
        || le16(subs.first().first().data, 0) != 0x0600) {
        w.problems << QStringLiteral("walker: stream does not start with BIFF8 globals");
        return w;
    }

    const QList<Record> &globals = subs.first();
    // xfs also bounds the XF indexes the cells may use, and uniqueStrings bounds the SST indexes
    // of string cells.
    int fonts = 0, xfs = 0;
    bool codepage = false, window1 = false;
    quint32 uniqueStrings = 0;
    QList<quint32> sheetOffsets;
    // Holds the type of the record before, so that a CONTINUE is accepted only right after the SST
    // or another CONTINUE.
    quint16 previous = 0;
    for (const Record &r : globals) {
        switch (r.type) {
        // Only the value 1200 counts; a CODEPAGE with any other value leaves codepage false.
        case 0x0042: codepage = le16(r.data, 0) == 1200; break;
        // WINDOW1 counts only with exactly 18 bytes of data.
        case 0x003D: window1 = r.data.size() == 18; break;
        case 0x0031: ++fonts; break;
        case 0x00E0: ++xfs; break;
        case 0x0085:
            sheetOffsets << le32(r.data, 0);
            w.sheetNames << shortString(r.data, 6);
            break;
        case 0x00FC:
            // The SST's second four bytes hold the count of unique strings. The SST's own size is
            // listed first in sstRecordSizes, and each CONTINUE's size follows.
            uniqueStrings = le32(r.data, 4);
            w.sstRecordSizes << int(r.data.size());
            break;
        case 0x003C:
            if (previous != 0x00FC && previous != 0x003C)
                w.problems << QStringLiteral("walker: CONTINUE outside the SST");
            w.sstRecordSizes << int(r.data.size());
            break;
        }
        previous = r.type;
    }
    if (!codepage)
        w.problems << QStringLiteral("walker: CODEPAGE is not 1200");
    if (!window1)
        w.problems << QStringLiteral("walker: no WINDOW1");
    // At least 5 FONT and 16 XF records are required. walkerCatchesFaults removes one FONT or two
    // XF records from the small book to land just under these bounds.
    if (fonts < 5)
        w.problems << QStringLiteral("walker: only %1 FONT records").arg(fonts);
    if (xfs < 16)
        w.problems << QStringLiteral("walker: only %1 XF records").arg(xfs);
    if (w.sstRecordSizes.isEmpty())
        w.problems << QStringLiteral("walker: no SST");
    // There must be exactly one BOUNDSHEET per worksheet substream.
    if (sheetOffsets.size() != subs.size() - 1)
        w.problems << QStringLiteral("walker: %1 BOUNDSHEET records for %2 worksheets")
                          .arg(sheetOffsets.size()).arg(subs.size() - 1);

    // Substreams after the first are worksheets, numbered from 1 in the messages.
    for (qsizetype i = 1; i < subs.size(); ++i) {
        const QList<Record> &sheet = subs.at(i);
        const QString where = QStringLiteral("walker: sheet %1: ").arg(i);
        // BOUNDSHEET i - 1 belongs to substream i, and its offset must be the stream offset of
        // that substream's BOF header.
        if (i - 1 < sheetOffsets.size() && sheetOffsets.at(i - 1) != sheet.first().offset)
            w.problems << where + QStringLiteral("BOUNDSHEET points at %1, BOF is at %2")
                                      .arg(sheetOffsets.at(i - 1)).arg(sheet.first().offset);
        // A BOF whose type field is 0x0010 marks a worksheet.
        if (le16(sheet.first().data, 2) != 0x0010)
            w.problems << where + QStringLiteral("not a worksheet");
        bool wsbool = false, window2 = false, dimensions = false;
        quint32 dimRows = 0;
        quint16 dimCols = 0;
        // Row and column are packed into one key, row * 256 + col, and the keys must rise
        // strictly. Row 2, column 1 gives 513, which must come after row 1's keys 256 to 511. The
        // start value -1 lets a first cell at 0,0 pass.
        qint64 lastCell = -1;
        for (const Record &r : sheet) {
            switch (r.type) {
            case 0x0081: wsbool = true; break;
            case 0x023E: window2 = true; break;
            // DIMENSIONS holds the row limit at data offset 4 and the column limit at 10, each one
            // past the last used. A cell passes only when it lies below both and only when
            // DIMENSIONS came before it.
            case 0x0200:
                dimensions = true;
                dimRows = le32(r.data, 4);
                dimCols = le16(r.data, 10);
                break;
            case 0x00FD:
            case 0x027E:
            // These three cell types all hold row, column and XF index in their first six bytes. A
            // 0x00FD cell also holds an SST index at offset 6, which must be below the SST's
            // unique count.
            case 0x0203: {
                const quint16 row = le16(r.data, 0), col = le16(r.data, 2), xf = le16(r.data, 4);
                if (!dimensions || row >= dimRows || col >= dimCols)
                    w.problems << where + QStringLiteral("cell %1,%2 outside DIMENSIONS").arg(row).arg(col);
                if (xf >= xfs)
                    w.problems << where + QStringLiteral("cell %1,%2 uses undefined XF %3").arg(row).arg(col).arg(xf);
                if (r.type == 0x00FD && le32(r.data, 6) >= uniqueStrings)
                    w.problems << where + QStringLiteral("cell %1,%2 names string %3 of %4")
                                              .arg(row).arg(col).arg(le32(r.data, 6)).arg(uniqueStrings);
                const qint64 key = qint64(row) * 256 + col;
                if (key <= lastCell)
                    w.problems << where + QStringLiteral("cell %1,%2 out of order").arg(row).arg(col);
                lastCell = key;
                break;
            }
            }
        }
        // Each worksheet needs WSBOOL, DIMENSIONS and WINDOW2 somewhere in its substream; their
        // order is not checked.
        if (!wsbool)
            w.problems << where + QStringLiteral("no WSBOOL");
        if (!dimensions)
            w.problems << where + QStringLiteral("no DIMENSIONS");
        if (!window2)
            w.problems << where + QStringLiteral("no WINDOW2");
    }
    return w;
}

// ---- the independent readers ------------------------------------------------

QJsonObject runChecker(const QString &path, QStringList *problems)
{
    // The script lives under the source tree named by MOQUAN_TEST_SOURCE, which initTestCase
    // requires to be set.
    const QString script = qEnvironmentVariable("MOQUAN_TEST_SOURCE")
        + QStringLiteral("/tests/listtools/xls_check.py");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, path});
    // Waits up to 300 000 ms. A timeout, crash or nonzero exit becomes one problem carrying the
    // process error and the script's stderr. The function then returns an empty object, so
    // compareSheet reports the first sheet as missing.
    if (!p.waitForFinished(300'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *problems << QStringLiteral("checker failed: %1 %2")
                         .arg(p.errorString(), QString::fromUtf8(p.readAllStandardError()));
        return {};
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &err);
    if (!doc.isObject()) {
        *problems << QStringLiteral("checker output is no JSON: %1").arg(err.errorString());
        return {};
    }
    const QJsonObject o = doc.object();
    // The script's own "problems" array is appended, so anything xlrd or olefile objected to fails
    // the book just like a fault found by the readers here.
    for (const QJsonValue &v : o.value(QLatin1String("problems")).toArray())
        *problems << v.toString();
    return o;
}

// One workbook as every checker saw it. An empty problems list means all of them accepted it.
struct Book {
    QStringList problems; // from every checker
    QJsonObject json;     // what xlrd read
    Container container;
    Walk walk;
};

// Runs the container reader, then the record walker on the Workbook stream it extracted, then the
// Python script on the file itself. The walker is skipped when the container reader produced no
// stream; the script always runs. All problems are gathered in one list.
Book inspect(const QString &path)
{
    Book b;
    b.container = readContainer(readAll(path));
    b.problems << b.container.problems;
    if (!b.container.workbook.isEmpty()) {
        b.walk = walkStream(b.container.workbook);
        b.problems << b.walk.problems;
    }
    b.json = runChecker(path, &b.problems);
    return b;
}

// ---- expected cells ---------------------------------------------------------

constexpr int kEmpty = 0, kText = 1, kNumber = 2;
// Format strings as the checker reports them: money values are expected with kMoney, other numbers
// and all text with kGeneral.
const QString kGeneral = QStringLiteral("General");
const QString kMoney = QStringLiteral("#,##0.00");

// One expected cell. Its type matches the first element of a cell in the checker's JSON.
struct Cell {
    int type = kEmpty;
    QVariant value;   // QString for text, double for numbers
    QString format;   // empty for empty cells
};

Cell text(const QString &s) { return {kText, s, kGeneral}; }
// Numbers default to General; money cases pass kMoney.
Cell number(double v, const QString &format = kGeneral) { return {kNumber, v, format}; }

// The cell a plain value of a generated row becomes.
Cell expectedOf(const QVariant &v)
{
    // Strings become text, doubles money, Int and LongLong plain numbers, and any other type an
    // empty cell. This covers exactly the value types that sheetSplit's makeRow produces.
    switch (v.typeId()) {
    case QMetaType::QString: return text(v.toString());
    case QMetaType::Double: return number(v.toDouble(), kMoney);
    case QMetaType::Int:
    case QMetaType::LongLong: return number(v.toDouble());
    default: return {};
    }
}

// Renders a cell as read, for failure messages, as [type, value, format]. Text is cut to 40 units.
// Numbers get 17 significant digits, so two doubles that differ in the last bit print differently.
QString describe(const QJsonArray &c, const QJsonArray &formats)
{
    return QStringLiteral("[%1, %2, %3]")
        .arg(c.at(0).toInt())
        .arg(c.at(1).isString() ? c.at(1).toString().left(40)
                                : QString::number(c.at(1).toDouble(), 'g', 17))
        .arg(formats.at(c.at(2).toInt()).toString());
}

// A read cell arrives as [type, value, format index], the index pointing into the book's formats
// list. It matches only with the same type, the exact value (doubles compared with ==) and the
// same format string.
bool sameCell(const QJsonArray &c, const Cell &e, const QJsonArray &formats)
{
    if (c.at(0).toInt() != e.type)
        return false;
    if (e.type == kEmpty) // padding cells carry no format of their own
        return true;
    if (e.type == kText && c.at(1).toString() != e.value.toString())
        return false;
    if (e.type == kNumber && c.at(1).toDouble() != e.value.toDouble())
        return false;
    return formats.at(c.at(2).toInt()).toString() == e.format;
}

// Differences between a sheet as read and the expected rows (at most a few).
QStringList compareSheet(const QJsonObject &book, int index, const QString &name,
                         const QList<QList<Cell>> &rows, int columns)
{
    // Name and size differences are listed first; then cells are compared row by row. No new row
    // is started once 6 differences are listed, so one bad column cannot flood the output.
    QStringList diffs;
    const QJsonArray sheets = book.value(QLatin1String("sheets")).toArray();
    const QJsonArray formats = book.value(QLatin1String("formats")).toArray();
    if (index >= sheets.size())
        return {QStringLiteral("sheet %1 missing").arg(index)};
    const QJsonObject sheet = sheets.at(index).toObject();
    if (sheet.value(QLatin1String("name")).toString() != name)
        diffs << QStringLiteral("sheet %1 is named %2, not %3")
                     .arg(index).arg(sheet.value(QLatin1String("name")).toString(), name);
    if (sheet.value(QLatin1String("nrows")).toInt() != rows.size()
        || sheet.value(QLatin1String("ncols")).toInt() != columns)
        diffs << QStringLiteral("sheet %1 has %2 x %3 cells, not %4 x %5")
                     .arg(index).arg(sheet.value(QLatin1String("nrows")).toInt())
                     .arg(sheet.value(QLatin1String("ncols")).toInt()).arg(rows.size()).arg(columns);
    const QJsonArray cells = sheet.value(QLatin1String("cells")).toArray();
    for (qsizetype r = 0; r < rows.size() && r < cells.size() && diffs.size() < 6; ++r) {
        const QJsonArray got = cells.at(r).toArray();
        for (int c = 0; c < columns && c < got.size(); ++c) {
            // Expected rows may be shorter than the column count; the cells past their end are
            // expected to be empty.
            const Cell e = c < rows.at(r).size() ? rows.at(r).at(c) : Cell{};
            if (!sameCell(got.at(c).toArray(), e, formats))
                diffs << QStringLiteral("sheet %1 cell %2,%3 is %4")
                             .arg(index).arg(r).arg(c).arg(describe(got.at(c).toArray(), formats));
        }
    }
    return diffs;
}

// The header row: each column name as a General text cell.
QList<Cell> headerCells(const QStringList &columns)
{
    QList<Cell> row;
    for (const QString &c : columns)
        row << text(c);
    return row;
}

// ---- the values table -------------------------------------------------------

QString repeat(const QString &s, int n) { return s.repeated(n); }

// name is both the test row tag and the text of the workbook's first column. input goes into the
// second column, and expected is what that cell must read back as.
struct ValueCase {
    const char *name;
    QVariant input;
    Cell expected;
};

// initTestCase writes these as one workbook, one row per case in this order, and values() finds
// case i at sheet row i + 1. The int cases sit on both sides of plus and minus 2^29. The money
// cases sit on both sides of 5 368 709.11, which is 536 870 911 cents, that is 2^29 - 1.
QList<ValueCase> valueCases()
{
    const QString smile = QStringLiteral("😀");        // U+1F600, a surrogate pair
    // U+20000 also lies outside the basic plane, so it too takes two UTF-16 units.
    const QString ext = QStringLiteral("𠀀");          // U+20000
    // Text is expected to be cut to 32767 units: 40000 letters come back as 32767. 32766 letters
    // plus a pair would end at unit 32768, so the pair is dropped whole; 32765 letters plus a pair
    // end at 32767 and are kept. Integers up to 15 digits come back as numbers, longer ones and
    // NaN as text, bytes as a placeholder naming their size, and nulls as empty cells.
    return {
        {"Chinese text", QStringLiteral("玫瑰精油 100ml（礼盒）"), text(QStringLiteral("玫瑰精油 100ml（礼盒）"))},
        {"ASCII text", QStringLiteral("SKU-001"), text(QStringLiteral("SKU-001"))},
        {"Latin-1 text", QStringLiteral("café ü ÿ"), text(QStringLiteral("café ü ÿ"))},
        {"empty text", QString(""), text(QString())},
        {"null QString", QString(), text(QString())},
        {"outside the basic plane", QString(ext + QStringLiteral("顾客") + smile), text(ext + QStringLiteral("顾客") + smile)},
        {"pair between Latin letters", QString(QStringLiteral("a") + smile + QStringLiteral("b")), text(QStringLiteral("a") + smile + QStringLiteral("b"))},
        {"line break", QStringLiteral("第一行\n第二行"), text(QStringLiteral("第一行\n第二行"))},
        {"int -2", -2, number(-2)},
        {"int 0", 0, number(0)},
        {"int 2^29-1", (1 << 29) - 1, number((1 << 29) - 1)},
        {"int -2^29", -(1 << 29), number(-(1 << 29))},
        {"int 2^29", 1 << 29, number(1 << 29)},
        {"int -2^29-1", -(1 << 29) - 1, number(-(1 << 29) - 1)},
        {"qint64 15 digits", qint64(999'999'999'999'999), number(999'999'999'999'999.0)},
        {"qint64 -15 digits", qint64(-999'999'999'999'999), number(-999'999'999'999'999.0)},
        {"qint64 16 digits", qint64(1'000'000'000'000'000), text(QStringLiteral("1000000000000000"))},
        {"qint64 min", std::numeric_limits<qint64>::min(), text(QStringLiteral("-9223372036854775808"))},
        {"quint64 max", std::numeric_limits<quint64>::max(), text(QStringLiteral("18446744073709551615"))},
        {"uint 4e9", 4'000'000'000u, number(4e9)},
        {"bool", true, number(1)},
        {"money 84.15", 84.15, number(84.15, kMoney)},
        {"money -0.01", -0.01, number(-0.01, kMoney)},
        {"money 128", 128.0, number(128, kMoney)},
        {"money largest cents RK", 5'368'709.11, number(5'368'709.11, kMoney)},
        {"money past cents RK", 5'368'709.12, number(5'368'709.12, kMoney)},
        {"money four decimals", 1234.5678, number(1234.5678, kMoney)},
        {"double 0.1+0.2", 0.1 + 0.2, number(0.1 + 0.2, kMoney)},
        {"amount 84.15", QVariant::fromValue(moquan::money::Amount::fromCents(8415)), number(84.15, kMoney)},
        {"amount -128", QVariant::fromValue(moquan::money::Amount::fromYuan(-128)), number(-128, kMoney)},
        {"amount four decimals", QVariant::fromValue(moquan::money::Amount::ofTenThousandths(12345678)),
         number(1234.5678, kMoney)},
        {"amount past cents RK", QVariant::fromValue(moquan::money::Amount::fromCents(536870912)),
         number(5'368'709.12, kMoney)},
        {"amount 0.1 ten times", QVariant::fromValue(moquan::money::Amount::fromCents(10) * 10), number(1, kMoney)},
        {"double 2^29", 536'870'912.0, number(536'870'912.0, kMoney)},
        {"double 1e300", 1e300, number(1e300, kMoney)},
        {"double -1e-300", -1e-300, number(-1e-300, kMoney)},
        {"float 0.5", 0.5f, number(0.5, kMoney)},
        {"double NaN", std::nan(""), text(QStringLiteral("nan"))},
        {"picture", QByteArray(12345, 'x'), text(QStringLiteral("[图片 12345 字节]"))},
        {"empty picture", QByteArray(), {}},
        {"NULL", QVariant(), {}},
        {"typed NULL", QVariant(QMetaType::fromType<QString>()), {}},
        {"date", QDate(2011, 3, 5), text(QStringLiteral("2011-03-05"))},
        {"text of 32767 units", repeat(QStringLiteral("a"), 32767), text(repeat(QStringLiteral("a"), 32767))},
        {"text of 40000 units cut", repeat(QStringLiteral("b"), 40000), text(repeat(QStringLiteral("b"), 32767))},
        {"wide text cut", repeat(QStringLiteral("中"), 40000), text(repeat(QStringLiteral("中"), 32767))},
        {"pair at the limit dropped whole", QString(repeat(QStringLiteral("c"), 32766) + smile),
         text(repeat(QStringLiteral("c"), 32766))},
        {"pair ending at the limit kept", QString(repeat(QStringLiteral("d"), 32765) + smile),
         text(repeat(QStringLiteral("d"), 32765) + smile)},
    };
}

} // namespace

// Each test writes workbooks into m_dir and hands them to inspect(). initTestCase must run first:
// values() reads m_values, and the broken-file tests patch m_smallBook.
class TestXlsWriter : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void values_data();
    void values();
    void sstBoundary_data();
    void sstBoundary();
    void sheetSplit_data();
    void sheetSplit();
    void sheetNames_data();
    void sheetNames();

    void invalidInput_data();
    void invalidInput();
    void unwritableTarget();
    void deviceFailure_data();
    void deviceFailure();
    void noTemporaryDirectory();
    void streamingLifecycle();

    void brokenFilesAreCaught_data();
    void brokenFilesAreCaught();
    void walkerCatchesFaults_data();
    void walkerCatchesFaults();

private:
    // Every file goes into the one temporary directory, which is removed with the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
    Book m_values;      // the workbook of valueCases(), read once
    QString m_smallBook; // a small good workbook for the broken fixtures
};

// Stops the whole run when the temporary directory, MOQUAN_TEST_SOURCE or python3 is missing,
// since every test needs them. It then writes and inspects the values workbook once and writes the
// small book for the fixtures.
void TestXlsWriter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariable("MOQUAN_TEST_SOURCE").isEmpty(), "MOQUAN_TEST_SOURCE is not set");
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")),
             "/usr/bin/python3 with python3-xlrd is needed (scripts/install-deps.sh)");

    QList<QList<QVariant>> rows;
    // Each case becomes a two-value row holding its name and its input.
    for (const ValueCase &c : valueCases())
        rows << QList<QVariant>{QString::fromUtf8(c.name), c.input};
    QString error;
    QVERIFY2(saveXlsWorkbook(path("values.xls"), QStringLiteral("产品列表"),
                             {QStringLiteral("情形"), QStringLiteral("值")}, rows, &error),
             qPrintable(error));
    // Inspected once here rather than once per row; its problems are asserted in values().
    m_values = inspect(path("values.xls"));

    m_smallBook = path("small.xls");
    QVERIFY(saveXlsWorkbook(m_smallBook, QStringLiteral("进货列表"),
                            {QStringLiteral("id"), QStringLiteral("产品名称"), QStringLiteral("产品定价")},
                            {{1, QStringLiteral("玫瑰精油"), 84.15}, {2, QStringLiteral("薰衣草"), 120.5}}, &error));
}

// Every kind of value comes back from xlrd with its type, value and format; the
// workbook as a whole passes every checker.
void TestXlsWriter::values_data()
{
    // Rows are tagged with the case name and carry the sheet row, which is one past the case index
    // because row 0 is the header.
    QTest::addColumn<int>("row");
    const QList<ValueCase> cases = valueCases();
    for (qsizetype i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << int(i + 1);
}

void TestXlsWriter::values()
{
    QFETCH(int, row);
    // Any problem with the workbook as a whole fails every row, each under its own case name.
    QVERIFY2(m_values.problems.isEmpty(), qPrintable(m_values.problems.join(u'\n')));
    const QList<ValueCase> all = valueCases();
    const ValueCase &c = all.at(row - 1);
    const QJsonArray sheets = m_values.json.value(QLatin1String("sheets")).toArray();
    QCOMPARE(sheets.size(), 1);
    const QJsonObject sheet = sheets.at(0).toObject();
    QCOMPARE(sheet.value(QLatin1String("name")).toString(), QStringLiteral("产品列表"));
    // One sheet row per case, plus the header.
    QCOMPARE(sheet.value(QLatin1String("nrows")).toInt(), all.size() + 1);
    const QJsonArray formats = m_values.json.value(QLatin1String("formats")).toArray();
    const QJsonArray cells = sheet.value(QLatin1String("cells")).toArray().at(row).toArray();
    QVERIFY2(sameCell(cells.at(0).toArray(), text(QString::fromUtf8(c.name)), formats),
             qPrintable(describe(cells.at(0).toArray(), formats)));
    // The second column must come back with the type, value and format the table expects.
    QVERIFY2(sameCell(cells.at(1).toArray(), c.expected, formats),
             qPrintable(describe(cells.at(1).toArray(), formats)));
}

// Strings placed so that the end of the first SST record falls at a chosen
// place in them.  The SST data starts with 8 bytes of counts and the column
// name "x" (3 + 1 bytes); a Latin filler of f letters (3 + f bytes) follows, so
// the target string's header starts k = 8224 - (15 + f) bytes before the end.
void TestXlsWriter::sstBoundary_data()
{
    QTest::addColumn<int>("room");        // k: bytes left for the target in the SST record
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("firstRecord"); // expected size of the SST record's data

    const QString smile = QStringLiteral("😀");
    // With room 2 the string's 3-byte header (2-byte length and flag byte) does not fit, so the
    // record is expected to stop 2 bytes short. With room 5 the header and one 2-byte character
    // fill it exactly.
    QTest::newRow("header does not fit") << 2 << QStringLiteral("中文字") << kMaxRecordData - 2;
    QTest::newRow("header fits, first wide char not") << 4 << QStringLiteral("中文字") << kMaxRecordData - 4;
    QTest::newRow("header and one wide char") << 5 << QStringLiteral("中文字") << kMaxRecordData;
    QTest::newRow("Latin string split") << 10 << QStringLiteral("abcdefghijklmnop") << kMaxRecordData;
    QTest::newRow("wide string split") << 11 << QStringLiteral("甲乙丙丁戊己庚辛") << kMaxRecordData;
    // 3 header bytes plus four wide characters take 11 bytes. The one byte left cannot hold half a
    // character, so the record is expected to end at 8223.
    QTest::newRow("wide string split, odd byte left") << 12 << QStringLiteral("甲乙丙丁戊己庚辛") << kMaxRecordData - 1;
    // The pair needs 4 bytes, but only 2 are left after the header, and the header is not expected
    // without its first character. The record is therefore expected to end before the header, 5
    // bytes short. With room 7 the header and pair fit exactly.
    QTest::newRow("pair first, room for one unit") << 5 << QString(smile + QStringLiteral("中")) << kMaxRecordData - 5;
    QTest::newRow("pair first, fits") << 7 << QString(smile + QStringLiteral("中")) << kMaxRecordData;
    // Header plus 中中 take 7 of the 9 bytes. The remaining 2 cannot hold the pair, which is
    // expected to move whole into the CONTINUE.
    QTest::newRow("pair straddles the end") << 9 << QString(QStringLiteral("中中") + smile + QStringLiteral("中"))
                                            << kMaxRecordData - 2;
    // 3 + 17 = 20 and 3 + 5 * 2 = 13 fill the room exactly; an empty string is just its 3-byte
    // header.
    QTest::newRow("Latin string ends at the end") << 20 << QStringLiteral("eeeeeeeeeeeeeeeee") << kMaxRecordData;
    QTest::newRow("wide string ends at the end") << 13 << QStringLiteral("中中中中中") << kMaxRecordData;
    QTest::newRow("empty string ends at the end") << 3 << QString() << kMaxRecordData;
    QTest::newRow("empty string does not fit") << 2 << QString() << kMaxRecordData - 2;
    // 10000 wide characters take 20000 bytes and span the SST and at least two CONTINUEs. 97 bytes
    // are left after the header, an odd number, so one byte stays unused.
    QTest::newRow("string over three records") << 100 << repeat(QStringLiteral("长"), 10000)
                                               << kMaxRecordData - 1;
}

void TestXlsWriter::sstBoundary()
{
    QFETCH(int, room);
    QFETCH(QString, target);
    QFETCH(int, firstRecord);

    // For room 2 the filler has 8207 letters: 12 bytes before it plus 3 + 8207 end at byte 8222,
    // leaving 2 bytes.
    const QString filler = repeat(QStringLiteral("f"), 8224 - 15 - room);
    const QString after = QStringLiteral("后续文字");
    // after follows the target, so that the string after a split is also read back, and a second
    // filler makes the SST run on past the first record.
    const QList<QList<QVariant>> rows{{filler}, {target}, {after}, {filler}};
    QVERIFY(saveXlsWorkbook(path("sst.xls"), QStringLiteral("用户列表"), {QStringLiteral("x")}, rows));
    const Book b = inspect(path("sst.xls"));
    QVERIFY2(b.problems.isEmpty(), qPrintable(b.problems.join(u'\n')));
    // There must be at least one CONTINUE, since the first record is full or nearly so.
    QVERIFY(b.walk.sstRecordSizes.size() >= 2);
    QCOMPARE(b.walk.sstRecordSizes.first(), firstRecord);
    const QList<QList<Cell>> expected{{text("x")}, {text(filler)}, {text(target)}, {text(after)}, {text(filler)}};
    const QStringList diffs = compareSheet(b.json, 0, QStringLiteral("用户列表"), expected, 1);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
}

// Rows past one worksheet go on to numbered sheets, each with the header row.
// The wide case makes a Workbook stream of more than 109 FAT sectors, which
// needs DIFAT sectors.
void TestXlsWriter::sheetSplit_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QList<int>>("sheetRows"); // including the header

    // 65535 records plus the header fill 65536 rows. One more record opens a second sheet of
    // header plus that record. 70000 records leave 4465 for the second sheet, 4466 rows with its
    // header.
    QTest::newRow("65 535 records fill one sheet") << 65535 << false << QList<int>{65536};
    QTest::newRow("65 536 records need a second") << 65536 << false << QList<int>{65536, 2};
    QTest::newRow("70 000 wide records, DIFAT") << 70000 << true << QList<int>{65536, 4466};
}

void TestXlsWriter::sheetSplit()
{
    QFETCH(int, rows);
    QFETCH(bool, wide);
    QFETCH(QList<int>, sheetRows);

    const QStringList columns = wide
        ? QStringList{QStringLiteral("id"), QStringLiteral("购买产品"), QStringLiteral("购买顾客"),
                      QStringLiteral("购买日期"), QStringLiteral("数量"), QStringLiteral("金额"),
                      QStringLiteral("备注")}
        : QStringList{QStringLiteral("id")};
    // makeRow depends only on i, so the expected rows can be rebuilt from the same indexes after
    // saving. Wide rows mix ints, doubles and many distinct strings, which grows the SST.
    const auto makeRow = [&](int i) {
        QList<QVariant> r{i + 1};
        if (wide)
            r << QStringLiteral("产品%1").arg(i % 50) << QStringLiteral("顾客%1").arg(i % 700)
              << QStringLiteral("2011-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
              << (i % 9) - 3 << i * 1.25 + 0.01
              << QStringLiteral("第%1条记录的备注，内容各不相同，用来撑大共享字符串表。").arg(i);
        return r;
    };

    XlsWriter w;
    QVERIFY(w.begin(QStringLiteral("销售列表"), columns));
    for (int i = 0; i < rows; ++i)
        QVERIFY(w.addRow(makeRow(i)));
    // rowCount counts data rows only, and sheetCount must reflect the split before save is called.
    QCOMPARE(w.rowCount(), qint64(rows));
    QCOMPARE(w.sheetCount(), int(sheetRows.size()));
    QVERIFY2(w.save(path("split.xls")), qPrintable(w.errorString()));

    const Book b = inspect(path("split.xls"));
    QVERIFY2(b.problems.isEmpty(), qPrintable(b.problems.join(u'\n')));
    // The header has room for 109 FAT sector ids; more FAT sectors need at least one DIFAT sector.
    if (wide) {
        QVERIFY2(b.container.fatSectors > 109 && b.container.difatSectors >= 1,
                 qPrintable(QStringLiteral("%1 FAT sectors, %2 DIFAT sectors")
                                .arg(b.container.fatSectors).arg(b.container.difatSectors)));
    }
    QCOMPARE(b.walk.sheetNames, xlsSheetNames(QStringLiteral("销售列表"), int(sheetRows.size())));

    // next runs over the generated rows across all sheets, and must end at the number added.
    int next = 0;
    for (qsizetype s = 0; s < sheetRows.size(); ++s) {
        QList<QList<Cell>> expected{headerCells(columns)};
        for (int r = 1; r < sheetRows.at(s); ++r) {
            QList<Cell> cells;
            for (const QVariant &v : makeRow(next++))
                cells << expectedOf(v);
            expected << cells;
        }
        // Sheets after the first carry their number, starting at 2.
        const QString name = s == 0 ? QStringLiteral("销售列表") : QStringLiteral("销售列表%1").arg(s + 1);
        const QStringList diffs = compareSheet(b.json, int(s), name, expected, int(columns.size()));
        QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
    }
    QCOMPARE(next, rows);
}

void TestXlsWriter::sheetNames_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");      // from 1
    QTest::addColumn<QString>("expected");

    // a29 plus two letters is 31 units, so a number can only be added after cutting: "bc" with 2
    // gives "b2", and 10 replaces both letters.
    const QString a29 = repeat(QStringLiteral("a"), 29);
    QTest::newRow("first keeps the name") << QStringLiteral("销售列表") << 1 << 1 << QStringLiteral("销售列表");
    QTest::newRow("third is numbered") << QStringLiteral("销售列表") << 3 << 3 << QStringLiteral("销售列表3");
    QTest::newRow("31 units: cut before the number")
        << QString(a29 + QStringLiteral("bc")) << 2 << 2 << QString(a29 + QStringLiteral("b2"));
    // The pair takes units 30 and 31. Cutting one unit would leave half a pair, so the whole pair
    // goes and the name keeps 30 units.
    QTest::newRow("cut does not split a pair")
        << QString(a29 + QStringLiteral("😀")) << 2 << 2 << QString(a29 + QStringLiteral("2"));
    QTest::newRow("two-digit number cuts more")
        << QString(a29 + QStringLiteral("bc")) << 10 << 10 << QString(a29 + QStringLiteral("10"));
    // For sheet 19 the cut gives a29 + "19", the base name itself, which the first sheet already
    // holds, so one more unit is cut. Sheet 9 would also give a29 + "19", and is expected as a29 +
    // "9".
    QTest::newRow("name taken by the first sheet")
        << QString(a29 + QStringLiteral("19")) << 19 << 19 << QString(repeat(QStringLiteral("a"), 28) + QStringLiteral("19"));
    QTest::newRow("name taken, single digit")
        << QString(a29 + QStringLiteral("19")) << 19 << 9 << QString(a29 + QStringLiteral("9"));
}

void TestXlsWriter::sheetNames()
{
    QFETCH(QString, base);
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, expected);

    const QStringList names = xlsSheetNames(base, count);
    QCOMPARE(names.size(), count);
    QCOMPARE(names.at(index - 1), expected);
    // Uniqueness is checked on case-folded names, and every name must be between 1 and
    // kXlsMaxSheetNameLength units long.
    QSet<QString> folded;
    for (const QString &n : names) {
        QVERIFY2(n.size() >= 1 && n.size() <= kXlsMaxSheetNameLength, qPrintable(n));
        folded.insert(n.toCaseFolded());
    }
    QCOMPARE(folded.size(), names.size());
}

// Input the format cannot hold is refused, and the file that was at the path
// stays as it was, with no partial file beside it.
void TestXlsWriter::invalidInput_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("values");       // values in the one row
    QTest::addColumn<QString>("fragment");  // expected in the error

    const QStringList two{QStringLiteral("a"), QStringLiteral("b")};
    QStringList many;
    for (int i = 0; i < 257; ++i)
        many << QString::number(i);
    QTest::newRow("empty sheet name") << QString() << two << 2 << QStringLiteral("1 到 31");
    QTest::newRow("sheet name of 32") << repeat(QStringLiteral("表"), 32) << two << 2 << QStringLiteral("1 到 31");
    QTest::newRow("slash in sheet name") << QStringLiteral("销售/列表") << two << 2 << QStringLiteral("不允许的字符");
    QTest::newRow("bracket in sheet name") << QStringLiteral("[销售]") << two << 2 << QStringLiteral("不允许的字符");
    QTest::newRow("leading apostrophe") << QStringLiteral("'销售") << two << 2 << QStringLiteral("单引号");
    QTest::newRow("no columns") << QStringLiteral("销售列表") << QStringList{} << 0 << QStringLiteral("列数");
    QTest::newRow("257 columns") << QStringLiteral("销售列表") << many << 1 << QStringLiteral("列数");
    // Three values in a row of two columns.
    QTest::newRow("row longer than the columns") << QStringLiteral("销售列表") << two << 3 << QStringLiteral("多于");
}

void TestXlsWriter::invalidInput()
{
    QFETCH(QString, sheet);
    QFETCH(QStringList, columns);
    QFETCH(int, values);
    QFETCH(QString, fragment);

    // A fresh directory per row, so the listing at the end shows exactly what this call left
    // behind.
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("导出.xls"));
    QVERIFY(writeAll(target, "old contents"));
    QList<QVariant> row;
    for (int i = 0; i < values; ++i)
        row << i;
    QString error;
    // The invalid row sits between two valid rows.
    QVERIFY(!saveXlsWorkbook(target, sheet, columns, {{1}, row, {2}}, &error));
    QVERIFY2(error.contains(fragment), qPrintable(error));
    QCOMPARE(readAll(target), QByteArray("old contents"));
    // Hidden entries are listed too, so a leftover temporary file would show beside the target.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("导出.xls")});

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The device form gets the same input and must reject it with the same error.
    QVERIFY(!writeXlsWorkbook(buffer, sheet, columns, {row}, &error));
    QVERIFY2(error.contains(fragment), qPrintable(error));
}

void TestXlsWriter::unwritableTarget()
{
    QString error;
    // The parent directory does not exist, so the file cannot be created.
    const QString target = path(QStringLiteral("no-such-dir/导出.xls"));
    QVERIFY(!saveXlsWorkbook(target, QStringLiteral("产品列表"), {QStringLiteral("a")}, {{1}}, &error));
    QVERIFY2(error.contains(QStringLiteral("无法写入文件")), qPrintable(error));
    QVERIFY(!QFile::exists(target));

    // A buffer opened only for reading refuses writes. Only some error is expected, with no set
    // wording.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!writeXlsWorkbook(readOnly, QStringLiteral("产品列表"), {QStringLiteral("a")}, {{1}}, &error));
    QVERIFY(!error.isEmpty());
}

namespace {
// An output that takes `limit` bytes and then refuses, as a full disk does.
class FailingDevice : public QIODevice {
public:
    // Opens itself for writing at once, so it can be passed straight to writeXlsWorkbook.
    explicit FailingDevice(qint64 limit) : limit_(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write that would pass the limit fails whole, counts nothing and sets the message the
    // writer must pass on. With limit 0 the first write of any bytes fails.
    qint64 writeData(const char *, qint64 n) override
    {
        if (written_ + n > limit_) {
            setErrorString(QStringLiteral("设备上没有空间"));
            return -1;
        }
        written_ += n;
        return n;
    }

private:
    qint64 limit_;
    qint64 written_ = 0;
};
} // namespace

// A write that fails at the start or half-way is reported, never taken for a
// finished workbook.
void TestXlsWriter::deviceFailure_data()
{
    QTest::addColumn<qint64>("limit");
    // Limit 0 refuses the very first write.
    QTest::newRow("first write") << qint64(0);
    // Lets the first 300 000 bytes through, so the refusal comes after writing has begun.
    QTest::newRow("half-way") << qint64(300'000);
}

void TestXlsWriter::deviceFailure()
{
    QFETCH(qint64, limit);
    QList<QList<QVariant>> rows;
    for (int i = 0; i < 20000; ++i)
        rows << QList<QVariant>{i, QStringLiteral("顾客%1").arg(i), i * 0.5};
    FailingDevice out(limit);
    QString error;
    QVERIFY(!writeXlsWorkbook(out, QStringLiteral("用户列表"), {QStringLiteral("a"), QStringLiteral("b"),
                              QStringLiteral("c")}, rows, &error));
    // The error must hold the writer's prefix followed by the device's own errorString.
    QVERIFY2(error.contains(QStringLiteral("写入失败：设备上没有空间")), qPrintable(error));
}

// Past a few megabytes the cells go to a temporary file; where none can be
// made they stay in memory and the workbook is still whole.
void TestXlsWriter::noTemporaryDirectory()
{
    // The old value is kept, so that it can be restored after save.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("no-such-tmp"))));
    XlsWriter w;
    QStringList columns;
    for (int c = 0; c < 10; ++c)
        columns << QStringLiteral("列%1").arg(c);
    QVERIFY(w.begin(QStringLiteral("产品列表"), columns));
    QList<QList<Cell>> expected{headerCells(columns)};
    for (int r = 0; r < 40000; ++r) { // 40 000 x 10 RK cells: 5.6 MB of records
        QList<QVariant> row;
        QList<Cell> cells;
        // Every value is an int, expected as a General number. Each cell record is 4 header bytes
        // plus 10 data bytes, and 14 bytes times 400 000 cells gives the 5.6 MB.
        for (int c = 0; c < 10; ++c) {
            row << r * 10 + c;
            cells << number(r * 10 + c);
        }
        QVERIFY(w.addRow(row));
        expected << cells;
    }
    // TMPDIR is restored before any QVERIFY, because a failing check returns from the function and
    // would leave it pointing at the missing directory for later tests.
    const bool saved_ok = w.save(path("memory.xls"));
    // A null value means TMPDIR was unset before, so it is unset again rather than set to empty.
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
    QVERIFY2(saved_ok, qPrintable(w.errorString()));

    const Book b = inspect(path("memory.xls"));
    QVERIFY2(b.problems.isEmpty(), qPrintable(b.problems.join(u'\n')));
    const QStringList diffs = compareSheet(b.json, 0, QStringLiteral("产品列表"), expected, 10);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
}

// begin / addRow / finish in order; a failure sticks until the next begin();
// the one-call forms and the row adder write the same bytes.
void TestXlsWriter::streamingLifecycle()
{
    XlsWriter w;
    // addRow before any begin() must fail and leave an error to read.
    QVERIFY(!w.addRow({1}));
    QVERIFY(!w.errorString().isEmpty());

    const QStringList columns{QStringLiteral("姓名"), QStringLiteral("相片")};
    const QList<QList<QVariant>> rows{{QStringLiteral("张三"), QByteArray(3, 'j')}, {QStringLiteral("李四")}};
    QVERIFY(w.begin(QStringLiteral("用户列表"), columns));
    QVERIFY(w.errorString().isEmpty());
    for (const QList<QVariant> &r : rows)
        QVERIFY(w.addRow(r));
    QBuffer streamed;
    streamed.open(QIODevice::WriteOnly);
    QVERIFY(w.finish(streamed));
    QVERIFY(!w.addRow({1}));          // finished: begin() again first
    QBuffer again;
    again.open(QIODevice::WriteOnly);
    // finish() on a finished writer also fails until the next begin().
    QVERIFY(!w.finish(again));

    QVERIFY(w.begin(QStringLiteral("用户列表"), columns));
    QVERIFY(!w.addRow({1, 2, 3}));    // too many values: the workbook is spoilt
    QVERIFY(!w.addRow({1}));
    QVERIFY2(w.errorString().contains(QStringLiteral("多于")), qPrintable(w.errorString()));
    // After the spoilt row finish() fails, and nothing at all reaches the device.
    QVERIFY(!w.finish(again));
    QCOMPARE(again.data().size(), 0);

    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QVERIFY(writeXlsWorkbook(whole, QStringLiteral("用户列表"), columns, rows));
    // The streamed bytes and the one-call writes, to a device and to a file, must be identical.
    QCOMPARE(streamed.data(), whole.data());
    QVERIFY(saveXlsWorkbook(path("lifecycle.xls"), QStringLiteral("用户列表"), columns, rows));
    QCOMPARE(readAll(path("lifecycle.xls")), whole.data());

    const Book b = inspect(path("lifecycle.xls"));
    QVERIFY2(b.problems.isEmpty(), qPrintable(b.problems.join(u'\n')));
    // The 3-byte picture reads back as a placeholder naming its size, and the one-value row gets
    // an empty second cell.
    const QList<QList<Cell>> expected{headerCells(columns),
                                      {text(QStringLiteral("张三")), text(QStringLiteral("[图片 3 字节]"))},
                                      {text(QStringLiteral("李四")), {}}};
    const QStringList diffs = compareSheet(b.json, 0, QStringLiteral("用户列表"), expected, 2);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join(u'\n')));
}

// Each checker, shown a file with one fault, reports it.  The faults are
// patched into a good small workbook; its stream starts at sector 0, so stream
// offset n is file offset 512 + n.
void TestXlsWriter::brokenFilesAreCaught_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("fragment"); // expected in some problem, or in a value difference
    // Fault numbers select a case of the switch in brokenFilesAreCaught. Each fragment is what
    // that checker is expected to report.
    QTest::newRow("xlrd: DIMENSIONS one row short") << 0 << QStringLiteral("xlrd log: NOTE *** sheet 0");
    QTest::newRow("xlrd: BOUNDSHEET offset wrong") << 1 << QStringLiteral("xlrd: XLRDError");
    QTest::newRow("xlrd: unique string count wrong") << 2 << QStringLiteral("xlrd: AssertionError");
    QTest::newRow("olefile: Workbook size wrong") << 3 << QStringLiteral("olefile: OSError");
    QTest::newRow("own reader: chain cut short") << 4 << QStringLiteral("container: Workbook chain");
    QTest::newRow("values: a price changed") << 5 << QStringLiteral("cell 2,2");
}

void TestXlsWriter::brokenFilesAreCaught()
{
    QFETCH(int, fault);
    QFETCH(QString, fragment);

    QByteArray file = readAll(m_smallBook);
    const Container good = readContainer(file);
    QVERIFY(good.problems.isEmpty());
    QStringList problems;
    const QList<Record> records = parseRecords(good.workbook, &problems);
    QVERIFY(problems.isEmpty());
    // Only the first record of a type is found, so each patch hits the first instance.
    const auto find = [&](quint16 type) {
        for (const Record &r : records)
            if (r.type == type)
                return r.offset + 4 + 512; // file offset of the record's data
        return qint64(-1);
    };

    switch (fault) {
    // The DIMENSIONS row limit is lowered by one, so the last data row falls outside it.
    case 0: setLe32(file, find(0x0200) + 4, le32(file, find(0x0200) + 4) - 1); break;
    // The BOUNDSHEET offset is moved 4 bytes past the worksheet's BOF.
    case 1: setLe32(file, find(0x0085), le32(file, find(0x0085)) + 4); break;
    // The SST's unique string count is raised by one.
    case 2: setLe32(file, find(0x00FC) + 4, le32(file, find(0x00FC) + 4) + 1); break;
    // The size field at 120 of the directory's second entry, taken here as the Workbook's, is set
    // 600 bytes past the true size, so the chain holds too few sectors for it.
    case 3: setLe32(file, (qint64(good.dirSector) + 1) * 512 + 128 + 120, good.workbookSize + 600); break;
    case 4: {
        // The FAT is the sector after the directory; end the stream after its first sector.
        setLe32(file, (qint64(good.dirSector) + 2) * 512, 0xFFFFFFFE);
        break;
    }
    case 5: {
        // The second data row's price, 120.5, is an RK of 12050 cents: make it 12051.
        qint64 at = -1;
        for (const Record &r : records)
            if (r.type == 0x027E && le16(r.data, 0) == 2 && le16(r.data, 2) == 2)
                at = r.offset + 4 + 512 + 6;
        QVERIFY(at > 0);
        // An RK keeps flag bits in its two low bits, so adding 4 raises the integer above them by
        // one: 12050 cents become 12051, read as 120.51.
        setLe32(file, at, le32(file, at) + 4);
        break;
    }
    }
    const QString broken = path(QStringLiteral("broken%1.xls").arg(fault));
    QVERIFY(writeAll(broken, file));
    Book b = inspect(broken);
    // For the changed price no checker finds a fault, so the problems must stay empty. The
    // difference has to come from comparing against the values as written.
    if (fault == 5) {
        QVERIFY2(b.problems.isEmpty(), qPrintable(b.problems.join(u'\n')));
        const QList<QList<Cell>> expected{
            headerCells({QStringLiteral("id"), QStringLiteral("产品名称"), QStringLiteral("产品定价")}),
            {number(1), text(QStringLiteral("玫瑰精油")), number(84.15, kMoney)},
            {number(2), text(QStringLiteral("薰衣草")), number(120.5, kMoney)}};
        b.problems = compareSheet(b.json, 0, QStringLiteral("进货列表"), expected, 3);
    }
    // Every fault must produce some problem, and one of them must hold the row's fragment.
    QVERIFY2(!b.problems.isEmpty(), "the fault went unnoticed");
    QVERIFY2(b.problems.join(u'\n').contains(fragment), qPrintable(b.problems.join(u'\n')));
}

// The record walker: each fault of a good stream is reported.
void TestXlsWriter::walkerCatchesFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("no WSBOOL") << 0 << QStringLiteral("no WSBOOL");
    QTest::newRow("15 XFs") << 1 << QStringLiteral("only 15 XF records");
    QTest::newRow("four fonts") << 2 << QStringLiteral("only 4 FONT records");
    QTest::newRow("no WINDOW1") << 3 << QStringLiteral("no WINDOW1");
    QTest::newRow("no WINDOW2") << 4 << QStringLiteral("no WINDOW2");
    QTest::newRow("record of 8 225 bytes") << 5 << QStringLiteral("more than 8224");
    QTest::newRow("cells out of order") << 6 << QStringLiteral("out of order");
}

void TestXlsWriter::walkerCatchesFaults()
{
    QFETCH(int, fault);
    QFETCH(QString, fragment);

    // The walker works on records laid out again from the small book. The unchanged round trip
    // must pass first, so any fault found later comes from the change.
    const Container good = readContainer(readAll(m_smallBook));
    QStringList problems;
    QList<Record> records = parseRecords(good.workbook, &problems);
    QVERIFY(problems.isEmpty());
    QVERIFY2(walkStream(serializeRecords(records)).problems.isEmpty(), "the good stream has faults");

    // Only the first record of the type goes, so case 1 calls it twice to bring the XF count to
    // the 15 the row names.
    const auto removeFirst = [&](quint16 type) {
        for (qsizetype i = 0; i < records.size(); ++i)
            if (records.at(i).type == type) {
                records.removeAt(i);
                return;
            }
    };
    switch (fault) {
    case 0: removeFirst(0x0081); break;
    case 1: removeFirst(0x00E0); removeFirst(0x00E0); break;
    case 2: removeFirst(0x0031); break;
    case 3: removeFirst(0x003D); break;
    case 4: removeFirst(0x023E); break;
    case 5:
        // WINDOW2 is padded with zero bytes to 8225 bytes, one past the limit.
        for (Record &r : records)
            if (r.type == 0x023E)
                r.data.append(kMaxRecordData + 1 - r.data.size(), '\0');
        break;
    case 6:
        // The last RK record is swapped with the record before it, so the walker meets a lower
        // cell key after a higher one.
        for (qsizetype i = records.size() - 1; i > 0; --i)
            if (records.at(i).type == 0x027E) {
                records.swapItemsAt(i, i - 1);
                break;
            }
        break;
    }
    // serializeRecords repoints each BOUNDSHEET, so the only fault left is the one made here.
    const Walk w = walkStream(serializeRecords(records));
    QVERIFY2(w.problems.join(u'\n').contains(fragment), qPrintable(w.problems.join(u'\n')));
}

// Builds main around a QCoreApplication, which is enough for QProcess, QTemporaryDir and the file
// writes.
QTEST_GUILESS_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
