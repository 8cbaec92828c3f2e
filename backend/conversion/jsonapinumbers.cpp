/*
 * Sorts a received value into signed, unsigned, real or no number, and tests whether it fits a
 * range, which lets NumberFit note misfits instead of wrapping them.
 */
#include "conversion/jsonapinumbers.h"

#include <cmath>

namespace JsonAPI {

AttributeNumber AttributeNumber::from(const QVariant &value)
{
    AttributeNumber number;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        number.kind = Signed;
        number.signedValue = value.toLongLong();
        break;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        number.kind = Unsigned;
        number.unsignedValue = value.toULongLong();
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        number.kind = Real;
        number.realValue = value.toDouble();
        break;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Tried from exact to inexact: "9007199254740993" stays a whole number, where a double
        // would lose its last digit. "18446744073709551615" is too large for the first attempt and
        // fits the second; "1e3" only parses as a double.
        if (const qint64 whole = text.toLongLong(&ok); ok) {
            number.kind = Signed;
            number.signedValue = whole;
        } else if (const quint64 large = text.toULongLong(&ok); ok) {
            number.kind = Unsigned;
            number.unsignedValue = large;
        } else if (const double real = text.toDouble(&ok); ok) {
            number.kind = Real;
            number.realValue = real;
        }
        break;
    }
    default:
        break;
    }
    return number;
}

bool AttributeNumber::fits(long double min, long double max) const
{
    switch (kind) {
    case Signed:
        return (long double)signedValue >= min && (long double)signedValue <= max;
    case Unsigned:
        return (long double)unsignedValue >= min && (long double)unsignedValue <= max;
    case Real:
        // A double passes only when whole, so 3.0 fits and 2.5 does not. NaN and the infinities,
        // which text such as "inf" can produce, are refused.
        return std::isfinite(realValue) && std::trunc(realValue) == realValue
               && (long double)realValue >= min && (long double)realValue <= max;
    case None:
        break;
    }
    return false;
}

// Holds a reference to the list, which must therefore outlive this object and the ones nested
// makes from it.
NumberFit::NumberFit(QStringList &unfit, const QString &prefix)
    : m_unfit(unfit)
    , m_prefix(prefix)
{ }

NumberFit NumberFit::nested(const QString &key) const
{
    // Prefixes add up: nested("a").nested("b") notes the key "c" as "a/b/c", in the same list.
    return NumberFit(m_unfit, m_prefix + key + QLatin1Char('/'));
}

} // namespace JsonAPI
