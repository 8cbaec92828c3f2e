#include "actions/actioncounternode.h"

#include <algorithm>

using Model::TypedValue;

ActionCounterNode::ActionCounterNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionCounterNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("step_counter"), QStringLiteral("Счетчик"));
    description.category = QStringLiteral("Математические операции");
    description.helpText = QStringLiteral(
            "Увеличивает свое значение на Шаг при каждом выполнении узла, начиная с "
            "Минимального значения и заканчивая Максимальным значением включительно. Если "
            "свойство Циклический счетчик истинно, то после достижения максимального значения, "
            "счетчик снова возвращается к минимальному значению");
    struct CounterSetting
    {
        const char *name;
        const char *text;
        TypedValue value;
        const char *help;
    };
    const CounterSetting settings[] = {
            {"step", "Шаг", TypedValue::fromInteger(1),
             "Размер шага счетчика - на какое число он увеличивает свое значение при каждом "
             "исполнении"},
            {"minimum", "Минимальное значение", TypedValue::fromInteger(0),
             "Нижняя граница значения счетчика"},
            {"maximum", "Максимальное значение", TypedValue::fromInteger(10),
             "Верхняя граница значения счетчика"},
            {"wrap", "Циклический счетчик", TypedValue::fromBool(true),
             "Если истина, сбрасывает счетчик на минимальное значение при достижении "
             "максимального"},
    };
    description.outputs.push_back(Model::InputDeclaration(
            QStringLiteral("value"), QStringLiteral("Значение"), {TypedValue::Integer},
            QString(), TypedValue(), QStringLiteral("Текущее значение счетчика")));
    for (const CounterSetting &setting : settings) {
        const QString name = QString::fromUtf8(setting.name);
        const QString text = QString::fromUtf8(setting.text);
        description.properties.push_back(Model::PropertyDeclaration(
                name, text, setting.value, Model::ValueLimits(), QString::fromUtf8(setting.help)));
        description.inputs.push_back(
                Model::InputDeclaration(name, text, {setting.value.type}, name, TypedValue()));
    }
    return description;
}

void ActionCounterNode::evaluate()
{
    const qint64 minimum = property(QStringLiteral("minimum")).effectiveValue().toInteger();
    const qint64 maximum = property(QStringLiteral("maximum")).effectiveValue().toInteger();
    const qint64 step = property(QStringLiteral("step")).effectiveValue().toInteger();
    const bool wrap = property(QStringLiteral("wrap")).effectiveValue().toBool();

    const qint64 start = firstRun ? minimum : currentValue;
    firstRun = false;
    const qint64 low = std::min(minimum, maximum);
    const qint64 high = std::max(minimum, maximum);

    // A sum past the 64-bit range lies beyond the bound on the step's side.
    qint64 next = 0;
    const bool overflow = __builtin_add_overflow(start, step, &next);
    const bool above = overflow ? step > 0 : next > high;
    const bool below = overflow ? step < 0 : next < low;
    if (above)
        currentValue = wrap ? low : high;
    else if (below)
        currentValue = wrap ? high : low;
    else
        currentValue = next;
    output(QStringLiteral("value")).setValue(TypedValue::fromInteger(currentValue));
}
