/*
 * Builds a legacy Excel workbook (BIFF8 records inside a compound file) from rows of QVariants.
 * begin checks the sheet name and columns and writes the header row. addRow turns each value into
 * a cell record (shared-string label, RK or NUMBER) in one growing buffer, starts a new sheet when
 * one is full, and moves older records to a temporary spill file past a few megabytes. finish
 * measures the string table, places every sheet in the stream, lays out the compound file and
 * streams it to the device, checking the written length against the plan. save wraps finish in a
 * CheckedWrite committed only on success, and every ending resets the writer for a new begin.
 */
#include "listtools/XlsWriter.h"

#include "platform/CheckedWrite.h"
#include "store/Money.h"

#include <QDir>
#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace moquan {

namespace {

// ---- BIFF8 records ---------------------------------------------------------

constexpr quint16 kRecBof = 0x0809;
constexpr quint16 kRecEof = 0x000A;
constexpr quint16 kRecCodepage = 0x0042;
constexpr quint16 kRecWindow1 = 0x003D;
constexpr quint16 kRecDatemode = 0x0022;
constexpr quint16 kRecFont = 0x0031;
constexpr quint16 kRecXf = 0x00E0;
constexpr quint16 kRecStyle = 0x0293;
constexpr quint16 kRecBoundsheet = 0x0085;
constexpr quint16 kRecSst = 0x00FC;
constexpr quint16 kRecContinue = 0x003C;
constexpr quint16 kRecWsbool = 0x0081;
constexpr quint16 kRecDimensions = 0x0200;
constexpr quint16 kRecLabelSst = 0x00FD;
constexpr quint16 kRecRk = 0x027E;
constexpr quint16 kRecNumber = 0x0203;
constexpr quint16 kRecWindow2 = 0x023E;

// The most data bytes one record may carry; writeSst starts a CONTINUE record before the SST
// passes it.
constexpr int kMaxRecordData = 8224;
// Cell XF numbers follow the 15 style XFs that globalsHead writes first (0 to 14), so the two cell
// XFs land at 15 and 16.
constexpr quint16 kXfGeneral = 15; // first cell XF: General
constexpr quint16 kXfMoney = 16;   // "#,##0.00"
// RK integers hold 30 signed bits, so values in [-2^29, 2^29) fit: 536870911 does, 536870912 goes
// to a NUMBER record.
constexpr qint64 kRkIntLimit = qint64(1) << 29;
// Integers beyond this bound are written as text rather than as a double (addInteger, addValue).
constexpr qint64 kMaxExactInteger = 999'999'999'999'999; // 15 digits
// Fixed bytes of every worksheet around its cells: BOF, WSBOOL, DIMENSIONS
// before them, WINDOW2 and EOF after.
constexpr qint64 kSheetPrefixSize = (4 + 16) + (4 + 2) + (4 + 14);
// Both sizes must equal what sheetPrefix and sheetSuffix write, byte for byte: finish places every
// sheet by them and fails with a length mismatch otherwise.
constexpr qint64 kSheetSuffixSize = (4 + 18) + 4;
// Once the in-memory cell records reach 4 MiB, spillIfLarge moves them to the temporary file.
constexpr qint64 kSpillThreshold = 4 * 1024 * 1024;

// ---- compound file ---------------------------------------------------------

constexpr int kSectorSize = 512;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
// The header lists the first 109 FAT sector numbers; any further FAT sectors are listed in DIFAT
// sectors.
constexpr int kHeaderDifatSlots = 109;
constexpr int kFatEntriesPerSector = kSectorSize / 4;
// Each DIFAT sector keeps its last entry for the number of the next DIFAT sector, so it lists 127
// FAT sectors.
constexpr int kDifatEntriesPerSector = kFatEntriesPerSector - 1;
// The header's mini stream cutoff is 0x1000 and this writer writes no mini stream, so finish pads
// the Workbook stream to at least this size.
constexpr qint64 kMinStreamSize = 4096; // below this a stream would belong in the mini stream
// BOUNDSHEET offsets and the directory's stream size are 32-bit; finish refuses a stream past
// this.
constexpr qint64 kMaxStreamSize = 0x7FFFFFFF;

// The put helpers append little-endian values, as every BIFF and compound file field is stored.
void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
void put16(QByteArray &b, quint16 v)
{
    const char c[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(c, 2);
}
void put32(QByteArray &b, quint32 v)
{
    const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    b.append(c, 4);
}
void putRecord(QByteArray &b, quint16 type, const QByteArray &data)
{
    put16(b, type);
    put16(b, quint16(data.size()));
    b.append(data);
}

// Decides the compressed one-byte-per-character form: only when every UTF-16 unit is at most 0xFF,
// so dropping the high byte loses nothing.
bool isLatin1(const QString &s)
{
    for (const QChar c : s)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Characters [from, from + n) of s, one byte each or UTF-16LE.
void putChars(QByteArray &b, const QString &s, qsizetype from, qsizetype n, bool wide)
{
    const QChar *p = s.constData() + from;
    if (wide) {
        for (qsizetype i = 0; i < n; ++i)
            put16(b, p[i].unicode());
    } else {
        for (qsizetype i = 0; i < n; ++i)
            b.append(char(p[i].unicode()));
    }
}

// A string with a one-byte length (font and sheet names).
void putShortString(QByteArray &b, const QString &s)
{
    // The length is a single byte; sheet names are held to kXlsMaxSheetNameLength and the font
    // name is fixed.
    const bool wide = !isLatin1(s);
    put8(b, quint8(s.size()));
    put8(b, wide ? 1 : 0);
    putChars(b, s, 0, s.size(), wide);
}

// Cuts s to at most max UTF-16 units, never between the halves of a pair.
QString cutText(const QString &s, qsizetype max)
{
    if (s.size() <= max)
        return s;
    qsizetype n = max;
    // If the cut would leave a high surrogate alone at the end, one unit fewer is kept: a letter
    // followed by an emoji, cut to 2, keeps only the letter.
    if (n > 0 && s.at(n - 1).isHighSurrogate() && s.at(n).isLowSurrogate())
        --n;
    return s.left(n);
}

// Buffered writer over a device; without a device it only counts, so that a
// part can be measured with the same code that writes it.
class Sink {
public:
    explicit Sink(QIODevice *device) : device_(device) {}
    void write(const char *data, qint64 n)
    {
        // count_ grows even without a device or after a failure, so a measuring Sink and the final
        // length checks see the planned size.
        count_ += n;
        if (!device_ || failed_)
            return;
        buffer_.append(data, n);
        // Writes to the device in pieces of at least 256 KiB instead of once per record.
        if (buffer_.size() >= 256 * 1024)
            flush();
    }
    void write(const QByteArray &b) { write(b.constData(), b.size()); }
    void zeros(qint64 n)
    {
        static const char z[kSectorSize] = {};
        while (n > 0) {
            const qint64 k = qMin<qint64>(n, kSectorSize);
            write(z, k);
            n -= k;
        }
    }
    bool flush()
    {
        if (device_ && !failed_ && !buffer_.isEmpty()) {
            // A short write marks the sink failed; later writes are dropped, and flush reports the
            // failure to finish.
            if (device_->write(buffer_) != buffer_.size())
                failed_ = true;
            buffer_.clear();
        }
        return !failed_;
    }
    qint64 count() const { return count_; }
    bool failed() const { return failed_; }

private:
    QIODevice *device_;
    QByteArray buffer_;
    qint64 count_ = 0;
    bool failed_ = false;
};

// Same layout as putRecord, but into a Sink, so writeSst can be measured without a device.
void writeRecord(Sink &s, quint16 type, const QByteArray &data)
{
    QByteArray head;
    put16(head, type);
    put16(head, quint16(data.size()));
    s.write(head);
    s.write(data);
}

// The shared string table: SST, then CONTINUE records wherever it passes the
// record size.  A string's header goes with its first character; a string cut
// between records goes on after a flag byte, and only between whole
// characters.
void writeSst(Sink &s, const QList<QString> &strings, quint32 totalCells)
{
    QByteArray rec;
    rec.reserve(kMaxRecordData);
    quint16 type = kRecSst;
    // The SST starts with the number of label cells, repeats included, then the number of distinct
    // strings.
    put32(rec, totalCells);
    put32(rec, quint32(strings.size()));
    const auto nextRecord = [&] {
        writeRecord(s, type, rec);
        rec.clear();
        type = kRecContinue;
    };
    for (const QString &str : strings) {
        const bool wide = !isLatin1(str);
        const int unit = wide ? 2 : 1;
        const qsizetype n = str.size();
        // first is how many units must share a record with the string's 3-byte header: one
        // character, or both halves of a surrogate pair.
        qsizetype first = qMin<qsizetype>(n, 1);
        if (wide && n >= 2 && str.at(0).isHighSurrogate() && str.at(1).isLowSurrogate())
            first = 2;
        // Example: with 8220 bytes used, a wide string needs 3 + 2 = 5 bytes but only 4 are left,
        // so a CONTINUE record starts first.
        if (kMaxRecordData - rec.size() < 3 + first * unit)
            nextRecord();
        put16(rec, quint16(n));
        put8(rec, wide ? 1 : 0);
        qsizetype i = 0;
        while (i < n) {
            // As many whole characters as fit: a wide string with 7 bytes left takes 3.
            qsizetype take = qMin<qsizetype>((kMaxRecordData - rec.size()) / unit, n - i);
            // A surrogate pair is never split across records; its high half moves on with the low
            // one.
            if (take < n - i && take > 0 && str.at(i + take - 1).isHighSurrogate()
                && str.at(i + take).isLowSurrogate())
                --take;
            putChars(rec, str, i, take, wide);
            i += take;
            if (i < n) {
                nextRecord();
                // Each continued piece starts again with the width byte.
                put8(rec, wide ? 1 : 0);
            }
        }
    }
    // Writes the last, possibly partial, record; with no strings at all the SST still goes out
    // with its two counts.
    nextRecord();
}

// The 20 data bytes of one XF; font and format are indices, and style chooses between a style XF
// and a cell XF.
QByteArray xfRecordData(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    QByteArray b;
    put16(b, font);
    put16(b, format);
    put16(b, style ? 0xFFF5 : 0x0001); // locked; style XF, or cell XF whose parent is XF 0
    put8(b, 0x20);                     // general horizontal, bottom vertical alignment
    put8(b, 0);                        // no rotation
    put8(b, 0);                        // no indent
    put8(b, usedAttributes);
    put32(b, 0);                       // no borders
    put32(b, 0);
    put16(b, 0x20C0);                  // pattern colours: system foreground/background
    return b;
}

// The workbook globals up to and with the BOUNDSHEET records.
QByteArray globalsHead(const QStringList &sheetNames, const QList<quint32> &sheetOffsets)
{
    // r collects one record's data and flushTo wraps it into b with its header, so each block
    // below fills r and then flushes it.
    QByteArray b;
    QByteArray r;
    const auto flushTo = [&](quint16 type) {
        putRecord(b, type, r);
        r.clear();
    };

    put16(r, 0x0600); // BIFF8
    put16(r, 0x0005); // workbook globals
    put16(r, 0x0DBB);
    put16(r, 0x07CC);
    put32(r, 0);
    put32(r, 6);      // lowest BIFF version
    flushTo(kRecBof);

    put16(r, 1200);   // UTF-16
    flushTo(kRecCodepage);

    put16(r, 0);      // position and size in twips
    put16(r, 0);
    put16(r, 0x4000);
    put16(r, 0x2000);
    put16(r, 0x0038); // horizontal scroll bar, vertical scroll bar, sheet tabs
    put16(r, 0);      // active sheet
    put16(r, 0);      // first visible tab
    put16(r, 1);      // selected sheets
    put16(r, 0x0258); // tab bar width ratio
    flushTo(kRecWindow1);

    put16(r, 0);      // dates count from 1900
    flushTo(kRecDatemode);

    // Fonts 0, 1, 2, 3 and 5 (index 4 does not exist in BIFF).
    for (int i = 0; i < 5; ++i) {
        put16(r, 240);    // 12 pt
        put16(r, 0);
        put16(r, 0x7FFF); // automatic colour
        put16(r, 400);    // normal weight
        put16(r, 0);
        put8(r, 0);
        put8(r, 0);
        put8(r, 0x86);    // GB2312 character set
        put8(r, 0);
        putShortString(r, QStringLiteral("宋体"));
        flushTo(kRecFont);
    }

    // 15 style XFs, then the cell XFs: 15 General, 16 "#,##0.00" (built-in 4).
    for (int i = 0; i < 15; ++i) {
        r = xfRecordData(0, 0, true, i == 0 ? 0x00 : 0xF4);
        flushTo(kRecXf);
    }
    r = xfRecordData(0, 0, false, 0xFC);
    flushTo(kRecXf);
    r = xfRecordData(0, 4, false, 0xFC);
    flushTo(kRecXf);

    put16(r, 0x8000); // built-in style on XF 0
    put8(r, 0x00);    // Normal
    put8(r, 0xFF);
    flushTo(kRecStyle);

    // finish calls globalsHead twice: first with zero offsets only to measure it, since the size
    // does not depend on the offset values, then with the real ones.
    for (qsizetype i = 0; i < sheetNames.size(); ++i) {
        put32(r, sheetOffsets.value(i));
        put8(r, 0);   // visible
        put8(r, 0);   // worksheet
        putShortString(r, sheetNames.at(i));
        flushTo(kRecBoundsheet);
    }
    return b;
}

QByteArray sheetPrefix(quint32 rows, quint16 columns)
{
    // Its length must equal kSheetPrefixSize: BOF 16, WSBOOL 2 and DIMENSIONS 14 data bytes, each
    // behind a 4-byte header.
    QByteArray b;
    QByteArray r;
    put16(r, 0x0600);
    put16(r, 0x0010); // worksheet
    put16(r, 0x0DBB);
    put16(r, 0x07CC);
    put32(r, 0);
    put32(r, 6);
    putRecord(b, kRecBof, r);
    r.clear();
    put16(r, 0x04C1);
    putRecord(b, kRecWsbool, r);
    r.clear();
    put32(r, 0);
    // rows and columns are counts, so they are one past the last used row and column; rows
    // includes the header row.
    put32(r, rows);
    put16(r, 0);
    put16(r, columns);
    put16(r, 0);
    putRecord(b, kRecDimensions, r);
    return b;
}

QByteArray sheetSuffix(bool active)
{
    QByteArray b;
    QByteArray r;
    // Only the first sheet is written active, matching the active sheet 0 in WINDOW1.
    put16(r, active ? 0x06B6 : 0x00B6); // grid, headers, zeros, outline; selected and shown
    put16(r, 0);
    put16(r, 0);
    put16(r, 64);     // grid line colour: automatic
    put16(r, 0);
    put16(r, 0);
    put16(r, 0);
    put32(r, 0);
    putRecord(b, kRecWindow2, r);
    putRecord(b, kRecEof, {});
    return b;
}

// Sector numbers as finish writes them: the Workbook stream from sector 0, then one directory
// sector, then the FAT sectors, then the DIFAT sectors.
struct CfbLayout {
    quint32 streamSectors = 0;
    quint32 dirSector = 0;
    quint32 fatSectors = 0;
    quint32 difatSectors = 0;
    quint32 firstFat() const { return dirSector + 1; }
    quint32 firstDifat() const { return firstFat() + fatSectors; }
    // Sectors after the 512-byte header; the whole file is (totalSectors + 1) * 512 bytes, which
    // finish checks.
    quint32 totalSectors() const { return streamSectors + 1 + fatSectors + difatSectors; }
};

// Stream sectors first, then the directory, the FAT and the DIFAT sectors.  The
// FAT must map its own sectors and the DIFAT ones, so their counts are found by
// iterating until they stop growing.
CfbLayout cfbLayout(qint64 streamSize)
{
    CfbLayout l;
    l.streamSectors = quint32((streamSize + kSectorSize - 1) / kSectorSize);
    l.dirSector = l.streamSectors;
    for (;;) {
        // Example: a 1 MiB stream fills 2048 sectors, 2049 with the directory, so 17 FAT sectors;
        // counted again with those, 2066 sectors still need 17, and the loop ends. Past 109 FAT
        // sectors, DIFAT sectors are added and counted in the next pass too.
        const quint32 fat = (l.totalSectors() + kFatEntriesPerSector - 1) / kFatEntriesPerSector;
        const quint32 difat = fat > quint32(kHeaderDifatSlots)
            ? (fat - kHeaderDifatSlots + kDifatEntriesPerSector - 1) / kDifatEntriesPerSector
            : 0;
        if (fat == l.fatSectors && difat == l.difatSectors)
            return l;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
}

QByteArray cfbHeader(const CfbLayout &l)
{
    // The 512-byte header: 76 fixed bytes, then 109 DIFAT slots of 4 bytes each.
    QByteArray b;
    b.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    b.append(16, '\0');             // CLSID
    put16(b, 0x003E);               // minor version
    put16(b, 0x0003);               // major version 3
    put16(b, 0xFFFE);               // little-endian
    put16(b, 9);                    // 512-byte sectors
    put16(b, 6);                    // 64-byte mini sectors
    b.append(6, '\0');
    put32(b, 0);                    // directory sectors (version 3: 0)
    put32(b, l.fatSectors);
    put32(b, l.dirSector);
    put32(b, 0);                    // transaction signature
    put32(b, 0x1000);               // mini stream cutoff
    put32(b, kEndOfChain);          // no mini FAT
    put32(b, 0);
    // Without DIFAT sectors, the DIFAT chain start is end-of-chain.
    put32(b, l.difatSectors ? l.firstDifat() : kEndOfChain);
    put32(b, l.difatSectors);
    for (int i = 0; i < kHeaderDifatSlots; ++i)
        put32(b, quint32(i) < l.fatSectors ? l.firstFat() + quint32(i) : kFreeSect);
    return b;
}

// One 128-byte directory entry: the name in UTF-16 padded to 64 bytes, and its length counting a
// terminating zero ("Workbook": 9 units, 18 bytes).
void putDirEntry(QByteArray &b, const QString &name, quint8 type, quint32 child, quint32 start,
                 quint32 size)
{
    const qsizetype at = b.size();
    putChars(b, name, 0, name.size(), true);
    b.append(64 - (b.size() - at), '\0');
    put16(b, quint16((name.size() + 1) * 2));
    put8(b, type);
    put8(b, 1);        // black
    // No left or right sibling: each used entry here is alone at its level.
    put32(b, kNoStream);
    put32(b, kNoStream);
    put32(b, child);
    b.append(16, '\0'); // CLSID
    put32(b, 0);        // state bits
    b.append(16, '\0'); // creation and modification times
    put32(b, start);
    put32(b, size);
    put32(b, 0);
}

QByteArray cfbDirectory(quint32 streamSize)
{
    // Four 128-byte entries fill the one directory sector: the root with Workbook as its only
    // child, then two unused entries whose sibling and child fields say none.
    QByteArray b;
    // The root has no stream of its own (start end-of-chain, size 0), since no mini stream is
    // written.
    putDirEntry(b, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    // Workbook starts at sector 0, where the stream sectors begin.
    putDirEntry(b, QStringLiteral("Workbook"), 2, kNoStream, 0, streamSize);
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = b.size();
        b.append(128, '\0');
        for (int k = 0; k < 3; ++k) // left, right, child: none
            std::memset(b.data() + at + 68 + 4 * k, 0xFF, 4);
    }
    return b;
}

void writeFat(Sink &s, const CfbLayout &l)
{
    // One entry per sector: each stream sector points to the next and the last ends the chain, the
    // directory is a one-sector chain, FAT and DIFAT sectors carry their markers, and entries past
    // the file stay free.
    QByteArray sector;
    const quint32 entries = l.fatSectors * kFatEntriesPerSector;
    for (quint32 i = 0; i < entries; ++i) {
        quint32 v = kFreeSect;
        // With 3 stream sectors the entries begin 1, 2, end-of-chain.
        if (i < l.streamSectors)
            v = i + 1 < l.streamSectors ? i + 1 : kEndOfChain;
        else if (i == l.dirSector)
            v = kEndOfChain;
        else if (i >= l.firstFat() && i < l.firstDifat())
            v = kFatSect;
        else if (i >= l.firstDifat() && i < l.totalSectors())
            v = kDifSect;
        put32(sector, v);
        // entries is a whole number of sectors, so every sector fills and is written.
        if (sector.size() == kSectorSize) {
            s.write(sector);
            sector.clear();
        }
    }
}

void writeDifat(Sink &s, const CfbLayout &l)
{
    for (quint32 j = 0; j < l.difatSectors; ++j) {
        QByteArray sector;
        for (quint32 k = 0; k < quint32(kDifatEntriesPerSector); ++k) {
            // FAT numbers 0 to 108 are in the header; here for j = 1, k = 0 the entry is FAT
            // number 109 + 127 = 236.
            const quint32 fat = kHeaderDifatSlots + j * kDifatEntriesPerSector + k;
            put32(sector, fat < l.fatSectors ? l.firstFat() + fat : kFreeSect);
        }
        // The last slot links DIFAT sectors into a chain, ending at end-of-chain.
        put32(sector, j + 1 < l.difatSectors ? l.firstDifat() + j + 1 : kEndOfChain);
        s.write(sector);
    }
}

QString checkSheetName(const QString &name)
{
    // Returns an empty string for an accepted name, otherwise the message, which begin turns into
    // the writer's error.
    if (name.isEmpty() || name.size() > kXlsMaxSheetNameLength)
        return QStringLiteral("工作表名称须为 1 到 31 个字符：%1").arg(name);
    for (const QChar c : name) {
        // Also rejects control characters below 0x20.
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            return QStringLiteral("工作表名称含有不允许的字符：%1").arg(name);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称不能以单引号开始或结束：%1").arg(name);
    return {};
}

QString numberedSheetName(const QString &base, int number)
{
    // The first sheet keeps the base name; later ones append their number and cut the base to make
    // room: a 31-character base with sheet 12 keeps 29 characters plus "12".
    if (number <= 1)
        return cutText(base, kXlsMaxSheetNameLength);
    const QString suffix = QString::number(number);
    return cutText(base, kXlsMaxSheetNameLength - suffix.size()) + suffix;
}

} // namespace

QStringList xlsSheetNames(const QString &base, int count)
{
    QStringList names;
    QSet<QString> used;
    for (int k = 1; k <= count; ++k) {
        QString name = numberedSheetName(base, k);
        // A long base ending in digits could give a name that is taken already
        // ("…x9" cut to make room for "19"); shorten the part before the number
        // until the name is free.
        const QString suffix = QString::number(k);
        qsizetype keep = name.size() - suffix.size();
        // Names are compared case-folded, so "Sales2" and "sales2" collide; the loop stops once
        // keep reaches 0, leaving the number alone.
        while (k > 1 && keep > 0 && used.contains(name.toCaseFolded())) {
            --keep;
            // Steps back over the high half of a surrogate pair so the pair is never split.
            if (keep > 0 && base.at(keep - 1).isHighSurrogate())
                --keep;
            name = base.left(keep) + suffix;
        }
        used.insert(name.toCaseFolded());
        names << name;
    }
    return names;
}

namespace {

// rows counts the header row too; cellBytes is this sheet's share of the cell records, which
// finish uses to place and copy them in order.
struct SheetPart {
    quint32 rows = 0;
    qint64 cellBytes = 0;
};

} // namespace

struct XlsWriter::Private {
    bool started = false;
    // Set by fail; addRow then refuses rows, and finish and save reset and return false.
    bool broken = false;
    QString error;
    QString baseName;
    QStringList columns;
    QList<SheetPart> sheets;
    qint64 rows = 0;

    // Maps each distinct text to its SST index, so repeated texts share one entry; strings keeps
    // them in index order.
    QHash<QString, quint32> stringIndex;
    QList<QString> strings;
    // Counts label cells, repeats included, for the SST's first count.
    quint64 stringCells = 0;

    // The cell records of all sheets one after another: the older part in the
    // spill file, the newer in memory.
    QByteArray cells;
    std::unique_ptr<QTemporaryFile> spill;
    qint64 spilled = 0;
    bool spillFailed = false;

    bool fail(const QString &why)
    {
        // Only the first reason is kept; returning false lets callers write return fail(...).
        if (!broken)
            error = why;
        broken = true;
        return false;
    }

    // Drops the workbook's data; a failure stays readable until begin().
    void reset()
    {
        // broken and error are not cleared, so errorString still reports a failure after finish or
        // save.
        started = false;
        columns.clear();
        sheets.clear();
        rows = 0;
        stringIndex.clear();
        strings.clear();
        stringCells = 0;
        cells.clear();
        spill.reset();
        spilled = 0;
        spillFailed = false;
    }

    // One cell record, appended in one piece (rows of many cells add up).
    void putCell(quint16 type, quint16 row, quint16 col, quint16 xf, const void *payload, int size)
    {
        // A 4-byte record header, then row, column and XF, then a payload of at most 8 bytes.
        char rec[4 + 6 + 8];
        qToLittleEndian<quint16>(type, rec);
        qToLittleEndian<quint16>(quint16(6 + size), rec + 2);
        qToLittleEndian<quint16>(row, rec + 4);
        qToLittleEndian<quint16>(col, rec + 6);
        qToLittleEndian<quint16>(xf, rec + 8);
        std::memcpy(rec + 10, payload, size);
        cells.append(rec, 10 + size);
    }

    void addText(quint16 row, quint16 col, const QString &text)
    {
        // Texts are cut to kXlsMaxTextLength before the lookup, so two texts equal in their kept
        // part share one string.
        const QString s = cutText(text, kXlsMaxTextLength);
        auto it = stringIndex.constFind(s);
        quint32 index;
        if (it != stringIndex.constEnd()) {
            index = it.value();
        } else {
            index = quint32(strings.size());
            stringIndex.insert(s, index);
            strings.append(s);
        }
        ++stringCells;
        const quint32 le = qToLittleEndian(index);
        putCell(kRecLabelSst, row, col, kXfGeneral, &le, 4);
    }

    void addRk(quint16 row, quint16 col, quint16 xf, quint32 rk)
    {
        const quint32 le = qToLittleEndian(rk);
        putCell(kRecRk, row, col, xf, &le, 4);
    }

    void addNumber(quint16 row, quint16 col, quint16 xf, double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        bits = qToLittleEndian(bits);
        putCell(kRecNumber, row, col, xf, &bits, 8);
    }

    void addInteger(quint16 row, quint16 col, qint64 n)
    {
        // Small integers go as RK: the value shifted left 2, bit 1 set for an integer and bit 0
        // clear for no division by 100; 7 becomes 0x1E.
        if (n >= -kRkIntLimit && n < kRkIntLimit)
            addRk(row, col, kXfGeneral, (quint32(qint32(n)) << 2) | 2);
        else if (n >= -kMaxExactInteger && n <= kMaxExactInteger)
            addNumber(row, col, kXfGeneral, double(n));
        else
            addText(row, col, QString::number(n));
    }

    void addDouble(quint16 row, quint16 col, double v)
    {
        // Infinities and NaN become their text.
        if (!std::isfinite(v)) {
            addText(row, col, QString::number(v));
            return;
        }
        const double limit = double(kRkIntLimit);
        // Whole values take the integer RK; -0 is left to the NUMBER record, which keeps its sign.
        // Every double gets the money XF.
        if (v == std::floor(v) && v >= -limit && v < limit && !(v == 0 && std::signbit(v))) {
            addRk(row, col, kXfMoney, (quint32(qint32(v)) << 2) | 2);
            return;
        }
        // Values with at most two decimals take RK with bit 0 set, meaning the stored integer is
        // divided by 100: 12.34 becomes (1234 << 2) | 3. The round-trip test rejects 0.125, which
        // would come back as 0.13.
        const double cents = std::round(v * 100);
        if (cents >= -limit && cents < limit && double(qint32(cents)) / 100.0 == v) {
            addRk(row, col, kXfMoney, (quint32(qint32(cents)) << 2) | 3);
            return;
        }
        addNumber(row, col, kXfMoney, v);
    }

    // An exact amount: whole yuan and cents as the compact integer record,
    // anything finer as the double nearest it.
    void addAmount(quint16 row, quint16 col, money::Amount a)
    {
        const qint64 units = a.tenThousandths();
        // isCents marks an amount with nothing finer than cents, and the cents must fit an RK
        // integer; 1250 cents go as (1250 << 2) | 3, while 1200 cents go as the integer 12.
        if (a.isCents() && units / money::Amount::kUnitsPerCent >= -kRkIntLimit
            && units / money::Amount::kUnitsPerCent < kRkIntLimit) {
            const qint64 cents = units / money::Amount::kUnitsPerCent;
            if (cents % 100 == 0)
                addRk(row, col, kXfMoney, (quint32(qint32(cents / 100)) << 2) | 2);
            else
                addRk(row, col, kXfMoney, (quint32(qint32(cents)) << 2) | 3);
            return;
        }
        // Any other amount is written as the double from toStored.
        addNumber(row, col, kXfMoney, a.toStored());
    }

    void addValue(quint16 row, quint16 col, const QVariant &v)
    {
        // Invalid or null values leave the cell empty: no record is written.
        if (!v.isValid() || v.isNull())
            return;
        // Amount is tested by its meta type first, since the switch below handles only built-in
        // type ids.
        if (v.metaType() == QMetaType::fromType<money::Amount>()) {
            addAmount(row, col, v.value<money::Amount>());
            return;
        }
        switch (v.typeId()) {
        case QMetaType::QString:
            addText(row, col, v.toString());
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::UChar:
            addInteger(row, col, v.toLongLong());
            break;
        case QMetaType::ULongLong: {
            // Unsigned values above the 15-digit bound skip the signed cast and go as text.
            const qulonglong u = v.toULongLong();
            if (u <= qulonglong(kMaxExactInteger))
                addInteger(row, col, qint64(u));
            else
                addText(row, col, QString::number(u));
            break;
        }
        case QMetaType::Bool:
            addInteger(row, col, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            addDouble(row, col, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            // Byte arrays become a text giving their size; an empty one leaves the cell empty.
            const qsizetype n = v.toByteArray().size();
            if (n > 0)
                addText(row, col, QStringLiteral("[图片 %1 字节]").arg(n));
            break;
        }
        default:
            // Every other type is written as its toString text.
            addText(row, col, v.toString());
            break;
        }
    }

    void startSheet()
    {
        // Each sheet begins with the column names as row 0, and their bytes count toward the sheet
        // so finish copies them with it.
        sheets.append(SheetPart{});
        const qint64 before = cells.size();
        for (qsizetype c = 0; c < columns.size(); ++c)
            addText(0, quint16(c), columns.at(c));
        sheets.last().rows = 1;
        sheets.last().cellBytes += cells.size() - before;
    }

    // Moves the cell records into the spill file once they pass a few
    // megabytes.  Where no temporary file can be made or written, they stay in
    // memory: the export then needs more of it, but still succeeds.
    void spillIfLarge()
    {
        // After one failure nothing more is spilled; bytes already spilled stay in the file and
        // are read first.
        if (cells.size() < kSpillThreshold || spillFailed)
            return;
        if (!spill) {
            spill = std::make_unique<QTemporaryFile>(QDir::tempPath()
                                                     + QStringLiteral("/moquan-xls-XXXXXX"));
            if (!spill->open()) {
                spill.reset();
                spillFailed = true;
                return;
            }
        }
        if (spill->write(cells) != cells.size()) {
            spillFailed = true; // what was written past `spilled` is never read
            return;
        }
        spilled += cells.size();
        cells.clear();
    }

    // Copies the next n bytes of cell records to s.
    bool copyCells(Sink &s, qint64 &readPos, qint64 n)
    {
        // readPos runs over the spill file followed by the memory buffer: bytes below spilled come
        // from the file in reads of up to 1 MiB, the rest from cells at readPos - spilled. Sheets
        // are copied in order, so each call goes on where the last one stopped.
        QByteArray chunk;
        while (n > 0 && readPos < spilled) {
            const qint64 k = std::min({n, spilled - readPos, qint64(1024 * 1024)});
            chunk = spill->read(k);
            if (chunk.size() != k)
                return fail(QStringLiteral("无法读取临时文件：%1").arg(spill->errorString()));
            s.write(chunk);
            readPos += k;
            n -= k;
        }
        if (n > 0) {
            const qint64 at = readPos - spilled;
            // A sheet claiming more bytes than remain fails with an internal error instead of
            // reading past the buffer.
            if (at + n > cells.size())
                return fail(QStringLiteral("内部错误：单元格数据不完整"));
            s.write(cells.constData() + at, n);
            readPos += n;
        }
        return true;
    }
};

XlsWriter::XlsWriter() : d(std::make_unique<Private>()) {}
XlsWriter::~XlsWriter() = default;

bool XlsWriter::begin(const QString &sheetName, const QStringList &columns)
{
    // A new begin drops the previous workbook and, unlike reset, its error too.
    d->reset();
    d->broken = false;
    d->error.clear();
    // started is set before the checks, so after a failed begin, addRow and finish report the
    // begin failure, not "not started".
    d->started = true;
    if (const QString why = checkSheetName(sheetName); !why.isEmpty())
        return d->fail(why);
    if (columns.isEmpty() || columns.size() > kXlsMaxColumns)
        return d->fail(QStringLiteral("列数须为 1 到 %1 列，现有 %2 列")
                           .arg(kXlsMaxColumns)
                           .arg(columns.size()));
    d->baseName = sheetName;
    d->columns = columns;
    d->startSheet();
    return true;
}

bool XlsWriter::addRow(const QList<QVariant> &values)
{
    if (!d->started)
        return d->fail(QStringLiteral("工作簿尚未开始"));
    if (d->broken)
        return false;
    // Fewer values than columns leave the rest of the row empty; more values fail the row.
    if (values.size() > d->columns.size())
        return d->fail(QStringLiteral("第 %1 行有 %2 个值，多于 %3 列")
                           .arg(d->rows + 1)
                           .arg(values.size())
                           .arg(d->columns.size()));
    // The limit includes the header row; a full sheet starts a new one with its own header.
    if (d->sheets.last().rows == quint32(kXlsMaxRowsPerSheet))
        d->startSheet();
    SheetPart &sheet = d->sheets.last();
    const quint16 row = quint16(sheet.rows);
    const qint64 before = d->cells.size();
    for (qsizetype c = 0; c < values.size(); ++c)
        d->addValue(row, quint16(c), values.at(c));
    sheet.cellBytes += d->cells.size() - before;
    ++sheet.rows;
    ++d->rows;
    // Checked after each whole row, so the buffer can pass the threshold by up to one row's
    // records.
    d->spillIfLarge();
    return true;
}

bool XlsWriter::finish(QIODevice &out)
{
    if (!d->started)
        return d->fail(QStringLiteral("工作簿尚未开始"));
    // The writability failure still ends in the reset below.
    if (!d->broken && !out.isWritable())
        d->fail(QStringLiteral("目标不可写入"));
    if (d->broken) {
        d->reset();
        return false;
    }

    // Sheet names are made only now, when the number of sheets is known.
    const QStringList names = xlsSheetNames(d->baseName, int(d->sheets.size()));
    const quint32 totalCells = quint32(qMin<quint64>(d->stringCells, 0xFFFFFFFFu));
    Sink measure(nullptr);
    // The SST is written once into a counting sink, because its size is needed before any sheet
    // offset.
    writeSst(measure, d->strings, totalCells);
    const qint64 sstSize = measure.count();

    QList<quint32> offsets(d->sheets.size(), 0);
    // Offsets count from the start of the Workbook stream: globals, SST and the 4-byte globals
    // EOF; each sheet then starts where the previous one ends.
    qint64 pos = globalsHead(names, offsets).size() + sstSize + 4;
    for (qsizetype i = 0; i < d->sheets.size(); ++i) {
        // Stops once an offset passes the 32-bit limit; the test after the loop then fails.
        if (pos > kMaxStreamSize)
            break;
        offsets[i] = quint32(pos);
        pos += kSheetPrefixSize + d->sheets.at(i).cellBytes + kSheetSuffixSize;
    }
    if (pos > kMaxStreamSize) {
        d->fail(QStringLiteral("工作簿过大，超过 2 GB"));
        d->reset();
        return false;
    }
    // A small workbook is padded to 4096 bytes, so its stream does not fall under the mini stream
    // cutoff.
    const qint64 streamSize = qMax(pos, kMinStreamSize);
    const CfbLayout layout = cfbLayout(streamSize);

    Sink s(&out);
    s.write(cfbHeader(layout));
    s.write(globalsHead(names, offsets));
    writeSst(s, d->strings, totalCells);
    writeRecord(s, kRecEof, {});
    qint64 readPos = 0;
    // Rewinds the spill file, which the spills left at its end.
    if (d->spill && !d->spill->seek(0))
        d->fail(QStringLiteral("无法读取临时文件：%1").arg(d->spill->errorString()));
    // Copying stops after a read failure, and the length checks below are then skipped.
    for (qsizetype i = 0; i < d->sheets.size() && !d->broken; ++i) {
        const SheetPart &sheet = d->sheets.at(i);
        s.write(sheetPrefix(sheet.rows, quint16(d->columns.size())));
        d->copyCells(s, readPos, sheet.cellBytes);
        s.write(sheetSuffix(i == 0));
    }
    // The stream starts after the 512-byte header, so the count must be 512 + pos; otherwise the
    // placed sizes and the bytes written disagree.
    if (!d->broken && s.count() != kSectorSize + pos)
        d->fail(QStringLiteral("内部错误：工作簿长度不符"));
    if (!d->broken) {
        // Pads the stream to whole sectors up to the directory: pos 3000 in a 4096-byte stream
        // adds 1096 zero bytes.
        s.zeros(qint64(layout.streamSectors + 1) * kSectorSize - s.count());
        s.write(cfbDirectory(quint32(streamSize)));
        writeFat(s, layout);
        writeDifat(s, layout);
        // flush also returns false if an earlier buffered write came up short.
        if (!s.flush())
            d->fail(QStringLiteral("写入失败：%1").arg(out.errorString()));
        else if (s.count() != qint64(layout.totalSectors() + 1) * kSectorSize)
            d->fail(QStringLiteral("内部错误：文件长度不符"));
    }
    // Each ending resets, freeing the cells and the spill file; broken and error stay readable.
    d->reset();
    return !d->broken;
}

bool XlsWriter::save(const QString &path)
{
    if (!d->started)
        return d->fail(QStringLiteral("工作簿尚未开始"));
    if (d->broken) {
        d->reset();
        return false;
    }
    // The workbook is written through file.device() and reaches path only through commit below.
    CheckedWrite file(path);
    if (!file.open()) {
        d->fail(QStringLiteral("无法写入文件 %1：%2").arg(path, file.result().reason));
        d->reset();
        return false;
    }
    // finish has reset already; cancel drops the partly written output.
    if (!finish(file.device())) {
        file.cancel();
        return false;
    }
    // A failing commit becomes the writer's error; the data was reset by finish.
    if (const WriteResult written = file.commit(); !written) {
        d->fail(QStringLiteral("无法写入文件 %1：%2").arg(path, written.reason));
        return false;
    }
    return true;
}

// Empty while the writer has not failed.
QString XlsWriter::errorString() const { return d->broken ? d->error : QString(); }
// Data rows over all sheets, header rows not counted; begin, finish and save set it back to 0.
qint64 XlsWriter::rowCount() const { return d->rows; }
int XlsWriter::sheetCount() const { return int(d->sheets.size()); }

namespace {
// Stops at the first refused row, leaving its reason in the writer.
bool fillWriter(XlsWriter &w, const QString &sheetName, const QStringList &columns,
                const QList<QList<QVariant>> &rows)
{
    if (!w.begin(sheetName, columns))
        return false;
    for (const QList<QVariant> &row : rows)
        if (!w.addRow(row))
            return false;
    return true;
}
} // namespace

// The one-shot form with every row in memory; *error gets the first reason, or an empty string on
// success.
bool writeXlsWorkbook(QIODevice &out, const QString &sheetName, const QStringList &columns,
                      const QList<QList<QVariant>> &rows, QString *error)
{
    XlsWriter w;
    const bool ok = fillWriter(w, sheetName, columns, rows) && w.finish(out);
    if (error)
        *error = w.errorString();
    return ok;
}

// The same for a file at path, written only when every step succeeds.
bool saveXlsWorkbook(const QString &path, const QString &sheetName, const QStringList &columns,
                     const QList<QList<QVariant>> &rows, QString *error)
{
    XlsWriter w;
    const bool ok = fillWriter(w, sheetName, columns, rows) && w.save(path);
    if (error)
        *error = w.errorString();
    return ok;
}

} // namespace moquan
