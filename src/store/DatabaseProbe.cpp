#include "store/DatabaseProbe.h"

#include "store/Recordset.h"
#include "store/Schema.h"
#include "store/SqliteConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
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

ProbeResult probe(const QString &path, ProbeDepth depth, bool logAllowed);

// A crash in the middle of a write leaves a database with a log that the
// next open plays into it: a rollback journal (ours), or a -wal holding
// committed changes (a WAL-mode file).  Until then the file alone is half
// the database, so it is judged on a copy on which SQLite has recovered the
// log, as the open will.
ProbeResult probeRecoveredCopy(const QString &path)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return ProbeResult::Unreadable;
    const QString copy = dir.filePath(QStringLiteral("probe.db"));
    if (!copyWithLogs(path, copy))
        return ProbeResult::Unreadable;
    if (!recoverLogs(copy))
        return ProbeResult::Damaged; // SQLite could not play it back
    return probe(copy, ProbeDepth::Tables, false);
}

// Every object of a database file that the program made, as sqlite_master
// lists them; a fresh database of ours holds exactly these.
using SchemaRows = QSet<QString>;

SchemaRows schemaRows(SqliteConnection &db, bool *ok)
{
    SchemaRows out;
    Recordset rs(
        db.queryRows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"), {}));
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        out.insert(rs.textAt(1) + QChar(0) + rs.textAt(2) + QChar(0) + rs.textAt(3) + QChar(0)
                   + rs.textAt(4));
    *ok = rs.isValid();
    return out;
}

const SchemaRows &ourSchemaRows()
{
    static const SchemaRows rows = [] {
        SqliteConnection fresh;
        bool ok = false;
        if (fresh.open(QStringLiteral(":memory:"), true))
            return schemaRows(fresh, &ok);
        return SchemaRows();
    }();
    return rows;
}

// The file header's read and write versions: 1 for the rollback journal,
// 2 for WAL.
bool usesRollbackJournal(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(20);
    return h.size() == 20 && h[18] == 1 && h[19] == 1;
}

ProbeResult probe(const QString &path, ProbeDepth depth, bool logAllowed)
{
    const QFileInfo info(path);
    if (!info.exists())
        return ProbeResult::Missing;
    if (!info.isFile())
        return ProbeResult::NotAFile;
    if (info.size() == 0)
        return ProbeResult::Empty;
    if (hasPendingWal(path) || hasPendingJournal(path)) {
        if (depth != ProbeDepth::Tables || !logAllowed)
            return ProbeResult::PendingLog;
        return probeRecoveredCopy(path);
    }
    const ProbeResult header = checkHeader(path, info.size());
    if (header != ProbeResult::Good)
        return header;

    SqliteConnection db;
    if (!db.openForReading(path, true))
        return ProbeResult::Unreadable;
    const SchemaCheck schema = checkSchema(db);
    if (schema == SchemaCheck::MissingTables)
        return ProbeResult::ForeignTables;
    if (schema != SchemaCheck::Ok)
        return (sqlite3_errcode(db.handle()) & 0xff) == SQLITE_CORRUPT ? ProbeResult::Damaged
                                                                       : ProbeResult::NotADatabase;
    if (depth == ProbeDepth::Tables)
        return ProbeResult::Good;
    Recordset rs(db.queryRows(QStringLiteral("PRAGMA integrity_check"), {}));
    if (!rs.isValid() || rs.IsEOF() || rs.ReadColByIndex(1).toString() != QLatin1String("ok"))
        return ProbeResult::Damaged;
    rs.CloseRecordset();
    if (depth == ProbeDepth::Integrity) {
        bool ok = false;
        const SchemaRows rows = schemaRows(db, &ok);
        if (!ok)
            return ProbeResult::Damaged;
        if (rows != ourSchemaRows() || !usesRollbackJournal(path))
            return ProbeResult::ForeignSchema;
    }
    return ProbeResult::Good;
}

} // namespace

bool copyWithLogs(const QString &from, const QString &to)
{
    for (const char *suffix : {"", "-wal", "-journal"}) {
        const QString source = from + QLatin1String(suffix);
        const QString target = to + QLatin1String(suffix);
        QFile::remove(target);
        if (QFileInfo::exists(source) && !QFile::copy(source, target))
            return false;
    }
    return true;
}

bool recoverLogs(const QString &path)
{
    sqlite3 *db = nullptr;
    bool ok =
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK;
    // Reading plays a hot journal back; leaving WAL mode checkpoints the -wal
    // into the file and removes it.
    ok = ok
        && sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok || hasPendingJournal(path) || !usesRollbackJournal(path))
        return false;
    // A -wal beside a file in rollback mode is never read by SQLite.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return true;
}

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
    case ProbeResult::ForeignSchema:
        return QStringLiteral(
            "数据库里有不是本软件建立的内容（触发器、视图、索引、数据表或改动过的列）");
    case ProbeResult::Damaged:
        return QStringLiteral("数据库文件已损坏");
    }
    return QString();
}

} // namespace moquan
