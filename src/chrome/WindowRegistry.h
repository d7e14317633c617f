#pragma once
// The windows that are open now, found by their type.  Every framed window
// enters the registry when it is made and leaves it when it goes, so "is the
// sale entry open" is asked as openWindow<SaleEntryWindow>() and a misspelt
// window is a compile error rather than a silent "not open".
#include <QList>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace moquan {

class FramedWindow;

namespace windowRegistry {
void add(FramedWindow *w);
void remove(FramedWindow *w);
// Every framed window alive now, oldest first.
QList<FramedWindow *> all();
} // namespace windowRegistry

// The newest open window of type T, or nullptr.
template <class T> T *openWindow()
{
    const QList<FramedWindow *> open = windowRegistry::all();
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        if (T *t = qobject_cast<T *>(*it))
            return t;
    return nullptr;
}

template <class T> bool isWindowOpen() { return openWindow<T>() != nullptr; }

// Opens a window modally above `parent` with the given constructor values
// (the parent comes last, as every window takes it) and gives the dialog
// result once it closes.
template <class W, class... Args> int openModal(QWidget *parent, Args &&...args)
{
    W w(std::forward<Args>(args)..., parent);
    return w.exec();
}

} // namespace moquan
