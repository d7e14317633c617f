#pragma once
// Controls that fit what they show.  The forms give a total or an amount a
// fixed place; a figure longer than that place would be cut or run into its
// neighbour, so labels widen along their row where there is room and draw
// the text smaller only where there is none.  A drop-down list of matches
// is no taller than its lines, so it covers no more of the form than it must.
#include <QList>
#include <QString>

class QLabel;
class QListWidget;

namespace moquan::form {

// Sets the label's text; when the text is wider than the label in the font
// the label inherits, it is drawn in the largest smaller font that fits.
void setFittedText(QLabel *label, const QString &text);

// Lays the labels of one row out left to right between `left` and `right`
// (their parent's coordinates), each at least as wide as its text, at least
// as wide as the form made it and, where room allows, at the form's place;
// the texts are set beforehand.  When the row is too narrow for every text
// each label gets a share of it and its text is drawn smaller to fit.
void layOutRow(const QList<QLabel *> &labels, int left, int right, int gap);

// Makes the list as tall as its lines, at most `maxHeight` (it scrolls then).
void fitListHeight(QListWidget *list, int maxHeight);

} // namespace moquan::form
