// The "flowcontrol/..." nodes: route a value to an output or withhold it (Void) by a
// condition, by the presence of a signal, or by state kept between runs (once, flip-flop,
// on change). Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionFlowControlNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        Gate = 0,
        ReverseGate = 1,
        Branch = 2,
        Once = 3,
        FlipFlop = 4,
        Changed = 5,
        OnVoidInput = 6,
        IsInputNotVoid = 7,
    };

    ActionFlowControlNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give Gate.
    static Operation operationFromTypeId(const QString &type);
    // Empty for values outside the enumeration.
    static QString typeIdOf(Operation operation);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    Operation operation;
    // Once: the data has passed; flip-flop: the second output is next.
    bool stateFlag = false;
    // Changed: the last value passed on.
    Model::TypedValue lastValue;
};
