// The server instance's BACnet/IP device: serves the object map's zones, buttons and device
// properties as BACnet objects on one local IPv4 address and UDP port, keeps their values in
// step with the site, turns clients' writes into the site's operations (journalled as the
// user "BACnet") and, when the map allows, sets the host's clock on a TimeSynchronization.
//
// Built in the server instance's thread, where its slots run. The protocol runs in a server
// thread of its own, the only thread that touches the device's objects; other threads hand
// values to it through the update queue and the pending faults. `applyMapping` may be
// called from any thread and never waits for the server thread. Only one provider per
// process serves (the first built): a second one ignores its maps.
#pragma once

#include "integration/bacnet/bacnetcodec.h"
#include "integration/bacnet/bacnetobjects.h"
#include "integration/bacnet/zonestatecache.h"
#include "model/actionblueprintinstance.h"
#include "model/bacnetmapping.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/fault.h"
#include "state/mappingservices.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class BacnetSite;
class SystemLogDatabase;

// One value for one mapped object, waiting for the server thread.
struct BacnetValueUpdate
{
    Model::BacnetMapping::Entry entry;
    QVariant value;
};

class BacnetAPIProvider : public QObject
{
    Q_OBJECT

public:
    // A NAT global address given as a host name is looked up in the provider's thread
    // without blocking it, and given up after this long; the server does not wait for it.
    static constexpr int NatLookupTimeoutMs = 5000;

    // The site and the journal must outlive the provider.
    BacnetAPIProvider(BacnetSite &site, SystemLogDatabase &journal);
    // Stops a running server, waiting for its thread.
    ~BacnetAPIProvider() override;

    // Takes the map and (re)starts the server with it; a disabled map stops it. Returns at
    // once: the server thread tears its run down and starts the next one itself.
    void applyMapping(const Model::BacnetMapping &mapping);

    bool isActive() const;
    // What became of the last map: waits up to `waitMs` for the server thread to have tried
    // it. Not enabled for a disabled map, served elsewhere when another provider serves.
    BacnetServerState runState(int waitMs) const;
    // Whether a run has its datalink up and serves (for tests and diagnostics).
    bool isServing() const { return m_serving.load(); }
    // How many runs brought their datalink up so far.
    quint64 servedRuns() const { return m_runs.load(); }

    // What the slots queue, exposed for tests: pure functions of their arguments.
    static std::vector<BacnetValueUpdate> zoneUpdates(
            const std::vector<Model::BacnetMapping::Entry> &entries,
            const QHash<QUuid, ZoneStateCache::Item> &previous,
            const QHash<QUuid, ZoneStateCache::Item> &current);
    static std::vector<BacnetValueUpdate> propertyUpdates(
            const std::vector<Model::BacnetMapping::Entry> &entries,
            const QHash<QUuid, Model::DeviceState> &previous,
            const QHash<QUuid, Model::DeviceState> &current);
    static std::vector<BacnetValueUpdate> buttonUpdates(
            const std::vector<Model::BacnetMapping::Entry> &entries,
            const QHash<QUuid, Model::ButtonState> &states);
    static QVariant propertyValue(const Model::BacnetMapping::Entry &entry,
                                  const Model::DeviceState &state);
    // The reliability a fault shows as.
    static quint32 reliabilityOf(Model::Fault::GeneralFault fault);

public slots:
    void onDevicesUpdated(const QHash<QUuid, Model::DeviceDescriptor> &updated);
    void onDevicesStatesFullUpdate(const QHash<QUuid, Model::DeviceState> &updated);
    void onDeviceModesFullUpdate(const QHash<QUuid, Model::DeviceMode> &updated);
    void onButtonStatesFullUpdate(const QHash<QUuid, Model::ButtonState> &updated);
    void onFaultsPartialUpdate(const std::vector<Model::Fault> &updated);

private:
    struct Run;

    void workLoop();
    // One run with one map: false when the datalink did not come up.
    bool serve(const Model::BacnetMapping &map, quint64 generation);
    void createObjects(Bacnet::ObjectDatabase &objects, const Model::BacnetMapping &map);
    void queueInitialValues(const Model::BacnetMapping &map);
    void enqueueUpdates(const std::vector<BacnetValueUpdate> &updates);
    static void applyUpdate(Bacnet::ObjectDatabase &objects, const BacnetValueUpdate &update);
    static void applyFault(Bacnet::ObjectDatabase &objects,
                           const Model::BacnetMapping::Entry &entry, const Model::Fault &fault);
    bool runChanged(quint64 generation) const;
    // In the provider's thread: resolves the map's NAT global address for that generation.
    void startNatLookup(const QString &name, quint64 generation);
    void setNatAddress(quint64 generation, quint32 address);

    std::optional<Model::BacnetMapping::Entry> findEntry(Model::BacnetMapping::ObjectType type,
                                                         quint32 instance) const;
    // A client's write, before its value is stored: the error that refuses it, or none.
    std::optional<Bacnet::Error> onAnalogValueWritten(quint32 instance, float value);
    std::optional<Bacnet::Error> onMultistateValueWritten(quint32 instance, quint32 value);
    void onBinaryValueWritten(quint32 instance, bool active);
    std::optional<Bacnet::Error> writeZonePower(const QUuid &zone, double value);
    std::optional<Bacnet::Error> writeZoneMode(const QUuid &zone, bool manual);
    // Journals and refuses a run whose zones a switched-on toggle button holds.
    std::optional<Bacnet::Error> refusalOfHeldZones(
            const std::vector<Model::ActionBlueprintInstance> &run);
    void writeButtonState(const QUuid &button, int state);
    void syncTime(const Bacnet::Date &date, const Bacnet::Time &time);

    BacnetSite &m_site;
    SystemLogDatabase &m_journal;

    // Guards the map, the record tables, the zone states and whether the thread goes on.
    mutable QMutex m_stateLock;
    Model::BacnetMapping m_map;
    quint64 m_generation = 0;
    bool m_threadWanted = false;
    bool m_threadRunning = false;
    QHash<QUuid, Model::DeviceDescriptor> m_devices;
    QHash<QUuid, Model::DeviceState> m_deviceStates;
    QHash<QUuid, Model::DeviceMode> m_deviceModes;
    QHash<QUuid, Model::ButtonState> m_buttonStates;
    ZoneStateCache m_zoneStates;

    // Guards the update queue and the pending faults; taken after the state lock, never before.
    QMutex m_queueLock;
    std::vector<BacnetValueUpdate> m_updates;
    QHash<QUuid, Model::Fault> m_pendingFaults;

    // The map of the run being served, read by the write callbacks under the state lock.
    Model::BacnetMapping m_runMap;
    // Under the state lock: the last generation whose datalink was tried, with the error
    // number it failed with (0 when it came up); `m_tried` wakes those who wait for it.
    quint64 m_triedGeneration = 0;
    int m_runError = 0;
    // "address:port" of the broadcast socket when it was that one that failed.
    QString m_runBroadcastEndpoint;
    mutable QWaitCondition m_tried;

    // Under the state lock: the NAT global address resolved for a generation of the map.
    quint64 m_natGeneration = 0;
    std::optional<quint32> m_natAddress;
    // The provider's thread only: the host lookup in progress, -1 when none.
    int m_natLookup = -1;

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_serving{false};
    std::atomic<quint64> m_runs{0};
};
