/*
 * Describes and runs six node types that differ by value type and share one class. The type id is
 * turned into a ValueKind, and the kind picks the texts, default value, accepted inputs and output
 * type of the description. At run time the kinds behave alike: a linked input is copied into the
 * "value" property, and an unlinked one leaves the property alone. Adding a kind means extending
 * the enumeration, the table and the default value together.
 */
#include "actions/actionbasictypenode.h"

#include "actions/actionnodetypetable.h"

#include <array>

using Model::TypedValue;

namespace {

// One node type's id, texts and output type. The texts are UTF-8 bytes, so they have to go through
// QString::fromUtf8. A row does not name its ValueKind: its position in the table is the link.
struct BasicTypeKindRow
{
    const char *type;
    const char *name;
    const char *propertyDescription;
    TypedValue::Type valueType;
    const char *helpText;
};

// Rows stand in the order of the ValueKind numbers, from 0 for type/integer to 5 for type/enum.
// Moving a row without renumbering the enumeration would give a type id the kind of another.
const std::array<BasicTypeKindRow, 6> basicTypeKindRows = {{
        {"type/integer", "Целое число", "Значение", TypedValue::Integer,
         "Задает целое число или приводит другой тип данных к целому числу"},
        {"type/double", "Дробное число", "Значение", TypedValue::Double,
         "Задает дробное число или приводит другой тип данных к дробному числу"},
        {"type/bool", "Логическое значение", "Истина", TypedValue::Bool,
         "Задает логическое значение - Истина или Ложь - или приводит другие типы к "
         "логическому значению. Числа ложны, если они равны 0; строки и списки ложны, если "
         "они пусты."},
        {"type/string", "Строка", "Содержимое", TypedValue::String,
         "Задает текстовую строку или приводит другие типы к строке"},
        {"type/list", "Список", "Содержимое", TypedValue::List,
         "Задает список из значений выбранного типа"},
        {"type/enum", "Перечисление", "Содержимое", TypedValue::Enum,
         "Задает перечисление. Перечисление это список строк и индекс текущей выбранной "
         "строки. В большинстве случаев может выступать как целое число, но позволяет "
         "пользователю выбрать читаемое текстовое обозначение вместо числа"},
}};

// The starting content of the "value" property, in the type of the kind. IntegerKind leaves the
// switch by break, so a number outside the enumeration also ends at integer 0.
TypedValue basicTypeDefault(ActionBasicTypeNode::ValueKind kind)
{
    switch (kind) {
    case ActionBasicTypeNode::DoubleKind:
        return TypedValue::fromDouble(0.0);
    case ActionBasicTypeNode::BoolKind:
        return TypedValue::fromBool(false);
    case ActionBasicTypeNode::StringKind:
        return TypedValue::fromString(QString());
    case ActionBasicTypeNode::ListKind:
        return TypedValue::fromList({});
    case ActionBasicTypeNode::EnumKind:
        return TypedValue::fromEnum(Model::EnumValue(0));
    case ActionBasicTypeNode::IntegerKind:
        break;
    }
    return TypedValue::fromInteger(0);
}

// Bool and Enum list the types they take; the other four kinds return an empty list. Enum leaves
// out Bool, String and List, while Bool includes them.
std::vector<TypedValue::Type> basicTypeAcceptedInputs(ActionBasicTypeNode::ValueKind kind)
{
    switch (kind) {
    case ActionBasicTypeNode::BoolKind:
        return {TypedValue::Bool, TypedValue::Integer, TypedValue::Double, TypedValue::String,
                TypedValue::List, TypedValue::Enum};
    case ActionBasicTypeNode::EnumKind:
        return {TypedValue::Integer, TypedValue::Double, TypedValue::Enum};
    default:
        return {};
    }
}

} // namespace

// The id is resolved twice because the base class is built before the member `kind`, which
// therefore cannot be read yet. Both calls give the same kind, IntegerKind for an unknown id.
ActionBasicTypeNode::ActionBasicTypeNode(ActionInstance *instance, const QString &type)
    : ActionNode(instance, nodeDescription(kindFromTypeId(type)))
    , kind(kindFromTypeId(type))
{ }

ActionBasicTypeNode::ValueKind ActionBasicTypeNode::kindFromTypeId(const QString &type)
{
    return operationOfType(basicTypeKindRows, type, IntegerKind);
}

Model::NodeDescription ActionBasicTypeNode::nodeDescription(ValueKind kind)
{
    // Must come before the dereference below: operationRow() gives null for a kind without a row,
    // and IntegerKind has one.
    if (!operationRow(basicTypeKindRows, kind))
        kind = IntegerKind;
    const BasicTypeKindRow &row = *operationRow(basicTypeKindRows, kind);
    Model::NodeDescription description(QString::fromUtf8(row.type), QString::fromUtf8(row.name));
    description.category = QStringLiteral("Типы данных");
    description.helpText = QString::fromUtf8(row.helpText);

    // One key serves the property, the input and the output. The two declarations also pass it as
    // their fourth argument, where nodes whose inputs have no property pass an empty string.
    // evaluate() relies on this: it writes the property and sets no output itself.
    const QString value = QStringLiteral("value");
    const bool integer = kind == IntegerKind;
    const QString integerText = QStringLiteral("Целое число");
    // The enum property gets EnumLimits with an empty list of strings; the other kinds get default
    // limits.
    description.properties.push_back(Model::PropertyDeclaration(
            value, QString::fromUtf8(row.propertyDescription), basicTypeDefault(kind),
            kind == EnumKind ? Model::ValueLimits(Model::EnumLimits(QStringList()))
                             : Model::ValueLimits(),
            integer ? integerText : QString()));
    description.inputs.push_back(Model::InputDeclaration(
            value, QStringLiteral("Значение"), basicTypeAcceptedInputs(kind), value, TypedValue(),
            integer ? QStringLiteral("Целое число или тип данных, приводимый к числу. У дробного "
                                     "числа будет отброшена дробная часть")
                    : QString()));
    description.outputs.push_back(Model::InputDeclaration(value, QStringLiteral("Значение"),
                                                          {row.valueType}, value, TypedValue(),
                                                          integer ? integerText : QString()));
    return description;
}

void ActionBasicTypeNode::evaluate()
{
    const ActionInput &source = input(QStringLiteral("value"));
    // Without a link the property keeps the constant set in the blueprint; writing the input's
    // value would overwrite it.
    if (!source.isLinked())
        return;
    // This method converts nothing itself: it hands over the value as the input gives it, whatever
    // the kind.
    property(QStringLiteral("value")).setValue(source.effectiveValue());
}
