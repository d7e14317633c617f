// MemoListWindow, CourseListWindow and NoteEditWindow driven through their
// named controls: the subject check, the dates, deleting, and the course
// audio kept as a copy under wav/.
#include "chrome/FormKit.h"
#include "notes/CoursePlayer.h"
#include "notes/NoteEditWindow.h"
#include "notes/NoteListWindow.h"
#include "notes/NoteStore.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QDir>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

// One call of the store, giving the kind of its failure (None when it
// worked or gave no reason).
using NoteCall = std::function<DbFailure(NoteStore &)>;
Q_DECLARE_METATYPE(NoteCall)

namespace {
template <class T> DbFailure failureOf(const Result<T> &r)
{
    return r.ok() || r.reason().isEmpty() ? DbFailure::None : r.kind();
}
} // namespace

class TestNotes : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

    static void fill(NoteEditWindow *e, const QString &time, const QString &subject, const QString &body = {})
    {
        child<QLineEdit>(e, "时间")->setText(time);
        child<QLineEdit>(e, "主题")->setText(subject);
        child<TextEdit>(e, "内容")->setText(body);
    }
    // Adds a note through a list window's 增加; true when the editor closed.
    template <class W> static void addThrough(W &w, const QString &time, const QString &subject,
                                              const QString &audio = {})
    {
        auto driver = whenOpen<NoteEditWindow>([&](NoteEditWindow *e) {
            fill(e, time, subject, "内容");
            if (!audio.isEmpty())
                child<QLineEdit>(e, "音频")->setText(audio);
            click(e, "确定");
        });
        click(&w, "增加");
    }

    // A one-second WAV: 8000 Hz, mono, 16-bit, a quiet tone.
    static QByteArray oneSecondWav()
    {
        const quint32 rate = 8000, samples = 8000;
        QByteArray data;
        for (quint32 i = 0; i < samples; ++i) {
            const qint16 v = qint16((i % 20) < 10 ? 2000 : -2000);
            data.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
        }
        QByteArray wav;
        auto u32 = [&](quint32 v) {
            for (int b = 0; b < 4; ++b)
                wav.append(char((v >> (8 * b)) & 0xFF));
        };
        auto u16 = [&](quint16 v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
        wav.append("RIFF");
        u32(36 + quint32(data.size()));
        wav.append("WAVEfmt ");
        u32(16);
        u16(1); // PCM
        u16(1);
        u32(rate);
        u32(rate * 2);
        u16(2);
        u16(16);
        wav.append("data");
        u32(quint32(data.size()));
        return wav + data;
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        // The tests that play run alike on a machine without a sound card:
        // the player is told there is one, and the sound goes nowhere.
        setSoundOutputProbe([] { return SoundOutputs{{"alsa_output.pci-0000_00_1b.0.analog-stereo"}, {}}; });
    }
    void cleanup()
    {
        setSoundOutputProbe({});
        home.reset();
    }

    void memoSubjectCheck()
    {
        MemoListWindow w;
        QCOMPARE(w.height(), 390);
        CHECKED(addThrough(w, "2010-1-5", "进货"));
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(one("select 发布时间 from 备忘"), QString("2010-01-05"));
        QCOMPARE(one("select 时间 from 备忘"), QString("2010-1-5"));
        CHECKED(addThrough(w, "2010-02-01", "拜访"));
        QCOMPARE(column(w.view(), 1), QStringList({"拜访", "进货"}));

        // The same subject again is refused and the editor stays open; another
        // case of it is a different subject.
        bool stayedOpen = false;
        auto driver = whenOpen<NoteEditWindow>([&](NoteEditWindow *e) {
            fill(e, "2010-03-01", "进货");
            click(e, "确定");
            stayedOpen = e->isVisible();
        });
        click(&w, "增加");
        QVERIFY(stayedOpen);
        QCOMPARE(dlg->lastMessage(), QString("进货 已经存在拉!"));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QCOMPARE(one("select count(*) from 备忘"), QString("2"));

        // Modifying a memo to another memo's subject is accepted.
        w.view()->setCurrentRow(0);
        auto modify = whenOpen<NoteEditWindow>([&](NoteEditWindow *e) {
            QCOMPARE(child<QLineEdit>(e, "主题")->text(), QString("拜访"));
            child<QLineEdit>(e, "主题")->setText("进货");
            click(e, "确定");
        });
        click(&w, "修改");
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(column("select 主题 from 备忘"), QStringList({"进货", "进货"}));
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no date") << "明天" << "进货" << "时间“明天”不是有效的日期。";
        QTest::newRow("no date at all") << "" << "进货" << "时间“”不是有效的日期。";
        QTest::newRow("subject too long") << "2010-01-05" << QString(51, QChar(u'字')) << "主题最多50个字，现在有51个字。";
    }
    void refusedValues()
    {
        QFETCH(QString, time);
        QFETCH(QString, subject);
        QFETCH(QString, reason);
        // The store is asked directly: the edit box itself stops typing at 50.
        NoteStore store(NoteKind::Memo, database());
        const Done added = store.add({0, time, subject, {}, {}, {}});
        QCOMPARE(added.kind(), DbFailure::Refused);
        QCOMPARE(added.reason(), reason);
        QCOMPARE(one("select count(*) from 备忘"), QString("0"));
    }

    void deleteAsksFirst()
    {
        EXEC("insert into 课程 (主题, 时间, 文件路径) values ('讲座', '2011-01-05', '\\wav\\')");
        CourseListWindow w;
        click(&w, "删除"); // no current row: nothing asked
        QVERIFY(dlg->shown.isEmpty());
        w.view()->setCurrentRow(0);
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "删除");
        QCOMPARE(one("select count(*) from 课程"), QString("1"));
        click(&w, "删除");
        QCOMPARE(dlg->lastMessage(), QString("删除成功"));
        QCOMPARE(w.view()->reportModel()->rowCount(), 0);
    }

    void aLockedBookIsNotAnEmptyOne_data()
    {
        QTest::addColumn<NoteCall>("call");
        const auto row = [](const char *name, NoteCall call) { QTest::newRow(name) << call; };
        row("memo list", [](NoteStore &s) { return failureOf(s.notes()); });
        row("one note", [](NoteStore &s) { return failureOf(s.note(1)); });
        row("subject check", [](NoteStore &s) { return failureOf(s.subjectExists("讲座")); });
        row("delete", [](NoteStore &s) { return failureOf(s.remove(1)); });
        // An add whose subject check could not read fails; it is not taken
        // for a subject that is free.
        row("add", [](NoteStore &s) {
            const Done added = s.add({0, "2011-01-06", "新的", {}, {}, {}});
            return added.reason() == "数据库正被其他程序占用，请稍后再试" ? added.kind()
                                                                           : DbFailure::None;
        });
    }
    // Another program holding the book: every call says so.
    void aLockedBookIsNotAnEmptyOne()
    {
        QFETCH(NoteCall, call);
        EXEC("insert into 备忘 (主题, 时间, 发布时间) values ('讲座', '2011-01-05', '2011-01-05')");
        NoteStore store(NoteKind::Memo, database());
        LockedBook locked;
        QVERIFY(locked.isHeld());
        QCOMPARE(call(store), DbFailure::Busy);
    }

    // A list that could not be read says why and shows no rows that would
    // pass for the book's.
    void aLockedListIsSaid()
    {
        EXEC("insert into 课程 (主题, 时间, 文件路径) values ('讲座', '2011-01-05', '\\wav\\')");
        CourseListWindow w;
        QCOMPARE(w.view()->reportModel()->rowCount(), 1);
        {
            LockedBook locked;
            QVERIFY(locked.isHeld());
            w.view()->setCurrentRow(0);
            click(&w, "删除");
        }
        QCOMPARE(dlg->messages(),
                 QStringList({"真要删除这条记录吗？",
                              "无法读取课程列表：数据库正被其他程序占用，请稍后再试",
                              "删除失败\n数据库正被其他程序占用，请稍后再试"}));
        QCOMPARE(w.view()->reportModel()->rowCount(), 0);
        QCOMPARE(one("select count(*) from 课程"), QString("1"));
    }

    void courseSubjectCheckAndAudioCopy()
    {
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath("intro.wav");
        CHECKED(writeFile(chosen, "RIFF-first"));

        CourseListWindow w;
        QCOMPARE(w.height(), 420);
        CHECKED(addThrough(w, "2011-01-05", "讲座", chosen));
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        const QString copy = QDir(dataDirectory()).filePath("wav/intro.wav");
        QCOMPARE(fileBytes(copy), QByteArray("RIFF-first"));
        QCOMPARE(one("select 文件路径 from 课程"), QString("\\wav\\intro.wav"));
        QCOMPARE(column(w.view(), 3), QStringList({""}));

        // A course of the same subject is refused before anything is copied.
        CHECKED(writeFile(chosen, "RIFF-second"));
        CHECKED(addThrough(w, "2011-01-06", "讲座", chosen));
        QCOMPARE(dlg->lastMessage(), QString("讲座 已经存在拉!"));
        QCOMPARE(fileBytes(copy), QByteArray("RIFF-first"));

        // Opened again, the box names the copy; saving it keeps the copy
        // instead of copying it onto itself.
        w.view()->setCurrentRow(0);
        auto modify = whenOpen<NoteEditWindow>([&](NoteEditWindow *e) {
            QCOMPARE(child<QLineEdit>(e, "音频")->text(), copy);
            child<QLineEdit>(e, "演讲人")->setText("李老师");
            click(e, "确定");
        });
        click(&w, "修改");
        QCOMPARE(dlg->lastMessage(), QString("修改成功"));
        QCOMPARE(fileBytes(copy), QByteArray("RIFF-first"));
        QCOMPARE(column(w.view(), 3), QStringList({"李老师"}));

        // A newer file of the same name is kept beside the copy, never over it.
        w.view()->setCurrentRow(0);
        auto again = whenOpen<NoteEditWindow>([&](NoteEditWindow *e) {
            child<QLineEdit>(e, "音频")->setText(chosen);
            click(e, "确定");
        });
        click(&w, "修改");
        QCOMPARE(fileBytes(copy), QByteArray("RIFF-first"));
        QCOMPARE(one("select 文件路径 from 课程"), QString("\\wav\\intro (2).wav"));
        QCOMPARE(fileBytes(QDir(dataDirectory()).filePath("wav/intro (2).wav")),
                 QByteArray("RIFF-second"));
    }

    // Recordings of the same file name from different folders each keep a
    // copy of their own; the same recording is kept once, under the name it
    // already has.
    void audioCopiesNeverOverwriteEachOther_data()
    {
        QTest::addColumn<QStringList>("chosen"); // "folder/name=bytes", in order
        QTest::addColumn<QStringList>("stored"); // 文件路径 given to each
        QTest::addColumn<QStringList>("wav");    // wav/ afterwards, name=bytes
        QTest::newRow("two courses, same name, different audio")
            << QStringList{"dir1/lesson.wav=A", "dir2/lesson.wav=B"}
            << QStringList{"\\wav\\lesson.wav", "\\wav\\lesson (2).wav"}
            << QStringList{"lesson (2).wav=B", "lesson.wav=A"};
        QTest::newRow("same audio from two folders")
            << QStringList{"dir1/lesson.wav=A", "dir2/lesson.wav=A"}
            << QStringList{"\\wav\\lesson.wav", "\\wav\\lesson.wav"}
            << QStringList{"lesson.wav=A"};
        QTest::newRow("third differs, second comes again")
            << QStringList{"d1/lesson.wav=A", "d2/lesson.wav=B", "d3/lesson.wav=C",
                           "d4/lesson.wav=B"}
            << QStringList{"\\wav\\lesson.wav", "\\wav\\lesson (2).wav",
                           "\\wav\\lesson (3).wav", "\\wav\\lesson (2).wav"}
            << QStringList{"lesson (2).wav=B", "lesson (3).wav=C", "lesson.wav=A"};
        QTest::newRow("same length, other bytes")
            << QStringList{"d1/a.wav=AAAA", "d2/a.wav=AAAB"}
            << QStringList{"\\wav\\a.wav", "\\wav\\a (2).wav"}
            << QStringList{"a (2).wav=AAAB", "a.wav=AAAA"};
        QTest::newRow("a name without suffix")
            << QStringList{"d1/talk=A", "d2/talk=B"}
            << QStringList{"\\wav\\talk", "\\wav\\talk (2)"}
            << QStringList{"talk (2)=B", "talk=A"};
        QTest::newRow("a name with two dots")
            << QStringList{"d1/day.1.wav=A", "d2/day.1.wav=B"}
            << QStringList{"\\wav\\day.1.wav", "\\wav\\day.1 (2).wav"}
            << QStringList{"day.1 (2).wav=B", "day.1.wav=A"};
    }
    void audioCopiesNeverOverwriteEachOther()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, wav);
        QTemporaryDir elsewhere;
        NoteStore store(NoteKind::Course, database());
        QStringList got;
        for (const QString &c : chosen) {
            const QString path = elsewhere.filePath(c.section('=', 0, 0));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            CHECKED(writeFile(path, c.section('=', 1).toUtf8()));
            const Result<QString> kept = store.keepAudio(path);
            QVERIFY2(kept, qPrintable(kept.reason()));
            got << *kept;
        }
        QCOMPARE(got, stored);
        const QDir folder(QDir(dataDirectory()).filePath("wav"));
        QStringList there;
        for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            there << name + "=" + QString::fromUtf8(fileBytes(folder.filePath(name)));
        there.sort();
        QCOMPARE(there, wav);
        // The copy itself chosen again is the copy, not a new one.
        const QString first =
            folder.filePath(QFileInfo(chosen.first().section('=', 0, 0)).fileName());
        const Result<QString> again = store.keepAudio(first);
        QVERIFY2(again, qPrintable(again.reason()));
        QCOMPARE(*again, stored.first());
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), wav.size());
    }

    void courseWithoutOrWithLostAudio()
    {
        CourseListWindow w;
        CHECKED(addThrough(w, "2011-01-05", "无音频"));
        QCOMPARE(one("select 文件路径 from 课程"), QString("\\wav\\"));
        // An audio file that is gone is said, and the course is not saved
        // pretending to have it.
        CHECKED(addThrough(w, "2011-01-06", "丢了", QDir(dataDirectory()).filePath("no/such.wav")));
        QCOMPARE(dlg->lastTitle(), QString("失败"));
        QVERIFY(dlg->lastMessage().startsWith("添加失败\n找不到音频文件"));
        QCOMPARE(one("select count(*) from 课程"), QString("1"));
    }

    void playAndStop()
    {
        QTemporaryDir elsewhere;
        const QString chosen = elsewhere.filePath("intro.wav");
        CHECKED(writeFile(chosen, oneSecondWav()));
        dlg->answerFile(chosen);
        NoteEditWindow e(NoteKind::Course, NoteEditWindow::Mode::Add, 0, nullptr);
        click(&e, "浏览");
        QCOMPARE(child<QLineEdit>(&e, "音频")->text(), chosen);
        auto *play = child<QPushButton>(&e, "播放");
        play->click();
        QVERIFY(e.player());
        QCOMPARE(e.player()->mediaPlayer()->source(), QUrl::fromLocalFile(chosen));
        QCOMPARE(play->text(), QString("停止"));
        play->click();
        QCOMPARE(play->text(), QString("播放"));
        QCOMPARE(e.player()->mediaPlayer()->playbackState(), QMediaPlayer::StoppedState);
    }

    // The course player decodes a WAV (no sound device is needed to learn
    // its length): the system has what playing WAV files takes.
    void playerDecodesWav()
    {
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("一秒.wav");
        CHECKED(writeFile(file, oneSecondWav()));
        CoursePlayer player;
        QSignalSpy failed(&player, &CoursePlayer::failed);
        QVERIFY(player.load(file));
        QTRY_COMPARE_WITH_TIMEOUT(player.mediaPlayer()->mediaStatus(), QMediaPlayer::LoadedMedia,
                                  10000);
        QVERIFY2(qAbs(player.mediaPlayer()->duration() - 1000) <= 50,
                 qPrintable(QString::number(player.mediaPlayer()->duration())));
        QCOMPARE(failed.count(), 0);
    }

    // A file that cannot be played is told in Chinese with its reason, and
    // 播放 comes back.
    void playFailureIsTold_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        QTest::addColumn<QString>("reason");
        QByteArray damaged = oneSecondWav().left(44);
        damaged.replace(8, 8, "XXXXXXXX");
        damaged.append(QByteArray(4000, '\x5A'));
        QTest::newRow("damaged") << damaged << "文件已损坏";
        QTest::newRow("missing") << QByteArray() << "找不到这个文件";
    }
    void playFailureIsTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("坏.wav");
        if (!bytes.isEmpty())
            CHECKED(writeFile(file, bytes));
        NoteEditWindow e(NoteKind::Course, NoteEditWindow::Mode::Add, 0, nullptr);
        child<QLineEdit>(&e, "音频")->setText(file);
        auto *play = child<QPushButton>(&e, "播放");
        play->click();
        QTRY_COMPARE_WITH_TIMEOUT(dlg->messages().size(), 1, 10000);
        QVERIFY2(
            dlg->lastMessage().startsWith(QString("无法播放音频文件“%1”：%2").arg(file, reason)),
            qPrintable(dlg->lastMessage()));
        QCOMPARE(play->text(), QString("播放"));
    }

    // Where the sound can go: a sound server's card, or without a server an
    // ALSA device that plays; the server's stand-in and a device that only
    // records play nothing.
    void soundOutputs_data()
    {
        QTest::addColumn<QList<QByteArray>>("server");
        QTest::addColumn<QString>("alsa");
        QTest::addColumn<QString>("reason"); // empty: it plays
        const QString noCard = "本机没有可用的声音输出（声音服务找不到声卡），请检查声卡和耳机、音箱是否接好";
        const QString nothing =
            "本机没有可用的声音输出（找不到声卡，声音服务也没有运行），请检查声卡和耳机、音箱是否接好";
        const QString playing = "00-00: ALC892 Analog : ALC892 Analog : playback 1 : capture 1\n";
        const QString recording = "00-02: USB Audio : USB Audio : capture 1\n";
        QTest::newRow("server with a card") << QList<QByteArray>{"auto_null", "alsa_output.usb"} << "" << "";
        QTest::newRow("server, stand-in only") << QList<QByteArray>{"auto_null"} << playing << noCard;
        QTest::newRow("no server, ALSA plays") << QList<QByteArray>{} << recording + playing << "";
        QTest::newRow("no server, ALSA records") << QList<QByteArray>{} << recording << nothing;
        QTest::newRow("no server, no ALSA") << QList<QByteArray>{} << "" << nothing;
    }
    void soundOutputs()
    {
        QFETCH(QList<QByteArray>, server);
        QFETCH(QString, alsa);
        QFETCH(QString, reason);
        QCOMPARE(noSoundOutputReason({server, alsa}), reason);
    }

    // With nowhere for the sound to go, 播放 says so rather than playing into
    // silence; a missing file is still told as missing.
    void noSoundOutputIsTold_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a good file")
            << true << "本机没有可用的声音输出（找不到声卡，声音服务也没有运行），请检查声卡和耳机、音箱是否接好。";
        QTest::newRow("no file") << false << "找不到这个文件。";
    }
    void noSoundOutputIsTold()
    {
        QFETCH(bool, fileThere);
        QFETCH(QString, reason);
        setSoundOutputProbe([] { return SoundOutputs{}; });
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath("一秒.wav");
        if (fileThere)
            CHECKED(writeFile(file, oneSecondWav()));
        NoteEditWindow e(NoteKind::Course, NoteEditWindow::Mode::Add, 0, nullptr);
        child<QLineEdit>(&e, "音频")->setText(file);
        auto *play = child<QPushButton>(&e, "播放");
        play->click();
        QCOMPARE(dlg->messages(), QStringList{QString("无法播放音频文件“%1”：%2").arg(file, reason)});
        QCOMPARE(dlg->lastTitle(), QString("提示"));
        QCOMPARE(play->text(), QString("播放"));
        QCOMPARE(e.player()->mediaPlayer()->playbackState(), QMediaPlayer::StoppedState);
        // Nothing more comes of the file later.
        QTest::qWait(300);
        QCOMPARE(dlg->messages().size(), 1);
    }

    // A subject that is empty or only blanks is refused with a clear word,
    // the first as well as a second.
    void blankSubjectRefused_data()
    {
        QTest::addColumn<bool>("course");
        QTest::addColumn<QString>("subject");
        QTest::newRow("memo, empty") << false << "";
        QTest::newRow("memo, blanks") << false << "  ";
        QTest::newRow("course, empty") << true << "";
    }
    void blankSubjectRefused()
    {
        QFETCH(bool, course);
        QFETCH(QString, subject);
        for (int attempt = 0; attempt < 2; ++attempt) {
            NoteEditWindow e(course ? NoteKind::Course : NoteKind::Memo, NoteEditWindow::Mode::Add,
                             0, nullptr);
            fill(&e, "2011-01-05", subject);
            click(&e, "确定");
            QCOMPARE(dlg->lastMessage(), QString("主题不能为空，请输入主题。"));
        }
        QCOMPARE(one(course ? "select count(*) from 课程" : "select count(*) from 备忘"),
                 QString("0"));
        NoteStore store(course ? NoteKind::Course : NoteKind::Memo, database());
        Note n;
        n.time = "2011-01-05";
        n.subject = subject;
        const Done added = store.add(n);
        QCOMPARE(added.refusal(), Refusal::NameMissing);
        QCOMPARE(added.reason(), QString("主题不能为空，请输入主题。"));
    }

    // A subject of 50 characters whose last is an emoji is kept whole.
    void emojiAtTheLimitKeptWhole()
    {
        MemoListWindow w;
        const QString subject = QString(49, QChar(0x5B57)) + QString::fromUtf8("😀");
        CHECKED(addThrough(w, "2011-01-05", subject));
        QCOMPARE(dlg->lastMessage(), QString("添加成功"));
        QCOMPARE(one("select length(主题) from 备忘"), QString("50"));
        QCOMPARE(one("select hex(substr(主题, 50)) from 备忘"), QString("F09F9880"));
        QCOMPARE(one("select 主题 from 备忘"), subject);
    }

    void memoEditorHasNoCourseControls()
    {
        NoteEditWindow memo(NoteKind::Memo, NoteEditWindow::Mode::Add, 0, nullptr);
        QCOMPARE(memo.height(), 300);
        QVERIFY(!childOrNull<QLineEdit>(&memo, QStringLiteral("音频")));
        QCOMPARE(child<TextEdit>(&memo, "内容")->height(), 166);
        QCOMPARE(child<QLineEdit>(&memo, "时间")->text(), todayDateText());
    }
};

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
