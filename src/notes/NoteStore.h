#pragma once
// Memos (备忘) and courses (课程): the lists, one note, add with the subject
// check, modify, delete, and the course audio kept as a copy under wav/ of
// the data directory.
#include "store/EditCheck.h"
#include "store/Result.h"

#include <QList>
#include <QString>
#include <optional>

namespace moquan {

class Database;

enum class NoteKind { Memo, Course };

struct Note {
    qint64 id = 0;
    QString time;      // 时间 as typed
    QString subject;   // 主题
    QString body;      // 内容
    QString speaker;   // 演讲人 (courses)
    QString audioPath; // 文件路径 as stored (courses): "\wav\" + the file name

    bool operator==(const Note &) const = default;
};

// Why a note without a subject (or only blanks) is refused.
extern const QString kSubjectMissing;

enum class NoteResult {
    Ok,
    Exists,  // add: a note of that subject exists
    Refused, // a value does not fit (problem() says which)
    Failed,  // the database refused (or could not be read); lastError() says why
    Changed, // modify: the note was changed elsewhere after it was read; nothing
             // was changed (problem() says what is stored, stored() has it)
};

// The stored form of a course's audio: the file name under wav/, written
// after "\wav\" as the program has always stored it.
QString storedAudioPath(const QString &fileName);
// The file a stored 文件路径 names in the data directory ("<data>/wav/name").
QString audioFileOf(const QString &storedPath);

class NoteStore {
public:
    NoteStore(NoteKind kind, Database &db);

    NoteKind kind() const { return kind_; }
    // Every note, latest first: by the date 时间 means (发布时间), then as typed.
    Result<QList<Note>> notes() const;
    // The note of an id; none when there is no such note.
    Result<std::optional<Note>> note(qint64 id) const;
    Result<bool> subjectExists(const QString &subject) const;
    // Adds a note; Exists when a note of kind has the same subject exactly.
    NoteResult add(const Note &note);
    // Saves `note` over the note `shown` was read from; the subject may be
    // that of another note.  Changed when the stored note is no longer
    // `shown`; Refused when it is gone.
    NoteResult modify(const Note &shown, const Note &note);
    // The note as stored when modify refused a change as Changed.
    const Note &stored() const { return stored_; }
    Done remove(qint64 id);

    // Copies the chosen audio file into wav/ of the data directory under its
    // own name.  A copy never replaces another file: where the name holds a
    // different recording the copy is numbered ("lesson (2).wav", ...), and a
    // recording already kept under the name or a numbered one is not copied
    // again.  Gives the stored 文件路径, or nothing when the copy failed
    // (problem() says why).
    std::optional<QString> keepAudio(const QString &chosenFile);

    // Why add, modify or keepAudio refused a value.
    QString problem() const { return problem_; }
    // Why the database failed (NoteResult::Failed).
    QString lastError() const;

private:
    bool check(const Note &note);
    QString table() const;
    Database &db_;
    NoteKind kind_;
    QString problem_;
    QString failure_; // a read's reason, when a read failed under add
    Note stored_;
};

// The fields of a note with the words of its editor, for a refusal that
// says what is stored.
FieldTexts noteTexts(const Note &note, NoteKind kind);

} // namespace moquan
