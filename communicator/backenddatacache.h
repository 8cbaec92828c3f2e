// The client's copy of what the connected server last published (and of the two server
// times that come with replies), one stored value and one change signal per kind of record.
// It follows the communicator's receive signals; when the connection status falls back to
// Connecting or Disconnected it empties itself so that every view clears. Member of the
// communicator, in its thread (the GUI thread).
#pragma once

#include "model/actionblueprint.h"
#include "model/actionblueprintinstance.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/devicetypeinfo.h"
#include "model/fault.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/nodedescription.h"
#include "model/scheduleday.h"
#include "model/settings.h"
#include "model/shoppart.h"
#include "model/timeinfo.h"
#include "model/userinfo.h"
#include "model/view3dbundle.h"
#include "model/view3dcamerapoint.h"
#include "model/zone.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QUuid>

#include <vector>

class AbstractBackendCommunicator;

// No public method changes the data: the setters are private slots driven by the communicator's
// signals. A view needs both ways in, the getter for the value held now and the signal for later
// ones, because a signal is not repeated for a listener that connects after the record arrived.
class BackendDataCache : public QObject
{
    Q_OBJECT

public:
    // Reads `communicator`'s status; the communicator must outlive the cache.
    explicit BackendDataCache(AbstractBackendCommunicator *communicator,
                              QObject *parent = nullptr);

    // Each reference shows the current stored value, which the next update of its kind
    // replaces: keep a copy to hold on to the data.
    const QHash<QUuid, Model::ButtonState> &buttonStates() const { return m_buttonStates; }
    // The vectors hold the records in the order and number received. Nothing drops a repeated uid
    // from them, unlike in the tables keyed by uid.
    const std::vector<Model::UserInfo> &users() const { return m_users; }
    // The hash has no fixed order, and its value() gives a default-constructed state for an
    // unknown uid. Use contains() or find() to tell a device without a state from one whose state
    // has default fields.
    const QHash<QUuid, Model::DeviceState> &deviceStates() const { return m_deviceStates; }
    const std::vector<Model::DeviceTypeInfo> &deviceTypes() const { return m_deviceTypes; }
    const QHash<QUuid, Model::DeviceMode> &deviceModes() const { return m_deviceModes; }
    const std::vector<Model::NodeDescription> &actionNodes() const { return m_actionNodes; }
    const std::vector<Model::ShopPart> &shopParts() const { return m_shopParts; }
    const std::vector<Model::Zone> &zones() const { return m_zones; }
    const std::vector<Model::Button> &buttons() const { return m_buttons; }
    const std::vector<Model::Indicator> &indicators() const { return m_indicators; }
    const std::vector<Model::IndicatorState> &indicatorStates() const { return m_indicatorStates; }
    // Replaced independently of deviceStates(): a descriptor may have no state yet, and a stored
    // state may carry a uid that no descriptor here names. Its change signal is devicesChanged.
    const std::vector<Model::DeviceDescriptor> &deviceDescriptors() const
    {
        return m_deviceDescriptors;
    }
    const std::vector<Model::ActionBlueprint> &blueprints() const { return m_blueprints; }
    const std::vector<Model::ScheduleDay> &scheduleDays() const { return m_scheduleDays; }
    const std::vector<Model::ImageItem> &imageItems() const { return m_imageItems; }
    const Model::View3DBundle &view3DBundle() const { return m_view3DBundle; }
    const std::vector<Model::DevicePowerOnInfo> &powerOnStatistics() const
    {
        return m_powerOnStatistics;
    }
    // Kept when the connection falls, so until the next list arrives it may hold the points of the
    // previous server.
    const std::vector<Model::View3DCameraPoint> &view3DCameraPoints() const
    {
        return m_view3DCameraPoints;
    }
    // One fault per uid, in uid order. An entry may have code 0 for a device that is well again,
    // so check the code and not just whether the entry exists.
    const QMap<QUuid, Model::Fault> &faults() const { return m_faults; }
    // Maps a code to its text, from the server's table or from the default one, never a mix of
    // both. Empty from construction until one of them is stored.
    const QHash<int, QString> &faultCodes() const { return m_faultCodes; }
    const std::vector<Model::DeviceTypeInfo> &routerDeviceTypes() const
    {
        return m_routerDeviceTypes;
    }
    const std::vector<Model::DeviceDescriptor> &routerDevices() const { return m_routerDevices; }
    // A table apart from deviceStates(): a state reported for a router device is not entered
    // there.
    const QHash<QUuid, Model::DeviceState> &routerDeviceStates() const
    {
        return m_routerDeviceStates;
    }
    const std::vector<Model::ActiveAction> &activeActions() const { return m_activeActions; }
    const std::vector<Model::ZoneState> &zoneStates() const { return m_zoneStates; }
    // Default-constructed while hasSettings() is false. Check that first wherever a default could
    // be mistaken for the server's choice.
    const Model::Settings &settings() const { return m_settings; }
    // Whether `settings` is what the server connected now published; false from the end of
    // a connection until the next server's first record.
    bool hasSettings() const { return m_hasSettings; }
    // Holds a UTC value from construction on, so unlike time() it does not start out null. The
    // stored value does not advance by itself.
    const Model::TimeInfo &timeInfo() const { return m_timeInfo; }
    // The server time; null until one arrived.
    QDateTime time() const { return m_time; }

signals:
    // Emitted for a server's settings and also for the defaults on a reset; hasSettings() already
    // tells which of the two it is.
    void settingsChanged(const Model::Settings &settings);
    void buttonStatesChanged(const QHash<QUuid, Model::ButtonState> &states);
    void usersChanged(const std::vector<Model::UserInfo> &users);
    // `all` is the table after the change and `changed` the records just received. With A and B
    // stored and a report of B alone, `all` has two entries and `changed` one. On a reset both are
    // empty, so a listener that keeps its own items must drop them when `all` is empty.
    void devicesStatesChanged(const QHash<QUuid, Model::DeviceState> &all,
                              const std::vector<Model::DeviceState> &changed);
    void devicesTypesChanged(const std::vector<Model::DeviceTypeInfo> &types);
    void devicesModesChanged(const QHash<QUuid, Model::DeviceMode> &modes);
    // Pairs with time(). A reset sends a null time, so check isValid() before formatting it.
    void timeChanged(const QDateTime &time);
    // Pairs with timeInfo(), not with time(). On a reset it carries the UTC starting value, which
    // looks like any other time info.
    void systemTimeChanged(const Model::TimeInfo &time);
    void actionNodesChanged(const std::vector<Model::NodeDescription> &nodes);
    void shopPartsChanged(const std::vector<Model::ShopPart> &parts);
    void zonesChanged(const std::vector<Model::Zone> &zones);
    void buttonsChanged(const std::vector<Model::Button> &buttons);
    void indicatorsChanged(const std::vector<Model::Indicator> &indicators);
    void indicatorStatesChanged(const std::vector<Model::IndicatorState> &states);
    // Pairs with deviceDescriptors(); changes of state come through devicesStatesChanged.
    void devicesChanged(const std::vector<Model::DeviceDescriptor> &devices);
    void blueprintsChanged(const std::vector<Model::ActionBlueprint> &blueprints);
    void schedulesChanged(const std::vector<Model::ScheduleDay> &schedules);
    void imageItemsChanged(const std::vector<Model::ImageItem> &items);
    void view3DBundleChanged(const Model::View3DBundle &bundle);
    void powerOnStatisticsChanged(const std::vector<Model::DevicePowerOnInfo> &items);
    void view3DCameraPointsChanged(const std::vector<Model::View3DCameraPoint> &items);
    // Split like devicesStatesChanged, with both maps empty on a reset. A fault that has passed
    // shows up in `changed` as an entry with code 0, not as a missing key.
    void faultsChanged(const QMap<QUuid, Model::Fault> &all,
                       const QMap<QUuid, Model::Fault> &changed);
    // On a reset this carries the default texts, not an empty table.
    void faultCodesChanged(const QHash<int, QString> &faultCodes);
    void routerDevicesChanged(const std::vector<Model::DeviceDescriptor> &devices);
    void routerDevicesTypesChanged(const std::vector<Model::DeviceTypeInfo> &types);
    void routerDevicesStatesChanged(const QHash<QUuid, Model::DeviceState> &all,
                                    const std::vector<Model::DeviceState> &changed);
    void activeActionsChanged(const std::vector<Model::ActiveAction> &actions);
    void zoneStatesChanged(const std::vector<Model::ZoneState> &states);

private slots:
    // The slots named update merge into the stored table, those named set replace the value. A new
    // kind of record needs a member, a getter, a signal, a setter and a connection in the
    // constructor. It also needs a line in onBackendStatusChanged, unless it is meant to outlive
    // the connection like the camera points.
    void setButtonStates(const std::vector<Model::ButtonState> &value);
    void setUsers(const std::vector<Model::UserInfo> &value);
    void setDeviceStates(const std::vector<Model::DeviceState> &value);
    void updateDeviceStates(const std::vector<Model::DeviceState> &value);
    void setDeviceTypes(const std::vector<Model::DeviceTypeInfo> &value);
    void setDeviceModes(const std::vector<Model::DeviceMode> &value);
    void setActionNodes(const std::vector<Model::NodeDescription> &value);
    void setShopParts(const std::vector<Model::ShopPart> &value);
    void setZones(const std::vector<Model::Zone> &value);
    void setButtons(const std::vector<Model::Button> &value);
    void setIndicators(const std::vector<Model::Indicator> &value);
    void setDeviceDescriptors(const std::vector<Model::DeviceDescriptor> &value);
    void setBlueprints(const std::vector<Model::ActionBlueprint> &value);
    void setScheduleDays(const std::vector<Model::ScheduleDay> &value);
    void setSettings(const Model::Settings &value);
    void setTimeInfo(const Model::TimeInfo &value);
    void setTime(const QDateTime &value);
    void setImageItems(const std::vector<Model::ImageItem> &value);
    void setIndicatorStates(const std::vector<Model::IndicatorState> &value);
    void setView3DBundle(const Model::View3DBundle &value);
    void setPowerOnStatistics(const std::vector<Model::DevicePowerOnInfo> &value);
    void setView3DCameraPoints(const std::vector<Model::View3DCameraPoint> &value);
    void setFaults(const QMap<QUuid, Model::Fault> &value);
    void updateFaults(const QMap<QUuid, Model::Fault> &value);
    void setFaultCodes(const QHash<int, QString> &value);
    // Ends in setFaultCodes, so it announces the table like one that came from the server.
    void setFaultCodesDefault();
    void setRouterDeviceTypes(const std::vector<Model::DeviceTypeInfo> &value);
    void setRouterDevices(const std::vector<Model::DeviceDescriptor> &value);
    void setRouterDeviceStates(const std::vector<Model::DeviceState> &value);
    void updateRouterDeviceStates(const std::vector<Model::DeviceState> &value);
    void setActiveActions(const std::vector<Model::ActiveAction> &actions);
    void setZoneStates(const std::vector<Model::ZoneState> &newZoneStates);
    void onBackendStatusChanged();

private:
    // Not owned. After construction it is used only to read the status in onBackendStatusChanged.
    AbstractBackendCommunicator *m_communicator;
    QHash<QUuid, Model::ButtonState> m_buttonStates;
    std::vector<Model::UserInfo> m_users;
    QHash<QUuid, Model::DeviceState> m_deviceStates;
    std::vector<Model::DeviceTypeInfo> m_deviceTypes;
    QHash<QUuid, Model::DeviceMode> m_deviceModes;
    std::vector<Model::NodeDescription> m_actionNodes;
    std::vector<Model::ShopPart> m_shopParts;
    std::vector<Model::Zone> m_zones;
    std::vector<Model::Button> m_buttons;
    std::vector<Model::Indicator> m_indicators;
    std::vector<Model::IndicatorState> m_indicatorStates;
    std::vector<Model::DeviceDescriptor> m_deviceDescriptors;
    std::vector<Model::ActionBlueprint> m_blueprints;
    std::vector<Model::ScheduleDay> m_scheduleDays;
    std::vector<Model::ImageItem> m_imageItems;
    Model::View3DBundle m_view3DBundle;
    std::vector<Model::DevicePowerOnInfo> m_powerOnStatistics;
    std::vector<Model::View3DCameraPoint> m_view3DCameraPoints;
    QMap<QUuid, Model::Fault> m_faults;
    QHash<int, QString> m_faultCodes;
    std::vector<Model::DeviceTypeInfo> m_routerDeviceTypes;
    std::vector<Model::DeviceDescriptor> m_routerDevices;
    QHash<QUuid, Model::DeviceState> m_routerDeviceStates;
    std::vector<Model::ActiveAction> m_activeActions;
    std::vector<Model::ZoneState> m_zoneStates;
    Model::Settings m_settings;
    // Raised only by the handler of settingsReceived and lowered only by the reset. setSettings
    // leaves it alone, so a new caller of that setter has to set the flag itself, before the call.
    bool m_hasSettings = false;
    // Given its first value by the constructor, the same kind of value the reset stores.
    Model::TimeInfo m_timeInfo;
    QDateTime m_time;
};
