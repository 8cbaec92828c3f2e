// The "logic/..." nodes: AND, OR, NOT and XOR of truth values or, in bit mode, of 64-bit
// integers bit by bit. Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionBoolLogicNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int { And = 0, Or = 1, Not = 2, Xor = 3 };

    ActionBoolLogicNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give And.
    static Operation operationFromTypeId(const QString &type);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    Operation operation;
};
