// NoteStore on both engines: a memo or course changed by another desk after
// this desk showed it is not saved over unseen.
#include "notes/NoteStore.h"
#include "store/Database.h"
#include "support/BothEngines.h"
#include "support/Outcome.h"
#include "support/Sql.h"

#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

class TestNoteStore : public QObject {
    Q_OBJECT
    std::unique_ptr<BookHome> home;

private Q_SLOTS:
    void init()
    {
        // Each test row gets a fresh BookHome, so a note added by an earlier row never shows up in
        // this row's single-row listing; if it fails to open, the row stops here.
        home = std::make_unique<BookHome>();
        QVERIFY(home->opened());
    }
    void cleanup() { home.reset(); }

    // The other desk's change landed first: the save against what this desk
    // showed is refused with what is stored now and changes nothing; saved
    // again against the stored note it goes through.  A note nobody changed
    // saves at once.
    void aSaveAgainstAStaleNoteIsRefused_data()
    {
        // The columns are: which table the note lives in, the SQL the other desk runs, the outcome
        // the save must give, and the exact reason text it must carry.
        QTest::addColumn<bool>("course");
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<WriteOutcome>("result");
        QTest::addColumn<QString>("problem");
        // Both Changed rows expect this prefix followed by the changed field and its stored value,
        // for example 内容：改过的内容.
        const QString changed = "这条记录在您打开后已被另一台电脑修改。现在保存的是：\n";
        // The three rows below are made once per table, so memo and course each get them; the
        // speaker row after the loop exists only for courses.
        for (const bool course : {false, true}) {
            const QString table = course ? "课程" : "备忘";
            // The lambda fills %1 in the other desk's SQL with this pass's table name; an empty
            // statement means nobody else touches the note.
            const auto row = [&](const char *name, const QString &sql, WriteOutcome result,
                                 const QString &problem) {
                QTest::newRow(qPrintable(table + ": " + name))
                    << course << sql.arg(table) << result << problem;
            };
            row("nobody changed it", "", kDone, "");
            row("another body", "update %1 set 内容 = '改过的内容'", refusedAs(Refusal::Changed),
                changed + "内容：改过的内容");
            row("deleted", "delete from %1", refusedAs(Refusal::NotFound), "这条记录已经不存在了。");
        }
        QTest::newRow("课程: another speaker")
            << true << "update 课程 set 演讲人 = '王老师'" << refusedAs(Refusal::Changed)
            << changed + "演讲人：王老师";
    }
    void aSaveAgainstAStaleNoteIsRefused()
    {
        QFETCH(bool, course);
        QFETCH(QString, otherDesk);
        QFETCH(WriteOutcome, result);
        QFETCH(QString, problem);
        NoteStore store(course ? NoteKind::Course : NoteKind::Memo, database());
        Note typed;
        typed.time = "2011-03-05";
        typed.subject = "讲座";
        typed.body = "内容";
        typed.speaker = course ? "李老师" : "";
        // The note is read back after adding it, so shown carries the stored id and is exactly
        // what this desk would have displayed.
        QVERIFY(store.add(typed).ok());
        const QList<Note> listed = store.notes().value();
        QCOMPARE(listed.size(), 1);
        const Note shown = listed.first();
        // A second Database connection plays the other desk, so its change bypasses store.
        Database other;
        QVERIFY(openOtherDesk(other));
        if (!otherDesk.isEmpty())
            QVERIFY2(other.ExecuteSql(otherDesk), qPrintable(other.failureText()));
        const QString table = course ? "课程" : "备忘";
        const auto stored = [&table] {
            return column(QStringLiteral("select 主题 || '/' || 内容 from %1").arg(table));
        };
        // This snapshot of every subject/body pair lets a refused save be checked to have written
        // nothing.
        const QStringList before = stored();

        typed.id = shown.id;
        typed.subject = "新讲座";
        // The call passes shown as the version the desk last saw; the new values differ from it
        // only in the subject.
        const Done modified = store.modify(shown, typed);
        QCOMPARE(outcomeOf(modified), result);
        QCOMPARE(modified.reason(), problem);
        // Whether the save succeeds or is refused, no transaction may be left open.
        QVERIFY(!database().inTransaction());
        if (result == kDone) {
            QCOMPARE(stored(), QStringList{"新讲座/内容"});
            return;
        }
        QCOMPARE(stored(), before);
        const Note *storedNow = modified.failure().storedAs<Note>();
        // A Changed refusal carries the note as it is stored now; a row deleted by the other desk
        // carries nothing.
        QCOMPARE(storedNow != nullptr, result == refusedAs(Refusal::Changed));
        if (!storedNow)
            return;
        QVERIFY(*storedNow == store.note(shown.id).value().value());
        // Saving again against the stored note as the base must go through, the same retry the
        // refusal text invites.
        QVERIFY(store.modify(*storedNow, typed).ok());
        QCOMPARE(stored(), QStringList{"新讲座/内容"});
    }
};

QTEST_GUILESS_MAIN(TestNoteStore)
#include "tst_notestore.moc"
