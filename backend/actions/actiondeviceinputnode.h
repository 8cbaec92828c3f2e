// The "device_input/<type url>" nodes: read, as lists, the state fields and manual-mode
// flags of the devices of one device type in the instance's zones, and start a run of
// the instance when a followed value changes (20 ms after the last of a burst). Lives in
// its instance's thread.
#pragma once

#include "actions/actionzonereadingnode.h"
#include "model/devicetypeinfo.h"

#include <QSet>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class Device;
class DevicesControllerBase;

class ActionDeviceInputNode : public ActionZoneReadingNode
{
    Q_OBJECT

public:
    ActionDeviceInputNode(ActionInstance *instance, const QString &typeId);

    static Model::NodeDescription nodeDescription();
    static void addDeviceTypePorts(Model::NodeDescription &description,
                                   const Model::DeviceTypeInfo &type);
    static Model::NodeDescription descriptionForType(const DevicesControllerBase *controller,
                                                     const QString &typeId);

    void postInit() override;

public slots:
    void propertyNotifier();
    void modeNotifier();

protected:
    void evaluate() override;
    void refreshOutputs() override;

private:
    // Absent: every device counts.
    std::optional<QSet<QUuid>> zoneFilter();
    void updateDeviceOutputs();
    void updateManualOutput();

    QUrl url;
};
