/*
 * Pins the text, byte and variant forms of three radio configurations, and with them air time,
 * validity and bandwidth for the LoRa one. Slots ending in _data fill a table; the slot of the
 * same name fetches a row, makes one conversion or check and compares the result, with parsers
 * compared as whole configs so that a change in a neighbouring field fails too. Poor input has a
 * fixed outcome that depends on the parser: a default config, a single field at 0 or at its
 * default, or a number cut to the field's width. The slots share no state and need no order.
 */
#include "hardware/host_devices/loraradioconfig.h"
#include "hardware/host_devices/mrfradioconfig.h"
#include "hardware/host_devices/rs485radioconfig.h"

#include "tarviktest.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// Lets the tables show bytes as hex digits, two per byte. QByteArray::fromHex skips characters
// that are not hex digits, so a mistyped literal gives other or fewer bytes and no error.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Mind the argument order: the spreading factor comes before the bandwidth, while the SETRF text
// puts BW before SF. lora(9, 8, 2, 12) means spreading factor 9, bandwidth code 8, coding rate 2
// and preamble 12. Frequency and power get values that isValid() accepts, so a validity row turns
// on its four arguments unless it changes the power itself.
LoRaRadioConfig lora(quint32 spreadingFactor, quint32 bandwidth, quint32 codingRate,
                     quint32 preambleLength)
{
    LoRaRadioConfig config;
    config.frequency = 434000000;
    config.power = 20;
    config.spreadingFactor = spreadingFactor;
    config.bandwidth = bandwidth;
    config.codingRate = codingRate;
    config.preambleLength = preambleLength;
    return config;
}

} // namespace

// addColumn and QFETCH handle column types through Qt's meta-type system, so the config structs
// used as columns are declared to it.
Q_DECLARE_METATYPE(LoRaRadioConfig)
Q_DECLARE_METATYPE(RS485RadioConfig)
Q_DECLARE_METATYPE(MRFRadioConfig)

class tst_RadioConfigs : public QObject
{
    Q_OBJECT

private slots:
    // LoRa modem
    void loraSetRfCommand();
    // Qt Test pairs a slot with its table by name alone: it runs the _data slot first and then
    // calls the test once per row. Rename both together, or the test runs without its rows.
    void loraGetRfReply_data();
    void loraGetRfReply();
    void loraTimeOnAir_data();
    void loraTimeOnAir();
    void loraValidity_data();
    void loraValidity();
    void loraBandwidth_data();
    void loraBandwidth();
    void loraFromVariant_data();
    void loraFromVariant();
    void loraVariantRoundTrip();
    void loraJson();

    // RS485 bus
    void rs485DefaultVariant();
    void rs485FromVariant_data();
    void rs485FromVariant();
    void rs485VariantRoundTrip();
    void rs485OutOfRangeChoicesWriteValueZero();

    // MRF radio
    void mrfHostConfigBody_data();
    void mrfHostConfigBody();
    void mrfFromHostConfig_data();
    void mrfFromHostConfig();
    void mrfDefaultVariantAndJson();
    void mrfFromVariant_data();
    void mrfFromVariant();
    void mrfValidity_data();
    void mrfValidity();
    void mrfBlank();
};

void tst_RadioConfigs::loraSetRfCommand()
{
    // The text is compared byte for byte, with the key order and the closing CR LF. ADDR stays
    // EMPTY although a default config has the address 0030, so the address is not passed on in
    // this command.
    QCOMPARE(lora(7, 7, 1, 8).toSetRfCommand(),
             QByteArray("SETRF FREQ=434000000;PWR=20;BW=7;SF=7;CR=1;PRL=8;MODE=N;ADDR=EMPTY;\r\n"));

    // The frequency is 2^64 - 1, the largest quint64. Going through a signed type would print -1,
    // so this row guards the unsigned formatting.
    LoRaRadioConfig large = lora(12, 9, 4, 255);
    large.frequency = 18446744073709551615ULL;
    large.power = 1;
    QCOMPARE(large.toSetRfCommand(),
             QByteArray("SETRF FREQ=18446744073709551615;PWR=1;BW=9;SF=12;CR=4;PRL=255;MODE=N;"
                        "ADDR=EMPTY;\r\n"));
}

// The keys may come in another order and be split by semicolons or blanks, but GETRF must be
// followed by a blank. A reply that lacks FREQ or PRL gives a complete default config, never a
// partly filled one.
void tst_RadioConfigs::loraGetRfReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<LoRaRadioConfig>("expected");

    const LoRaRadioConfig defaults;
    QTest::addRow("in order")
            << QByteArray("GETRF FREQ=434000000;PWR=20;BW=7;SF=7;CR=1;PRL=8;MODE=N;\r\n")
            << lora(7, 7, 1, 8);
    QTest::addRow("other order") << QByteArray("GETRF PRL=8 CR=1 SF=7 BW=7 PWR=20 FREQ=434000000")
                                 << lora(7, 7, 1, 8);
    // Text in front of GETRF is skipped, and more than one blank may follow it.
    QTest::addRow("after an echo") << QByteArray("OK\r\nGETRF  FREQ=434000000 PWR=20 BW=7 SF=7 "
                                                 "CR=1 PRL=8")
                                   << lora(7, 7, 1, 8);
    QTest::addRow("missing preamble")
            << QByteArray("GETRF FREQ=434000000;PWR=20;BW=7;SF=7;CR=1") << defaults;
    QTest::addRow("missing frequency") << QByteArray("GETRF PWR=20;BW=7;SF=7;CR=1;PRL=8")
                                       << defaults;
    QTest::addRow("no blank after GETRF")
            << QByteArray("GETRFFREQ=434000000;PWR=20;BW=7;SF=7;CR=1;PRL=8") << defaults;
    QTest::addRow("empty") << QByteArray() << defaults;

    // A number that does not fit is treated differently from a missing key: only its own field
    // becomes 0 and the others are kept. 99999999999 is more than 32 bits can hold (4294967295).
    LoRaRadioConfig noPower = lora(7, 7, 1, 8);
    noPower.power = 0;
    QTest::addRow("power too large")
            << QByteArray("GETRF FREQ=434000000;PWR=99999999999;BW=7;SF=7;CR=1;PRL=8") << noPower;
    // This is 2^64, one more than the largest frequency that loraSetRfCommand writes. The
    // frequency reads as 0 and the rest of the reply still counts.
    LoRaRadioConfig noFrequency = lora(7, 7, 1, 8);
    noFrequency.frequency = 0;
    QTest::addRow("frequency beyond 64 bits")
            << QByteArray("GETRF FREQ=18446744073709551616;PWR=20;BW=7;SF=7;CR=1;PRL=8")
            << noFrequency;
}

void tst_RadioConfigs::loraGetRfReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(LoRaRadioConfig, expected);

    QCOMPARE(LoRaRadioConfig::fromGetRfReply(reply), expected);
}

// The expected values follow the usual LoRa air time formula, rounded up to whole milliseconds.
// With the symbol time T = 2^SF / bandwidth, the preamble takes (PRL + 4.25) * T, and the payload
// takes 8 symbols plus ceil((8 * bytes - 4 * SF + 44) / (4 * SF)) blocks of CR + 4 symbols. The
// low data rate optimisation changes the divisor to 4 * (SF - 2): for SF12 at 125 kHz and 64 bytes
// that is ceil(508 / 40) = 13 blocks of 5, so 73 symbols, and 2793.472 ms with the preamble.
void tst_RadioConfigs::loraTimeOnAir_data()
{
    QTest::addColumn<LoRaRadioConfig>("config");
    QTest::addColumn<quint64>("payloadLength");
    QTest::addColumn<qint64>("milliseconds");

    // T is 128 / 125000 s = 1.024 ms and the preamble 12.25 * T = 12.544 ms. The payload has
    // ceil(528 / 28) = 19 blocks of 5 symbols plus 8, which is 103 symbols or 105.472 ms. The sum
    // of 118.016 ms becomes 119; rounding to the nearest would give 118.
    QTest::addRow("SF7 125 kHz, 64 bytes") << lora(7, 7, 1, 8) << quint64(64) << qint64(119);
    // One block is left even without payload bytes: ceil(16 / 28) = 1 gives 5 + 8 = 13 symbols,
    // and 25.856 ms with the preamble.
    QTest::addRow("SF7 125 kHz, empty") << lora(7, 7, 1, 8) << quint64(0) << qint64(26);
    // Symbol time 32.768 ms switches on the low data rate optimisation.
    QTest::addRow("SF12 125 kHz, 64 bytes") << lora(12, 7, 1, 8) << quint64(64) << qint64(2794);
    // The payload term is negative here and counts as no extra symbols.
    QTest::addRow("SF12 62.5 kHz, empty") << lora(12, 6, 4, 8) << quint64(0) << qint64(1328);
    // T is 512 / 500000 s = 1.024 ms again. ceil(2048 / 36) = 57 blocks of 8 symbols plus 8 make
    // 464 symbols; the preamble adds 16.25, which gives 491.776 ms.
    QTest::addRow("SF9 500 kHz, 255 bytes") << lora(9, 9, 4, 12) << quint64(255) << qint64(492);
    // Bandwidth code 5 stands for 0 Hz in loraBandwidth_data, so there is nothing to divide by and
    // the air time is given as 0.
    QTest::addRow("unknown bandwidth") << lora(7, 5, 1, 8) << quint64(64) << qint64(0);
    // Such spreading factors have to be caught before the formula: 0 would make the divisor 4 * SF
    // zero, and 2^4000000000 cannot be had by shifting an integer.
    QTest::addRow("spreading factor 0") << lora(0, 7, 1, 8) << quint64(64) << qint64(0);
    QTest::addRow("huge spreading factor") << lora(4000000000u, 7, 1, 8) << quint64(64)
                                           << qint64(0);
}

void tst_RadioConfigs::loraTimeOnAir()
{
    QFETCH(LoRaRadioConfig, config);
    QFETCH(quint64, payloadLength);
    QFETCH(qint64, milliseconds);

    QCOMPARE(config.timeOnAirMs(payloadLength), milliseconds);
}

void tst_RadioConfigs::loraValidity_data()
{
    QTest::addColumn<LoRaRadioConfig>("config");
    QTest::addColumn<bool>("valid");

    // A default config has 0 for power, bandwidth, spreading factor and coding rate as well as for
    // the frequency, so it has to be filled in before isValid() accepts it.
    QTest::addRow("defaults: no frequency") << LoRaRadioConfig() << false;
    QTest::addRow("typical") << lora(7, 7, 1, 8) << true;
    // This row and the next sit on the limits: spreading factor 6 to 12, bandwidth code 6 to 9,
    // coding rate 1 to 4, preamble 1 to 255. The rows after them take the typical config and step
    // one past a limit in a single field.
    QTest::addRow("lowest") << lora(6, 6, 1, 1) << true;
    QTest::addRow("highest") << lora(12, 9, 4, 255) << true;
    QTest::addRow("preamble 0") << lora(7, 7, 1, 0) << false;
    QTest::addRow("preamble 256") << lora(7, 7, 1, 256) << false;
    QTest::addRow("bandwidth 5") << lora(7, 5, 1, 8) << false;
    QTest::addRow("bandwidth 10") << lora(7, 10, 1, 8) << false;
    QTest::addRow("spreading factor 5") << lora(5, 7, 1, 8) << false;
    QTest::addRow("spreading factor 13") << lora(13, 7, 1, 8) << false;
    QTest::addRow("coding rate 0") << lora(7, 7, 0, 8) << false;
    QTest::addRow("coding rate 5") << lora(7, 7, 5, 8) << false;
    // lora() takes no power, so these rows change it afterwards. 20 passes while 9 and 31 are
    // refused, which puts the accepted range within 10 to 30.
    LoRaRadioConfig weak = lora(7, 7, 1, 8);
    weak.power = 9;
    QTest::addRow("power 9") << weak << false;
    LoRaRadioConfig strong = lora(7, 7, 1, 8);
    strong.power = 31;
    QTest::addRow("power 31") << strong << false;
}

void tst_RadioConfigs::loraValidity()
{
    QFETCH(LoRaRadioConfig, config);
    QFETCH(bool, valid);

    QCOMPARE(config.isValid(), valid);
}

// From code 6 to 9 the width doubles with each step, 62500 * 2^(code - 6), so code 8 gives 250000.
// The neighbours 5 and 10 give 0, and code that divides by the result has to check for that.
void tst_RadioConfigs::loraBandwidth_data()
{
    QTest::addColumn<quint32>("code");
    QTest::addColumn<qint64>("hertz");

    QTest::addRow("5") << 5u << qint64(0);
    QTest::addRow("6") << 6u << qint64(62500);
    QTest::addRow("7") << 7u << qint64(125000);
    QTest::addRow("8") << 8u << qint64(250000);
    QTest::addRow("9") << 9u << qint64(500000);
    QTest::addRow("10") << 10u << qint64(0);
}

void tst_RadioConfigs::loraBandwidth()
{
    QFETCH(quint32, code);
    QFETCH(qint64, hertz);

    LoRaRadioConfig config;
    config.bandwidth = code;
    QCOMPARE(config.bandwidthHz(), hertz);
}

// A key that is absent leaves its field at the default, so each expected config starts as a
// default one and changes just what the map names. Duty cycle names match in upper and lower case.
void tst_RadioConfigs::loraFromVariant_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<LoRaRadioConfig>("expected");

    QTest::addRow("empty") << QVariantMap() << LoRaRadioConfig();

    LoRaRadioConfig duty10;
    duty10.dutyCycle = RadioDutyCycle::Duty10;
    QTest::addRow("duty cycle only") << QVariantMap{{u"dutyCycle"_s, u"DUTY10"_s}} << duty10;

    LoRaRadioConfig swapped;
    // The address is read as hex digits, not as characters: 3000 becomes the two bytes 0x30 0x00,
    // the default 0030 with its bytes swapped.
    swapped.address = hex("3000");
    QTest::addRow("address text") << QVariantMap{{u"address"_s, u"3000"_s}} << swapped;

    // A key that is present but does not convert gives 0, not the default. The preamble shows the
    // difference because its default is 8; the power is 0 by default anyway.
    LoRaRadioConfig unconvertible;
    unconvertible.power = 0;
    unconvertible.preambleLength = 0;
    QTest::addRow("numbers that do not convert")
            << QVariantMap{{u"power"_s, u"strong"_s}, {u"preambleLength"_s, QVariantList()}}
            << unconvertible;

    // Numbers parsed from JSON reach the map as other types than quint32, so this row sends the
    // numeric keys through a conversion.
    LoRaRadioConfig full = lora(9, 8, 2, 12);
    full.address = hex("abcd");
    full.promiscuous = true;
    full.dutyCycle = RadioDutyCycle::Duty1;
    full.maximumReplyLength = 200;
    QTest::addRow("every key, JSON numbers")
            << QJsonDocument::fromJson(
                       R"({"frequency":434000000,"power":20,"bandwidth":8,"spreadingFactor":9,
                           "codingRate":2,"preambleLength":12,"address":"abcd","promiscuous":true,
                           "dutyCycle":"duty1","maximumReplyLength":200})")
                       .toVariant()
                       .toMap()
            << full;
}

void tst_RadioConfigs::loraFromVariant()
{
    QFETCH(QVariantMap, map);
    QFETCH(LoRaRadioConfig, expected);

    QCOMPARE(LoRaRadioConfig::fromVariant(map), expected);
}

void tst_RadioConfigs::loraVariantRoundTrip()
{
    // All ten keys get values other than their defaults, so a key that one side drops or spells
    // differently shows up as a difference. The address begins with a zero byte, which would be
    // lost if it were handled as a C string.
    LoRaRadioConfig config = lora(10, 6, 3, 20);
    config.address = hex("00ff");
    config.promiscuous = true;
    config.dutyCycle = RadioDutyCycle::Duty33;
    config.maximumReplyLength = 12;

    QCOMPARE(LoRaRadioConfig::fromVariant(config.toVariant()), config);
    QCOMPARE(LoRaRadioConfig::fromVariant(
                     QJsonDocument::fromJson(config.toJson().toUtf8()).toVariant()),
             config);
}

void tst_RadioConfigs::loraJson()
{
    // The exact text matters: compact, with the keys in the alphabetical order in which
    // QJsonObject writes them. A renamed key or a changed default fails here.
    QCOMPARE(LoRaRadioConfig().toJson(),
             uR"({"address":"0030","bandwidth":0,"codingRate":0,"dutyCycle":"duty50",)"
             uR"("frequency":0,"maximumReplyLength":64,"power":0,"preambleLength":8,)"
             uR"("promiscuous":false,"spreadingFactor":0})"_s);
}

void tst_RadioConfigs::rs485DefaultVariant()
{
    const QVariantMap map = RS485RadioConfig().toVariant().toMap();

    // The address has to stay a byte array even when it is empty, not turn into text or an invalid
    // value.
    QCOMPARE(map.value(u"address"_s).typeId(), QMetaType::QByteArray);
    QCOMPARE(map,
             (QVariantMap{{u"address"_s, QByteArray()},
                          {u"speed"_s, 9600u},
                          {u"promiscuous"_s, true},
                          {u"autoCrc"_s, false},
                          {u"replyWaitTime"_s, 50u},
                          {u"delayAfterReceive"_s, 0u},
                          {u"packetPartWaitTime"_s, 2u},
                          {u"dutyCycle"_s, u"duty50"_s},
                          {u"dataBits"_s, u"8bits"_s},
                          {u"stopBits"_s, u"1stop"_s},
                          {u"parity"_s, u"none"_s},
                          {u"flowControl"_s, u"none"_s},
                          {u"rawMode"_s, true}}));
}

// Choice texts must match in full apart from their case. MARK is accepted, but 1.5 without "stop"
// and the number 7 without "bits" are unknown and leave the field at its default.
void tst_RadioConfigs::rs485FromVariant_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<RS485RadioConfig>("expected");

    QTest::addRow("empty") << QVariantMap() << RS485RadioConfig();

    RS485RadioConfig mark;
    mark.parity = RS485PortSettings::ParityMark;
    QTest::addRow("parity MARK") << QVariantMap{{u"parity"_s, u"MARK"_s}} << mark;

    QTest::addRow("stop bits 1.5 without unit")
            << QVariantMap{{u"stopBits"_s, u"1.5"_s}} << RS485RadioConfig();
    QTest::addRow("data bits as a number")
            << QVariantMap{{u"dataBits"_s, 7}} << RS485RadioConfig();

    RS485RadioConfig addressed;
    addressed.address = hex("00ff");
    QTest::addRow("address 00ff") << QVariantMap{{u"address"_s, u"00ff"_s}} << addressed;

    // All thirteen fields differ from their defaults. The inputs mix int, double and text (5, 4.0,
    // "120"), which all have to convert, and the address "3001" is four hex digits that become two
    // bytes.
    RS485RadioConfig full;
    full.address = hex("3001");
    full.speed = 115200;
    full.promiscuous = false;
    full.autoCrc = true;
    full.replyWaitTime = 120;
    full.delayAfterReceive = 5;
    full.packetPartWaitTime = 4;
    full.dutyCycle = RadioDutyCycle::Duty25;
    full.dataBits = RS485PortSettings::DataBits7;
    full.stopBits = RS485PortSettings::StopBits1andHalf;
    full.parity = RS485PortSettings::ParityEven;
    full.flowControl = RS485PortSettings::ControlHardware;
    full.rawMode = false;
    QTest::addRow("every key")
            << QVariantMap{{u"address"_s, QByteArray("3001")},
                           {u"speed"_s, 115200},
                           {u"promiscuous"_s, false},
                           {u"autoCrc"_s, true},
                           {u"replyWaitTime"_s, u"120"_s},
                           {u"delayAfterReceive"_s, 5},
                           {u"packetPartWaitTime"_s, 4.0},
                           {u"dutyCycle"_s, u"duty25"_s},
                           {u"dataBits"_s, u"7Bits"_s},
                           {u"stopBits"_s, u"1.5stop"_s},
                           {u"parity"_s, u"even"_s},
                           {u"flowControl"_s, u"hardware"_s},
                           {u"rawMode"_s, false}}
            << full;
}

void tst_RadioConfigs::rs485FromVariant()
{
    QFETCH(QVariantMap, map);
    QFETCH(RS485RadioConfig, expected);

    QCOMPARE(RS485RadioConfig::fromVariant(map), expected);
}

void tst_RadioConfigs::rs485VariantRoundTrip()
{
    // The choices here are ones the "every key" row does not use: 5 data bits, 2 stop bits, space
    // parity and software flow control.
    RS485RadioConfig config;
    config.address = hex("a5");
    config.speed = 19200;
    config.autoCrc = true;
    config.dutyCycle = RadioDutyCycle::Duty1;
    config.dataBits = RS485PortSettings::DataBits5;
    config.stopBits = RS485PortSettings::StopBits2;
    config.parity = RS485PortSettings::ParitySpace;
    config.flowControl = RS485PortSettings::ControlSoftware;
    config.rawMode = false;

    QCOMPARE(RS485RadioConfig::fromVariant(config.toVariant()), config);
}

void tst_RadioConfigs::rs485OutOfRangeChoicesWriteValueZero()
{
    RS485RadioConfig config;
    // The casts put values into the fields that match no choice, one of them below zero, so a
    // lookup by value has to check both ends. toVariant() then writes the same texts as for a
    // default config, which fromVariant() can read back.
    config.dutyCycle = RadioDutyCycle::DutyCycle(9);
    config.dataBits = RS485PortSettings::DataBits(4);
    config.stopBits = RS485PortSettings::StopBits(-1);
    config.parity = RS485PortSettings::Parity(5);
    config.flowControl = RS485PortSettings::FlowControl(3);
    const QVariantMap map = config.toVariant().toMap();

    QCOMPARE(map.value(u"dutyCycle"_s), QVariant(u"duty50"_s));
    QCOMPARE(map.value(u"dataBits"_s), QVariant(u"8bits"_s));
    QCOMPARE(map.value(u"stopBits"_s), QVariant(u"1stop"_s));
    QCOMPARE(map.value(u"parity"_s), QVariant(u"none"_s));
    QCOMPARE(map.value(u"flowControl"_s), QVariant(u"none"_s));
}

// The body has 15 bytes: 8 of mac, 2 of address, 2 of pan, 1 of channel and 2 zero bytes. Address
// and pan go low byte first, so 0xbeef is sent as ef be and the default address 0x3000 as 00 30.
void tst_RadioConfigs::mrfHostConfigBody_data()
{
    QTest::addColumn<MRFRadioConfig>("config");
    QTest::addColumn<QByteArray>("body");

    QTest::addRow("defaults") << MRFRadioConfig() << hex("000000feffa30400" "0030" "0000" "0b" "0000");
    MRFRadioConfig other;
    other.mac = hex("0102030405060708");
    other.address = 0xbeef;
    other.pan = 0x1234;
    other.channel = 26;
    // These two settings are changed and yet leave no mark in the body, whose last two bytes stay
    // 0: they are not sent with it.
    other.promiscuous = true;
    other.dutyCycle = RadioDutyCycle::Duty1;
    QTest::addRow("little-endian words")
            << other << hex("0102030405060708" "efbe" "3412" "1a" "0000");
}

void tst_RadioConfigs::mrfHostConfigBody()
{
    QFETCH(MRFRadioConfig, config);
    QFETCH(QByteArray, body);

    QCOMPARE(config.toHostConfig().toHex(), body.toHex());
    QCOMPARE(config.toHostConfig().size(), 15);
}

// A reply carries one byte in front of the 15-byte body, so 16 bytes are the least that can be
// read. With one byte less the result is a default config, even though mac and address are already
// there.
void tst_RadioConfigs::mrfFromHostConfig_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<MRFRadioConfig>("expected");

    QTest::addRow("empty") << QByteArray() << MRFRadioConfig();
    QTest::addRow("15 bytes") << hex("ff0102030405060708efbe34121a00") << MRFRadioConfig();

    // Promiscuous mode and duty cycle are not in the reply, so they keep their defaults.
    MRFRadioConfig read;
    read.mac = hex("0102030405060708");
    read.address = 0xbeef;
    read.pan = 0x1234;
    read.channel = 26;
    QTest::addRow("16 bytes") << hex("ff0102030405060708efbe34121a0000") << read;
    // 16 + 48 = 64 bytes. What follows the body is ignored.
    QTest::addRow("64-byte report") << hex("ff0102030405060708efbe34121a0000") + QByteArray(48, 'x')
                                    << read;
}

void tst_RadioConfigs::mrfFromHostConfig()
{
    QFETCH(QByteArray, reply);
    QFETCH(MRFRadioConfig, expected);

    QCOMPARE(MRFRadioConfig::fromHostConfig(reply), expected);
}

void tst_RadioConfigs::mrfDefaultVariantAndJson()
{
    const MRFRadioConfig config;

    // The address is a number here, 12288 = 0x3000, whereas the LoRa and RS485 configs hold theirs
    // as bytes. The mac is written as hex text.
    QCOMPARE(config.toVariant().toMap(),
             (QVariantMap{{u"mac"_s, u"000000feffa30400"_s},
                          {u"pan"_s, 0},
                          {u"address"_s, 12288},
                          {u"channel"_s, 11},
                          {u"promiscuous"_s, false},
                          {u"dutyCycle"_s, u"duty50"_s}}));
    QCOMPARE(config.toJson(),
             uR"({"address":12288,"channel":11,"dutyCycle":"duty50","mac":"000000feffa30400",)"
             uR"("pan":0,"promiscuous":false})"_s);
    QCOMPARE(MRFRadioConfig::fromVariant(config.toVariant()), config);
}

void tst_RadioConfigs::mrfFromVariant_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<MRFRadioConfig>("expected");

    QTest::addRow("empty") << QVariantMap() << MRFRadioConfig();

    MRFRadioConfig duty10;
    duty10.dutyCycle = RadioDutyCycle::Duty10;
    QTest::addRow("DUTY10") << QVariantMap{{u"dutyCycle"_s, u"DUTY10"_s}} << duty10;
    // No such choice is known, so the duty cycle stays at its default, Duty50.
    QTest::addRow("duty5") << QVariantMap{{u"dutyCycle"_s, u"duty5"_s}} << MRFRadioConfig();

    // Numbers are cut to the width of the field instead of being refused: 65537 is 0x10001, and
    // its low 16 bits are 1. In the same way 0x1ffff becomes 0xffff below.
    MRFRadioConfig pan1;
    pan1.pan = 1;
    QTest::addRow("pan 65537") << QVariantMap{{u"pan"_s, 65537}} << pan1;

    // The low 8 bits of 267 are 267 - 256 = 11, which is also the default channel.
    QTest::addRow("channel 267") << QVariantMap{{u"channel"_s, 267}} << MRFRadioConfig();

    MRFRadioConfig address;
    address.address = 0xffff;
    QTest::addRow("address 0x1ffff") << QVariantMap{{u"address"_s, 0x1ffff}} << address;

    // The colons are skipped, so the mac still comes out as eight bytes.
    MRFRadioConfig mac;
    mac.mac = hex("0011223344556677");
    QTest::addRow("mac with colons")
            << QVariantMap{{u"mac"_s, u"00:11:22:33:44:55:66:77"_s}} << mac;
    QTest::addRow("mac in upper case")
            << QVariantMap{{u"mac"_s, u"0011223344556677"_s.toUpper()}} << mac;

    MRFRadioConfig promiscuous;
    promiscuous.promiscuous = true;
    QTest::addRow("promiscuous") << QVariantMap{{u"promiscuous"_s, true}} << promiscuous;
}

void tst_RadioConfigs::mrfFromVariant()
{
    QFETCH(QVariantMap, map);
    QFETCH(MRFRadioConfig, expected);

    QCOMPARE(MRFRadioConfig::fromVariant(map), expected);
}

void tst_RadioConfigs::mrfValidity_data()
{
    QTest::addColumn<quint8>("channel");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("valid");

    // Valid are the channels 11 to 26 with a mac of exactly eight bytes. The two mac rows use
    // channel 15, so only the length can fail them.
    const QByteArray eight = MRFRadioConfig().mac;
    QTest::addRow("channel 10") << quint8(10) << eight << false;
    QTest::addRow("channel 11") << quint8(11) << eight << true;
    QTest::addRow("channel 26") << quint8(26) << eight << true;
    QTest::addRow("channel 27") << quint8(27) << eight << false;
    QTest::addRow("channel 0") << quint8(0) << eight << false;
    QTest::addRow("7-byte mac") << quint8(15) << eight.first(7) << false;
    // Adding the char '\0' appends a real zero byte. The string "\0" would append nothing, since
    // it ends at its first character.
    QTest::addRow("9-byte mac") << quint8(15) << eight + '\0' << false;
}

void tst_RadioConfigs::mrfValidity()
{
    QFETCH(quint8, channel);
    QFETCH(QByteArray, mac);
    QFETCH(bool, valid);

    MRFRadioConfig config;
    config.channel = channel;
    config.mac = mac;
    QCOMPARE(config.isValid(), valid);
}

void tst_RadioConfigs::mrfBlank()
{
    const MRFRadioConfig blank = MRFRadioConfig::blank();

    // The mac has its eight bytes, so channel 0 is enough to make a blank config invalid. Blank is
    // not the same as default: mac, address and channel differ, while pan, duty cycle and
    // promiscuous mode agree.
    QVERIFY(!blank.isValid());
    QCOMPARE(blank.address, quint16(0xffff));
    QCOMPARE(blank.mac, QByteArray(8, '\0'));
    QCOMPARE(blank.pan, quint16(0));
    QCOMPARE(blank.channel, quint8(0));
    QCOMPARE(blank.dutyCycle, RadioDutyCycle::Duty50);
    QVERIFY(!blank.promiscuous);
}

// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included here, after the
// class definition.
TARVIK_TEST_MAIN(tst_RadioConfigs)
#include "tst_radioconfigs.moc"
