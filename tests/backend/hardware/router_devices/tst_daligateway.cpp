// The DALI gateway against a loopback interface unit with a simulated bus: connection and
// reconnection, the request queue, ballast search, lamp initialisation, level output,
// lamp status, light-sensor reads and the unit's service commands.
#include "clocksteps.h"
#include "daliunitpeer.h"
#include "hardware/router_devices/dali/dalirouterdevice.h"
#include "manualclock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Persistent data reduced to the address. MEMBER makes the property read and write the field
// directly, and a plain assignment to the field, as Fixture::start() makes, emits no
// networkAddressChanged.
class DaliParameters : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString networkAddress MEMBER networkAddress NOTIFY networkAddressChanged)

public:
    QString networkAddress;

signals:
    void networkAddressChanged();
};

// The state the gateway's component declares.
class DaliState : public DeviceProperties
{
    Q_OBJECT
    Q_PROPERTY(int status MEMBER status NOTIFY statusChanged)
    Q_PROPERTY(int daliAddressTestCurrent MEMBER daliAddressTestCurrent NOTIFY
                       daliAddressTestCurrentChanged)
    Q_PROPERTY(QVariantList availableBallasts MEMBER availableBallasts NOTIFY
                       availableBallastsChanged)

public:
    int status = 0;
    // -1 stands for no address under test. The address test shows the addresses it finds one after
    // another and comes back to -1 at its end.
    int daliAddressTestCurrent = -1;
    QVariantList availableBallasts;

signals:
    void statusChanged();
    void daliAddressTestCurrentChanged();
    void availableBallastsChanged();
};

// Runs the event loop until the condition holds. Each exchange with the peer takes a few
// turns of the loop; QTest's waits sleep between turns and would stretch every test.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    // A condition that already holds returns without turning the event loop, so events still
    // pending at that point stay pending.
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    // The timer runs in the nested loop, so the sockets and timers of the gateway and the peer get
    // their turns between two checks. The condition is called many times and therefore has to be
    // free of side effects.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(1);
    limit.start(timeoutMs);
    loop.exec();
    // The loop ends on success and on timeout alike, so the condition itself decides the result.
    // One that comes true in the last turn before the limit still counts.
    return condition();
}

// A gateway connected to a peer; the clock stamps status and sensor times.
struct Fixture
{
    // Time stands still unless a test advances it, which lets tests compare intervals and time
    // stamps exactly, however long an exchange really takes. Members are destroyed in reverse
    // order, so the clock and the peer outlive the gateway that uses them.
    ManualClock clock{QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9), Qt::UTC)};
    DaliUnitPeer peer;
    DaliRouterDevice gateway;
    DaliState *state = new DaliState;

    // Prepares the gateway and returns before the event loop has run: false means that the peer
    // could not listen, while true says nothing about a connection. Devices attached, and ballasts
    // added to the bus, between this call and settled() are therefore in place when the ballast
    // search begins.
    bool start()
    {
        // The peer has to listen first, because the port that goes into the address is read from
        // it afterwards.
        if (!peer.listen())
            return false;
        gateway.setClock(clock);
        gateway.setStateData(state);
        auto *parameters = new DaliParameters;
        gateway.setPersistentData(parameters);
        const QString address = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        parameters->networkAddress = address;
        gateway.init(nullptr, nullptr, {{"networkAddress", address}}, {},
                     QUrl("DaliRouter.qml"), QUuid::createUuid(), QUuid(), 1,
                     Model::TypedValue::fromInteger(0), QUuid());
        return true;
    }

    // Connected, ballast search and lamp initialisation done, queue empty.
    bool settled()
    {
        // All three conditions are needed: the status can be ready while requests still wait, and
        // the queue can be empty for a moment between two steps. Lamps attached after this
        // returned need a wait of their own for isInitialized().
        return waitFor(
                [this] {
                    return gateway.status() == DaliRouterDevice::StatusReady
                           && gateway.queuedRequests().empty() && timer("lampServiceTimer")->isActive();
                },
                5000);
    }

    // Finds a timer by its object name, which makes those names part of what the tests rely on. An
    // unknown name gives null, so fire() needs the name of an existing timer.
    QTimer *timer(const char *name) { return gateway.findChild<QTimer *>(QString::fromLatin1(name)); }

    // A long timer's turn, run at once.
    void fire(const char *name)
    {
        // Stopping comes first, so that the timer's own timeout cannot follow the one raised here,
        // and so that a timer found active afterwards was started again by the gateway's handler.
        // The signal is invoked by name in the same thread, so that handler has run when fire()
        // returns.
        QTimer *t = timer(name);
        t->stop();
        QMetaObject::invokeMethod(t, "timeout");
    }

    // Gives the device a fresh uid and returns it, since the gateway's signals and setLampPower()
    // identify devices by uid and not by address. Two calls with one address thus make two
    // distinct devices, which the duplicate test uses. A null zone is accepted and handled as a
    // zone too.
    QUuid attach(Device::DeviceType type, int address, const QUuid &zone = QUuid(),
                 const QVariantMap &data = {})
    {
        Model::DeviceDescriptor device;
        device.uid = QUuid::createUuid();
        device.zoneUid = zone;
        device.address = Model::TypedValue::fromInteger(address);
        device.persistentData = data;
        gateway.attachDevice(int(type), device);
        return device.uid;
    }
};

// Builds the bytes of a frame as a list of variants, the form in which the peer keeps a message's
// "data". In the frames of these tests the first byte is twice the short address for a level and
// one more for a command: lamp 6 gets its level at 12 and its status query at 13.
QVariantList rawData(std::initializer_list<int> bytes)
{
    QVariantList list;
    for (int b : bytes)
        list.append(b);
    return list;
}

} // namespace

// A method ending in _data supplies the rows for the test of the same name. Tests that need a
// connection build their own Fixture, so no bus, queue or clock state passes from one test or row
// to the next.
class tst_DaliGateway : public QObject
{
    Q_OBJECT

private slots:
    void configureReadsAddress_data();
    void configureReadsAddress();
    void traceSwitch_data();
    void traceSwitch();
    void registeredForQml();
    void connectSearchesBallasts();
    void zoneAtOneLevelGetsOneGroupFrame();
    void seventeenthZoneGetsNoGroup();
    void lampInitialisation_data();
    void lampInitialisation();
    void keepAliveWhenIdle();
    void sensorReads_data();
    void sensorReads();
    void sensorWithoutIntervalDoesNotSpin();
    void sensorIndicator_data();
    void sensorIndicator();
    void addressSetupAndTest();
    void reconnectsWithBackoff();
    void lateAnswerIsNotTakenByNextRequest_data();
    void lateAnswerIsNotTakenByNextRequest();
    void negativeAnswersResendThenFail();
    void duplicateAddressDoesNotStopPolling();
    void statusAnswers_data();
    void statusAnswers();
    void overlongLineClosesConnection();
    void fullQueueRefuses();
    void pollsKeepTheirIntervalAcrossClockSteps_data();
    void pollsKeepTheirIntervalAcrossClockSteps();
};

void tst_DaliGateway::configureReadsAddress_data()
{
    // The rows fix the parsing rules: 8887 is the port when none is given, blanks around the text
    // are dropped, and an IPv6 address with a port stands in brackets, which do not become part of
    // the host. An empty text gives an empty host and still the default port.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("host only") << "127.0.0.1" << "127.0.0.1" << 8887;
    QTest::newRow("host and port") << "127.0.0.1:5001" << "127.0.0.1" << 5001;
    QTest::newRow("name and port") << " localhost:6000 " << "localhost" << 6000;
    QTest::newRow("IPv6 with port") << "[::1]:5002" << "::1" << 5002;
    QTest::newRow("empty") << "" << "" << 8887;
}

void tst_DaliGateway::configureReadsAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QFETCH(int, port);
    DaliRouterDevice gateway;
    // configure() alone is enough to read the address, so nothing here needs a peer or an event
    // loop.
    gateway.configure({{"networkAddress", text}});
    QCOMPARE(gateway.networkAddress(), host);
    QCOMPARE(gateway.port(), port);
    QCOMPARE(gateway.name(), QStringLiteral("DALI Eth (%1)").arg(host));
    QCOMPARE(gateway.reconnectAttempts(), 0);
}

void tst_DaliGateway::traceSwitch_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("on");
    // A null byte array, unlike an empty one, tells the test to remove the variable. Among the
    // values tried, "1" alone turns tracing on; "2" and "yes" do not.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("2") << QByteArray("2") << false;
    QTest::newRow("text") << QByteArray("yes") << false;
}

void tst_DaliGateway::traceSwitch()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, on);
    const QByteArray before = qgetenv("TARVIK_DALI_ETH_DEBUG");
    // qgetenv() returns an empty array for an unset variable and for one set to nothing, so
    // whether it was set has to be remembered apart.
    const bool wasSet = qEnvironmentVariableIsSet("TARVIK_DALI_ETH_DEBUG");
    if (value.isNull())
        qunsetenv("TARVIK_DALI_ETH_DEBUG");
    else
        qputenv("TARVIK_DALI_ETH_DEBUG", value);
    // The gateway is built after the variable has been changed, and its answer is kept until the
    // variable is restored. QCOMPARE leaves the function on a failure, so comparing here would let
    // the changed variable leak into the following tests.
    const bool traced = DaliRouterDevice().traceEnabled();
    if (wasSet)
        qputenv("TARVIK_DALI_ETH_DEBUG", before);
    else
        qunsetenv("TARVIK_DALI_ETH_DEBUG");
    QCOMPARE(traced, on);
}

void tst_DaliGateway::registeredForQml()
{
    registerDaliRouterQmlType();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import tarvik.backend 1.0\nDaliRouterDevice { }", QUrl());
    // Declared after the engine, the created object is destroyed before it. A failed creation
    // gives null, and the message then shows the component's error text.
    std::unique_ptr<QObject> created(component.create());
    QVERIFY2(created, qPrintable(component.errorString()));
    QVERIFY(qobject_cast<DaliRouterDevice *>(created.get()));
    QCOMPARE(created->property("availableLamps").value<QList<int>>(), QList<int>{});
    // Pins the number as well as the name, since the state carries the status as a plain int.
    QCOMPARE(QMetaEnum::fromType<DaliRouterDevice::Status>().valueToKey(6), "StatusReady");
}

void tst_DaliGateway::connectSearchesBallasts()
{
    Fixture f;
    f.peer.bus.insert(3, {});
    DaliUnitPeer::Ballast sensor;
    // Device type 10 is what separates the two ballasts: address 7 ends up among the light
    // sensors, while address 3, with the default type, becomes a lamp.
    sensor.deviceType = 10;
    f.peer.bus.insert(7, sensor);
    QSignalSpy lampsChanged(&f.gateway, &DaliRouterDevice::availableLampsChanged);
    QVERIFY(f.start());
    // The name still has an empty host because the address is taken up in a later turn of the
    // event loop, after start() has returned.
    QCOMPARE(f.gateway.name(), QStringLiteral("DALI Eth ()"));
    QVERIFY(f.settled());
    QCOMPARE(f.gateway.name(), QStringLiteral("DALI Eth (127.0.0.1)"));
    QCOMPARE(f.gateway.port(), int(f.peer.port()));

    const QList<QVariantMap> raw = f.peer.receivedCommands("dali-raw");
    QVERIFY(raw.size() >= 64);
    // The search asks all 64 short addresses in rising order, whether or not a ballast answers.
    // Address 3 is asked with first byte 2 * 3 + 1 = 7 and address 63 with 127. Further raw frames
    // may follow, hence the lower bound above.
    for (int i = 0; i < 64; ++i)
        QCOMPARE(raw.at(i).value("data").toList(), rawData({2 * i + 1, 153}));
    QCOMPARE(f.gateway.availableLamps(), QList<int>{3});
    QCOMPARE(f.gateway.availableDali1Sensors(), QList<int>{7});
    // Cleared once at the start of the search, then one signal per lamp found.
    QCOMPARE(lampsChanged.size(), 2);
    QCOMPARE(f.state->status, int(DaliRouterDevice::StatusReady));
    QCOMPARE(f.gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
}

void tst_DaliGateway::zoneAtOneLevelGetsOneGroupFrame()
{
    Fixture f;
    for (int a : {1, 2, 4})
        f.peer.bus.insert(a, {});
    QVERIFY(f.start());
    const QUuid zone = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    QList<QUuid> lamps;
    for (int a : {1, 2, 4})
        lamps.append(f.attach(Device::DeviceType::Lamp, a, zone));
    // A lamp of a smaller zone, in the second group.
    f.attach(Device::DeviceType::Lamp, 9, other);
    // Added after its lamp was attached, yet still in time: the event loop has not run since
    // start(), so the search has not passed address 9.
    f.peer.bus.insert(9, {});
    QVERIFY(f.settled());
    QTRY_VERIFY(f.gateway.lamps().value(4).isInitialized());
    // The zone with more lamps comes first and takes group 0, although neither uid says anything
    // about the order.
    QCOMPARE(f.gateway.zoneGroups().size(), std::size_t(2));
    QCOMPARE(f.gateway.zoneGroups().front().zoneUid, zone);
    // Every ballast of the zone is in group 0 alone, the other lamp in group 1.
    for (int a : {1, 2, 4})
        QCOMPARE(f.peer.bus.value(a).groups, quint16(1));
    // The ballast's groups are a bit mask with one bit per group: group 0 is 1 and group 1 is 2.
    QCOMPARE(f.peer.bus.value(9).groups, quint16(2));

    // Frames left over from the initialisation would be counted with those of the level output, so
    // the queue has to drain before the record is cleared.
    QVERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }, 2000));
    f.peer.clearReceived();
    QElapsedTimer sinceLast;
    for (const QUuid &lamp : lamps) {
        // The levels are collected for a short while instead of being sent one by one. That delay
        // lets all three lamps reach 50 % before the output decides between a group frame and
        // individual ones.
        f.gateway.setLampPower(lamp, 50);
        sinceLast.start();
    }
    QVERIFY(f.peer.received.isEmpty());
    // A group is addressed by 128 plus twice its number, so group 0 is 128. DALI's logarithmic
    // dimming curve puts 50 % at 1 + 253 / 3 * (log10(50) + 1) = 228.6, rounded to 229, and 100 %
    // at 254.
    QTRY_COMPARE(f.peer.countRaw({128, 229}), 1);
    // The stopwatch was restarted with each lamp, so this measures from the last change. Polling
    // can only add to the time, which makes a lower bound the one check that does not depend on
    // the machine's speed.
    QVERIFY2(sinceLast.elapsed() >= 25, qPrintable(QString::number(sinceLast.elapsed())));
    QCOMPARE(f.peer.countRaw({2, 229}) + f.peer.countRaw({4, 229}) + f.peer.countRaw({8, 229}), 0);
    for (int a : {1, 2, 4}) {
        // One group frame has to count for every lamp in it, on the bus and in the gateway's own
        // record of what was sent.
        QCOMPARE(f.peer.bus.value(a).level, quint8(229));
        QCOMPARE(f.gateway.lamps().value(a).sentLevel, std::optional<quint8>(229));
    }
    QVERIFY(f.timer("levelTimerC")->isActive());
    QCOMPARE(f.timer("levelTimerC")->interval(), 10000);

    // One lamp apart: individual frames, no group frame.
    f.peer.clearReceived();
    // Lamp 1 now stands at 254 while 2 and 4 stay at 229, so one frame to group 0 would set two
    // lamps wrongly.
    f.gateway.setLampPower(lamps.at(0), 100);
    QTRY_COMPARE(f.peer.countRaw({2, 254}), 1);
    QCOMPARE(f.peer.countRaw({128, 254}), 0);
    // A level above 100 % is the full level, not a wrapped one.
    f.peer.clearReceived();
    f.gateway.setLampPower(lamps.at(1), 150);
    QTRY_COMPARE(f.peer.countRaw({4, 254}), 1);

    // The refresh turn repeats every level at low priority.
    QVERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }, 2000));
    f.peer.clearReceived();
    f.fire("levelTimerC");
    // Group 0 is split (254, 254, 229): each lamp on its own; group 1 as a whole.
    // One request is on the wire at a time, so the frames arrive one after another.
    QTRY_COMPARE(f.peer.countRaw({130, 254}), 1);
    // The expected frames are awaited one by one; the absence of a group frame is checked last,
    // when the whole refresh has gone out.
    QTRY_COMPARE(f.peer.countRaw({2, 254}), 1);
    QTRY_COMPARE(f.peer.countRaw({4, 254}), 1);
    QTRY_COMPARE(f.peer.countRaw({8, 229}), 1);
    QCOMPARE(f.peer.countRaw({128, 229}), 0);
}

void tst_DaliGateway::seventeenthZoneGetsNoGroup()
{
    Fixture f;
    // Sixteen zones of two lamps and a seventeenth of one, whose ballast starts in group 0.
    const int lone = 40;
    // Two ballasts for each of the sixteen zones: zone 0 has addresses 0 and 1, zone 15 has 30 and
    // 31. Address 40 lies outside that range.
    for (int a = 0; a < 32; ++a)
        f.peer.bus.insert(a, {});
    DaliUnitPeer::Ballast stray;
    // Bit 0 puts the ballast into group 0, which one of the larger zones is going to need. Left
    // there, it would follow that zone's levels.
    stray.groups = 1;
    f.peer.bus.insert(lone, stray);
    QVERIFY(f.start());
    QList<QUuid> lamps;
    for (int zone = 0; zone < 16; ++zone) {
        const QUuid uid = QUuid::createUuid();
        lamps << f.attach(Device::DeviceType::Lamp, 2 * zone, uid)
              << f.attach(Device::DeviceType::Lamp, 2 * zone + 1, uid);
    }
    lamps << f.attach(Device::DeviceType::Lamp, lone, QUuid::createUuid());
    // The generous limit covers 33 lamps, whose requests go over the wire one at a time.
    QVERIFY(waitFor(
            [&f] {
                // A local copy keeps begin() and end() on the same container.
                const auto all = f.gateway.lamps();
                return f.gateway.status() == DaliRouterDevice::StatusReady
                        && std::all_of(all.begin(), all.end(),
                                       [](const RoutedDaliLamp &l) { return l.isInitialized(); });
            },
            30000));
    QCOMPARE(f.gateway.zoneGroups().size(), std::size_t(16));
    // Taken out of every group, and never put into a sixteenth one.
    QCOMPARE(f.peer.bus.value(lone).groups, quint16(0));
    // The first item of such a request is the short address and the second the group. DALI has
    // sixteen groups, 0 to 15, so a zone numbered 16 must not show up here.
    for (const QVariantMap &m : f.peer.receivedCommands("dali-addtogroup")) {
        const QVariantList data = m.value("data").toList();
        QVERIFY2(data.value(0).toInt() != lone, "the lone lamp was put into a group");
        QVERIFY2(data.value(1).toInt() >= 0 && data.value(1).toInt() < 16,
                 qPrintable(QString::number(data.value(1).toInt())));
    }
    // Each two-lamp zone holds a group of its own, both lamps in it alone.
    quint32 used = 0;
    for (int zone = 0; zone < 16; ++zone) {
        const quint16 mask = f.peer.bus.value(2 * zone).groups;
        QCOMPARE(f.peer.bus.value(2 * zone + 1).groups, mask);
        // Exactly one bit may be set: 4 & 3 is 0, whereas two groups, say 5 & 4, leave 4. The test
        // for zero is needed because a mask without any group would pass the second half.
        QVERIFY(mask != 0 && (mask & (mask - 1)) == 0);
        used |= mask;
    }
    // Sixteen masks of one bit each can fill all sixteen bits only if no two zones share a group.
    QCOMPARE(used, 0xFFFFu);

    QVERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }, 5000));
    f.peer.clearReceived();
    for (const QUuid &lamp : lamps)
        f.gateway.setLampPower(lamp, 50);
    // The lone lamp is driven on its own; no frame addresses a group past the sixteenth.
    QTRY_COMPARE(f.peer.countRaw({2 * lone, 229}), 1);
    QTRY_VERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }, 5000));
    // Groups 0 to 15 are addressed by 0x80 to 0x9E, and one frame has to be enough for the two
    // lamps of each zone.
    for (int group = 0; group < 16; ++group)
        QCOMPARE(f.peer.countRaw({0x80 + 2 * group, 229}), 1);
    for (const QVariantMap &m : f.peer.receivedCommands("dali-raw")) {
        const int address = m.value("data").toList().value(0).toInt();
        // A seventeenth group would be addressed by 0x80 + 2 * 16 = 0xA0. The lone lamp's own
        // frame, at 2 * 40 = 0x50, stays well below that.
        QVERIFY2(address < 0xA0, qPrintable(QString::number(address, 16)));
    }
    QCOMPARE(f.peer.bus.value(lone).level, quint8(229));
}

void tst_DaliGateway::lampInitialisation_data()
{
    // The first five columns are what the ballast holds at the start, "wanted" is the lamp's
    // persistent data and "writes" lists the corrections expected, in order. A write reads
    // "storedtr", the value, then the command that stores it: 42 for the maximum level, 43 for the
    // minimum, 46 and 47 for the two fade settings.
    QTest::addColumn<int>("fade");
    QTest::addColumn<int>("maxLevel");
    QTest::addColumn<int>("minLevel");
    QTest::addColumn<int>("physicalMinimum");
    QTest::addColumn<int>("groups");
    QTest::addColumn<QVariantMap>("wanted");
    QTest::addColumn<QStringList>("writes");
    const QVariantMap defaults;
    QTest::newRow("already right") << 0x77 << 254 << 85 << 85 << 1 << defaults << QStringList{};
    // 0x07 differs from 0x77 in its upper half alone, yet both fade settings are written again
    // with 7.
    QTest::newRow("fade time differs") << 0x07 << 254 << 85 << 85 << 1 << defaults
                                       << QStringList{"storedtr 7 46", "storedtr 7 47"};
    QTest::newRow("max level differs") << 0x77 << 200 << 85 << 85 << 1 << defaults
                                       << QStringList{"storedtr 254 42"};
    // The wanted minimum of 100 lies above the physical minimum of 85, so it is stored. Without a
    // wanted value, as in the other rows, a minimum of 85 is left alone.
    QTest::newRow("min above physical") << 0x77 << 254 << 85 << 85 << 1
                                        << QVariantMap{{"minLevel", 100}}
                                        << QStringList{"storedtr 100 43"};
    // Mask 4 is group 2. The ballast is taken out of all groups first and then put into group 0,
    // so that no old membership survives.
    QTest::newRow("stray group") << 0x77 << 254 << 85 << 85 << 4 << defaults
                                 << QStringList{"removefromallgroups"};
    // 300 is reduced to a byte, 300 - 256 = 44, which is what the ballast already holds, so
    // nothing is written.
    QTest::newRow("wanted values wrap to a byte") << 0x77 << 44 << 85 << 85 << 1
                                                  << QVariantMap{{"maxLevel", 300}} << QStringList{};
}

void tst_DaliGateway::lampInitialisation()
{
    QFETCH(int, fade);
    QFETCH(int, maxLevel);
    QFETCH(int, minLevel);
    QFETCH(int, physicalMinimum);
    QFETCH(int, groups);
    QFETCH(QVariantMap, wanted);
    QFETCH(QStringList, writes);
    Fixture f;
    DaliUnitPeer::Ballast ballast;
    ballast.fade = quint8(fade);
    ballast.maxLevel = quint8(maxLevel);
    ballast.minLevel = quint8(minLevel);
    ballast.physicalMinimum = quint8(physicalMinimum);
    ballast.groups = quint16(groups);
    f.peer.bus.insert(5, ballast);
    QVERIFY(f.start());
    QSignalSpy noResponse(&f.gateway, &RouterDeviceBase::deviceNoResponse);
    const QUuid lamp = f.attach(Device::DeviceType::Lamp, 5, QUuid(), wanted);
    QVERIFY(f.settled());
    QTRY_VERIFY(f.gateway.lamps().value(5).isInitialized());
    QVERIFY(!f.gateway.lamps().value(5).noResponse);
    QVERIFY(!noResponse.isEmpty());
    // The signal carries the flag's new value: the last word on this lamp has to be that it
    // answers.
    QCOMPARE(noResponse.last(), (QVariantList{lamp, false}));

    // The list keeps the order of arrival, so the comparison below checks the sequence of the
    // writes and not just their presence. Adding to a group is left out here and checked on its
    // own.
    QStringList seen;
    for (const QVariantMap &m : f.peer.received) {
        const QString command = m.value("command").toString();
        const QVariantList data = m.value("data").toList();
        if (command == "dali-storedtr")
            seen << QStringLiteral("storedtr %1 %2").arg(data.value(1).toInt()).arg(data.value(2).toInt());
        else if (command == "dali-removefromallgroups")
            seen << QStringLiteral("removefromallgroups");
    }
    QCOMPARE(seen, writes);
    // A lamp's zone (a null one too) gets a group of its own: group 0.
    QCOMPARE(f.peer.bus.value(5).groups, quint16(1));
    // A ballast whose mask is already 1 is in group 0 and nowhere else, so the gateway does not
    // add it again. This holds setting writes to the differences found.
    const bool groupAdded = !f.peer.receivedCommands("dali-addtogroup").isEmpty();
    QCOMPARE(groupAdded, groups != 1);
}

void tst_DaliGateway::keepAliveWhenIdle()
{
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QTimer *keepAlive = f.timer("keepAliveTimer");
    QVERIFY(keepAlive->isActive());
    QCOMPARE(keepAlive->interval(), 5000);
    f.peer.clearReceived();
    f.fire("keepAliveTimer");
    // With no lamps or sensors attached, no other request can be mixed in with this one.
    QTRY_COMPARE(f.peer.received.size(), 1);
    QCOMPARE(f.peer.received.front(), (QVariantMap{{"command", "gettime"}}));
    // The send restarted the five seconds.
    QVERIFY(keepAlive->isActive());
    // Allows for the time that the exchange took since the restart.
    QVERIFY(keepAlive->remainingTime() > 4000);

    // Any other traffic postpones it as well (once the answer to the query is in, so
    // that the next request goes out at once).
    QTRY_VERIFY(f.gateway.queuedRequests().empty());
    // Shortens the running period, so that a send that fails to restart the timer would show as an
    // interval of 50 and as a second "gettime" at the end.
    keepAlive->start(50);
    f.gateway.setRelay(true);
    // Checked without a turn of the event loop: the request went out, and the timer was set back,
    // within the setRelay() call.
    QCOMPARE(keepAlive->interval(), 5000);
    QTRY_VERIFY(f.peer.relayOn);
    f.gateway.setTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    QTRY_COMPARE(f.peer.clockText, QStringLiteral("2024-03-05 07:08:09"));
    f.gateway.setRelay(false);
    QTRY_VERIFY(!f.peer.relayOn);
    // Still the one from the fired timer; the relay and clock requests took the place of further
    // queries.
    QCOMPARE(f.peer.receivedCommands("gettime").size(), 1);
}

void tst_DaliGateway::sensorReads_data()
{
    QTest::addColumn<int>("lux");
    QTest::addColumn<QList<int>>("queries");
    // Query 161 goes first and its answer decides whether a second query is needed. Counted in
    // tens of lux, 250 is 25 and still gets the fine read with 160, while 2540 is 254 and needs no
    // coarse read with 162; 4500 does.
    QTest::newRow("tens of lux") << 1200 << QList<int>{161};
    QTest::newRow("dim: fine read") << 180 << QList<int>{161, 160};
    QTest::newRow("bright: coarse read") << 4500 << QList<int>{161, 162};
    QTest::newRow("edge of the fine range") << 250 << QList<int>{161, 160};
    QTest::newRow("edge of the coarse range") << 2540 << QList<int>{161};
}

void tst_DaliGateway::sensorReads()
{
    QFETCH(int, lux);
    QFETCH(QList<int>, queries);
    Fixture f;
    DaliUnitPeer::Ballast sensor;
    sensor.deviceType = 10;
    sensor.lux = lux;
    f.peer.bus.insert(7, sensor);
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QSignalSpy incoming(&f.gateway, &RouterDeviceBase::incomingDataChanged);
    f.peer.clearReceived();
    const QUuid device = f.attach(Device::DeviceType::LuxSensor, 7, QUuid(),
                                  {{"pollingInterval", 5000}});
    // One signal per reading, even where two queries were needed: the first, rougher value is not
    // reported.
    QTRY_COMPARE(incoming.size(), 1);
    QCOMPARE(incoming.front(), (QVariantList{device, QStringLiteral("lux"), lux}));
    QList<int> sent;
    for (const QVariantMap &m : f.peer.receivedCommands("dali-raw")) {
        const QVariantList data = m.value("data").toList();
        // 15 is the command address of short address 7, 2 * 7 + 1.
        if (data.value(0).toInt() == 15)
            sent.append(data.value(1).toInt());
    }
    QCOMPARE(sent, queries);
    // Re-armed for when the sensor falls due, and nothing before that.
    QTimer *sensorTimer = f.timer("sensorTimer");
    QVERIFY(sensorTimer->isActive());
    // Exactly the polling interval, because the manual clock did not move during the exchange.
    QCOMPARE(sensorTimer->interval(), 5000);
    f.clock.advance(std::chrono::milliseconds(1000));
    f.fire("sensorTimer");
    QCOMPARE(f.gateway.queuedRequests().size(), std::size_t(0));
    // The timer fired early, so it is set to what is left: 5000 - 1000 ms. Starting a full
    // interval here would put the reading off by a second.
    QCOMPARE(sensorTimer->interval(), 4000);
    f.clock.advance(std::chrono::milliseconds(4000));
    f.fire("sensorTimer");
    QTRY_COMPARE(incoming.size(), 2);
}

void tst_DaliGateway::sensorWithoutIntervalDoesNotSpin()
{
    Fixture f;
    DaliUnitPeer::Ballast sensor;
    sensor.deviceType = 10;
    sensor.lux = 1200;
    f.peer.bus.insert(7, sensor);
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QSignalSpy incoming(&f.gateway, &RouterDeviceBase::incomingDataChanged);
    // No "pollingInterval": it reads 0.
    f.attach(Device::DeviceType::LuxSensor, 7);
    QTRY_COMPARE(incoming.size(), 1);
    // With an interval of 0 the sensor is due in every turn. The timer's lower bound of 10 ms
    // keeps the gateway from occupying the event loop with turns that follow one another without a
    // pause.
    f.fire("sensorTimer");
    QVERIFY(f.timer("sensorTimer")->isActive());
    QCOMPARE(f.timer("sensorTimer")->interval(), 10);
}

void tst_DaliGateway::sensorIndicator_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("opcode");
    QTest::newRow("on") << 50.0 << 5;
    // The indicator has no levels in between: any power above zero, however small, must switch it
    // on and not be rounded to off.
    QTest::newRow("tiny is on") << 0.001 << 5;
    QTest::newRow("off") << 0.0 << 0;
}

void tst_DaliGateway::sensorIndicator()
{
    QFETCH(double, percent);
    QFETCH(int, opcode);
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    const QUuid device = f.attach(Device::DeviceType::LuxSensor, 7, QUuid(),
                                  {{"pollingInterval", 5000}});
    f.peer.clearReceived();
    // For a light sensor the power drives the indicator. The call goes to the sensor's uid and
    // results in a command to address 7, not in a level.
    f.gateway.setLampPower(device, percent);
    // At once, without the level output's delay.
    QVERIFY(waitFor([&f] { return !f.peer.received.isEmpty(); }, 1000));
    QCOMPARE(f.peer.received.front().value("data").toList(), rawData({15, opcode}));
    // Unknown devices and not-supported kinds change nothing.
    f.gateway.setLampPower(QUuid::createUuid(), 100);
    QSignalSpy notSupported(&f.gateway, &RouterDeviceBase::deviceNotSupported);
    // A device of a kind the gateway does not drive is reported once with its uid and enters
    // neither map, so no polling or level output can reach it.
    const QUuid meter = f.attach(Device::DeviceType::TempSensor, 8);
    QCOMPARE(notSupported.size(), 1);
    QCOMPARE(notSupported.front().front().toUuid(), meter);
    QVERIFY(!f.gateway.sensors().contains(8) && !f.gateway.lamps().contains(8));
}

void tst_DaliGateway::addressSetupAndTest()
{
    Fixture f;
    for (int a : {3, 4, 7})
        f.peer.bus.insert(a, {});
    // These are the addresses that the unit reports at the end of its setup. They differ from the
    // bus on purpose, so that a list left over from the search cannot pass for the setup's result.
    f.peer.setupAddresses = {4, 9};
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QList<int> statuses;
    connect(f.state, &DaliState::statusChanged, this,
            [&statuses, &f] { statuses.append(f.state->status); });
    f.gateway.startDaliAddressSetup();
    // The second call meets a setup already in progress and has to be ignored; the count of one
    // "dali-initialization" below proves it.
    f.gateway.startDaliAddressSetup();
    QTRY_COMPARE(f.state->availableBallasts, (QVariantList{4u, 9u}));
    // The end of the setup initialises the lamps again.
    QTRY_VERIFY(statuses.contains(DaliRouterDevice::StatusInitialization));
    QVERIFY(f.settled());
    QCOMPARE(f.peer.receivedCommands("dali-initialization").size(), 1);
    // Ready comes directly after the setup, before the new initialisation. Later changes are left
    // out of the comparison.
    QCOMPARE(statuses.mid(0, 2), (QList<int>{DaliRouterDevice::StatusDaliSetup,
                                             DaliRouterDevice::StatusReady}));

    QList<int> shown;
    connect(f.state, &DaliState::daliAddressTestCurrentChanged, this,
            [&shown, &f] { shown.append(f.state->daliAddressTestCurrent); });
    f.gateway.startDaliAddressTest();
    // The addresses of the three ballasts in rising order, then -1 for the end of the test.
    QTRY_COMPARE(shown, (QList<int>{3, 4, 7, -1}));
    QTRY_COMPARE(f.gateway.status(), DaliRouterDevice::StatusReady);
    QCOMPARE(f.peer.receivedCommands("dali-scanshortaddr").size(), 1);

    // Busy: a procedure does not start while the gateway initialises.
    f.peer.silent = true;
    f.gateway.reinitialize();
    QCOMPARE(f.gateway.status(), DaliRouterDevice::StatusBallastSearch);
    f.gateway.startDaliAddressTest();
    // Address 0 is asked with 2 * 0 + 1 = 1. Waiting for this frame gives a wrongly started test
    // time to reach the peer before the count is taken.
    QTRY_COMPARE(f.peer.receivedCommands("dali-raw").last().value("data").toList(),
                 rawData({1, 153}));
    QCOMPARE(f.peer.receivedCommands("dali-scanshortaddr").size(), 1);
}

void tst_DaliGateway::reconnectsWithBackoff()
{
    Fixture f;
    QVERIFY(f.start());
    const QUuid lamp = f.attach(Device::DeviceType::Lamp, 2);
    QVERIFY(f.settled());
    QSignalSpy routerDisconnected(&f.gateway, &RouterDeviceBase::deviceRouterDisconnected);
    // Remembered before the peer stops, because the gateway goes on trying this address and the
    // peer has to come back on the same port.
    const quint16 port = f.peer.port();

    f.peer.stop();
    QTRY_COMPARE(f.gateway.status(), DaliRouterDevice::StatusDisconnected);
    QCOMPARE(f.gateway.getCurrentFaultCode(), Model::Fault::FaultCommunication);
    QVERIFY(routerDisconnected.contains(QVariantList{lamp, true}));
    QTimer *reconnectTimer = f.timer("reconnectTimer");
    QVERIFY(reconnectTimer->isActive());
    // Keep-alive queries and lamp polling make no sense without a connection, so both timers rest
    // until the gateway is back.
    QVERIFY(!f.timer("keepAliveTimer")->isActive());
    QVERIFY(!f.timer("lampServiceTimer")->isActive());
    // Attempts against a closed port fail; each failure lengthens the wait by one step.
    QTRY_VERIFY(f.gateway.reconnectAttempts() >= 2);
    const int attempts = f.gateway.reconnectAttempts();
    // The first attempt does not wait and the following ones wait one step more each time: after 2
    // attempts the interval is one step, after 3 it is two.
    QCOMPARE(reconnectTimer->interval(), DaliRouterDevice::reconnectStepMs * (attempts - 1));

    // Requests while disconnected send nothing and leave the back-off alone.
    f.gateway.forceAllOff();
    f.gateway.setRelay(true);
    QCOMPARE(f.gateway.reconnectAttempts(), attempts);
    QCOMPARE(reconnectTimer->interval(), DaliRouterDevice::reconnectStepMs * (attempts - 1));
    QVERIFY(reconnectTimer->isActive());

    QVERIFY(f.peer.listen(port));
    // Cuts the wait short. The first connection attempt after the peer's return succeeds, so the
    // count of attempts goes back to 0.
    f.fire("reconnectTimer");
    QTRY_COMPARE(f.peer.connectionCount(), 2);
    QTRY_VERIFY(f.gateway.status() != DaliRouterDevice::StatusDisconnected);
    QCOMPARE(f.gateway.reconnectAttempts(), 0);
    QVERIFY(!reconnectTimer->isActive());
    QCOMPARE(f.gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
    QVERIFY(routerDisconnected.contains(QVariantList{lamp, false}));
    QVERIFY(f.settled());
    // The switch-off requested while disconnected was dropped and not kept for later. Delivered
    // now, it would darken the whole bus long after the request.
    QCOMPARE(f.peer.countRaw({255, 0}), 0);
}

namespace {

// Two queries of one command name, each with a reply timeout short enough to wait out.
void enqueueTwoQueries(DaliRouterDevice &gateway, QStringList &log)
{
    for (const char *name : {"first", "second"}) {
        const QString label = QString::fromLatin1(name);
        // No retries, so a single expired timeout ends the query with its failure handler. The
        // label is captured by value, as it belongs to one turn of the loop, while the log is
        // captured by reference and has to live as long as the requests.
        gateway.enqueue(DaliRouterRequest("dali-raw")
                                .appendShortCommand(label == "first" ? 1 : 2)
                                .appendByte(161)
                                .setRetries(0)
                                .setTimeout(300)
                                .addReplyHandler([&log, label](const QVariantMap &a) {
                                    log << label + " " + a.value("data").toString();
                                    return true;
                                })
                                .addFailureHandler([&log, label](const QVariantMap &) {
                                    log << label + " failed";
                                }));
    }
}

} // namespace

void tst_DaliGateway::lateAnswerIsNotTakenByNextRequest_data()
{
    // Whether the unit answers the first query late (after its timeout) or never.
    QTest::addColumn<bool>("lateAnswer");
    QTest::newRow("late answer") << true;
    QTest::newRow("lost answer") << false;
}

void tst_DaliGateway::lateAnswerIsNotTakenByNextRequest()
{
    QFETCH(bool, lateAnswer);
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QStringList log;
    int queries = 0;
    // The script decides the peer's answer per message: no value leaves the message unscripted, an
    // empty list means silence, and a filled list holds the answers to send. Here the first query
    // stays unanswered and later ones get 222.
    f.peer.script = [&](const QVariantMap &message) -> std::optional<QList<QVariantMap>> {
        if (message.value("command") != "dali-raw")
            return std::nullopt;
        if (++queries == 1)
            return QList<QVariantMap>{};
        return QList<QVariantMap>{{{"command", "dali-raw"}, {"success", true}, {"data", 222}}};
    };
    f.peer.clearReceived();
    enqueueTwoQueries(f.gateway, log);
    QTRY_COMPARE(f.peer.received.size(), 1);
    // One query is on the wire, yet both are counted: a request stays in the queue until it is
    // answered or given up.
    QCOMPARE(f.gateway.queuedRequests().size(), std::size_t(2));
    // Runs the first query's timeout at once, so that the late answer can be placed exactly behind
    // it.
    f.fire("replyTimer");
    QCOMPARE(log, QStringList{"first failed"});
    if (lateAnswer)
        f.peer.answer({{"command", "dali-raw"}, {"success", true}, {"data", 111}});
    // The second query answers for itself either way: a device that answered is never
    // reported silent, and the late answer never passes for the second one's.
    QTRY_COMPARE(log, (QStringList{"first failed", "second 222"}));
    QCOMPARE(f.peer.received.size(), 2);
}

void tst_DaliGateway::negativeAnswersResendThenFail()
{
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    f.peer.script = [](const QVariantMap &message) -> std::optional<QList<QVariantMap>> {
        return QList<QVariantMap>{{{"command", message.value("command")}, {"success", false}}};
    };
    QList<QVariantMap> failures;
    // Keeps the default number of retries, which this test measures.
    f.gateway.enqueue(DaliRouterRequest("settime").setData("x").addFailureHandler(
            [&failures](const QVariantMap &a) { failures.append(a); }));
    QTRY_COMPARE(failures.size(), 1);
    // The first send and two resends. A refusal is thus repeated like a request that got no
    // answer, and the failure handler runs once, after the last one, with the unit's refusal.
    QCOMPARE(f.peer.receivedCommands("settime").size(), 3);
    QCOMPARE(failures.front().value("success"), QVariant(false));
}

void tst_DaliGateway::duplicateAddressDoesNotStopPolling()
{
    Fixture f;
    for (int a : {5, 6})
        f.peer.bus.insert(a, {});
    QVERIFY(f.start());
    QSignalSpy duplicate(&f.gateway, &RouterDeviceBase::deviceDuplicate);
    const QUuid one = f.attach(Device::DeviceType::Lamp, 5);
    const QUuid two = f.attach(Device::DeviceType::Lamp, 5);
    f.attach(Device::DeviceType::Lamp, 6);
    // Both devices at the address are reported, including the one that was there first, since
    // neither can be told apart on the bus.
    QVERIFY(duplicate.contains(QVariantList{one, true}));
    QVERIFY(duplicate.contains(QVariantList{two, true}));
    QVERIFY(f.settled());
    QTRY_VERIFY(f.gateway.lamps().value(6).isInitialized());
    QVERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }, 2000));
    // Leaves the three turns below as the only source of status queries.
    f.timer("lampServiceTimer")->stop();
    f.peer.clearReceived();
    for (int turn = 0; turn < 3; ++turn) {
        // A lamp's status is due again after a second, so every turn finds lamp 6 due.
        f.clock.advance(std::chrono::milliseconds(1000));
        f.gateway.serviceLamps();
        QTRY_VERIFY(f.gateway.queuedRequests().empty());
    }
    // 13 is lamp 6, 2 * 6 + 1, and 11 would be address 5. The shared address is passed over
    // without using up the turn, or lamp 6 would get fewer than three queries.
    QCOMPARE(f.peer.countRaw({13, 144}), 3);
    QCOMPARE(f.peer.countRaw({11, 144}), 0);

    // Back to one device: its duplicate flag clears.
    f.gateway.detachDevice(two);
    QCOMPARE(duplicate.last(), (QVariantList{one, false}));
}

void tst_DaliGateway::statusAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<bool>("powerLoss");
    // Each row sets at most one bit of the status byte: 0x01 and 0x02 both count as broken, 0x40
    // as an invalid configuration and 0x80 as a power loss.
    QTest::newRow("fine") << 0x00 << false << false << false;
    QTest::newRow("lamp failure") << 0x02 << true << false << false;
    QTest::newRow("gear failure") << 0x01 << true << false << false;
    QTest::newRow("missing short address") << 0x40 << false << true << false;
    QTest::newRow("power cycle") << 0x80 << false << false << true;
}

void tst_DaliGateway::statusAnswers()
{
    QFETCH(int, status);
    QFETCH(bool, broken);
    QFETCH(bool, invalid);
    QFETCH(bool, powerLoss);
    Fixture f;
    DaliUnitPeer::Ballast ballast;
    ballast.status = quint8(status);
    f.peer.bus.insert(5, ballast);
    QVERIFY(f.start());
    const QUuid lamp = f.attach(Device::DeviceType::Lamp, 5);
    QVERIFY(f.settled());
    // Created after the initialisation, so the spies see the answers to later polls and not the
    // status read on the way there.
    QSignalSpy brokenSpy(&f.gateway, &RouterDeviceBase::deviceBroken);
    QSignalSpy invalidSpy(&f.gateway, &RouterDeviceBase::deviceInvalidConfiguration);
    QSignalSpy powerLossSpy(&f.gateway, &RouterDeviceBase::devicePowerLoss);
    // The initialisation's own query stamped the lamp; it is due again a turn later.
    f.gateway.serviceLamps();
    // The clock has not moved since that stamp, so the lamp is not due and the turn sends nothing.
    QVERIFY(f.gateway.queuedRequests().empty());
    f.clock.advance(std::chrono::milliseconds(1000));
    f.gateway.serviceLamps();
    QTRY_COMPARE(brokenSpy.size(), 1);
    QCOMPARE(brokenSpy.front(), (QVariantList{lamp, broken}));
    // All three signals come from the same answer, with false as well as true: a flag that has
    // cleared is reported too.
    QCOMPARE(invalidSpy.front(), (QVariantList{lamp, invalid}));
    QCOMPARE(powerLossSpy.front(), (QVariantList{lamp, powerLoss}));
    QCOMPARE(f.gateway.lamps().value(5).reportedStatus, std::optional<quint8>(status));
    QCOMPARE(f.gateway.lamps().value(5).lastStatusTime, std::optional(f.clock.monotonicMs()));
}

void tst_DaliGateway::overlongLineClosesConnection()
{
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    // Has to be announced before the line is sent. The test also fails if the warning does not
    // appear.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("closes the connection: the unit sent a line longer"));
    QList<int> statuses;
    connect(f.state, &DaliState::statusChanged, this,
            [&statuses, &f] { statuses.append(f.state->status); });
    // No line end is sent, so the gateway keeps collecting until the limit is passed. The limit
    // keeps a unit that sends no line end from filling the memory.
    f.peer.sendRaw(QByteArray(DaliRouterDevice::maxLineLength + 1024, 'x'));
    // The gateway may be back before the test looks: the closed connection shows in the
    // status it went through and in the unit's second connection.
    QVERIFY(waitFor([&statuses] { return statuses.contains(DaliRouterDevice::StatusDisconnected); }));
    QVERIFY(waitFor([&f] { return f.peer.connectionCount() == 2; }));
}

void tst_DaliGateway::fullQueueRefuses()
{
    Fixture f;
    QVERIFY(f.start());
    QVERIFY(f.settled());
    // Nothing is answered, so no request leaves the queue while it is being filled.
    f.peer.silent = true;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses a request: the queue holds"));
    // Runs one time more than the queue has places; the last request is the one refused. The
    // request on the wire takes up a place as well.
    for (std::size_t i = 0; i <= DaliRouterDevice::queueLimit; ++i)
        f.gateway.forceAllMax();
    QCOMPARE(f.gateway.queuedRequests().size(), DaliRouterDevice::queueLimit);
    QCOMPARE(f.gateway.getCurrentFaultCode(), Model::Fault::FaultCommunication);

    // The unit answers again on the same link: its first answer clears the fault.
    f.peer.silent = false;
    QTRY_COMPARE(f.gateway.getCurrentFaultCode(), Model::Fault::FaultNone);
    // The fault is cleared without a reconnection, so recovery does not depend on building a new
    // link.
    QCOMPARE(f.peer.connectionCount(), 1);
}

void tst_DaliGateway::pollsKeepTheirIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<bool>("sensor");
    // The helper supplies the clock step and the callback adds the second column, so the order of
    // the two columns matters.
    ClockSteps::addRows("lamp status", [](QTestData &row) { row << false; });
    ClockSteps::addRows("light sensor", [](QTestData &row) { row << true; });
}

void tst_DaliGateway::pollsKeepTheirIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(bool, sensor);
    Fixture f;
    DaliUnitPeer::Ballast ballast;
    if (sensor) {
        ballast.deviceType = 10;
        // A value in the middle range needs one query per reading, which keeps the count per turn
        // at one.
        ballast.lux = 1200;
    }
    f.peer.bus.insert(7, ballast);
    QVERIFY(f.start());
    QVERIFY(f.settled());
    QSignalSpy incoming(&f.gateway, &RouterDeviceBase::incomingDataChanged);
    f.attach(sensor ? Device::DeviceType::LuxSensor : Device::DeviceType::Lamp, 7, QUuid(),
             {{"pollingInterval", 5000}});
    if (sensor)
        QVERIFY(waitFor([&incoming] { return incoming.size() == 1; }));
    else
        QVERIFY(waitFor([&f] { return f.gateway.lamps().value(7).isInitialized(); }));
    QVERIFY(waitFor([&f] { return f.gateway.queuedRequests().empty(); }));
    // The timers' own turns change nothing while the clock stands still; the test runs
    // each turn itself after moving the clock.
    f.timer("lampServiceTimer")->stop();
    f.timer("sensorTimer")->stop();
    // Sensor reads start with QUERY MAX LEVEL, status polls are QUERY STATUS; both go to
    // short address 7.
    const QList<int> query{15, sensor ? 161 : 144};
    // The sensor follows its "pollingInterval"; a lamp's status has a fixed period of a second,
    // whatever the property says.
    const qint64 intervalMs = sensor ? 5000 : 1000;
    // Makes the device due before the first turn that is counted.
    f.clock.advance(std::chrono::milliseconds(intervalMs));
    ClockSteps::keepsItsInterval(f.clock, stepSeconds, sensor ? 4999 : 0, intervalMs, [&] {
        // The callback runs one turn and returns the number of queries it sent. The difference is
        // used because the peer's record goes on growing from turn to turn.
        const int before = f.peer.countRaw(query);
        if (sensor)
            f.gateway.onLuxSensorRequestTimerTimeout();
        else
            f.gateway.serviceLamps();
        if (!waitFor([&f] { return f.gateway.queuedRequests().empty(); })) {
            qWarning() << "The gateway's queue did not drain";
            // No count can be -1, so a queue that does not drain cannot pass for a turn that sent
            // nothing.
            return -1;
        }
        return f.peer.countRaw(query) - before;
    });
}

// A QCoreApplication is enough: sockets, timers and the QML engine work without a window system,
// so the tests run where there is no display.
QTEST_GUILESS_MAIN(tst_DaliGateway)
#include "tst_daligateway.moc"
