#include "api/resources/deviceresources.h"

#include "api/resources/listedrecords.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapifunctioncall.h"
#include "devices/enddevicescontroller.h"
#include "devices/hostdevicescontroller.h"
#include "model/devicedescriptor.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

using DeviceList = std::vector<Model::DeviceDescriptor>;
using Operation = std::vector<Model::Result> (BackendState::*)(const DeviceList &);

// What tells the two kinds of device apart; every handler is the same for both.
struct KindTraits
{
    const char *notFound;
    RecordResource::JournalTexts texts;
    Operation add;
    Operation change;
    Operation remove;
    QString reportType;
    const char *callText;
    const char *callFailedText;
    const char *callFailedMessage;
    QString callReportType;
};

const KindTraits &traits(DeviceResources::Kind kind)
{
    static const KindTraits endDevices{
            QT_TRANSLATE_NOOP("SystemMessage", "Устройство не найдено"),
            {QT_TRANSLATE_NOOP("SystemMessage", "Добавление устройств"),
             QT_TRANSLATE_NOOP("SystemMessage", "Изменение устройств"), nullptr,
             QT_TRANSLATE_NOOP("SystemMessage", "Удаление устройства"),
             QT_TRANSLATE_NOOP("SystemMessage", "Удаление устройств"), nullptr, nullptr},
            &BackendState::apiAddDevices,
            &BackendState::apiChangeDevices,
            &BackendState::apiRemoveDevices,
            u"device"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Выполнение функции устройства"),
            QT_TRANSLATE_NOOP("SystemMessage", "Невозможно вызвать функцию '%1' устройства '%2'"),
            "Не удалось вызвать функцию устройства",
            u"device_function_call"_s};
    static const KindTraits gateways{
            QT_TRANSLATE_NOOP("SystemMessage", "Шлюз не найден"),
            {QT_TRANSLATE_NOOP("SystemMessage", "Добавление устройств шлюзов"),
             QT_TRANSLATE_NOOP("SystemMessage", "Изменение устройств шлюзов"), nullptr,
             QT_TRANSLATE_NOOP("SystemMessage", "Удаление шлюза"),
             QT_TRANSLATE_NOOP("SystemMessage", "Удаление устройств шлюзов"), nullptr, nullptr},
            &BackendState::apiAddRouterDevices,
            &BackendState::apiChangeRouterDevices,
            &BackendState::apiRemoveRouterDevices,
            u"router_devices"_s,
            QT_TRANSLATE_NOOP("SystemMessage", "Выполнение функции шлюза"),
            QT_TRANSLATE_NOOP("SystemMessage", "Невозможно вызвать функцию '%1' шлюза '%2'"),
            "Не удалось вызвать функцию шлюза",
            u"router_device_function_call"_s};
    return kind == DeviceResources::Kind::EndDevices ? endDevices : gateways;
}

DevicesControllerBase &controller(const JsonAPIDispatcher &dispatcher, DeviceResources::Kind kind)
{
    BackendState &state = dispatcher.state();
    if (kind == DeviceResources::Kind::EndDevices)
        return state.endDevicesController();
    return state.hostDevicesController();
}

QSet<QString> secretParameters(const DevicesControllerBase &devices, const QUrl &type)
{
    return JsonAPI::DeviceDescriptor::passwordParameters(
            devices.getDeviceTypeInfo(type, DevicesControllerBase::defaultLocale()));
}

// A mask that comes back stands for the stored secret; on a new device it stands for none.
DeviceList restoreSecrets(const DevicesControllerBase &devices, DeviceList incoming)
{
    const QHash<QUuid, Model::DeviceDescriptor> stored = devices.deviceDescriptors();
    for (Model::DeviceDescriptor &device : incoming) {
        JsonAPI::DeviceDescriptor::keepMaskedPasswords(device, stored.value(device.uid),
                                                       secretParameters(devices, device.url));
    }
    return incoming;
}

// What each gateway kind cannot connect without, by its type url: the network address of the
// peer it connects to, or the serial port of its bus. The USB stick is found by itself, the
// LoRa modem is searched for on every free port when none is named, and the demonstration
// gateway has nothing to connect to.
const QHash<QString, QStringList> &connectionParameters()
{
    static const QHash<QString, QStringList> parameters{
            {u"RS485TCPRouter.qml"_s, {u"networkAddress"_s}},
            {u"DaliRouter.qml"_s, {u"networkAddress"_s}},
            {u"ModbusTCPRouter.qml"_s, {u"networkAddress"_s}},
            {u"SecurOSRouter.qml"_s, {u"networkAddress"_s}},
            {u"RS485Router.qml"_s, {u"port"_s}},
            {u"ModbusRTURouter.qml"_s, {u"port"_s}},
    };
    return parameters;
}

// The parameters the gateway of the entity cannot connect without and leaves empty (or
// blank), by their path in the entity. One the record leaves out takes its type's default,
// as it would be stored. A gateway stored without them (by an older server, or in a backup)
// still loads and stays idle; it is not saved again so.
QStringList missingConnection(const DevicesControllerBase &gateways, const JsonAPI::Entity &entity)
{
    const Model::DeviceDescriptor gateway = gateways.normalizeDescriptor(
            JsonAPI::DeviceDescriptor::fromVariant(entity, JsonAPIDispatcher::serverVersion()));
    QStringList paths;
    for (const QString &parameter : connectionParameters().value(gateway.url.toString())) {
        if (gateway.persistentData.value(parameter).toString().trimmed().isEmpty())
            paths.append(u"persistent_data/"_s + parameter);
    }
    return paths;
}

// The type of the entity, by its path, when it names none the server can keep: a record
// without "url" is the sender's slip, and one of a type no registry knows would be answered
// as added and never built. A stored device keeps the type it has.
QStringList unkeptType(const DevicesControllerBase &devices, const JsonAPI::Entity &entity)
{
    const Model::DeviceDescriptor device
            = JsonAPI::DeviceDescriptor::fromVariant(entity, JsonAPIDispatcher::serverVersion());
    if (devices.isKeptType(device.url, device.uid))
        return {};
    return {u"url"_s};
}

// Read-only kinds of the end devices' live tables.
template<typename Record>
RecordResource::RecordKind<Record> liveTable(std::function<QHash<QUuid, Record>()> records,
                                             std::function<QVariant(const Record &)> write)
{
    RecordResource::RecordKind<Record> kind;
    kind.notFoundCode = u"device_not_found"_s;
    kind.notFoundTitle = QT_TRANSLATE_NOOP("SystemMessage", "Устройство не найдено");
    kind.records = std::move(records);
    kind.write = std::move(write);
    return kind;
}

} // namespace

namespace DeviceResources {

QVariant deviceEntity(const DevicesControllerBase &devices, const Model::DeviceDescriptor &device)
{
    return JsonAPI::DeviceDescriptor::toVariant(
            JsonAPI::DeviceDescriptor::maskPasswords(device, secretParameters(devices, device.url)),
            JsonAPIDispatcher::serverVersion());
}

RecordResource::RecordKind<Model::DeviceDescriptor> devices(const JsonAPIDispatcher &dispatcher,
                                                            Kind kind)
{
    const KindTraits &kindTraits = traits(kind);
    BackendState &state = dispatcher.state();
    DevicesControllerBase &devices = controller(dispatcher, kind);
    RecordResource::RecordKind<Model::DeviceDescriptor> records;
    records.entityType = kindTraits.reportType;
    records.notFoundCode = u"device_not_found"_s;
    records.notFoundTitle = kindTraits.notFound;
    // Devices are read in the server's own form: every admitted client sends "persistent_data".
    records.write = [&devices](const Model::DeviceDescriptor &device) {
        return deviceEntity(devices, device);
    };
    records.read = [](const JsonAPI::Entity &entity) {
        return JsonAPI::DeviceDescriptor::fromVariant(entity, JsonAPIDispatcher::serverVersion());
    };
    records.records = [&devices] {
        return devices.deviceDescriptors();
    };
    records.add = [&state, &devices, add = kindTraits.add](const DeviceList &added) {
        return (state.*add)(restoreSecrets(devices, added));
    };
    records.change = [&state, &devices, change = kindTraits.change](const DeviceList &changed) {
        return (state.*change)(restoreSecrets(devices, changed));
    };
    records.remove = [&state, remove = kindTraits.remove](const DeviceList &removed) {
        return (state.*remove)(removed);
    };
    records.texts = kindTraits.texts;
    // A device's parameters are those of the type its entity names; one sent as the stored
    // device holds it is taken as it is.
    records.rules = [&devices, kind](const JsonAPI::Entity &entity) {
        const QUrl url(entity.attributes.value(u"url"_s).toString());
        const QVariantMap stored
                = devices.deviceDescriptors().value(QUuid::fromString(entity.id)).persistentData;
        const QVariantMap sent = entity.attributes.value(u"persistent_data"_s).toMap();
        QStringList asStored;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (sent.contains(it.key()) && sent.value(it.key()) == it.value())
                asStored.append(it.key());
        }
        return JsonAPI::DeviceDescriptor::changeRules(
                devices.getDeviceTypeInfo(url, DevicesControllerBase::defaultLocale()),
                kind == Kind::EndDevices, asStored);
    };
    // A device is seen where its zone is, as the client's lists show it; a gateway, in no zone,
    // by no limited account.
    records.readers = [](const Model::DeviceDescriptor &device) {
        return QList<QUuid>{device.zoneUid};
    };
    records.invalidValues = [&devices, kind](const JsonAPI::Entity &entity) {
        QStringList paths = unkeptType(devices, entity);
        if (paths.isEmpty() && kind == Kind::Gateways)
            paths = missingConnection(devices, entity);
        return paths;
    };
    return records;
}

JsonAPIDispatcher::Reply getTypes(const JsonAPIDispatcher &dispatcher,
                                  const JsonAPI::Request &request)
{
    Q_UNUSED(request);
    QVariantList entities;
    for (const Model::DeviceTypeInfo &type :
         dispatcher.state().endDevicesController().getDeviceTypes(
                 DevicesControllerBase::defaultLocale()))
        entities.append(JsonAPI::DeviceTypeInfo::toVariant(type));
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(entities));
}

RecordResource::RecordKind<Model::DeviceState> states(const JsonAPIDispatcher &dispatcher)
{
    const EndDevicesController &devices = dispatcher.state().endDevicesController();
    return liveTable<Model::DeviceState>([&devices] { return devices.deviceStates(); },
                                         &JsonAPI::DeviceState::toVariant);
}

RecordResource::RecordKind<Model::DeviceMode> modes(const JsonAPIDispatcher &dispatcher)
{
    const EndDevicesController &devices = dispatcher.state().endDevicesController();
    return liveTable<Model::DeviceMode>([&devices] { return devices.deviceModes(); },
                                        &JsonAPI::DeviceMode::toVariant);
}

JsonAPIDispatcher::Reply callFunctions(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request, Kind kind)
{
    const KindTraits &kindTraits = traits(kind);
    DevicesControllerBase &devices = controller(dispatcher, kind);
    std::vector<Model::Result> results;
    const std::vector<Model::DeviceFunctionCall> calls = RecordResource::readListedChecked(
            dispatcher, request, &JsonAPI::DeviceFunctionCall::fromVariant,
            JsonAPI::DeviceFunctionCall::changeRules(), results);
    // Read by those who see the zone of a device called.
    const QHash<QUuid, Model::DeviceDescriptor> stored = devices.deviceDescriptors();
    const auto zoneOf = [&stored](const QUuid &device) {
        return stored.value(device).zoneUid;
    };
    if (!calls.empty()) {
        QSet<QUuid> zones;
        for (const Model::DeviceFunctionCall &call : calls)
            zones.insert(zoneOf(call.uid));
        RecordResource::journal(dispatcher, request, kindTraits.callText,
                                JournalScope::aboutAny(zones));
    }
    for (const Model::DeviceFunctionCall &call : calls) {
        if (devices.callDeviceFunction(call.uid, call.function.toUtf8(), call.parameters)) {
            results.emplace_back();
            continue;
        }
        dispatcher.journal().logUser(request.user.login,
                                     QString::fromUtf8(kindTraits.callFailedText),
                                     {call.function, call.uid.toString(QUuid::WithBraces)},
                                     JournalScope::about(zoneOf(call.uid)));
        // Sent as it stands: clients show it untranslated.
        results.push_back(Model::Result::makeError(u"device_function_call_failure"_s,
                                                   QString::fromUtf8(kindTraits.callFailedMessage),
                                                   QString()));
    }
    return RecordResource::changeReport(kindTraits.callReportType, results);
}

} // namespace DeviceResources
