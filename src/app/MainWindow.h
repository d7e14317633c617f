#pragma once
#include "chrome/FramedWindow.h"
#include "listtools/HeaderSorting.h"

#include <optional>
#include <utility>

class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace moquan {

class DashboardPanel;
class DatabaseCheck;

// The program's home: toolbar, menus, dashboard, clock, tray icon.  Every
// close request goes through the close sequence.
class MainWindow : public FramedWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    QMenu *menu(const QString &title) const; // "设置(&S)", ..., "右键"
    QSystemTrayIcon *trayIcon() const { return tray_; }
    bool trayAvailable() const;

public Q_SLOTS:
    // Asks "是否真的退出？", then ends the program at once or after the
    // automatic backup; true when the program is ending.
    bool runCloseSequence();
    void hideToTray();
    void toggleFromTray();
    void frameMinimize() override;
    void frameClose() override;
    void updateClock();
    void refreshDashboard();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void buildMenus();
    void openDatabase();
    // Says in the title which book is open.
    void showBook();
    // Once the window is first shown: says whether the database cannot be
    // written and starts the background check for damage.
    void checkDatabaseAfterShow();
    void reportDatabaseCheck();
    // Says once that the shared book's server refuses the desk's login.
    void tellRefusedLogin();
    // Whether another desk restored the shared book since the last look:
    // then every open window reads again and the user is told, once.
    // `tell` false takes the book as it is as known (after 数据管理, where
    // this desk's own restore was told already).  True when the open windows
    // are to read again and the user be told (showRestoredBook).
    bool noticeRestore(bool tell);
    void showRestoredBook();
    void showAbout();
    void showHelp();
    QPushButton *menuButton(const QString &name, const QString &text, int x, QMenu *menu);

    QHash<QString, QMenu *> menus_;
    QSystemTrayIcon *tray_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    QTimer *refreshTimer_ = nullptr;
    DashboardPanel *dashboard_ = nullptr;
    // The lists' last sorted columns, kept while the program runs.
    ListSortMemory sorting_;
    DatabaseCheck *check_ = nullptr;
    bool shownOnce_ = false;
    bool loginRefusalTold_ = false;
    // The opening of the shared book and its count of restores last seen.
    std::optional<std::pair<quint64, qint64>> restoresSeen_;
    QString frameTitle_; // the title line and caption of the window table
    QString frameCaption_;
};

} // namespace moquan
