/*
 * One static list holds the live framed windows in the order added; remove drops every copy of a
 * window, and all returns a copy.
 */
#include "chrome/WindowRegistry.h"

#include "chrome/FramedWindow.h"

namespace moquan::windowRegistry {

namespace {
QList<FramedWindow *> &windows()
{
    static QList<FramedWindow *> list;
    return list;
}
} // namespace

void add(FramedWindow *w) { windows().append(w); }

void remove(FramedWindow *w) { windows().removeAll(w); }

QList<FramedWindow *> all() { return windows(); }

} // namespace moquan::windowRegistry
