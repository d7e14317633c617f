#pragma once
// The message boxes that many windows show with the same words: confirming a
// delete, reporting an add, a change or a delete, and refusing a name that is
// taken.  A failure can carry its reason on a second line.
#include <QString>

class QWidget;

namespace moquan::messages {

// "真要删除这条记录吗？" with OK and Cancel; true on OK.
bool confirmDelete(QWidget *parent);

void added(QWidget *parent);    // "添加成功", title "成功"
void changed(QWidget *parent);  // "修改成功", title "提示"
void deleted(QWidget *parent);  // "删除成功", title "提示"

// "添加失败" (title "失败"), "修改失败" and "删除失败" (title "提示"); a
// non-empty reason goes on a second line.
void addFailed(QWidget *parent, const QString &reason = {});
void changeFailed(QWidget *parent, const QString &reason = {});
void deleteFailed(QWidget *parent, const QString &reason = {});

// "顾客“<name>”不在顾客资料中。\n要把这位顾客加入顾客资料吗？" with Yes and
// No, title "提示", asked where a name typed is not a registered customer;
// true on Yes.
bool askAddCustomer(QWidget *parent, const QString &name);

// "删除选中" with no row ticked: said, and nothing is asked or deleted.
void nothingTicked(QWidget *parent);

// The name followed by "已经存在拉!", title "失败".  Some windows put a blank
// between the two; that blank is part of their message.
enum class Blank { None, Leading };
void nameExists(QWidget *parent, const QString &name, Blank blank = Blank::None);
// The same box for a name a store refused (taken, or empty): the store's
// reason holds the words, title "失败".
void nameRefused(QWidget *parent, const QString &reason);

// A save refused because the record changed after the window showed it:
// `refusal` (the store's words, naming what is stored now) with the two
// ways on: take the stored values into the window, or keep what was typed
// and save it again over them.  Neither when the box was closed.
enum class ChangedChoice { TakeStored, KeepMine, Neither };
inline const QString kTakeStored = QStringLiteral("采用现在保存的");
inline const QString kKeepMine = QStringLiteral("保留我的并保存");
ChangedChoice changedMeanwhile(QWidget *parent, const QString &refusal);

} // namespace moquan::messages
