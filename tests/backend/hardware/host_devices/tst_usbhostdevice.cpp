#include "hardware/host_devices/usbhostdevice.h"

#include "fakehidstick.h"
#include "hostdevicerecorder.h"
#include "manualclock.h"
#include "mrfframes.h"
#include "tarviktest.h"

#include <QFuture>
#include <QSignalSpy>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

namespace {

// A port on a fake stick that is ready (attached) when the fixture is built.
struct StickFixture
{
    explicit StickFixture(const MRFRadioConfig &config = MRFRadioConfig())
    {
        // A new configuration restarts the worker, which may already have set the stick
        // up with the default one; the default needs no restart, so counts of set-ups
        // stay exact.
        if (!(config == MRFRadioConfig()))
            port.setConfig(config);
    }
    bool waitAttached() { return QTest::qWaitFor([this] { return port.isOpen(); }, 5000); }

    FakeHidStick stick;
    ManualClock clock{QDateTime(QDate(2026, 1, 5), QTime(8, 0))};
    USBHostDevice port{nullptr, stick, clock};
    ManualClock::ReleaseOnExit release{clock};
    HostDeviceRecorder recorder{&port};
};

const QByteArray broadcast("\xff\xff", 2);

} // namespace

class tst_USBHostDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerHostDeviceMetaTypes(); }

    void opensAndConfiguresTheStick()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        QTRY_VERIFY(f.recorder.attached >= 1);
        QCOMPARE(f.stick.modes(), QList<quint8>{1});
        QCOMPARE(f.stick.hostConfigs().size(), 1);
        QCOMPARE(f.stick.hostConfigs().first(), QByteArray::fromHex("000000feffa30400"
                                                                     "003000000b0000"));
        // The radio's own filter is switched off: the port filters addresses itself.
        QCOMPARE(f.stick.registerWrites(), (QList<QPair<quint8, quint8>>{{0x00, 0x01}}));
        QCOMPARE(f.port.name(), u"USB device"_s);
    }

    void sendsFramesInChunkReports_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QList<int>>("lengths");
        QTest::addRow("short") << 10 << QList<int>{0} << QList<int>{10};
        QTest::addRow("one chunk") << 60 << QList<int>{0} << QList<int>{60};
        QTest::addRow("120") << 120 << QList<int>{0, 60} << QList<int>{60, 60};
        QTest::addRow("121") << 121 << QList<int>{0, 60, 120} << QList<int>{60, 60, 1};
        QTest::addRow("largest") << 128 << QList<int>{0, 60, 120} << QList<int>{60, 60, 8};
    }

    void sendsFramesInChunkReports()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, offsets);
        QFETCH(QList<int>, lengths);
        StickFixture f;
        QVERIFY(f.waitAttached());
        const qsizetype before = f.stick.writtenReports().size();

        QByteArray frame(size, '\0');
        for (int i = 0; i < size; ++i)
            frame[i] = char(i + 1);
        const PacketData packet(QUuid::createUuid(), frame, false);
        QVERIFY(f.port.enqueue(packet, f.port.config()));
        QTRY_COMPARE(f.recorder.sent.size(), 1);
        QCOMPARE(f.recorder.sent.first(), packet);
        QCOMPARE(f.stick.transmittedFrames(), QList<QByteArray>{frame});

        const QList<QByteArray> reports = f.stick.writtenReports().mid(before);
        QCOMPARE(reports.size(), offsets.size() + 1);
        for (int i = 0; i < offsets.size(); ++i) {
            const QByteArray &report = reports.at(i);
            QCOMPARE(report.size(), 64);
            QCOMPARE(quint8(report.at(1)), quint8(0x05));
            QCOMPARE(int(quint8(report.at(2))), offsets.at(i));
            QCOMPARE(int(quint8(report.at(3))), lengths.at(i));
            QCOMPARE(report.mid(4, lengths.at(i)), frame.mid(offsets.at(i), lengths.at(i)));
        }
        // The first chunk is padded with zeros.
        QCOMPARE(reports.first().mid(4 + lengths.first()),
                 QByteArray(60 - lengths.first(), '\0'));
        QCOMPARE(reports.last(), QByteArray("\x00\x06", 2));
    }

    void oversizedFrameIsCountedAsSentWithoutWriting()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        const qsizetype before = f.stick.writtenReports().size();
        QTest::ignoreMessage(QtWarningMsg, "Command length > 128! Ignoring");
        const PacketData packet(QUuid::createUuid(), QByteArray(129, '\x11'), false);
        QVERIFY(f.port.enqueue(packet, f.port.config()));
        QTRY_COMPARE(f.recorder.sent.size(), 1);
        QCOMPARE(f.stick.writtenReports().size(), before);
        QVERIFY(f.stick.transmittedFrames().isEmpty());
    }

    void reassemblesFramesOverReports_data()
    {
        QTest::addColumn<int>("size");
        QTest::addRow("one report") << 63;
        QTest::addRow("two reports") << 64;
        QTest::addRow("five reports") << 255;
    }

    void reassemblesFramesOverReports()
    {
        QFETCH(int, size);
        StickFixture f;
        QVERIFY(f.waitAttached());
        const QByteArray frame = mrfReceivedFrame(broadcast, broadcast, size);
        QCOMPARE(frame.size(), size);
        f.stick.deliverFrame(frame);
        QTRY_COMPARE(f.recorder.received.size(), 1);
        QCOMPARE(f.recorder.received.first().packet.data, frame);
        // Heard with no packet of ours in flight: tagged with the port.
        QCOMPARE(f.recorder.received.first().packet.id, f.port.uid());
    }

    void brokenReportSequencesLoseOnlyTheBrokenFrame()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        // A continuation with no frame pending, then a frame cut off by a new first report.
        f.stick.deliverReport(QByteArray(1, '\0') + QByteArray(63, '\x77'));
        const QByteArray cut = mrfReceivedFrame(broadcast, broadcast, 100, 0x10);
        f.stick.deliverReport(char(cut.size()) + cut.left(63));
        const QByteArray whole = mrfReceivedFrame(broadcast, broadcast, 80, 0x20);
        f.stick.deliverFrame(whole);
        QTRY_COMPARE(f.recorder.received.size(), 1);
        QCOMPARE(f.recorder.received.first().packet.data, whole);
        QTest::qWait(100);
        QCOMPARE(f.recorder.received.size(), 1);
    }

    void filtersAddresses_data()
    {
        QTest::addColumn<QByteArray>("destPan");
        QTest::addColumn<QByteArray>("destMac");
        QTest::addColumn<bool>("promiscuous");
        QTest::addColumn<bool>("accepted");
        const QByteArray ourPan = mrfWord(0x0abc);
        const QByteArray ourShort = mrfWord(0x3000);
        const QByteArray ourLong = QByteArray::fromHex("000000feffa30400");
        QTest::addRow("short address") << ourPan << ourShort << false << true;
        QTest::addRow("long address") << ourPan << ourLong << false << true;
        QTest::addRow("broadcast both") << broadcast << broadcast << false << true;
        QTest::addRow("broadcast address") << ourPan << broadcast << false << true;
        QTest::addRow("other address") << ourPan << mrfWord(0x3001) << false << false;
        QTest::addRow("other pan") << mrfWord(0x0abd) << ourShort << false << false;
        QTest::addRow("other, promiscuous") << mrfWord(0x0abd) << mrfWord(0x3001) << true << true;
    }

    void filtersAddresses()
    {
        QFETCH(QByteArray, destPan);
        QFETCH(QByteArray, destMac);
        QFETCH(bool, promiscuous);
        QFETCH(bool, accepted);
        MRFRadioConfig config;
        config.pan = 0x0abc;
        config.promiscuous = promiscuous;
        StickFixture f(config);
        QVERIFY(f.waitAttached());
        f.stick.deliverFrame(mrfReceivedFrame(destPan, destMac, 40));
        // A broadcast frame after it shows that the window has looked at the first one.
        const QByteArray marker = mrfReceivedFrame(broadcast, broadcast, 30);
        f.stick.deliverFrame(marker);
        QTRY_VERIFY(!f.recorder.received.isEmpty()
                    && f.recorder.received.last().packet.data == marker);
        QCOMPARE(f.recorder.received.size(), accepted ? 2 : 1);
    }

    void rejectsFramesWithBadCheckSequence()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        QByteArray damaged = mrfReceivedFrame(broadcast, broadcast, 40);
        damaged[20] = char(damaged.at(20) ^ 0x01);
        f.stick.deliverFrame(damaged);
        const QByteArray marker = mrfReceivedFrame(broadcast, broadcast, 30);
        f.stick.deliverFrame(marker);
        QTRY_COMPARE(f.recorder.received.size(), 1);
        QCOMPARE(f.recorder.received.first().packet.data, marker);
    }

    void reportsSignalStrengthInDbm_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("dBm");
        QTest::addRow("0") << 0 << -88;
        QTest::addRow("1") << 1 << -87;
        QTest::addRow("255") << 255 << -37;
    }

    void reportsSignalStrengthInDbm()
    {
        QFETCH(int, rssi);
        QFETCH(int, dBm);
        QCOMPARE(USBHostDevice::rssiToDbm(quint8(rssi)), dBm);
        StickFixture f;
        QVERIFY(f.waitAttached());
        f.stick.deliverFrame(mrfReceivedFrame(broadcast, broadcast, 30, quint8(rssi)));
        QTRY_COMPARE(f.recorder.received.size(), 1);
        QCOMPARE(f.recorder.received.first().rssi, dBm);
    }

    void listenWindowFollowsDutyCycle_data()
    {
        QTest::addColumn<int>("cycle");
        QTest::addColumn<int>("windowMs");
        QTest::addRow("duty50") << int(RadioDutyCycle::Duty50) << 30;
        QTest::addRow("duty100") << int(RadioDutyCycle::Duty100) << 0;
        QTest::addRow("duty33") << int(RadioDutyCycle::Duty33) << 60;
        QTest::addRow("duty10") << int(RadioDutyCycle::Duty10) << 270;
        QTest::addRow("duty1") << int(RadioDutyCycle::Duty1) << 2970;
        QTest::addRow("unknown") << 9 << 30;
    }

    void listenWindowFollowsDutyCycle()
    {
        QFETCH(int, cycle);
        QFETCH(int, windowMs);
        QCOMPARE(USBHostDevice::listenWindowMs(RadioDutyCycle::DutyCycle(cycle)), windowMs);
    }

    void repliesCarryTheRequestAndSilenceTimesOut()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        MRFRadioConfig slow = f.port.config();
        slow.dutyCycle = RadioDutyCycle::Duty10; // a window long enough to answer in
        const PacketData asked(QUuid::createUuid(), QByteArray("\x01\x02\x03", 3));
        QObject context;
        connect(&f.port, &AbstractHostDevice::packetSent, &context,
                [&f] { f.stick.deliverFrame(mrfReceivedFrame(broadcast, broadcast, 30)); });
        QVERIFY(f.port.enqueue(asked, slow));
        QTRY_COMPARE(f.recorder.received.size(), 1);
        QCOMPARE(f.recorder.received.first().packet.id, asked.id);
        QVERIFY(f.recorder.received.first().packet.replyExpected);
        disconnect(&f.port, nullptr, &context, nullptr);

        const PacketData unanswered(QUuid::createUuid(), QByteArray("\x04", 1));
        const PacketData empty(QUuid::createUuid(), QByteArray());
        QVERIFY(f.port.enqueue(unanswered, f.port.config()));
        QVERIFY(f.port.enqueue(empty, f.port.config()));
        QTRY_COMPARE(f.recorder.sent.size(), 3);
        QTRY_COMPARE(f.recorder.timedOut.size(), 1);
        QCOMPARE(f.recorder.timedOut.first(), unanswered);
        // The empty entry transmitted nothing.
        QCOMPARE(f.stick.transmittedFrames().size(), 2);
    }

    void newChannelRewritesHostConfigOtherFieldsDoNot()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        MRFRadioConfig otherPan = f.port.config();
        otherPan.pan = 0x0777;
        QVERIFY(f.port.enqueue(PacketData(QUuid(), "\x01", false), otherPan));
        QTRY_COMPARE(f.recorder.sent.size(), 1);
        QCOMPARE(f.stick.hostConfigs().size(), 1);
        // Frames are now filtered against the packet's PAN.
        f.stick.deliverFrame(mrfReceivedFrame(mrfWord(0x0777), mrfWord(0x3000), 30));
        QTRY_COMPARE(f.recorder.received.size(), 1);

        MRFRadioConfig otherChannel = otherPan;
        otherChannel.channel = 20;
        QVERIFY(f.port.enqueue(PacketData(QUuid(), "\x02", false), otherChannel));
        QTRY_COMPARE(f.recorder.sent.size(), 2);
        QCOMPARE(f.stick.hostConfigs().size(), 2);
        QCOMPARE(quint8(f.stick.hostConfigs().last().at(12)), quint8(20));
    }

    void newConfigurationRestartsTheWorker()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        QTRY_COMPARE(f.recorder.attached, 1);
        const int detachedBefore = f.recorder.detached;
        MRFRadioConfig config;
        config.channel = 15;
        f.port.setConfig(config);
        QTRY_COMPARE(f.recorder.detached, detachedBefore + 1);
        QTRY_COMPARE(f.recorder.attached, 2);
        QCOMPARE(f.stick.hostConfigs().size(), 2);
        QCOMPARE(quint8(f.stick.hostConfigs().last().at(12)), quint8(15));
    }

    void reconnectsAfterTheStickWentAway()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        QTRY_COMPARE(f.recorder.attached, 1);
        const int detachedBefore = f.recorder.detached;
        // A pulled stick is noticed at the next read, without waiting for traffic.
        QTest::ignoreMessage(QtWarningMsg, "USB stick read failed, closing it");
        f.stick.setPlugged(false);
        QTRY_COMPARE(f.recorder.detached, detachedBefore + 1);
        QVERIFY(!f.port.isOpen());
        // Missing stick: the next look is 5 s later on the clock, not sooner. The worker starts
        // over from the port's thread, this one, once its run has ended, which can be after the
        // detach was told: the restart is let in until the new run sleeps on the clock.
        QTRY_VERIFY(f.clock.settle(1, 0));
        f.stick.setPlugged(true);
        f.clock.advance(std::chrono::milliseconds(4999));
        QVERIFY(f.clock.settle(1));
        QCOMPARE(f.stick.opens(), 1);
        f.clock.advance(std::chrono::milliseconds(1));
        QVERIFY(f.waitAttached());
        QCOMPARE(f.stick.opens(), 2);
        QTRY_COMPARE(f.recorder.attached, 2);
    }

    void unsupportedVersionIsRetriedLater_data()
    {
        QTest::addColumn<QByteArray>("versionText");
        QTest::addRow("version 1") << QByteArray("MRF ver 1");
        QTest::addRow("no number") << QByteArray("MRF stick");
        QTest::addRow("no reply") << QByteArray();
    }

    void unsupportedVersionIsRetriedLater()
    {
        QFETCH(QByteArray, versionText);
        FakeHidStick stick;
        stick.setVersionText(versionText);
        ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        USBHostDevice port(nullptr, stick, clock);
        ManualClock::ReleaseOnExit release{clock};
        QVERIFY(clock.settle(1));
        QCOMPARE(stick.opens(), 1);
        QVERIFY(!port.isOpen());
        stick.setVersionText("ver 3");
        clock.advance(std::chrono::milliseconds(USBHostDevice::reconnectMs));
        QTRY_VERIFY(port.isOpen());
        QCOMPARE(stick.opens(), 2);
    }

    void acceptsVersionInAnyCase()
    {
        FakeHidStick stick;
        stick.setVersionText("MRF VER 12");
        USBHostDevice port(nullptr, stick);
        QTRY_VERIFY(port.isOpen());
    }

    void refusedSetUpIsTriedAgainAfterFiveSeconds()
    {
        FakeHidStick stick;
        stick.setModeAccepted(false);
        ManualClock clock(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused its mode"));
        USBHostDevice port(nullptr, stick, clock);
        ManualClock::ReleaseOnExit release{clock};
        HostDeviceRecorder recorder(&port);
        // The worker sleeps on the clock after the refusal instead of starting over.
        QVERIFY(clock.settle(1));
        QCOMPARE(stick.opens(), 1);
        QCOMPARE(stick.modes().size(), 1);
        QVERIFY(stick.hostConfigs().isEmpty());
        QCOMPARE(recorder.attached, 0);
        clock.advance(std::chrono::milliseconds(USBHostDevice::reconnectMs - 1));
        QVERIFY(clock.settle(1));
        QCOMPARE(stick.opens(), 1);

        stick.setModeAccepted(true);
        clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(port.isOpen());
        QCOMPARE(stick.opens(), 2);
        QTRY_COMPARE(recorder.attached, 1);
    }

    void onlyOnePortObjectDrivesTheStick()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        FakeHidStick otherStick;
        USBHostDevice second(nullptr, otherStick);
        QTest::qWait(50);
        QCOMPARE(otherStick.opens(), 0);
        QVERIFY(!second.isOpen());
        QVERIFY(!second.enqueue(PacketData(QUuid(), "\x01"), second.config()));
        // Nothing was queued, so nothing may be reported as sent.
        QVERIFY(!second.sendAndWait(PacketData(QUuid(), "\x01"), second.config()));
        QVERIFY(!second.send(PacketData(QUuid(), "\x01")));
    }

    void sendAndWaitReportsTheHandOver()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        const PacketData packet(QUuid::createUuid(), QByteArray("\x09\x08", 2), false);
        QFuture<bool> sent = QtConcurrent::run([&f, packet] { return f.port.send(packet); });
        QTRY_VERIFY(sent.isFinished());
        QVERIFY(sent.result());
        QCOMPARE(f.stick.transmittedFrames(), QList<QByteArray>{packet.data});
    }

    void sendAndWaitFailsWhenTheStickGoesFirst()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        // A long listening window after the first packet keeps the second one queued.
        MRFRadioConfig slow = f.port.config();
        slow.dutyCycle = RadioDutyCycle::Duty1;
        QVERIFY(f.port.enqueue(PacketData(QUuid::createUuid(), "\x01"), slow));
        QTRY_COMPARE(f.recorder.sent.size(), 1);
        const PacketData waiting(QUuid::createUuid(), QByteArray("\x02", 1), false);
        QFuture<bool> sent = QtConcurrent::run([&f, waiting, slow] {
            return f.port.sendAndWait(waiting, slow);
        });
        QTest::qWait(50);
        QVERIFY(!sent.isFinished());
        QTest::ignoreMessage(QtWarningMsg, "USB stick read failed, closing it");
        f.stick.setPlugged(false);
        QTRY_VERIFY(sent.isFinished());
        QVERIFY(!sent.result());
        QCOMPARE(f.stick.transmittedFrames(), QList<QByteArray>{"\x01"});
    }

    void fullQueueRefusesPackets()
    {
        StickFixture f;
        QVERIFY(f.waitAttached());
        // A long listening window keeps the worker away from the queue meanwhile.
        MRFRadioConfig slow = f.port.config();
        slow.dutyCycle = RadioDutyCycle::Duty1;
        QVERIFY(f.port.enqueue(PacketData(QUuid(), "\x01"), slow));
        QTRY_COMPARE(f.recorder.sent.size(), 1);
        for (int i = 0; i < USBHostDevice::maximumQueued; ++i)
            QVERIFY(f.port.enqueue(PacketData(QUuid(), "\x02"), slow));
        QVERIFY(!f.port.enqueue(PacketData(QUuid(), "\x03"), slow));
        QVERIFY(!f.port.sendAndWait(PacketData(QUuid(), "\x03"), slow));
    }

    void gpioStubNeverOpens()
    {
        GPIOHostDevice gpio;
        QCOMPARE(gpio.name(), u"GPIO stub"_s);
        QVERIFY(!GPIOHostDevice::isAvailable());
        QVERIFY(!gpio.isOpen());
        QVERIFY(!gpio.send(PacketData(QUuid(), "\x01")));
        QVERIFY(!gpio.enqueue(PacketData(QUuid(), "\x01"), gpio.config()));
    }
};

TARVIK_TEST_MAIN(tst_USBHostDevice)
#include "tst_usbhostdevice.moc"
