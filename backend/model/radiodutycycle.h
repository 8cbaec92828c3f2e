// Share of air or bus time that a radio gateway may transmit, as the gateway rows of
// the settings store it (by number). Meta-object data only; usable on any thread.
#pragma once

#include <QObject>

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
};
