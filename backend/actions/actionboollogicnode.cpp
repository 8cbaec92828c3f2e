/*
 * Computes one of four logic operations on its inputs, either as truth values or bit by bit. The
 * type id chooses the operation once, in the constructor, and the operation decides the
 * description and the number of inputs. The "bitMode" property is read at each run and decides how
 * the inputs are converted and which type the result has. Input names must stay the same in
 * nodeDescription() and evaluate().
 */
#include "actions/actionboollogicnode.h"

#include "actions/actionnodetypetable.h"

#include <array>

using Model::TypedValue;

namespace {

struct BoolLogicRow
{
    const char *type;
    const char *name;
};

// A row's position is its Operation number: and 0, or 1, not 2, xor 3. The rows hold no number, so
// the table and the enumeration have to change together.
const std::array<BoolLogicRow, 4> boolLogicRows = {{
        {"logic/and", "AND (И)"},
        {"logic/or", "OR (Или)"},
        {"logic/not", "NOT (Не)"},
        {"logic/xor", "XOR (Исключающее или)"},
}};

} // namespace

// The base class is built before the member `operation`, so the id is resolved once for each.
ActionBoolLogicNode::ActionBoolLogicNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationFromTypeId(type)))
    , operation(operationFromTypeId(type))
{ }

ActionBoolLogicNode::Operation ActionBoolLogicNode::operationFromTypeId(const QString &type)
{
    return operationOfType(boolLogicRows, type, And);
}

Model::NodeDescription ActionBoolLogicNode::nodeDescription(Operation operation)
{
    // An operation without a row becomes And before the row pointer is dereferenced. The inputs
    // below are then those of And too.
    if (!operationRow(boolLogicRows, operation))
        operation = And;
    const BoolLogicRow &row = *operationRow(boolLogicRows, operation);
    Model::NodeDescription description(QString::fromUtf8(row.type), QString::fromUtf8(row.name));
    description.category = QStringLiteral("Логические операции");
    description.helpText = QStringLiteral(
            "Логическая операция. Может оперировать как с полными значениями, так и с "
            "отдельными битами числа");
    description.properties.push_back(Model::PropertyDeclaration(
            QStringLiteral("bitMode"), QStringLiteral("Битовые операции"),
            TypedValue::fromBool(false), Model::ValueLimits(TypedValue::Bool),
            QStringLiteral("Включает режим битовых операций. Операции проводятся над каждым "
                           "битом входящих значений. В этом режиме входящие значение "
                           "преобразуются к целому числу")));
    const std::vector<TypedValue::Type> types = {TypedValue::Bool, TypedValue::Integer};
    // Not has a single input under the name "input"; the others have "input1" and "input2".
    // evaluate() branches on Not in the same way.
    const QStringList inputs = operation == Not
            ? QStringList{QStringLiteral("input")}
            : QStringList{QStringLiteral("input1"), QStringLiteral("input2")};
    for (const QString &name : inputs)
        description.inputs.push_back(Model::InputDeclaration(name, QStringLiteral("Значение"),
                                                             types, QString(), TypedValue()));
    // Both types are declared because the result is an Integer in bit mode and a Bool otherwise.
    description.outputs.push_back(Model::InputDeclaration(
            QStringLiteral("result"), QStringLiteral("Результат"), types, QString(), TypedValue()));
    return description;
}

void ActionBoolLogicNode::evaluate()
{
    const bool bitMode = property(QStringLiteral("bitMode")).effectiveValue().toBool();
    ActionOutput &result = output(QStringLiteral("result"));
    if (operation == Not) {
        const TypedValue &value = input(QStringLiteral("input")).effectiveValue();
        // The complement covers all 64 bits including the sign: 5 gives -6, and 0 gives -1.
        // Outside bit mode 5 counts as true and gives false.
        result.setValue(bitMode ? TypedValue::fromInteger(~value.toInteger())
                                : TypedValue::fromBool(!value.toBool()));
        return;
    }
    const TypedValue &first = input(QStringLiteral("input1")).effectiveValue();
    const TypedValue &second = input(QStringLiteral("input2")).effectiveValue();
    if (bitMode) {
        const qint64 a = first.toInteger();
        const qint64 b = second.toInteger();
        // Not has returned above, so the last branch is Xor. With 6 and 3, And gives 2, Or gives 7
        // and Xor gives 5.
        const qint64 bits = operation == And ? (a & b) : operation == Or ? (a | b) : (a ^ b);
        result.setValue(TypedValue::fromInteger(bits));
        return;
    }
    const bool a = first.toBool();
    const bool b = second.toBool();
    // For two truth values, being unequal is exclusive or. The same 6 and 3 are both true here, so
    // And and Or give true and Xor gives false.
    const bool truth = operation == And ? (a && b) : operation == Or ? (a || b) : (a != b);
    result.setValue(TypedValue::fromBool(truth));
}
