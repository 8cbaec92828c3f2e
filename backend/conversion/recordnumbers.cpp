#include "conversion/recordnumbers.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

// A size below 0 draws nothing and turns a plan item's resize handles inside out; 0 is
// kept, as records stored without a size have it.
constexpr double smallestSize = 0;

// Collects the names of attributes with a number that is not finite or lies outside
// [min, max]; an attribute of several numbers (a point, a rectangle) is named once.
class NumberCheck
{
public:
    NumberCheck &add(const QString &name, std::initializer_list<double> values,
                     double min = -unbounded, double max = unbounded)
    {
        for (const double value : values) {
            if (!std::isfinite(value) || value < min || value > max) {
                m_names.append(name);
                break;
            }
        }
        return *this;
    }
    // A rectangle's corner may lie anywhere; its size has the bound `minSize`.
    NumberCheck &add(const QString &name, const QRectF &rect, double minSize = -unbounded)
    {
        const qsizetype before = m_names.size();
        add(name, {rect.x(), rect.y()});
        if (m_names.size() == before)
            add(name, {rect.width(), rect.height()}, minSize);
        return *this;
    }
    QStringList names() const { return m_names; }

private:
    QStringList m_names;
};

} // namespace

namespace RecordNumbers {

QStringList invalid(const Model::Zone &zone)
{
    return NumberCheck()
            .add(u"x"_s, {zone.x})
            .add(u"y"_s, {zone.y})
            .add(u"width"_s, {zone.width}, smallestSize)
            .add(u"height"_s, {zone.height}, smallestSize)
            .add(u"text_label_geometry"_s, zone.textLabelGeometry, smallestSize)
            .add(u"text_info_geometry"_s, zone.textInfoGeometry, smallestSize)
            .add(u"faults_pos"_s, {zone.faultsPos.x(), zone.faultsPos.y()})
            .names();
}

QStringList invalid(const Model::Button &button)
{
    QStringList names = NumberCheck()
                                .add(u"x"_s, {button.x})
                                .add(u"y"_s, {button.y})
                                .add(u"width"_s, {button.width}, smallestSize)
                                .add(u"height"_s, {button.height}, smallestSize)
                                .names();
    // A value kept with the button is stored as null and comes back as 0: a press would
    // then set what nobody chose.
    for (const Model::ActionBlueprintInstance &instance : button.blueprints)
        names += invalid(instance.properties);
    names.removeDuplicates();
    return names;
}

QStringList invalid(const Model::ScheduleDay &day)
{
    QStringList names;
    for (const Model::ScheduleDayPoint &point : day.points) {
        for (const Model::ActionBlueprintInstance &instance : point.actions)
            names += invalid(instance.properties);
    }
    names.removeDuplicates();
    return names;
}

QStringList invalid(const Model::DeviceDescriptor &device, const Model::DeviceTypeInfo &type)
{
    QStringList names;
    if (!device.address.isFinite())
        names.append(u"address"_s);
    for (const Model::DeviceTypeInfo::Parameter &parameter : type.parameters) {
        const Model::TypedValue::Type kind = parameter.limits.definition.type;
        if (kind != Model::TypedValue::Integer && kind != Model::TypedValue::Double)
            continue;
        const QVariant value = device.persistentData.value(parameter.identificator);
        if (value.isValid() && !value.isNull() && !std::isfinite(value.toDouble()))
            names.append(parameter.identificator);
    }
    return names;
}

QStringList invalid(const Model::Indicator &indicator)
{
    return NumberCheck()
            .add(u"x"_s, {indicator.x})
            .add(u"y"_s, {indicator.y})
            .add(u"width"_s, {indicator.width}, smallestSize)
            .add(u"height"_s, {indicator.height}, smallestSize)
            .add(u"opacity"_s, {indicator.opacity})
            .names();
}

QStringList invalid(const Model::ImageItem &item)
{
    // An old picture was stored without a size (0 x 0).
    return NumberCheck()
            .add(u"x"_s, {item.x})
            .add(u"y"_s, {item.y})
            .add(u"width"_s, {item.width}, smallestSize)
            .add(u"height"_s, {item.height}, smallestSize)
            .add(u"crop_x"_s, {item.cropX})
            .add(u"crop_y"_s, {item.cropY})
            .add(u"crop_width"_s, {item.cropWidth}, smallestSize)
            .add(u"crop_height"_s, {item.cropHeight}, smallestSize)
            .add(u"opacity"_s, {item.opacity})
            .names();
}

QStringList invalid(const Model::View3DItem &item)
{
    return NumberCheck()
            .add(u"x"_s, {item.x})
            .add(u"y"_s, {item.y})
            .add(u"z"_s, {item.z})
            .add(u"scale_x"_s, {item.scaleX})
            .add(u"scale_y"_s, {item.scaleY})
            .add(u"scale_z"_s, {item.scaleZ})
            .add(u"rotation_w"_s, {item.rotationW})
            .add(u"rotation_x"_s, {item.rotationX})
            .add(u"rotation_y"_s, {item.rotationY})
            .add(u"rotation_z"_s, {item.rotationZ})
            .add(u"opacity"_s, {double(item.opacity)}, 0, 1)
            .names();
}

QStringList invalid(const Model::View3DCameraPoint &point)
{
    NumberCheck check;
    check.add(u"target_x"_s, {point.targetX})
            .add(u"target_y"_s, {point.targetY})
            .add(u"target_z"_s, {point.targetZ})
            .add(u"distance"_s, {point.distance})
            .add(u"pitch"_s, {point.pitch})
            .add(u"yaw"_s, {point.yaw})
            .add(u"min_distance"_s, {point.minDistance})
            .add(u"max_distance"_s, {point.maxDistance})
            .add(u"min_pitch"_s, {point.minPitch})
            .add(u"max_pitch"_s, {point.maxPitch})
            .add(u"min_yaw"_s, {point.minYaw})
            .add(u"max_yaw"_s, {point.maxYaw})
            .add(u"fov"_s, {point.fov})
            .add(u"overshoot"_s, {point.overshoot});
    NumberCheck overrides;
    for (const Model::View3DCameraPoint::OpacityOverride &override : point.opacityOverrides)
        overrides.add(u"opacity_overrides"_s, {override.opacity}, 0, 1);
    return check.names() + overrides.names().mid(0, 1);
}

QStringList invalid(const std::vector<Model::ExposedPropertyValue> &values)
{
    QStringList keys;
    for (const Model::ExposedPropertyValue &value : values) {
        if (!value.value.isFinite())
            keys.append(value.key());
    }
    return keys;
}

QStringList invalid(const Model::ActionBlueprint &blueprint)
{
    QStringList names;
    for (const Model::NodeInstance &node : blueprint.nodes) {
        for (const Model::NodePropertyInstance &property : node.properties) {
            if (property.value.isFinite())
                continue;
            names.append(property.globalName.isEmpty()
                                 ? node.uid.toString() + u'|' + property.name
                                 : property.globalName);
        }
    }
    return names;
}

QStringList invalid(const Model::BacnetMapping &mapping)
{
    QStringList names;
    for (std::size_t i = 0; i < mapping.entries.size(); ++i) {
        if (!std::isfinite(mapping.entries[i].multiplier))
            names.append(u"entries/%1/multiplier"_s.arg(i));
    }
    return names;
}

QStringList invalid(const Model::ModbusMapping &mapping)
{
    QStringList names;
    int property = 0;
    for (const Model::ModbusMapping::MapItem &item : mapping.items) {
        const auto *found = std::get_if<Model::ModbusMapping::PropertyItem>(&item.item);
        if (!found)
            continue;
        if (!std::isfinite(found->conversion.multiplier))
            names.append(u"device_properties/%1/multiplier"_s.arg(property));
        // An element is counted from 0: a negative index reads no element ever, and comes
        // back from the store as a number past every list.
        if (found->arrayIndex < 0)
            names.append(u"device_properties/%1/array_index"_s.arg(property));
        ++property;
    }
    return names;
}

} // namespace RecordNumbers
