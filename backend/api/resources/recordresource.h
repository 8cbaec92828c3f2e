// The handler pattern of the resources that hold records of one model type addressed by
// uid: get-one, get-all, post (records without a uid are added, the others changed),
// delete-one and delete-all. Every change is journalled in the requesting user's name
// before it runs and answered with a change report; on the kinds the zone whitelist guards,
// a user with a whitelist may touch only what the whitelist names, and what that user adds
// joins it. A resource describes its kind once in a `RecordKind` and hands it to the
// handlers here. Handlers run on the endpoints' request pool, several at once; a kind is
// built once and only read afterwards.
#pragma once

#include "api/server/jsonapidispatcher.h"
#include "conversion/attributereader.h"
#include "model/attributerule.h"
#include "storage/journalscope.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace RecordResource {

using Reply = JsonAPIDispatcher::Reply;
using Results = std::vector<Model::Result>;

// The largest picture one upload may carry: a whole request is held in memory several
// times over while it is decoded and stored.
inline constexpr qsizetype maxImageBytes = qsizetype(64) << 20;

// The link id read as a uid, with or without braces; any other text is the null uid.
QUuid linkUid(const JsonAPI::Request &request);
// A user entry in the requester's name about what `scope` says; the source text is translated
// when read.
void journal(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request, const char *text,
             const JournalScope &scope);
Reply changeReport(const QString &type, const Results &results);
Reply accessDenied();
// Whether the user may reach every one of the uids.
bool mayReach(const Model::UserInfo &user, const QList<QUuid> &uids);

// The journal texts of one kind (source texts, context "SystemMessage").
struct JournalTexts
{
    const char *adding = nullptr;
    const char *changing = nullptr;
    // Also written when an addition is refused.
    const char *changeRefused = nullptr;
    const char *removingOne = nullptr;
    const char *removingAll = nullptr;
    const char *removeOneRefused = nullptr;
    const char *removeAllRefused = nullptr;
};

template<typename Record>
struct RecordKind
{
    using Guard = std::function<QList<QUuid>(const Record &)>;
    using Operation = std::function<Results(const std::vector<Record> &)>;

    // The entity type of the records and of the change reports.
    QString entityType;
    // Get-one's answer for an unknown uid.
    QString notFoundCode;
    const char *notFoundTitle = nullptr;
    std::function<QVariant(const Record &)> write;
    // The record an entity holds, read as the kind's codec reads it: leniently, so a post
    // checks the entity against `rules` first.
    std::function<Record(const JsonAPI::Entity &)> read;
    // What a client's record may carry under each attribute, by the entity it comes in (a
    // device's follow its type): a posted entity that carries a value its record cannot take
    // is answered with an error naming the attributes and never reaches the controller.
    std::function<Model::AttributeRules(const JsonAPI::Entity &)> rules;
    // A copy of every record by uid.
    std::function<QHash<QUuid, Record>()> records;
    Operation add;
    // Stands for `add` where set, for kinds that name what they add in the asker's language.
    std::function<Results(const std::vector<Record> &, const QString &locale)> addInLocale;
    Operation change;
    Operation remove;
    // The record delete-one removes: only its uid matters.
    std::function<Record(const QUuid &)> removal = [](const QUuid &uid) {
        Record record;
        record.uid = uid;
        return record;
    };
    JournalTexts texts;
    // The uids a user with a whitelist must be allowed to reach to add a record and to
    // change or remove one; an empty guard leaves the kind unguarded.
    Guard guardNew;
    Guard guardExisting;
    // What a reader of the journal must reach to read of a record: one of these uids. The
    // guard of existing records where empty; without either, everyone reads of the kind.
    Guard readers;
    // Whether the uids a user with a whitelist adds join that user's stored whitelist.
    bool addedJoinWhitelist = false;
    // The values of an entity its rules take but the server could not run as they are meant
    // (an added schedule point without a time, or at another point's, a gateway's empty
    // address, a type no registry knows), by their path in the entity. Such an entity is
    // answered with an error naming them and never reaches the controller.
    std::function<QStringList(const JsonAPI::Entity &)> invalidValues;
};

// The rules of a kind whose records all carry the same attributes.
inline std::function<Model::AttributeRules(const JsonAPI::Entity &)> sameRules(
        Model::AttributeRules (*rules)())
{
    return [table = rules()](const JsonAPI::Entity &) { return table; };
}

// The error that answers a record refused for its numbers, naming the attributes.
Model::Result invalidNumbersResult(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request, const QUuid &uid,
                                   const QStringList &attributes);

// The error that answers a record the reader of changes refused, naming the attributes:
// "invalid_number" where each is a number its field cannot hold, "invalid_value" otherwise.
Model::Result refusedAttributesResult(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request, const QUuid &uid,
                                      const JsonAPI::AttributeRefusals &refusals);

// The refusal of the entity under the rules; nothing when it passes.
std::optional<Model::Result> refusedByRules(const JsonAPIDispatcher &dispatcher,
                                            const JsonAPI::Request &request,
                                            const Model::AttributeRules &rules,
                                            const JsonAPI::Entity &entity, JsonAPI::ReadMode mode,
                                            const QUuid &uid);

// The error that answers an entity refused for values it cannot run, naming their paths.
Model::Result invalidValuesResult(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request, const QUuid &uid,
                                  const QStringList &paths);

// Takes the records that cannot be kept or run out of `records`, which were read from
// `entities` one by one, and answers each of them with its error: the attributes the reader
// of changes refused first, then the values the kind cannot run.
template<typename Record>
Results refuseInvalid(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request,
                      const RecordKind<Record> &kind, const std::vector<JsonAPI::Entity> &entities,
                      std::vector<Record> &records, JsonAPI::ReadMode mode)
{
    Results refused;
    std::vector<Record> kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::optional<Model::Result> refusal;
        if (kind.rules) {
            refusal = refusedByRules(dispatcher, request, kind.rules(entities[i]), entities[i],
                                     mode, records[i].uid);
        }
        if (!refusal && kind.invalidValues) {
            if (const QStringList paths = kind.invalidValues(entities[i]); !paths.isEmpty())
                refusal = invalidValuesResult(dispatcher, request, records[i].uid, paths);
        }
        if (refusal)
            refused.push_back(*refusal);
        else
            kept.push_back(std::move(records[i]));
    }
    records = std::move(kept);
    return refused;
}

// The first record of `records` that the user may not reach, as its index; -1 when all pass
// or the guard is empty.
template<typename Record>
qsizetype firstRefused(const Model::UserInfo &user, const std::vector<Record> &records,
                       const typename RecordKind<Record>::Guard &guard)
{
    if (!guard || !user.zonesWhitelist)
        return -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!mayReach(user, guard(records[i])))
            return qsizetype(i);
    }
    return -1;
}

// What the journal's entry of a request over `records` is about: read by those who reach what
// one of them is about, as stored (a removal names its record by uid alone) and as sent.
template<typename Record>
JournalScope journalScope(const RecordKind<Record> &kind, const std::vector<Record> &records)
{
    const typename RecordKind<Record>::Guard &readers
            = kind.readers ? kind.readers : kind.guardExisting;
    if (!readers)
        return JournalScope::everyone();
    const QHash<QUuid, Record> stored = kind.records();
    QSet<QUuid> uids;
    for (const Record &record : records) {
        if (const auto found = stored.constFind(record.uid); found != stored.cend()) {
            for (const QUuid &uid : readers(*found))
                uids.insert(uid);
        }
        for (const QUuid &uid : readers(record))
            uids.insert(uid);
    }
    return JournalScope::aboutAny(uids);
}

// The same for the records a request added, by the uids their results name.
template<typename Record>
JournalScope journalScopeOfAdded(const RecordKind<Record> &kind, const Results &added)
{
    std::vector<Record> records;
    for (const Model::Result &result : added) {
        if (result.error())
            continue;
        Record record;
        record.uid = QUuid::fromString(result.value().toString());
        records.push_back(record);
    }
    return journalScope(kind, records);
}

template<typename Record>
Reply getOne(const JsonAPIDispatcher &dispatcher, const RecordKind<Record> &kind,
             const JsonAPI::Request &request)
{
    const QHash<QUuid, Record> records = kind.records();
    const auto found = records.constFind(linkUid(request));
    if (found == records.cend() || found.key().isNull())
        return dispatcher.errorReply(request.locale, kind.notFoundCode, kind.notFoundTitle);
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(kind.write(*found)));
}

template<typename Record>
Reply getAll(const RecordKind<Record> &kind)
{
    QVariantList entities;
    for (const Record &record : kind.records())
        entities.append(kind.write(record));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

template<typename Record>
std::vector<Record> readAll(const RecordKind<Record> &kind,
                            const std::vector<JsonAPI::Entity> &entities)
{
    std::vector<Record> records;
    records.reserve(entities.size());
    for (const JsonAPI::Entity &entity : entities)
        records.push_back(kind.read(entity));
    return records;
}

template<typename Record>
Reply post(const JsonAPIDispatcher &dispatcher, const RecordKind<Record> &kind,
           const JsonAPI::Request &request)
{
    const std::vector<JsonAPI::Entity> freshEntities = request.newEntities();
    const std::vector<JsonAPI::Entity> existingEntities = request.existingEntities();
    std::vector<Record> fresh = readAll(kind, freshEntities);
    std::vector<Record> existing = readAll(kind, existingEntities);
    Results results;
    if (!fresh.empty()) {
        // Nothing is added to what the user may not reach.
        if (firstRefused(request.user, fresh, kind.guardNew) >= 0) {
            journal(dispatcher, request, kind.texts.changeRefused, JournalScope::everyone());
            return accessDenied();
        }
        results = refuseInvalid(dispatcher, request, kind, freshEntities, fresh,
                                JsonAPI::ReadMode::Addition);
    }
    if (!fresh.empty()) {
        const Results added
                = kind.addInLocale ? kind.addInLocale(fresh, request.locale) : kind.add(fresh);
        // Journalled once the records have their uids: what they are about is known then.
        journal(dispatcher, request, kind.texts.adding, journalScopeOfAdded(kind, added));
        results.insert(results.end(), added.begin(), added.end());
        if (kind.addedJoinWhitelist)
            dispatcher.collectRequestUids(request.user, added);
    }
    if (!existing.empty()) {
        // The additions above stay made; the session keeps judging by its login whitelist.
        if (firstRefused(request.user, existing, kind.guardExisting) >= 0) {
            journal(dispatcher, request, kind.texts.changeRefused, JournalScope::everyone());
            return accessDenied();
        }
        const Results refused = refuseInvalid(dispatcher, request, kind, existingEntities, existing,
                                              JsonAPI::ReadMode::Change);
        results.insert(results.end(), refused.begin(), refused.end());
    }
    if (!existing.empty()) {
        journal(dispatcher, request, kind.texts.changing, journalScope(kind, existing));
        const Results changed = kind.change(existing);
        results.insert(results.end(), changed.begin(), changed.end());
    }
    return changeReport(kind.entityType, results);
}

template<typename Record>
Reply deleteOne(const JsonAPIDispatcher &dispatcher, const RecordKind<Record> &kind,
                const JsonAPI::Request &request)
{
    const std::vector<Record> records{kind.removal(linkUid(request))};
    if (firstRefused(request.user, records, kind.guardExisting) >= 0) {
        journal(dispatcher, request, kind.texts.removeOneRefused, JournalScope::everyone());
        return accessDenied();
    }
    journal(dispatcher, request, kind.texts.removingOne, journalScope(kind, records));
    return changeReport(kind.entityType, kind.remove(records));
}

template<typename Record>
Reply deleteAll(const JsonAPIDispatcher &dispatcher, const RecordKind<Record> &kind,
                const JsonAPI::Request &request)
{
    const std::vector<Record> records = readAll(kind, request.existingEntities());
    if (firstRefused(request.user, records, kind.guardExisting) >= 0) {
        journal(dispatcher, request, kind.texts.removeAllRefused, JournalScope::everyone());
        return accessDenied();
    }
    journal(dispatcher, request, kind.texts.removingAll, journalScope(kind, records));
    return changeReport(kind.entityType, records.empty() ? Results() : kind.remove(records));
}

// One method of a kind as a handler of the resource table, with its own copy of the kind.
template<typename Record>
JsonAPIDispatcher::Handler bind(const JsonAPIDispatcher &dispatcher, RecordKind<Record> kind,
                                Reply (*method)(const JsonAPIDispatcher &,
                                                const RecordKind<Record> &,
                                                const JsonAPI::Request &))
{
    return [&dispatcher, kind = std::move(kind), method](const JsonAPI::Request &request,
                                                         const ApiConnection &) {
        return method(dispatcher, kind, request);
    };
}

template<typename Record>
JsonAPIDispatcher::Handler getOneHandler(const JsonAPIDispatcher &dispatcher,
                                         RecordKind<Record> kind)
{
    return bind(dispatcher, std::move(kind), &getOne<Record>);
}

template<typename Record>
JsonAPIDispatcher::Handler getAllHandler(RecordKind<Record> kind)
{
    return [kind = std::move(kind)](const JsonAPI::Request &, const ApiConnection &) {
        return getAll(kind);
    };
}

template<typename Record>
JsonAPIDispatcher::Handler postHandler(const JsonAPIDispatcher &dispatcher, RecordKind<Record> kind)
{
    return bind(dispatcher, std::move(kind), &post<Record>);
}

template<typename Record>
JsonAPIDispatcher::Handler deleteOneHandler(const JsonAPIDispatcher &dispatcher,
                                            RecordKind<Record> kind)
{
    return bind(dispatcher, std::move(kind), &deleteOne<Record>);
}

template<typename Record>
JsonAPIDispatcher::Handler deleteAllHandler(const JsonAPIDispatcher &dispatcher,
                                            RecordKind<Record> kind)
{
    return bind(dispatcher, std::move(kind), &deleteAll<Record>);
}

// A checked operation of the backend state as a kind's add, change or remove.
template<typename Record, typename State>
typename RecordKind<Record>::Operation operation(State &state,
                                                 Results (State::*call)(const std::vector<Record> &))
{
    return [&state, call](const std::vector<Record> &records) { return (state.*call)(records); };
}

// A resource of the table with all five methods of the kind: reads for `readers`, changes
// for `writers`, all from `version`.
template<typename Record>
JsonAPIDispatcher::Resource resource(const JsonAPIDispatcher &dispatcher,
                                     const RecordKind<Record> &kind, const QStringList &readers,
                                     const QStringList &writers, const QString &version)
{
    return JsonAPIDispatcher::Resource()
            .setAttributes(kind.rules)
            .setGetOne(readers, version, getOneHandler(dispatcher, kind))
            .setGetAll(readers, version, getAllHandler(kind))
            .setPost(writers, version, postHandler(dispatcher, kind))
            .setDeleteOne(writers, version, deleteOneHandler(dispatcher, kind))
            .setDeleteAll(writers, version, deleteAllHandler(dispatcher, kind));
}

} // namespace RecordResource
