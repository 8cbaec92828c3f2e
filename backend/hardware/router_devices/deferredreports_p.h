// Per-device reports that a radio engine operation raises while it walks its address
// table, held back until the walk is over: an end device's slot may re-bind the device
// (detach, then attach), which changes the tables under a running walk. The reports go
// out in the order they were made. Internal to the router devices library; used in the
// gateway's thread.
#pragma once

#include "hardware/router_devices/routerdevicebase.h"

#include <functional>
#include <vector>

class DeferredReports
{
public:
    explicit DeferredReports(RouterDeviceBase *gateway)
        : gateway(gateway)
    { }
    DeferredReports(const DeferredReports &) = delete;
    DeferredReports &operator=(const DeferredReports &) = delete;
    // Whatever is still held goes out, also on an early return.
    ~DeferredReports() { send(); }

    void data(const QUuid &uid, const QString &tag, const QVariant &value)
    {
        add([=, this] { emit gateway->incomingDataChanged(uid, tag, value); });
    }
    void rssi(const QUuid &uid, int dBm)
    {
        add([=, this] { emit gateway->rssiChanged(uid, dBm); });
    }
    void noResponse(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceNoResponse(uid, on); });
    }
    void broken(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceBroken(uid, on); });
    }
    void corrupt(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceCorruptData(uid, on); });
    }
    void invalidConfiguration(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceInvalidConfiguration(uid, on); });
    }
    void duplicate(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceDuplicate(uid, on); });
    }
    void routerDisconnected(const QUuid &uid, bool on)
    {
        add([=, this] { emit gateway->deviceRouterDisconnected(uid, on); });
    }

    void send()
    {
        // Taken out first: a slot may make reports of its own through another holder.
        std::vector<std::function<void()>> now;
        now.swap(calls);
        for (const auto &call : now)
            call();
    }

private:
    void add(std::function<void()> call) { calls.push_back(std::move(call)); }

    RouterDeviceBase *gateway;
    std::vector<std::function<void()>> calls;
};
