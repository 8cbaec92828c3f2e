// The "property_control/number" and "property_control/enum" nodes: a value of a running
// blueprint that operators change without editing the blueprint (a number in a range or
// an item of a list). Each operator change runs the instance once with "activation"
// true; a variable name keeps the value in one of the instance's variables. Lives in its
// instance's thread, used under the instance's run lock.
#pragma once

#include "actions/actionnode.h"

class ActionPropertyControlNode : public ActionNode
{
    Q_OBJECT

public:
    enum Kind { Number = 0, Enum = 1 };

    // "property_control/enum" exactly gives an enumeration control, any other type id a
    // number control.
    ActionPropertyControlNode(ActionInstance *instance, const QString &typeId);

    static Model::NodeDescription nodeDescription(Kind kind);
    static QString typeIdForKind(Kind kind);
    static bool isEnumTypeId(const QString &typeId);

    Kind kind() const { return m_kind; }
    // Called by the instance, under its run lock, when an operator's value arrived.
    Q_INVOKABLE void setActivation(bool activation);

protected:
    void evaluate() override;

private:
    Kind m_kind;
    bool m_activation = false;
};
