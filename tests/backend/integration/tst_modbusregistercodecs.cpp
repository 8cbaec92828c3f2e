// Register words of the Modbus server: casts, clamping, scaling, byte order, the zone word,
// button coils, and the zone state cache that the zone word is made from.
#include "integration/bacnet/zonestatecache.h"
#include "integration/modbus/modbusregistercodecs.h"

#include "tarviktest.h"

#include <limits>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;
using Type = Model::TypedValue::Type;
using Words = ModbusRegisters::Words;

// Qt Test runs each private slot as a test, and a slot with a `_data` twin runs once for each row
// of that table. The functions under test are called directly with plain values, without a server
// or a connection. The rows hold exact register words, so a change in clamping, rounding or word
// order shows up as a changed word. An empty word list stands for a value that has no register
// form. The last two tests fill a zone state cache from hand-made device maps.
class tst_ModbusRegisterCodecs : public QObject
{
    Q_OBJECT

private slots:
    void valueWordsAreBigEndian();
    void propertyValues_data();
    void propertyValues();
    void doubleClamping_data();
    void doubleClamping();
    void nanUnderIntegerCastIsZero();
    void zoneWord_data();
    void zoneWord();
    void writtenZoneWord_data();
    void writtenZoneWord();
    void buttonCoils();
    void zoneStateCache_data();
    void zoneStateCache();
    void zoneStateSnapshotSurvivesRebuild();
};

void tst_ModbusRegisterCodecs::valueWordsAreBigEndian()
{
    // The most significant word takes the lowest register: 0x12345678 becomes 0x1234, then 0x5678.
    // A client that joins registers the other way round would read 0x56781234.
    QCOMPARE(ModbusRegisters::valueToRegisters<qint32>(0x12345678), Words({0x1234, 0x5678}));
    QCOMPARE(ModbusRegisters::valueToRegisters<float>(1.0f), Words({0x3F80, 0x0000}));
    QCOMPARE(ModbusRegisters::valueToRegisters<double>(1.0), Words({0x3FF0, 0, 0, 0}));
    // Negative integers keep their two's complement bits, so -2 in 16 bits is 0xFFFE.
    QCOMPARE(ModbusRegisters::valueToRegisters<qint16>(-2), Words({0xFFFE}));
    QCOMPARE(ModbusRegisters::valueToRegisters<qint64>(0x0102030405060708),
             Words({0x0102, 0x0304, 0x0506, 0x0708}));
    QCOMPARE(ModbusRegisters::valueToRegisters<quint32>(0xFFFF0001u), Words({0xFFFF, 0x0001}));
}

namespace {

// Builds the item the way a stored map describes it. The cast goes in by name through
// castFromString(), so each row also depends on that name being understood. The uid stays unset,
// because the tests hand the value over themselves.
ModbusMapping::PropertyItem propertyItem(const QString &cast, double multiplier, int arrayIndex)
{
    ModbusMapping::PropertyItem item;
    item.property = u"value"_s;
    item.conversion = {ModbusMapping::castFromString(cast), multiplier};
    item.arrayIndex = arrayIndex;
    return item;
}

} // namespace

// Types travel as int and are cast back in propertyValues(). The elementType column matters for
// the List rows; the other rows fill it with 0.
void tst_ModbusRegisterCodecs::propertyValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("stateType");
    QTest::addColumn<int>("elementType");
    QTest::addColumn<QString>("cast");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("arrayIndex");
    QTest::addColumn<Words>("words");

    const QVariantList mixed{1, 2.5, true};
    const QVariantList flags{false, true};
    // 40000 is above 32767, so the largest int16 is expected. Keeping just the low 16 bits would
    // give 0x9C40, which a client reads as a negative number.
    QTest::newRow("int16 clamps high") << QVariant(40000) << int(Type::Integer) << 0 << u"int16"_s
                                       << 1.0 << 0 << Words{0x7FFF};
    QTest::newRow("int16 clamps low") << QVariant(-40000) << int(Type::Integer) << 0 << u"int16"_s
                                      << 1.0 << 0 << Words{0x8000};
    // A negative value under an unsigned cast stops at 0. Wrapping would turn -5 into 0xFFFB, or
    // 65531.
    QTest::newRow("uint16 below zero") << QVariant(-5) << int(Type::Integer) << 0 << u"uint16"_s
                                       << 1.0 << 0 << Words{0x0000};
    // 70000 is 0x11170, so cutting it to one word would show 0x1170 (4464) where the full 0xFFFF
    // is expected.
    QTest::newRow("uint16 above range") << QVariant(70000) << int(Type::Integer) << 0
                                        << u"uint16"_s << 1.0 << 0 << Words{0xFFFF};
    // 4294967296 is one more than 32 bits hold, and its low 32 bits are all zero. Without clamping
    // the registers would read 0.
    QTest::newRow("uint32 above range") << QVariant(qint64(4294967296)) << int(Type::Integer) << 0
                                        << u"uint32"_s << 1.0 << 0 << Words{0xFFFF, 0xFFFF};
    QTest::newRow("int32 negative") << QVariant(-2) << int(Type::Integer) << 0 << u"int32"_s
                                    << 1.0 << 0 << Words{0xFFFF, 0xFFFE};
    QTest::newRow("int64 as it is") << QVariant(qint64(-1)) << int(Type::Integer) << 0
                                    << u"int64"_s << 1.0 << 0
                                    << Words{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    // 123 * 0.1 is about 12.3, which rounds to 12, or 0x000C.
    QTest::newRow("integer scaled down rounds") << QVariant(123) << int(Type::Integer) << 0
                                                << u"int16"_s << 0.1 << 0 << Words{0x000C};
    // Halves round away from zero: 2.5 gives 3, where rounding to the nearest even number would
    // give 2. The next row is the mirror case, -2.5 giving -3 (0xFFFD).
    QTest::newRow("double half rounds up") << QVariant(2.5) << int(Type::Double) << 0
                                           << u"int16"_s << 1.0 << 0 << Words{0x0003};
    QTest::newRow("negative half rounds away") << QVariant(-2.5) << int(Type::Double) << 0
                                               << u"int16"_s << 1.0 << 0 << Words{0xFFFD};
    QTest::newRow("integer as float32") << QVariant(5) << int(Type::Integer) << 0 << u"float32"_s
                                        << 1.0 << 0 << Words{0x40A0, 0x0000};
    QTest::newRow("integer as float64") << QVariant(1) << int(Type::Integer) << 0 << u"float64"_s
                                        << 1.0 << 0 << Words{0x3FF0, 0, 0, 0};
    // 1.25 * 2.0 is 2.5, whose float bits are 0x40200000. Rounding belongs to integer casts;
    // applied here it would give 3.0, or 0x40400000.
    QTest::newRow("float32 not rounded") << QVariant(1.25) << int(Type::Double) << 0
                                         << u"float32"_s << 2.0 << 0 << Words{0x4020, 0x0000};
    // 1e39 is beyond the largest finite float, about 3.4e38. The value saturates at that maximum,
    // 0x7F7FFFFF, and does not turn into infinity; the next row expects the same of a real
    // infinity.
    QTest::newRow("float32 huge") << QVariant(1e39) << int(Type::Double) << 0 << u"float32"_s
                                  << 1.0 << 0 << Words{0x7F7F, 0xFFFF};
    QTest::newRow("float32 infinity")
            << QVariant(std::numeric_limits<double>::infinity()) << int(Type::Double) << 0
            << u"float32"_s << 1.0 << 0 << Words{0x7F7F, 0xFFFF};
    // The value is 2 to the 63, one more than the largest qint64. A double cannot hold that
    // largest qint64 exactly, so a limit check made in doubles has to treat equality as too high;
    // converting the value unchecked is undefined in C++.
    QTest::newRow("int64 at two to the 63") << QVariant(9223372036854775808.0) << int(Type::Double)
                                            << 0 << u"int64"_s << 1.0 << 0
                                            << Words{0x7FFF, 0xFFFF, 0xFFFF, 0xFFFF};
    QTest::newRow("bool true") << QVariant(true) << int(Type::Bool) << 0 << u"uint16"_s << 1.0
                               << 0 << Words{0x0001};
    // A bool counts as 0 or 1 before scaling: 1 * 100.0 is 100, or 0x0064.
    QTest::newRow("bool scaled") << QVariant(true) << int(Type::Bool) << 0 << u"uint16"_s << 100.0
                                 << 0 << Words{0x0064};
    QTest::newRow("choice") << QVariant(3) << int(Type::Enum) << 0 << u"uint16"_s << 1.0 << 0
                            << Words{0x0003};
    // Index 1 picks 2.5 out of the list, and the element type, not the list type, decides how it
    // is converted.
    QTest::newRow("array element") << QVariant(mixed) << int(Type::List) << int(Type::Double)
                                   << u"float32"_s << 1.0 << 1 << Words{0x4020, 0x0000};
    // The list has three elements, so index 3 is the first one past the end. The result is an
    // empty word list, not a zero word, and a negative index is treated alike.
    QTest::newRow("array index past end") << QVariant(mixed) << int(Type::List)
                                          << int(Type::Double) << u"float32"_s << 1.0 << 3
                                          << Words{};
    QTest::newRow("array negative index") << QVariant(mixed) << int(Type::List)
                                          << int(Type::Double) << u"float32"_s << 1.0 << -1
                                          << Words{};
    QTest::newRow("array of bools, 1") << QVariant(flags) << int(Type::List) << int(Type::Bool)
                                       << u"uint16"_s << 1.0 << 1 << Words{0x0001};
    QTest::newRow("array of bools, 0") << QVariant(flags) << int(Type::List) << int(Type::Bool)
                                       << u"uint16"_s << 1.0 << 0 << Words{0x0000};
    QTest::newRow("array of strings") << QVariant(QVariantList{u"a"_s}) << int(Type::List)
                                      << int(Type::String) << u"uint16"_s << 1.0 << 0 << Words{};
    // The text looks like a number but is not parsed: a string yields no words whatever it
    // contains.
    QTest::newRow("string") << QVariant(u"12"_s) << int(Type::String) << 0 << u"uint16"_s << 1.0
                            << 0 << Words{};
    QTest::newRow("device") << QVariant(u"x"_s) << int(Type::Entity) << 0 << u"uint16"_s << 1.0
                            << 0 << Words{};
}

void tst_ModbusRegisterCodecs::propertyValues()
{
    QFETCH(QVariant, value);
    QFETCH(int, stateType);
    QFETCH(int, elementType);
    QFETCH(QString, cast);
    QFETCH(double, multiplier);
    QFETCH(int, arrayIndex);
    QFETCH(Words, words);
    QCOMPARE(ModbusRegisters::propertyValueToRegisters(value, Type(stateType), Type(elementType),
                                                       propertyItem(cast, multiplier, arrayIndex)),
             words);
}

// These rows call doubleToRegisters() directly, with no multiplier involved. The limits of each
// cast are checked with values just past them and with infinities.
void tst_ModbusRegisterCodecs::doubleClamping_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("cast");
    QTest::addColumn<Words>("words");
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("int32 high") << 3e9 << int(ModbusMapping::CastToInt32) << Words{0x7FFF, 0xFFFF};
    QTest::newRow("int32 low") << -3e9 << int(ModbusMapping::CastToInt32) << Words{0x8000, 0x0000};
    // The fraction is dropped here: -7.9 becomes -7, or 0xFFFFFFF9. The rounding expected in
    // propertyValues() is therefore not the work of this function.
    QTest::newRow("int32 truncates") << -7.9 << int(ModbusMapping::CastToInt32)
                                     << Words{0xFFFF, 0xFFF9};
    QTest::newRow("int64 minus infinity") << -inf << int(ModbusMapping::CastToInt64)
                                          << Words{0x8000, 0, 0, 0};
    QTest::newRow("float32 minus infinity") << -inf << int(ModbusMapping::CastToFloat32)
                                            << Words{0xFF7F, 0xFFFF};
    // Unlike float32, the float64 cast has no narrower range to clamp to, so infinity keeps its
    // own bits, 0x7FF0 followed by zeros.
    QTest::newRow("float64 keeps infinity") << inf << int(ModbusMapping::CastToFloat64)
                                            << Words{0x7FF0, 0, 0, 0};
    QTest::newRow("uint32 negative") << -1.0 << int(ModbusMapping::CastToUInt32)
                                     << Words{0x0000, 0x0000};
    QTest::newRow("unknown cast") << 1.0 << 9 << Words{};
}

void tst_ModbusRegisterCodecs::doubleClamping()
{
    QFETCH(double, value);
    QFETCH(int, cast);
    QFETCH(Words, words);
    QCOMPARE(ModbusRegisters::doubleToRegisters(value, cast), words);
    // A row without words is one whose cast is not known. The integer function must refuse the
    // same cast, so it is tried with an arbitrary 1.
    if (words.isEmpty())
        QCOMPARE(ModbusRegisters::integerToRegisters(1, cast), Words{});
}

// NaN compares false with both limits of a range, so clamping alone would let it through to a
// conversion that is undefined in C++. Integer casts must therefore give 0 for it in their full
// width of one, two or four words.
void tst_ModbusRegisterCodecs::nanUnderIntegerCastIsZero()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QCOMPARE(ModbusRegisters::doubleToRegisters(nan, ModbusMapping::CastToInt16), Words{0});
    QCOMPARE(ModbusRegisters::doubleToRegisters(nan, ModbusMapping::CastToUInt32), Words({0, 0}));
    QCOMPARE(ModbusRegisters::doubleToRegisters(nan, ModbusMapping::CastToInt64),
             Words({0, 0, 0, 0}));
    const Words asFloat = ModbusRegisters::doubleToRegisters(nan, ModbusMapping::CastToFloat32);
    QCOMPARE(asFloat.size(), 2);
    QCOMPARE(asFloat.at(0) & 0x7F80, 0x7F80); // still NaN: all exponent bits set
    // A NaN multiplier is not 1.0: the integer takes the scaled path.
    QCOMPARE(ModbusRegisters::propertyValueToRegisters(QVariant(5), Type::Integer, Type::Void,
                                                       propertyItem(u"int16"_s, nan, 0)),
             Words{0});
}

// The low byte holds the level and the high byte is 0xFF in manual mode, otherwise 0. Level 42 is
// 0x2A, which gives 0x002A or 0xFF2A. For 300, or 0x012C, the low byte alone would read 44, so the
// level is limited to 100 (0x64) first.
void tst_ModbusRegisterCodecs::zoneWord_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("word");
    QTest::newRow("automatic") << 42 << false << 0x002A;
    QTest::newRow("manual") << 42 << true << 0xFF2A;
    QTest::newRow("off") << 0 << false << 0x0000;
    // An average above 100 is shown as full power, never as its low byte.
    QTest::newRow("above 100") << 300 << false << 0x0064;
}

void tst_ModbusRegisterCodecs::zoneWord()
{
    QFETCH(int, level);
    QFETCH(bool, manual);
    QFETCH(int, word);
    QCOMPARE(int(ModbusRegisters::zoneStateToRegister(level, manual)), word);
}

// The reverse direction, from a word written by a client. The word column is an int so that -1,
// which no 16-bit register can hold, can stand for "no word".
void tst_ModbusRegisterCodecs::writtenZoneWord_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("manual");
    QTest::newRow("manual 50") << 0xFF32 << 50 << true;
    QTest::newRow("automatic 50") << 0x0032 << 50 << false;
    QTest::newRow("level clamped") << 0x00C8 << 100 << false;
    // The high byte of 0x0190 is 0x01, which is enough for manual; it does not have to be 0xFF.
    // The low byte 0x90 is 144 and is clamped to 100.
    QTest::newRow("any high bit is manual") << 0x0190 << 100 << true;
    // Manual only when a bit of 8 to 15 is set: the full low byte alone is automatic.
    QTest::newRow("low byte full is automatic") << 0x00FF << 100 << false;
    QTest::newRow("bit 8 alone is manual") << 0x0100 << 0 << true;
    QTest::newRow("bit 15 alone is manual") << 0x8000 << 0 << true;
    QTest::newRow("no word") << -1 << 0 << false;
}

void tst_ModbusRegisterCodecs::writtenZoneWord()
{
    QFETCH(int, word);
    QFETCH(int, level);
    QFETCH(bool, manual);
    // The sign is tested before the cast to quint16, since -1 would otherwise arrive as 0xFFFF and
    // read as manual at full power.
    const auto state = ModbusRegisters::zoneStateFromRegister(
            word < 0 ? std::nullopt : std::optional<quint16>(quint16(word)));
    QCOMPARE(state.level, level);
    QCOMPARE(state.manual, manual);
}

void tst_ModbusRegisterCodecs::buttonCoils()
{
    const QUuid button = QUuid::createUuid();
    QCOMPARE(ModbusRegisters::buttonStateToCoil(Model::ButtonState(button, 1)), quint16(1));
    // A button whose state is not known is shown as released.
    QCOMPARE(ModbusRegisters::buttonStateToCoil(Model::ButtonState(button)), quint16(0));
    // 0xFF00 is the value the Modbus protocol uses for "on" when a single coil is written. Any
    // reading of it as a number must still end in state 1.
    const Model::ButtonState pressed = ModbusRegisters::buttonStateFromCoil(button, 0xFF00);
    QCOMPARE(pressed.uid, button);
    QCOMPARE(pressed.state, std::optional<int>(1));
    QVERIFY(!pressed.visible);
    QCOMPARE(ModbusRegisters::buttonStateFromCoil(button, 0).state, std::optional<int>(0));
}

namespace {

// Devices of one zone written as "<power>[m]" ("-" for no power in the state, "?" for no mode,
// "!" for no state at all).
struct ZoneSite
{
    // All three maps use the device uid as key, and ZoneStateCache::rebuild() joins them by it. A
    // device missing from one map is how the rows model incomplete data.
    QHash<QUuid, Model::DeviceDescriptor> devices;
    QHash<QUuid, Model::DeviceState> states;
    QHash<QUuid, Model::DeviceMode> modes;

    // Each call creates one device with a fresh uid in the given zone, so the same word can be
    // added repeatedly. The special words each leave out one thing, which keeps the rows for
    // missing data apart from each other.
    void add(const QUuid &zone, const QString &word)
    {
        Model::DeviceDescriptor device;
        device.uid = QUuid::createUuid();
        device.zoneUid = zone;
        devices.insert(device.uid, device);
        if (word != u"?"_s) {
            modes.insert(device.uid,
                         Model::DeviceMode(device.uid, word.endsWith(u'm')
                                                               ? Model::DeviceMode::Manual
                                                               : Model::DeviceMode::Auto));
        }
        if (word == u"!"_s)
            return;
        // The unrelated key keeps the state non-empty, so "-" tests a state that lacks power and
        // not an empty state.
        QVariantMap state{{u"other"_s, 7}};
        if (word != u"-"_s && word != u"?"_s)
            state.insert(u"power"_s, word.chopped(word.endsWith(u'm') ? 1 : 0).toUInt());
        // The device without a mode still reports a power of 90. Were it counted by mistake, "?
        // 40" would give two devices averaging 65 in place of one at 40.
        if (word == u"?"_s)
            state.insert(u"power"_s, 90);
        states.insert(device.uid, Model::DeviceState(device.uid, state));
    }
};

} // namespace

void tst_ModbusRegisterCodecs::zoneStateCache_data()
{
    QTest::addColumn<QString>("devices");
    QTest::addColumn<bool>("hasItem");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("average");
    QTest::addColumn<bool>("manual");
    // (50 + 51) / 2 is 50.5 and rounds up to 51; integer division would give 50.
    QTest::newRow("half rounds up") << u"50 51"_s << true << 2 << 51 << false;
    QTest::newRow("even") << u"50 50"_s << true << 2 << 50 << false;
    // One manual device marks the whole zone as manual, while the average still covers all three:
    // 60 / 3 is 20.
    QTest::newRow("one of three manual") << u"10 20m 30"_s << true << 3 << 20 << true;
    QTest::newRow("no mode not counted") << u"? 40"_s << true << 1 << 40 << false;
    QTest::newRow("no state not counted") << u"! 40"_s << true << 1 << 40 << false;
    QTest::newRow("no power not counted") << u"- 40"_s << true << 1 << 40 << false;
    // With no device to count, the zone gets no item at all, which differs from an item with an
    // average of 0.
    QTest::newRow("none with power") << u"- - !"_s << false << 0 << 0 << false;
    QTest::newRow("lamps 30 and 61") << u"30 61"_s << true << 2 << 46 << false;
}

void tst_ModbusRegisterCodecs::zoneStateCache()
{
    QFETCH(QString, devices);
    QFETCH(bool, hasItem);
    QFETCH(int, count);
    QFETCH(int, average);
    QFETCH(bool, manual);

    const QUuid zone = QUuid::createUuid();
    ZoneSite site;
    for (const QString &word : devices.split(u' '))
        site.add(zone, word);
    // This device is manual at full power, so any leak into the tested zone would change its
    // count, average or mode. It also explains the expected sizes: one item for this zone, plus
    // one if the tested zone has its own.
    site.add(QUuid::createUuid(), u"100m"_s); // another zone stays apart
    ZoneStateCache cache;
    cache.rebuild(site.devices, site.states, site.modes);
    const auto items = cache.items();
    QCOMPARE(items.size(), hasItem ? 2 : 1);
    QCOMPARE(items.contains(zone), hasItem);
    if (!hasItem)
        return;
    const ZoneStateCache::Item item = items.value(zone, ZoneStateCache::Item(0, 0, false));
    QCOMPARE(int(item.deviceCount), count);
    QCOMPARE(item.averagePower(), average);
    QCOMPARE(item.isManual(), manual);
}

void tst_ModbusRegisterCodecs::zoneStateSnapshotSurvivesRebuild()
{
    ZoneSite site;
    site.add(QUuid(), u"20"_s); // without zone: the null uid is a zone like any other
    ZoneStateCache cache;
    cache.rebuild(site.devices, site.states, site.modes);
    // The copy must keep its contents when the cache is rebuilt from empty maps, so a reader can
    // go on using what it took earlier.
    const auto snapshot = cache.items();
    cache.rebuild({}, {}, {});
    QVERIFY(cache.items().isEmpty());
    QCOMPARE(snapshot.size(), 1);
    QCOMPARE(snapshot.value(QUuid(), ZoneStateCache::Item(0, 0, false)).averagePower(), 20);
    // An item without devices must answer 0 and not divide by its zero count.
    QCOMPARE(ZoneStateCache::Item(0, 0, false).averagePower(), 0);
}

TARVIK_TEST_MAIN(tst_ModbusRegisterCodecs)
#include "tst_modbusregistercodecs.moc"
