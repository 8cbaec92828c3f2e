// The "type/..." nodes: a constant of one value type set in the blueprint, or, with its
// input linked, a converter that turns whatever arrives into that type and holds it.
// Lives in its instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionBasicTypeNode : public ActionNode
{
    Q_OBJECT

public:
    enum ValueKind : int {
        IntegerKind = 0,
        DoubleKind = 1,
        BoolKind = 2,
        StringKind = 3,
        ListKind = 4,
        EnumKind = 5,
    };

    ActionBasicTypeNode(ActionInstance *instance, const QString &type);

    // Unknown type ids give IntegerKind.
    static ValueKind kindFromTypeId(const QString &type);
    // Kinds outside the enumeration give the IntegerKind description.
    static Model::NodeDescription nodeDescription(ValueKind kind);

protected:
    void evaluate() override;

private:
    ValueKind kind;
};
