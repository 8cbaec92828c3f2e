// Records what a host port reports, in the test's thread: signals from a port's worker
// thread arrive queued, so the lists are read and written by the test's thread only.
#pragma once

#include "hardware/host_devices/abstracthostdevice.h"
#include "hardware/host_devices/serialportid.h"

#include <QList>
#include <QMutex>
#include <QObject>

struct ReceivedPacket
{
    PacketData packet;
    int rssi = 0;
};

class HostDeviceRecorder
{
public:
    explicit HostDeviceRecorder(AbstractHostDevice *device)
    {
        QObject::connect(device, &AbstractHostDevice::packetReceived, &context,
                         [this](const PacketData &packet, int rssi) {
                             received.append({packet, rssi});
                         });
        QObject::connect(device, &AbstractHostDevice::packetSent, &context,
                         [this](const PacketData &packet) { sent.append(packet); });
        QObject::connect(device, &AbstractHostDevice::packetTimedOut, &context,
                         [this](const PacketData &packet) { timedOut.append(packet); });
        QObject::connect(device, &AbstractHostDevice::deviceAttached, &context,
                         [this] { ++attached; });
        QObject::connect(device, &AbstractHostDevice::deviceDetached, &context,
                         [this] { ++detached; });
    }

    QList<ReceivedPacket> received;
    QList<PacketData> sent;
    QList<PacketData> timedOut;
    int attached = 0;
    int detached = 0;

private:
    QObject context;
};

// The serial ports the code under test sees: pseudo-terminals under names of the test's
// choice. Installed for the whole process; changed between steps of a test.
class TestPortList
{
public:
    TestPortList()
    {
        SerialPortEnumerator::setLister([this] {
            QMutexLocker locker(&mutex);
            return ports;
        });
    }
    ~TestPortList() { SerialPortEnumerator::setLister({}); }

    void set(const QList<SerialPortInfo> &list)
    {
        QMutexLocker locker(&mutex);
        ports = list;
    }

private:
    QMutex mutex;
    QList<SerialPortInfo> ports;
};
