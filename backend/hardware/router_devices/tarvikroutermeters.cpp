/*
 * Reads meters one request at a time and repeats that cycle at each meter's polling interval. A
 * poll starts a cycle when it is due and queues the current request; handleMeterReply() takes the
 * answer, reports the value and queues the next request at once, until the sequence ends with
 * RequestNone. The state lives in the meter's model: currentRequest is the step, cycleStart the
 * time the cycle began and failedCycles the count of unfinished cycles since the last good reply.
 * Queued requests are recognised by address, tag and payload, so an answered or abandoned one is
 * erased before the next step is queued.
 */
#include "hardware/router_devices/deferredreports_p.h"
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <QVariantList>

using DeviceType = Device::DeviceType;

namespace {

using Tag = MRFRouterRequest::Tag;

// Requests of a meter that keeps failing wait behind everything more urgent.
constexpr int failedCyclesBeforeRetryTag = 2;

struct MeterTags
{
    Tag normal;
    Tag retry;
};

MeterTags meterTagsOf(DeviceType type)
{
    switch (type) {
    case DeviceType::MeterMercury:
        return {MRFRouterRequest::TagMercury, MRFRouterRequest::TagMercuryRetry};
    case DeviceType::MeterEKT301:
        return {MRFRouterRequest::TagIec61107, MRFRouterRequest::TagIec61107Retry};
    default:
        return {MRFRouterRequest::TagBinaryMeter, MRFRouterRequest::TagBinaryMeterRetry};
    }
}

// The bridge mode travels in the prefix byte; the Mercury bridge needs none.
quint8 meterPrefixOf(const RoutedDevice &device)
{
    if (const auto *iec = device.modelAs<RoutedMeterEnergomera301>())
        return quint8(iec->rs485Mode());
    if (const auto *binary = device.modelAs<RoutedMeterEnergomera307>())
        return quint8(binary->rs485Mode());
    return 0;
}

// Meters share a radio address; their requests are told apart by the meter's own
// address inside the payload.
bool isRequestOfMeter(const MRFRouterRequest &request, quint16 address, const RoutedDevice &device)
{
    // Both tags are compared because failedCycles can change while a request waits: one queued as
    // normal must still be found after the meter has moved to the retry tag.
    const MeterTags tags = meterTagsOf(device.type);
    if (request.address != address || (request.tag != tags.normal && request.tag != tags.retry))
        return false;
    const QByteArray &payload = request.payload;
    if (const auto *mercury = device.modelAs<RoutedMeterMercury230>())
        return !payload.isEmpty() && quint8(payload.at(0)) == mercury->address();
    if (const auto *iec = device.modelAs<RoutedMeterEnergomera301>())
        return payload.startsWith(iec->requestPrefix());
    if (const auto *binary = device.modelAs<RoutedMeterEnergomera307>()) {
        // The framed address starts at byte 2. mid() returns fewer bytes when the payload is too
        // short, so the comparison then fails instead of reading past the end.
        const QByteArray framed = binary->framedAddress();
        return payload.size() > 3 && payload.mid(2, framed.size()) == framed;
    }
    return false;
}

bool isCycleDue(const RoutedMeterBase &meter, qint64 nowMs)
{
    return hasElapsed(meter.cycleStart, nowMs, meter.pollingInterval);
}

} // namespace

bool TarvikRouterDeviceBase::isMeterRequestQueued(quint16 address, const RoutedDevice &device) const
{
    return hasPending([&](const MRFRouterRequest &r) { return isRequestOfMeter(r, address, device); });
}

void TarvikRouterDeviceBase::eraseMeterRequests(quint16 address, const RoutedDevice &device)
{
    std::erase_if(pending,
                  [&](const MRFRouterRequest &r) { return isRequestOfMeter(r, address, device); });
}

// Builds the request from the meter's current state, so currentRequest and failedCycles have to be
// up to date before the call. The device must have a meter model, which the callers check. With
// the limit of 2, one or two failed cycles keep the normal tag and the third switches to the retry
// tag, until a good reply resets the count.
void TarvikRouterDeviceBase::enqueueMeterRequest(quint16 address, const RoutedDevice &device)
{
    const RoutedMeterBase *meter = device.meter();
    const MeterTags tags = meterTagsOf(device.type);
    MRFRouterRequest request(address);
    request.tag = meter->failedCycles > failedCyclesBeforeRetryTag ? tags.retry : tags.normal;
    request.prefix = meterPrefixOf(device);
    request.payload = meter->buildRequest(RoutedMeterBase::RequestType(meter->currentRequest));
    enqueue(request);
}

void TarvikRouterDeviceBase::requestMeterReading(quint16 address, const RoutedDevice &device,
                                                 DeferredReports &reports)
{
    // A request that left the queue (in flight or lost) is asked for again; the reply
    // handling drops surplus copies.
    if (isMeterRequestQueued(address, device))
        return;
    reports.data(device.uid, QStringLiteral("request"), device.meter()->currentRequest);
    enqueueMeterRequest(address, device);
}

// Erasing the leftover request matters for the restart: requestMeterReading() queues nothing while
// a request of this meter waits, so the old step would block the first request of the new cycle.
// The failure is counted before that request is built, so its tag already reflects it.
void TarvikRouterDeviceBase::failMeterCycle(quint16 address, RoutedDevice &device,
                                            DeferredReports &reports)
{
    ++device.meter()->failedCycles;
    reports.noResponse(device.uid, true);
    eraseMeterRequests(address, device);
}

void TarvikRouterDeviceBase::pollMercuryMeter(qint64 now, quint16 address, RoutedDevice &device)
{
    pollMeterCycle(now, address, device);
}

void TarvikRouterDeviceBase::pollEnergomera307Meter(qint64 now, quint16 address,
                                                    RoutedDevice &device)
{
    pollMeterCycle(now, address, device);
}

void TarvikRouterDeviceBase::pollMeterCycle(qint64 now, quint16 address, RoutedDevice &device)
{
    RoutedMeterBase *meter = device.meter();
    if (!meter)
        return;
    DeferredReports reports(this);
    if (isCycleDue(*meter, now)) {
        // A request still set when the next cycle is due means the last one never reached its end.
        // After a finished cycle RequestNone is left here, and the meter stays idle until it is
        // due.
        if (meter->currentRequest != RoutedMeterBase::RequestNone)
            failMeterCycle(address, device, reports);
        meter->currentRequest = meter->firstRequest();
        meter->cycleStart = now;
    }
    if (meter->currentRequest != RoutedMeterBase::RequestNone)
        requestMeterReading(address, device, reports);
}

void TarvikRouterDeviceBase::pollEnergomera301Meters(qint64 now, quint16 address,
                                                     RoutedAddress &node)
{
    std::vector<RoutedDevice *> meters;
    for (RoutedDevice &device : node.devices) {
        if (device.type == DeviceType::MeterEKT301 && device.meter())
            meters.push_back(&device);
    }
    if (meters.empty())
        return;
    DeferredReports reports(this);
    // Their replies carry no meter identity: one meter of the bus at a time.
    RoutedDevice *chosen = nullptr;
    for (RoutedDevice *device : meters) {
        if (device->meter()->currentRequest != RoutedMeterBase::RequestNone) {
            chosen = device;
            break;
        }
    }
    if (chosen) {
        RoutedMeterBase *meter = chosen->meter();
        // A meter in mid-cycle keeps the bus across ticks, even when others are due, but gives it
        // up once its interval has passed. Its cycleStart is kept, so it enters the choice below
        // with its old start time, and a due meter that began earlier goes first.
        if (meter->cycleStart && now - *meter->cycleStart > meter->pollingInterval) {
            failMeterCycle(address, *chosen, reports);
            meter->currentRequest = RoutedMeterBase::RequestNone;
            chosen = nullptr;
        }
    }
    if (!chosen) {
        // The due meter whose last cycle started longest ago; never read ones first.
        for (RoutedDevice *device : meters) {
            const RoutedMeterBase *meter = device->meter();
            if (!isCycleDue(*meter, now))
                continue;
            if (!chosen) {
                chosen = device;
                continue;
            }
            // With due meters started at 5000, at 3000 and never, in this order, the choice moves
            // from the first to the second and then to the third. A set start cannot displace an
            // unset one, and among several unset ones the last in the list wins.
            const MonotonicStamp &best = chosen->meter()->cycleStart;
            if (!meter->cycleStart || (best && *meter->cycleStart < *best))
                chosen = device;
        }
        if (!chosen)
            return;
    }
    RoutedMeterBase *meter = chosen->meter();
    if (meter->currentRequest == RoutedMeterBase::RequestNone) {
        meter->currentRequest = meter->firstRequest();
        meter->cycleStart = now;
    }
    requestMeterReading(address, *chosen, reports);
}

void TarvikRouterDeviceBase::handleMeterReply(quint16 address, RoutedDevice &device,
                                              const QByteArray &payload, int rssi,
                                              DeferredReports &reports)
{
    RoutedMeterBase *meter = device.meter();
    if (!meter)
        return;
    // What counts as an answer depends on the step the meter is in. Without a value nothing
    // changes: a queued request stays, and the polls and the interval decide what happens next.
    const std::optional<QVariant> value =
            meter->parseReply(RoutedMeterBase::RequestType(meter->currentRequest), payload);
    if (!value)
        return;
    eraseMeterRequests(address, device);
    const QUuid uid = device.uid;

    // Moves the cycle on without waiting for the next tick. The no-response state is cleared only
    // when the whole cycle is complete, not on each good reply.
    const auto advance = [&] {
        meter->currentRequest =
                meter->nextRequest(RoutedMeterBase::RequestType(meter->currentRequest));
        reports.data(uid, QStringLiteral("request"), meter->currentRequest);
        if (meter->currentRequest != RoutedMeterBase::RequestNone)
            enqueueMeterRequest(address, device);
        else
            reports.noResponse(uid, false);
    };

    const auto *binary = device.modelAs<RoutedMeterEnergomera307>();
    if (!binary) {
        meter->failedCycles = 0;
        // The key comes from the request just answered, so the value has to be reported before
        // advance() changes currentRequest.
        reports.data(uid, RoutedMeterBase::requestTypeToString(meter->currentRequest), *value);
        reports.rssi(uid, rssi);
        advance();
        return;
    }

    const QVariantMap reply = value->toMap();
    const int type = reply.value(QStringLiteral("type")).toInt();
    const QVariant data = reply.value(QStringLiteral("data"));
    if (type == RoutedMeterBase::RequestNone) {
        // An error code: bits 7 and 5 are the meter's own faults, the rest a request the
        // meter refuses. The same request goes again on the next tick.
        const uint code = data.toUInt() & 0xFF;
        // Code 0x21 masked with 0xA0 gives 0x20 and means broken, while 0x04 gives 0 and means
        // invalid configuration. currentRequest and cycleStart stay as they are, so the repeats
        // end in a failed cycle if the interval runs out.
        if (code & 0xA0)
            reports.broken(uid, true);
        else
            reports.invalidConfiguration(uid, true);
        return;
    }
    reports.broken(uid, false);
    reports.invalidConfiguration(uid, false);
    meter->failedCycles = 0;
    if (!binary->isThreePhase() && type == RoutedMeterBase::RequestEnergy) {
        // The single-phase meter reads energy only; the phases come from its average.
        const QVariantList none{0.0, 0.0, 0.0};
        reports.data(uid, QStringLiteral("p"), QVariantList{binary->averagePower(), 0.0, 0.0});
        reports.data(uid, QStringLiteral("u"), none);
        reports.data(uid, QStringLiteral("i"), none);
        reports.data(uid, QStringLiteral("c"), none);
        reports.data(uid, QStringLiteral("e"), data);
    } else {
        reports.data(uid, RoutedMeterBase::requestTypeToString(type), data);
    }
    reports.rssi(uid, rssi);
    // A reply of another type has its data reported but does not move the cycle. The queued
    // request was already erased above, so the next tick queues the current one again.
    if (type == meter->currentRequest)
        advance();
}
