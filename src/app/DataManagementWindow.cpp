#include "app/DataManagementWindow.h"

#include "app/BookChoice.h"
#include "app/ServerWaitWindow.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "platform/DataDirectory.h"
#include "platform/SystemError.h"
#include "store/Backup.h"
#include "store/BookCopy.h"
#include "store/Database.h"
#include "store/Restore.h"
#include "store/SqliteErrorText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QTabWidget>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace moquan {

namespace {

const QString kAsk = QStringLiteral("询问");

void say(QWidget *parent, const QString &text, const QString &title, DialogIcon icon)
{
    dialogs().messageBox(parent, text, title, icon, DialogButtons::Ok);
}

// The busy cursor while a server is asked (a server that does not answer
// keeps the window waiting until the connection gives up).
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The bar of a restore of the desk's file, with a button that stops it
// (nothing of a stopped copy is kept): a copy between files on the desk,
// run here with the bar letting the window's events through.
class CopyProgress {
public:
    CopyProgress(QWidget *parent, const QString &what,
                 const QString &title = QStringLiteral("共享账本"), int showAfterMs = 400)
        : what_(what), dialog_(what, QStringLiteral("取消"), 0, kSteps, parent)
    {
        dialog_.setObjectName(QStringLiteral("复制进度"));
        dialog_.setWindowTitle(title);
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(showAfterMs);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setValue(0);
    }
    BookCopyProgress callback()
    {
        return [this](qint64 done, qint64 total) {
            const int step =
                total > 0 ? int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)) : 0;
            dialog_.setValue(step); // also lets the window answer its button
            return !dialog_.wasCanceled();
        };
    }

    // The same, with the rows copied under the words: a copy of millions of
    // rows takes minutes, and a count that grows shows it is not stuck.
    BookCopyProgress rowsCallback()
    {
        return [this](qint64 done, qint64 total) {
            dialog_.setLabelText(what_ + QStringLiteral("\n已复制 %1 行，共 %2 行").arg(done).arg(total));
            return callback()(done, total);
        };
    }

private:
    static constexpr int kSteps = 1000;
    QString what_;
    QProgressDialog dialog_;
};

const QString kSharedTitle = QStringLiteral("共享账本");

// A copy's progress told to the window waiting for it: the rows copied
// under `what` (a copy of millions of rows takes minutes, and a count that
// grows shows it is not stuck), and its 取消 asked between batches.
BookCopyProgress copySteps(WorkControl &work, const QString &what)
{
    return [&work, what](qint64 done, qint64 total) {
        work.setWords(what + QStringLiteral("\n已复制 %1 行，共 %2 行").arg(done).arg(total));
        work.setSteps(done, total);
        return !work.cancelled();
    };
}

// A copy the user stopped ends as stopped, whichever statement it was in
// (a wait for the server ends as cancelled too): nothing of it is kept.
BookCopyResult stoppedIfCancelled(BookCopyResult r, const WorkControl &work)
{
    if (!r.ok() && work.cancelled())
        return {BookCopyFailure::Cancelled, {}};
    return r;
}

// A connection made and checked on a thread of its own: "测试连接" and the
// test before "使用共享账本".  Nullopt when the user gave it up.
std::optional<PgOpenResult> testOffThread(QWidget *parent, const PgSettings &s)
{
    return runOffThread<PgOpenResult>(
        parent, kSharedTitle, QStringLiteral("正在连接共享账本 %1……").arg(s.displayName()),
        WorkCancel::Abandon, [s](WorkControl &) { return testSharedBook(s); });
}

} // namespace

// While a copy runs, its progress bar lets the window's events through (to
// paint, and for its 取消): a second click on 还原数据 or 上传 would start
// another action on the same book in the middle of it, and 关闭 would take
// the window away under it.  Every control of the window waits until the
// copy has ended.
class CopyRunning {
public:
    explicit CopyRunning(DataManagementWindow *w) : w_(w)
    {
        w_->copying_ = true;
        for (QWidget *child : w_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isEnabled()) {
                child->setEnabled(false);
                disabled_ << child;
            }
    }
    ~CopyRunning()
    {
        for (QWidget *child : disabled_)
            if (child)
                child->setEnabled(true);
        w_->copying_ = false;
    }
    CopyRunning(const CopyRunning &) = delete;
    CopyRunning &operator=(const CopyRunning &) = delete;

private:
    DataManagementWindow *w_;
    QList<QPointer<QWidget>> disabled_;
};

DataManagementWindow::DataManagementWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(430, 318), parent)
{
    // A restore replaces the desk's file under the connection; nothing may
    // hold it.  A shared book is restored through its connection.
    if (!database().isShared())
        database().close();

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("选择夹1"));
    tabs->setGeometry(8, 28, 414, 254);
    auto *backups = new QWidget;
    backups->setObjectName(QStringLiteral("备份页"));
    tabs->addTab(backups, QStringLiteral("备份与还原"));
    auto *shared = new QWidget;
    shared->setObjectName(QStringLiteral("共享账本页"));
    tabs->addTab(shared, QStringLiteral("共享账本"));

    list_ = form::listBox(backups, QStringLiteral("备份列表"), QRect(6, 6, 396, 158));
    const auto button = [backups](const char *name, const QString &text, int x, int tag) {
        return form::button(backups, QString::fromUtf8(name), text, QRect(x, 170, 64, 22), tag);
    };
    auto *backup = button("备份数据", QStringLiteral("备份数据"), 6, 1);
    auto *restoreButton = button("还原数据", QStringLiteral("还原数据"), 74, 2);
    auto *remove = button("删除备份", QStringLiteral("删除备份"), 142, 3);
    auto *clear = button("清空备份", QStringLiteral("清空备份"), 210, 4);
    auto *quit = form::button(this, QStringLiteral("关闭"), QStringLiteral("关  闭"),
                              QRect(358, 288, 64, 22), 5);
    connect(backup, &QPushButton::clicked, this, &DataManagementWindow::backUp);
    connect(restoreButton, &QPushButton::clicked, this, &DataManagementWindow::restore);
    connect(remove, &QPushButton::clicked, this, &DataManagementWindow::deleteBackup);
    connect(clear, &QPushButton::clicked, this, &DataManagementWindow::clearBackups);
    connect(quit, &QPushButton::clicked, this, &DataManagementWindow::frameClose);
    buildSharedPage(shared);

    setUpFrame();
    fillList();
    skinButtons();
}

void DataManagementWindow::buildSharedPage(QWidget *page)
{
    const auto caption = [page](const char *name, const QString &text, QRect geom) {
        form::label(page, QStringLiteral("标签") + QString::fromUtf8(name), text, geom);
    };
    caption("服务器", QStringLiteral("服务器"), QRect(8, 12, 52, 20));
    server_ = form::edit(page, QStringLiteral("服务器"), QRect(62, 10, 160, 22));
    server_->setPlaceholderText(QStringLiteral("地址；空着为本机"));
    caption("端口", QStringLiteral("端口"), QRect(232, 12, 56, 20));
    port_ = form::edit(page, QStringLiteral("端口"), QRect(290, 10, 112, 22));
    port_->setValidator(new QIntValidator(1, 65535, port_));
    caption("数据库", QStringLiteral("数据库"), QRect(8, 40, 52, 20));
    databaseName_ = form::edit(page, QStringLiteral("数据库"), QRect(62, 38, 160, 22));
    caption("用户名", QStringLiteral("用户名"), QRect(232, 40, 56, 20));
    user_ = form::edit(page, QStringLiteral("用户名"), QRect(290, 38, 112, 22));
    caption("密码", QStringLiteral("密码"), QRect(8, 68, 52, 20));
    password_ = form::maskedEdit(page, QStringLiteral("密码"), QRect(62, 66, 160, 22));
    caption("加密连接", QStringLiteral("加密连接"), QRect(232, 68, 56, 20));
    tls_ = form::comboBox(page, QStringLiteral("加密连接"), QRect(290, 66, 112, 22), false,
                          {QStringLiteral("可以不加密"), QStringLiteral("必须加密"),
                           QStringLiteral("验证服务器证书")});
    caption("证书文件", QStringLiteral("证书文件"), QRect(8, 96, 52, 20));
    caFile_ = form::edit(page, QStringLiteral("证书文件"), QRect(62, 94, 268, 22));
    caFile_->setPlaceholderText(QStringLiteral("验证服务器证书时：服务器的 CA 证书（.crt）"));
    QPushButton *pick = form::button(page, QStringLiteral("选择证书"), QStringLiteral("选择…"),
                                     QRect(338, 94, 64, 22));
    connect(pick, &QPushButton::clicked, this, [this] {
        const QString file = dialogs().openFileName(
            this, QStringLiteral("选择服务器的 CA 证书"),
            QStringLiteral("证书 (*.crt *.pem);;所有文件 (*)"));
        if (!file.isEmpty()) {
            caFile_->setText(file);
            tls_->setCurrentIndex(2);
        }
    });

    const auto button = [page, this](const char *name, QRect geom,
                                     void (DataManagementWindow::*slot)()) {
        QPushButton *b = form::button(page, QString::fromUtf8(name), QString::fromUtf8(name), geom);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button("测试连接", QRect(8, 128, 126, 26), &DataManagementWindow::testConnection);
    button("使用共享账本", QRect(142, 128, 126, 26), &DataManagementWindow::useSharedBook);
    button("使用本机账本", QRect(276, 128, 126, 26), &DataManagementWindow::useLocalBook);
    button("上传本机账本到共享账本", QRect(8, 160, 193, 26),
           &DataManagementWindow::uploadLocalBook);
    button("把共享账本保存到本机", QRect(209, 160, 193, 26),
           &DataManagementWindow::saveSharedBookAs);
    openBook_ = form::label(page, QStringLiteral("当前账本"), QString(), QRect(8, 196, 394, 20));

    const settings::SharedBookSettings saved = settings::sharedBook();
    server_->setText(saved.server);
    port_->setText(QString::number(saved.port));
    databaseName_->setText(saved.database);
    user_->setText(saved.user);
    password_->setText(saved.password);
    tls_->setCurrentIndex(saved.verifyServer ? 2 : saved.requireTls ? 1 : 0);
    caFile_->setText(saved.caFile);
    showOpenBook();
}

DataManagementWindow::~DataManagementWindow()
{
    if (!reopened_)
        reopenDatabase();
}

void DataManagementWindow::done(int result)
{
    if (copying_)
        return; // closed by the frame while a copy runs: it ends first
    if (!reopened_)
        reopenDatabase();
    FramedWindow::done(result);
}

void DataManagementWindow::reopenDatabase()
{
    reopened_ = true;
    // A shared book stays open while the window is; the desk's file, closed
    // for it, is opened again.
    if (database().isOpen())
        return;
    const Database::OpenResult r = database().open(databasePath());
    if (r == Database::OpenResult::Opened || r == Database::OpenResult::Created)
        return;
    const QString reason = r == Database::OpenResult::CannotOpen
        ? sqliteMessageText(database().lastError())
        : probeResultText(database().openCheck());
    say(this,
        QStringLiteral("数据库无法打开（") + reason
            + QStringLiteral("）。\n该文件没有被改动，所有列表将显示为空。\n"
                             "可以通过“设置 → 数据管理”还原一个备份。"),
        QStringLiteral("提示"), DialogIcon::Warning);
}

void DataManagementWindow::fillList()
{
    list_->clear();
    QStringList names = QDir(backupDirectory()).entryList(QDir::Files, QDir::Name);
    names.sort();
    list_->addItems(names);
    list_->setCurrentRow(-1);
}

QString DataManagementWindow::selectedName() const
{
    const QListWidgetItem *item = list_->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void DataManagementWindow::backUp()
{
    dialogs().beep();
    if (!dialogs().askYesNo(this, QStringLiteral("真的要备份数据么？"), kAsk))
        return;
    if (database().isShared()) {
        // Read on the copy's thread through a connection of its own.
        const PgSettings book = database().sharedSettings();
        const QDate today = QDate::currentDate();
        const std::optional<BookCopyResult> copied = [&] {
            CopyRunning running(this);
            const QString what = QStringLiteral("正在备份共享账本……");
            return runOffThread<BookCopyResult>(
                this, kSharedTitle, what, WorkCancel::Stop,
                [book, today, what](WorkControl &work) {
                    Database from;
                    const PgOpenResult opened = from.openShared(book);
                    const BookCopyResult r = opened.ok()
                        ? backUpSharedBook(from, today, copySteps(work, what))
                        : BookCopyResult{BookCopyFailure::CannotOpen, opened.text()};
                    return stoppedIfCancelled(r, work);
                });
        }();
        fillList();
        if (!copied->ok())
            say(this, QStringLiteral("备份失败：") + copied->reason(), QStringLiteral("失败"),
                DialogIcon::Warning);
        else
            tellBackupMade();
        return;
    }
    const BackupResult made = makeBackup(database(), QDate::currentDate());
    fillList();
    if (!made)
        say(this, QStringLiteral("备份失败：") + made.reason(), QStringLiteral("失败"),
            DialogIcon::Warning);
    else
        tellBackupMade();
}

void DataManagementWindow::tellBackupMade()
{
    // Both books are backed up under the day's name in databak/.
    const QString where = QDir(backupDirectory()).filePath(backupFileName(QDate::currentDate()));
    say(this, QStringLiteral("备份完毕，备份文件是：\n") + QDir::toNativeSeparators(where),
        QStringLiteral("恭喜"), DialogIcon::Information);
}

void DataManagementWindow::restore()
{
    dialogs().beep();
    const QString name = selectedName();
    if (name.isNull()) {
        say(this, QStringLiteral("请选择一个？"), kAsk, DialogIcon::Information);
        return;
    }
    if (database().isShared()) {
        restoreShared(QDir(backupDirectory()).filePath(name));
        return;
    }
    if (!dialogs().askYesNo(this, QStringLiteral("真的要还原这个备份数据么？"), kAsk))
        return;
    const RestoreOutcome r = [this, &name] {
        CopyProgress progress(this, QStringLiteral("正在还原……"), QStringLiteral("还原数据"), 0);
        return restoreDatabase(QDir(backupDirectory()).filePath(name), {},
                               progress.rowsCallback());
    }();
    fillList();
    switch (r.result) {
    case RestoreOutcome::Result::Restored:
        say(this, QStringLiteral("还原完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
        break;
    case RestoreOutcome::Result::Cancelled:
        say(this, r.reason, QStringLiteral("提示"), DialogIcon::Information);
        break;
    case RestoreOutcome::Result::Refused:
        say(this, QStringLiteral("无法还原：") + r.reason + QStringLiteral("。\n数据库没有改动。"),
            QStringLiteral("失败"), DialogIcon::Warning);
        break;
    case RestoreOutcome::Result::Failed:
        say(this, QStringLiteral("还原失败：") + r.reason, QStringLiteral("失败"), DialogIcon::Warning);
        break;
    }
}

void DataManagementWindow::restoreShared(const QString &file)
{
    // Every desk works on this book: the question says so.
    if (!dialogs().askYesNo(this,
                            QStringLiteral("还原会用这个备份替换共享账本里所有的数据，"
                                           "其他电脑也会看到。确定要还原吗？"),
                            kAsk))
        return;
    // Only the book's owner may replace its rows and set its numbering.
    PgSettings owner = database().sharedSettings();
    if (!askOwner(owner, QString()))
        return;
    // On a connection of its own, on the copy's thread.
    const std::optional<BookCopyResult> r = [this, &file, &owner] {
        CopyRunning running(this);
        const QString what = QStringLiteral("正在还原共享账本……");
        return runOffThread<BookCopyResult>(
            this, kSharedTitle, what, WorkCancel::Stop, [owner, file, what](WorkControl &work) {
                return stoppedIfCancelled(restoreIntoShared(owner, file, copySteps(work, what)),
                                          work);
            });
    }();
    fillList();
    if (r->ok())
        say(this, QStringLiteral("还原完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this,
            QStringLiteral("还原失败：") + r->reason() + QStringLiteral("。\n共享账本没有改动。"),
            QStringLiteral("失败"), DialogIcon::Warning);
}

bool DataManagementWindow::askOwner(PgSettings &book, const QString &initialName)
{
    const QString title = QStringLiteral("店主登录");
    const std::optional<QString> name = dialogs().inputText(
        this, title,
        QStringLiteral("这一步只有共享账本的所有者（店主）才能做。\n请输入所有者的用户名："),
        initialName, false);
    if (!name)
        return false;
    if (name->trimmed().isEmpty()) {
        say(this, QStringLiteral("请填写用户名。"), QStringLiteral("提示"), DialogIcon::Warning);
        return false;
    }
    const std::optional<QString> password = dialogs().inputText(
        this, title, QStringLiteral("请输入 %1 的密码：").arg(name->trimmed()), QString(), true);
    if (!password)
        return false;
    book.user = name->trimmed();
    book.password = *password;
    return true;
}

void DataManagementWindow::deleteBackup()
{
    dialogs().beep();
    const QString name = selectedName();
    if (name.isNull()) {
        say(this, QStringLiteral("请选择一个？"), kAsk, DialogIcon::Information);
        return;
    }
    if (!dialogs().askYesNo(this, QStringLiteral("真的要删除这个备份数据么？"), kAsk))
        return;
    const QString path = QDir(backupDirectory()).filePath(name);
    const bool removed = ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
    const int error = errno;
    fillList();
    if (removed)
        say(this, QStringLiteral("删除完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this, QStringLiteral("删除失败：") + systemErrorText(error), QStringLiteral("失败"),
            DialogIcon::Warning);
}

void DataManagementWindow::clearBackups()
{
    dialogs().beep();
    if (!dialogs().askYesNo(this, QStringLiteral("真的要清空么？清空将删除所有备份的文件。"), kAsk))
        return;
    const QDir dir(backupDirectory());
    const QFileInfo folder(dir.path());
    QString reason;
    if (folder.exists() && !folder.isDir()) {
        // Nothing to clear, and no folder can be made there until the file
        // is moved; the user is told what stands in the way.
        reason = QStringLiteral("备份文件夹“%1”的位置上是一个文件，不是文件夹")
                     .arg(QDir::toNativeSeparators(dir.path()));
    }
    // Only the backups go: a databak/ the user pointed elsewhere (a USB
    // stick) may hold files of hers, and they are not the program's to take.
    ClearedBackups cleared;
    if (reason.isEmpty()) {
        cleared = deleteAllBackups();
        if (cleared.error)
            reason = systemErrorText(cleared.error);
    }
    // The list shows what is on disk now, whatever the clear managed.
    fillList();
    if (!reason.isEmpty())
        say(this,
            QStringLiteral("删除失败：") + reason
                + (list_->count() > 0 ? QStringLiteral("。列表中的文件没有删除。")
                                      : QStringLiteral("。")),
            QStringLiteral("失败"), DialogIcon::Warning);
    else if (cleared.leftAlone > 0)
        say(this,
            QStringLiteral("删除完毕。备份文件夹中另有 %1 项不是本软件的备份，没有删除。")
                .arg(cleared.leftAlone),
            QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this, QStringLiteral("删除完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
}

bool DataManagementWindow::formSettings(PgSettings &out)
{
    PgSettings s;
    s.host = server_->text().trimmed();
    bool portOk = false;
    s.port = port_->text().trimmed().toInt(&portOk);
    s.database = databaseName_->text().trimmed();
    s.user = user_->text().trimmed();
    s.password = password_->text();
    s.tls = tls_->currentIndex() == 2 ? PgSettings::Tls::VerifyFull
        : tls_->currentIndex() == 1   ? PgSettings::Tls::Require
                                      : PgSettings::Tls::Prefer;
    s.caFile = caFile_->text().trimmed();
    QString missing;
    if (!portOk || s.port <= 0 || s.port > 65535)
        missing = QStringLiteral("端口应当是 1 到 65535 之间的数字。");
    else if (s.database.isEmpty())
        missing = QStringLiteral("请填写共享账本的数据库名。");
    else if (s.user.isEmpty())
        missing = QStringLiteral("请填写用户名。");
    else if (s.tls == PgSettings::Tls::VerifyFull && s.caFile.isEmpty())
        missing = QStringLiteral("验证服务器证书要用服务器的 CA 证书文件：请点“选择…”选好它。");
    if (!missing.isEmpty()) {
        say(this, missing, QStringLiteral("提示"), DialogIcon::Warning);
        return false;
    }
    out = s;
    return true;
}

void DataManagementWindow::showOpenBook()
{
    openBook_->setText(QStringLiteral("现在使用：") + openBookText());
}

void DataManagementWindow::testConnection()
{
    PgSettings s;
    if (!formSettings(s))
        return;
    const std::optional<PgOpenResult> r = [this, &s] {
        CopyRunning running(this);
        return testOffThread(this, s);
    }();
    if (!r)
        return; // given up by the user
    if (r->ok())
        say(this, QStringLiteral("连接成功"), QStringLiteral("提示"), DialogIcon::Information);
    else
        say(this, r->text(), QStringLiteral("提示"), DialogIcon::Warning);
}

void DataManagementWindow::useSharedBook()
{
    PgSettings s;
    if (!formSettings(s))
        return;
    const std::optional<PgOpenResult> tested = [this, &s] {
        CopyRunning running(this);
        return testOffThread(this, s);
    }();
    if (!tested)
        return; // given up by the user
    if (!tested->ok()) {
        say(this, tested->text(), QStringLiteral("提示"), DialogIcon::Warning);
        return;
    }
    const WriteResult saved = settings::setSharedBook(storedSettings(s, true));
    if (!saved) {
        say(this, QStringLiteral("设置没有保存成功：") + saved.reason + QStringLiteral("。"),
            QStringLiteral("提示"), DialogIcon::Warning);
        return;
    }
    // Nothing else holds the book while this window is open: the desk's file
    // is closed already, and every list window is closed.  The program's own
    // connection is opened here, on its thread, just after the test found
    // the server answering; its waits keep the window painted and offer
    // 取消 (ServerWaitWindow).
    const PgOpenResult opened = [&s] {
        WaitCursor wait;
        return database().openShared(s);
    }();
    showOpenBook();
    if (!opened.ok()) {
        say(this,
            QStringLiteral("打不开共享账本：") + opened.text()
                + QStringLiteral("。\n关闭这个窗口后将打开本机账本。"),
            QStringLiteral("提示"), DialogIcon::Warning);
        return;
    }
    fillList();
    say(this, QStringLiteral("已改用共享账本 %1。").arg(s.displayName()), QStringLiteral("提示"),
        DialogIcon::Information);
}

void DataManagementWindow::useLocalBook()
{
    const WriteResult saved = settings::setUseSharedBook(false);
    if (!saved) {
        say(this, QStringLiteral("设置没有保存成功：") + saved.reason + QStringLiteral("。"),
            QStringLiteral("提示"), DialogIcon::Warning);
        return;
    }
    // The desk's file is opened when the window closes, as after a restore.
    if (database().isShared())
        database().close();
    showOpenBook();
    say(this, QStringLiteral("已改用本机账本。"), QStringLiteral("提示"), DialogIcon::Information);
}

void DataManagementWindow::uploadLocalBook()
{
    PgSettings s;
    if (!formSettings(s))
        return;
    if (!dialogs().askYesNo(this,
                            QStringLiteral("把本机账本上传到共享账本 %1 吗？\n"
                                           "共享账本必须是空的；本机账本不会改动。")
                                .arg(s.displayName()),
                            kAsk))
        return;
    // The tables are made and numbered by the book's owner.
    if (!askOwner(s, s.user))
        return;
    // Read through a connection of its own, on the copy's thread: the
    // program's is closed (the desk's file) or holds the shared book.
    struct Uploaded {
        bool localOpened = false;
        BookCopyResult copy;
    };
    const QString localPath = databasePath();
    const std::optional<Uploaded> r = [&] {
        CopyRunning running(this);
        const QString what = QStringLiteral("正在上传本机账本……");
        return runOffThread<Uploaded>(
            this, kSharedTitle, what, WorkCancel::Stop,
            [localPath, s, what](WorkControl &work) -> Uploaded {
                Database local;
                if (!QFileInfo::exists(localPath)
                    || !local.openForReading(localPath, Database::Reading::Shared))
                    return {};
                return {true, stoppedIfCancelled(uploadBook(local, s, copySteps(work, what)), work)};
            });
    }();
    if (!r->localOpened)
        say(this, QStringLiteral("上传失败：本机账本文件无法打开。"), QStringLiteral("失败"),
            DialogIcon::Warning);
    else if (r->copy.ok())
        say(this, QStringLiteral("上传完毕，共复制 %1 行。").arg(r->copy.rows),
            QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this, QStringLiteral("上传失败：") + r->copy.reason(), QStringLiteral("失败"),
            DialogIcon::Warning);
}

void DataManagementWindow::saveSharedBookAs()
{
    // The shared book in use, or else the one the fields name.
    PgSettings s;
    const bool inUse = database().isShared();
    if (!inUse && !formSettings(s))
        return;
    const QString suggested =
        QDir(backupDirectory())
            .filePath(QStringLiteral("共享账本%1.kemotari")
                          .arg(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"))));
    const QString path =
        dialogs().saveFileName(this, QStringLiteral("把共享账本保存到本机"),
                               QStringLiteral("账本文件 (*.kemotari);;所有文件 (*)"), suggested);
    if (path.isEmpty())
        return;
    // The copy reads through a connection of its own, on its thread, also
    // when the program holds the book: the program's connection is never
    // used off its thread.
    if (inUse)
        s = database().sharedSettings();
    struct Saved {
        PgOpenResult opened;
        BookCopyResult copy;
    };
    const std::optional<Saved> r = [&] {
        CopyRunning running(this);
        const QString what = QStringLiteral("正在保存共享账本……");
        return runOffThread<Saved>(
            this, kSharedTitle, what, WorkCancel::Stop, [s, path, what](WorkControl &work) {
                Saved out;
                Database from;
                out.opened = from.openShared(s);
                if (out.opened.ok())
                    out.copy = saveSharedBook(from, path, copySteps(work, what));
                // Stopped while connecting or copying: told as the stopped copy.
                if (work.cancelled() && !(out.opened.ok() && out.copy.ok()))
                    out = {{}, {BookCopyFailure::Cancelled, {}}};
                return out;
            });
    }();
    fillList();
    if (!r->opened.ok())
        say(this, QStringLiteral("保存失败：") + r->opened.text(), QStringLiteral("失败"),
            DialogIcon::Warning);
    else if (r->copy.ok())
        say(this, QStringLiteral("保存完毕：") + QDir::toNativeSeparators(path),
            QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this, QStringLiteral("保存失败：") + r->copy.reason(), QStringLiteral("失败"),
            DialogIcon::Warning);
}

} // namespace moquan
