#pragma once
// The one way the program writes a file it keeps (settings, exports, saved
// pictures, audio copies, desktop entries): the new bytes go to a temporary
// file beside the target, every write is checked (a short write or a full
// disk is a failure), the file is synced and its size checked, and only then
// is it renamed over the old one and the folder synced.  On any failure the
// temporary file is removed and the old file is left byte for byte as it was.
//
// QSaveFile is not enough on its own: on a full disk Qt 6.4.2's commit()
// reported success after write() had failed with ENOSPC, and the rename put
// an emptied file in place of the old one.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace moquan {

// How a checked write ended.
struct WriteResult {
    int error = 0;  // errno of the step that failed; 0 when written
    QString reason; // why, in Chinese; empty when written
    bool ok() const { return error == 0 && reason.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// The steps of a checked write, in order; tests make each fail in turn.
enum class WriteStep { Open, Write, Sync, Size, Rename, SyncFolder };

// A write in progress.  Open it, write (directly or through device() for a
// writer that takes a QIODevice), then commit().  Destroyed uncommitted, it
// removes its temporary file and leaves the target untouched.
class CheckedWrite {
public:
    // `mode` is the permission bits the file gets; -1 keeps those of the
    // file it replaces, and gives a new file 0666 less the umask.
    explicit CheckedWrite(const QString &path, int mode = -1);
    ~CheckedWrite();
    CheckedWrite(const CheckedWrite &) = delete;
    CheckedWrite &operator=(const CheckedWrite &) = delete;

    // Makes the temporary file.  Refuses a target that is a folder or an
    // existing file that is read-only: its mode has no write bit (also where
    // the program runs as root, which the system would let write it) or the
    // system refuses this user.
    bool open();
    bool write(const char *data, qint64 size);
    bool write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }
    // A device over write(), open for writing once open() has succeeded; its
    // errorString() is the Chinese reason of a failed write.
    QIODevice &device();
    // For a writer that writes the file by its name (an SQLite database made
    // in it): the temporary file's path once open() has succeeded, else
    // empty.  The writer checks what it wrote, so commit() then checks no
    // size; the writer must have closed the file before commit() or cancel().
    QString pathForWriter();
    // Syncs, checks the size, renames over the target and syncs the folder.
    WriteResult commit();
    // Drops the temporary file; the target stays as it was.
    void cancel();

    // The outcome so far: the first failure, or ok.
    const WriteResult &result() const;
    QString path() const;

    // Tests: called at each step; a nonzero return makes that step fail with
    // that errno (a Write fails after writing part of its bytes).  Empty to
    // stop.
    static void setFaultForTesting(std::function<int(WriteStep)> fault);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Writes `bytes` as the whole file at `path`.
WriteResult writeFileChecked(const QString &path, const QByteArray &bytes, int mode = -1);
// Copies the file `from` to `to` (read in pieces, so a long recording never
// sits whole in memory).
WriteResult copyFileChecked(const QString &from, const QString &to, int mode = -1);
// Whether an existing file at `path` would be refused as read-only by open().
bool isReadOnlyFile(const QString &path);
// Removes the temporary files that checked writes killed part-way left in
// `folder` (".rivi.kemotari.0123abcd.part": the enciphered settings, a saved
// password among them).  Only plain files of exactly that form, never
// through a link; for a folder of the program's own, while no other
// instance writes into it.  The number removed.
int removeCheckedWriteLeftovers(const QString &folder);

} // namespace moquan
