#pragma once
// One cell of a long list: a text, or a number that is written out only when
// the cell is shown.  A list of 200 000 rows shows a few dozen of them at a
// time, so formatting every amount while the list fills would be most of the
// fill's cost.
#include "store/Money.h"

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
    // An amount, shown as "￥" and its digits (the lists' money columns).
    static ListCell money(money::Amount amount);

    // The text the cell shows.
    QString text() const;
    // The cell's sort key: sortKey(text()) (listtools/SortRule.h), found
    // without writing the text where the cell holds a number.
    double sortKey() const;

    // text().size(), found without writing the text where the cell holds a
    // number (a list measures its columns by their longest texts).
    qsizetype textLength() const;

    bool isText() const { return kind_ == Kind::Text; }
    bool isMoney() const { return kind_ == Kind::Money; }
    // The amount of a money cell (0 for any other).
    money::Amount exactAmount() const
    {
        return kind_ == Kind::Money ? money::Amount::ofTenThousandths(integer_) : money::Amount();
    }

    // The cells of a row given as texts.
    static QList<ListCell> fromTexts(const QStringList &texts);
    static QStringList texts(const QList<ListCell> &cells);

private:
    enum class Kind : quint8 { Text, Integer, Money };
    QString text_;
    // The whole number, or the amount in ten-thousandths of a yuan.
    qint64 integer_ = 0;
    Kind kind_ = Kind::Text;
};


// The widest texts of a money column, gathered amount by amount while the
// list fills, so that fitting the column writes out a handful of texts
// rather than every cell.  Digits are equally wide, so the width depends on
// the sign, the number of whole digits of the largest amounts and whether
// any amount shows cents; only the rare amount with more decimals than
// cents (a net of a price in cents) is measured on its own.
class MoneyWidth {
public:
    void add(money::Amount amount);
    // A cell that holds its own text (one typed over an amount).
    void addText(const QString &text);
    void add(const ListCell &cell);
    // The texts to measure, digits written as '0' (any digit counts as the
    // widest one); cents are counted as two decimals.
    QStringList shapes() const;

private:
    // Whole yuan of the largest amount at or above zero and of the most
    // negative one's magnitude; -1 when none.
    qint64 largest_ = -1;
    qint64 deepest_ = -1;
    bool cents_ = false;   // some amount has a fraction of cents
    qsizetype otherLength_ = 0;
    money::Amount other_;  // the longest amount of any other shape
    QString longestText_;
};

} // namespace moquan

// A list of 200 000 rows of cells grows by moving bytes, not cell by cell.
Q_DECLARE_TYPEINFO(moquan::ListCell, Q_RELOCATABLE_TYPE);
