// JSON:API entity "statistics_info": the span of the statistics store and the sizes of
// the history databases and of the free space beside them. Stateless free functions,
// usable on any thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/statisticsinfo.h"

#include <QVariant>

namespace JsonAPI::StatisticsInfo {

// The id is the last time's ISO text.
QVariant toVariant(const Model::StatisticsInfo &info);
// Never fails: missing or malformed keys read as invalid times and zero sizes.
Model::StatisticsInfo fromVariant(const Entity &entity);

} // namespace JsonAPI::StatisticsInfo
