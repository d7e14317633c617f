/*
 * Draws one printed page from top to bottom on a single y offset in device pixels: a bold centred
 * title, then the widget scaled to fit the room left, then the text lines. The preview function
 * sets up an A4 landscape high-resolution printer and gives the painting to the dialog service's
 * preview through paintPrinted.
 */
#include "dashboard/ChartPage.h"

#include "chrome/AppLook.h"
#include "chrome/DialogService.h"
#include "chrome/PrintToFile.h"

#include <QFontMetricsF>
#include <QGraphicsView>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

namespace moquan {

namespace {

// The program's font family at the given point size; the sans-serif hint guides Qt's fallback when
// that family is missing.
QFont pageFont(double points, bool bold)
{
    QFont f(QString::fromLatin1(kApplicationFontFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

bool paintPicturePage(QPagedPaintDevice *device, const QString &title, QWidget *picture,
                      const QStringList &lines)
{
    QPainter painter;
    if (!device || !painter.begin(device))
        return false;
    // Only the size of the paintable area is kept, so drawing starts at 0,0.
    const QRectF page =
        QRectF(QPointF(0, 0), device->pageLayout().paintRectPixels(device->logicalDpiX()).size());
    double y = 0;

    const QFont head = pageFont(14, true);
    painter.setFont(head);
    const QFontMetricsF hm(head, device);
    painter.drawText(QRectF(0, y, page.width(), hm.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                     title);
    y += hm.height() * 1.6;

    const QFont body = pageFont(10.5, false);
    const QFontMetricsF bm(body, device);
    // This is one spacing more than the lines need, matching the gap left under the picture: three
    // lines reserve four spacings.
    const double linesHeight = bm.lineSpacing() * (lines.size() + 1);

    if (picture) {
        // The widget's own size, scaled to the room left: a chart view draws
        // its scene as vectors, a plain widget as it paints.
        const QSizeF size = picture->size();
        const double room = page.height() - y - linesHeight;
        // With no room left, the picture is skipped and the lines follow the title.
        if (size.width() > 0 && size.height() > 0 && room > 0) {
            // The smaller ratio keeps the aspect ratio. Example: an 800×400 widget, page width
            // 1600 and room 600 give a scale of 1.5, so the picture is 1200×600 and its left edge
            // sits at 200.
            const double scale = std::min(page.width() / size.width(), room / size.height());
            const QRectF target(page.left() + (page.width() - size.width() * scale) / 2, y,
                                size.width() * scale, size.height() * scale);
            if (auto *view = qobject_cast<QGraphicsView *>(picture)) {
                view->render(&painter, target, view->viewport()->rect(), Qt::KeepAspectRatio);
            } else {
                painter.save();
                painter.translate(target.topLeft());
                painter.scale(scale, scale);
                picture->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                painter.restore();
            }
            y = target.bottom() + bm.lineSpacing();
        }
    }

    painter.setFont(body);
    for (const QString &line : lines) {
        painter.drawText(QRectF(0, y, page.width(), bm.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += bm.lineSpacing();
    }
    // The result of end() is the return value, so a page that could not be finished reports false.
    return painter.end();
}

bool previewPicturePage(QWidget *parent, const QString &title, QWidget *picture,
                        const QStringList &lines)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    printer.setDocName(title);
    return dialogs().printPreview(parent, &printer, [&](QPrinter *to) {
        paintPrinted(parent, to,
                     [&](QPrinter *device) { return paintPicturePage(device, title, picture, lines); });
    });
}

} // namespace moquan
