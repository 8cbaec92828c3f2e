// The "output_mode" node: asks, in every run, for manual or automatic mode of every
// device of the instance's zones through the device property queue's mode arbitration,
// and withdraws its wish when destroyed. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

#include <memory>
#include <vector>

class Device;

class ActionOutputModeNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionOutputModeNode(ActionInstance *instance);
    ~ActionOutputModeNode() override;

    static Model::NodeDescription nodeDescription();

    void postInit() override;

protected:
    void evaluate() override;

private:
    // The build's devices, held so that the release at destruction reaches the same
    // devices even after the instance has taken a fresh list.
    std::vector<std::shared_ptr<Device>> devices;
    std::vector<Device *> targets; // devices, unowned: made once per build, not per run
};
