/*
 * Reads and replaces the settings of the Modbus TCP server and of the BACnet device. A read copies
 * the service's map, or takes a default one where there is no service, and adds the server's
 * state, which the shownState() overloads turn into flags and a sentence in the request's
 * language. A write parses the map, journals the attempt, lets refusedMap() turn away attributes
 * that break the rules, and then hands the map to the backend state. The two differ in how unfit
 * settings are told: the Modbus handler asks its service and words the error itself, while the
 * BACnet handler sends their names along inside the map.
 */
#include "api/resources/mappingresources.h"

#include "api/resources/recordresource.h"
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapimodbusmapping.h"
#include "model/mappingserverstate.h"
#include "state/backendstate.h"
#include "state/mappingservices.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What the operator reads of a server's state beside its map: nothing from a service that
// cannot tell, nothing more while the map is off or served, else why it is not.
Model::MappingServerState shownState(bool reported, bool enabled, bool served,
                                     const std::function<QString()> &whyNot)
{
    Model::MappingServerState shown;
    if (!reported)
        return shown;
    shown.reported = true;
    // An enabled map that is not served gives false and a reason; a disabled one gives false and
    // no reason, even if `served` is true.
    shown.listening = enabled && served;
    // The reason is asked for only here, so no message is looked up or put together for a server
    // that works or is switched off.
    if (enabled && !served)
        shown.error = whyNot();
    return shown;
}

// The Modbus TCP server's, in the request's language.
Model::ModbusMapping::ServerState shownState(const JsonAPIDispatcher &dispatcher,
                                             const JsonAPI::Request &request,
                                             const ModbusServerState &state)
{
    // QT_TRANSLATE_NOOP only marks a text for translation; this does the lookup. It is also handed
    // to errorText(), so that both halves of a message come out in one language.
    const auto says = [&dispatcher, &request](const char *sourceText) {
        return dispatcher.systemMessage(request.locale, sourceText);
    };
    return shownState(state.reported, state.enabled, state.servable && state.listening, [&] {
        // The order of the tests matters: an unusable map whose error is still 0 would otherwise
        // be told as a server that has not started yet.
        if (!state.servable) {
            return says(QT_TRANSLATE_NOOP("SystemMessage", "Сервер Modbus TCP не запущен: "
                                                           "сохранённая карта недопустима или не "
                                                           "прочитана"));
        }
        if (state.error == 0)
            return says(QT_TRANSLATE_NOOP("SystemMessage", "Сервер Modbus TCP ещё не запущен"));
        // The two-argument arg() fills both places in one pass, so a percent sign within the
        // endpoint is not taken for a place of its own.
        return says(QT_TRANSLATE_NOOP("SystemMessage",
                                      "Сервер Modbus TCP не принимает подключения на %1: %2"))
                .arg(state.endpoint, ModbusServerState::errorText(state.error, says));
    });
}

// The BACnet/IP device's, in the request's language.
Model::BacnetMapping::ServerState shownState(const JsonAPIDispatcher &dispatcher,
                                             const JsonAPI::Request &request,
                                             const BacnetServerState &state)
{
    const auto says = [&dispatcher, &request](const char *sourceText) {
        return dispatcher.systemMessage(request.locale, sourceText);
    };
    // All three must hold; a device served by another server of the program counts as not served
    // here, whatever `serving` says.
    const bool served = state.servable && !state.servedElsewhere && state.serving;
    return shownState(state.reported, state.enabled, served, [&] {
        if (!state.servable) {
            return says(QT_TRANSLATE_NOOP("SystemMessage", "Сервер BACnet не запущен: "
                                                           "сохранённые настройки не прочитаны"));
        }
        // Told before the error code is looked at, since with an error of 0 the next test would
        // call the server not yet started.
        if (state.servedElsewhere) {
            return says(QT_TRANSLATE_NOOP("SystemMessage",
                                          "Сервер BACnet не запущен: устройство BACnet этой "
                                          "программы обслуживает другой её сервер"));
        }
        if (state.error == 0)
            return says(QT_TRANSLATE_NOOP("SystemMessage", "Сервер BACnet ещё не запущен"));
        // This code has a message of its own and must be caught before the branches below, which
        // pass the code to errorText().
        if (state.error == BacnetServerState::NoIPv4Address) {
            return says(QT_TRANSLATE_NOOP("SystemMessage",
                                          "Сервер BACnet не запущен: выберите интерфейс, "
                                          "IPv4-адрес этого компьютера"));
        }
        // A broadcast endpoint that is filled in marks the failure as that of listening for
        // broadcasts, so this address is named in place of the device's own.
        if (!state.broadcastEndpoint.isEmpty()) {
            return says(QT_TRANSLATE_NOOP("SystemMessage",
                                          "Сервер BACnet не слышит широковещательные запросы "
                                          "на %1: %2"))
                    .arg(state.broadcastEndpoint,
                         ModbusServerState::errorText(state.error, says));
        }
        // The error codes are worded by the Modbus state's function, which both servers share; a
        // change to its texts shows in both.
        return says(QT_TRANSLATE_NOOP("SystemMessage",
                                      "Сервер BACnet не может работать на %1: %2"))
                .arg(state.endpoint, ModbusServerState::errorText(state.error, says));
    });
}

// Each unfit setting by its name and the value sent.
QString namedSettings(const Model::ModbusMapping &mapping, const QStringList &fields)
{
    // A field without a case of its own is listed by name alone: "port" and another field, with
    // port 0, give "port = 0" followed by the bare name. The address stands in quotes so that an
    // empty one can still be seen.
    QStringList named;
    for (const QString &field : fields) {
        if (field == u"bind_address"_s)
            named << u"bind_address = \"%1\""_s.arg(mapping.bindAddress);
        else if (field == u"port"_s)
            named << u"port = %1"_s.arg(mapping.port);
        else if (field == u"device_id"_s)
            named << u"device_id = %1"_s.arg(mapping.deviceId);
        else
            named << field;
    }
    return named.join(u", "_s);
}

// A map whose attributes the reader of changes refuses goes no further. Numbers out of their
// field's range are told, where the map's kind has its own error for them (`unfit`), in its
// words and among the other values its kind cannot take.
std::optional<JsonAPIDispatcher::Reply> refusedMap(const JsonAPIDispatcher &dispatcher,
                                                   const JsonAPI::Request &request,
                                                   const QString &type,
                                                   const Model::AttributeRules &rules,
                                                   QStringList *unfit = nullptr)
{
    // The rules are put to the entity as it was sent, not to the map already read from it.
    JsonAPI::AttributeRefusals refused
            = JsonAPI::checkEntity(rules, request.entity(), JsonAPI::ReadMode::Change);
    // Without a list, as for Modbus, numbers out of range stay among the refusals and stop the map
    // here.
    if (unfit) {
        QStringList ranges;
        // The predicate both collects and removes. It runs once for each refusal, in order, so
        // each path is noted once. Take an OutOfRange refusal for "port" beside one of another
        // kind: "port" moves to the list, the other stays and still refuses the map.
        std::erase_if(refused, [&ranges](const JsonAPI::AttributeRefusal &refusal) {
            if (refusal.reason != JsonAPI::AttributeRefusal::OutOfRange
                && refusal.reason != JsonAPI::AttributeRefusal::Fraction)
                return false;
            ranges.append(refusal.path);
            return true;
        });
        *unfit = ranges + *unfit;
    }
    // This is also reached when all refusals were moved to `unfit`: the map then goes on, and the
    // caller must pass that list along or the bad numbers are lost from sight.
    if (refused.empty())
        return std::nullopt;
    // There is one map and it has no uid, so the refusal names none.
    return RecordResource::changeReport(
            type, {RecordResource::refusedAttributesResult(dispatcher, request, {}, refused)});
}

} // namespace

namespace MappingResources {

JsonAPIDispatcher::Reply getModbusMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request)
{
    const ModbusMappingService *service = dispatcher.state().modbusMapping();
    // A copy, so the state filled in below is this reply's alone.
    Model::ModbusMapping mapping = service ? service->mapping() : Model::ModbusMapping();
    if (service)
        mapping.serverState = shownState(dispatcher, request, service->serverState());
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::ModbusMapping::toVariant(mapping)));
}

JsonAPIDispatcher::Reply postModbusMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    const Model::ModbusMapping mapping = JsonAPI::ModbusMapping::fromVariant(request.entity());
    dispatcher.journal().logUser(
            request.user.login,
            QT_TRANSLATE_NOOP("SystemMessage", "Изменение настроек карты Modbus"), {},
            JournalScope::everyone());
    // Runs after the journal entry, so a refused attempt is on record too. A reply in the optional
    // means refused; an empty one means go on.
    if (auto refused = refusedMap(dispatcher, request, u"modbus_mapping"_s,
                                  JsonAPI::ModbusMapping::changeRules()))
        return std::move(*refused);
    const ModbusMappingService *service = dispatcher.state().modbusMapping();
    // Without a service there is nobody to judge the settings here; the list stays empty and the
    // backend state's results are the answer.
    const QStringList unfit = service ? service->unfitSettings(mapping) : QStringList();
    if (!unfit.isEmpty()) {
        const QString message
                = dispatcher.systemMessage(request.locale,
                                           QT_TRANSLATE_NOOP("SystemMessage",
                                                             "Настройки Modbus не сохранены: "
                                                             "недопустимые значения [%1]"))
                          .arg(namedSettings(mapping, unfit));
        // One error stands for all unfit settings, and the map in force is left as it was.
        return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(
                u"modbus_mapping"_s,
                {Model::Result::makeError(u"modbus_mapping_error"_s, message, {})}));
    }
    const std::vector<Model::Result> results = dispatcher.state().apiSetModbusMapping(mapping);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"modbus_mapping"_s, results));
}

JsonAPIDispatcher::Reply getBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                          const JsonAPI::Request &request)
{
    const BacnetMappingService *service = dispatcher.state().bacnetMapping();
    Model::BacnetMapping mapping = service ? service->mapping() : Model::BacnetMapping();
    // Without a service the default map goes out with its server state untouched, so no state is
    // made up for a server that does not exist.
    if (service)
        mapping.serverState = shownState(dispatcher, request, service->serverState());
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response(JsonAPI::BacnetMapping::toVariant(mapping)));
}

JsonAPIDispatcher::Reply postBacnetMapping(const JsonAPIDispatcher &dispatcher,
                                           const JsonAPI::Request &request)
{
    Model::BacnetMapping mapping = JsonAPI::BacnetMapping::fromVariant(request.entity());
    // What the device made of a map is the server's to tell, never a client's.
    mapping.serverState = {};
    dispatcher.journal().logUser(request.user.login,
                                 QT_TRANSLATE_NOOP("SystemMessage", "Изменение настроек BACnet"),
                                 {}, JournalScope::everyone());
    // The paths of numbers that are out of range or fractional are put ahead of what unfitValues
    // already holds; they do not stop the map here.
    if (auto refused = refusedMap(dispatcher, request, u"bacnet_mapping"_s,
                                  JsonAPI::BacnetMapping::changeRules(), &mapping.unfitValues))
        return std::move(*refused);
    // Because of that, the map can arrive here with unfitValues filled, and the results of this
    // call are what tells the client about them.
    const std::vector<Model::Result> results = dispatcher.state().apiSetBacnetMapping(mapping);
    return JsonAPIDispatcher::jsonReply(
            JsonAPI::Response::changeReport(u"bacnet_mapping"_s, results));
}

} // namespace MappingResources
