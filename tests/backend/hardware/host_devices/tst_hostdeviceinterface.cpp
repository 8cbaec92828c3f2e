/*
 * Checks the behaviour a host port inherits from its base, through a port that records calls
 * instead of driving hardware. A configuration goes in through setConfig, is seen again in
 * applyConfig and config, and is passed on with the packet when send reaches sendAndWait. The
 * later tests set a second thread against the test thread to cover the configuration lock, the
 * wake that waitForWake uses up, and signals that cross threads. The first tests need no port:
 * they pin packet validity, the duty cycle tables, the radio type numbers and type lookup by name.
 */
#include "hardware/host_devices/hostdevicebase.h"
#include "model/radiotype.h"

#include "tarviktest.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A port that records what the interface hands it.
class RecordingPort final : public HostDeviceBase<RS485RadioConfig>
{
public:
    QString name() const override { return u"Recording"_s; }
    bool isOpen() const override { return true; }

    // Reports success at once, so a test of send sees exactly what was handed over and waits for
    // no reply.
    bool sendAndWait(const PacketData &packet, const RS485RadioConfig &config) override
    {
        sent.append(packet);
        sentConfigs.append(config);
        return true;
    }

    // Records nothing and refuses, so a send that took this path instead of sendAndWait would fail
    // the test.
    bool enqueue(const PacketData &, const RS485RadioConfig &) override { return false; }

    int applied = 0;
    // Starts true and is only ever cleared, so it proves nothing by itself: applied must also show
    // that applyConfig ran.
    bool mutexFreeWhileApplying = true;
    RS485RadioConfig configSeenWhileApplying;
    QList<PacketData> sent;
    QList<RS485RadioConfig> sentConfigs;

protected:
    void applyConfig() override
    {
        ++applied;
        // tryLock probes the mutex without blocking, so a lock still held by setConfig shows up as
        // a cleared flag. The result counts only while one thread uses the port; in
        // configIsNeverHalfWritten a reader may hold the mutex for a moment and clear the flag as
        // well.
        if (configMutex.tryLock())
            configMutex.unlock();
        else
            mutexFreeWhileApplying = false;
        configSeenWhileApplying = config();
    }
};

// Derives the reply wait from the speed so that the fields belong together: 9600 gives 960 and
// 115200 gives 11520. A mix such as speed 115200 with wait 960 then equals neither source
// configuration.
RS485RadioConfig configWithSpeed(quint32 speed, RadioDutyCycle::DutyCycle dutyCycle)
{
    RS485RadioConfig config;
    config.speed = speed;
    config.replyWaitTime = speed / 10;
    config.dutyCycle = dutyCycle;
    return config;
}

} // namespace

// Each private slot is a test. A slot ending in _data fills the table for the test of the same
// name, which then runs once per row.
class tst_HostDeviceInterface : public QObject
{
    Q_OBJECT

private slots:
    void packetConstructors();
    void dutyCycleFromString_data();
    void dutyCycleFromString();
    void dutyCycleTextsAndFactors_data();
    void dutyCycleTextsAndFactors();
    void radioTypes();
    void metaTypesByName();
    void sendUsesTheStoredConfiguration();
    void setConfigAppliesAfterReleasingTheLock();
    void configIsNeverHalfWritten();
    void wakeBeforeWaitIsNotLost();
    void waitTimesOut();
    void wakeFromAnotherThread();
    void signalsCrossThreads();
};

void tst_HostDeviceInterface::packetConstructors()
{
    const PacketData empty;
    QVERIFY(empty.id.isNull());
    QVERIFY(empty.data.isEmpty());
    QVERIFY(!empty.replyExpected);
    QVERIFY(!empty.isValid());

    const QUuid id = QUuid::createUuid();
    // Leaving out the third argument means that a reply is expected.
    const PacketData request(id, "\x01");
    QCOMPARE(request.id, id);
    QCOMPARE(request.data, QByteArray("\x01"));
    QVERIFY(request.replyExpected);
    QVERIFY(request.isValid());

    // Expecting no reply does not make a packet invalid; empty data does, even with a real id, as
    // the last check of this test shows.
    const PacketData notice(id, "\x02\x03", false);
    QVERIFY(!notice.replyExpected);
    QVERIFY(notice.isValid());
    QVERIFY(!PacketData(id, QByteArray(), true).isValid());
}

// Case is ignored, but spaces are not, and text that names no cycle falls back to Duty50. The row
// "4" shows that the number of an enumerator (Duty10 is 4) is not accepted as its text.
void tst_HostDeviceInterface::dutyCycleFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<RadioDutyCycle::DutyCycle>("cycle");

    QTest::addRow("duty50") << u"duty50"_s << RadioDutyCycle::Duty50;
    QTest::addRow("duty100") << u"duty100"_s << RadioDutyCycle::Duty100;
    QTest::addRow("duty33") << u"duty33"_s << RadioDutyCycle::Duty33;
    QTest::addRow("duty25") << u"duty25"_s << RadioDutyCycle::Duty25;
    QTest::addRow("DUTY10") << u"DUTY10"_s << RadioDutyCycle::Duty10;
    // An exact comparison: "duty1" is a prefix of "duty10" and "duty100".
    QTest::addRow("duty1") << u"duty1"_s << RadioDutyCycle::Duty1;
    QTest::addRow("duty 10") << u"duty 10"_s << RadioDutyCycle::Duty50;
    QTest::addRow("empty") << QString() << RadioDutyCycle::Duty50;
    QTest::addRow("duty5") << u"duty5"_s << RadioDutyCycle::Duty50;
    QTest::addRow("number") << u"4"_s << RadioDutyCycle::Duty50;
}

void tst_HostDeviceInterface::dutyCycleFromString()
{
    QFETCH(QString, text);
    QFETCH(RadioDutyCycle::DutyCycle, cycle);

    QCOMPARE(RadioDutyCycle::fromString(text), cycle);
}

// The factor is the pause per unit of sending time, (100 - d) / d for a duty of d percent: Duty25
// gives 75 / 25 = 3 and Duty10 gives 90 / 10 = 9. Numbers without an enumerator take the text and
// factor of Duty50.
void tst_HostDeviceInterface::dutyCycleTextsAndFactors_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pauseFactor");

    QTest::addRow("Duty50") << 0 << u"duty50"_s << 1.0;
    QTest::addRow("Duty100") << 1 << u"duty100"_s << 0.0;
    QTest::addRow("Duty33") << 2 << u"duty33"_s << 2.0;
    QTest::addRow("Duty25") << 3 << u"duty25"_s << 3.0;
    QTest::addRow("Duty10") << 4 << u"duty10"_s << 9.0;
    QTest::addRow("Duty1") << 5 << u"duty1"_s << 99.0;
    QTest::addRow("6") << 6 << u"duty50"_s << 1.0;
    QTest::addRow("7") << 7 << u"duty50"_s << 1.0;
    QTest::addRow("-1") << -1 << u"duty50"_s << 1.0;
}

void tst_HostDeviceInterface::dutyCycleTextsAndFactors()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(double, pauseFactor);

    const auto cycle = RadioDutyCycle::DutyCycle(value);
    QCOMPARE(RadioDutyCycle::toString(cycle), text);
    QCOMPARE(RadioDutyCycle::pauseFactor(cycle), pauseFactor);
}

void tst_HostDeviceInterface::radioTypes()
{
    const QMetaEnum types = QMetaEnum::fromType<Radio::RadioType>();
    // The count makes a newly added type fail here, so that its number gets pinned like the
    // others.
    QCOMPARE(types.keyCount(), 5);
    QCOMPARE(types.keyToValue("None"), 0);
    QCOMPARE(types.keyToValue("MRF"), 1);
    QCOMPARE(types.keyToValue("LoRa"), 2);
    QCOMPARE(types.keyToValue("RS485"), 3);
    QCOMPARE(types.keyToValue("Raw"), 4);
}

void tst_HostDeviceInterface::metaTypesByName()
{
    registerHostDeviceMetaTypes();
    // The second call is deliberate: registering again must do no harm, since several tests or
    // components may each do it.
    registerHostDeviceMetaTypes();

    QCOMPARE(QMetaType::fromName("PacketData"), QMetaType::fromType<PacketData>());
    QCOMPARE(QMetaType::fromName("Radio::RadioType"), QMetaType::fromType<Radio::RadioType>());
    QCOMPARE(QMetaType::fromName("AbstractHostDevice*"),
             QMetaType::fromType<AbstractHostDevice *>());
}

void tst_HostDeviceInterface::sendUsesTheStoredConfiguration()
{
    RecordingPort port;
    const RS485RadioConfig stored = configWithSpeed(19200, RadioDutyCycle::Duty10);
    port.setConfig(stored);
    const PacketData packet(QUuid::createUuid(), "\x30\x00\x12\x34\x01");

    QVERIFY(port.send(packet));

    // Comparing whole lists also proves that sendAndWait ran once, not only that the right packet
    // arrived.
    QCOMPARE(port.sent, QList<PacketData>{packet});
    QCOMPARE(port.sentConfigs, QList<RS485RadioConfig>{stored});
}

void tst_HostDeviceInterface::setConfigAppliesAfterReleasingTheLock()
{
    RecordingPort port;
    QCOMPARE(port.config(), RS485RadioConfig());
    const RS485RadioConfig changed = configWithSpeed(4800, RadioDutyCycle::Duty1);

    port.setConfig(changed);

    QCOMPARE(port.applied, 1);
    QVERIFY(port.mutexFreeWhileApplying);
    QCOMPARE(port.configSeenWhileApplying, changed);
    QCOMPARE(port.config(), changed);
}

void tst_HostDeviceInterface::configIsNeverHalfWritten()
{
    RecordingPort port;
    const RS485RadioConfig first = configWithSpeed(9600, RadioDutyCycle::Duty50);
    const RS485RadioConfig second = configWithSpeed(115200, RadioDutyCycle::Duty1);
    // Set before the writer starts, because a reader that still saw the default configuration
    // would count it as mixed.
    port.setConfig(first);

    std::atomic<bool> stop = false;
    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int i = 0; !stop; ++i)
            port.setConfig(i % 2 ? first : second);
    }));
    writer->start();
    // Mixed results are counted and judged after the join. A failing check inside the loop would
    // return at once and destroy a thread that is still running, which Qt treats as fatal.
    int mixed = 0;
    for (int i = 0; i < 20000; ++i) {
        const RS485RadioConfig seen = port.config();
        if (seen != first && seen != second)
            ++mixed;
    }
    stop = true;
    QVERIFY(writer->wait(10000));

    QCOMPARE(mixed, 0);
}

void tst_HostDeviceInterface::wakeBeforeWaitIsNotLost()
{
    RecordingPort port;

    // With nobody waiting yet, the wake has to be remembered. The following wait takes it and
    // returns true well before its 10 seconds, and the next one finds nothing left.
    port.wakeAll();

    QVERIFY(port.waitForWake(10000));
    // The wake was used up.
    QVERIFY(!port.waitForWake(1));
}

void tst_HostDeviceInterface::waitTimesOut()
{
    RecordingPort port;

    // A timeout of zero only looks for a pending wake and must not be taken as "wait for ever".
    QVERIFY(!port.waitForWake(0));
    QVERIFY(!port.waitForWake(5));
}

void tst_HostDeviceInterface::wakeFromAnotherThread()
{
    RecordingPort port;
    // -1 means the worker has not finished, 0 that its wait timed out and 1 that it was woken. The
    // worker may wait 60 seconds but is joined after 10, so a lost wake fails at the join.
    std::atomic<int> result = -1;
    std::unique_ptr<QThread> worker(
            QThread::create([&] { result = port.waitForWake(60000) ? 1 : 0; }));
    worker->start();

    // Whether or not the worker is already waiting, the wake must reach it at once.
    port.wakeAll();

    QVERIFY(worker->wait(10000));
    QCOMPARE(result.load(), 1);
}

void tst_HostDeviceInterface::signalsCrossThreads()
{
    RecordingPort port;
    QSignalSpy received(&port, &AbstractHostDevice::packetReceived);
    QList<PacketData> delivered;
    QList<int> strengths;
    QList<AbstractHostDevice *> attached;
    // The context object lives on the test thread, so signals emitted by the worker are queued and
    // both lambdas run on the test thread. The lists they fill therefore need no lock.
    connect(&port, &AbstractHostDevice::packetReceived, this,
            [&](const PacketData &packet, int rssidBm) {
                delivered.append(packet);
                strengths.append(rssidBm);
            });
    connect(&port, &AbstractHostDevice::deviceAttached, this,
            [&](AbstractHostDevice *device) { attached.append(device); });
    const PacketData packet(QUuid::createUuid(), "\x0f\x01\x88", false);

    std::unique_ptr<QThread> worker(QThread::create([&] {
        emit port.deviceAttached(&port);
        emit port.packetReceived(packet, -71);
    }));
    worker->start();
    // The join does not run the event loop, so nothing is delivered before QTRY_COMPARE starts to
    // process events.
    QVERIFY(worker->wait(10000));

    QTRY_COMPARE(delivered.size(), 1);
    QCOMPARE(delivered.first(), packet);
    QCOMPARE(strengths, QList<int>{-71});
    // Needs no polling: deviceAttached was emitted first, and queued calls to one receiver arrive
    // in the order they were posted.
    QCOMPARE(attached, QList<AbstractHostDevice *>{&port});
    QCOMPARE(received.size(), 1);
}

// The .moc include that follows supplies the meta-object code of a Q_OBJECT class declared in a
// .cpp file; without it the test does not link.
TARVIK_TEST_MAIN(tst_HostDeviceInterface)
#include "tst_hostdeviceinterface.moc"
