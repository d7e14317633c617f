#pragma once
// Checks of the open database that the main window runs after it shows:
// whether the file is damaged (found now rather than by a failed backup at
// close), and whether the file and its folder can be written (said at start
// rather than at the first failed save).  QtCore only.
//
// How the main window uses them, once it is shown:
//
//     const Writability w = databaseWritability(databasePath());
//     if (w != Writability::Writable)
//         dialogs().messageBox(this, writabilityText(w), ...);
//
//     check_ = new DatabaseCheck(this);          // deleted with the window
//     connect(check_, &DatabaseCheck::finished, this, [this] {
//         if (check_->report().status == HealthStatus::Damaged)
//             dialogs().messageBox(this, damagedDatabaseText(), ...);
//     });
//     check_->start(databasePath());
//
// The check runs on a thread of its own over a read-only connection of its
// own, so the window stays responsive; finished() arrives on the thread that
// owns the DatabaseCheck.  While it reads, it holds SQLite's shared lock: a
// save made at that moment waits for it (within kBusyTimeoutMs;
// a database of 10 000 products is checked in well under a second).
#include <QObject>
#include <QString>
#include <atomic>

class QThread;

namespace moquan {

enum class HealthStatus {
    Ok,
    Damaged,
    NotChecked, // could not be read now (busy, cancelled, cannot open): say nothing
};

struct HealthReport {
    HealthStatus status = HealthStatus::NotChecked;
    QString detail; // SQLite's first findings, or why it was not checked
};

// PRAGMA quick_check over a read-only connection of its own.  Blocks; safe to
// call from any thread.  Stops early, as NotChecked, once *cancel is true.
HealthReport quickCheckDatabase(const QString &path, const std::atomic_bool *cancel = nullptr);

// The message for a damaged database: what happened and where to go.
QString damagedDatabaseText();

enum class Writability {
    Writable,
    FileReadOnly,   // the database file cannot be written
    FolderReadOnly, // its folder cannot be written, so no journal can be made
                    // beside it and every save would fail
};
Writability databaseWritability(const QString &path);
// The message in Chinese; empty for Writable.
QString writabilityText(Writability writability);

// Runs quickCheckDatabase on a worker thread and reports back on this
// object's thread.  Deleting it cancels a running check and waits for the
// thread, which ends within moments.
class DatabaseCheck : public QObject {
    Q_OBJECT
public:
    explicit DatabaseCheck(QObject *parent = nullptr);
    ~DatabaseCheck() override;

    // Starts a check; ignored while one is running.
    void start(const QString &path);
    bool isRunning() const;
    // The result of the last finished check.
    HealthReport report() const { return report_; }

Q_SIGNALS:
    void finished();

private:
    QThread *thread_ = nullptr;
    std::atomic_bool cancel_{false};
    HealthReport report_;
};

} // namespace moquan
