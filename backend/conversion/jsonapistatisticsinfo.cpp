/*
 * Maps the figures about the statistics store to a "statistics_info" entity and back, attribute by
 * attribute.
 */
#include "conversion/jsonapistatisticsinfo.h"

#include "conversion/jsonapivalues.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

QVariant StatisticsInfo::toVariant(const Model::StatisticsInfo &info)
{
    // The end time is written twice, as id and as "data_to"; fromVariant reads only the attribute,
    // so the id carries nothing of its own.
    Entity entity(u"statistics_info"_s, dateTimeToText(info.dataTo));
    entity.setAttribute(u"data_from"_s, dateTimeToText(info.dataFrom));
    entity.setAttribute(u"data_to"_s, dateTimeToText(info.dataTo));
    entity.setAttribute(u"statistics_size"_s, info.statisticsSize);
    entity.setAttribute(u"log_size"_s, info.logSize);
    entity.setAttribute(u"available_size"_s, info.availableSize);
    return entity.toVariant();
}

Model::StatisticsInfo StatisticsInfo::fromVariant(const Entity &entity)
{
    Model::StatisticsInfo info;
    info.dataFrom = dateTimeFromVariant(entity.attributes.value(u"data_from"_s));
    info.dataTo = dateTimeFromVariant(entity.attributes.value(u"data_to"_s));
    // Read as 64 bits, since sizes above 2147483647 do not fit an int.
    info.statisticsSize = entity.attribute<qint64>(u"statistics_size"_s);
    info.logSize = entity.attribute<qint64>(u"log_size"_s);
    info.availableSize = entity.attribute<qint64>(u"available_size"_s);
    return info;
}

} // namespace JsonAPI
