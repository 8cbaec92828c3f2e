// The "timeops/..." nodes: a time text from integer components and back, comparison and
// difference of two times, a millisecond interval added to a time, and a time formatted
// for display in a locale. Times are texts in the server's local time. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionTimeOpsNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        ToString = 0,
        FromString = 1,
        Compare = 2,
        DifferenceMs = 3,
        AddIntervalMs = 4,
        Format = 5,
    };

    ActionTimeOpsNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give FromString.
    static Operation operationFromTypeId(const QString &type);
    // Values outside the enumeration give "timeops/tostring".
    static QString typeIdOf(Operation operation);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    void evaluateToString();
    void evaluateFromString();
    void evaluateCompare();
    void evaluateDifference();
    void evaluateAddInterval();
    void evaluateFormat();

    Operation operation;
};
