#include "chrome/DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeView>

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

namespace {

// The column of QFileSystemModel that holds the modification time.
constexpr int kDateColumn = 3;

const QLocale &chineseLocale()
{
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese;
}

// Puts the file dialog's dates in Chinese: QFileSystemModel writes them in
// the system's locale, which no setting of the dialog reaches.
class ChineseFileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel()))
                return fileDialogDateText(files->lastModified(mapToSource(index)));
        return QIdentityProxyModel::data(index, role);
    }
};

QString runFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

} // namespace

QString fileDialogDateText(const QDateTime &time)
{
    return chineseLocale().toString(time, QLocale::ShortFormat);
}

std::unique_ptr<QFileDialog> programFileDialog(QWidget *parent, const QString &caption,
                                               const QString &filter, FileDialogKind kind,
                                               const QString &start)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, start, filter);
    // A desktop's own dialog would follow the system's locale.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLocale(chineseLocale());
    if (kind == FileDialogKind::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (kind == FileDialogKind::SaveAskingNothing)
            dialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog->setViewMode(QFileDialog::Detail);

    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QList<int> widths;
    if (tree)
        for (int c = 0; c < tree->header()->count(); ++c)
            widths << tree->header()->sectionSize(c);
    dialog->setProxyModel(new ChineseFileDates(dialog.get()));
    if (tree) {
        // A new model gives the columns their default widths back: the
        // dialog's own are kept, and the date's made wide enough for the
        // longest date (two-digit month, day and hour) and the cell's margins.
        QHeaderView *header = tree->header();
        for (int c = 0; c < qMin(widths.size(), header->count()); ++c)
            header->resizeSection(c, widths[c]);
        const QFontMetrics fm(tree->font());
        const QString longest = fileDialogDateText(QDateTime(QDate(2088, 12, 28), QTime(20, 58)));
        const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1) + 12;
        const int least = qMax(fm.horizontalAdvance(longest),
                               fm.horizontalAdvance(header->model()->headerData(kDateColumn, Qt::Horizontal).toString()))
            + margins;
        if (header->count() > kDateColumn && header->sectionSize(kDateColumn) < least)
            header->resizeSection(kDateColumn, least);
        // Room for every column without a scroll bar where the screen allows.
        int columns = 0;
        for (int c = 0; c < header->count(); ++c)
            columns += header->sectionSize(c);
        const int wanted =
            dialog->sizeHint().width() + qMax(0, columns + 24 - tree->sizeHint().width());
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        const int room = screen ? screen->availableGeometry().width() : wanted;
        dialog->resize(qMax(dialog->width(), qMin(wanted, room)), dialog->height());
    }
    return dialog;
}

QString QtDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    const auto dialog = programFileDialog(parent, caption, filter, FileDialogKind::Open);
    return runFileDialog(*dialog);
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                const QString &suggested)
{
    const auto dialog = programFileDialog(parent, caption, filter, FileDialogKind::Save, suggested);
    return runFileDialog(*dialog);
}

QString QtDialogs::newFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    const auto dialog =
        programFileDialog(parent, caption, filter, FileDialogKind::SaveAskingNothing);
    return runFileDialog(*dialog);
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
