#include "store/BookCopy.h"

#include "platform/CheckedWrite.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"
#include "store/Schema.h"
#include "store/SharedBook.h"
#include "store/SqlDialect.h"

#include <QFile>
#include <QHash>
#include <limits>
#include <optional>

namespace moquan {

namespace {

// Rows read by one query and written by one call: 500 rows take one round
// trip to the server instead of 500, and stay well under SQLite's limit on
// the values of one statement (32 766) for the widest table (19 columns).
constexpr int kBatchRows = 500;
// A batch is written early once its values pass this size (the pictures of
// the products and customers), so that it never holds much memory.
constexpr qint64 kBatchBytes = 8 * 1024 * 1024;

QString tableWords(const QString &table, const Database &db)
{
    return QStringLiteral("“%1”表：%2").arg(table, db.failureText());
}

BookCopyResult failed(BookCopyFailure kind, const QString &table, const Database &db)
{
    return {kind, table.isEmpty() ? db.failureText() : tableWords(table, db)};
}

// The column a table's rows are read in order of: its number, or the order
// of entry (rowid) for 品牌 and 类别.  Either is a whole number that grows
// with each row added.
QString orderColumn(const QString &table, const SqlDialect &d)
{
    const QString number = numberColumn(table);
    return number.isEmpty() ? QStringLiteral("rowid") : d.name(number);
}

// Rows of one table on their way into the copy, written a batch at a time
// (Database::insertRows), each column by its name.
class RowWriter {
public:
    RowWriter(Database &db, const QString &table) : db_(db), table_(db.dialect().name(table))
    {
        for (const QString &c : tableColumns(table))
            columns_ << db.dialect().name(c);
    }
    int columnCount() const { return int(columns_.size()); }
    void add(const QVariant &value)
    {
        values_ << value;
        if (value.typeId() == QMetaType::QByteArray)
            bytes_ += value.toByteArray().size();
        else if (value.typeId() == QMetaType::QString)
            bytes_ += 2 * value.toString().size();
    }
    // Whether the batch is due to be written.
    bool full() const
    {
        return values_.size() >= qsizetype(kBatchRows) * columns_.size() || bytes_ >= kBatchBytes;
    }
    qint64 pending() const { return values_.size() / columns_.size(); }
    // Writes the pending rows; false when that failed.
    bool flush()
    {
        const qint64 rows = pending();
        if (rows == 0)
            return true;
        const bool ok = db_.insertRows(table_, columns_, values_) && db_.changes() == rows;
        values_.clear();
        bytes_ = 0;
        return ok;
    }

private:
    Database &db_;
    QString table_;
    QStringList columns_;
    QVariantList values_;
    qint64 bytes_ = 0;
};

// A step that a test makes fail.  On a server a statement fails there
// first, so that the action's transaction is broken off as a real failure
// leaves it, and the failure's words are the server's.
bool injected(const BookCopyFaults &failAt, BookCopyStep step, Database &db)
{
    if (!failAt || !failAt(step))
        return false;
    if (db.isShared())
        db.ExecuteSql(QStringLiteral("SELECT 1/0"));
    return true;
}

// Copies every row of the eight tables of `from` into the same tables of
// `to`, which the caller holds in one transaction: columns by name, numbers
// kept, each value as it is stored (a NULL stays NULL), 品牌 and 类别 in
// their order of entry.  Reads go by pages of the order column, so that a
// shared book's table (whose query results arrive whole) is never held in
// memory at once.
BookCopyResult copyRows(Database &from, Database &to, const BookCopyProgress &progress,
                        const BookCopyFaults &failAt)
{
    const SqlDialect &d = from.dialect();
    QHash<QString, qint64> counts;
    qint64 total = 0;
    for (const QString &table : tableNames()) {
        Recordset rs = from.Query(QStringLiteral("SELECT count(*) FROM %1").arg(d.name(table)));
        if (!rs.isValid() || rs.IsEOF())
            return failed(BookCopyFailure::ReadFailed, table, from);
        counts.insert(table, rs.integerAt(1));
        total += rs.integerAt(1);
    }

    // The fault of a test comes after the first rows went in; it breaks the
    // shared book's side of the copy.
    Database &server = from.isShared() ? from : to;
    const BookCopyFailure serverFailure =
        from.isShared() ? BookCopyFailure::ReadFailed : BookCopyFailure::WriteFailed;
    bool faultChecked = false;
    const auto failedAfterBatch = [&] {
        if (faultChecked)
            return false;
        faultChecked = true;
        return injected(failAt, BookCopyStep::CopyRows, server);
    };

    BookCopyResult out;
    for (const QString &table : tableNames()) {
        QStringList columns;
        for (const QString &c : tableColumns(table))
            columns << d.name(c);
        const QString order = orderColumn(table, d);
        const QString page =
            QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 > ? ORDER BY %1 LIMIT %4")
                .arg(order, columns.join(QLatin1Char(',')), d.name(table))
                .arg(kBatchRows);
        RowWriter writer(to, table);
        const int width = writer.columnCount();
        qint64 copied = 0;
        qint64 last = std::numeric_limits<qint64>::min();
        for (;;) {
            Recordset rs = from.Query(page, {last});
            if (!rs.isValid())
                return failed(BookCopyFailure::ReadFailed, table, from);
            qint64 read = 0;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                ++read;
                last = rs.integerAt(1);
                for (int c = 2; c <= width + 1; ++c)
                    writer.add(rs.isNullAt(c) ? QVariant() : rs.ReadColByIndex(c));
                if (writer.full()) {
                    const qint64 rows = writer.pending();
                    if (!writer.flush())
                        return failed(BookCopyFailure::WriteFailed, table, to);
                    if (failedAfterBatch())
                        return failed(serverFailure, table, server);
                    copied += rows;
                    out.rows += rows;
                    if (progress && !progress(out.rows, total))
                        return {BookCopyFailure::Cancelled, {}};
                }
            }
            if (!rs.isValid())
                return failed(BookCopyFailure::ReadFailed, table, from);
            if (read < kBatchRows)
                break;
        }
        const qint64 rows = writer.pending();
        if (!writer.flush())
            return failed(BookCopyFailure::WriteFailed, table, to);
        if (rows > 0 && failedAfterBatch())
            return failed(serverFailure, table, server);
        copied += rows;
        out.rows += rows;
        if (rows > 0 && progress && !progress(out.rows, total))
            return {BookCopyFailure::Cancelled, {}};
        // Every row the count saw, and no other, is in the copy.
        if (copied != counts.value(table))
            return {BookCopyFailure::ReadFailed,
                    QStringLiteral("“%1”表读到 %2 行，应有 %3 行")
                        .arg(table)
                        .arg(copied)
                        .arg(counts.value(table))};
    }
    if (!faultChecked && injected(failAt, BookCopyStep::CopyRows, server))
        return failed(serverFailure, {}, server);
    return out;
}

// The book at `db` held alone until the action ends: the other desks'
// actions in flight are waited for, every new one is refused at its start
// (Database::begin), and the tables are locked against any change made
// outside an action.
bool holdBookAlone(Database &db)
{
    const SqlDialect &d = db.dialect();
    if (*d.holdBookAlone && !db.ExecuteSql(QString::fromUtf8(d.holdBookAlone)))
        return false;
    if (!*d.lockForCopy)
        return true;
    for (const QString &table : tableNames())
        if (!db.ExecuteSql(QString::fromUtf8(d.lockForCopy).arg(d.name(table))))
            return false;
    return true;
}

// A table's numbering on the shared book, and the highest number it ever
// gave out.
struct Numbering {
    QString sequence; // its name as the server writes it
    qint64 issued = 0;
};

// The numbering of each numbered table of the held book `db`, with the
// highest number given out so far: the highest stored, or the last the
// numbering handed out when that is higher (a row numbered and then deleted,
// or restored away, keeps its number given: a desk may have shown it).
BookCopyResult readNumbering(Database &db, QHash<QString, Numbering> &out)
{
    const SqlDialect &d = db.dialect();
    if (!*d.numberingName)
        return {};
    for (const QString &table : tableNames()) {
        const QString number = numberColumn(table);
        if (number.isEmpty())
            continue;
        QString bare = d.name(number);
        bare = bare.mid(1, bare.size() - 2); // without its quotes
        Recordset name = db.Query(QString::fromUtf8(d.numberingName), {d.name(table), bare});
        if (!name.isValid() || name.IsEOF() || name.isNullAt(1))
            return failed(BookCopyFailure::ReadFailed, table, db);
        Numbering n;
        n.sequence = name.textAt(1);
        // The name comes from the server, quoted by it.
        Recordset mark = db.Query(QString::fromUtf8(d.numberingMark).arg(n.sequence));
        if (!mark.isValid() || mark.IsEOF())
            return failed(BookCopyFailure::ReadFailed, table, db);
        n.issued = mark.integerAt(2) != 0 ? mark.integerAt(1) : mark.integerAt(1) - 1;
        Recordset top = db.Query(
            QStringLiteral("SELECT max(%1) FROM %2").arg(d.name(number), d.name(table)));
        if (!top.isValid() || top.IsEOF())
            return failed(BookCopyFailure::ReadFailed, table, db);
        n.issued = std::max(n.issued, top.integerAt(1));
        out.insert(table, n);
    }
    return {};
}

// Each numbering set past the numbers copied in and past every number it
// gave out before (`before`, read before the rows were replaced).  A table
// whose highest number is the largest there is would have none left to give:
// the copy is refused rather than stored with a table no row can be added to.
BookCopyResult setNumbering(Database &db, const QHash<QString, Numbering> &before)
{
    const SqlDialect &d = db.dialect();
    for (const QString &table : tableNames()) {
        const auto n = before.constFind(table);
        if (n == before.cend())
            continue;
        Recordset top = db.Query(QStringLiteral("SELECT max(%1) FROM %2")
                                     .arg(d.name(numberColumn(table)), d.name(table)));
        if (!top.isValid() || top.IsEOF())
            return failed(BookCopyFailure::WriteFailed, table, db);
        const qint64 issued = std::max(n->issued, top.integerAt(1));
        top.CloseRecordset();
        if (issued == std::numeric_limits<qint64>::max())
            return {BookCopyFailure::Exhausted, table};
        if (!db.Query(QString::fromUtf8(d.setNumbering), {n->sequence, issued + 1}).isValid())
            return failed(BookCopyFailure::WriteFailed, table, db);
    }
    return {};
}

// The stamp table's count of restores, added to a book made by an earlier
// version, in a short action of its own: made inside the copy, its lock
// would keep every desk's 5-second refresh waiting until the copy ends.
bool addRestoreCount(Database &db)
{
    const SqlDialect &d = db.dialect();
    if (!*d.addRestoreCount)
        return true;
    Recordset columns =
        db.Query(QString::fromUtf8(d.columnNamesQuery), {QString::fromUtf8(d.stampTable)});
    if (!columns.isValid())
        return false;
    for (; !columns.IsEOF(); columns.MoveNext())
        if (columns.textAt(1) == QLatin1String("restores"))
            return true;
    columns.CloseRecordset();
    return db.ExecuteSql(QString::fromUtf8(d.addRestoreCount));
}

// Reading a whole book as of one moment where other desks may be writing
// it: the reads run in one transaction of their own, ended (rolled back:
// nothing was written) when this goes.
class Snapshot {
public:
    explicit Snapshot(Database &db)
    {
        const char *statement = db.dialect().snapshotReads;
        if (!*statement)
            return;
        tx_.emplace(db);
        ok_ = tx_->isActive() && db.ExecuteSql(QString::fromUtf8(statement));
    }
    bool ok() const { return ok_; }

private:
    std::optional<Transaction> tx_;
    bool ok_ = true;
};

// The rows of a book copied into the shared book `into` (a connection of
// the copy's own, as the book's owner) as one action that holds the book
// alone from its start: `openSource` then gives the book to copy (the slow
// check of a backup file runs while the book is held, so no desk's action
// lands between the user's confirmation and the copy), `makeRoom` checks
// that the book is empty or removes its rows, the rows are copied, each
// numbering is set past every number it gave out, and a restore is counted
// so that every desk reads the book again.
enum class CopyKind { Upload, Restore };
template <class OpenSource, class MakeRoom>
BookCopyResult copyIntoShared(Database &into, CopyKind kind, const BookCopyProgress &progress,
                              const BookCopyFaults &failAt, OpenSource openSource,
                              MakeRoom makeRoom)
{
    if (!addRestoreCount(into))
        return failed(BookCopyFailure::WriteFailed, {}, into);
    Transaction tx(into);
    if (!tx.isActive() || injected(failAt, BookCopyStep::Hold, into) || !holdBookAlone(into))
        return failed(BookCopyFailure::WriteFailed, {}, into);
    QHash<QString, Numbering> numbering;
    if (BookCopyResult read = readNumbering(into, numbering); !read.ok())
        return read;
    Database *from = nullptr;
    if (BookCopyResult opened = openSource(from); !opened.ok())
        return opened;
    if (injected(failAt, BookCopyStep::MakeRoom, into))
        return failed(BookCopyFailure::WriteFailed, {}, into);
    if (BookCopyResult room = makeRoom(); !room.ok())
        return room;
    BookCopyResult out = copyRows(*from, into, progress, failAt);
    if (!out.ok())
        return out;
    if (injected(failAt, BookCopyStep::Numbering, into))
        return failed(BookCopyFailure::WriteFailed, {}, into);
    if (BookCopyResult numbered = setNumbering(into, numbering); !numbered.ok())
        return numbered;
    const SqlDialect &d = into.dialect();
    if (kind == CopyKind::Restore && *d.countRestore) {
        if (!into.ExecuteSql(QString::fromUtf8(d.countRestore)))
            return failed(BookCopyFailure::WriteFailed, {}, into);
        Recordset count =
            into.Query(QStringLiteral("SELECT restores FROM %1").arg(QString::fromUtf8(d.stampTable)));
        if (!count.isValid() || count.IsEOF())
            return failed(BookCopyFailure::WriteFailed, {}, into);
        out.restores = count.integerAt(1);
    }
    if (injected(failAt, BookCopyStep::Commit, into) || !tx.commit())
        return failed(BookCopyFailure::WriteFailed, {}, into);
    return out;
}

// The rows of `from` copied into a new file book at `path` (an empty file),
// in one transaction; the book is closed again when this returns.
BookCopyResult copyIntoFile(Database &from, const QString &path, const BookCopyProgress &progress,
                            const BookCopyFaults &failAt)
{
    Database copy;
    if (copy.open(path) != Database::OpenResult::Created)
        return {BookCopyFailure::WriteFailed,
                copy.lastError().isEmpty() ? copy.failureText() : copy.lastError()};
    Snapshot reading(from);
    if (!reading.ok() || injected(failAt, BookCopyStep::Hold, from))
        return failed(BookCopyFailure::ReadFailed, {}, from);
    if (*copy.dialect().bulkWriteSetup
        && !copy.ExecuteSql(QString::fromUtf8(copy.dialect().bulkWriteSetup)))
        return failed(BookCopyFailure::WriteFailed, {}, copy);
    Transaction tx(copy);
    if (!tx.isActive())
        return failed(BookCopyFailure::WriteFailed, {}, copy);
    BookCopyResult out = copyRows(from, copy, progress, failAt);
    if (out.ok() && !tx.commit())
        return failed(BookCopyFailure::WriteFailed, {}, copy);
    return out;
}

} // namespace

QString BookCopyResult::reason() const
{
    switch (kind) {
    case BookCopyFailure::None:
        return QString();
    case BookCopyFailure::NotEmpty:
        return QStringLiteral("共享账本里已经有数据，不能再上传本机账本");
    case BookCopyFailure::CannotOpen:
        return QStringLiteral("打不开账本：") + words;
    case BookCopyFailure::ReadFailed:
        return QStringLiteral("读取账本失败：") + words;
    case BookCopyFailure::WriteFailed:
        return QStringLiteral("写入账本失败：") + words;
    case BookCopyFailure::Cancelled:
        return QStringLiteral("已取消，什么也没有复制");
    case BookCopyFailure::Exhausted:
        return QStringLiteral("“%1”表的编号已经用到最大，复制后再也不能添加记录").arg(words);
    }
    return QString();
}

BookCopyResult uploadBook(Database &from, const PgSettings &to, const BookCopyProgress &progress,
                          const BookCopyFaults &failAt)
{
    Database shared;
    PgOpenResult opened = shared.openShared(to);
    if (opened.kind == PgOpenFailure::NotOurSchema)
        opened = shared.createShared(to);
    if (!opened.ok())
        return {BookCopyFailure::CannotOpen, opened.text()};

    return copyIntoShared(
        shared, CopyKind::Upload, progress, failAt,
        [&from](Database *&source) -> BookCopyResult {
            source = &from;
            return {};
        },
        [&shared]() -> BookCopyResult {
            for (const QString &table : tableNames()) {
                Recordset rs = shared.Query(
                    QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(shared.dialect().name(table)));
                if (!rs.isValid())
                    return failed(BookCopyFailure::ReadFailed, table, shared);
                if (!rs.IsEOF())
                    return {BookCopyFailure::NotEmpty, table};
            }
            return {};
        });
}

BookCopyResult saveSharedBook(Database &from, const QString &path, const BookCopyProgress &progress,
                              const BookCopyFaults &failAt)
{
    // The copy is an SQLite book made under the checked write's temporary
    // name beside `path`; only a whole and checked copy is renamed over it.
    CheckedWrite file(path);
    if (!file.open())
        return {BookCopyFailure::WriteFailed, file.result().reason};
    const QString temp = file.pathForWriter();
    BookCopyResult out = copyIntoFile(from, temp, progress, failAt);
    if (out.ok()) {
        // Checked as a backup is: it is restored anywhere like one.
        const ProbeResult check = probeDatabaseFile(temp, ProbeDepth::Integrity);
        if (check != ProbeResult::Good)
            out = {BookCopyFailure::WriteFailed, probeResultText(check)};
    }
    if (out.ok() && failAt && failAt(BookCopyStep::Commit))
        out = {BookCopyFailure::WriteFailed, QStringLiteral("injected")};
    if (out.ok()) {
        const WriteResult written = file.commit();
        if (written.ok())
            return out;
        out = {BookCopyFailure::WriteFailed, written.reason};
    }
    file.cancel();
    QFile::remove(temp + QStringLiteral("-journal"));
    return out;
}

BookCopyResult restoreIntoShared(const PgSettings &owner, const QString &file,
                                 const BookCopyProgress &progress, const BookCopyFaults &failAt)
{
    Database into;
    const PgOpenResult opened = into.openShared(owner);
    if (!opened.ok())
        return {BookCopyFailure::CannotOpen, opened.text()};
    Database source;
    return copyIntoShared(
        into, CopyKind::Restore, progress, failAt,
        [&](Database *&from) -> BookCopyResult {
            // Only a good book of ours is read, as a file nothing changes: no
            // log beside it is played, nothing is written beside it.
            const ProbeResult check = probeDatabaseFile(file, ProbeDepth::Content);
            if (check != ProbeResult::Good)
                return {BookCopyFailure::CannotOpen, probeResultText(check)};
            if (!source.openForReading(file, Database::Reading::Frozen))
                return {BookCopyFailure::CannotOpen, source.lastError()};
            from = &source;
            return {};
        },
        [&into]() -> BookCopyResult {
            for (const QString &table : tableNames())
                if (!into.ExecuteSql(
                        QStringLiteral("DELETE FROM %1").arg(into.dialect().name(table))))
                    return failed(BookCopyFailure::WriteFailed, table, into);
            return {};
        });
}

} // namespace moquan
