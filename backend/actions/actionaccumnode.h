// The "accumulator" node: a running sum that grows by its addend on every run of its
// instance and falls back to its initial value while reset is true. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionAccumNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionAccumNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

    void postInit() override;

protected:
    void evaluate() override;

private:
    double accumulated = 0.0;
};
