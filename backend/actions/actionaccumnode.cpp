/*
 * Adds the "value" input to a sum kept between runs, or puts the sum back to the "initial"
 * property, and outputs the result. nodeDescription() declares the keys that postInit() and
 * evaluate() look up by text, so a key must be renamed in both places. postInit() has to come
 * before the first run, since it loads the starting sum.
 */
#include "actions/actionaccumnode.h"

using Model::TypedValue;

ActionAccumNode::ActionAccumNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionAccumNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("accumulator"),
                                       QStringLiteral("Аккумулятор"));
    description.category = QStringLiteral("Математические операции");
    description.helpText = QStringLiteral(
            "Накапливает значение при каждом выполнении узла и отдает его на выход");
    description.properties.push_back(Model::PropertyDeclaration(
            QStringLiteral("initial"), QStringLiteral("Начальное значение"),
            TypedValue::fromDouble(0.0), Model::ValueLimits(TypedValue::Double),
            QStringLiteral("Начальное значение аккумулятора")));
    description.inputs.push_back(Model::InputDeclaration(
            QStringLiteral("value"), QStringLiteral("Слагаемое"),
            {TypedValue::Integer, TypedValue::Double}, QString(), TypedValue::fromDouble(0.0),
            QStringLiteral("Число, прибавляемое к значению аккумулятора")));
    description.inputs.push_back(Model::InputDeclaration(
            QStringLiteral("reset"), QStringLiteral("Сброс"), {TypedValue::Bool}, QString(),
            TypedValue::fromBool(false),
            QStringLiteral("Сброс аккумулятора на начальное значение")));
    // Outputs are declared with the same InputDeclaration type as inputs. This key equals that of
    // the addend; input() and output() look them up separately.
    description.outputs.push_back(Model::InputDeclaration(
            QStringLiteral("value"), QStringLiteral("Накопленное значение"),
            {TypedValue::Integer, TypedValue::Double}, QString(), TypedValue(),
            QStringLiteral("Значение, хранимое в аккумуляторе")));
    return description;
}

void ActionAccumNode::postInit()
{
    // Without this the first run would add to the member's 0.0 and ignore "initial".
    accumulated = property(QStringLiteral("initial")).effectiveValue().toDouble();
}

void ActionAccumNode::evaluate()
{
    // Reset wins over the addend, which that run drops. With initial 10 and value 2.5, two runs
    // give 12.5 and 15, a run with reset true gives 10, and the next without it 12.5. "initial" is
    // read again here, not remembered from postInit().
    if (input(QStringLiteral("reset")).effectiveValue().toBool())
        accumulated = property(QStringLiteral("initial")).effectiveValue().toDouble();
    else
        accumulated += input(QStringLiteral("value")).effectiveValue().toDouble();
    // The sum leaves as a Double even when the addends were integers.
    output(QStringLiteral("value")).setValue(TypedValue::fromDouble(accumulated));
}
