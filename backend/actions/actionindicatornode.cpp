/*
 * Turns the linked inputs that carry a signal into claims on properties of one indicator and lets
 * the ownership registry decide what is written. evaluate only collects keys and calls acquire;
 * the input values reach the IndicatorsController in onGained, and onLost removes them again.
 * postInit has to run before the first evaluate, because it creates the subscription the claims go
 * through. The port table ties each property to its input by name, both for claiming and for
 * writing.
 */
#include "actions/actionindicatornode.h"

#include "actions/actionpanelnodesupport.h"
#include "model/valuelimits.h"
#include "state/indicatorscontroller.h"

#include <array>
#include <optional>

using Model::TypedValue;

namespace {

// The drivable properties in the order the node claims them, with their inputs.
struct IndicatorPropertyPort
{
    ActionIndicatorProperty property;
    const char *input;
};

// A further property needs a row here, an input of the same name in nodeDescription and a case in
// indicatorTextField; without the row evaluate would not claim it.
constexpr std::array<IndicatorPropertyPort, 5> indicatorPropertyPorts = {{
        {ActionIndicatorProperty::Opacity, "opacity"},
        {ActionIndicatorProperty::Text, "text"},
        {ActionIndicatorProperty::TextColor, "textColor"},
        {ActionIndicatorProperty::Icon, "icon"},
        {ActionIndicatorProperty::IconColor, "iconColor"},
}};

QString indicatorInputName(ActionIndicatorProperty property)
{
    for (const IndicatorPropertyPort &port : indicatorPropertyPorts) {
        if (port.property == property)
            return QLatin1String(port.input);
    }
    return {};
}

// Returns a reference into the given state, so callers assign to or reset the field in place.
// Opacity is not a string field and would end up at iconColor, so setIndicatorField and
// clearIndicatorField handle it before calling this.
std::optional<QString> &indicatorTextField(Model::IndicatorState &state, ActionIndicatorProperty property)
{
    switch (property) {
    case ActionIndicatorProperty::Text:
        return state.text;
    case ActionIndicatorProperty::TextColor:
        return state.textColor;
    case ActionIndicatorProperty::Icon:
        return state.icon;
    case ActionIndicatorProperty::IconColor:
    case ActionIndicatorProperty::Opacity:
        break;
    }
    return state.iconColor;
}

void setIndicatorField(Model::IndicatorState &state, ActionIndicatorProperty property,
              const TypedValue &value)
{
    if (property == ActionIndicatorProperty::Opacity)
        state.opacity = value.toDouble();
    else
        indicatorTextField(state, property) = value.toString();
}

void clearIndicatorField(Model::IndicatorState &state, ActionIndicatorProperty property)
{
    if (property == ActionIndicatorProperty::Opacity)
        state.opacity.reset();
    else
        indicatorTextField(state, property).reset();
}

} // namespace

// The random uid keeps two nodes that drive the same indicator apart in the registry.
ActionIndicatorNode::ActionIndicatorNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
    , m_subscriberUid(QUuid::createUuid())
{ }

ActionIndicatorNode::~ActionIndicatorNode() = default;

Model::NodeDescription ActionIndicatorNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("indicator"), QStringLiteral("Индикатор"));
    description.category = QStringLiteral("Взаимодействие с пользователем");
    description.helpText = QStringLiteral(
            "Изменяет отображаемую информацию на выбранном индикаторе. Если на каком-то входе "
            "нет сигнала, то отображается последнее установленное значение");
    description.properties.emplace_back(
            QStringLiteral("indicator"), QStringLiteral("Индикатор"),
            TypedValue::fromIndicatorUid(QUuid()),
            Model::ValueLimits::fromEntityLimits(Model::EntityKind::Indicator, {}, false),
            QStringLiteral("Управляемый индикатор"));
    const std::vector<TypedValue::Type> text = {TypedValue::String, TypedValue::Void};
    const QString colorHint = QStringLiteral(". Задается в виде строки #RRGGBB или #AARRGGBB");
    // Opacity alone has a default other than Void, 1.0. evaluate claims only linked inputs, so
    // this default by itself does not make the node take over the opacity.
    description.inputs.emplace_back(
            QStringLiteral("opacity"), QStringLiteral("Видимость"),
            std::vector<TypedValue::Type>{TypedValue::Double, TypedValue::Void}, QString(),
            TypedValue::fromDouble(1.0),
            QStringLiteral("Видимость индикатора, где 0 - полностью невидимый, 1 - полностью "
                           "видимый. Промежуточные значения задают прозрачность"));
    description.inputs.emplace_back(QStringLiteral("text"), QStringLiteral("Текст"), text,
                                    QString(), TypedValue(),
                                    QStringLiteral("Текст, отображаемый на индикаторе"));
    description.inputs.emplace_back(QStringLiteral("textColor"), QStringLiteral("Цвет текста"),
                                    text, QString(), TypedValue(),
                                    QStringLiteral("Цвет текста индикатора") + colorHint);
    description.inputs.emplace_back(
            QStringLiteral("icon"), QStringLiteral("Иконка"), text, QString(), TypedValue(),
            QStringLiteral("Название иконки в виде строки. Для списка иконок смотрите редактор "
                           "индикатора"));
    description.inputs.emplace_back(QStringLiteral("iconColor"), QStringLiteral("Цвет иконки"),
                                    text, QString(), TypedValue(),
                                    QStringLiteral("Цвет иконки индикатора") + colorHint);
    return description;
}

IndicatorsController *ActionIndicatorNode::indicatorsController() const
{
    ActionsController *controller = owningActionsController(*this);
    return controller ? controller->indicatorsController() : nullptr;
}

void ActionIndicatorNode::postInit()
{
    ActionsController *controller = owningActionsController(*this);
    if (!controller)
        return;
    // Both callbacks capture this, so the subscription has to end with the node, which is why it
    // is held as a member.
    m_ownership = controller->indicatorOwnership().subscribe(
            m_subscriberUid, [this](const QSet<IndicatorPropertyKey> &keys) { onGained(keys); },
            [this](const QSet<IndicatorPropertyKey> &keys) { onLost(keys); });
}

void ActionIndicatorNode::evaluate()
{
    const QUuid wanted = property(QStringLiteral("indicator")).effectiveValue().toEntity().uid;
    // Switching from one indicator to another first gives up the keys of the old one, then claims
    // those of the new one below. A switch to a null uid ends after the release.
    if (wanted != m_indicatorUid) {
        if (!m_indicatorUid.isNull())
            m_ownership.releaseAll();
        m_indicatorUid = wanted;
    }
    if (m_indicatorUid.isNull())
        return;
    // An input without a signal keeps its property as last written, and the claim on it.
    QSet<IndicatorPropertyKey> keys;
    for (const IndicatorPropertyPort &port : indicatorPropertyPorts) {
        const ActionInput &in = input(QLatin1String(port.input));
        if (in.isLinked() && !in.isVoid())
            keys.insert({m_indicatorUid, port.property});
    }
    // Also for keys already driven: the registry's answer is what writes the new values.
    m_ownership.acquire(keys);
}

// Writes the current input values for the granted keys. They are merged into the state read from
// the controller, so fields the node does not drive keep their contents, and one setIndicatorState
// call covers them all.
void ActionIndicatorNode::onGained(const QSet<IndicatorPropertyKey> &keys)
{
    IndicatorsController *indicators = indicatorsController();
    if (!indicators)
        return;
    Model::IndicatorState state;
    for (const IndicatorPropertyKey &key : keys) {
        // The state is loaded with the first key and reused for the rest, so the keys of one call
        // must belong to the same indicator; evaluate claims them that way.
        if (state.uid.isNull())
            state = indicators->indicatorState(key.uid);
        const TypedValue value = input(indicatorInputName(key.property)).effectiveValue();
        // The input can be Void by the time a claim is granted, for instance when another node
        // lets go later; the field then stays as it is.
        if (!value.isVoid())
            setIndicatorField(state, key.property, value);
    }
    if (!state.uid.isNull())
        indicators->setIndicatorState(state);
}

// Resets the fields of the lost keys in the state as it stands now, leaving the other fields
// alone. An unset optional differs from an empty text, so assigning an empty string would not do
// the same.
void ActionIndicatorNode::onLost(const QSet<IndicatorPropertyKey> &keys)
{
    IndicatorsController *indicators = indicatorsController();
    if (!indicators)
        return;
    Model::IndicatorState state;
    for (const IndicatorPropertyKey &key : keys) {
        if (state.uid.isNull())
            state = indicators->indicatorState(key.uid);
        clearIndicatorField(state, key.property);
        indicators->setIndicatorState(state);
    }
}
