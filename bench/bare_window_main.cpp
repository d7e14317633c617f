// The floor of start-up: a bare frameless window of the main window's size
// (width and height as arguments), started the way the program is, which
// says "first-frame" once its first frame is painted and ends, as the
// program does under MOQUAN_FIRST_FRAME_EXIT (src/main.cpp).
#include <QApplication>
#include <QEvent>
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
    const QStringList args = QCoreApplication::arguments();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(args.value(1, QStringLiteral("641")).toInt(), args.value(2, QStringLiteral("576")).toInt());
    FirstFrameExit hook;
    window.installEventFilter(&hook);
    window.show();
    return app.exec();
}
