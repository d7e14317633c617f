#pragma once
// The player of a course's audio: plays a file without blocking the window
// and says in Chinese, with its reason, when a file cannot be played (a
// missing file, a damaged one, or a system without the decoder for it)
// instead of stopping without a word.
#include <QByteArray>
#include <QList>
#include <QMediaPlayer>
#include <QObject>
#include <QString>
#include <functional>

class QAudioOutput;

namespace moquan {

class CoursePlayer : public QObject {
    Q_OBJECT
public:
    explicit CoursePlayer(QObject *parent = nullptr);
    ~CoursePlayer() override;

    // Opens the file for playing: its length is known once the media has
    // loaded.  False, with failed() emitted, when there is no such file.
    bool load(const QString &file);
    // Loads the file and starts playing it.
    bool play(const QString &file);
    void stop();

    QMediaPlayer *mediaPlayer() const { return player_; }

Q_SIGNALS:
    // The file played to its end, or could not be played.
    void ended();
    // The message for the user: which file, and why it cannot be played.
    void failed(const QString &message);

private:
    void fail(const QString &reason);
    void onError(QMediaPlayer::Error error, const QString &detail);

    QMediaPlayer *player_ = nullptr;
    QAudioOutput *output_ = nullptr;
    QString file_;
    bool failed_ = false;
};

// Audio copies stay on the desk that added them, in its wav/.  Whether a
// missing file is such a copy of another desk: the open book is shared and
// the file was to lie in this desk's wav/.  The words the player says then.
bool isOtherDesksCopy(const QString &file);
QString missingHereText(const QString &file);

// Where this system can send sound: the outputs of its sound server
// (PulseAudio, or PipeWire serving as one) and ALSA's devices.  Without a
// server, Qt's player hands the sound to GStreamer's own choice of sink,
// which takes ALSA's default device; with neither, GStreamer plays into a
// dummy sink without a word, and the user only hears nothing.
struct SoundOutputs {
    QList<QByteArray> serverOutputs; // ids of the sound server's outputs
    QString alsaDevices;             // /proc/asound/pcm: one device a line
};
SoundOutputs systemSoundOutputs();
// Empty when sound can be played; otherwise why not, in Chinese.
QString noSoundOutputReason(const SoundOutputs &outputs);
// What the player asks before it plays; tests put their own, and an empty
// function brings back systemSoundOutputs.
void setSoundOutputProbe(std::function<SoundOutputs()> probe);

// The Chinese reason of a player error; the player's own (English) words
// follow in parentheses when it gave any.
QString playerErrorText(QMediaPlayer::Error error, const QString &detail);

} // namespace moquan
