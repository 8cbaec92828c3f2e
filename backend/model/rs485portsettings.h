// Serial line choices of an RS485 or LoRa port, as the gateway rows of the settings
// store them (by number; 0 is each one's default). Meta-object data only; usable on
// any thread.
#pragma once

#include <QObject>

#include <cstdint>

class RS485PortSettings
{
    Q_GADGET

public:
    enum DataBits : int32_t {
        DataBits8 = 0,
        DataBits7 = 1,
        DataBits6 = 2,
        DataBits5 = 3,
    };
    Q_ENUM(DataBits)

    enum StopBits : int32_t {
        StopBits1 = 0,
        StopBits1andHalf = 1,
        StopBits2 = 2,
    };
    Q_ENUM(StopBits)

    enum Parity : int32_t {
        ParityNone = 0,
        ParityEven = 1,
        ParityOdd = 2,
        ParitySpace = 3,
        ParityMark = 4,
    };
    Q_ENUM(Parity)

    enum FlowControl : int32_t {
        ControlNone = 0,
        ControlHardware = 1,
        ControlSoftware = 2,
    };
    Q_ENUM(FlowControl)
};
