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
    // Adds a note.  Refused NameTaken when a note of kind has the same subject
    // exactly; NameMissing, TooLong or NotADate for a value that does not fit.
    Done add(const Note &note);
    // Saves `note` over the note `shown` was read from; the subject may be
    // that of another note.  Refused Changed when the stored note is no
    // longer `shown` (the failure's storedAs<Note>() has it); NotFound when
    // it is gone.
    Done modify(const Note &shown, const Note &note);
    Done remove(qint64 id);

    // Copies the chosen audio file into wav/ of the data directory under its
    // own name.  A copy never replaces another file: where the name holds a
    // different recording the copy is numbered ("lesson (2).wav", ...), and a
    // recording already kept under the name or a numbered one is not copied
    // again.  Gives the stored 文件路径, or why the file could not be kept: a
    // refusal when there is no such file or no free number, DiskFull or
    // IoError when the copy failed.
    Result<QString> keepAudio(const QString &chosenFile) const;

private:
    QString table() const;
    Database &db_;
    NoteKind kind_;
};

// The fields of a note with the words of its editor, for a refusal that
// says what is stored.
FieldTexts noteTexts(const Note &note, NoteKind kind);

} // namespace moquan
