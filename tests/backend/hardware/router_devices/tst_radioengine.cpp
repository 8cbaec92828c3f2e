// The radio gateway engine's own work: the link coming and going, attach and detach with
// the duplicate check, lamp levels and relay blocks turned into requests (flush, repeat,
// refresh), switch commands, and a level set while the link is down.
#include "scriptedradio.h"

#include "model/fault.h"

#include <QTest>

using Type = Device::DeviceType;
using namespace std::chrono_literals;
using namespace RadioTest;

namespace {

// The latest duplicate flag reported for each device, "name=flag" by name.
QString duplicateFlags(const QStringList &reports)
{
    // A later report overwrites an earlier one of the same device, and the map sorts by name. From
    // "b duplicate 0", "a duplicate 1", "b duplicate 1" comes "a=1 b=1", whatever order the
    // reports came in.
    QMap<QString, QString> flags;
    for (const QString &line : reports) {
        const QStringList parts = line.split(' ');
        // Reports read "name signal value". Those without a value, such as "d notSupported", have
        // two parts and are passed over here.
        if (parts.size() == 3 && parts.at(1) == "duplicate")
            flags.insert(parts.at(0), parts.at(2));
    }
    QStringList text;
    for (auto it = flags.begin(); it != flags.end(); ++it)
        text.append(it.key() + '=' + it.value());
    return text.join(' ');
}

// Builds the settings of a relay device: the bus address and one true entry for each channel, so
// switches({1, 8}, 2) gives contactorAddress 2, switch1 and switch8. Channels left out have no
// entry at all. Further settings such as pollingInterval come in through the last argument, which
// is copied and extended.
QVariantMap switches(std::initializer_list<int> channels, int bus, QVariantMap more = {})
{
    more.insert("contactorAddress", bus);
    for (const int channel : channels)
        more.insert(QStringLiteral("switch%1").arg(channel), true);
    return more;
}

} // namespace

// Each test has its own ManualClock and ScriptedRadio. Time moves only through advance(), and the
// flush, poll, repeat and refresh steps are called by hand, so a started timer matters here only
// as an entry in the list that takeStartedTimers returns and empties.
class tst_RadioEngine : public QObject
{
    Q_OBJECT

private slots:
    void linkUpAndDown();
    void attachStartsTheWorkOfItsKind_data();
    void attachStartsTheWorkOfItsKind();
    void duplicates_data();
    void duplicates();
    void detach();
    void recountReportsOnlyChanges_data();
    void recountReportsOnlyChanges();
    void resetFaultsAreReportedAgain();
    void lampFlush_data();
    void lampFlush();
    void flushSendsOnlyChanges();
    void flushUpdatesQueuedCommandsInPlace();
    void noPowerTableNoLevels();
    void levelSetWhileLinkDownGoesOutWhenBack();
    void relayStateSetWhileLinkDownGoesOutWhenBack();
    void lampRepeat();
    void switchCommands_data();
    void switchCommands();
    void relayFlush_data();
    void relayFlush();
    void relayRefresh_data();
    void relayRefresh();
    void queuedWriteSuppressesRefresh();
};

void tst_RadioEngine::linkUpAndDown()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Compares the class name as text through the meta-object, so renaming the base class breaks
    // this check without a compile error.
    QVERIFY(radio.inherits("TarvikRouterDeviceBase"));
    radio.linkUp = false;
    radio.attach(Type::LuxSensor, "lux", 7);
    QVERIFY(radio.takeReports().contains("lux routerDisconnected 1"));
    // Discards the timers recorded so far, so the list below holds only what the return of the
    // link starts.
    radio.takeStartedTimers();

    radio.linkUpNow();
    QCOMPARE(radio.getCurrentFaultCode(), Model::Fault::FaultNone);
    QCOMPARE(radio.takeReports(), QStringList{"lux routerDisconnected 0"});
    // All eleven start although only a light sensor is attached, and the comparison includes their
    // order and intervals.
    QCOMPARE(radio.takeStartedTimers(),
             (QStringList{"flushTimer 100", "repeatTimer 1000", "statusPollTimer 1000",
                          "lightPollTimer 100", "tempPollTimer 100", "contactPollTimer 100",
                          "beaconPollTimer 100", "switchPollTimer 100", "relayFlushTimer 100",
                          "relayRefreshTimer 1000", "meterTimer 1000"}));

    // A batch in flight and requests waiting behind it.
    radio.confirmSends = false;
    // With sends left unconfirmed, this poll's request stays in flight. The sensors attached next
    // can then only queue up behind it.
    radio.pollLightSensors();
    radio.attach(Type::LuxSensor, "lux2", 8);
    radio.attach(Type::LuxSensor, "lux3", 9);
    radio.attach(Type::LuxSensor, "lux4", 10);
    // Moves the clock so that the sensors are due again when the next poll runs.
    clock.advance(1s);
    radio.pollLightSensors();
    radio.drain();
    // Makes sure that there is something to lose; otherwise the empty queue after the link goes
    // down would prove nothing.
    QVERIFY(!radio.pending.empty());

    radio.takeStartedTimers();
    radio.linkDownNow();
    QCOMPARE(radio.getCurrentFaultCode(), Model::Fault::FaultCommunication);
    // One mark for each of the four light sensors, including those whose requests had not been
    // sent yet.
    QCOMPARE(only(radio.takeReports(), "routerDisconnected 1").size(), 4);
    QVERIFY(radio.pending.empty());
    // Losing the link starts no timer. Work set later can still start its own, as
    // levelSetWhileLinkDownGoesOutWhenBack shows.
    QCOMPARE(radio.takeStartedTimers(), QStringList());

    // Requests queued before the loss are gone after the reconnection too.
    radio.linkUpNow();
    // The queue was cleared at the loss and must not be filled again by the reconnection itself;
    // new requests come from the next polls.
    QVERIFY(radio.pending.empty());
    QCOMPARE(only(radio.takeReports(), "routerDisconnected 0").size(), 4);
}

void tst_RadioEngine::attachStartsTheWorkOfItsKind_data()
{
    QTest::addColumn<Type>("type");
    QTest::addColumn<QStringList>("timers");
    QTest::addColumn<bool>("supported");

    QTest::newRow("lamp") << Type::Lamp << QStringList{"flushTimer 100"} << true;
    QTest::newRow("light sensor") << Type::LuxSensor << QStringList{"lightPollTimer 100"} << true;
    QTest::newRow("temperature") << Type::TempSensor << QStringList{"tempPollTimer 100"} << true;
    QTest::newRow("BME280 G1") << Type::TempSensorBME280G1 << QStringList{"tempPollTimer 100"}
                               << true;
    QTest::newRow("BME280 G2") << Type::TempSensorBME280G2 << QStringList{"tempPollTimer 100"}
                               << true;
    QTest::newRow("dry contacts") << Type::Dorvin6 << QStringList{"contactPollTimer 100"} << true;
    QTest::newRow("beacon") << Type::Beacon << QStringList{"beaconPollTimer 100"} << true;
    QTest::newRow("switch") << Type::NorvelSwitch << QStringList{"switchPollTimer 100"} << true;
    QTest::newRow("relay block") << Type::Relvo16 << QStringList{"relayFlushTimer 100"} << true;
    // The two meter kinds and the kind None are accepted but start no timer on being attached. The
    // last three rows start none either, but they are refused with a notSupported report.
    QTest::newRow("Mercury") << Type::MeterMercury << QStringList() << true;
    QTest::newRow("IEC 61107") << Type::MeterEKT301 << QStringList() << true;
    QTest::newRow("none") << Type::None << QStringList() << true;
    QTest::newRow("Modbus unit") << Type::ModbusUnit << QStringList() << false;
    QTest::newRow("binary-frame meter") << Type::MeterEKT307R33 << QStringList() << false;
    QTest::newRow("outside the kinds") << Type(77) << QStringList() << false;
}

void tst_RadioEngine::attachStartsTheWorkOfItsKind()
{
    QFETCH(Type, type);
    QFETCH(QStringList, timers);
    QFETCH(bool, supported);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid uid = radio.attach(type, "d", 12);
    QCOMPARE(radio.takeStartedTimers(), timers);
    // The newcomer's faults are reset first, in this fixed order. A refusal comes after them and
    // the state of the link last, so a listener ends with the current link state whatever the
    // kind.
    QStringList expected{"d rssi 0",          "d noResponse 0", "d broken 0",
                         "d powerLoss 0",     "d duplicate 0",  "d invalid 0",
                         "d corrupt 0"};
    if (!supported)
        expected.append("d notSupported");
    expected.append("d routerDisconnected 0");
    QCOMPARE(radio.takeReports(), expected);
    // Filed all the same, until detach.
    QVERIFY(radio.findRoutedDevice(uid));
    // Refused or not, the device is entered under its radio address and counts there, which
    // differs from the Modbus gateways, where an unsupported kind is not filed.
    QCOMPARE(radio.routedAddresses().value(12).devices.size(), size_t(1));
}

void tst_RadioEngine::duplicates_data()
{
    // Devices attached in order: kind, name, radio address, settings.
    struct Attach
    {
        Type type;
        QString name;
        quint16 address;
        QVariantMap settings;
    };
    QTest::addColumn<QList<QVariant>>("devices");
    QTest::addColumn<QString>("flags");
    const auto list = [](std::initializer_list<Attach> items) {
        QList<QVariant> out;
        // Each item is packed as kind, name, address, settings, the order in which duplicates()
        // takes it apart. The inner list is wrapped in a QVariant explicitly, because appending a
        // bare QVariantList would add its four elements one by one.
        for (const Attach &a : items)
            out.append(QVariant(QVariantList{int(a.type), a.name, a.address, a.settings}));
        return out;
    };

    QTest::newRow("two lamps") << list({{Type::Lamp, "a", 5, {}}, {Type::Lamp, "b", 5, {}}})
                               << "a=1 b=1";
    // A lamp and a temperature sensor on one node collide although their kinds differ, while the
    // light sensor and the beacon in the next row may share a node.
    QTest::newRow("lamp and sensor share a node")
            << list({{Type::Lamp, "a", 5, {}}, {Type::TempSensor, "b", 5, {}}}) << "a=1 b=1";
    QTest::newRow("light sensor beside a beacon")
            << list({{Type::Beacon, "a", 5, {}}, {Type::LuxSensor, "b", 5, {}}}) << "a=0 b=0";
    QTest::newRow("lamps on two nodes")
            << list({{Type::Lamp, "a", 5, {}}, {Type::Lamp, "b", 6, {}}}) << "a=0 b=0";
    // For relays the node alone does not decide: bus address and channel together do. Channel 16
    // is outside 1 to 8, so both may be on block 1, whereas sharing channels 1 and 8 marks both,
    // unless the blocks differ.
    QTest::newRow("relays on separate channels")
            << list({{Type::Relvo16, "a", 5, switches({1, 2, 3, 4, 5, 6, 7, 8}, 1)},
                     {Type::Relvo16, "b", 5, switches({16}, 1)}})
            << "a=0 b=0";
    QTest::newRow("relays sharing channels")
            << list({{Type::Relvo16, "a", 5, switches({1, 2, 3, 4, 5, 6, 7, 8}, 1)},
                     {Type::Relvo16, "b", 5, switches({1, 8}, 1)}})
            << "a=1 b=1";
    QTest::newRow("same channels on two blocks")
            << list({{Type::Relvo16, "a", 5, switches({1, 2, 3, 4, 5, 6, 7, 8}, 1)},
                     {Type::Relvo16, "b", 5, switches({1, 8}, 2)}})
            << "a=0 b=0";
    // The check goes pair by pair: c shares channel 1 with a and marks it, while b on channel 2
    // stays free although it is on the same block.
    QTest::newRow("third relay collides with the first only")
            << list({{Type::Relvo16, "a", 5, switches({1}, 1)},
                     {Type::Relvo16, "b", 5, switches({2}, 1)},
                     {Type::Relvo16, "c", 5, switches({1, 3}, 1)}})
            << "a=1 b=0 c=1";
    // Between dry contacts and a relay block the bus address alone decides, here 4 for both;
    // channels play no part. The settings name that address differently, contactAddress and
    // contactorAddress.
    QTest::newRow("dry contacts on a relay block's bus address")
            << list({{Type::Relvo16, "a", 5, switches({1}, 4)},
                     {Type::Dorvin6, "b", 5, {{"contactAddress", 4}}}})
            << "a=1 b=1";
    QTest::newRow("dry contacts on their own bus address")
            << list({{Type::Relvo16, "a", 5, switches({1}, 4)},
                     {Type::Dorvin6, "b", 5, {{"contactAddress", 3}}}})
            << "a=0 b=0";
    QTest::newRow("two Mercury meters on one bus address")
            << list({{Type::MeterMercury, "a", 5, {{"rsAddress", 5}}},
                     {Type::MeterMercury, "b", 5, {{"rsAddress", 5}}}})
            << "a=1 b=1";
    // The meter address counts only within one node, so the same rsAddress behind addresses 5 and
    // 6 is no conflict.
    QTest::newRow("Mercury meters on two nodes")
            << list({{Type::MeterMercury, "a", 5, {{"rsAddress", 5}}},
                     {Type::MeterMercury, "b", 6, {{"rsAddress", 5}}}})
            << "a=0 b=0";
    // These addresses are text. Only equal texts collide, so "124" stays free beside two meters
    // with "123".
    QTest::newRow("IEC meters by address text")
            << list({{Type::MeterEKT301, "a", 5, {{"rsAddress", "123"}}},
                     {Type::MeterEKT301, "b", 5, {{"rsAddress", "123"}}},
                     {Type::MeterEKT301, "c", 5, {{"rsAddress", "124"}}}})
            << "a=1 b=1 c=0";
}

void tst_RadioEngine::duplicates()
{
    QFETCH(QList<QVariant>, devices);
    QFETCH(QString, flags);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    for (const QVariant &device : devices) {
        const QVariantList d = device.toList();
        radio.attach(Type(d.at(0).toInt()), d.at(1).toString(), quint16(d.at(2).toUInt()),
                     d.at(3).toMap());
    }
    // Looks at each device's final flag only. Which reports were sent on the way is the matter of
    // recountReportsOnlyChanges.
    QCOMPARE(duplicateFlags(radio.takeReports()), flags);
}

void tst_RadioEngine::detach()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid a = radio.attach(Type::Lamp, "a", 5);
    const QUuid b = radio.attach(Type::Lamp, "b", 5);
    // The first lamp has to be told as well: it was unique until the second came, and its flag
    // changes through the other's attach.
    QCOMPARE(only(radio.takeReports(), "duplicate 1"),
             (QStringList{"a duplicate 1", "b duplicate 1"}));
    radio.detachDevice(a);
    // The lamp left behind is alone again and its mark is taken back. Nothing is reported for the
    // detached one.
    QCOMPARE(radio.takeReports(), QStringList{"b duplicate 0"});
    QVERIFY(!radio.findRoutedDevice(a));
    radio.detachDevice(b);
    QVERIFY(radio.takeReports().isEmpty());
    // The entry of an address goes away with its last device, so no empty entries pile up as
    // devices come and go.
    QVERIFY(radio.routedAddresses().isEmpty());
    // Commands for a uid that is gone are ignored.
    radio.setLampPower(b, 40);
    // An unknown uid must be passed over quietly. The flush and drain after it make sure that
    // neither this call nor the level set before it left something to send.
    radio.detachDevice(QUuid::createUuid());
    radio.flushPendingOutputs();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
}

void tst_RadioEngine::recountReportsOnlyChanges_data()
{
    // Three devices are attached at address 5; then the steps run, each either "+x"
    // (x attached again under its uid, as an end device re-binds: detach, then attach)
    // or "-x" (x detached). The duplicate reports of the third attach and of each step
    // are compared; a device just attached is reported twice (its faults' reset, then
    // its flag).
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<QVariantMap>>("settings");
    QTest::addColumn<QStringList>("thirdAttach"); // duplicate reports of the third attach
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<QStringList>>("stepReports");

    const QList<int> lamps{int(Type::Lamp), int(Type::Lamp), int(Type::Lamp)};
    // When c comes, it gets its reset and then its flag, while a and b are marked already and hear
    // nothing. Detaching c leaves two duplicates and so no report; detaching a leaves b alone,
    // which is told 0.
    QTest::newRow("third lamp, then detach down to one")
            << lamps << QList<QVariantMap>{{}, {}, {}}
            << QStringList{"c duplicate 0", "c duplicate 1"} << QStringList{"-c", "-a"}
            << QList<QStringList>{{}, {"b duplicate 0"}};
    // While a is away, b and c still mark each other, so they hear nothing at either step. Only a,
    // being newly attached, is reported.
    QTest::newRow("a lamp re-binds among three")
            << lamps << QList<QVariantMap>{{}, {}, {}}
            << QStringList{"c duplicate 0", "c duplicate 1"} << QStringList{"+a"}
            << QList<QStringList>{{"a duplicate 0", "a duplicate 1"}};
    // Here the detaching does reach b: alone with the beacon it is no duplicate, so it goes to 0
    // and back to 1. In the reports b comes before a at the end, because a is now the later one at
    // the address.
    QTest::newRow("a lamp re-binds beside one other")
            << QList<int>{int(Type::Lamp), int(Type::Lamp), int(Type::Beacon)}
            << QList<QVariantMap>{{}, {}, {}} << QStringList{"c duplicate 0", "c duplicate 0"}
            << QStringList{"+a"}
            << QList<QStringList>{{"b duplicate 0", "a duplicate 0", "b duplicate 1",
                                   "a duplicate 1"}};
    // a becomes a duplicate only through c, which shares channel 1. Removing b changes nothing for
    // the others, and removing c sets a back to 0.
    QTest::newRow("third relay collides with the first only")
            << QList<int>{int(Type::Relvo16), int(Type::Relvo16), int(Type::Relvo16)}
            << QList<QVariantMap>{switches({1}, 1), switches({2}, 1), switches({1, 3}, 1)}
            << QStringList{"c duplicate 0", "a duplicate 1", "c duplicate 1"}
            << QStringList{"-b", "-c"} << QList<QStringList>{{}, {"a duplicate 0"}};
}

void tst_RadioEngine::recountReportsOnlyChanges()
{
    QFETCH(QList<int>, types);
    QFETCH(QList<QVariantMap>, settings);
    QFETCH(QStringList, thirdAttach);
    QFETCH(QStringList, steps);
    QFETCH(QList<QStringList>, stepReports);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QStringList names{"a", "b", "c"};
    QList<Model::DeviceDescriptor> descriptors;
    for (int i = 0; i < 3; ++i) {
        // Drops the reports of the first two attaches, so the comparison below starts with the
        // third.
        if (i == 2)
            radio.takeReports();
        Model::DeviceDescriptor descriptor;
        // The descriptor is rebuilt with the uid that attach returned and with the same address 5,
        // so a "+" step brings back the same device and not a new one.
        descriptor.uid = radio.attach(Type(types.at(i)), names.at(i), 5, settings.at(i));
        descriptor.address = Model::TypedValue::fromInteger(5);
        descriptor.persistentData = settings.at(i);
        descriptors.append(descriptor);
    }
    QCOMPARE(only(radio.takeReports(), "duplicate"), thirdAttach);
    for (int i = 0; i < steps.size(); ++i) {
        const qsizetype device = names.indexOf(steps.at(i).mid(1));
        QVERIFY(device >= 0);
        // Both kinds of step begin with the detach; "+" then attaches the same descriptor again.
        // The reports of the two halves are compared as one list.
        radio.detachDevice(descriptors.at(device).uid);
        if (steps.at(i).startsWith('+'))
            radio.attachDevice(types.at(device), descriptors.at(device));
        QCOMPARE(only(radio.takeReports(), "duplicate"), stepReports.at(i));
    }
}

void tst_RadioEngine::resetFaultsAreReportedAgain()
{
    // A reset of an attached device's faults tells it "no duplicate" while it still is
    // one: the next recount of its address must report the flag again, though it did
    // not change there.
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Three lamps, so that detaching c later causes a recount while a and b remain duplicates of
    // each other.
    const QUuid a = radio.attach(Type::Lamp, "a", 5);
    radio.attach(Type::Lamp, "b", 5);
    const QUuid c = radio.attach(Type::Lamp, "c", 5);
    radio.takeReports();
    // Through the common gateway type, as any caller holds it.
    static_cast<RouterDeviceBase &>(radio).resetDeviceFaults(a);
    // The reset itself tells a only "0" and does no recount, so for the moment a's listener and
    // the real state differ.
    QCOMPARE(only(radio.takeReports(), "duplicate"), QStringList{"a duplicate 0"});
    radio.detachDevice(c);
    // For b nothing changed and nothing is said. For a the flag counted is still 1, but since the
    // reset the last thing it was told is 0, so it is reported again.
    QCOMPARE(only(radio.takeReports(), "duplicate"), QStringList{"a duplicate 1"});
    // Told again, so the next recount is quiet.
    radio.attach(Type::Lamp, "d", 5);
    QCOMPARE(only(radio.takeReports(), "duplicate"),
             (QStringList{"d duplicate 0", "d duplicate 1"}));
    // A reset of a device that is no duplicate leaves nothing to report.
    const QUuid e = radio.attach(Type::Lamp, "e", 6);
    radio.resetDeviceFaults(e);
    radio.attach(Type::Beacon, "f", 6);
    // The first e line comes from its attach, where a device alone at its address is reported
    // once, and the second from the reset. The two f lines are the newcomer's reset and flag. A
    // third e line would mean that the reset had left a report owing.
    QCOMPARE(only(radio.takeReports(), "duplicate"),
             (QStringList{"e duplicate 0", "e duplicate 0", "f duplicate 0", "f duplicate 0"}));
}

void tst_RadioEngine::lampFlush_data()
{
    QTest::addColumn<QList<double>>("levels"); // one lamp each, in attach order
    QTest::addColumn<QList<int>>("addresses");
    QTest::addColumn<bool>("useSwitch");
    QTest::addColumn<bool>("immediateRepeat");
    QTest::addColumn<QStringList>("sent");

    // The text reads tag@address and then the payload. Its last byte is the level on a scale of
    // 255: 50 % is 127.5, cut to 127 or 7f, and 130 % ends at ff, the same as 100 %.
    QTest::newRow("half power") << QList<double>{50} << QList<int>{5} << false << false
                                << QStringList{"1@5 027f"};
    QTest::newRow("full power and beyond") << QList<double>{130} << QList<int>{5} << false
                                           << false << QStringList{"1@5 02ff"};
    // Both lamps drive the same node, so only one command goes out, with the level of the lamp
    // attached later: 80 % of 255 is 204, or cc.
    QTest::newRow("two lamps on one node: the later wins")
            << QList<double>{20, 80} << QList<int>{5, 5} << false << false
            << QStringList{"1@5 02cc"};
    QTest::newRow("two nodes") << QList<double>{20, 40} << QList<int>{5, 6} << false << false
                               << QStringList{"1@5 0233", "1@6 0266"};
    // With useSwitch a level takes two requests, and the contactor's goes first whether it
    // switches off, as here, or on, as in the next row.
    QTest::newRow("contactor off before the level")
            << QList<double>{0} << QList<int>{5} << true << false
            << QStringList{"10@5 0100", "1@5 0200"};
    QTest::newRow("contactor on") << QList<double>{60} << QList<int>{5} << true << false
                                  << QStringList{"10@5 01ff", "1@5 0299"};
    // The whole sequence is sent twice, contactor and level and then both again, under the same
    // tags as the first time and not under those of the periodic repeat.
    QTest::newRow("immediate repeat sends each change twice")
            << QList<double>{0} << QList<int>{5} << true << true
            << QStringList{"10@5 0100", "1@5 0200", "10@5 0100", "1@5 0200"};
}

void tst_RadioEngine::lampFlush()
{
    QFETCH(QList<double>, levels);
    QFETCH(QList<int>, addresses);
    QFETCH(bool, useSwitch);
    QFETCH(bool, immediateRepeat);
    QFETCH(QStringList, sent);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.setImmediateRepeat(immediateRepeat);
    QList<QUuid> lamps;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        lamps.append(radio.attach(Type::Lamp, QStringLiteral("lamp%1").arg(i),
                                  quint16(addresses.at(i)), {{"useSwitch", useSwitch}}));
    }
    // Attaching a lamp starts the flush timer by itself, so that entry has to be cleared before
    // the starts caused by the levels are checked.
    radio.takeStartedTimers();
    for (qsizetype i = 0; i < levels.size(); ++i)
        radio.setLampPower(lamps.at(i), levels.at(i));
    // One start even with two lamps: the second level finds the timer already started, and one
    // flush then sends for all of them.
    QCOMPARE(radio.takeStartedTimers(), QStringList{"flushTimer 100"});
    radio.flushPendingOutputs();
    radio.drain();
    QStringList transmitted = radio.takeTransmitted();
    // Addresses may go in any order; per address the order is fixed.
    if (addresses.size() > 1 && addresses.at(0) != addresses.at(1))
        transmitted.sort();
    QCOMPARE(transmitted, sent);
}

void tst_RadioEngine::flushSendsOnlyChanges()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, "lamp", 5);
    radio.setLampPower(lamp, 50);
    radio.flushPendingOutputs();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 027f"});
    // 49.9 % maps to the byte already sent.
    radio.setLampPower(lamp, 49.9);
    // 49.9 % of 255 is 127.2 and again cut to 7f. What counts as a change is the byte to be sent
    // and not the percentage, so tiny steps cause no radio traffic.
    radio.flushPendingOutputs();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    radio.setLampPower(lamp, 0);
    radio.flushPendingOutputs();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 0200"});
}

void tst_RadioEngine::flushUpdatesQueuedCommandsInPlace()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Nothing is confirmed in this test, so a batch once sent stays in flight and later requests
    // remain in the queue, where they can be looked at.
    radio.confirmSends = false;
    const QUuid lamp = radio.attach(Type::Lamp, "lamp", 5, {{"useSwitch", true}});
    // Three urgent writes occupy the batch, so the lamp's commands wait in the queue.
    for (int bus = 1; bus <= 3; ++bus)
        radio.attach(Type::Relvo16, QStringLiteral("r%1").arg(bus), 9, switches({1}, bus));
    // The names are stored by uid, so key() looks up the uid that belongs to a name.
    for (const char *name : {"r1", "r2", "r3"})
        radio.setRelvo16(radio.names.key(name), true);
    radio.flushRelayBlocks();
    // Each of the three blocks gives a write and a copy of lower priority. The three writes fill
    // the batch in flight, which leaves the three copies in the queue.
    QCOMPARE(radio.pending.size(), size_t(3)); // the low-priority copies

    // Built by hand and pushed straight into the queue to stand for repeats left from earlier.
    // Level 1 is a value that the flush below does not produce, so an old payload would be
    // recognised.
    MRFRouterRequest repeat(5);
    repeat.tag = MRFRouterRequest::TagLampLevelRepeat;
    repeat.payload = RoutedTarvikLamp::levelPayload(1);
    MRFRouterRequest contactorRepeat(5);
    contactorRepeat.tag = MRFRouterRequest::TagContactorRepeat;
    contactorRepeat.payload = RoutedTarvikLamp::contactorPayload(true);
    MRFRouterRequest otherRepeat(6);
    otherRepeat.tag = MRFRouterRequest::TagLampLevelRepeat;
    otherRepeat.payload = RoutedTarvikLamp::levelPayload(1);
    radio.pending.push_back(repeat);
    radio.pending.push_back(contactorRepeat);
    radio.pending.push_back(otherRepeat);

    radio.setLampPower(lamp, 100);
    radio.flushPendingOutputs();
    QStringList queued = radio.pendingNow();
    // The repeats of address 5 are dropped; address 6 keeps its own.
    QCOMPARE(only(queued, "@5 "), (QStringList{"10@5 01ff", "1@5 02ff"}));
    QCOMPARE(only(queued, "@6 "), QStringList{"2@6 0201"});

    // The second change finds its commands still waiting. Their payloads are replaced where they
    // stand, so there are again two requests for the address and not four, and the old level is
    // never sent.
    radio.setLampPower(lamp, 0);
    radio.flushPendingOutputs();
    QCOMPARE(only(radio.pendingNow(), "@5 "), (QStringList{"10@5 0100", "1@5 0200"}));
}

void tst_RadioEngine::noPowerTableNoLevels()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Without a table no percentage can be turned into a level byte, so both the flush and the
    // repeat have to skip the lamp.
    radio.setPowerTable({});
    const QUuid lamp = radio.attach(Type::Lamp, "lamp", 5);
    radio.setLampPower(lamp, 40);
    radio.flushPendingOutputs();
    clock.advance(60s);
    radio.repeatLampPower();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    // Sent as soon as a table exists.
    radio.setPowerTable({{0, 0}, {100, 200}});
    // No new level is set: the 40 % from before was kept as unsent. In this table 100 % is 200, so
    // 40 % becomes 80, or 50 in hex.
    radio.flushPendingOutputs();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 0250"});
}

void tst_RadioEngine::levelSetWhileLinkDownGoesOutWhenBack()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, "lamp", 5);
    radio.setLampPower(lamp, 100);
    radio.flushPendingOutputs();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 02ff"});

    radio.linkDownNow();
    radio.takeStartedTimers();
    radio.setLampPower(lamp, 40);
    // The flush timer runs while the link is down; its flush can send nothing.
    QCOMPARE(radio.takeStartedTimers(), QStringList{"flushTimer 100"});
    // The failed flush must not count the level as sent. If it did, the flush after the
    // reconnection would see no change and the lamp would stay at 100 %.
    radio.flushPendingOutputs();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());

    radio.linkUpNow();
    // The timer has to be started by the link's return, because no new level comes that could
    // start it.
    QVERIFY(radio.takeStartedTimers().contains("flushTimer 100"));
    radio.flushPendingOutputs();
    radio.drain();
    // The level set during the outage goes out, 40 % of 255 being 102 or 66 in hex, and not the ff
    // sent before it.
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 0266"});
}

void tst_RadioEngine::relayStateSetWhileLinkDownGoesOutWhenBack()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // The link goes down before the relay is attached, so this state has never been sent when the
    // flush runs for the first time.
    radio.linkDownNow();
    const QUuid relay = radio.attach(Type::Relvo16, "relay", 9, switches({1}, 3));
    radio.setRelvo16(relay, true);
    radio.flushRelayBlocks();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    radio.linkUpNow();
    QVERIFY(radio.takeStartedTimers().contains("relayFlushTimer 100"));
    radio.flushRelayBlocks();
    radio.drain();
    // The write comes first under tag 12, then its copy under tag 13 with the same payload.
    QCOMPARE(radio.takeTransmitted(), (QStringList{"12@9 03008000a061", "13@9 03008000a061"}));
}

void tst_RadioEngine::lampRepeat()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, "lamp", 5, {{"repeatInterval", 10000}});
    radio.setLampPower(lamp, 50);
    // Never sent: never repeated.
    clock.advance(30s);
    radio.repeatLampPower();
    radio.drain();
    // The repeat only renews what was sent once. A level still waiting for its first flush is left
    // to the flush, however much time has passed.
    QVERIFY(radio.takeTransmitted().isEmpty());

    radio.flushPendingOutputs();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"1@5 027f"});
    // Exactly one interval is not enough: the repeat is due only once more than 10000 ms have
    // passed since the last sending, so the further millisecond decides.
    clock.advance(10s);
    radio.repeatLampPower();
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
    clock.advance(1ms);
    radio.repeatLampPower();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"2@5 027f"});

    // A level command still queued for the address stands for the repeat, and the lamp's
    // clock moves on all the same.
    radio.confirmSends = false;
    // Keeps the link busy, so the command queued next stays in the queue during the run of the
    // repeat.
    occupyTheLink(radio);
    MRFRouterRequest queued(5);
    queued.tag = MRFRouterRequest::TagLampLevel;
    queued.payload = RoutedTarvikLamp::levelPayload(0x7f);
    radio.enqueue(queued);
    clock.advance(10001ms);
    radio.repeatLampPower();
    // Only the queued command under tag 1 is there. A repeat under tag 2 beside it would send the
    // same level twice.
    QCOMPARE(only(radio.pendingNow(), "@5 "), QStringList{"1@5 027f"});
    radio.pending.clear();
    // Shows that the run above restarted the interval although it queued nothing. Counted from the
    // last real repeat, 20001 ms have passed by now and a repeat would be overdue; counted from
    // that run it is exactly 10000, not yet due.
    clock.advance(10000ms);
    radio.repeatLampPower();
    QVERIFY(radio.pending.empty());
    clock.advance(1ms);
    radio.repeatLampPower();
    QCOMPARE(radio.pendingNow(), QStringList{"2@5 027f"});
}

void tst_RadioEngine::switchCommands_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("payload");

    QTest::newRow("on, no repeats") << 100.0 << 0 << 1 << "02ff";
    // 1 % already gives ff: a switch knows only on and off, and a level above zero means on. Three
    // repeats come on top of the first request, which makes four.
    QTest::newRow("on, three repeats") << 1.0 << 3 << 4 << "02ff";
    // 25 repeats are cut to ten, so eleven requests in all. A negative number counts as none and
    // leaves the single request.
    QTest::newRow("off, repeats capped at ten") << 0.0 << 25 << 11 << "0200";
    QTest::newRow("negative repeats") << 0.0 << -2 << 1 << "0200";
}

void tst_RadioEngine::switchCommands()
{
    QFETCH(double, percent);
    QFETCH(int, repeats);
    QFETCH(int, requests);
    QFETCH(QString, payload);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    radio.confirmSends = false;
    const QUuid relay = radio.attach(Type::NorvelSwitch, "switch", 11, {{"repeats", repeats}});
    // The requests are there as soon as the level is set, with no call to a flush in between,
    // unlike for lamps and relay blocks.
    radio.setLampPower(relay, percent);
    // Part of the requests is already in flight and the rest waits, so both are joined to count
    // them. Without confirmation the batch stays in flight and can still be read.
    QStringList queued = ScriptedRadio::describe(std::vector<MRFRouterRequest>(
            radio.inFlightRequests().begin(), radio.inFlightRequests().end()));
    queued += radio.pendingNow();
    QCOMPARE(queued, QStringList(requests, "19@11 " + payload));
    // The copies are the one request: the first report completes all of a batch.
    const QUuid uid = radio.inFlightRequests().front().uid;
    for (const MRFRouterRequest &r : radio.pending)
        QCOMPARE(r.uid, uid);
}

void tst_RadioEngine::relayFlush_data()
{
    QTest::addColumn<QList<QVariant>>("devices"); // [settings, on] each, one radio address
    QTest::addColumn<QStringList>("sent");

    QTest::newRow("one relay") << QList<QVariant>{QVariant(QVariantList{switches({1}, 3), true})}
                               << QStringList{"12@9 03008000a061", "13@9 03008000a061"};
    // Both devices include channel 2. The one that is off wins over the one that is on, so only
    // channel 1 remains and the payload equals that of the first row.
    QTest::newRow("an off device clears its shared relay")
            << QList<QVariant>{QVariant(QVariantList{switches({1, 2}, 3), true}),
                               QVariant(QVariantList{switches({2}, 3), false})}
            << QStringList{"12@9 03008000a061", "13@9 03008000a061"};
    // Compared with channel 1 alone, channel 16 adds 01 in the byte after the 80: the sixteen
    // channels are spread over two bytes.
    QTest::newRow("channels 1 and 16") << QList<QVariant>{QVariant(QVariantList{switches({1, 16}, 1), true})}
                                       << QStringList{"12@9 01008001d8a1", "13@9 01008001d8a1"};
    // One flush sends the writes of both blocks before the copies of either, so the second block
    // does not wait for the first one's copy.
    QTest::newRow("two blocks behind one node")
            << QList<QVariant>{QVariant(QVariantList{switches({1}, 1), true}),
                               QVariant(QVariantList{switches({1}, 3), true})}
            << QStringList{"12@9 010080001860", "12@9 03008000a061", "13@9 010080001860",
                           "13@9 03008000a061"};
}

void tst_RadioEngine::relayFlush()
{
    QFETCH(QList<QVariant>, devices);
    QFETCH(QStringList, sent);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        const QVariantList d = devices.at(i).toList();
        const QUuid uid = radio.attach(Type::Relvo16, QStringLiteral("r%1").arg(i), 9, d.at(0).toMap());
        // Setting a state sends nothing yet. The devices of a block are combined in the one flush
        // below, so the order in which they are set does not show on the air.
        radio.setRelvo16(uid, d.at(1).toBool());
    }
    radio.flushRelayBlocks();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), sent);
    // Nothing changed since: nothing to send.
    radio.flushRelayBlocks();
    // The combined state is the one last sent, so a second flush stays silent; writing it again
    // regularly is the refresh's work.
    radio.drain();
    QVERIFY(radio.takeTransmitted().isEmpty());
}

void tst_RadioEngine::relayRefresh_data()
{
    QTest::addColumn<QList<int>>("intervals"); // one device each on block 3
    QTest::addColumn<int>("rewrittenAfterMs"); // first run that rewrites, after the flush
    QTest::addColumn<QString>("payload");

    // The refresh is due only after more than its interval. With one run a second, the run at
    // 10000 ms is still quiet and the one at 11000 ms writes.
    QTest::newRow("10 s") << QList<int>{10000} << 11000 << "03008000a061";
    // Two devices share the block and the shorter interval of 3000 ms counts for both, so the run
    // at 4000 ms is the first to write. An interval of 0 is over at the very first run.
    QTest::newRow("the shorter interval rules") << QList<int>{10000, 3000} << 4000 << "03008000a061";
    QTest::newRow("no interval: every run") << QList<int>{0} << 1000 << "03008000a061";
}

void tst_RadioEngine::relayRefresh()
{
    QFETCH(QList<int>, intervals);
    QFETCH(int, rewrittenAfterMs);
    QFETCH(QString, payload);
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        const QUuid uid = radio.attach(Type::Relvo16, QStringLiteral("r%1").arg(i), 9,
                                       switches({1}, 3, {{"pollingInterval", intervals.at(i)}}));
        radio.setRelvo16(uid, true);
    }
    radio.flushRelayBlocks();
    radio.drain();
    // Throws away the flush's own write and copy, from which the interval is counted.
    radio.takeTransmitted();
    // The refresh timer runs once a second.
    for (int elapsed = 1000; elapsed < rewrittenAfterMs; elapsed += 1000) {
        // Every run before the expected one must stay silent. With 11000 that is ten runs; with
        // 1000 the loop is not entered at all. The failure message gives the time reached.
        clock.advance(1s);
        radio.refreshRelayBlocks();
        radio.drain();
        QVERIFY2(radio.takeTransmitted().isEmpty(), qPrintable(QString::number(elapsed)));
    }
    clock.advance(1s);
    radio.refreshRelayBlocks();
    radio.drain();
    // One request under tag 13 only: a refresh uses the tag of the lower-priority copy and sends
    // no write under tag 12, because the state has not changed.
    QCOMPARE(radio.takeTransmitted(), QStringList{"13@9 " + payload});
}

void tst_RadioEngine::queuedWriteSuppressesRefresh()
{
    ManualClock clock(start);
    ScriptedRadio radio(clock);
    // Never sent: written at the first run, with the combined state.
    const QUuid on = radio.attach(Type::Relvo16, "on", 9,
                                  switches({1, 2, 3, 4, 5, 6, 7, 8}, 3, {{"pollingInterval", 5000}}));
    // This device is never switched on, so it counts as off and clears channels 1 to 4 from the
    // eight of the other. Channels 5 to 8 remain, the 0x000F used for the write below.
    radio.attach(Type::Relvo16, "off", 9,
                 switches({1, 2, 3, 4}, 3, {{"pollingInterval", 5000}}));
    radio.setRelvo16(on, true);
    // No flush has run, so there is no earlier sending to count an interval from. The refresh
    // therefore writes at its first run, without the clock being moved.
    radio.refreshRelayBlocks();
    radio.drain();
    QCOMPARE(radio.takeTransmitted(), QStringList{"13@9 03000f009005"});

    radio.confirmSends = false;
    occupyTheLink(radio);
    MRFRouterRequest write(9);
    write.tag = MRFRouterRequest::TagRelayBlock;
    // The same state as was just sent, but under the tag of an ordinary write, put in the queue as
    // if a flush had left it there.
    write.payload = RoutedTarvikRelvo16::writePayload(3, 0x000F);
    radio.enqueue(write);
    // One millisecond more than the interval of 5000, so a refresh is due and only the queued
    // write can hold it back.
    clock.advance(5001ms);
    radio.refreshRelayBlocks();
    // The block has its write waiting already, so no copy under tag 13 is added beside it.
    QCOMPARE(radio.pendingNow(), QStringList{"12@9 03000f009005"});
    // Restamped: the next rewrite waits a full interval.
    radio.pending.clear();
    // Counted from the suppressed run, exactly 5000 ms have passed and nothing is due yet. Without
    // the new stamp it would be 10001 ms, and a refresh would be queued here.
    clock.advance(5000ms);
    radio.refreshRelayBlocks();
    QVERIFY(radio.pending.empty());
    clock.advance(1ms);
    radio.refreshRelayBlocks();
    // Once the interval is exceeded, and with no write left in the queue to stand for it, the
    // refresh is queued under its own tag again.
    QCOMPARE(radio.pendingNow(), QStringList{"13@9 03000f009005"});
}

// The guiless variant runs the tests on a QCoreApplication, so no display is needed. The moc
// include after it is required because the test class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_RadioEngine)
#include "tst_radioengine.moc"
