// Lamp power as the byte that the radio gateways send, and its conversions to and
// from percent through the installation's power table. Plain value, usable on any
// thread.
#pragma once

#include <QMap>
#include <QString>

namespace Model {

class Brightness
{
public:
    Brightness() = default;
    // A wider integer keeps its low 8 bits.
    explicit Brightness(quint8 value)
        : m_value(value)
    { }

    bool operator==(const Brightness &other) const = default;

    quint8 value() const { return m_value; }

    QString toString() const;
    // Base-10 text; text that is no 32-bit integer gives 0, others keep their low 8 bits.
    static Brightness fromString(const QString &text);

    // Piecewise-linear through the map's points, constant beyond its ends (the maps
    // come from PwmSettings). An empty map gives 0 %.
    double byteToPercent(const QMap<quint8, int> &byteToPercentMap) const;
    // As above, the other way. An empty map gives byte 0; a NaN percent gives the
    // byte of the lowest percentage, as does anything below it.
    static Brightness percentToByte(const QMap<int, quint8> &percentToByteMap, double percent);

private:
    quint8 m_value = 0;
};

} // namespace Model
