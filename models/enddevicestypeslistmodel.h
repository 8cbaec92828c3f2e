// The end-device types of the connected server: context property "deviceTypesListModel".
#pragma once

#include "models/devicetypeslistmodelbase.h"

class EndDevicesTypesListModel : public DeviceTypesListModelBase
{
    Q_OBJECT

public:
    explicit EndDevicesTypesListModel(AbstractBackendCommunicator *communicator,
                                      QObject *parent = nullptr);
};
