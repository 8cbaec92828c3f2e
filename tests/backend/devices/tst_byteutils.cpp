/*
 * Feeds the number conversions, CRC, bit packing and interpolation of ByteUtilsQML with tables of
 * inputs and expected results. Qt Test runs a slot ending in _data first, and the slot of the same
 * name then runs once per row, so QFETCH names and types must match the addColumn calls. These
 * slots call one C++ object directly, while the last slot goes through a QML engine to show that
 * scripts reach the same functions. Bytes travel as lists of int, low byte first for numbers.
 */
#include "devices/backendqmltypes.h"
#include "devices/byteutilsqml.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <cmath>
#include <limits>

using Bytes = QList<int>;

class tst_ByteUtils : public QObject
{
    Q_OBJECT

private slots:
    void numbersToBytes_data();
    void numbersToBytes();
    void bytesToNumbers_data();
    void bytesToNumbers();
    void floatingPointRoundTrip_data();
    void floatingPointRoundTrip();
    void crc16_data();
    void crc16();
    void arrayToBitfield_data();
    void arrayToBitfield();
    void bitFields_data();
    void bitFields();
    void interpolate_data();
    void interpolate();
    void singletonReachesScripts();

private:
    ByteUtilsQML utils;
};

// Number conversions give signed bytes, from -128 to 127. For example 300 is 0x012C, so the low
// byte 0x2C gives 44 and the high byte 1; float 1.0 is 0x3F800000, whose 0x80 shows up as -128.
void tst_ByteUtils::numbersToBytes_data()
{
    QTest::addColumn<QString>("function");
    // A double holds each 32-bit integer exactly, so one column can serve the integer and the
    // floating-point functions.
    QTest::addColumn<double>("value");
    QTest::addColumn<Bytes>("expected");

    QTest::addRow("int -2") << "int" << -2.0 << Bytes{-2, -1, -1, -1};
    QTest::addRow("int 0x12345678") << "int" << double(0x12345678) << Bytes{0x78, 0x56, 0x34, 0x12};
    QTest::addRow("short keeps the low 16 bits") << "short" << double(0x12345) << Bytes{0x45, 0x23};
    QTest::addRow("short -1") << "short" << -1.0 << Bytes{-1, -1};
    QTest::addRow("ushort 65535") << "ushort" << 65535.0 << Bytes{-1, -1};
    QTest::addRow("ushort 300") << "ushort" << 300.0 << Bytes{44, 1};
    QTest::addRow("uint max") << "uint" << 4294967295.0 << Bytes{-1, -1, -1, -1};
    QTest::addRow("uint -1") << "uint" << -1.0 << Bytes{-1, -1, -1, -1};
    QTest::addRow("uint truncates toward zero") << "uint" << 258.9 << Bytes{2, 1, 0, 0};
    // 2^32 + 5 wraps modulo 2^32 to 5, and it does not saturate at the largest uint.
    QTest::addRow("uint above 32 bits") << "uint" << 4294967296.0 + 5 << Bytes{5, 0, 0, 0};
    QTest::addRow("uint NaN") << "uint" << std::nan("") << Bytes{0, 0, 0, 0};
    QTest::addRow("float 1.0") << "float" << 1.0 << Bytes{0, 0, -128, 63};
    QTest::addRow("double 1.0") << "double" << 1.0 << Bytes{0, 0, 0, 0, 0, 0, -16, 63};
}

void tst_ByteUtils::numbersToBytes()
{
    QFETCH(QString, function);
    QFETCH(double, value);
    QFETCH(Bytes, expected);

    Bytes actual;
    // Only uintToBytes gets the double unconverted: its rows reach beyond the range of int, and
    // the truncation, the wrap and the NaN case are its own work. A function name not listed here
    // falls through to doubleToBytes.
    if (function == u"int")
        actual = utils.intToBytes(int(value));
    else if (function == u"short")
        actual = utils.shortToBytes(int(value));
    else if (function == u"ushort")
        actual = utils.ushortToBytes(int(value));
    else if (function == u"uint")
        actual = utils.uintToBytes(value);
    else if (function == u"float")
        actual = utils.floatToBytes(float(value));
    else
        actual = utils.doubleToBytes(value);
    QCOMPARE(actual, expected);
}

// Reading is more lenient than writing: a byte may be given as 254 or as -2, since only its low 8
// bits count, so 0x101 reads as 1. A list that is too short gives 0, and bytes past the needed
// length are ignored.
void tst_ByteUtils::bytesToNumbers_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<double>("expected");

    QTest::addRow("int -2") << "int" << Bytes{254, 255, 255, 255} << -2.0;
    QTest::addRow("int from signed bytes") << "int" << Bytes{-2, -1, -1, -1} << -2.0;
    QTest::addRow("int too short") << "int" << Bytes{1, 2, 3} << 0.0;
    QTest::addRow("int ignores extra bytes") << "int" << Bytes{1, 0, 0, 0, 9} << 1.0;
    QTest::addRow("int uses the low 8 bits") << "int" << Bytes{0x101, 0, 0, 0} << 1.0;
    QTest::addRow("ushort 65535") << "ushort" << Bytes{-1, -1} << 65535.0;
    QTest::addRow("short -1") << "short" << Bytes{-1, -1} << -1.0;
    QTest::addRow("short 0x7fff") << "short" << Bytes{-1, 0x7f} << 32767.0;
    QTest::addRow("short too short") << "short" << Bytes{5} << 0.0;
    QTest::addRow("uint max") << "uint" << Bytes{-1, -1, -1, -1} << 4294967295.0;
    QTest::addRow("uint too short") << "uint" << Bytes{} << 0.0;
    QTest::addRow("double too short") << "double" << Bytes{0, 0, 0, 0, 0, 0, -16} << 0.0;
    QTest::addRow("double 1.0") << "double" << Bytes{0, 0, 0, 0, 0, 0, -16, 63} << 1.0;
    QTest::addRow("float 1.0") << "float" << Bytes{0, 0, 128, 63} << 1.0;
    QTest::addRow("float too short") << "float" << Bytes{0, 0, 128} << 0.0;
}

void tst_ByteUtils::bytesToNumbers()
{
    QFETCH(QString, function);
    QFETCH(Bytes, bytes);
    QFETCH(double, expected);

    double actual = 0;
    if (function == u"int")
        actual = utils.intFromBytes(bytes);
    else if (function == u"short")
        actual = utils.shortFromBytes(bytes);
    else if (function == u"ushort")
        actual = utils.ushortFromBytes(bytes);
    else if (function == u"uint")
        actual = utils.uintFromBytes(bytes);
    else if (function == u"float")
        actual = utils.floatFromBytes(bytes);
    else
        actual = utils.doubleFromBytes(bytes);
    QCOMPARE(actual, expected);
}

void tst_ByteUtils::floatingPointRoundTrip_data()
{
    QTest::addColumn<double>("value");
    QTest::addRow("pi") << 3.141592653589793;
    QTest::addRow("negative") << -12345.678;
    // As a float this value underflows to 0, so the second comparison of the round trip then
    // checks zero.
    QTest::addRow("tiny") << 1e-300;
    QTest::addRow("largest") << std::numeric_limits<double>::max();
}

void tst_ByteUtils::floatingPointRoundTrip()
{
    QFETCH(double, value);
    // QCOMPARE compares floating-point values with a relative tolerance, so this proves a close
    // result and not equal bits.
    QCOMPARE(utils.doubleFromBytes(utils.doubleToBytes(value)), value);
    const float single = float(value);
    QCOMPARE(utils.floatFromBytes(utils.floatToBytes(single)), single);
}

void tst_ByteUtils::crc16_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<Bytes>("expected");

    // The checksum comes back high byte first and unsigned: 0x4B37 gives 75 and 55. A Modbus frame
    // carries the low byte first, so whoever appends this result to a frame has to swap the two.
    // Empty input leaves the start value 0xFFFF, hence 255 and 255.
    QTest::addRow("123456789") << Bytes{'1', '2', '3', '4', '5', '6', '7', '8', '9'}
                               << Bytes{0x4B, 0x37};
    QTest::addRow("empty") << Bytes{} << Bytes{255, 255};
    // A Modbus request "read one holding register 0 of unit 1" carries 84 0A.
    QTest::addRow("modbus request")
            << Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01} << Bytes{0x0A, 0x84};
    QTest::addRow("signed bytes count as their low 8 bits")
            << Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x101} << Bytes{0x0A, 0x84};
}

void tst_ByteUtils::crc16()
{
    QFETCH(Bytes, bytes);
    QFETCH(Bytes, expected);
    QCOMPARE(utils.crc16(bytes), expected);
}

// Eight values make one byte, and any non-zero value, negative ones included, sets its bit: 5 at
// index 1 and -1 at index 6 give 2 + 64 = 0x42. A length that is not a multiple of 8 yields an
// empty list and a warning, while an empty list is valid and silent.
void tst_ByteUtils::arrayToBitfield_data()
{
    QTest::addColumn<Bytes>("values");
    QTest::addColumn<Bytes>("expected");
    QTest::addColumn<bool>("warns");

    QTest::addRow("first and last") << Bytes{1, 0, 0, 0, 0, 0, 0, 1} << Bytes{129} << false;
    QTest::addRow("any non-zero sets")
            << Bytes{0, 5, 0, 0, 0, 0, -1, 0, 1, 1, 1, 1, 1, 1, 1, 1} << Bytes{0x42, 255} << false;
    QTest::addRow("empty") << Bytes{} << Bytes{} << false;
    QTest::addRow("length not a multiple of 8") << Bytes{1, 0, 1} << Bytes{} << true;
}

void tst_ByteUtils::arrayToBitfield()
{
    QFETCH(Bytes, values);
    QFETCH(Bytes, expected);
    QFETCH(bool, warns);

    // The message has to be announced before the call; Qt Test fails the row if the warning then
    // does not come.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "ArrayToBitfield: input list size is not multiple of 8");
    QCOMPARE(utils.arrayToBitfield(values), expected);
}

// Parts are cut from the low end of the byte, and each is shifted to the top of its own 8 bits.
// 165 is 0xA5, so widths 4 and 4 give 5 << 4 = 80 and then 0xA0 = 160. With widths 2, 3 and 3,
// 0b11010110 splits into 10, 101 and 110, which become 128, 160 and 192.
void tst_ByteUtils::bitFields_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<Bytes>("parts");
    QTest::addColumn<Bytes>("values");

    QTest::addRow("two nibbles") << 165 << Bytes{4, 4} << Bytes{80, 160};
    QTest::addRow("one bit then seven") << 1 << Bytes{1, 7} << Bytes{128, 0};
    QTest::addRow("eight single bits")
            << 0b10110001 << Bytes{1, 1, 1, 1, 1, 1, 1, 1} << Bytes{128, 0, 0, 0, 128, 128, 0, 128};
    QTest::addRow("whole byte") << 0x5A << Bytes{8} << Bytes{0x5A};
    QTest::addRow("mixed widths") << 0b11010110 << Bytes{2, 3, 3} << Bytes{128, 160, 192};
}

void tst_ByteUtils::bitFields()
{
    QFETCH(int, byte);
    QFETCH(Bytes, parts);
    QFETCH(Bytes, values);

    QCOMPARE(utils.byteToValues(byte, parts), values);

    // The values just split are packed again with the same widths, which must restore the original
    // byte; this holds because the widths in each row add up to 8.
    QVariantList fields;
    for (qsizetype i = 0; i < parts.size(); ++i)
        fields.append(QVariantMap{{QStringLiteral("value"), values.at(i)},
                                  {QStringLiteral("size"), parts.at(i)}});
    QCOMPARE(utils.valuesToByte(fields), byte);
}

// Between two keys the result lies on the straight line joining them: 30 on the line from 0 to 50
// over 0 to 100 gives 15. Outside the keys the nearest end value holds, with no extrapolation.
void tst_ByteUtils::interpolate_data()
{
    QTest::addColumn<QVariantMap>("points");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("expected");

    const QVariantMap line{{QStringLiteral("0"), 0}, {QStringLiteral("100"), 50}};
    QTest::addRow("between two points") << line << 30 << 15.0;
    QTest::addRow("at a key") << line << 100 << 50.0;
    QTest::addRow("below the first key") << line << -20 << 0.0;
    QTest::addRow("above the last key") << line << 500 << 50.0;

    // Keys sort as texts ("10" before "9"), but the points follow their numbers.
    const QVariantMap curve{{QStringLiteral("9"), 90},
                            {QStringLiteral("10"), 100},
                            {QStringLiteral("20"), 0},
                            {QStringLiteral("-10"), -100}};
    // 15 lies between keys 10 and 20, so the result is halfway from 100 to 0. Taking neighbours in
    // text order would pair the wrong points, as "9" sorts after "20".
    QTest::addRow("numeric order") << curve << 15 << 50.0;
    QTest::addRow("negative keys") << curve << -5 << -50.0;
    QTest::addRow("exactly at a middle key") << curve << 9 << 90.0;
    QTest::addRow("a key that is no number reads as 0")
            << QVariantMap{{QStringLiteral("x"), 10}, {QStringLiteral("10"), 20}} << 5 << 15.0;
}

void tst_ByteUtils::interpolate()
{
    QFETCH(QVariantMap, points);
    QFETCH(int, value);
    QFETCH(double, expected);
    QCOMPARE(utils.interpolate(points, value), expected);
}

void tst_ByteUtils::singletonReachesScripts()
{
    // The types must be registered before the component is created, or the import of
    // tarvik.backend in the script would not resolve.
    registerBackendQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml 2.15
        import tarvik.backend 1.0
        QtObject {
            property var crc: ByteUtils.crc16([0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39])
            property var bytes: ByteUtils.intToBytes(-2)
            property int number: ByteUtils.intFromBytes([254, 255, 255, 255])
            property int packed: ByteUtils.valuesToByte([{"value": 80, "size": 4},
                                                          {"value": 160, "size": 4}])
            property var split: ByteUtils.byteToValues(165, [4, 4])
            property real middle: ByteUtils.interpolate({"0": 0, "100": 50}, 30)
        }
    )",
                      QUrl(QStringLiteral("qrc:/byteutils/Probe.qml")));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    // 75 and 55 are 0x4B and 0x37, the result of the direct CRC test for the same nine characters;
    // the values below repeat rows of the other tables too.
    QCOMPARE(object->property("crc").toList(), (QVariantList{75, 55}));
    QCOMPARE(object->property("bytes").toList(), (QVariantList{-2, -1, -1, -1}));
    QCOMPARE(object->property("number").toInt(), -2);
    QCOMPARE(object->property("packed").toInt(), 165);
    QCOMPARE(object->property("split").toList(), (QVariantList{80, 160}));
    QCOMPARE(object->property("middle").toDouble(), 15.0);
}

TARVIK_TEST_MAIN(tst_ByteUtils)
#include "tst_byteutils.moc"
