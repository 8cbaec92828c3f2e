/*
 * Checks the two layers of a message as raw bytes: a two-byte header, made of a reserved byte and
 * a flags byte, in front of a payload, and a key-value body in which keys and values are each
 * preceded by their length. Besides exact bytes and round trips, it fixes what happens on short or
 * damaged input: the parser logs a warning, keeps what it has read and puts empty values in place
 * of the rest.
 */
#include "model/keyvaluemessage.h"
#include "model/messageheader.h"

#include "tarviktest.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

class tst_MessageFrame : public QObject
{
    Q_OBJECT

private slots:
    void headerFromBytes_data();
    void headerFromBytes();
    void headerFlags_data();
    void headerFlags();
    void headerFromFlagList();

    void keyValueWrite();
    void keyValueDuplicateTopic();
    void keyValueRoundTrip_data();
    void keyValueRoundTrip();
    void keyValueStrayBytes();
    void keyValueShortValue();
    void keyValueEmptyInputLogsNothing();
};

void tst_MessageFrame::headerFromBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("rewritten");

    QTest::addRow("empty") << QByteArray() << false << 0 << QByteArray() << QByteArray();
    // The length is passed explicitly because the data contains a zero byte, at which a QByteArray
    // built from a plain C string would end.
    QTest::addRow("one byte") << QByteArray("\x00", 1) << false << 0 << QByteArray() << QByteArray();
    QTest::addRow("flags only") << QByteArray("\x00\x02", 2) << true << 0x02 << QByteArray()
                                << QByteArray("\x00\x02", 2);
    // The first byte is not kept: 0x7f reads as 0 and is written back as 0. The flags byte, by
    // contrast, keeps bits without a known meaning, as 0x82 in the next row shows.
    QTest::addRow("reserved byte dropped") << QByteArray("\x7f\x06x", 3) << true << 0x06
                                           << QByteArray("x") << QByteArray("\x00\x06x", 3);
    QTest::addRow("unknown bit kept") << QByteArray("\x00\x82id:1", 6) << true << 0x82
                                      << QByteArray("id:1") << QByteArray("\x00\x82id:1", 6);
}

// Input shorter than two bytes gives no header. The test stops there, since an empty optional must
// not be dereferenced.
void tst_MessageFrame::headerFromBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, valid);
    QFETCH(int, flags);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, rewritten);

    const auto header = MessageHeader::fromByteArray(input);
    QCOMPARE(header.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(header->reserved, 0);
    QCOMPARE(int(header->flags), flags);
    QCOMPARE(header->payload, payload);
    QCOMPARE(header->toByteArray(), rewritten);
}

// The rows show the bits: 0x01 marks key-value, 0x02 JSON and 0x04 compression. Clearing
// compression on 0x07 leaves 0x03, setting it on 0x06 changes nothing, and 0x80 survives.
void tst_MessageFrame::headerFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("compress");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("keyValue");
    QTest::addColumn<bool>("json");

    QTest::addRow("clear on 0x07") << 0x07 << false << 0x03 << true << true;
    QTest::addRow("set on 0x01") << 0x01 << true << 0x05 << true << false;
    QTest::addRow("set on 0x06") << 0x06 << true << 0x06 << false << true;
    QTest::addRow("clear keeps 0x80") << 0x84 << false << 0x80 << false << false;
}

void tst_MessageFrame::headerFlags()
{
    QFETCH(int, flags);
    QFETCH(bool, compress);
    QFETCH(int, expected);
    QFETCH(bool, keyValue);
    QFETCH(bool, json);

    MessageHeader header(uint8_t(flags), "topic");
    header.setCompressed(compress);
    QCOMPARE(int(header.flags), expected);
    QCOMPARE(header.isCompressed(), compress);
    QCOMPARE(header.isKeyValue(), keyValue);
    QCOMPARE(header.isJson(), json);
    QCOMPARE(header.payload, QByteArray("topic"));
}

// The flags in the list are combined into one byte, so 0x02 and 0x04 give 0x06, and an empty list
// gives 0.
void tst_MessageFrame::headerFromFlagList()
{
    QCOMPARE(int(MessageHeader(std::vector<uint8_t>{0x02, 0x04}, "p").flags), 0x06);
    QCOMPARE(int(MessageHeader(std::vector<uint8_t>{}, "p").flags), 0x00);
}

void tst_MessageFrame::keyValueWrite()
{
    KeyValueMessage message("ab");
    // The constructor stores its argument under the key "topic". Two 4-byte lengths plus 5 and 2
    // bytes of text make 15; the pair added next brings 4 + 1 + 4 + 3 = 12 more, 27 in total.
    QCOMPARE(message.toByteArray().size(), 15);
    message.add("k", "xyz");
    // Lengths are 32-bit with the lowest byte first. The literal is split before "ab" because a
    // and b are hex digits and would otherwise be read as part of the \x00 escape.
    const QByteArray expected = QByteArray("\x05\x00\x00\x00topic\x02\x00\x00\x00"
                                           "ab\x01\x00\x00\x00k\x03\x00\x00\x00xyz",
                                           27);
    QCOMPARE(message.toByteArray(), expected);
    // A default message has no topic pair, so it writes no bytes at all.
    QCOMPARE(KeyValueMessage().toByteArray(), QByteArray());
    QVERIFY(KeyValueMessage().pairs.empty());
}

// add() appends without replacing, so both pairs remain and find() returns the first. Keys must
// match in full: neither "top" nor "topics" finds "topic".
void tst_MessageFrame::keyValueDuplicateTopic()
{
    KeyValueMessage message("first");
    message.add("topic", "second");
    QCOMPARE(message.pairs.size(), 2u);
    QVERIFY(message.find("topic"));
    QCOMPARE(message.find("topic")->second, QByteArray("first"));
    QCOMPARE(message.find("top"), nullptr);
    QCOMPARE(message.find("topics"), nullptr);
}

void tst_MessageFrame::keyValueRoundTrip_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addRow("empty key") << QByteArray() << QByteArray("v");
    QTest::addRow("empty value") << QByteArray("image") << QByteArray();
    // Zero bytes inside a value survive because its end is given by the stated length, not by a
    // terminator.
    QTest::addRow("binary value") << QByteArray("data") << QByteArray("\x00\xff\x01\x00", 4);
}

void tst_MessageFrame::keyValueRoundTrip()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);

    KeyValueMessage message("zone_image");
    message.add(key, value);
    const QByteArray bytes = message.toByteArray();
    const KeyValueMessage parsed = KeyValueMessage::fromByteArray(bytes);
    QCOMPARE(parsed.pairs.size(), 2u);
    // Index 0 holds the topic pair from the constructor, so the pair under test is at index 1.
    QCOMPARE(parsed.pairs[1].first, key);
    QCOMPARE(parsed.pairs[1].second, value);
    QCOMPARE(parsed.toByteArray(), bytes);
}

void tst_MessageFrame::keyValueStrayBytes()
{
    KeyValueMessage message("ab");
    message.add("k", "xyz");
    const QByteArray input = message.toByteArray() + QByteArray("\x01\x02", 2);

    const auto warning = QRegularExpression(
            u"^Byte consumer trying to consume 4 bytes when only 2 bytes are left in: \"[0-9a-f]+\"$"_s);
    // Each ignoreMessage call covers one message, and two are expected: first the key length and
    // then the value length asks for 4 bytes. A failed read consumes nothing, so both report the
    // same 2 bytes left.
    QTest::ignoreMessage(QtWarningMsg, warning);
    QTest::ignoreMessage(QtWarningMsg, warning);
    const KeyValueMessage parsed = KeyValueMessage::fromByteArray(input);
    QCOMPARE(parsed.pairs.size(), 3u);
    QCOMPARE(parsed.pairs[0], message.pairs[0]);
    QCOMPARE(parsed.pairs[1], message.pairs[1]);
    // The failed pair is still appended, with an empty key and value, after the two good ones.
    QCOMPARE(parsed.pairs[2], KeyValueMessage::Pair());
}

void tst_MessageFrame::keyValueShortValue()
{
    KeyValueMessage message("ab");
    message.add("k", "xyz");
    QByteArray input = message.toByteArray();
    input.chop(1); // the last value states 3 bytes, only 2 remain

    // The warning quotes the whole input in hex, not just the unread part.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Byte consumer trying to consume 3 bytes when only 2 "
                                            "bytes are left in: \"%1\"$"_s.arg(
                                                    QString::fromLatin1(input.toHex()))));
    const KeyValueMessage parsed = KeyValueMessage::fromByteArray(input);
    QCOMPARE(parsed.pairs.size(), 2u);
    QCOMPARE(parsed.pairs[1].first, QByteArray("k"));
    // A value that falls short becomes empty instead of holding the 2 bytes that remain. Its key
    // is kept, and those bytes are not read as a further pair.
    QCOMPARE(parsed.pairs[1].second, QByteArray());
}

void tst_MessageFrame::keyValueEmptyInputLogsNothing()
{
    // Must come before the call under test, since it makes any later warning fail the test. Empty
    // input has to return without even trying to read a length.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    QVERIFY(KeyValueMessage::fromByteArray(QByteArray()).pairs.empty());
}

TARVIK_TEST_MAIN(tst_MessageFrame)
#include "tst_messageframe.moc"
