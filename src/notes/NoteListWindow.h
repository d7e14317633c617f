#pragma once
// The two note lists: MemoListWindow (备忘) and CourseListWindow (信息).  Both
// list their notes latest first and open NoteEditWindow to add or modify one.
#include "chrome/FramedWindow.h"
#include "notes/NoteStore.h"

namespace moquan {

class ReportView;

class NoteListWindow : public FramedWindow {
    Q_OBJECT
public:
    ReportView *view() const { return list_; }
    NoteKind kind() const { return kind_; }
    // The id of the current row; 0 when no row is current.
    qint64 currentId() const;
    void loadNotes();
    void readAgain() override { loadNotes(); }

public Q_SLOTS:
    void addNote();    // "增加"
    void modifyNote(); // "修改", double-click
    void deleteNote(); // "删除"

protected:
    NoteListWindow(const QMetaObject &window, NoteKind kind, QSize formSize, QWidget *parent);

private:
    NoteKind kind_;
    ReportView *list_ = nullptr;
};

class MemoListWindow : public NoteListWindow {
    Q_OBJECT
public:
    explicit MemoListWindow(QWidget *parent = nullptr);
};

class CourseListWindow : public NoteListWindow {
    Q_OBJECT
public:
    explicit CourseListWindow(QWidget *parent = nullptr);
};

} // namespace moquan
