// The radio engine reading electricity meters: a cycle's chain of requests driven by the
// meter's answers from a scripted field, failed cycles counted and retried at low
// priority, IEC 61107 meters on one bus taking turns, the binary-frame meter's single-
// phase cycle and error codes, surplus requests dropped when an answer arrives, and cycles
// that keep their interval when the station's clock is set.
#include "clocksteps.h"
#include "scriptedradio.h"

#include <QTest>

using Type = Device::DeviceType;
using namespace std::chrono_literals;
using namespace RadioTest;

namespace {

// A Mercury 230 at bus address 5 as it answers each request of a cycle.
std::optional<QByteArray> mercuryAnswer(const MRFRouterRequest &request)
{
    const QByteArray p = request.payload;
    if (p.startsWith(hex("050101")))
        return hex("050002E0");
    if (p.startsWith(hex("05081611")))
        return hex("0500E75900C459003C5A94CA");
    if (p.startsWith(hex("05081630")))
        return hex("05000000001A0400B60300E8030CC2");
    if (p.startsWith(hex("05081621")))
        return hex("0500DC0500C409002C011753");
    if (p.startsWith(hex("05081600")))
        return hex("0500E703C140E20050C3000000D5B5");
    if (p.startsWith(hex("050500")))
        return hex("05BC004E61000000000000000000000000DEFF");
    return std::nullopt;
}

// An Energomera CE301 answering every reading with ones: the parameter group it was
// asked for, with one value for energy and three for the phases.
std::optional<QByteArray> iecAnswer(const MRFRouterRequest &request)
{
    const qsizetype group = request.payload.indexOf("GROUP(");
    if (group < 0)
        return std::nullopt;
    const QByteArray code = request.payload.mid(group + 6, 4);
    const QByteArray text = code + (code == "1001" ? "(1)" : "(1)(1)(1)") + '\x03';
    int sum = 0;
    for (const char byte : text)
        sum += quint8(byte);
    return '\x02' + text + char(sum & 0x7F);
}

} // namespace

class tst_RadioMeterSequencing : public QObject
{
    Q_OBJECT

private slots:
    void mercuryCycle();
    void silentMeterFailsCyclesAndDropsPriority();
    void iecMetersTakeTurns();
    void binarySinglePhaseCycle();
    void binaryErrorCodes_data();
    void binaryErrorCodes();
    void binaryReplyOfAnotherReading();
    void answerDropsSurplusRequests();
    void cyclesKeepTheirIntervalAcrossClockSteps_data();
    void cyclesKeepTheirIntervalAcrossClockSteps();
};

void tst_RadioMeterSequencing::mercuryCycle()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.field = mercuryAnswer;
    radio.attach(Type::MeterMercury, "m", 32,
                 {{"rsAddress", 5}, {"password", QVariantList{1, 2, 3, 4, 5, 6}}});
    radio.takeReports();
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeReports(),
             (QStringList{"m data request 6",         "m data init null",
                          "m rssi -70",          "m data request 2",
                          "m data u 230.15,229.8,231", "m rssi -70",
                          "m data request 4",         "m data c 1,0.95,1",
                          "m rssi -70",          "m data request 3",
                          "m data i 1.5,2.5,0.3", "m rssi -70",
                          "m data request 1",         "m data p 1234.56,500,0",
                          "m rssi -70",          "m data request 5",
                          "m data e 12345.678",  "m rssi -70",
                          "m data request 0",         "m noResponse 0"}));
    const QStringList sent = radio.takeTransmitted();
    QCOMPARE(sent.size(), 6);
    QVERIFY2(sent.front().startsWith("4@32 050101010203040506"), qPrintable(sent.front()));
    for (const QString &request : sent)
        QVERIFY2(request.startsWith("4@32 05"), qPrintable(request));
    for (const MRFRouterRequest &r : radio.transmitted)
        QCOMPARE(r.prefix, quint8(0));

    // Nothing more until the next interval begins.
    clock.advance(24s);
    radio.pollMeters();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    clock.advance(1s);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeTransmitted().size(), 6);
}

void tst_RadioMeterSequencing::silentMeterFailsCyclesAndDropsPriority()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::MeterMercury, "m", 32, {{"rsAddress", 5}});
    radio.takeReports();
    const QStringList watched{"noResponse", "request"};

    radio.pollMeters();
    radio.drain();
    QCOMPARE(only(radio.takeReports(), watched), QStringList{"m data request 6"});
    QCOMPARE(radio.transmitted.back().tag, MRFRouterRequest::TagMercury);
    // The request left the queue without an answer: asked for again on the next tick.
    clock.advance(1s);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(only(radio.takeReports(), watched), QStringList{"m data request 6"});
    QCOMPARE(radio.takeTransmitted().size(), 2);

    const QList<MRFRouterRequest::Tag> tags{MRFRouterRequest::TagMercury,
                                            MRFRouterRequest::TagMercury,
                                            MRFRouterRequest::TagMercuryRetry,
                                            MRFRouterRequest::TagMercuryRetry};
    for (const MRFRouterRequest::Tag tag : tags) {
        clock.advance(24s);
        radio.pollMeters();
        radio.drain();
        QCOMPARE(only(radio.takeReports(), watched),
                 (QStringList{"m noResponse 1", "m data request 6"}));
        QCOMPARE(radio.transmitted.back().tag, tag);
        radio.takeTransmitted();
        clock.advance(1s);
    }
    // An answer brings the normal priority back.
    radio.field = mercuryAnswer;
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.transmitted.front().tag, MRFRouterRequest::TagMercuryRetry);
    QCOMPARE(radio.transmitted.back().tag, MRFRouterRequest::TagMercury);
    QVERIFY(radio.takeReports().contains("m noResponse 0"));
}

void tst_RadioMeterSequencing::iecMetersTakeTurns()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.attach(Type::MeterEKT301, "a", 48, {{"rsAddress", "1"}, {"rs485Mode", 2}});
    radio.attach(Type::MeterEKT301, "b", 48, {{"rsAddress", "2"}, {"rs485Mode", 2}});
    radio.takeReports();
    const QStringList watched{"noResponse", "request"};
    // "tag/prefix byte meter address" of each request sent.
    const auto sentTo = [&radio] {
        QStringList sent;
        for (const MRFRouterRequest &r : radio.transmitted)
            sent.append(QStringLiteral("%1/%2 %3").arg(uint(r.tag)).arg(r.prefix).arg(QString::fromLatin1(r.payload.left(4))));
        radio.transmitted.clear();
        return sent;
    };

    // Both never read: the later one in the list starts.
    radio.pollMeters();
    radio.drain();
    QCOMPARE(sentTo(), QStringList{"6/2 /?2!"});
    QCOMPARE(only(radio.takeReports(), watched), QStringList{"b data request 1"});
    // A full interval is not yet a time-out.
    clock.advance(25s);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(sentTo(), QStringList{"6/2 /?2!"});
    radio.takeReports();
    clock.advance(1ms);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(sentTo(), QStringList{"6/2 /?1!"});
    QCOMPARE(only(radio.takeReports(), watched), (QStringList{"b noResponse 1", "a data request 1"}));
    // Then the one whose cycle started longer ago.
    clock.advance(25001ms);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(sentTo(), QStringList{"6/2 /?2!"});
    QCOMPARE(only(radio.takeReports(), watched), (QStringList{"a noResponse 1", "b data request 1"}));
}

void tst_RadioMeterSequencing::binarySinglePhaseCycle()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.field = [](const MRFRouterRequest &) {
        return std::optional<QByteArray>(hex("C04800000100" "57012F00000039300000D8C0"));
    };
    radio.attach(Type::MeterEKT307R33, "m", 64, {{"rsAddress", "1"}, {"model", 1}});
    QVERIFY(radio.takeReports().contains("m notSupported"));
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeReports(),
             (QStringList{"m data request 5", "m broken 0", "m invalid 0", "m data p 0,0,0",
                          "m data u 0,0,0", "m data i 0,0,0", "m data c 0,0,0",
                          "m data e 123.45", "m rssi -70", "m data request 0", "m noResponse 0"}));
    QCOMPARE(radio.transmitted.size(), size_t(1));
    QCOMPARE(radio.transmitted.front().tag, MRFRouterRequest::TagBinaryMeter);
    QCOMPARE(radio.transmitted.front().prefix, quint8(1));
    QVERIFY(radio.transmitted.front().payload.startsWith(hex("c0480100")));
}

void tst_RadioMeterSequencing::binaryErrorCodes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("report");

    QTest::newRow("meter fault, bit 5") << hex("C048000001008020A2C0") << "m broken 1";
    QTest::newRow("refused request") << hex("C0480000010080014FC0") << "m invalid 1";
    QTest::newRow("refused, code 7") << hex("C0480000010080079BC0") << "m invalid 1";
}

void tst_RadioMeterSequencing::binaryErrorCodes()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, report);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.field = [reply](const MRFRouterRequest &) { return std::optional<QByteArray>(reply); };
    radio.attach(Type::MeterEKT307R33, "m", 64, {{"rsAddress", "1"}, {"model", 2}});
    radio.takeReports();
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeReports(), (QStringList{"m data request 1", report}));
    // The same reading is asked for again on the next tick.
    radio.takeTransmitted();
    clock.advance(1s);
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeReports(), (QStringList{"m data request 1", report}));
    QCOMPARE(radio.takeTransmitted().size(), 1);
}

void tst_RadioMeterSequencing::binaryReplyOfAnotherReading()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Voltages while powers were asked for: reported, but the chain stays.
    radio.field = [](const MRFRouterRequest &) {
        return std::optional<QByteArray>(hex("C0480000010056018059E459A65A3CCDC0"));
    };
    radio.attach(Type::MeterEKT307R33, "m", 64, {{"rsAddress", "1"}, {"model", 2}});
    radio.takeReports();
    radio.pollMeters();
    radio.drain();
    QCOMPARE(radio.takeReports(), (QStringList{"m data request 1", "m broken 0", "m invalid 0",
                                               "m data u 230.12,229.5,231", "m rssi -70"}));
    QCOMPARE(radio.takeTransmitted().size(), 1);
}

void tst_RadioMeterSequencing::answerDropsSurplusRequests()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.confirmSends = false;
    radio.attach(Type::MeterMercury, "m", 32, {{"rsAddress", 5}});
    radio.attach(Type::MeterMercury, "other", 32, {{"rsAddress", 6}});
    radio.pollMeters();
    clock.advance(1s);
    // The first requests are still on the air: both meters ask again.
    radio.pollMeters();
    QCOMPARE(radio.pending.size(), size_t(2));
    radio.reply(32, hex("050002E0"));
    QStringList waiting = radio.pendingNow();
    // The copy for meter 5 is gone, its next reading is queued; meter 6 keeps its own.
    QCOMPARE(waiting.size(), 2);
    QVERIFY2(waiting.at(0).startsWith("4@32 060101"), qPrintable(waiting.join(' ')));
    QVERIFY2(waiting.at(1).startsWith("4@32 05081611"), qPrintable(waiting.join(' ')));
}

void tst_RadioMeterSequencing::cyclesKeepTheirIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<Type>("type");
    QTest::addColumn<QVariantMap>("settings");
    const auto meter = [](Type type, const QVariantMap &settings) {
        return [type, settings](QTestData &row) { row << type << settings; };
    };
    ClockSteps::addRows("Mercury 230", meter(Type::MeterMercury, {{"rsAddress", 5}}));
    ClockSteps::addRows("Energomera CE301",
                        meter(Type::MeterEKT301, {{"rsAddress", "1"}, {"rs485Mode", 2}}));
    ClockSteps::addRows("Energomera CE307",
                        meter(Type::MeterEKT307R33, {{"rsAddress", "1"}, {"model", 1}}));
}

void tst_RadioMeterSequencing::cyclesKeepTheirIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(Type, type);
    QFETCH(QVariantMap, settings);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QByteArray singlePhaseEnergy = hex("C04800000100" "57012F00000039300000D8C0");
    radio.field = [&](const MRFRouterRequest &request) -> std::optional<QByteArray> {
        switch (type) {
        case Type::MeterMercury:
            return mercuryAnswer(request);
        case Type::MeterEKT301:
            return iecAnswer(request);
        default:
            return singlePhaseEnergy;
        }
    };
    radio.attach(type, "m", 32, settings);
    // A whole cycle is answered on the meter tick that starts it; then nothing is read
    // until the next interval (25 s) begins.
    ClockSteps::keepsItsInterval(clock, stepSeconds, 24999, 25000, [&] {
        radio.pollMeters();
        radio.drain();
        return int(radio.takeTransmitted().size());
    });
}

QTEST_GUILESS_MAIN(tst_RadioMeterSequencing)
#include "tst_radiometersequencing.moc"
