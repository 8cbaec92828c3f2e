/*
 * Polls the devices in addressTable and reports those that stop answering. Sensors, beacons and
 * switches go through pollDevices, which queues a request for each device that is due and returns
 * the time until the next one; the calling method starts its timer with that time, so each poll
 * schedules the following one. Lamps and relay blocks share pollLampAndRelayStatus instead, which
 * serves one address or block per call, the one that waited longest. Both paths raise
 * missedReplies when they ask, and a device is reported once that count passes a limit.
 */
#include "hardware/router_devices/deferredreports_p.h"
#include "hardware/router_devices/tarvikrouterdevicebase.h"
#include "model/timerinterval.h"

#include <QTimer>

#include <algorithm>
#include <vector>

using DeviceType = Device::DeviceType;

namespace {

// The request payload of each polled model.
QByteArray sensorPollPayload(const RoutedTarvikLuxSensor &)
{
    // The overloads let pollDevices build a payload from the model type alone. A parameter without
    // a name means that the request is the same for each device of that model.
    return RoutedTarvikLuxSensor::requestPayload();
}
QByteArray sensorPollPayload(const RoutedTarvikTempSensor &)
{
    return RoutedTarvikTempSensor::requestPayload();
}
QByteArray sensorPollPayload(const RoutedTarvikBME280G1Sensor &model)
{
    return RoutedTarvikBME280G1Sensor::requestPayload(model);
}
QByteArray sensorPollPayload(const RoutedTarvikBME280G2Sensor &)
{
    return RoutedTarvikBME280G2Sensor::requestPayload();
}
QByteArray sensorPollPayload(const RoutedTarvikDorvin6 &model)
{
    return RoutedTarvikDorvin6::readPayload(model.contactAddress);
}
QByteArray sensorPollPayload(const RoutedTarvikBeacon &model)
{
    return RoutedTarvikBeacon::requestPayload(model);
}
QByteArray sensorPollPayload(const RoutedTarvikSwitch &)
{
    return RoutedTarvikSwitch::requestPayload();
}

} // namespace

// Walks the whole table once, keeps devices that carry model T and pass the filter, and queues the
// collected requests together at the end. The result is the shortest remaining wait, capped by
// longestPollDelayMs, which is also what comes back when no device matches.
template<typename T>
qint64 TarvikRouterDeviceBase::pollDevices(qint64 now,
                                           const std::function<bool(const RoutedDevice &)> &filter,
                                           MRFRouterRequest::Tag tag)
{
    std::vector<MRFRouterRequest> requests;
    qint64 delay = longestPollDelayMs;
    for (RoutedAddress &node : addressTable) {
        const quint16 address = node.address;
        for (RoutedDevice &device : node.devices) {
            T *model = device.modelAs<T>();
            if (!model || !filter(device))
                continue;
            // A missing or zero interval must not poll at every pass of the event loop.
            const qint64 interval = Model::atLeastShortestMs(model->pollingInterval);
            if (hasElapsed(model->lastPoll, now, interval)) {
                model->lastPoll = now;
                // One queued poll per address and tag serves every device there.
                const bool queued = hasPending([address, tag](const MRFRouterRequest &r) {
                    return r.address == address && r.tag == tag;
                });
                if (!queued) {
                    // The count rises only with a new request. A device whose poll is still
                    // waiting in the queue has not been asked yet, so it is not charged with
                    // another miss.
                    ++model->missedReplies;
                    MRFRouterRequest request(address);
                    request.tag = tag;
                    request.payload = sensorPollPayload(*model);
                    requests.push_back(std::move(request));
                }
            }
            // This runs for devices that were not due as well. With 1000 and 3000 ms left for two
            // devices the result is 1000, unless the cap is lower.
            delay = std::min(delay, msUntilElapsed(model->lastPoll, now, interval));
        }
    }
    enqueue(requests);
    return delay;
}

template<typename T>
qint64 TarvikRouterDeviceBase::pollSensors(qint64 now, Device::DeviceType type,
                                           MRFRouterRequest::Tag tag)
{
    return pollDevices<T>(now, [type](const RoutedDevice &device) { return device.type == type; },
                          tag);
}

// Called after the poll, so the count already includes the request just queued. With allowedMisses
// 1, the first poll brings it to 1 and nothing is reported; if it still stands at 1 when the next
// poll is queued, it becomes 2 and the device is reported. The table is only read here, and
// reports pass through DeferredReports instead of being raised directly inside the walk.
template<typename T>
void TarvikRouterDeviceBase::reportMissedReplies(Device::DeviceType type, int allowedMisses)
{
    DeferredReports reports(this);
    for (const RoutedAddress &node : std::as_const(addressTable)) {
        for (const RoutedDevice &device : node.devices) {
            const T *model = device.modelAs<T>();
            if (device.type == type && model && model->missedReplies >= allowedMisses + 1)
                reports.noResponse(device.uid, true);
        }
    }
}

void TarvikRouterDeviceBase::pollLightSensors()
{
    const qint64 now = monotonicNowMs();
    const qint64 delay = pollSensors<RoutedTarvikLuxSensor>(now, DeviceType::LuxSensor,
                                                            MRFRouterRequest::TagPoll);
    reportMissedReplies<RoutedTarvikLuxSensor>(DeviceType::LuxSensor, 1);
    lightPollTimer->start(Model::boundedTimerMs(delay));
}

void TarvikRouterDeviceBase::pollTempSensors()
{
    // One time stamp serves the three passes, so their delays are measured from the same moment
    // and can be compared below.
    const qint64 now = monotonicNowMs();
    const qint64 plain = pollSensors<RoutedTarvikTempSensor>(now, DeviceType::TempSensor,
                                                             MRFRouterRequest::TagPoll);
    reportMissedReplies<RoutedTarvikTempSensor>(DeviceType::TempSensor, 1);
    const qint64 first = pollSensors<RoutedTarvikBME280G1Sensor>(
            now, DeviceType::TempSensorBME280G1, MRFRouterRequest::TagPoll);
    reportMissedReplies<RoutedTarvikBME280G1Sensor>(DeviceType::TempSensorBME280G1, 1);
    const qint64 second = pollSensors<RoutedTarvikBME280G2Sensor>(
            now, DeviceType::TempSensorBME280G2, MRFRouterRequest::TagPoll);
    reportMissedReplies<RoutedTarvikBME280G2Sensor>(DeviceType::TempSensorBME280G2, 1);
    // One timer for the three kinds: it follows whichever falls due first.
    tempPollTimer->start(Model::boundedTimerMs(std::min({plain, longestPollDelayMs, first, second})));
}

void TarvikRouterDeviceBase::pollContactSensors()
{
    // The read has a tag of its own, so an ordinary poll waiting at the same address does not hold
    // it back.
    const qint64 delay = pollSensors<RoutedTarvikDorvin6>(monotonicNowMs(), DeviceType::Dorvin6,
                                                          MRFRouterRequest::TagDorvinRead);
    reportMissedReplies<RoutedTarvikDorvin6>(DeviceType::Dorvin6, 2);
    contactPollTimer->start(Model::boundedTimerMs(delay));
}

void TarvikRouterDeviceBase::pollBeacons()
{
    // The filter checks pollingEnabled besides the type, which is why pollSensors does not fit
    // here. The timer starts again even if no beacon is enabled, so one enabled later is found by
    // a following pass.
    const qint64 delay = pollDevices<RoutedTarvikBeacon>(
            monotonicNowMs(),
            [](const RoutedDevice &device) {
                const auto *beacon = device.modelAs<RoutedTarvikBeacon>();
                return device.type == DeviceType::Beacon && beacon && beacon->pollingEnabled;
            },
            MRFRouterRequest::TagPoll);
    beaconPollTimer->start(Model::boundedTimerMs(delay));
}

void TarvikRouterDeviceBase::pollSwitches()
{
    const qint64 delay = pollSensors<RoutedTarvikSwitch>(monotonicNowMs(), DeviceType::NorvelSwitch,
                                                         MRFRouterRequest::TagPoll);
    reportMissedReplies<RoutedTarvikSwitch>(DeviceType::NorvelSwitch, 3);
    switchPollTimer->start(Model::boundedTimerMs(delay));
}

TarvikRouterDeviceBase::StatusCandidate
TarvikRouterDeviceBase::nextStatusCandidate(qint64 now) const
{
    // The device that waited longest; one never polled wins at once.
    StatusCandidate taken;
    // The comparison below is strict. Of the ages 400, 900 and 900 the second device is taken, and
    // a device stamped at this very moment has age 0 and is not taken at all.
    qint64 oldest = 0;
    for (const RoutedAddress &node : std::as_const(addressTable)) {
        for (const RoutedDevice &device : node.devices) {
            MonotonicStamp last;
            StatusCandidate candidate{device.type, node.address};
            if (const auto *lamp = device.modelAs<RoutedTarvikLamp>();
                lamp && device.type == DeviceType::Lamp && lamp->pollingEnabled) {
                last = lamp->lastStatusPoll;
                // Whether power is asked for as well depends on the lamp that was chosen, not on
                // others at its address.
                candidate.powerPolling = lamp->powerPollingEnabled;
            } else if (const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
                       relay && device.type == DeviceType::Relvo16 && relay->pollingEnabled) {
                last = relay->lastStatusPoll;
                candidate.contactorAddress = relay->contactorAddress;
            } else {
                continue;
            }
            candidate.found = true;
            if (!last)
                return candidate;
            const qint64 age = now - *last;
            if (age > oldest) {
                oldest = age;
                taken = candidate;
            }
        }
    }
    return taken;
}

// Gives lamps and relays one shape for the bookkeeping. The pointers lead into the device itself;
// a device with neither model yields an empty result, so callers filter with sharesStatusPoll
// before using them.
TarvikRouterDeviceBase::StatusFields TarvikRouterDeviceBase::statusFields(RoutedDevice &device)
{
    if (auto *lamp = device.modelAs<RoutedTarvikLamp>())
        return {&lamp->lastStatusPoll, &lamp->missedReplies};
    if (auto *relay = device.modelAs<RoutedTarvikRelvo16>())
        return {&relay->lastStatusPoll, &relay->missedReplies};
    return {};
}

// Tells which devices one answer covers. pollingEnabled is not checked: a lamp with polling off is
// still stamped when a neighbour at its address is polled.
bool TarvikRouterDeviceBase::sharesStatusPoll(const StatusCandidate &candidate,
                                              const RoutedDevice &device)
{
    if (candidate.type == DeviceType::Lamp)
        return device.type == DeviceType::Lamp && device.modelAs<RoutedTarvikLamp>();
    const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
    return device.type == DeviceType::Relvo16 && relay
            && relay->contactorAddress == candidate.contactorAddress;
}

// Keeps one status poll under way at a time: while a lamp poll or block read is waiting in the
// queue, the call ends without stamping anything, and the same candidate can be chosen again next
// time. It starts no timer itself.
void TarvikRouterDeviceBase::pollLampAndRelayStatus()
{
    const qint64 now = monotonicNowMs();
    const StatusCandidate taken = nextStatusCandidate(now);
    if (!taken.found)
        return;
    // The previous status poll is still waiting.
    if (hasPending([](const MRFRouterRequest &r) {
            return r.tag == MRFRouterRequest::TagRelayBlockRead
                    || r.tag == MRFRouterRequest::TagLampPoll;
        }))
        return;
    const auto node = addressTable.find(taken.address);
    if (node == addressTable.end())
        return;

    DeferredReports reports(this);
    // One poll answers for every lamp at the address, or for every device of the block.
    for (RoutedDevice &device : node->devices) {
        if (!sharesStatusPoll(taken, device))
            continue;
        const StatusFields fields = statusFields(device);
        *fields.lastStatusPoll = now;
        // The test comes before the increment, so it sees earlier polls only. Starting from 0, two
        // polls raise the count to 2, and the third one reports the device.
        if (*fields.missedReplies > 1)
            reports.noResponse(device.uid, true);
        ++*fields.missedReplies;
    }
    std::vector<MRFRouterRequest> requests;
    if (taken.type == DeviceType::Lamp) {
        MRFRouterRequest status(taken.address);
        status.tag = MRFRouterRequest::TagLampPoll;
        status.payload = lampStatusPayload();
        requests.push_back(status);
        // Power is a second request under the same tag, so both must leave the queue before the
        // next status poll.
        if (taken.powerPolling) {
            MRFRouterRequest power(taken.address);
            power.tag = MRFRouterRequest::TagLampPoll;
            power.payload = lampPowerPayload();
            requests.push_back(power);
        }
    } else {
        MRFRouterRequest read(taken.address);
        read.tag = MRFRouterRequest::TagRelayBlockRead;
        read.payload = RoutedTarvikRelvo16::readPayload(taken.contactorAddress);
        requests.push_back(read);
    }
    enqueue(requests);
}

// The group gateways call the shared routines with these models too.
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikLuxSensor>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
// The template bodies live in this source file, so code elsewhere can link only against the models
// instantiated here. A further model needs a line in this list and a sensorPollPayload overload.
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikTempSensor>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikBME280G1Sensor>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikBME280G2Sensor>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikDorvin6>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikBeacon>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
template qint64 TarvikRouterDeviceBase::pollDevices<RoutedTarvikSwitch>(
        qint64, const std::function<bool(const RoutedDevice &)> &, MRFRouterRequest::Tag);
