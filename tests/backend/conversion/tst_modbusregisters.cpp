/*
 * Checks the register arithmetic of a Modbus map: how many registers an item takes, whether it
 * meets a given range, how number casts are turned into text and back, and which items of a map
 * conflict. Small tables drive most tests. For the conflicts, a map is written as a line of words,
 * built into a mapping, searched, and the found pairs are turned back into list indexes for
 * comparison. Those pairs point into the mapping's own item list, so the mapping has to stay alive
 * and unchanged until they are described.
 */
#include "tarviktest.h"

#include "model/modbusmapping.h"

#include <QRegularExpression>

using namespace Model;
using Cast = ModbusMapping::NumberCast;
using MapItem = ModbusMapping::MapItem;

namespace {

// The address stays an int so that a test can place an item beyond 65535, where a real table ends.
MapItem propertyAt(int address, Cast cast)
{
    ModbusMapping::PropertyItem property;
    property.conversion = {cast, 1.0};
    return MapItem(address, property);
}

// A map written as words: "z<address>" a zone, "b<address>" a button,
// "p<address>:<cast text>" a property, e.g. "z0 p10:float32 b0".
ModbusMapping mapFrom(const QString &words)
{
    ModbusMapping mapping;
    // The cast after the colon is optional in the pattern. A property word without it passes an
    // empty text to castFromString, which gives float64, so "p5" takes four registers.
    static const QRegularExpression word(u"^([zpb])(\\d+)(?::(\\w+))?$"_qs);
    // Skipping empty parts makes an empty line a mapping without items, which the "no items" row
    // relies on.
    for (const QString &part : words.split(u' ', Qt::SkipEmptyParts)) {
        const auto match = word.match(part);
        Q_ASSERT(match.hasMatch());
        // Addresses past the 16-bit range stay as written: a map from outside can hold them.
        const int address = match.captured(2).toInt();
        switch (match.captured(1).at(0).unicode()) {
        case 'z':
            mapping.items.emplace_back(address, ModbusMapping::ZoneItem(QUuid()));
            break;
        case 'b':
            mapping.items.emplace_back(address, ModbusMapping::ButtonItem(QUuid()));
            break;
        default:
            // Only p can arrive here, as the pattern admits no other letter than z, p and b. A
            // misspelt cast is not reported either; it becomes float64.
            mapping.items.push_back(
                    propertyAt(address, ModbusMapping::castFromString(match.captured(3))));
        }
    }
    return mapping;
}

// Conflicts as "first-second" list indexes, e.g. "0-1,0-2".
QString describe(const ModbusMapping &mapping,
                 const std::vector<ModbusMapping::Conflict> &conflicts)
{
    // The index is the distance from the start of the list, which is meaningful only for pointers
    // into this very mapping. A copy of the mapping would have its items elsewhere and trip the
    // assertion.
    const auto indexOf = [&mapping](const MapItem *item) {
        const auto index = item - mapping.items.data();
        Q_ASSERT(index >= 0 && size_t(index) < mapping.items.size());
        return QString::number(index);
    };
    QStringList pairs;
    for (const auto &[first, second] : conflicts)
        pairs << indexOf(first) + u'-' + indexOf(second);
    return pairs.join(u',');
}

} // namespace

class TestModbusRegisters : public QObject
{
    Q_OBJECT

private slots:
    void propertyRegisterCount_data()
    {
        // A register holds 16 bits, so a 64-bit cast takes four, a 32-bit one two and a 16-bit one
        // a single register.
        QTest::addColumn<int>("cast");
        QTest::addColumn<int>("registers");
        QTest::addRow("float64") << int(ModbusMapping::CastToFloat64) << 4;
        QTest::addRow("float32") << int(ModbusMapping::CastToFloat32) << 2;
        QTest::addRow("int64") << int(ModbusMapping::CastToInt64) << 4;
        QTest::addRow("int32") << int(ModbusMapping::CastToInt32) << 2;
        QTest::addRow("uint32") << int(ModbusMapping::CastToUInt32) << 2;
        QTest::addRow("int16") << int(ModbusMapping::CastToInt16) << 1;
        QTest::addRow("uint16") << int(ModbusMapping::CastToUInt16) << 1;
        // The last cast has the number 6, so 7 is the first unknown value. Unknown casts take no
        // registers here, although their text falls back to float64.
        QTest::addRow("past the list") << 7 << 0;
        QTest::addRow("negative") << -1 << 0;
    }

    void propertyRegisterCount()
    {
        QFETCH(int, cast);
        QFETCH(int, registers);
        ModbusMapping::PropertyItem property;
        property.conversion.cast = Cast(cast);
        QCOMPARE(property.registerCount(), registers);
        QCOMPARE(MapItem(0, property).registerCount(), registers);
    }

    void mapItemRegisterCount()
    {
        QCOMPARE(MapItem(3, ModbusMapping::ZoneItem(QUuid())).registerCount(), 1);
        QCOMPARE(MapItem(3, ModbusMapping::ButtonItem(QUuid())).registerCount(), 1);
        // Starting from a float64 property makes the result telling: the four registers of the
        // property still inside must not be counted once the kind is unknown.
        MapItem unknownKind = propertyAt(3, ModbusMapping::CastToFloat64);
        unknownKind.type = MapItem::Type(3);
        QCOMPARE(unknownKind.registerCount(), 0);
    }

    void overlaps_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("cast");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("expected");
        // A float32 at 10 covers registers 10 and 11, and the end 12 is excluded. A query of two
        // from 9 reaches 10 and overlaps, while two from 8 cover 8 and 9 and three from 12 start
        // too late.
        const int float32 = ModbusMapping::CastToFloat32;
        const int float64 = ModbusMapping::CastToFloat64;
        QTest::addRow("inside the tail") << 10 << float32 << 11 << 1 << true;
        QTest::addRow("across the start") << 10 << float32 << 9 << 2 << true;
        QTest::addRow("right after the end") << 10 << float32 << 12 << 3 << false;
        QTest::addRow("right before the start") << 10 << float32 << 8 << 2 << false;
        QTest::addRow("covering it all") << 10 << float32 << 0 << 100 << true;
        // The item ends at 65539, beyond what 16 bits hold.
        QTest::addRow("end past the table") << 65535 << float64 << 65535 << 1 << true;
        // Both ends are 65536 here, for the item 65532 + 4 and for the query 65535 + 1. In 16 bits
        // each would become 0 and the overlap would be lost.
        QTest::addRow("query ending at the table end") << 65532 << float64 << 65535 << 1 << true;
    }

    void overlaps()
    {
        QFETCH(int, address);
        QFETCH(int, cast);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(bool, expected);
        const MapItem item = propertyAt(quint16(address), Cast(cast));
        QCOMPARE(item.overlaps(quint16(start), quint16(count)), expected);
    }

    void castTexts_data()
    {
        QTest::addColumn<int>("cast");
        QTest::addColumn<QString>("text");
        QTest::addRow("float64") << int(ModbusMapping::CastToFloat64) << u"float64"_qs;
        QTest::addRow("float32") << int(ModbusMapping::CastToFloat32) << u"float32"_qs;
        QTest::addRow("int64") << int(ModbusMapping::CastToInt64) << u"int64"_qs;
        QTest::addRow("int32") << int(ModbusMapping::CastToInt32) << u"int32"_qs;
        QTest::addRow("uint32") << int(ModbusMapping::CastToUInt32) << u"uint32"_qs;
        QTest::addRow("int16") << int(ModbusMapping::CastToInt16) << u"int16"_qs;
        QTest::addRow("uint16") << int(ModbusMapping::CastToUInt16) << u"uint16"_qs;
    }

    void castTexts()
    {
        QFETCH(int, cast);
        QFETCH(QString, text);
        QCOMPARE(ModbusMapping::castToString(Cast(cast)), text);
        QCOMPARE(int(ModbusMapping::castFromString(text)), cast);
    }

    void unknownCastTexts_data()
    {
        QTest::addColumn<QString>("text");
        // Cast texts are compared exactly, with no trimming and no change of case. What does not
        // match is read as float64 without any sign of an error.
        QTest::addRow("capital letter") << u"Float32"_qs;
        QTest::addRow("padded") << u" int16"_qs;
        QTest::addRow("empty") << QString();
        QTest::addRow("other") << u"uint8"_qs;
    }

    void unknownCastTexts()
    {
        QFETCH(QString, text);
        QCOMPARE(ModbusMapping::castFromString(text), ModbusMapping::CastToFloat64);
    }

    // A number from outside names a cast only inside the list.
    void castFromInt_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<bool>("known");
        QTest::addRow("first") << qint64(0) << true;
        QTest::addRow("last") << qint64(6) << true;
        QTest::addRow("past the last") << qint64(7) << false;
        QTest::addRow("negative") << qint64(-1) << false;
        // Cut to 32 bits this number would be 5, a known cast, so the range has to be checked
        // before the value is narrowed.
        QTest::addRow("past 32 bits, low bits 5") << (qint64(1) << 32) + 5 << false;
    }

    void castFromInt()
    {
        QFETCH(qint64, number);
        QFETCH(bool, known);
        const std::optional<Cast> cast = ModbusMapping::castFromInt(number);
        QCOMPARE(cast.has_value(), known);
        // An empty optional must not be dereferenced, so the value is compared only for numbers
        // expected to be known.
        if (known)
            QCOMPARE(qint64(*cast), number);
    }

    void unknownCastValue()
    {
        QCOMPARE(ModbusMapping::castToString(Cast(9)), u"float64"_qs);
        QCOMPARE(ModbusMapping::castToString(Cast(-1)), u"float64"_qs);
    }

    void conflicts_data()
    {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("conflicts");
        QTest::addRow("no items") << QString() << QString();
        // The last register is 65535. A float64 at 65532 fills 65532 to 65535 and fits; one at
        // 65533 would need 65536 and is reported as a conflict with itself, "0-0".
        QTest::addRow("float64 ending at the table end") << u"p65532:float64"_qs << QString();
        QTest::addRow("float64 past the table end") << u"p65533:float64"_qs << u"0-0"_qs;
        QTest::addRow("uint16 at the last register") << u"p65535:uint16"_qs << QString();
        QTest::addRow("float32 meets int16") << u"p10:float32 p11:int16"_qs << u"0-1"_qs;
        QTest::addRow("float32 next to int16") << u"p10:float32 p12:int16"_qs << QString();
        // The float64 at 17 covers 17 to 20 and so meets the item listed before it. The pair still
        // follows the list order, not the address order.
        QTest::addRow("later item reaching back") << u"p20:int16 p17:float64"_qs << u"0-1"_qs;
        // Zones, buttons and properties are compared only among their own kind, so the same
        // address in two kinds is no conflict.
        QTest::addRow("zone and button share 0") << u"z0 b0"_qs << QString();
        QTest::addRow("zone and property share 0") << u"z0 p0:float64"_qs << QString();
        QTest::addRow("two zones at 0") << u"z0 z0"_qs << u"0-1"_qs;
        QTest::addRow("neighbouring zones") << u"z0 z1"_qs << QString();
        QTest::addRow("neighbouring zones, higher first") << u"z1 z0"_qs << QString();
        QTest::addRow("neighbouring properties, higher first")
                << u"p14:int64 p10:int64"_qs << QString();
        QTest::addRow("three zones at one address") << u"z5 z5 z5"_qs << u"0-1,0-2,1-2"_qs;
        // Indexes count through the whole list: the zones are 3 and 5, the properties 1 and 4, the
        // buttons 0 and 2. The result is grouped by kind in that order, wherever the items stand
        // in the list.
        QTest::addRow("zones, then properties, then buttons")
                << u"b1 p3:int16 b1 z2 p3:uint16 z2"_qs << u"3-5,1-4,0-2"_qs;
        QTest::addRow("past the end before its overlaps")
                << u"p65534:float64 p65535:uint16"_qs << u"0-0,0-1"_qs;
        QTest::addRow("zone past the table") << u"z65535 z65536"_qs << u"1-1"_qs;
        // In 16 bits 65537 would become 1 and clash with the first button as "0-1". The expected
        // pair names only the second button, as past the end.
        QTest::addRow("button past the table, not wrapped onto 1")
                << u"b1 b65537"_qs << u"1-1"_qs;
        // The largest 32-bit int: adding four registers to it exceeds the type, so the end cannot
        // be held in an int.
        QTest::addRow("property far past the table") << u"p2147483647:float64"_qs << u"0-0"_qs;
    }

    void conflicts()
    {
        QFETCH(QString, map);
        QFETCH(QString, conflicts);
        const ModbusMapping mapping = mapFrom(map);
        QCOMPARE(describe(mapping, mapping.findOverlapingMapItems()), conflicts);
        // A map is valid exactly when the search finds nothing. An empty map is valid, and one
        // item past the table end is enough to make a map invalid.
        QCOMPARE(mapping.isValid(), conflicts.isEmpty());
    }
};

TARVIK_TEST_MAIN(TestModbusRegisters)
#include "tst_modbusregisters.moc"
