// Statistics query as request link items ("from", "to", "entities") and the
// "statistics" entity of the answer: per entity and kind, samples with ISO times.
// Pure functions, usable on any thread (the client decodes answers in a task).
#pragma once

#include "model/jsonapientity.h"
#include "model/statistics.h"
#include "model/statisticsrequest.h"

#include <QUrlQuery>

namespace JsonAPI::Statistics {

// Appends the kind to the entity's list; a kind given twice stands twice.
void insertEntity(QHash<QUuid, QStringList> &entities, const QUuid &uid, const QString &type);

// "from" and "to" only when valid; "entities" as compact JSON, members sorted by uid.
QUrlQuery requestToQuery(const Request &request);
// Malformed or missing items give invalid times and no entities.
Request requestFromQuery(const QUrlQuery &query);

// Id: the braced uids of all series joined; each sample a row [time, values...].
QVariant toVariant(const Model::Statistics &statistics);
// The whole reply document that carries `toVariant(statistics)` as its single entity, as
// compact JSON text: byte for byte what the document layer writes for it, the samples
// written straight from the series without a variant per value.
QByteArray toResponseJson(const Model::Statistics &statistics);
// Series of the same uid, schema and kind merge in order; rows without a value are
// dropped; values are kept as they came, unchecked against the schema.
Model::Statistics fromVariant(const Entity &entity);

} // namespace JsonAPI::Statistics
