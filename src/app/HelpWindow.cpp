/*
 * Builds the help window: one tab page with labels for the author, the web address, the version
 * and the completion date, above a group box that holds a multi-line editor with the introduction
 * text. In Full mode the constructor fills in the version, and also the date, which it reads from
 * the stored value "data" and passes through UnscramblePassword. In Plain mode those two labels
 * stay empty.
 */
#include "app/HelpWindow.h"

#include "platform/LoginPassword.h"
#include "chrome/FormKit.h"
#include "chrome/WindowSettings.h"
#include "platform/RegistryMarks.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace moquan {

QString HelpWindow::introduction()
{
    return QStringLiteral("    直销人员量身定做的一款简单快捷进销存管理软件。包含\n"
                          "（品牌管理、类别管理、产品管理、进货管理、销售管理、库\n"
                          "存查看、客户管理、课程管理、备忘录）一体化系统，关键突\n"
                          "出简单操作简单界面。附带了个奖金分配统计，详细内容请使\n"
                          "用软件。\n"
                          "\n"
                          "\n"
                          "                    墨泉交流论坛\n"
                          "                    kemo tari\n"
                          "                    bbs.moquan.net");
}

HelpWindow::HelpWindow(Mode mode, QWidget *parent)
    : FramedWindow(staticMetaObject, QSize(520, 359), parent)
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("选择夹1"));
    tabs->setGeometry(10, 30, 500, 272);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("软件帮助"));
    tabs->addTab(page, QStringLiteral("软件帮助"));

    form::label(page, QStringLiteral("标签作者"), QStringLiteral("作者："), QRect(12, 10, 40, 18));
    form::label(page, QStringLiteral("作者"), QStringLiteral("kemo"), QRect(54, 10, 120, 18));
    form::label(page, QStringLiteral("网址"), kWebAddress, QRect(190, 10, 200, 18));
    form::label(page, QStringLiteral("标签版本"), QStringLiteral("版本："), QRect(12, 32, 40, 18));
    // Kept, not just created, so the Full-mode branch below can set its text; the date label is
    // kept for the same reason.
    QLabel *version = form::label(page, QStringLiteral("软件版本"), QString(), QRect(54, 32, 120, 18));
    form::label(page, QStringLiteral("标签完成日期"), QStringLiteral("完成日期:"), QRect(190, 32, 64, 18));
    QLabel *date = form::label(page, QStringLiteral("完成日期"), QString(), QRect(256, 32, 220, 18));
    QGroupBox *intro = form::groupBox(page, QStringLiteral("简介"), QStringLiteral("简 介"),
                                      QRect(8, 56, 480, 180));
    form::multiEdit(intro, QStringLiteral("编辑框1"), QRect(8, 20, 464, 152), introduction(), true);

    if (mode == Mode::Full) {
        version->setText(QStringLiteral("V 1.4"));
        date->setText(UnscramblePassword(readRegistryValue(QStringLiteral("data"))));
    }
    // Runs after every child exists, so the frame is set up around the finished form.
    setUpFrame();
}

} // namespace moquan
