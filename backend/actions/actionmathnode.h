// The "math/..." nodes: arithmetic, power, minimum and maximum, absolute value,
// trigonometry, clamping and rounding. Integer inputs give 64-bit integer results that
// wrap on overflow; any other input switches the node to doubles. Lives in its
// instance's thread.
#pragma once

#include "actions/actionnode.h"

class ActionMathNode : public ActionNode
{
    Q_OBJECT

public:
    enum Operation : int {
        Add = 0,
        Sub = 1,
        Mul = 2,
        Div = 3,
        Pow = 4,
        Max = 5,
        Min = 6,
        Abs = 7,
        Trig = 8,
        ATrig = 9,
        Clamp = 10,
        Round = 11,
    };

    ActionMathNode(ActionInstance *instance, const QString &type);

    static Model::NodeDescription nodeDescription(Operation operation);
    // Empty for values outside the enumeration.
    static QString typeForOperation(Operation operation);
    // Unknown type ids give Add.
    static Operation operationForType(const QString &type);

protected:
    void evaluate() override;

private:
    void evaluateInteger(qint64 a, qint64 b);
    void evaluateReal(const Model::TypedValue &a, const Model::TypedValue &b);
    void evaluateTrig(double value, bool inverse);
    void evaluateRound(double value);

    Operation operation;
};
