#include "dashboard/LunarDateBox.h"

#include "dashboard/LunarCalendar.h"

#include <QFontMetrics>
#include <QPainter>

namespace moquan {

LunarDateBox::LunarDateBox(QWidget *parent) : QCalendarWidget(parent)
{
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setFirstDayOfWeek(Qt::Sunday);
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
}

LunarDateBox::CellLayout LunarDateBox::cellLayout(const QRect &rect, const QFont &font)
{
    // The lunar line takes the lower part, the day number the rest; each face
    // is the largest whose line fits its part, so a short row (the grid's
    // rows differ by a pixel) never cuts the lunar text at its foot.
    auto fitted = [&font](int pixels, int height, int least) {
        QFont f = font;
        f.setPixelSize(std::max(least, pixels));
        while (f.pixelSize() > least && QFontMetrics(f).height() > height)
            f.setPixelSize(f.pixelSize() - 1);
        return f;
    };
    CellLayout c;
    c.lunarFont = fitted(rect.height() * 8 / 20, rect.height() * 9 / 20, kLeastLunarPixels);
    const int lunarHeight = std::min(QFontMetrics(c.lunarFont).height(), rect.height() / 2);
    c.lunarRect = QRect(rect.left(), rect.bottom() - lunarHeight + 1, rect.width(), lunarHeight);
    const int dayHeight = c.lunarRect.top() - rect.top();
    c.dayFont = fitted(rect.height() * 11 / 20, dayHeight, kLeastDayPixels);
    c.dayRect = QRect(rect.left(), rect.top(), rect.width(), dayHeight);
    return c;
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
    const CellLayout cell = cellLayout(rect, painter->font());
    painter->setFont(cell.dayFont);
    painter->setPen(dayColor);
    painter->drawText(cell.dayRect, Qt::AlignHCenter | Qt::AlignBottom,
                      QString::number(date.day()));

    const QString lunar = lunarCellText(date);
    if (!lunar.isEmpty()) {
        painter->setFont(cell.lunarFont);
        QColor lunarColor = selected ? palette().highlightedText().color() : QColor(0x6A, 0x73, 0x80);
        if (otherMonth)
            lunarColor.setAlpha(110);
        painter->setPen(lunarColor);
        painter->drawText(cell.lunarRect, Qt::AlignHCenter | Qt::AlignTop, lunar);
    }
    painter->restore();
}

} // namespace moquan
