// The "variable" node: keeps a value under a name in its instance's variables from one
// run to the next, so a graph can hand a value backwards along its links. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionVariableNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionVariableNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;

private:
    ActionProperty &nameProperty;
    ActionInput &valueInput;
    ActionInput &initialInput;
    ActionOutput &loadOutput;
};
