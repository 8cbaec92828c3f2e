// The "compare/..." nodes: compare their first input with their second, after turning
// the second into the first one's type, and output the answer as a Bool. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionComparisonNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        Lesser = 0,
        Greater = 1,
        Equals = 2,
        LesserOrEq = 3,
        GreaterOrEq = 4,
        NotEq = 5,
    };

    ActionComparisonNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give Lesser.
    static Operation operationFromTypeId(const QString &type);
    // Empty for values outside the enumeration.
    static QString typeIdOf(Operation operation);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    Operation operation;
};
