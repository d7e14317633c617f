#pragma once
// NoteEditWindow (管理): one memo or course, added or modified.  A course also
// has a speaker and an audio file, copied into wav/ on saving and played with
// 播放 / 停止.  Closes accepted when it saved.
#include "chrome/FramedWindow.h"
#include "notes/NoteStore.h"

namespace moquan {

class CoursePlayer;
class DatePickerButton;
class LineEdit;
class TextEdit;

class NoteEditWindow : public FramedWindow {
    Q_OBJECT
public:
    enum class Mode { Add, Modify };

    // id: the note to modify (ignored when adding).
    NoteEditWindow(NoteKind kind, Mode mode, qint64 id, QWidget *parent = nullptr);
    ~NoteEditWindow() override;

    // The player of the course audio; null until 播放 was first pressed.
    CoursePlayer *player() const { return player_; }

public Q_SLOTS:
    void save();       // "确定"
    void browse();     // "浏览..."
    void togglePlay(); // "播放" / "停止"

private:
    // Fills the boxes with a note as stored; a save is checked against it.
    void showNote(const Note &note);

    NoteKind kind_;
    Mode mode_;
    qint64 id_ = 0;
    // The note as read when the boxes were filled, so that another desk's
    // change is never written over unseen.
    Note shown_;
    LineEdit *time_ = nullptr;
    LineEdit *subject_ = nullptr;
    TextEdit *body_ = nullptr;
    LineEdit *speaker_ = nullptr;
    LineEdit *audio_ = nullptr;
    QPushButton *play_ = nullptr;
    CoursePlayer *player_ = nullptr;
};

} // namespace moquan
