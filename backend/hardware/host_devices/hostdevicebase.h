// A host port with the radio configuration of its kind (MRF, LoRa or RS485) kept under a
// mutex. config(), setConfig() and send() may be called from any thread; the mutex is
// never held while one of the port's own operations runs.
#pragma once

#include "hardware/host_devices/abstracthostdevice.h"
#include "hardware/host_devices/loraradioconfig.h"
#include "hardware/host_devices/mrfradioconfig.h"
#include "hardware/host_devices/rs485radioconfig.h"

#include <QMutex>
#include <QMutexLocker>

template<typename Config>
class HostDeviceBase : public AbstractHostDevice
{
public:
    explicit HostDeviceBase(QObject *parent = nullptr)
        : AbstractHostDevice(parent)
    { }

    bool send(const PacketData &packet) override { return sendAndWait(packet, config()); }

    virtual Config config() const
    {
        QMutexLocker locker(&configMutex);
        return m_config;
    }

    // applyConfig() runs after the mutex is released, so it may read config().
    virtual void setConfig(const Config &config)
    {
        {
            QMutexLocker locker(&configMutex);
            m_config = config;
        }
        applyConfig();
    }

    // Hands the packet to the port's transmitter and blocks until the port took or sent
    // it, or a time of the port's own ran out.
    virtual bool sendAndWait(const PacketData &packet, const Config &config) = 0;
    // Queues the packet and returns at once; false when the port did not accept it.
    virtual bool enqueue(const PacketData &packet, const Config &config) = 0;
    // As enqueue, ahead of the packets still waiting; a port whose queue carries one
    // sender only needs no front and queues at the back.
    virtual bool enqueueFront(const PacketData &packet, const Config &config)
    {
        return enqueue(packet, config);
    }

protected:
    virtual void applyConfig() = 0;

    mutable QMutex configMutex;

private:
    Config m_config;
};

extern template class HostDeviceBase<MRFRadioConfig>;
extern template class HostDeviceBase<LoRaRadioConfig>;
extern template class HostDeviceBase<RS485RadioConfig>;
