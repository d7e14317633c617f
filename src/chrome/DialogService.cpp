#include "chrome/DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace moquan {

namespace {
std::unique_ptr<DialogService> &slot()
{
    static std::unique_ptr<DialogService> s;
    return s;
}

// The window a box stands over: the parent's window, or, while that is not
// on screen yet (a window that reports a failure from its constructor), the
// nearest opener that is.  Qt would centre the box on the geometry of the
// unshown window, which lies at the screen's top-left corner.
QWidget *anchorWindow(QWidget *parent)
{
    for (QWidget *w = parent; w; w = w->parentWidget()) {
        w = w->window();
        if (w->isVisible() && !w->isMinimized())
            return w;
    }
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

void centre(QWidget *box, QWidget *parent)
{
    QWidget *anchor = anchorWindow(parent);
    QScreen *screen = anchor ? anchor->screen() : box->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect over = anchor ? anchor->frameGeometry() : available;
    // The frame the window system adds around the box (none before it is
    // first mapped, and none on the test platform).
    const QSize extra = box->frameGeometry().size() - box->geometry().size();
    const QSize outer = box->size() + extra;
    QPoint topLeft = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    // A window partly off the screen still gets its box wholly on it.
    topLeft.setX(qBound(available.left(), topLeft.x(), qMax(available.left(), available.right() + 1 - outer.width())));
    topLeft.setY(qBound(available.top(), topLeft.y(), qMax(available.top(), available.bottom() + 1 - outer.height())));
    box->move(topLeft);
}

// A dialog of the service that places itself over its parent's window once
// it knows its own size: QMessageBox settles its size only while showing,
// after QDialog has already placed it by the size it had before.
template <class Dialog> class Centred : public Dialog {
public:
    explicit Centred(QWidget *parent) : Dialog(parent) {}

protected:
    void showEvent(QShowEvent *e) override
    {
        Dialog::showEvent(e);
        if (!e->spontaneous())
            centre(this, this->parentWidget());
    }
};

QMessageBox::Icon boxIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::None:
        break;
    case DialogIcon::Information:
        return QMessageBox::Information;
    case DialogIcon::Question:
        return QMessageBox::Question;
    case DialogIcon::Warning:
        return QMessageBox::Warning;
    case DialogIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

DialogService &DialogService::instance()
{
    if (!slot())
        slot() = std::make_unique<QtDialogs>();
    return *slot();
}

DialogService *DialogService::install(std::unique_ptr<DialogService> service)
{
    slot() = std::move(service);
    return slot().get();
}

DialogAnswer QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &title,
                                   DialogIcon icon, DialogButtons buttons)
{
    Centred<QMessageBox> box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    QPushButton *first = nullptr;
    QPushButton *second = nullptr;
    switch (buttons) {
    case DialogButtons::Ok:
        first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case DialogButtons::OkCancel:
        first = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        second = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    case DialogButtons::YesNo:
        first = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
        second = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
        break;
    }
    box.setDefaultButton(first);
    if (second)
        box.setEscapeButton(second);
    box.exec();
    const bool firstChosen = box.clickedButton() == first;
    if (buttons == DialogButtons::YesNo)
        return firstChosen ? DialogAnswer::Yes : DialogAnswer::No;
    return firstChosen ? DialogAnswer::Ok : DialogAnswer::Cancel;
}

int QtDialogs::choose(QWidget *parent, const QString &text, const QString &title, DialogIcon icon,
                      const QStringList &choices)
{
    Centred<QMessageBox> box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    QList<QAbstractButton *> buttons;
    for (const QString &choice : choices)
        buttons << box.addButton(choice, QMessageBox::ActionRole);
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton *>(buttons.first()));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

std::optional<QString> QtDialogs::inputText(QWidget *parent, const QString &title,
                                            const QString &prompt, const QString &initial,
                                            bool masked)
{
    Centred<QInputDialog> dlg(parent);
    dlg.setWindowTitle(title);
    dlg.setLabelText(prompt);
    dlg.setTextValue(initial);
    dlg.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                const QString &suggested)
{
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}

QString QtDialogs::newFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool QtDialogs::printDialog(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dlg(printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

bool QtDialogs::printPreview(QWidget *parent, QPrinter *printer,
                             const std::function<void(QPrinter *)> &paint)
{
    QPrintPreviewDialog dlg(printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, paint);
    // Large enough to read a page of a list on a small screen.
    dlg.resize(900, 700);
    return dlg.exec() == QDialog::Accepted;
}

void QtDialogs::beep() { QApplication::beep(); }

} // namespace moquan
