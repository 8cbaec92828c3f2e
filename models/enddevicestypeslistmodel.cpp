/*
 * Feeds the inherited type list from the communicator: each devicesTypesReceived signal goes
 * straight to the base's update slot, which holds all row handling.
 */
#include "models/enddevicestypeslistmodel.h"

#include "communicator/abstractbackendcommunicator.h"

EndDevicesTypesListModel::EndDevicesTypesListModel(AbstractBackendCommunicator *communicator,
                                                   QObject *parent)
    : DeviceTypesListModelBase(communicator, parent)
{
    connect(communicator, &AbstractBackendCommunicator::devicesTypesReceived, this,
            &EndDevicesTypesListModel::onDeviceTypesUpdated);
}
