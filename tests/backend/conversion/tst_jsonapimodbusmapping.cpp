// Entity of the Modbus TCP server's settings and register map.
#include "conversion/jsonapimodbusmapping.h"

#include "goldenjson.h"
#include "tarviktest.h"

using namespace Qt::StringLiterals;
using Mapping = Model::ModbusMapping;

namespace {

// The first digits differ by kind (c1 for the zone, e1 for the device, 90 for the button), so a
// uid that ends up in the wrong list is easy to spot in a failed compare.
const QUuid zoneUid{u"{c1000000-0000-4000-8000-000000000001}"_s};
const QUuid deviceUid{u"{e1000000-0000-4000-8000-000000000001}"_s};
const QUuid buttonUid{u"{90000000-0000-4000-8000-000000000001}"_s};

// Multiplier 0.5 and array index 2 differ from the values a reader falls back to (1 and 0), so a
// field lost on the way changes the result. For the cast this holds only if the caller passes
// something other than float64.
Mapping::PropertyItem meterPower(Mapping::NumberCast cast)
{
    Mapping::PropertyItem property;
    property.uid = deviceUid;
    property.property = u"power"_s;
    property.conversion = {cast, 0.5};
    property.arrayIndex = 2;
    return property;
}

// The parsed text becomes an Entity first, because ModbusMapping::fromVariant reads from the
// entity and not from the raw parsed variant.
Mapping readMapping(const QByteArray &json)
{
    return JsonAPI::ModbusMapping::fromVariant(JsonAPI::Entity::fromVariant(GoldenJson::parse(json)));
}

} // namespace

class tst_JsonApiModbusMapping : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first and then runs its partner once for each
    // row, so the two names have to stay paired.
    void roundTrip_data();
    void roundTrip();
    void readsLeniently_data();
    void readsLeniently();
    void outOfRangeIsKeptAndRefused();
};

void tst_JsonApiModbusMapping::roundTrip_data()
{
    QTest::addColumn<Mapping>("mapping");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("default") << Mapping() << QByteArray(R"({"type": "modbus_mapping", "id": "1",
        "attributes": {"enabled": false, "port": 502, "bind_address": "0.0.0.0", "device_id": 1,
                       "zones": [], "device_properties": [], "buttons": []}})");

    // The items go in as zone, property, button, zone, while the golden text sorts them into one
    // list per kind. Addresses 0 and 65535 are the two ends of a 16-bit register address.
    Mapping grouped;
    grouped.enabled = true;
    grouped.port = 1502;
    grouped.bindAddress = u"192.168.1.10"_s;
    grouped.deviceId = 247;
    grouped.items.emplace_back(0, Mapping::ZoneItem(zoneUid));
    grouped.items.emplace_back(10, meterPower(Mapping::CastToUInt32));
    grouped.items.emplace_back(3, Mapping::ButtonItem(buttonUid));
    // A zone item with a null uid is not dropped: it is written as the all-zero uid in braces.
    grouped.items.emplace_back(65535, Mapping::ZoneItem(QUuid()));
    QTest::addRow("one of each kind") << grouped << QByteArray(R"({"type": "modbus_mapping",
        "id": "1", "attributes": {"enabled": true, "port": 1502, "bind_address": "192.168.1.10",
          "device_id": 247,
          "zones": [{"address": 0, "zone": "{c1000000-0000-4000-8000-000000000001}"},
                    {"address": 65535, "zone": "{00000000-0000-0000-0000-000000000000}"}],
          "device_properties": [{"address": 10, "device": "{e1000000-0000-4000-8000-000000000001}",
                                 "property": "power", "cast": "uint32", "multiplier": 0.5,
                                 "array_index": 2}],
          "buttons": [{"address": 3, "button": "{90000000-0000-4000-8000-000000000001}"}]}})");
}

void tst_JsonApiModbusMapping::roundTrip()
{
    QFETCH(Mapping, mapping);
    QFETCH(QByteArray, golden);
    GoldenJson::checkRoundTrip(mapping, golden, JsonAPI::ModbusMapping::toVariant,
                               JsonAPI::ModbusMapping::fromVariant);

    // Read back, items come grouped by kind: zones, then properties, then buttons.
    const Mapping back = readMapping(golden);
    // For the grouped row the addresses come back in the order 0, 65535, 10, 3, so the second zone
    // has moved ahead of the property and the button.
    std::vector<int> kinds;
    for (const Mapping::MapItem &item : back.items) {
        // The kind is held twice, as type and as the index of the stored alternative. The two must
        // agree, or code that picks the alternative by type would reach for the wrong one.
        QCOMPARE(int(item.type), int(item.item.index()));
        kinds.push_back(item.type);
    }
    // This works only while the type values rise in the order zone, property, button. The default
    // row has no items and passes with an empty list.
    QVERIFY(std::is_sorted(kinds.begin(), kinds.end()));
}

void tst_JsonApiModbusMapping::readsLeniently_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // A missing port reads as 0, although a default Mapping has 502.
    QTest::addRow("no attributes: zeros, not the defaults")
            << QByteArray(R"({"type": "x"})")
            << QByteArray(R"({"type": "modbus_mapping", "id": "1", "attributes": {
                "enabled": false, "port": 0, "bind_address": "", "device_id": 0,
                "zones": [], "device_properties": [], "buttons": []}})");
    // A missing multiplier reads as 1, but one that is no number ("many") reads as 0. Numeric text
    // is accepted, so "7" gives address 7, while the cast "UINT16" in capitals falls back to
    // float64. A list entry that is no object still yields an item at address 0, whereas "buttons"
    // given as an object instead of a list yields none.
    QTest::addRow("property without cast, multiplier or index; uids without braces")
            << QByteArray(R"({"attributes": {"device_properties": [
                {"address": "7", "device": "e1000000-0000-4000-8000-000000000001", "property": "p"},
                {"address": 8, "cast": "UINT16", "multiplier": "many", "array_index": "3"},
                "not an object"],
                "zones": [{"zone": "C1000000-0000-4000-8000-000000000001"}],
                "buttons": {"address": 1}}})")
            << QByteArray(R"({"type": "modbus_mapping", "id": "1", "attributes": {
                "enabled": false, "port": 0, "bind_address": "", "device_id": 0,
                "zones": [{"address": 0, "zone": "{c1000000-0000-4000-8000-000000000001}"}],
                "device_properties": [
                  {"address": 7, "device": "{e1000000-0000-4000-8000-000000000001}",
                   "property": "p", "cast": "float64", "multiplier": 1, "array_index": 0},
                  {"address": 8, "device": "{00000000-0000-0000-0000-000000000000}",
                   "property": "", "cast": "float64", "multiplier": 0, "array_index": 3},
                  {"address": 0, "device": "{00000000-0000-0000-0000-000000000000}",
                   "property": "", "cast": "float64", "multiplier": 1, "array_index": 0}],
                "buttons": []}})");
}

void tst_JsonApiModbusMapping::readsLeniently()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    GoldenJson::checkReadsAs(input, expected, JsonAPI::ModbusMapping::toVariant,
                             JsonAPI::ModbusMapping::fromVariant);
}

void tst_JsonApiModbusMapping::outOfRangeIsKeptAndRefused()
{
    // Cutting 65537 to 1 would silently serve the zone on another register; it stays as
    // sent, and the register check refuses the map.
    const QByteArray input(R"({"attributes": {"port": 70000, "device_id": 300,
        "zones": [{"address": 65537, "zone": "{c1000000-0000-4000-8000-000000000001}"},
                  {"address": 1, "zone": "{c1000000-0000-4000-8000-000000000001}"}],
        "buttons": [{"address": -1, "button": "{90000000-0000-4000-8000-000000000001}"}],
        "device_properties": [{"address": 1e12, "cast": "int16"}]}})");
    const Mapping mapping = readMapping(input);
    QCOMPARE(mapping.port, 70000);
    QCOMPARE(mapping.deviceId, 300);
    // The index follows the kind, not the input: zones 65537 and 1 come first, then the property,
    // then the button, although the buttons stand before the properties in the text.
    QCOMPARE(mapping.items.size(), size_t(4));
    QCOMPARE(mapping.items[0].address, 65537);
    // 1e12 does not fit an int and is held at the largest one, which is still outside the register
    // range.
    QCOMPARE(mapping.items[2].address, std::numeric_limits<int>::max());
    QCOMPARE(mapping.items[3].address, -1);
    QVERIFY(!mapping.isValid());
    // An item outside the register range is reported as a pair of itself with itself. That applies
    // to 65537, the largest int and -1, which makes three pairs; the zone at address 1 is in range
    // and adds none.
    const auto conflicts = mapping.findOverlapingMapItems();
    QCOMPARE(conflicts.size(), size_t(3));
    for (const Mapping::Conflict &conflict : conflicts)
        QCOMPARE(conflict.first, conflict.second); // each item alone, none with zone 1

    // Written back as read.
    const QVariantMap attributes
            = JsonAPI::ModbusMapping::toVariant(mapping).toMap().value(u"attributes"_s).toMap();
    QCOMPARE(attributes.value(u"port"_s).toInt(), 70000);
    QCOMPARE(attributes.value(u"device_id"_s).toInt(), 300);
    QCOMPARE(attributes.value(u"zones"_s).toList().first().toMap().value(u"address"_s).toInt(),
             65537);
}

TARVIK_TEST_MAIN(tst_JsonApiModbusMapping)
#include "tst_jsonapimodbusmapping.moc"
