/*
 * Builds the tables through which the shared record handlers treat plan sheets, indicators and day
 * schedules: how each is read, written, stored, journalled, checked and guarded. No request is
 * answered here; the functions placed in a table are called later and read the backend state anew
 * at each call, so the state must outlive the tables. Sheets and indicators are guarded by uids,
 * day schedules by the zones they act in, which scheduleZones() gathers.
 */
#include "api/resources/planresources.h"

#include "conversion/jsonapiindicator.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapishoppart.h"
#include "state/backendstate.h"

using namespace Qt::StringLiterals;

namespace PlanResources {

RecordResource::RecordKind<Model::ShopPart> shopParts(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::ShopPart> kind;
    kind.entityType = u"shop_part"_s;
    kind.notFoundCode = u"shop_part_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Объект не найден");
    kind.write = JsonAPI::ShopPart::toVariant;
    kind.read = JsonAPI::ShopPart::fromVariant;
    kind.records = [&state] { return state.shopPartsController().parts(); };
    kind.add = RecordResource::operation(state, &BackendState::apiAddShopParts);
    kind.change = RecordResource::operation(state, &BackendState::apiChangeShopParts);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveShopParts);
    // One text fills both of the last two places below; indicators need two because theirs differ.
    const char *removeRefused = QT_TRANSLATE_NOOP(
            "SystemMessage", "В удалении объектов отказано, недостаточно привилегий");
    // Filled in by position: adding, changing, change refused, removing one, removing several,
    // then the two refusals of a removal. A swapped pair would still compile and journal the wrong
    // event.
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление объектов"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение объектов"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении объектов отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление объекта"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление объектов"),
                  removeRefused,
                  removeRefused};
    // A sheet lies on nothing else: adding one needs no access.
    kind.guardExisting = [](const Model::ShopPart &part) { return QList<QUuid>{part.uid}; };
    kind.rules = RecordResource::sameRules(JsonAPI::ShopPart::changeRules);
    // Existing sheets are guarded by their own uid, which no whitelist can hold before the sheet
    // exists; the flag is there for the sheets just added.
    kind.addedJoinWhitelist = true;
    return kind;
}

RecordResource::RecordKind<Model::Indicator> indicators(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::Indicator> kind;
    kind.entityType = u"indicator"_s;
    kind.notFoundCode = u"indicator_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Индикатор не найден");
    kind.write = JsonAPI::Indicator::toVariant;
    kind.read = JsonAPI::Indicator::fromVariant;
    kind.records = [&state] { return state.indicatorsController().indicators(); };
    kind.add = RecordResource::operation(state, &BackendState::apiAddIndicators);
    kind.change = RecordResource::operation(state, &BackendState::apiChangeIndicators);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveIndicators);
    // The two refusal texts differ in one letter; the journal keeps both as written.
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление индикаторов"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение индикаторов"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении индикаторов отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление индикатора"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление индикаторов"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении инликаторов отказано, недостаточно привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В удалении индикаторов отказано, недостаточно привилегий")};
    // A new indicator is judged by the sheet it is placed on, an existing one by its own uid.
    // Access to the sheet alone is therefore enough to add an indicator but not to change it
    // later.
    kind.guardNew = [](const Model::Indicator &indicator) {
        return QList<QUuid>{indicator.partUid};
    };
    kind.guardExisting = [](const Model::Indicator &indicator) {
        return QList<QUuid>{indicator.uid};
    };
    kind.addedJoinWhitelist = true;
    kind.rules = RecordResource::sameRules(JsonAPI::Indicator::changeRules);
    return kind;
}

QList<QUuid> scheduleZones(const Model::ScheduleDay &day)
{
    // Starts from a copy of the day's own zones and adds those of each action at each point. The
    // set drops repeats: a day in zone A with actions in A and B and in C gives A, B and C once
    // each, in no fixed order. A day that names no zone gives an empty list.
    QSet<QUuid> zones = day.zones;
    for (const Model::ScheduleDayPoint &point : day.points) {
        for (const Model::ActionBlueprintInstance &action : point.actions)
            zones.unite(action.zones);
    }
    return zones.values();
}

RecordResource::RecordKind<Model::ScheduleDay> scheduleDays(const JsonAPIDispatcher &dispatcher)
{
    BackendState &state = dispatcher.state();
    RecordResource::RecordKind<Model::ScheduleDay> kind;
    kind.entityType = u"schedule_day"_s;
    kind.notFoundCode = u"schedule_day_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Дневное расписание не найдено");
    kind.write = JsonAPI::ScheduleDay::toVariant;
    kind.read = JsonAPI::ScheduleDay::fromVariant;
    // The controller's schedules are indexed by uid here, as the handlers expect; were a uid
    // listed twice, the later day would win.
    kind.records = [&state] {
        QHash<QUuid, Model::ScheduleDay> days;
        for (const Model::ScheduleDay &day : state.scheduleController().schedules())
            days.insert(day.uid, day);
        return days;
    };
    kind.add = RecordResource::operation(state, &BackendState::apiAddScheduleDays);
    kind.change = RecordResource::operation(state, &BackendState::apiChangeScheduleDays);
    kind.remove = RecordResource::operation(state, &BackendState::apiRemoveScheduleDays);
    const char *removeRefused = QT_TRANSLATE_NOOP(
            "SystemMessage", "В удалении расписаний дня отказано, недостаточно привилегий");
    kind.texts = {QT_TRANSLATE_NOOP("SystemMessage", "Добавление расписаний дня"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Изменение расписаний дня"),
                  QT_TRANSLATE_NOOP("SystemMessage",
                                    "В изменении расписаний дня отказано, недостаточно "
                                    "привилегий"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление расписания дня"),
                  QT_TRANSLATE_NOOP("SystemMessage", "Удаление расписаний дня"),
                  removeRefused,
                  removeRefused};
    // A day acts in zones: a user may schedule only in zones it may reach, and may change
    // or remove only a day whose stored zones it may reach as well.
    kind.guardNew = scheduleZones;
    // Captures a copy of the function and not `kind`, a local whose reference would dangle after
    // the return. The copy is made at this line, so kind.records must be set before it.
    kind.guardExisting = [records = kind.records](const Model::ScheduleDay &day) {
        QList<QUuid> zones = scheduleZones(day);
        // Kept in a named variable because the iterator below points into it.
        const QHash<QUuid, Model::ScheduleDay> stored = records();
        // Both versions count: moving a day from zone A to zone B needs access to A and B, so
        // reaching B alone is not enough to take it over. A uid that is not stored is judged by
        // the sent zones only. Zones found in both are listed twice, which changes nothing in what
        // is asked.
        if (const auto found = stored.constFind(day.uid); found != stored.cend())
            zones += scheduleZones(*found);
        return zones;
    };
    kind.rules = RecordResource::sameRules(JsonAPI::ScheduleDay::changeRules);
    // An added point without a time would never run, and of two points at one time only one
    // would run.
    kind.invalidValues = JsonAPI::ScheduleDay::unrunnableValues;
    // The whitelist flag of the two kinds above is not set here, as a day is guarded by its zones
    // and never by its own uid.
    return kind;
}

} // namespace PlanResources
