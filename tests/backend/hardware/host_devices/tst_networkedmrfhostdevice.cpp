/*
 * Tests a radio port that reaches its MRF radio through a network gateway, with a peer inside the
 * test process playing the gateway over a WebSocket. The port connects on reinit, asks for the
 * status and counts as open only when the answer says so; until then a timer repeats the check at
 * growing intervals. Configurations travel as JSON and frames as bytes. Calls that block for an
 * answer run on a pool thread, because the peer needs the event loop of the test thread.
 */
#include "hardware/host_devices/networkedmrfhostdevice.h"

#include "hostdevicerecorder.h"
#include "radiogatewaypeer.h"
#include "tarviktest.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent>

using namespace Qt::StringLiterals;

class tst_NetworkedMRFHostDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerHostDeviceMetaTypes(); }

    // Scheme and port are filled in independently when missing. The last row is the delicate one:
    // a plain QUrl would read "gateway" in "gateway:1234" as the scheme.
    void makesGatewayUrls_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("url");
        QTest::addRow("bare address") << u"192.168.1.20"_s << u"ws://192.168.1.20:23100"_s;
        QTest::addRow("with port") << u"ws://10.0.0.5:9000"_s << u"ws://10.0.0.5:9000"_s;
        QTest::addRow("scheme without port") << u"ws://gateway"_s << u"ws://gateway:23100"_s;
        QTest::addRow("port without scheme") << u"gateway:1234"_s << u"ws://gateway:1234"_s;
    }

    void makesGatewayUrls()
    {
        QFETCH(QString, address);
        QFETCH(QString, url);
        QCOMPARE(NetworkedMRFHostDevice::makeUrl(address).toString(), url);
    }

    // Open needs at least two bytes, a first byte other than zero and a second byte equal to 2;
    // further bytes are ignored. The explicit sizes keep zero bytes, which would otherwise end the
    // string.
    void readsGatewayStatus_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("open");
        QTest::addRow("open") << QByteArray("\x01\x02", 2) << true;
        QTest::addRow("open, more bytes") << QByteArray("\x05\x02\x00", 3) << true;
        QTest::addRow("first byte zero") << QByteArray("\x00\x02", 2) << false;
        QTest::addRow("second byte not 2") << QByteArray("\x01\x01", 2) << false;
        QTest::addRow("one byte") << QByteArray("\x01", 1) << false;
    }

    void readsGatewayStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, open);
        // The rule is checked first by itself, then through a live connection below, so a failure
        // shows whether the rule or its use is at fault.
        QCOMPARE(NetworkedMRFHostDevice::statusIsOpen(status), open);

        RadioGatewayPeer peer;
        peer.setStatus(status);
        NetworkedMRFHostDevice port(peer.address());
        HostDeviceRecorder recorder(&port);
        port.reinit();
        // Waits for the first verdict of either kind. Checking isOpen straight after reinit would
        // pass the closed rows before any answer had come.
        QTRY_VERIFY(recorder.attached + recorder.detached >= 1);
        QCOMPARE(recorder.attached >= 1, open);
        QCOMPARE(port.isOpen(), open);
    }

    void backsOffWhileTheGatewayIsClosed()
    {
        // No gateway at this address: every check finds the port unusable.
        NetworkedMRFHostDevice port(u"127.0.0.1:1"_s);
        QList<int> intervals;
        for (int i = 0; i < 13; ++i) {
            // Called directly, so the test does not have to sit through the intervals.
            port.onStatusCheck();
            intervals.append(port.statusInterval());
        }
        // The first three checks keep 500 ms, the fourth to the tenth use 1000 ms, and from the
        // eleventh on it is 10000 ms.
        const QList<int> expected{500,  500,  500,  1000,  1000,  1000,  1000,
                                  1000, 1000, 1000, 10000, 10000, 10000};
        QCOMPARE(intervals, expected);
    }

    void talksToTheGateway()
    {
        RadioGatewayPeer peer;
        NetworkedMRFHostDevice port(peer.address());
        HostDeviceRecorder recorder(&port);
        QCOMPARE(port.name(), u"Networked device (ws://%1)"_s.arg(peer.address()));
        port.reinit();
        QTRY_VERIFY(port.isOpen());
        QTRY_COMPARE(recorder.attached, 1);
        QCOMPARE(peer.connections, 1);

        MRFRadioConfig config;
        config.channel = 17;
        port.setConfig(config);
        QTRY_COMPARE(peer.configs.size(), 1);
        const QJsonObject json = QJsonDocument::fromJson(peer.configs.first()).object();
        // QJsonObject returns its keys sorted, so the expected list is alphabetical and also rules
        // out extra keys.
        QCOMPARE(json.keys(), (QStringList{u"address"_s, u"channel"_s, u"dutyCycle"_s, u"mac"_s,
                                           u"pan"_s, u"promiscuous"_s}));
        QCOMPARE(json.value(u"channel"_s).toInt(), 17);
        QVERIFY(peer.configs.first().contains('\n')); // indented

        const PacketData packet(QUuid::createUuid(), QByteArray("\x41\x88\x01", 3));
        // send waits for the gateway, whose peer is served by this thread, so it runs elsewhere
        // while QTRY_VERIFY keeps events moving. The lambda refers to the port, which must outlive
        // the call; hence the wait for the future.
        QFuture<bool> sent = QtConcurrent::run([&port, packet] { return port.send(packet); });
        QTRY_VERIFY(sent.isFinished());
        QVERIFY(sent.result());
        QCOMPARE(peer.frames, QList<QByteArray>{packet.data});
        QTRY_COMPARE(recorder.sent, QList<PacketData>{packet});

        // The gateway drops the link: the port reports it and reconnects on its timer.
        peer.dropClients();
        QTRY_VERIFY(recorder.detached >= 1);
        QVERIFY(!port.isOpen());
        // Runs the check at once instead of waiting for the timer. The second connection counted
        // below proves a real reconnect.
        port.onStatusCheck();
        QTRY_VERIFY(port.isOpen());
        QCOMPARE(peer.connections, 2);
    }

    void oversizedMessageClosesTheConnection()
    {
        RadioGatewayPeer peer;
        NetworkedMRFHostDevice port(peer.address());
        HostDeviceRecorder recorder(&port);
        QList<QByteArray> heard;
        // Only the large messages of this test; status answers come and go meanwhile.
        connect(&port, &NetworkedMRFHostDevice::messageReceived, &port,
                [&heard](NetworkedMRFHostDevice::CommandHeader, const QByteArray &payload) {
                    if (payload.size() > 1000)
                        heard.append(payload);
                });
        port.reinit();
        QTRY_VERIFY(port.isOpen());
        const int detachedBefore = recorder.detached;

        // At the limit the message is taken; one byte past it the link is closed.
        const qsizetype limit = NetworkedMRFHostDevice::maximumMessageBytes;
        // The limit includes the leading command byte: 1 + (limit - 1) is just accepted, and the
        // receiver sees limit - 1 payload bytes because that first byte is stripped.
        peer.sendToClients(QByteArray(1, '\x0a') + QByteArray(limit - 1, 'a'));
        QTRY_VERIFY(!heard.isEmpty());
        QCOMPARE(heard.constLast().size(), limit - 1);
        // Has to be set before the oversized message is sent; the critical message is then
        // expected, and its absence fails the test.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("longer than"));
        peer.sendToClients(QByteArray(1, '\x0a') + QByteArray(limit, 'b'));
        QTRY_VERIFY(recorder.detached > detachedBefore);
        QVERIFY(!port.isOpen());
        // Still one entry: the oversized message is dropped whole, not passed on cut to the limit.
        QCOMPARE(heard.size(), 1);
    }

    void statusTimerStopsOnceTheGatewayIsOpen()
    {
        RadioGatewayPeer peer;
        // Here the gateway can be reached but its radio is not open, since the second byte is 1.
        // The port must therefore keep asking although the connection stands.
        peer.setStatus(QByteArray("\x01\x01", 2));
        NetworkedMRFHostDevice port(peer.address());
        port.reinit();
        // The timer polls with status queries while the radio is closed.
        QTRY_VERIFY(peer.statusQueries >= 2);
        QVERIFY(port.statusTimerActive());
        peer.setStatus(QByteArray("\x01\x02", 2));
        QTRY_VERIFY(port.isOpen());
        QTRY_VERIFY(!port.statusTimerActive());
        // 500 ms is the first step of the back-off, so a later loss of the gateway is again
        // checked quickly.
        QCOMPARE(port.statusInterval(), 500);
    }

    void sendsReportWhetherTheFrameWent()
    {
        NetworkedMRFHostDevice lonely(u"127.0.0.1:1"_s);
        QElapsedTimer elapsed;
        elapsed.start();
        // Not connected: nothing is sent and the minute's wait is not spent.
        QVERIFY(!lonely.sendAndWait(PacketData(QUuid(), "\x01"), lonely.config()));
        // Half a minute is a generous bound for slow machines, yet clearly below the full wait for
        // an answer.
        QVERIFY(elapsed.elapsed() < 30000);
        QVERIFY(!lonely.enqueue(PacketData(QUuid(), "\x01"), lonely.config()));

        RadioGatewayPeer peer;
        NetworkedMRFHostDevice port(peer.address());
        HostDeviceRecorder recorder(&port);
        port.reinit();
        QTRY_VERIFY(port.isOpen());
        // The same one-byte frame that the unconnected port refused now succeeds, so the refusal
        // came from the missing connection.
        QFuture<bool> sent = QtConcurrent::run([&port] { return port.send(PacketData(QUuid(), "\x01")); });
        QTRY_VERIFY(sent.isFinished());
        QVERIFY(sent.result());
        QCOMPARE(peer.frames.size(), 1);
    }

    void queriesTheGatewayState()
    {
        RadioGatewayPeer peer;
        NetworkedMRFHostDevice port(peer.address());
        port.reinit();
        QTRY_VERIFY(port.isOpen());
        QFuture<bool> open = QtConcurrent::run([&port] { return port.queryGatewayOpen(); });
        QTRY_VERIFY(open.isFinished());
        QVERIFY(open.result());
        // The connection stays up and only the reported state changes: a first byte of zero means
        // closed, so the second query must return false.
        peer.setStatus(QByteArray("\x00\x02", 2));
        QFuture<bool> closed = QtConcurrent::run([&port] { return port.queryGatewayOpen(); });
        QTRY_VERIFY(closed.isFinished());
        QVERIFY(!closed.result());
    }
};

TARVIK_TEST_MAIN(tst_NetworkedMRFHostDevice)
#include "tst_networkedmrfhostdevice.moc"
