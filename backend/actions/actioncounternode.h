// The "step_counter" node: adds its step on every run of its instance and keeps the
// count between a minimum and a maximum, stopping at the bound it crossed or jumping to
// the other one. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionCounterNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionCounterNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;

private:
    qint64 currentValue = 0;
    bool firstRun = true;
};
