/*
 * Converts a saved camera point of a 3D view to and from its JSON:API entity and builds the rules
 * for changing one. The plain numbers are listed once in a table of keys and member pointers that
 * the writer, the reader and the rules all run through. Overrides travel as short lists whose
 * meaning lies in the position of each entry, so their order must be the same in all three places.
 * The functions share nothing else.
 */
#include "conversion/jsonapicamerapoint.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

#include <QVariantList>

using namespace Qt::StringLiterals;

namespace JsonAPI {

namespace {

using Point = Model::View3DCameraPoint;

// Numbers that read as 0 when missing.
const FieldAttributes<Point, double> &numberFields()
{
    // Built on the first call, which C++ makes safe with several threads, and constant from then
    // on. A number added here is written, read and given a rule at once. "fov" and "overshoot"
    // stay out because they do not fall back to 0.
    static const FieldAttributes<Point, double> fields{
            {u"target_x"_s, &Point::targetX},
            {u"target_y"_s, &Point::targetY},
            {u"target_z"_s, &Point::targetZ},
            {u"distance"_s, &Point::distance},
            {u"pitch"_s, &Point::pitch},
            {u"yaw"_s, &Point::yaw},
            {u"min_distance"_s, &Point::minDistance},
            {u"max_distance"_s, &Point::maxDistance},
            {u"min_pitch"_s, &Point::minPitch},
            {u"max_pitch"_s, &Point::maxPitch},
            {u"min_yaw"_s, &Point::minYaw},
            {u"max_yaw"_s, &Point::maxYaw},
    };
    return fields;
}

// Entry i of an override element as text; empty past its end.
QString textAt(const QVariantList &element, qsizetype i)
{
    // Lets a shorter element be read: an indicator sent as a uid and "T=" gets "T=" as its prefix,
    // and an empty postfix and icon.
    return i < element.size() ? element.at(i).toString() : QString();
}

} // namespace

// The positions within the overrides are fixed: uid and opacity; uid, prefix, postfix and icon for
// an indicator; uid, icon and text for a button. fromVariant reads them by index.
QVariant View3DCameraPoint::toVariant(const Model::View3DCameraPoint &point)
{
    Entity entity(u"view_3d_camera_point"_s, uidText(point.uid));
    entity.setAttribute(u"part_uid"_s, uidText(point.partUid));
    entity.setAttribute(u"name"_s, point.name);
    setFieldAttributes(entity, point, numberFields());
    entity.setAttribute(u"fov"_s, point.fov);
    entity.setAttribute(u"overshoot"_s, point.overshoot);
    entity.setAttribute(u"locked"_s, point.locked);

    QVariantList opacities;
    // The inner list is wrapped in a QVariant because append() given a bare QVariantList would add
    // its entries one by one: two overrides would then become four loose values instead of two
    // pairs.
    for (const Point::OpacityOverride &item : point.opacityOverrides)
        opacities.append(QVariant(QVariantList{uidText(item.uid), item.opacity}));
    entity.setAttribute(u"opacity_overrides"_s, opacities);
    QVariantList zones;
    for (const QUuid &zone : point.zones)
        zones.append(uidText(zone));
    entity.setAttribute(u"zones"_s, zones);
    QVariantList indicators;
    for (const Point::IndicatorOverride &item : point.indicators)
        indicators.append(
                QVariant(QVariantList{uidText(item.uid), item.prefix, item.postfix, item.icon}));
    entity.setAttribute(u"indicators"_s, indicators);
    QVariantList buttons;
    for (const Point::ButtonOverride &item : point.buttons)
        buttons.append(QVariant(QVariantList{uidText(item.uid), item.icon, item.text}));
    entity.setAttribute(u"buttons"_s, buttons);
    entity.setAttribute(u"parent_camera_uid"_s, uidText(point.parentCameraUid));
    return entity.toVariant();
}

// Nothing is checked against other records or ranges here; an opacity of 1.5 is taken as sent. For
// a change, the rules below hold the ranges.
Model::View3DCameraPoint View3DCameraPoint::fromVariant(const Entity &entity)
{
    Point point;
    point.uid = QUuid::fromString(entity.id);
    point.partUid = uidFromVariant(entity.attributes.value(u"part_uid"_s));
    point.name = entity.attribute<QString>(u"name"_s);
    readFieldAttributes(entity, point, numberFields());
    // The fallback applies when the attribute is missing. The rules mark this one and "overshoot"
    // as defaulted to match, so the two places belong together.
    point.fov = entity.attribute<double>(u"fov"_s, 60.0);
    point.overshoot = entity.attribute<double>(u"overshoot"_s, 1.0);
    point.locked = entity.attribute<bool>(u"locked"_s);

    for (const QVariant &value : listFromVariant(entity.attributes.value(u"opacity_overrides"_s))) {
        const QVariantList element = listFromVariant(value);
        // Both entries are needed here: an override with a uid but no opacity is skipped, since 0
        // in its place would be a real opacity. Indicators and buttons need only the uid, as their
        // texts may be empty.
        if (element.size() < 2)
            continue;
        point.opacityOverrides.push_back({uidFromVariant(element.at(0)), element.at(1).toDouble()});
    }
    for (const QString &zone : textsFromVariant(entity.attributes.value(u"zones"_s)))
        point.zones.push_back(QUuid::fromString(zone));
    for (const QVariant &value : listFromVariant(entity.attributes.value(u"indicators"_s))) {
        const QVariantList element = listFromVariant(value);
        if (element.isEmpty())
            continue;
        point.indicators.push_back({uidFromVariant(element.at(0)), textAt(element, 1),
                                    textAt(element, 2), textAt(element, 3)});
    }
    for (const QVariant &value : listFromVariant(entity.attributes.value(u"buttons"_s))) {
        const QVariantList element = listFromVariant(value);
        if (element.isEmpty())
            continue;
        // Icon before text, as toVariant writes them; both are strings, so a swap would go
        // unnoticed by the compiler.
        point.buttons.push_back(
                {uidFromVariant(element.at(0)), textAt(element, 1), textAt(element, 2)});
    }
    point.parentCameraUid = uidFromVariant(entity.attributes.value(u"parent_camera_uid"_s));
    return point;
}

// Rules for the plain numbers come from the same table as their conversion, so none can be
// forgotten. Uids that refer to another record name its resource type as the second argument.
Model::AttributeRules View3DCameraPoint::changeRules()
{
    using Rule = Model::AttributeRule;
    Model::AttributeRules rules{Rule::uid(u"part_uid"_s, u"shop_parts"_s), Rule::text(u"name"_s)};
    for (const FieldAttribute<Point, double> &number : numberFields())
        rules.push_back(Rule::number(number.key));
    // The texts of an overlay are read as empty past its end.
    const auto overlayText = [] { return Rule::text({}).defaulted(); };
    // Each tuple repeats the positions toVariant writes. The uid and the opacity must be there,
    // the opacity between 0 and 1, while the texts after a uid may be left out from the end.
    rules.insert(rules.end(),
                 {Rule::number(u"fov"_s).defaulted(), Rule::number(u"overshoot"_s).defaulted(),
                  Rule::boolean(u"locked"_s),
                  Rule::list(u"opacity_overrides"_s,
                             Rule::tuple({}, {Rule::uid({}, u"view_3d_items"_s), Rule::number({}, 0, 1)})),
                  Rule::list(u"zones"_s, Rule::uid({}, u"zones"_s)),
                  Rule::list(u"indicators"_s,
                             Rule::tuple({}, {Rule::uid({}, u"indicators"_s), overlayText(),
                                              overlayText(), overlayText()})),
                  Rule::list(u"buttons"_s, Rule::tuple({}, {Rule::uid({}, u"buttons"_s),
                                                            overlayText(), overlayText()})),
                  Rule::uid(u"parent_camera_uid"_s, u"view_3d_camera_points"_s)});
    return rules;
}

} // namespace JsonAPI
