#include "actions/actionzonereadingnode.h"

#include "actions/actioninstance.h"
#include "devices/device.h"

ActionZoneReadingNode::ActionZoneReadingNode(ActionInstance *instance,
                                             const Model::NodeDescription &description)
    : ActionNode(instance, description)
{
    notifyTimer.setInterval(20);
    notifyTimer.setSingleShot(true);
    connect(&notifyTimer, &QTimer::timeout, this, &ActionZoneReadingNode::onNotifyTimeout);
}

ActionZoneReadingNode::~ActionZoneReadingNode()
{
    // A device that dies with its last pointer here must not reach a half-destroyed node.
    for (const std::shared_ptr<Device> &device : devices) {
        if (!device)
            continue;
        disconnect(device.get(), nullptr, this, nullptr);
        if (device->stateData())
            disconnect(device->stateData(), nullptr, this, nullptr);
    }
    devices.clear();
}

void ActionZoneReadingNode::reportActivation(const QString &output)
{
    this->output(output).setValue(Model::TypedValue::fromBool(activated));
    activated = false;
}

void ActionZoneReadingNode::onNotifyTimeout()
{
    refreshOutputs();
    if (property(QStringLiteral("signal")).value().toBool()) {
        activated = true;
        // Refused while a run is in progress; the activation then waits for the next run.
        instance()->tryExecute();
    }
}
