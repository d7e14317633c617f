/*
 * Runs SQLite's quick_check over a read-only connection of its own and turns the rows or the
 * failure into a HealthReport, tests whether the file and its folder can be written, and supplies
 * the Chinese messages for both. DatabaseCheck runs the check on a worker thread that shares its
 * atomic cancel_ flag; the progress handler reads that flag, and the report comes back through a
 * queued call on the object's thread before finished() is emitted.
 */
#include "store/DatabaseHealth.h"

#include "store/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <unistd.h>

namespace moquan {

namespace {

// SQLite calls this every this many virtual machine steps; a non-zero
// answer interrupts the statement.
constexpr int kCancelCheckSteps = 10000;

int cancelRequested(void *flag)
{
    // A non-zero answer makes SQLite interrupt the statement.
    return static_cast<const std::atomic_bool *>(flag)->load() ? 1 : 0;
}

bool writable(const QString &path)
{
    // Asks the system about write permission; a path that does not exist fails as not writable.
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

HealthReport quickCheckDatabase(const QString &path, const std::atomic_bool *cancel)
{
    Database db;
    if (!db.openForReading(path, Database::Reading::Shared))
        return {HealthStatus::NotChecked, db.lastError()};
    if (cancel)
        sqlite3_progress_handler(db.handle(), kCancelCheckSteps, cancelRequested,
                                 const_cast<std::atomic_bool *>(cancel));
    Recordset rs = db.Query(QStringLiteral("PRAGMA quick_check"));
    QStringList findings;
    for (; rs.isValid() && !rs.IsEOF(); rs.MoveNext())
        findings << rs.ReadColByIndex(1).toString();
    // An invalid recordset takes its own failure, or the connection's when it has none.
    const DbFailure failure = rs.isValid() ? DbFailure::None
        : rs.failure() != DbFailure::None  ? rs.failure()
                                           : db.lastFailure();
    const QString message = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    if (failure == DbFailure::Damaged)
        return {HealthStatus::Damaged, message};
    // A cancelled check says NotChecked even when quick_check ended without failure.
    if (failure != DbFailure::None || (cancel && cancel->load()))
        return {HealthStatus::NotChecked, message};
    if (findings == QStringList{QStringLiteral("ok")})
        return {HealthStatus::Ok, QString()};
    // Anything but the single row "ok" is a finding; of ten findings only the first three are
    // kept, one per line.
    return {HealthStatus::Damaged, findings.mid(0, 3).join(QLatin1Char('\n'))};
}

QString damagedDatabaseText()
{
    return QStringLiteral("数据文件已损坏，部分数据可能无法读取或保存。\n"
                          "请在“数据管理”中还原最近的备份。");
}

Writability databaseWritability(const QString &path)
{
    const QFileInfo info(path);
    // A missing file counts as writable when its folder is.
    if (info.exists() && !writable(path))
        return Writability::FileReadOnly;
    if (!writable(info.absolutePath()))
        return Writability::FolderReadOnly;
    return Writability::Writable;
}

QString writabilityText(Writability writability)
{
    switch (writability) {
    case Writability::Writable:
        return QString();
    case Writability::FileReadOnly:
        return QStringLiteral("数据文件是只读的，新的内容和修改都无法保存。");
    case Writability::FolderReadOnly:
        return QStringLiteral("数据目录是只读的，新的内容和修改都无法保存。");
    }
    return QString();
}

DatabaseCheck::DatabaseCheck(QObject *parent) : QObject(parent) {}

DatabaseCheck::~DatabaseCheck()
{
    if (thread_) {
        // Set before wait() so that the progress handler interrupts a long check and the thread
        // ends soon.
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool DatabaseCheck::isRunning() const { return thread_ && thread_->isRunning(); }

void DatabaseCheck::start(const QString &path)
{
    if (isRunning())
        return;
    // The thread of a check that has ended is deleted here, since isRunning() was false.
    delete thread_;
    cancel_ = false;
    thread_ = QThread::create([this, path] {
        const HealthReport report = quickCheckDatabase(path, &cancel_);
        // Back on this object's thread; dropped if the object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, report] {
                // The worker has nothing left to do but return.
                thread_->wait();
                report_ = report;
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
    thread_->start();
}

} // namespace moquan
