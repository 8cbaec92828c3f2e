// The three meter protocols: request bytes, reading sequences and reply parsing, with
// replies written out byte by byte as the meters send them.
#include "hardware/router_devices/routeddevice.h"
#include "hardware/router_devices/routedmeterenergomera301.h"
#include "hardware/router_devices/routedmeterenergomera307.h"
#include "hardware/router_devices/routedmetermercury230.h"
#include "clocksteps.h"
#include "manualclock.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

using Request = RoutedMeterBase::RequestType;

namespace {

// QByteArray::fromHex skips characters that are not hex digits instead of failing, so a mistyped
// digit silently shifts every byte after it. The adjacent string literals in the rows are joined
// before the call, so where they are split changes nothing in the bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Each number is stored as a variant holding a double, which matters because sameValue rejects an
// element whose variant holds another numeric type.
QVariantList doubles(std::initializer_list<double> values)
{
    QVariantList list;
    for (const double value : values)
        list.append(value);
    return list;
}

// Lists of doubles compared to a millionth, so scaled integers need no exact binary form.
bool sameValue(const QVariant &actual, const QVariant &expected)
{
    // The type of the expected value picks the comparison. The type of the actual value is tested
    // too, because a plain toList() would turn something that is not a list into an empty one, and
    // that would pass as equal to an expected empty list.
    if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList();
        const QVariantList e = expected.toList();
        if (actual.typeId() != QMetaType::QVariantList || a.size() != e.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The recursion brings list elements to the double branch below, so each one gets the
            // tolerance and the type check.
            if (!sameValue(a.at(i), e.at(i)))
                return false;
        }
        return true;
    }
    // A number must arrive as a double: an integer variant fails here even when its value is
    // right. The tolerance absorbs the rounding left when an integer such as 23015 is scaled to
    // 230.15.
    if (expected.typeId() == QMetaType::Double)
        return actual.typeId() == QMetaType::Double
                && std::abs(actual.toDouble() - expected.toDouble()) < 1e-6;
    // Everything else is compared exactly. This covers integers such as the error code 7, and also
    // the invalid variant that an accepted authorisation returns.
    return actual == expected;
}

// STX, the text, ETX and the 7-bit sum of the bytes after STX through ETX.
QByteArray iecDataBlock(const QByteArray &text)
{
    // The end mark is added before summing because the check byte covers it, while the leading
    // 0x02 stays out of the sum.
    const QByteArray checked = text + '\x03';
    int sum = 0;
    // The cast keeps bytes above 0x7F positive on platforms where char is signed.
    for (const char byte : checked)
        sum += quint8(byte);
    // Only the low seven bits are sent. For "1001(12" the sum including the end mark is 0x150, so
    // the check byte is 0x50.
    return '\x02' + checked + char(sum & 0x7F);
}

} // namespace

// Checks the three meter classes without any port or device: requests are compared as bytes and
// replies are handed straight to parseReply. Qt Test finds the private slots by name and runs each
// slot ending in _data first, to fill the table that its namesake then reads row by row through
// QFETCH. The class has no fields, and each test builds its own meters, so a stored energy or
// power reading can't leak from one row to the next. A test that needs such history feeds its
// meter several replies in order.
class tst_RoutedMeters : public QObject
{
    Q_OBJECT

private slots:
    void requestTypeText_data();
    void requestTypeText();
    void sequences_data();
    void sequences();
    void requestTypesInQml();

    void mercuryRequests_data();
    void mercuryRequests();
    void mercuryReplies_data();
    void mercuryReplies();
    void mercuryFromSettings();

    void iecRequests_data();
    void iecRequests();
    void iecReplies_data();
    void iecReplies();

    void binaryRequests_data();
    void binaryRequests();
    void binaryReplies_data();
    void binaryReplies();
    void binaryShortDataWarns();
    void binaryCosinesUsePowers();
    void binaryAveragePower();
    void binaryAveragePowerAcrossClockSteps_data();
    void binaryAveragePowerAcrossClockSteps();
    void binaryFromSettings_data();
    void binaryFromSettings();
    void binaryEscaping();
};

void tst_RoutedMeters::requestTypeText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // The numbers are written out instead of the enum names, so renumbering the enum makes these
    // rows fail. Values just outside the range, 7 and -1, must give an empty text.
    QTest::newRow("none") << 0 << QString();
    QTest::newRow("power") << 1 << "p";
    QTest::newRow("voltage") << 2 << "u";
    QTest::newRow("amperage") << 3 << "i";
    QTest::newRow("cosines") << 4 << "c";
    QTest::newRow("energy") << 5 << "e";
    QTest::newRow("auth") << 6 << "init";
    QTest::newRow("beyond") << 7 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void tst_RoutedMeters::requestTypeText()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(RoutedMeterBase::requestTypeToString(type), text);
}

void tst_RoutedMeters::sequences_data()
{
    // The meters are held by shared pointer to the base class because the table copies its values,
    // and because the walk must go through the virtual calls of the concrete meter.
    QTest::addColumn<std::shared_ptr<RoutedMeterBase>>("meter");
    QTest::addColumn<QList<int>>("cycle");
    QTest::newRow("iec") << std::shared_ptr<RoutedMeterBase>(
            new RoutedMeterEnergomera301("123", 25000, 1))
                         << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("binary three-phase")
            << std::shared_ptr<RoutedMeterBase>(new RoutedMeterEnergomera307(1, 25000, 1, true))
            << QList<int>{1, 2, 3, 4, 5};
    // Without three phases this meter asks for energy alone, so its first request is also its
    // last.
    QTest::newRow("binary single-phase")
            << std::shared_ptr<RoutedMeterBase>(new RoutedMeterEnergomera307(1, 25000, 1, false))
            << QList<int>{5};
    // This is the one sequence that begins with authorisation, type 6. It also differs from the
    // others in order: voltage, power factors, currents, powers and then energy.
    QTest::newRow("mercury") << std::shared_ptr<RoutedMeterBase>(
            new RoutedMeterMercury230(5, hex("010101010101"), 25000))
                             << QList<int>{6, 2, 4, 3, 1, 5};
}

void tst_RoutedMeters::sequences()
{
    QFETCH(std::shared_ptr<RoutedMeterBase>, meter);
    QFETCH(QList<int>, cycle);
    QList<int> walked;
    // The walk goes from firstRequest through nextRequest until RequestNone, with the caller
    // holding the position.
    for (Request type = meter->firstRequest(); type != RoutedMeterBase::RequestNone;
         type = meter->nextRequest(type)) {
        walked.append(type);
        // Six is the length of the longest sequence here. The check comes after the append, so a
        // seventh step fails the test instead of letting a looping nextRequest hang it.
        QVERIFY2(walked.size() <= 6, "the cycle does not end");
    }
    QCOMPARE(walked, cycle);
    QCOMPARE(meter->lastRequest(), RoutedMeterBase::RequestEnergy);
    // Asking for what follows RequestNone must not start the cycle again.
    QCOMPARE(meter->nextRequest(RoutedMeterBase::RequestNone), RoutedMeterBase::RequestNone);
    // Walking the sequence must leave the polling state of the meter as it was built: no current
    // request, no cycle start and no failures counted.
    QCOMPARE(meter->currentRequest, int(RoutedMeterBase::RequestNone));
    QVERIFY(!meter->cycleStart);
    QCOMPARE(meter->failedCycles, 0);
    QCOMPARE(meter->pollingInterval, 25000);
}

void tst_RoutedMeters::requestTypesInQml()
{
    // The types must be registered before the component is compiled, or its import of the module
    // can't be resolved.
    registerRouterDeviceQmlTypes();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport tarvik.backend 1.0\n"
                      "QtObject { property int first: MeterBase.RequestPower;"
                      " property int auth: MeterBase.RequestAuth }",
                      QUrl());
    // The object is declared after the engine, so it is destroyed before it. If the QML does not
    // compile, create() returns null and the next check prints the reason.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("first").toInt(), 1);
    QCOMPARE(object->property("auth").toInt(), 6);
}

void tst_RoutedMeters::mercuryRequests_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // The password is six bytes long, so it goes into the authorisation request unchanged. The two
    // rows with other lengths show the adjustment.
    const QByteArray password = hex("010203040506");
    QTest::newRow("voltage") << password << 2 << hex("050816114F46");
    QTest::newRow("energy") << password << 5 << hex("0505000010E9");
    QTest::newRow("power") << password << 1 << hex("050816008F4A");
    QTest::newRow("amperage") << password << 3 << hex("050816214F52");
    QTest::newRow("cosines") << password << 4 << hex("050816308F5E");
    QTest::newRow("auth") << password << 6 << hex("050101010203040506" "5E6A");
    // A password shorter than six bytes is filled up with 0x01: 09 08 becomes 09 08 01 01 01 01.
    QTest::newRow("auth, short password filled")
            << hex("0908") << 6 << hex("050101090801010101" "9598");
    // Only the first six bytes are sent, so the request equals that of the plain authorisation
    // row, check bytes included.
    QTest::newRow("auth, long password cut")
            << hex("01020304050607") << 6 << hex("050101010203040506" "5E6A");
    QTest::newRow("none") << password << 0 << QByteArray();
    // A value outside the enum gives an empty request, just as RequestNone does.
    QTest::newRow("outside") << password << 9 << QByteArray();
}

void tst_RoutedMeters::mercuryRequests()
{
    QFETCH(QByteArray, password);
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    const RoutedMeterMercury230 meter(5, password, 25000);
    // Both sides are turned into spaced hex so that a failure prints readable bytes.
    QCOMPARE(meter.buildRequest(Request(type)).toHex(' '), bytes.toHex(' '));
}

void tst_RoutedMeters::mercuryReplies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVariant>("value");

    // After the address byte come three values of three bytes each, sent as high, low and middle
    // byte, then two check bytes. The first value, 00 E7 59, is 0x0059E7 = 23015, which is divided
    // by 100 to give 230.15.
    const QByteArray voltages = hex("0500E75900C459003C5A94CA");
    QTest::newRow("voltages") << 2 << voltages << true
                              << QVariant(doubles({230.15, 229.80, 231.00}));
    // The byte order is the same as for voltages but the divisor is 1000: 00 DC 05 is 0x0005DC =
    // 1500, giving 1.5.
    QTest::newRow("currents") << 3 << hex("0500DC0500C409002C011753") << true
                              << QVariant(doubles({1.5, 2.5, 0.3}));
    // The first value is the sum and is dropped; 0xC1 carries direction bits.
    QTest::newRow("powers, direction bits ignored")
            << 1 << hex("0500E703C140E20050C3000000D5B5") << true
            << QVariant(doubles({1234.56, 500.0, 0.0}));
    // The leading sum is dropped here as well. 00 1A 04 is 1050, or 1.05 after division by 1000,
    // and is cut to 1.0, while 950 stays 0.95.
    QTest::newRow("power factors limited to 1")
            << 4 << hex("05000000001A0400B60300E8030CC2") << true
            << QVariant(doubles({1.0, 0.95, 1.0}));
    // The four bytes are two 16-bit words, high word first, each with its low byte first. BC 00 4E
    // 61 gives 0x00BC614E = 12345678, or 12345.678 after division by 1000. The twelve bytes after
    // it do not enter the result.
    QTest::newRow("energy, word-swapped")
            << 5 << hex("05BC004E61000000000000000000000000DEFF") << true
            << QVariant(12345.678);
    // Success carries no value: the result is present but holds an invalid variant, which is not
    // the same as the empty optional of a refused or broken reply.
    QTest::newRow("auth accepted") << 6 << hex("050002E0") << true << QVariant();
    QTest::newRow("auth refused") << 6 << hex("0505C2E3") << false << QVariant();
    QTest::newRow("voltages of 11 bytes") << 2 << hex("0500E75900C4590102C315") << false
                                          << QVariant();
    QTest::newRow("voltages of 13 bytes") << 2 << hex("0500E75900C459003C5A00CBAF") << false
                                          << QVariant();
    QTest::newRow("voltages from address 6") << 2 << hex("0600E75900C459003C5A64C5") << false
                                             << QVariant();
    QByteArray badCrc = voltages;
    // Flipping one bit turns the last byte from CA into CB and leaves the data intact, so the
    // check value alone can cause the rejection.
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 0x01);
    QTest::newRow("bad check value") << 2 << badCrc << false << QVariant();
    // A reply does not name its request. These 12 bytes hold three values, whereas a powers reply
    // holds four in 15 bytes.
    QTest::newRow("voltages read as powers") << 1 << voltages << false << QVariant();
    QTest::newRow("no request type") << 0 << voltages << false << QVariant();
    QTest::newRow("empty") << 2 << QByteArray() << false << QVariant();
    QTest::newRow("address only") << 2 << hex("05") << false << QVariant();
    // An address and a zero status look like an accepted authorisation, but the two check bytes
    // are absent.
    QTest::newRow("two bytes") << 6 << hex("0500") << false << QVariant();
}

void tst_RoutedMeters::mercuryReplies()
{
    QFETCH(int, type);
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(QVariant, value);
    RoutedMeterMercury230 meter(5, hex("010101010101"), 25000);
    const std::optional<QVariant> parsed = meter.parseReply(Request(type), reply);
    QCOMPARE(parsed.has_value(), valid);
    // The value may be read only when there is one. The comparison above has already ended the
    // test if parsed and valid disagree.
    if (valid)
        QVERIFY2(sameValue(*parsed, value), qPrintable(QDebug::toString(*parsed)));
}

void tst_RoutedMeters::mercuryFromSettings()
{
    // Numbers too large for a byte keep their low eight bits: 261 becomes 5 and 260 becomes 4. The
    // password element given as the text "5" is converted as well.
    const RoutedMeterMercury230 meter = RoutedMeterMercury230::fromSettings(
            {{"rsAddress", 261}, {"password", QVariantList{1, 2, 3, 260, "5", 6}}});
    QCOMPARE(meter.address(), quint8(5));
    QCOMPARE(meter.password(), hex("010203040506"));
    QCOMPARE(meter.pollingInterval, 25000);
    const RoutedMeterMercury230 empty = RoutedMeterMercury230::fromSettings({});
    QCOMPARE(empty.address(), quint8(0));
    QVERIFY(empty.password().isEmpty());
}

void tst_RoutedMeters::iecRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // The bytes are the prefix "/?123!", then 0x01, "R1", 0x02, "GROUP(1001(1))", 0x03 and a check
    // byte. The check is the 7-bit sum from after the 0x01 through the 0x03: 0x3AA leaves 0x2A.
    QTest::newRow("energy") << 5
                            << hex("2F3F31323321015231024752" "4F5550283130303128312929032A");
    QTest::newRow("voltage") << 2
                             << hex("2F3F31323321015231024752" "4F55502834303031283729290333");
    // This meter has no separate authorisation step, so type 6 gives no bytes, in line with its
    // sequence, which starts at type 1.
    QTest::newRow("auth") << 6 << QByteArray();
    QTest::newRow("none") << 0 << QByteArray();
}

void tst_RoutedMeters::iecRequests()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    const RoutedMeterEnergomera301 meter("123", 25000, 2);
    QCOMPARE(meter.buildRequest(Request(type)).toHex(' '), bytes.toHex(' '));
    QCOMPARE(meter.requestPrefix(), QByteArray("/?123!"));
    QCOMPARE(meter.rs485Mode(), 2);
    // Empty requests are left out because they carry no prefix.
    if (!bytes.isEmpty())
        QVERIFY(meter.buildRequest(Request(type)).startsWith(meter.requestPrefix()));
}

void tst_RoutedMeters::iecReplies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QVariant>("value");

    // The text is "4001(230.1)(229.8)(231.0)": a group number, then one bracketed value per phase.
    const QByteArray volt = hex("023430303128323330" "2E3129283232392E3829283233312E302903" "26");
    QTest::newRow("voltages") << 2 << volt << true << QVariant(doubles({230.1, 229.8, 231.0}));
    // The text is "4003(1.5)(0.25)(2)", and each value is multiplied by 1000, so 0.25 becomes
    // 250.0.
    QTest::newRow("powers in watts")
            << 1 << hex("02343030332831" "2E352928302E323529283229" "0348") << true
            << QVariant(doubles({1500.0, 250.0, 2000.0}));
    QTest::newRow("energy") << 5 << hex("0231303031283132333435" "2E3637290330") << true
                            << QVariant(12345.67);
    // The parser has to look for the start of the data block and not expect it at the first byte.
    // The text in front stays out of the check sum.
    QTest::newRow("sign-on echo before the data")
            << 2 << QByteArray("/?123!\r\n") + volt << true
            << QVariant(doubles({230.1, 229.8, 231.0}));
    QByteArray wrongCheck = volt;
    // The right check byte is 0x26, so only the check fails.
    wrongCheck[wrongCheck.size() - 1] = 0x27;
    QTest::newRow("wrong check byte") << 2 << wrongCheck << false << QVariant();
    QTest::newRow("no SOH or STX") << 2 << volt.mid(1) << false << QVariant();
    QTest::newRow("no byte after ETX") << 2 << volt.chopped(1) << false << QVariant();
    // The check byte 0x45 matches this shorter text, so the reply is refused for having two values
    // where three are needed.
    QTest::newRow("two powers") << 1 << hex("02343030332831" "2E352928302E323529" "0345")
                                << false << QVariant();
    // The text is "4003(1.5)x(0.25)(2)" with a matching check byte. The stray character between
    // the brackets is what makes it invalid, as values must follow one another directly.
    QTest::newRow("one power, then no bracket")
            << 1 << hex("02343030332831" "2E352978" "28302E323529283229" "0340") << false
            << QVariant();
    // The block is well formed and has three values, but its group is 4001 while currents come as
    // 4002.
    QTest::newRow("voltages asked as currents") << 3 << volt << false << QVariant();
    QTest::newRow("auth") << 6 << volt << false << QVariant();
    QTest::newRow("empty") << 2 << QByteArray() << false << QVariant();
    QTest::newRow("STX only") << 2 << hex("02") << false << QVariant();
    QTest::newRow("ETX before STX") << 2 << hex("0302") << false << QVariant();
    // Building the block with iecDataBlock gives it a correct check byte, so the bracket alone is
    // under test.
    QTest::newRow("unclosed bracket") << 5 << iecDataBlock("1001(12") << false << QVariant();
    QTest::newRow("text that is no number reads 0")
            << 3 << iecDataBlock("4002(1.5)(x)(2)") << true << QVariant(doubles({1.5, 0.0, 2.0}));
}

void tst_RoutedMeters::iecReplies()
{
    QFETCH(int, type);
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(QVariant, value);
    RoutedMeterEnergomera301 meter("123", 25000, 1);
    const std::optional<QVariant> parsed = meter.parseReply(Request(type), reply);
    QCOMPARE(parsed.has_value(), valid);
    if (valid)
        QVERIFY2(sameValue(*parsed, value), qPrintable(QDebug::toString(*parsed)));
}

void tst_RoutedMeters::binaryRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("bytes");
    // Between the C0 delimiters come 48, the meter's address with its low byte first, six zero
    // bytes, a byte D0, the command 01 80 and the check byte.
    QTest::newRow("voltage") << 2 << hex("C04801000000000000" "00D00180CAC0");
    // Here D2 stands in place of D0 and two zero data bytes follow the command, so the low half of
    // that byte matches the number of data bytes.
    QTest::newRow("energy") << 5 << hex("C04801000000000000" "00D2012F0000B5C0");
    QTest::newRow("power") << 1 << hex("C04801000000000000" "00D0018215C0");
    QTest::newRow("auth") << 6 << QByteArray();
    QTest::newRow("none") << 0 << QByteArray();
}

void tst_RoutedMeters::binaryRequests()
{
    QFETCH(int, type);
    QFETCH(QByteArray, bytes);
    const RoutedMeterEnergomera307 meter(1, 25000, 1, true);
    QCOMPARE(meter.buildRequest(Request(type)).toHex(' '), bytes.toHex(' '));
    // Pins the check routine by itself on a fixed text, which helps to tell a wrong check from a
    // wrong frame layout.
    QCOMPARE(crc8Energomera("123456789"), quint8(0x57));
}

void tst_RoutedMeters::binaryReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("data"); // invalid: no "data" key

    // In a reply the meter's address comes after two zero bytes, not right after 48 as in a
    // request. 56 announces six data bytes, here three values with the high byte first: 59 E4 is
    // 23012, or 230.12 after division by 100.
    const QByteArray voltages = hex("C0480000010056018059E459A65A3CCDC0");
    QTest::newRow("voltages") << voltages << true << 2
                              << QVariant(doubles({230.12, 229.50, 231.00}));
    QTest::newRow("currents") << hex("C048000001005601810200000100005FC0") << true << 3
                              << QVariant(doubles({5.12, 0.01, 0.0}));
    // Powers take four bytes each, high byte first, and are divided by 1000: 00 00 05 DC is 1500,
    // giving 1.5.
    QTest::newRow("powers") << hex("C04800000100" "5C0182000005DC000007D0000001F415C0") << true
                            << 1 << QVariant(doubles({1.5, 2.0, 0.5}));
    // The reply is valid, but without an earlier powers reply there is nothing to divide by its
    // values, so the list is empty.
    QTest::newRow("cosines before any power")
            << hex("C04800000100" "5C018400000BB8000003E8000000001AC0") << true << 4
            << QVariant(QVariantList());
    // Three zero bytes come first, then 39 30 00 00 read from the low byte up: 0x3039 = 12345, or
    // 123.45 after division by 100.
    QTest::newRow("energy, low byte first")
            << hex("C04800000100" "57012F00000039300000D8C0") << true << 5 << QVariant(123.45);
    // An error reply still parses: it is reported as type 0 with the error code as its data. An
    // unknown command also gives type 0, but with no data at all.
    QTest::newRow("error reply") << hex("C0480000010080079BC0") << true << 0 << QVariant(7);
    QTest::newRow("unknown command") << hex("C0480000010050099923C0") << true << 0 << QVariant();
    QByteArray badCrc = voltages;
    // The check byte is the last but one, in front of the closing delimiter. It changes from CD to
    // CE.
    badCrc[badCrc.size() - 2] = char(0xCE);
    QTest::newRow("bad CRC") << badCrc << false << 0 << QVariant();
    QTest::newRow("from another address") << hex("C0480000020056018059E459A65A3C13C0") << false
                                          << 0 << QVariant();
    QTest::newRow("no leading delimiter") << voltages.mid(1) << false << 0 << QVariant();
    QTest::newRow("no trailing delimiter") << voltages.chopped(1) << false << 0 << QVariant();
    QTest::newRow("8 bytes") << hex("C0480000010056C0") << false << 0 << QVariant();
    QTest::newRow("delimiters only") << hex("C0C0") << false << 0 << QVariant();
    QTest::newRow("empty") << QByteArray() << false << 0 << QVariant();
}

void tst_RoutedMeters::binaryReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QFETCH(int, type);
    QFETCH(QVariant, data);
    RoutedMeterEnergomera307 meter(1, 25000, 1, true);
    // The request type plays no part: the reply's command decides.
    const std::optional<QVariant> parsed = meter.parseReply(RoutedMeterBase::RequestAuth, reply);
    QCOMPARE(parsed.has_value(), valid);
    if (!valid)
        return;
    const QVariantMap map = parsed->toMap();
    QCOMPARE(map.value("type").toInt(), type);
    // The presence of the key is compared as well, because map.value() would give the same invalid
    // variant for a missing key.
    QCOMPARE(map.contains("data"), data.isValid());
    if (data.isValid())
        QVERIFY2(sameValue(map.value("data"), data), qPrintable(QDebug::toString(map)));
}

void tst_RoutedMeters::binaryShortDataWarns()
{
    RoutedMeterEnergomera307 meter(1, 25000, 1, true);
    // Four data bytes and the CRC: the third value finds one byte left.
    QTest::ignoreMessage(QtWarningMsg,
                         "Byte consumer trying to consume 2 bytes when only 1 bytes are left in: "
                         "\"480000010054018059e459a659\"");
    // The values are 59 E4 and 59 A6, after which only the check byte 59 is left for the third.
    // The frame is still accepted and that value reads 0.0. The expected warning has to be
    // announced before this call, and the test fails if it never comes.
    const auto parsed = meter.parseReply(RoutedMeterBase::RequestVoltage,
                                         hex("C048000001005401" "8059E459A659C0"));
    QVERIFY(parsed);
    const QVariantMap map = parsed->toMap();
    QCOMPARE(map.value("type").toInt(), 2);
    QVERIFY(sameValue(map.value("data"), doubles({230.12, 229.50, 0.0})));
}

void tst_RoutedMeters::binaryCosinesUsePowers()
{
    RoutedMeterEnergomera307 meter(1, 25000, 1, true);
    // The same meter object must see the powers first, since it keeps them for the next power
    // factor reply.
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestPower,
                             hex("C04800000100" "5C0182000005DC000007D0000001F415C0")));
    // S = 3.0, 1.0 and 0 against P = 1.5, 2.0 and 0.5.
    const auto parsed = meter.parseReply(RoutedMeterBase::RequestCosines,
                                         hex("C04800000100" "5C018400000BB8000003E8000000001AC0"));
    QVERIFY(parsed);
    // Each factor is P divided by S: 1.5 / 3.0 is 0.5, 2.0 / 1.0 is cut to 1.0, and the third
    // phase, with S at zero, gives 1.0 in place of a division by zero.
    QVERIFY2(sameValue(parsed->toMap().value("data"), doubles({0.5, 1.0, 1.0})),
             qPrintable(QDebug::toString(*parsed)));
}

void tst_RoutedMeters::binaryAveragePower()
{
    // In Berlin, 1:30 plus one hour reads 3:30 on this date. Subtracting the displayed times would
    // count two hours and halve the expected power to 750.
    ManualClock clock(QDateTime(QDate(2024, 3, 31), QTime(1, 30)));
    RoutedMeterEnergomera307 meter(1, 25000, 1, false, &clock);
    const QByteArray at123_45 = hex("C04800000100" "57012F00000039300000D8C0");
    const QByteArray at124_95 = hex("C04800000100" "57012F000000CF30000012C0");
    const QByteArray at100_00 = hex("C04800000100" "57012F00000010270000" "52C0");

    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy, at123_45));
    // A single reading has nothing before it to compare with, so the average is zero, though the
    // energy is already stored.
    QCOMPARE(meter.averagePower(), 0.0);
    QCOMPARE(meter.lastEnergy(), 123.45);
    // Across the change to summer time in Berlin: an hour of real time all the same.
    clock.advance(std::chrono::hours(1));
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy, at124_95));
    // The readings differ by 1.5 over one hour, and the factor of 1000 makes that 1500.
    QVERIFY(std::abs(meter.averagePower() - 1500.0) < 1e-6);
    // No time between two readings leaves the average as it was.
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy, at124_95));
    QVERIFY(std::abs(meter.averagePower() - 1500.0) < 1e-6);
    // A lower reading gives no negative power.
    clock.advance(std::chrono::seconds(600));
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy, at100_00));
    // The drop of 24.95 is not turned into a negative average. The lower reading is still stored,
    // so it becomes the base for the next difference.
    QCOMPARE(meter.averagePower(), 0.0);
    QCOMPARE(meter.lastEnergy(), 100.0);
}

void tst_RoutedMeters::binaryAveragePowerAcrossClockSteps_data()
{
    // The column has to exist before the shared helper adds its rows to it.
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("energy readings an hour apart");
}

void tst_RoutedMeters::binaryAveragePowerAcrossClockSteps()
{
    // The power is the energy over the time that passed, whatever the station's clock was
    // set to in between.
    QFETCH(int, stepSeconds);
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    RoutedMeterEnergomera307 meter(1, 25000, 1, false, &clock);
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy,
                             hex("C04800000100" "57012F00000039300000D8C0")));
    // The step changes what the clock shows, while the advance after it is the hour that really
    // passes. If a step of 3600 seconds were counted as elapsed time, the result would drop from
    // 1500 to 750.
    clock.set(clock.now().addSecs(stepSeconds));
    clock.advance(std::chrono::hours(1));
    QVERIFY(meter.parseReply(RoutedMeterBase::RequestEnergy,
                             hex("C04800000100" "57012F000000CF30000012C0")));
    QCOMPARE(meter.lastEnergy(), 124.95);
    QVERIFY2(std::abs(meter.averagePower() - 1500.0) < 1e-6,
             qPrintable(QString::number(meter.averagePower())));
}

void tst_RoutedMeters::binaryFromSettings_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("threePhase");
    QTest::addColumn<int>("mode");
    // With no settings the meter gets address 0, a single phase and mode 1.
    QTest::newRow("defaults") << QVariantMap() << 0 << false << 1;
    // The address is read from text and keeps its low 16 bits: 70000 - 65536 = 4464. Models 2 and
    // 0 both count as three-phase, while model 1 or no model at all counts as single-phase.
    QTest::newRow("cut to 16 bits") << QVariantMap{{"rsAddress", "70000"}, {"model", 2}} << 4464
                                    << true << 1;
    QTest::newRow("not a number") << QVariantMap{{"rsAddress", "abc"}, {"model", 0}} << 0 << true
                                  << 1;
    QTest::newRow("beyond 32 bits") << QVariantMap{{"rsAddress", "4294967296"}} << 0 << false
                                    << 1;
    QTest::newRow("single-phase") << QVariantMap{{"rsAddress", "17"}, {"model", 1}, {"rs485Mode", 2}}
                                  << 17 << false << 2;
}

void tst_RoutedMeters::binaryFromSettings()
{
    QFETCH(QVariantMap, settings);
    QFETCH(int, address);
    QFETCH(bool, threePhase);
    QFETCH(int, mode);
    const RoutedMeterEnergomera307 meter = RoutedMeterEnergomera307::fromSettings(settings);
    QCOMPARE(int(meter.address()), address);
    QCOMPARE(meter.isThreePhase(), threePhase);
    QCOMPARE(meter.rs485Mode(), mode);
    // The phase setting also decides where the sequence starts: powers with three phases, energy
    // with one.
    QCOMPARE(meter.firstRequest(), threePhase ? RoutedMeterBase::RequestPower
                                              : RoutedMeterBase::RequestEnergy);
}

void tst_RoutedMeters::binaryEscaping()
{
    // C0 marks the ends of a frame, so inside it is sent as DB DC. DB itself then has to be sent
    // as DB DD, or a receiver could not tell it from the start of an escape.
    QCOMPARE(RoutedMeterEnergomera307::escape(hex("01C0DB02")), hex("01DBDCDBDD02"));
    QCOMPARE(RoutedMeterEnergomera307::unescape(hex("01DBDCDBDD02")), hex("01C0DB02"));
    // The low byte goes first, so 0x0201 is framed as 01 02.
    QCOMPARE(RoutedMeterEnergomera307(0x0201, 1000, 1, true).framedAddress(), hex("0102"));
    // An address that needs escaping is never recognised in a reply, even its own.
    const RoutedMeterEnergomera307 escaped(0x00C0, 1000, 1, true);
    QCOMPARE(escaped.framedAddress(), hex("DBDC00"));
    QVERIFY(!escaped.unframe(hex("C0480000DBDC0056018000010002000363C0")));
    // Only the content is escaped. The opening C0 stays as it is, since it has to mark the start
    // of the frame.
    QVERIFY(escaped.buildRequest(RoutedMeterBase::RequestVoltage).startsWith(hex("C048DBDC00")));
}

// The guiless main creates a QCoreApplication, so the test, including its QML part, runs without a
// display. The moc file is included below because the class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_RoutedMeters)
#include "tst_routedmeters.moc"
