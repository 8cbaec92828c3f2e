/*
 * Pins down the parts of the Modbus and BACnet mapping records that other code or stored data may
 * depend on: default values, the link between an item's type and its variant alternative, the
 * packing of object references, and the numbers behind enum names. The enum tests go through
 * QMetaEnum, so a renamed key fails as surely as a changed number. Only the map item test shares
 * state: its table function fills m_items, and the test then reads it by index.
 */
#include "tarviktest.h"

#include "model/bacnetmapping.h"
#include "model/modbusmapping.h"

#include <QMetaEnum>
#include <QSet>

using namespace Model;
using Units = BacnetEngineeringUnits::Units;

class TestMappingRecords : public QObject
{
    Q_OBJECT

private slots:
    // A mapping starts disabled, so the address, port and device id below have no effect until
    // someone turns it on.
    void defaultModbusMapping()
    {
        const ModbusMapping mapping;
        QVERIFY(!mapping.enabled);
        QCOMPARE(mapping.bindAddress, QStringLiteral("0.0.0.0"));
        QCOMPARE(mapping.port, 502);
        QCOMPARE(mapping.deviceId, 1);
        QVERIFY(mapping.items.empty());
    }

    void defaultPropertyItem()
    {
        const ModbusMapping::PropertyItem item;
        QCOMPARE(item.conversion.cast, ModbusMapping::CastToInt16);
        // A multiplier of 1.0 is the neutral value, so a new item does not scale.
        QCOMPARE(item.conversion.multiplier, 1.0);
        QCOMPARE(item.arrayIndex, 0);
        QVERIFY(item.uid.isNull());
        QVERIFY(item.property.isEmpty());
    }

    // Each constructor sets the type and the matching alternative together.
    void mapItemConstructors_data()
    {
        QTest::addColumn<int>("type");
        // A version 5 UUID is computed from its name, so the test function can build the same
        // value again instead of passing it through the table.
        const QUuid uid = QUuid::createUuidV5(QUuid(), QByteArrayLiteral("target"));
        ModbusMapping::PropertyItem property;
        property.uid = uid;
        property.property = u"power"_qs;
        property.conversion = {ModbusMapping::CastToFloat32, 0.1};

        // Rows carry only the type number, which the test uses as an index into m_items. The three
        // items must therefore be added in the order of the enum values: zone at 0, property at 1,
        // button at 2. All get address 7, so only type and target differ.
        m_items.clear();
        m_items.emplace_back(7, ModbusMapping::ZoneItem(uid));
        m_items.emplace_back(7, property);
        m_items.emplace_back(7, ModbusMapping::ButtonItem(uid));
        QTest::addRow("zone") << int(ModbusMapping::MapItem::TypeZone);
        QTest::addRow("property") << int(ModbusMapping::MapItem::TypeProperty);
        QTest::addRow("button") << int(ModbusMapping::MapItem::TypeButton);
    }

    void mapItemConstructors()
    {
        QFETCH(int, type);
        const ModbusMapping::MapItem &item = m_items.at(type);
        QCOMPARE(int(item.type), type);
        // The index of the active alternative equals the type number, so the order of alternatives
        // in the variant and the order of enum values must change together.
        QCOMPARE(int(item.item.index()), type);
        QCOMPARE(item.address, 7);
        // The generic lambda compiles only while every alternative has a uid member.
        const QUuid uid = std::visit([](const auto &target) { return target.uid; }, item.item);
        QCOMPARE(uid, QUuid::createUuidV5(QUuid(), QByteArrayLiteral("target")));
        // For the zone and button rows get_if returns null and the property checks are skipped.
        if (const auto *property = std::get_if<ModbusMapping::PropertyItem>(&item.item)) {
            QCOMPARE(property->property, u"power"_qs);
            QCOMPARE(property->conversion.cast, ModbusMapping::CastToFloat32);
            QCOMPARE(property->conversion.multiplier, 0.1);
        }
    }

    void defaultBacnetMapping()
    {
        const BacnetMapping mapping;
        QVERIFY(!mapping.enabled);
        QCOMPARE(mapping.deviceName, u"Tarvik Dured BACnet API"_qs);
        QCOMPARE(mapping.deviceId, quint32(12345));
        QCOMPARE(mapping.port, quint16(47808));
        QCOMPARE(mapping.apduTimeout, quint16(2000));
        QCOMPARE(mapping.apduRetries, quint8(3));
        QCOMPARE(mapping.locale, u"ru_RU"_qs);
        QVERIFY(!mapping.allowTimeChange);
        QVERIFY(mapping.interfaceName.isEmpty());
        QVERIFY(mapping.natGlobalIPv4.isEmpty());
        QVERIFY(mapping.broadcastIPv4.isEmpty());
        QVERIFY(mapping.location.isEmpty());
        QVERIFY(mapping.availableInterfaces.isEmpty());
        QVERIFY(mapping.entries.empty());
        QVERIFY(mapping.views.empty());
    }

    // Samples names and numbers from both enums, including the zero values that stand for an
    // invalid entry and for no object.
    void entryAndObjectTypeNames_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("value");
        QTest::addRow("invalid entry") << QByteArray("EntryInvalid") << 0;
        QTest::addRow("zone mode") << QByteArray("EntryZoneMode") << 2;
        QTest::addRow("device array value") << QByteArray("EntryDeviceArrayValue") << 5;
        QTest::addRow("no object") << QByteArray("ObjectNone") << 0;
        QTest::addRow("enum input") << QByteArray("ObjectEnumInput") << 6;
        QTest::addRow("structured view") << QByteArray("ObjectStructuredView") << 11;
    }

    void entryAndObjectTypeNames()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, value);
        // The start of the key picks the enum to search, so one table can serve both types.
        const auto metaEnum = key.startsWith("Entry")
                                      ? QMetaEnum::fromType<BacnetMapping::EntryType>()
                                      : QMetaEnum::fromType<BacnetMapping::ObjectType>();
        // keyToValue returns -1 for an unknown key, so a missing name fails even in the rows that
        // expect 0.
        QCOMPARE(metaEnum.keyToValue(key.constData()), value);
    }

    // Four 32-bit numbers are packed in pairs into two 64-bit words, the first of each pair in the
    // lower half: 1 and 2 give (2 << 32) | 1, and 3 and 4 give (4 << 32) | 3.
    void objectReferencePacking()
    {
        const BacnetMapping::ObjectReference reference(1, 2, 3, 4);
        QCOMPARE(reference.low, Q_UINT64_C(0x0000000200000001));
        QCOMPARE(reference.high, Q_UINT64_C(0x0000000400000003));

        // Uses values with the top bit set. 0xffffffff must not spill into the upper half of low,
        // and 0x80000000 must keep its top bit after the shift into high.
        const BacnetMapping::ObjectReference top(0xffffffffu, 0, 0xfffffffeu, 0x80000000u);
        QCOMPARE(top.low, Q_UINT64_C(0x00000000ffffffff));
        QCOMPARE(top.high, Q_UINT64_C(0x80000000fffffffe));
    }

    // Takes samples across the numbering and at its edges: the first range ends at 254 and the
    // second starts at 47808.
    void engineeringUnitNumbers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("value");
        QTest::addRow("square meters") << QByteArray("UNITS_SQUARE_METERS") << 0;
        QTest::addRow("kilowatt hours") << QByteArray("UNITS_KILOWATT_HOURS") << 19;
        QTest::addRow("luxes") << QByteArray("UNITS_LUXES") << 37;
        QTest::addRow("celsius") << QByteArray("UNITS_DEGREES_CELSIUS") << 62;
        QTest::addRow("no units") << QByteArray("UNITS_NO_UNITS") << 95;
        QTest::addRow("percent") << QByteArray("UNITS_PERCENT") << 98;
        QTest::addRow("acceleration") << QByteArray("UNITS_METERS_PER_SECOND_PER_SECOND") << 166;
        QTest::addRow("last of the first range")
                << QByteArray("UNITS_MILLION_STANDARD_CUBIC_FEET_PER_MINUTE") << 254;
        QTest::addRow("first of the second range")
                << QByteArray("UNITS_STANDARD_CUBIC_FEET_PER_DAY") << 47808;
        QTest::addRow("millirems per hour") << QByteArray("UNITS_MILLIREMS_PER_HOUR") << 47815;
        QTest::addRow("site unit 10") << QByteArray("UNITS_SITE_UNIT10") << 47967;
    }

    void engineeringUnitNumbers()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, value);
        const auto units = QMetaEnum::fromType<Units>();
        QCOMPARE(units.keyToValue(key.constData()), value);
    }

    // The editor lists every unit: names are unique, prefixed, and the standard's
    // lower range has no gaps.
    void engineeringUnitList()
    {
        const auto units = QMetaEnum::fromType<Units>();
        QCOMPARE(units.keyCount(), 413);
        QSet<int> values;
        for (int i = 0; i < units.keyCount(); ++i) {
            QVERIFY2(QByteArray(units.key(i)).startsWith("UNITS_"), units.key(i));
            values.insert(units.value(i));
        }
        // The set drops repeated values, so a size equal to the key count proves that no two names
        // share a number.
        QCOMPARE(values.size(), 413);
        // This covers 255 of the 413 values, which leaves 158 above the first range.
        for (int value = 0; value <= 254; ++value)
            QVERIFY2(values.contains(value), QByteArray::number(value));
        // 255 and 47813 are gaps, and a unit that took either number would be caught here.
        QVERIFY(!values.contains(255));
        QVERIFY(!values.contains(47813));
        // The enum must stay two bytes wide. Values such as 47967 exceed 32767, so they fit that
        // width only if it is unsigned.
        QCOMPARE(sizeof(Units), sizeof(quint16));
    }

private:
    // Filled by mapItemConstructors_data() and read by mapItemConstructors(), which relies on Qt
    // Test calling the _data function first.
    std::vector<ModbusMapping::MapItem> m_items;
};

TARVIK_TEST_MAIN(TestMappingRecords)
#include "tst_mappingrecords.moc"
