#pragma once
// One printed page of a picture and its lines of text: the title at the
// head, the widget (a chart) drawn as large as the page's width allows, the
// lines under it, in the program's CJK font.  The year chart prints through
// it; the lists print through the list tools.
#include <QString>
#include <QStringList>

class QPagedPaintDevice;
class QWidget;

namespace moquan {

// Paints the page onto `device` (a QPrinter or a QPdfWriter, its page layout
// set); false when the device could not be painted on.
bool paintPicturePage(QPagedPaintDevice *device, const QString &title, QWidget *picture,
                      const QStringList &lines);

// The print preview of such a page, A4 landscape, through the dialog
// service, as the lists' preview; true when printed.
bool previewPicturePage(QWidget *parent, const QString &title, QWidget *picture,
                        const QStringList &lines);

} // namespace moquan
