// The radio application messages of the routed end devices: request payloads byte by
// byte, reply decoding (with malformed, short and foreign replies), BME280 compensation,
// and the routed-device record built from a descriptor.
#include "hardware/router_devices/routeddevice.h"
#include "hardware/router_devices/routedmodels.h"

#include <QTest>

namespace {

// QByteArray::fromHex skips any character that is not a hex digit, so a mistyped character in a
// literal shortens the bytes without an error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The datasheet's example sensor: T1 27504, T2 26435, T3 -1000, P1 36477, P2 -10685,
// P3 3024, P4 2855, P5 140, P6 -7, P7 15500, P8 -14600, P9 6000; H1 75, H2 362, H3 0,
// H4 313, H5 50, H6 30.
const char *const exampleCalibration =
        "086B706743FC188E7DD6430BD00B27008CFFF93C8CC6F817704B016A000139" "00321E";

// Each call makes fresh random identifiers, so two records built from separate calls do not share
// a uid. A test that compares identifiers has to keep the descriptor it passed in, as the lamp
// case does.
Model::DeviceDescriptor descriptorWith(const QVariantMap &settings)
{
    Model::DeviceDescriptor descriptor;
    descriptor.uid = QUuid::createUuid();
    descriptor.zoneUid = QUuid::createUuid();
    descriptor.persistentData = settings;
    return descriptor;
}

} // namespace

// Qt Test runs every private slot as a test, except that a slot named with the suffix _data fills
// the table for the slot of the same name. That slot then runs once per row, and QFETCH finds a
// column by its name and type, so both halves of a pair must change together.
class tst_RadioMessages : public QObject
{
    Q_OBJECT

private slots:
    void requestPayloads_data();
    void requestPayloads();
    void bme280PollFollowsCalibration();

    void relayBlockReplies_data();
    void relayBlockReplies();
    void dryContactReplies_data();
    void dryContactReplies();
    void lightReplies_data();
    void lightReplies();
    void temperatureReplies_data();
    void temperatureReplies();
    void rawToCelsius_data();
    void rawToCelsius();
    void powerMeasurement_data();
    void powerMeasurement();
    void statusReplies_data();
    void statusReplies();

    void bme280Calibration();
    void bme280Measurement();
    void bme280Limits();
    void bme280SecondGeneration_data();
    void bme280SecondGeneration();

    void switchBits();
    void recordsFromDescriptors();
    void placeholderKinds_data();
    void placeholderKinds();
    void checkedModelAccess();
};

void tst_RadioMessages::requestPayloads_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("contactor off") << RoutedTarvikLamp::contactorPayload(false) << hex("0100");
    // The second byte is 00 for off and FF for on, not 01.
    QTest::newRow("contactor on") << RoutedTarvikLamp::contactorPayload(true) << hex("01FF");
    // The level goes out as one plain byte: 127 is 7F.
    QTest::newRow("lamp level 127") << RoutedTarvikLamp::levelPayload(127) << hex("027F");
    QTest::newRow("lamp level 0") << RoutedTarvikLamp::levelPayload(0) << hex("0200");
    QTest::newRow("group 3") << RoutedTarvikLamp::groupPayload(3) << hex("ED03");
    QTest::newRow("switch on") << RoutedTarvikSwitch::powerPayload(0xFF) << hex("02FF");
    QTest::newRow("switch poll") << RoutedTarvikSwitch::requestPayload() << hex("07");
    QTest::newRow("light poll") << RoutedTarvikLuxSensor::requestPayload() << hex("03");
    QTest::newRow("temperature poll") << RoutedTarvikTempSensor::requestPayload() << hex("05");
    QTest::newRow("BME280 G2 poll") << RoutedTarvikBME280G2Sensor::requestPayload() << hex("09");
    // The block payload is address, function byte, the 16-bit mask with its low byte first, then
    // the CRC with its high byte first. Mask 0x0080 therefore travels as 80 00.
    QTest::newRow("relay block 3, relay 1 on")
            << RoutedTarvikRelvo16::writePayload(3, 0x0080) << hex("03008000A061");
    // Two different mask bytes pin the order: 0x0180 is sent as 80 01, where switch 1 sets 0x0080
    // and switch 16 sets 0x0100.
    QTest::newRow("relay block 1, switches 1 and 16")
            << RoutedTarvikRelvo16::writePayload(1, 0x0180) << hex("01008001D8A1");
    // A read carries function byte 02 and a zero mask. The dry contact module in the next row uses
    // exactly the same bytes, so only the address tells the two requests apart on the bus.
    QTest::newRow("relay block read") << RoutedTarvikRelvo16::readPayload(3) << hex("03020000A0A1");
    QTest::newRow("dry contact read") << RoutedTarvikDorvin6::readPayload(3) << hex("03020000A0A1");
    // The beacon's poll is whatever bytes its settings hold, passed on unchanged with no command
    // byte or CRC added.
    RoutedTarvikBeacon beacon;
    beacon.pollingCommand = hex("AA0155");
    QTest::newRow("beacon poll") << RoutedTarvikBeacon::requestPayload(beacon) << hex("AA0155");
}

void tst_RadioMessages::requestPayloads()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, bytes);
    // Comparing spaced hex text makes a failure print readable bytes.
    QCOMPARE(payload.toHex(' '), bytes.toHex(' '));
}

// The first-generation sensor has two polls: 08 asks for the calibration while none is stored, and
// 09 asks for a measurement once it is. Raw measurements cannot be converted without the
// calibration, so the order matters.
void tst_RadioMessages::bme280PollFollowsCalibration()
{
    RoutedTarvikBME280G1Sensor sensor;
    QCOMPARE(RoutedTarvikBME280G1Sensor::requestPayload(sensor), hex("08"));
    // A calibration one byte short is no calibration: the sensor keeps asking for it.
    QVERIFY(!RoutedTarvikBME280G1Sensor::parseCalibration(hex(exampleCalibration).chopped(1)));
    const auto calibration = RoutedTarvikBME280G1Sensor::parseCalibration(hex(exampleCalibration));
    QVERIFY(calibration);
    // The calibration is held through a shared pointer to const, so copies of the record can share
    // one block that none of them can alter.
    sensor.calibration = std::make_shared<const RoutedTarvikBME280G1Sensor::Calibration>(
            *calibration);
    QCOMPARE(RoutedTarvikBME280G1Sensor::requestPayload(sensor), hex("09"));
    const RoutedTarvikBME280G1Sensor copy = sensor;
    // This compares addresses, not contents: a copied sensor must point at the same calibration,
    // and so would not have to ask for it again.
    QCOMPARE(copy.calibration.get(), sensor.calibration.get());
}

void tst_RadioMessages::relayBlockReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // A state column of int can hold -1 beside all 16-bit masks, which a quint16 column could not.
    QTest::addColumn<int>("state"); // -1: no result
    // The mask bytes 80 01 are read low byte first, giving 0x0180, the same order that the write
    // payload uses.
    QTest::newRow("switches 1 and 16") << hex("03028001A001") << 0x0180;
    // The CRC is right for these bytes, so only the address check can reject the reply. Without
    // that check the state of module 4 would be taken for that of module 3.
    QTest::newRow("another bus address, correct CRC") << hex("04028001D400") << -1;
    QTest::newRow("bad CRC") << hex("03028001A002") << -1;
    QTest::newRow("CRC low byte first") << hex("0302800101A0") << -1;
    // These are the bytes writePayload(3, 0x0080) produces, so address, length and CRC all fit.
    // The function byte 00 instead of 02 is what marks it as no read reply.
    QTest::newRow("write echo") << hex("03008000A061") << -1;
    QTest::newRow("5 bytes") << hex("03028001A0") << -1;
    // The first six bytes are a good reply, yet one byte more rejects it: the length must be
    // exactly six.
    QTest::newRow("7 bytes") << hex("03028001A00100") << -1;
    QTest::newRow("one byte") << hex("03") << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void tst_RadioMessages::relayBlockReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, state);
    // The parser is told which address was asked, 3 here, because a reply on a shared bus may come
    // from another module.
    const std::optional<quint16> parsed = RoutedTarvikRelvo16::parseReadReply(3, reply);
    // Presence is compared first, so a missing result fails here and the optional is read only
    // when it holds a value.
    QCOMPARE(parsed.has_value(), state >= 0);
    if (parsed)
        QCOMPARE(int(*parsed), state);
}

void tst_RadioMessages::dryContactReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("inputs"); // -1: no result
    // Only the first data byte, 3E, is returned; the 00 after it still counts towards the CRC.
    QTest::newRow("inputs") << hex("07023E00F0B0") << 0x3E;
    // This is a good relay block reply from address 3, refused because the test asks for address
    // 7.
    QTest::newRow("another module") << hex("03028001A001") << -1;
    QTest::newRow("bad CRC") << hex("07023E00F0B1") << -1;
    QTest::newRow("short") << hex("07023E") << -1;
}

void tst_RadioMessages::dryContactReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, inputs);
    const std::optional<quint8> parsed = RoutedTarvikDorvin6::parseReply(7, reply);
    QCOMPARE(parsed.has_value(), inputs >= 0);
    if (parsed)
        QCOMPARE(int(*parsed), inputs);
}

void tst_RadioMessages::lightReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The column is 64 bits wide because all 32-bit values are possible readings. In an int,
    // FFFFFFFF would be the same as the -1 that stands for no result.
    QTest::addColumn<qint64>("lux"); // -1: no result
    // The four data bytes are read high byte first: 0000012C is 300.
    QTest::newRow("5 bytes, no check") << hex("030000012C") << qint64(300);
    // With six bytes there is no room for a full CRC, so the extra byte is ignored and the value
    // is accepted.
    QTest::newRow("6 bytes, no check") << hex("030000012C99") << qint64(300);
    // Here the CRC travels low byte first, the opposite of the relay blocks, and the next row
    // shows that the swapped order is refused.
    QTest::newRow("7 bytes, CRC low byte first") << hex("030000012C604D") << qint64(300);
    QTest::newRow("7 bytes, CRC high byte first") << hex("030000012C4D60") << qint64(-1);
    // The parser returns the fault pattern as an ordinary value, 4294967295, so whoever uses the
    // result has to recognise it.
    QTest::newRow("sensor fault") << hex("03FFFFFFFF") << qint64(0xFFFFFFFF);
    QTest::newRow("4 bytes") << hex("03000001") << qint64(-1);
    QTest::newRow("8 bytes") << hex("030000012C604D00") << qint64(-1);
    // Five bytes is a valid length for a light reply, so only the leading 05 instead of 03 rejects
    // this one.
    QTest::newRow("temperature reply") << hex("0550059DC2") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void tst_RadioMessages::lightReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, lux);
    const std::optional<quint32> parsed = RoutedTarvikLuxSensor::parseReply(reply);
    QCOMPARE(parsed.has_value(), lux >= 0);
    if (parsed)
        QCOMPARE(qint64(*parsed), lux);
}

void tst_RadioMessages::temperatureReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<TempReading::Status>("status");
    QTest::addColumn<double>("celsius");
    using S = TempReading::Status;
    // The raw value is signed, low byte first, in sixteenths of a degree: 50 05 is 0x0550, or
    // 1360, and 1360 / 16 is 85.0.
    QTest::newRow("85 °C") << hex("055005") << S::Ok << 85.0;
    // F8 FF is 0xFFF8, which is -8 as a signed 16-bit number, and -8 / 16 is -0.5. Read as
    // unsigned it would be 4095.5.
    QTest::newRow("-0.5 °C") << hex("05F8FF") << S::Ok << -0.5;
    QTest::newRow("4 bytes, no check") << hex("05F8FF00") << S::Ok << -0.5;
    QTest::newRow("5 bytes, CRC low byte first") << hex("0550059DC2") << S::Ok << 85.0;
    // The first three bytes still hold 85 °C, but a failed CRC discards them. Corrupt and
    // OutOfRange both report 0.0, which is also a real temperature, so the status must be read
    // before the value.
    QTest::newRow("5 bytes, bad CRC") << hex("0550059DC3") << S::Corrupt << 0.0;
    // The limits are inclusive: 2000 / 16 is 125.0 and passes, while 2001 is one step above it. At
    // the cold end -880 is -55.0 and passes, and -881 does not.
    QTest::newRow("raw 2001") << hex("05D107") << S::OutOfRange << 0.0;
    QTest::newRow("raw 2000") << hex("05D007") << S::Ok << 125.0;
    QTest::newRow("raw -881") << hex("058FFC") << S::OutOfRange << 0.0;
    QTest::newRow("raw -880") << hex("0590FC") << S::Ok << -55.0;
    QTest::newRow("2 bytes") << hex("0550") << S::Corrupt << 0.0;
    QTest::newRow("6 bytes") << hex("0550059DC200") << S::Corrupt << 0.0;
    // Three bytes is an accepted length, so it is the leading 03 that makes this corrupt.
    QTest::newRow("light reply") << hex("030000") << S::Corrupt << 0.0;
    QTest::newRow("empty") << QByteArray() << S::Corrupt << 0.0;
}

void tst_RadioMessages::temperatureReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(TempReading::Status, status);
    QFETCH(double, celsius);
    const TempReading reading = RoutedTarvikTempSensor::parseReply(reply);
    QCOMPARE(reading.status, status);
    QCOMPARE(reading.temperature, celsius);
}

void tst_RadioMessages::rawToCelsius_data()
{
    QTest::addColumn<int>("raw");
    QTest::addColumn<double>("celsius");
    QTest::newRow("zero") << 0 << 0.0;
    QTest::newRow("1360") << 1360 << 85.0;
    QTest::newRow("-8") << -8 << -0.5;
    // Unlike parseReply, which reports OutOfRange, the bare conversion clamps: 4000 / 16 would be
    // 250 but gives 125, and -2000 gives -55 instead of -125.
    QTest::newRow("above the range") << 4000 << 125.0;
    QTest::newRow("below the range") << -2000 << -55.0;
}

void tst_RadioMessages::rawToCelsius()
{
    QFETCH(int, raw);
    QFETCH(double, celsius);
    QCOMPARE(RoutedTarvikTempSensor::rawToCelsius(qint16(raw)), celsius);
}

void tst_RadioMessages::powerMeasurement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    // One command byte and five 32-bit fields, high byte first, make 21 bytes. The literals are
    // split at the field borders so that each can be matched to a value checked below.
    const QByteArray full = hex("06" "000005DC" "00038270" "0003F7A0" "00001E61" "0000C350");
    QTest::newRow("five values") << full << true;
    // Trailing bytes are tolerated here, whereas the relay block parser insists on an exact
    // length.
    QTest::newRow("extra bytes") << full + hex("FFFF") << true;
    QTest::newRow("20 bytes") << full.chopped(1) << false;
    QTest::newRow("other command") << hex("07") + full.mid(1) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_RadioMessages::powerMeasurement()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    const auto parsed = RoutedTarvikLamp::parsePowerMeasurement(reply);
    QCOMPARE(parsed.has_value(), valid);
    if (parsed) {
        // Current, voltage, power and frequency are sent in thousandths: 5DC is 1500, hence 1.5.
        // Energy is not scaled, so 1E61 stays 7777.
        QCOMPARE(parsed->current, 1.5);
        QCOMPARE(parsed->voltage, 230.0);
        QCOMPARE(parsed->power, 260.0);
        QCOMPARE(parsed->energy, 7777.0);
        QCOMPARE(parsed->frequency, 50.0);
    }
}

// Two parsers read the same replies: the status byte is the tenth byte and the broken flag the
// eleventh. The zeros between command and status play no part in the expected results.
void tst_RadioMessages::statusReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<int>("statusByte"); // -1: none
    QTest::newRow("broken lamp") << hex("0700000000000000002A01") << true << 0x2A;
    QTest::newRow("working lamp") << hex("0700000000000000002A00") << false << 0x2A;
    // Without the eleventh byte the lamp counts as not broken, so false can also mean that the
    // reply did not say.
    QTest::newRow("10 bytes: no broken flag") << hex("0700000000000000002A") << false << 0x2A;
    QTest::newRow("9 bytes") << hex("070000000000000000") << false << -1;
    // isBroken requires command 07, but statusByte looks only at the length and still returns 2A.
    // Its caller has to know which command was answered.
    QTest::newRow("other command") << hex("0800000000000000002A01") << false << 0x2A;
    QTest::newRow("empty") << QByteArray() << false << -1;
}

void tst_RadioMessages::statusReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, broken);
    QFETCH(int, statusByte);
    QCOMPARE(RoutedTarvikLamp::isBroken(reply), broken);
    const std::optional<quint8> status = RoutedTarvikSwitch::statusByte(reply);
    QCOMPARE(status.has_value(), statusByte >= 0);
    if (status)
        QCOMPARE(int(*status), statusByte);
}

void tst_RadioMessages::bme280Calibration()
{
    const auto c = RoutedTarvikBME280G1Sensor::parseCalibration(hex(exampleCalibration));
    QVERIFY(c);
    // Two-byte coefficients come high byte first: 6B70 is 27504. The whole reply is 34 bytes, the
    // command byte included.
    QCOMPARE(c->T1, quint16(27504));
    QCOMPARE(c->T2, qint16(26435));
    // Signedness differs by coefficient: FC18 must be read as -1000, while P1, 8E7D, must stay
    // 36477.
    QCOMPARE(c->T3, qint16(-1000));
    QCOMPARE(c->P1, quint16(36477));
    QCOMPARE(c->P2, qint16(-10685));
    QCOMPARE(c->P6, qint16(-7));
    QCOMPARE(c->P9, qint16(6000));
    QCOMPARE(c->H1, quint8(75));
    QCOMPARE(c->H2, qint16(362));
    // H4 and H5 each arrive as a full 16-bit number, 0139 and 0032, not packed into shared bytes
    // as in the chip's own registers.
    QCOMPARE(c->H4, qint16(313));
    QCOMPARE(c->H5, qint16(50));
    QCOMPARE(c->H6, qint8(30));
    // The length is right and only the command byte is changed, so this isolates the check of the
    // leading 08.
    QVERIFY(!RoutedTarvikBME280G1Sensor::parseCalibration(hex("09") + hex(exampleCalibration).mid(1)));
}

void tst_RadioMessages::bme280Measurement()
{
    const auto calibration = RoutedTarvikBME280G1Sensor::parseCalibration(hex(exampleCalibration));
    QVERIFY(calibration);
    // adc_P 415148, adc_T 519888 (the datasheet's example), adc_H 30000.
    const QByteArray reply = hex("09655AC07EED007530");
    // Pressure and temperature take three bytes each, with the 20-bit reading in the upper bits:
    // 655AC0 shifted right by 4 is 655AC, or 415148. Humidity is a plain 16-bit number, 7530 or
    // 30000.
    const auto measured = RoutedTarvikBME280G1Sensor::parseMeasurement(reply, *calibration);
    QVERIFY(measured);
    // The expected figures are rounded decimals, so they need an absolute tolerance; QCOMPARE on
    // doubles would be too strict. QVERIFY2 adds the measured value to the failure text.
    QVERIFY2(std::abs(measured->temperature - 25.0825) < 0.001,
             qPrintable(QString::number(measured->temperature)));
    QVERIFY2(std::abs(measured->pressure - 100653.26) < 0.05,
             qPrintable(QString::number(measured->pressure)));
    QVERIFY2(std::abs(measured->humidity - 55.0007) < 0.001,
             qPrintable(QString::number(measured->humidity)));
    // Temperature has to be compensated first, because its fine value is an input to the pressure
    // and humidity formulas. 128422 / 5120 gives the 25.08 °C.
    const auto [celsius, tFine] =
            RoutedTarvikBME280G1Sensor::compensateTemperature(519888, *calibration);
    QCOMPARE(tFine, 128422);
    QVERIFY(std::abs(celsius - 25.0825) < 0.001);

    QVERIFY(!RoutedTarvikBME280G1Sensor::parseMeasurement(reply.chopped(1), *calibration));
    QVERIFY(!RoutedTarvikBME280G1Sensor::parseMeasurement(hex("08") + reply.mid(1), *calibration));
    QVERIFY(!RoutedTarvikBME280G1Sensor::parseMeasurement(QByteArray(), *calibration));
}

void tst_RadioMessages::bme280Limits()
{
    auto calibration = *RoutedTarvikBME280G1Sensor::parseCalibration(hex(exampleCalibration));
    // P1 ends up in the divisor of the pressure formula, so a zero coefficient must give 0.0
    // instead of a division by zero.
    calibration.P1 = 0;
    QCOMPARE(RoutedTarvikBME280G1Sensor::compensatePressure(415148, 128422, calibration), 0.0);
    // Extreme raw humidity either way stays within 0 … 100 %RH.
    QCOMPARE(RoutedTarvikBME280G1Sensor::compensateHumidity(65535, 128422, calibration), 100.0);
    QCOMPARE(RoutedTarvikBME280G1Sensor::compensateHumidity(0, 128422, calibration), 0.0);
}

void tst_RadioMessages::bme280SecondGeneration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("humidity");
    // This generation sends finished values, not raw ones, so no calibration is involved: 16 is 22
    // °C and 2D is 45 % humidity.
    QTest::newRow("warm") << hex("0916278C2D") << true << 22.0 << 1012400.0 << 45.0;
    // The temperature byte is signed, F6 being -10, while the humidity byte is unsigned, FF being
    // 255.
    QTest::newRow("frost") << hex("09F6FFFFFF") << true << -10.0 << 6553500.0 << 255.0;
    QTest::newRow("4 bytes") << hex("0916278C") << false << 0.0 << 0.0 << 0.0;
    QTest::newRow("calibration reply") << hex("0816278C2D") << false << 0.0 << 0.0 << 0.0;
}

void tst_RadioMessages::bme280SecondGeneration()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    const auto parsed = RoutedTarvikBME280G2Sensor::parseReply(reply);
    QCOMPARE(parsed.has_value(), valid);
    // Rows without a result stop here, so their zero values are only fillers and are not compared.
    if (!parsed)
        return;
    QFETCH(double, temperature);
    QFETCH(double, pressure);
    QFETCH(double, humidity);
    QCOMPARE(parsed->temperature, temperature);
    QCOMPARE(parsed->pressure, pressure);
    QCOMPARE(parsed->humidity, humidity);
}

void tst_RadioMessages::switchBits()
{
    // Switches 1 to 8 run down from bit 7 to bit 0, and 9 to 16 from bit 15 to bit 8. As the mask
    // is sent low byte first, the switches appear on the wire in order, from the top bit of the
    // first byte.
    QCOMPARE(RoutedTarvikRelvo16::switchBit(1), quint16(0x0080));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(2), quint16(0x0040));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(8), quint16(0x0001));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(9), quint16(0x8000));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(10), quint16(0x4000));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(16), quint16(0x0100));
    // Numbers outside 1 to 16 give an empty mask, so combining them with other switches changes
    // nothing.
    QCOMPARE(RoutedTarvikRelvo16::switchBit(0), quint16(0));
    QCOMPARE(RoutedTarvikRelvo16::switchBit(17), quint16(0));
}

void tst_RadioMessages::recordsFromDescriptors()
{
    using Type = Device::DeviceType;
    // Settings may hold a real bool or the text "true"; both must switch the option on.
    const auto lampDescriptor = descriptorWith({{"useSwitch", true}, {"pollingEnabled", "true"}});
    const RoutedDevice lamp(Type::Lamp, lampDescriptor);
    QCOMPARE(lamp.uid, lampDescriptor.uid);
    QCOMPARE(lamp.zoneUid, lampDescriptor.zoneUid);
    QCOMPARE(lamp.type, Type::Lamp);
    QVERIFY(!lamp.duplicate);
    QVERIFY(lamp.modelAs<RoutedTarvikLamp>());
    // Settings absent from the descriptor take the model's defaults: interval 15000, power 100.0
    // and power polling off.
    QCOMPARE(lamp.modelAs<RoutedTarvikLamp>()->repeatInterval, 15000);
    QVERIFY(lamp.modelAs<RoutedTarvikLamp>()->useSwitch);
    QVERIFY(lamp.modelAs<RoutedTarvikLamp>()->pollingEnabled);
    QVERIFY(!lamp.modelAs<RoutedTarvikLamp>()->powerPollingEnabled);
    QCOMPARE(lamp.modelAs<RoutedTarvikLamp>()->power, 100.0);

    const RoutedDevice block(Type::Relvo16,
                             descriptorWith({{"switch1", true}, {"switch16", true},
                                             {"contactorAddress", 259}}));
    // The separate switch settings are merged into one mask: 0x0080 for switch 1 and 0x0100 for
    // switch 16 make 0x0180.
    QCOMPARE(block.modelAs<RoutedTarvikRelvo16>()->mask, quint16(0x0180));
    // The address keeps only its low 8 bits: 259 - 256 is 3.
    QCOMPARE(block.modelAs<RoutedTarvikRelvo16>()->contactorAddress, quint8(3));
    QCOMPARE(block.modelAs<RoutedTarvikRelvo16>()->pollingInterval, 0);

    const RoutedDevice beacon(Type::Beacon,
                              descriptorWith({{"pollingCommand", "0a-0B"},
                                              {"filter", QStringList{"aa bb", "1"}}}));
    const auto *beaconModel = beacon.modelAs<RoutedTarvikBeacon>();
    QVERIFY(beaconModel);
    // Separators and letter case in the configured hex text do not matter: "0a-0B" becomes the two
    // bytes 0A 0B.
    QCOMPARE(beaconModel->pollingCommand, hex("0A0B"));
    // A single-digit filter entry is kept, not dropped, so both entries count.
    QCOMPARE(beaconModel->filter.size(), size_t(2));
    QCOMPARE(beaconModel->filter.at(0), hex("AABB"));
    QCOMPARE(beaconModel->pollingInterval, 10000);

    const RoutedDevice sensor(Type::Dorvin6, descriptorWith({{"contactAddress", "7"}}));
    QCOMPARE(sensor.modelAs<RoutedTarvikDorvin6>()->contactAddress, quint8(7));
    // Text that is present but not a number yields 0. A setting that is missing altogether falls
    // back to the default, as the 1000 of the temperature sensor below shows.
    QCOMPARE(RoutedDevice(Type::LuxSensor, descriptorWith({{"pollingInterval", "x"}}))
                     .modelAs<RoutedTarvikLuxSensor>()
                     ->pollingInterval,
             0);
    QCOMPARE(RoutedDevice(Type::TempSensor, descriptorWith({}))
                     .modelAs<RoutedTarvikTempSensor>()
                     ->pollingInterval,
             1000);
    QCOMPARE(RoutedDevice(Type::NorvelSwitch, descriptorWith({{"repeats", 2}}))
                     .modelAs<RoutedTarvikSwitch>()
                     ->repeats,
             2);

    RoutedDevice mercury(Type::MeterMercury,
                         descriptorWith({{"rsAddress", 5}, {"password", QVariantList{1, 1, 1}}}));
    QVERIFY(mercury.meter());
    // This meter's exchange has to begin with authentication, for which the record carries a
    // password given as a list of digits.
    QCOMPARE(mercury.meter()->firstRequest(), RoutedMeterBase::RequestAuth);
    QCOMPARE(mercury.modelAs<RoutedMeterMercury230>()->address(), quint8(5));
    const RoutedDevice iec(Type::MeterEKT301, descriptorWith({{"rsAddress", "123"}}));
    // This meter's address stays text, so characters such as leading zeros could matter, while the
    // other two meters turn theirs into numbers.
    QCOMPARE(iec.modelAs<RoutedMeterEnergomera301>()->address(), QByteArray("123"));
    QCOMPARE(iec.modelAs<RoutedMeterEnergomera301>()->rs485Mode(), 1);
    QCOMPARE(iec.meter()->pollingInterval, 25000);
    const RoutedDevice binary(Type::MeterEKT307R33, descriptorWith({{"rsAddress", "70000"}}));
    // The address is cut to 16 bits: 70000 - 65536 is 4464.
    QCOMPARE(binary.modelAs<RoutedMeterEnergomera307>()->address(), quint16(4464));
    QVERIFY(!binary.modelAs<RoutedMeterEnergomera307>()->isThreePhase());
    // meter() gives null for a record whose model is not a meter, so callers must test it before
    // use.
    QVERIFY(!lamp.meter());
}

void tst_RadioMessages::placeholderKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("None") << 0;
    QTest::newRow("ModbusUnit") << 9;
    QTest::newRow("outside the enumeration") << 77;
}

void tst_RadioMessages::placeholderKinds()
{
    QFETCH(int, type);
    const RoutedDevice record(Device::DeviceType(type),
                              descriptorWith({{"repeatInterval", 1}, {"useSwitch", true}}));
    // A kind without a model of its own gets a default lamp model, so finding a lamp model does
    // not prove that the device is a lamp; the type has to be checked too.
    const RoutedTarvikLamp *placeholder = record.modelAs<RoutedTarvikLamp>();
    QVERIFY(placeholder);
    // The descriptor's settings are ignored: the interval is neither the 1 passed in nor the 15000
    // that a real lamp record gets.
    QCOMPARE(placeholder->repeatInterval, 10000);
    QVERIFY(!placeholder->useSwitch);
    // Index 0 is the first alternative of the variant, so moving another model to the front would
    // change what these records hold.
    QCOMPARE(record.model.index(), size_t(0));
}

void tst_RadioMessages::checkedModelAccess()
{
    // A record whose kind and model disagree, as a later change of kind could leave it.
    RoutedDevice record(Device::DeviceType::LuxSensor, descriptorWith({}));
    record.model = RoutedTarvikLamp();
    // Access goes by the model actually held, not by the type field, and a mismatch gives null
    // instead of a wrongly typed pointer.
    QVERIFY(!record.modelAs<RoutedTarvikLuxSensor>());
    QVERIFY(record.modelAs<RoutedTarvikLamp>());
    QVERIFY(!record.meter());
    // Changing the type alone does not replace the model. The record still holds a lamp, so both
    // meter lookups must stay null.
    record.type = Device::DeviceType::MeterMercury;
    QVERIFY(!record.modelAs<RoutedMeterMercury230>());
    QVERIFY(!record.meter());
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc include after
// it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(tst_RadioMessages)
#include "tst_radiomessages.moc"
