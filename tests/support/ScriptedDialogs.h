#pragma once
// The dialog service of the tests: it answers from a script and records the
// title and text of everything it was asked to show, so a test asserts the
// exact message the user saw and never waits on a modal box.
#include "chrome/DialogService.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace moquan {

// Answers from a queue, in order of asking.  An empty queue answers a message
// box with its first button (OK or Yes), an input box and a file dialog with
// cancel, and the print dialog with cancel.
class ScriptedDialogs : public DialogService {
public:
    struct Shown {
        QString kind;  // "message", "input", "open", "save", "print", "preview"
        QString title;
        QString text;  // message text, input prompt, file caption
        DialogIcon icon = DialogIcon::None;
        DialogButtons buttons = DialogButtons::Ok;
        QStringList choices = {}; // the buttons of a choice
    };

    // Installs a fresh ScriptedDialogs and returns it.
    static ScriptedDialogs *installNew();

    void answer(DialogAnswer a) { queue_.enqueue(QVariant::fromValue(int(a))); }
    void answerText(const QString &text) { queue_.enqueue(QVariant(text)); }
    void answerCancel() { queue_.enqueue(QVariant()); }
    // The button of a choice (choose()) by its words; an empty queue, or a
    // word it does not offer, closes the box without a choice.
    void answerChoice(const QString &words) { queue_.enqueue(QVariant::fromValue(Choice{words})); }
    void answerFile(const QString &path) { queue_.enqueue(QVariant(path)); }
    void answerPrint(bool ok) { queue_.enqueue(QVariant(ok)); }
    // The print preview prints to a PDF file at this path (answerCancel()
    // or an empty queue closes it unprinted).
    void answerPreviewToPdf(const QString &path) { queue_.enqueue(QVariant(path)); }

    QList<Shown> shown;
    int beeps = 0;
    struct Choice {
        QString words;
    };
    // The texts of all message boxes (and choices) shown so far.
    QStringList messages() const;
    QString lastMessage() const;
    QString lastTitle() const;
    int pending() const { return queue_.size(); }
    void clear() { shown.clear(); queue_.clear(); beeps = 0; }

    DialogAnswer messageBox(QWidget *parent, const QString &text, const QString &title,
                            DialogIcon icon, DialogButtons buttons) override;
    int choose(QWidget *parent, const QString &text, const QString &title, DialogIcon icon,
               const QStringList &choices) override;
    std::optional<QString> inputText(QWidget *parent, const QString &title,
                                     const QString &prompt, const QString &initial,
                                     bool masked) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         const QString &suggested) override;
    QString newFileName(QWidget *parent, const QString &caption, const QString &filter) override;
    bool printDialog(QWidget *parent, QPrinter *printer) override;
    // Records the printer's page size and orientation as the text
    // ("A4 portrait").
    bool printPreview(QWidget *parent, QPrinter *printer,
                      const std::function<void(QPrinter *)> &paint) override;
    void beep() override { ++beeps; }

private:
    QQueue<QVariant> queue_;
};

} // namespace moquan
