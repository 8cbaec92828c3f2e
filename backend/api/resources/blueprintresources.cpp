#include "api/resources/blueprintresources.h"

#include "api/resources/listedrecords.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapinodedescription.h"
#include "conversion/recordnumbers.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString reportType = u"blueprint"_s;

// Blueprints are written in the server's own form, whatever the client's version.
QVariant writeBlueprint(const Model::ActionBlueprint &blueprint)
{
    return JsonAPI::ActionBlueprint::toVariant(blueprint, JsonAPIDispatcher::serverVersion());
}

std::vector<Model::ActiveAction> activeActions(const JsonAPIDispatcher &dispatcher)
{
    const ActionsService *actions = dispatcher.state().actionsService();
    return actions ? actions->activeActions() : std::vector<Model::ActiveAction>();
}

} // namespace

namespace BlueprintResources {

JsonAPIDispatcher::Reply getOne(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    const QHash<QUuid, Model::ActionBlueprint> blueprints
            = dispatcher.state().blueprints(request.locale);
    const auto found = blueprints.constFind(RecordResource::linkUid(request));
    if (found == blueprints.cend()) {
        return dispatcher.errorReply(
                request.locale, u"blueprint_not_found"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Схема сценария не найдена"));
    }
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(writeBlueprint(*found)));
}

JsonAPIDispatcher::Reply getAll(const JsonAPIDispatcher &dispatcher,
                                const JsonAPI::Request &request)
{
    QVariantList entities;
    for (const Model::ActionBlueprint &blueprint : dispatcher.state().blueprints(request.locale))
        entities.append(writeBlueprint(blueprint));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

JsonAPIDispatcher::Reply post(const JsonAPIDispatcher &dispatcher, const JsonAPI::Request &request)
{
    BackendState &state = dispatcher.state();
    std::vector<Model::BlueprintWithDependencies> added;
    for (const JsonAPI::Entity &entity : request.newEntities())
        added.push_back(JsonAPI::BlueprintWithDependencies::fromVariant(entity));
    // Nested blueprints sent with a change are not read: a change touches one blueprint.
    std::vector<Model::ActionBlueprint> changed
            = RecordResource::readListed(request, &JsonAPI::ActionBlueprint::fromVariant);
    // A node value that is not finite could be neither stored nor run: such a blueprint is
    // answered with an error naming those values and goes no further.
    std::vector<Model::Result> results;
    std::erase_if(added, [&](const Model::BlueprintWithDependencies &blueprint) {
        QStringList names = RecordNumbers::invalid(blueprint.blueprint);
        for (const Model::ActionBlueprint &dependency : blueprint.dependencies)
            names += RecordNumbers::invalid(dependency);
        if (names.isEmpty())
            return false;
        results.push_back(RecordResource::invalidNumbersResult(dispatcher, request,
                                                               blueprint.blueprint.uid, names));
        return true;
    });
    std::erase_if(changed, [&](const Model::ActionBlueprint &blueprint) {
        const QStringList names = RecordNumbers::invalid(blueprint);
        if (names.isEmpty())
            return false;
        results.push_back(
                RecordResource::invalidNumbersResult(dispatcher, request, blueprint.uid, names));
        return true;
    });
    if (!added.empty()) {
        RecordResource::journal(dispatcher, request,
                                QT_TRANSLATE_NOOP("SystemMessage", "Добавление схем сценариев"),
                                JournalScope::everyone());
        const std::vector<Model::Result> additions = state.apiAddBlueprints(added);
        results.insert(results.end(), additions.cbegin(), additions.cend());
    }
    if (!changed.empty()) {
        RecordResource::journal(dispatcher, request,
                                QT_TRANSLATE_NOOP("SystemMessage", "Изменение схем сценариев"),
                                JournalScope::everyone());
        const std::vector<Model::Result> changes = state.apiChangeBlueprints(changed);
        results.insert(results.end(), changes.cbegin(), changes.cend());
    }
    return RecordResource::changeReport(reportType, results);
}

JsonAPIDispatcher::Reply removeOne(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request)
{
    RecordResource::journal(dispatcher, request,
                            QT_TRANSLATE_NOOP("SystemMessage", "Удаления схемы сценария"),
                            JournalScope::everyone());
    const Model::ActionBlueprint blueprint(QString(), RecordResource::linkUid(request));
    return RecordResource::changeReport(reportType,
                                        dispatcher.state().apiRemoveBlueprints({blueprint}));
}

JsonAPIDispatcher::Reply removeListed(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    const std::vector<Model::ActionBlueprint> blueprints
            = RecordResource::readListed(request, &JsonAPI::ActionBlueprint::fromVariant);
    RecordResource::journal(dispatcher, request,
                            QT_TRANSLATE_NOOP("SystemMessage", "Удаления схем сценариев"),
                            JournalScope::everyone());
    const std::vector<Model::Result> results
            = blueprints.empty() ? std::vector<Model::Result>()
                                 : dispatcher.state().apiRemoveBlueprints(blueprints);
    return RecordResource::changeReport(u"action"_s, results);
}

JsonAPIDispatcher::Reply getNodes(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    QVariantList entities;
    for (const Model::NodeDescription &node : dispatcher.state().actionNodes(request.locale))
        entities.append(JsonAPI::NodeDescription::toVariant(node));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

namespace {

// Takes the records with property values that are not finite out of `records` and answers
// each with an error naming those properties: no device or instance could hold the value.
template<typename Record>
RecordResource::Results refuseNonFinite(const JsonAPIDispatcher &dispatcher,
                                        const JsonAPI::Request &request,
                                        std::vector<Record> &records, QUuid (*uid)(const Record &))
{
    RecordResource::Results refused;
    std::erase_if(records, [&](const Record &record) {
        const QStringList keys = RecordNumbers::invalid(record.properties);
        if (keys.isEmpty())
            return false;
        refused.push_back(
                RecordResource::invalidNumbersResult(dispatcher, request, uid(record), keys));
        return true;
    });
    return refused;
}

// What an entry of a request over running blueprints is about: read by those who see a zone
// one of them runs over; everyone reads of those that run over no zone.
JournalScope zonesScope(const std::vector<QSet<QUuid>> &runs)
{
    QSet<QUuid> zones;
    for (const QSet<QUuid> &run : runs) {
        if (run.isEmpty())
            return JournalScope::everyone();
        zones.unite(run);
    }
    return JournalScope::aboutAny(zones);
}

JournalScope instancesScope(const std::vector<Model::ActionBlueprintInstance> &instances)
{
    std::vector<QSet<QUuid>> zones;
    for (const Model::ActionBlueprintInstance &instance : instances)
        zones.push_back(instance.zones);
    return zonesScope(zones);
}

QUuid instanceBlueprint(const Model::ActionBlueprintInstance &instance)
{
    return instance.blueprint;
}

QUuid actionHandle(const Model::ActiveAction &action)
{
    return action.uid;
}

} // namespace

JsonAPIDispatcher::Reply runOnce(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request)
{
    std::vector<Model::ActionBlueprintInstance> instances
            = RecordResource::readListed(request, &JsonAPI::ActionBlueprintInstance::fromVariant);
    const RecordResource::Results refused
            = refuseNonFinite(dispatcher, request, instances, &instanceBlueprint);
    if (instances.empty())
        return RecordResource::changeReport(u"oneshot_blueprint"_s, refused);
    const bool allowed = std::all_of(instances.cbegin(), instances.cend(),
                                     [&request](const Model::ActionBlueprintInstance &instance) {
                                         return RecordResource::mayReach(request.user,
                                                                         instance.zones.values());
                                     });
    if (!allowed) {
        RecordResource::journal(dispatcher, request,
                                QT_TRANSLATE_NOOP("SystemMessage",
                                                  "В выполнении действия отказано, "
                                                  "недостаточно привилегий"),
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    std::vector<Model::Result> results = dispatcher.state().apiExecuteOneshot({instances});
    // A refused sequence is journaled with its reason where it was refused, not as run.
    if (std::none_of(results.cbegin(), results.cend(),
                     [](const Model::Result &result) { return result.error().has_value(); }))
        RecordResource::journal(
                dispatcher, request,
                QT_TRANSLATE_NOOP("SystemMessage", "Выполнение последовательности действий"),
                instancesScope(instances));
    results.insert(results.begin(), refused.cbegin(), refused.cend());
    return RecordResource::changeReport(u"oneshot_blueprint"_s, results);
}

JsonAPIDispatcher::Reply getActiveAction(const JsonAPIDispatcher &dispatcher,
                                         const JsonAPI::Request &request)
{
    const QUuid handle = RecordResource::linkUid(request);
    for (const Model::ActiveAction &action : activeActions(dispatcher)) {
        if (!handle.isNull() && action.uid == handle)
            return JsonAPIDispatcher::jsonReply(
                    JsonAPI::Response(JsonAPI::ActiveAction::toVariant(action)));
    }
    return dispatcher.errorReply(
            request.locale, u"active_action_not_found"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Активное действие не найдено"));
}

JsonAPIDispatcher::Reply getActiveActions(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    QVariantList entities;
    for (const Model::ActiveAction &action : activeActions(dispatcher))
        entities.append(JsonAPI::ActiveAction::toVariant(action));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

JsonAPIDispatcher::Reply setActiveActionProperties(const JsonAPIDispatcher &dispatcher,
                                                   const JsonAPI::Request &request)
{
    // A running instance acts on its zones: a user may steer only those whose zones are all
    // in their whitelist, as for one-shot runs.
    std::vector<Model::ActiveAction> requested
            = RecordResource::readListed(request, &JsonAPI::ActiveAction::fromVariant);
    const ActionsService *actions = dispatcher.state().actionsService();
    const bool allowed = !actions
            || std::all_of(requested.cbegin(), requested.cend(),
                           [&](const Model::ActiveAction &action) {
                               // A handle without an instance changes nothing.
                               const std::optional<QSet<QUuid>> zones
                                       = actions->instanceZones(action.uid);
                               return !zones
                                       || RecordResource::mayReach(request.user, zones->values());
                           });
    if (!allowed) {
        RecordResource::journal(dispatcher, request,
                                QT_TRANSLATE_NOOP("SystemMessage",
                                                  "В выполнении действия отказано, "
                                                  "недостаточно привилегий"),
                                JournalScope::everyone());
        return RecordResource::accessDenied();
    }
    RecordResource::Results results = refuseNonFinite(dispatcher, request, requested, &actionHandle);
    if (!requested.empty()) {
        std::vector<QSet<QUuid>> zones;
        for (const Model::ActiveAction &action : requested) {
            if (const std::optional<QSet<QUuid>> instance
                = actions ? actions->instanceZones(action.uid) : std::nullopt)
                zones.push_back(*instance);
        }
        RecordResource::journal(
                dispatcher, request,
                QT_TRANSLATE_NOOP("SystemMessage", "Изменение свойств активных действий"),
                zonesScope(zones));
        const RecordResource::Results changed
                = dispatcher.state().apiSetActiveActionProperties(requested);
        results.insert(results.end(), changed.begin(), changed.end());
    }
    return RecordResource::changeReport(u"active_action_properties"_s, results);
}

} // namespace BlueprintResources
