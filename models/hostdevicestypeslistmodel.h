// The gateway (host) device types of the connected server: context property
// "hostDevicesTypesListModel".
#pragma once

#include "models/devicetypeslistmodelbase.h"

class HostDevicesTypesListModel : public DeviceTypesListModelBase
{
    Q_OBJECT

public:
    explicit HostDevicesTypesListModel(AbstractBackendCommunicator *communicator,
                                       QObject *parent = nullptr);
};
