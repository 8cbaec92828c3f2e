#include "api/resources/blueprintresources.h"

#include "api/resources/listedrecords.h"
#include "conversion/attributereader.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapiactiveaction.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapinodedescription.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

#include <QSet>

#include <algorithm>
#include <optional>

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

// The refusal of a blueprint whose attributes its rules refuse, or whose integer limits, or
// those of a blueprint it brings along, hold bounds no such limits hold.
std::optional<Model::Result> refusedBlueprint(const JsonAPIDispatcher &dispatcher,
                                              const JsonAPI::Request &request,
                                              const Model::AttributeRules &rules,
                                              const JsonAPI::Entity &entity, JsonAPI::ReadMode mode)
{
    const QUuid uid = QUuid::fromString(entity.id);
    if (const auto refused = RecordResource::refusedByRules(dispatcher, request, rules, entity, mode, uid))
        return refused;
    JsonAPI::AttributeRefusals unfit = JsonAPI::ActionBlueprint::unfitLimits(entity);
    const std::vector<JsonAPI::ResourceIdentifier> nested = entity.relationship(u"nested_nodes"_s);
    for (std::size_t i = 0; i < nested.size(); ++i) {
        for (JsonAPI::AttributeRefusal refusal :
             JsonAPI::ActionBlueprint::unfitLimits(JsonAPI::Entity::fromVariant(nested[i].meta))) {
            refusal.path = u"relationships/nested_nodes/%1/meta/attributes/"_s.arg(i) + refusal.path;
            unfit.push_back(refusal);
        }
    }
    if (unfit.empty())
        return std::nullopt;
    return RecordResource::refusedAttributesResult(dispatcher, request, uid, unfit);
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
    // A blueprint is stored as read and run at every start: one whose attributes the reader
    // of changes refuses (a node value that is not finite, of no typed value's type) is
    // answered with an error naming them and goes no further.
    std::vector<Model::Result> results;
    std::vector<Model::BlueprintWithDependencies> added;
    const Model::AttributeRules addedRules = JsonAPI::BlueprintWithDependencies::changeRules();
    for (const JsonAPI::Entity &entity : request.newEntities()) {
        Model::BlueprintWithDependencies blueprint
                = JsonAPI::BlueprintWithDependencies::fromVariant(entity);
        if (const auto refused = refusedBlueprint(dispatcher, request, addedRules, entity,
                                                  JsonAPI::ReadMode::Addition))
            results.push_back(*refused);
        else
            added.push_back(std::move(blueprint));
    }
    // Nested blueprints sent with a change are not read: a change touches one blueprint.
    std::vector<Model::ActionBlueprint> changed;
    const Model::AttributeRules changedRules = JsonAPI::ActionBlueprint::changeRules();
    for (const JsonAPI::Entity &entity : request.existingEntities()) {
        if (const auto refused = refusedBlueprint(dispatcher, request, changedRules, entity,
                                                  JsonAPI::ReadMode::Change))
            results.push_back(*refused);
        else
            changed.push_back(JsonAPI::ActionBlueprint::fromVariant(entity));
    }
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

} // namespace

JsonAPIDispatcher::Reply runOnce(const JsonAPIDispatcher &dispatcher,
                                 const JsonAPI::Request &request)
{
    // A run is a record of its own, read as an addition: what it leaves out it runs without.
    std::vector<Model::ActionBlueprintInstance> instances;
    RecordResource::Results refused;
    const Model::AttributeRules rules = JsonAPI::ActionBlueprintInstance::changeRules();
    for (const JsonAPI::Entity &entity : request.existingEntities()) {
        Model::ActionBlueprintInstance instance
                = JsonAPI::ActionBlueprintInstance::fromVariant(entity);
        if (const auto refusal = RecordResource::refusedByRules(dispatcher, request, rules, entity,
                                                                JsonAPI::ReadMode::Addition,
                                                                instance.blueprint))
            refused.push_back(*refusal);
        else
            instances.push_back(std::move(instance));
    }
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
    RecordResource::Results results;
    std::vector<Model::ActiveAction> requested = RecordResource::readListedChecked(
            dispatcher, request, &JsonAPI::ActiveAction::fromVariant,
            JsonAPI::ActiveAction::changeRules(), results);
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
