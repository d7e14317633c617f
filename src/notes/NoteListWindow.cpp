/*
 * Shows the memos or the courses in a report list with 增加, 修改, 删除 and 关闭 below it. Each row
 * carries its note's id, which currentId reads back for modify and delete. Adding and modifying
 * open NoteEditWindow modally and reload the list only when it was accepted. Deleting asks first
 * and always reloads. The two concrete windows only pick kind and size, then set up the frame,
 * load the notes and skin the buttons.
 */
#include "notes/NoteListWindow.h"

#include "chrome/DialogService.h"
#include "chrome/FormKit.h"
#include "chrome/Messages.h"
#include "chrome/WindowRegistry.h"
#include "listtools/ReportModel.h"
#include "notes/NoteEditWindow.h"
#include "store/Database.h"

namespace moquan {

NoteListWindow::NoteListWindow(const QMetaObject &window, NoteKind kind, QSize formSize,
                               QWidget *parent)
    : FramedWindow(window, formSize, parent), kind_(kind)
{
    const bool course = kind == NoteKind::Course;
    // 27 above the list and 52 below it for the buttons. For the memo window's 390 high form that
    // leaves a 311 high list.
    const int listHeight = formSize.height() - 27 - 52;
    QList<ReportColumn> columns = {{QStringLiteral("时间"), 80}, {QStringLiteral("主题"), 140},
                                   {QStringLiteral("内容"), course ? 220 : 230}};
    if (course)
        columns.append({QStringLiteral("主讲"), 80});
    list_ = form::listView(this, course ? QStringLiteral("课程") : QStringLiteral("备忘"),
                           QRect(8, 27, formSize.width() - 16, listHeight), columns);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QList<std::pair<QString, void (NoteListWindow::*)()>> buttons = {
        {QStringLiteral("增加"), &NoteListWindow::addNote},
        {QStringLiteral("修改"), &NoteListWindow::modifyNote},
        {QStringLiteral("删除"), &NoteListWindow::deleteNote},
        {QStringLiteral("关闭"), &NoteListWindow::frameClose},
    };
    const int y = 27 + listHeight + 8;
    // Four 64 wide buttons with three 16 gaps take 304. At 480 wide they start at x = 88, and each
    // next one is 80 further.
    int x = (formSize.width() - (4 * 64 + 3 * 16)) / 2;
    int tag = 1;
    for (const auto &[text, slot] : buttons) {
        auto *b = form::button(this, text, text, QRect(x, y, 64, 22), tag++);
        connect(b, &QPushButton::clicked, this, slot);
        x += 80;
    }
    // A double-click does the same as 修改.
    connect(list_, &ReportView::rowDoubleClicked, this, [this] { modifyNote(); });
}

qint64 NoteListWindow::currentId() const
{
    const int row = list_->currentRow();
    // The row value is the note id attached in loadNotes. 0 means nothing chosen to callers.
    return row < 0 ? 0 : list_->reportModel()->value(row);
}

void NoteListWindow::loadNotes()
{
    const Result<QList<Note>> notes = NoteStore(kind_, database()).notes();
    ReportRows rows(list_->reportModel()->columnCount());
    if (!notes) {
        // Emptied, not kept: rows from before would look like the book now.
        list_->reportModel()->setRows(std::move(rows));
        dialogs().messageBox(this,
                             readFailureText(kind_ == NoteKind::Course ? QStringLiteral("课程列表")
                                                                       : QStringLiteral("备忘列表"),
                                             notes.failure()),
                             QStringLiteral("失败"), DialogIcon::Warning);
        return;
    }
    rows.reserve(notes->size());
    // Rows keep the store's order: latest 发布时间 first, then 时间, then id.
    for (const Note &n : *notes) {
        if (kind_ == NoteKind::Course)
            rows.append({n.time, n.subject, n.body, n.speaker}, n.id);
        else
            rows.append({n.time, n.subject, n.body}, n.id);
    }
    list_->reportModel()->setRows(std::move(rows));
}

void NoteListWindow::addNote()
{
    // Reloads only after a save, since the editor accepts only then.
    if (openModal<NoteEditWindow>(this, kind_, NoteEditWindow::Mode::Add, qint64(0)) == QDialog::Accepted)
        loadNotes();
}

void NoteListWindow::modifyNote()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (openModal<NoteEditWindow>(this, kind_, NoteEditWindow::Mode::Modify, id) == QDialog::Accepted)
        loadNotes();
}

void NoteListWindow::deleteNote()
{
    const qint64 id = currentId();
    if (id == 0)
        return;
    if (!messages::confirmDelete(this))
        return;
    NoteStore store(kind_, database());
    const Done removed = store.remove(id);
    // Reloaded before the message whether the delete worked or not, so the list matches the book.
    loadNotes();
    if (removed)
        messages::deleted(this);
    else
        messages::deleteFailed(this, removed.reason());
}

MemoListWindow::MemoListWindow(QWidget *parent)
    : NoteListWindow(staticMetaObject, NoteKind::Memo, QSize(480, 390), parent)
{
    setUpFrame();
    loadNotes();
    skinButtons();
}

CourseListWindow::CourseListWindow(QWidget *parent)
    : NoteListWindow(staticMetaObject, NoteKind::Course, QSize(560, 420), parent)
{
    setUpFrame();
    loadNotes();
    skinButtons();
}

} // namespace moquan
