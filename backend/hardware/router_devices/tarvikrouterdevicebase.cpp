/*
 * Keeps the devices of a gateway by radio address and turns their outputs and polls into queued
 * requests. uidIndex leads from a device to its address and addressTable from the address to the
 * device records, so attach and detach must change both. Setters mostly store the wanted value and
 * start a short single-shot timer, whose operation queues the requests; periodic timers do the
 * repeats and the meter polls. A connection clears the queue and starts the timers, and a
 * disconnection stops them and aborts what is queued. Signals can lead to devices being re-bound,
 * so records are looked up again after reports.
 */
#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include "hardware/router_devices/deferredreports_p.h"
#include "model/brightness.h"
#include "model/fault.h"
#include "storage/clock.h"

#include <QTimer>

#include <algorithm>
#include <map>

using DeviceType = Device::DeviceType;

// Creates the timers without starting them; onConnected does that, and attaching a device or
// setting an output starts the single-shot one concerned. A single-shot timer started again before
// it fires begins its wait anew, so a burst of changes ends in one run.
TarvikRouterDeviceBase::TarvikRouterDeviceBase(QObject *parent)
    : RouterDevice<MRFRouterRequest, QByteArray>(parent)
{
    // Poll timers get their delay on every start; the others run at fixed periods.
    flushTimer = addTimer("flushTimer", settleMs, true, &TarvikRouterDeviceBase::flushPendingOutputs);
    repeatTimer = addTimer("repeatTimer", tickMs, false, &TarvikRouterDeviceBase::repeatLampPower);
    statusPollTimer = addTimer("statusPollTimer", tickMs, false,
                               &TarvikRouterDeviceBase::pollLampAndRelayStatus);
    lightPollTimer = addTimer("lightPollTimer", settleMs, true,
                              &TarvikRouterDeviceBase::pollLightSensors);
    tempPollTimer = addTimer("tempPollTimer", settleMs, true,
                             &TarvikRouterDeviceBase::pollTempSensors);
    contactPollTimer = addTimer("contactPollTimer", settleMs, true,
                                &TarvikRouterDeviceBase::pollContactSensors);
    beaconPollTimer = addTimer("beaconPollTimer", settleMs, true,
                               &TarvikRouterDeviceBase::pollBeacons);
    switchPollTimer = addTimer("switchPollTimer", settleMs, true,
                               &TarvikRouterDeviceBase::pollSwitches);
    relayFlushTimer = addTimer("relayFlushTimer", settleMs, true,
                               &TarvikRouterDeviceBase::flushRelayBlocks);
    relayRefreshTimer = addTimer("relayRefreshTimer", tickMs, false,
                                 &TarvikRouterDeviceBase::refreshRelayBlocks);
    meterTimer = addTimer("meterTimer", tickMs, false, &TarvikRouterDeviceBase::pollMeters);
}

TarvikRouterDeviceBase::~TarvikRouterDeviceBase()
{
    // The derived transport is gone: no timer may call into it any more.
    for (QTimer *timer : engineTimers()) {
        // The timers are children of this object and are deleted only in the QObject destructor,
        // so they outlive this body and must be silenced here.
        timer->stop();
        disconnect(timer, nullptr, this, nullptr);
    }
}

// Returns a stopped timer owned by this object. The name becomes its object name, by which it can
// be found among the children. A timer added here must also be listed in engineTimers.
QTimer *TarvikRouterDeviceBase::addTimer(const char *name, int intervalMs, bool singleShot,
                                         void (TarvikRouterDeviceBase::*operation)())
{
    auto *timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    // Through the virtual call, so the overrides of the group and demonstration
    // gateways run.
    connect(timer, &QTimer::timeout, this, [this, operation] { (this->*operation)(); });
    return timer;
}

// The list that the destructor and onDisconnected stop. A timer left out of it would go on firing
// with the link down and during destruction.
QList<QTimer *> TarvikRouterDeviceBase::engineTimers() const
{
    return {flushTimer,      repeatTimer,      statusPollTimer,  lightPollTimer,
            tempPollTimer,   contactPollTimer, beaconPollTimer,  switchPollTimer,
            relayFlushTimer, relayRefreshTimer, meterTimer};
}

// Looks through the waiting requests until one matches; an empty queue gives false. The callers
// use it to avoid queuing a command for which an equivalent one still waits.
bool TarvikRouterDeviceBase::hasPending(
        const std::function<bool(const MRFRouterRequest &)> &predicate) const
{
    return std::any_of(pending.begin(), pending.end(), predicate);
}

bool TarvikRouterDeviceBase::processQueue()
{
    return processPriorityQueue();
}

// Takes back the communication fault, reports the devices as reachable and restarts all the work.
// An override has to call this first if it starts timers or queues requests of its own, since the
// queue is cleared here.
void TarvikRouterDeviceBase::onConnected()
{
    logFault(Model::Fault::FaultNone, 0);
    {
        // The block ends the life of reports before the queue is cleared and the timers start.
        // Signals emitted directly from the loop could re-bind devices and change the table while
        // it is being walked.
        DeferredReports reports(this);
        for (const RoutedAddress &node : std::as_const(addressTable)) {
            for (const RoutedDevice &device : node.devices)
                reports.routerDisconnected(device.uid, false);
        }
    }
    // Requests queued while the link was down are stale; the flushes below send the
    // current outputs.
    clearQueue();
    // The outputs and the sensor polls follow after the settle time, while the repeats, the status
    // poll, the relay refresh and the meters wait for their first full tick.
    flushTimer->start(settleMs);
    repeatTimer->start(tickMs);
    statusPollTimer->start(tickMs);
    for (QTimer *poll : {lightPollTimer, tempPollTimer, contactPollTimer, beaconPollTimer,
                         switchPollTimer})
        poll->start(settleMs);
    relayFlushTimer->start(settleMs);
    relayRefreshTimer->start(tickMs);
    meterTimer->start(tickMs);
}

// The counterpart of onConnected. The device records stay, with the values set so far, so the
// flushes after the next connection can work from them.
void TarvikRouterDeviceBase::onDisconnected()
{
    logFault(Model::Fault::FaultCommunication, 0);
    {
        DeferredReports reports(this);
        for (const RoutedAddress &node : std::as_const(addressTable)) {
            for (const RoutedDevice &device : node.devices)
                reports.routerDisconnected(device.uid, true);
        }
    }
    // Setters and attachDevice may start single-shot timers again while the link is down, so the
    // operations behind them cannot take a connection for granted.
    for (QTimer *timer : engineTimers())
        timer->stop();
    abortAll();
}

void TarvikRouterDeviceBase::onHostAttached()
{
    emit connected();
}

void TarvikRouterDeviceBase::onHostDetached()
{
    emit disconnected();
}

// Goes from the uid to the address and then through the devices at that address; gives null when
// either step finds nothing. The pointer leads into the node's own list, so it must not be kept
// across an attach, a detach or a signal that may cause one.
TarvikRouterDeviceBase::RoutedDevice *TarvikRouterDeviceBase::findRoutedDevice(const QUuid &uid)
{
    const auto index = uidIndex.constFind(uid);
    if (index == uidIndex.constEnd())
        return nullptr;
    const auto node = addressTable.find(*index);
    if (node == addressTable.end())
        return nullptr;
    for (RoutedDevice &device : node->devices) {
        if (device.uid == uid)
            return &device;
    }
    return nullptr;
}

// Gives nothing until readPowerTable has filled the table. The callers then send no level at all,
// rather than a made-up one.
std::optional<quint8> TarvikRouterDeviceBase::brightnessByte(double percent) const
{
    if (powerTable.isEmpty())
        return std::nullopt;
    return Model::Brightness::percentToByte(powerTable, percent).value();
}

void TarvikRouterDeviceBase::readPowerTable(const QVariantMap &parameters)
{
    // Reads six entries, pwmByte100 down to pwmByte0, replacing former ones. A missing or
    // unreadable value becomes 0, and a larger one keeps its low byte: 300 is stored as 44. After
    // this call the table is no longer empty, whatever the parameters held.
    for (const int percent : {100, 80, 60, 40, 20, 0}) {
        const QVariant value = parameters.value(QStringLiteral("pwmByte%1").arg(percent));
        powerTable.insert(percent, quint8(value.toUInt() & 0xFF));
    }
}

// A lamp only has its power stored, and the flush sends it after the settle time: 40 followed
// quickly by 80 leaves just 80 to send. A switch gets its command queued at once. Unknown uids and
// other device types are ignored.
void TarvikRouterDeviceBase::setLampPower(const QUuid &uid, double percent)
{
    RoutedDevice *device = findRoutedDevice(uid);
    if (!device)
        return;
    if (device->type == DeviceType::Lamp) {
        if (auto *lamp = device->modelAs<RoutedTarvikLamp>()) {
            lamp->power = percent;
            flushTimer->start(settleMs);
        }
    } else if (device->type == DeviceType::NorvelSwitch) {
        if (const auto *model = device->modelAs<RoutedTarvikSwitch>())
            sendSwitchCommand(uid, percent, model->repeats);
    }
}

void TarvikRouterDeviceBase::setRelvo16(const QUuid &uid, bool on)
{
    RoutedDevice *device = findRoutedDevice(uid);
    if (!device || device->type != DeviceType::Relvo16)
        return;
    // Only the wanted state is stored; the delayed flush lets several channels set in one burst be
    // handled in one run.
    if (auto *relay = device->modelAs<RoutedTarvikRelvo16>()) {
        relay->on = on;
        relayFlushTimer->start(settleMs);
    }
}

// A switch knows only on and off: a percentage above 0, even 0.5, sends 0xFF, and 0 or less sends
// 0x00. The command is queued once plus the given number of copies, limited by
// maximumSwitchRepeats; a count of 0 or below adds no copy.
void TarvikRouterDeviceBase::sendSwitchCommand(const QUuid &uid, double percent, int repeats)
{
    const auto index = uidIndex.constFind(uid);
    if (index == uidIndex.constEnd())
        return;
    MRFRouterRequest request(*index);
    request.tag = MRFRouterRequest::TagSwitch;
    request.payload = RoutedTarvikSwitch::powerPayload(percent > 0 ? 0xFF : 0x00);
    enqueue(request);
    // The copies keep the uid: those that share a batch complete with one report.
    for (int copy = 0; copy < std::min(repeats, maximumSwitchRepeats); ++copy)
        enqueue(request);
}

// Repeats a lamp's level once more than repeatInterval has passed since it was last sent. Lamps
// that have had nothing sent yet are left to the flush. Group gateways override this to repeat
// whole zones.
void TarvikRouterDeviceBase::repeatLampPower()
{
    const qint64 now = monotonicNowMs();
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (device.type != DeviceType::Lamp || !lamp || !lamp->lastSent)
                continue;
            const std::optional<quint8> byte = brightnessByte(lamp->power);
            if (!byte || now - *lamp->lastSent <= lamp->repeatInterval)
                continue;
            const quint16 address = node.address;
            // A level command still waiting for the address makes a repeat pointless, be it a
            // first command or a repeat.
            const bool levelQueued = hasPending([address](const MRFRouterRequest &r) {
                return r.address == address
                        && (r.tag == MRFRouterRequest::TagLampLevel
                            || r.tag == MRFRouterRequest::TagLampLevelRepeat);
            });
            if (!levelQueued) {
                MRFRouterRequest request(address);
                request.tag = MRFRouterRequest::TagLampLevelRepeat;
                request.payload = RoutedTarvikLamp::levelPayload(*byte);
                enqueue(request);
            }
            // Stamped even when nothing was queued, so the lamp is looked at again only after
            // another full interval.
            lamp->lastSent = now;
        }
    }
}

// Polls the meters address by address. MeterMercury and MeterEKT307R33 are handled one device at a
// time, the remaining kind by one call for the whole node.
void TarvikRouterDeviceBase::pollMeters()
{
    const qint64 now = monotonicNowMs();
    // Keys and uids first: a meter's reports may re-bind an end device, which changes
    // the tables.
    const QList<quint16> addresses = addressTable.keys();
    for (const quint16 address : addresses) {
        // The address comes from a list copied beforehand, and polling an earlier meter may have
        // removed its node meanwhile.
        auto node = addressTable.find(address);
        if (node == addressTable.end())
            continue;
        QList<QUuid> meters;
        for (const RoutedDevice &device : node->devices) {
            if (device.type == DeviceType::MeterMercury
                || device.type == DeviceType::MeterEKT307R33)
                meters.append(device.uid);
        }
        for (const QUuid &uid : meters) {
            RoutedDevice *device = findRoutedDevice(uid);
            // A report of the previous meter may have detached this one or moved it to another
            // address; polling it here would then use the wrong address.
            if (!device || uidIndex.value(uid) != address)
                continue;
            if (device->type == DeviceType::MeterMercury)
                pollMercuryMeter(now, address, *device);
            else
                pollEnergomera307Meter(now, address, *device);
        }
        // The iterator from above may no longer be valid after the polls, so the node is searched
        // for again.
        node = addressTable.find(address);
        if (node != addressTable.end())
            pollEnergomera301Meters(now, address, *node);
    }
}

// Virtual, because the group gateways ask for the lamp status with another byte.
QByteArray TarvikRouterDeviceBase::lampStatusPayload() const
{
    static const QByteArray payload(1, '\x00');
    return payload;
}

QByteArray TarvikRouterDeviceBase::lampPowerPayload() const
{
    static const QByteArray payload(1, '\x06');
    return payload;
}

// Records the device, reports its faults afresh and starts the timer that serves its type. The
// index holds one address per uid, and an earlier record is not removed here, so a device has to
// be detached before it is attached again.
void TarvikRouterDeviceBase::attachDevice(int deviceType, const Model::DeviceDescriptor &descriptor)
{
    const auto type = DeviceType(deviceType);
    // Only the low 16 bits count as the radio address: 65537 becomes 1.
    const auto address = quint16(descriptor.address.toInteger() & 0xFFFF);
    const QUuid uid = descriptor.uid;
    // Entered before any signal is sent, since resetDeviceFaults below finds the record through
    // this index.
    uidIndex.insert(uid, address);
    RoutedDevice record(type, descriptor, &clock());
    const auto node = addressTable.find(address);
    // At an address already in use the newcomer can clash with the devices there, so the
    // duplicates are worked out again. The first device at an address has nothing to clash with
    // and skips that step.
    if (node != addressTable.end()) {
        node->devices.push_back(std::move(record));
        resetDeviceFaults(uid);
        // The reset's slots may have re-bound devices: look the node up again.
        const auto again = addressTable.find(address);
        if (again != addressTable.end())
            updateDuplicates(*again, uid);
    } else {
        RoutedAddress fresh;
        fresh.address = address;
        fresh.devices.push_back(std::move(record));
        addressTable.insert(address, std::move(fresh));
        resetDeviceFaults(uid);
    }

    switch (type) {
    case DeviceType::Lamp:
        flushTimer->start(settleMs);
        break;
    case DeviceType::LuxSensor:
        lightPollTimer->start(settleMs);
        break;
    case DeviceType::TempSensor:
    case DeviceType::TempSensorBME280G1:
    case DeviceType::TempSensorBME280G2:
        tempPollTimer->start(settleMs);
        break;
    case DeviceType::Dorvin6:
        contactPollTimer->start(settleMs);
        break;
    case DeviceType::Beacon:
        beaconPollTimer->start(settleMs);
        break;
    case DeviceType::NorvelSwitch:
        switchPollTimer->start(settleMs);
        break;
    case DeviceType::Relvo16:
        relayFlushTimer->start(settleMs);
        break;
    // These meters need no start of their own: meterTimer ticks for as long as the link is up.
    case DeviceType::None:
    case DeviceType::MeterMercury:
    case DeviceType::MeterEKT301:
        break;
    default:
        emit deviceNotSupported(uid);
        break;
    }
    // onConnected and onDisconnected report only when the link changes, so a new device is told
    // the present state here.
    emit deviceRouterDisconnected(uid, !isConnected());
}

// Removes the device from both tables; an unknown uid changes nothing. The node goes with its last
// device, so addressTable keeps no empty nodes from here.
void TarvikRouterDeviceBase::detachDevice(const QUuid &uid)
{
    const auto index = uidIndex.constFind(uid);
    if (index == uidIndex.constEnd())
        return;
    // Copied out first, because erasing the entry makes the iterator invalid.
    const quint16 address = *index;
    uidIndex.erase(index);
    const auto node = addressTable.find(address);
    if (node == addressTable.end())
        return;
    std::erase_if(node->devices, [&uid](const RoutedDevice &device) { return device.uid == uid; });
    if (node->devices.empty())
        addressTable.erase(node);
    else
        updateDuplicates(*node);
}

// Works out the duplicate flag of the node's devices by separate rules for radio devices, relay
// channels, dry contacts and meters, then reports the differences. The flags are computed before
// any report, so a report reflects the whole node. After a detach no uid is passed, and just the
// changes are reported.
void TarvikRouterDeviceBase::updateDuplicates(RoutedAddress &node, const QUuid &attached)
{
    // Types that answer at the radio address itself. Two of them clash even when their types
    // differ, such as a lamp and a light sensor at one address.
    const auto radioAddressed = [](DeviceType type) {
        return type == DeviceType::Lamp || type == DeviceType::LuxSensor
                || type == DeviceType::TempSensor || type == DeviceType::TempSensorBME280G1
                || type == DeviceType::TempSensorBME280G2 || type == DeviceType::NorvelSwitch;
    };
    const auto radioCount = std::count_if(node.devices.begin(), node.devices.end(),
                                          [&](const RoutedDevice &d) { return radioAddressed(d.type); });
    for (RoutedDevice &device : node.devices) {
        if (radioAddressed(device.type))
            device.duplicate = radioCount > 1;
    }

    // Channels of one relay block that two devices claim.
    std::map<quint8, quint16> claimed;
    std::map<quint8, quint16> overlap;
    for (const RoutedDevice &device : node.devices) {
        const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
        if (device.type != DeviceType::Relvo16 || !relay)
            continue;
        // seen collects the channels claimed so far. Masks 0x03, 0x06 and 0x08 on one block give
        // an overlap of 0x02: the first two contain that bit and are marked, the third is not. The
        // second loop is needed because the first claimant is passed before its rival is known.
        quint16 &seen = claimed[relay->contactorAddress];
        overlap[relay->contactorAddress] |= seen & relay->mask;
        seen |= relay->mask;
    }
    for (RoutedDevice &device : node.devices) {
        const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
        if (device.type != DeviceType::Relvo16 || !relay)
            continue;
        const auto shared = overlap.find(relay->contactorAddress);
        device.duplicate = shared != overlap.end() && (shared->second & relay->mask) != 0;
    }

    // A dry-contact module on the bus address of a relay block.
    for (RoutedDevice &sensor : node.devices) {
        const auto *contacts = sensor.modelAs<RoutedTarvikDorvin6>();
        if (sensor.type != DeviceType::Dorvin6 || !contacts)
            continue;
        // Cleared first, so that a clash since resolved does not stick. The relay flags were set
        // just above and are only raised here, never cleared, so this block has to come after the
        // relay block.
        sensor.duplicate = false;
        for (RoutedDevice &device : node.devices) {
            const auto *relay = device.modelAs<RoutedTarvikRelvo16>();
            if (device.type == DeviceType::Relvo16 && relay
                && relay->contactorAddress == contacts->contactAddress) {
                sensor.duplicate = true;
                device.duplicate = true;
            }
        }
    }

    // Meters on one bus behind the node, by their bus addresses.
    std::map<quint8, int> mercuryCount;
    std::map<QByteArray, int> iecCount;
    for (const RoutedDevice &device : node.devices) {
        // Mercury and IEC meters are counted apart, so an address used by one meter of each kind
        // is no clash.
        if (const auto *mercury = device.modelAs<RoutedMeterMercury230>();
            mercury && device.type == DeviceType::MeterMercury)
            ++mercuryCount[mercury->address()];
        if (const auto *iec = device.modelAs<RoutedMeterEnergomera301>();
            iec && device.type == DeviceType::MeterEKT301)
            ++iecCount[iec->address()];
    }
    for (RoutedDevice &device : node.devices) {
        if (const auto *mercury = device.modelAs<RoutedMeterMercury230>();
            mercury && device.type == DeviceType::MeterMercury)
            device.duplicate = mercuryCount[mercury->address()] >= 2;
        if (const auto *iec = device.modelAs<RoutedMeterEnergomera301>();
            iec && device.type == DeviceType::MeterEKT301)
            device.duplicate = iecCount[iec->address()] >= 2;
    }

    DeferredReports reports(this);
    for (RoutedDevice &device : node.devices) {
        // The newly attached device gets a report even when its flag is false, so its state is
        // known from the start.
        const bool justAttached = !attached.isNull() && device.uid == attached;
        if (device.duplicate == device.reportedDuplicate && !justAttached)
            continue;
        // Remembers what was reported, so that the next call stays silent unless the flag changes.
        device.reportedDuplicate = device.duplicate;
        reports.duplicate(device.uid, device.duplicate);
    }
}

// Besides the base's reset, forgets that a duplicate was reported. If the clash still exists, the
// next updateDuplicates sees a difference and reports it again.
void TarvikRouterDeviceBase::resetDeviceFaults(const QUuid &uid)
{
    RouterDeviceBase::resetDeviceFaults(uid);
    // Looked up after the signals: their slots may have re-bound the device.
    const auto index = uidIndex.constFind(uid);
    if (index == uidIndex.constEnd())
        return;
    const auto node = addressTable.find(*index);
    if (node == addressTable.end())
        return;
    for (RoutedDevice &device : node->devices) {
        if (device.uid == uid)
            device.reportedDuplicate = false;
    }
}
