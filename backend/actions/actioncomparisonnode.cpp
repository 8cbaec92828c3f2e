/*
 * Compares two inputs and outputs a Bool. The type id chooses the operation in the constructor;
 * evaluate() converts the second value to the type of the first, gets an ordering from
 * compareByFirstType(), and reads the operation's answer from that ordering. Since the first input
 * sets the type, swapping the inputs may change more than the direction of the comparison.
 */
#include "actions/actioncomparisonnode.h"

#include "actions/actionnodetypetable.h"

#include <array>
#include <compare>

using Model::TypedValue;

namespace {

struct ComparisonRow
{
    const char *type;
    const char *name;
};

// A row's position is its Operation number, from 0 for compare/lesser to 5 for compare/noteq.
// Reordering either side alone would attach ids to the wrong operation.
const std::array<ComparisonRow, 6> comparisonRows = {{
        {"compare/lesser", "< Меньше"},
        {"compare/greater", "> Больше"},
        {"compare/equals", "= Равно"},
        {"compare/lesseroreq", "<= Меньше или равно"},
        {"compare/greateroreq", ">= Больше или равно"},
        {"compare/noteq", "!= Не равно"},
}};

// Unordered only for a NaN double.
std::partial_ordering compareByFirstType(const TypedValue &first, const TypedValue &second)
{
    switch (first.type) {
    case TypedValue::Integer:
        return first.toInteger() <=> second.toInteger();
    case TypedValue::Enum:
        // Enum values compare by the selected index; their texts play no part.
        return first.toEnumIndex() <=> second.toEnumIndex();
    case TypedValue::Double:
        return first.toDouble() <=> second.toDouble();
    case TypedValue::Bool:
        return first.toBool() <=> second.toBool();
    case TypedValue::String: {
        // Text order, not numeric: "10" is less than "9" because '1' comes before '9'. Case
        // counts, so "a" and "A" differ.
        const int order = QString::compare(first.toString(), second.toString(),
                                           Qt::CaseSensitive);
        return order <=> 0;
    }
    case TypedValue::List:
        // Only the lengths count: two lists of two elements are equal whatever they hold.
        return first.toList().size() <=> second.toList().size();
    case TypedValue::Entity: {
        const QUuid a = first.toEntity().uid;
        const QUuid b = second.toEntity().uid;
        // Entities are equal when their uids are. Less and greater follow QUuid's own order, which
        // says nothing about names or positions.
        if (a == b)
            return std::partial_ordering::equivalent;
        return a < b ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    // An empty first value is equivalent to any second one, so Equals, LesserOrEq and GreaterOrEq
    // answer true and the other three false.
    case TypedValue::Void:
        break;
    }
    return std::partial_ordering::equivalent;
}

} // namespace

// Resolved twice, since `operation` is not yet set while the base class is being built.
ActionComparisonNode::ActionComparisonNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(operationFromTypeId(type)))
    , operation(operationFromTypeId(type))
{ }

ActionComparisonNode::Operation ActionComparisonNode::operationFromTypeId(const QString &type)
{
    return operationOfType(comparisonRows, type, Lesser);
}

QString ActionComparisonNode::typeIdOf(Operation operation)
{
    return typeOfOperation(comparisonRows, operation);
}

Model::NodeDescription ActionComparisonNode::nodeDescription(Operation operation)
{
    // An operation outside the table gets an empty id and an empty name; there is no fallback to a
    // first row here.
    Model::NodeDescription description(typeIdOf(operation), QString());
    if (const ComparisonRow *row = operationRow(comparisonRows, operation))
        description.name = QString::fromUtf8(row->name);
    description.category = QStringLiteral("Сравнения");
    description.helpText = QStringLiteral(
            "Сравнивает первый вход со вторым и выдает результат в виде логического значения.");
    // Both inputs are declared with an empty type list; the type to compare in is settled in
    // evaluate().
    description.inputs.push_back(Model::InputDeclaration(
            QStringLiteral("input1"), QStringLiteral("Значение 1"), {}, QString(), TypedValue()));
    description.inputs.push_back(Model::InputDeclaration(
            QStringLiteral("input2"), QStringLiteral("Значение 2"), {}, QString(), TypedValue()));
    description.outputs.push_back(Model::InputDeclaration(QStringLiteral("result"),
                                                          QStringLiteral("Результат"),
                                                          {TypedValue::Bool}, QString(),
                                                          TypedValue()));
    return description;
}

void ActionComparisonNode::evaluate()
{
    const TypedValue &first = input(QStringLiteral("input1")).effectiveValue();
    // Built by hand as a value of the first one's type: the converted payload and the type must be
    // set together, because compareByFirstType() looks at `first.type` alone and reads both values
    // accordingly.
    TypedValue second;
    second.payload = input(QStringLiteral("input2")).effectiveValue().convertedPayload(first.type);
    second.type = first.type;

    const std::partial_ordering order = compareByFirstType(first, second);
    bool outcome = false;
    // When a NaN makes the ordering unordered, the tests against 0 are false except `!=`. NotEq
    // then answers true and the other five false, even for NaN against NaN.
    switch (operation) {
    case Lesser:
        outcome = order < 0;
        break;
    case Greater:
        outcome = order > 0;
        break;
    case Equals:
        outcome = order == 0;
        break;
    case LesserOrEq:
        outcome = order <= 0;
        break;
    case GreaterOrEq:
        outcome = order >= 0;
        break;
    case NotEq:
        outcome = order != 0;
        break;
    }
    output(QStringLiteral("result")).setValue(TypedValue::fromBool(outcome));
}
