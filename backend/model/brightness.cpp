#include "model/brightness.h"

#include <cmath>

namespace Model {

QString Brightness::toString() const
{
    return QString::number(m_value);
}

Brightness Brightness::fromString(const QString &text)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    return Brightness(ok ? quint8(number & 0xff) : 0);
}

double Brightness::byteToPercent(const QMap<quint8, int> &map) const
{
    if (map.isEmpty())
        return 0.0;
    const auto next = map.upperBound(m_value);
    if (next == map.cend())
        return std::prev(next).value();
    if (next == map.cbegin())
        return next.value();
    const auto previous = std::prev(next);
    const double x = (double(m_value) - previous.key()) / (double(next.key()) - previous.key());
    return previous.value() * (1.0 - x) + next.value() * x;
}

Brightness Brightness::percentToByte(const QMap<int, quint8> &map, double percent)
{
    if (map.isEmpty())
        return Brightness(0);
    // NaN would compare false everywhere and fall through to full power.
    if (std::isnan(percent))
        return Brightness(map.first());

    // Keys are compared in double: converting a huge or infinite percent to int
    // first would be undefined.
    const double whole = std::floor(percent);
    auto next = map.cbegin();
    while (next != map.cend() && double(next.key()) <= whole)
        ++next;
    if (next == map.cend())
        return Brightness(map.last());
    if (next == map.cbegin())
        return Brightness(next.value());
    const auto previous = std::prev(next);
    const double t = (percent - previous.key()) / (double(next.key()) - previous.key());
    // Between two bytes, so the truncated result fits in a byte.
    const double byte = previous.value() * (1.0 - t) + next.value() * t;
    return Brightness(quint8(int(byte) & 0xff));
}

} // namespace Model
