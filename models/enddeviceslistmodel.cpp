/*
 * Keeps the end-device rows in step with two sources: the communicator with its cache, whose
 * signals go straight to the inherited update slots, and the gateway model, which supplies each
 * row's gateway title, validity and transport. The request methods forward the base class's
 * additions, changes, removals and function calls to the communicator, and the table getters pass
 * on the cache's hashes. A row finds its gateway by the descriptor's radioUid, through the radio
 * overrides or in updateRadioInfo, which refreshes the rows that already exist.
 */
#include "models/enddeviceslistmodel.h"

#include "conversion/radiouid.h"
#include "models/hostdeviceslistmodel.h"
#include "models/radiodeviceslistmodel.h"

#include <utility>

namespace {

// The transport of a gateway row: the kind its fixed-form uid encodes (the gateways of older
// radio settings), else the kind of its type; None for gateways that are no radio bus.
int transportOf(const DevicesListModelBase::Item *gateway)
{
    // findGateway gives null for an unknown radioUid, and callers pass that on unchecked.
    if (!gateway)
        return RadioDevicesListModel::None;
    // The uid is tried before the type, so a gateway whose uid parses keeps that kind whatever its
    // url says. The cast relies on the parsed kinds being numbered like RadioDevicesListModel's.
    if (const auto parsed = Model::parseRadioUid(gateway->descriptor.uid))
        return int(parsed->first);
    // Built once, on the first call that gets here. The whole url text must match:
    // "RS485TCPRouter.qml" gives RS485, but the same name behind a path would give None.
    static const QHash<QString, int> byType{
            {QStringLiteral("MRFUSBRouter.qml"), RadioDevicesListModel::MRF},
            {QStringLiteral("SerialLoRaRouter.qml"), RadioDevicesListModel::LoRa},
            {QStringLiteral("RS485Router.qml"), RadioDevicesListModel::RS485},
            {QStringLiteral("RS485TCPRouter.qml"), RadioDevicesListModel::RS485},
    };
    return byType.value(gateway->descriptor.url.toString(), RadioDevicesListModel::None);
}

} // namespace

EndDevicesListModel::EndDevicesListModel(AbstractBackendCommunicator *communicator,
                                         HostDevicesListModel *hostDevices, QObject *parent,
                                         const Clock &clock)
    : DevicesListModelBase(communicator, parent, clock)
    , m_hostDevices(hostDevices)
{
    BackendDataCache *cache = &communicator->cache();
    connect(communicator, &AbstractBackendCommunicator::devicesReceived, this,
            &EndDevicesListModel::onDevicesUpdated);
    // States and modes are followed at the cache, the same object whose tables statesTable() and
    // modesTable() return.
    connect(cache, &BackendDataCache::devicesStatesChanged, this,
            &EndDevicesListModel::onDeviceStatesUpdated);
    connect(cache, &BackendDataCache::devicesModesChanged, this,
            &EndDevicesListModel::onDeviceModesUpdated);
    connect(communicator, &AbstractBackendCommunicator::devicesTypesReceived, this,
            &EndDevicesListModel::onDeviceTypesUpdated);
    connect(communicator, &AbstractBackendCommunicator::powerOnStatisticsReceived, this,
            &EndDevicesListModel::onDevicePowerOnInfoUpdated);
    // End devices can arrive before their gateways; this connection fills in the gateway fields of
    // such rows once the gateway model updates.
    connect(hostDevices, &DevicesListModelBase::devicesUpdated, this,
            &EndDevicesListModel::updateRadioInfo);
    // A gateway retitled by its type: the rows show its new title now, and keep it at their
    // next making.
    connect(hostDevices, &DevicesListModelBase::deviceTypesUpdated, this, [this] {
        markRowsStale();
        updateRadioInfo();
    });
}

void EndDevicesListModel::requestAddDevices(const std::vector<Model::DeviceDescriptor> &descriptors,
                                            const QJSValue &callback,
        AbstractBackendCommunicator::ErrorsCallback answer)
{
    m_communicator->addDevices(descriptors, immediateUidCallback(callback), std::move(answer));
}

void EndDevicesListModel::requestChangeDevices(
        const std::vector<Model::DeviceDescriptor> &descriptors,
        AbstractBackendCommunicator::ErrorsCallback answer)
{
    m_communicator->changeDevices(descriptors, std::move(answer));
}

void EndDevicesListModel::requestRemoveDevices(
        const std::vector<Model::DeviceDescriptor> &descriptors)
{
    m_communicator->removeDevices(descriptors);
}

void EndDevicesListModel::requestDeviceFunctionCalls(
        const std::vector<Model::DeviceFunctionCall> &calls) const
{
    m_communicator->callDeviceFunction(calls);
}

const QHash<QUuid, Model::DeviceMode> &EndDevicesListModel::modesTable() const
{
    return m_communicator->cache().deviceModes();
}

const QHash<QUuid, Model::DeviceState> &EndDevicesListModel::statesTable() const
{
    return m_communicator->cache().deviceStates();
}

// The result points into the gateway model's own vector, so it holds only until that model changes
// its rows. Callers use it at once and copy the title out.
const DevicesListModelBase::Item *EndDevicesListModel::findGateway(const QUuid &uid) const
{
    const std::vector<Item> &gateways = m_hostDevices->devices();
    const auto found = std::find_if(gateways.cbegin(), gateways.cend(), [&uid](const Item &item) {
        return item.descriptor.uid == uid;
    });
    return found == gateways.cend() ? nullptr : &*found;
}

bool EndDevicesListModel::radioExists(const Model::DeviceDescriptor &descriptor) const
{
    return m_hostDevices->containsDevice(descriptor.radioUid);
}

// An unknown gateway gives an empty title, the same as updateRadioInfo writes, so a new row and a
// refreshed one agree.
QString EndDevicesListModel::radioTitle(const Model::DeviceDescriptor &descriptor,
                                        const Model::DeviceTypeInfo &) const
{
    const Item *gateway = findGateway(descriptor.radioUid);
    return gateway ? gateway->prettyString : QString();
}

int EndDevicesListModel::radioTransport(const Model::DeviceDescriptor &descriptor) const
{
    return transportOf(findGateway(descriptor.radioUid));
}

// Each value is compared before it is stored, and only its own role is announced, so an update
// that changes nothing for a row notifies no view.
void EndDevicesListModel::updateRadioInfo()
{
    for (int row = 0; row < int(m_items.size()); ++row) {
        Item &item = m_items[std::size_t(row)];
        const Item *gateway = findGateway(item.descriptor.radioUid);
        // A device without a radio is valid with no gateway; one with hasRadio set and no gateway
        // found is not.
        const bool valid = gateway || !item.hasRadio;
        if (valid != item.isRadioValid) {
            item.isRadioValid = valid;
            notifyRow(row, {IsRadioValidRole});
        }
        const QString title = gateway ? gateway->prettyString : QString();
        if (title != item.radioString) {
            item.radioString = title;
            notifyRow(row, {RadioStringRole});
        }
        // The row's deviceType holds the gateway's transport, not a property of the device itself,
        // and falls back to None when the gateway disappears.
        const int transport = transportOf(gateway);
        if (transport != item.deviceType) {
            item.deviceType = transport;
            notifyRow(row, {DeviceTypeRole});
        }
    }
}
