// The small part of a HID library the radio stick's port and the hot-plug notifier use:
// open the first device of a vendor and product id, write output reports, read input
// reports with a time-out, and list the devices present. The system side goes through
// hidapi; tests hand in a stand-in that answers like the stick. A HidBus may be used from
// any thread; one HidDevice only by the thread that opened it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <memory>

class HidDevice
{
public:
    virtual ~HidDevice();
    // Writes one output report (byte 0 is the report number). Bytes written, -1 on error.
    virtual int write(const QByteArray &report) = 0;
    // Reads one input report of at most `size` bytes, waiting up to timeoutMs. Bytes
    // read, 0 on time-out, -1 on error.
    virtual int read(char *buffer, int size, int timeoutMs) = 0;
};

struct HidDeviceInfo
{
    quint16 vendorId = 0;
    quint16 productId = 0;
};

class HidBus
{
public:
    virtual ~HidBus();
    // The first device with these ids; empty when none can be opened.
    virtual std::unique_ptr<HidDevice> open(quint16 vendorId, quint16 productId) = 0;
    // Every device with these ids present now; empty also when listing failed.
    virtual QList<HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) = 0;

    // The devices of this machine through hidapi, shared by the whole process.
    static HidBus &system();
};
