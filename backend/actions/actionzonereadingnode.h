// What the nodes that read the devices of their instance's zones share: the devices of
// their build, a quiet period of 20 ms that every device notification restarts and that
// ends in a refresh of the outputs and, while "signal" holds true, in a run of the
// instance, which the next evaluation reports as its activation. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

#include <QTimer>

#include <memory>
#include <vector>

class Device;

class ActionZoneReadingNode : public ActionNode
{
    Q_OBJECT

public:
    ActionZoneReadingNode(ActionInstance *instance, const Model::NodeDescription &description);
    // Cuts every connection from the devices to the node before it lets them go.
    ~ActionZoneReadingNode() override;

protected:
    // Restarts the quiet period.
    void notifyChange() { notifyTimer.start(); }
    // Reads the devices into the outputs.
    virtual void refreshOutputs() = 0;
    // Sets the output to whether this node started the run, and forgets it.
    void reportActivation(const QString &output);

    // Filled by postInit; the pointers keep the devices alive while the node lives.
    std::vector<std::shared_ptr<Device>> devices;

private:
    void onNotifyTimeout();

    QTimer notifyTimer;
    bool activated = false;
};
