/*
 * Stands in for a radio gateway by computing device answers instead of receiving them. The light,
 * temperature, contact and beacon polls share simulatePolls(), which walks the address table,
 * marks the due devices as polled, hands each to a lambda that emits its values, and returns the
 * delay for restarting that poll's timer. Lamp status and meter polls work on a node or device
 * directly and start no timer here. Lamp powers held in the table feed both the light sensors' lux
 * and the meters' currents, so dimming a zone shows in its readings. Slots may change the table
 * while signals are emitted, so uids are copied first and devices looked up again.
 */
#include "hardware/router_devices/demo/demorouterdevice.h"

#include "hardware/router_devices/deferredreports_p.h"
#include "model/timerinterval.h"
#include "storage/clock.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

using DeviceType = Device::DeviceType;

namespace {

// °C, January to December.
constexpr std::array<double, 12> monthBaseTemperature{20, 18, 21, 22, 25, 30,
                                                      35, 33, 29, 24, 21, 20};
constexpr qint64 halfDayMs = 43'200'000;
constexpr qint64 dayMs = 86'400'000;
// Inputs 1, 3 and 5 closed.
constexpr int demoContactState = 21;

// Halves away from zero, as std::round does.
double nearest(double value)
{
    return std::round(value);
}

} // namespace

void registerDemoRouterQmlType()
{
    // The flag makes repeated calls harmless, and a concurrent caller waits in call_once until the
    // type is registered.
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<DemoRouterDevice>("tarvik.backend", 1, 0, "DemoRouterDevice");
    });
}

// The global generator supplies the seed, so values differ from run to run until seedRandom()
// fixes them. Signal strengths and meter voltages draw from this one sequence, so a replay needs
// the same order of polls as well as the same seed.
DemoRouterDevice::DemoRouterDevice(QObject *parent)
    : TarvikRouterDeviceBase(parent)
    , m_random(QRandomGenerator::global()->generate())
{
}

DemoRouterDevice::~DemoRouterDevice() = default;

// The parameters are ignored; with no port to open, the engine is told at once that the link is
// up.
void DemoRouterDevice::configure(const QVariantMap &)
{
    onConnected();
}

// Only the uid is captured, by value, because the request reference may be gone when the queued
// call runs. Having this as the context object drops the call if the gateway is destroyed first.
void DemoRouterDevice::transmit(const MRFRouterRequest &request)
{
    // The simulated radio takes every packet. The confirmation comes in a later turn of
    // the event loop, as a real port's queued report does.
    QMetaObject::invokeMethod(
            this, [this, id = request.uid] { confirmSent(PacketData(id, {}, false)); },
            Qt::QueuedConnection);
}

QString DemoRouterDevice::name() const
{
    return QStringLiteral("Demo Router");
}

int DemoRouterDevice::timeBudgetMs(const MRFRouterRequest &)
{
    return 1000;
}

// No packet is ever taken as a reply: the simulated answers are emitted straight from the poll
// methods.
std::optional<TarvikRouterDeviceBase::ReplyMatch> DemoRouterDevice::matchesReply(const PacketData &)
{
    return std::nullopt;
}

// Only the hour counts, not the minutes. In January 15:40 gives 20 - |12 - 15| = 17, and midnight
// gives 20 - 12 = 8. An invalid time gives 0.
double DemoRouterDevice::baseTemperature(const QDateTime &localTime)
{
    if (!localTime.isValid())
        return 0;
    const int month = localTime.date().month();
    const double base = (month >= 1 && month <= 12) ? monthBaseTemperature[std::size_t(month - 1)] : 0;
    return base - std::abs(12 - localTime.time().hour());
}

double DemoRouterDevice::daylight(const QDateTime &localTime)
{
    if (!localTime.isValid() || !localTime.time().isValid())
        return 0;
    const qint64 t = localTime.time().msecsSinceStartOfDay();
    // The fraction rises linearly from 0 at midnight to 1 at noon and falls again. Squaring it
    // below flattens the curve near midnight: at 06:00 it is 0.5, which gives 0.25 * 100000 =
    // 25000 lux, and 18:00 gives the same.
    const double fraction = t <= halfDayMs - 1 ? double(t) / double(halfDayMs)
                                               : double(dayMs - t) / double(halfDayMs);
    return fraction * fraction * 100 * 1000;
}

int DemoRouterDevice::simulatedRssi()
{
    // bounded() excludes its limit, hence the + 1: -30 + 69 + 1 = 40 gives draws of 0 to 39 and
    // results from -30 down to -69, both ends included.
    return strongestRssi - int(m_random.bounded(strongestRssi - weakestRssi + 1));
}

void DemoRouterDevice::emitRssi(const QUuid &uid)
{
    emit rssiChanged(uid, simulatedRssi());
}

// Walks the whole table on each call, so the result reflects the lamp powers held at that moment.
// Lamps that are off count too and lower the mean: powers of 100 and 0 give a count of 2 and a
// mean of 50.
DemoRouterDevice::ZoneLamps DemoRouterDevice::lampsOfZone(const QUuid &zoneUid) const
{
    ZoneLamps lamps;
    double sum = 0;
    for (const RoutedAddress &node : std::as_const(addressTable)) {
        for (const RoutedDevice &device : node.devices) {
            const auto *lamp = device.modelAs<RoutedTarvikLamp>();
            if (device.type == DeviceType::Lamp && lamp && device.zoneUid == zoneUid) {
                ++lamps.count;
                sum += lamp->power;
            }
        }
    }
    // A zone without lamps keeps the mean at 0 instead of dividing by zero.
    if (lamps.count > 0)
        lamps.meanPower = sum / lamps.count;
    return lamps;
}

template<typename T>
qint64 DemoRouterDevice::simulatePolls(qint64 nowMs,
                                       const std::function<bool(const RoutedDevice &)> &filter,
                                       const std::function<void(const RoutedDevice &, quint16)> &answer)
{
    // Answers go out after the walk: an end device's slot may re-bind it, which changes
    // the tables.
    std::vector<std::pair<QUuid, quint16>> due;
    // Starting from the cap means that an empty table, or one without matching devices, still
    // gives a delay for the next look.
    qint64 delay = longestPollDelayMs;
    for (RoutedAddress &node : addressTable) {
        for (RoutedDevice &device : node.devices) {
            T *model = device.modelAs<T>();
            // Both tests must pass: the device needs a model of type T, and the filter then checks
            // its type code.
            if (!model || !filter(device))
                continue;
            const qint64 interval = Model::atLeastShortestMs(model->pollingInterval);
            if (hasElapsed(model->lastPoll, nowMs, interval)) {
                // Marked before the answer goes out, so the delay computed below already counts
                // from this poll, and a device whose answer is later dropped waits for its next
                // interval.
                model->lastPoll = nowMs;
                due.emplace_back(device.uid, node.address);
            }
            delay = std::min(delay, msUntilElapsed(model->lastPoll, nowMs, interval));
        }
    }
    for (const auto &[uid, address] : due) {
        // Looked up again: an earlier answer's slots may have detached it.
        const RoutedDevice *device = findRoutedDevice(uid);
        // A device that has moved to another node since the walk is skipped, because the collected
        // address no longer belongs to it.
        if (device && uidIndex.value(uid) == address)
            answer(*device, address);
    }
    return delay;
}

void DemoRouterDevice::answerAlive(const QUuid &uid)
{
    emitRssi(uid);
    emit deviceNoResponse(uid, false);
}

void DemoRouterDevice::pollLightSensors()
{
    // The simulated values follow the local time of day; the polls keep their interval.
    const QDateTime now = clock().now();
    const qint64 delay = simulatePolls<RoutedTarvikLuxSensor>(
            monotonicNowMs(), [](const RoutedDevice &d) { return d.type == DeviceType::LuxSensor; },
            [this, &now](const RoutedDevice &device, quint16 address) {
                // The uid is copied and the zone read before the first signal, since a slot may
                // change the table and leave the device reference dangling.
                const QUuid uid = device.uid;
                // The address adds a small offset that tells sensors apart. Address 300 in a zone
                // whose lamps average 50 per cent reads 0.3 + 5000 * 50 = 250000.3 at midnight.
                const double lux = address / 1000.0 + 5000 * lampsOfZone(device.zoneUid).meanPower
                        + daylight(now);
                answerAlive(uid);
                emit incomingDataChanged(uid, QStringLiteral("lux"), lux);
            });
    lightPollTimer->start(Model::boundedTimerMs(delay));
}

void DemoRouterDevice::pollTempSensors()
{
    // Read once, so sensors answering in this pass share one base and differ only by their
    // address: 300 lowers the temperature by 0.03.
    const double base = baseTemperature(clock().now());
    const qint64 nowMs = monotonicNowMs();
    const auto ofType = [](DeviceType type) {
        return [type](const RoutedDevice &d) { return d.type == type; };
    };
    const qint64 plain = simulatePolls<RoutedTarvikTempSensor>(
            nowMs, ofType(DeviceType::TempSensor),
            [this, base](const RoutedDevice &device, quint16 address) {
                const QUuid uid = device.uid;
                answerAlive(uid);
                emit incomingDataChanged(uid, QStringLiteral("temp"), base - address / 10000.0);
            });
    // Shared by both BME280 models, which differ only in the model type that simulatePolls() looks
    // for. With a base of 17 the pressure is 101308 and the humidity 47.
    const auto bme = [this, base](const RoutedDevice &device, quint16 address) {
        const QUuid uid = device.uid;
        answerAlive(uid);
        const QVariantMap tph{{QStringLiteral("temperature"), base - address / 10000.0},
                              {QStringLiteral("pressure"), 101325 - base},
                              {QStringLiteral("humidity"), base + 30}};
        emit incomingDataChanged(uid, QStringLiteral("tph"), tph);
    };
    const qint64 first = simulatePolls<RoutedTarvikBME280G1Sensor>(
            nowMs, ofType(DeviceType::TempSensorBME280G1), bme);
    const qint64 second = simulatePolls<RoutedTarvikBME280G2Sensor>(
            nowMs, ofType(DeviceType::TempSensorBME280G2), bme);
    // One timer serves the three walks, so it must fire for whichever kind falls due first.
    tempPollTimer->start(Model::boundedTimerMs(std::min({plain, first, second, longestPollDelayMs})));
}

void DemoRouterDevice::pollContactSensors()
{
    const qint64 delay = simulatePolls<RoutedTarvikDorvin6>(
            monotonicNowMs(), [](const RoutedDevice &d) { return d.type == DeviceType::Dorvin6; },
            [this](const RoutedDevice &device, quint16) {
                const QUuid uid = device.uid;
                answerAlive(uid);
                emit incomingDataChanged(uid, QStringLiteral("contact6"), demoContactState);
            });
    contactPollTimer->start(Model::boundedTimerMs(delay));
}

void DemoRouterDevice::pollBeacons()
{
    // Beacons report UTC digits, unlike the light and temperature values, which follow local time:
    // 15:04:05 at three hours ahead of UTC is sent as "120405".
    const QDateTime now = clock().now().toUTC();
    const qint64 delay = simulatePolls<RoutedTarvikBeacon>(
            monotonicNowMs(), [](const RoutedDevice &d) { return d.type == DeviceType::Beacon; },
            [this, &now](const RoutedDevice &device, quint16) {
                const QUuid uid = device.uid;
                answerAlive(uid);
                emit incomingDataChanged(uid, QStringLiteral("hex"),
                                         now.toString(QStringLiteral("HHmmss")));
            });
    beaconPollTimer->start(Model::boundedTimerMs(delay));
}

void DemoRouterDevice::pollLampAndRelayStatus()
{
    const qint64 now = monotonicNowMs();
    const StatusCandidate taken = nextStatusCandidate(now);
    if (!taken.found)
        return;
    const auto node = addressTable.find(taken.address);
    if (node == addressTable.end())
        return;

    // Reports are handed to this collector while the loop holds references into the node's device
    // list; the loop itself emits no signal.
    DeferredReports reports(this);
    for (RoutedDevice &device : node->devices) {
        // One poll covers the devices of the node that share it with the chosen candidate; the
        // others keep their own last poll time.
        if (!sharesStatusPoll(taken, device))
            continue;
        *statusFields(device).lastStatusPoll = now;
        reports.rssi(device.uid, simulatedRssi());
        reports.noResponse(device.uid, false);
        reports.broken(device.uid, false);
    }
}

// Completes a whole meter cycle in one step. Everything needed from the device is read and stored
// before the first signal, and the order of the signals ends with the request code 0.
void DemoRouterDevice::simulateMeter(qint64 nowMs, RoutedDevice &device)
{
    RoutedMeterBase *meter = device.meter();
    if (!meter)
        return;
    if (!hasElapsed(meter->cycleStart, nowMs, meter->pollingInterval))
        return;
    meter->cycleStart = nowMs;
    // No request is left open, so the cycle stands as finished.
    meter->currentRequest = RoutedMeterBase::RequestNone;

    std::array<double, 3> u{};
    // Each phase gets 220 to 225 V, rounded to hundredths: a draw of 0.5 gives 220 + 250 / 100 =
    // 222.5.
    for (double &voltage : u)
        voltage = 220 + nearest(100 * 5 * m_random.generateDouble()) / 100;
    const ZoneLamps lamps = lampsOfZone(device.zoneUid);
    // A lamp at full power counts as one ampere. Four lamps at 50 per cent make a load of 2, split
    // by 1/3, 1/2 and 1/6 into 0.67, 1.00 and 0.33 A.
    const double load = lamps.count * lamps.meanPower / 100;
    const std::array<double, 3> i{nearest(100 * load / 3) / 100, nearest(100 * load / 2) / 100,
                                  nearest(100 * load / 6) / 100};
    std::array<double, 3> p{};
    for (std::size_t k = 0; k < 3; ++k)
        p[k] = u[k] * i[k];
    const double previous = m_energyTotals.value(device.uid, 0.0);
    // Watts times milliseconds become kWh, counted over the nominal interval rather than the time
    // really elapsed, and the new total is rounded to thousandths. From 0, 440 W over 60000 ms add
    // 0.00733 and store 0.007.
    const double energy = nearest(1000 * ((p[0] + p[1] + p[2]) * meter->pollingInterval
                                                  / 3'600'000.0 / 1000 + previous))
            / 1000;
    // Stored before the signals, so a slot calling energyTotal() gets the same value that is
    // reported.
    m_energyTotals.insert(device.uid, energy);

    const auto list = [](const std::array<double, 3> &values) {
        return QVariantList{values[0], values[1], values[2]};
    };
    const QUuid uid = device.uid;
    // The device record may change under the slots: nothing of it is read from here on.
    emitRssi(uid);
    emit incomingDataChanged(uid, QStringLiteral("u"), list(u));
    emit incomingDataChanged(uid, QStringLiteral("i"), list(i));
    emit incomingDataChanged(uid, QStringLiteral("c"), QVariantList{1, 1, 1});
    emit incomingDataChanged(uid, QStringLiteral("p"), list(p));
    emit incomingDataChanged(uid, QStringLiteral("e"), energy);
    emit incomingDataChanged(uid, QStringLiteral("request"), 0);
}

void DemoRouterDevice::pollMercuryMeter(qint64 nowMs, quint16, RoutedDevice &device)
{
    simulateMeter(nowMs, device);
}

void DemoRouterDevice::pollEnergomera301Meters(qint64 nowMs, quint16 address, RoutedAddress &node)
{
    QList<QUuid> meters;
    for (const RoutedDevice &device : node.devices) {
        if (device.type == DeviceType::MeterEKT301)
            meters.append(device.uid);
    }
    // Each reading's slots may re-bind devices: every meter is looked up afresh.
    for (const QUuid &uid : meters) {
        RoutedDevice *device = findRoutedDevice(uid);
        // A meter re-bound to another address by an earlier reading's slots is left out of this
        // node's pass.
        if (device && uidIndex.value(uid) == address)
            simulateMeter(nowMs, *device);
    }
}
