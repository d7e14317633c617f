#include "chrome/ContentFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QVariant>

namespace moquan::form {

namespace {

// The smallest point size a figure is drawn in; below it a text is no longer
// read at a glance, and the forms' figures never need less.
constexpr qreal kSmallestPoints = 5.0;
// Room for the label's own margins around the text.
constexpr int kTextPad = 4;
// The place the form gave a label, kept the first time the row is laid out.
const char *const kFormPlace = "moquanFormPlace";

int textWidth(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text) + kTextPad;
}

// The font the label has when no smaller one was chosen for it.
QFont inheritedFont(const QLabel *label)
{
    return label->parentWidget() ? label->parentWidget()->font() : QFont();
}

void fitFont(QLabel *label)
{
    const QFont base = inheritedFont(label);
    if (textWidth(base, label->text()) <= label->width()) {
        // An empty font resolves nothing: the label follows its parent again.
        label->setFont(QFont());
        return;
    }
    QFont smaller = base;
    qreal points = base.pointSizeF() > 0 ? base.pointSizeF() : 9.0;
    while (points > kSmallestPoints) {
        points -= 0.5;
        smaller.setPointSizeF(points);
        if (textWidth(smaller, label->text()) <= label->width())
            break;
    }
    label->setFont(smaller);
}

QRect formPlace(QLabel *label)
{
    QVariant kept = label->property(kFormPlace);
    if (!kept.isValid()) {
        kept = label->geometry();
        label->setProperty(kFormPlace, kept);
    }
    return kept.toRect();
}

} // namespace

void setFittedText(QLabel *label, const QString &text)
{
    label->setText(text);
    fitFont(label);
}

void layOutRow(const QList<QLabel *> &labels, int left, int right, int gap)
{
    if (labels.isEmpty())
        return;
    const int n = int(labels.size());
    QList<QRect> places;
    QList<int> widths;
    int needed = gap * (n - 1);
    for (QLabel *l : labels) {
        const QRect place = formPlace(l);
        places << place;
        widths << qMax(place.width(), textWidth(inheritedFont(l), l->text()));
        needed += widths.last();
    }
    QList<int> xs(n);
    if (needed <= right - left) {
        // From the left at the form's places, pushed right by a wider
        // neighbour; then pulled back left where the row would run out.
        int next = left;
        for (int i = 0; i < n; ++i) {
            xs[i] = qMax(places[i].x(), next);
            next = xs[i] + widths[i] + gap;
        }
        int limit = right;
        for (int i = n - 1; i >= 0; --i) {
            xs[i] = qMin(xs[i], limit - widths[i]);
            limit = xs[i] - gap;
        }
    } else {
        // Too narrow for every text: each takes a share of the row in
        // proportion to its text, so that all are drawn smaller alike.
        const double scale = double(right - left - gap * (n - 1)) / double(needed - gap * (n - 1));
        int next = left;
        for (int i = 0; i < n; ++i) {
            const int text = textWidth(inheritedFont(labels[i]), labels[i]->text());
            widths[i] = qMax(int(text * scale), 1);
            xs[i] = next;
            next += widths[i] + gap;
        }
    }
    for (int i = 0; i < n; ++i) {
        labels[i]->setGeometry(xs[i], places[i].y(), widths[i], places[i].height());
        fitFont(labels[i]);
    }
}

void fitListHeight(QListWidget *list, int maxHeight)
{
    const int lines = list->count();
    const int lineHeight = lines > 0 ? list->sizeHintForRow(0) : 0;
    const int height = qMin(maxHeight, lines * lineHeight + 2 * list->frameWidth());
    list->resize(list->width(), qMax(height, 2 * list->frameWidth()));
}

} // namespace moquan::form
