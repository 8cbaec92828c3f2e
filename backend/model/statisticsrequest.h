// A statistics query as the API carries it: the kinds of statistics asked for per
// entity and the period. Plain value, usable on any thread.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <QUuid>

namespace JsonAPI::Statistics {

struct Request
{
    bool operator==(const Request &other) const = default;

    QHash<QUuid, QStringList> entities; // entity uid -> names of the statistics kinds
    QDateTime from; // invalid: no lower bound
    QDateTime to; // invalid: no upper bound
};

} // namespace JsonAPI::Statistics

Q_DECLARE_METATYPE(JsonAPI::Statistics::Request)
