// The numbers of the BACnet and Modbus maps as an outside client posts them to a running
// server: every numeric field past what its server can serve, and a multiplier that is not
// finite, is refused with an error that names it, and the map stays as it was; a BACnet
// instance number at its last valid value is stored and served to the independent BACnet
// client.
#include "conversion/jsonapibacnetmapping.h"
#include "conversion/jsonapimodbusmapping.h"
#include "integration/bacnet/bacnetcontroller.h"
#include "integration/modbus/backendstatemodbussite.h"
#include "state/backendstate.h"

#include "../api/apiserverthread.h"
#include "apitestsupport.h"
#include "bacnetclient.h"
#include "tarviktest.h"
#include "testwaits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ApiTest;
using namespace Qt::StringLiterals;
using Model::BacnetMapping;
using Model::ModbusMapping;

namespace {

// `attributes` with the value at `path` ("entries/0/multiplier") replaced; list elements
// are addressed by their index.
QVariant withValue(const QVariant &node, QStringList path, const QVariant &value)
{
    if (path.isEmpty())
        return value;
    const QString key = path.takeFirst();
    if (node.typeId() == QMetaType::QVariantList) {
        QVariantList list = node.toList();
        const qsizetype index = key.toLongLong();
        if (index < 0 || index >= list.size())
            return node;
        list[index] = withValue(list[index], path, value);
        return list;
    }
    QVariantMap map = node.toMap();
    map.insert(key, withValue(map.value(key), path, value));
    return map;
}

QString compact(const QVariant &value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

} // namespace

class tst_MappingNumbers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void numbersNoServerCanServeAreRefused_data();
    void numbersNoServerCanServeAreRefused();
    void lastInstanceNumbersAreServed();

private:
    QVariantMap attributesOf(const QString &resource);
    QVariantMap post(const QString &resource, const QVariantMap &attributes);
    // The index of the zone's power object in the BACnet map; -1 when there is none.
    int powerEntry(const QVariantMap &attributes) const;
    // The independent client's answers; empty when it could not ask.
    QJsonArray ask(const QJsonArray &requests)
    {
        return BacnetTest::runClient(m_bacnetPort, requests);
    }

    QTemporaryDir m_folder;
    quint16 m_apiPort = 0;
    quint16 m_bacnetPort = 0;
    std::unique_ptr<ServerThread> m_server;
    BackendManager *m_root = nullptr;
    zmq::context_t m_context;
    std::unique_ptr<Dealer> m_dealer;
    QUuid m_zone;
};

void tst_MappingNumbers::initTestCase()
{
    QVERIFY2(BacnetTest::clientInstalled(), BacnetTest::notInstalledMessage);
    QVERIFY(m_folder.isValid());
    m_bacnetPort = BacnetTest::freeUdpPort();
    BackendServices services;
    services.bacnet = bacnetMappingServiceFactory();
    services.modbus = modbusMappingServiceFactory();
    m_server = std::make_unique<ServerThread>(m_folder.path(), services);
    m_root = m_server->begin();
    QVERIFY(m_root);
    m_apiPort = m_server->port();
    BackendState &state = m_root->state();
    const std::vector<Model::Result> parts
            = state.apiAddShopParts({Model::ShopPart(QUuid(), u"Hall"_s)});
    QCOMPARE(parts.size(), size_t(1));
    Model::Zone zone;
    zone.partUid = QUuid::fromString(parts.front().value().toString());
    zone.name = u"Workshop"_s;
    const std::vector<Model::Result> zones = state.apiAddZones({zone});
    QCOMPARE(zones.size(), size_t(1));
    m_zone = QUuid::fromString(zones.front().value().toString());
    QVERIFY(!m_zone.isNull());

    m_dealer = std::make_unique<Dealer>(m_context, m_apiPort);
    const auto login = m_dealer->call(loginRequest(u"admin"_s, u"rpjda"_s, u"en_GB"_s));
    QVERIFY(login);
    QCOMPARE(errorCode(*login), QString());

    // A BACnet device that serves the zone on loopback, and a Modbus map with a device
    // property, each with a multiplier of its own.
    QVariantMap bacnet = attributesOf(u"bacnet_mapping"_s);
    bacnet.insert(u"enabled"_s, true);
    bacnet.insert(u"interface_name"_s, u"127.0.0.1"_s);
    bacnet.insert(u"port"_s, m_bacnetPort);
    bacnet.insert(u"device_id"_s, 321);
    QCOMPARE(errorCode(post(u"bacnet_mapping"_s, bacnet)), QString());
    bacnet = attributesOf(u"bacnet_mapping"_s);
    const int power = powerEntry(bacnet);
    QVERIFY2(power >= 0, qPrintable(compact(bacnet)));
    bacnet = withValue(bacnet, {u"entries"_s, QString::number(power), u"multiplier"_s}, 0.5)
                     .toMap();
    QCOMPARE(errorCode(post(u"bacnet_mapping"_s, bacnet)), QString());
    QCOMPARE(attributesOf(u"bacnet_mapping"_s)
                     .value(u"entries"_s)
                     .toList()
                     .value(power)
                     .toMap()
                     .value(u"multiplier"_s),
             QVariant(0.5));

    // A lamp of the zone, whose property the Modbus map serves.
    const QVariantMap lamp = m_dealer->call(request(
            u"POST"_s, u"devices"_s,
            QVariantList{QVariantMap{{u"type"_s, u"device"_s},
                                     {u"id"_s, u"new"_s},
                                     {u"attributes"_s,
                                      QVariantMap{{u"url"_s, u"Lamp.qml"_s},
                                                  {u"zone_uid"_s,
                                                   m_zone.toString(QUuid::WithoutBraces)},
                                                  {u"version"_s, 1}}}}})).value_or(QVariantMap());
    QCOMPARE(errorCode(lamp), QString());
    ModbusMapping modbus;
    ModbusMapping::PropertyItem property;
    property.uid = QUuid::fromString(reportedIds(lamp, u"added"_s).value(0));
    QVERIFY(!property.uid.isNull());
    property.property = u"power"_s;
    property.conversion = {ModbusMapping::CastToInt16, 0.5};
    modbus.items = {{40, ModbusMapping::ZoneItem(m_zone)}, {41, property}};
    QCOMPARE(errorCode(post(u"modbus_mapping"_s,
                            JsonAPI::ModbusMapping::toVariant(modbus)
                                    .toMap()
                                    .value(u"attributes"_s)
                                    .toMap())),
             QString());
    QCOMPARE(attributesOf(u"modbus_mapping"_s)
                     .value(u"device_properties"_s)
                     .toList()
                     .value(0)
                     .toMap()
                     .value(u"multiplier"_s),
             QVariant(0.5));
}

void tst_MappingNumbers::cleanupTestCase()
{
    m_dealer.reset();
    m_server.reset();
}

QVariantMap tst_MappingNumbers::attributesOf(const QString &resource)
{
    const auto reply = m_dealer->call(request(u"GET"_s, resource));
    return reply ? dataEntity(*reply).value(u"attributes"_s).toMap() : QVariantMap();
}

QVariantMap tst_MappingNumbers::post(const QString &resource, const QVariantMap &attributes)
{
    const QVariantMap entity{{u"type"_s, resource}, {u"id"_s, u"1"_s},
                             {u"attributes"_s, attributes}};
    return m_dealer->call(request(u"POST"_s, resource, QVariantList{entity}))
            .value_or(QVariantMap{{u"missing"_s, true}});
}

int tst_MappingNumbers::powerEntry(const QVariantMap &attributes) const
{
    const QVariantList entries = attributes.value(u"entries"_s).toList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QVariantMap entry = entries[i].toMap();
        if (QUuid::fromString(entry.value(u"uid"_s).toString()) == m_zone
            && entry.value(u"type"_s) == BacnetMapping::sourceToString(BacnetMapping::EntryZonePower))
            return int(i);
    }
    return -1;
}

void tst_MappingNumbers::numbersNoServerCanServeAreRefused_data()
{
    QTest::addColumn<QString>("resource");
    // "%1" stands for the index of the zone's power object, "last" for that of the map's
    // last entry.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("code");

    const QString bacnet = u"bacnet_mapping"_s;
    const QString bacnetError = u"bacnet_mapping_error"_s;
    // A BACnet instance number is 22 bits, and the largest of them means "none".
    QTest::addRow("BACnet device id 4194303")
            << bacnet << u"device_id"_s << QVariant(4194303) << bacnetError;
    QTest::addRow("BACnet device id -1") << bacnet << u"device_id"_s << QVariant(-1) << bacnetError;
    QTest::addRow("BACnet port 65536") << bacnet << u"port"_s << QVariant(65536) << bacnetError;
    QTest::addRow("BACnet APDU time-out 65536")
            << bacnet << u"apdu_timeout"_s << QVariant(65536) << bacnetError;
    QTest::addRow("BACnet APDU retries 256")
            << bacnet << u"apdu_retries"_s << QVariant(256) << bacnetError;
    QTest::addRow("BACnet object instance 4194303")
            << bacnet << u"entries/%1/instance_id"_s << QVariant(4194303) << bacnetError;
    QTest::addRow("BACnet object instance -1")
            << bacnet << u"entries/%1/instance_id"_s << QVariant(-1) << bacnetError;
    QTest::addRow("BACnet units 65536")
            << bacnet << u"entries/%1/units"_s << QVariant(65536) << bacnetError;
    QTest::addRow("BACnet array index -1")
            << bacnet << u"entries/%1/array_index"_s << QVariant(-1) << bacnetError;

    const QString modbus = u"modbus_mapping"_s;
    const QString modbusError = u"modbus_mapping_error"_s;
    QTest::addRow("Modbus port 65536") << modbus << u"port"_s << QVariant(65536) << modbusError;
    QTest::addRow("Modbus unit id 256") << modbus << u"device_id"_s << QVariant(256) << modbusError;
    QTest::addRow("Modbus address 65536")
            << modbus << u"device_properties/0/address"_s << QVariant(65536) << modbusError;
    // An element index is counted from 0.
    QTest::addRow("Modbus array index -1")
            << modbus << u"device_properties/0/array_index"_s << QVariant(-1)
            << u"invalid_number"_s;

    // JSON has no NaN or infinity: a client's text is what the reader takes for one.
    for (const QString &text : {u"nan"_s, u"inf"_s, u"-inf"_s}) {
        QTest::addRow("BACnet multiplier %s", qPrintable(text))
                << bacnet << u"entries/%1/multiplier"_s << QVariant(text) << u"invalid_number"_s;
        // The check of every entry, up to the map's last.
        QTest::addRow("BACnet last multiplier %s", qPrintable(text))
                << bacnet << u"entries/last/multiplier"_s << QVariant(text)
                << u"invalid_number"_s;
        QTest::addRow("Modbus multiplier %s", qPrintable(text))
                << modbus << u"device_properties/0/multiplier"_s << QVariant(text)
                << u"invalid_number"_s;
    }
}

// Each refusal names the field as the map's entity does, and a read after it gives the map
// as it was; the BACnet device still answers as before.
void tst_MappingNumbers::numbersNoServerCanServeAreRefused()
{
    QFETCH(QString, resource);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, code);

    const QVariantMap before = attributesOf(resource);
    QVERIFY(!before.isEmpty());
    if (field.contains(u"%1"_s))
        field = field.arg(powerEntry(before));
    const qsizetype entries = before.value(u"entries"_s).toList().size();
    if (field.startsWith(u"entries/last/"_s)) {
        // The fixture's map holds more than one entry: the last is not the first.
        QVERIFY2(entries > 1, qPrintable(compact(before)));
        field.replace(u"/last/"_s, u"/%1/"_s.arg(entries - 1));
    }
    const QVariantMap reply
            = post(resource, withValue(before, field.split(u'/'), value).toMap());
    QVERIFY2(!reply.contains(u"missing"_s), "the server did not answer");
    QCOMPARE(errorCode(reply), code);
    const QString said = compact(reply.value(u"errors"_s));
    // The Modbus address is told as a conflict of the map; every other field by its name.
    if (!field.endsWith(u"/address"_s))
        QVERIFY2(said.contains(field), qPrintable(said));
    QCOMPARE(compact(attributesOf(resource)), compact(before));

    if (resource == u"bacnet_mapping"_s) {
        const QJsonArray whoIs = ask({QJsonObject{{u"op"_s, u"whoIs"_s}}});
        QCOMPARE(whoIs.size(), 1);
        QCOMPARE(whoIs[0][u"deviceId"_s].toInt(), before.value(u"device_id"_s).toInt());
    }
}

// The last number a BACnet instance can take, for the device and for an object: stored as
// sent and served under it, and the device keeps it when a number past it is refused.
void tst_MappingNumbers::lastInstanceNumbersAreServed()
{
    constexpr int last = 4194302;
    const QVariantMap before = attributesOf(u"bacnet_mapping"_s);
    const int power = powerEntry(before);
    QVERIFY(power >= 0);
    const QString entry = QString::number(power);
    QVariantMap last22 = withValue(before, {u"device_id"_s}, last).toMap();
    last22 = withValue(last22, {u"entries"_s, entry, u"instance_id"_s}, last).toMap();
    QCOMPARE(errorCode(post(u"bacnet_mapping"_s, last22)), QString());
    const QVariantMap stored = attributesOf(u"bacnet_mapping"_s);
    QCOMPARE(stored.value(u"device_id"_s).toInt(), last);
    QCOMPARE(stored.value(u"entries"_s).toList().value(power).toMap().value(u"instance_id"_s).toInt(),
             last);

    const QJsonArray requests{QJsonObject{{u"op"_s, u"whoIs"_s}},
                              QJsonObject{{u"op"_s, u"read"_s},
                                          {u"type"_s, 2}, // analog-value
                                          {u"instance"_s, last},
                                          {u"property"_s, 77}}};
    QJsonArray results;
    // The device comes up again in its own thread after the reply.
    QTRY_VERIFY_WITH_TIMEOUT((results = ask(requests)).size() == 2
                                     && results[0][u"deviceId"_s].toInt() == last
                                     && results[1][u"values"_s].isArray(),
                             TarvikTest::DefaultWaitMs);
    QCOMPARE(results[1][u"values"_s][0][u"value"_s].toString(),
             stored.value(u"entries"_s).toList().value(power).toMap().value(u"name"_s).toString());

    QCOMPARE(errorCode(post(u"bacnet_mapping"_s,
                            withValue(stored, {u"device_id"_s}, last + 1).toMap())),
             u"bacnet_mapping_error"_s);
    QCOMPARE(attributesOf(u"bacnet_mapping"_s).value(u"device_id"_s).toInt(), last);
    results = ask(requests);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0][u"deviceId"_s].toInt(), last);
}

TARVIK_TEST_MAIN(tst_MappingNumbers)
#include "tst_mappingnumbers.moc"
