#include "conversion/jsonapitimeinfo.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI::TimeInfo {

QVariant toVariant(const Model::TimeInfo &info)
{
    Entity entity(u"time_info"_s, QString::number(info.time.toMSecsSinceEpoch()));
    entity.setAttribute(u"time"_s, dateTimeToText(info.time));
    entity.setAttribute(u"timezone"_s, info.timezone);
    entity.setAttribute(u"ntp"_s, info.ntp);
    QStringList zones;
    zones.reserve(qsizetype(info.timezonesList.size()));
    for (const QString &zone : info.timezonesList)
        zones.append(zone);
    entity.setAttribute(u"timezones_list"_s, zones);
    return entity.toVariant();
}

Model::TimeInfo fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    const QStringList zones = textsFromVariant(attributes.value(u"timezones_list"_s));
    return Model::TimeInfo(dateTimeFromVariant(attributes.value(u"time"_s)),
                           attributes.value(u"timezone"_s).toString(),
                           attributes.value(u"ntp"_s).toBool(),
                           std::vector<QString>(zones.cbegin(), zones.cend()));
}

Model::AttributeRules changeRules()
{
    using Rule = Model::AttributeRule;
    // The list of zones is the server's, for the editor; whether the time and the zone name
    // are ones the clock takes the handler says in words of its own.
    return {Rule::text(u"time"_s), Rule::text(u"timezone"_s), Rule::boolean(u"ntp"_s),
            Rule::list(u"timezones_list"_s, Rule::text({})).optional().asServedOnly()};
}

} // namespace JsonAPI::TimeInfo
