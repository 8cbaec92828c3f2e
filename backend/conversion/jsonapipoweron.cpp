#include "conversion/jsonapipoweron.h"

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

} // namespace JsonAPI
