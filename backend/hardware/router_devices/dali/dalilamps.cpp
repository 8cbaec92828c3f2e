// The lamps and sensors of the DALI gateway: attachment, ballast search, lamp
// initialisation, level output, lamp status and light-sensor reads.
#include "hardware/router_devices/dali/dalirouterdevice.h"
#include "model/timerinterval.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

const QString daliRaw = QStringLiteral("dali-raw");

// The fallback serves only when the key is absent. A value that is present is cut to its low byte,
// so 300 becomes 44.
quint8 lowByteOf(const QVariantMap &data, const char *key, int fallback)
{
    const QVariant value = data.value(QString::fromLatin1(key));
    return quint8(value.isValid() ? value.toInt() : fallback);
}

// A query "dali-raw" [2a+1, opcode].
DaliRouterRequest daliQuery(int address, int opcode)
{
    return DaliRouterRequest(daliRaw).appendShortCommand(address).appendByte(opcode);
}

// Bytes [2a+1, value, opcode]: address 5, value 7 and opcode 46 give 11, 7, 46. Value and opcode
// share one request, so no other request can come between them.
DaliRouterRequest daliStore(const QString &command, int address, int value, int opcode)
{
    return DaliRouterRequest(command).appendShortCommand(address).appendByte(value).appendByte(
            opcode);
}

} // namespace

// ---- attachment ----

void DaliRouterDevice::attachDevice(int deviceType, const Model::DeviceDescriptor &device)
{
    const QUuid uid = device.uid;
    const int address = int(device.address.toInteger());
    const bool disconnectedNow = m_status == StatusDisconnected;
    switch (Device::DeviceType(deviceType)) {
    case Device::DeviceType::Lamp: {
        // m_lamps holds one entry per short address. A second device at a taken address joins that
        // entry, whose zone and limits stay those of the first, and all devices there are reported
        // as duplicates.
        const auto found = m_lamps.find(address);
        if (found != m_lamps.end()) {
            found->devices.insert(uid);
            // A copy, so that a slot that attaches or detaches devices cannot change the set under
            // the loop.
            const QSet<QUuid> devices = found->devices;
            for (const QUuid &u : devices)
                emit deviceDuplicate(u, true);
            return;
        }
        RoutedDaliLamp lamp;
        lamp.devices = {uid};
        lamp.address = address;
        lamp.zoneUid = device.zoneUid;
        lamp.maxLevel = lowByteOf(device.persistentData, "maxLevel", 254);
        lamp.minLevel = lowByteOf(device.persistentData, "minLevel", 0);
        lamp.fadeSpeed = lowByteOf(device.persistentData, "fadeSpeed", 7);
        resetDeviceFaults(uid);
        emit deviceRouterDisconnected(uid, disconnectedNow);
        m_lamps.insert(address, lamp);
        // Starting a running timer restarts it, so lamps attached in quick succession lead to one
        // timeout, 100 ms after the last.
        m_lampInitTimer->start(100);
        return;
    }
    case Device::DeviceType::LuxSensor: {
        const auto found = m_sensors.find(address);
        if (found != m_sensors.end()) {
            found->devices.insert(uid);
            const QSet<QUuid> devices = found->devices;
            for (const QUuid &u : devices)
                emit deviceDuplicate(u, true);
            return;
        }
        RoutedDaliSensor sensor;
        sensor.devices = {uid};
        sensor.address = address;
        sensor.pollingInterval = device.persistentData.value(QStringLiteral("pollingInterval"))
                                         .toInt();
        resetDeviceFaults(uid);
        emit deviceRouterDisconnected(uid, disconnectedNow);
        m_sensors.insert(address, sensor);
        m_sensorTimer->start(100);
        return;
    }
    default:
        emit deviceNotSupported(uid);
        return;
    }
}

// Stops at the first entry that held the uid, lamps before sensors. Going from two devices to one
// lifts the duplicate mark of the one left; from three to two nothing is signalled, as the address
// is still shared.
void DaliRouterDevice::detachDevice(const QUuid &uid)
{
    for (auto it = m_lamps.begin(); it != m_lamps.end(); ++it) {
        if (!it->devices.remove(uid))
            continue;
        if (it->devices.size() == 1)
            emit deviceDuplicate(*it->devices.begin(), false);
        else if (it->devices.isEmpty())
            m_lamps.erase(it);
        // A lamp now alone at its address was skipped by initializeLamp while it was shared, so it
        // may still need its set-up. The return is needed too: after an erase the iterator is no
        // longer valid.
        m_lampInitTimer->start(100);
        return;
    }
    for (auto it = m_sensors.begin(); it != m_sensors.end(); ++it) {
        if (!it->devices.remove(uid))
            continue;
        if (it->devices.size() == 1)
            emit deviceDuplicate(*it->devices.begin(), false);
        else if (it->devices.isEmpty())
            m_sensors.erase(it);
        m_sensorTimer->start(100);
        return;
    }
}

// ---- ballast search ----

void DaliRouterDevice::findBallasts()
{
    // Both status changes are queued, one ahead of the 64 queries and one behind them, so they
    // take their turn with the queries. The lists are emptied at once and then grow answer by
    // answer.
    enqueueStatus(StatusBallastSearch);
    m_availableLamps.clear();
    emit availableLampsChanged();
    m_availableDali1Sensors.clear();
    emit availableDali1SensorsChanged();
    for (int i = 0; i < 64; ++i) {
        enqueue(daliQuery(i, 153).setRetries(1).addReplyHandler([this, i](const QVariantMap &answer) {
            // An answer without a value adds the address to neither list; nor does a query that
            // fails, as it has no failure handler here.
            const auto type = daliAnswerValue(answer);
            if (!type)
                return true;
            qDebug() << "Found ballast" << i << int(*type);
            // Type 10 goes to the sensor list and any other value, 0 included, to the lamp list.
            if (*type == 10) {
                m_availableDali1Sensors.append(i);
                emit availableDali1SensorsChanged();
            } else {
                m_availableLamps.append(i);
                emit availableLampsChanged();
            }
            return true;
        }));
    }
    enqueueStatus(StatusReady);
}

// ---- lamp initialisation ----

void DaliRouterDevice::initializeLamps()
{
    // The groups are computed before any lamp is queried, because the answer handlers of
    // initializeLamp look up the lamp's group number in m_zoneGroups. The reset also comes first,
    // since those handlers skip settings already confirmed.
    enqueueStatus(StatusInitialization);
    m_zoneGroups = computeZoneGroups();
    for (auto it = m_lamps.begin(); it != m_lamps.end(); ++it)
        it->resetInitialization();
    const QHash<int, RoutedDaliLamp> lamps = m_lamps;
    for (const RoutedDaliLamp &lamp : lamps)
        initializeLamp(lamp);
    enqueueStatus(StatusReady);
    updateLampLevels();
    // This request only carries a send handler: the service timer starts when the queue reaches
    // it, so regular polling waits for the requests ahead of it.
    enqueue(DaliRouterRequest::fromSendHandler([this] { m_lampServiceTimer->start(1000); }));
}

// Maps zones to group numbers: a zone's position in the result is the number that initializeLamp
// gives its lamps and updateLampLevels addresses. The ordered map keeps the numbering independent
// of the hash order of m_lamps.
std::vector<DaliZoneGroup> DaliRouterDevice::computeZoneGroups() const
{
    std::map<QUuid, QSet<int>> zones;
    for (const RoutedDaliLamp &lamp : m_lamps)
        zones[lamp.zoneUid].insert(lamp.address);
    std::vector<DaliZoneGroup> groups;
    for (const auto &[zone, addresses] : zones) {
        // Inserting before the first smaller group sorts by size, largest first, with equal sizes
        // in order of zone uid: zones of 2, 5 and 2 lamps come out as 5, 2, 2.
        const auto position = std::find_if(groups.begin(), groups.end(),
                                           [count = addresses.size()](const DaliZoneGroup &g) {
                                               return g.addresses.size() < count;
                                           });
        groups.insert(position, DaliZoneGroup{zone, addresses});
    }
    // Cuts off the smallest zones. Their lamps get group -1 in initializeLamp, and
    // updateLampLevels sets them one by one.
    if (groups.size() > std::size_t(maxZoneGroups))
        groups.resize(maxZoneGroups);
    return groups;
}

// Probes the lamp with a status query and queues the settings only once it has answered, so a
// silent lamp costs one request instead of a series. Each setting is a chain of its own that reads
// the stored value first and writes only on a difference. A shared address is skipped, as its
// entry holds the settings of just one of its devices.
void DaliRouterDevice::initializeLamp(const RoutedDaliLamp &lamp)
{
    if (lamp.devices.size() > 1)
        return;
    const int address = lamp.address;
    DaliRouterRequest request = lampStatusRequest(lamp);
    // Added to the reply handler of lampStatusRequest, which records the status itself. Only the
    // address is captured and the lamp looked up again, since it may be detached before the answer
    // comes.
    request.addReplyHandler([this, address](const QVariantMap &answer) {
        if (!daliAnswerValue(answer)) {
            lampInitializationFailed(address);
            return true;
        }
        const auto found = m_lamps.constFind(address);
        if (found == m_lamps.constEnd())
            return true;
        const RoutedDaliLamp current = *found;
        if (!current.groupsConfirmed) {
            // -1 stands for no group: the zone fell outside the group limit, or the lamp came
            // after the groups were computed.
            int group = -1;
            for (std::size_t g = 0; g < m_zoneGroups.size(); ++g) {
                if (m_zoneGroups[g].addresses.contains(address)) {
                    group = int(g);
                    break;
                }
            }
            enqueue(initializeLampGroupsRequest(current, group));
        }
        if (!current.fadeConfirmed)
            enqueue(initializeLampFadeRequest(current));
        if (!current.maxLevelConfirmed)
            enqueue(initializeLampMaxLevelRequest(current));
        if (!current.minLevelConfirmed) {
            if (m_debug)
                qDebug() << "Initializing lamp min level" << address << "level"
                         << current.minLevel;
            enqueue(initializeLampMinLevelRequest(current));
        }
        return true;
    });
    request.addFailureHandler([this, address](const QVariantMap &) {
        lampInitializationFailed(address);
    });
    enqueue(request);
}

void DaliRouterDevice::lampFailure(int address, const char *trace)
{
    lampInitializationFailed(address);
    if (m_debug)
        qDebug().noquote() << "Lamp" << address << trace;
}

// Adds the shared failure handling to a step. A failure ends the chain, because the next step is
// queued only by a reply handler. The trace pointer is kept until the request ends, so it must
// point to text that lives that long, such as a literal.
DaliRouterRequest DaliRouterDevice::lampStep(DaliRouterRequest request, int address,
                                            const char *failureTrace)
{
    return request.addFailureHandler(
            [this, address, failureTrace](const QVariantMap &) { lampFailure(address, failureTrace); });
}

// The last step of a chain: its reply sets the flag chosen by the member pointer, whatever the
// answer holds. Both traces must outlive the request, as in lampStep.
DaliRouterRequest DaliRouterDevice::lampStore(DaliRouterRequest request, int address,
                                             bool RoutedDaliLamp::*flag, const char *successTrace,
                                             const char *failureTrace)
{
    request.addReplyHandler([this, address, flag, successTrace](const QVariantMap &) {
        confirmLamp(address, flag, successTrace);
        return true;
    });
    return lampStep(request, address, failureTrace);
}

// Hooked to the sending, so the line appears when the request goes out and not when it is queued.
void DaliRouterDevice::traceLampStep(DaliRouterRequest &request, int address, const char *what,
                                     int value) const
{
    if (m_debug)
        request.addSendHandler([address, what, value] {
            qDebug().noquote() << "Initializing lamp" << address << what << value;
        });
}

// The lamp is looked up anew because it may have been detached while the request was under way.
// Each confirmation goes on to checkLampInitialized, so the settings may be confirmed in any
// order.
void DaliRouterDevice::confirmLamp(int address, bool RoutedDaliLamp::*flag, const char *trace)
{
    const auto found = m_lamps.find(address);
    if (found == m_lamps.end())
        return;
    (*found).*flag = true;
    checkLampInitialized(address);
    if (m_debug)
        qDebug().noquote() << "Lamp" << address << trace;
}

// A chain of up to three requests: read the groups, leave all of them, join the wanted one. With
// group -1 it ends after the second, and after the first when the groups are right already.
DaliRouterRequest DaliRouterDevice::initializeLampGroupsRequest(const RoutedDaliLamp &lamp,
                                                                int group)
{
    const int address = lamp.address;
    const int a = shortAddressByte(address & 63, false);
    auto removed = [this, address, group, a](const QVariantMap &) {
        if (group < 0) {
            confirmLamp(address, &RoutedDaliLamp::groupsConfirmed, "groups success, empty");
            return true;
        }
        enqueue(lampStore(DaliRouterRequest(QStringLiteral("dali-addtogroup"))
                                  .appendByte(a)
                                  .appendByte(group)
                                  .setRetries(1),
                          address, &RoutedDaliLamp::groupsConfirmed, "groups success, set",
                          "groups failure to set groups"));
        return true;
    };
    DaliRouterRequest request =
            DaliRouterRequest(QStringLiteral("dali-getgroups")).setData(a).setRetries(1);
    request.addReplyHandler([this, address, group, a, removed](const QVariantMap &answer) {
        const auto value = daliAnswerValue(answer);
        if (!value) {
            lampFailure(address, "groups failure to get groups, null");
            return true;
        }
        // One bit per group, 0 to 15. For group 2 only the mask 0x0004 is right; 0x0006 means that
        // the lamp is in group 1 as well. The test for group < 16 keeps the shift inside the mask.
        const quint32 mask = *value & 0xFFFF;
        const bool right = (mask == 0 && group < 0)
                           || (group >= 0 && group < 16 && mask == (1u << group));
        if (right) {
            confirmLamp(address, &RoutedDaliLamp::groupsConfirmed, "groups success, already init");
            return true;
        }
        // Joining a group does not end old memberships, and a lamp left in another group would
        // follow the levels sent to that group too.
        enqueue(lampStep(DaliRouterRequest(QStringLiteral("dali-removefromallgroups"))
                                 .setData(a)
                                 .setRetries(1)
                                 .addReplyHandler(removed),
                         address, "groups failure to remove groups"));
        return true;
    });
    traceLampStep(request, address, "group to", group);
    return lampStep(request, address, "groups failure to get groups");
}

// Stores one fade speed twice, by opcode 46 and then 47. The second store is queued by the first
// one's answer and alone sets the flag, so a failure between them leaves the fade unconfirmed.
DaliRouterRequest DaliRouterDevice::initializeLampFadeRequest(const RoutedDaliLamp &lamp)
{
    const int address = lamp.address;
    const int fade = lamp.fadeSpeed;
    const QString store = QStringLiteral("dali-storedtr");
    DaliRouterRequest request = daliQuery(address, 165).setRetries(1);
    request.addReplyHandler([this, address, fade, store](const QVariantMap &answer) {
        const auto value = daliAnswerValue(answer);
        if (!value) {
            lampFailure(address, "failure to get fade, null");
            return true;
        }
        // Both halves of the byte must hold the wanted speed: for 7 the answer must be 0x77, while
        // 0x75 leads to both stores.
        if (int((*value >> 4) & 0x0F) == fade && int(*value & 0x0F) == fade
            && (*value >> 8) == 0) {
            confirmLamp(address, &RoutedDaliLamp::fadeConfirmed, "fade success, already init");
            return true;
        }
        auto timeStored = [this, address, fade, store](const QVariantMap &) {
            enqueue(lampStore(daliStore(store, address, fade, 47).setRetries(1), address,
                              &RoutedDaliLamp::fadeConfirmed, "fade success, set",
                              "fade failure, second set"));
            return true;
        };
        enqueue(lampStep(daliStore(store, address, fade, 46).setRetries(1).addReplyHandler(timeStored),
                         address, "fade failure, first set"));
        return true;
    });
    traceLampStep(request, address, "fade to", fade);
    return lampStep(request, address, "fade failure to get fade");
}

// One read and, on a difference, one store: with 254 wanted, an answer of 254 confirms at once,
// and 200 leads to a store of 254.
DaliRouterRequest DaliRouterDevice::initializeLampMaxLevelRequest(const RoutedDaliLamp &lamp)
{
    const int address = lamp.address;
    const int wanted = lamp.maxLevel;
    DaliRouterRequest request = daliQuery(address, 161).setRetries(1);
    request.addReplyHandler([this, address, wanted](const QVariantMap &answer) {
        const auto value = daliAnswerValue(answer);
        if (!value) {
            lampFailure(address, "max level failure to get level, null");
            return true;
        }
        if (*value == quint32(wanted)) {
            confirmLamp(address, &RoutedDaliLamp::maxLevelConfirmed,
                        "max level success, already init");
            return true;
        }
        enqueue(lampStore(daliStore(QStringLiteral("dali-storedtr"), address, wanted, 42)
                                  .setRetries(1),
                          address, &RoutedDaliLamp::maxLevelConfirmed, "max level success, set",
                          "max level failure to set level"));
        return true;
    });
    traceLampStep(request, address, "max level to", wanted);
    return lampStep(request, address, "max level failure to get level");
}

// Takes two reads, the stored minimum and the ballast's physical one, because a ballast may hold a
// higher minimum than was asked for. The first answer is carried by value into the handler of the
// second.
DaliRouterRequest DaliRouterDevice::initializeLampMinLevelRequest(const RoutedDaliLamp &lamp)
{
    const int address = lamp.address;
    const int wanted = lamp.minLevel;
    DaliRouterRequest request = daliQuery(address, 162).setRetries(1);
    request.addReplyHandler([this, address, wanted](const QVariantMap &answer) {
        const auto current = daliAnswerValue(answer);
        if (!current) {
            lampFailure(address, "min level failure to get level, null");
            return true;
        }
        const quint8 currentLevel = quint8(*current);
        enqueue(lampStep(daliQuery(address, 154)
                        .setRetries(1)
                        .addReplyHandler([this, address, wanted, currentLevel](
                                                 const QVariantMap &physicalAnswer) {
                            const auto physical = daliAnswerValue(physicalAnswer);
                            if (!physical) {
                                lampFailure(address, "min level failure to get phys min level, null");
                                return true;
                            }
                            // Compares with the value the ballast would end up with. Wanted 0,
                            // physical minimum 85 and stored 85 counts as set; comparing with 0
                            // would store it again at each initialisation. A stored 100 leads to a
                            // store of 0.
                            if (std::max(quint8(wanted), quint8(*physical)) == currentLevel) {
                                confirmLamp(address, &RoutedDaliLamp::minLevelConfirmed,
                                            "min level success, already init");
                                return true;
                            }
                            // The stored value is the wanted one; a ballast raises it to
                            // its physical minimum itself.
                            enqueue(lampStore(daliStore(QStringLiteral("dali-storedtr"), address,
                                                        wanted, 43),
                                              address, &RoutedDaliLamp::minLevelConfirmed,
                                              "min level success, set",
                                              "min level failure to set level"));
                            return true;
                        }),
                         address, "min level failure to get phys level"));
        return true;
    });
    traceLampStep(request, address, "min level to", wanted);
    return lampStep(request, address, "min level failure to get level");
}

// Called after each confirmed setting, but acts only once isInitialized holds; until then a lamp
// marked as silent keeps its noResponse flag.
void DaliRouterDevice::checkLampInitialized(int address)
{
    const auto found = m_lamps.find(address);
    if (found == m_lamps.end() || !found->isInitialized())
        return;
    found->noResponse = false;
    if (m_debug)
        qDebug().noquote() << "Lamp" << address << "initialization success";
    const QSet<QUuid> devices = found->devices;
    for (const QUuid &uid : devices)
        emit deviceNoResponse(uid, false);
    m_levelTimerB->start();
}

// Confirmations already won are kept. serviceLamps sees the noResponse mark and sends the lamp
// through initializeLamp again, where just the unconfirmed settings are queued.
void DaliRouterDevice::lampInitializationFailed(int address)
{
    const auto found = m_lamps.find(address);
    if (found == m_lamps.end())
        return;
    found->noResponse = true;
    if (m_debug)
        qDebug().noquote() << "Lamp" << address << "initialization failure";
    const QSet<QUuid> devices = found->devices;
    for (const QUuid &uid : devices)
        emit deviceNoResponse(uid, true);
}

// ---- lamp status ----

DaliRouterRequest DaliRouterDevice::lampStatusRequest(const RoutedDaliLamp &lamp)
{
    // A failure and an answer without a value end in the same call, with no status. The kind lets
    // serviceLamps notice that a status query is still queued.
    const int address = lamp.address;
    return daliQuery(address, 144)
            .setRetries(0)
            .setKind(DaliRouterRequest::KindLampStatus)
            .addReplyHandler([this, address](const QVariantMap &answer) {
                lampStatusAnswered(address, daliAnswerValue(answer));
                return true;
            })
            .addFailureHandler([this, address](const QVariantMap &) {
                lampStatusAnswered(address, std::nullopt);
            });
}

void DaliRouterDevice::lampStatusAnswered(int address, std::optional<quint32> status)
{
    const auto found = m_lamps.find(address);
    if (found == m_lamps.end())
        return;
    const QSet<QUuid> devices = found->devices;
    if (!status) {
        found->reportedStatus.reset();
        found->noResponse = true;
        // Stamped for a silent lamp too: serviceLamps prefers lamps without a time and then the
        // oldest, so an unstamped one would be chosen again and again and hold up the rest.
        found->lastStatusTime = monotonicNowMs();
        for (const QUuid &uid : devices)
            emit deviceNoResponse(uid, true);
        return;
    }
    const quint8 s = quint8(*status);
    found->reportedStatus = s;
    found->lastStatusTime = monotonicNowMs();
    for (const QUuid &uid : devices)
        emit deviceNoResponse(uid, false);
    for (const QUuid &uid : devices) {
        // Each flag is sent whether set or not, so a fault that has gone is cleared too. A status
        // of 0x42 reports broken (bit 1) and invalid configuration (bit 6), but no power loss (bit
        // 7).
        emit deviceBroken(uid, (s & 0x03) != 0);
        emit deviceInvalidConfiguration(uid, (s & 0x40) != 0);
        emit devicePowerLoss(uid, (s & 0x80) != 0);
    }
}

// Asks at most one lamp per call. A lamp never asked comes first, then the one asked longest ago:
// of ages 3000, 9000 and 5000 ms the second is chosen. An age of 0 is passed over.
void DaliRouterDevice::serviceLamps()
{
    const qint64 now = monotonicNowMs();
    const RoutedDaliLamp *chosen = nullptr;
    qint64 oldest = 0;
    for (const RoutedDaliLamp &lamp : m_lamps) {
        // A duplicate address is never queried, so its time would never move on and it
        // would be chosen at every turn; the other lamps must keep being polled.
        if (lamp.devices.size() > 1)
            continue;
        if (!lamp.lastStatusTime) {
            chosen = &lamp;
            break;
        }
        const qint64 age = now - *lamp.lastStatusTime;
        if (age > oldest) {
            oldest = age;
            chosen = &lamp;
        }
    }
    // No status query is added while one is queued, so a slow line does not pile them up. The
    // first request of initializeLamp is of the same kind and is held back likewise.
    if (!chosen || hasQueuedKind(DaliRouterRequest::KindLampStatus))
        return;
    const RoutedDaliLamp lamp = *chosen;
    if (lamp.isInitialized() && !lamp.noResponse)
        enqueue(lampStatusRequest(lamp));
    else
        initializeLamp(lamp);
}

// ---- lamp levels ----

void DaliRouterDevice::setLampPower(const QUuid &uid, double power)
{
    // Only records the target and starts the timer; updateLampLevels compares targets with what
    // was sent last and builds the frames. A lamp at a shared address is passed over.
    for (auto it = m_lamps.begin(); it != m_lamps.end(); ++it) {
        if (!it->devices.contains(uid))
            continue;
        if (it->devices.size() == 1) {
            it->targetLevel = quint8(daliLevelFromPercent(power));
            m_levelTimerA->start();
            return;
        }
        break;
    }
    for (const RoutedDaliSensor &sensor : std::as_const(m_sensors)) {
        if (!sensor.devices.contains(uid))
            continue;
        // The tolerance keeps rounding noise around 0 from being sent as 5.
        enqueue(DaliRouterRequest(daliRaw)
                        .appendShortCommand(sensor.address)
                        .appendByte(std::abs(power) > 1e-12 ? 5 : 0)
                        .setRetries(0));
        return;
    }
}

// Sorts the levels into four lists, groups and lamps to set or to refresh, and queues the sets
// ahead of the refreshes. A zone whose lamps want the same level takes one group frame: three
// lamps wanting 100, one of them last sent 80, give a single frame with 100. If one wants 50
// instead, each lamp gets its own frame.
void DaliRouterDevice::updateLampLevels()
{
    enqueueStatus(StatusLampControl);
    using Pair = std::pair<int, int>;
    std::vector<Pair> groupsToSet, lampsToSet, groupsToRefresh, lampsToRefresh;
    const auto changed = [](const RoutedDaliLamp &lamp) {
        return !lamp.sentLevel || *lamp.sentLevel != lamp.targetLevel;
    };
    QSet<int> grouped;
    for (std::size_t g = 0; g < m_zoneGroups.size(); ++g) {
        std::vector<const RoutedDaliLamp *> members;
        for (int address : m_zoneGroups[g].addresses) {
            grouped.insert(address);
            const auto found = m_lamps.constFind(address);
            if (found != m_lamps.constEnd())
                members.push_back(&*found);
        }
        // Happens when all lamps of the zone were detached after the groups were computed.
        if (members.empty()) {
            groupsToRefresh.emplace_back(int(g), 254);
            continue;
        }
        const int level = members.front()->targetLevel;
        const bool equal = std::all_of(members.begin(), members.end(), [level](auto *lamp) {
            return lamp->targetLevel == level;
        });
        const bool anyChanged = std::any_of(members.begin(), members.end(),
                                            [&changed](auto *lamp) { return changed(*lamp); });
        if (!equal) {
            for (const RoutedDaliLamp *lamp : members)
                (changed(*lamp) ? lampsToSet : lampsToRefresh)
                        .emplace_back(lamp->address, lamp->targetLevel);
        } else if (anyChanged) {
            groupsToSet.emplace_back(int(g), level);
        } else {
            groupsToRefresh.emplace_back(int(g), level);
        }
    }
    for (const RoutedDaliLamp &lamp : std::as_const(m_lamps)) {
        if (!grouped.contains(lamp.address))
            (changed(lamp) ? lampsToSet : lampsToRefresh).emplace_back(lamp.address,
                                                                      lamp.targetLevel);
    }
    // Refreshes from an earlier call may carry outdated levels, so they are dropped, while level
    // sets stay. The head is spared because it may be on the wire already, and the size test keeps
    // begin() + 1 inside the queue.
    if (m_queue.size() > 1) {
        const auto stale = std::remove_if(m_queue.begin() + 1, m_queue.end(),
                                          [](const DaliRouterRequest &r) {
                                              return r.kind == DaliRouterRequest::KindLevelRefresh;
                                          });
        m_queue.erase(stale, m_queue.end());
    }
    const auto groupFrame = [](int group, int level, int kind) {
        return DaliRouterRequest(daliRaw).appendGroupArcPower(group).appendByte(level).setKind(kind);
    };
    const auto lampFrame = [](int address, int level, int kind) {
        return DaliRouterRequest(daliRaw).appendShortArcPower(address).appendByte(level).setKind(
                kind);
    };
    for (const auto &[group, level] : groupsToSet) {
        enqueue(groupFrame(group, level, DaliRouterRequest::KindLevelSet));
        if (std::size_t(group) >= m_zoneGroups.size())
            continue;
        // Noted when the frame is queued, not when it goes out, so that another call in the
        // meantime does not queue the same level as a change again.
        for (int address : m_zoneGroups[std::size_t(group)].addresses) {
            const auto found = m_lamps.find(address);
            if (found != m_lamps.end())
                found->sentLevel = found->targetLevel;
        }
    }
    for (const auto &[address, level] : lampsToSet) {
        enqueue(lampFrame(address, level, DaliRouterRequest::KindLevelSet));
        const auto found = m_lamps.find(address);
        if (found != m_lamps.end())
            found->sentLevel = found->targetLevel;
    }
    for (const auto &[group, level] : groupsToRefresh) {
        const DaliRouterRequest frame = groupFrame(group, level, DaliRouterRequest::KindLevelRefresh);
        // Skips a refresh whose message is queued already, for instance in the spared head.
        if (!hasQueuedMessage(frame.message))
            enqueue(frame);
    }
    for (const auto &[address, level] : lampsToRefresh) {
        const DaliRouterRequest frame = lampFrame(address, level, DaliRouterRequest::KindLevelRefresh);
        if (!hasQueuedMessage(frame.message))
            enqueue(frame);
    }
    enqueueStatus(StatusReady);
}

// ---- light sensors ----

void DaliRouterDevice::onLuxSensorRequestTimerTimeout()
{
    if (!isConnected())
        return;
    const qint64 now = monotonicNowMs();
    QList<int> due;
    for (auto it = m_sensors.begin(); it != m_sensors.end(); ++it) {
        if (!hasElapsed(it->lastPoll, now, Model::atLeastShortestMs(it->pollingInterval)))
            continue;
        // Moved on even if the last read is still queued: the sensor then skips this turn instead
        // of collecting reads on a slow line.
        it->lastPoll = now;
        if (hasQueuedKindFor(DaliRouterRequest::KindSensorRead, it->address))
            continue;
        due.append(it->address);
    }
    // The addresses were gathered first, so that queueing requests cannot disturb the loop over
    // m_sensors. Reading starts in the middle range, tens of lux.
    for (int address : due) {
        const auto found = m_sensors.constFind(address);
        if (found != m_sensors.constEnd())
            sensorRead(found->devices, address, 161, 10);
    }
    // Finds the sensor due soonest, at most a minute ahead: with 2000 and 15000 ms left, next
    // becomes 2000; without sensors it stays 60000.
    qint64 next = 60000;
    for (const RoutedDaliSensor &sensor : std::as_const(m_sensors)) {
        next = std::min(next, msUntilElapsed(sensor.lastPoll, now,
                                             Model::atLeastShortestMs(sensor.pollingInterval)));
    }
    // A missing "pollingInterval" reads 0: the timer must not spin on it.
    m_sensorTimer->start(Model::boundedTimerMs(next));
}

// One read of a sensor: QUERY MAX LEVEL gives tens of lux, and sends the gateway on to
// QUERY ACTUAL LEVEL (lux) for dim light or QUERY MIN LEVEL (hundreds of lux) for bright.
void DaliRouterDevice::sensorRead(const QSet<QUuid> &devices, int address, int opcode, int factor)
{
    // Serves an answer without a value and a failed request alike. The devices are captured by
    // value, so the result goes to those attached when the read began.
    const auto noResponse = [this, devices](const QVariantMap &) {
        for (const QUuid &uid : devices)
            emit deviceNoResponse(uid, true);
    };
    enqueue(daliQuery(address, opcode)
                    .setRetries(0)
                    .setKind(DaliRouterRequest::KindSensorRead)
                    .addReplyHandler([this, devices, address, opcode, factor,
                                      noResponse](const QVariantMap &answer) {
                        const auto value = daliAnswerValue(answer);
                        if (!value) {
                            noResponse(answer);
                            return true;
                        }
                        const qint64 v = *value;
                        // Answers up to 25 (250 lux) are read again in single lux, and those from
                        // 255 (2550 lux) in hundreds; 26 to 254 are reported directly, 100 as 1000
                        // lux. Both branches require opcode 161, so the second query's answer is
                        // final.
                        if (opcode == 161 && 10 * v <= 255) {
                            sensorRead(devices, address, 160, 1);
                            return true;
                        }
                        if (opcode == 161 && 10 * v >= 2550) {
                            sensorRead(devices, address, 162, 100);
                            return true;
                        }
                        for (const QUuid &uid : devices) {
                            emit deviceNoResponse(uid, false);
                            emit incomingDataChanged(uid, QStringLiteral("lux"), int(factor * v));
                        }
                        return true;
                    })
                    .addFailureHandler(noResponse));
}
