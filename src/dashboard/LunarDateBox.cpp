#include "dashboard/LunarDateBox.h"

#include "dashboard/LunarCalendar.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

namespace moquan {

LunarDateBox::LunarDateBox(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setFirstDayOfWeek(Qt::Sunday);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // The grid's rows share the box's height; Qt's least row height (made
    // for one line of the font) would push the sixth week below the edge.
    if (auto *grid = findChild<QTableView *>())
        for (QHeaderView *header : {grid->verticalHeader(), grid->horizontalHeader()})
            header->setMinimumSectionSize(1);
}

void LunarDateBox::paintCell(QPainter *painter, const QRect &rect, QDate date) const
{
    painter->save();
    const bool selected = date == selectedDate();
    const bool otherMonth = date.month() != monthShown();
    if (selected)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), palette().highlight());
    else if (date == QDate::currentDate())
        painter->fillRect(rect.adjusted(1, 1, -1, -1), QColor(0xDC, 0xE6, 0xF7));

    QColor dayColor = selected ? palette().highlightedText().color() : palette().text().color();
    if (!selected && (date.dayOfWeek() == 6 || date.dayOfWeek() == 7))
        dayColor = QColor(0xC0, 0x39, 0x2B);
    if (otherMonth)
        dayColor.setAlpha(110);

    // Cells are small (about 30 × 20 pixels): the day number on the upper
    // part, the lunar text in a smaller face below it.
    const int split = rect.top() + rect.height() * 11 / 20;
    QFont dayFont = painter->font();
    dayFont.setPixelSize(std::max(8, rect.height() * 11 / 20));
    painter->setFont(dayFont);
    painter->setPen(dayColor);
    painter->drawText(QRect(rect.left(), rect.top(), rect.width(), split - rect.top() + 1),
                      Qt::AlignHCenter | Qt::AlignBottom, QString::number(date.day()));

    const QString lunar = lunarCellText(date);
    if (!lunar.isEmpty()) {
        QFont small = painter->font();
        small.setPixelSize(std::max(6, rect.height() * 8 / 20));
        painter->setFont(small);
        QColor lunarColor = selected ? palette().highlightedText().color() : QColor(0x6A, 0x73, 0x80);
        if (otherMonth)
            lunarColor.setAlpha(110);
        painter->setPen(lunarColor);
        painter->drawText(QRect(rect.left(), split, rect.width(), rect.bottom() - split + 1),
                          Qt::AlignHCenter | Qt::AlignTop, lunar);
    }
    painter->restore();
}

} // namespace moquan
