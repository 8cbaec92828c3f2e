/*
 * Converts two kinds of entity: an indicator, and the state of an indicator, which carries just
 * the values that are set. The two share the keys for opacity, icon and colours, so the same name
 * serves in both. The indicator's reader fills in zero or empty for most missing attributes,
 * whereas the state's reader leaves a missing one unset, which keeps "not given" apart from "given
 * as empty". The change rules cover the indicator alone.
 */
#include "conversion/jsonapiindicator.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace {

const QString opacityKey = u"opacity"_s;
const QString textColorKey = u"text_color"_s;
const QString iconKey = u"icon"_s;
const QString iconColorKey = u"icon_color"_s;
const QString displayDeviceKey = u"display_value_device"_s;
const QString displayPropertyKey = u"display_value_property"_s;

// Presence of the key decides, not the value: a missing key leaves the field as it was, while a
// key whose value cannot be converted still sets the field, to T's default. T is taken from the
// field, so each caller gets the conversion its member needs.
template<typename T>
void setIfPresent(std::optional<T> &field, const QVariantMap &attributes, const QString &key)
{
    const auto found = attributes.constFind(key);
    if (found != attributes.cend())
        field = found->value<T>();
}

} // namespace

namespace JsonAPI::Indicator {

QVariant toVariant(const Model::Indicator &indicator)
{
    Entity entity(u"indicator"_s, uidText(indicator.uid));
    entity.setAttribute(u"part_uid"_s, uidText(indicator.partUid));
    entity.setAttribute(u"label"_s, indicator.label);
    entity.setAttribute(u"x"_s, indicator.x);
    entity.setAttribute(u"y"_s, indicator.y);
    entity.setAttribute(u"width"_s, indicator.width);
    entity.setAttribute(u"height"_s, indicator.height);
    entity.setAttribute(textColorKey, indicator.textColor);
    entity.setAttribute(iconColorKey, indicator.iconColor);
    entity.setAttribute(iconKey, indicator.icon);
    entity.setAttribute(u"indicator_type"_s, indicator.indicatorType);
    entity.setAttribute(u"horizontal_alignment"_s, indicator.horizontalAlignment);
    // Device and property are written together or not at all, since the reader accepts them as a
    // pair only.
    if (indicator.displayValue) {
        entity.setAttribute(displayDeviceKey, uidText(indicator.displayValue->device));
        entity.setAttribute(displayPropertyKey, indicator.displayValue->property);
    }
    entity.setAttribute(opacityKey, indicator.opacity);
    return entity.toVariant();
}

Model::Indicator fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::Indicator indicator;
    indicator.uid = uidFromVariant(entity.id);
    indicator.partUid = uidFromVariant(attributes.value(u"part_uid"_s));
    indicator.label = attributes.value(u"label"_s).toString();
    indicator.height = attributes.value(u"height"_s).toDouble();
    indicator.width = attributes.value(u"width"_s).toDouble();
    indicator.y = attributes.value(u"y"_s).toDouble();
    indicator.x = attributes.value(u"x"_s).toDouble();
    indicator.textColor = attributes.value(textColorKey).toString();
    indicator.iconColor = attributes.value(iconColorKey).toString();
    indicator.icon = attributes.value(iconKey).toString();
    // A missing type or alignment reads as 0, which is also the lowest number the change rules
    // allow; the upper limits are not checked here.
    indicator.indicatorType = attributes.value(u"indicator_type"_s).toUInt();
    indicator.horizontalAlignment = attributes.value(u"horizontal_alignment"_s).toUInt();
    // One key without the other is ignored, so a half-given pair never yields a display value with
    // an empty device or property made up for the missing half.
    if (attributes.contains(displayDeviceKey) && attributes.contains(displayPropertyKey)) {
        indicator.displayValue
                = Model::Indicator::DisplayValue{uidFromVariant(attributes.value(displayDeviceKey)),
                                                 attributes.value(displayPropertyKey).toString()};
    }
    if (const auto opacity = attributes.constFind(opacityKey); opacity != attributes.cend())
        indicator.opacity = opacity->toDouble();
    return indicator;
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // The shared plan item rules come first and are told which key holds this item's text; the
    // indicator's own attributes are appended to them.
    Model::AttributeRules rules = planItemRules(u"label"_s);
    rules.insert(rules.end(),
                 {Rule::text(textColorKey), Rule::text(iconColorKey), Rule::text(iconKey),
                  // Text or value; left, right, centre or justified.
                  Rule::numbered(u"indicator_type"_s, 0, 1),
                  Rule::numbered(u"horizontal_alignment"_s, 0, 3),
                  // A text indicator shows none.
                  Rule::uid(displayDeviceKey, u"devices"_s).optional(),
                  Rule::text(displayPropertyKey).naming(u"device_properties"_s).optional(),
                  Rule::number(opacityKey).defaulted()});
    return rules;
}

} // namespace JsonAPI::Indicator

namespace JsonAPI::IndicatorState {

QVariant toVariant(const Model::IndicatorState &state)
{
    Entity entity(u"indicator_state"_s, uidText(state.uid));
    // The test is whether the optional holds a value, not what the value is: an opacity of 0 or an
    // empty text is sent, and only an unset field is left out. Testing the value itself would lose
    // a change to 0 or to no text.
    if (state.opacity)
        entity.setAttribute(opacityKey, *state.opacity);
    if (state.icon)
        entity.setAttribute(iconKey, *state.icon);
    if (state.iconColor)
        entity.setAttribute(iconColorKey, *state.iconColor);
    if (state.text)
        entity.setAttribute(u"text"_s, *state.text);
    if (state.textColor)
        entity.setAttribute(textColorKey, *state.textColor);
    return entity.toVariant();
}

Model::IndicatorState fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::IndicatorState state(uidFromVariant(entity.id));
    // An entity with nothing but "text" gives a state in which the text is set and the other four
    // fields stay as the constructor left them. A field added to the writer needs its line here as
    // well, or it is dropped on reading.
    setIfPresent(state.opacity, attributes, opacityKey);
    setIfPresent(state.icon, attributes, iconKey);
    setIfPresent(state.iconColor, attributes, iconColorKey);
    setIfPresent(state.text, attributes, u"text"_s);
    setIfPresent(state.textColor, attributes, textColorKey);
    return state;
}

} // namespace JsonAPI::IndicatorState
