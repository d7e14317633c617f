#pragma once
// What kind of value a statement parameter is, decided once for both engines
// from the QVariant the store classes bind: SQLite binds it by that kind,
// the server receives it as a parameter or a COPY field of that kind.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace moquan {

enum class BoundKind { Null, Whole, Real, Bytes, Text };

inline BoundKind boundKind(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return BoundKind::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
        return BoundKind::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return BoundKind::Real;
    case QMetaType::QByteArray:
        return BoundKind::Bytes;
    default:
        return BoundKind::Text;
    }
}

// A real as the server reads it back exactly: the shortest text of it.
inline QByteArray realText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
}

} // namespace moquan
