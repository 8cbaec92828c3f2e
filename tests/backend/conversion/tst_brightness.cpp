/*
 * Checks the conversion between a power percentage and a PWM byte in both directions, and the text
 * and XML forms of that byte. The conversion tests pass in maps of support points, either from
 * PwmSettings or written inline, and expect values interpolated between neighbouring points.
 * QtTest runs a slot once per row added by its _data partner, so the rows hold the cases and the
 * slots only the calls. The last two tests cover XML: first the brightness serializer, then a
 * small local one that shows how a reader is picked.
 */
#include "conversion/brightnessserializer.h"
#include "model/brightness.h"
#include "model/settings.h"

#include "tarviktest.h"

#include <cmath>
#include <limits>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

using PercentMap = QMap<int, quint8>;
using ByteMap = QMap<quint8, int>;

// Support points lie 20 percent and 51 byte steps apart: 0 gives 0, 20 gives 51, 40 gives 102, up
// to 255 at 100. The numbers expected below rest on these defaults.
const PercentMap defaultPercentMap = PwmSettings().percentToByteMap();
const ByteMap defaultByteMap = PwmSettings().byteToPercentMap();

// Bytes that fall as the power rises.
PercentMap fallingPercentMap()
{
    // The lowest power has the highest byte here, so code that confuses the smallest byte with the
    // lowest level fails on this map.
    PwmSettings pwm;
    pwm.byteFor100Power = 0;
    pwm.byteFor80Power = 51;
    pwm.byteFor60Power = 102;
    pwm.byteFor40Power = 153;
    pwm.byteFor20Power = 204;
    pwm.byteFor0Power = 255;
    return pwm.percentToByteMap();
}

} // namespace

class tst_Brightness : public QObject
{
    Q_OBJECT

private slots:
    void percentToByte_data();
    void percentToByte();
    void byteToPercent_data();
    void byteToPercent();
    void emptyMaps();
    void text_data();
    void text();
    void legacySerializer();
    void serializerChoosesReaderByVersion();
};

void tst_Brightness::percentToByte_data()
{
    QTest::addColumn<PercentMap>("map");
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::addRow("100") << defaultPercentMap << 100.0 << 255;
    QTest::addRow("above the top") << defaultPercentMap << 150.0 << 255;
    QTest::addRow("0") << defaultPercentMap << 0.0 << 0;
    QTest::addRow("below the bottom") << defaultPercentMap << -5.0 << 0;
    QTest::addRow("support point") << defaultPercentMap << 40.0 << 102;
    // Halfway between 102 at 40 and 153 at 60 is 127.5, and the fraction is cut off. In the same
    // way 99.5 gives 204 + 51 * 19.5 / 20 = 253.725, hence 253.
    QTest::addRow("50 truncates 127.5") << defaultPercentMap << 50.0 << 127;
    QTest::addRow("99.5") << defaultPercentMap << 99.5 << 253;
    QTest::addRow("0.5") << defaultPercentMap << 0.5 << 1;
    QTest::addRow("one entry, below") << PercentMap{{50, 200}} << 10.0 << 200;
    QTest::addRow("one entry, at") << PercentMap{{50, 200}} << 50.0 << 200;
    QTest::addRow("one entry, above") << PercentMap{{50, 200}} << 90.0 << 200;
    // 255 - 51 * 10 / 20 = 229.5, cut to 229.
    QTest::addRow("falling bytes") << fallingPercentMap() << 10.0 << 229;
    // Beyond the int range and not numbers at all: no undefined conversion.
    QTest::addRow("huge") << defaultPercentMap << 1e300 << 255;
    QTest::addRow("infinite") << defaultPercentMap << inf << 255;
    QTest::addRow("minus infinite") << defaultPercentMap << -inf << 0;
    QTest::addRow("huge negative") << defaultPercentMap << -1e300 << 0;
    // NaN takes the byte stored for the lowest percentage, which is 0 with the default map but 255
    // with the falling one.
    QTest::addRow("NaN gives the lowest level") << defaultPercentMap << nan << 0;
    QTest::addRow("NaN, falling bytes") << fallingPercentMap() << nan << 255;
}

void tst_Brightness::percentToByte()
{
    QFETCH(PercentMap, map);
    QFETCH(double, percent);
    QFETCH(int, expected);
    QCOMPARE(int(Brightness::percentToByte(map, percent).value()), expected);
}

void tst_Brightness::byteToPercent_data()
{
    QTest::addColumn<ByteMap>("map");
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("expected");

    QTest::addRow("255") << defaultByteMap << 255 << 100.0;
    QTest::addRow("0") << defaultByteMap << 0 << 0.0;
    QTest::addRow("51") << defaultByteMap << 51 << 20.0;
    // 128 lies 26 above the 102 stored for 40 percent, so the result is about 50.196; this
    // direction keeps the fraction.
    QTest::addRow("128") << defaultByteMap << 128 << 40.0 + 20.0 * 26.0 / 51.0;
    // A byte outside the keys takes the nearest end: 230 gives the 100 stored for 200, and 3 gives
    // the 5 stored for 10.
    QTest::addRow("above the top byte") << ByteMap{{0, 0}, {200, 100}} << 230 << 100.0;
    QTest::addRow("below the bottom byte") << ByteMap{{10, 5}, {200, 100}} << 3 << 5.0;
    QTest::addRow("one entry") << ByteMap{{200, 50}} << 17 << 50.0;
}

void tst_Brightness::byteToPercent()
{
    QFETCH(ByteMap, map);
    QFETCH(int, byte);
    QFETCH(double, expected);
    QCOMPARE(Brightness(quint8(byte)).byteToPercent(map), expected);
}

void tst_Brightness::emptyMaps()
{
    // An empty map has no end to fall back on, so both directions answer 0.
    QCOMPARE(Brightness::percentToByte({}, 50.0).value(), quint8(0));
    QCOMPARE(Brightness::percentToByte({}, std::nan("")).value(), quint8(0));
    QCOMPARE(Brightness(200).byteToPercent({}), 0.0);
}

void tst_Brightness::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::addRow("7") << u"7"_s << 7;
    // 300 is 256 + 44, and only the low eight bits are kept; -1 becomes 255 for the same reason.
    QTest::addRow("low bits of 300") << u"300"_s << 44;
    QTest::addRow("not a number") << u"abc"_s << 0;
    QTest::addRow("-1") << u"-1"_s << 255;
    QTest::addRow("beyond 32 bits") << u"4294967296"_s << 0;
    QTest::addRow("empty") << QString() << 0;
}

void tst_Brightness::text()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(Brightness::fromString(text).value()), expected);
    // Formatting starts from the expected byte, because an input such as 300 comes back as 44.
    QCOMPARE(Brightness(quint8(expected)).toString(), QString::number(expected));
}

void tst_Brightness::legacySerializer()
{
    const auto &serializer = XmlAPI::Brightness::serializer;
    const QVariant written = serializer.toXml(Brightness(7));
    QCOMPARE(written.typeId(), QMetaType::QString);
    QCOMPARE(written.toString(), u"7"_s);

    QCOMPARE(serializer.fromXml(QVariant(u"12"_s), 10), Brightness(12));
    QCOMPARE(serializer.fromXml(QVariant(12), 10), Brightness(12));
    QCOMPARE(serializer.fromXml(QVariant(u"x"_s), 11), Brightness(0));
    // Documents older than the one reader have no brightness.
    QCOMPARE(serializer.fromXml(QVariant(u"12"_s), 9), Brightness(0));
}

void tst_Brightness::serializerChoosesReaderByVersion()
{
    using Serializer = XmlAPI::Serializer<QString, int>;
    // The inner lambda copies the name because it outlives the temporary string passed in.
    const auto reader = [](const QString &name) {
        return [name](const int &element, int version) {
            return u"%1:%2:%3"_s.arg(name).arg(element).arg(version);
        };
    };
    const Serializer serializer([](const QString &text) { return int(text.size()); },
                                {{3, reader(u"v3"_s)}, {8, reader(u"v8"_s)}});
    // The reader with the highest version not above the document's is used: 7 still goes to v3, 8
    // goes to v8. Version 2 precedes both and yields a default value.
    QCOMPARE(serializer.fromXml(1, 2), QString());
    QCOMPARE(serializer.fromXml(1, 3), u"v3:1:3"_s);
    QCOMPARE(serializer.fromXml(1, 7), u"v3:1:7"_s);
    QCOMPARE(serializer.fromXml(1, 8), u"v8:1:8"_s);
    QCOMPARE(serializer.fromXml(1, 11), u"v8:1:11"_s);
    QCOMPARE(serializer.toXml(u"abc"_s), 3);

    const Serializer copy = serializer;
    QCOMPARE(copy.readers, serializer.readers);
    const Serializer empty([](const QString &) { return 0; }, {});
    QCOMPARE(empty.fromXml(1, 11), QString());
}

TARVIK_TEST_MAIN(tst_Brightness)
#include "tst_brightness.moc"
