/*
 * Binds the shared device list to the gateways. Three connections carry the devices, their states
 * and their types to handlers inherited from the base class. Edits and function calls go the other
 * way, straight to the communicator; no request alters a row here, so an edit shows once a signal
 * brings it back.
 */
#include "models/hostdeviceslistmodel.h"

#include <utility>

HostDevicesListModel::HostDevicesListModel(AbstractBackendCommunicator *communicator,
                                           QObject *parent, const Clock &clock)
    : DevicesListModelBase(communicator, parent, clock)
{
    BackendDataCache *cache = &communicator->cache();
    connect(communicator, &AbstractBackendCommunicator::routerDevicesReceived, this,
            &HostDevicesListModel::onDevicesUpdated);
    // States are announced by the data cache, the same object statesTable reads; devices and types
    // come from the communicator itself.
    connect(cache, &BackendDataCache::routerDevicesStatesChanged, this,
            &HostDevicesListModel::onDeviceStatesUpdated);
    connect(communicator, &AbstractBackendCommunicator::routerDevicesTypesReceived, this,
            &HostDevicesListModel::onDeviceTypesUpdated);
}

void HostDevicesListModel::requestAddDevices(
        const std::vector<Model::DeviceDescriptor> &descriptors, const QJSValue &callback,
        AbstractBackendCommunicator::ErrorsCallback answer)
{
    // Adding is the one request with a script function to wrap, for the new uids; the error answer
    // is moved on and is spent here.
    m_communicator->addRouterDevices(descriptors, immediateUidCallback(callback), std::move(answer));
}

void HostDevicesListModel::requestChangeDevices(
        const std::vector<Model::DeviceDescriptor> &descriptors,
        AbstractBackendCommunicator::ErrorsCallback answer)
{
    m_communicator->changeRouterDevices(descriptors, std::move(answer));
}

void HostDevicesListModel::requestRemoveDevices(
        const std::vector<Model::DeviceDescriptor> &descriptors)
{
    m_communicator->removeRouterDevices(descriptors);
}

void HostDevicesListModel::requestDeviceFunctionCalls(
        const std::vector<Model::DeviceFunctionCall> &calls) const
{
    m_communicator->callRouterDeviceFunction(calls);
}

const QHash<QUuid, Model::DeviceState> &HostDevicesListModel::statesTable() const
{
    return m_communicator->cache().routerDeviceStates();
}

QString HostDevicesListModel::radioTitle(const Model::DeviceDescriptor &,
                                         const Model::DeviceTypeInfo &typeInfo) const
{
    // Decided by the type alone: the descriptor is ignored, and a type without a radio gives a
    // null string.
    return typeInfo.hasRadio ? QStringLiteral("") : QString();
}
