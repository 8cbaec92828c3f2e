/*
 * Describes a node with a list of texts and an index, and on evaluation outputs the index alone as
 * an Enum value.
 */
#include "actions/actionenumnode.h"

using Model::TypedValue;

ActionEnumNode::ActionEnumNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionEnumNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("enum"), QStringLiteral("Перечисление"));
    description.category = QStringLiteral("Типы данных");
    const QString list = QStringLiteral("list");
    const QString index = QStringLiteral("index");
    description.properties.push_back(Model::PropertyDeclaration(
            list, QStringLiteral("Значения"), TypedValue::fromList({}),
            Model::ListLimits(TypedValue::String, 0, 2147483647)));
    description.properties.push_back(Model::PropertyDeclaration(
            index, QStringLiteral("Индекс"), TypedValue::fromInteger(0), Model::ValueLimits()));
    // Both inputs pass the name of the property they share a name with as the fourth argument,
    // where the output passes an empty string, so a name changed in one place must change in the
    // other.
    description.inputs.push_back(Model::InputDeclaration(list, QStringLiteral("Значение"),
                                                         {TypedValue::List}, list, TypedValue()));
    description.inputs.push_back(Model::InputDeclaration(index, QStringLiteral("Индекс"),
                                                         {TypedValue::Integer}, index,
                                                         TypedValue()));
    description.outputs.push_back(Model::InputDeclaration(QStringLiteral("value"),
                                                          QStringLiteral("Перечисление"),
                                                          {TypedValue::Enum}, QString(),
                                                          TypedValue()));
    return description;
}

void ActionEnumNode::evaluate()
{
    // The list is not consulted: with three texts and an index of 7 the number 7 still goes into
    // the EnumValue. The cast keeps only values within the qint32 range intact.
    const auto index = qint32(property(QStringLiteral("index")).effectiveValue().toInteger());
    output(QStringLiteral("value")).setValue(TypedValue::fromEnum(Model::EnumValue(index)));
}
