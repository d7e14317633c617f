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

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override;
};

} // namespace moquan
