// The Modbus map through a running server instance: posted by an administrator on the JSON
// API, served on a loopback port to libmodbus's client, refused when its registers conflict.
#include "conversion/jsonapimodbusmapping.h"
#include "integration/modbus/backendstatemodbussite.h"
#include "storage/systemlogdatabase.h"

#include "../api/apiserverthread.h"
#include "apitestsupport.h"
#include "libmodbusclient.h"
#include "sqlitefile.h"
#include "tarviktest.h"
#include "testwaits.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using Model::ModbusMapping;

// Drives one server with a Modbus service, shared by the cases from setup to cleanup. A map goes
// in as JSON through a logged-in connection, is read back the same way, and is then checked from
// outside by a libmodbus client and from inside through the server's journal. The cases depend on
// their declared order: the first needs a fresh server, the second posts the enabled map with the
// zone at register 40, and those after it start from that stored map. A case that changes the map
// either puts it back or leaves a value that later cases read instead of assuming.
class tst_ModbusMappingResource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void offByDefault();
    void postedMapIsServedAndWritesAreJournalled();
    void conflictingMapIsRefusedAndTheOldOneServes();
    void refusedStoreWriteIsNoConflict();
    void unfitSettingsRefusedNamingTheField_data();
    void unfitSettingsRefusedNamingTheField();
    void settingsAtTheirBoundsAccepted_data();
    void settingsAtTheirBoundsAccepted();
    void readShowsWhetherTheServerListens();

private:
    QVariantMap post(const ModbusMapping &mapping);
    ModbusMapping read();
    // The attributes of the server's "modbus_mapping" entity as a read gives them.
    QVariantMap readAttributes();
    std::vector<Model::LogEntry> systemEntries();

    // The server's data folder. It is declared before the server, so it is destroyed after it and
    // the files outlive the thread that uses them.
    QTemporaryDir m_folder;
    quint16 m_apiPort = 0;
    quint16 m_modbusPort = 0;
    std::unique_ptr<ServerThread> m_server;
    // Handed out by m_server->begin() and not deleted here. The cases use it to reach the journal
    // and the backend folder directly, past the JSON API.
    BackendManager *m_root = nullptr;
    // Must outlive the dealers built on it, hence its place before m_dealer: a ZeroMQ context
    // waits at its end for its sockets to be closed.
    zmq::context_t m_context;
    std::unique_ptr<Dealer> m_dealer;
    // A zone of the server's plan, which the map serves.
    QUuid m_zone;
};

void tst_ModbusMappingResource::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // Only chosen here. Nothing is served on it until a case posts an enabled map that names it.
    m_modbusPort = freeLoopbackPort();
    BackendServices services;
    services.modbus = modbusMappingServiceFactory();
    m_server = std::make_unique<ServerThread>(m_folder.path(), services);
    m_root = m_server->begin();
    QVERIFY(m_root);
    m_apiPort = m_server->port();
    m_dealer = std::make_unique<Dealer>(m_context, m_apiPort);
    // One login serves the whole class, because the cases send their requests through this same
    // dealer. The en_GB locale matters too: the last case expects English words on this connection
    // and Russian ones on a second.
    const auto login = m_dealer->call(loginRequest(u"admin"_s, u"rpjda"_s, u"en_GB"_s));
    QVERIFY(login);
    QCOMPARE(errorCode(*login), QString());
    // Adds one entity over the API and gives its id. The checks below take a null id as a failed
    // addition.
    const auto added = [this](const QString &resource, const QString &type,
                              const QVariantMap &attributes) {
        return addedOne(*m_dealer, resource, type, attributes);
    };
    const QUuid part = added(u"shop_parts"_s, u"shop_part"_s, {{u"name"_s, u"Hall"_s}});
    QVERIFY(!part.isNull());
    // The zone names its part by uid, so the part has to be added first.
    m_zone = added(u"zones"_s, u"zone"_s,
                   {{u"part_uid"_s, part.toString(QUuid::WithoutBraces)},
                    {u"name"_s, u"Workshop"_s}});
    QVERIFY(!m_zone.isNull());
}

// The client goes before the server it talks to, and both go here instead of being left to the
// order of the members.
void tst_ModbusMappingResource::cleanupTestCase()
{
    m_dealer.reset();
    m_server.reset();
}

// A lost reply becomes a map with the key "missing", so a caller can tell silence from an answer
// that carries no error.
QVariantMap tst_ModbusMappingResource::post(const ModbusMapping &mapping)
{
    const auto reply = m_dealer->call(request(
            u"POST"_s, u"modbus_mapping"_s,
            QVariantList{JsonAPI::ModbusMapping::toVariant(mapping)}));
    return reply.value_or(QVariantMap{{u"missing"_s, true}});
}

// Gives the typed map, converted back by the counterpart of the conversion post() uses. What a
// case checks about listening comes from readAttributes() instead.
ModbusMapping tst_ModbusMappingResource::read()
{
    const auto reply = m_dealer->call(request(u"GET"_s, u"modbus_mapping"_s));
    if (!reply)
        return {};
    return JsonAPI::ModbusMapping::fromVariant(JsonAPI::Entity::fromVariant(dataEntity(*reply)));
}

// Keeps the attributes under their JSON names, so a case can compare a field picked by a data row
// and see "listening" and "listen_error".
QVariantMap tst_ModbusMappingResource::readAttributes()
{
    const auto reply = m_dealer->call(request(u"GET"_s, u"modbus_mapping"_s));
    if (!reply)
        return {};
    return dataEntity(*reply).value(u"attributes"_s).toMap();
}

std::vector<Model::LogEntry> tst_ModbusMappingResource::systemEntries()
{
    SystemLogDatabase &journal = m_root->journal();
    // Lets pending journal writes finish first; without this an entry just caused by a request
    // could be absent from the result.
    journal.waitForWrites();
    std::vector<Model::LogEntry> entries;
    // A day either side of now takes in the whole run. The texts come in English, which the search
    // for the "not listening" line relies on.
    for (const Model::LogEntry &entry :
         journal.get(u"en_GB"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                     QDateTime::currentDateTimeUtc().addDays(1))) {
        if (entry.cause == Model::LogEntry::System)
            entries.push_back(entry);
    }
    return entries;
}

void tst_ModbusMappingResource::offByDefault()
{
    const ModbusMapping mapping = read();
    QVERIFY(!mapping.enabled);
    // 502 is the standard Modbus TCP port.
    QCOMPARE(mapping.port, 502);
    QVERIFY(mapping.items.empty());
}

void tst_ModbusMappingResource::postedMapIsServedAndWritesAreJournalled()
{
    ModbusMapping mapping;
    mapping.enabled = true;
    mapping.port = m_modbusPort;
    mapping.bindAddress = u"127.0.0.1"_s;
    // A unit id other than the default of a client: the libmodbus clients below have to pass 7 to
    // match it.
    mapping.deviceId = 7;
    mapping.items = {{40, ModbusMapping::ZoneItem(m_zone)}};
    const QVariantMap reply = post(mapping);
    QVERIFY(!reply.contains(u"missing"_s));
    QCOMPARE(errorCode(reply), QString());
    QCOMPARE(read().port, int(m_modbusPort));

    std::unique_ptr<LibmodbusClient> modbus;
    // Each try makes a new client, since one that connected too early would stay unconnected. The
    // client of the successful try is kept for the read and the write that follow.
    QTRY_VERIFY((modbus = std::make_unique<LibmodbusClient>(u"127.0.0.1"_s, m_modbusPort, 7))
                        ->holding(40, 1));
    QCOMPARE(modbus->holding(40, 1), QList<quint16>{0x0000}); // no device in the zone
    // The low byte 0x32 is 50, the percentage in the journal line expected below; with the high
    // byte 0xFF the write is journalled as manual mode.
    QVERIFY(modbus->writeHolding(40, 0xFF32));

    SystemLogDatabase &journal = m_root->journal();
    const auto entries = [&journal](const QString &user) {
        journal.waitForWrites();
        QStringList texts;
        for (const Model::LogEntry &entry :
             journal.get(u"en_GB"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                         QDateTime::currentDateTimeUtc().addDays(1), user)) {
            texts << entry.action;
        }
        return texts;
    };
    // The whole list is compared, so the write must be journalled under the user "Modbus" exactly
    // once, with nothing else beside it. The retry allows for a line that arrives after the client
    // has its answer.
    QTRY_COMPARE(entries(u"Modbus"_s), QStringList{u"Setting zone mode to manual (50%)"_s});
    QVERIFY(entries(u"admin"_s).contains(u"Modbus map settings changed"_s));
    QVERIFY(entries({}).contains(u"Modbus settings changed"_s));
}

void tst_ModbusMappingResource::conflictingMapIsRefusedAndTheOldOneServes()
{
    ModbusMapping conflicting = read();
    QVERIFY(conflicting.enabled);
    // Register 40 already belongs to the zone's first item, so the map now claims it twice.
    conflicting.items.emplace_back(40, ModbusMapping::ZoneItem(m_zone));
    QVariantMap reply = post(conflicting);
    QCOMPARE(errorCode(reply), u"modbus_mapping_error"_s);
    // The server's own translation, not the request's locale.
    QCOMPARE(errorTitle(reply), u"Невозможно установить карту Modbus, карта имеет конфликты адресов"_s);

    ModbusMapping wide = read();
    // Register addresses have 16 bits and end at 65535, so this is the first one past the range.
    // It is refused with the same code as a doubled address.
    wide.items.emplace_back(65536, ModbusMapping::ZoneItem(m_zone));
    QCOMPARE(errorCode(post(wide)), u"modbus_mapping_error"_s);

    // Neither refused map may leave a trace: a stored one would show two items here.
    const ModbusMapping current = read();
    QCOMPARE(current.items.size(), std::size_t(1));
    QCOMPARE(current.items.front().address, 40);
    // Unit id 7 still holds at this point; the next case changes it to 9. There is no retry,
    // because a refusal must not interrupt the server that is already listening.
    LibmodbusClient modbus(u"127.0.0.1"_s, m_modbusPort, 7);
    QVERIFY(modbus.isConnected());
    QVERIFY(modbus.holding(40, 1));
}

void tst_ModbusMappingResource::refusedStoreWriteIsNoConflict()
{
    const ModbusMapping before = read();
    QVERIFY(!before.items.empty());
    // Stands in for a full disk: the store refuses the map's write.
    const SqliteFile storage(m_root->backendFolder() + u"/storage.sqlite"_s);
    // ABORT fails the insert into this one table and undoes that statement, so the rest of the
    // store keeps working and the login and reads are unaffected.
    QVERIFY(storage.exec(u"CREATE TRIGGER refuse_map BEFORE INSERT ON ModbusMappingStatus"
                         " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"_s));
    // The cases after this one need a store that takes writes, whatever this one found.
    auto dropTrigger = qScopeGuard([&storage] { storage.exec(u"DROP TRIGGER IF EXISTS refuse_map"_s); });
    ModbusMapping changed = before;
    changed.deviceId = 9;
    const QVariantMap reply = post(changed);
    // The map itself is valid, so the error must speak of the store. The title is checked as well,
    // because a user told of a conflict would look for a fault in the addresses.
    QCOMPARE(errorCode(reply), u"storage_error"_s);
    QVERIFY2(!errorTitle(reply).contains(u"конфликт"_s), qPrintable(errorTitle(reply)));
    // The server must not go on with a map it could not store: the old unit id is still the one
    // read.
    QCOMPARE(read().deviceId, before.deviceId);

    // The guard is for the early returns of the checks above. Here the trigger is dropped by hand
    // so that the result of the drop can be verified.
    dropTrigger.dismiss();
    QVERIFY(storage.exec(u"DROP TRIGGER refuse_map"_s));
    // The same map is now taken, which shows that the trigger alone caused the refusal. Unit id 9
    // stays in the stored map for the cases that follow.
    QCOMPARE(errorCode(post(changed)), QString());
    QCOMPARE(read().deviceId, 9);
}

void tst_ModbusMappingResource::unfitSettingsRefusedNamingTheField_data()
{
    // Each row replaces one attribute; "named" is the text the error title has to contain, in the
    // form field = value, with strings in quotes and numbers bare.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("named");

    QTest::addRow("address with a part over 255")
            << u"bind_address"_s << QVariant(u"999.1.1.1"_s) << u"bind_address = \"999.1.1.1\""_s;
    QTest::addRow("address of five parts")
            << u"bind_address"_s << QVariant(u"1.2.3.4.5"_s) << u"bind_address = \"1.2.3.4.5\""_s;
    // Even an empty value is quoted, so the message shows that something empty was sent.
    QTest::addRow("empty address") << u"bind_address"_s << QVariant(u""_s)
                                   << u"bind_address = \"\""_s;
    // The setting takes a numeric address only; a name is refused even if the host could resolve
    // it.
    QTest::addRow("host name") << u"bind_address"_s << QVariant(u"localhost"_s)
                               << u"bind_address = \"localhost\""_s;
    // To a socket, port 0 means "any free port", which no client could be told in advance.
    QTest::addRow("port 0") << u"port"_s << QVariant(0) << u"port = 0"_s;
    QTest::addRow("port 65536") << u"port"_s << QVariant(65536) << u"port = 65536"_s;
    QTest::addRow("port 99999") << u"port"_s << QVariant(99999) << u"port = 99999"_s;
    // The unit id is a single byte in Modbus TCP, so 256 and -1 are the nearest values outside 0
    // to 255.
    QTest::addRow("unit id 256") << u"device_id"_s << QVariant(256) << u"device_id = 256"_s;
    QTest::addRow("unit id -1") << u"device_id"_s << QVariant(-1) << u"device_id = -1"_s;
}

// A setting the Modbus TCP server could not use is refused with an error that names the field
// and what was sent; the server keeps its map.
void tst_ModbusMappingResource::unfitSettingsRefusedNamingTheField()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, named);

    const QVariantMap before = readAttributes();
    QVERIFY(!before.isEmpty());
    // Starts from the map in force and overwrites one attribute in its JSON form, so the value
    // leaves exactly as the row gives it and nothing else can be the reason for the refusal.
    QVariantMap entity = JsonAPI::ModbusMapping::toVariant(read()).toMap();
    QVariantMap attributes = entity.value(u"attributes"_s).toMap();
    attributes.insert(field, value);
    entity.insert(u"attributes"_s, attributes);
    const auto reply
            = m_dealer->call(request(u"POST"_s, u"modbus_mapping"_s, QVariantList{entity}));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), u"modbus_mapping_error"_s);
    QVERIFY2(errorTitle(*reply).contains(named), qPrintable(errorTitle(*reply)));
    const QVariantMap after = readAttributes();
    // The changed field is among those compared, so a setting that was refused but stored anyway
    // would be found here.
    for (const QString &kept : {u"bind_address"_s, u"port"_s, u"device_id"_s, u"enabled"_s})
        QCOMPARE(after.value(kept), before.value(kept));
}

void tst_ModbusMappingResource::settingsAtTheirBoundsAccepted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    // These rows are the inner neighbours of the refused ones: 255 against 256 and 0 against -1
    // for the unit id, 1 against 0 and 65535 against 65536 for the port.
    QTest::addRow("unit id 0") << u"device_id"_s << QVariant(0);
    QTest::addRow("unit id 255") << u"device_id"_s << QVariant(255);
    QTest::addRow("port 1") << u"port"_s << QVariant(1);
    QTest::addRow("port 65535") << u"port"_s << QVariant(65535);
    QTest::addRow("every IPv4 interface") << u"bind_address"_s << QVariant(u"0.0.0.0"_s);
    QTest::addRow("IPv6 loopback") << u"bind_address"_s << QVariant(u"::1"_s);
}

// Every setting the Modbus TCP server can use, up to its bounds, is taken and read back as
// sent; the unit id it names is the one the server answers. The map serving before comes
// back after each row.
void tst_ModbusMappingResource::settingsAtTheirBoundsAccepted()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);

    // The complete entity is kept, items included, because the guard below posts it back as it is.
    const QVariantMap serving = JsonAPI::ModbusMapping::toVariant(read()).toMap();
    const QVariantMap before = serving.value(u"attributes"_s).toMap();
    QVERIFY(before.value(u"enabled"_s).toBool());
    // Runs at any exit, also when a check returns early, so a failed row does not hand its setting
    // to the next one.
    const auto restore = qScopeGuard([&] {
        const auto reply = m_dealer->call(request(u"POST"_s, u"modbus_mapping"_s,
                                                  QVariantList{serving}));
        QVERIFY(reply);
        QCOMPARE(errorCode(*reply), QString());
    });
    QVariantMap entity = serving;
    QVariantMap attributes = before;
    attributes.insert(field, value);
    entity.insert(u"attributes"_s, attributes);
    const auto reply
            = m_dealer->call(request(u"POST"_s, u"modbus_mapping"_s, QVariantList{entity}));
    QVERIFY(reply);
    QCOMPARE(errorCode(*reply), QString());
    const QVariantMap after = readAttributes();
    // Compared as text, because a number that has been through JSON may come back as another
    // numeric type than the row's int.
    QCOMPARE(after.value(field).toString(), value.toString());
    for (const QString &kept : {u"bind_address"_s, u"port"_s, u"device_id"_s, u"enabled"_s}) {
        if (kept != field)
            QCOMPARE(after.value(kept), before.value(kept));
    }

    // Only this row asks the running server over Modbus. It leaves the port alone, so the port
    // read before the change is still the right one to connect to.
    if (field == u"device_id"_s && value.toInt() == 255) {
        std::unique_ptr<LibmodbusClient> modbus;
        // The server takes the new unit id in its own thread after the reply.
        QTRY_VERIFY_WITH_TIMEOUT(
                (modbus = std::make_unique<LibmodbusClient>(
                         u"127.0.0.1"_s, quint16(before.value(u"port"_s).toInt()), 255))
                        ->holding(40, 1),
                TarvikTest::DefaultWaitMs);
    }
}

// A map that the server took is read back with whether its Modbus TCP server listens, and why
// not when it does not: a port another program holds, then an address this host does not have.
// Why is said whole in the reader's language, on the map and in the journal, never in the
// system's own words.
void tst_ModbusMappingResource::readShowsWhetherTheServerListens()
{
    // The same user on a second connection with another locale, to show that the reason follows
    // the reader's language and not the language of whoever posted the map.
    Dealer russian(m_context, m_apiPort);
    const auto russianLogin = russian.call(loginRequest(u"admin"_s, u"rpjda"_s, u"ru_RU"_s));
    QVERIFY(russianLogin);
    QCOMPARE(errorCode(*russianLogin), QString());
    // The map's words and the journal's last line on it, as a reader of `locale` reads them.
    const auto toldIn = [&](Dealer &reader, const QString &locale) {
        const auto reply = reader.call(request(u"GET"_s, u"modbus_mapping"_s));
        QString line;
        m_root->journal().waitForWrites();
        for (const Model::LogEntry &entry :
             m_root->journal().get(locale, QDateTime::currentDateTimeUtc().addDays(-1),
                                   QDateTime::currentDateTimeUtc().addDays(1))) {
            if (entry.cause == Model::LogEntry::System)
                line = entry.action;
        }
        return QStringList{reply ? dataEntity(*reply)
                                           .value(u"attributes"_s)
                                           .toMap()
                                           .value(u"listen_error"_s)
                                           .toString()
                                 : u"no reply"_s,
                           line};
    };

    const ModbusMapping serving = read();
    QVERIFY(serving.enabled);
    // The starting point: while the server listens, the reason is an empty string.
    QCOMPARE(readAttributes().value(u"listening"_s), QVariant(true));
    QCOMPARE(readAttributes().value(u"listen_error"_s), QVariant(u""_s));

    const quint16 held = freeLoopbackPort();
    QTcpServer occupant;
    // The port must be taken before the map is posted, and the occupant lives to the end of the
    // case, so the server cannot get the port in between.
    QVERIFY(occupant.listen(QHostAddress::LocalHost, held));
    ModbusMapping blocked = serving;
    blocked.port = held;
    const std::size_t journalled = systemEntries().size();
    // Has to be set before the post that causes the warning. Qt Test also fails the case if the
    // announced message never comes, so this checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Modbus TCP server cannot listen"_s));
    // The map is valid, so it is taken without an error; that the port cannot be opened shows only
    // in the read.
    QCOMPARE(errorCode(post(blocked)), QString());
    // The read answers once the server has tried: no waiting for it here.
    QVariantMap attributes = readAttributes();
    QCOMPARE(attributes.value(u"port"_s).toInt(), int(held));
    QCOMPARE(attributes.value(u"listening"_s), QVariant(false));
    const QString endpoint = u"127.0.0.1:%1"_s.arg(held);
    QVERIFY2(attributes.value(u"listen_error"_s).toString().contains(endpoint),
             qPrintable(attributes.value(u"listen_error"_s).toString()));
    const std::vector<Model::LogEntry> entries = systemEntries();
    // The count taken before the post shows that a system entry was added by it, and the search
    // below that one names this endpoint.
    QVERIFY(entries.size() > journalled);
    QVERIFY2(std::any_of(entries.begin(), entries.end(),
                         [&](const Model::LogEntry &entry) {
                             return entry.action.startsWith(
                                     u"Modbus TCP server is not listening on %1: "_s.arg(endpoint));
                         }),
             qPrintable(entries.back().action));
    const QString taken = u"Сервер Modbus TCP не принимает подключения на %1: порт уже занят "
                          "другой программой"_s.arg(endpoint);
    // Both strings must be the same whole sentence: the map and the journal tell the reason in
    // equal words.
    QCOMPARE(toldIn(russian, u"ru_RU"_s), QStringList({taken, taken}));
    const QString takenInEnglish = u"Modbus TCP server is not listening on %1: another program "
                                   "already uses the port"_s.arg(endpoint);
    QCOMPARE(toldIn(*m_dealer, u"en_GB"_s), QStringList({takenInEnglish, takenInEnglish}));

    ModbusMapping elsewhere = serving;
    // The address is from a block reserved for documentation, so no interface of the host is
    // expected to have it. The port is again the one from the serving map, which leaves the
    // address as the only obstacle.
    elsewhere.bindAddress = u"192.0.2.1"_s;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Modbus TCP server cannot listen"_s));
    QCOMPARE(errorCode(post(elsewhere)), QString());
    attributes = readAttributes();
    QCOMPARE(attributes.value(u"listening"_s), QVariant(false));
    QVERIFY(attributes.value(u"listen_error"_s).toString().contains(u"192.0.2.1:"_s));
    const QString foreign = u"Сервер Modbus TCP не принимает подключения на 192.0.2.1:%1: этот "
                            "адрес не принадлежит ни одному интерфейсу компьютера"_s.arg(serving.port);
    QCOMPARE(toldIn(russian, u"ru_RU"_s), QStringList({foreign, foreign}));
    const QString foreignInEnglish = u"Modbus TCP server is not listening on 192.0.2.1:%1: the "
                                     "address belongs to no interface of this computer"_s
                                             .arg(serving.port);
    QCOMPARE(toldIn(*m_dealer, u"en_GB"_s), QStringList({foreignInEnglish, foreignInEnglish}));

    // Off is no failure.
    ModbusMapping off = serving;
    // "listening" is false here as in the two failures; the empty "listen_error" is what sets a
    // server switched off apart from one that could not start.
    off.enabled = false;
    QCOMPARE(errorCode(post(off)), QString());
    QCOMPARE(readAttributes().value(u"listening"_s), QVariant(false));
    QCOMPARE(readAttributes().value(u"listen_error"_s), QVariant(u""_s));

    QCOMPARE(errorCode(post(serving)), QString());
    QCOMPARE(readAttributes().value(u"listening"_s), QVariant(true));
    // The unit id is taken from the map, as an earlier case has changed it from 7. The read shows
    // that after two failures and a switch-off the server really serves again, beyond reporting
    // that it listens.
    LibmodbusClient modbus(u"127.0.0.1"_s, m_modbusPort, quint8(serving.deviceId));
    QVERIFY(modbus.holding(40, 1));
}

TARVIK_TEST_MAIN(tst_ModbusMappingResource)
#include "tst_modbusmappingresource.moc"
