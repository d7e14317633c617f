/*
 * Builds the window for adding or changing one memo or course and saves what is typed through
 * NoteStore. The constructor lays out the boxes, and a course gets speaker, audio, 浏览... and 播放 as
 * well. In Modify mode it reads the note once and showNote fills the boxes and records it in
 * shown_. save checks the subject, copies a course's audio into wav/ with keepAudio, then adds or
 * modifies. When another desk changed the row, the user picks between the stored note and their
 * own. The player is made only on the first 播放 and lives as long as the window.
 */
#include "notes/NoteEditWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Schema.h"

#include "notes/CoursePlayer.h"

#include <QFileInfo>

namespace moquan {

namespace {
// togglePlay tells playing from stopped only by comparing the button's text with kPlay, so these
// two strings are the whole play state.
const QString kPlay = QStringLiteral("播放");
const QString kStop = QStringLiteral("停止");
} // namespace

NoteEditWindow::NoteEditWindow(NoteKind kind, Mode mode, qint64 id, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(360, 300), parent), kind_(kind), mode_(mode), id_(id)
{
    const bool course = kind == NoteKind::Course;
    form::label(this, QStringLiteral("标签1"), QStringLiteral("时间:"), QRect(16, 36, 44, 20));
    time_ = form::edit(this, QStringLiteral("时间"), QRect(60, 36, 150, 20));
    // kTextLength is the same limit NoteStore refuses beyond when saving 时间, 主题 and 演讲人.
    time_->setColumnLimit(kTextLength);
    DatePickerButton *picker = form::datePickerButton(this, QStringLiteral("日期框"), QRect(212, 36, 20, 20));
    form::label(this, QStringLiteral("标签2"), QStringLiteral("主题:"), QRect(16, 62, 44, 20));
    subject_ = form::edit(this, QStringLiteral("主题"), QRect(60, 62, 280, 20));
    subject_->setColumnLimit(kTextLength);
    form::label(this, QStringLiteral("标签3"), QStringLiteral("内容:"), QRect(16, 88, 44, 20));
    // A memo has no speaker or audio: its body takes their room.
    body_ = form::multiEdit(this, QStringLiteral("内容"), QRect(60, 88, 280, course ? 96 : 166));

    auto *save = form::button(this, QStringLiteral("确定"), QStringLiteral("确定"), QRect(96, 264, 64, 22), 1);
    auto *quit = form::button(this, QStringLiteral("关闭"), QStringLiteral("关闭"), QRect(200, 264, 64, 22), 2);
    connect(save, &QPushButton::clicked, this, &NoteEditWindow::save);
    connect(quit, &QPushButton::clicked, this, &NoteEditWindow::frameClose);
    connect(picker, &DatePickerButton::dateChosen, this,
            [this](const QDate &d) { time_->setText(dateText(d)); });

    if (course) {
        form::label(this, QStringLiteral("标签4"), QStringLiteral("用户名"), QRect(16, 190, 44, 20));
        speaker_ = form::edit(this, QStringLiteral("演讲人"), QRect(60, 190, 280, 20));
        speaker_->setColumnLimit(kTextLength);
        form::label(this, QStringLiteral("标签5"), QStringLiteral("音频"), QRect(16, 216, 44, 20));
        audio_ = form::edit(this, QStringLiteral("音频"), QRect(60, 216, 150, 20));
        auto *browseButton = form::button(this, QStringLiteral("浏览"), QStringLiteral("浏览..."),
                                          QRect(214, 215, 60, 22), 3);
        play_ = form::button(this, QStringLiteral("播放"), kPlay, QRect(280, 215, 60, 22), 4);
        connect(browseButton, &QPushButton::clicked, this, &NoteEditWindow::browse);
        connect(play_, &QPushButton::clicked, this, &NoteEditWindow::togglePlay);
    }

    setUpFrame();
    if (mode_ == Mode::Modify) {
        // A failed read shows a warning and leaves the boxes empty. A note no longer there shows
        // nothing at all. In both cases shown_ stays a default Note.
        const Result<std::optional<Note>> read = NoteStore(kind_, database()).note(id_);
        if (!read)
            dialogs().messageBox(
                this,
                readFailureText(course ? QStringLiteral("课程") : QStringLiteral("备忘"),
                                read.failure()),
                QStringLiteral("失败"), DialogIcon::Warning);
        else if (const std::optional<Note> &n = *read)
            showNote(*n);
    } else {
        // A new note starts with today's date, taken from the picker so box and picker agree.
        picker->setDate(QDate::currentDate());
        time_->setText(dateText(picker->date()));
    }
    skinButtons();
}

void NoteEditWindow::showNote(const Note &n)
{
    // shown_ is what modify later compares against the stored row. Refilling it here is what lets
    // TakeStored start a fresh, checked save.
    shown_ = n;
    time_->setText(n.time);
    subject_->setText(n.subject);
    body_->setText(n.body);
    if (kind_ == NoteKind::Course) {
        speaker_->setText(n.speaker);
        // A stored path such as "\wav\lesson.wav" is shown as the data directory's wav/lesson.wav.
        // Saving it unchanged, keepAudio finds the same file by its canonical path and keeps the
        // name instead of making "lesson (2).wav".
        audio_->setText(audioFileOf(n.audioPath));
    }
}

// The player goes with the window: a course left playing could not be
// stopped once its 停止 button is gone.
NoteEditWindow::~NoteEditWindow() = default;

void NoteEditWindow::browse()
{
    // An empty result is taken as a cancelled dialog, and the box keeps its text.
    const QString chosen = dialogs().openFileName(this, QString(), QString());
    if (!chosen.isEmpty())
        audio_->setText(chosen);
}

void NoteEditWindow::togglePlay()
{
    if (play_->text() == kPlay) {
        if (!player_) {
            // Parented to the window, so it is destroyed with it, and CoursePlayer's destructor
            // stops the sound.
            player_ = new CoursePlayer(this);
            // ended comes at the end of the file and also before every failed message, so the
            // button returns to 播放 either way.
            connect(player_, &CoursePlayer::ended, this, [this] { play_->setText(kPlay); });
            connect(player_, &CoursePlayer::failed, this, [this](const QString &message) {
                dialogs().messageBox(this, message, QStringLiteral("提示"));
            });
        }
        play_->setText(kStop);
        // The result is not needed here: on failure the player has already emitted ended and
        // failed.
        player_->play(audio_->text());
    } else {
        if (player_)
            player_->stop();
        play_->setText(kPlay);
    }
}

void NoteEditWindow::save()
{
    NoteStore store(kind_, database());
    Note n;
    n.id = id_;
    n.time = time_->text();
    n.subject = subject_->text();
    n.body = body_->text();
    const bool adding = mode_ == Mode::Add;
    // Before the subject check: a second empty subject would otherwise be
    // refused as "已经存在拉!", and the first taken.
    if (n.subject.trimmed().isEmpty()) {
        dialogs().messageBox(this, kSubjectMissing, QStringLiteral("提示"));
        subject_->setFocus();
        return;
    }
    if (kind_ == NoteKind::Course) {
        n.speaker = speaker_->text();
        // A box naming no file (empty, or only the wav/ folder) keeps no audio.
        const QString chosen = audio_->text();
        if (QFileInfo(chosen).fileName().isEmpty()) {
            // Stored as the bare prefix "\wav\", which audioFileOf shows back as the wav folder
            // itself.
            n.audioPath = storedAudioPath(QString());
        } else {
            // Only adding checks here. The store's add checks again inside its transaction, so
            // this early check only spares a copy.
            if (adding) {
                // Asked before the copy, so a twin leaves no file in wav/.
                const Result<bool> exists = store.subjectExists(n.subject);
                if (!exists) {
                    messages::addFailed(this, exists.reason());
                    return;
                }
                if (*exists) {
                    messages::nameExists(this, n.subject, messages::Blank::Leading);
                    return;
                }
            }
            // Copies the file into wav/, or reuses an identical copy already there. A different
            // file of the same name gets a numbered name. The result is the path to store.
            const Result<QString> kept = store.keepAudio(chosen);
            if (!kept) {
                // Saving the course without its audio would lose it unseen.
                adding ? messages::addFailed(this, kept.reason())
                       : messages::changeFailed(this, kept.reason());
                return;
            }
            n.audioPath = *kept;
        }
    }

    // Set even when showNote never ran, so modify looks up the right row. An empty shown_ then
    // differs from that row and comes back as Changed.
    shown_.id = id_;
    Done result = adding ? store.add(n) : store.modify(shown_, n);
    // Another desk saved the note after it was shown: the user sees what is
    // stored now and takes it, or saves what they typed over it.
    while (result.refusal() == Refusal::Changed && result.failure().storedAs<Note>()) {
        const Note stored = *result.failure().storedAs<Note>();
        const messages::ChangedChoice choice = messages::changedMeanwhile(this, result.reason());
        if (choice == messages::ChangedChoice::Neither)
            return;
        if (choice == messages::ChangedChoice::TakeStored) {
            // Nothing is saved and the window stays open, now showing the stored note.
            showNote(stored);
            return;
        }
        shown_ = stored;
        result = store.modify(shown_, n);
    }
    if (result) {
        adding ? messages::added(this) : messages::changed(this);
        // Accepting closes the window, and the list reloads because it saw Accepted.
        accept();
    } else if (result.refusal() == Refusal::NameTaken) {
        // The store's own check inside the transaction can still find the subject taken, for
        // example by another desk after the early check, or for a memo, which has no early check.
        messages::nameRefused(this, result.reason());
    } else {
        adding ? messages::addFailed(this, result.reason())
               : messages::changeFailed(this, result.reason());
    }
}

} // namespace moquan
