#pragma once
// One cell of a long list: a text, or a number that is written out only when
// the cell is shown.  A list of 200 000 rows shows a few dozen of them at a
// time, so formatting every amount while the list fills would be most of the
// fill's cost.
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace moquan {

class ListCell {
public:
    ListCell() = default;
    ListCell(const QString &text) : text_(text) {}
    ListCell(QString &&text) : text_(std::move(text)) {}

    // A whole number, shown as its digits.
    static ListCell integer(qint64 value);
    // An amount, shown as "￥" and at most 13 significant digits (the lists'
    // money columns).
    static ListCell money(double amount);

    // The text the cell shows.
    QString text() const;
    // The cell's sort key: sortKey(text()) (listtools/ListSort.h), found
    // without writing the text where the cell holds a number.
    double sortKey() const;

    // text().size(), found without writing the text where the cell holds a
    // number (a list measures its columns by their longest texts).
    qsizetype textLength() const;

    bool isText() const { return kind_ == Kind::Text; }

    // The cells of a row given as texts.
    static QList<ListCell> fromTexts(const QStringList &texts);
    static QStringList texts(const QList<ListCell> &cells);

private:
    enum class Kind : quint8 { Text, Integer, Money };
    QString text_;
    union {
        qint64 integer_ = 0;
        double money_;
    };
    Kind kind_ = Kind::Text;
};

} // namespace moquan

// A list of 200 000 rows of cells grows by moving bytes, not cell by cell.
Q_DECLARE_TYPEINFO(moquan::ListCell, Q_RELOCATABLE_TYPE);
