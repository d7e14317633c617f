/*
 * Implements the Recordset reads that go through a column name or a text pool; with no rows, each
 * gives the empty text, zero or an empty array.
 */
#include "store/Recordset.h"

#include "store/TextPool.h"

namespace moquan {

QString Recordset::textAt(int column, TextPool &pool) const
{
    if (!rows_)
        return QString();
    int length = 0;
    const char *text = rows_->rawText(column, &length);
    return text ? pool.text(text, length) : QString();
}

QVariant Recordset::ReadColByName(const QString &column) const
{
    // A missing name gives column 0, which reads as the empty text.
    return ReadColByIndex(columnIndex(column));
}

qint64 Recordset::integer(const QString &column) const
{
    const QVariant v = ReadColByName(column);
    // A real value is cast, so it is truncated toward zero: 2.9 gives 2.
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

double Recordset::number(const QString &column) const { return ReadColByName(column).toDouble(); }

QByteArray Recordset::bytes(const QString &column) const
{
    const QVariant v = ReadColByName(column);
    // Only a blob gives bytes; a text or number column gives an empty array.
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

} // namespace moquan
