// The checked write: every step made to fail in turn leaves the old file as
// it was and no temporary file behind; a read-only file is refused; and the
// reasons of the system's errors are Chinese.
#include "platform/CheckedWrite.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

using namespace moquan;

Q_DECLARE_METATYPE(moquan::WriteStep)

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every name in a folder, hidden ones too: a temporary file left over shows.
QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Made to fail once, at one step, while it lives.
struct Fault {
    Fault(WriteStep step, int error)
    {
        CheckedWrite::setFaultForTesting(
            [step, error](WriteStep at) { return at == step ? error : 0; });
    }
    ~Fault() { CheckedWrite::setFaultForTesting({}); }
};

} // namespace

class TestCheckedWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faultAtEachStep_data()
    {
        QTest::addColumn<WriteStep>("step");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no temporary file") << WriteStep::Open << EACCES << "没有写入权限";
        QTest::newRow("disk full part-way") << WriteStep::Write << ENOSPC << "磁盘已满";
        QTest::newRow("sync fails") << WriteStep::Sync << EIO << "磁盘读写出错";
        QTest::newRow("size differs") << WriteStep::Size << EIO << "写入的文件长度不符";
        QTest::newRow("rename fails") << WriteStep::Rename << EBUSY << "文件正被其他程序使用";
    }
    void faultAtEachStep()
    {
        QFETCH(WriteStep, step);
        QFETCH(int, error);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("old.xls");
        QVERIFY(put(path, "the old bytes"));
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        const QByteArray fresh(200 * 1024, 'n');
        Fault fault(step, error);
        for (const bool streamed : {false, true}) {
            WriteResult r;
            if (streamed) {
                CheckedWrite w(path);
                if (w.open() && w.device().write(fresh) == fresh.size())
                    r = w.commit();
                else
                    r = w.result();
            } else {
                r = writeFileChecked(path, fresh);
            }
            QVERIFY(!r);
            QCOMPARE(r.error, error);
            QCOMPARE(r.reason, reason);
            QCOMPARE(bytesOf(path), QByteArray("the old bytes"));
            QCOMPARE(modeOf(path), 0640);
            QCOMPARE(everything(dir.path()), QStringList{"old.xls"});
        }
    }

    // After the rename the new file is in place; a folder that cannot be
    // synced is still told, so nobody takes the write for safe on disk.
    void folderSyncFailsAfterTheRename()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("entry.desktop");
        QVERIFY(put(path, "old"));
        Fault fault(WriteStep::SyncFolder, EIO);
        const WriteResult r = writeFileChecked(path, "new");
        QVERIFY(!r);
        QVERIFY(r.reason.startsWith("文件已写入"));
        QCOMPARE(bytesOf(path), QByteArray("new"));
        QCOMPARE(everything(dir.path()), QStringList{"entry.desktop"});
    }

    void writesKeepingPermissionsAndLinks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.jpg");
        QVERIFY(put(path, "old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(writeFileChecked(path, "new"));
        QCOMPARE(bytesOf(path), QByteArray("new"));
        QCOMPARE(modeOf(path), 0640);
        // The caller's mode wins (the settings file is the user's alone).
        QVERIFY(writeFileChecked(path, "newer", 0600));
        QCOMPARE(modeOf(path), 0600);
        // A new file, and an empty one, are files like any other.
        QVERIFY(writeFileChecked(dir.filePath("empty"), QByteArray()));
        QCOMPARE(QFileInfo(dir.filePath("empty")).size(), 0);
        // A link stays a link; the file it names gets the bytes.
        QVERIFY(QFile::link(path, dir.filePath("link.jpg")));
        QVERIFY(writeFileChecked(dir.filePath("link.jpg"), "through the link"));
        QVERIFY(QFileInfo(dir.filePath("link.jpg")).isSymLink());
        QCOMPARE(bytesOf(path), QByteArray("through the link"));
        QCOMPARE(everything(dir.path()), QStringList({"a.jpg", "empty", "link.jpg"}));

        QVERIFY(copyFileChecked(path, dir.filePath("copy.jpg")));
        QCOMPARE(bytesOf(dir.filePath("copy.jpg")), QByteArray("through the link"));
        const WriteResult missing = copyFileChecked(dir.filePath("nothing"), dir.filePath("c2"));
        QCOMPARE(missing.error, ENOENT);
        QVERIFY(!QFile::exists(dir.filePath("c2")));
    }

    // A file whose mode has no write bit is refused even where the system
    // would let this process replace it (tests often run as root).
    void refusesWhatItMayNotReplace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("rivi.kemotari");
        QVERIFY(put(path, "old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
        QVERIFY(isReadOnlyFile(path));
        const WriteResult r = writeFileChecked(path, "new");
        QCOMPARE(r.error, EACCES);
        QCOMPARE(r.reason, QString("文件是只读的"));
        QCOMPARE(bytesOf(path), QByteArray("old"));

        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(writeFileChecked(dir.filePath("folder"), "new").error, EISDIR);
        QCOMPARE(writeFileChecked(dir.filePath("none/x"), "new").error, ENOENT);
        QCOMPARE(everything(dir.path()), QStringList({"folder", "rivi.kemotari"}));
    }

    // Every reason told to the user is a Chinese sentence, also for an
    // error without a sentence of its own (its English words follow in
    // parentheses then).
    void systemErrorsInChinese_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("EEXIST") << EEXIST << "同名的文件已经存在";
        QTest::newRow("ENOSPC") << ENOSPC << "磁盘已满";
        QTest::newRow("EACCES") << EACCES << "没有写入权限";
        QTest::newRow("EROFS") << EROFS << "所在的磁盘是只读的";
        QTest::newRow("ENOENT") << ENOENT << "文件或文件夹不存在";
        QTest::newRow("EIO") << EIO << "磁盘读写出错";
        QTest::newRow("ENOTDIR") << ENOTDIR << "文件夹不存在（同名的是一个文件）";
        QTest::newRow("EISDIR") << EISDIR << "同名的是一个文件夹";
        QTest::newRow("EPERM") << EPERM << "没有写入权限";
        QTest::newRow("EBUSY") << EBUSY << "文件正被其他程序使用";
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "文件名或路径太长";
        QTest::newRow("EDQUOT") << EDQUOT << "磁盘配额已用完";
        QTest::newRow("ENOTEMPTY") << ENOTEMPTY << "文件夹不是空的";
        QTest::newRow("rare: EHOSTDOWN") << EHOSTDOWN << "系统错误（" + QString::number(EHOSTDOWN);
    }
    void systemErrorsInChinese()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        const QString said = systemErrorText(error);
        QVERIFY2(said.startsWith(text), qPrintable(said));
        // No Latin word outside the parentheses.
        const QString outside = said.left(said.indexOf(QStringLiteral("（")));
        QVERIFY2(!outside.contains(QRegularExpression("[A-Za-z]")), qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestCheckedWrite)
#include "tst_checkedwrite.moc"
