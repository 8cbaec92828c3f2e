/*
 * Converts panel buttons and their current states to and from JSON:API entities and gives the
 * rules for changes of both. A button is a full record: each attribute is written, and reading
 * fills every field. A state is a partial one, in which a key that is absent means "not told" and
 * leaves the field unset. Nothing is kept between calls.
 */
#include "conversion/jsonapibutton.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace JsonAPI::Button {

// An attribute added here is also needed in fromVariant and in changeRules; the three are tied
// together by their key texts alone.
QVariant toVariant(const Model::Button &button)
{
    Entity entity(u"button"_s, uidText(button.uid));
    entity.setAttribute(u"part_uid"_s, QVariant::fromValue(button.partUid));
    entity.setAttribute(u"name"_s, button.name);
    entity.setAttribute(u"x"_s, button.x);
    entity.setAttribute(u"y"_s, button.y);
    entity.setAttribute(u"width"_s, button.width);
    entity.setAttribute(u"height"_s, button.height);
    entity.setAttribute(u"on_color"_s, button.onColor);
    entity.setAttribute(u"off_color"_s, button.offColor);
    entity.setAttribute(u"toggle"_s, button.toggle);
    entity.setAttribute(u"visible"_s, button.visible);
    entity.setAttribute(u"blueprints"_s,
                        Model::ActionBlueprintInstance::listToVariant(button.blueprints));
    return entity.toVariant();
}

// Starts from a default button but overwrites every field, so the model's own defaults do not
// survive: an entity carrying only a name gives a button 0 wide and not visible.
Model::Button fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::Button button;
    button.uid = uidFromVariant(entity.id);
    button.partUid = uidFromVariant(attributes.value(u"part_uid"_s));
    button.name = attributes.value(u"name"_s).toString();
    button.x = attributes.value(u"x"_s).toDouble();
    button.y = attributes.value(u"y"_s).toDouble();
    button.width = attributes.value(u"width"_s).toDouble();
    button.height = attributes.value(u"height"_s).toDouble();
    button.onColor = attributes.value(u"on_color"_s).toString();
    button.offColor = attributes.value(u"off_color"_s).toString();
    button.toggle = attributes.value(u"toggle"_s).toBool();
    button.visible = attributes.value(u"visible"_s).toBool();
    button.blueprints = Model::ActionBlueprintInstance::listFromVariant(
            listFromVariant(attributes.value(u"blueprints"_s)));
    return button;
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // The rules shared by items on a plan come first, with "name" as the key of the text; what
    // only a button has is appended.
    Model::AttributeRules rules = planItemRules(u"name"_s);
    rules.insert(rules.end(),
                 {Rule::text(u"on_color"_s), Rule::text(u"off_color"_s), Rule::boolean(u"toggle"_s),
                  Rule::boolean(u"visible"_s),
                  Rule::list(u"blueprints"_s,
                             Rule::object({}, blueprintInstanceRules(u"blueprint"_s)))});
    return rules;
}

} // namespace JsonAPI::Button

namespace JsonAPI::ButtonState {

// A field that is unset is left out instead of being written as 0 or false, so the reader can tell
// "off" from "not told".
QVariant toVariant(const Model::ButtonState &state)
{
    Entity entity(u"button_state"_s, uidText(state.uid));
    if (state.state)
        entity.setAttribute(u"state"_s, *state.state);
    if (state.visible)
        entity.setAttribute(u"visible"_s, *state.visible);
    return entity.toVariant();
}

Model::ButtonState fromVariant(const Entity &entity)
{
    Model::ButtonState state(uidFromVariant(entity.id));
    // Looks for the key itself, as a plain value() would give 0 for a missing state and for a
    // state of 0 alike.
    if (const auto value = entity.attributes.constFind(u"state"_s);
        value != entity.attributes.cend())
        state.state = int(value->toUInt());
    if (const auto visible = entity.attributes.constFind(u"visible"_s);
        visible != entity.attributes.cend())
        state.visible = visible->toBool();
    return state;
}

// The upper bound is the largest int, 2147483647, so a state that passes goes through the unsigned
// conversion in fromVariant and into the int field unchanged.
Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // Each sets its field where it is present.
    return {Rule::integer(u"state"_s, 0, std::numeric_limits<int>::max()).optional(),
            Rule::boolean(u"visible"_s).optional()};
}

} // namespace JsonAPI::ButtonState
