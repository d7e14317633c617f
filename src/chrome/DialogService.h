#pragma once
// Every message box, question, text input box, file dialog and print dialog of
// the program goes through the one installed DialogService.  The Qt service
// shows real dialogs; ScriptedDialogs answers from a queue and records what
// was shown, so tests assert exact texts and never wait on a modal box.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;
class QPrinter;

namespace moquan {

enum class DialogIcon { None, Information, Question, Warning, Critical };
enum class DialogButtons { Ok, OkCancel, YesNo };
enum class DialogAnswer { Ok, Cancel, Yes, No };

inline const QString kDefaultTitle = QStringLiteral("信息：");

class DialogService {
public:
    virtual ~DialogService() = default;

    // The service in use; a QtDialogs is made on first use when none was installed.
    static DialogService &instance();
    // Installs a service (ownership passes); returns it for convenience.
    static DialogService *install(std::unique_ptr<DialogService> service);

    virtual DialogAnswer messageBox(QWidget *parent, const QString &text,
                                    const QString &title = kDefaultTitle,
                                    DialogIcon icon = DialogIcon::Information,
                                    DialogButtons buttons = DialogButtons::Ok) = 0;
    // A message with buttons of the caller's words ("重试", "打开本机账本",
    // "退出"), the first the default; the index of the one chosen, or -1
    // when the box was closed without a choice.
    virtual int choose(QWidget *parent, const QString &text, const QString &title, DialogIcon icon,
                       const QStringList &choices) = 0;
    // A text input box; std::nullopt when the user cancels.
    virtual std::optional<QString> inputText(QWidget *parent, const QString &title,
                                             const QString &prompt, const QString &initial,
                                             bool masked) = 0;
    // File dialogs; the empty text when the user cancels.
    virtual QString openFileName(QWidget *parent, const QString &caption,
                                 const QString &filter) = 0;
    virtual QString saveFileName(QWidget *parent, const QString &caption,
                                 const QString &filter, const QString &suggested) = 0;
    // A save dialog that leaves the question about an existing file to the
    // caller, who may still change the name (an export adds its extension
    // and asks about the file it will really write).
    virtual QString newFileName(QWidget *parent, const QString &caption,
                                const QString &filter) = 0;
    // The print dialog; false when the user cancels.
    virtual bool printDialog(QWidget *parent, QPrinter *printer) = 0;
    // The print preview of a document that `paint` draws onto the printer it
    // is given, from which the user prints to a printer or a PDF file; true
    // when it was printed, false when the user closed the preview.
    virtual bool printPreview(QWidget *parent, QPrinter *printer,
                              const std::function<void(QPrinter *)> &paint) = 0;
    // The system beep.
    virtual void beep() = 0;

    // Shorthands.
    void inform(QWidget *parent, const QString &text, const QString &title = kDefaultTitle)
    {
        messageBox(parent, text, title, DialogIcon::Information, DialogButtons::Ok);
    }
    // OK and Cancel with the question icon; true on OK.
    bool confirm(QWidget *parent, const QString &text, const QString &title)
    {
        return messageBox(parent, text, title, DialogIcon::Question, DialogButtons::OkCancel)
            == DialogAnswer::Ok;
    }
    // Yes and No with the question icon; true on Yes.
    bool askYesNo(QWidget *parent, const QString &text, const QString &title)
    {
        return messageBox(parent, text, title, DialogIcon::Question, DialogButtons::YesNo)
            == DialogAnswer::Yes;
    }
};

inline DialogService &dialogs() { return DialogService::instance(); }

class QtDialogs : public DialogService {
public:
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
    bool printPreview(QWidget *parent, QPrinter *printer,
                      const std::function<void(QPrinter *)> &paint) override;
    void beep() override;
};

// The open and save dialog of the program: Qt's own whatever the desktop,
// in the Chinese locale, its 修改日期 column in Chinese dates (Qt writes them
// in the system's locale: "13 Dec 2026 7:48:13" under an English system)
// and wide enough to show them whole.  `start` is the folder, or the file to
// suggest, as for QFileDialog's own functions.
enum class FileDialogKind { Open, Save, SaveAskingNothing };
std::unique_ptr<QFileDialog> programFileDialog(QWidget *parent, const QString &caption,
                                               const QString &filter, FileDialogKind kind,
                                               const QString &start = QString());
// A file's modification time as the program's file dialogs show it.
QString fileDialogDateText(const QDateTime &time);

} // namespace moquan
