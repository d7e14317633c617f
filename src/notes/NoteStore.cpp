#include "notes/NoteStore.h"

#include "platform/CheckedWrite.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Schema.h"

#include <QDir>
#include <cerrno>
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

// How many copies of one name wav/ may hold before the name is refused:
// far past any real course list, short of a search that never ends.
constexpr int kMaxAudioNumber = 10000;

// "lesson.wav" for the first, then "lesson (2).wav", "lesson (3).wav", ...
QString numberedAudioName(const QString &name, int n)
{
    if (n <= 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral(" (%1)").arg(n);
    // A name that starts with its only dot (".wav") has no suffix to keep.
    return dot > 0 ? name.left(dot) + number + name.mid(dot) : name + number;
}

// Whether two files hold the same bytes; a file that cannot be read is not
// taken for the same.
bool sameBytes(const QString &a, const QString &b)
{
    const QFileInfo ia(a), ib(b);
    if (ia.canonicalFilePath() == ib.canonicalFilePath())
        return true;
    if (ia.size() != ib.size())
        return false;
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kPiece = 1024 * 1024;
    while (!fa.atEnd()) {
        const QByteArray piece = fa.read(kPiece);
        if (piece.isEmpty() || piece != fb.read(kPiece))
            return false;
    }
    return fb.atEnd();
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

Result<QList<Note>> NoteStore::notes() const
{
    QList<Note> out;
    Recordset rs = db_.Query(QStringLiteral("select * from %1 order by 发布时间 desc, 时间 desc, id desc").arg(table()));
    if (!rs)
        return Failure::of(rs, db_);
    for (; !rs.IsEOF(); rs.MoveNext())
        out.append(noteOf(rs, kind_));
    if (!rs) // stopped part-way
        return Failure::of(rs, db_);
    return out;
}

Result<std::optional<Note>> NoteStore::note(qint64 id) const
{
    Recordset rs = db_.Query(QStringLiteral("select * from %1 where id = ?").arg(table()), {id});
    if (!rs)
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return std::optional<Note>();
    return std::optional<Note>(noteOf(rs, kind_));
}

Result<bool> NoteStore::subjectExists(const QString &subject) const
{
    // Text compares without case in the database; the subject check asks for
    // the same subject exactly.
    Recordset rs = db_.Query(QStringLiteral("select 主题 from %1 where 主题 = ?").arg(table()), {subject});
    if (!rs)
        return Failure::of(rs, db_);
    for (; !rs.IsEOF(); rs.MoveNext())
        if (rs.ReadColByIndex(1).toString() == subject)
            return true;
    if (!rs)
        return Failure::of(rs, db_);
    return false;
}

namespace {

// Why a note cannot be stored as typed; none when it can.
std::optional<Failure> refusalOf(const Note &note)
{
    const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("时间"), note.time},
        {QStringLiteral("主题"), note.subject},
        {QStringLiteral("演讲人"), note.speaker},
    };
    if (note.subject.trimmed().isEmpty())
        return Failure::refused(Refusal::NameMissing, kSubjectMissing);
    // The column's limit counts characters, as SQLite's length() does: an
    // emoji is one character though it takes two UTF-16 units.
    for (const auto &[field, text] : texts)
        if (const qsizetype n = text.toUcs4().size(); n > kTextLength)
            return Failure::refused(
                Refusal::TooLong,
                QStringLiteral("%1最多%2个字，现在有%3个字。").arg(field).arg(kTextLength).arg(n));
    // 发布时间 is the DateText of 时间: a 时间 that is no date would be stored
    // as 100-01-01 and sort below every other note.
    if (!isValidDateText(note.time))
        return Failure::refused(Refusal::NotADate,
                                QStringLiteral("时间“%1”不是有效的日期。").arg(note.time));
    return std::nullopt;
}

Failure subjectTaken(const QString &subject)
{
    // The editor's words, with the blank it has always put after the subject.
    return Failure::refused(Refusal::NameTaken, subject + QStringLiteral(" 已经存在拉!"));
}

} // namespace

Done NoteStore::add(const Note &note)
{
    if (auto refused = refusalOf(note))
        return *refused;
    // The check and the insert together, so no other note of the subject
    // can come between them.
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    // A subject check that could not read is no licence to add a twin.
    const Result<bool> exists = subjectExists(note.subject);
    if (!exists)
        return exists.failure();
    if (*exists)
        return subjectTaken(note.subject);
    const QString published = ToDateText(note.time);
    const bool ok =
        kind_ == NoteKind::Memo
            ? db_.ExecuteSql(QStringLiteral("insert into 备忘 (主题, 内容, 时间, 发布时间) values (?, ?, ?, ?)"),
                             {note.subject, note.body, note.time, published})
            : db_.ExecuteSql(QStringLiteral("insert into 课程 (主题, 内容, 演讲人, 时间, 发布时间, 文件路径) "
                                            "values (?, ?, ?, ?, ?, ?)"),
                             {note.subject, note.body, note.speaker, note.time, published, note.audioPath});
    if (!ok || !tx.commit())
        return Failure::of(db_);
    return {};
}

Done NoteStore::modify(const Note &shown, const Note &note)
{
    if (auto refused = refusalOf(note))
        return *refused;
    Transaction tx(db_);
    if (!tx.isActive())
        return Failure::of(db_);
    Recordset rs =
        db_.Query(heldRow(db_, QStringLiteral("select * from %1 where id = ?").arg(table())), {shown.id});
    if (!rs)
        return Failure::of(rs, db_);
    if (rs.IsEOF())
        return Failure::refused(Refusal::NotFound, QStringLiteral("这条记录已经不存在了。"));
    const Note now = noteOf(rs, kind_);
    rs.CloseRecordset();
    if (now != shown)
        return Failure::refused(Refusal::Changed,
                                changedMeanwhileText(noteTexts(shown, kind_), noteTexts(now, kind_)),
                                now);
    const QString published = ToDateText(note.time);
    const bool ok =
        kind_ == NoteKind::Memo
            ? db_.ExecuteSql(QStringLiteral("update 备忘 set 主题 = ?, 内容 = ?, 时间 = ?, 发布时间 = ? where id = ?"),
                             {note.subject, note.body, note.time, published, shown.id})
            : db_.ExecuteSql(QStringLiteral("update 课程 set 主题 = ?, 内容 = ?, 演讲人 = ?, 时间 = ?, "
                                            "发布时间 = ?, 文件路径 = ? where id = ?"),
                             {note.subject, note.body, note.speaker, note.time, published, note.audioPath,
                              shown.id});
    if (!ok || !tx.commit())
        return Failure::of(db_);
    return {};
}

FieldTexts noteTexts(const Note &n, NoteKind kind)
{
    FieldTexts out{{QStringLiteral("时间"), n.time},
                   {QStringLiteral("主题"), n.subject},
                   {QStringLiteral("内容"), n.body}};
    if (kind == NoteKind::Course)
        out << FieldTexts{{QStringLiteral("演讲人"), n.speaker}, {QStringLiteral("音频"), n.audioPath}};
    return out;
}

Done NoteStore::remove(qint64 id)
{
    if (!db_.ExecuteSql(QStringLiteral("delete from %1 where id = ?").arg(table()), {id}))
        return Failure::of(db_);
    return {};
}

Result<QString> NoteStore::keepAudio(const QString &chosenFile) const
{
    const QFileInfo source(chosenFile);
    const QString name = source.fileName();
    if (name.isEmpty() || !source.isFile())
        return Failure::refused(Refusal::NotFound,
                                QStringLiteral("找不到音频文件“%1”。").arg(chosenFile));
    QDir data(dataDirectory());
    if (!data.mkpath(kAudioFolder))
        return Failure(DbFailure::IoError,
                       QStringLiteral("无法建立文件夹“%1”。").arg(data.filePath(kAudioFolder)));
    const QDir folder(data.filePath(kAudioFolder));
    // Two courses may bring different recordings of the same name; each
    // keeps its own copy, and the same recording is kept once.
    QString kept;
    for (int n = 1; kept.isEmpty(); ++n) {
        const QString candidate = numberedAudioName(name, n);
        const QString target = folder.filePath(candidate);
        const QFileInfo there(target);
        if (!there.exists() && !there.isSymLink()) {
            if (const WriteResult copied = copyFileChecked(chosenFile, target); !copied)
                return Failure(copied.error == ENOSPC || copied.error == EDQUOT
                                   ? DbFailure::DiskFull
                                   : DbFailure::IoError,
                               QStringLiteral("无法复制音频文件到“%1”：%2。")
                                   .arg(QDir::toNativeSeparators(target), copied.reason));
            kept = candidate;
        } else if (there.isFile() && sameBytes(chosenFile, target)) {
            kept = candidate;
        } else if (n >= kMaxAudioNumber) {
            return Failure::refused(Refusal::TooLarge,
                                    QStringLiteral("文件夹“%1”中同名的音频文件太多。")
                                        .arg(QDir::toNativeSeparators(folder.path())));
        }
    }
    return storedAudioPath(kept);
}

} // namespace moquan
