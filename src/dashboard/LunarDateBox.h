#pragma once
// The main window's calendar box (农历日期框1): a month grid whose cells carry
// the lunar day under the Gregorian one (the lunar month's name on its first
// day).
#include <QCalendarWidget>

namespace moquan {

class LunarDateBox : public QCalendarWidget {
    Q_OBJECT
public:
    explicit LunarDateBox(QWidget *parent = nullptr);

    // Where a cell's two lines go and in which faces: each line fits its
    // part of the cell whole.
    struct CellLayout {
        QRect dayRect;
        QFont dayFont;
        QRect lunarRect;
        QFont lunarFont;
    };
    static CellLayout cellLayout(const QRect &cell, const QFont &font);
    // Below these the texts cannot be read; a cell smaller than they need
    // is not one the box is made with.
    static constexpr int kLeastDayPixels = 8;
    static constexpr int kLeastLunarPixels = 6;

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};

} // namespace moquan
