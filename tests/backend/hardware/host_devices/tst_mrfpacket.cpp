/*
 * Pins the byte layouts of an MRF packet in both directions. The receive form is a length byte,
 * header, payload, check sequence and an optional pair of link quality and signal strength;
 * fromByteArray reads it and toAirFrame writes it without that pair. The transmit form starts with
 * two length bytes and has no check sequence; toByteArray writes it and fromSentBytes reads it.
 * Tables give known frames and limits, and a round trip ties the two forms together. Multi-byte
 * fields stay in the order they have on the air, low byte first.
 */
#include "hardware/host_devices/mrfpacket.h"
#include "hardware/host_devices/mrfradioconfig.h"

#include "tarviktest.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Received frames whose check sequences were worked out apart from this code: a short
// frame with link quality D2 and signal strength B4, and a long one without either.
const QByteArray shortFrame = hex("0f0188073412ffff341200300a0b4767d2b4");
// The length 1a is 26 and counts everything after itself: 23 header bytes, 1 payload byte and 2
// check bytes. In the short frame, 0f is 15 = 11 + 2 + 2.
const QByteArray longFrame
        = hex("1a01cc2a000011223344556677880000000000feffa3040005db5a");

// Anchored to the start only, because the message goes on with byte counts and the buffer, which
// differ from case to case.
const QRegularExpression shortageWarning(u"^Byte consumer trying to consume"_s);

// With short addresses the transmit form is 13 bytes longer than the payload: two length bytes and
// an 11 byte header.
MRFPacket shortPacket(qsizetype payloadSize)
{
    MRFPacket packet(MRFRadioConfig(), MRFPacket::Short);
    packet.destMac = hex("ffff");
    packet.payload = QByteArray(payloadSize, '\x55');
    return packet;
}

} // namespace

// Both types are used as table columns, so they must be declared as meta types before addColumn
// and QFETCH name them.
Q_DECLARE_METATYPE(MRFPacket::AddressMode)
Q_DECLARE_METATYPE(MRFPacket)

class tst_MRFPacket : public QObject
{
    Q_OBJECT

private slots:
    void receivedFrames_data();
    void receivedFrames();
    void refusedFrames_data();
    void refusedFrames();
    void headerWithoutAddresses_data();
    void headerWithoutAddresses();
    void transmitForm_data();
    void transmitForm();
    void transmitSizeLimit_data();
    void transmitSizeLimit();
    void sentBytesReadBack_data();
    void sentBytesReadBack();
    void airFrameOfTheReceivedExample();
    void sentBytesTooShort();
    void controlWords();
    void variantForm();
};

// A frame needs L + 1 bytes to be complete and L + 3 to carry quality and strength. For the short
// frame with L = 15 these are 16 and 18 bytes; with 16 or 17 both values must read as 0.
void tst_MRFPacket::receivedFrames_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<MRFPacket::AddressMode>("mode");
    QTest::addColumn<int>("seqNumber");
    QTest::addColumn<QByteArray>("destPan");
    QTest::addColumn<QByteArray>("destMac");
    QTest::addColumn<QByteArray>("srcPan");
    QTest::addColumn<QByteArray>("srcMac");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("crcValid");
    QTest::addColumn<int>("lqi");
    QTest::addColumn<int>("rssi");

    QTest::addRow("short, quality and strength")
            << shortFrame << MRFPacket::Short << 7 << hex("3412") << hex("ffff") << hex("3412")
            << hex("0030") << hex("0a0b") << true << 0xd2 << 0xb4;
    QTest::addRow("short, no trailing bytes")
            << shortFrame.chopped(2) << MRFPacket::Short << 7 << hex("3412") << hex("ffff")
            << hex("3412") << hex("0030") << hex("0a0b") << true << 0 << 0;
    // n = L + 2: one trailing byte is not enough for the pair.
    QTest::addRow("short, one trailing byte")
            << shortFrame.chopped(1) << MRFPacket::Short << 7 << hex("3412") << hex("ffff")
            << hex("3412") << hex("0030") << hex("0a0b") << true << 0 << 0;
    // Bytes after the pair belong to nothing and must not reach the payload.
    QTest::addRow("surplus input") << shortFrame + hex("deadbeef") << MRFPacket::Short << 7
                                   << hex("3412") << hex("ffff") << hex("3412") << hex("0030")
                                   << hex("0a0b") << true << 0xd2 << 0xb4;
    QTest::addRow("long") << longFrame << MRFPacket::Long << 0x2a << hex("0000")
                          << hex("1122334455667788") << hex("0000") << hex("000000feffa30400")
                          << hex("05") << true << 0 << 0;

    QByteArray corruptedPayload = shortFrame;
    // Index 12 is the first payload byte, after 1 length byte and 11 header bytes. The frame is
    // still parsed, and the changed payload is returned with crcValid false.
    corruptedPayload[12] = '\x0c';
    QTest::addRow("bad check sequence")
            << corruptedPayload << MRFPacket::Short << 7 << hex("3412") << hex("ffff")
            << hex("3412") << hex("0030") << hex("0c0b") << false << 0xd2 << 0xb4;
    QByteArray swappedFcs = shortFrame;
    // The check sequence sits at 14 and 15, behind two payload bytes. Swapping 47 67 to 67 47
    // shows that only low byte first is accepted.
    std::swap(swappedFcs[14], swappedFcs[15]);
    QTest::addRow("check sequence high byte first")
            << swappedFcs << MRFPacket::Short << 7 << hex("3412") << hex("ffff") << hex("3412")
            << hex("0030") << hex("0a0b") << false << 0xd2 << 0xb4;
}

void tst_MRFPacket::receivedFrames()
{
    QFETCH(QByteArray, input);
    QFETCH(MRFPacket::AddressMode, mode);
    QFETCH(int, seqNumber);
    QFETCH(QByteArray, destPan);
    QFETCH(QByteArray, destMac);
    QFETCH(QByteArray, srcPan);
    QFETCH(QByteArray, srcMac);
    QFETCH(QByteArray, payload);
    QFETCH(bool, crcValid);
    QFETCH(int, lqi);
    QFETCH(int, rssi);

    // Turns any shortage warning into a failure: the parser has to decide by size whether the
    // trailing pair is present, not by trying to read it.
    QTest::failOnWarning(shortageWarning);
    const MRFPacket packet = MRFPacket::fromByteArray(input);

    QCOMPARE(packet.addressMode, mode);
    // Also holds in the rows with a bad check sequence: isValid tells whether the frame could be
    // parsed, and callers must look at crcValid separately.
    QVERIFY(packet.isValid());
    QCOMPARE(int(packet.seqNumber), seqNumber);
    QCOMPARE(packet.destPan, destPan);
    QCOMPARE(packet.destMac, destMac);
    QCOMPARE(packet.srcPan, srcPan);
    QCOMPARE(packet.srcMac, srcMac);
    QCOMPARE(packet.payload, payload);
    QCOMPARE(packet.crcValid, crcValid);
    QCOMPARE(int(packet.lqi), lqi);
    QCOMPARE(int(packet.rssi), rssi);
}

void tst_MRFPacket::refusedFrames_data()
{
    QTest::addColumn<QByteArray>("input");

    QTest::addRow("empty") << QByteArray();
    QTest::addRow("one byte") << hex("05");
    QTest::addRow("two bytes") << hex("0101");
    QTest::addRow("length zero") << hex("000188070000");
    // The length byte promises more than arrived.
    QTest::addRow("truncated by one") << shortFrame.first(15);
    // Six bytes remain where the length byte 0f calls for 16, so the frame is refused although its
    // control word is intact.
    QTest::addRow("truncated header") << shortFrame.first(6);
    QTest::addRow("length 255, 3 bytes") << hex("ff0188");
    // The length is right here, with 5 announced and 5 following, so only the control word can
    // cause the refusal. Bytes 88 01 read low byte first give 0x0188, not 0x8801.
    QTest::addRow("frame control 0x0188") << hex("05880107aabb");
    QTest::addRow("frame control zero") << hex("05000007aabb");
}

void tst_MRFPacket::refusedFrames()
{
    QFETCH(QByteArray, input);

    // Refused before any field is read, so not a single shortage is reported.
    QTest::failOnWarning(shortageWarning);
    const MRFPacket packet = MRFPacket::fromByteArray(input);

    QCOMPARE(packet.addressMode, MRFPacket::Invalid);
    QVERIFY(!packet.isValid());
    QVERIFY(packet.destMac.isEmpty());
    QVERIFY(packet.srcMac.isEmpty());
    QVERIFY(packet.payload.isEmpty());
    // A refused packet has no transmit form either: the result is empty rather than a frame with
    // blank fields.
    QCOMPARE(packet.toByteArray(), QByteArray());
}

void tst_MRFPacket::headerWithoutAddresses_data()
{
    QTest::addColumn<QByteArray>("fcs");
    QTest::addColumn<bool>("crcValid");

    // 6C6F is the CRC-16/KERMIT of 01 88 07.
    QTest::addRow("matching") << hex("6f6c") << true;
    QTest::addRow("other bytes") << hex("aabb") << false;
    QTest::addRow("high byte first") << hex("6c6f") << false;
}

// A frame that ends after the sequence number: each of the four address reads asks for
// two bytes when none are left, warns, and leaves its field empty.
void tst_MRFPacket::headerWithoutAddresses()
{
    QFETCH(QByteArray, fcs);
    QFETCH(bool, crcValid);

    // Each call accounts for one message, so four address reads need four of them. The quoted
    // buffer ends at 07, which shows that the check sequence was already cut off when the
    // addresses were read.
    for (int i = 0; i < 4; ++i) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^Byte consumer trying to consume 2 bytes "
                                                "when only 0 bytes are left in: \"05018807\""_s));
    }
    // The length 5 covers just the control word, the sequence number and the check sequence.
    const MRFPacket packet = MRFPacket::fromByteArray(hex("05018807") + fcs);

    QCOMPARE(packet.addressMode, MRFPacket::Short);
    QCOMPARE(packet.controlFrame(), quint16(0x8801));
    QCOMPARE(int(packet.seqNumber), 7);
    QVERIFY(packet.destPan.isEmpty());
    QVERIFY(packet.destMac.isEmpty());
    QVERIFY(packet.srcPan.isEmpty());
    QVERIFY(packet.srcMac.isEmpty());
    QVERIFY(packet.payload.isEmpty());
    // The check result does not depend on the missing addresses; it covers the three bytes that
    // are there.
    QCOMPARE(packet.crcValid, crcValid);
    QCOMPARE(int(packet.rssi), 0);
    QCOMPARE(int(packet.lqi), 0);
}

void tst_MRFPacket::transmitForm_data()
{
    QTest::addColumn<MRFPacket::AddressMode>("mode");
    QTest::addColumn<QByteArray>("destMac");
    QTest::addColumn<QByteArray>("expected");

    // Default port: PAN 0000, short address 3000 (00 30 on the air), long address
    // 000000feffa30400.
    QTest::addRow("short") << MRFPacket::Short << hex("ffff")
                           << hex("0b0d0188000000ffff000000300a0b");
    // The first byte is the header length and the second adds the payload: 0x17 is 23 = 2 + 1 + 2
    // + 8 + 2 + 8, and 0x19 is 25. In the short row the same two bytes are 0b for 11 and 0d for
    // 13.
    QTest::addRow("long") << MRFPacket::Long << hex("1122334455667788")
                          << hex("1719" "01cc" "00" "0000" "1122334455667788" "0000"
                                 "000000feffa30400" "0a0b");
}

void tst_MRFPacket::transmitForm()
{
    QFETCH(MRFPacket::AddressMode, mode);
    QFETCH(QByteArray, destMac);
    QFETCH(QByteArray, expected);

    // The constructor supplies both PANs, the source address and sequence number 0, so only the
    // destination address and the payload are set by hand.
    MRFPacket packet(MRFRadioConfig(), mode);
    packet.destMac = destMac;
    packet.payload = hex("0a0b");

    // Compared as hex text so that a mismatch prints readable bytes.
    QCOMPARE(packet.toByteArray().toHex(), expected.toHex());
}

void tst_MRFPacket::transmitSizeLimit_data()
{
    QTest::addColumn<qsizetype>("payloadSize");
    QTest::addColumn<qsizetype>("size");

    // 115 + 13 = 128 is the largest size accepted; one more payload byte makes 129.
    QTest::addRow("115 payload bytes: 128") << qsizetype(115) << qsizetype(128);
    QTest::addRow("116 payload bytes: refused") << qsizetype(116) << qsizetype(0);
    QTest::addRow("117 payload bytes: refused") << qsizetype(117) << qsizetype(0);
}

void tst_MRFPacket::transmitSizeLimit()
{
    QFETCH(qsizetype, payloadSize);
    QFETCH(qsizetype, size);

    const MRFPacket packet = shortPacket(payloadSize);
    if (size == 0) {
        // Two messages are expected because toByteArray and toAirFrame each refuse and warn once.
        // An expected message that never comes fails the test too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Packet is too big! Ignoring"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Packet is too big! Ignoring"_s));
    }
    QCOMPARE(packet.toByteArray().size(), size);
    QCOMPARE(packet.toAirFrame().isEmpty(), size == 0);
}

void tst_MRFPacket::sentBytesReadBack_data()
{
    QTest::addColumn<MRFPacket>("packet");

    MRFRadioConfig config;
    // The two bytes of the PAN and of the address differ, so a swapped pair cannot go unnoticed.
    config.pan = 0x1234;
    config.address = 0xbeef;
    MRFPacket shortOne(config, MRFPacket::Short);
    // A sequence number above 127 shows up a byte that is read back as signed.
    shortOne.seqNumber = 200;
    shortOne.destMac = hex("0100");
    shortOne.payload = hex("0a0b0c");
    QTest::addRow("short") << shortOne;

    MRFPacket longOne(config, MRFPacket::Long);
    longOne.seqNumber = 1;
    longOne.destMac = hex("8877665544332211");
    // 100 payload bytes with the 23 byte header and two length bytes make 125, still under the
    // limit.
    longOne.payload = QByteArray(100, '\x42');
    QTest::addRow("long, large payload") << longOne;

    MRFPacket noPayload(config, MRFPacket::Short);
    // Without payload both length bytes are equal, 11 and 11, and reading back must give an empty
    // payload.
    noPayload.destMac = hex("ffff");
    QTest::addRow("no payload") << noPayload;

    QTest::addRow("largest") << shortPacket(115);
}

void tst_MRFPacket::sentBytesReadBack()
{
    QFETCH(MRFPacket, packet);

    QTest::failOnWarning(shortageWarning);
    const MRFPacket back = MRFPacket::fromSentBytes(packet.toByteArray());

    QCOMPARE(back.addressMode, packet.addressMode);
    QCOMPARE(back.seqNumber, packet.seqNumber);
    QCOMPARE(back.destPan, packet.destPan);
    QCOMPARE(back.destMac, packet.destMac);
    QCOMPARE(back.srcPan, packet.srcPan);
    QCOMPARE(back.srcMac, packet.srcMac);
    QCOMPARE(back.payload, packet.payload);
    // The transmit form carries no check sequence, so a packet read from it counts as valid, while
    // quality and strength stay 0.
    QVERIFY(back.crcValid);
    QCOMPARE(int(back.rssi), 0);
    QCOMPARE(int(back.lqi), 0);
    // Goes through the other form as well: the air frame has a real check sequence, and parsing it
    // must give an equal packet.
    QCOMPARE(MRFPacket::fromByteArray(packet.toAirFrame()), back);
}

// The transmit side must produce, byte for byte, the frame of the received example.
void tst_MRFPacket::airFrameOfTheReceivedExample()
{
    // Built without a configuration, so every field is set here; leaving one out would shorten or
    // change the frame.
    MRFPacket packet(MRFPacket::Short);
    packet.seqNumber = 7;
    packet.destPan = hex("3412");
    packet.destMac = hex("ffff");
    packet.srcPan = hex("3412");
    packet.srcMac = hex("0030");
    packet.payload = hex("0a0b");

    // The last two bytes of the example are quality and strength, which the receiver adds, so they
    // are cut off before comparing.
    QCOMPARE(packet.toAirFrame().toHex(), shortFrame.chopped(2).toHex());
}

void tst_MRFPacket::sentBytesTooShort()
{
    // The transmit form begins with two length bytes, so zero or one byte cannot be a frame.
    QVERIFY(!MRFPacket::fromSentBytes(QByteArray()).isValid());
    QVERIFY(!MRFPacket::fromSentBytes(hex("0b")).isValid());
}

void tst_MRFPacket::controlWords()
{
    // 0x8801 is the number; on the air it appears as 01 88. An invalid mode gives 0, a word that
    // refusedFrames shows is rejected when received.
    QCOMPARE(MRFPacket::controlFrameFor(MRFPacket::Short), quint16(0x8801));
    QCOMPARE(MRFPacket::controlFrameFor(MRFPacket::Long), quint16(0xCC01));
    QCOMPARE(MRFPacket::controlFrameFor(MRFPacket::Invalid), quint16(0));
    QCOMPARE(MRFPacket(MRFPacket::Long).controlFrame(), quint16(0xCC01));
}

void tst_MRFPacket::variantForm()
{
    const QVariantMap map = MRFPacket::fromByteArray(shortFrame).toVariant().toMap();

    // Comparing the whole map fixes the set of keys too. Addresses, PANs, control word and payload
    // become hex text in air order, while sequence number, quality and strength stay numbers.
    QCOMPARE(map,
             (QVariantMap{{u"controlFrame"_s, u"0188"_s}, {u"seqNumber"_s, 7},
                          {u"srcPan"_s, u"3412"_s},       {u"srcMac"_s, u"0030"_s},
                          {u"destPan"_s, u"3412"_s},      {u"destMac"_s, u"ffff"_s},
                          {u"payload"_s, u"0a0b"_s},      {u"rssi"_s, 0xb4},
                          {u"lqi"_s, 0xd2}}));
    QCOMPARE(MRFPacket::fromByteArray(longFrame).toVariant().toMap().value(u"controlFrame"_s),
             QVariant(u"01cc"_s));
}

TARVIK_TEST_MAIN(tst_MRFPacket)
#include "tst_mrfpacket.moc"
