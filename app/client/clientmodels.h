// The list models and controllers the shell publishes to QML, one of each per shell: built
// after the communicator, members in the order each needs the ones before it (the users
// model before every model that filters by its whitelist, the gateways before the devices,
// the devices before the zones and faults), torn down in reverse. GUI thread.
#pragma once

#include "models/actionslistmodel.h"
#include "models/buttonslistmodel.h"
#include "models/colortheme.h"
#include "models/devicefaultsprovider.h"
#include "models/enddeviceslistmodel.h"
#include "models/enddevicestypeslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/hostdevicestypeslistmodel.h"
#include "models/imageitemslistmodel.h"
#include "models/indicatorslistmodel.h"
#include "models/radiodeviceslistmodel.h"
#include "models/scheduledayslistmodel.h"
#include "models/shopcontroller.h"
#include "models/shoppartslistmodel.h"
#include "models/statistics/devicepoweronstatisticslistmodel.h"
#include "models/statistics/devicestatisticsprovidermodel.h"
#include "models/userslistmodel.h"
#include "models/view3dcamerapointslistmodel.h"
#include "models/view3ditemslistmodel.h"
#include "models/zoneslistmodel.h"

class QQmlContext;

class ClientModels
{
public:
    explicit ClientModels(AbstractBackendCommunicator *communicator);
    ClientModels(const ClientModels &) = delete;
    ClientModels &operator=(const ClientModels &) = delete;

    // Sets the context properties of the models, in the order the screens expect them.
    void publish(QQmlContext *context);

    ColorTheme colorTheme;
    ShopController shopController;
    ScheduleDaysListModel schedules;
    UsersListModel users;
    EndDevicesTypesListModel deviceTypes;
    HostDevicesTypesListModel hostDeviceTypes;
    HostDevicesListModel hostDevices;
    EndDevicesListModel devices;
    DeviceFaultsProvider deviceFaults;
    ShopPartsListModel shopParts;
    ZonesListModel zones;
    ButtonsListModel buttons;
    ImageItemsListModel imageItems;
    ActionsListModel actions;
    IndicatorsListModel indicators;
    RadioDevicesListModel radioDevices;
    View3DItemsListModel view3DItems;
    View3DCameraPointsListModel view3DCameraPoints;
    DevicePowerOnStatisticsListModel powerOnStatistics;
    DeviceStatisticsProviderModel deviceStatistics;
};
