#include "app/BookChoice.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "chrome/AppLook.h"
#include "platform/MemoryTuning.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

// Exit code of a command line the program does not understand, as the usual
// command-line tools give it, so a script can tell it from a failed run.
constexpr int kUsageError = 2;

// The name the window system groups our windows by (WM_CLASS); the menu
// entry's StartupWMClass and the application id must match it.
const char *const kProgramName = "moquan";
const char *const kDesktopId = "net.moquan.Moquan";

// QCommandLineParser writes its errors in English; these are the ones our
// command line can give besides an unknown option.
class ParserTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        static const QHash<QByteArray, QString> texts = {
            {"Missing value after '%1'.", QStringLiteral("选项“%1”后面缺少值。")},
            {"Unexpected value after '%1'.", QStringLiteral("选项“%1”不带值。")},
        };
        if (qstrcmp(context, "QCommandLineParser") != 0)
            return {};
        return texts.value(QByteArray(source));
    }
};

// Written out rather than taken from QCommandLineParser::helpText(), which
// counts a Chinese character as one column and so misaligns and overflows
// the lines in a terminal.
const char *const kHelpText =
    "用法：moquan [选项]\n"
    "墨泉进销存：直销人员的进货、销售、库存账本。\n"
    "\n"
    "选项：\n"
    "  -h, --help           显示本帮助并退出。\n"
    "  -v, --version        显示版本号并退出。\n"
    "  --data-dir <目录>    使用这个数据目录，数据库、设置和备份都存放在这里；\n"
    "                       与环境变量 MOQUAN_HOME 相同，并优先于它。\n"
    "                       默认为 ~/.local/share/moquan。\n"
    "  --book <地址>        这次运行使用这个共享账本，例如\n"
    "                       postgresql://用户名@服务器:5432/数据库?sslmode=require；\n"
    "                       地址里没有密码时，用已保存的密码或者询问。\n";

void print(FILE *to, const QString &text) { std::fputs(text.toUtf8().constData(), to); }

// Qt names an unknown option without its dashes or value; the message shows
// it as the user typed it.
QString asTyped(const QStringList &args, const QString &name)
{
    for (const QString &arg : args) {
        const QString typed = arg.section(QLatin1Char('='), 0, 0);
        if (typed == QLatin1Char('-') + name || typed == QLatin1String("--") + name)
            return typed;
    }
    return name;
}

int usageError(const QString &what)
{
    print(stderr, QStringLiteral("%1：%2\n请用 “%1 --help” 查看可用的选项。\n")
                      .arg(QString::fromLatin1(kProgramName), what));
    return kUsageError;
}

// Reads the command line before any window exists, so that --help and
// --version work in a terminal without a display.  Returns the exit code
// when the program is to end here; otherwise sets MOQUAN_HOME from
// --data-dir, puts the address of --book into `book` and returns -1.
int takeCommandLine(int argc, char *argv[], QString *book)
{
    QCoreApplication probe(argc, argv);
    ParserTexts texts;
    probe.installTranslator(&texts);

    QCommandLineParser parser;
    // Qt's own options (-platform offscreen, -style fusion) are known here
    // only to be passed over: QApplication takes them.  Single-dash words
    // stay whole for them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("目录"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(dataDir);
    const QCommandLineOption bookOption(QStringLiteral("book"), QString(), QStringLiteral("地址"));
    parser.addOption(bookOption);
    for (const char *name : {"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                             "geometry", "qwindowgeometry", "title", "qwindowtitle", "icon",
                             "qwindowicon", "name", "session", "style", "stylesheet"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    for (const char *name : {"reverse", "widgetcount", "nograb", "dograb", "sync"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

    if (!parser.parse(probe.arguments())) {
        if (!parser.unknownOptionNames().isEmpty())
            return usageError(QStringLiteral("未知的选项“%1”。")
                                  .arg(asTyped(probe.arguments(), parser.unknownOptionNames().constFirst())));
        return usageError(parser.errorText());
    }
    if (parser.isSet(help)) {
        print(stdout, QString::fromUtf8(kHelpText));
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("墨泉进销存 %1\n").arg(QStringLiteral(MOQUAN_VERSION)));
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("多余的参数“%1”。").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(dataDir)) {
        const QString dir = parser.value(dataDir);
        if (dir.trimmed().isEmpty())
            return usageError(QStringLiteral("数据目录不能为空。"));
        // Made absolute here: the desktop shortcut the program writes must
        // open the same book from any working directory.
        qputenv("MOQUAN_HOME", QFile::encodeName(QDir(dir).absolutePath()));
    }
    if (parser.isSet(bookOption)) {
        *book = parser.value(bookOption);
        // Not repeated in the message: it may hold a password.
        if (!moquan::parseBookAddress(book->trimmed()))
            return usageError(QStringLiteral(
                "共享账本的地址不对，应当像 postgresql://用户名@服务器:5432/数据库。"));
    }
    return -1;
}

// With MOQUAN_FIRST_FRAME_EXIT=1 the program ends as soon as the main
// window's first frame is painted, after saying "first-frame WxH" on its
// output: the benchmark times start-up with it.
class FirstFrameExit : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            const QSize size = static_cast<QWidget *>(watched)->size();
            QTimer::singleShot(0, [size] {
                std::printf("first-frame %dx%d\n", size.width(), size.height());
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
    QString book;
    if (const int code = takeCommandLine(argc, argv, &book); code >= 0)
        return code;

    moquan::keepFreedMemoryForReuse();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kProgramName));
    QApplication::setApplicationVersion(QStringLiteral(MOQUAN_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    QApplication::setQuitOnLastWindowClosed(false);
    moquan::applyApplicationLook(app);

    std::unique_ptr<moquan::SingleInstance> instance;
    if (!moquan::runStartupSequence(instance))
        return 0;
    if (!moquan::openBookAtStart(book))
        return 0;
    moquan::MainWindow window;
    FirstFrameExit firstFrameExit;
    if (qEnvironmentVariable("MOQUAN_FIRST_FRAME_EXIT") == QLatin1String("1"))
        window.installEventFilter(&firstFrameExit);
    window.show();
    return app.exec();
}
