/*
 * Converts a radio's status to an entity and back, with the type and index both joined into the id
 * and written as attributes, so that reading never has to split the id.
 */
#include "conversion/jsonapiradiostatus.h"

using namespace Qt::StringLiterals;

namespace JsonAPI {

QVariant RadioStatus::toVariant(const Model::RadioStatus &status)
{
    const QString type = Model::radioTypeToString(status.deviceType);
    Entity entity(u"radio_status"_s, type + QString::number(status.deviceIndex));
    entity.setAttribute(u"device_type"_s, type);
    entity.setAttribute(u"device_index"_s, status.deviceIndex);
    entity.setAttribute(u"device_open"_s, status.deviceOpen);
    entity.setAttribute(u"low_queue_latency"_s, status.lowQueueLatency);
    entity.setAttribute(u"normal_queue_latency"_s, status.normalQueueLatency);
    entity.setAttribute(u"high_queue_latency"_s, status.highQueueLatency);
    return entity.toVariant();
}

Model::RadioStatus RadioStatus::fromVariant(const Entity &entity)
{
    // Arguments go by position, and the three latencies share one type: swapping two of them would
    // still compile and silently mix up the queues.
    return Model::RadioStatus(
            Model::radioTypeFromString(entity.attribute<QString>(u"device_type"_s)),
            entity.attribute<int>(u"device_index"_s), entity.attribute<bool>(u"device_open"_s),
            entity.attribute<uint32_t>(u"low_queue_latency"_s),
            entity.attribute<uint32_t>(u"normal_queue_latency"_s),
            entity.attribute<uint32_t>(u"high_queue_latency"_s));
}

} // namespace JsonAPI
