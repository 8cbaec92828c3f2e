/*
 * Converts zones and zone states to JSON:API entities and back, and gives the rules for a client's
 * change of a zone. The two records treat missing values differently: a zone is written whole and
 * read whole, while a state carries just the fields that are set, so that a reader can tell an
 * untouched field from an emptied one. Rectangles and points travel as plain lists of numbers,
 * whose order the two list readers and the tuple rules both rely on. A new zone attribute has to
 * be added to the writer, the reader and the rules.
 */
#include "conversion/jsonapizone.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Position first, then size, not two corners: a rectangle at (1, 2) that is 30 wide and 40 high
// gives [1, 2, 30, 40].
QVariantList rectToList(const QRectF &rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// A list too short to give every coordinate leaves the rectangle empty.
QRectF rectFromList(const QVariant &value)
{
    const QVariantList list = JsonAPI::listFromVariant(value);
    if (list.size() < 4)
        return {};
    // Elements past the fourth are ignored, and one that is no number reads as 0.
    return {list[0].toDouble(), list[1].toDouble(), list[2].toDouble(), list[3].toDouble()};
}

// Fewer than two elements, or a value that is no list, give the point (0, 0).
QPointF pointFromList(const QVariant &value)
{
    const QVariantList list = JsonAPI::listFromVariant(value);
    if (list.size() < 2)
        return {};
    return {list[0].toDouble(), list[1].toDouble()};
}

} // namespace

namespace JsonAPI::Zone {

QVariant toVariant(const Model::Zone &zone)
{
    Entity entity(u"zone"_s, uidText(zone.uid));
    entity.setAttribute(u"part_uid"_s, uidText(zone.partUid));
    entity.setAttribute(u"name"_s, zone.name);
    entity.setAttribute(u"x"_s, zone.x);
    entity.setAttribute(u"y"_s, zone.y);
    entity.setAttribute(u"width"_s, zone.width);
    entity.setAttribute(u"height"_s, zone.height);
    entity.setAttribute(u"shape"_s, Model::zoneShapeToString(zone.shape));
    entity.setAttribute(u"shape_params"_s, zone.shapeParams);
    entity.setAttribute(u"text_shape"_s, Model::textShapeToString(zone.textShape));
    entity.setAttribute(u"text_label_geometry"_s, rectToList(zone.textLabelGeometry));
    entity.setAttribute(u"text_info_geometry"_s, rectToList(zone.textInfoGeometry));
    entity.setAttribute(u"max_text_size"_s, zone.maxTextSize);
    entity.setAttribute(u"faults_pos"_s, QVariantList{zone.faultsPos.x(), zone.faultsPos.y()});
    return entity.toVariant();
}

Model::Zone fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    Model::Zone zone;
    zone.uid = uidFromVariant(entity.id);
    zone.partUid = uidFromVariant(attributes.value(u"part_uid"_s));
    zone.name = attributes.value(u"name"_s).toString();
    zone.x = attributes.value(u"x"_s).toDouble();
    zone.y = attributes.value(u"y"_s).toDouble();
    zone.width = attributes.value(u"width"_s).toDouble();
    zone.height = attributes.value(u"height"_s).toDouble();
    zone.shape = Model::zoneShapeFromString(attributes.value(u"shape"_s).toString());
    zone.shapeParams = attributes.value(u"shape_params"_s).toMap();
    zone.textShape = Model::textShapeFromString(attributes.value(u"text_shape"_s).toString());
    zone.textLabelGeometry = rectFromList(attributes.value(u"text_label_geometry"_s));
    zone.textInfoGeometry = rectFromList(attributes.value(u"text_info_geometry"_s));
    zone.maxTextSize = attributes.value(u"max_text_size"_s).toInt();
    zone.faultsPos = pointFromList(attributes.value(u"faults_pos"_s));
    return zone;
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // A text's rectangle has a size no less than 0 as the zone's has.
    const auto rect = [](const QString &name) {
        // The elements go by position and so have empty names. [-5, 0, 0, 12] fits, as a position
        // may be negative, while [0, 0, -1, 12] does not.
        return Rule::tuple(name, {Rule::number({}), Rule::number({}), Rule::number({}, 0),
                                  Rule::number({}, 0)});
    };
    // The list starts with the rules from planItemRules. Those added below do not cover the part,
    // the position or the size of the zone.
    Model::AttributeRules rules = planItemRules(u"name"_s);
    // Both enumerations are bounded by a named last value, Image and Hidden. An enumerator added
    // after one of these stays outside the range until the bound here is moved to it.
    const Model::AttributeRules own{
            enumerationRule<Model::ZoneShape>(
                    u"shape"_s, 0, int(Model::ZoneShape::Image),
                    [](Model::ZoneShape shape) { return Model::zoneShapeToString(shape); },
                    Model::zoneShapeFromString),
            // The client's own options beside the picture's digest, each where it is set.
            Rule::object(u"shape_params"_s,
                         {Rule::number(u"rotation"_s).optional(),
                          Rule::digest(u"hash"_s, u"zone_images"_s).optional()}),
            enumerationRule<Model::ZoneTextShape>(
                    u"text_shape"_s, 0, int(Model::ZoneTextShape::Hidden),
                    [](Model::ZoneTextShape shape) { return Model::textShapeToString(shape); },
                    Model::textShapeFromString),
            rect(u"text_label_geometry"_s),
            rect(u"text_info_geometry"_s),
            Rule::integer(u"max_text_size"_s, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max()),
            Rule::tuple(u"faults_pos"_s, {Rule::number({}), Rule::number({})})};
    rules.insert(rules.end(), own.begin(), own.end());
    return rules;
}

} // namespace JsonAPI::Zone

namespace JsonAPI::ZoneState {

QVariant toVariant(const Model::ZoneState &state)
{
    Entity entity(u"zone_state"_s, uidText(state.uid));
    // The test is for a set field, not for a non-empty one: an empty colour is still written, and
    // an unset one leaves its key out.
    if (state.color)
        entity.setAttribute(u"color"_s, *state.color);
    if (state.statusText)
        entity.setAttribute(u"status_text"_s, *state.statusText);
    return entity.toVariant();
}

Model::ZoneState fromVariant(const Entity &entity)
{
    Model::ZoneState state(uidFromVariant(entity.id));
    // Looked up with constFind because value() would make a missing key look like an empty text.
    // With "color" alone in the entity, the status text stays unset; a null under a key sets the
    // field to the empty text.
    if (const auto color = entity.attributes.constFind(u"color"_s);
        color != entity.attributes.cend())
        state.color = color->toString();
    if (const auto text = entity.attributes.constFind(u"status_text"_s);
        text != entity.attributes.cend())
        state.statusText = text->toString();
    return state;
}

} // namespace JsonAPI::ZoneState
