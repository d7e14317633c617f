#pragma once
#include "chrome/FramedWindow.h"

#include "store/BookCopy.h"

#include <memory>
#include <optional>

class QTimer;

namespace moquan {

struct BackupResult;
class BackupRun;

// The message of a backup that failed at close: "自动备份失败：" and the
// reason in Chinese, with SQLite's or the system's words, where they gave
// any, in parentheses after it.
QString backupFailureMessage(const BackupResult &result);

// The bar drawn while the automatic backup finishes at exit.
class ProgressCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCanvas(QWidget *parent) : QWidget(parent) {}
    void setStep(int step)
    {
        step_ = step;
        update();
    }
    int step() const { return step_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int step_ = 0;
};

// Opened modally by the close sequence: starts the backup on creation and
// copies a share of it at each of 100 steps of 10 ms while its bar fills;
// the bar never passes the copy, and at the last step what is left is
// copied and the program ends.  Closed before that, the backup is finished
// all the same and the program goes on.  A shared book is backed up as a
// file book of the same name (backUpSharedBook), copied whole at the first
// step with the bar following the copy.
class BackupProgressWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit BackupProgressWindow(QWidget *parent = nullptr);
    ~BackupProgressWindow() override;
    int step() const { return step_; }
    // Whether the backup has ended with a good copy in place.
    bool backupMade() const;
    void done(int result) override;

private:
    void tick();
    // Ends the backup and says why when it failed (once).
    void finishBackup();
    // The shared book's copy, run once.
    void copySharedBook();
    ProgressCanvas *canvas_;
    QTimer *timer_;
    std::unique_ptr<BackupRun> run_;       // the desk's file; null for a shared book
    std::optional<BookCopyResult> shared_; // a shared book's copy, once made
    bool told_ = false;
    int step_ = 0;
};

} // namespace moquan
