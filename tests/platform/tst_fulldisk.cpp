// Every writer of the program on a full disk: a small tmpfs holds the data
// folder, is filled to a given free space, and each writer then writes over
// an old file.  Where the new file does not fit, the old one stays byte for
// byte, the failure is told (in Chinese), and no temporary file is left.
#include "app/BasicSettingsWindow.h"
#include "catalog/ProductListWindow.h"
#include "chrome/PrintToFile.h"
#include "chrome/PictureBox.h"
#include "chrome/PictureFiles.h"
#include "dashboard/YearChartWindow.h"
#include "listtools/ListExport.h"
#include "listtools/XlsWriter.h"
#include "notes/NoteStore.h"
#include "platform/DataDirectory.h"
#include "platform/RegistryMarks.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Shortcuts.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/Restore.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Large enough for the database and the old files, small enough to fill in
// a moment.
const char *const kMountOptions = "size=4m";
// fillLeaving cuts the filler to a whole multiple of this many bytes, and the free-space check
// after filling allows up to 64 of these (262,144 bytes) of slack.
constexpr qint64 kPage = 4096;

// Returns the bytes an unprivileged writer may still use on the file system holding path, as
// f_bavail blocks times f_frsize; for example 6 blocks of 4096 give 24,576. Returns -1 when
// statvfs fails.
qint64 freeBytes(const QString &path)
{
    // Zero-initialised so no field is read uninitialised.
    struct statvfs s {};
    return ::statvfs(QFile::encodeName(path).constData(), &s) == 0
        ? qint64(s.f_bavail) * qint64(s.f_frsize)
        : -1;
}

// Fills the file system of `folder` with one file until `leave` bytes (whole
// pages) are free.
bool fillLeaving(const QString &folder, qint64 leave)
{
    // The name must stay "filler": filesIn leaves it out and the tests delete it by that name.
    const QByteArray name = QFile::encodeName(folder + "/filler");
    // O_TRUNC empties a filler left from an earlier call, so the count in size starts from zero
    // bytes.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // Writes 64 KB chunks until write returns 0 or fails, which on a full tmpfs is the no-space
    // error; short writes are still added through n.
    const QByteArray chunk(64 * 1024, 'f');
    qint64 size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n <= 0)
            break;
        size += n;
    }
    // Shrinks the filler to give back about leave bytes, rounded so only whole pages are freed.
    // With 200 pages written and leave 24,576 (6 pages), the length becomes 194 pages. If leave is
    // larger than what was written, qMax empties the filler, and with leave 0 the disk stays full.
    const bool ok = ::ftruncate(fd, qMax<qint64>(0, (size - leave) / kPage * kPage)) == 0;
    ::close(fd);
    return ok;
}

// Names of the folder's files, hidden ones included, but the filler.
QStringList filesIn(const QString &folder)
{
    // Hidden and System are included so a leftover temporary file still shows up even if its name
    // starts with a dot. Sorting by name makes the before and after lists comparable with
    // QCOMPARE.
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Removed so that the lists taken before and after filling differ only by what a writer left
    // behind.
    names.removeAll("filler");
    return names;
}

} // namespace

// Mounts one small tmpfs for the whole run and gives each test row a fresh data folder on it. The
// database, the settings and the registry file are pointed into that folder through environment
// variables.
class TestFullDisk : public QObject {
    Q_OBJECT
    QTemporaryDir mountPoint;
    // A temporary folder on the ordinary disk, used for the configuration folder and the audio
    // source, so they take no space on the tmpfs.
    QTemporaryDir elsewhere;
    // Set only when the mount worked; it guards the unmount and the emptying of the mount point.
    bool mounted = false;
    // Replaced in init before every test function and every data row.
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        // Keeps configuration writes off the small disk; the registry row moves this onto the disk
        // on its own, and cleanup puts it back.
        qputenv("XDG_CONFIG_HOME", elsewhere.filePath("config").toUtf8());
        // Mounting needs privileges; a QSKIP here in initTestCase skips every test of the class.
        mounted = ::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0,
                          kMountOptions)
            == 0;
        // errno is read right after the failed mount, before any other call can change it.
        if (!mounted)
            QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs here (%1; mounting needs "
                                            "root or CAP_SYS_ADMIN), so no disk can be filled")
                                 .arg(QString::fromLocal8Bit(strerror(errno)))));
    }
    void cleanupTestCase()
    {
        // The database file lives on the tmpfs, so it is closed before the mount is detached.
        database().close();
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("MOQUAN_HOME");
    }

    // Each test function and each data row gets new scripted dialogs, so messages from an earlier
    // row never reach its checks.
    void init() { dlg = ScriptedDialogs::installNew(); }
    // Each row starts on an empty disk.
    void cleanup()
    {
        // Closes the database before its file is deleted, and resets XDG_CONFIG_HOME because the
        // registry row pointed it into a folder that is removed here.
        database().close();
        qputenv("XDG_CONFIG_HOME", elsewhere.filePath("config").toUtf8());
        if (mounted)
            for (const QString &name :
                 QDir(mountPoint.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                QFileInfo(mountPoint.filePath(name)).isDir()
                    ? void(QDir(mountPoint.filePath(name)).removeRecursively())
                    : void(QFile::remove(mountPoint.filePath(name)));
    }

    // Two free sizes per writer. At 0 bytes nothing fits. At 24 KB only the settings, the
    // autostart entry and the registry marks fit, because the other writers produce files larger
    // than that.
    void writers_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("free");
        QTest::addColumn<bool>("fits"); // the new file fits into what is free
        // 24 * 1024 is 6 pages of kPage.
        for (const qint64 free : {qint64(0), qint64(24 * 1024)}) {
            // Gives tags such as "settings, 24 KB free"; the tag is also the row's folder name.
            const QByteArray kb = QByteArray::number(free / 1024) + " KB free";
            // The settings and the desktop entry are a few hundred bytes; the
            // others are made larger than 24 KB.
            QTest::newRow("settings, " + kb) << "settings" << free << (free > 0);
            QTest::newRow("export, " + kb) << "export" << free << false;
            QTest::newRow("xls workbook, " + kb) << "xls" << free << false;
            QTest::newRow("picture, " + kb) << "picture" << free << false;
            QTest::newRow("audio copy, " + kb) << "audio" << free << false;
            QTest::newRow("autostart entry, " + kb) << "autostart" << free << (free > 0);
            QTest::newRow("registry marks, " + kb) << "registry" << free << (free > 0);
            QTest::newRow("backup, " + kb) << "backup" << free << false;
        }
    }
    void writers()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, free);
        QFETCH(bool, fits);
        // A fresh data folder on the small disk for each row.
        const QString data = mountPoint.filePath(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(data));
        // Set before the database is opened, so this row's database goes into its own folder.
        qputenv("MOQUAN_HOME", data.toUtf8());
        // Created shows the folder really was empty.
        QCOMPARE(database().open(databasePath()), Database::OpenResult::Created);
        {
            // 400 rows, each with 100 CJK characters (300 bytes in UTF-8), give about 120,000
            // bytes of text, which is enough to make the export, the workbook and the backup
            // larger than 24 KB.
            Transaction tx(database());
            ProductRow row;
            row.introduction = QString(100, QChar(u'介'));
            for (int i = 0; i < 400; ++i) {
                row.name = QStringLiteral("产品%1").arg(i);
                CHECKED(insertProductRow(database(), row));
            }
            QVERIFY(tx.commit());
        }

        // The old file each writer writes over, and what it brings.
        QString old;
        // The default old content; the settings and registry rows replace it with their own.
        QByteArray oldBytes = "the old file";
        // The source lies on the ordinary disk, so only the copy needs room on the tmpfs.
        const QString chosenAudio = elsewhere.filePath("lesson.wav");
        if (writer == "settings") {
            // The settings file written here is the old file, so its bytes are read back rather
            // than written.
            QVERIFY(settings::writeFirstRunDefaults());
            old = SettingsFile::path();
            oldBytes = fileBytes(old);
        } else if (writer == "export" || writer == "xls") {
            old = data + "/old.xls";
        } else if (writer == "picture") {
            old = data + "/old.jpg";
        } else if (writer == "audio") {
            QVERIFY(QDir(data).mkdir("wav"));
            old = data + "/wav/lesson.wav";
            // A 64 KB source, larger than the 24 KB left free.
            CHECKED(writeFile(chosenAudio, QByteArray(64 * 1024, 'a')));
        } else if (writer == "backup") {
            QVERIFY(QDir().mkpath(backupDirectory()));
            // Today's name, the name that makeBackup is called with below.
            old = backupDirectory() + "/" + backupFileName(QDate::currentDate());
        } else if (writer == "registry") {
            // Moves the configuration folder onto the small disk so that the registry file
            // competes for its space.
            qputenv("XDG_CONFIG_HOME", (data + "/config").toUtf8());
            old = registryFilePath();
            QVERIFY(QDir().mkpath(QFileInfo(old).absolutePath()));
            // Software/data is a value the program does not write; the success branch checks that
            // it survives.
            oldBytes = "[Software]\ndata=http://example.com/help\nInstall=/old/place\n";
        } else {
            QVERIFY(QDir(data).mkdir("autostart"));
            old = data + "/autostart/" + shortcutFileName();
        }
        // The settings file already exists from writeFirstRunDefaults.
        if (writer != "settings")
            CHECKED(writeFile(old, oldBytes));
        const QString folder = QFileInfo(old).absolutePath();
        // Taken before filling, so an exact comparison afterwards catches any temporary or
        // half-written file.
        const QStringList before = filesIn(folder);

        // Fills the whole mount, not just the row's folder, because free space is shared across
        // the file system.
        QVERIFY(fillLeaving(mountPoint.path(), free));
        const qint64 freeNow = freeBytes(mountPoint.path());
        // Rounding in fillLeaving only ever leaves more than asked, so the lower bound is exact
        // and the upper bound allows 64 pages of slack.
        QVERIFY2(freeNow >= free && freeNow < free + 64 * kPage,
                 qPrintable(QString::number(freeNow)));

        QString message;
        bool written = false;
        if (writer == "settings") {
            BasicSettingsWindow w;
            // Toggling one option makes the saved file differ from the old one, which the success
            // branch requires.
            child<QCheckBox>(&w, "自动升级")->toggle();
            click(&w, "保存");
            message = dlg->lastMessage();
            // The window reports only through dialogs, so the last message decides whether it
            // wrote.
            written = message == "设置成功！";
            // The success text must appear exactly when it was the last message, not earlier in a
            // chain of messages.
            QCOMPARE(dlg->messages().contains("设置成功！"), written);
        } else if (writer == "export") {
            ListExporter exporter;
            written = exporter.exportTo(productExport(), old) == ExportResult::Written;
            message = exporter.problem();
        } else if (writer == "xls") {
            QList<QList<QVariant>> rows;
            for (int i = 0; i < 400; ++i)
                rows.append({QString(100, QChar(u'介')) + QString::number(i), i});
            written = saveXlsWorkbook(old, "产品列表", {"产品介绍", "ID"}, rows, &message);
        } else if (writer == "picture") {
            PictureBox box;
            // The PNG is padded by 64 KB so the picture cannot fit in 24 KB; answerFile scripts
            // the save dialog to return the old path.
            box.setBytes(imageBytes("PNG") + QByteArray(64 * 1024, 'p'));
            dlg->answerFile(old);
            pictureFiles::save(&box, nullptr);
            // A picture save that works shows no message at all.
            written = dlg->messages().isEmpty();
            message = dlg->lastMessage();
        } else if (writer == "audio") {
            NoteStore store(NoteKind::Course, database());
            const Result<QString> kept = store.keepAudio(chosenAudio);
            written = kept.ok();
            message = kept.reason();
        } else if (writer == "backup") {
            const BackupResult made = makeBackup(database(), QDate::currentDate());
            written = made.ok();
            message = made.reason();
        } else if (writer == "registry") {
            // A new install path, so the success branch can see Software/Install change.
            const WriteResult r = writeRegistryMarks("/new/place");
            written = r.ok();
            message = r.reason;
        } else {
            const WriteResult r = writeShortcut(folder, "/usr/bin/moquan", data);
            written = r.ok();
            message = r.reason;
        }
        // Logs each row's outcome and free space.
        qInfo("%s | %lld bytes free | %s", qPrintable(writer), freeNow,
              qPrintable(written ? QStringLiteral("written") : message));

        QCOMPARE(written, fits);
        // Frees the disk before the checks.
        QDir(mountPoint.path()).remove("filler");
        if (fits) {
            // The writer really replaced the file.
            QVERIFY(fileBytes(old) != oldBytes);
            // Even a successful write leaves no extra file beside it.
            QCOMPARE(filesIn(folder), before);
            if (writer == "registry") {
                // The values the program does not write are kept.
                const QSettings reg(old, QSettings::IniFormat);
                QCOMPARE(reg.value("Software/data").toString(), QString("http://example.com/help"));
                QCOMPARE(reg.value("Software/Install").toString(), QString("/new/place"));
            }
            return;
        }
        // Byte-for-byte, the old file is unchanged.
        QCOMPARE(fileBytes(old), oldBytes);
        // The file systems' word, or SQLite's for the backup.
        QVERIFY2(message.contains("磁盘已满") || message.contains("磁盘空间不足"),
                 qPrintable(message));
        // Nothing new beside it: no temporary file, no half copy.
        QCOMPARE(filesIn(folder), before);
    }

    // A restore on a disk without room for its copies is told as a full
    // disk before anything is written, not as a backup that cannot be read.
    void restoreOnANearlyFullDisk()
    {
        // Its own folder on the tmpfs, emptied afterwards by cleanup.
        const QString data = mountPoint.filePath("restore");
        QVERIFY(QDir().mkpath(data));
        qputenv("MOQUAN_HOME", data.toUtf8());
        QCOMPARE(database().open(databasePath()), Database::OpenResult::Created);
        {
            Transaction tx(database());
            ProductRow row;
            row.introduction = QString(100, QChar(u'介'));
            for (int i = 0; i < 400; ++i) {
                row.name = QStringLiteral("产品%1").arg(i);
                CHECKED(insertProductRow(database(), row));
            }
            QVERIFY(tx.commit());
        }
        // Made while the disk still has room, so the backup is whole and readable.
        QVERIFY(makeBackup(database(), QDate(2011, 3, 5)).ok());
        // Closed so the database file can be snapshotted and then restored over.
        database().close();
        const QByteArray before = fileBytes(databasePath());
        const QStringList dataBefore = filesIn(data);
        const QStringList backupsBefore = filesIn(backupDirectory());

        // 24 KB is less than the copies of a 400-row database need.
        QVERIFY(fillLeaving(mountPoint.path(), 24 * 1024));
        const RestoreOutcome r =
            restoreDatabase(backupDirectory() + "/" + backupFileName(QDate(2011, 3, 5)));
        // Removed before the checks so they run with room again.
        QDir(mountPoint.path()).remove("filler");
        QCOMPARE(r.result, RestoreOutcome::Result::Failed);
        // The fixed start, middle and end of the reason are checked, while the sizes between them
        // are left free.
        QVERIFY2(r.reason.startsWith("磁盘空间不足：还原需要约 ") && r.reason.contains("数据文件夹所在的磁盘只剩 ")
                     && r.reason.endsWith("数据库没有改动。"),
                 qPrintable(r.reason));
        // The database, the data folder and the backup folder are each unchanged.
        QCOMPARE(fileBytes(databasePath()), before);
        QCOMPARE(filesIn(data), dataBefore);
        QCOMPARE(filesIn(backupDirectory()), backupsBefore);
    }

    // Printing to a PDF over an old one: Qt's writer reports no failed
    // write, so on a full disk it used to leave a cut-off file in place of
    // the old one.  With room again, the same print replaces it whole.
    void printsOverAnOldPdf_data()
    {
        // One row per window that prints; each tag becomes its own data folder.
        QTest::addColumn<QString>("window");
        QTest::newRow("list") << "list";
        QTest::newRow("year chart") << "chart";
    }
    void printsOverAnOldPdf()
    {
        QFETCH(QString, window);
        const QString data = mountPoint.filePath(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(data));
        qputenv("MOQUAN_HOME", data.toUtf8());
        // No transaction here; each insert commits on its own.
        QCOMPARE(database().open(databasePath()), Database::OpenResult::Created);
        {
            ProductRow row;
            for (int i = 0; i < 60; ++i) {
                row.name = QStringLiteral("产品%1").arg(i);
                CHECKED(insertProductRow(database(), row));
            }
        }
        const QString old = data + "/old.pdf";
        // A small file that only looks like a PDF, so the bytes compared later are known exactly.
        const QByteArray oldBytes = "%PDF-1.4 the old file\n%%EOF\n";
        CHECKED(writeFile(old, oldBytes));
        const QStringList before = filesIn(data);
        // Each call scripts the preview to save as old and builds a new window. The chart window
        // is shown before its button is clicked.
        const auto print = [&] {
            dlg->answerPreviewToPdf(old);
            if (window == "list") {
                ProductListWindow w;
                click(&w, "打印列表");
            } else {
                YearChartWindow w(StatisticsMode::Sales, 2011);
                w.show();
                click(&w, "打印");
            }
        };

        // Leaves no free bytes, so the first print cannot be written whole.
        QVERIFY(fillLeaving(mountPoint.path(), 0));
        print();
        QDir(mountPoint.path()).remove("filler");
        QCOMPARE(fileBytes(old), oldBytes);
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        // The message names the path of the PDF.
        QCOMPARE(dlg->lastMessage(),
                 QString("打印失败：PDF 文件“%1”没有写成（写出的文件不完整，可能是磁盘已满）。\n"
                         "原来的文件没有改动。")
                     .arg(old));
        QCOMPARE(filesIn(data), before);

        // Clears the first print's messages so the second must produce none; the filler is already
        // removed.
        dlg->clear();
        print();
        QCOMPARE(dlg->messages(), QStringList());
        // The second print, made with room again, writes a whole file over the old one.
        QVERIFY(isWholePdf(old));
        QProcess text;
        // pdftotext with "-" writes the text to standard output; the run may take up to 20
        // seconds, and the output must contain the window's title.
        text.start("/usr/bin/pdftotext", {old, "-"});
        QVERIFY(text.waitForFinished(20000));
        QCOMPARE(text.exitCode(), 0);
        QVERIFY2(QString::fromUtf8(text.readAllStandardOutput())
                     .contains(window == "list" ? "产品列表" : "2011年销售月统计"),
                 qPrintable(old));
        // Neither print left any other file behind.
        QCOMPARE(filesIn(data), before);
    }
};

// Expands to main(), and the moc include builds the Q_OBJECT code of this class.
QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
