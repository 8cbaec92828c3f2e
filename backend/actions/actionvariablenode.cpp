/*
 * Lets a graph store a value under a name and read it back, with the storage held by the action
 * instance and not by the node. Nodes of one instance that use the same name therefore work on the
 * same variable without being connected. Each evaluation may seed the variable, then store the
 * incoming value, then load the result.
 */
#include "actions/actionvariablenode.h"

#include "actions/actioninstance.h"
#include "model/valuelimits.h"

using Model::TypedValue;

// The lookups work only because the base class has already received the description, and their
// names must match those in nodeDescription.
ActionVariableNode::ActionVariableNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
    , nameProperty(property(QStringLiteral("name")))
    , valueInput(input(QStringLiteral("input")))
    , initialInput(input(QStringLiteral("initial")))
    , loadOutput(output(QStringLiteral("output")))
{ }

Model::NodeDescription ActionVariableNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("variable"),
                                       QStringLiteral("Переменная"));
    description.category = QStringLiteral("Типы данных");
    description.helpText = QStringLiteral(
            "Хранит данные между выполнениями действия. Позволяет передавать данные 'назад' по "
            "графу действия");
    description.inputs.push_back(Model::InputDeclaration(QStringLiteral("input"),
                                                         QStringLiteral("Сохранить"), {},
                                                         QString(), TypedValue::fromInteger(0))
                                         .setHelpText(QStringLiteral("Данные для сохранения")));
    description.inputs.push_back(
            Model::InputDeclaration(QStringLiteral("initial"),
                                    QStringLiteral("Начальное значение"), {TypedValue::Void},
                                    QString(), TypedValue())
                    .setHelpText(QStringLiteral(
                            "Начальное содержимое переменной, если на вход 'Сохранить' еще не "
                            "пришли данные")));
    description.outputs.push_back(
            Model::InputDeclaration(QStringLiteral("output"), QStringLiteral("Загрузить"), {},
                                    QString(), TypedValue())
                    .setHelpText(QStringLiteral(
                            "Загружает и выдает текущее значение переменной")));
    description.properties.push_back(
            Model::PropertyDeclaration(QStringLiteral("name"),
                                       QStringLiteral("Название переменной"),
                                       TypedValue::fromString(QString()),
                                       Model::ValueLimits(TypedValue::String))
                    .setHelpText(QStringLiteral(
                            "Уникальное название переменной в пределах этого действия. Все узлы "
                            "с одинаковыми названиями относятся к одной переменной")));
    return description;
}

void ActionVariableNode::evaluate()
{
    const QString name = nameProperty.effectiveValue().toString();
    ActionInstance *owner = instance();
    // Seeds the variable only while it is void, so the initial value never overwrites stored data.
    // With initial 5 and an incoming 7, the first run stores 5, then 7, and loads 7.
    if (owner->variable(name).isVoid() && !initialInput.isVoid())
        owner->setVariable(name, initialInput.effectiveValue());
    // The link is tested because the input is declared with a default of 0, which an unlinked,
    // read-only node must not write over the shared value.
    if (valueInput.isLinked() && !valueInput.isVoid())
        owner->setVariable(name, valueInput.effectiveValue());
    // Loading comes last so that the output shows what this evaluation stored. A node of the same
    // name evaluated earlier in the run has already loaded the previous value.
    if (loadOutput.isLinked())
        loadOutput.setValue(owner->variable(name));
}
