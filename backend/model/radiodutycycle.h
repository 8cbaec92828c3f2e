// Share of air or bus time that a radio port may transmit, with its texts and the pause
// factor every port applies after a transmission. Meta-object data and pure functions;
// usable on any thread.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class RadioDutyCycle
{
    Q_GADGET

public:
    // Not in ascending order: 0 is the default 50 %, 1 is 100 %.
    enum DutyCycle : int32_t {
        Duty50 = 0,
        Duty100 = 1,
        Duty33 = 2,
        Duty25 = 3,
        Duty10 = 4,
        Duty1 = 5,
    };
    Q_ENUM(DutyCycle)

    // "duty50" … "duty1", compared case-insensitively and exactly; anything else is Duty50.
    static DutyCycle fromString(const QString &text);
    // The value's text; values outside the enumeration give "duty50".
    static QString toString(DutyCycle cycle);
    // How many transmission times a port keeps silent after transmitting: 0 for
    // Duty100, 2, 3, 9 and 99 for Duty33 to Duty1, and 1 for Duty50 and unknown values.
    static double pauseFactor(DutyCycle cycle);
};
