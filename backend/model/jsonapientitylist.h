// Whole lists of records to and from JSON:API entities, with the record type's own
// entity reader or writer passed in; and the fault list document published under
// "faults". Pure functions, usable on any thread.
#pragma once

#include "model/fault.h"
#include "model/jsonapientity.h"

#include <QHash>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

#include <cstddef>
#include <functional>
#include <iterator>
#include <type_traits>
#include <vector>

namespace JsonAPI {

namespace detail {
// A missing reader or writer is a programming error; it is logged and gives no records
// rather than throwing through the request and publishing paths.
void warnMissingFunction(const char *conversion, std::size_t count);
} // namespace detail

// One record per entity, in entity order; nothing is filtered out. An empty reader
// gives an empty list (and a logged warning), whether or not there are entities.
template<typename Record>
std::vector<Record> fromEntities(const std::vector<Entity> &entities,
                                 const std::function<Record(const Entity &)> &reader)
{
    if (!reader) {
        detail::warnMissingFunction("fromEntities", entities.size());
        return {};
    }
    std::vector<Record> records;
    records.reserve(entities.size());
    for (const Entity &entity : entities)
        records.push_back(reader(entity));
    return records;
}

// As above, handing `argument` unchanged to every reader call.
template<typename Record, typename Argument>
std::vector<Record> fromEntities(
        const std::vector<Entity> &entities,
        const std::function<Record(const Entity &, std::type_identity_t<Argument>)> &reader,
        const Argument &argument)
{
    if (!reader) {
        detail::warnMissingFunction("fromEntities", entities.size());
        return {};
    }
    std::vector<Record> records;
    records.reserve(entities.size());
    for (const Entity &entity : entities)
        records.push_back(reader(entity, argument));
    return records;
}

// One entity per record of the range (a hash's values or a vector), in iteration order:
// the writer's variant map read back as an entity. An empty writer gives an empty list.
template<typename HashIterator>
std::vector<Entity> toEntities(
        HashIterator begin, HashIterator end,
        const std::function<QVariant(const typename HashIterator::value_type &)> &writer)
{
    if (!writer) {
        detail::warnMissingFunction("toEntities", std::size_t(std::distance(begin, end)));
        return {};
    }
    std::vector<Entity> entities;
    for (auto it = begin; it != end; ++it)
        entities.push_back(Entity::fromVariant(writer(*it)));
    return entities;
}

namespace Fault {

// One fault as an element of a "by_uid" list: "time" (local wall-clock text, empty when
// invalid), "error_code" and "detail_code"; the uid is the list's key.
QVariantMap faultToMap(const Model::Fault &fault);

// Entity "faults" with id "1" whose attribute "by_uid" maps each reporting uid (braced
// text) to a one-element list of its fault; a later fault of the same uid replaces an
// earlier one. Returns the entity's variant map.
QVariant faultsToVariant(QHash<QUuid, Model::Fault>::const_iterator begin,
                         QHash<QUuid, Model::Fault>::const_iterator end);
QVariant faultsToVariant(const Model::Fault *begin, const Model::Fault *end);
QVariant faultsToVariant(std::vector<Model::Fault>::const_iterator begin,
                         std::vector<Model::Fault>::const_iterator end);

} // namespace Fault

} // namespace JsonAPI
