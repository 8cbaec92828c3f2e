#include "conversion/jsonapipoweron.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

QVariant DevicePowerOnInfo::toVariant(const Model::DevicePowerOnInfo &info)
{
    Entity entity(u"device_power_on_info"_s, uidText(info.uid));
    entity.setAttribute(u"power_on_hours"_s, info.powerOnHours);
    entity.setAttribute(u"last_update"_s, dateTimeToText(info.lastUpdate));
    return entity.toVariant();
}

Model::DevicePowerOnInfo DevicePowerOnInfo::fromVariant(const Entity &entity)
{
    Model::DevicePowerOnInfo info(QUuid::fromString(entity.id));
    info.powerOnHours = entity.attribute<double>(u"power_on_hours"_s);
    info.lastUpdate = dateTimeFromVariant(entity.attributes.value(u"last_update"_s));
    return info;
}

Model::AttributeRules DevicePowerOnInfo::changeRules()
{
    using Rule = Model::AttributeRule;
    // Hours no device can have run, or fewer than none, are no correction; the time of the
    // last update is the server's.
    return {Rule::number(u"power_on_hours"_s, 0.0, Model::DevicePowerOnInfo::MaximumHours),
            Rule::dateTime(u"last_update"_s).optional()};
}

} // namespace JsonAPI
