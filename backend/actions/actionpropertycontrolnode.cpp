/*
 * Describes and runs the two kinds of property control node. The type id picks the kind in the
 * constructor, and the kind decides which properties and inputs the node gets. An operator's value
 * arrives in the "value" property, with setActivation() called before the run. evaluate() then
 * settles that property against the optional variable and reports the activation for that one run.
 */
#include "actions/actionpropertycontrolnode.h"

#include "actions/actioninstance.h"
#include "model/valuelimits.h"

#include <limits>

using Model::InputDeclaration;
using Model::PropertyDeclaration;
using Model::TypedValue;
using Model::ValueLimits;

namespace {

const QString enumControlTypeId = QStringLiteral("property_control/enum");
const QString numberControlTypeId = QStringLiteral("property_control/number");

constexpr int longestControlText = std::numeric_limits<int>::max();
// The lower limit is this value negated, because numeric_limits<double>::min() is the smallest
// positive normal number and not the most negative one.
constexpr double largestControlDouble = std::numeric_limits<double>::max();

} // namespace

// The base class is built before m_kind, so the member can't be read for its argument and the kind
// is worked out from the type id a second time.
ActionPropertyControlNode::ActionPropertyControlNode(ActionInstance *instance,
                                                     const QString &typeId)
    : ActionNode(instance, nodeDescription(isEnumTypeId(typeId) ? Enum : Number))
    , m_kind(isEnumTypeId(typeId) ? Enum : Number)
{ }

QString ActionPropertyControlNode::typeIdForKind(Kind kind)
{
    return kind == Enum ? enumControlTypeId : numberControlTypeId;
}

bool ActionPropertyControlNode::isEnumTypeId(const QString &typeId)
{
    return typeId == enumControlTypeId;
}

Model::NodeDescription ActionPropertyControlNode::nodeDescription(Kind kind)
{
    const bool isEnum = kind == Enum;
    Model::NodeDescription description(typeIdForKind(kind),
                                       isEnum ? QStringLiteral("Управление перечислением")
                                              : QStringLiteral("Управление числом"));
    description.category = QStringLiteral("Взаимодействие с пользователем");
    description.helpText = QStringLiteral(
            "Ввод значений для активного действия. Позволяет менять параметры выполняемого "
            "действия в пределах его активности без редактирования конфигурации");

    const ValueLimits anyText = ValueLimits::fromStringLimits(0, longestControlText, QString());
    const ValueLimits anyDouble = ValueLimits::fromDoubleLimits(-largestControlDouble, largestControlDouble);
    const QString descriptionText = QStringLiteral("Описание");
    const QString value = QStringLiteral("Значение");
    const QString valueHelp = QStringLiteral("Текущее значение");

    std::vector<PropertyDeclaration> &properties = description.properties;
    properties.emplace_back(
            QStringLiteral("description"), descriptionText, TypedValue::fromString(QString()),
            anyText,
            QStringLiteral("Описание для этого значения, отображается для пользователя. Если "
                           "пусто, то отображается внешнее название для свойства 'Значение'. "
                           "Если внешнее название для свойства тоже пусто, то название не "
                           "отображается"));
    properties.emplace_back(
            QStringLiteral("variable"), QStringLiteral("Имя переменной"),
            TypedValue::fromString(QString()), anyText,
            QStringLiteral("Опциональное имя переменной, если указано, то значение свойства "
                           "записывается и считывается из этой переменной"));
    properties.emplace_back(QStringLiteral("control"), QStringLiteral("Вид"),
                            TypedValue::fromEnum(Model::EnumValue(0)),
                            ValueLimits::fromEnumLimits(
                                    {QStringLiteral("Кнопки"), QStringLiteral("Переключатель"),
                                     QStringLiteral("Ползунок"), QStringLiteral("Меню")}),
                            QStringLiteral("Вид элемента управления, отображаемый для "
                                           "пользователя"));
    // An enumeration holds a whole number from 0 and needs the list; a number control holds a
    // double and gets a range with a step instead. Both call the property "value", which lets
    // evaluate() serve them without asking for the kind.
    if (isEnum) {
        properties.emplace_back(QStringLiteral("list"), QStringLiteral("Пункты"),
                                TypedValue::fromList({}),
                                ValueLimits::fromListLimits(TypedValue::String, 0, longestControlText));
        properties.emplace_back(QStringLiteral("value"), value, TypedValue::fromInteger(0),
                                ValueLimits::fromIntegerLimits(0, 9007199254740991LL), valueHelp);
    } else {
        properties.emplace_back(QStringLiteral("min"), QStringLiteral("От"),
                                TypedValue::fromDouble(0), anyDouble,
                                QStringLiteral("Минимальное возможное значение"));
        properties.emplace_back(QStringLiteral("max"), QStringLiteral("До"),
                                TypedValue::fromDouble(100), anyDouble,
                                QStringLiteral("Максимальное возможное значение"));
        properties.emplace_back(QStringLiteral("step"), QStringLiteral("Шаг"),
                                TypedValue::fromDouble(20), anyDouble,
                                QStringLiteral("Шаг между промежуточными значениями"));
        properties.emplace_back(QStringLiteral("value"), value, TypedValue::fromDouble(0),
                                anyDouble, valueHelp);
    }

    const std::vector<TypedValue::Type> number = {TypedValue::Double, TypedValue::Integer};
    // The name is given twice, for the input and for the property it is tied to, so an input added
    // here must match a property declared above for the same kind.
    const auto bound = [&description](const QString &name, const QString &text,
                                      const std::vector<TypedValue::Type> &accepted) {
        description.inputs.emplace_back(name, text, accepted, name, TypedValue());
    };
    if (isEnum) {
        bound(QStringLiteral("list"), QStringLiteral("Пункты"), {TypedValue::List});
    } else {
        bound(QStringLiteral("min"), QStringLiteral("От"), number);
        bound(QStringLiteral("max"), QStringLiteral("До"), number);
        bound(QStringLiteral("step"), QStringLiteral("Шаг"), number);
    }
    bound(QStringLiteral("description"), descriptionText, {TypedValue::String});
    bound(QStringLiteral("value"), value, number);

    // Tied to no property, hence the empty name: evaluate() sets it. The "value" output below
    // names the "value" property instead, and evaluate() does not write to that output.
    description.outputs.emplace_back(
            QStringLiteral("activation"), QStringLiteral("Активация действия"),
            std::vector<TypedValue::Type>{TypedValue::Bool}, QString(), TypedValue(),
            QStringLiteral("Истинное значение, если действие было запущено из-за изменения "
                           "этого свойства"));
    description.outputs.emplace_back(QStringLiteral("value"), value, number,
                                     QStringLiteral("value"), TypedValue());
    return description;
}

// The flag lasts for one run, as evaluate() clears it at its end, so it has to be set just before
// the run that carries the operator's value.
void ActionPropertyControlNode::setActivation(bool activation)
{
    m_activation = activation;
}

// Decides which way the value goes between property and variable. With the variable at 5 and the
// property at 0, a plain run without a link makes the property 5. An operator's 7 then makes the
// variable 7, and the next plain run reads 7 back.
void ActionPropertyControlNode::evaluate()
{
    ActionProperty &valueProperty = property(QStringLiteral("value"));
    const QString name = property(QStringLiteral("variable")).effectiveValue().toString();
    ActionInstance *owner = instance();
    if (!name.isEmpty()) {
        // An operator's value wins over the variable. Taken the other way round, the old variable
        // would overwrite what the operator has just set.
        if (m_activation) {
            owner->setVariable(name, valueProperty.effectiveValue());
        } else {
            const TypedValue current = owner->variable(name);
            // A linked input, or a variable that holds nothing yet, makes the property the source.
            // Otherwise the variable is the source, so controls that share a name in one instance
            // follow the same value.
            if (input(QStringLiteral("value")).isLinked() || current.isVoid())
                owner->setVariable(name, valueProperty.effectiveValue());
            else
                valueProperty.setValue(current);
        }
    }
    output(QStringLiteral("activation")).setValue(TypedValue::fromBool(m_activation));
    m_activation = false;
}
