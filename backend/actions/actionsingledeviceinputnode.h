// The "device/<type url>" nodes: follow one chosen device, of any zone, and output its
// state fields and parameters one value per port; each notified write of a followed
// state field starts a run of the instance. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"
#include "model/devicetypeinfo.h"

#include <QMetaObject>
#include <QUuid>
#include <QVariant>

#include <memory>

class Device;
class DevicesControllerBase;

class ActionSingleDeviceInputNode : public ActionNode
{
    Q_OBJECT

public:
    ActionSingleDeviceInputNode(ActionInstance *instance, const QString &typeId);
    ~ActionSingleDeviceInputNode() override;

    static Model::NodeDescription nodeDescription();
    static void addDeviceTypePorts(Model::NodeDescription &description,
                                   const Model::DeviceTypeInfo &type);
    static Model::NodeDescription descriptionForType(const DevicesControllerBase *controller,
                                                     const QString &typeId);

    void postInit() override;

protected:
    void evaluate() override;

private:
    QUuid chosenDevice();
    // Switches to the device of the uid and takes its current values; the same uid again
    // changes nothing.
    void subscribe(const QUuid &uid);
    void onDevicePropertyChanged(Device *device, const QString &name, const QVariant &value);

    QUuid deviceUid;
    std::shared_ptr<Device> device;
    QMetaObject::Connection writeConnection;
    bool activated = false;
};
