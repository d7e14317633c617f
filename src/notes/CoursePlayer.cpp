#include "notes/CoursePlayer.h"

#include "chrome/SkinSounds.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QUrl>

namespace moquan {

namespace {

// PulseAudio's (and PipeWire's) stand-in when no sound card is there: it
// takes the sound and plays it nowhere.
const QByteArray kServerNullOutput = QByteArrayLiteral("auto_null");

std::function<SoundOutputs()> &soundOutputProbe()
{
    static std::function<SoundOutputs()> probe;
    return probe;
}

} // namespace

SoundOutputs systemSoundOutputs()
{
    SoundOutputs outputs;
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        outputs.serverOutputs << device.id();
    QFile pcm(QStringLiteral("/proc/asound/pcm"));
    if (pcm.open(QIODevice::ReadOnly))
        outputs.alsaDevices = QString::fromUtf8(pcm.readAll());
    return outputs;
}

QString noSoundOutputReason(const SoundOutputs &outputs)
{
    // A running server takes the sound whatever ALSA has: with only its
    // stand-in, nothing is heard.
    if (!outputs.serverOutputs.isEmpty()) {
        for (const QByteArray &id : outputs.serverOutputs)
            if (id != kServerNullOutput)
                return {};
        return QStringLiteral("本机没有可用的声音输出（声音服务找不到声卡），"
                              "请检查声卡和耳机、音箱是否接好");
    }
    // A line of /proc/asound/pcm: "00-00: ALC892 Analog : ALC892 Analog :
    // playback 1 : capture 1"; a device that only records cannot play.
    const QStringList lines = outputs.alsaDevices.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        if (line.contains(QLatin1String(": playback "), Qt::CaseInsensitive))
            return {};
    return QStringLiteral("本机没有可用的声音输出（找不到声卡，声音服务也没有运行），"
                          "请检查声卡和耳机、音箱是否接好");
}

void setSoundOutputProbe(std::function<SoundOutputs()> probe)
{
    soundOutputProbe() = std::move(probe);
}

QString playerErrorText(QMediaPlayer::Error error, const QString &detail)
{
    QString reason;
    // GStreamer's own words say which of the usual causes it is.
    if (detail.contains(QLatin1String("No decoder available"), Qt::CaseInsensitive)
        || detail.contains(QLatin1String("missing"), Qt::CaseInsensitive))
        reason = QStringLiteral(
            "系统缺少播放这种音频格式的组件（GStreamer 插件），请安装 gstreamer1.0-plugins-good");
    else if (detail.contains(QLatin1String("Could not determine type"), Qt::CaseInsensitive))
        reason = QStringLiteral("文件已损坏，或者不是音频文件");
    else if (error == QMediaPlayer::FormatError)
        reason = QStringLiteral("文件已损坏，或者系统缺少这种音频格式的解码组件");
    else if (error == QMediaPlayer::AccessDeniedError)
        reason = QStringLiteral("没有读取这个文件的权限");
    else if (error == QMediaPlayer::NetworkError)
        reason = QStringLiteral("网络出错");
    else
        reason = QStringLiteral("文件无法读取或解码，也可能是系统没有可用的声音输出");
    if (!detail.trimmed().isEmpty())
        reason += QStringLiteral("（%1）").arg(detail.trimmed());
    return reason;
}

bool isOtherDesksCopy(const QString &file)
{
    if (!database().isOpen() || !database().isShared())
        return false;
    const QString wav = QDir(dataDirectory()).filePath(QStringLiteral("wav"));
    return QDir::cleanPath(QFileInfo(file).absolutePath()) == QDir::cleanPath(wav);
}

QString missingHereText(const QString &file)
{
    return QStringLiteral("这节课程的录音在另一台电脑上，本机没有这个录音文件（%1）。\n"
                          "可以把那台电脑上 wav 文件夹里的这个文件复制到本机的 %2 文件夹。")
        .arg(QFileInfo(file).fileName(),
             QDir::toNativeSeparators(QDir(dataDirectory()).filePath(QStringLiteral("wav"))));
}

CoursePlayer::CoursePlayer(QObject *parent) : QObject(parent)
{
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(this);
    output_->setMuted(skinSoundsMuted());
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::errorOccurred, this, &CoursePlayer::onError);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia)
            emit ended();
        // A file found unplayable with no error of its own still needs a word.
        else if (s == QMediaPlayer::InvalidMedia && !failed_)
            fail(playerErrorText(player_->error(), player_->errorString()));
    });
}

CoursePlayer::~CoursePlayer()
{
    // A course left playing could not be stopped once its window is gone.
    player_->stop();
}

bool CoursePlayer::load(const QString &file)
{
    file_ = file;
    failed_ = false;
    if (!QFileInfo(file).isFile()) {
        player_->setSource(QUrl());
        if (isOtherDesksCopy(file)) {
            // Not damage and not a wrong path: the desk that added the
            // course keeps its copy, and it was never brought here.
            failed_ = true;
            emit ended();
            emit failed(missingHereText(file));
        } else {
            fail(QStringLiteral("找不到这个文件"));
        }
        return false;
    }
    player_->setSource(QUrl::fromLocalFile(file));
    return true;
}

bool CoursePlayer::play(const QString &file)
{
    if (!load(file))
        return false;
    const auto &probe = soundOutputProbe();
    const QString noOutput = noSoundOutputReason(probe ? probe() : systemSoundOutputs());
    if (!noOutput.isEmpty()) {
        fail(noOutput);
        return false;
    }
    player_->play();
    return true;
}

void CoursePlayer::stop() { player_->stop(); }

void CoursePlayer::onError(QMediaPlayer::Error error, const QString &detail)
{
    if (error == QMediaPlayer::NoError || failed_)
        return;
    fail(playerErrorText(error, detail));
}

void CoursePlayer::fail(const QString &reason)
{
    failed_ = true;
    player_->stop();
    emit ended();
    emit failed(QStringLiteral("无法播放音频文件“%1”：%2。").arg(file_, reason));
}

} // namespace moquan
