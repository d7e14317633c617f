#pragma once
// Small helpers the widget tests share: reading and pressing named controls
// and picture and file bytes (finding a control and driving a modal window
// are in WhenOpen.h, the database helpers in Sql.h).
#include "chrome/FramedWindow.h"
#include "listtools/ReportModel.h"
#include "store/Database.h"
#include "support/Sql.h"
#include "support/WhenOpen.h"

#include <QBuffer>
#include <QByteArray>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariantList>
#include <QWidget>

namespace moquan::testing {

// ---- Controls ----

// Checks (call through CHECKED) that the named labels of `w` each show their
// whole text in the font they draw with, stand side by side from left to
// right without covering one another, and end before `right`.
inline void checkLabelsShowWhole(QWidget *w, std::initializer_list<const char *> names, int right)
{
    int end = 0;
    for (const char *name : names) {
        auto *l = w->findChild<QLabel *>(QString::fromUtf8(name));
        QVERIFY2(l, name);
        const int advance = l->fontMetrics().horizontalAdvance(l->text());
        QVERIFY2(advance <= l->width(), qPrintable(QStringLiteral("%1 %2 > %3")
                                                       .arg(l->text())
                                                       .arg(advance)
                                                       .arg(l->width())));
        QVERIFY2(l->x() >= end, name);
        end = l->geometry().right() + 1;
    }
    QVERIFY2(end <= right, qPrintable(QStringLiteral("%1 > %2").arg(end).arg(right)));
}

// Clicks the button `name`; fails when it is missing or disabled.
inline void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QString::fromUtf8(name));
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// The texts of a list's lines, top to bottom.
inline QStringList lines(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The texts of a combo box's items.
inline QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The texts of one column of a report list, top to bottom.
inline QStringList column(ReportModel *m, int col)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->text(r, col);
    return out;
}

inline QStringList column(ReportView *view, int col)
{
    return column(view->reportModel(), col);
}

// ---- Pictures and files ----

// A small red picture in `format` ("PNG", "JPEG", "BMP", "GIF", ...).
inline QByteArray imageBytes(const char *format = "PNG")
{
    if (qstrcmp(format, "GIF") == 0) { // Qt reads GIF but does not write it: a 1 x 1 GIF
        static const char gif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                                  "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                                  "\x00\x02\x02" "D\x01\x00;";
        return QByteArray(gif, sizeof gif - 1);
    }
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A file's bytes; empty when it cannot be read.
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes `bytes` as the whole file; fails when it cannot be opened.
inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace moquan::testing
