/*
 * Builds the program's form controls and the one-line factories that place them. LineEdit holds
 * its text to a column limit counted in characters, where a surrogate pair counts as one: a
 * validator rejects over-long or split input as it is typed, a textChanged handler cuts text set
 * by the program, and every paste path (Ctrl+V and the context menu) goes through pasteChecked,
 * which refuses an over-long paste with a message through the installed DialogService. The form
 * factories name and place each new control and set its starting state. DatePickerButton drops
 * down a throwaway calendar menu and reports the chosen day.
 */
#include "chrome/FormKit.h"

#include "chrome/DialogService.h"

#include "chrome/ChromePictures.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>
#include <QWidgetAction>

namespace moquan {

// --------------------------------------------------------------------- Label

Label::Label(QWidget *parent) : QLabel(parent) {}

Label::Label(const QString &text, QWidget *parent) : QLabel(text, parent) {}

void Label::mousePressEvent(QMouseEvent *e)
{
    // Only the left button emits, and the press is always passed on to QLabel's handler
    // afterwards.
    if (e->button() == Qt::LeftButton)
        Q_EMIT leftPressed();
    QLabel::mousePressEvent(e);
}

// ------------------------------------------------------------------ LineEdit

LineEdit::LineEdit(QWidget *parent) : QLineEdit(parent) {}

// A high surrogate followed by a low one counts as one character. Any other unit counts as one, a
// lone surrogate included. For example, "a😀b" is 4 UTF-16 units and counts as 3.
qsizetype characterCount(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

namespace {

// Keeps a box's text within its column: at most so many characters (code
// points, as the database counts them), and never half of a surrogate pair,
// which would be stored as "?".
class ColumnLimitValidator : public QValidator {
public:
    ColumnLimitValidator(int characters, QObject *parent) : QValidator(parent), limit_(characters)
    {
    }
    // Returning Invalid makes QLineEdit refuse the edit, so the text stays as it was. With a limit
    // of 3, "ab😀" (3 characters) is Acceptable, while "ab😀c" (4) and a lone surrogate are Invalid.
    State validate(QString &input, int &) const override
    {
        for (qsizetype i = 0; i < input.size(); ++i) {
            if (input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate())
                ++i;
            else if (input[i].isSurrogate())
                return Invalid;
        }
        return characterCount(input) <= limit_ ? Acceptable : Invalid;
    }

private:
    int limit_;
};

} // namespace

// The textChanged connection is made only while no limit is set yet. Later calls just replace
// limit_, which the handler reads each time it runs.
void LineEdit::setColumnLimit(int characters)
{
    // A text set by the program is cut to the column, as QLineEdit's own
    // limit did, but by characters.
    if (limit_ < 0)
        connect(this, &QLineEdit::textChanged, this, [this](const QString &t) {
            // Only text over the limit is touched. It is rebuilt from its first limit_ code
            // points, so no surrogate pair is split.
            if (limit_ >= 0 && characterCount(t) > limit_) {
                const QList<uint> points = t.toUcs4();
                setText(QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()),
                                          limit_));
            }
        });
    limit_ = characters;
    // QLineEdit's own limit counts UTF-16 units and cuts an emoji in half at
    // the last place; the validator counts characters instead, and the
    // units' limit stays above anything the validator lets through.
    setMaxLength(2 * characters);
    setValidator(new ColumnLimitValidator(characters, this));
}

void LineEdit::pasteChecked()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    // The selection is replaced by the paste, so its length is subtracted. For example, 8
    // characters with 2 selected plus a 5-character paste gives 11.
    const qsizetype after =
        characterCount(text()) - characterCount(selectedText()) + characterCount(pasted);
    // Without a column limit, QLineEdit's own maxLength is the bound.
    const int limit = limit_ >= 0 ? limit_ : maxLength();
    if (after > limit) {
        dialogs().messageBox(
            window(),
            QStringLiteral("粘贴的内容太长：这里最多能放%1个字，粘贴后会有%2个字。\n"
                           "没有粘贴，请缩短后再试。")
                .arg(limit)
                .arg(after),
            QStringLiteral("提示"));
        // The text is left untouched; nothing is pasted at all, not even a shortened part.
        return;
    }
    paste();
}

void LineEdit::keyPressEvent(QKeyEvent *e)
{
    // A read-only box skips the check and falls through to QLineEdit, which does not paste into
    // it.
    if (e->matches(QKeySequence::Paste) && !isReadOnly()) {
        pasteChecked();
        // The event is accepted so it does not travel on to the parent window.
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void LineEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // The menu's paste goes through the same check as Ctrl+V.
    QMenu *menu = createStandardContextMenu();
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String("edit-paste")) {
            // All existing triggered connections are dropped first, so QLineEdit's own paste
            // cannot run alongside the checked one.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &LineEdit::pasteChecked);
        }
    // popup does not block; the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void LineEdit::focusInEvent(QFocusEvent *e)
{
    // The base handler runs first, so slots see the box in its new focus state.
    QLineEdit::focusInEvent(e);
    Q_EMIT focusEntered();
}

void LineEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    Q_EMIT focusLeft();
}

void LineEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
    // Auto-repeat releases are filtered out, so a held key emits keyReleased once, when it is
    // finally let go.
    if (!e->isAutoRepeat())
        Q_EMIT keyReleased(e->key());
}

// ------------------------------------------------------------------ TextEdit

TextEdit::TextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

void TextEdit::focusInEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusInEvent(e);
    Q_EMIT focusEntered();
}

void TextEdit::focusOutEvent(QFocusEvent *e)
{
    QPlainTextEdit::focusOutEvent(e);
    Q_EMIT focusLeft();
}

void TextEdit::keyReleaseEvent(QKeyEvent *e)
{
    QPlainTextEdit::keyReleaseEvent(e);
    if (!e->isAutoRepeat())
        Q_EMIT keyReleased(e->key());
}

// ---------------------------------------------------------- DatePickerButton

DatePickerButton::DatePickerButton(QWidget *parent) : QToolButton(parent)
{
    setArrowType(Qt::DownArrow);
    // With NoFocus, a click on the button leaves the keyboard focus in the date box beside it.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
    connect(this, &QToolButton::clicked, this, &DatePickerButton::showCalendar);
}

void DatePickerButton::showCalendar()
{
    // The menu owns the calendar and the action, and WA_DeleteOnClose frees them all on close.
    // Each call therefore builds a fresh calendar.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *calendar = new QCalendarWidget(menu);
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // With no date set yet, the calendar opens on today.
    calendar->setSelectedDate(date_.isValid() ? date_ : QDate::currentDate());
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    connect(calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate &d) {
        date_ = d;
        menu->close();
        Q_EMIT dateChosen(d);
    });
    // activated covers Enter and double-click. Both signals store the date before closing the menu
    // and emitting dateChosen.
    connect(calendar, &QCalendarWidget::activated, this, [this, menu](const QDate &d) {
        date_ = d;
        menu->close();
        Q_EMIT dateChosen(d);
    });
    // The calendar opens at the button's bottom-left corner.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// ---------------------------------------------------------------- form kit

namespace form {

namespace {
// Returns the same pointer with its exact type, so each factory can go on configuring it.
template <class W>
W *place(W *w, const QString &name, QRect geom)
{
    w->setObjectName(name);
    w->setGeometry(geom);
    return w;
}
} // namespace

Label *label(QWidget *parent, const QString &name, const QString &text, QRect geom, bool transparent)
{
    auto *l = place(new Label(text, parent), name, geom);
    // Labels draw no background of their own: on the plain face of the forms
    // an opaque label and a transparent one look the same, and inside group
    // boxes an opaque one would show as a patch.
    l->setProperty("transparent", transparent);
    return l;
}

LineEdit *edit(QWidget *parent, const QString &name, QRect geom, const QString &text)
{
    auto *e = place(new LineEdit(parent), name, geom);
    e->setText(text);
    return e;
}

LineEdit *maskedEdit(QWidget *parent, const QString &name, QRect geom, const QString &text)
{
    LineEdit *e = edit(parent, name, geom, text);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

TextEdit *multiEdit(QWidget *parent, const QString &name, QRect geom, const QString &text, bool readOnly)
{
    auto *e = place(new TextEdit(parent), name, geom);
    e->setPlainText(text);
    e->setReadOnly(readOnly);
    return e;
}

SkinButton *button(QWidget *parent, const QString &name, const QString &text, QRect geom, int tag)
{
    auto *b = place(new SkinButton(text, parent), name, geom);
    // Buttons with tag 0 or below get no "tag" property at all, so property("tag") on them returns
    // an invalid QVariant.
    if (tag > 0)
        b->setProperty("tag", tag);
    return b;
}

QPushButton *plainButton(QWidget *parent, const QString &name, const QString &text, QRect geom)
{
    return place(new QPushButton(text, parent), name, geom);
}

PictureButton *pictureButton(QWidget *parent, const QString &name, QRect geom, const QPixmap &normal,
                             const QPixmap &hover, const QPixmap &pressed, const QPixmap &disabled)
{
    auto *b = place(new PictureButton(parent), name, geom);
    b->setPictures(normal, hover, pressed, disabled);
    return b;
}

PictureBox *pictureBox(QWidget *parent, const QString &name, QRect geom)
{
    auto *p = place(new PictureBox(parent), name, geom);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Sunken);
    return p;
}

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &text, QRect geom, bool checked)
{
    auto *c = place(new QCheckBox(text, parent), name, geom);
    c->setChecked(checked);
    return c;
}

QComboBox *comboBox(QWidget *parent, const QString &name, QRect geom, bool editable, const QStringList &items)
{
    auto *c = place(new QComboBox(parent), name, geom);
    c->setEditable(editable);
    // NoInsert keeps typed text from being added to the list as a new item.
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    if (editable)
        c->setCurrentIndex(-1);
    return c;
}

QListWidget *listBox(QWidget *parent, const QString &name, QRect geom)
{
    auto *l = place(new QListWidget(parent), name, geom);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformItemSizes(true);
    return l;
}

QGroupBox *groupBox(QWidget *parent, const QString &name, const QString &text, QRect geom)
{
    return place(new QGroupBox(text, parent), name, geom);
}

QDateEdit *datePicker(QWidget *parent, const QString &name, QRect geom, const QDate &date)
{
    auto *d = place(new QDateEdit(parent), name, geom);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setDate(date.isValid() ? date : QDate::currentDate());
    return d;
}

DatePickerButton *datePickerButton(QWidget *parent, const QString &name, QRect geom)
{
    return place(new DatePickerButton(parent), name, geom);
}

QTreeWidget *treeView(QWidget *parent, const QString &name, QRect geom)
{
    auto *t = place(new QTreeWidget(parent), name, geom);
    // A single, unlabelled column; setRootIsDecorated keeps the expand markers on top-level nodes.
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setRootIsDecorated(true);
    t->setUniformRowHeights(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

QMenu *menu(QWidget *parent, const QString &name)
{
    auto *m = new QMenu(parent);
    m->setObjectName(name);
    return m;
}

} // namespace form

QIcon treeIcon(TreeIcon which)
{
    switch (which) {
    case TreeIcon::Root: return QIcon(chromePicture(ChromePicture::TreeRoot));
    case TreeIcon::Folder: return QIcon(chromePicture(ChromePicture::TreeFolder));
    case TreeIcon::Leaf: return QIcon(chromePicture(ChromePicture::TreeLeaf));
    }
    // This is reached only for a value outside the three enumerators, and gives a null icon.
    return {};
}

} // namespace moquan
