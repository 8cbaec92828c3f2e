// The "listops/..." nodes: join, index, slice, search, reduce and sort lists, convert
// bytes to and from hexadecimal text, and walk a list by running the whole instance once
// per element (foreach). Lives in its instance's thread; the foreach continuation is a
// queued call in that thread.
#pragma once

#include "actions/actionnode.h"

class ActionListOpsNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        Concat = 0,
        GetByIndex = 1,
        Slice = 2,
        Average = 3,
        Accumulate = 4,
        Max = 5,
        Min = 6,
        Length = 7,
        IndexOf = 8,
        ForEach = 9,
        Sort = 10,
        FromHex = 11,
        ToHex = 12,
    };

    ActionListOpsNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give Concat.
    static Operation operationFromTypeId(const QString &type);
    // Empty for values outside the enumeration.
    static QString typeIdOf(Operation operation);
    static Model::NodeDescription nodeDescription(Operation operation);

protected:
    void evaluate() override;

private:
    void evaluateForEach(const std::vector<Model::TypedValue> &list);

    Operation operation;
    // Foreach: the element the next run emits, and whether that run advances.
    qint64 iterationIndex = 0;
    bool activatedByIteration = true;
};
