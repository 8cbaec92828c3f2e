#include "hardware/host_devices/crc16.h"
#include "hardware/host_devices/serialpacket.h"

#include "tarviktest.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class tst_SerialPacket : public QObject
{
    Q_OBJECT

private slots:
    void checkValues_data();
    void checkValues();
    void parse_data();
    void parse();
    void parseThenWriteGivesTheInput_data();
    void parseThenWriteGivesTheInput();
    void crcCheck_data();
    void crcCheck();
    void appendedCrcIsHighByteFirst();
    void crcStaysInThePayload();
    void emptySourceAddress();
    void variantForm();
};

// The catalogue check values of both CRCs over the ASCII digits 1 to 9.
void tst_SerialPacket::checkValues_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<quint16>("modbus");
    QTest::addColumn<quint16>("kermit");

    QTest::addRow("123456789") << QByteArray("123456789") << quint16(0x4B37) << quint16(0x2189);
    QTest::addRow("empty") << QByteArray() << quint16(0xFFFF) << quint16(0x0000);
}

void tst_SerialPacket::checkValues()
{
    QFETCH(QByteArray, input);
    QFETCH(quint16, modbus);
    QFETCH(quint16, kermit);

    QCOMPARE(crc16Modbus(input), modbus);
    QCOMPARE(crc16Kermit(input), kermit);
}

void tst_SerialPacket::parse_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("srcMac");
    QTest::addColumn<QByteArray>("destMac");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");

    QTest::addRow("empty") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                           << false;
    QTest::addRow("truncated address") << hex("0030") << QByteArray() << QByteArray()
                                       << QByteArray() << false;
    QTest::addRow("addresses only") << hex("00301234") << QByteArray() << QByteArray()
                                    << QByteArray() << false;
    QTest::addRow("one payload byte") << hex("0030123401") << hex("0030") << hex("1234")
                                      << hex("01") << true;
    QTest::addRow("command with data") << hex("3000abcd0a0102ff") << hex("3000") << hex("abcd")
                                       << hex("0a0102ff") << true;
}

void tst_SerialPacket::parse()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, srcMac);
    QFETCH(QByteArray, destMac);
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);

    for (const SerialPacket &packet :
         {SerialPacket::parse(input), SerialPacket::fromByteArray(input)}) {
        QCOMPARE(packet.srcMac, srcMac);
        QCOMPARE(packet.destMac, destMac);
        QCOMPARE(packet.payload, payload);
        QCOMPARE(packet.isValid(), valid);
    }
}

void tst_SerialPacket::parseThenWriteGivesTheInput_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::addRow("5 bytes") << hex("0102030405");
    QTest::addRow("with crc") << appendCrc16(hex("30001234aa55"));
    QTest::addRow("long payload") << QByteArray(300, '\x7e');
}

void tst_SerialPacket::parseThenWriteGivesTheInput()
{
    QFETCH(QByteArray, input);

    QCOMPARE(SerialPacket::parse(input).toByteArray(), input);
}

void tst_SerialPacket::crcCheck_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("valid");

    QTest::addRow("digits with 4B37") << QByteArray("123456789\x4B\x37") << true;
    QTest::addRow("check bytes swapped") << QByteArray("123456789\x37\x4B") << false;
    QTest::addRow("one data bit flipped") << QByteArray("123456788\x4B\x37") << false;
    QTest::addRow("empty") << QByteArray() << false;
    QTest::addRow("one byte") << hex("ff") << false;
    // Two bytes could be read as the CRC of nothing (FFFF); they must not pass.
    QTest::addRow("two bytes FFFF") << hex("ffff") << false;
    // Three bytes check the CRC of the first byte alone: CRC-16/MODBUS of 01 is 807E.
    QTest::addRow("three bytes") << hex("01807e") << true;
    QTest::addRow("three bytes wrong") << hex("01807f") << false;
}

void tst_SerialPacket::crcCheck()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, valid);

    QCOMPARE(isCrc16Valid(input), valid);
}

void tst_SerialPacket::appendedCrcIsHighByteFirst()
{
    QCOMPARE(appendCrc16("123456789"), QByteArray("123456789\x4B\x37"));
    QVERIFY(isCrc16Valid(appendCrc16(hex("30001234aa"))));
}

// The receiving gateway checks the whole frame, then drops the last two payload bytes.
void tst_SerialPacket::crcStaysInThePayload()
{
    const QByteArray frame = appendCrc16(hex("300012340a01"));
    const SerialPacket packet = SerialPacket::fromByteArray(frame);

    QCOMPARE(packet.payload, frame.sliced(4));
    QVERIFY(packet.isCrcValid());

    SerialPacket corrupted = packet;
    corrupted.payload[0] = '\x0b';
    QVERIFY(!corrupted.isCrcValid());
}

void tst_SerialPacket::emptySourceAddress()
{
    SerialPacket packet;
    packet.destMac = hex("1234");
    packet.payload = hex("0a0b");

    QCOMPARE(packet.toByteArray(), hex("12340a0b"));
}

void tst_SerialPacket::variantForm()
{
    const QVariantMap map = SerialPacket::parse(hex("3000ABCD0AFF")).toVariant().toMap();

    QCOMPARE(map, (QVariantMap{{u"srcMac"_s, u"3000"_s},
                               {u"destMac"_s, u"abcd"_s},
                               {u"payload"_s, u"0aff"_s}}));
}

TARVIK_TEST_MAIN(tst_SerialPacket)
#include "tst_serialpacket.moc"
