// The floor of start-up: the least a window of the program could cost to
// show.  It links the program's own libraries (the same shared libraries
// load at start), takes the program's look (its CJK font among it) and
// shows a frameless window of the main window's size (width and height as
// arguments) with one label in that font; it says "first-frame" once its
// first frame is painted and ends, as the program does under
// MOQUAN_FIRST_FRAME_EXIT (src/main.cpp).
#include "chrome/AppLook.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class FirstFrameExit : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, [] {
                std::puts("first-frame");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    moquan::applyApplicationLook(app);
    const QStringList args = QCoreApplication::arguments();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(args.value(1, QStringLiteral("641")).toInt(), args.value(2, QStringLiteral("576")).toInt());
    QLabel label(QStringLiteral("墨泉进销存"), &window);
    label.move(16, 16);
    FirstFrameExit hook;
    window.installEventFilter(&hook);
    window.show();
    return app.exec();
}
