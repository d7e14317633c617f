#include "notes/NoteStore.h"

#include "store/DataDirectory.h"
#include "store/DateText.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace moquan {

namespace {

const QString kAudioFolder = QStringLiteral("wav");
// 文件路径 keeps the separator the stored data has always used.
const QString kStoredPrefix = QStringLiteral("\\wav\\");

Note noteOf(const Recordset &rs, NoteKind kind)
{
    Note n;
    n.id = rs.integer(QStringLiteral("id"));
    n.time = rs.text(QStringLiteral("时间"));
    n.subject = rs.text(QStringLiteral("主题"));
    n.body = rs.text(QStringLiteral("内容"));
    if (kind == NoteKind::Course) {
        n.speaker = rs.text(QStringLiteral("演讲人"));
        n.audioPath = rs.text(QStringLiteral("文件路径"));
    }
    return n;
}

} // namespace

const QString kSubjectMissing = QStringLiteral("主题不能为空，请输入主题。");

QString storedAudioPath(const QString &fileName)
{
    return kStoredPrefix + fileName;
}

QString audioFileOf(const QString &storedPath)
{
    QString name = storedPath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return QDir(dataDirectory()).filePath(name);
}

NoteStore::NoteStore(NoteKind kind, Database &db) : db_(db), kind_(kind) {}

QString NoteStore::table() const
{
    return kind_ == NoteKind::Memo ? QStringLiteral("备忘") : QStringLiteral("课程");
}

QString NoteStore::lastError() const { return db_.lastError(); }

QList<Note> NoteStore::notes() const
{
    QList<Note> out;
    Recordset rs = db_.Query(QStringLiteral("select * from %1 order by 发布时间 desc, 时间 desc, id desc").arg(table()));
    if (!rs)
        return out;
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append(noteOf(rs, kind_));
    return out;
}

std::optional<Note> NoteStore::note(qint64 id) const
{
    Recordset rs = db_.Query(QStringLiteral("select * from %1 where id = ?").arg(table()), {id});
    if (!rs || rs.IsEOF())
        return std::nullopt;
    return noteOf(rs, kind_);
}

bool NoteStore::subjectExists(const QString &subject) const
{
    // Text compares without case in the database; the subject check asks for
    // the same subject exactly.
    Recordset rs = db_.Query(QStringLiteral("select 主题 from %1 where 主题 = ?").arg(table()), {subject});
    for (; rs && !rs.IsEOF(); rs.MoveNext())
        if (rs.ReadColByIndex(1).toString() == subject)
            return true;
    return false;
}

bool NoteStore::check(const Note &note)
{
    problem_.clear();
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("时间"), note.time},
        {QStringLiteral("主题"), note.subject},
        {QStringLiteral("演讲人"), note.speaker},
    };
    if (note.subject.trimmed().isEmpty()) {
        problem_ = kSubjectMissing;
        return false;
    }
    // The column's limit counts characters, as SQLite's length() does: an
    // emoji is one character though it takes two UTF-16 units.
    for (const auto &[field, text] : texts)
        if (const qsizetype n = text.toUcs4().size(); n > kTextLength) {
            problem_ =
                QStringLiteral("%1最多%2个字，现在有%3个字。").arg(field).arg(kTextLength).arg(n);
            return false;
        }
    // 发布时间 is the DateText of 时间: a 时间 that is no date would be stored
    // as 100-01-01 and sort below every other note.
    if (!isValidDateText(note.time)) {
        problem_ = QStringLiteral("时间“%1”不是有效的日期。").arg(note.time);
        return false;
    }
    return true;
}

NoteResult NoteStore::add(const Note &note)
{
    if (!check(note))
        return NoteResult::Refused;
    if (subjectExists(note.subject))
        return NoteResult::Exists;
    const QString published = ToDateText(note.time);
    const bool ok =
        kind_ == NoteKind::Memo
            ? db_.ExecuteSql(QStringLiteral("insert into 备忘 (主题, 内容, 时间, 发布时间) values (?, ?, ?, ?)"),
                             {note.subject, note.body, note.time, published})
            : db_.ExecuteSql(QStringLiteral("insert into 课程 (主题, 内容, 演讲人, 时间, 发布时间, 文件路径) "
                                            "values (?, ?, ?, ?, ?, ?)"),
                             {note.subject, note.body, note.speaker, note.time, published, note.audioPath});
    return ok ? NoteResult::Ok : NoteResult::Failed;
}

NoteResult NoteStore::modify(const Note &note)
{
    if (!check(note))
        return NoteResult::Refused;
    const QString published = ToDateText(note.time);
    const bool ok =
        kind_ == NoteKind::Memo
            ? db_.ExecuteSql(QStringLiteral("update 备忘 set 主题 = ?, 内容 = ?, 时间 = ?, 发布时间 = ? where id = ?"),
                             {note.subject, note.body, note.time, published, note.id})
            : db_.ExecuteSql(QStringLiteral("update 课程 set 主题 = ?, 内容 = ?, 演讲人 = ?, 时间 = ?, "
                                            "发布时间 = ?, 文件路径 = ? where id = ?"),
                             {note.subject, note.body, note.speaker, note.time, published, note.audioPath,
                              note.id});
    if (ok && db_.changes() == 0) {
        problem_ = QStringLiteral("这条记录已经不存在了。");
        return NoteResult::Refused;
    }
    return ok ? NoteResult::Ok : NoteResult::Failed;
}

bool NoteStore::remove(qint64 id)
{
    return db_.ExecuteSql(QStringLiteral("delete from %1 where id = ?").arg(table()), {id});
}

std::optional<QString> NoteStore::keepAudio(const QString &chosenFile)
{
    problem_.clear();
    const QFileInfo source(chosenFile);
    const QString name = source.fileName();
    if (name.isEmpty() || !source.isFile()) {
        problem_ = QStringLiteral("找不到音频文件“%1”。").arg(chosenFile);
        return std::nullopt;
    }
    QDir data(dataDirectory());
    if (!data.mkpath(kAudioFolder)) {
        problem_ = QStringLiteral("无法建立文件夹“%1”。").arg(data.filePath(kAudioFolder));
        return std::nullopt;
    }
    const QString target = data.filePath(kAudioFolder + QLatin1Char('/') + name);
    // Copying the copy onto itself would first remove it.
    if (QFileInfo(target).exists() && QFileInfo(target).canonicalFilePath() == source.canonicalFilePath())
        return storedAudioPath(name);

    // The older copy goes only once the new one is complete beside it.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(chosenFile);
    if (!in.copy(part)) {
        problem_ = QStringLiteral("无法复制音频文件（%1）。").arg(in.errorString());
        return std::nullopt;
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        problem_ = QStringLiteral("无法复制音频文件到“%1”。").arg(target);
        return std::nullopt;
    }
    return storedAudioPath(name);
}

} // namespace moquan
