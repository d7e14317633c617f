#include "listtools/ListPrinter.h"

#include "chrome/AppLook.h"
#include "chrome/DialogService.h"
#include "chrome/PrintToFile.h"
#include "chrome/WindowSettings.h"
#include "listtools/ReportModel.h"
#include "listtools/SortRule.h"

#include <QDate>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace moquan {

namespace {

constexpr double kBodyPoints = 9.0;
constexpr double kLeastBodyPoints = 6.5; // smaller is hard to read on paper
constexpr double kTitlePoints = 15.0;
constexpr int kMeasuredRows = 3000; // rows of a name column measured whole
constexpr int kLongestMeasured = 8; // of the rest, the longest texts
constexpr int kWidestKept = 16;     // texts of a name column kept for its width
constexpr int kLeastNameChars = 4;  // a name column is never narrower than this
constexpr int kPortraitNameChars = 8; // portrait only where names keep as many

QFont printFont(double points, bool bold = false)
{
    QFont f(QString::fromLatin1(kApplicationFontFamily));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The characters of dates, times, counts and amounts.
bool isFigureChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u',' || c == u':'
        || c == u'%' || c == u'/' || c == u' ' || c == u'e' || c == u'E' || c == u'￥' || c == u'¥';
}

// A text's shape: its digits written as '0', so texts that differ only in
// their digits are measured once.
QString shapeOf(const QString &text)
{
    QString shape = text;
    for (QChar &c : shape)
        if (c.unicode() >= u'1' && c.unicode() <= u'9')
            c = QLatin1Char('0');
    return shape;
}

} // namespace

struct PrintSample {
    struct Column {
        int column = 0;
        QString header;
        bool whole = false; // dates and numbers: never cut
        bool right = false; // numbers: flush right
        QStringList texts;  // whole: the shapes of its longest texts; else its widest texts
    };
    QList<Column> columns;
};

namespace {

// One column of a name or other text: its widest texts among the first rows
// and the rows with the longest texts.
QStringList widestTexts(const ReportModel *m, int column)
{
    const int rows = m->rowCount();
    QList<int> measured;
    for (int r = 0; r < qMin(rows, kMeasuredRows); ++r)
        measured << r;
    if (rows > kMeasuredRows) {
        qsizetype longest = 0;
        for (int r = kMeasuredRows; r < rows; ++r)
            longest = qMax(longest, m->textLength(r, column));
        for (int r = kMeasuredRows; r < rows && measured.size() < kMeasuredRows + kLongestMeasured;
             ++r)
            if (m->textLength(r, column) == longest)
                measured << r;
    }
    const QFontMetricsF fm(printFont(kBodyPoints));
    QList<QPair<double, QString>> byWidth;
    QSet<QString> seen;
    for (const int r : std::as_const(measured)) {
        const QString t = m->text(r, column);
        if (t.isEmpty() || seen.contains(t))
            continue;
        seen.insert(t);
        byWidth.append({fm.horizontalAdvance(t), t});
    }
    std::sort(byWidth.begin(), byWidth.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList out;
    for (qsizetype i = 0; i < qMin<qsizetype>(byWidth.size(), kWidestKept); ++i)
        out << byWidth[i].second;
    return out;
}

PrintSample::Column sampleColumn(const ReportModel *m, int column)
{
    PrintSample::Column col;
    col.column = column;
    col.header = m->headerText(column);
    const int rows = m->rowCount();
    // The longest text, found without writing out the numbers.
    qsizetype longest = 0;
    for (int r = 0; r < rows; ++r)
        longest = qMax(longest, m->textLength(r, column));
    // Every text is read: one name among 200 000 amounts makes the column a
    // column of texts, and one long amount must not be cut.
    bool dates = false;
    bool figures = false;
    QSet<QString> shapes;
    for (int r = 0; r < rows; ++r) {
        if (m->textLength(r, column) == 0)
            continue;
        const QString t = m->text(r, column);
        const QStringView trimmed = QStringView(t).trimmed();
        if (trimmed.isEmpty())
            continue;
        for (const QChar c : trimmed)
            if (!isFigureChar(c.unicode())) {
                col.texts = widestTexts(m, column);
                return col;
            }
        figures = true;
        if (!dates && dateKey(trimmed) >= 0)
            dates = true;
        // Digits are about equally wide (the widest is measured for each),
        // so a shorter text is wider only by the narrow marks it lacks.
        if (t.size() + 2 >= longest)
            shapes.insert(shapeOf(t));
    }
    col.whole = figures;
    col.right = figures && !dates;
    col.texts = QStringList(shapes.cbegin(), shapes.cend());
    return col;
}

// A column's widths at one font size.
struct ColumnPlan {
    int column = 0;
    double width = 0;   // as printed
    double natural = 0; // its widest text whole
    double least = 0;   // the narrowest it may be
    bool whole = false;
    bool right = false;
};

QList<ColumnPlan> planColumns(const PrintSample &sample, double points, QPaintDevice *device,
                              double pad, int leastNameChars = kLeastNameChars)
{
    const QFontMetricsF fm(printFont(points), device);
    const QFontMetricsF hm(printFont(points, true), device);
    // The widest digit stands for every digit of a shape.
    QChar widestDigit = QLatin1Char('0');
    for (char d = '0'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(d);
    const double nameChars = fm.horizontalAdvance(QString(leastNameChars, QChar(0x4E2D)));

    QList<ColumnPlan> plan;
    for (const PrintSample::Column &c : sample.columns) {
        ColumnPlan p;
        p.column = c.column;
        p.whole = c.whole;
        p.right = c.right;
        const double header = hm.horizontalAdvance(c.header);
        double widest = 0;
        for (const QString &t : c.texts) {
            QString shown = t;
            if (c.whole)
                shown.replace(QLatin1Char('0'), widestDigit);
            widest = std::max(widest, fm.horizontalAdvance(shown));
        }
        if (c.whole) {
            // A small allowance for the rounding of each character's advance.
            p.natural = std::max(header, widest) * 1.01 + 2 * pad;
            p.least = p.natural;
        } else {
            p.natural = std::max(header, widest) + 2 * pad;
            p.least = std::min(p.natural, std::max(header, nameChars) + 2 * pad);
        }
        p.width = p.natural;
        plan << p;
    }
    return plan;
}

double sumOf(const QList<ColumnPlan> &plan, double ColumnPlan::*field)
{
    double w = 0;
    for (const ColumnPlan &p : plan)
        w += p.*field;
    return w;
}

// The font size and widths for a page `pageW` wide: the full size where the
// dates, numbers and least names fit, else smaller; the room left over goes
// to the name columns (to every column when there are none), and where the
// names do not fit whole they share what there is in proportion to what
// they lack.
QList<ColumnPlan> fitColumns(const PrintSample &sample, double pageW, QPaintDevice *device,
                             double pad, double *points)
{
    double pt = kBodyPoints;
    QList<ColumnPlan> plan = planColumns(sample, pt, device, pad);
    for (int round = 0; round < 12 && sumOf(plan, &ColumnPlan::least) > pageW; ++round) {
        const double least = sumOf(plan, &ColumnPlan::least);
        double next = pt * pageW / least;
        if (next > kLeastBodyPoints && next < pt)
            next = std::max(kLeastBodyPoints, std::floor(next * 10) / 10);
        else if (pt > kLeastBodyPoints)
            next = kLeastBodyPoints; // the readable least, then smaller only for figures
        else
            next = std::floor(next * 0.98 * 10) / 10;
        if (next <= 1)
            break;
        pt = next;
        plan = planColumns(sample, pt, device, pad);
    }
    *points = pt;

    const double natural = sumOf(plan, &ColumnPlan::natural);
    bool names = false;
    for (const ColumnPlan &c : plan)
        names = names || !c.whole;
    if (natural <= pageW) {
        const double extra = pageW - natural;
        double share = 0;
        for (const ColumnPlan &c : plan)
            share += (!names || !c.whole) ? c.natural : 0;
        for (ColumnPlan &c : plan)
            if ((!names || !c.whole) && share > 0)
                c.width = c.natural + extra * c.natural / share;
    } else {
        const double room = std::max(0.0, pageW - sumOf(plan, &ColumnPlan::least));
        double lack = 0;
        for (const ColumnPlan &c : plan)
            lack += c.natural - c.least;
        for (ColumnPlan &c : plan)
            c.width = c.least + (lack > 0 ? room * (c.natural - c.least) / lack : 0);
    }
    return plan;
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

// The advance of a text of figures, from the advances of its characters:
// measuring each of 200 000 amounts as a whole text would be most of the
// printing's time.
class FigureWidths {
public:
    explicit FigureWidths(const QFontMetricsF &fm) : fm_(fm)
    {
        for (char16_t c = 0; c < 128; ++c)
            ascii_[c] = fm.horizontalAdvance(QChar(c));
        yuan_ = fm.horizontalAdvance(QChar(u'￥'));
    }
    double operator()(const QString &text) const
    {
        double w = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 128)
                w += ascii_[u];
            else if (u == u'￥')
                w += yuan_;
            else
                return fm_.horizontalAdvance(text);
        }
        return w;
    }

private:
    const QFontMetricsF &fm_;
    std::array<double, 128> ascii_{};
    double yuan_ = 0;
};

} // namespace

std::shared_ptr<const PrintSample> samplePrintedList(const PrintedList &list)
{
    auto sample = std::make_shared<PrintSample>();
    if (list.model)
        for (const int c : list.columns)
            sample->columns << sampleColumn(list.model, c);
    return sample;
}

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

int paintList(const PrintedList &list, QPagedPaintDevice *device, const PrintProgress &progress,
              std::shared_ptr<const PrintSample> sample)
{
    if (!list.model || !device)
        return 0;
    if (!sample)
        sample = samplePrintedList(list);
    QPainter p(device);
    if (!p.isActive())
        return 0;
    const double pageW = device->width();
    const double pageH = device->height();
    const double mm = device->logicalDpiY() / 25.4;

    const double pad = 1.2 * mm;
    double points = kBodyPoints;
    const QList<ColumnPlan> plan = fitColumns(*sample, pageW, device, pad, &points);

    const QFont body = printFont(points);
    const QFont head = printFont(points, true);
    const QFont title = printFont(kTitlePoints, true);
    const QFont small = printFont(8);
    const QFont totalsFont = printFont(points + 0.5, true);
    const QFontMetricsF fm(body, device);
    const QFontMetricsF hm(head, device);
    const QFontMetricsF tm(title, device);
    const QFontMetricsF sm(small, device);
    const QFontMetricsF totm(totalsFont, device);
    const FigureWidths figureWidth(fm);
    const FigureWidths headWidth(hm);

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

    // Names repeat: each is cut to its column once.
    QList<QHash<QString, QString>> cut(plan.size());

    // A cell's text on the baseline of its row: figures whole, flush right
    // where they are numbers; other texts cut to the cell.
    auto drawCell = [&](const ColumnPlan &c, double x, double baseline, const QString &text,
                        const QFontMetricsF &metrics, const FigureWidths &widths,
                        QHash<QString, QString> *cache) {
        const double inner = c.width - 2 * pad;
        if (c.whole) {
            const double w = widths(text);
            p.drawText(QPointF(c.right ? x + pad + inner - w : x + pad, baseline), text);
            return;
        }
        if (!cache) {
            p.drawText(QPointF(x + pad, baseline), metrics.elidedText(text, Qt::ElideRight, inner));
            return;
        }
        auto it = cache->constFind(text);
        if (it == cache->constEnd())
            it = cache->insert(text, metrics.elidedText(text, Qt::ElideRight, inner));
        p.drawText(QPointF(x + pad, baseline), it.value());
    };
    const double bodyBaseline = (rowH - fm.height()) / 2 + fm.ascent();
    const double headBaseline = (rowH - hm.height()) / 2 + hm.ascent();

    const QString printed =
        QStringLiteral("打印日期：") + QDate::currentDate().toString(Qt::ISODate);
    const QColor rule(0x55, 0x55, 0x55);
    const QColor light(0xbb, 0xbb, 0xbb);
    for (int page = 0; page < pages; ++page) {
        if (progress && !progress(page, pages))
            return page;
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
        double x = 0;
        for (const ColumnPlan &c : plan) {
            drawCell(c, x, tableTop + headBaseline, list.model->headerText(c.column), hm, headWidth,
                     nullptr);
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
            for (qsizetype i = 0; i < plan.size(); ++i) {
                const ColumnPlan &c = plan[i];
                const QString text = list.model->text(r, c.column);
                if (!text.isEmpty())
                    drawCell(c, x, y + bodyBaseline, text, fm, figureWidth, &cut[i]);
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
    if (progress)
        progress(pages, pages);
    return pages;
}

namespace {

QPageLayout a4(QPageLayout::Orientation orientation)
{
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(15, 12, 15, 12),
                       QPageLayout::Millimeter);
}

} // namespace

bool needsLandscape(const PrintedList &, const PrintSample &sample)
{
    // Measured at the printer's resolution, as the pages are painted.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(a4(QPageLayout::Portrait));
    const double pageW = printer.pageLayout().paintRectPixels(printer.resolution()).width();
    const double pad = 1.2 * printer.resolution() / 25.4;
    return sumOf(planColumns(sample, kBodyPoints, &printer, pad, kPortraitNameChars),
                 &ColumnPlan::least)
        > pageW;
}

bool previewList(QWidget *parent, const PrintedList &list)
{
    std::unique_ptr<QProgressDialog> box;
    // Shown once the work takes a moment; a short list never shows it.
    auto progressBox = [&box, parent] {
        box = std::make_unique<QProgressDialog>(QStringLiteral("正在排版打印页…"),
                                                QStringLiteral("取消"), 0, 0, parent);
        box->setObjectName(QStringLiteral("打印进度"));
        box->setWindowTitle(QStringLiteral("打印列表"));
        box->setWindowModality(Qt::WindowModal);
        box->setMinimumDuration(400);
        box->setAutoClose(false);
        box->setAutoReset(false);
        box->setValue(0);
    };
    const std::shared_ptr<const PrintSample> sample = samplePrintedList(list);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(
        a4(needsLandscape(list, *sample) ? QPageLayout::Landscape : QPageLayout::Portrait));
    printer.setDocName(list.title);
    return dialogs().printPreview(parent, &printer, [&](QPrinter *to) {
        paintPrinted(parent, to, [&](QPrinter *device) {
            progressBox();
            const int painted = paintList(
                list, device,
                [&box](int done, int pages) {
                    box->setMaximum(pages);
                    box->setLabelText(
                        QStringLiteral("正在排版打印页：第 %1 页，共 %2 页").arg(done).arg(pages));
                    box->setValue(done);
                    return !box->wasCanceled();
                },
                sample);
            const bool whole = painted > 0 && !box->wasCanceled();
            box.reset();
            return whole;
        });
    });
}

QString listViewText(const ListFilter &view)
{
    switch (view.kind) {
    case ListFilter::Kind::All:
        return QStringLiteral("全部记录");
    case ListFilter::Kind::Month:
        return QStringLiteral("%1年%2月").arg(view.year).arg(view.month);
    case ListFilter::Kind::DateRange:
        return QStringLiteral("%1 至 %2").arg(view.from, view.to);
    case ListFilter::Kind::Product:
        return QStringLiteral("产品：") + view.product;
    }
    return QString();
}

} // namespace moquan
