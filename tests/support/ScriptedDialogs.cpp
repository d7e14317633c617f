/*
 * Implements the scripted dialog service that the tests use. Each dialog call first appends a
 * Shown record to `shown`. It then answers from the front of queue_ or, when the queue holds
 * nothing suitable, gives a default. messageBox and choose consume the front entry only when it is
 * of their own type and otherwise leave it for a later dialog. The input, file, preview and print
 * dialogs consume whatever entry is at the front. The readers find message and choice records by
 * scanning `shown`.
 */
#include "support/ScriptedDialogs.h"

#include "chrome/AppLook.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace moquan {

namespace {

// The widget tests see the program's locale whatever the machine's, as the
// program's windows do: every test that drives a window links this file.
void useProgramLocale() { useChineseLocale(); }
// Registers useProgramLocale to run when the QCoreApplication is constructed, so the locale is set
// before any test window is built.
Q_COREAPP_STARTUP_FUNCTION(useProgramLocale)

} // namespace

ScriptedDialogs *ScriptedDialogs::installNew()
{
    // The cast back is sound because the object handed to install is a ScriptedDialogs made on
    // this line.
    return static_cast<ScriptedDialogs *>(install(std::make_unique<ScriptedDialogs>()));
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    // Boxes shown by choose() count as messages too, so lastMessage also reports the text of a
    // choice box.
    for (const Shown &s : shown)
        if (s.kind == QLatin1String("message") || s.kind == QLatin1String("choice"))
            out << s.text;
    return out;
}

QString ScriptedDialogs::lastMessage() const
{
    const QStringList all = messages();
    // Empty when no message or choice has been shown yet.
    return all.isEmpty() ? QString() : all.last();
}

QString ScriptedDialogs::lastTitle() const
{
    // Walks from the newest record backwards, skipping input, file, print and preview records, so
    // the most recent message or choice title wins.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == QLatin1String("message") || it->kind == QLatin1String("choice"))
            return it->title;
    return QString();
}

DialogAnswer ScriptedDialogs::messageBox(QWidget *, const QString &text, const QString &title,
                                         DialogIcon icon, DialogButtons buttons)
{
    shown.append({QStringLiteral("message"), title, text, icon, buttons});
    // Only an int entry, as answer() enqueues, is consumed; a text, file or bool entry at the
    // front stays queued for the dialog it was meant for.
    if (!queue_.isEmpty() && queue_.head().typeId() == QMetaType::Int)
        return DialogAnswer(queue_.dequeue().toInt());
    // With nothing scripted the first button answers: Yes for a Yes/No box, Ok for any other
    // button set.
    return buttons == DialogButtons::YesNo ? DialogAnswer::Yes : DialogAnswer::Ok;
}

int ScriptedDialogs::choose(QWidget *, const QString &text, const QString &title, DialogIcon icon,
                            const QStringList &choices)
{
    shown.append({QStringLiteral("choice"), title, text, icon, DialogButtons::Ok, choices});
    // Without a Choice at the front the box closes unchosen (-1) and the front entry stays queued.
    if (queue_.isEmpty() || queue_.head().metaType() != QMetaType::fromType<Choice>())
        return -1;
    // indexOf gives -1 for words the box does not offer, so an unknown word also closes it
    // unchosen, but this Choice entry is consumed.
    return int(choices.indexOf(queue_.dequeue().value<Choice>().words));
}

std::optional<QString> ScriptedDialogs::inputText(QWidget *, const QString &title,
                                                  const QString &prompt, const QString &,
                                                  bool)
{
    shown.append({QStringLiteral("input"), title, prompt});
    if (queue_.isEmpty())
        return std::nullopt;
    const QVariant v = queue_.dequeue();
    // answerCancel() enqueues an invalid QVariant, which means cancel here; any other entry
    // becomes text, so an int answer turns into its digits.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &caption, const QString &)
{
    // The caption is recorded as both title and text, so either field finds a file dialog.
    shown.append({QStringLiteral("open"), caption, caption});
    return queue_.isEmpty() ? QString() : queue_.dequeue().toString();
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &caption, const QString &,
                                      const QString &)
{
    shown.append({QStringLiteral("save"), caption, caption});
    return queue_.isEmpty() ? QString() : queue_.dequeue().toString();
}

QString ScriptedDialogs::newFileName(QWidget *, const QString &caption, const QString &)
{
    // Recorded with kind "save", so a test cannot tell a new-file dialog from a save dialog by
    // kind.
    shown.append({QStringLiteral("save"), caption, caption});
    return queue_.isEmpty() ? QString() : queue_.dequeue().toString();
}

bool ScriptedDialogs::printPreview(QWidget *, QPrinter *printer,
                                   const std::function<void(QPrinter *)> &paint)
{
    const QPageLayout layout = printer->pageLayout();
    // The page size key plus orientation, e.g. an A4 portrait layout gives "A4 portrait".
    const QString page = layout.pageSize().key()
        + (layout.orientation() == QPageLayout::Portrait ? QStringLiteral(" portrait")
                                                         : QStringLiteral(" landscape"));
    shown.append({QStringLiteral("preview"), QString(), page});
    if (queue_.isEmpty())
        return false;
    const QVariant v = queue_.dequeue();
    // A cancel, bool or int entry is consumed here and the preview closes unprinted.
    if (v.typeId() != QMetaType::QString)
        return false;
    // The printer is pointed at a PDF file before paint runs, so the caller's drawing code
    // produces a real file the test can inspect.
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(v.toString());
    paint(printer);
    return true;
}

bool ScriptedDialogs::printDialog(QWidget *, QPrinter *)
{
    shown.append({QStringLiteral("print"), QString(), QString()});
    // An empty queue cancels; otherwise the front entry is consumed and read as a bool, so an
    // invalid (cancel) entry also gives false.
    return !queue_.isEmpty() && queue_.dequeue().toBool();
}

} // namespace moquan
