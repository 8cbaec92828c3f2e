// The "enum" node: turns an item index into an Enum value; its item texts travel with
// the blueprint but take no part in the result. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionEnumNode : public ActionNode
{
    Q_OBJECT

public:
    explicit ActionEnumNode(ActionInstance *instance);

    static Model::NodeDescription nodeDescription();

protected:
    void evaluate() override;
};
