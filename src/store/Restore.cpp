#include "store/Restore.h"

#include "platform/DataDirectory.h"
#include "platform/SystemError.h"
#include "store/Database.h"
#include "store/DatabaseProbe.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace moquan {

namespace {

// The new database is written beside the old one, so the swap is a rename
// within one folder.
const QString kIncomingSuffix = QStringLiteral(".restore");
const QString kTempSuffix = QStringLiteral(".tmp");
// The scratch folder of a candidate's copy (QTemporaryDir fills the Xs).
const QString kScratchTemplate = QStringLiteral(".restore-XXXXXX");

// Rows copied between two reports of the progress: often enough for the bar
// to move every fraction of a second, rarely enough to cost nothing.
constexpr qint64 kRowsPerReport = 10000;
// A book whose numbering has fewer numbers left than this records no more
// sales before long; ours never come near (a billion rows), so such a
// candidate was made by hand or damaged.
constexpr qint64 kLeastNumbersLeft = 1000000000;

// What a file's type is, from lstat: a link is never taken for what it
// points at.
bool isPlainFile(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isPlainFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Free bytes for this user on the file system of `folder`; -1 when unknown.
qint64 freeBytes(const QString &folder)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0)
        return -1;
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool onSameDisk(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

QByteArray native(const QString &path) { return QFile::encodeName(path); }

bool syncToDisk(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A step that a test asks to fail reports what a full disk reports.
bool injected(const std::function<bool(RestoreStep)> &failAt, RestoreStep step, int *error)
{
    if (failAt && failAt(step)) {
        *error = ENOSPC;
        return true;
    }
    return false;
}

// Copies a file's bytes and makes them reach the disk; 0, or the errno of the
// first failure (the half-written target is then removed).
int copyFile(const QString &from, const QString &to)
{
    const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int error = 0;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), size_t(buffer.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += put;
        }
        if (error)
            break;
    }
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (error)
        ::unlink(native(to).constData());
    return error;
}

bool sameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    }
    return true;
}

// What SQLite keeps beside a database while it writes.  The -shm is only
// an index of the -wal and is rebuilt from it.
const char *const kLogSuffixes[] = {"-journal", "-wal"};

void removeLogsBeside(const QString &path)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A crash in the middle of a write leaves our database with a journal (or,
// for a WAL-mode file put there by hand, a -wal holding committed changes)
// that the next open plays back.  It is played back now, so the copy kept
// aside is the database as it was last committed.
void settleLogs(const QString &path)
{
    if (!QFileInfo::exists(path + QStringLiteral("-journal"))
        && !QFileInfo::exists(path + QStringLiteral("-wal")))
        return;
    if (probeDatabaseFile(path, ProbeDepth::Tables) != ProbeResult::Good)
        return;
    Database db;
    db.open(path); // plays a journal back, takes a -wal into the file
}

// Logs that settling could not play into the database (it is damaged) are
// never deleted unread: they go aside with the copy of the database, under
// its name, so the two can be put back together.
int keepLogsAside(const QString &dbPath, const QString &asidePath)
{
    for (const char *suffix : kLogSuffixes) {
        const QString log = dbPath + QLatin1String(suffix);
        if (!QFileInfo::exists(log))
            continue;
        if (asidePath.isEmpty())
            return EEXIST;
        if (std::rename(native(log).constData(),
                        native(asidePath + QLatin1String(suffix)).constData())
            != 0)
            return errno;
    }
    QFile::remove(dbPath + QStringLiteral("-shm"));
    return 0;
}

// Copies `from` to `to` through a temporary name: written, synced, compared
// byte for byte, then renamed into place.  0 or an errno (EIO when the copy
// differs from its source).
int verifiedCopy(const QString &from, const QString &to)
{
    const QString temp = to + kTempSuffix;
    int error = copyFile(from, temp);
    if (!error && !sameBytes(from, temp))
        error = EIO;
    if (!error && std::rename(native(temp).constData(), native(to).constData()) != 0)
        error = errno;
    if (error)
        QFile::remove(temp);
    else
        syncToDisk(QFileInfo(to).absolutePath());
    return error;
}

QString freeAsideName()
{
    const QDir dir(backupDirectory());
    const QDateTime now = QDateTime::currentDateTime();
    QString name = keptAsideFileName(now);
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = keptAsideFileName(now).replace(QStringLiteral(".kemotari"),
                                              QStringLiteral("-%1.kemotari").arg(n));
    return name;
}

QString quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Why the candidate's rows do not fit our tables, from the failure of the
// statement that copied them.
QString misfitText(const QString &table, const Database &db)
{
    return QStringLiteral("备份中“%1”表的数据不符合本软件的数据表（%2）")
        .arg(table, db.failureText());
}

// The candidate as SQLite would read it after a crash: copied into `dir`
// with its logs, which are played into the copy.  Everything else of the
// restore reads that copy, so nothing is ever made beside the candidate.
// A copy that could not be written (the disk is full) sets *writeError; a
// candidate that could not be read is refused with *reason.
QString recoveredCopy(const QString &candidate, const QTemporaryDir &dir, QString *reason,
                      int *writeError)
{
    const QString copy = dir.filePath(QStringLiteral("candidate.db"));
    for (const char *suffix : {"", "-wal", "-journal"}) {
        if (!QFileInfo::exists(candidate + QLatin1String(suffix)))
            continue;
        const int error = copyFile(candidate + QLatin1String(suffix), copy + QLatin1String(suffix));
        if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS) {
            *writeError = error;
            return QString();
        }
        if (error) {
            *reason = probeResultText(ProbeResult::Unreadable);
            return QString();
        }
    }
    if (!recoverLogs(copy)) {
        *reason = probeResultText(ProbeResult::Damaged);
        return QString();
    }
    const ProbeResult check = probeDatabaseFile(copy, ProbeDepth::Content);
    if (check != ProbeResult::Good) {
        *reason = probeResultText(check);
        return QString();
    }
    return copy;
}

struct Built {
    int error = 0;  // an errno: the new database could not be written
    QString misfit; // or: the candidate's rows do not fit (refused)
    bool cancelled = false;
};

// Counts the rows an INSERT … SELECT has read, as an SQL function called
// once for each row (SQLite tells no count while a statement runs), and
// tells the progress every kRowsPerReport rows.
struct RowCounter {
    const RestoreProgress *progress = nullptr;
    qint64 done = 0;
    qint64 total = 0;
    bool stopped = false;

    static void tick(sqlite3_context *context, int, sqlite3_value **)
    {
        auto *self = static_cast<RowCounter *>(sqlite3_user_data(context));
        if (++self->done % kRowsPerReport == 0 && !self->report()) {
            sqlite3_result_error(context, "cancelled", -1);
            return;
        }
        sqlite3_result_int(context, 1);
    }
    bool report()
    {
        if (!stopped && progress && *progress && !(*progress)(done, total))
            stopped = true;
        return !stopped;
    }
};

// A fresh database of ours at `target`, made by the code that makes a new
// book, holding the rows of our tables in `source`, column by column, in one
// transaction.  Whatever else the source holds (triggers, views, indexes,
// tables or columns of its own) is not carried; the STRICT tables refuse a
// value of the wrong type, and a count that differs is a failure.
Built buildFromRows(const QString &source, const QString &target,
                    const RestoreProgress &progress)
{
    Built out;
    Database fresh;
    if (fresh.open(target) != Database::OpenResult::Created) {
        out.error = fresh.lastFailure() == DbFailure::DiskFull ? ENOSPC
            : fresh.lastFailure() == DbFailure::ReadOnly       ? EACCES
                                                               : EIO;
        return out;
    }
    // The source is read as plain data: no function its schema names runs.
    fresh.ExecuteSql(QStringLiteral("PRAGMA trusted_schema=OFF"));
    if (!fresh.ExecuteSql(QStringLiteral("ATTACH DATABASE ? AS candidate"), {source})) {
        out.error = EIO;
        return out;
    }
    // Only our own statements may call the counter, never the candidate's
    // schema.
    RowCounter counter;
    counter.progress = &progress;
    sqlite3_create_function_v2(fresh.handle(), "moquan_row_copied", 0,
                               SQLITE_UTF8 | SQLITE_DIRECTONLY, &counter, &RowCounter::tick,
                               nullptr, nullptr, nullptr);
    {
        Transaction tx(fresh);
        QHash<QString, qint64> counts;
        for (const QString &table : tableNames()) {
            Recordset count =
                fresh.Query(QStringLiteral("SELECT count(*) FROM candidate.%1").arg(quoted(table)));
            if (!count.isValid()) {
                out.misfit = misfitText(table, fresh);
                return out;
            }
            counts.insert(table, count.integerAt(1));
            counter.total += count.integerAt(1);
        }
        if (!counter.report()) {
            out.cancelled = true;
            return out;
        }
        for (const QString &table : tableNames()) {
            QStringList columns;
            for (const QString &c : tableColumns(table))
                columns << quoted(c);
            const QString list = columns.join(QLatin1Char(','));
            const qint64 before = counter.done;
            if (!fresh.ExecuteSql(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM "
                                                 "candidate.%1 WHERE moquan_row_copied()")
                                      .arg(quoted(table), list))) {
                if (counter.stopped)
                    out.cancelled = true;
                else if (fresh.lastFailure() == DbFailure::DiskFull)
                    out.error = ENOSPC;
                else
                    out.misfit = misfitText(table, fresh);
                return out;
            }
            if (fresh.changes() != counts.value(table)
                || counter.done - before != counts.value(table)) {
                out.error = EIO;
                return out;
            }
            if (!counter.report()) {
                out.cancelled = true;
                return out;
            }
        }
        // Numbers of deleted rows are not given out again (AUTOINCREMENT):
        // the candidate's counters carry over where they are higher.
        Recordset hasSequence = fresh.Query(QStringLiteral(
            "SELECT 1 FROM candidate.sqlite_master WHERE type='table' AND name='sqlite_sequence'"));
        const bool carrySequence = hasSequence.isValid() && !hasSequence.IsEOF();
        hasSequence.CloseRecordset();
        if (carrySequence
            && !fresh.ExecuteSql(QStringLiteral(
                "UPDATE main.sqlite_sequence SET seq = (SELECT max(s.seq) FROM "
                "candidate.sqlite_sequence s "
                "WHERE s.name = main.sqlite_sequence.name AND typeof(s.seq) = 'integer') "
                "WHERE seq < (SELECT max(s.seq) FROM candidate.sqlite_sequence s "
                "WHERE s.name = main.sqlite_sequence.name AND typeof(s.seq) = 'integer')"))) {
            out.error = EIO;
            return out;
        }
        // A book whose numbering has run out takes no new row: every sale
        // after the restore would fail.  A row of the highest number moves
        // the counter there as it is copied, so the counters tell both.
        Recordset used = fresh.Query(
            QStringLiteral("SELECT name, seq FROM main.sqlite_sequence WHERE seq > ? "
                           "ORDER BY seq DESC LIMIT 1"),
            {std::numeric_limits<qint64>::max() - kLeastNumbersLeft});
        if (!used.isValid()) {
            out.error = EIO;
            return out;
        }
        if (!used.IsEOF()) {
            out.misfit = QStringLiteral("备份中“%1”表的编号已经用尽（已用到 %2），"
                                        "还原后将无法再记录新的数据")
                             .arg(used.textAt(1))
                             .arg(used.integerAt(2));
            return out;
        }
        used.CloseRecordset();
        if (!tx.commit()) {
            out.error = fresh.lastFailure() == DbFailure::DiskFull ? ENOSPC : EIO;
            return out;
        }
    }
    fresh.ExecuteSql(QStringLiteral("DETACH DATABASE candidate"));
    fresh.close();
    if (!syncToDisk(target))
        out.error = errno ? errno : EIO;
    return out;
}

// "还原前…" copies are whole databases; the newest few are enough to go back.
// Ordered by the time in their names (a second copy within one second is
// "…秒-2").
void pruneKeptAside(int keep)
{
    QDir dir(backupDirectory());
    QStringList names = dir.entryList({QStringLiteral("还原前*.kemotari")}, QDir::Files);
    const auto key = [](const QString &name) {
        static const QRegularExpression suffix(QStringLiteral("-(\\d+)\\.kemotari$"));
        const QRegularExpressionMatch m = suffix.match(name);
        const int n = m.hasMatch() ? m.captured(1).toInt() : 1;
        QString stem = name;
        if (m.hasMatch())
            stem.chop(m.capturedLength(0));
        else
            stem.chop(int(qstrlen(".kemotari")));
        return stem + QStringLiteral("#%1").arg(n, 6, 10, QLatin1Char('0'));
    };
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return key(a) < key(b); });
    for (int i = 0; i + keep < names.size(); ++i) {
        QFile::remove(dir.filePath(names[i]));
        for (const char *suffix : kLogSuffixes)
            QFile::remove(dir.filePath(names[i]) + QLatin1String(suffix));
    }
}

} // namespace

QString keptAsideFileName(const QDateTime &when)
{
    return QStringLiteral("还原前") + when.toString(QStringLiteral("yyyy年MM月dd日HH时mm分ss秒"))
        + QStringLiteral(".kemotari");
}

void removeRestoreLeftovers()
{
    // The new database under its temporary name, and its journal.
    const QString incoming = databasePath() + kIncomingSuffix;
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        if (isPlainFile(incoming + QLatin1String(suffix)))
            QFile::remove(incoming + QLatin1String(suffix));
    // The half copies of the database kept aside, each as large as the
    // database: no name of the backup set, so nothing else removes them.
    static const QRegularExpression halfCopy(QStringLiteral("^还原前.*\\.kemotari\\.tmp$"));
    const QDir kept(backupDirectory());
    for (const QString &name : kept.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (halfCopy.match(name).hasMatch() && isPlainFile(kept.filePath(name)))
            QFile::remove(kept.filePath(name));
    // The scratch folders of candidates' copies (a link of that name is not
    // ours to follow).
    static const QRegularExpression scratch(QStringLiteral("^\\.restore-[A-Za-z0-9]{6}$"));
    const QDir data(dataDirectory());
    for (const QString &name :
         data.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (scratch.match(name).hasMatch() && isPlainFolder(data.filePath(name)))
            QDir(data.filePath(name)).removeRecursively();
}

RestoreOutcome restoreDatabase(const QString &candidate,
                               const std::function<bool(RestoreStep)> &failAt,
                               const RestoreProgress &progress)
{
    RestoreOutcome out;
    const ProbeResult first = probeDatabaseFile(candidate, ProbeDepth::Tables);
    if (first != ProbeResult::Good) {
        out.result = RestoreOutcome::Result::Refused;
        out.reason = probeResultText(first);
        return out;
    }
    // SQLite attaches no database of another text encoding to ours, and this
    // program never writes one: such a file is refused by name.
    {
        QFile file(candidate);
        const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(60) : QByteArray();
        const quint32 encoding =
            header.size() == 60 ? qFromBigEndian<quint32>(header.constData() + 56) : 1;
        if (encoding == 2 || encoding == 3) {
            out.result = RestoreOutcome::Result::Refused;
            out.reason = QStringLiteral("备份文件的文字编码是 UTF-16，本软件只能还原 UTF-8 "
                                        "编码的数据库（本软件做的备份都是 UTF-8）");
            return out;
        }
    }

    const QString dbPath = databasePath();
    const QString incoming = dbPath + kIncomingSuffix;
    removeRestoreLeftovers(); // what a kill during an earlier restore left
    int error = 0;

    // The room a restore takes, asked before anything is written: the copy
    // of the candidate and the new database beside ours (at most as large as
    // the candidate), and the copy of ours kept aside.
    {
        qint64 candidateBytes = 0;
        for (const char *suffix : {"", "-wal", "-journal"})
            candidateBytes += QFileInfo(candidate + QLatin1String(suffix)).size();
        const qint64 asideBytes = QFileInfo(dbPath).size();
        const QString data = dataDirectory();
        const QString backups =
            QFileInfo::exists(backupDirectory()) ? backupDirectory() : dataDirectory();
        const bool oneDisk = onSameDisk(data, backups);
        const qint64 dataNeeds = 2 * candidateBytes + (oneDisk ? asideBytes : 0);
        const qint64 dataFree = freeBytes(data);
        const qint64 backupsFree = oneDisk ? dataFree : freeBytes(backups);
        const bool short1 = dataFree >= 0 && dataFree < dataNeeds;
        const bool short2 = !oneDisk && backupsFree >= 0 && backupsFree < asideBytes;
        if (short1 || short2) {
            out.reason = QStringLiteral("磁盘空间不足：还原需要约 %1 MB，%2所在的磁盘只剩 %3 MB。"
                                        "数据库没有改动。")
                             .arg(megabytes(short1 ? dataNeeds : asideBytes),
                                  short1 ? QStringLiteral("数据文件夹") : QStringLiteral("备份文件夹"),
                                  megabytes(short1 ? dataFree : backupsFree));
            return out;
        }
    }

    // 1. The candidate is read from a copy of our own on which its logs are
    //    recovered, and only its rows are taken, into a fresh database made
    //    beside ours.  A candidate whose rows do not fit is refused here, with
    //    nothing written anywhere but the scratch folder.
    {
        QTemporaryDir scratch(QDir(dataDirectory()).filePath(kScratchTemplate));
        if (!scratch.isValid()) {
            out.reason = QStringLiteral("无法在数据目录中建立临时文件夹，数据库没有改动。");
            return out;
        }
        QString refusal;
        int copyError = 0;
        const QString source = recoveredCopy(candidate, scratch, &refusal, &copyError);
        if (copyError) {
            out.reason = QStringLiteral("无法把备份复制到数据文件夹（") + systemErrorText(copyError)
                + QStringLiteral("），数据库没有改动。");
            return out;
        }
        if (source.isEmpty()) {
            out.result = RestoreOutcome::Result::Refused;
            out.reason = refusal;
            return out;
        }
        Built built;
        if (injected(failAt, RestoreStep::CopyIn, &error))
            built.error = error;
        else
            built = buildFromRows(source, incoming, progress);
        if (!built.misfit.isEmpty() || built.error || built.cancelled) {
            removeLogsBeside(incoming);
            QFile::remove(incoming);
            if (built.cancelled) {
                out.result = RestoreOutcome::Result::Cancelled;
                out.reason = QStringLiteral("还原已取消，数据库没有改动。");
            } else if (!built.misfit.isEmpty()) {
                out.result = RestoreOutcome::Result::Refused;
                out.reason = built.misfit;
            } else {
                out.reason = QStringLiteral("无法写入还原的数据库（") + systemErrorText(built.error)
                    + QStringLiteral("），数据库没有改动。");
            }
            return out;
        }
    }

    // 2. The database as it is goes aside; without that copy nothing else
    //    happens.
    settleLogs(dbPath);
    const QFileInfo current(dbPath);
    QString asidePath;
    if (current.exists() && current.size() > 0) {
        if (!QDir().mkpath(backupDirectory())) {
            QFile::remove(incoming);
            out.reason = QStringLiteral("无法创建备份目录，数据库没有改动。");
            return out;
        }
        const QString aside = freeAsideName();
        if (!injected(failAt, RestoreStep::KeepAside, &error))
            error = verifiedCopy(dbPath, QDir(backupDirectory()).filePath(aside));
        if (error) {
            QFile::remove(incoming);
            out.reason = QStringLiteral("无法保存当前数据库的副本（") + systemErrorText(error)
                + QStringLiteral("），数据库没有改动。");
            return out;
        }
        out.keptAside = aside;
        asidePath = QDir(backupDirectory()).filePath(aside);
    }

    // 3. The swap.  A log of the old database beside the new one would be
    //    played into it at the next open and ruin it; one that could not be
    //    settled goes aside with the old database's copy.
    error = keepLogsAside(dbPath, asidePath);
    if (error == EEXIST) {
        removeLogsBeside(dbPath); // no database they could belong to
        error = 0;
    }
    if (!error && !injected(failAt, RestoreStep::Replace, &error)
        && std::rename(native(incoming).constData(), native(dbPath).constData()) != 0)
        error = errno;
    if (error) {
        QFile::remove(incoming);
        out.reason = QStringLiteral("无法替换数据库文件（") + systemErrorText(error)
            + QStringLiteral("），数据库没有改动。");
        return out;
    }
    syncToDisk(QFileInfo(dbPath).absolutePath());

    // 4. The database in its place, checked once more; a bad one is replaced
    //    by the copy kept aside.
    if (!injected(failAt, RestoreStep::Check, &error)
        && probeDatabaseFile(dbPath, ProbeDepth::Integrity) == ProbeResult::Good) {
        out.result = RestoreOutcome::Result::Restored;
        pruneKeptAside(kKeptAsideCopies);
        return out;
    }
    if (!error)
        error = EIO;
    removeLogsBeside(dbPath);
    const int putBack = out.keptAside.isEmpty()
        ? (QFile::remove(dbPath) || !QFileInfo::exists(dbPath) ? 0 : EIO)
        : verifiedCopy(asidePath, dbPath);
    if (putBack == 0) {
        out.reason = QStringLiteral("还原后的数据库检查失败（") + systemErrorText(error)
            + QStringLiteral("），已恢复原来的数据库。");
    } else {
        out.reason = QStringLiteral("还原后的数据库检查失败，原来的数据库也无法放回（")
            + systemErrorText(putBack) + QStringLiteral("）。原来的数据库保存在备份目录中：")
            + out.keptAside;
    }
    return out;
}

} // namespace moquan
