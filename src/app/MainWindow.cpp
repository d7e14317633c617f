#include "app/MainWindow.h"

#include "app/BackupProgressWindow.h"
#include "app/BasicSettingsWindow.h"
#include "app/BookChoice.h"
#include "app/DataManagementWindow.h"
#include "app/HelpWindow.h"
#include "app/LoginSettings.h"
#include "app/ProgramEnd.h"
#include "app/WindowLinks.h"
#include "catalog/BrandWindow.h"
#include "catalog/CategoryWindow.h"
#include "catalog/ProductListWindow.h"
#include "chrome/ChromePictures.h"
#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/WindowRegistry.h"
#include "chrome/WindowSettings.h"
#include "customers/CustomerListWindow.h"
#include "dashboard/DashboardPanel.h"
#include "dashboard/FollowUpWindow.h"
#include "dashboard/YearChartWindow.h"
#include "notes/NoteListWindow.h"
#include "platform/DataDirectory.h"
#include "platform/MemoryTuning.h"
#include "platform/Settings.h"
#include "stock/PurchaseListWindow.h"
#include "stock/SalesListWindow.h"
#include "stock/StockWindow.h"
#include "store/Database.h"
#include "store/DatabaseHealth.h"
#include "store/Result.h"
#include "store/SqliteErrorText.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QApplication>
#include <QTimer>
#include <functional>

namespace moquan {

namespace {
// How long after the window first shows the database is checked.
constexpr int kCheckDelayMs = 300;
} // namespace

MainWindow::MainWindow(QWidget *parent) : FramedWindow(staticMetaObject, QSize(641, 576), parent)
{
    setModal(false);
    fillWindowLinks();
    buildForm();
    buildMenus();
    setUpFrame();
    frameTitle_ = titleText();
    frameCaption_ = windowTitle();

    openDatabase();
    showBook();

    dashboard_->refresh();
    skinButtons();

    clockTimer_ = new QTimer(this);
    clockTimer_->setObjectName(QStringLiteral("时钟"));
    connect(clockTimer_, &QTimer::timeout, this, &MainWindow::updateClock);
    clockTimer_->start(1000);
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setObjectName(QStringLiteral("刷新时钟"));
    connect(refreshTimer_, &QTimer::timeout, this, &MainWindow::refreshDashboard);
    refreshTimer_->start(5000);
    updateClock();

    tray_ = new QSystemTrayIcon(programIcon(), this);
    tray_->setObjectName(QStringLiteral("托盘图标"));
    tray_->setToolTip(QStringLiteral("墨泉进销存"));
    tray_->setContextMenu(menus_.value(QStringLiteral("右键")));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            toggleFromTray();
    });
    if (trayAvailable())
        tray_->show();
}

MainWindow::~MainWindow()
{
    if (tray_)
        tray_->hide();
}

void MainWindow::buildForm()
{
    // Toolbar: nine large buttons wearing the toolbar skin.
    const QList<QPair<QString, QString>> tools = {
        {QStringLiteral("库存查看"), QStringLiteral("库存查看")},
        {QStringLiteral("进货"), QStringLiteral("进  货")},
        {QStringLiteral("销售"), QStringLiteral("销  售")},
        {QStringLiteral("品牌"), QStringLiteral("品  牌")},
        {QStringLiteral("类别"), QStringLiteral("类  别")},
        {QStringLiteral("产品"), QStringLiteral("产  品")},
        {QStringLiteral("顾客"), QStringLiteral("顾  客")},
        {QStringLiteral("个人备忘"), QStringLiteral("个人备忘")},
        {QStringLiteral("课程列表"), QStringLiteral("信息设置")},
    };
    // The windows of stock, customers and notes are wired here as they are
    // built; until then their buttons do nothing.
    const QList<std::function<void()>> opens = {
        [this] { openModal<StockWindow>(this, sorting_.stock, StockWindow::Mode::Selling); },
        [this] { openModal<PurchaseListWindow>(this, sorting_); },
        [this] { openModal<SalesListWindow>(this, sorting_); },
        [this] { openModal<BrandWindow>(this); },
        [this] { openModal<CategoryWindow>(this); },
        [this] { openModal<ProductListWindow>(this, sorting_.products); },
        [this] { openModal<CustomerListWindow>(this); },
        [this] { openModal<MemoListWindow>(this); },
        [this] { openModal<CourseListWindow>(this); },
    };
    for (int i = 0; i < tools.size(); ++i) {
        QPushButton *b = form::button(this, tools[i].first, tools[i].second,
                                      QRect(14 + i * 68, 54, 60, 50), i + 1);
        if (opens[i])
            connect(b, &QPushButton::clicked, this, opens[i]);
    }

    auto *banner = form::label(this, QStringLiteral("广告条"),
                               QStringLiteral("欢迎您使用，如果您有什么问题或者意见提出！"),
                               QRect(268, 31, 365, 18), true);
    banner->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    banner->setStyleSheet(QStringLiteral("color:#19449E;"));

    dashboard_ = new DashboardPanel(database(), this);

    auto *notice = form::label(this, QStringLiteral("版权"),
                               QStringLiteral("墨泉进销存 V1.4  版权所有 © kemo tari  ") + kWebAddress,
                               QRect(8, 464, 625, 16), true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet(QStringLiteral("color:#6A7380;"));
}

QPushButton *MainWindow::menuButton(const QString &name, const QString &text, int x, QMenu *menu)
{
    QPushButton *b = form::plainButton(this, name, text, QRect(x, 30, 48, 20));
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;color:#19449E;background:transparent;}"
        "QPushButton:hover{background:#DCE6F7;border:1px solid #8FA9D9;border-radius:3px;}"));
    connect(b, &QPushButton::clicked, this, [b, menu] {
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    return b;
}

void MainWindow::buildMenus()
{
    auto makeMenu = [this](const QString &title) {
        auto *m = new QMenu(title, this);
        m->setObjectName(title);
        menus_.insert(title, m);
        return m;
    };
    auto item = [this](QMenu *m, const QString &text, auto &&slot) {
        return form::menuItem(m, text, this, slot);
    };

    QMenu *settings = makeMenu(QStringLiteral("设置(&S)"));
    item(settings, QStringLiteral("基本设置(&J)"), [this] { openModal<BasicSettingsWindow>(this); });
    settings->addSeparator();
    item(settings, QStringLiteral("登陆设置(&L)"), [this] { runLoginSettings(this); });
    settings->addSeparator();
    item(settings, QStringLiteral("数据管理(&D)"), [this] {
        // The window may have switched the book or restored into it.
        openModal<DataManagementWindow>(this);
        showBook();
        noticeRestore(false);
        refreshDashboard();
    });
    settings->addSeparator();
    item(settings, QStringLiteral("在线升级(&Z)"), [this] {
        dialogs().inform(this, QStringLiteral("在线升级暂不可用，请到官方网站下载新版本。"),
                         QStringLiteral("提示"));
    });
    settings->addSeparator();
    item(settings, QStringLiteral("退出(&C)"), [this] { runCloseSequence(); });

    QMenu *products = makeMenu(QStringLiteral("产品(&C)"));
    item(products, QStringLiteral("产品管理(&G)"),
         [this] { openModal<ProductListWindow>(this, sorting_.products); });
    products->addSeparator();
    item(products, QStringLiteral("类别管理(&L)"), [this] { openModal<CategoryWindow>(this); });
    products->addSeparator();
    item(products, QStringLiteral("品牌管理(&P)"), [this] { openModal<BrandWindow>(this); });

    QMenu *trade = makeMenu(QStringLiteral("经销(&V)"));
    item(trade, QStringLiteral("进货(&J)"),
         [this] { openModal<PurchaseListWindow>(this, sorting_); });
    trade->addSeparator();
    item(trade, QStringLiteral("销售(&X)"),
         [this] { openModal<SalesListWindow>(this, sorting_); });
    trade->addSeparator();
    item(trade, QStringLiteral("库存(&K)"),
         [this] { openModal<StockWindow>(this, sorting_.stock, StockWindow::Mode::Selling); });
    trade->addSeparator();
    item(trade, QStringLiteral("联系提醒(&L)"), [this] { openModal<FollowUpWindow>(this); });

    QMenu *functions = makeMenu(QStringLiteral("功能(&T)"));
    item(functions, QStringLiteral("顾客列表(&G)"), [this] { openModal<CustomerListWindow>(this); });
    functions->addSeparator();
    item(functions, QStringLiteral("个人备忘(&B)"), [this] { openModal<MemoListWindow>(this); });
    functions->addSeparator();
    item(functions, QStringLiteral("信息设置(&K)"), [this] { openModal<CourseListWindow>(this); });
    functions->addSeparator();
    item(functions, QStringLiteral("年度图表(&N)"), [this] {
        openModal<YearChartWindow>(this, dashboard_->mode(), dashboard_->year());
    });

    QMenu *help = makeMenu(QStringLiteral("帮助(&H)"));
    item(help, QStringLiteral("使用说明(&H)"), [this] { showHelp(); });
    help->addSeparator();
    item(help, QStringLiteral("关于墨泉进销存(&V)"), [this] { showAbout(); });

    QMenu *context = makeMenu(QStringLiteral("右键"));
    item(context, QStringLiteral("最小化(&N)"), [this] { hideToTray(); });
    item(context, QStringLiteral("关闭墨泉进销存(&C)"), [this] { runCloseSequence(); });
    context->addSeparator();
    item(context, QStringLiteral("关于墨泉进销存(&V)"), [this] { showAbout(); });

    menuButton(QStringLiteral("设置"), QStringLiteral("设置(&S)"), 10, settings);
    menuButton(QStringLiteral("产品产品"), QStringLiteral("产品(&C)"), 60, products);
    menuButton(QStringLiteral("经销"), QStringLiteral("经销(&V)"), 110, trade);
    menuButton(QStringLiteral("功能"), QStringLiteral("功能(&T)"), 160, functions);
    menuButton(QStringLiteral("帮助"), QStringLiteral("帮助(&H)"), 210, help);

    // The right button on the title strip pops up 右键.
    connect(this, &FramedWindow::stripRightClicked, this, [this](const QPoint &at) {
        menus_.value(QStringLiteral("右键"))->popup(at);
    });
}

QMenu *MainWindow::menu(const QString &title) const { return menus_.value(title); }

void MainWindow::showBook()
{
    const QString book = openBookText();
    setTitleText(frameTitle_ + QStringLiteral("  —  ") + book);
    setWindowTitle(frameCaption_ + QStringLiteral(" — ") + book);
}

void MainWindow::openDatabase()
{
    // The shared book, when start-up chose it, is open already.
    if (database().isOpen() && database().isShared())
        return;
    const Database::OpenResult r = database().open(databasePath());
    QString problem;
    switch (r) {
    case Database::OpenResult::Opened:
    case Database::OpenResult::Created:
        return;
    case Database::OpenResult::NotADatabase:
        problem = QStringLiteral("数据文件 tarikemo.dll 不是本软件的数据库，或已经损坏。");
        break;
    case Database::OpenResult::MissingTables:
        problem = QStringLiteral("数据文件 tarikemo.dll 缺少本软件的数据表。");
        break;
    case Database::OpenResult::CannotOpen:
        problem = QStringLiteral("数据文件 tarikemo.dll 无法打开：")
                  + sqliteMessageText(database().lastError()) + QStringLiteral("。");
        break;
    }
    dialogs().messageBox(this,
                         problem
                             + QStringLiteral("\n该文件没有被改动，所有列表将显示为空。\n"
                                              "可以通过“设置 → 数据管理”还原一个备份。\n文件位置：")
                             + databasePath(),
                         QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
}

void MainWindow::showEvent(QShowEvent *event)
{
    FramedWindow::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // Well after the first frame: the checks (a probe file written, the
    // whole book read by the background check) must not hold the window back
    // nor compete with its first painting.
    QTimer::singleShot(kCheckDelayMs, this, &MainWindow::checkDatabaseAfterShow);
}

void MainWindow::checkDatabaseAfterShow()
{
    // A file that could not be opened was reported already; the checks
    // are of the desk's file, not of a shared book.
    if (!database().isOpen() || database().isShared())
        return;
    const QString path = databasePath();
    // Said now, once, rather than by the first save that fails.
    const Writability writability = databaseWritability(path);
    if (writability != Writability::Writable)
        dialogs().messageBox(
            this,
            writabilityText(writability)
                + QStringLiteral("\n请检查文件和目录的权限，或把数据目录放到可以写入的地方。"
                                 "\n文件位置：")
                + path,
            QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
    // Damage is looked for in the background, on a connection of its own,
    // so that a large book does not keep the window waiting.
    check_ = new DatabaseCheck(this);
    connect(check_, &DatabaseCheck::finished, this, &MainWindow::reportDatabaseCheck);
    check_->start(path);
}

void MainWindow::reportDatabaseCheck()
{
    const HealthReport report = check_->report();
    // A check that could not run (the database busy) says nothing: the
    // next start checks again.
    if (report.status != HealthStatus::Damaged)
        return;
    dialogs().messageBox(this,
                         damagedDatabaseText()
                             + QStringLiteral("\n（设置 → 数据管理 → 还原数据）\n文件位置：")
                             + databasePath(),
                         QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
}

void MainWindow::showAbout()
{
    dialogs().messageBox(this,
                         QStringLiteral("墨泉进销存 V1.4\n直销人员量身定做的简单快捷进销存管理软件。\n"
                                        "版权所有 © kemo tari  ")
                             + kWebAddress,
                         QStringLiteral("关于墨泉进销存"), DialogIcon::Information, DialogButtons::Ok);
}

void MainWindow::showHelp()
{
    openModal<HelpWindow>(this, HelpWindow::Mode::Full);
}

bool MainWindow::trayAvailable() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void MainWindow::hideToTray()
{
    // Without a tray to bring it back from, the window is minimised instead.
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void MainWindow::toggleFromTray()
{
    if (isHidden() || isMinimized()) {
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        showNormal();
        raise();
        activateWindow();
    } else {
        hide();
    }
}

void MainWindow::frameMinimize() { hideToTray(); }

void MainWindow::frameClose() { runCloseSequence(); }

bool MainWindow::runCloseSequence()
{
    if (!dialogs().confirm(this, QStringLiteral("是否真的退出？"), QStringLiteral("询问")))
        return false;
    if (!settings::autoBackup()) {
        endProgram();
        return true;
    }
    openModal<BackupProgressWindow>(this);
    return programEnded();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (programEnded()) {
        event->accept();
        return;
    }
    event->ignore();
    runCloseSequence();
}

void MainWindow::changeEvent(QEvent *event)
{
    FramedWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable())
        QTimer::singleShot(0, this, [this] { hide(); });
}

void MainWindow::updateClock()
{
    dashboard_->updateClock();
}

void MainWindow::tellRefusedLogin()
{
    // The refresh tries to connect again, with a growing pause; the user is
    // told once, not at every attempt, and again only after it worked.
    const DbFailure failure = database().lastFailure();
    if (failure != DbFailure::LoginRefused) {
        if (failure == DbFailure::None)
            loginRefusalTold_ = false;
        return;
    }
    if (loginRefusalTold_)
        return;
    loginRefusalTold_ = true;
    dialogs().messageBox(this,
        QStringLiteral("共享账本的服务器拒绝登录：用户名或密码不对（服务器上的密码可能改过了）。\n"
                       "请在“设置 → 数据管理 → 共享账本”里改正用户名和密码，再点“使用共享账本”。\n"
                       "在这之前，本机每隔一段时间（最长一分钟）再试一次。"),
        QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
}

bool MainWindow::noticeRestore(bool tell)
{
    if (!database().isOpen() || !database().isShared()) {
        restoresSeen_.reset();
        return false;
    }
    const Result<ChangeStamp> now = database().changeStamp();
    if (!now)
        return false; // the refresh says why the book cannot be read
    const std::pair<quint64, qint64> seen{now->connection, now->restores};
    const bool restored = tell && restoresSeen_ && restoresSeen_->first == seen.first
        && restoresSeen_->second != seen.second;
    restoresSeen_ = seen;
    return restored;
}

void MainWindow::showRestoredBook()
{
    // Every list shows the book as it is now, before the user is told:
    // nothing read before the restore stays on screen as if it were stored.
    for (FramedWindow *w : windowRegistry::all())
        if (w != this)
            w->readAgain();
    dialogs().messageBox(this,
                         QStringLiteral("另一台电脑刚把共享账本还原成了一份备份，"
                                        "打开的窗口已重新读取。\n"
                                        "还原前添加或修改的记录可能已不在账本里，请核对。"),
                         QStringLiteral("提示"), DialogIcon::Warning, DialogButtons::Ok);
}

void MainWindow::refreshDashboard()
{
    // A long copy into or out of the shared book lets the event loop run
    // while its transaction is open on the connection: the refresh waits for
    // it, so that none of its reads runs inside the copy's transaction (on
    // the server a failed one would undo the whole copy).
    if (database().inTransaction())
        return;
    // A statement of the shared book is out (the window is kept painted
    // while it waits, so this timer runs): the connection is busy, and the
    // figures shown stay until the next refresh.
    if (database().waitingForServer())
        return;
    // 数据管理 closes the desk's file while it is open (a restore replaces
    // it): the figures behind it stay as they were rather than turning into
    // "无法读取" for a book closed on purpose.  The refresh after it closes
    // reads again, and says so if the book could not be opened again.
    if (!database().isOpen() && QApplication::activeModalWidget())
        return;
    bool restored = false;
    {
        const LockWaitLimit noWait(database(), 0);
        const BackgroundReads background(database());
        // 数据管理 tells of its own restore; one by another desk meanwhile is
        // told once it closes (its baseline is taken then).
        if (!isWindowOpen<DataManagementWindow>())
            restored = noticeRestore(true);
        dashboard_->refresh();
    }
    // The lists read again with the ordinary waits, not the refresh's short
    // ones, and the box is shown with no read of the refresh under way.
    if (restored)
        showRestoredBook();
    tellRefusedLogin();
    // Give freed memory back to the system at most once a refresh, and only
    // while no window (a list among them) is open above this one: a list
    // filled again after a trim does it in fresh memory, about three times
    // slower.
    if (!QApplication::activeModalWidget())
        trimWorkingSet();
}

} // namespace moquan
