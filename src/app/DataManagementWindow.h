#pragma once
// DataManagementWindow (数据管理): on its first page it lists databak/,
// makes a backup now, restores, deletes or clears backups; on its page
// "共享账本" it keeps where the shop's shared book is, tests the connection,
// switches the program between the shared book and the desk's file, uploads
// the desk's file into an empty shared book and saves the shared book as a
// file.  The desk's file is closed while the window is open, so a restore
// can replace it, and opened again when it closes; a shared book stays open
// (its restore and the upload run on a connection of their own, as the
// book's owner, whose name and password are asked for each time).  Every
// step that reaches the server runs on a worker thread behind a modal
// window with 取消 (runOffThread), on connections the worker opens itself.
#include "chrome/FramedWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace moquan {

struct PgSettings;

class DataManagementWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit DataManagementWindow(QWidget *parent = nullptr);
    ~DataManagementWindow() override;

    // Every file of databak/, by name.
    void fillList();

    void done(int result) override;

public Q_SLOTS:
    void backUp();        // "备份数据"
    void restore();       // "还原数据"
    void deleteBackup();  // "删除备份"
    void clearBackups();  // "清空备份"

    void testConnection();   // "测试连接"
    void useSharedBook();    // "使用共享账本"
    void useLocalBook();     // "使用本机账本"
    void uploadLocalBook();  // "上传本机账本到共享账本"
    void saveSharedBookAs(); // "把共享账本保存到本机"

private:
    void buildSharedPage(QWidget *page);
    // The shared book the page's fields name; false, after saying what is
    // missing, when they name none.
    bool formSettings(PgSettings &out);
    void showOpenBook();
    // The selected name; null when no line is selected.
    QString selectedName() const;
    void restoreShared(const QString &file);
    // The owner of the shared book `book`, asked now for an action that only
    // the owner may run (an upload, a restore): `book` with the owner's name
    // and password, used for that action's connection only and never saved;
    // false when the user cancels.
    bool askOwner(PgSettings &book, const QString &initialName);
    // Says where the backup just made went.
    void tellBackupMade();
    void reopenDatabase();

    QListWidget *list_ = nullptr;
    QLineEdit *server_ = nullptr;
    QLineEdit *port_ = nullptr;
    QLineEdit *databaseName_ = nullptr;
    QLineEdit *user_ = nullptr;
    QLineEdit *password_ = nullptr;
    QComboBox *tls_ = nullptr;
    QLineEdit *caFile_ = nullptr;
    QLabel *openBook_ = nullptr;
    bool reopened_ = false;
    // A copy runs: its progress lets events through, and nothing else of
    // this window may start on the book or close it in the middle.
    bool copying_ = false;
    friend class CopyRunning;
};

} // namespace moquan
