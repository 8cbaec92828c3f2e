// The BACnet object map through a running server instance: read and posted by an
// administrator on the JSON API, served on loopback to the independent BACnet client, refused
// when two objects of one type share a number, and the clock set through the server's
// command runner only while the map allows it.
#include "conversion/jsonapibacnetmapping.h"
#include "integration/bacnet/bacnetcontroller.h"
#include "storage/systemlogdatabase.h"

#include "../api/apiserverthread.h"
#include "apitestsupport.h"
#include "bacnetclient.h"
#include "recordingcommandrunner.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>
#include <QTemporaryDir>
#include <QUuid>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using Model::BacnetMapping;

// The cases share one server and its stored map, and QTest runs them in the order declared here.
// The first sees a map that has not been posted yet; later ones read what earlier ones left,
// change a few fields and post it back. Moving a case can therefore change what another starts
// from.
class tst_BacnetMappingResource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void offByDefaultWithTheHostsAddresses();
    void postedMapIsServed();
    void mapTheDeviceCannotServeIsSaidSo_data();
    void mapTheDeviceCannotServeIsSaidSo();
    void secondServerOfTheProgramSaysItDoesNotServe();
    void mapWithDuplicateInstancesIsRefused();
    void textsServedAsStoredOrRefusedByName_data();
    void textsServedAsStoredOrRefusedByName();
    void addressesTheDeviceCannotUseRefusedByName_data();
    void addressesTheDeviceCannotUseRefusedByName();
    void refusedStoreWriteIsNoConflict();
    void timeSynchronizationRunsTheClockToolOnlyWhenAllowed();

private:
    QVariantMap post(const BacnetMapping &mapping);
    BacnetMapping read();
    QStringList journal(const QString &user);

    QTemporaryDir m_folder;
    quint16 m_apiPort = 0;
    quint16 m_bacnetPort = 0;
    // Shared with the server through BackendServices, so a test can read here which commands the
    // server asked for.
    std::shared_ptr<RecordingCommandRunner> m_commands = std::make_shared<RecordingCommandRunner>();
    std::unique_ptr<ServerThread> m_server;
    // Comes from m_server->begin() and is not deleted here. It must not be used once
    // cleanupTestCase() has reset m_server.
    BackendManager *m_root = nullptr;
    zmq::context_t m_context;
    // Declared after m_context because a ZeroMQ context waits at its end for its sockets to close,
    // so the client has to be destroyed first.
    std::unique_ptr<Dealer> m_dealer;
    // Two zones of the server's plan, which maps may serve.
    QUuid m_hall;
    QUuid m_office;
};

void tst_BacnetMappingResource::initTestCase()
{
    // A failed check in this function keeps QTest from running the cases, so they need not ask
    // again whether the client is installed or the server came up.
    QVERIFY2(BacnetTest::clientInstalled(), BacnetTest::notInstalledMessage);
    QVERIFY(m_folder.isValid());
    // A free port instead of the default 47808, so that a BACnet program already on this computer
    // does not get in the way.
    m_bacnetPort = BacnetTest::freeUdpPort();
    BackendServices services;
    services.bacnet = bacnetMappingServiceFactory();
    services.commands = m_commands;
    m_server = std::make_unique<ServerThread>(m_folder.path(), services);
    m_root = m_server->begin();
    QVERIFY(m_root);
    m_apiPort = m_server->port();
    m_dealer = std::make_unique<Dealer>(m_context, m_apiPort);
    // The language of the login decides the language of the serverState.error texts, which is why
    // the cases below expect them in English on this session.
    const auto login = m_dealer->call(loginRequest(u"admin"_s, u"rpjda"_s, u"en_GB"_s));
    QVERIFY(login);
    QCOMPARE(errorCode(*login), QString());
    const auto added = [this](const QString &resource, const QString &type,
                              const QVariantMap &attributes) {
        return addedOne(*m_dealer, resource, type, attributes);
    };
    const QUuid part = added(u"shop_parts"_s, u"shop_part"_s, {{u"name"_s, u"Floor"_s}});
    QVERIFY(!part.isNull());
    const auto zoneNamed = [&](const QString &name) {
        return added(u"zones"_s, u"zone"_s,
                     {{u"part_uid"_s, part.toString(QUuid::WithoutBraces)}, {u"name"_s, name}});
    };
    m_hall = zoneNamed(u"Hall"_s);
    m_office = zoneNamed(u"Office"_s);
    QVERIFY(!m_hall.isNull());
    QVERIFY(!m_office.isNull());
}

void tst_BacnetMappingResource::cleanupTestCase()
{
    m_dealer.reset();
    m_server.reset();
}

QVariantMap tst_BacnetMappingResource::post(const BacnetMapping &mapping)
{
    const auto reply = m_dealer->call(request(u"POST"_s, u"bacnet_mapping"_s,
                                              QVariantList{JsonAPI::BacnetMapping::toVariant(mapping)}));
    // A lost reply becomes a map with the key "missing", which postedMapIsServed() looks for
    // before it takes an empty error code for success.
    return reply.value_or(QVariantMap{{u"missing"_s, true}});
}

BacnetMapping tst_BacnetMappingResource::read()
{
    const auto reply = m_dealer->call(request(u"GET"_s, u"bacnet_mapping"_s));
    if (!reply)
        return {};
    return JsonAPI::BacnetMapping::fromVariant(JsonAPI::Entity::fromVariant(dataEntity(*reply)));
}

QStringList tst_BacnetMappingResource::journal(const QString &user)
{
    SystemLogDatabase &journal = m_root->journal();
    // Entries may still be waiting to be written when a reply arrives; without this the read could
    // miss the newest ones.
    journal.waitForWrites();
    QStringList texts;
    // A day on either side of now takes in what this run wrote, so the user name does the
    // filtering: admin for posted maps, BACnet for clock changes.
    for (const Model::LogEntry &entry :
         journal.get(u"ru_RU"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                     QDateTime::currentDateTimeUtc().addDays(1), user))
        texts << entry.action;
    return texts;
}

void tst_BacnetMappingResource::offByDefaultWithTheHostsAddresses()
{
    // Holds as long as no case before this one posts a map.
    const BacnetMapping mapping = read();
    QVERIFY(!mapping.enabled);
    QCOMPARE(mapping.port, quint16(47808));
    QVERIFY(mapping.availableInterfaces.contains(u"127.0.0.1"_s));
}

void tst_BacnetMappingResource::postedMapIsServed()
{
    // The map is read, changed and posted back whole, so the fields not set here return as the
    // server gave them.
    BacnetMapping mapping = read();
    mapping.enabled = true;
    mapping.interfaceName = u"127.0.0.1"_s;
    mapping.port = m_bacnetPort;
    mapping.deviceName = u"Цех 1"_s;
    mapping.deviceId = 321;
    const QVariantMap reply = post(mapping);
    QVERIFY(!reply.contains(u"missing"_s));
    QCOMPARE(errorCode(reply), QString());
    QCOMPARE(read().port, m_bacnetPort);
    QVERIFY(journal(u"admin"_s).contains(u"Изменение настроек BACnet"_s));

    // Filled anew by each attempt of the QTRY_VERIFY below, which runs the client until both
    // answers are there. An early read may bring a result without values, hence the check for an
    // array.
    QJsonArray results;
    // Type 8 is the BACnet device object and instance 321 is the deviceId posted above. Property
    // 77 has to give the device's name, so the right text shows that the posted map is the one in
    // use.
    const QJsonArray requests{QJsonObject{{u"op"_s, u"whoIs"_s}},
                              QJsonObject{{u"op"_s, u"read"_s},
                                          {u"type"_s, 8},
                                          {u"instance"_s, 321},
                                          {u"property"_s, 77}}};
    // The device comes up in its own thread after the reply.
    QTRY_VERIFY((results = BacnetTest::runClient(m_bacnetPort, requests)).size() == 2
                && results.at(1)[u"values"_s].isArray());
    QCOMPARE(results[0][u"deviceId"_s].toInt(), 321);
    QCOMPARE(results[1][u"values"_s][0][u"value"_s].toString(), u"Цех 1"_s);
    // The read says it is served.
    const BacnetMapping served = read();
    QVERIFY(served.serverState.reported);
    QVERIFY(served.serverState.listening);
    QCOMPARE(served.serverState.error, QString());
}

void tst_BacnetMappingResource::mapTheDeviceCannotServeIsSaidSo_data()
{
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QString>("broadcast");
    // Held on the device's port by another program before the map comes; none when empty.
    QTest::addColumn<QString>("held");
    // In these texts %1 stands for the port, which is not known until the test picks a free one
    // for the row.
    QTest::addColumn<QString>("error");
    // A documentation address (RFC 5737), which no computer has.
    QTest::addRow("interface of another computer")
            << u"192.0.2.1"_s << QString() << QString()
            << u"BACnet server cannot run on 192.0.2.1:%1: the address belongs to no interface "
               "of this computer"_s;
    QTest::addRow("port taken") << u"127.0.0.1"_s << QString() << u"127.0.0.1"_s
                                << u"BACnet server cannot run on 127.0.0.1:%1: another program "
                                   "already uses the port"_s;
    QTest::addRow("no interface")
            << QString() << QString() << QString()
            << u"BACnet server is not running: choose an interface, an IPv4 address of this "
               "computer"_s;
    // A Who-Is asked of everyone would never be heard.
    const QString elsewhere = BacnetTest::broadcastOfNoInterface();
    // The two-argument arg() fills both places in one pass, so the text %1 that goes into the
    // second place survives as the placeholder which the test later fills with the port.
    QTest::addRow("broadcast address of another network")
            << u"127.0.0.1"_s << elsewhere << QString()
            << u"BACnet server does not hear broadcasts on %1:%2: the address belongs to no "
               "interface of this computer"_s.arg(elsewhere, u"%1"_s);
    QTest::addRow("broadcast port taken")
            << u"127.0.0.1"_s << u"127.255.255.255"_s << u"127.255.255.255"_s
            << u"BACnet server does not hear broadcasts on 127.255.255.255:%1: another program "
               "already uses the port"_s;
}

// Saved, and the read that follows says why it is not served, in the reader's language; the
// next map that can be served is.
void tst_BacnetMappingResource::mapTheDeviceCannotServeIsSaidSo()
{
    QFETCH(QString, interfaceName);
    QFETCH(QString, broadcast);
    QFETCH(QString, held);
    QFETCH(QString, error);
    // An error about broadcasts without a broadcast address means that broadcastOfNoInterface()
    // gave none. The row then fails with this message instead of a confusing one further on.
    QVERIFY2(!broadcast.isEmpty() || !error.contains(u"broadcasts"_s),
             "This computer is on every documentation network");
    const quint16 port = BacnetTest::freeUdpPort();
    // Stays bound until the function returns, so the port is taken during the post and the reads.
    // DontShareAddress keeps another socket from binding the same address and port beside it.
    QUdpSocket holder;
    if (!held.isEmpty())
        QVERIFY(holder.bind(QHostAddress(held), port, QAbstractSocket::DontShareAddress));

    BacnetMapping mapping = read();
    mapping.enabled = true;
    mapping.interfaceName = interfaceName;
    mapping.broadcastIPv4 = broadcast;
    mapping.port = port;
    // No error is expected: a well-formed map is saved even when the device cannot run with it,
    // and serverState carries the reason. Malformed values are refused instead, see
    // addressesTheDeviceCannotUseRefusedByName().
    QCOMPARE(errorCode(post(mapping)), QString());
    const BacnetMapping stored = read();
    QCOMPARE(stored.interfaceName, interfaceName);
    QCOMPARE(stored.broadcastIPv4, broadcast);
    QCOMPARE(stored.port, port);
    QVERIFY(stored.serverState.reported);
    QVERIFY(!stored.serverState.listening);
    // QString::arg() warns when it finds no placeholder, and the text for an empty interface has
    // none.
    QCOMPARE(stored.serverState.error,
             error.contains(u"%1"_s) ? error.arg(port) : error);

    // A reader of Russian reads it in Russian.
    Dealer russian(m_context, m_apiPort);
    // A second session of the same user in another language. The next row again expects English on
    // m_dealer, so the text follows the session and not the user.
    const auto login = russian.call(loginRequest(u"admin"_s, u"rpjda"_s, u"ru_RU"_s));
    QVERIFY(login);
    const auto readInRussian = russian.call(request(u"GET"_s, u"bacnet_mapping"_s));
    QVERIFY(readInRussian);
    const QString said = dataEntity(*readInRussian)
                                 .value(u"attributes"_s)
                                 .toMap()
                                 .value(u"listen_error"_s)
                                 .toString();
    QVERIFY2(said.startsWith(u"Сервер BACnet не"_s), qPrintable(said));

    // The map that can be served goes to m_bacnetPort because holder may still have the other
    // port. It also leaves the device listening for the cases that follow.
    mapping.interfaceName = u"127.0.0.1"_s;
    mapping.broadcastIPv4.clear();
    mapping.port = m_bacnetPort;
    QCOMPARE(errorCode(post(mapping)), QString());
    // No waiting here: the read after a post already tells whether the device listens, although a
    // BACnet client may have to ask more than once before it gets its answer.
    const BacnetMapping served = read();
    QVERIFY(served.serverState.listening);
    QCOMPARE(served.serverState.error, QString());
}

// One program serves one BACnet device: the map of a second server instance (the
// demonstration mode runs several) is stored, and its read says so.
void tst_BacnetMappingResource::secondServerOfTheProgramSaysItDoesNotServe()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    BackendServices services;
    services.bacnet = bacnetMappingServiceFactory();
    ServerThread second(folder.path(), services);
    QVERIFY(second.begin());
    Dealer dealer(m_context, second.port());
    const auto login = dealer.call(loginRequest(u"admin"_s, u"rpjda"_s, u"en_GB"_s));
    QVERIFY(login);
    QCOMPARE(errorCode(*login), QString());
    const auto readBack = [&dealer] {
        const auto reply = dealer.call(request(u"GET"_s, u"bacnet_mapping"_s));
        return reply ? JsonAPI::BacnetMapping::fromVariant(
                               JsonAPI::Entity::fromVariant(dataEntity(*reply)))
                     : BacnetMapping();
    };
    BacnetMapping mapping = readBack();
    // Off, it says nothing.
    QVERIFY(mapping.serverState.reported);
    QCOMPARE(mapping.serverState.error, QString());
    mapping.enabled = true;
    mapping.interfaceName = u"127.0.0.1"_s;
    // A free port and a valid interface leave the other server's device as the reason for not
    // listening. m_server is still serving at this point, as the case before ended with a map that
    // listens.
    mapping.port = BacnetTest::freeUdpPort();
    const auto posted = dealer.call(request(u"POST"_s, u"bacnet_mapping"_s,
                                            QVariantList{JsonAPI::BacnetMapping::toVariant(mapping)}));
    QVERIFY(posted);
    QCOMPARE(errorCode(*posted), QString());
    const BacnetMapping stored = readBack();
    QCOMPARE(stored.port, mapping.port);
    QVERIFY(!stored.serverState.listening);
    QCOMPARE(stored.serverState.error,
             u"BACnet server is not running: another server of this program serves its BACnet "
             "device"_s);
}

void tst_BacnetMappingResource::mapWithDuplicateInstancesIsRefused()
{
    const BacnetMapping before = read();
    BacnetMapping duplicate = before;
    BacnetMapping::Entry entry;
    // The two entries differ in uid, so they clash in type and number alone: AV 5 for Hall and AV
    // 5 for Office.
    entry.type = BacnetMapping::EntryZonePower;
    entry.objectType = BacnetMapping::ObjectAnalogValue;
    entry.instanceId = 5;
    entry.uid = m_hall;
    duplicate.entries = {entry, entry};
    duplicate.entries[1].uid = m_office;
    // A marker: if the refused map were stored after all, the read below would give this name.
    duplicate.deviceName = u"Refused"_s;
    const QVariantMap reply = post(duplicate);
    QCOMPARE(errorCode(reply), u"bacnet_mapping_error"_s);
    // Expected in Russian although m_dealer logged in with en_GB: unlike serverState.error, this
    // title does not follow the session's language.
    QCOMPARE(errorTitle(reply),
             u"Невозможно установить настройки BACnet, присутствуют объекты одного типа с "
             "повторными Instance ID"_s);
    QCOMPARE(read().deviceName, before.deviceName);
}

void tst_BacnetMappingResource::textsServedAsStoredOrRefusedByName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The device's property that serves it; 0 for a text that is refused.
    QTest::addColumn<int>("property");

    // The Cyrillic rows rest on the bound being odd. At 1459 bytes, 729 letters take 1458; one
    // Latin letter more reaches the bound, and one Cyrillic letter more gives 1460, one past it.
    // With an even bound the letters alone would fill it, and the rows named "at the bound" would
    // be too long.
    const int bound = int(BacnetMapping::MaxServedTextBytes);
    // Two bytes of UTF-8 each, 729 letters to the bound.
    const QString cyrillic = u"Ж"_s.repeated(bound / 2);
    QTest::addRow("33 Cyrillic letters") << u"location"_s << u"Щ"_s.repeated(33) << 58;
    QTest::addRow("location at the bound") << u"location"_s << QString(bound, u'a') << 58;
    QTest::addRow("location one past the bound")
            << u"location"_s << QString(bound + 1, u'a') << 0;
    QTest::addRow("Cyrillic location at the bound") << u"location"_s << cyrillic + u"a"_s << 58;
    // 730 letters: far fewer characters than bytes.
    QTest::addRow("Cyrillic location one past the bound")
            << u"location"_s << cyrillic + u"Ж"_s << 0;
    QTest::addRow("Cyrillic device name at the bound")
            << u"device_name"_s << cyrillic + u"b"_s << 77;
    QTest::addRow("device name one past the bound")
            << u"device_name"_s << cyrillic + u"Ж"_s << 0;
    QTest::addRow("description of a later object one past the bound")
            << u"entries/%1/description"_s << cyrillic + u"Ж"_s << 0;
}

// A name, location or description that the device can serve is served as stored; one longer
// than its largest answer is refused by its key, and the device serves what it did, where the
// longer location was once answered "saved" and then served as "".
void tst_BacnetMappingResource::textsServedAsStoredOrRefusedByName()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, property);

    BacnetMapping mapping = read();
    mapping.enabled = true;
    mapping.interfaceName = u"127.0.0.1"_s;
    mapping.port = m_bacnetPort;
    // Differs from the 321 of postedMapIsServed(), so an answer for instance 322 comes from a
    // device that has taken up a map of this case.
    mapping.deviceId = 322;
    mapping.deviceName = u"Цех 2"_s;
    mapping.location = u"Корпус Б"_s;
    QCOMPARE(errorCode(post(mapping)), QString());
    const BacnetMapping before = read();

    BacnetMapping changed = before;
    if (key == u"location"_s) {
        changed.location = text;
    } else if (key == u"device_name"_s) {
        changed.deviceName = text;
    } else {
        // The text goes on the last of three new objects, so a refusal has to name the right index
        // and not just the first. Their numbers 100 to 102 keep them from clashing with one
        // another. With n objects ahead of them, the last has index n + 2, which is the number put
        // into the key below.
        BacnetMapping::Entry entry;
        entry.type = BacnetMapping::EntryZonePower;
        entry.objectType = BacnetMapping::ObjectAnalogValue;
        const QUuid zones[] = {m_hall, m_office, m_hall};
        for (quint32 i = 0; i < 3; ++i) {
            entry.instanceId = 100 + i;
            entry.uid = zones[i];
            changed.entries.push_back(entry);
        }
        changed.entries.back().description = text;
        // Behind the objects the map already serves: one per zone of the plan.
        key = key.arg(changed.entries.size() - 1);
    }
    const QVariantMap reply = post(changed);
    // What the client reads of the device's property, or what it says instead; node-bacnet
    // decodes no text of 253 bytes or more, its successor does.
    const auto served = [&](int id, const QString &expected) {
        // The length is counted in UTF-8 bytes and not in letters: 127 Cyrillic letters make 254
        // bytes and already need the second library.
        const BacnetTest::Library library = expected.toUtf8().size() < 253
                ? BacnetTest::Library::NodeBacnet
                : BacnetTest::Library::BacnetJs;
        const QJsonArray results = BacnetTest::runClient(m_bacnetPort,
                                                         {QJsonObject{{u"op"_s, u"read"_s},
                                                                      {u"type"_s, 8},
                                                                      {u"instance"_s, 322},
                                                                      {u"property"_s, id}}},
                                                         library);
        if (results.size() != 1)
            return u"(no answer)"_s;
        const QJsonValue value = results[0][u"values"_s][0][u"value"_s];
        // A result without a text comes back as its JSON, so a failed comparison shows what the
        // device said.
        return value.isString() ? value.toString()
                                : QString::fromUtf8(QJsonDocument(results[0].toObject())
                                                            .toJson(QJsonDocument::Compact));
    };
    if (property == 0) {
        QCOMPARE(errorCode(reply), u"bacnet_mapping_error"_s);
        QCOMPARE(errorTitle(reply),
                 u"Настройки не сохранены: недопустимые значения [%1]"_s.arg(key));
        const BacnetMapping kept = read();
        QCOMPARE(kept.location, before.location);
        QCOMPARE(kept.deviceName, before.deviceName);
        // Repeated until it matches, because the device may still be starting with the first map
        // of this case. The next read needs no repeat, as the device has answered by then.
        QTRY_COMPARE(served(58, before.location), before.location);
        QCOMPARE(served(77, before.deviceName), before.deviceName);
        return;
    }
    QCOMPARE(errorCode(reply), QString());
    const BacnetMapping stored = read();
    QCOMPARE(property == 58 ? stored.location : stored.deviceName, text);
    // The device comes up with the map in its own thread after the reply.
    QTRY_COMPARE(served(property, text), text);
}

void tst_BacnetMappingResource::addressesTheDeviceCannotUseRefusedByName_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addRow("broadcast with a part past 255") << u"broadcast_ipv4"_s << u"192.168.1.2555"_s
                                                     << false;
    QTest::addRow("broadcast as a name") << u"broadcast_ipv4"_s << u"broadcast"_s << false;
    QTest::addRow("broadcast in three parts") << u"broadcast_ipv4"_s << u"127.0.0"_s << false;
    QTest::addRow("broadcast of the loopback") << u"broadcast_ipv4"_s << u"127.255.255.255"_s
                                               << true;
    QTest::addRow("NAT with a part past 255") << u"nat_global_ipv4"_s << u"192.168.1.2555"_s
                                              << false;
    QTest::addRow("NAT name with a blank") << u"nat_global_ipv4"_s << u"my host"_s << false;
    // Unlike the interface and the broadcast address, the NAT address may be a host name, though
    // not one with a blank in it.
    QTest::addRow("NAT host name") << u"nat_global_ipv4"_s << u"localhost"_s << true;
    QTest::addRow("NAT address") << u"nat_global_ipv4"_s << u"127.0.0.9"_s << true;
    QTest::addRow("interface by its name") << u"interface_name"_s << u"lo"_s << false;
    QTest::addRow("interface in three parts") << u"interface_name"_s << u"127.0.1"_s << false;
    QTest::addRow("port 0") << u"port"_s << u"0"_s << false;
    // Port 0 is refused and 1 is stored. Whether the device can then listen on it is not asked by
    // this case.
    QTest::addRow("port 1") << u"port"_s << u"1"_s << true;
}

// An address or a port the device cannot use is refused by its key and the stored map stays,
// where "192.168.1.2555" was answered "saved", listening, and no broadcast was ever heard.
// One it can use is stored as sent.
void tst_BacnetMappingResource::addressesTheDeviceCannotUseRefusedByName()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, taken);

    BacnetMapping mapping = read();
    mapping.enabled = true;
    mapping.interfaceName = u"127.0.0.1"_s;
    mapping.port = m_bacnetPort;
    // Both addresses are emptied first, so that the one attribute changed below is what a refusal
    // must be about.
    mapping.broadcastIPv4.clear();
    mapping.natGlobalIPv4.clear();
    QCOMPARE(errorCode(post(mapping)), QString());
    const BacnetMapping before = read();

    // Sent as the entity's attribute, as a client would send what was typed.
    QVariantMap entity = JsonAPI::BacnetMapping::toVariant(before).toMap();
    QVariantMap attributes = entity.value(u"attributes"_s).toMap();
    attributes.insert(key, key == u"port"_s ? QVariant(text.toInt()) : QVariant(text));
    entity.insert(u"attributes"_s, attributes);
    const auto reply = m_dealer->call(request(u"POST"_s, u"bacnet_mapping"_s, QVariantList{entity}));
    QVERIFY(reply);
    const BacnetMapping after = read();
    const QString stored = key == u"broadcast_ipv4"_s ? after.broadcastIPv4
            : key == u"nat_global_ipv4"_s             ? after.natGlobalIPv4
            : key == u"interface_name"_s              ? after.interfaceName
                                                      : QString::number(after.port);
    if (taken) {
        QCOMPARE(errorCode(*reply), QString());
        QCOMPARE(stored, text);
        // An accepted row puts the old map back, so the next row starts from one the device can
        // serve. After a refused row there is nothing to put back.
        QCOMPARE(errorCode(post(before)), QString());
        return;
    }
    QCOMPARE(errorCode(*reply), u"bacnet_mapping_error"_s);
    QCOMPARE(errorTitle(*reply), u"Настройки не сохранены: недопустимые значения [%1]"_s.arg(key));
    QCOMPARE(after.broadcastIPv4, before.broadcastIPv4);
    QCOMPARE(after.natGlobalIPv4, before.natGlobalIPv4);
    QCOMPARE(after.interfaceName, before.interfaceName);
    QCOMPARE(after.port, before.port);
}

void tst_BacnetMappingResource::refusedStoreWriteIsNoConflict()
{
    const BacnetMapping before = read();
    // Stands in for a full disk: the store refuses the map's write.
    const SqliteFile storage(m_root->backendFolder() + u"/storage.sqlite"_s);
    // The trigger is part of the database file, so it also applies to the server's own connection.
    // RAISE(ABORT) undoes the statement and hands an error to the writer, so the server meets a
    // failing insert.
    QVERIFY(storage.exec(u"CREATE TRIGGER refuse_map BEFORE INSERT ON BacnetMapping"
                         " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"_s));
    // The cases after this one need a store that takes writes, whatever this one found.
    auto dropTrigger = qScopeGuard([&storage] { storage.exec(u"DROP TRIGGER IF EXISTS refuse_map"_s); });
    BacnetMapping changed = before;
    changed.deviceName = u"Not stored"_s;
    const QVariantMap reply = post(changed);
    QCOMPARE(errorCode(reply), u"storage_error"_s);
    QVERIFY2(!errorTitle(reply).contains(u"Instance ID"_s), qPrintable(errorTitle(reply)));
    QCOMPARE(read().deviceName, before.deviceName);

    // Until here the guard removes the trigger if a check fails and the function returns early.
    // Now the drop is made directly, so that its result can be checked.
    dropTrigger.dismiss();
    QVERIFY(storage.exec(u"DROP TRIGGER refuse_map"_s));
    // The same map is accepted once the trigger is gone, so nothing in the map itself caused the
    // refusal.
    QCOMPARE(errorCode(post(changed)), QString());
    QCOMPARE(read().deviceName, u"Not stored"_s);
}

void tst_BacnetMappingResource::timeSynchronizationRunsTheClockToolOnlyWhenAllowed()
{
    // Time synchronization is an unconfirmed BACnet service and brings no answer from the device,
    // so a read follows it to show that the device was there to be asked.
    const QJsonArray sync{QJsonObject{{u"op"_s, u"timeSync"_s},
                                      {u"time"_s, u"2026-05-04T12:30:45.670"_s}},
                          QJsonObject{{u"op"_s, u"read"_s},
                                      {u"type"_s, 8},
                                      {u"instance"_s, 321},
                                      {u"property"_s, 77}}};
    // Picks out timedatectl, since the recorder holds whatever commands the server ran through it.
    const auto clockCommands = [this] {
        QStringList lines;
        for (const auto &command : m_commands->commands()) {
            if (command.program == u"timedatectl"_s)
                lines << command.arguments.join(u' ');
        }
        return lines;
    };
    // No case so far has set allowTimeChange, so the request must lead to no clock command and no
    // journal entry.
    QCOMPARE(BacnetTest::runClient(m_bacnetPort, sync).size(), 2);
    QVERIFY(clockCommands().isEmpty());
    QVERIFY(journal(u"BACnet"_s).isEmpty());

    BacnetMapping mapping = read();
    mapping.allowTimeChange = true;
    QCOMPARE(errorCode(post(mapping)), QString());
    // A request sent while the device restarts with the new map is lost, so it is sent again
    // until one arrives; each that arrives sets the clock once.
    QTRY_VERIFY(BacnetTest::runClient(m_bacnetPort, sync).size() == 2
                && !clockCommands().isEmpty());
    const QStringList commands = clockCommands();
    // timedatectl refuses to set the time while automatic synchronization is on, so it is switched
    // off before the time is set. Counting these lines gives the number of requests that arrived,
    // which may exceed 1 because of the repeats above.
    const qsizetype syncs = commands.count(u"set-ntp false"_s);
    QVERIFY2(syncs >= 1, qPrintable(commands.join(u"; "_s)));
    // One set-time and one journal entry belong to each request that arrived. The command takes
    // whole seconds, 12:30:45 for 12:30:45.670, while the journal text keeps the .670.
    QCOMPARE(commands.count(u"set-time 2026-05-04 12:30:45"_s), syncs);
    const QStringList entries = journal(u"BACnet"_s);
    QCOMPARE(entries.size(), syncs);
    QCOMPARE(entries.first(), u"Синхронизация времени, целевое время '2026-05-04 12:30:45.670'"_s);
}

QTEST_MAIN(tst_BacnetMappingResource)
#include "tst_bacnetmappingresource.moc"
