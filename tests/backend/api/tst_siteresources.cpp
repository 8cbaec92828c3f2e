// The device, gateway, function call, blueprint, one-shot, hardware status, fault, camera
// point and 3D scene resources against a real server root with the real action engine and
// live device objects of a test lamp type, through the dispatcher as the endpoints call it.
#include "actions/actionscontroller.h"
#include "api/server/jsonapidispatcher.h"
#include "api/server/jsonapiprovider.h"
#include "api/server/jsonmqcommunicator.h"
#include "conversion/jsonapiactionblueprintinstance.h"
#include "conversion/jsonapicamerapoint.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapiview3dbundle.h"
#include "conversion/standardblueprints.h"
#include "devices/device.h"
#include "devices/enddevicescontroller.h"
#include "devices/hostdevicescontroller.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/view3dcamerapoint.h"
#include "model/view3ditem.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/zone.h"
#include "model/devicetypeinfo.h"
#include "model/keyvaluemessage.h"
#include "model/result.h"
#include "model/scheduleday.h"
#include "model/shoppart.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/systemlogdatabase.h"
#include "storage/usersdatabase.h"

#include "apitestsupport.h"
#include "dispatcherroot.h"
#include "meshfiles.h"
#include "pumpbundle.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QCryptographicHash>

#include <functional>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QUrlQuery>

using namespace ApiTest;
using namespace Qt::StringLiterals;

namespace {

// One password serves each administrator login here: the shared dispatcher in initTestCase, the
// second, Russian session of devicesJournalledInTheReadersLanguage and the separate server of
// unreadBlueprintsRefuseChangesAsUnread.
const QString adminPassword = u"rpjda"_s;
// The type of each end device these cases add. A lamp of it with neither name nor address is
// journalled under the type's own name, which devicesJournalledInTheReadersLanguage expects as
// "API lamp" or "Лампа API".
const QString lampUrl = u"ApiLamp.qml"_s;
// The pump bundle's mesh (a real one: the server refuses an archive whose mesh Quick 3D could
// not read), as its download is to give it back.
const QByteArray pumpMesh = MeshFiles::balsamPlane();

// The document as a client's JSON would carry it.
QVariant viaJson(const QVariant &value)
{
    // A JSON document can only be an object or an array at its top, so the value travels inside a
    // one-key object and is taken out again. C++ types such as QUuid or int come back as the plain
    // types a parsed request has, and an invalid QVariant comes back as a JSON null.
    return QJsonDocument::fromVariant(QVariantMap{{u"v"_s, value}})
            .toVariant()
            .toMap()
            .value(u"v"_s);
}

QVariantMap replyDocument(const JsonAPIDispatcher::Reply &reply)
{
    // Bytes that do not parse as a JSON object give an empty map, so lookups in the result yield
    // empty values and the comparison that follows fails, rather than the helper itself.
    return QJsonDocument::fromJson(reply.bytes).toVariant().toMap();
}

// What a row compares: a key/value reply's topic, the first error code, or the data's shape.
QString outcome(const JsonAPIDispatcher::Reply &reply)
{
    // Key/value replies are frames, not JSON, so they are told apart by kind before the bytes are
    // parsed as a document. A frame without a topic gives a bare "kv:".
    if (reply.kind == JsonAPIDispatcher::Reply::KeyValue) {
        const KeyValueMessage message = KeyValueMessage::fromByteArray(reply.bytes);
        const auto *topic = message.find("topic");
        return u"kv:"_s + (topic ? QString::fromUtf8(topic->second) : QString());
    }
    // Errors are looked at before data: a request carried out in part, as in
    // cameraPointsJudgedByTheirPart, can hold both, and the error code is what counts then.
    const QVariantMap document = replyDocument(reply);
    const QString code = errorCode(document);
    if (!code.isEmpty())
        return code;
    const QVariant data = document.value(u"data"_s);
    // A list is named after its first member, so mixed lists are not noticed. An empty one gives
    // "list:" with nothing behind it, which is what the rows for resources without records expect.
    // A single object, or no data at all, falls through to "data:".
    if (data.typeId() == QMetaType::QVariantList) {
        const QVariantList list = data.toList();
        return u"list:"_s
               + (list.isEmpty() ? QString() : list[0].toMap().value(u"type"_s).toString());
    }
    return u"data:"_s + data.toMap().value(u"type"_s).toString();
}

// The ids a change report lists under "added", "changed" or "deleted".
QStringList reported(const QVariantMap &document, const QString &event)
{
    // Ids are parsed and written again without braces, in the form text() gives, so that they
    // compare equal to it whatever spelling the server used. The order is the report's own, and a
    // report without the asked relationship gives an empty list. An id that is no uid would come
    // out as the null uid.
    QStringList ids;
    for (const QVariant &member : dataEntity(document)
                                          .value(u"relationships"_s)
                                          .toMap()
                                          .value(event)
                                          .toMap()
                                          .value(u"data"_s)
                                          .toList())
        ids.append(QUuid::fromString(member.toMap().value(u"id"_s).toString())
                           .toString(QUuid::WithoutBraces));
    return ids;
}

QString text(const QUuid &uid)
{
    // QUuid::toString() puts braces around the uid unless told otherwise. Links, entity ids and
    // the lists from reported() use the bare form, so each side of a comparison has to go through
    // it.
    return uid.toString(QUuid::WithoutBraces);
}

QVariantMap entity(const QString &type, const QString &id, const QVariantMap &attributes = {})
{
    // Builds the resource object both requests and nested records use. An id of "new", an empty
    // one or the null uid asks for an addition, a real uid for a change. Without attributes the
    // member is still present, as an empty map.
    return {{u"type"_s, type}, {u"id"_s, id}, {u"attributes"_s, attributes}};
}

// What a device entity carries besides its type, zone, version and data, as the server writes
// a device on no address and no radio: a change that left them out would be refused.
QVariantMap withoutAddress(QVariantMap attributes)
{
    // The map is taken by value, so the caller's stays as it was. Address and radio are
    // overwritten whatever they held, while a zone is filled in only where none is given: a lamp
    // keeps its zone and a gateway gets the null uid.
    attributes.insert(u"address"_s, QVariant());
    attributes.insert(u"radio_uid"_s, QUuid().toString());
    if (!attributes.contains(u"zone_uid"_s))
        attributes.insert(u"zone_uid"_s, QUuid().toString());
    return attributes;
}

QVariantMap lampEntity(const QString &id, const QUuid &zone, const QString &secret)
{
    // Serves additions and changes alike, depending on the id. A secret equal to the server's mask
    // leaves the stored one alone, an empty one is sent as empty. The name is the same each time,
    // so changing a lamp through this helper does not rename it.
    return entity(u"device"_s, id,
                  withoutAddress({{u"url"_s, lampUrl},
                                  {u"zone_uid"_s, text(zone)},
                                  {u"version"_s, 1},
                                  {u"persistent_data"_s,
                                   QVariantMap{{u"name"_s, u"Hall lamp"_s}, {u"secret"_s, secret}}}}));
}

QVariantMap functionCall(const QUuid &device, const QString &function, int level = 0)
{
    // The level is sent with each call, 0 unless given, also to functions that have no use for it,
    // such as the gateway's "reconnect". For "blink" it becomes the lamp's power: a call with 17
    // is later read back as power 17.
    return entity(u"device_function_call"_s, text(device),
                  {{u"function"_s, function}, {u"parameters"_s, QVariantMap{{u"level"_s, level}}}});
}

QVariantMap oneShot(const QUuid &blueprint, const QUuid &zone, int power)
{
    // Fills the blueprint's exposed property "power" and names a single zone: oneShot(b, z, 40)
    // asks for b to run once in z with power 40. The JSON trip at the end turns the converted uids
    // and typed values into what a client's request would hold.
    const Model::ActionBlueprintInstance instance(
            blueprint,
            {Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(power),
                                         std::nullopt)},
            {zone});
    return viaJson(JsonAPI::ActionBlueprintInstance::toVariant(instance)).toMap();
}

QVariantMap archiveUpload(const QUuid &part, const QByteArray &archive)
{
    // The part travels as the 16 raw bytes of its uid, not as text, and the archive as raw bytes
    // too. Callers therefore hand the entity over as it is, without viaJson.
    return entity(u"binary_wrapper"_s, QString(),
                  {{u"part_uid"_s, part.toRfc4122()}, {u"archive"_s, archive}});
}

// Every gateway kind the server knows, with the parameter it cannot connect without: the
// network address of its peer or the serial port of its bus; none for the USB stick, which is
// found by itself, for the LoRa modem, which is searched for on every free port when none is
// named, and for the simulated gateway.
const QList<std::pair<QString, QString>> gatewayConnections{
        {u"MRFUSBRouter.qml"_s, QString()},
        {u"SerialLoRaRouter.qml"_s, QString()},
        {u"RS485Router.qml"_s, u"port"_s},
        {u"RS485TCPRouter.qml"_s, u"networkAddress"_s},
        {u"DemoRouter.qml"_s, QString()},
        {u"DaliRouter.qml"_s, u"networkAddress"_s},
        {u"ModbusRTURouter.qml"_s, u"port"_s},
        {u"ModbusTCPRouter.qml"_s, u"networkAddress"_s},
        {u"SecurOSRouter.qml"_s, u"networkAddress"_s},
};

} // namespace

// One server, one site and a few logged-in sessions are shared by the cases. Qt Test runs the
// slots in the order they are declared, so a case may build on what earlier ones left, such as a
// lamp's power, and cases that add records to the shared site mostly remove them again. Cases that
// damage a store beyond repair start a server of their own in another folder. A slot ending in
// _data fills the rows for the slot of the same name.
class TestSiteResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everySlotByGroup_data();
    void everySlotByGroup();

    void devicePostAddsAndChanges();
    void deviceTypeNoneCanBuildRefusedInTheSessionsLanguage_data();
    void deviceTypeNoneCanBuildRefusedInTheSessionsLanguage();
    void passwordsLeaveMasked();
    void functionCallsQueuedAndJournalled();
    void devicesJournalledInTheReadersLanguage();
    void nodeCatalogueInEnglish();
    void standardBlueprintsListed();
    void blueprintWithNestedBlueprint();
    void oneShotSetsManualLampsOnly();
    void oneShotOutsideWhitelistRunsNothing();
    void activeActionsOutsideWhitelistRefused();
    void faultsOfChosenDevices();
    void cameraPointsJudgedByTheirPart();
    void bundleArchiveImportsAndDownloads();
    void bundleArchiveRefused_data();
    void bundleArchiveRefused();
    void unusableNumbersRefused_data();
    void unusableNumbersRefused();
    void unreadBlueprintsRefuseChangesAsUnread();
    void refusedBlueprintWriteIsNoUnreadStore();
    void everyGatewayKindIsTabled();
    void gatewayWithoutItsConnectionRefused_data();
    void gatewayWithoutItsConnectionRefused();
    void storedGatewayWithoutAddressKept();
    void changeWithPartsUnreadIsRefusedAsUnread_data();
    void changeWithPartsUnreadIsRefusedAsUnread();
    void zonesNamedWhileUnreadAreRefusedAsUnread_data();
    void zonesNamedWhileUnreadAreRefusedAsUnread();
    void indicatorShowsADeviceOfEitherKind_data();
    void indicatorShowsADeviceOfEitherKind();
    void zoneWhosePictureWasLostStaysEditable();

private:
    // The identity picks the session a request belongs to, and with it the user, the whitelist and
    // the language. It is not the user name: "user" is the session of the account "operator". The
    // reply is returned directly, with no socket between.
    JsonAPIDispatcher::Reply call(const QByteArray &identity, const QVariantMap &document)
    {
        return m_dispatcher->handleRequest(document, identity);
    }
    // Shortcut for the session without a whitelist. The data goes in as C++ values; callers that
    // want a client's JSON types wrap it in viaJson. The version is the client's own and can
    // change the reply's form, as the mesh download in bundleArchiveImportsAndDownloads shows.
    QVariantMap admin(const QString &method, const QString &link, const QVariant &data = {},
                      const QString &version = u"5.8.0"_s)
    {
        return replyDocument(call("admin", request(method, link, data, version)));
    }
    // Adds a lamp through the API, waits for its live object and, if asked, takes it into manual
    // mode.
    QUuid addLamp(const QUuid &zone, bool manual);
    // The item as the scene lists it, with `attributes` put in: a change is a whole record.
    QVariantMap sceneItem(const QUuid &uid, const QVariantMap &attributes)
    {
        // Items have no read of their own in these cases, so the whole scene is fetched and
        // searched. Ids are compared as uids, since their text may differ in form.
        const QVariantMap scene = dataEntity(admin(u"GET"_s, u"view_3d_items"_s));
        for (const QVariant &listed : scene.value(u"attributes"_s).toMap().value(u"items"_s).toList()) {
            QVariantMap item = listed.toMap();
            if (QUuid::fromString(item.value(u"id"_s).toString()) != uid)
                continue;
            // The given attributes replace stored ones of the same key and the rest stays: with
            // {x: "inf"} only x differs from the stored record. That makes a refusal attributable
            // to the one value put in.
            QVariantMap changed = item.value(u"attributes"_s).toMap();
            changed.insert(attributes);
            item.insert(u"attributes"_s, changed);
            return item;
        }
        // An unknown item gives an empty map. Callers check for that first, because an empty
        // record posted back would be refused or ignored for reasons that have nothing to do with
        // the case.
        return {};
    }
    QVariantMap lampState(const QUuid &lamp)
    {
        // Read through the API, as a client sees it. An error reply has no data, so an unknown
        // lamp gives an empty state rather than a failure here.
        return dataEntity(admin(u"GET"_s, u"device_states/"_s + text(lamp)))
                .value(u"attributes"_s)
                .toMap()
                .value(u"state"_s)
                .toMap();
    }
    // A missing lamp or a state without "power" reads as 0 too. A wait for a value other than 0,
    // such as 17, 40 or 61, is therefore what proves that a command reached the lamp.
    int lampPower(const QUuid &lamp) { return lampState(lamp).value(u"power"_s).toInt(); }
    // The journal now, "user: source text" per entry.
    QStringList journalTexts()
    {
        // Journal entries are written in the background. Without this wait an entry caused by the
        // call just made could be missing from the list, and a check that nothing was journalled
        // could pass too early.
        m_root->journal().waitForWrites();
        // The range runs from the epoch to tomorrow, so it takes in entries stamped during the
        // call as well. An entry of the server itself has no user name and so begins with ": ",
        // which is what keeps it out of filters such as "admin: ".
        QStringList texts;
        for (const Model::LogEntry &entry :
             m_root->journal().get({}, QDateTime::fromMSecsSinceEpoch(0),
                                   QDateTime::currentDateTimeUtc().addDays(1)))
            texts.append(entry.username + u": "_s + entry.action);
        return texts;
    }
    // Works by position: with 12 entries counted before a call, it returns the ones from the 13th
    // on. That relies on the journal being read oldest first. The server's own entries may arrive
    // at any moment, so most callers filter the result by user.
    QStringList journalSince(qsizetype before) { return journalTexts().mid(before); }

    // Declared first so that it is destroyed last: members go in reverse order, and the folder
    // must outlive the server whose databases lie in it. The dispatcher, declared after the server
    // it works on, likewise goes before it.
    QTemporaryDir m_folder;
    std::unique_ptr<BackendManager> m_root;
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
    QUuid m_part; // in the operator's and the warden's whitelists
    QUuid m_otherPart;
    QUuid m_zone; // the demonstration zone, in the operator's whitelist
    QUuid m_yard; // in no whitelist
    QUuid m_autoLamp; // in the zone
    QUuid m_manualLamp; // in the zone, taken over by an operator
    QUuid m_yardLamp; // manual, in the yard
    // Stored with a name and a password, and of the test gateway type, which has a "reconnect"
    // function and a "reconnects" state field.
    QUuid m_gateway;
    // Both camera points carry the same name, so it is the part alone that decides who may change
    // them.
    QUuid m_camera; // on the part
    QUuid m_foreignCamera; // on the other part
};

QUuid TestSiteResources::addLamp(const QUuid &zone, bool manual)
{
    // The report names the new uid at once, but the device object is built afterwards. The secret
    // given here is what passwordsLeaveMasked later looks for in replies and in the store.
    const QVariantMap report
            = admin(u"POST"_s, u"devices"_s, lampEntity(u"new"_s, zone, u"s3cret"_s));
    const QUuid lamp = QUuid::fromString(reported(report, u"added"_s).value(0));
    EndDevicesController &devices = m_root->state().endDevicesController();
    // On failure QTRY_VERIFY executes a plain return, which does not compile in a function that
    // returns a value. The lambda gives it a void function to leave. A failed wait thus ends the
    // lambda only and addLamp goes on, which is why the device is looked up again before it is
    // used.
    [&] {
        QTRY_VERIFY(devices.getDevice(lamp));
    }();
    if (manual && devices.getDevice(lamp))
        devices.getDevice(lamp)->setManualMode(true);
    // Null if the addition was refused, since value(0) of an empty list is an empty string and
    // that parses to the null uid. initTestCase checks for it.
    return lamp;
}

void TestSiteResources::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the remaining cases, so the later ones can
    // use the members without checking them again.
    QVERIFY(m_folder.isValid());
    m_root = DispatcherRoot::withEngine(m_folder.path());
    // The dispatcher comes with the session "admin" already open: no login for that identity is
    // sent anywhere below. The other sessions log in through loginRequest.
    m_dispatcher = DispatcherRoot::loggedIn(*m_root, adminPassword);
    QVERIFY(m_dispatcher);
    BackendState &state = m_root->state();

    // Unwraps the uid an addition answers with. No result, or a value that is no uid, gives a null
    // uid, and the checks below catch both.
    const auto firstUid = [](const std::vector<Model::Result> &results) {
        return results.empty() ? QUuid() : QUuid::fromString(results.front().value().toString());
    };
    m_part = firstUid(state.apiAddShopParts({Model::ShopPart(QUuid(), u"Hall"_s)}));
    m_otherPart = firstUid(state.apiAddShopParts({Model::ShopPart(QUuid(), u"Yard"_s)}));
    // One zone object serves both additions. The server's new uid comes back in the result and is
    // not written into the object, so the second call adds another zone instead of changing the
    // first.
    Model::Zone zone;
    zone.partUid = m_part;
    zone.name = u"Demonstration"_s;
    m_zone = firstUid(state.apiAddZones({zone}));
    zone.name = u"Yard"_s;
    zone.partUid = m_otherPart;
    m_yard = firstUid(state.apiAddZones({zone}));
    QVERIFY(!m_part.isNull() && !m_otherPart.isNull() && !m_zone.isNull() && !m_yard.isNull());

    // Reused in the same way: only the part changes between the two additions.
    Model::View3DCameraPoint point;
    point.partUid = m_part;
    point.name = u"Entrance"_s;
    m_camera = firstUid(state.apiAddView3DCameraPoints({point}));
    point.partUid = m_otherPart;
    m_foreignCamera = firstUid(state.apiAddView3DCameraPoints({point}));
    // Stored through the state directly and not through the API, so the password is held in plain
    // text from the start, which passwordsLeaveMasked compares with the masked reading.
    Model::DeviceDescriptor gateway;
    gateway.url = QUrl(u"ApiGateway.qml"_s);
    gateway.persistentData = {{u"name"_s, u"Office"_s}, {u"password"_s, u"g4te"_s}};
    m_gateway = firstUid(state.apiAddRouterDevices({gateway}));
    QVERIFY(!m_camera.isNull() && !m_foreignCamera.isNull() && !m_gateway.isNull());
    // The gateway's object appears some time after its record. Rows that call a function on it
    // need the object, so the set-up does not go on before it exists.
    QTRY_VERIFY(state.hostDevicesController().getDevice(m_gateway));

    // A whitelist mixes uids of zones and parts. The operator may act in the demonstration zone
    // and on its part, the warden on the part alone; the account "admin" has no whitelist and no
    // such limit.
    UsersDatabase &users = m_root->auth().users();
    QVERIFY(users.insertUser(u"operator"_s, u"secret"_s, u"user"_s));
    QVERIFY(users.setUserWhitelist(u"operator"_s, {m_zone, m_part}));
    // The warden belongs to the admin group yet has a whitelist. What it is refused is therefore
    // due to the whitelist and not to the group, unlike the refusals of the operator's group in
    // everySlotByGroup.
    QVERIFY(users.insertUser(u"warden"_s, u"secret"_s, u"admin"_s));
    QVERIFY(users.setUserWhitelist(u"warden"_s, {m_part}));
    QCOMPARE(outcome(call("user", loginRequest(u"operator"_s, u"secret"_s, u"en_GB"_s))),
             u"data:auth"_s);
    QCOMPARE(outcome(call("warden", loginRequest(u"warden"_s, u"secret"_s, u"en_GB"_s))),
             u"data:auth"_s);

    // Lamps come last, as they need the zones and the open "admin" session. The second and third
    // are manual, so a one-shot that reaches the wrong zone would be visible on the yard lamp.
    m_autoLamp = addLamp(m_zone, false);
    m_manualLamp = addLamp(m_zone, true);
    m_yardLamp = addLamp(m_yard, true);
    QVERIFY(!m_autoLamp.isNull() && !m_manualLamp.isNull() && !m_yardLamp.isNull());
}

void TestSiteResources::cleanupTestCase()
{
    // The dispatcher works on the server's objects and has to go first. Resetting the server here
    // closes its databases before the folder is removed with the fixture.
    m_dispatcher.reset();
    m_root.reset();
}

void TestSiteResources::everySlotByGroup_data()
{
    // The names and the order of the columns have to match the QFETCH calls and the row helper
    // below. The last two hold what outcome() returns for the operator and for the administrator.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("userOutcome");
    QTest::addColumn<QString>("adminOutcome");

    // An invalid variant, for requests without data.
    const QVariant none;
    const QString denied = u"access_denied_error"_s;
    const QString report = u"data:response"_s;
    // A fresh uid that no record has, shared by the rows. It is well formed, so what is tested is
    // the lookup and not the parsing; rows with ids such as "lamp" or "nope" cover text that is no
    // uid.
    const QString unknown = text(QUuid::createUuid());
    const QVariant unknownDevice = QVariantList{entity(u"device"_s, unknown)};
    // The name goes in through "%s" because addRow treats its first argument as a format string,
    // and a percent sign in a name would be read as a placeholder.
    const auto row = [](const char *name, const QString &method, const QString &link,
                        const QVariant &data, const QString &user, const QString &admin) {
        QTest::addRow("%s", name) << method << link << data << user << admin;
    };

    // The rows are built once, after initTestCase, so the uids in links and bodies are already
    // known. They run top to bottom on the same site, and what a row changes is there for the
    // next.
    row("devices get-one", u"GET"_s, u"devices/"_s + text(m_autoLamp), none, u"data:device"_s,
        u"data:device"_s);
    row("devices get-one unknown id", u"GET"_s, u"devices/lamp"_s, none, u"device_not_found"_s,
        u"device_not_found"_s);
    row("devices get-all", u"GET"_s, u"devices"_s, none, u"list:device"_s, u"list:device"_s);
    // Sends the lamp back with the mask as its secret. The record counts as changed, while the
    // stored secret remains for passwordsLeaveMasked.
    row("devices post", u"POST"_s, u"devices"_s,
        lampEntity(text(m_autoLamp), m_zone, u"********"_s), denied, report);
    // A new lamp in a zone that does not exist is refused for the zone and nothing is added.
    row("devices post bad body", u"POST"_s, u"devices"_s,
        lampEntity(u"new"_s, QUuid::createUuid(), {}), denied, u"zone_not_found"_s);
    // A proper uid asks for a change and is not taken as the wish for a new device under that uid.
    row("devices post unknown id", u"POST"_s, u"devices"_s, lampEntity(unknown, m_zone, {}), denied,
        u"device_not_found"_s);
    row("devices delete-one unknown id", u"DELETE"_s, u"devices/"_s + unknown, none, denied,
        u"device_not_found"_s);
    row("devices delete-all unknown id", u"DELETE"_s, u"devices"_s, unknownDevice, denied,
        u"device_not_found"_s);
    // Leaving the data out removes nothing: the answer is an ordinary report, and the lamps are
    // still there for the rows below.
    row("devices delete-all without data", u"DELETE"_s, u"devices"_s, none, denied, report);

    row("router_devices get-one", u"GET"_s, u"router_devices/"_s + text(m_gateway), none,
        u"data:device"_s, u"data:device"_s);
    // The id belongs to a stored lamp. Lamps and gateways are looked up separately, so it is
    // unknown here.
    row("router_devices get-one unknown id", u"GET"_s, u"router_devices/"_s + text(m_autoLamp),
        none, u"device_not_found"_s, u"device_not_found"_s);
    row("router_devices get-all", u"GET"_s, u"router_devices"_s, none, u"list:device"_s,
        u"list:device"_s);
    row("router_devices post", u"POST"_s, u"router_devices"_s,
        entity(u"device"_s, text(m_gateway),
               withoutAddress({{u"url"_s, u"ApiGateway.qml"_s},
                               {u"version"_s, 1},
                               {u"persistent_data"_s,
                                QVariantMap{{u"name"_s, u"Office"_s},
                                            {u"password"_s, u"********"_s}}}})),
        denied, report);
    row("router_devices post unknown id", u"POST"_s, u"router_devices"_s,
        entity(u"device"_s, unknown,
               withoutAddress({{u"url"_s, u"ApiGateway.qml"_s},
                               {u"version"_s, 1},
                               {u"persistent_data"_s, QVariantMap()}})),
        denied, u"device_not_found"_s);
    row("router_devices delete-one unknown id", u"DELETE"_s, u"router_devices/"_s + unknown, none,
        denied, u"device_not_found"_s);
    row("router_devices delete-all unknown id", u"DELETE"_s, u"router_devices"_s, unknownDevice,
        denied, u"device_not_found"_s);

    row("device_types get-all", u"GET"_s, u"device_types"_s, none, u"list:device_type"_s,
        u"list:device_type"_s);
    row("device_states get-one", u"GET"_s, u"device_states/"_s + text(m_autoLamp), none,
        u"data:device_state"_s, u"data:device_state"_s);
    // The reverse case: a stored gateway has no state under the resource for end devices.
    row("device_states get-one gateway", u"GET"_s, u"device_states/"_s + text(m_gateway), none,
        u"device_not_found"_s, u"device_not_found"_s);
    row("device_states get-all", u"GET"_s, u"device_states"_s, none, u"list:device_state"_s,
        u"list:device_state"_s);
    row("device_modes get-one", u"GET"_s, u"device_modes/"_s + text(m_manualLamp), none,
        u"data:device_mode"_s, u"data:device_mode"_s);
    row("device_modes get-one unknown id", u"GET"_s, u"device_modes/"_s + unknown, none,
        u"device_not_found"_s, u"device_not_found"_s);
    row("device_modes get-all", u"GET"_s, u"device_modes"_s, none, u"list:device_mode"_s,
        u"list:device_mode"_s);

    // The operator's group is refused the resource as a whole. For the administrator the yard lamp
    // blinks at level 0, so its power stays at 0 until functionCallsQueuedAndJournalled sends 17.
    row("device_function_call post", u"POST"_s, u"device_function_call"_s,
        functionCall(m_yardLamp, u"blink"_s), denied, report);
    row("device_function_call post undeclared", u"POST"_s, u"device_function_call"_s,
        functionCall(m_yardLamp, u"explode"_s), denied, u"device_function_call_failure"_s);
    row("router_device_function_call post", u"POST"_s, u"router_device_function_call"_s,
        functionCall(m_gateway, u"reconnect"_s), denied, report);
    // A lamp addressed as a gateway fails with the same code as a function its type does not
    // declare.
    row("router_device_function_call post end device", u"POST"_s, u"router_device_function_call"_s,
        functionCall(m_yardLamp, u"blink"_s), denied, u"device_function_call_failure"_s);

    // This standard blueprint exposes the property "power" that oneShot() fills in.
    const QString setPower = text(Model::standardBlueprintUid2());
    row("blueprints get-one", u"GET"_s, u"blueprints/"_s + setPower, none,
        u"data:action_blueprint"_s, u"data:action_blueprint"_s);
    // Reading an unknown blueprint has its own code, while the change and removal rows below
    // expect the general "not_found".
    row("blueprints get-one unknown id", u"GET"_s, u"blueprints/nope"_s, none,
        u"blueprint_not_found"_s, u"blueprint_not_found"_s);
    row("blueprints get-all", u"GET"_s, u"blueprints"_s, none, u"list:action_blueprint"_s,
        u"list:action_blueprint"_s);
    // A name is enough for a new blueprint. The one added here stays in the store, so later cases
    // compare counts with their own earlier reading and not with a fixed number.
    row("blueprints post", u"POST"_s, u"blueprints"_s,
        entity(u"action_blueprint"_s, u"new"_s, {{u"name"_s, u"Row blueprint"_s}}), denied, report);
    row("blueprints post unknown id", u"POST"_s, u"blueprints"_s,
        entity(u"action_blueprint"_s, unknown,
               {{u"name"_s, u"Ghost"_s}, {u"system"_s, false}, {u"nodes"_s, QVariantList()}}),
        denied, u"not_found"_s);
    row("blueprints delete-one unknown id", u"DELETE"_s, u"blueprints/"_s + unknown, none, denied,
        u"not_found"_s);
    row("blueprints delete-all", u"DELETE"_s, u"blueprints"_s, none, denied, report);
    // The catalogue's content is checked below; here only that both groups read it.
    row("action_nodes get-all", u"GET"_s, u"action_nodes"_s, none, u"list:*"_s, u"list:*"_s);
    // Power 0 in the demonstration zone leaves the manual lamp where oneShotSetsManualLampsOnly
    // expects it at its start.
    row("oneshot_blueprint post", u"POST"_s, u"oneshot_blueprint"_s,
        oneShot(Model::standardBlueprintUid2(), m_zone, 0), report, report);
    row("oneshot_blueprint post outside whitelist", u"POST"_s, u"oneshot_blueprint"_s,
        oneShot(Model::standardBlueprintUid2(), m_yard, 0), denied, report);
    // The zone is one the operator may use, so the request passes the whitelist and fails on the
    // blueprint for both sessions alike.
    row("oneshot_blueprint post unknown blueprint", u"POST"_s, u"oneshot_blueprint"_s,
        oneShot(QUuid::createUuid(), m_zone, 0), u"not_found"_s, u"not_found"_s);
    row("active_action_properties get-one unknown id", u"GET"_s,
        u"active_action_properties/"_s + unknown, none, u"active_action_not_found"_s,
        u"active_action_not_found"_s);
    row("active_action_properties get-all", u"GET"_s, u"active_action_properties"_s, none,
        u"list:"_s, u"list:"_s);
    // Reading an unknown running action is an error, but a change that names one is answered as an
    // ordinary response, for both groups.
    row("active_action_properties post", u"POST"_s, u"active_action_properties"_s,
        entity(u"active_action"_s, unknown, {{u"properties"_s, QVariantList()}}), report, report);

    row("radio_status get-all", u"GET"_s, u"radio_status"_s, none, denied, u"list:"_s);
    row("available_com_ports get-all", u"GET"_s, u"available_com_ports"_s, none, denied,
        u"data:available_com_ports"_s);
    // The lamp with this id exists. What is missing is a count of its hours, and the code says so
    // instead of "device_not_found".
    row("power_on_statistics get-one unknown id", u"GET"_s,
        u"power_on_statistics/"_s + text(m_autoLamp), none, u"power_on_statistics_not_found"_s,
        u"power_on_statistics_not_found"_s);
    row("power_on_statistics get-all", u"GET"_s, u"power_on_statistics"_s, none, u"list:"_s,
        u"list:"_s);
    // 12 hours pass the range check, so the answer is about the missing count.
    row("power_on_statistics post uncounted", u"POST"_s, u"power_on_statistics"_s,
        entity(u"device_power_on_info"_s, text(m_autoLamp), {{u"power_on_hours"_s, 12}}), denied,
        u"power_on_statistics_info_not_found"_s);
    // Hours are judged before the device is looked for: a million is the most a device can
    // have run, and none fewer than none.
    row("power_on_statistics post a million hours", u"POST"_s, u"power_on_statistics"_s,
        entity(u"device_power_on_info"_s, text(m_autoLamp), {{u"power_on_hours"_s, 1000000}}),
        denied, u"power_on_statistics_info_not_found"_s);
    row("power_on_statistics post an hour past a million", u"POST"_s, u"power_on_statistics"_s,
        entity(u"device_power_on_info"_s, text(m_autoLamp), {{u"power_on_hours"_s, 1000001}}),
        denied, u"invalid_number"_s);
    // Far beyond what a 32-bit integer holds: it is answered as an invalid number like the first
    // value past the limit, and not taken as some smaller number after a conversion.
    row("power_on_statistics post 1e14 hours", u"POST"_s, u"power_on_statistics"_s,
        entity(u"device_power_on_info"_s, text(m_autoLamp), {{u"power_on_hours"_s, 1e14}}),
        denied, u"invalid_number"_s);
    row("power_on_statistics post negative hours", u"POST"_s, u"power_on_statistics"_s,
        entity(u"device_power_on_info"_s, text(m_autoLamp), {{u"power_on_hours"_s, -1}}), denied,
        u"invalid_number"_s);
    // The space between date and time is percent-encoded because it is part of a link. Without
    // from and to the resource refuses, as the next row shows.
    row("faults get-all", u"GET"_s, u"faults?from=2024-01-01%2000:00:00&to=2024-01-02%2000:00:00"_s,
        none, u"data:faults"_s, u"data:faults"_s);
    row("faults get-all without query", u"GET"_s, u"faults"_s, none, u"faults_no_query"_s,
        u"faults_no_query"_s);

    row("view_3d_camera_points get-one", u"GET"_s, u"view_3d_camera_points/"_s + text(m_camera),
        none, u"data:view_3d_camera_point"_s, u"data:view_3d_camera_point"_s);
    row("view_3d_camera_points get-one unknown id", u"GET"_s, u"view_3d_camera_points/x"_s, none,
        u"view_3d_camera_point_not_found"_s, u"view_3d_camera_point_not_found"_s);
    row("view_3d_camera_points get-all", u"GET"_s, u"view_3d_camera_points"_s, none,
        u"list:view_3d_camera_point"_s, u"list:view_3d_camera_point"_s);
    row("view_3d_camera_points post unknown part", u"POST"_s, u"view_3d_camera_points"_s,
        entity(u"view_3d_camera_point"_s, u"new"_s, {{u"part_uid"_s, unknown}}), denied,
        u"shop_part_not_found"_s);
    // Complete except for its uid, and lying on a real part, so the check of the part passes and
    // the lookup of the point is what refuses it.
    Model::View3DCameraPoint ghostPoint;
    ghostPoint.uid = QUuid::fromString(unknown);
    ghostPoint.partUid = m_part;
    row("view_3d_camera_points post unknown id", u"POST"_s, u"view_3d_camera_points"_s,
        JsonAPI::View3DCameraPoint::toVariant(ghostPoint), denied,
        u"view_3d_camera_point_not_found"_s);
    row("view_3d_camera_points delete-one unknown id", u"DELETE"_s,
        u"view_3d_camera_points/"_s + unknown, none, denied, u"view_3d_camera_point_not_found"_s);
    row("view_3d_camera_points delete-all unknown id", u"DELETE"_s, u"view_3d_camera_points"_s,
        QVariantList{entity(u"view_3d_camera_point"_s, unknown)}, denied,
        u"view_3d_camera_point_not_found"_s);
    row("view_3d_camera_points delete-all without data", u"DELETE"_s, u"view_3d_camera_points"_s,
        none, denied, report);

    // The scene is one object that holds its items, not a list of records, hence "data:" where the
    // other get-all rows mostly have "list:".
    row("view_3d_items get-all", u"GET"_s, u"view_3d_items"_s, none, u"data:view_3d_bundle"_s,
        u"data:view_3d_bundle"_s);
    // No part is set on this item; the answer is nevertheless about the uid the scene does not
    // hold.
    Model::View3DItem ghostItem;
    ghostItem.uid = QUuid::fromString(unknown);
    ghostItem.name = u"Ghost"_s;
    row("view_3d_items post unknown id", u"POST"_s, u"view_3d_items"_s,
        JsonAPI::View3DItem::toVariant(ghostItem), denied, u"view_3d_item_not_found"_s);
    row("view_3d_items delete-one unknown id", u"DELETE"_s, u"view_3d_items/"_s + unknown, none,
        denied, u"view_3d_item_not_found"_s);
    row("view_3d_items delete-all unknown id", u"DELETE"_s, u"view_3d_items"_s,
        QVariantList{entity(u"view_3d_item"_s, unknown)}, denied, u"view_3d_item_not_found"_s);
    row("view_3d_items delete-all without data", u"DELETE"_s, u"view_3d_items"_s, none, denied,
        report);
    // An entity of another type in place of the binary wrapper is refused with the general archive
    // error, the same one bundleArchiveRefused expects for its uploads.
    row("view_3d_bundle_archive post bad body", u"POST"_s, u"view_3d_bundle_archive"_s,
        entity(u"device"_s, QString()), denied, u"view_3d_bundle_archive_error"_s);
    // Meshes and textures are asked for by the hex digest of their content. A digest that is too
    // short is simply not found and has no error of its own.
    row("view_3d_model get-one unknown id", u"GET"_s, u"view_3d_model/00ff"_s, none,
        u"view_3d_model_not_found"_s, u"view_3d_model_not_found"_s);
    row("view_3d_texture get-one unknown id", u"GET"_s, u"view_3d_texture/00ff"_s, none,
        u"view_3d_texture_not_found"_s, u"view_3d_texture_not_found"_s);
}

void TestSiteResources::everySlotByGroup()
{
    // Each row is sent twice, first by the operator and then by the administrator. Where both may
    // call the slot it really runs twice.
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(QVariant, data);
    QFETCH(QString, userOutcome);
    QFETCH(QString, adminOutcome);

    // An outcome ending in "*" is a prefix.
    const auto matches = [](const QString &actual, const QString &expected) {
        // "list:*" is cut to "list:" and matches an empty list as well as one of whatever type.
        // Without the star the texts have to be equal, so "list:" alone stands for an empty list.
        return expected.endsWith(u'*') ? actual.startsWith(expected.chopped(1))
                                       : actual == expected;
    };
    // Counted right before the operator's call, so that the entries after it are due to that call.
    // A refused one-shot does write an entry, which oneShotOutsideWhitelistRunsNothing checks, and
    // is therefore left out of the comparison below.
    const qsizetype journalBefore = journalTexts().size();
    const QString user = outcome(call("user", request(method, link, viaJson(data))));
    QVERIFY2(matches(user, userOutcome), qPrintable(user));
    // A group that may not call the slot leaves no trace.
    if (userOutcome == u"access_denied_error"_s && !link.startsWith(u"oneshot"_s))
        QCOMPARE(journalSince(journalBefore), QStringList());
    // Sent after the journal was compared, since the administrator's call may write entries of its
    // own.
    const QString admin = outcome(call("admin", request(method, link, viaJson(data))));
    QVERIFY2(matches(admin, adminOutcome), qPrintable(admin));
}

void TestSiteResources::devicePostAddsAndChanges()
{
    // Three records in one request: a change of the yard lamp, an addition with an empty id and
    // one with the null uid. Both of the latter ask for a new lamp, so the report has two added
    // and one changed.
    const qsizetype before = journalTexts().size();
    const QVariantMap report = admin(
            u"POST"_s, u"devices"_s,
            QVariantList{lampEntity(text(m_yardLamp), m_yard, u"********"_s),
                         lampEntity(QString(), m_yard, {}),
                         lampEntity(u"00000000-0000-0000-0000-000000000000"_s, m_yard, {})});
    QCOMPARE(report.value(u"errors"_s).toList(), QVariantList());
    const QStringList added = reported(report, u"added"_s);
    QCOMPARE(added.size(), 2);
    QCOMPARE(reported(report, u"changed"_s), QStringList{text(m_yardLamp)});
    QCOMPARE(dataEntity(report)
                     .value(u"relationships"_s)
                     .toMap()
                     .value(u"added"_s)
                     .toMap()
                     .value(u"data"_s)
                     .toList()
                     .value(0)
                     .toMap()
                     .value(u"type"_s),
             u"device"_s);
    // One entry per kind of change, not per device, and additions come first although the change
    // stands first in the request.
    QCOMPARE(journalSince(before).filter(u"admin: "_s),
             QStringList({u"admin: Добавление устройств"_s, u"admin: Изменение устройств"_s}));

    // The third id is no uid. It is passed over without an error, and the report lists the two
    // real ones in the order they were sent.
    const QVariantMap removed
            = admin(u"DELETE"_s, u"devices"_s,
                    QVariantList{entity(u"device"_s, added[0]), entity(u"device"_s, added[1]),
                                 entity(u"device"_s, u"1"_s)});
    QCOMPARE(reported(removed, u"deleted"_s), added);
    // The removal is reported before reading the lamp has to fail, so the read is repeated until
    // it does.
    [&] {
        QTRY_COMPARE(outcome(call("admin", request(u"GET"_s, u"devices/"_s + added[0]))),
                     u"device_not_found"_s);
    }();
    // Gateways are never counted as end devices, nor the reverse.
    QCOMPARE(outcome(call("admin", request(u"GET"_s, u"devices/"_s + text(m_gateway)))),
             u"device_not_found"_s);
    // For an addition the url is enough: address, zone, version and data may be left out, unlike
    // in a change.
    const QVariantMap gatewayReport
            = admin(u"POST"_s, u"router_devices"_s,
                    entity(u"device"_s, u"new"_s, {{u"url"_s, u"ApiGateway.qml"_s}}));
    const QStringList gateways = reported(gatewayReport, u"added"_s);
    QCOMPARE(gateways.size(), 1);
    // An added gateway is reported with the type "router_devices", where an added lamp is reported
    // as "device". The entity that was sent has the type "device" in both cases.
    QCOMPARE(dataEntity(gatewayReport)
                     .value(u"relationships"_s)
                     .toMap()
                     .value(u"added"_s)
                     .toMap()
                     .value(u"data"_s)
                     .toList()
                     .value(0)
                     .toMap()
                     .value(u"type"_s),
             u"router_devices"_s);
    QCOMPARE(reported(admin(u"DELETE"_s, u"router_devices/"_s + gateways[0]), u"deleted"_s),
             gateways);
}

void TestSiteResources::deviceTypeNoneCanBuildRefusedInTheSessionsLanguage_data()
{
    // The two resources share these rows, which tell a lamp from a gateway by the link alone.
    QTest::addColumn<QString>("link");
    // The record changed: the yard lamp or the office gateway; none for an add.
    QTest::addColumn<bool>("change");
    // The url sent; none leaves it out.
    QTest::addColumn<QVariant>("url");
    // Five rows for each resource, ten in total. An invalid variant leaves the url out, while
    // QVariant(QString()) is valid and sends it as empty text: the two are different requests with
    // the same refusal.
    for (const QString &link : {u"devices"_s, u"router_devices"_s}) {
        const QByteArray kind = link.toLatin1();
        QTest::addRow("%s: added of a type no registry knows", kind.constData())
                << link << false << QVariant(u"NoSuchType.qml"_s);
        QTest::addRow("%s: added without url", kind.constData()) << link << false << QVariant();
        QTest::addRow("%s: added with an empty url", kind.constData())
                << link << false << QVariant(QString());
        QTest::addRow("%s: changed to a type no registry knows", kind.constData())
                << link << true << QVariant(u"NoSuchType.qml"_s);
        QTest::addRow("%s: changed without url", kind.constData()) << link << true << QVariant();
    }
}

// A device of a type no registry knows would be answered "added", stored, and never built; a
// change without "url" was answered "storage_error" in the server's language. Both are the
// sender's slip: refused as an invalid value by name, in the language of the session that
// sent them, with nothing stored or changed.
void TestSiteResources::deviceTypeNoneCanBuildRefusedInTheSessionsLanguage()
{
    QFETCH(QString, link);
    QFETCH(bool, change);
    QFETCH(QVariant, url);
    // The account is made by the first row and found again by the others. It is in the admin group
    // and its session is English, so a refusal text in another language cannot come from the
    // session.
    UsersDatabase &users = m_root->auth().users();
    if (!users.hasUser(u"clerk"_s)) {
        QVERIFY(users.insertUser(u"clerk"_s, u"secret"_s, u"admin"_s));
        QCOMPARE(outcome(call("clerk", loginRequest(u"clerk"_s, u"secret"_s, u"en_GB"_s))),
                 u"data:auth"_s);
    }
    const bool gateway = link == u"router_devices"_s;
    // Both controllers are used through their common base. The cast on one branch gives the
    // conditional expression its type, to which the other branch then converts.
    DevicesControllerBase &devices = gateway
            ? static_cast<DevicesControllerBase &>(m_root->state().hostDevicesController())
            : m_root->state().endDevicesController();
    // A copy of the descriptors as they stand before the request, compared as a whole at the end.
    // It shows an added device as well as one changed field.
    const QHash<QUuid, Model::DeviceDescriptor> before = devices.deviceDescriptors();
    const QUuid changed = gateway ? m_gateway : m_yardLamp;
    // The new name makes a change visible: had the server applied the rest of the record and
    // dropped the url alone, the name would differ from the copy.
    QVariantMap attributes{{u"version"_s, 1},
                           {u"persistent_data"_s, QVariantMap{{u"name"_s, u"Renamed"_s}}}};
    // The lamp's own zone is sent, so the zone gives no reason for a refusal. A gateway gets the
    // null zone from withoutAddress.
    if (!gateway)
        attributes.insert(u"zone_uid"_s, text(m_yard));
    attributes = withoutAddress(attributes);
    // An invalid variant must leave the key out completely; inserting it would send the key with
    // no value, which is another case.
    if (url.isValid())
        attributes.insert(u"url"_s, url);

    const QVariantMap reply = replyDocument(
            call("clerk", request(u"POST"_s, link,
                                  entity(u"device"_s, change ? text(changed) : QString(),
                                         attributes))));
    // The code is the same in each language, the title is translated and lists the offending
    // attributes in brackets.
    QCOMPARE(errorCode(reply), u"invalid_value"_s);
    QCOMPARE(errorTitle(reply), u"Invalid values [url]"_s);
    QVERIFY(reported(reply, u"added"_s).isEmpty());
    QVERIFY(reported(reply, u"changed"_s).isEmpty());
    QCOMPARE(devices.deviceDescriptors(), before);
}

void TestSiteResources::passwordsLeaveMasked()
{
    // Reads the descriptor the controller holds, past the conversion that masks secrets for
    // clients.
    const auto secretOf = [this](const QUuid &lamp) {
        return m_root->state()
                .endDevicesController()
                .deviceDescriptors()
                .value(lamp)
                .persistentData.value(u"secret"_s)
                .toString();
    };
    // Kept whole because it is posted back further down, mask included.
    const QVariantMap read = dataEntity(admin(u"GET"_s, u"devices/"_s + text(m_autoLamp)));
    const QVariantMap data
            = read.value(u"attributes"_s).toMap().value(u"persistent_data"_s).toMap();
    QCOMPARE(data.value(u"secret"_s).toString(), JsonAPI::DeviceDescriptor::passwordMask());
    QCOMPARE(data.value(u"name"_s).toString(), u"Hall lamp"_s);
    // The JSON text of the whole record is searched, so the secret would be found under another
    // key as well.
    for (const QVariant &listed : admin(u"GET"_s, u"devices"_s).value(u"data"_s).toList())
        QVERIFY(!QJsonDocument::fromVariant(listed).toJson().contains("s3cret"));

    const QVariantMap gateway = dataEntity(admin(u"GET"_s, u"router_devices/"_s + text(m_gateway)));
    QCOMPARE(gateway.value(u"attributes"_s)
                     .toMap()
                     .value(u"persistent_data"_s)
                     .toMap()
                     .value(u"password"_s)
                     .toString(),
             JsonAPI::DeviceDescriptor::passwordMask());
    // The mask is put in on the way out: the stored password is still the plain one, although the
    // row "router_devices post" sent the mask back as its value.
    QCOMPARE(m_root->state()
                     .hostDevicesController()
                     .deviceDescriptors()
                     .value(m_gateway)
                     .persistentData.value(u"password"_s)
                     .toString(),
             u"g4te"_s);

    // Subscribers of the update port see the same masks as readers.
    {
        // A provider with ports of its own on the same server state. The block ends its life, and
        // that of its sockets, before the case goes on.
        JsonAPIProvider provider(m_root->state(), m_root->statistics(), m_root->journal(),
                                 m_root->auth(), freePortPair());
        QTRY_VERIFY(provider.communicator().isBound());
        provider.publishDevices(m_root->state().endDevicesController().deviceDescriptors());
        provider.publishRouterDevices(m_root->state().hostDevicesController().deviceDescriptors());
        zmq::context_t context;
        Subscriber subscriber(context, provider.communicator().updatePort(),
                              {"devices", "router_devices"});
        QSet<QByteArray> topics;
        // The two topics may come in either order and more than once, so they are gathered in a
        // set for at most ten seconds. Each round gives the provider's events and the subscriber
        // about 20 ms. If time runs out, the comparison after the loop shows which topic is
        // missing.
        QElapsedTimer waited;
        waited.start();
        while (topics.size() < 2 && waited.elapsed() < 10000) {
            // The provider's sockets live in this thread: its events must run meanwhile.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const auto published = subscriber.receiveDocument(20);
            if (!published)
                continue;
            topics.insert(published->first);
            const QByteArray json = QJsonDocument::fromVariant(published->second).toJson();
            // The mask must be there and the secrets must not: a document that left the devices'
            // data out would pass the second check but not the first.
            QVERIFY(json.contains(JsonAPI::DeviceDescriptor::passwordMask().toUtf8()));
            QVERIFY(!json.contains("s3cret"));
            QVERIFY(!json.contains("g4te"));
        }
        QCOMPARE(topics, (QSet<QByteArray>{"devices", "router_devices"}));
    }

    // Sent back as read: the stored secret stays.
    QVariantMap back = read;
    // The record still has the mask as its secret, which the server takes to mean "unchanged".
    QVERIFY(reported(admin(u"POST"_s, u"devices"_s, back), u"changed"_s).size() == 1);
    QCOMPARE(secretOf(m_autoLamp), u"s3cret"_s);
    // A new secret replaces it.
    QVariantMap attributes = back.value(u"attributes"_s).toMap();
    // The data map is replaced as a whole, so the name has to be sent again beside the new secret.
    attributes.insert(u"persistent_data"_s,
                      QVariantMap{{u"name"_s, u"Hall lamp"_s}, {u"secret"_s, u"n3w"_s}});
    back.insert(u"attributes"_s, attributes);
    QVERIFY(reported(admin(u"POST"_s, u"devices"_s, back), u"changed"_s).size() == 1);
    QCOMPARE(secretOf(m_autoLamp), u"n3w"_s);
}

void TestSiteResources::activeActionsOutsideWhitelistRefused()
{
    // Actions are started on the service itself, as this case is about who may change a running
    // one and not about who may start it.
    ActionsService *actions = m_root->state().actionsService();
    QVERIFY(actions);
    const std::vector<Model::ExposedPropertyValue> power{
            Model::ExposedPropertyValue(u"power"_s, Model::TypedValue::fromInteger(40), std::nullopt)};
    // One action per zone, started the same way, so that the zone is what separates the refused
    // change from the accepted one.
    const QUuid yard = actions->activate(Model::standardBlueprintUid2(), {m_yard},
                                         ActionsService::Manual, power);
    const QUuid hall = actions->activate(Model::standardBlueprintUid2(), {m_zone},
                                         ActionsService::Manual, power);
    QVERIFY(!yard.isNull() && !hall.isNull());
    // activate() returns a handle before the instance is up. The change is judged by the
    // instance's zones, so both must be known before the first request is sent.
    QTRY_VERIFY(actions->instanceZones(yard) && actions->instanceZones(hall));
    // The change carries no properties: if it is accepted, nothing about the action differs
    // afterwards, and the answer is about permission alone.
    const auto change = [](const QUuid &handle) {
        return entity(u"active_action"_s, handle.toString(), {{u"properties"_s, QVariantList()}});
    };
    // The operator's whitelist holds the hall, not the yard.
    QCOMPARE(outcome(call("user", request(u"POST"_s, u"active_action_properties"_s, change(yard)))),
             u"access_denied_error"_s);
    QCOMPARE(outcome(call("user", request(u"POST"_s, u"active_action_properties"_s, change(hall)))),
             u"data:response"_s);
    QCOMPARE(outcome(call("admin", request(u"POST"_s, u"active_action_properties"_s, change(yard)))),
             u"data:response"_s);
    // Stopped so that no action is left running in the zones the one-shot cases use next.
    actions->deactivate(yard);
    actions->deactivate(hall);
}

void TestSiteResources::functionCallsQueuedAndJournalled()
{
    const qsizetype before = journalTexts().size();
    // The second entity has an id that is no uid and names no function. It is dropped without an
    // error and does not hold back the valid call beside it.
    const QVariantMap accepted = admin(u"POST"_s, u"device_function_call"_s,
                                       QVariantList{functionCall(m_yardLamp, u"blink"_s, 17),
                                                    entity(u"device_function_call"_s, u"1"_s)});
    QCOMPARE(accepted.value(u"errors"_s).toList(), QVariantList());
    QCOMPARE(dataEntity(accepted).value(u"type"_s), u"response"_s);
    // A function call changes no records, so its report has no relationships, unlike those for
    // additions and removals.
    QVERIFY(dataEntity(accepted).value(u"relationships"_s).toMap().isEmpty());
    // The answer says that the call was taken, not that it ran; the level of 17 reaches the lamp a
    // moment later.
    QTRY_COMPARE(lampPower(m_yardLamp), 17);
    // The user's entry is counted by its prefix and the controller's by its text, as the two may
    // be written in either order.
    QStringList journal = journalSince(before);
    QCOMPARE(journal.filter(u"admin: "_s), QStringList{u"admin: Выполнение функции устройства"_s});
    // The controller's own entry names the function and the device.
    QCOMPARE(journal.filter(u"Выполнение функции 'blink' устройства 'Hall lamp'"_s).size(), 1);

    const QVariantMap refused
            = admin(u"POST"_s, u"device_function_call"_s, functionCall(m_yardLamp, u"explode"_s));
    const QVariantList errors = refused.value(u"errors"_s).toList();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors[0].toMap().value(u"code"_s), u"device_function_call_failure"_s);
    // Clients show this one untranslated, whatever their language.
    QCOMPARE(errors[0].toMap().value(u"title"_s), u"Не удалось вызвать функцию устройства"_s);
    // Moves the starting point past the entries already seen: with 30 before the first call and 2
    // written by it, reading goes on from the 33rd.
    journal = journalSince(before + journal.size());
    // A refused call leaves two entries, the attempt and the reason. The reason gives the lamp by
    // its uid in braces, not by its name.
    QCOMPARE(journal.filter(u"admin: "_s),
             QStringList({u"admin: Выполнение функции устройства"_s,
                          u"admin: Невозможно вызвать функцию 'explode' устройства '%1'"_s.arg(
                                  m_yardLamp.toString(QUuid::WithBraces))}));
    // The refused function did not touch the lamp: the power is still that of the accepted call.
    QCOMPARE(lampPower(m_yardLamp), 17);

    // An empty request leaves no trace.
    const qsizetype quiet = journalTexts().size();
    QCOMPARE(outcome(call("admin", request(u"POST"_s, u"device_function_call"_s, QVariantList()))),
             u"data:response"_s);
    QCOMPARE(journalSince(quiet), QStringList());
}

// What the devices controllers journal reads in the reader's language: devices by their
// addresses, and gateways, which have none, by their names, the server's own name of a gateway
// or a lamp nobody named in the reader's language too, also where a function runs on it.
void TestSiteResources::devicesJournalledInTheReadersLanguage()
{
    // A second session of the same account in another language, next to the English one. Both are
    // needed at the end, to read the same entries twice.
    QCOMPARE(outcome(call("admin-ru", loginRequest(u"admin"_s, adminPassword, u"ru_RU"_s))),
             u"data:auth"_s);
    // What earlier cases journalled was stamped before this millisecond ends.
    const qint64 from = QDateTime::currentMSecsSinceEpoch() + 1;
    QVERIFY(QTest::qWaitFor([from] { return QDateTime::currentMSecsSinceEpoch() >= from; }));

    // One gateway without a name and one with. The first is called by its type, which is
    // translated; the second keeps the name it was given in each language.
    const QStringList gateways = reported(
            admin(u"POST"_s, u"router_devices"_s,
                  QVariantList{entity(u"device"_s, u"new"_s, {{u"url"_s, u"DemoRouter.qml"_s}}),
                               entity(u"device"_s, u"new"_s,
                                      {{u"url"_s, u"ApiGateway.qml"_s},
                                       {u"persistent_data"_s,
                                        QVariantMap{{u"name"_s, u"Склад"_s}}}})}),
            u"added"_s);
    QCOMPARE(gateways.size(), 2);
    // A change is journalled once the gateway's object, made in the server's thread, took it.
    QTRY_VERIFY(m_root->state().hostDevicesController().getDevice(QUuid::fromString(gateways[0])));
    // The data is empty, so the gateway stays unnamed and the line about its change has to use the
    // type's name again.
    QCOMPARE(reported(admin(u"POST"_s, u"router_devices"_s,
                            entity(u"device"_s, gateways[0],
                                   withoutAddress({{u"url"_s, u"DemoRouter.qml"_s},
                                                   {u"version"_s, 1},
                                                   {u"persistent_data"_s, QVariantMap()}}))),
                      u"changed"_s),
             QStringList{gateways[0]});
    // The line is awaited before the next device is added because the lists at the end are
    // compared in order, and a late entry would land further down. It begins with ": " since the
    // server wrote it itself.
    QTRY_VERIFY(journalTexts().contains(u": Изменено устройство Демо-шлюз"_s));
    // The helper writes "no address", which is replaced here by the integer 7. The lamp has a name
    // too, but its lines are expected to show [7]: the address goes before the name.
    QVariantMap lamp = lampEntity(u"new"_s, m_yard, {});
    QVariantMap attributes = lamp.value(u"attributes"_s).toMap();
    attributes.insert(u"address"_s, QVariantMap{{u"type"_s, u"integer"_s}, {u"value"_s, 7}});
    lamp.insert(u"attributes"_s, attributes);
    const QStringList lamps = reported(admin(u"POST"_s, u"devices"_s, lamp), u"added"_s);
    QCOMPARE(lamps.size(), 1);
    QCOMPARE(reported(admin(u"DELETE"_s, u"devices"_s, QVariantList{entity(u"device"_s, lamps[0])}),
                      u"deleted"_s),
             lamps);
    // One nobody named nor addressed: the server names it by its type, in each language, and
    // so the line of a function run on it.
    const QStringList unnamed = reported(
            admin(u"POST"_s, u"devices"_s,
                  entity(u"device"_s, u"new"_s,
                         {{u"url"_s, lampUrl}, {u"zone_uid"_s, text(m_yard)}, {u"version"_s, 1}})),
            u"added"_s);
    QCOMPARE(unnamed.size(), 1);
    // A function needs the live object, which appears after the report. The lamp with the address
    // is only added and removed and needs no such wait.
    QTRY_VERIFY(m_root->state().endDevicesController().getDevice(QUuid::fromString(unnamed[0])));
    QCOMPARE(admin(u"POST"_s, u"device_function_call"_s,
                   functionCall(QUuid::fromString(unnamed[0]), u"blink"_s, 5))
                     .value(u"errors"_s)
                     .toList(),
             QVariantList());
    QCOMPARE(reported(admin(u"DELETE"_s, u"devices"_s,
                            QVariantList{entity(u"device"_s, unnamed[0])}),
                      u"deleted"_s),
             unnamed);
    // Both gateways go in one request and give one line. It is the last of the eight expected
    // below.
    QCOMPARE(reported(admin(u"DELETE"_s, u"router_devices"_s,
                            QVariantList{entity(u"device"_s, gateways[0]),
                                         entity(u"device"_s, gateways[1])}),
                      u"deleted"_s),
             gateways);
    // The end of the range is read once the entries are written, so the lines caused so far lie
    // inside it.
    m_root->journal().waitForWrites();
    const qint64 to = QDateTime::currentMSecsSinceEpoch();

    // The system's lines of the time, as a client of each language reads them.
    const auto systemLines = [&](const QByteArray &identity) {
        QStringList lines;
        const QString link = u"system_log?from=%1&to=%2"_s.arg(from).arg(to);
        const QVariantList entries = replyDocument(call(identity, request(u"GET"_s, link)))
                                             .value(u"data"_s)
                                             .toList();
        for (const QVariant &entry : entries) {
            const QVariantMap read = entry.toMap().value(u"attributes"_s).toMap();
            if (read.value(u"cause"_s) == u"system"_s)
                lines.append(read.value(u"action"_s).toString());
        }
        return lines;
    };
    // Eight lines in the order of the steps above. Lists are compared, so a missing, doubled or
    // misplaced line fails.
    QCOMPARE(systemLines("admin-ru"),
             QStringList({u"Добавлены устройства [Демо-шлюз, Склад]"_s,
                          u"Изменено устройство Демо-шлюз"_s, u"Добавлены устройства [7]"_s,
                          u"Удалены устройства [7]"_s, u"Добавлены устройства [Лампа API]"_s,
                          u"Выполнение функции 'blink' устройства 'Лампа API'"_s,
                          u"Удалены устройства [Лампа API]"_s,
                          u"Удалены устройства [Демо-шлюз, Склад]"_s}));
    // The same eight entries read by the English session. Text is translated when it is read,
    // while the name the gateway was given stays as it was typed.
    QCOMPARE(systemLines("admin"),
             QStringList({u"Devices added [Demo-gateway, Склад]"_s, u"Device changed Demo-gateway"_s,
                          u"Devices added [7]"_s, u"Devices removed [7]"_s,
                          u"Devices added [API lamp]"_s,
                          u"The function 'blink' of the device 'API lamp' was executed"_s,
                          u"Devices removed [API lamp]"_s,
                          u"Devices removed [Demo-gateway, Склад]"_s}));
}

void TestSiteResources::nodeCatalogueInEnglish()
{
    // An engine without a catalogue gives an empty list and the case is skipped, which Qt Test
    // reports apart from a pass.
    const QVariantList nodes = admin(u"GET"_s, u"action_nodes"_s).value(u"data"_s).toList();
    if (nodes.isEmpty())
        QSKIP("The action engine offers no node catalogue yet");
    // The position counts: the integer type has to be the first node listed.
    QCOMPARE(nodes[0].toMap().value(u"id"_s).toString(), u"type/integer"_s);
    QCOMPARE(nodes[0].toMap().value(u"type"_s).toString(), u"node_description"_s);
}

void TestSiteResources::standardBlueprintsListed()
{
    // Maps each listed blueprint to its system flag. Blueprints added by earlier cases are in here
    // as well and do no harm, since just the standard uids are looked up.
    QHash<QUuid, bool> system;
    for (const QVariant &blueprint : admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList()) {
        const QVariantMap map = blueprint.toMap();
        system.insert(QUuid::fromString(map.value(u"id"_s).toString()),
                      map.value(u"attributes"_s).toMap().value(u"system"_s).toBool());
    }
    const QList<QUuid> standard{Model::standardBlueprintUid1(), Model::standardBlueprintUid2(),
                                Model::standardBlueprintUid3(), Model::standardBlueprintUid4(),
                                Model::standardBlueprintUid5(), Model::standardBlueprintUid7(),
                                Model::standardBlueprintUid8()};
    // Two checks with the uid as message: the blueprint is listed, and it is marked as the
    // system's own. value() gives false for an unknown uid, so the first check is what tells
    // "absent" from "not marked".
    for (const QUuid &uid : standard) {
        QVERIFY2(system.contains(uid), qPrintable(uid.toString()));
        QVERIFY2(system.value(uid), qPrintable(uid.toString()));
    }
}

void TestSiteResources::blueprintWithNestedBlueprint()
{
    // The nested blueprint travels inside the new one; the server keeps it under its own uid.
    const QUuid nestedUid = QUuid::createUuid();
    const QVariantMap nested
            = entity(u"action_blueprint"_s, text(nestedUid), {{u"name"_s, u"Nested"_s}});
    QVariantMap outer = entity(u"action_blueprint"_s, u"new"_s, {{u"name"_s, u"Outer"_s}});
    // The relationship names the nested blueprint by type and id, and "meta" beside them holds the
    // full record. Without it the server would have a reference but nothing to store.
    outer.insert(u"relationships"_s,
                 QVariantMap{{u"nested_nodes"_s,
                              QVariantMap{{u"data"_s, QVariantList{QVariantMap{
                                                              {u"type"_s, u"action_blueprint"_s},
                                                              {u"id"_s, text(nestedUid)},
                                                              {u"meta"_s, nested}}}}}}});
    const qsizetype before = journalTexts().size();
    const QVariantMap report = admin(u"POST"_s, u"blueprints"_s, outer);
    // Two blueprints are stored, but the report and the journal speak of the one that was posted.
    const QStringList added = reported(report, u"added"_s);
    QCOMPARE(added.size(), 1);
    QVERIFY(QUuid::fromString(added[0]) != nestedUid);
    QCOMPARE(outcome(call("admin", request(u"GET"_s, u"blueprints/"_s + text(nestedUid)))),
             u"data:action_blueprint"_s);
    QCOMPARE(journalSince(before).filter(u"admin: "_s),
             QStringList{u"admin: Добавление схем сценариев"_s});

    // Storing the outer one made the nested one a blueprint in its own right, so it has to be
    // named for removal too.
    const QVariantMap removed = admin(u"DELETE"_s, u"blueprints"_s,
                                      QVariantList{entity(u"action_blueprint"_s, added[0]),
                                                   entity(u"action_blueprint"_s, text(nestedUid))});
    QCOMPARE(reported(removed, u"deleted"_s).size(), 2);
    // Removed blueprints are reported with the type "action", not with the "action_blueprint" they
    // are read and posted under.
    QCOMPARE(dataEntity(removed)
                     .value(u"relationships"_s)
                     .toMap()
                     .value(u"deleted"_s)
                     .toMap()
                     .value(u"data"_s)
                     .toList()
                     .value(0)
                     .toMap()
                     .value(u"type"_s),
             u"action"_s);
}

void TestSiteResources::oneShotSetsManualLampsOnly()
{
    // A known start: the one-shot row and the actions of earlier cases leave this lamp at 0, so 40
    // can only come from the request below.
    QTRY_COMPARE(lampPower(m_manualLamp), 0);
    // Earlier cases have moved these lamps, the yard lamp for example to 17, so they are compared
    // with their present power and not with a constant.
    const int automaticBefore = lampPower(m_autoLamp);
    const int yardBefore = lampPower(m_yardLamp);
    QCOMPARE(dataEntity(admin(u"GET"_s, u"device_modes/"_s + text(m_manualLamp)))
                     .value(u"attributes"_s)
                     .toMap()
                     .value(u"mode"_s),
             u"Manual"_s);

    const qsizetype before = journalTexts().size();
    const QVariantMap report = replyDocument(
            call("user", request(u"POST"_s, u"oneshot_blueprint"_s,
                                 oneShot(Model::standardBlueprintUid2(), m_zone, 40))));
    QCOMPARE(report.value(u"errors"_s).toList(), QVariantList());
    // The entry carries the account's name, "operator", although the session's identity is "user".
    QCOMPARE(journalSince(before).filter(u"operator: "_s),
             QStringList{u"operator: Выполнение последовательности действий"_s});
    // The manual lamp is awaited first. Once it shows 40 the action has run, and the two lamps it
    // must not touch can be compared.
    QTRY_COMPARE(lampPower(m_manualLamp), 40);
    QCOMPARE(lampPower(m_autoLamp), automaticBefore);
    QCOMPARE(lampPower(m_yardLamp), yardBefore);
}

void TestSiteResources::oneShotOutsideWhitelistRunsNothing()
{
    const int yardBefore = lampPower(m_yardLamp);
    // The request asks for 5 more than the manual lamp has now, for example 45 when it stands at
    // 40, so that running the permitted half alone would show.
    const int hallBefore = lampPower(m_manualLamp);
    const qsizetype before = journalTexts().size();
    // One permitted and one foreign zone: nothing of the request runs.
    const QVariantMap refused = replyDocument(call(
            "user",
            request(u"POST"_s, u"oneshot_blueprint"_s,
                    QVariantList{oneShot(Model::standardBlueprintUid2(), m_zone, hallBefore + 5),
                                 oneShot(Model::standardBlueprintUid2(), m_yard, 77)})));
    // One zone outside the whitelist refuses the whole request. Camera points behave differently:
    // there the permitted records of a refused request are kept.
    QCOMPARE(errorCode(refused), u"access_denied_error"_s);
    QCOMPARE(journalSince(before).filter(u"operator: "_s),
             QStringList{u"operator: В выполнении действия отказано, недостаточно привилегий"_s});
    // An administrator without a whitelist runs the same request; the refused one never ran.
    QCOMPARE(errorCode(admin(u"POST"_s, u"oneshot_blueprint"_s,
                             oneShot(Model::standardBlueprintUid2(), m_yard, 61))),
             QString());
    // Waiting for 61 also gives an action wrongly started by the refused request time to show
    // before the manual lamp is compared.
    QTRY_COMPARE(lampPower(m_yardLamp), 61);
    QCOMPARE(lampPower(m_manualLamp), hallBefore);
    Q_UNUSED(yardBefore);
}

void TestSiteResources::faultsOfChosenDevices()
{
    // The range is given in local time, from 300 days ago to tomorrow, as text down to the second.
    QUrlQuery query;
    query.addQueryItem(u"from"_s, QDateTime::currentDateTime().addDays(-300).toString(
                                          u"yyyy-MM-dd HH:mm:ss"_s));
    query.addQueryItem(u"to"_s,
                       QDateTime::currentDateTime().addDays(1).toString(u"yyyy-MM-dd HH:mm:ss"_s));
    // The devices are sent as a JSON array of uids. QUrlQuery expects values that are
    // percent-encoded already, so the brackets and quotes are encoded before they are added.
    query.addQueryItem(u"uids"_s, QString::fromUtf8(QUrl::toPercentEncoding(
                                          u"[\"%1\"]"_s.arg(text(m_autoLamp)))));
    const QVariantMap faults
            = dataEntity(admin(u"GET"_s, u"faults?"_s + query.toString(QUrl::FullyEncoded)));
    // The answer is one object with the fixed id 1. "by_uid" has to be present even when the lamp
    // has had no fault.
    QCOMPARE(faults.value(u"type"_s).toString(), u"faults"_s);
    QCOMPARE(faults.value(u"id"_s).toString(), u"1"_s);
    QVERIFY(faults.value(u"attributes"_s).toMap().contains(u"by_uid"_s));

    const QVariantMap refused = admin(u"GET"_s, u"faults"_s);
    QCOMPARE(errorCode(refused), u"faults_no_query"_s);
    QCOMPARE(errorTitle(refused), u"Not enough parameters in fault query"_s);
}

void TestSiteResources::cameraPointsJudgedByTheirPart()
{
    // Like admin(), but for the session with a whitelist, and with the data passed through JSON.
    const auto warden
            = [this](const QString &method, const QString &link, const QVariant &data = {}) {
                  return replyDocument(call("warden", request(method, link, viaJson(data))));
              };
    const QVariantMap ours
            = dataEntity(admin(u"GET"_s, u"view_3d_camera_points/"_s + text(m_camera)));
    const QVariantMap foreign
            = dataEntity(admin(u"GET"_s, u"view_3d_camera_points/"_s + text(m_foreignCamera)));
    // The point is sent back exactly as it was read, and a record without a difference still
    // counts as changed.
    QCOMPARE(reported(warden(u"POST"_s, u"view_3d_camera_points"_s, ours), u"changed"_s),
             QStringList{text(m_camera)});

    // A new point and a change on a foreign part: the addition stays, the change is refused.
    const qsizetype before = journalTexts().size();
    const QVariantMap added = entity(u"view_3d_camera_point"_s, u"new"_s,
                                     {{u"part_uid"_s, text(m_part)}, {u"name"_s, u"Gate"_s}});
    // The first record is allowed and the second is not. The answer carries the refusal, yet the
    // addition has been made, as the journal and the whitelist below confirm.
    QCOMPARE(errorCode(warden(u"POST"_s, u"view_3d_camera_points"_s, QVariantList{added, foreign})),
             u"access_denied_error"_s);
    QCOMPARE(journalSince(before).filter(u"warden: "_s),
             QStringList({u"warden: Добавление 3D камер"_s,
                          u"warden: В изменении 3D камер отказано, недостаточно привилегий"_s}));

    // Removal is judged by the stored point's part, not by what the request claims.
    QVariantMap disguised = foreign;
    QVariantMap attributes = disguised.value(u"attributes"_s).toMap();
    attributes.insert(u"part_uid"_s, text(m_part));
    disguised.insert(u"attributes"_s, attributes);
    QCOMPARE(errorCode(warden(u"DELETE"_s, u"view_3d_camera_points"_s, QVariantList{disguised})),
             u"access_denied_error"_s);
    // So is a change: a foreign point is not moved onto one's own part.
    QCOMPARE(errorCode(warden(u"POST"_s, u"view_3d_camera_points"_s, QVariantList{disguised})),
             u"access_denied_error"_s);
    // Read from the controller, as the refused request must have left the stored point on its old
    // part.
    QVERIFY(m_root->state().view3DCameraPointsController().cameraPoints().value(m_foreignCamera).partUid
            != m_part);
    QCOMPARE(errorCode(warden(u"DELETE"_s, u"view_3d_camera_points/"_s + text(m_foreignCamera))),
             u"access_denied_error"_s);
    // A uid nobody has is answered as denied as well. The administrator, who has no whitelist,
    // gets "view_3d_camera_point_not_found" for the same request in everySlotByGroup.
    QCOMPARE(
            errorCode(warden(u"DELETE"_s, u"view_3d_camera_points/"_s + text(QUuid::createUuid()))),
            u"access_denied_error"_s);
    QVERIFY(m_root->state().view3DCameraPointsController().cameraPoints().contains(
            m_foreignCamera));
    // The whitelist grew by the added point in the store.
    QCOMPARE(m_root->auth().users().getUserInfo(u"warden"_s).zonesWhitelist->size(), 2);
}

void TestSiteResources::bundleArchiveImportsAndDownloads()
{
    const qsizetype before = journalTexts().size();
    // The archive is passed as bytes, without the JSON trip, and its single item is reported as
    // added on the given part.
    const QVariantMap report = admin(u"POST"_s, u"view_3d_bundle_archive"_s,
                                     archiveUpload(m_part, PumpBundle::archive()));
    const QStringList added = reported(report, u"added"_s);
    QCOMPARE(added.size(), 1);
    QCOMPARE(journalSince(before).filter(u"admin: "_s),
             QStringList{u"admin: Добавление 3D объекта"_s});

    const QVariantMap scene = dataEntity(admin(u"GET"_s, u"view_3d_items"_s));
    QCOMPARE(scene.value(u"type"_s).toString(), u"view_3d_bundle"_s);
    // A mesh is known by the SHA-256 of its content. The scene lists that digest in hex, and the
    // same text is the id under which the mesh is downloaded.
    const QByteArray digest = QCryptographicHash::hash(pumpMesh, QCryptographicHash::Sha256);
    QVERIFY(QJsonDocument::fromVariant(scene).toJson().contains(digest.toHex()));

    // Downloads go through the operator's session, as the ordinary group may read models. The
    // version is passed on because it decides how the bytes are packed.
    const auto model = [this](const QString &id, const QString &version) {
        return call("user", request(u"GET"_s, u"view_3d_model/"_s + id, {}, version));
    };
    // 5.1.1 is the first version here that gets the mesh compressed, in the form qUncompress
    // reads. The request with 5.1.0 below receives the bytes as they are.
    const JsonAPIDispatcher::Reply packed = model(QString::fromLatin1(digest.toHex()), u"5.1.1"_s);
    QCOMPARE(outcome(packed), u"kv:view_3d_model"_s);
    const KeyValueMessage packedMessage = KeyValueMessage::fromByteArray(packed.bytes);
    const auto *packedData = packedMessage.find("data");
    QVERIFY(packedData);
    QCOMPARE(qUncompress(packedData->second), pumpMesh);
    // Older clients get it unpacked; the digest's case does not matter.
    const JsonAPIDispatcher::Reply plain
            = model(QString::fromLatin1(digest.toHex()).toUpper(), u"5.1.0"_s);
    const KeyValueMessage plainMessage = KeyValueMessage::fromByteArray(plain.bytes);
    const auto *plainData = plainMessage.find("data");
    QVERIFY(plainData);
    QCOMPARE(plainData->second, pumpMesh);

    // Textures are found by digest too, here that of the bytes the pump bundle holds for its wood
    // texture.
    const QByteArray wood = QCryptographicHash::hash("\x89PNG wood", QCryptographicHash::Sha256);
    const KeyValueMessage texture = KeyValueMessage::fromByteArray(
            call("user",
                 request(u"GET"_s, u"view_3d_texture/"_s + QString::fromLatin1(wood.toHex())))
                    .bytes);
    // find() may give a null pointer, so both members are checked before the data is dereferenced.
    QVERIFY(texture.find("data") && texture.find("type"));
    QCOMPARE(texture.find("data")->second, QByteArray("\x89PNG wood"));

    // The title repeats the id as it was asked for.
    const QVariantMap notFound = replyDocument(model(u"abcd"_s, u"5.8.0"_s));
    QCOMPARE(errorTitle(notFound), u"3D model not found 'abcd'"_s);

    // Changed and removed item by item.
    const QVariantMap item = sceneItem(QUuid::fromString(added[0]), {{u"name"_s, u"Big pump"_s}});
    QVERIFY(!item.isEmpty());
    QCOMPARE(reported(admin(u"POST"_s, u"view_3d_items"_s, item), u"changed"_s), added);
    QCOMPARE(reported(admin(u"DELETE"_s, u"view_3d_items/"_s + added[0]), u"deleted"_s), added);
}

void TestSiteResources::bundleArchiveRefused_data()
{
    QTest::addColumn<QVariant>("upload");
    // The archive itself is good in this row and the next, so the part is what refuses it: here a
    // uid no part has, there five bytes where a uid has sixteen.
    QTest::addRow("unknown part") << QVariant(
            archiveUpload(QUuid::createUuid(), PumpBundle::archive()));
    QTest::addRow("part uid of wrong length") << QVariant(
            entity(u"binary_wrapper"_s, QString(),
                   {{u"part_uid"_s, QByteArray("short")}, {u"archive"_s, PumpBundle::archive()}}));
    // An empty list stands for a request that brought no archive at all.
    QTest::addRow("no upload") << QVariant(QVariantList());
}

void TestSiteResources::bundleArchiveRefused()
{
    QFETCH(QVariant, upload);
    const qsizetype before = journalTexts().size();
    // Passed on without JSON, so that the raw bytes of the rows reach the server as bytes.
    const QVariantMap refused = admin(u"POST"_s, u"view_3d_bundle_archive"_s, upload);
    QCOMPARE(errorCode(refused), u"view_3d_bundle_archive_error"_s);
    // Sent as it stands, even to an English client.
    QCOMPARE(errorTitle(refused), u"Не удалось добавить 3D объект"_s);
    // Not filtered by user: a refused upload writes no entry of whatever kind, unlike a refused
    // function call.
    QCOMPARE(journalSince(before), QStringList());
}

// Text such as "inf" converts to a number no store keeps and no JSON answer can carry; an
// opacity has its range. Such a record is refused alone and the stored one stays.
void TestSiteResources::unusableNumbersRefused_data()
{
    // "key" is the attribute to replace and "accepted" says which branch of the case applies. For
    // "opacity_overrides" the value is the opacity alone; the case builds the list around it.
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    const QString items = u"view_3d_items"_s;
    const QString points = u"view_3d_camera_points"_s;
    // Sent as text because JSON has no infinite number. Converted to a double, such text becomes
    // one.
    QTest::addRow("3D item position infinite") << items << u"x"_s << QVariant(u"inf"_s) << false;
    QTest::addRow("3D item scale not a number")
            << items << u"scale_y"_s << QVariant(u"nan"_s) << false;
    QTest::addRow("3D item rotation below all")
            << items << u"rotation_w"_s << QVariant(u"-inf"_s) << false;
    // A scale below 0 mirrors the model along that axis: taken, unlike a plan item's size.
    QTest::addRow("3D item scale below 0 mirrors")
            << items << u"scale_x"_s << QVariant(-1.0) << true;
    QTest::addRow("3D item opacity 1") << items << u"opacity"_s << QVariant(1.0) << true;
    // Just past the limit, next to a row with the limit itself: 1 and 0 are taken, 1.001 and
    // -0.001 are not.
    QTest::addRow("3D item opacity past 1") << items << u"opacity"_s << QVariant(1.001) << false;
    QTest::addRow("3D item opacity 0") << items << u"opacity"_s << QVariant(0.0) << true;
    QTest::addRow("3D item opacity below 0")
            << items << u"opacity"_s << QVariant(-0.001) << false;
    QTest::addRow("camera distance infinite")
            << points << u"distance"_s << QVariant(u"inf"_s) << false;
    QTest::addRow("camera field of view not a number")
            << points << u"fov"_s << QVariant(u"nan"_s) << false;
    QTest::addRow("camera limit below all")
            << points << u"min_yaw"_s << QVariant(u"-inf"_s) << false;
    QTest::addRow("camera item opacity 1")
            << points << u"opacity_overrides"_s << QVariant(1.0) << true;
    QTest::addRow("camera item opacity past 1")
            << points << u"opacity_overrides"_s << QVariant(1.001) << false;
    QTest::addRow("camera item opacity 0")
            << points << u"opacity_overrides"_s << QVariant(0.0) << true;
    QTest::addRow("camera item opacity below 0")
            << points << u"opacity_overrides"_s << QVariant(-0.001) << false;
    QTest::addRow("camera item opacity not a number")
            << points << u"opacity_overrides"_s << QVariant(u"nan"_s) << false;
}

void TestSiteResources::unusableNumbersRefused()
{
    QFETCH(QString, resource);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    BackendState &state = m_root->state();
    View3DItemsController &scene = state.view3DItemsController();
    // Each row imports the pump anew and removes it at the end, so no row sees an item that
    // another one changed. The camera rows need it too, as their override names an item.
    const std::vector<QUuid> imported = scene.addBundleArchive(PumpBundle::archive(), m_part);
    QCOMPARE(imported.size(), 1u);
    const QUuid item = imported.front();
    // Looks the item up afresh on each call, so the same lambda gives the state before and after
    // the request. An item that is gone gives a default one, which would differ from the stored
    // record.
    const auto storedItem = [&scene, &item] {
        for (const Model::View3DItem &stored : scene.bundle().items) {
            if (stored.uid == item)
                return stored;
        }
        return Model::View3DItem();
    };
    const auto storedPoint = [&state, this] {
        return state.view3DCameraPointsController().cameraPoints().value(m_camera);
    };

    QVariantMap changed;
    if (resource == u"view_3d_items"_s) {
        // Items are changed through the scene listing; a camera point can be read singly, so its
        // record is altered in place in the other branch.
        changed = sceneItem(item, {{key, value}});
        QVERIFY(!changed.isEmpty());
    } else {
        changed = dataEntity(admin(u"GET"_s, u"view_3d_camera_points/"_s + text(m_camera)));
        QVariantMap attributes = changed.value(u"attributes"_s).toMap();
        // Overrides are a list of pairs of item and opacity: for 1.001 the attribute becomes
        // [[uid, 1.001]]. The inner list is wrapped in a variant to stay one element of the outer
        // list.
        const QVariant itemOpacity(QVariantList{text(item), value});
        attributes.insert(key, key == u"opacity_overrides"_s ? QVariant(QVariantList{itemOpacity})
                                                              : value);
        changed.insert(u"attributes"_s, attributes);
    }
    // Both records are remembered whichever is being changed, so a refusal is also shown to leave
    // the other one alone.
    const Model::View3DItem itemBefore = storedItem();
    const Model::View3DCameraPoint pointBefore = storedPoint();

    const QVariantMap reply = admin(u"POST"_s, resource, QVariantList{viaJson(changed)});
    if (accepted) {
        QCOMPARE(errorCode(reply), QString());
        QCOMPARE(reported(reply, u"changed"_s).size(), 1);
    } else {
        QCOMPARE(errorCode(reply), u"invalid_number"_s);
        // The title has to name the attribute, so that the sender can tell which number of the
        // record was refused.
        QVERIFY2(errorTitle(reply).contains(key), qPrintable(errorTitle(reply)));
        QVERIFY(reported(reply, u"changed"_s).isEmpty());
        QCOMPARE(storedItem(), itemBefore);
        QCOMPARE(storedPoint(), pointBefore);
    }
    // Done after accepted and refused changes alike, since the import took place in both cases.
    QCOMPARE(reported(admin(u"DELETE"_s, u"view_3d_items/"_s + text(item)), u"deleted"_s),
             QStringList{text(item)});

    // Nor is a new camera point added with such a number.
    if (!accepted && resource == u"view_3d_camera_points"_s) {
        // The same attributes with the id "new". Items are left out here, as they enter the scene
        // through an archive in these cases.
        const qsizetype points = state.view3DCameraPointsController().cameraPoints().size();
        QVariantMap added = changed;
        added.insert(u"id"_s, u"new"_s);
        const QVariantMap refused = admin(u"POST"_s, resource, QVariantList{viaJson(added)});
        QCOMPARE(errorCode(refused), u"invalid_number"_s);
        QVERIFY(reported(refused, u"added"_s).isEmpty());
        QCOMPARE(state.view3DCameraPointsController().cameraPoints().size(), points);
    }
}

// Blueprints still stored but not read at start are named in the start's journal line, and
// every change to them is refused as a failed read: neither as a failed write nor as if
// the blueprint did not exist. Nothing is written over what was not read.
void TestSiteResources::unreadBlueprintsRefuseChangesAsUnread()
{
    // A folder of its own, because the store in it is damaged for good.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Each blueprint gets one node, so that its reading involves the NodeInstances table, where
    // the damage is done. The null uid lets the server choose one.
    const auto stored = [](const QString &name) {
        Model::ActionBlueprint blueprint(name, QUuid());
        blueprint.nodes.emplace_back(QUuid::createUuid(), u"type/double"_s);
        return Model::BlueprintWithDependencies{blueprint, {}};
    };
    QUuid damaged;
    QUuid intact;
    {
        // The block ends the first server before the file is altered. The damage must be there
        // when the second server starts, as that is when blueprints are read.
        const auto root = DispatcherRoot::withEngine(dir.path());
        const std::vector<Model::Result> added = root->state().apiAddBlueprints(
                {stored(u"Damaged"_s), stored(u"Intact"_s)});
        QCOMPARE(added.size(), size_t(2));
        damaged = QUuid::fromString(added[0].value().toString());
        intact = QUuid::fromString(added[1].value().toString());
        QVERIFY(!damaged.isNull() && !intact.isNull());
    }
    // The nodes of one blueprint give a value that cannot be computed: a damaged page.
    const SqliteFile file(dir.filePath(u"backend/storage.sqlite"_s));
    // The real column is moved aside and a computed one takes its name. SQLite evaluates a virtual
    // column when it is read, so the statements succeed and the error comes up later, from json()
    // on text that is no JSON. For the other blueprint the expression gives the kept value, so
    // just one of the two cannot be read.
    QVERIFY(file.exec(u"ALTER TABLE NodeInstances RENAME COLUMN type TO kept_type"_s));
    QVERIFY(file.exec(u"ALTER TABLE NodeInstances ADD COLUMN type TEXT GENERATED ALWAYS AS"
                      " (CASE WHEN blueprint_uid == X'%1' THEN json('not json') ELSE kept_type"
                      " END) VIRTUAL"_s.arg(QString::fromLatin1(damaged.toRfc4122().toHex()))));

    const auto root = DispatcherRoot::withEngine(dir.path());
    // The session is Russian because the reason is searched for in Russian below.
    const auto dispatcher = DispatcherRoot::loggedIn(*root, adminPassword, "unread", u"ru_RU"_s);
    QVERIFY(dispatcher);
    const auto post = [&](const QString &method, const QString &link, const QVariant &data) {
        return replyDocument(dispatcher->handleRequest(request(method, link, data), "unread"));
    };
    // Complete enough for a change, so that the unread store is the reason left for a refusal.
    const auto change = [](const QUuid &uid, const QString &name) {
        return entity(u"action_blueprint"_s, text(uid),
                      {{u"name"_s, name}, {u"system"_s, false}, {u"nodes"_s, QVariantList()}});
    };
    // The requests run in this order while the array is filled, before an answer is judged.
    // Changing, adding and removing are covered, and the readable blueprint is refused as well:
    // one unread blueprint stops changes to them all.
    const std::pair<const char *, QVariantMap> answers[] = {
            {"change the unread one", post(u"POST"_s, u"blueprints"_s,
                                           QVariantList{change(damaged, u"Renamed"_s)})},
            {"change the other stored one", post(u"POST"_s, u"blueprints"_s,
                                       QVariantList{change(intact, u"Renamed"_s)})},
            {"add one", post(u"POST"_s, u"blueprints"_s,
                             entity(u"action_blueprint"_s, u"new"_s, {{u"name"_s, u"New"_s}}))},
            {"remove the unread one", post(u"DELETE"_s, u"blueprints/"_s + text(damaged), {})},
            {"remove the other stored one", post(u"DELETE"_s, u"blueprints/"_s + text(intact), {})},
    };
    // Every answer that is not a failed read, with what it said instead.
    QStringList misanswered;
    // Wrong answers are gathered rather than failing at the first, so one run shows each request
    // that was answered differently. The code alone is not enough: a failed write has the same
    // one, as refusedBlueprintWriteIsNoUnreadStore shows, so the text is searched too.
    for (const auto &[name, answer] : answers) {
        const QString said = QString::fromUtf8(
                QJsonDocument::fromVariant(answer.value(u"errors"_s)).toJson(QJsonDocument::Compact));
        if (errorCode(answer) != u"storage_error"_s || !said.contains(u"не удалось прочитать"_s))
            misanswered.append(u"%1: %2"_s.arg(QLatin1String(name), said));
    }
    QVERIFY2(misanswered.isEmpty(), qPrintable(misanswered.join(u'\n')));
    // Counted in the file itself: two blueprints with a node each, as before, so neither the
    // addition nor the removals got through. Counting rows needs no value of the damaged column.
    QCOMPARE(file.value(u"SELECT count(*) FROM ActionBlueprints"_s).toInt(), 2);
    QCOMPARE(file.value(u"SELECT count(*) FROM NodeInstances"_s).toInt(), 2);

    root->journal().waitForWrites();
    QStringList journal;
    for (const Model::LogEntry &entry : root->journal().get(
                 u"ru_RU"_s, QDateTime::fromMSecsSinceEpoch(0),
                 QDateTime::currentDateTimeUtc().addDays(1)))
        journal.append(entry.action);
    // Both phrases have to stand in the same line: that something was not read, and that it was
    // the blueprints.
    QVERIFY2(std::any_of(journal.cbegin(), journal.cend(),
                         [](const QString &line) {
                             return line.contains(u"не удалось прочитать"_s)
                                    && line.contains(u"схемы сценариев"_s);
                         }),
             qPrintable(journal.join(u'\n')));
}

// A store that was read whole and then refuses a write (as a full disk would) says that
// the change could not be saved: nothing sends the operator after a damaged store.
void TestSiteResources::refusedBlueprintWriteIsNoUnreadStore()
{
    const SqliteFile file(m_root->backendFolder() + u"/storage.sqlite"_s);
    // Rows in the file and blueprints in the listing are counted separately, and each is later
    // compared with its own earlier number; the two need not be equal.
    const int stored = file.value(u"SELECT count(*) FROM ActionBlueprints"_s).toInt();
    const qsizetype listed = admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList().size();
    // The trigger aborts an insert into this table and nothing else, so reading keeps working
    // while a write fails inside SQLite.
    QVERIFY(file.exec(u"CREATE TRIGGER refuse_blueprints BEFORE INSERT ON ActionBlueprints"
                      " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"_s));
    // Runs on each way out, also when a check returns early. A trigger left behind would make the
    // shared server refuse new blueprints in the cases that follow.
    const auto dropTrigger = qScopeGuard(
            [&file] { file.exec(u"DROP TRIGGER IF EXISTS refuse_blueprints"_s); });

    const QVariantMap report = admin(u"POST"_s, u"blueprints"_s,
                                     entity(u"action_blueprint"_s, u"new"_s,
                                            {{u"name"_s, u"Not stored"_s}}));
    const QString said = QString::fromUtf8(
            QJsonDocument::fromVariant(report.value(u"errors"_s)).toJson(QJsonDocument::Compact));
    QCOMPARE(errorCode(report), u"storage_error"_s);
    QVERIFY2(said.contains(u"Не удалось сохранить изменения"_s), qPrintable(said));
    // An unread store has the same code, so the text must say that saving failed and must not
    // speak of reading.
    QVERIFY2(!said.contains(u"прочитать"_s), qPrintable(said));
    QVERIFY(reported(report, u"added"_s).isEmpty());
    // Neither the file nor the list in memory kept the refused blueprint.
    QCOMPARE(file.value(u"SELECT count(*) FROM ActionBlueprints"_s).toInt(), stored);
    QCOMPARE(admin(u"GET"_s, u"blueprints"_s).value(u"data"_s).toList().size(), listed);
}

// The table below speaks for every gateway kind: a kind added without a row fails here.
void TestSiteResources::everyGatewayKindIsTabled()
{
    QSet<QString> known;
    for (const Model::DeviceTypeInfo &type : m_root->state().hostDevicesController().getDeviceTypes(
                 DevicesControllerBase::defaultLocale()))
        known.insert(type.url.toString());
    // The test's own gateway type is registered beside the real ones and has no row in the table.
    known.remove(u"ApiGateway.qml"_s);
    QSet<QString> tabled;
    for (const auto &[url, parameter] : gatewayConnections)
        tabled.insert(url);
    // Sets are compared both ways, so a row for a kind the server no longer offers fails as well.
    QCOMPARE(known, tabled);
}

void TestSiteResources::gatewayWithoutItsConnectionRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("parameter");
    // One row per kind, named after its url. An empty parameter marks a kind that is taken without
    // one.
    for (const auto &[url, parameter] : gatewayConnections)
        QTest::addRow("%s", qPrintable(url)) << url << parameter;
}

// A gateway stored without the address its kind connects through would be answered "added"
// and never reach anything: refused by name on add and on change, whether the value is left
// out, empty or blank, with nothing stored or changed. The same gateway with the value is
// taken, and a kind that needs none is taken without it.
void TestSiteResources::gatewayWithoutItsConnectionRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, parameter);
    HostDevicesController &gateways = m_root->state().hostDevicesController();
    // Nothing answers there: the gateway is gone again before it would have given up.
    const QString value = parameter == u"port"_s ? u"ttyTarvikNone"_s : u"192.0.2.1"_s;
    const auto gatewayEntity = [&url](const QString &id, const QVariantMap &data) {
        return entity(u"device"_s, id,
                      withoutAddress(
                              {{u"url"_s, url}, {u"version"_s, 1}, {u"persistent_data"_s, data}}));
    };
    const QVariantMap named{{u"name"_s, u"Line"_s}};
    // The three ways of not giving the value. They are built for kinds without a parameter too,
    // but that branch returns before they are used.
    const QList<std::pair<const char *, QVariantMap>> without{
            {"left out", named},
            {"empty", QVariantMap{{u"name"_s, u"Line"_s}, {parameter, QString()}}},
            {"blank", QVariantMap{{u"name"_s, u"Line"_s}, {parameter, u" \t "_s}}}};

    const qsizetype before = gateways.deviceDescriptors().size();
    // For these kinds the gateway with nothing but a name has to be accepted. It is removed at
    // once, so the next row finds the site as it was.
    if (parameter.isEmpty()) {
        const QStringList added
                = reported(admin(u"POST"_s, u"router_devices"_s, gatewayEntity(u"new"_s, named)),
                           u"added"_s);
        QCOMPARE(added.size(), 1);
        QCOMPARE(reported(admin(u"DELETE"_s, u"router_devices/"_s + added[0]), u"deleted"_s),
                 added);
        return;
    }
    for (const auto &[how, data] : without) {
        const QVariantMap reply
                = admin(u"POST"_s, u"router_devices"_s, gatewayEntity(u"new"_s, data));
        QVERIFY2(errorCode(reply) == u"invalid_value"_s, how);
        // The title gives the path of the value inside the record, for example
        // [persistent_data/port].
        QVERIFY2(errorTitle(reply).contains(u"[persistent_data/"_s + parameter + u"]"_s),
                 qPrintable(errorTitle(reply)));
        QVERIFY2(reported(reply, u"added"_s).isEmpty(), how);
        QCOMPARE(gateways.deviceDescriptors().size(), before);
    }

    // The same record with the value put in, so it is the value that makes the difference between
    // refusal and acceptance.
    QVariantMap sound = named;
    sound.insert(parameter, value);
    const QStringList added = reported(
            admin(u"POST"_s, u"router_devices"_s, gatewayEntity(u"new"_s, sound)), u"added"_s);
    QCOMPARE(added.size(), 1);
    const QUuid uid = QUuid::fromString(added[0]);
    // Kept to be compared whole after each refused change: the stored address must survive a
    // change that leaves it out.
    const Model::DeviceDescriptor stored = gateways.deviceDescriptors().value(uid);
    QCOMPARE(stored.persistentData.value(parameter).toString(), value);
    // The same three forms once more, now against the stored uid, which makes them changes.
    for (const auto &[how, data] : without) {
        const QVariantMap reply
                = admin(u"POST"_s, u"router_devices"_s, gatewayEntity(added[0], data));
        QVERIFY2(errorCode(reply) == u"invalid_value"_s, how);
        QVERIFY2(errorTitle(reply).contains(u"[persistent_data/"_s + parameter + u"]"_s),
                 qPrintable(errorTitle(reply)));
        QVERIFY2(reported(reply, u"changed"_s).isEmpty(), how);
        QCOMPARE(gateways.deviceDescriptors().value(uid), stored);
    }
    QCOMPARE(reported(admin(u"DELETE"_s, u"router_devices/"_s + added[0]), u"deleted"_s), added);
}

// A gateway stored without its address, as an older server or a backup holds it, is kept and
// listed; it is saved again only with one.
void TestSiteResources::storedGatewayWithoutAddressKept()
{
    // Stored through the state and not through the API, whose check of the connection would refuse
    // it. This is how the case gets a record like that of an older store.
    Model::DeviceDescriptor old;
    old.url = QUrl(u"RS485TCPRouter.qml"_s);
    old.version = 1;
    old.persistentData = {{u"name"_s, u"Old line"_s}};
    const std::vector<Model::Result> stored = m_root->state().apiAddRouterDevices({old});
    QCOMPARE(stored.size(), 1u);
    QVERIFY(!stored.front().error());
    const QString uid = text(QUuid::fromString(stored.front().value().toString()));
    // Removes the gateway on each way out, also when a check in between returns early.
    const auto removeGateway = qScopeGuard([&] { admin(u"DELETE"_s, u"router_devices/"_s + uid); });
    // It runs, idle.
    QTRY_VERIFY(m_root->state().hostDevicesController().getDevice(QUuid::fromString(uid)));

    QVariantMap listed = dataEntity(admin(u"GET"_s, u"router_devices/"_s + uid));
    QCOMPARE(QUuid::fromString(listed.value(u"id"_s).toString()), QUuid::fromString(uid));
    QVariantMap attributes = listed.value(u"attributes"_s).toMap();
    QVariantMap data = attributes.value(u"persistent_data"_s).toMap();
    // An absent address and an empty one both read as empty text here.
    QCOMPARE(data.value(u"networkAddress"_s).toString(), QString());

    // The rename has nothing to do with the address, yet the whole record is checked when it is
    // saved, so it is refused for the value it still lacks.
    data.insert(u"name"_s, u"Renamed line"_s);
    attributes.insert(u"persistent_data"_s, data);
    listed.insert(u"attributes"_s, attributes);
    const QVariantMap refused = admin(u"POST"_s, u"router_devices"_s, viaJson(listed));
    QCOMPARE(errorCode(refused), u"invalid_value"_s);
    QVERIFY2(errorTitle(refused).contains(u"persistent_data/networkAddress"_s),
             qPrintable(errorTitle(refused)));
    const QHash<QUuid, Model::DeviceDescriptor> gateways
            = m_root->state().hostDevicesController().deviceDescriptors();
    // The stored name is the old one: no part of the refused change was applied.
    QCOMPARE(gateways.value(QUuid::fromString(uid)).persistentData.value(u"name"_s).toString(),
             u"Old line"_s);

    // The same renamed record with an address is taken, so the refusal was about the address and
    // nothing else.
    data.insert(u"networkAddress"_s, u"192.0.2.1"_s);
    attributes.insert(u"persistent_data"_s, data);
    listed.insert(u"attributes"_s, attributes);
    const QVariantMap taken = admin(u"POST"_s, u"router_devices"_s, viaJson(listed));
    QVERIFY2(errorCode(taken).isEmpty(), qPrintable(errorTitle(taken)));
    QCOMPARE(reported(taken, u"changed"_s), QStringList{uid});
}

namespace {

// A kind whose change is judged against its part: `add` stores one record on the part (its
// uid; a null uid where the kind has no add of its own, and the change then names a uid the
// server does not hold), `change` changes it, naming the same part.
struct PartCheckedKind
{
    // Becomes the name of the row. The functions return the server's results as they are, one for
    // each record passed in, so the case can look at the error.
    const char *name;
    std::function<QUuid(BackendState &, const QUuid &part)> add;
    std::function<std::vector<Model::Result>(BackendState &, const QUuid &uid, const QUuid &part)>
            change;
};

QUuid firstUid(const std::vector<Model::Result> &added)
{
    // Stricter than the lambda in initTestCase: several results or an error give a null uid too,
    // and callers check for that where they rely on the record.
    return added.size() == 1 && !added[0].error() ? QUuid::fromString(added[0].value().toString())
                                                  : QUuid();
}

const std::vector<PartCheckedKind> &partCheckedKinds()
{
    // Made on first use and kept, since the rows carry just an index into this list. Its order
    // must stay the same between the _data slot and the case, which a static constant guarantees.
    static const std::vector<PartCheckedKind> kinds{
            {"zones",
             [](BackendState &state, const QUuid &part) {
                 Model::Zone zone;
                 zone.partUid = part;
                 zone.name = u"Зона"_s;
                 return firstUid(state.apiAddZones({zone}));
             },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 // The change names the part the record already lies on and alters the name. It is
                 // no move, so a refusal can only come from the parts not being known. The kinds
                 // below follow the same pattern; the indicator has nothing but its uid and part.
                 Model::Zone zone;
                 zone.uid = uid;
                 zone.partUid = part;
                 zone.name = u"Зона 2"_s;
                 return state.apiChangeZones({zone});
             }},
            {"buttons",
             [](BackendState &state, const QUuid &part) {
                 Model::Button button;
                 button.partUid = part;
                 button.name = u"Кнопка"_s;
                 return firstUid(state.apiAddButtons({button}));
             },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 Model::Button button;
                 button.uid = uid;
                 button.partUid = part;
                 button.name = u"Кнопка 2"_s;
                 return state.apiChangeButtons({button});
             }},
            {"indicators",
             [](BackendState &state, const QUuid &part) {
                 Model::Indicator indicator;
                 indicator.partUid = part;
                 return firstUid(state.apiAddIndicators({indicator}));
             },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 Model::Indicator indicator;
                 indicator.uid = uid;
                 indicator.partUid = part;
                 return state.apiChangeIndicators({indicator});
             }},
            {"image items",
             [](BackendState &state, const QUuid &part) {
                 Model::ImageItem item;
                 item.partUid = part;
                 item.name = u"Картинка"_s;
                 return firstUid(state.apiAddImageItems({item}));
             },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 Model::ImageItem item(uid);
                 item.partUid = part;
                 item.name = u"Картинка 2"_s;
                 return state.apiChangeImageItems({item});
             }},
            {"3D items", [](BackendState &, const QUuid &) { return QUuid(); },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 // There is no addition for this kind, so the uid comes in as null and a fresh one
                 // is used. The server holds no such item, and the refusal must still be about the
                 // unread parts, which shows that they are judged first.
                 Model::View3DItem item;
                 item.uid = uid.isNull() ? QUuid::createUuid() : uid;
                 item.partUid = part;
                 item.name = u"Предмет"_s;
                 return state.apiChangeView3DItems({item});
             }},
            {"camera points",
             [](BackendState &state, const QUuid &part) {
                 Model::View3DCameraPoint point;
                 point.partUid = part;
                 point.name = u"Точка"_s;
                 return firstUid(state.apiAddView3DCameraPoints({point}));
             },
             [](BackendState &state, const QUuid &uid, const QUuid &part) {
                 Model::View3DCameraPoint point;
                 point.uid = uid;
                 point.partUid = part;
                 point.name = u"Точка 2"_s;
                 return state.apiChangeView3DCameraPoints({point});
             }},
    };
    return kinds;
}

} // namespace

void TestSiteResources::changeWithPartsUnreadIsRefusedAsUnread_data()
{
    // An index is passed because the kinds hold std::function members, which would otherwise need
    // a registered metatype to travel in a column.
    QTest::addColumn<int>("kind");
    for (size_t i = 0; i < partCheckedKinds().size(); ++i)
        QTest::addRow("%s", partCheckedKinds()[i].name) << int(i);
}

// Plan parts still stored but not read at start, every other table read: a change of a record
// that lies on a part cannot be judged against the parts, and is refused as a failed read, not
// as a move onto a part that does not exist.
void TestSiteResources::changeWithPartsUnreadIsRefusedAsUnread()
{
    QFETCH(int, kind);
    const PartCheckedKind &checked = partCheckedKinds()[size_t(kind)];
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Called twice on the same folder: first to fill the store, then to read it again after it was
    // altered. No dispatcher is involved, the state is called directly.
    const auto start = [&] {
        return std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, dir.path(), 0);
    };
    QUuid part;
    QUuid record;
    {
        // The server lives inside this block and is gone before the file is touched, so the second
        // start reads the altered file.
        const auto root = start();
        part = firstUid(root->state().apiAddShopParts({Model::ShopPart(QUuid(), u"Цех"_s)}));
        QVERIFY(!part.isNull());
        record = checked.add(root->state(), part);
    }
    // The parts' names can no longer be read: the table as a whole is unread.
    const SqliteFile file(dir.filePath(u"backend/storage.sqlite"_s));
    // Reading a column that no longer has its name fails for the whole table. The rows remain in
    // the file, which is what separates this from parts that do not exist.
    QVERIFY(file.exec(u"ALTER TABLE ShopParts RENAME COLUMN name TO kept_name"_s));

    const auto root = start();
    // The first server accepted this part when the record was added, and the part itself has not
    // changed since.
    const std::vector<Model::Result> answer = checked.change(root->state(), record, part);
    QCOMPARE(answer.size(), size_t(1));
    QVERIFY2(answer[0].error().has_value(), "answered as changed");
    QCOMPARE(answer[0].error()->code, u"storage_error"_s);
    // The code is shared with failed writes, so the text has to say that reading failed.
    QVERIFY2(answer[0].error()->detail.contains(u"не удалось прочитать"_s),
             qPrintable(answer[0].error()->detail));
}

// The records that name zones, each added naming a zone that is stored.
struct ZoneNamingKind
{
    // Names the row. Unlike in PartCheckedKind, the addition returns its full result: it has to
    // succeed once and fail once.
    const char *name;
    std::function<std::vector<Model::Result>(BackendState &, const QUuid &part, const QUuid &zone)>
            add;
};

const std::vector<ZoneNamingKind> &zoneNamingKinds()
{
    // Both records refer to the zone in their list of zones. A schedule day lies on no part and
    // leaves that argument unused.
    static const std::vector<ZoneNamingKind> kinds{
            {"schedule days",
             [](BackendState &state, const QUuid &, const QUuid &zone) {
                 Model::ScheduleDay day;
                 day.name = u"День"_s;
                 day.zones = {zone};
                 return state.apiAddScheduleDays({day});
             }},
            {"camera points",
             [](BackendState &state, const QUuid &part, const QUuid &zone) {
                 Model::View3DCameraPoint point;
                 point.partUid = part;
                 point.name = u"Вид"_s;
                 point.zones = {zone};
                 return state.apiAddView3DCameraPoints({point});
             }},
    };
    return kinds;
}

void TestSiteResources::zonesNamedWhileUnreadAreRefusedAsUnread_data()
{
    QTest::addColumn<int>("kind");
    for (size_t i = 0; i < zoneNamingKinds().size(); ++i)
        QTest::addRow("%s", zoneNamingKinds()[i].name) << int(i);
}

// Zones still stored but not read at start, every other table read: a record naming a stored
// zone cannot be judged against the zones, and is refused as a failed read, not as naming a
// zone that does not exist.
void TestSiteResources::zonesNamedWhileUnreadAreRefusedAsUnread()
{
    QFETCH(int, kind);
    const ZoneNamingKind &naming = zoneNamingKinds()[size_t(kind)];
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One start to store and one to read the altered file, as in
    // changeWithPartsUnreadIsRefusedAsUnread.
    const auto start = [&] {
        return std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, dir.path(), 0);
    };
    QUuid part;
    QUuid zone;
    {
        const auto root = start();
        part = firstUid(root->state().apiAddShopParts({Model::ShopPart(QUuid(), u"Цех"_s)}));
        QVERIFY(!part.isNull());
        Model::Zone stored;
        stored.partUid = part;
        stored.name = u"Зона"_s;
        zone = firstUid(root->state().apiAddZones({stored}));
        QVERIFY(!zone.isNull());
        // Read, the zone is taken.
        const std::vector<Model::Result> taken = naming.add(root->state(), part, zone);
        // The control: the same addition works while zones are read. Without it the refusal after
        // the restart could have another cause, such as an incomplete record.
        QCOMPARE(taken.size(), size_t(1));
        QVERIFY2(!taken[0].error().has_value(),
                 qPrintable(taken[0].error() ? taken[0].error()->code : QString()));
    }
    const SqliteFile file(dir.filePath(u"backend/storage.sqlite"_s));
    // Just the zones become unreadable. The parts are still read, so the camera point's part is
    // found and the zone is left as the reason.
    QVERIFY(file.exec(u"ALTER TABLE Zones RENAME COLUMN name TO kept_name"_s));

    const auto root = start();
    // The very call that was accepted before the restart, with the same part and zone.
    const std::vector<Model::Result> answer = naming.add(root->state(), part, zone);
    QCOMPARE(answer.size(), size_t(1));
    QVERIFY2(answer[0].error().has_value(), "answered as added");
    QCOMPARE(answer[0].error()->code, u"storage_error"_s);
    QVERIFY2(answer[0].error()->detail.contains(u"не удалось прочитать"_s),
             qPrintable(answer[0].error()->detail));
}

void TestSiteResources::indicatorShowsADeviceOfEitherKind_data()
{
    // The name of the kind is passed instead of a uid, and the case picks the device and a
    // matching field from it.
    QTest::addColumn<QString>("device");
    QTest::addRow("a lamp") << u"lamp"_s;
    QTest::addRow("a gateway") << u"gateway"_s;
}

// A value indicator may show a property of a lamp or of a gateway, each kept in its own table:
// the one it names is there.
void TestSiteResources::indicatorShowsADeviceOfEitherKind()
{
    QFETCH(QString, device);
    BackendState &state = m_root->state();
    // Nothing is set but the part and the value to show, so the device named there is what the
    // answer depends on.
    Model::Indicator indicator;
    indicator.partUid = m_part;
    // A state field each type declares.
    indicator.displayValue = device == u"lamp"_s
            ? Model::Indicator::DisplayValue{m_autoLamp, u"power"_s}
            : Model::Indicator::DisplayValue{m_gateway, u"reconnects"_s};
    const std::vector<Model::Result> added = state.apiAddIndicators({indicator});
    QCOMPARE(added.size(), size_t(1));
    // The error is read only if there is one: the message is built even when the check passes, and
    // an empty optional must not be dereferenced.
    QVERIFY2(!added[0].error().has_value(),
             qPrintable(added[0].error() ? added[0].error()->code : QString()));
    // The site as it was for the other cases.
    indicator.uid = QUuid::fromString(added[0].value().toString());
    // Removal takes the record and finds it by uid, which is why the new uid was written into the
    // indicator first.
    const std::vector<Model::Result> removed = state.apiRemoveIndicators({indicator});
    QCOMPARE(removed.size(), size_t(1));
    QVERIFY(!removed[0].error().has_value());
}

// A picture zone whose stored picture is gone (lost from an older store) keeps naming it: a
// change that keeps the digest is taken, so that the zone stays editable until it is given
// another picture; one naming another digest of no stored picture is refused.
void TestSiteResources::zoneWhosePictureWasLostStaysEditable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto start = [&] {
        return std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, dir.path(), 0);
    };
    QUuid zone;
    {
        const auto root = start();
        const QUuid part
                = firstUid(root->state().apiAddShopParts({Model::ShopPart(QUuid(), u"Цех"_s)}));
        QVERIFY(!part.isNull());
        // Added plain at first. The picture is stored for an existing zone, so its uid has to be
        // known before the picture can be given.
        Model::Zone drawn;
        drawn.partUid = part;
        drawn.name = u"Зона"_s;
        zone = firstUid(root->state().apiAddZones({drawn}));
        QVERIFY(!zone.isNull());
        const Model::ImageItem::Image picture("\x89PNG lost", u"png"_s);
        // The zone names its picture by the hex digest of the picture's content. Digest and bytes
        // are made from the same image, so the two agree when they are stored together.
        drawn.uid = zone;
        drawn.shape = Model::ZoneShape::Image;
        drawn.shapeParams.insert(u"hash"_s, QString::fromLatin1(Model::imageHash(picture).toHex()));
        QVERIFY(root->state().zonesController().setZoneImage(drawn, picture) == ChangeResult::Done);
    }
    const SqliteFile file(dir.filePath(u"backend/storage.sqlite"_s));
    // The picture goes while the zone keeps its digest, with the server closed in between, so the
    // second start finds a zone that names a picture nobody holds.
    QVERIFY(file.exec(u"DELETE FROM ZoneImages"_s));

    const auto root = start();
    const std::optional<Model::Zone> stored = root->state().zonesController().zone(zone);
    QVERIFY(stored);
    // Starts from the zone as it was read, lost digest included, and changes the name alone.
    Model::Zone renamed = *stored;
    renamed.name = u"Зона 2"_s;
    const std::vector<Model::Result> kept = root->state().apiChangeZones({renamed});
    QCOMPARE(kept.size(), size_t(1));
    QVERIFY2(!kept[0].error().has_value(),
             qPrintable(kept[0].error() ? kept[0].error()->code : QString()));
    // Read back from the controller: the change was applied, not merely answered without an error.
    QCOMPARE(root->state().zonesController().zone(zone)->name, u"Зона 2"_s);

    // Differs from the zone as now stored in the digest alone, and that digest belongs to a
    // picture that was never given to the server. The refusal is therefore due to the new digest,
    // while the equally missing old one was let through above.
    Model::Zone other = renamed;
    other.shapeParams.insert(
            u"hash"_s,
            QString::fromLatin1(
                    Model::imageHash(Model::ImageItem::Image("\x89PNG other", u"png"_s)).toHex()));
    const std::vector<Model::Result> refused = root->state().apiChangeZones({other});
    QCOMPARE(refused.size(), size_t(1));
    QVERIFY2(refused[0].error().has_value(), "answered as changed");
    QCOMPARE(refused[0].error()->code, u"zone_image_not_found"_s);
}

// The moc output is included below because the Q_OBJECT class is defined in this source and not in
// a header; without it the class's meta-object code would be missing at link time.
TARVIK_TEST_MAIN(TestSiteResources)
#include "tst_siteresources.moc"
