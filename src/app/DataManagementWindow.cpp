#include "app/DataManagementWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "platform/DataDirectory.h"
#include "platform/SystemError.h"
#include "store/Backup.h"
#include "store/Database.h"
#include "store/Restore.h"
#include "store/SqliteErrorText.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <cerrno>
#include <unistd.h>

namespace moquan {

namespace {

const QString kAsk = QStringLiteral("询问");

void say(QWidget *parent, const QString &text, const QString &title, DialogIcon icon)
{
    dialogs().messageBox(parent, text, title, icon, DialogButtons::Ok);
}

} // namespace

DataManagementWindow::DataManagementWindow(QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(353, 173), parent)
{
    // A restore replaces the file under the connection; nothing may hold it.
    database().close();

    list_ = form::listBox(this, QStringLiteral("备份列表"), QRect(9, 27, 335, 110));
    const auto button = [this](const char *name, const QString &text, int x, int tag) {
        return form::button(this, QString::fromUtf8(name), text, QRect(x, 143, 64, 22), tag);
    };
    auto *backup = button("备份数据", QStringLiteral("备份数据"), 9, 1);
    auto *restoreButton = button("还原数据", QStringLiteral("还原数据"), 77, 2);
    auto *remove = button("删除备份", QStringLiteral("删除备份"), 145, 3);
    auto *clear = button("清空备份", QStringLiteral("清空备份"), 213, 4);
    auto *quit = button("关闭", QStringLiteral("关  闭"), 281, 5);
    connect(backup, &QPushButton::clicked, this, &DataManagementWindow::backUp);
    connect(restoreButton, &QPushButton::clicked, this, &DataManagementWindow::restore);
    connect(remove, &QPushButton::clicked, this, &DataManagementWindow::deleteBackup);
    connect(clear, &QPushButton::clicked, this, &DataManagementWindow::clearBackups);
    connect(quit, &QPushButton::clicked, this, &DataManagementWindow::frameClose);

    setUpFrame();
    fillList();
    skinButtons();
}

DataManagementWindow::~DataManagementWindow()
{
    if (!reopened_)
        reopenDatabase();
}

void DataManagementWindow::done(int result)
{
    if (!reopened_)
        reopenDatabase();
    FramedWindow::done(result);
}

void DataManagementWindow::reopenDatabase()
{
    reopened_ = true;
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
    const BackupResult made = makeBackup(database(), QDate::currentDate());
    fillList();
    if (!made)
        say(this, QStringLiteral("备份失败：") + made.reason(), QStringLiteral("失败"),
            DialogIcon::Warning);
}

void DataManagementWindow::restore()
{
    dialogs().beep();
    const QString name = selectedName();
    if (name.isNull()) {
        say(this, QStringLiteral("请选择一个？"), kAsk, DialogIcon::Information);
        return;
    }
    if (!dialogs().askYesNo(this, QStringLiteral("真的要还原这个备份数据么？"), kAsk))
        return;
    const RestoreOutcome r = restoreDatabase(QDir(backupDirectory()).filePath(name));
    fillList();
    switch (r.result) {
    case RestoreOutcome::Result::Restored:
        say(this, QStringLiteral("还原完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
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
    } else {
        // File by file, so a file that stays names its reason.
        int error = 0;
        const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden
                                                        | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir() && !entry.isSymLink()) {
                if (!QDir(entry.filePath()).removeRecursively() && !error)
                    error = EACCES;
            } else if (::unlink(QFile::encodeName(entry.filePath()).constData()) != 0 && !error) {
                error = errno;
            }
        }
        if (!error && !QDir().mkpath(dir.path()))
            error = EACCES;
        if (error)
            reason = systemErrorText(error);
    }
    // The list shows what is on disk now, whatever the clear managed.
    fillList();
    if (reason.isEmpty())
        say(this, QStringLiteral("删除完毕"), QStringLiteral("恭喜"), DialogIcon::Information);
    else
        say(this,
            QStringLiteral("删除失败：") + reason
                + (list_->count() > 0 ? QStringLiteral("。列表中的文件没有删除。")
                                      : QStringLiteral("。")),
            QStringLiteral("失败"), DialogIcon::Warning);
}

} // namespace moquan
