// The "device_output/<type url>" nodes: hand the values of their linked inputs, one per
// writable state field of a device type, to the device property queue for the devices of
// that type in the instance's zones, and withdraw them when destroyed. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"
#include "model/devicetypeinfo.h"

#include <QByteArray>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <vector>

class Device;
class DevicesControllerBase;

class ActionDeviceOutputNode : public ActionNode
{
    Q_OBJECT

public:
    ActionDeviceOutputNode(ActionInstance *instance, const QString &typeId);
    ~ActionDeviceOutputNode() override;

    static Model::NodeDescription nodeDescription();
    static void addDeviceTypePorts(Model::NodeDescription &description,
                                   const Model::DeviceTypeInfo &type);
    static Model::NodeDescription descriptionForType(const DevicesControllerBase *controller,
                                                     const QString &typeId);

    // Fixes the zone filter and the devices for this build.
    void postInit() override;

protected:
    void evaluate() override;

private:
    std::vector<std::shared_ptr<Device>> selectDevices() const;

    QUrl url;
    std::vector<std::shared_ptr<Device>> devices;
    QSet<QUuid> zoneFilterSet;
    // What every run hands to the queue, made once rather than per run.
    std::vector<Device *> targets; // devices, unowned; per build
    std::vector<QByteArray> inputKeys; // the input ports' names in UTF-8, in port order
};
