/*
 * Each function wraps one box of the shared dialog service with fixed words and a title. Failure
 * messages can take an optional reason on a second line, and the change-conflict box maps the
 * chosen button to an enum.
 */
#include "chrome/Messages.h"

#include "chrome/DialogService.h"

namespace moquan::messages {

namespace {
QString withReason(const QString &text, const QString &reason)
{
    // An empty reason leaves the text unchanged, with no trailing newline.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}
} // namespace

bool confirmDelete(QWidget *parent)
{
    return dialogs().confirm(parent, QStringLiteral("真要删除这条记录吗？"), QStringLiteral("提示"));
}

bool askAddCustomer(QWidget *parent, const QString &name)
{
    return dialogs().askYesNo(
        parent,
        QStringLiteral("顾客“%1”不在顾客资料中。\n要把这位顾客加入顾客资料吗？").arg(name),
        QStringLiteral("提示"));
}

void added(QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("添加成功"), QStringLiteral("成功"));
}

void changed(QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("修改成功"), QStringLiteral("提示"));
}

void deleted(QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("删除成功"), QStringLiteral("提示"));
}

void addFailed(QWidget *parent, const QString &reason)
{
    dialogs().messageBox(parent, withReason(QStringLiteral("添加失败"), reason), QStringLiteral("失败"));
}

void changeFailed(QWidget *parent, const QString &reason)
{
    dialogs().messageBox(parent, withReason(QStringLiteral("修改失败"), reason), QStringLiteral("提示"));
}

ChangedChoice changedMeanwhile(QWidget *parent, const QString &refusal)
{
    // The returned index follows the order of the button list: 0 for kTakeStored and 1 for
    // kKeepMine. Any other value, such as the box being closed, gives Neither.
    switch (dialogs().choose(parent, refusal, QStringLiteral("修改失败"), DialogIcon::Warning,
                             {kTakeStored, kKeepMine})) {
    case 0:
        return ChangedChoice::TakeStored;
    case 1:
        return ChangedChoice::KeepMine;
    default:
        return ChangedChoice::Neither;
    }
}

void deleteFailed(QWidget *parent, const QString &reason)
{
    dialogs().messageBox(parent, withReason(QStringLiteral("删除失败"), reason), QStringLiteral("提示"));
}

void nothingTicked(QWidget *parent)
{
    dialogs().messageBox(parent, QStringLiteral("没有勾选任何记录，请先勾选要删除的记录。"),
                         QStringLiteral("提示"));
}

void nameExists(QWidget *parent, const QString &name, Blank blank)
{
    // With Blank::Leading, a single space separates the name from the fixed words; otherwise they
    // are joined directly.
    const QString gap = blank == Blank::Leading ? QStringLiteral(" ") : QString();
    dialogs().messageBox(parent, name + gap + QStringLiteral("已经存在拉!"), QStringLiteral("失败"));
}

void nameRefused(QWidget *parent, const QString &reason)
{
    dialogs().messageBox(parent, reason, QStringLiteral("失败"));
}

} // namespace moquan::messages
