// The Energomera meter that runs its own exchange: its request frames, the check of the
// replies, the cycle through the five readings, the failure count with its fault and the
// statistics of a completed cycle.
#include "hardware/router_devices/electricmeterenergomeradevice.h"

#include "componentfixture.h"
#include "tarviktest.h"

#include <QQmlEngine>

namespace {

// Carries the frames for the test instead of a bus.
class FramedEnergomeraMeter : public ElectricMeterEnergomeraDevice
{
    Q_OBJECT

public:
    using ElectricMeterEnergomeraDevice::ElectricMeterEnergomeraDevice;

    // Enters the device at the point where it takes in a reply, with no bus or delay between, so
    // the effects can be compared right after the call.
    void reply(const QByteArray &frame) { onReplyReceived(frame); }

    // Frames in sending order. The tests read `last()` for the newest request and `size()` to
    // prove that nothing extra went out.
    QList<QByteArray> sent;

protected:
    // Only records the frame, so no answer ever comes by itself: a request stays open until the
    // test calls `reply()`.
    void sendFrame(const QByteArray &frame) override { sent.append(frame); }
};

// A reply frame: STX, the data set, ETX and its check character.
QByteArray replyFrame(const QByteArray &data)
{
    // The sum covers the data and the ETX but not the STX, which is put in front only afterwards.
    QByteArray summed = data + '\x03';
    unsigned sum = 0;
    for (const char byte : summed)
        sum += quint8(byte);
    // Only the low seven bits are kept. "4007(0.9)(0.8)(0.7)" with its ETX sums to 899, which is 7
    // * 128 + 3, so its check character is 0x03.
    return QByteArray("\x02") + summed + char(sum & 0x7F);
}

// The address "1" has to agree with the integer 1 given to `addDevice()` in `init()`, as the cycle
// tests compare these frames with those the device sent.
QByteArray requestFrame(const QByteArray &command)
{
    return ElectricMeterEnergomeraDevice::buildRequestFrame("1", command);
}

// Listed in the order in which the cycle asks for them. The number inside each group is also the
// key that starts the matching reply, such as 4003 for the powers.
const QByteArray powers("GROUP(4003(7))");
const QByteArray voltages("GROUP(4001(7))");
const QByteArray amperages("GROUP(4002(7))");
const QByteArray cosines("GROUP(4007(7))");
const QByteArray energy("GROUP(1001(1))");

QVariantList triple(double a, double b, double c)
{
    return {a, b, c};
}

} // namespace

// `init()` and `cleanup()` run around each test function and each data row, so every case starts
// with a new device. The three table-driven tests call static functions of the device class; the
// others drive the created meter through `answer()` and the polling slot.
class tst_EnergomeraMeter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestFrames_data();
    void requestFrames();
    void replyCheck_data();
    void replyCheck();
    void groupValues_data();
    void groupValues();
    void completeCycle();
    void wrongValueCountIsRepeated();
    void unfinishedPollsCountAsFailures();

private:
    // Looks the device up on each call and gives null if it is not of the recording type. The
    // tests use the result unchecked because `init()` has already verified it.
    FramedEnergomeraMeter *meter() const
    {
        return qobject_cast<FramedEnergomeraMeter *>(fixture->device(uid));
    }
    QVariant state(const char *name) const { return fixture->state(uid, QLatin1String(name)); }
    QList<QVariantMap> records() const { return fixture->records(uid); }
    // Adds correct framing, so a test that uses it exercises the handling of the values and never
    // a damaged frame.
    void answer(const QByteArray &data) { meter()->reply(replyFrame(data)); }

    // Owns the environment in which `uid` is known; the id is meaningless once the fixture is
    // reset.
    std::unique_ptr<ComponentFixture> fixture;
    QUuid uid;
};

void tst_EnergomeraMeter::initTestCase()
{
    // Must happen before a component that names this type is loaded. Qt Test runs this slot once,
    // ahead of the first `init()`.
    qmlRegisterType<FramedEnergomeraMeter>("tarvik.test", 1, 0, "FramedEnergomeraMeter");
}

void tst_EnergomeraMeter::init()
{
    fixture = std::make_unique<ComponentFixture>();
    // A failed check here makes Qt Test skip the test function, so no test body runs without a
    // loaded fixture and a meter.
    QVERIFY(fixture->loaded);
    uid = fixture->addDevice(QStringLiteral("EnergomeraProbe.qml"),
                             Model::TypedValue::fromInteger(1), QUuid());
    QVERIFY(meter());
}

void tst_EnergomeraMeter::cleanup()
{
    fixture.reset();
}

void tst_EnergomeraMeter::requestFrames_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("frame");

    // The whole frame in bytes: the sum runs from the R after SOH up to and including ETX. It
    // comes to 938 here, and 938 - 7 * 128 = 42, the 0x2A at the end.
    QTest::newRow("energy of address 1")
            << QByteArray("1") << energy
            << QByteArray("\x2F\x3F\x31\x21\x01\x52\x31\x02GROUP(1001(1))\x03\x2A");
    // The address lies outside the summed range.
    QTest::newRow("energy of address 12")
            << QByteArray("12") << energy << QByteArray("/?12!\x01R1\x02GROUP(1001(1))\x03*");
    // The literal is split before the check character because a hex escape takes in every hex
    // digit that follows, and "5" would become part of it.
    QTest::newRow("powers") << QByteArray("1") << powers
                            << QByteArray("/?1!\x01R1\x02GROUP(4003(7))\x03" "5");
    QTest::newRow("cosines") << QByteArray("7") << cosines
                             << QByteArray("/?7!\x01R1\x02GROUP(4007(7))\x03" "9");
}

void tst_EnergomeraMeter::requestFrames()
{
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, frame);
    QCOMPARE(ElectricMeterEnergomeraDevice::buildRequestFrame(address, command), frame);
}

void tst_EnergomeraMeter::replyCheck_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("accepted");

    // Base for the damaged variants below. Its bytes sum to 1193, so the check character is 41, a
    // closing bracket, and differs from the 'x' used further down.
    const QByteArray valid = replyFrame("4001(229.8)(230.4)(231.0)");
    QTest::newRow("valid") << valid << true;
    QTest::newRow("leading bytes") << QByteArray("noise") + valid << true;
    QTest::newRow("no check character") << valid.chopped(1) << false;
    // These values sum to an ETX as their check character.
    QTest::newRow("check character ETX") << replyFrame("4007(0.9)(0.8)(0.7)") << true;
    // The frame still ends in an ETX, but that one closes the data. It must not be taken for the
    // check character as well.
    QTest::newRow("check character ETX missing")
            << replyFrame("4007(0.9)(0.8)(0.7)").chopped(1) << false;
    QTest::newRow("wrong check character") << valid.chopped(1) + 'x' << false;
    QTest::newRow("no ETX") << QByteArray("\x02" "4001(1)") << false;
    // Data, ETX and check character still agree with each other, so only the missing start byte
    // can cause the refusal.
    QTest::newRow("no start") << QByteArray(valid).remove(0, 1) << false;
    // Summed from the byte after whichever of SOH and STX comes first.
    QByteArray both = "\x01" "P0" + replyFrame("4001(1)(2)(3)");
    unsigned sum = 0;
    // Leaves out the leading SOH and the old check character but takes in the STX. "P0" adds
    // exactly 128 and drops out of the seven bits, while the STX adds 2: the character moves from
    // 81 to 83, so a sum begun after the STX would not match.
    for (const char byte : both.mid(1, both.size() - 2))
        sum += quint8(byte);
    both[both.size() - 1] = char(sum & 0x7F);
    QTest::newRow("SOH before STX") << both << true;
}

void tst_EnergomeraMeter::replyCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, accepted);
    QCOMPARE(ElectricMeterEnergomeraDevice::checkReplyFrame(reply), accepted);
}

void tst_EnergomeraMeter::groupValues_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<std::vector<double>>("values");

    QTest::newRow("three") << QByteArray("4003(1.5)(2)(0.25)\r\n") << QByteArray("4003")
                           << std::vector<double>{1.5, 2, 0.25};
    // Blanks around a number are ignored, and text that is no number yields 0 but keeps its place,
    // so the count of values is unchanged.
    QTest::newRow("blanks and text") << QByteArray("4001( 229.8 )(x)") << QByteArray("4001")
                                     << std::vector<double>{229.8, 0};
    QTest::newRow("missing key") << QByteArray("4002(1)") << QByteArray("4001")
                                 << std::vector<double>{};
    // A group without its closing bracket is dropped, while the complete ones before it are kept.
    QTest::newRow("unclosed") << QByteArray("1001(5)(6") << QByteArray("1001")
                              << std::vector<double>{5};
}

void tst_EnergomeraMeter::groupValues()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, key);
    QFETCH(std::vector<double>, values);
    QCOMPARE(ElectricMeterEnergomeraDevice::parseGroupValues(reply, key), values);
}

void tst_EnergomeraMeter::completeCycle()
{
    // Calls the timer's slot directly, so the cycle starts without waiting for the polling
    // interval.
    meter()->onPollingTimerTriggered();
    QCOMPARE(meter()->sent, QList<QByteArray>{requestFrame(powers)});
    QCOMPARE(state("state").toString(), QStringLiteral("p"));

    answer("4003(1.5)(2)(0.25)");
    // The powers are published multiplied by 1000: 1.5 becomes 1500.
    QCOMPARE(state("powers").toList(), triple(1500, 2000, 250));
    // The accepted reply itself sends the next request; no further poll is needed within a cycle.
    QCOMPARE(meter()->sent.last(), requestFrame(voltages));
    QCOMPARE(state("state").toString(), QStringLiteral("u"));
    answer("4001(229.8)(230.4)(231.0)");
    QCOMPARE(meter()->sent.last(), requestFrame(amperages));
    answer("4002(1)(2)(3)");
    QCOMPARE(meter()->sent.last(), requestFrame(cosines));
    answer("4007(0.9)(0.8)(0.7)");
    QCOMPARE(meter()->sent.last(), requestFrame(energy));
    QCOMPARE(state("state").toString(), QStringLiteral("e"));
    // Four of the five readings are in, yet nothing is recorded before the energy arrives.
    QVERIFY(records().isEmpty());
    answer("1001(123.4)");

    // An empty state means that the cycle is over and the device is idle.
    QCOMPARE(state("state").toString(), QString());
    QCOMPARE(state("errors").toInt(), 0);
    QCOMPARE(state("energy").toDouble(), 123.4);
    QCOMPARE(meter()->getCurrentFaultCode(), Model::Fault::FaultNone);
    QCOMPARE(records().size(), 1);
    // One record joins all five readings: four triples and the energy, thirteen entries, with the
    // powers already scaled.
    QCOMPARE(records().last(),
             QVariantMap({{"voltage_0", 229.8}, {"voltage_1", 230.4}, {"voltage_2", 231.0},
                          {"amperage_0", 1.0}, {"amperage_1", 2.0}, {"amperage_2", 3.0},
                          {"cosphi_0", 0.9}, {"cosphi_1", 0.8}, {"cosphi_2", 0.7},
                          {"power_0", 1500.0}, {"power_1", 2000.0}, {"power_2", 250.0},
                          {"power_accum", 123.4}}));
    // A late reply while idle changes nothing.
    answer("4003(9)(9)(9)");
    // Had the reply been accepted, the powers would now be 9000 each.
    QCOMPARE(state("powers").toList(), triple(1500, 2000, 250));
}

void tst_EnergomeraMeter::wrongValueCountIsRepeated()
{
    meter()->onPollingTimerTriggered();
    // The frame is valid but carries four values where three are expected. It is dropped whole:
    // the powers keep their initial zeros, the state stays and no new request goes out at once.
    answer("4003(1)(2)(3)(4)");
    QCOMPARE(state("powers").toList(), triple(0, 0, 0));
    QCOMPARE(state("state").toString(), QStringLiteral("p"));
    QCOMPARE(meter()->sent.size(), 1);
    // The unanswered request goes out again once the reply time has passed.
    QTRY_COMPARE_WITH_TIMEOUT(meter()->sent.size(), 2, 3000);
    QCOMPARE(meter()->sent.last(), requestFrame(powers));
}

void tst_EnergomeraMeter::unfinishedPollsCountAsFailures()
{
    meter()->onPollingTimerTriggered();
    answer("4003(1)(2)(3)");
    answer("4001(230)(230)(230)");
    // Two readings are answered and the request for the third is still open when the next poll
    // comes.
    QCOMPARE(state("state").toString(), QStringLiteral("i"));

    meter()->onPollingTimerTriggered();
    // A poll that finds the cycle unfinished counts one failure, raises the fault and starts again
    // from the powers instead of resuming at the amperages.
    QCOMPARE(state("errors").toInt(), 1);
    QCOMPARE(meter()->getCurrentFaultCode(), Model::Fault::FaultCommunication);
    QCOMPARE(state("state").toString(), QStringLiteral("p"));
    QCOMPARE(meter()->sent.last(), requestFrame(powers));

    // 38 more polls, numbered 2 to 39, bring the count from 1 to 39, the last value before the
    // readings are given up.
    for (int poll = 2; poll < 40; ++poll)
        meter()->onPollingTimerTriggered();
    QCOMPARE(state("errors").toInt(), 39);
    QVERIFY(records().isEmpty());
    // The 40th failure clears the readings, among them the 230 V received earlier, and writes a
    // single record.
    meter()->onPollingTimerTriggered();
    QCOMPARE(state("voltages").toList(), triple(0, 0, 0));
    QCOMPARE(state("powers").toList(), triple(0, 0, 0));
    QCOMPARE(records().size(), 1);
    meter()->onPollingTimerTriggered();
    // The count goes on past 40, but this further failure adds no second record.
    QCOMPARE(state("errors").toInt(), 41);
    QCOMPARE(records().size(), 1);
}

TARVIK_TEST_MAIN(tst_EnergomeraMeter)
#include "tst_energomerameter.moc"
