/*
 * Feeds the inherited type list with gateway types by connecting the communicator's
 * routerDevicesTypesReceived signal to onDeviceTypesUpdated; all other behaviour is the base's.
 */
#include "models/hostdevicestypeslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"

HostDevicesTypesListModel::HostDevicesTypesListModel(AbstractBackendCommunicator *communicator,
                                                     QObject *parent)
    : DeviceTypesListModelBase(communicator, parent)
{
    connect(communicator, &AbstractBackendCommunicator::routerDevicesTypesReceived, this,
            &HostDevicesTypesListModel::onDeviceTypesUpdated);
}
