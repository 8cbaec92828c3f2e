#include "api/resources/buttonresources.h"

#include "conversion/jsonapibutton.h"
#include "conversion/recordnumbers.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

const char *const buttonNotFound = QT_TRANSLATE_NOOP("SystemMessage", "Кнопка не найдена");

} // namespace

namespace ButtonResources {

RecordResource::RecordKind<Model::Button> buttons(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::Button> kind;
    kind.entityType = u"button"_s;
    kind.notFoundCode = u"button_not_found"_s;
    kind.notFoundTitle = buttonNotFound;
    kind.write = JsonAPI::Button::toVariant;
    kind.read = JsonAPI::Button::fromVariant;
    kind.records = [&state] { return state.buttonsController().buttons(); };
    kind.add = RecordResource::operation(state, &BackendState::apiAddButtons);
    kind.change = RecordResource::operation(state, &BackendState::apiChangeButtons);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveButtons);
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление кнопок"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение кнопок"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении кнопок отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление кнопки"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление кнопок"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении кнопок отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении кнопок отказано, недостаточно привилегий")};
    kind.guardNew = [](const Model::Button &button) { return QList<QUuid>{button.partUid}; };
    kind.guardExisting = [](const Model::Button &button) { return QList<QUuid>{button.uid}; };
    kind.addedJoinWhitelist = true;
    kind.rules = RecordResource::sameRules(JsonAPI::Button::changeRules);
    return kind;
}

JsonAPIDispatcher::Reply getState(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    const QHash<QUuid, Model::ButtonState> states = dispatcher.state().buttonStates();
    const QUuid uid = RecordResource::linkUid(request);
    const auto found = states.constFind(uid);
    if (uid.isNull() || found == states.cend())
        return dispatcher.errorReply(request.locale, u"button_not_found"_s, buttonNotFound);
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(JsonAPI::ButtonState::toVariant(*found)));
}

JsonAPIDispatcher::Reply getStates(const JsonAPIDispatcher &dispatcher,
                                   const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    QVariantList entities;
    for (const Model::ButtonState &state : dispatcher.state().buttonStates())
        entities.append(JsonAPI::ButtonState::toVariant(state));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

JsonAPIDispatcher::Reply postStates(const JsonAPIDispatcher &dispatcher,
                                    const JsonAPI::Request &request)
{
    // States come into being with their buttons: only existing ones are read.
    std::vector<Model::ButtonState> states;
    RecordResource::Results refused;
    const Model::AttributeRules rules = JsonAPI::ButtonState::changeRules();
    for (const JsonAPI::Entity &entity : request.existingEntities()) {
        const Model::ButtonState state = JsonAPI::ButtonState::fromVariant(entity);
        if (const auto refusal = RecordResource::refusedByRules(dispatcher, request, rules, entity,
                                                                JsonAPI::ReadMode::Change,
                                                                state.uid))
            refused.push_back(*refusal);
        else
            states.push_back(state);
    }
    if (states.empty())
        return RecordResource::changeReport(u"button_state"_s, refused);
    for (const Model::ButtonState &state : states) {
        if (!request.user.canAccessZone(state.uid)) {
            RecordResource::journal(dispatcher, request,
                                    QT_TRANSLATE_NOOP("SystemMessage",
                                                      "В изменении состояния кнопок отказано, "
                                                      "недостаточно привилегий"),
                                    JournalScope::everyone());
            return RecordResource::accessDenied();
        }
    }
    // Read by those who see a button pressed or released.
    QSet<QUuid> buttons;
    for (const Model::ButtonState &state : states)
        buttons.insert(state.uid);
    RecordResource::journal(dispatcher, request,
                            QT_TRANSLATE_NOOP("SystemMessage", "Изменение состояния кнопок"),
                            JournalScope::aboutAny(buttons));
    const RecordResource::Results changed = dispatcher.state().apiChangeButtonStates(states);
    refused.insert(refused.end(), changed.begin(), changed.end());
    return RecordResource::changeReport(u"button_state"_s, refused);
}

} // namespace ButtonResources
