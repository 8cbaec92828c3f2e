/*
 * Checks how the power table and the lists of MRF, LoRa and RS-485 rows are written to variant
 * maps and read back. Two starting points are kept apart throughout: a default-constructed record
 * holds useful defaults, whereas a key absent from a map reads as zero, false or empty.
 * Enumerations travel as plain numbers, and a number outside the enumeration reads as 0. The last
 * test covers the two lookup maps derived from the power table.
 */
#include "model/settings.h"

#include "tarviktest.h"

#include <QJsonDocument>
#include <QMetaEnum>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

using PercentMap = QMap<int, quint8>;
using ByteMap = QMap<quint8, int>;

// Arguments run from 100 percent down to 0, the opposite of the lookup maps further down, which
// are listed from 0 upwards.
PwmSettings table(quint8 b100, quint8 b80, quint8 b60, quint8 b40, quint8 b20, quint8 b0)
{
    PwmSettings pwm;
    pwm.byteFor100Power = b100;
    pwm.byteFor80Power = b80;
    pwm.byteFor60Power = b60;
    pwm.byteFor40Power = b40;
    pwm.byteFor20Power = b20;
    pwm.byteFor0Power = b0;
    return pwm;
}

} // namespace

class tst_SettingsMap : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void enumerationsByNumber();
    void defaultSettingsWrite();
    void emptyMapReadsZeros();
    void powerTableBytesKeepLowBits_data();
    void powerTableBytesKeepLowBits();
    void mrfRow_data();
    void mrfRow();
    void loraRow();
    void rs485Row_data();
    void rs485Row();
    void choicesOutsideTheirEnumeration_data();
    void choicesOutsideTheirEnumeration();
    void rowsKeepTheirOrder();
    void roundTrip();
    void writtenValueKinds();
    void lookupMaps_data();
    void lookupMaps();
};

void tst_SettingsMap::defaults()
{
    const Settings settings;
    // The default table is linear, 51 for each 20 percent: 80 percent gives 4 x 51 = 204 and 100
    // percent gives 255.
    QCOMPARE(settings.pwm, table(255, 204, 153, 102, 51, 0));
    QVERIFY(settings.mrf.empty());
    QVERIFY(settings.lora.empty());
    QVERIFY(settings.rs485.empty());

    const MrfSettings mrf;
    QCOMPARE(mrf.hostChannel, quint8(15));
    QCOMPARE(mrf.hostAddress, quint16(0x3000));
    QCOMPARE(mrf.hostPan, quint16(0));
    QCOMPARE(mrf.dutyCycle, RadioDutyCycle::Duty50);

    const LoraSettings lora;
    QCOMPARE(lora.frequency, quint64(434000000));
    QCOMPARE(lora.power, 30u);
    QCOMPARE(lora.bandwidth, 9u);
    QCOMPARE(lora.spreadingFactor, 6u);
    QCOMPARE(lora.codingRate, 4u);
    QCOMPARE(lora.address, quint16(0x3000));
    QCOMPARE(lora.maximumReplyLength, 64u);
    QVERIFY(lora.portName.isEmpty());

    const Rs485Settings rs485;
    QCOMPARE(rs485.speed, 9600u);
    QCOMPARE(rs485.replyWaitTime, 50u);
    QCOMPARE(rs485.address, quint16(0x3000));
    QVERIFY(rs485.portName.isEmpty());
    QVERIFY(!rs485.rawMode);
    // The casts compare the raw number, which is what a stored row holds for a choice nobody has
    // set.
    QCOMPARE(int(rs485.dutyCycle), 0);
    QCOMPARE(int(rs485.dataBits), 0);
    QCOMPARE(int(rs485.stopBits), 0);
    QCOMPARE(int(rs485.parity), 0);
    QCOMPARE(int(rs485.flowControl), 0);
}

void tst_SettingsMap::enumerationsByNumber()
{
    // The rows store these numbers; the meta-object names are what logs and QML see.
    const QMetaEnum duty = QMetaEnum::fromType<RadioDutyCycle::DutyCycle>();
    // Giving a name another number would make rows already stored mean a different choice. The
    // count also catches a name that is added or removed.
    QCOMPARE(duty.keyCount(), 6);
    QCOMPARE(duty.valueToKey(1), "Duty100");
    QCOMPARE(duty.valueToKey(5), "Duty1");
    QCOMPARE(QMetaEnum::fromType<RS485PortSettings::DataBits>().valueToKey(3), "DataBits5");
    QCOMPARE(QMetaEnum::fromType<RS485PortSettings::StopBits>().valueToKey(1), "StopBits1andHalf");
    QCOMPARE(QMetaEnum::fromType<RS485PortSettings::Parity>().valueToKey(4), "ParityMark");
    QCOMPARE(QMetaEnum::fromType<RS485PortSettings::FlowControl>().valueToKey(2),
             "ControlSoftware");
}

void tst_SettingsMap::defaultSettingsWrite()
{
    const QVariantMap map = Settings::toVariant(Settings()).toMap();
    // All four keys are written, with empty lists for the kinds that have no rows. The keys come
    // sorted from the map.
    QCOMPARE(map.keys(), (QStringList{u"lora"_s, u"mrf"_s, u"pwm"_s, u"rs485"_s}));
    const QVariantMap expectedPwm{{u"byteFor100Power"_s, 255}, {u"byteFor80Power"_s, 204},
                                  {u"byteFor60Power"_s, 153},  {u"byteFor40Power"_s, 102},
                                  {u"byteFor20Power"_s, 51},   {u"byteFor0Power"_s, 0}};
    QCOMPARE(map.value(u"pwm"_s).toMap(), expectedPwm);
    QCOMPARE(map.value(u"mrf"_s).toList(), QVariantList());
    QCOMPARE(map.value(u"lora"_s).toList(), QVariantList());
    QCOMPARE(map.value(u"rs485"_s).toList(), QVariantList());
}

void tst_SettingsMap::emptyMapReadsZeros()
{
    // An absent key is read as well: the power table becomes all zeros, not the default.
    const Settings settings = Settings::fromVariant(QVariantMap());
    QCOMPARE(settings.pwm, table(0, 0, 0, 0, 0, 0));
    QVERIFY(settings.mrf.empty() && settings.lora.empty() && settings.rs485.empty());
    // A value that is not a map is treated like an empty one; it is not an error and does not
    // bring the defaults back.
    QCOMPARE(Settings::fromVariant(u"not a map"_s).pwm, table(0, 0, 0, 0, 0, 0));

    // The same rule holds inside a row: one key is present, yet the missing channel reads 0 and
    // not the 15 of a new MrfSettings.
    const MrfSettings mrf = MrfSettings::fromVariant(json(R"({"hostAddress": 1})"));
    QCOMPARE(mrf.hostChannel, quint8(0));
}

void tst_SettingsMap::powerTableBytesKeepLowBits_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");

    // Values are cut to their low 8 bits and not clamped at 255: 256 leaves 0, 300 - 256 leaves
    // 44, and -1, with all bits set, leaves 255. Text is converted to a number first, and text
    // that is no number counts as 0.
    QTest::addRow("256") << QVariant(256) << 0;
    QTest::addRow("300") << QVariant(300) << 44;
    QTest::addRow("-1") << QVariant(-1) << 255;
    QTest::addRow("text number") << QVariant(u"17"_s) << 17;
    QTest::addRow("text") << QVariant(u"abc"_s) << 0;
}

void tst_SettingsMap::powerTableBytesKeepLowBits()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    // This function takes the inner map with the byte keys, not the whole settings map that holds
    // it under "pwm".
    const PwmSettings pwm
            = Settings::powerTableFromVariant(QVariantMap{{u"byteFor100Power"_s, value}});
    QCOMPARE(int(pwm.byteFor100Power), expected);
}

void tst_SettingsMap::mrfRow_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("pan");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("duty");

    // JSON has no hexadecimal, so the address is given in decimal: 12288 is 0x3000.
    QTest::addRow("plain") << json(R"({"hostAddress": 12288, "hostPan": 7, "hostChannel": 26,
                                       "dutyCycle": 4})")
                           << 0x3000 << 7 << 26 << 4;
    // Address and PAN keep 16 bits, the channel 8: 74565 is 0x12345 and leaves 0x2345, 65537 is
    // 0x10001 and leaves 1, 270 - 256 leaves 14. The duty cycle is not in the map and reads 0.
    QTest::addRow("wide values keep low bits")
            << json(R"({"hostAddress": 74565, "hostPan": 65537, "hostChannel": 270})") << 0x2345
            << 1 << 14 << 0;
    // Unlike the plain numbers above, a choice is checked against its range: 9 lies past the last
    // value, 5, and gives 0, not some of its bits.
    QTest::addRow("duty cycle outside its enumeration reads as the default")
            << json(R"({"dutyCycle": 9})") << 0 << 0 << 0 << 0;
    QTest::addRow("last duty cycle") << json(R"({"dutyCycle": 5})") << 0 << 0 << 0 << 5;
}

void tst_SettingsMap::mrfRow()
{
    QFETCH(QVariantMap, map);
    QFETCH(int, address);
    QFETCH(int, pan);
    QFETCH(int, channel);
    QFETCH(int, duty);

    const MrfSettings row = MrfSettings::fromVariant(map);
    // QCOMPARE wants the same type on both sides, so the narrow fields and the enumeration are
    // widened to match the int columns.
    QCOMPARE(int(row.hostAddress), address);
    QCOMPARE(int(row.hostPan), pan);
    QCOMPARE(int(row.hostChannel), channel);
    QCOMPARE(int(row.dutyCycle), duty);
}

void tst_SettingsMap::loraRow()
{
    LoraSettings row;
    row.frequency = 434000000;
    QCOMPARE(LoraSettings::fromVariant(LoraSettings::toVariant(row)), row);

    // Needs more than 32 bits.
    row.frequency = 0x1'2345'6789ULL;
    row.portName = u"ttyUSB0"_s;
    row.dutyCycle = RadioDutyCycle::Duty1;
    // Cut to 32 bits, the frequency would come back as 0x23456789. Whole rows are compared, so the
    // other fields must survive along with it.
    QCOMPARE(LoraSettings::fromVariant(LoraSettings::toVariant(row)), row);

    const LoraSettings fromJson = LoraSettings::fromVariant(
            json(R"({"frequency": 868100000, "power": 14, "bandwidth": 7})"));
    QCOMPARE(fromJson.frequency, quint64(868100000));
    QCOMPARE(fromJson.power, 14u);
    QCOMPARE(fromJson.bandwidth, 7u);
    // Keys left out read 0 here as well, although a new LoraSettings starts with a spreading
    // factor of 6 and address 0x3000.
    QCOMPARE(fromJson.spreadingFactor, 0u);
    QCOMPARE(fromJson.address, quint16(0));
    QVERIFY(fromJson.portName.isEmpty());
}

void tst_SettingsMap::rs485Row_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<bool>("rawMode");
    QTest::addColumn<int>("dataBits");
    QTest::addColumn<QString>("portName");

    QTest::addRow("empty map") << QVariantMap() << false << 0 << QString();
    // The flag need not be a JSON boolean: the number 1 and the text "true" both switch it on.
    QTest::addRow("raw mode as number") << json(R"({"rawMode": 1})") << true << 0 << QString();
    QTest::addRow("raw mode as text") << json(R"({"rawMode": "true"})") << true << 0 << QString();
    QTest::addRow("data bits and port")
            << json(R"({"dataBits": 2, "portName": "ttyS1"})") << false << 2 << u"ttyS1"_s;
}

void tst_SettingsMap::rs485Row()
{
    QFETCH(QVariantMap, map);
    QFETCH(bool, rawMode);
    QFETCH(int, dataBits);
    QFETCH(QString, portName);

    const Rs485Settings row = Rs485Settings::fromVariant(map);
    QCOMPARE(row.rawMode, rawMode);
    QCOMPARE(int(row.dataBits), dataBits);
    QCOMPARE(row.portName, portName);
    // Only the empty map can claim this for every field: speed and address become 0, not the 9600
    // and 0x3000 of a new row.
    if (map.isEmpty()) {
        QCOMPARE(row.speed, 0u);
        QCOMPARE(row.address, quint16(0));
    }
}

// A number that names no choice reads as the choice's default, never as a value the
// enumeration does not have; every named value is kept.
void tst_SettingsMap::choicesOutsideTheirEnumeration_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("expected");

    // Adds four rows per key from its highest valid number. For "dutyCycle" with last value 5, the
    // number 5 stays 5, while 6, -1 and the oversized number are expected as 0.
    const auto rows = [](const char *key, int last) {
        const QString name = QString::fromLatin1(key);
        QTest::addRow("%s last", key) << name << qint64(last) << last;
        QTest::addRow("%s past the last", key) << name << qint64(last + 1) << 0;
        QTest::addRow("%s negative", key) << name << qint64(-1) << 0;
        // 2^32 + 1 has 1 as its low 32 bits, which is a valid choice for these keys. A reader that
        // narrowed the number before checking the range would return 1 and not 0.
        QTest::addRow("%s past 32 bits", key) << name << (qint64(1) << 32) + 1 << 0;
    };
    // Each call names the highest enumerator. When one is added after it, the call has to change
    // too, or the "past the last" row expects 0 for a number that has become valid.
    rows("dutyCycle", RadioDutyCycle::Duty1);
    rows("dataBits", RS485PortSettings::DataBits5);
    rows("stopBits", RS485PortSettings::StopBits2);
    rows("parity", RS485PortSettings::ParityMark);
    rows("flowControl", RS485PortSettings::ControlSoftware);
}

void tst_SettingsMap::choicesOutsideTheirEnumeration()
{
    QFETCH(QString, key);
    QFETCH(qint64, number);
    QFETCH(int, expected);

    const QVariantMap map{{key, number}};
    const Rs485Settings rs485 = Rs485Settings::fromVariant(map);
    // Picks the field that belongs to the key. Whatever is not matched falls through to
    // flowControl, so a further key needs a branch of its own.
    const int read = key == u"dutyCycle"_s       ? int(rs485.dutyCycle)
                     : key == u"dataBits"_s    ? int(rs485.dataBits)
                     : key == u"stopBits"_s    ? int(rs485.stopBits)
                     : key == u"parity"_s      ? int(rs485.parity)
                                               : int(rs485.flowControl);
    QCOMPARE(read, expected);
    // The duty cycle is the one key here that the radio rows share, so the same map is read as
    // each of them and must give the same result.
    if (key == u"dutyCycle"_s) {
        QCOMPARE(int(MrfSettings::fromVariant(map).dutyCycle), expected);
        QCOMPARE(int(LoraSettings::fromVariant(map).dutyCycle), expected);
    }
}

void tst_SettingsMap::rowsKeepTheirOrder()
{
    const Settings settings = Settings::fromVariant(json(R"({
        "lora": [{"portName": "first"}, {"portName": "second"}],
        "rs485": [{"speed": 1200}]
    })"));
    // The size is checked before the rows are indexed; on a mismatch QCOMPARE leaves the test.
    QCOMPARE(settings.lora.size(), size_t(2));
    QCOMPARE(settings.lora[0].portName, u"first"_s);
    // The row's position is the gateway's index.
    QCOMPARE(settings.lora[1].portName, u"second"_s);
    QCOMPARE(settings.rs485.size(), size_t(1));
    QCOMPARE(settings.rs485[0].speed, 1200u);
    QVERIFY(settings.mrf.empty());
}

void tst_SettingsMap::roundTrip()
{
    Settings settings;
    // Six different bytes, none of them a default: two keys swapped, or a key skipped, would
    // change the table.
    settings.pwm = table(250, 200, 150, 100, 50, 1);
    MrfSettings mrf;
    mrf.hostPan = 0xbeef;
    mrf.dutyCycle = RadioDutyCycle::Duty10;
    // Two unlike rows, the second all defaults, so the trip also shows that the rows keep their
    // places.
    settings.mrf = {mrf, MrfSettings()};
    settings.lora = {LoraSettings()};
    Rs485Settings rs485;
    rs485.parity = RS485PortSettings::ParityOdd;
    rs485.stopBits = RS485PortSettings::StopBits2;
    rs485.flowControl = RS485PortSettings::ControlHardware;
    rs485.rawMode = true;
    rs485.portName = u"ttyS0"_s;
    settings.rs485 = {rs485};

    QCOMPARE(Settings::fromVariant(Settings::toVariant(settings)), settings);
    // Through JSON as QML and files see it.
    const QVariant viaJson = QJsonDocument::fromVariant(Settings::toVariant(settings)).toVariant();
    // After JSON the numbers no longer carry the unsigned, int or 64-bit types they were written
    // with, so the reader has to accept whichever numeric type arrives.
    QCOMPARE(Settings::fromVariant(viaJson), settings);
}

void tst_SettingsMap::writtenValueKinds()
{
    const QVariantMap lora = LoraSettings::toVariant(LoraSettings()).toMap();
    // These types are part of the written form. The frequency needs 64 bits, while the 16-bit
    // address is widened to a plain int.
    QCOMPARE(lora.value(u"frequency"_s).typeId(), QMetaType::ULongLong);
    QCOMPARE(lora.value(u"power"_s).typeId(), QMetaType::UInt);
    QCOMPARE(lora.value(u"address"_s).typeId(), QMetaType::Int);
    QCOMPARE(lora.value(u"portName"_s).typeId(), QMetaType::QString);
    // The number of keys is fixed so that a field added to the row and its map makes this fail
    // until the expectation is updated.
    QCOMPARE(lora.size(), 9);

    const QVariantMap rs485 = Rs485Settings::toVariant(Rs485Settings()).toMap();
    QCOMPARE(rs485.value(u"rawMode"_s).typeId(), QMetaType::Bool);
    // An enumeration is written as a bare int and not as its enum type, in keeping with the
    // numbers that rows store.
    QCOMPARE(rs485.value(u"dataBits"_s).typeId(), QMetaType::Int);
    QCOMPARE(rs485.value(u"speed"_s).typeId(), QMetaType::UInt);
    QCOMPARE(rs485.size(), 10);

    QCOMPARE(MrfSettings::toVariant(MrfSettings()).toMap().size(), 4);
}

void tst_SettingsMap::lookupMaps_data()
{
    QTest::addColumn<PwmSettings>("pwm");
    QTest::addColumn<PercentMap>("percentToByte");
    QTest::addColumn<ByteMap>("byteToPercent");

    QTest::addRow("default") << PwmSettings() << PercentMap{{0, 0},    {20, 51},  {40, 102},
                                                            {60, 153}, {80, 204}, {100, 255}}
                             << ByteMap{{0, 0},    {51, 20},  {102, 40},
                                        {153, 60}, {204, 80}, {255, 100}};
    // 80 and 100 percent share byte 255, which can be a key only once, so the reverse map has five
    // entries. The lower percentage wins: 100 percent gives 255, and 255 gives back 80.
    QTest::addRow("shared byte maps to the lower percentage")
            << table(255, 255, 153, 102, 51, 0)
            << PercentMap{{0, 0}, {20, 51}, {40, 102}, {60, 153}, {80, 255}, {100, 255}}
            << ByteMap{{0, 0}, {51, 20}, {102, 40}, {153, 60}, {255, 80}};
    // The bytes need not rise with the percentage. With the table turned round, 0 percent gives
    // 255, and byte 255 leads back to 0.
    QTest::addRow("falling bytes")
            << table(0, 51, 102, 153, 204, 255)
            << PercentMap{{0, 255}, {20, 204}, {40, 153}, {60, 102}, {80, 51}, {100, 0}}
            << ByteMap{{0, 100}, {51, 80}, {102, 60}, {153, 40}, {204, 20}, {255, 0}};
}

void tst_SettingsMap::lookupMaps()
{
    QFETCH(PwmSettings, pwm);
    QFETCH(PercentMap, percentToByte);
    QFETCH(ByteMap, byteToPercent);

    // Both maps are built from the same table, and they are inverses of each other only while no
    // two percentages share a byte.
    QCOMPARE(pwm.percentToByteMap(), percentToByte);
    QCOMPARE(pwm.byteToPercentMap(), byteToPercent);
}

TARVIK_TEST_MAIN(tst_SettingsMap)
#include "tst_settingsmap.moc"
