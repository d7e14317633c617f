#include "listtools/ListPrinter.h"

#include "chrome/AppLook.h"
#include "chrome/DialogService.h"
#include "chrome/ReportModel.h"
#include "chrome/WindowSettings.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace moquan {

namespace {

constexpr double kBodyPoints = 9.0;
constexpr double kLeastBodyPoints = 6.5; // smaller is hard to read on paper
constexpr double kTitlePoints = 15.0;
constexpr int kMeasuredRows = 3000; // rows measured whole for the widths
constexpr int kLongestMeasured = 8; // of the rest, the longest texts

QFont printFont(double points, bool bold = false)
{
    QFont f(QString::fromLatin1(kApplicationFontFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A column of amounts and counts, printed flush right.
bool isNumberText(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?￥?[-+]?[0-9][0-9.,]*$"));
    return number.match(text).hasMatch();
}

struct ColumnPlan {
    int column = 0;
    double width = 0;
    bool right = false;
};

// The rows whose texts decide a column's width: the first rows whole, and of
// a long list also the rows with the longest texts.
QList<int> measuredRows(const ReportModel *m, int column)
{
    const int rows = m->rowCount();
    QList<int> out;
    for (int r = 0; r < qMin(rows, kMeasuredRows); ++r)
        out << r;
    if (rows > kMeasuredRows) {
        qsizetype longest = 0;
        for (int r = kMeasuredRows; r < rows; ++r)
            longest = qMax(longest, m->textLength(r, column));
        for (int r = kMeasuredRows; r < rows && out.size() < kMeasuredRows + kLongestMeasured; ++r)
            if (m->textLength(r, column) == longest)
                out << r;
    }
    return out;
}

QList<ColumnPlan> planColumns(const PrintedList &list, const QFont &body, const QFont &head,
                              QPaintDevice *device, double pad)
{
    const QFontMetricsF fm(body, device);
    const QFontMetricsF hm(head, device);
    QList<ColumnPlan> plan;
    for (const int c : list.columns) {
        ColumnPlan p;
        p.column = c;
        double widest = hm.horizontalAdvance(list.model->headerText(c));
        bool numbers = false;
        bool others = false;
        for (const int r : measuredRows(list.model, c)) {
            const QString t = list.model->text(r, c);
            if (t.isEmpty())
                continue;
            widest = std::max(widest, fm.horizontalAdvance(t));
            (isNumberText(t) ? numbers : others) = true;
        }
        p.width = widest + 2 * pad;
        p.right = numbers && !others;
        plan << p;
    }
    return plan;
}

double planWidth(const QList<ColumnPlan> &plan)
{
    double w = 0;
    for (const ColumnPlan &p : plan)
        w += p.width;
    return w;
}

// Lays the total lines out side by side, wrapping where the page ends.
QList<QStringList> totalLines(const QStringList &totals, const QFontMetricsF &fm, double width)
{
    QList<QStringList> lines;
    const double gap = fm.horizontalAdvance(QStringLiteral("　　"));
    double x = 0;
    for (const QString &t : totals) {
        if (t.trimmed().isEmpty())
            continue;
        const double w = fm.horizontalAdvance(t);
        if (lines.isEmpty() || (x > 0 && x + gap + w > width)) {
            lines.append(QStringList());
            x = 0;
        }
        x += (x > 0 ? gap : 0) + w;
        lines.last() << t;
    }
    return lines;
}

} // namespace

PrintedList printedList(const ReportView *view, const QString &title, const QString &subtitle,
                        const QStringList &totals)
{
    PrintedList list;
    list.title = title;
    list.subtitle = subtitle;
    list.model = view->reportModel();
    list.totals = totals;
    const QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (c >= 0 && !header->isSectionHidden(c) && header->sectionSize(c) > 0)
            list.columns << c;
    }
    return list;
}

int paintList(const PrintedList &list, QPagedPaintDevice *device)
{
    if (!list.model || !device)
        return 0;
    QPainter p(device);
    if (!p.isActive())
        return 0;
    const double pageW = device->width();
    const double pageH = device->height();
    const double mm = device->logicalDpiY() / 25.4;

    // Fit the columns to the page width: a smaller font first, then narrower
    // columns with their texts cut.
    double points = kBodyPoints;
    const double pad = 1.2 * mm;
    QList<ColumnPlan> plan =
        planColumns(list, printFont(points), printFont(points, true), device, pad);
    double natural = planWidth(plan);
    if (natural > pageW && !plan.isEmpty()) {
        points = std::max(kLeastBodyPoints, std::floor(points * pageW / natural * 10) / 10);
        plan = planColumns(list, printFont(points), printFont(points, true), device, pad);
        natural = planWidth(plan);
    }
    if (natural > 0)
        for (ColumnPlan &c : plan)
            c.width *= pageW / natural; // wider to fill the page, or narrower to fit it

    const QFont body = printFont(points);
    const QFont head = printFont(points, true);
    const QFont title = printFont(kTitlePoints, true);
    const QFont small = printFont(8);
    const QFont totalsFont = printFont(points + 0.5, true);
    const QFontMetricsF fm(body, device);
    const QFontMetricsF tm(title, device);
    const QFontMetricsF sm(small, device);
    const QFontMetricsF totm(totalsFont, device);

    const double rowH = std::ceil(fm.height() * 1.5);
    const double titleH = tm.height() * 1.3;
    const double subtitleH = sm.height() * 1.6;
    const double tableTop = titleH + subtitleH;
    const double footH = sm.height() * 2.0;
    const double rowsTop = tableTop + rowH;
    const double rowsBottom = pageH - footH;
    const int perPage = std::max(1, int((rowsBottom - rowsTop) / rowH));

    const int rows = list.model->rowCount();
    QStringList totals = list.totals;
    totals.prepend(QStringLiteral("共 %1 条记录").arg(rows));
    const QList<QStringList> lines = totalLines(totals, totm, pageW);
    const double totalsH = mm * 3 + lines.size() * totm.height() * 1.4;

    int pages = std::max(1, (rows + perPage - 1) / perPage);
    const int lastRows = rows - (pages - 1) * perPage;
    if (rows > 0 && rowsTop + lastRows * rowH + totalsH > rowsBottom)
        ++pages; // the totals go on a page of their own

    const QString printed =
        QStringLiteral("打印日期：") + QDate::currentDate().toString(Qt::ISODate);
    const QColor rule(0x55, 0x55, 0x55);
    const QColor light(0xbb, 0xbb, 0xbb);
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !device->newPage())
            return page;

        // Head: the title, then what the list shows and the day it was printed.
        p.setPen(Qt::black);
        p.setFont(title);
        p.drawText(QRectF(0, 0, pageW, titleH), Qt::AlignHCenter | Qt::AlignVCenter, list.title);
        p.setFont(small);
        const QRectF sub(0, titleH, pageW, subtitleH);
        p.drawText(sub, Qt::AlignLeft | Qt::AlignVCenter, list.subtitle);
        p.drawText(sub, Qt::AlignRight | Qt::AlignVCenter, printed);

        // The column headers.
        p.fillRect(QRectF(0, tableTop, pageW, rowH), QColor(0xe6, 0xe6, 0xe6));
        p.setPen(QPen(rule, 0.3 * mm));
        p.drawLine(QPointF(0, tableTop), QPointF(pageW, tableTop));
        p.drawLine(QPointF(0, rowsTop), QPointF(pageW, rowsTop));
        p.setPen(Qt::black);
        p.setFont(head);
        const QFontMetricsF hm(head, device);
        double x = 0;
        for (const ColumnPlan &c : std::as_const(plan)) {
            const QRectF cell(x + pad, tableTop, c.width - 2 * pad, rowH);
            p.drawText(
                cell, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                hm.elidedText(list.model->headerText(c.column), Qt::ElideRight, cell.width()));
            x += c.width;
        }

        // The rows of this page.
        p.setFont(body);
        const int first = page * perPage;
        const int last = std::min(rows, first + perPage);
        double y = rowsTop;
        for (int r = first; r < last; ++r, y += rowH) {
            if ((r - first) % 2 == 1)
                p.fillRect(QRectF(0, y, pageW, rowH), QColor(0xf4, 0xf4, 0xf4));
            x = 0;
            for (const ColumnPlan &c : std::as_const(plan)) {
                const QRectF cell(x + pad, y, c.width - 2 * pad, rowH);
                p.drawText(
                    cell, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                    fm.elidedText(list.model->text(r, c.column), Qt::ElideRight, cell.width()));
                x += c.width;
            }
        }
        if (last > first) {
            p.setPen(QPen(light, 0.2 * mm));
            p.drawLine(QPointF(0, y), QPointF(pageW, y));
        }

        // The totals after the last row.
        if (page == pages - 1) {
            double ty = y + mm * 3;
            p.setPen(QPen(rule, 0.3 * mm));
            p.drawLine(QPointF(0, ty - mm * 1.5), QPointF(pageW, ty - mm * 1.5));
            p.setPen(Qt::black);
            p.setFont(totalsFont);
            const double gap = totm.horizontalAdvance(QStringLiteral("　　"));
            for (const QStringList &line : lines) {
                double tx = 0;
                for (const QString &t : line) {
                    p.drawText(QRectF(tx, ty, pageW - tx, totm.height() * 1.4),
                               Qt::AlignLeft | Qt::AlignVCenter, t);
                    tx += totm.horizontalAdvance(t) + gap;
                }
                ty += totm.height() * 1.4;
            }
        }

        // Foot: the program and the page number.
        p.setPen(QPen(light, 0.2 * mm));
        p.drawLine(QPointF(0, pageH - footH + sm.height() * 0.5),
                   QPointF(pageW, pageH - footH + sm.height() * 0.5));
        p.setPen(Qt::black);
        p.setFont(small);
        const QRectF foot(0, pageH - footH + sm.height() * 0.5, pageW, footH - sm.height() * 0.5);
        p.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, kProgramTitle.trimmed());
        p.drawText(foot, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(pages));
    }
    return pages;
}

bool previewList(QWidget *parent, const PrintedList &list)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
    printer.setDocName(list.title);
    return dialogs().printPreview(parent, &printer, [&list](QPrinter *to) { paintList(list, to); });
}

QString listViewText(const ListView &view)
{
    switch (view.kind) {
    case ListView::Kind::All:
        return QStringLiteral("全部记录");
    case ListView::Kind::Month:
        return QStringLiteral("%1年%2月").arg(view.year).arg(view.month);
    case ListView::Kind::DateRange:
        return QStringLiteral("%1 至 %2").arg(view.from, view.to);
    case ListView::Kind::Product:
        return QStringLiteral("产品：") + view.product;
    }
    return QString();
}

} // namespace moquan
