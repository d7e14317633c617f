#pragma once
// DataManagementWindow (数据管理): lists databak/, makes a backup now,
// restores, deletes or clears backups.  The database is closed while it is
// open, so a restore can replace the file, and opened again when it closes.
#include "chrome/FramedWindow.h"

class QListWidget;

namespace moquan {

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

private:
    // The selected name; null when no line is selected.
    QString selectedName() const;
    void reopenDatabase();

    QListWidget *list_ = nullptr;
    bool reopened_ = false;
};

} // namespace moquan
