#pragma once
// Finding a named control, checking what the user sees of a window's
// controls, and driving a window once its modal loop runs.
// A missing control or a window that never opened fails the running test
// at the line that asked, never crashes the test program.  Kept apart from
// Drive.h so that tests with file helpers of their own can use it too.
#include "chrome/FramedWindow.h"
#include "chrome/WindowRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <source_location>
#include <vector>

namespace moquan::testing {

// ---- Controls ----

namespace detail {

// The hidden stand-ins handed out for missing controls.  They live until the
// next test function (or data row) asks for one, and the last ones until the
// application goes, so a test that failed can still read and press them.
class StandIns {
public:
    template <class T> static T *make()
    {
        StandIns &s = instance();
        const QByteArray test = currentTest();
        if (test != s.test_) {
            s.held_.clear();
            s.test_ = test;
        }
        auto owned = std::make_unique<T>();
        T *standIn = owned.get();
        s.held_.push_back(std::move(owned));
        return standIn;
    }

private:
    static StandIns &instance()
    {
        static StandIns s;
        static const bool registered = (qAddPostRoutine([] { instance().held_.clear(); }), true);
        Q_UNUSED(registered);
        return s;
    }
    static QByteArray currentTest()
    {
        return QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    }

    QByteArray test_;
    std::vector<std::unique_ptr<QObject>> held_;
};

} // namespace detail

// The control `name` of type T inside `w`.  A missing control (renamed, or
// of another type) fails the running test at the call site and gives back a
// hidden stand-in of type T, so the rest of the test function runs on
// without crashing until the test ends as failed.
template <class T>
T *child(QWidget *w, const char *name, std::source_location where = std::source_location::current())
{
    if (T *c = w->findChild<T *>(QString::fromUtf8(name)))
        return c;
    const QByteArray message = QByteArray("no control ") + name + " ("
        + T::staticMetaObject.className() + ") in " + w->metaObject()->className();
    QTest::qFail(message.constData(), where.file_name(), int(where.line()));
    return detail::StandIns::make<T>();
}

// The same for a name made at run time (numbered buttons, Qt's own parts).
template <class T>
T *child(QWidget *w, const QString &name,
         std::source_location where = std::source_location::current())
{
    return child<T>(w, name.toUtf8().constData(), where);
}

// The control `name` of type T inside `w`, or null when there is none: for
// the tests whose point is that a control is absent, or that wait for one to
// appear.  An empty name matches the first child of type T, whatever its name.
template <class T> T *childOrNull(QWidget *w, const QString &name = QString())
{
    return w->findChild<T *>(name);
}

// Checks (call through CHECKED) what the user sees of the named controls of
// `w`: each is shown, stands whole inside the window, covers none of the
// others, and a button, label or edit is tall enough for a line of its font
// and a button or label wide enough for its whole text.
inline void checkControlsShowWhole(QWidget *w, std::initializer_list<const char *> names)
{
    QList<QPair<const char *, QRect>> placed;
    for (const char *name : names) {
        auto *c = w->findChild<QWidget *>(QString::fromUtf8(name));
        QVERIFY2(c, name);
        QVERIFY2(c->isVisibleTo(w), name);
        const QRect at(c->mapTo(w, QPoint(0, 0)), c->size());
        QVERIFY2(!at.isEmpty() && w->rect().contains(at), name);
        for (const auto &[other, there] : placed)
            QVERIFY2(!there.intersects(at), qPrintable(QStringLiteral("%1 covers %2")
                                                           .arg(QString::fromUtf8(name),
                                                                QString::fromUtf8(other))));
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(c))
            text = l->text();
        if (!text.isEmpty() || qobject_cast<QLineEdit *>(c))
            QVERIFY2(c->fontMetrics().height() <= c->height(), name);
        text.remove(QLatin1Char('&'));
        const int advance = c->fontMetrics().horizontalAdvance(text);
        QVERIFY2(advance <= c->width(), qPrintable(QStringLiteral("%1: %2 > %3")
                                                       .arg(QString::fromUtf8(name))
                                                       .arg(advance)
                                                       .arg(c->width())));
        placed.append({name, at});
    }
}

// Checks (call through CHECKED) that the named controls of `w`, a row or
// column of alike buttons, are all of one size.
inline void checkSameSize(QWidget *w, std::initializer_list<const char *> names)
{
    QSize first;
    for (const char *name : names) {
        auto *c = w->findChild<QWidget *>(QString::fromUtf8(name));
        QVERIFY2(c, name);
        if (!first.isValid())
            first = c->size();
        QVERIFY2(c->size() == first, name);
    }
}

// ---- Modal windows ----

// A driver queued for a modal window.  It fails the test when it goes out of
// scope without having run (the window never opened, or its loop never
// ran), and a driver that goes before its turn never runs at all.
class ModalDriver {
public:
    explicit ModalDriver(std::source_location where)
        : where_(where), ran_(std::make_shared<bool>(false)), context_(std::make_unique<QObject>())
    {
    }
    ModalDriver(ModalDriver &&) = default;
    ~ModalDriver()
    {
        if (ran_ && !*ran_)
            QTest::qFail("the modal window's driver never ran", where_.file_name(),
                         int(where_.line()));
    }
    bool ran() const { return *ran_; }

    QObject *context() const { return context_.get(); }
    std::shared_ptr<bool> flag() const { return ran_; }

private:
    std::source_location where_;
    std::shared_ptr<bool> ran_;
    std::unique_ptr<QObject> context_;
};

// Runs `drive` on the open window of type T once its modal loop runs (queue
// it, then click the opener), then closes the window if it is still open,
// also when a check in `drive` failed.  Keep the returned driver until the
// opener has returned.
template <class T>
[[nodiscard]] ModalDriver whenOpen(std::function<void(T *)> drive,
                                   std::source_location where = std::source_location::current())
{
    ModalDriver driver(where);
    QTimer::singleShot(0, driver.context(), [drive, ran = driver.flag()] {
        *ran = true;
        T *opened = openWindow<T>();
        if (!opened || !opened->isVisible()) {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            QFAIL("the window did not open");
        }
        QPointer<T> w = opened;
        drive(opened);
        if (w && w->isVisible())
            w->close();
    });
    return driver;
}

} // namespace moquan::testing
