/*
 * Tests the settings file: keys written under a section read back in place and in order, and the
 * bytes on disk show none of the names, values or password hashes in plain form. Odd or
 * hand-written lines are read by fixed rules. A damaged file reads as empty, is kept aside under
 * the next free ".bad" number, and the next write starts a fresh file. The typed accessors in
 * settings:: sit on top of it, and the file also carries the GBK conversion, the one-way password
 * hash, the reversible scrambling and the shared book settings, all tested here. Each test that
 * touches the file first makes a TestHome, so it starts with no settings file.
 */
#include "platform/Gbk.h"
#include "platform/LoginPassword.h"
#include "platform/ProtectedFile.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "support/TestHome.h"

#include <QFile>
#include <QTest>

using namespace moquan;

namespace {
// The section most tests write to and read from.
const QString S = QStringLiteral("软件设置");

// Writes the lines as the file format holds them (GBK, each ending in CRLF) through the
// protected-file writer, bypassing SettingsFile::write, so a test can place lines that write would
// never produce.
void writeRawLines(const QString &file, const QStringList &lines)
{
    QByteArray plain;
    for (const QString &l : lines)
        plain += toGbk(l) + "\r\n";
    QVERIFY(writeProtectedFile(file, "9157", plain));
}
} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstWriteCreatesSectionAndKey()
    {
        TestHome home;
        QVERIFY(!QFile::exists(SettingsFile::path()));
        // The first write creates the file, the section line and the key together.
        QVERIFY(SettingsFile::write(S, "自动备份", "1"));
        QCOMPARE(SettingsFile::lines(SettingsFile::path()), QStringList({"[软件设置]", "自动备份=1"}));
        QVERIFY(SettingsFile::write(S, "自动升级", "1"));
        QVERIFY(SettingsFile::write(S, "自动创建快捷方式", "0"));
        QCOMPARE(SettingsFile::lines(SettingsFile::path()),
                 QStringList({"[软件设置]", "自动备份=1", "自动升级=1", "自动创建快捷方式=0"}));
        // Replacing keeps the place and the order of the others.
        QVERIFY(SettingsFile::write(S, "自动备份", "0"));
        QCOMPARE(SettingsFile::lines(SettingsFile::path()),
                 QStringList({"[软件设置]", "自动备份=0", "自动升级=1", "自动创建快捷方式=0"}));
        QCOMPARE(SettingsFile::read(S, "自动备份"), QString("0"));
        // A key the section lacks reads as a null string when no default is given.
        QCOMPARE(SettingsFile::read(S, "没有"), QString());
        // The third argument is returned when the section itself is missing.
        QCOMPARE(SettingsFile::read("别的", "自动备份", "默认"), QString("默认"));
    }

    void nothingReadableOnDisk()
    {
        TestHome home;
        SettingsFile::write(S, "自动备份", "1");
        const QString hash = hashPassword("ruvel");
        SettingsFile::write(S, "请设置密码", hash);
        QFile f(SettingsFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray raw = f.readAll();
        // Each word is looked for both in GBK, the encoding of the lines, and in UTF-8, so neither
        // form of it may be stored readably.
        for (const QString &word : {QString("软件设置"), QString("自动备份"), QString("请设置密码"),
                                    hash}) {
            QVERIFY(!raw.contains(toGbk(word)));
            QVERIFY(!raw.contains(word.toUtf8()));
        }
        // Even the tail of a plain "key=1" line must be absent, so the values are hidden as well
        // as the names.
        QVERIFY(!raw.contains("=1\r\n"));
    }

    // Each row is refused by write; the section of the last row is only a blank, which counts as
    // empty.
    void refusesEmptyValues_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("empty value") << S << "自动备份" << "";
        QTest::newRow("blank value") << S << "自动备份" << "  ";
        QTest::newRow("empty key") << S << "" << "1";
        QTest::newRow("blank section") << " " << "自动备份" << "1";
    }
    void refusesEmptyValues()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestHome home;
        // A valid file exists first, so the check below proves that a refused write leaves
        // existing bytes unchanged, not merely that no file is made.
        SettingsFile::write(S, "自动备份", "1");
        QFile f(SettingsFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        QVERIFY(!SettingsFile::write(section, key, value));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void oddLines()
    {
        TestHome home;
        const QString file = SettingsFile::path();
        // A section line with a leading blank is not the section.
        writeRawLines(file, {" [软件设置]", "自动备份=1"});
        QCOMPARE(SettingsFile::read(S, "自动备份"), QString());
        // Since the indented line is not a section, the write appends a new section after all the
        // old lines, which stay as they were.
        QVERIFY(SettingsFile::write(S, "自动备份", "0"));
        QCOMPARE(SettingsFile::lines(file),
                 QStringList({" [软件设置]", "自动备份=1", "[软件设置]", "自动备份=0"}));
        // Once a real section exists, the read finds it and ignores the indented one above.
        QCOMPARE(SettingsFile::read(S, "自动备份"), QString("0"));

        // Blanks around the key are forgiven, around the value kept.
        writeRawLines(file, {"[软件设置]", " 自动备份 = 1 ", "注释行", "[其它]", "a=b"});
        // The key matches after trimming, but the value keeps its leading and trailing blanks: " 1
        // " is returned as it stands.
        QCOMPARE(SettingsFile::read(S, "自动备份"), QString(" 1 "));
        // A value holding "=" cannot be read back.
        writeRawLines(file, {"[软件设置]", "k=a=b"});
        // A line with two "=" signs yields no value for its key, so the read gives a null string.
        QCOMPARE(SettingsFile::read(S, "k"), QString());
        // A new key goes at the end of its section, before the next one; the
        // section name's Latin letters match in any case.
        writeRawLines(file, {"[abc]", "x=1", "注释行", "[其它]", "a=b"});
        // "ABC" finds "[abc]"; y=2 lands after the comment line, the last line of that section,
        // and before "[其它]".
        QVERIFY(SettingsFile::write("ABC", "y", "2"));
        QCOMPARE(SettingsFile::lines(file), QStringList({"[abc]", "x=1", "注释行", "y=2", "[其它]", "a=b"}));
        // A replaced key keeps its own spelling.
        QVERIFY(SettingsFile::write("abc", "x", "9"));
        QCOMPARE(SettingsFile::lines(file).at(1), QString("x=9"));
    }

    void damagedFileIsKeptAsideUnderANewNumber()
    {
        TestHome home;
        const QString file = SettingsFile::path();
        // One copy of the damaged bytes per round, compared at the end with the files kept aside.
        QByteArray damaged[2];
        for (int round = 0; round < 2; ++round) {
            QVERIFY(SettingsFile::write(S, "自动备份", "0"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            damaged[round] = f.readAll();
            // Round 0 flips the last byte and round 1 the byte before it, so the two damaged files
            // differ and each kept copy can be told apart.
            damaged[round][damaged[round].size() - 1 - round] ^= 0x55;
            QVERIFY(f.seek(0));
            f.write(damaged[round]);
            f.close();
            // One flipped byte is enough for the file to be judged Damaged.
            QCOMPARE(SettingsFile::state(file), SettingsFileState::Damaged);
            QCOMPARE(SettingsFile::read(S, "自动备份"), QString());
            // Writing over a damaged file moves it aside and starts over, so only the new key
            // remains and the old 自动备份=0 is gone.
            QVERIFY(SettingsFile::write(S, "自动升级", "1"));
            QCOMPARE(SettingsFile::lines(file), QStringList({"[软件设置]", "自动升级=1"}));
        }
        // The second damage went to the next number; the first copy is untouched.
        for (int round = 0; round < 2; ++round) {
            // Round 0 went to ".bad1" and round 1 to ".bad2", each byte for byte as it was
            // damaged.
            QFile kept(file + ".bad" + QString::number(round + 1));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), damaged[round]);
        }
        QVERIFY(!QFile::exists(file + ".bad3"));
    }

    void typedAccessorsOverADamagedFile()
    {
        TestHome home;
        const QString file = SettingsFile::path();
        // These two settings differ from the first-run values, so the reads after the damage show
        // that the defaults are used rather than these.
        QVERIFY(settings::setAutoBackup(false));
        QVERIFY(settings::setAutoShortcut(true));
        QFile f(file);
        // Cutting the file to 10 bytes, without opening it, is enough to damage it.
        QVERIFY(f.resize(10));
        // Read as on the first run, not as "everything off".
        QVERIFY(settings::autoBackup());
        QVERIFY(settings::autoUpgrade());
        QVERIFY(!settings::autoShortcut());
        QVERIFY(!settings::askPassword());
        // A write brings the whole first-run file back, not this key alone.
        QVERIFY(settings::setAskPassword(true));
        // The rebuilt file holds the three first-run values in their order, then the new key at
        // the end.
        QCOMPARE(SettingsFile::lines(file), QStringList({"[软件设置]", "自动备份=1", "自动升级=1",
                                                         "自动创建快捷方式=0", "设置软件密码=1"}));
        QVERIFY(QFile::exists(file + ".bad1"));
    }

    void passwordHash_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("wrong");
        // Each wrong guess differs from the password only in case, a trailing blank, or by being
        // empty.
        QTest::newRow("default") << "ruvel" << QStringList({"Ruvel", "ruvel ", ""});
        // GBK has no emoji: a GBK-based form would make these "a" and "".
        QTest::newRow("emoji") << "a😀" << QStringList({"a", "a?", "a😁", ""});
        QTest::newRow("emoji only") << "😀😀" << QStringList({"", "😀", "?"});
        // Trimmed forms must not match, so blanks inside and around the password count.
        QTest::newRow("blanks and CJK") << " 密码 1 " << QStringList({"密码 1", " 密码 1"});
    }
    void passwordHash()
    {
        QFETCH(QString, password);
        QFETCH(QStringList, wrong);
        const QString stored = hashPassword(password);
        QVERIFY(passwordMatches(password, stored));
        for (const QString &other : wrong)
            QVERIFY2(!passwordMatches(other, stored), qPrintable(other));
        // One-way: the file holds no form of the password that reads back.
        QVERIFY(QByteArray::fromHex(stored.toLatin1()).startsWith("$argon2id$"));
        const QByteArray utf8 = password.toUtf8();
        // Checks both the uppercase hex of the UTF-8 bytes in the stored text and the raw bytes
        // once the hex is decoded.
        QVERIFY(!stored.toLatin1().contains(utf8.toHex().toUpper()));
        QVERIFY(!QByteArray::fromHex(stored.toLatin1()).contains(utf8));
        // A fresh salt each time.
        QVERIFY(hashPassword(password) != stored);
    }

    void malformedStoredPasswordNeverMatches()
    {
        // A null value, text that is not hex, a reversible scrambled form, and an Argon2id prefix
        // with nothing after it must each fail to match instead of being accepted.
        for (const QString &stored : {QString(), QString("ZZ"), ScramblePassword("ruvel"),
                                      QString::fromLatin1(QByteArray("$argon2id$v=19$").toHex())})
            QVERIFY(!passwordMatches("ruvel", stored));
    }

    void passwordScrambling_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("scrambled");
        QTest::newRow("default") << "ruvel" << "12C2C61AF1";
        QTest::newRow("chinese") << "密码123" << "A36B7294ACBF1E";
        QTest::newRow("empty") << "" << "";
    }
    // Each known pair must hold in both directions; an empty password scrambles to empty text.
    void passwordScrambling()
    {
        QFETCH(QString, password);
        QFETCH(QString, scrambled);
        QCOMPARE(ScramblePassword(password), scrambled);
        QCOMPARE(UnscramblePassword(scrambled), password);
    }

    // Both directions of the GBK conversion, empty and null included: a
    // blank settings line and an empty password reach them.
    void gbkConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("gbk");
        QTest::addColumn<QString>("back");
        QTest::newRow("null") << QString() << QByteArray() << QString();
        QTest::newRow("empty") << QString("") << QByteArray("") << QString("");
        QTest::newRow("ascii") << "a=1" << QByteArray("a=1") << "a=1";
        // Two Chinese characters become four bytes, two per character.
        QTest::newRow("chinese") << "软件" << QByteArray("\xc8\xed\xbc\xfe") << "软件";
        // Characters GBK lacks are dropped whole, even alone.
        QTest::newRow("emoji only") << "😀" << QByteArray() << QString("");
        // Only the emoji is dropped; the letters on both sides are kept in order.
        QTest::newRow("emoji between") << "a😀b" << QByteArray("ab") << "ab";
    }
    void gbkConversion()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, gbk);
        QFETCH(QString, back);
        const QByteArray bytes = toGbk(text);
        // Sizes are compared separately from contents, so a stray trailing byte shows up as a size
        // mismatch.
        QCOMPARE(bytes.size(), gbk.size());
        QCOMPARE(bytes, gbk);
        QCOMPARE(fromGbk(bytes), back);
        QCOMPARE(fromGbk(gbk), back);
        // A lone lead byte or an undecodable pair is skipped, never read past.
        QCOMPARE(fromGbk(gbk + QByteArray("\xc8")), back);
        QCOMPARE(fromGbk(QByteArray("\xff\xff") + gbk), back);
    }

    void passwordRoundTrip()
    {
        for (const QString &p : {QString("a"), QString("Pass Word 1"), QString(" 中文 "),
                                 QString(200, QChar('x'))}) {
            const QString s = ScramblePassword(p);
            // Two uppercase hex digits per GBK byte: "ruvel" is 5 bytes and scrambles to the 10
            // digits "12C2C61AF1".
            QCOMPARE(s.size(), toGbk(p).size() * 2);
            QCOMPARE(s, s.toUpper());
            QCOMPARE(UnscramblePassword(s), p);
        }
        // A last odd digit is ignored.
        QCOMPARE(UnscramblePassword("12C2C61AF1F"), QString("ruvel"));
    }

    // The shared book's settings come back as they were written, also an
    // empty server or password and a "=" or blank inside one, and the
    // password is in no form readable in the file's bytes.
    void sharedBookSettings_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "192.168.1.20"
                               << "Kasse2026!";
        QTest::newRow("'=' and blanks") << "laden.local"
                                        << " a=b c= ";
        QTest::newRow("Chinese") << "服务器"
                                 << "墨泉密码abc";
        QTest::newRow("empty server and password") << ""
                                                   << "";
    }
    void sharedBookSettings()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        TestHome home;
        // Set first, so the check after setSharedBook shows that writing the shared book leaves
        // other keys alone.
        QVERIFY(settings::setAutoBackup(true));
        settings::SharedBookSettings b;
        b.use = true;
        b.server = server;
        b.port = 6543;
        b.database = "laden";
        b.user = "kassa";
        b.password = password;
        b.requireTls = true;
        QVERIFY(settings::setSharedBook(b));
        // Every field, including an empty server or password or one holding "=" or blanks,
        // compares equal after a round trip.
        QCOMPARE(settings::sharedBook(), b);
        QVERIFY(settings::autoBackup());
        // Only the use flag changes; every other field reads back as before.
        QVERIFY(settings::setUseSharedBook(false));
        b.use = false;
        QCOMPARE(settings::sharedBook(), b);

        // A blank password has no form worth searching for in the bytes.
        if (password.trimmed().isEmpty())
            return;
        QFile f(SettingsFile::path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The database and user names are also checked, so they are not stored readably either.
        for (const QByteArray &form :
             {password.toUtf8(), toGbk(password), password.toUtf8().toPercentEncoding(),
              QByteArray("laden"), QByteArray("kassa")})
            QVERIFY2(!bytes.contains(form), form.constData());
    }

    // A setting never written reads as the desk's own file.
    void sharedBookNeverSet()
    {
        TestHome home;
        // With no file at all, the shared book reads as default settings.
        QCOMPARE(settings::sharedBook(), settings::SharedBookSettings{});
        // Writing the first-run defaults does not add any shared book setting.
        QVERIFY(settings::writeFirstRunDefaults());
        QCOMPARE(settings::sharedBook(), settings::SharedBookSettings{});
    }

    // 验证服务器证书 and its CA file come back as written; a file written
    // before they existed (only 必须加密) reads as it did.
    void sharedBookVerifyServer()
    {
        TestHome home;
        // Only the old 必须加密 key is written, as a file from before the newer keys would hold it.
        QVERIFY(SettingsFile::write(kSettingsSection, settings::key::sharedTls,
                                    QStringLiteral("1")));
        settings::SharedBookSettings before = settings::sharedBook();
        QVERIFY(before.requireTls);
        QVERIFY(!before.verifyServer);
        QVERIFY(before.caFile.isEmpty());
        settings::SharedBookSettings b;
        b.server = QStringLiteral("账本服务器.local");
        b.database = QStringLiteral("moquan");
        b.user = QStringLiteral("moquan_desk");
        b.verifyServer = true;
        b.requireTls = true;
        b.caFile = QStringLiteral("/home/店员/证书 a=b.crt");
        QVERIFY(settings::setSharedBook(b));
        QCOMPARE(settings::sharedBook(), b);
        // With certificate checking on, the old key still reads "1", so a reader that knows only
        // that key still requires TLS.
        QCOMPARE(SettingsFile::read(kSettingsSection, settings::key::sharedTls),
                 QStringLiteral("1"));
    }
};

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
