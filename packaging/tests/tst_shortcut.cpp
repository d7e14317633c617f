// The desktop and autostart entries the program writes for itself: valid for
// desktop-file-validate, started by a real launcher (GLib's, as GNOME and
// most desktops use it) with the program and the data directory intact
// whatever characters their paths hold, and showing the program's icon.
#include "platform/Shortcuts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kIconFile = QStringLiteral("net.moquan.Moquan.svg");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A string value of a desktop entry as a reader sees it.
QString unescapeValue(const QString &raw)
{
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        const QChar c = raw[++i];
        out += c == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : c == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
               : c == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
               : c == QLatin1Char('s') ? QChar(QLatin1Char(' '))
                                       : c;
    }
    return out;
}

QString keyValue(const QString &entry, const QString &key)
{
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return unescapeValue(line.mid(key.size() + 1));
    }
    return {};
}

} // namespace

class TestShortcut : public QObject {
    Q_OBJECT
private slots:
    void launches_data();
    void launches();
};

void TestShortcut::launches_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("programDir");
    QTest::addColumn<QString>("dataDir");

    QTest::newRow("installed, plain paths") << true << "usr" << "home/.local/share/moquan";
    QTest::newRow("build tree, plain paths") << false << "src/build" << "data";
    QTest::newRow("blanks and Chinese") << false << "我的 程序/build" << "账本 二〇二四";
    QTest::newRow("shell characters") << true << "opt/a$HOME`id`\"q\"" << "d\\x 'single' ;&|*?";
    // Only in the data directory: GLib looks for an entry's program before it
    // reads the "%%" escapes, so no launcher of it starts a program whose
    // path holds "%".
    QTest::newRow("percent signs") << false << "build" << "100% %f %U %%";
    QTest::newRow("line break and equals") << true << "p" << "x\nExec=rm -rf ~\ny=1";
}

void TestShortcut::launches()
{
    QFETCH(bool, installed);
    QFETCH(QString, programDir);
    QFETCH(QString, dataDir);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A stand-in for the program that records the arguments it was given,
    // one per NUL-ended record.
    const QString record = root.filePath(QStringLiteral("args"));
    const QString base = root.filePath(programDir);
    const QString exe = installed ? base + QStringLiteral("/bin/moquan") : base + QStringLiteral("/moquan");
    const QString icon = installed ? base + QStringLiteral("/share/icons/hicolor/scalable/apps/") + kIconFile
                                   : base + QLatin1Char('/') + kIconFile;
    QVERIFY(writeFile(exe, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(writeFile(icon, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    const QString data = root.filePath(dataDir);
    QVERIFY(QDir().mkpath(data));

    const QString folder = root.filePath(QStringLiteral("Desktop"));
    QVERIFY(moquan::writeShortcut(folder, exe, data));
    const QString entry = folder + QLatin1Char('/') + moquan::shortcutFileName();

    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entry});
    QVERIFY(validate.waitForFinished(10000));
    const QByteArray complaints = validate.readAll();
    QVERIFY2(validate.exitCode() == 0 && complaints.isEmpty(), complaints.constData());

    QCOMPARE(keyValue(entry, QStringLiteral("Icon")), icon);
    QCOMPARE(keyValue(entry, QStringLiteral("Path")), data);

    QProcess launch;
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
    QVERIFY(launch.waitForFinished(10000));
    QVERIFY2(launch.exitCode() == 0, launch.readAll().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(record).size() > 0, 5000);
    QFile args(record);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QList<QByteArray> got = args.readAll().split('\0');
    got.removeLast();
    QCOMPARE(got, (QList<QByteArray>{"--data-dir", data.toUtf8()}));
}

QTEST_GUILESS_MAIN(TestShortcut)
#include "tst_shortcut.moc"
