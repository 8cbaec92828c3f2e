// Our BACnet/IP protocol layer on its own: tagged values, the BVLC/NPDU/APDU frames and the
// services of the device, and that malformed or truncated frames are dropped or refused
// without reading past the buffer.
#include "integration/bacnet/bacnetdevice.h"
#include "model/bacnetmapping.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Bacnet;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so a frame may contain a space, as
// in "...195529 01".
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// A unicast frame around one APDU, with the BVLC length filled in.
QByteArray unicast(const QByteArray &apdu)
{
    QByteArray npdu = hex("0104") + apdu; // version 1, expecting a reply
    // 0x81 marks BACnet/IP and 0x0a a unicast frame. The two zero bytes hold the place of the
    // length, which is known only once the NPDU is appended.
    QByteArray frame = hex("810a0000") + npdu;
    // The length is big-endian and counts the whole frame, its own four-byte header included: a
    // 10-byte APDU gives 4 + 2 + 10 = 16, written 00 10.
    frame[2] = char(frame.size() >> 8);
    frame[3] = char(frame.size());
    return frame;
}

QByteArray apduOf(const Datagram &datagram)
{
    // BVLC (4) and a local NPDU (2).
    return datagram.data.mid(6);
}

// A device with a small known database. The write callback captures this, so a Fixture must stay
// where it was built and not be copied or moved.
struct Fixture
{
    Fixture()
        : device(objects)
    {
        // Instance 1234 is 0x4d2. An object id is the type shifted left by 22 bits plus the
        // instance, so device (type 8) 1234 appears in the frames as 020004d2.
        objects.device().instance = 1234;
        objects.device().name = "Station";
        objects.create(ObjectAnalogValue, 0);
        objects.object(ObjectAnalogValue, 0)->name = "Hall, power";
        objects.object(ObjectAnalogValue, 0)->real = 42.5f;
        objects.create(ObjectMultiStateValue, 0);
        Object *mode = objects.object(ObjectMultiStateValue, 0);
        mode->name = "Hall, mode";
        // Two texts make two states, numbered from 1: a write of 1 or 2 is in range, 3 is not.
        mode->stateTexts = {"Auto", "Manual"};
        mode->writeEnabled = true;
        // This object is in the database but must not be served: reading it has to give the same
        // unknown-object error as reading one that does not exist.
        objects.create(ObjectAnalogOutput, 3);
        // The callback notes the instance and the new state and ignores the middle argument. The
        // empty optional means no error, so the device goes on to acknowledge the write.
        objects.multiStateValueWritten = [this](quint32 instance, quint32, quint32 value) {
            written.append({instance, value});
            return std::optional<Error>();
        };
    }

    std::vector<Datagram> request(const QByteArray &apdu)
    {
        return device.handle(unicast(apdu), 0x7F000001, 47900);
    }

    // Must stay declared before device: members are initialised in declaration order, and the
    // device is constructed from this database.
    ObjectDatabase objects;
    Device device;
    QList<QPair<quint32, quint32>> written;
};

} // namespace

// QTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the slot of the same name without that ending.
class TestBacnetProtocol : public QObject
{
    Q_OBJECT

private slots:
    void roundTripsApplicationValues();
    void refusesMalformedTags_data();
    void refusesMalformedTags();
    void answersReadProperty_data();
    void answersReadProperty();
    void answersWhoIsToTheAsker();
    void ignoresWhoIsOutsideItsRange();
    void answersReadPropertyMultipleWithValuesAndErrors();
    void writesMultiStateValueWithinItsStates();
    void rejectsOtherConfirmedServicesAndSegmentation();
    void refusesRepliesLargerThanTheAskerTakes();
    void servedTextsFitTheLargestAnswer_data();
    void servedTextsFitTheLargestAnswer();
    void survivesTruncatedAndRandomFrames();
};

void TestBacnetProtocol::roundTripsApplicationValues()
{
    Writer out;
    out.unsignedInt(70000);
    out.signedInt(-200);
    out.real(55.7f);
    out.characterString(QStringLiteral("Зал").toUtf8());
    // 4194302 is 0x3ffffe, the highest instance that can name a real object in the 22-bit field;
    // 4194303 is reserved by the standard as a wildcard.
    out.objectId(ObjectId{ObjectMultiStateValue, 4194302});
    out.boolean(true);
    out.enumerated(3);

    Reader in(out.data());
    // Each applicationValue() call consumes one value, so the reads must follow the order of the
    // writes.
    QCOMPARE(in.applicationValue()->unsignedValue, 70000u);
    QCOMPARE(in.applicationValue()->signedValue, -200);
    QCOMPARE(in.applicationValue()->real, 55.7f);
    QCOMPARE(in.applicationValue()->bytes, QStringLiteral("Зал").toUtf8());
    const auto id = in.applicationValue();
    QCOMPARE(id->objectId.type, quint16(ObjectMultiStateValue));
    QCOMPARE(id->objectId.instance, 4194302u);
    QVERIFY(in.applicationValue()->boolean);
    QCOMPARE(in.applicationValue()->unsignedValue, 3u);
    QVERIFY(in.ok());
    QVERIFY(in.atEnd());
    // Reading past the end yields nothing and turns ok() false, so this comes after the check that
    // everything before it was read without an error.
    QVERIFY(!in.applicationValue());
    QVERIFY(!in.ok());

    // A length with its character-set byte up to 253 takes one byte; 254 takes the mark
    // 254 and two bytes.
    const QByteArray longest(252, 'a');
    const QByteArray past(253, 'a');
    Writer lengths;
    lengths.characterString(longest);
    lengths.characterString(past);
    // 0x75 is tag 7 with the length in the following byte; fd is 253, the character-set byte 00
    // plus 252 letters.
    QCOMPARE(lengths.data().left(4), hex("75fd0061"));
    // The first string takes 3 + 252 bytes, so the second starts at offset 255. Its length 00fe is
    // 254: the character-set byte plus 253 letters.
    QCOMPARE(lengths.data().mid(3 + 252, 6), hex("75fe00fe0061"));
    Reader back(lengths.data());
    QCOMPARE(back.applicationValue()->bytes, longest);
    QCOMPARE(back.applicationValue()->bytes, past);
    QVERIFY(back.ok());
    QVERIFY(back.atEnd());
}

void TestBacnetProtocol::refusesMalformedTags_data()
{
    QTest::addColumn<QByteArray>("data");
    // The tag promises ten bytes, but only the character-set byte and three letters follow.
    QTest::addRow("length past the end") << hex("750a00414243");
    QTest::addRow("extended length past the end") << hex("75fe0fff00");
    // The number itself, 255, would fit in 32 bits; the value is refused for its length of five
    // bytes.
    QTest::addRow("unsigned of five bytes") << hex("250500000000ff");
    QTest::addRow("real of two bytes") << hex("420000");
    QTest::addRow("unknown character set") << hex("7302ff41");
    QTest::addRow("ucs-2 of odd length") << hex("7404004100");
    // A tag number nibble of f means that the number is in the next byte, which is absent here.
    QTest::addRow("extended tag number missing") << hex("f1");
    QTest::addRow("context tag where a value is expected") << hex("0901");
    QTest::addRow("empty") << QByteArray();
}

void TestBacnetProtocol::refusesMalformedTags()
{
    QFETCH(QByteArray, data);
    Reader in(data);
    QVERIFY(!in.applicationValue());
    QVERIFY(!in.ok());
    // A refused value also uses up the remaining data, so nothing after the bad tag can be read as
    // a value.
    QCOMPARE(in.remaining(), 0);
}

void TestBacnetProtocol::answersReadProperty_data()
{
    QTest::addColumn<QByteArray>("apdu");
    // In the requests, 0c introduces the object id, 19 the property and 29 an array index. In a
    // reply, 30 opens an acknowledgement with the value between 3e and 3f, 50 an error with its
    // class and code, and 60 a reject with its reason.
    QTest::addColumn<QByteArray>("reply");
    // ReadProperty, invoke id 7, max APDU 1476.
    QTest::addRow("present value of AV 0")
            << hex("0005070c0c008000001955") << hex("30070c0c0080000019553e44422a00003f");
    QTest::addRow("device name")
            << hex("0005070c0c020004d2194d")
            << hex("30070c0c020004d2194d3e7508005374617469") + hex("6f6e3f");
    // Property 6e is 110, the state texts, and 2902 asks for index 2, counted from 1. The text's
    // length 07 is the character-set byte plus the six letters of "Manual".
    QTest::addRow("state text 2 of MSV 0")
            << hex("0005070c0c04c00000196e2902")
            << hex("30070c0c04c00000196e29023e7507004d616e75616c3f");
    QTest::addRow("unknown object") << hex("0005070c0c008000091955") << hex("50070c9101911f");
    QTest::addRow("hidden analog output")
            << hex("0005070c0c004000031955") << hex("50070c9101911f");
    QTest::addRow("unknown property") << hex("0005070c0c0080000019ff") << hex("50070c91029120");
    // Error 0x32 is 50, property is not an array: an index on a single value is refused, not
    // ignored.
    QTest::addRow("index of a plain property")
            << hex("0005070c0c00800000195529 01") << hex("50070c91029132");
    // Only two texts exist, so index 3 gives error 0x2a, 42, invalid array index.
    QTest::addRow("state text past the end")
            << hex("0005070c0c04c00000196e2903") << hex("50070c9102912a");
    // The request ends after the object id. That is a fault of the request's form, so it gets a
    // reject with reason 5, missing required parameter, and not an error.
    QTest::addRow("missing property") << hex("0005070c0c00800000") << hex("600705");
}

void TestBacnetProtocol::answersReadProperty()
{
    QFETCH(QByteArray, apdu);
    QFETCH(QByteArray, reply);
    Fixture fixture;
    const auto answers = fixture.request(apdu);
    QCOMPARE(answers.size(), 1u);
    QVERIFY(!answers[0].broadcast);
    QCOMPARE(answers[0].address, 0x7F000001u);
    QCOMPARE(answers[0].port, quint16(47900));
    QCOMPARE(apduOf(answers[0]).toHex(), reply.toHex());
}

void TestBacnetProtocol::answersWhoIsToTheAsker()
{
    Fixture fixture;
    // Built by hand because unicast() sets the expecting-reply bit, while Who-Is is an unconfirmed
    // service: its control byte here is 00.
    const auto answers = fixture.device.handle(hex("810a000801001008"), 0x7F000001, 47900);
    QCOMPARE(answers.size(), 1u);
    QVERIFY(!answers[0].broadcast);
    // I-Am: device 1234, max APDU 1476, no segmentation.
    QCOMPARE(answers[0].data.toHex(), hex("810a001401001000c4020004d22205c4910321").toHex()
                                              + QByteArray("00"));

    // Control byte 20 announces a destination network, so 10 08 is taken as the network number and
    // not as a Who-Is, and the frame ends there.
    const auto broadcast = fixture.device.handle(hex("810b000801201008"), 0x7F000001, 47900);
    QCOMPARE(broadcast.size(), 0u); // a DNET without its length is malformed
    const auto everyone = fixture.device.handle(hex("810b000801001008"), 0x7F000001, 47900);
    QCOMPARE(everyone.size(), 1u);
    // The flag and the BVLC function byte in the frame must agree: both mark this answer as a
    // broadcast.
    QVERIFY(everyone[0].broadcast);
    QCOMPARE(quint8(everyone[0].data[1]), quint8(0x0b));
}

void TestBacnetProtocol::ignoresWhoIsOutsideItsRange()
{
    Fixture fixture;
    // Range 1..1000 leaves device 1234 out; 1000..2000 takes it in.
    QCOMPARE(fixture.device.handle(hex("810a000d0100100809011a03e8"), 0x7F000001, 47900)
                     .size(),
             0u);
    QCOMPARE(fixture.device.handle(hex("810a000e010010080a03e81a07d0"), 0x7F000001, 47900).size(),
             1u);
}

void TestBacnetProtocol::answersReadPropertyMultipleWithValuesAndErrors()
{
    Fixture fixture;
    // AV 0: name and units; AV 9: name.
    const auto answers = fixture.request(hex("0005090e0c008000001e094d09751f0c008000091e094d1f"));
    QCOMPARE(answers.size(), 1u);
    const QByteArray reply = apduOf(answers[0]);
    QCOMPARE(reply.left(3).toHex(), QByteArray("30090e"));
    const QByteArray body = reply.mid(3);
    Reader in(body);
    QCOMPARE(in.contextObjectId(0)->instance, 0u);
    // Each object's results stand between tags 1. Within them, tag 2 names a property, followed by
    // its value in tag 4 or its error in tag 5.
    QVERIFY(in.openingTag(1));
    QCOMPARE(*in.contextUnsigned(2), quint32(PropObjectName));
    QVERIFY(in.openingTag(4));
    QCOMPARE(in.applicationValue()->bytes, QByteArray("Hall, power"));
    QVERIFY(in.closingTag(4));
    QCOMPARE(*in.contextUnsigned(2), quint32(PropUnits));
    QVERIFY(in.openingTag(4));
    // 95 is the standard's "no units"; the fixture sets no units on this object.
    QCOMPARE(in.applicationValue()->unsignedValue, 95u);
    QVERIFY(in.closingTag(4));
    QVERIFY(in.closingTag(1));
    // AV 9 does not exist. Its error sits in its own place in the list, and the values read for AV
    // 0 are still delivered.
    QCOMPARE(in.contextObjectId(0)->instance, 9u);
    QVERIFY(in.openingTag(1));
    QCOMPARE(*in.contextUnsigned(2), quint32(PropObjectName));
    QVERIFY(in.openingTag(5));
    QCOMPARE(in.applicationValue()->unsignedValue, quint32(ErrorClassObject));
    QCOMPARE(in.applicationValue()->unsignedValue, quint32(ErrorUnknownObject));
    QVERIFY(in.closingTag(5));
    QVERIFY(in.closingTag(1));
    QVERIFY(in.atEnd() && in.ok());
}

void TestBacnetProtocol::writesMultiStateValueWithinItsStates()
{
    Fixture fixture;
    // WriteProperty MSV 0 present value 3: out of range, nothing called back.
    auto answers = fixture.request(hex("0005110f0c04c0000019553e21033f"));
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("50110f91029125"));
    // Has to be checked before the valid write below, since written keeps growing for the life of
    // the fixture.
    QVERIFY(fixture.written.isEmpty());
    // A real where an unsigned is expected.
    answers = fixture.request(hex("0005120f0c04c0000019553e44400000003f"));
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("50120f91029109"));
    // Value 2 at priority 8.
    answers = fixture.request(hex("0005130f0c04c0000019553e21023f4908"));
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("20130f"));
    QCOMPARE(fixture.written, (QList<QPair<quint32, quint32>>{{0, 2}}));
    // An accepted write reaches both the callback and the database, so a later read gives the new
    // state.
    QCOMPARE(fixture.objects.object(ObjectMultiStateValue, 0)->state, 2u);
    // The analog value refuses priority 6.
    answers = fixture.request(hex("0005140f0c008000001955" "3e4442000000" "3f4906"));
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("50140f91029128"));
}

void TestBacnetProtocol::rejectsOtherConfirmedServicesAndSegmentation()
{
    Fixture fixture;
    // SubscribeCOV (5).
    auto answers = fixture.request(hex("000515050901"));
    // 60 is a reject and 15 the invoke id of the request; reason 9 is unrecognized service.
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("601509"));
    // A segmented request is aborted.
    answers = fixture.request(hex("08051600000c0c008000001955"));
    // 71 is an abort sent by the server, and reason 4 says that segmentation is not supported.
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("711604"));
    // Acknowledgements and unknown unconfirmed services are ignored.
    QCOMPARE(fixture.request(hex("201605")).size(), 0u);
    QCOMPARE(fixture.request(hex("1020")).size(), 0u);
}

void TestBacnetProtocol::refusesRepliesLargerThanTheAskerTakes()
{
    Fixture fixture;
    // Starts at 1 because the fixture already has AV 0. The twenty analog values alone need 20 x 5
    // = 100 bytes in the object list, twice what the asker takes.
    for (quint32 i = 1; i < 20; ++i)
        fixture.objects.create(ObjectAnalogValue, i);
    // Object list of the device with a max APDU of 50 bytes.
    const auto answers = fixture.request(hex("0000170c0c020004d2194c"));
    QCOMPARE(apduOf(answers[0]).toHex(), QByteArray("711704"));
}

void TestBacnetProtocol::servedTextsFitTheLargestAnswer_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("answered");

    // The bound is what 1476 bytes leave for text: 3 of reply header, 5 of object id, 2 of
    // property, 2 of opening and closing tags, 4 of string tag and length and 1 of character set
    // make 17, so 1459.
    const qsizetype bound = Model::BacnetMapping::MaxServedTextBytes;
    // Two bytes of UTF-8 each.
    const QByteArray cyrillic = QStringLiteral("Ж").repeated(bound / 2).toUtf8();
    // ReadProperty, invoke id 7, max APDU 1476: the device's location, the device's name, the
    // description of AV 0.
    const QByteArray location = hex("0005070c0c020004d2193a");
    const QByteArray deviceName = hex("0005070c0c020004d2194d");
    const QByteArray description = hex("0005070c0c00800000191c");
    QTest::addRow("location at the bound") << location << QByteArray(bound, 'a') << true;
    QTest::addRow("location one past the bound")
            << location << QByteArray(bound + 1, 'a') << false;
    // The bound is odd: 729 two-byte letters give 1458 bytes, and the "a" fills the last one. With
    // another two-byte letter instead, the text has 1460 bytes, one too many.
    QTest::addRow("Cyrillic location at the bound") << location << cyrillic + "a" << true;
    QTest::addRow("Cyrillic location one past the bound") << location << cyrillic + "Ж" << false;
    QTest::addRow("device name at the bound") << deviceName << QByteArray(bound, 'n') << true;
    QTest::addRow("device name one past the bound")
            << deviceName << QByteArray(bound + 1, 'n') << false;
    QTest::addRow("description at the bound") << description << cyrillic + "d" << true;
    QTest::addRow("description one past the bound")
            << description << QByteArray(bound + 1, 'd') << false;
}

// The longest text the map may give the device just fills the largest answer, which the
// device takes and gives unsegmented: one byte more is answered only by an abort.
void TestBacnetProtocol::servedTextsFitTheLargestAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, text);
    QFETCH(bool, answered);
    Fixture fixture;
    // All three places get the text, whichever one the row asks for. They are set after the device
    // was built, so it has to read the database when the request comes.
    fixture.objects.device().location = text;
    fixture.objects.device().name = text;
    fixture.objects.object(ObjectAnalogValue, 0)->description = text;

    const auto answers = fixture.request(request);
    QCOMPARE(answers.size(), 1u);
    const QByteArray reply = apduOf(answers[0]);
    if (!answered) {
        QCOMPARE(reply.toHex(), QByteArray("710704"));
        return;
    }
    // Exactly full, not merely within the limit: this fails if the bound is set lower than it
    // needs to be.
    QCOMPARE(reply.size(), qsizetype(MaxApdu));
    QCOMPARE(reply.left(3).toHex(), QByteArray("30070c"));
    // The string as it is, UTF-8 (character set 0), then the closing tag.
    QCOMPARE(reply.right(text.size() + 2).toHex(),
             (QByteArray(1, '\0') + text + "\x3f").toHex());
}

void TestBacnetProtocol::survivesTruncatedAndRandomFrames()
{
    Fixture fixture;
    // Together these lead into the parsers for reading and writing, single and multiple, and into
    // Who-Has, a routed broadcast and a forwarded frame.
    const QList<QByteArray> valid = {
            unicast(hex("0005070c0c008000001955")),
            unicast(hex("0005090e0c008000001e094d09751f0c008000091e094d1f")),
            unicast(hex("0005130f0c04c0000019553e21023f4908")),
            unicast(hex("000517100c04c000001e09552e21022f1f")),
            hex("810b000c0120ffff00ff1008"),
            hex("810a00120100100709001a03e83c00414243"),
            hex("8104000e0a0000010fa101001008"),
    };
    // Every prefix of a valid frame, with the BVLC length left as it was and fixed up.
    for (const QByteArray &frame : valid) {
        // Includes length 0, the empty datagram, and the full length, the untouched frame.
        for (qsizetype length = 0; length <= frame.size(); ++length) {
            const QByteArray cut(frame.constData(), length); // a copy: ASan sees its true end
            fixture.device.handle(cut, 0x7F000001, 47900);
            QByteArray fixed = cut;
            // A shorter cut has no complete length field to correct and is sent again as it is.
            if (fixed.size() >= 4) {
                fixed[2] = char(fixed.size() >> 8);
                fixed[3] = char(fixed.size());
            }
            // With a matching length the cut frame gets past the BVLC length check, so the missing
            // bytes are met in the parsers behind it. The answers are not looked at here.
            fixture.device.handle(fixed, 0x7F000001, 47900);
        }
    }
    // Random bytes behind a correct BVLC and NPDU header, and random mutations.
    QRandomGenerator random(47);
    // The fixed seed gives the same frames on every run, so a failing round can be repeated. Even
    // rounds mutate a valid frame; odd rounds build a random one.
    for (int round = 0; round < 20000; ++round) {
        QByteArray frame;
        if (round % 2 == 0) {
            frame = valid[random.bounded(int(valid.size()))];
            const int flips = 1 + random.bounded(4);
            for (int i = 0; i < flips; ++i)
                frame[random.bounded(int(frame.size()))] = char(random.bounded(256));
        } else {
            const int length = random.bounded(64);
            frame = hex("810a0000010400");
            // Byte 6 is the first of the APDU: 00 makes it a confirmed request and 10 an
            // unconfirmed one, so the random bytes land in the service parsers.
            frame[6] = char(random.bounded(2) ? 0x00 : 0x10);
            for (int i = 0; i < length; ++i)
                frame.append(char(random.bounded(256)));
            frame[2] = char(frame.size() >> 8);
            frame[3] = char(frame.size());
        }
        // One fixture serves all rounds, so a write that happens to be accepted changes what later
        // rounds find.
        const auto answers = fixture.device.handle(frame, 0x7F000001, 47900);
        for (const Datagram &answer : answers)
            QVERIFY(answer.data.size() >= 4 && answer.data.size() <= 1476 + 50);
    }
}

// Creates no application object and so no event loop: the device is driven by plain calls to
// handle(), without sockets or timers.
QTEST_APPLESS_MAIN(TestBacnetProtocol)
#include "tst_bacnetprotocol.moc"
