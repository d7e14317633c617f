#include "store/DatabaseProbe.h"

#include "store/Database.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <sqlite3.h>

namespace moquan {

namespace {

constexpr int kHeaderSize = 100;
const char kSqliteMagic[] = "SQLite format 3"; // 16 bytes with its NUL
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 bigEndian32(const QByteArray &b, int at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

// The file header alone tells most files that are not ours, or are cut short,
// before SQLite is let near them.
ProbeResult checkHeader(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ProbeResult::Unreadable;
    const QByteArray h = f.read(kHeaderSize);
    if (h.size() < 16 || !h.startsWith(QByteArray(kSqliteMagic, sizeof kSqliteMagic)))
        return ProbeResult::NotADatabase;
    if (h.size() < kHeaderSize)
        return ProbeResult::Truncated;
    quint32 pageSize = qFromBigEndian<quint16>(h.constData() + 16);
    if (pageSize == 1)
        pageSize = 65536;
    const bool powerOfTwo = (pageSize & (pageSize - 1)) == 0;
    const int readVersion = static_cast<unsigned char>(h[19]);
    if (pageSize < 512 || pageSize > 65536 || !powerOfTwo || readVersion < 1 || readVersion > 2)
        return ProbeResult::NotADatabase;
    if (size % pageSize != 0)
        return ProbeResult::Truncated;
    // The page count in the header is trusted by SQLite only when the change
    // counter matches the "version valid for" field.
    const quint32 pages = bigEndian32(h, 28);
    if (pages != 0 && bigEndian32(h, 24) == bigEndian32(h, 92) && qint64(pages) * pageSize > size)
        return ProbeResult::Truncated;
    return ProbeResult::Good;
}

bool hasPendingWal(const QString &path)
{
    const QFileInfo wal(path + QStringLiteral("-wal"));
    return wal.exists() && wal.size() > 0;
}

// A rollback journal that SQLite would play back into the file: one that
// starts with the journal magic (an emptied or zeroed one is finished).
bool hasPendingJournal(const QString &path)
{
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = journal.read(sizeof kJournalMagic);
    return head == QByteArray(reinterpret_cast<const char *>(kJournalMagic), sizeof kJournalMagic);
}

ProbeResult probe(const QString &path, ProbeDepth depth, bool journalAllowed);

// A crash of this program in the middle of a write leaves its database with
// a journal that the next open plays back.  Until then the file itself may be
// half written, so it is judged on a copy that SQLite has rolled back.
ProbeResult probeRolledBackCopy(const QString &path)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return ProbeResult::Unreadable;
    const QString copy = dir.filePath(QStringLiteral("probe.db"));
    if (!QFile::copy(path, copy)
        || !QFile::copy(path + QStringLiteral("-journal"), copy + QStringLiteral("-journal")))
        return ProbeResult::Unreadable;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (QFileInfo::exists(copy + QStringLiteral("-journal")) && hasPendingJournal(copy))
        return ProbeResult::Damaged; // SQLite could not play it back
    return probe(copy, ProbeDepth::Tables, false);
}

ProbeResult probe(const QString &path, ProbeDepth depth, bool journalAllowed)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ProbeResult::Missing;
    if (!info.isFile())
        return ProbeResult::NotAFile;
    if (info.size() == 0)
        return ProbeResult::Empty;
    if (hasPendingWal(path))
        return ProbeResult::PendingLog;
    if (hasPendingJournal(path)) {
        if (depth == ProbeDepth::Integrity || !journalAllowed)
            return ProbeResult::PendingLog;
        return probeRolledBackCopy(path);
    }
    const ProbeResult header = checkHeader(path, info.size());
    if (header != ProbeResult::Good)
        return header;

    Database db;
    if (!db.openForReading(path, Database::Reading::Frozen))
        return ProbeResult::Unreadable;
    const SchemaCheck schema = checkSchema(db);
    if (schema == SchemaCheck::MissingTables)
        return ProbeResult::ForeignTables;
    if (schema != SchemaCheck::Ok)
        return (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_CORRUPT ? ProbeResult::Damaged
                                                                       : ProbeResult::NotADatabase;
    if (depth == ProbeDepth::Integrity) {
        Recordset rs = db.Query(QStringLiteral("PRAGMA integrity_check"));
        if (!rs.isValid() || rs.IsEOF() || rs.ReadColByIndex(1).toString() != QLatin1String("ok"))
            return ProbeResult::Damaged;
    }
    return ProbeResult::Good;
}

} // namespace

ProbeResult probeDatabaseFile(const QString &path, ProbeDepth depth)
{
    return probe(path, depth, true);
}

QString probeResultText(ProbeResult result)
{
    switch (result) {
    case ProbeResult::Good:
        return QString();
    case ProbeResult::Missing:
        return QStringLiteral("文件不存在");
    case ProbeResult::Empty:
        return QStringLiteral("文件是空的（0 字节）");
    case ProbeResult::NotAFile:
        return QStringLiteral("这不是一个文件");
    case ProbeResult::Unreadable:
        return QStringLiteral("文件无法读取");
    case ProbeResult::NotADatabase:
        return QStringLiteral("文件不是本软件的数据库");
    case ProbeResult::Truncated:
        return QStringLiteral("数据库文件不完整（被截断）");
    case ProbeResult::PendingLog:
        return QStringLiteral("文件旁有尚未写入它的日志文件（-wal 或 -journal），文件本身不完整");
    case ProbeResult::ForeignTables:
        return QStringLiteral("这是其他程序的数据库，缺少本软件的数据表");
    case ProbeResult::Damaged:
        return QStringLiteral("数据库文件已损坏");
    }
    return QString();
}

} // namespace moquan
