// Group addressing of the LoRa and RS485 gateways: one radio group per zone of several
// lamps, numbered by lamp count and zone uid from the offset on; group assignments taught
// to lamps and switches; flushes and repeats that replace a zone's single commands by one
// group command when the whole zone has one level.
#include "clocksteps.h"
#include "hardware/router_devices/tarvikgrouprouterdevicebase.h"
#include "manualclock.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <vector>

using Type = Device::DeviceType;
using Tag = MRFRouterRequest::Tag;

namespace {

// A group gateway whose link is up and never confirms a packet, so everything it
// queues stays visible in its queue.
class GroupRadio : public TarvikGroupRouterDeviceBase
{
public:
    // The radio follows the caller's clock, so advancing it ages the lamps' send times. Each test
    // declares the clock before the radio, which lets it outlive the radio.
    explicit GroupRadio(const ManualClock &clock)
    {
        setClock(clock);
        // Pairs of power in percent and level byte. The steps are linear, so 40 gives 102 and 60
        // gives 153; a power between two entries is interpolated.
        setPowerTable({{0, 0}, {20, 51}, {40, 102}, {60, 153}, {80, 204}, {100, 255}});
        // With this on, a flush queues a repeat next to each level command, which the tests count
        // under a tag of its own.
        setImmediateRepeat(true);
    }

    // Flipping this changes what isConnected() reports and nothing more. A test that needs the
    // reaction to a link change must also call onConnected() or onDisconnected() itself.
    bool linkUp = true;
    bool isConnected() const override { return linkUp; }
    QString name() const override { return QStringLiteral("Group radio"); }
    int timeBudgetMs(const MRFRouterRequest &) override { return 1000; }
    void configure(const QVariantMap &) override { }
    // Sending does nothing and no reply ever matches, so a request leaves the queue only when the
    // base class removes it or a test calls dropQueue().
    void transmit(const MRFRouterRequest &) override { }
    std::optional<ReplyMatch> matchesReply(const PacketData &) override { return std::nullopt; }

    // Returns the fresh random uid, which is the key for lamp(), setLampPower() and
    // detachDevice(). Attaching a lamp also starts the delayed renumbering, but that timer needs a
    // running event loop, so most tests call assignGroups() directly.
    QUuid attach(Type type, quint16 address, const QUuid &zone)
    {
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::createUuid();
        descriptor.zoneUid = zone;
        descriptor.address = Model::TypedValue::fromInteger(address);
        attachDevice(int(type), descriptor);
        return descriptor.uid;
    }

    // The uid must belong to a lamp that is still attached, because neither the lookup nor the
    // model cast is checked. The reference gives access to the live state, which lets a test set
    // lastSent by hand.
    RoutedTarvikLamp &lamp(const QUuid &uid) { return *findRoutedDevice(uid)->modelAs<RoutedTarvikLamp>(); }

    // In flight first, then pending: everything queued, in sending order.
    std::vector<MRFRouterRequest> queued() const
    {
        std::vector<MRFRouterRequest> all(inFlight.begin(), inFlight.end());
        all.insert(all.end(), pending.begin(), pending.end());
        return all;
    }
    // Keeps the order of queued(), so front() is the request that would be sent first. The result
    // holds copies and stays valid after dropQueue().
    std::vector<MRFRouterRequest> withTag(Tag tag) const
    {
        std::vector<MRFRouterRequest> found;
        for (const MRFRouterRequest &request : queued()) {
            if (request.tag == tag)
                found.push_back(request);
        }
        return found;
    }
    // Clears the requests but leaves the lamps' own state (lastSent, lastPwm, groupAssignAttempts)
    // as it is. To the next flush it looks as if everything had gone out, and whatever is queued
    // afterwards is new.
    void dropQueue()
    {
        pending.clear();
        inFlight.clear();
    }

    using TarvikGroupRouterDeviceBase::flushPendingOutputs;
    using TarvikGroupRouterDeviceBase::groupTimer;
    using TarvikGroupRouterDeviceBase::lampStatusPayload;
    using TarvikGroupRouterDeviceBase::pending;
    using TarvikGroupRouterDeviceBase::repeatLampPower;
};

// Pads n to twelve decimal digits, so zoneUid(9) ends in 000000000009. The uids therefore sort in
// the order of n, which the tests on equally large zones rely on.
QUuid zoneUid(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QChar('0')));
}

// Payload of a level command: the byte 02 followed by the level, so level(127) is 02 7f.
QByteArray level(quint8 byte)
{
    return QByteArray::fromHex("02") + char(byte);
}

// Payload of a group assignment: the byte ed followed by the group number. assignment(0xFF) tells
// a device that it belongs to no group.
QByteArray assignment(quint8 group)
{
    return QByteArray::fromHex("ed") + char(group);
}

const QDateTime start(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

} // namespace

// Every test builds its own clock and radio, so no state passes from one test to the next and
// their order does not matter.
class TestRadioGroups : public QObject
{
    Q_OBJECT

private slots:
    void zonesAreNumberedByLampCount();
    void equalZonesByUid();
    void offsetNearTheLimit();
    void burstOfAttachesRenumbersOnce();
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void flushSendsGroupCommand_data();
    void flushSendsGroupCommand();
    void flushMergesIntoQueuedCommand();
    void zoneBeyondTheGroupRangeCommandsNoOtherZone();
    void unchangedLevelIsNotResent();
    void withoutPowerTableOnlyAssignments();
    void repeatOfUniformZone();
    void repeatSkipsQueuedLamp();
    void renumberingRequeuesAssignments();
    void assignmentAttemptsAreLimited();
    void switchesLearnNoGroup();
    void lampStatusRequest();
    void offsetChangedWhileDownRenumbersOnConnect();
    void trafficKeepsItsIntervalAcrossClockSteps_data();
    void trafficKeepsItsIntervalAcrossClockSteps();
};

// The largest zone is attached second and has the middle uid, so neither attach order nor uid
// order would give it group 1. Three lamps get group 1, two lamps get group 2, and a lamp alone in
// its zone gets none.
void TestRadioGroups::zonesAreNumberedByLampCount()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    QList<QUuid> big, middle;
    for (int i = 0; i < 2; ++i)
        middle << radio.attach(Type::Lamp, quint16(0x100 + i), zoneUid(1));
    for (int i = 0; i < 3; ++i)
        big << radio.attach(Type::Lamp, quint16(0x200 + i), zoneUid(2));
    const QUuid single = radio.attach(Type::Lamp, 0x300, zoneUid(3));
    radio.assignGroups();

    // The zone with one lamp is counted here too, although its lamp ends up without a group.
    QCOMPARE(radio.zoneGroups().size(), 3);
    for (const QUuid &uid : big)
        QCOMPARE(radio.lamp(uid).group, std::optional<quint8>(1));
    for (const QUuid &uid : middle)
        QCOMPARE(radio.lamp(uid).group, std::optional<quint8>(2));
    QCOMPARE(radio.lamp(single).group, std::nullopt);

    // No power was set, so this flush has only assignments to send: 2 + 3 + 1 lamps give six, plus
    // one repeat for each.
    radio.flushPendingOutputs();
    const auto assignments = radio.withTag(MRFRouterRequest::TagGroupAssign);
    QCOMPARE(assignments.size(), std::size_t(6));
    const auto toSingle = std::find_if(assignments.begin(), assignments.end(),
                                       [](const MRFRouterRequest &r) { return r.address == 0x300; });
    QVERIFY(toSingle != assignments.end());
    // A lamp without a group is told so explicitly, which also clears a group it may have learned
    // earlier.
    QCOMPARE(toSingle->payload, assignment(0xFF));
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssignRepeat).size(), std::size_t(6));
}

// Both zones have two lamps, so the lower uid decides: zone 4 gets group 1 and zone 9 gets group
// 2, although zone 9 was attached first.
void TestRadioGroups::equalZonesByUid()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    // Attached in the reverse order of the uids.
    const QUuid later = radio.attach(Type::Lamp, 1, zoneUid(9));
    radio.attach(Type::Lamp, 2, zoneUid(9));
    const QUuid earlier = radio.attach(Type::Lamp, 3, zoneUid(4));
    radio.attach(Type::Lamp, 4, zoneUid(4));
    radio.assignGroups();
    QCOMPARE(radio.lamp(earlier).group, std::optional<quint8>(1));
    QCOMPARE(radio.lamp(later).group, std::optional<quint8>(2));
}

void TestRadioGroups::offsetNearTheLimit()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    // Ten zones of equal size are numbered in uid order from 250. The first five take 250 to 254;
    // the sixth would need 255, which is the value that means no group, so it and the zones after
    // it stay without one.
    radio.setGroupOffset(250);
    QList<QUuid> firstOfZone;
    for (int zone = 0; zone < 10; ++zone) {
        firstOfZone << radio.attach(Type::Lamp, quint16(zone * 2 + 1), zoneUid(zone + 1));
        radio.attach(Type::Lamp, quint16(zone * 2 + 2), zoneUid(zone + 1));
    }
    radio.assignGroups();
    for (int zone = 0; zone < 10; ++zone) {
        const std::optional<quint8> expected =
                zone < 5 ? std::optional<quint8>(quint8(250 + zone)) : std::nullopt;
        QCOMPARE(radio.lamp(firstOfZone.at(zone)).group, expected);
    }
}

void TestRadioGroups::burstOfAttachesRenumbersOnce()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    radio.attach(Type::Lamp, 1, zoneUid(1));
    // The first attach only starts the timer. The second one arrives before the 50 ms are over,
    // because no event loop has run in between, so one expiry covers both lamps.
    QVERIFY(radio.groupTimer->isActive());
    QCOMPARE(radio.groupTimer->interval(), 50);
    const QUuid second = radio.attach(Type::Lamp, 2, zoneUid(1));
    // The timer's own expiry numbers the zone.
    QTRY_COMPARE(radio.lamp(second).group, std::optional<quint8>(1));
    QVERIFY(!radio.groupTimer->isActive());

    // A sensor does not renumber; detaching a lamp does; losing the link stops it.
    radio.attach(Type::LuxSensor, 3, zoneUid(1));
    QVERIFY(!radio.groupTimer->isActive());
    radio.detachDevice(second);
    QVERIFY(radio.groupTimer->isActive());
    // linkUp is still true here, so it is the handler itself that stops the timer and not a check
    // of the link state.
    radio.onDisconnected();
    QVERIFY(!radio.groupTimer->isActive());
    radio.linkUp = false;
    // With the link down a request to renumber does not even start the timer; the same call starts
    // it once the link is up again.
    radio.reassignGroups();
    QVERIFY(!radio.groupTimer->isActive());
    radio.linkUp = true;
    radio.reassignGroups();
    QVERIFY(radio.groupTimer->isActive());
}

void TestRadioGroups::flushSendsGroupCommand_data()
{
    QTest::addColumn<QList<double>>("levels");
    QTest::addColumn<int>("groupCommands");
    QTest::addColumn<int>("singleCommands");

    QTest::newRow("whole zone at one level") << QList<double>{50, 50, 50, 50} << 1 << 0;
    // A group command would reach the fourth lamp as well and give it the wrong level, so a single
    // deviating lamp makes the whole zone fall back to four single commands.
    QTest::newRow("one lamp differs") << QList<double>{50, 50, 50, 60} << 0 << 4;
}

void TestRadioGroups::flushSendsGroupCommand()
{
    QFETCH(QList<double>, levels);
    QFETCH(int, groupCommands);
    QFETCH(int, singleCommands);

    ManualClock clock(start);
    GroupRadio radio(clock);
    QList<QUuid> lamps;
    for (int i = 0; i < 4; ++i)
        lamps << radio.attach(Type::Lamp, quint16(0x1000 + i), zoneUid(1));
    radio.assignGroups();
    for (int i = 0; i < 4; ++i)
        radio.setLampPower(lamps.at(i), levels.at(i));
    radio.flushPendingOutputs();

    int groups = 0, singles = 0, groupRepeats = 0, singleRepeats = 0;
    for (const MRFRouterRequest &request : radio.queued()) {
        // The prefix tells the two kinds apart: a group command carries the group number there and
        // has address 0, while a single command has prefix 0 and the lamp's address. Assignments
        // from the same flush are passed over.
        if (request.tag == MRFRouterRequest::TagLampLevel) {
            (request.prefix != 0 ? groups : singles) += 1;
            if (request.prefix != 0) {
                QCOMPARE(request.address, quint16(0));
                QCOMPARE(request.prefix, quint8(1));
                // 50 percent lies halfway between 40 (102) and 60 (153). That gives 127.5, which
                // is cut to 127.
                QCOMPARE(request.payload, level(127));
            }
        } else if (request.tag == MRFRouterRequest::TagLampLevelRepeat) {
            (request.prefix != 0 ? groupRepeats : singleRepeats) += 1;
        }
    }
    QCOMPARE(groups, groupCommands);
    QCOMPARE(singles, singleCommands);
    QCOMPARE(groupRepeats, groupCommands);
    QCOMPARE(singleRepeats, singleCommands);
    // The send time is recorded although no packet was confirmed, and a group command records it
    // for every lamp it covers.
    for (const QUuid &uid : lamps)
        QCOMPARE(radio.lamp(uid).lastSent, std::optional(clock.monotonicMs()));
}

void TestRadioGroups::zoneBeyondTheGroupRangeCommandsNoOtherZone()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    radio.setGroupOffset(254);
    // Zone 1 (four lamps) takes the last group, 254; zone 2 (three lamps) is past the range.
    QList<QUuid> first, second;
    for (int i = 0; i < 4; ++i)
        first << radio.attach(Type::Lamp, quint16(0x100 + i), zoneUid(1));
    for (int i = 0; i < 3; ++i)
        second << radio.attach(Type::Lamp, quint16(0x200 + i), zoneUid(2));
    radio.assignGroups();
    QCOMPARE(radio.lamp(first.at(0)).group, std::optional<quint8>(254));
    QCOMPARE(radio.lamp(second.at(0)).group, std::nullopt);
    // Bringing all seven lamps to 40 and dropping the queue sets a known starting level, so the
    // flush after the next change contains that change and nothing else.
    for (const QUuid &uid : first + second)
        radio.setLampPower(uid, 40);
    radio.flushPendingOutputs();
    radio.dropQueue();

    // Three lamps of zone 1 change together: as many as zone 2 holds, but zone 1's
    // fourth lamp must keep its level, so no group command may go out.
    for (int i = 0; i < 3; ++i)
        radio.setLampPower(first.at(i), 60);
    radio.flushPendingOutputs();
    QList<quint16> singles;
    for (const MRFRouterRequest &request : radio.withTag(MRFRouterRequest::TagLampLevel)) {
        QCOMPARE(request.prefix, quint8(0));
        QCOMPARE(request.payload, level(153));
        singles << request.address;
    }
    // The order in which the lamps are sent is not part of the check, so the addresses are sorted
    // before comparing.
    std::sort(singles.begin(), singles.end());
    QCOMPARE(singles, (QList<quint16>{0x100, 0x101, 0x102}));

    // The zone past the range, all at one level: one command per lamp, no group byte.
    radio.dropQueue();
    for (const QUuid &uid : second)
        radio.setLampPower(uid, 100);
    radio.flushPendingOutputs();
    const auto levels = radio.withTag(MRFRouterRequest::TagLampLevel);
    QCOMPARE(levels.size(), std::size_t(3));
    for (const MRFRouterRequest &request : levels) {
        // The zone is uniform but has no group number, so a group command has nothing valid to
        // address. Prefix 0 on each request shows that no other zone's group was borrowed.
        QCOMPARE(request.prefix, quint8(0));
        QVERIFY(request.address >= 0x200 && request.address <= 0x202);
    }
}

void TestRadioGroups::flushMergesIntoQueuedCommand()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, 0x1234, zoneUid(1));
    radio.setImmediateRepeat(false);
    radio.assignGroups();
    MRFRouterRequest waiting(0x1234);
    waiting.tag = MRFRouterRequest::TagLampLevel;
    waiting.payload = level(1);
    // Something else in flight, so the lamp's command waits in pending.
    MRFRouterRequest busy(0x9999);
    busy.tag = MRFRouterRequest::TagPoll;
    radio.enqueue(busy);
    // Placed in pending directly, which fixes the uid to look for later and the old level 1 that
    // the flush has to replace.
    radio.pending.push_back(waiting);

    radio.setLampPower(lamp, 100);
    radio.flushPendingOutputs();
    const auto levels = radio.withTag(MRFRouterRequest::TagLampLevel);
    QCOMPARE(levels.size(), std::size_t(1));
    // The same uid shows that the waiting request was rewritten in place, from level 1 to 255. A
    // second request would first send the lamp an outdated level.
    QCOMPARE(levels.front().uid, waiting.uid);
    QCOMPARE(levels.front().payload, level(255));
}

void TestRadioGroups::unchangedLevelIsNotResent()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, 7, zoneUid(1));
    radio.setLampPower(lamp, 40);
    radio.flushPendingOutputs();
    radio.dropQueue();
    // The lamp already has 102 as its last sent level, so this flush finds no difference and
    // queues no level command.
    radio.flushPendingOutputs();
    QVERIFY(radio.withTag(MRFRouterRequest::TagLampLevel).empty());
    // Levels set while the link is down are sent once it is back.
    radio.linkUp = false;
    radio.setLampPower(lamp, 60);
    radio.flushPendingOutputs();
    // A flush without a link must leave lastPwm at 102, the level for 40 percent. If it stored 153
    // here, the flush after reconnecting would see no change and the lamp would stay at its old
    // level.
    QCOMPARE(radio.lamp(lamp).lastPwm, std::optional<quint8>(102));
    radio.linkUp = true;
    radio.flushPendingOutputs();
    QCOMPARE(radio.withTag(MRFRouterRequest::TagLampLevel).size(), std::size_t(1));
    QCOMPARE(radio.withTag(MRFRouterRequest::TagLampLevel).front().payload, level(153));
}

void TestRadioGroups::withoutPowerTableOnlyAssignments()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    // Without a table a power cannot be turned into a level byte, so no level command is queued.
    // Assignments do not depend on the table and still go out, even though assignGroups() was not
    // called.
    radio.setPowerTable({});
    const QUuid lamp = radio.attach(Type::Lamp, 7, zoneUid(1));
    radio.setLampPower(lamp, 40);
    radio.flushPendingOutputs();
    QVERIFY(radio.withTag(MRFRouterRequest::TagLampLevel).empty());
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssign).size(), std::size_t(1));
}

void TestRadioGroups::repeatOfUniformZone()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    QList<QUuid> lamps;
    for (int i = 0; i < 3; ++i)
        lamps << radio.attach(Type::Lamp, quint16(0x20 + i), zoneUid(1));
    radio.assignGroups();
    for (const QUuid &uid : lamps)
        radio.setLampPower(uid, 80);
    radio.flushPendingOutputs();
    radio.dropQueue();

    // Only the first lamp is due.
    clock.advance(std::chrono::seconds(16));
    const qint64 due = clock.monotonicMs();
    radio.lamp(lamps.at(1)).lastSent = due;
    radio.lamp(lamps.at(2)).lastSent = due;
    clock.advance(std::chrono::seconds(1));
    radio.repeatLampPower();

    const auto repeats = radio.withTag(MRFRouterRequest::TagLampLevelRepeat);
    // One due lamp is enough to repeat the level for the whole uniform zone by group. All three
    // send times then move to now, so the other two are not repeated again shortly after.
    QCOMPARE(repeats.size(), std::size_t(1));
    QCOMPARE(repeats.front().address, quint16(0));
    QCOMPARE(repeats.front().prefix, quint8(1));
    QCOMPARE(repeats.front().payload, level(204));
    for (const QUuid &uid : lamps)
        QCOMPARE(radio.lamp(uid).lastSent, std::optional(clock.monotonicMs()));
}

void TestRadioGroups::repeatSkipsQueuedLamp()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, 0x44, zoneUid(1));
    radio.setLampPower(lamp, 20);
    radio.flushPendingOutputs();
    const std::size_t before = radio.withTag(MRFRouterRequest::TagLampLevelRepeat).size();
    clock.advance(std::chrono::seconds(16));
    // The lamp is due after 16 seconds, but its commands from the flush are still queued, so no
    // further repeat is added. Its send time moves on all the same, and the next attempt waits a
    // full interval.
    radio.repeatLampPower();
    QCOMPARE(radio.withTag(MRFRouterRequest::TagLampLevelRepeat).size(), before);
    QCOMPARE(radio.lamp(lamp).lastSent, std::optional(clock.monotonicMs()));

    // Nothing due: nothing at all, not even assignments.
    radio.dropQueue();
    radio.repeatLampPower();
    QVERIFY(radio.queued().empty());
}

void TestRadioGroups::renumberingRequeuesAssignments()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    QList<QUuid> lamps;
    for (int i = 0; i < 2; ++i)
        lamps << radio.attach(Type::Lamp, quint16(0x50 + i), zoneUid(1));
    radio.assignGroups();
    MRFRouterRequest busy(0x9999);
    busy.tag = MRFRouterRequest::TagPoll;
    // Occupies the link, so the assignments of the next flush stay in pending, where renumbering
    // can still withdraw them.
    radio.enqueue(busy);
    radio.flushPendingOutputs();
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssign).size(), std::size_t(2));

    // Withdraws the waiting assignments and their repeats, since they could carry outdated group
    // numbers, and sets the attempt counters back to 0 so that the new numbers get all their
    // attempts.
    radio.assignGroups();
    QVERIFY(radio.withTag(MRFRouterRequest::TagGroupAssign).empty());
    QVERIFY(radio.withTag(MRFRouterRequest::TagGroupAssignRepeat).empty());
    for (const QUuid &uid : lamps)
        QCOMPARE(radio.lamp(uid).groupAssignAttempts, 0);

    radio.setLampPower(lamps.at(0), 0);
    radio.flushPendingOutputs();
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssign).size(), std::size_t(2));
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssignRepeat).size(), std::size_t(2));
    QCOMPARE(radio.withTag(MRFRouterRequest::TagGroupAssign).front().payload, assignment(1));
}

void TestRadioGroups::assignmentAttemptsAreLimited()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, 0x60, zoneUid(1));
    radio.assignGroups();
    int firsts = 0, repeats = 0;
    // Each round lasts 300 + 301 = 601 seconds, so its first flush is past the waiting time of the
    // previous attempt and its second flush is not. The power changes between the two, so the
    // second flush has a level to send but must add no assignment.
    for (int round = 0; round < 6; ++round) {
        radio.setLampPower(lamp, round % 2 ? 20 : 40);
        radio.flushPendingOutputs();
        firsts += int(radio.withTag(MRFRouterRequest::TagGroupAssign).size());
        repeats += int(radio.withTag(MRFRouterRequest::TagGroupAssignRepeat).size());
        radio.dropQueue();
        // Within ten minutes of an attempt nothing new is tried.
        clock.advance(std::chrono::seconds(300));
        radio.setLampPower(lamp, round % 2 ? 40 : 20);
        radio.flushPendingOutputs();
        firsts += int(radio.withTag(MRFRouterRequest::TagGroupAssign).size());
        repeats += int(radio.withTag(MRFRouterRequest::TagGroupAssignRepeat).size());
        radio.dropQueue();
        clock.advance(std::chrono::seconds(301));
    }
    // The first attempt queues an assignment and a repeat, and the next three queue a repeat each.
    // That makes four attempts, after which the last two rounds add nothing.
    QCOMPARE(firsts, 1);
    QCOMPARE(repeats, 4);
    QCOMPARE(radio.lamp(lamp).groupAssignAttempts, 4);
}

void TestRadioGroups::switchesLearnNoGroup()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    // The switch shares its zone with a lamp and is still sent an assignment, with the value for
    // no group.
    radio.attach(Type::NorvelSwitch, 0x70, zoneUid(1));
    const QUuid lamp = radio.attach(Type::Lamp, 0x71, zoneUid(1));
    radio.setLampPower(lamp, 20);
    radio.flushPendingOutputs();
    const auto assignments = radio.withTag(MRFRouterRequest::TagGroupAssign);
    const auto toSwitch = std::find_if(assignments.begin(), assignments.end(),
                                       [](const MRFRouterRequest &r) { return r.address == 0x70; });
    QVERIFY(toSwitch != assignments.end());
    QCOMPARE(toSwitch->payload, assignment(0xFF));
}

void TestRadioGroups::lampStatusRequest()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    QCOMPARE(radio.lampStatusPayload(), QByteArray::fromHex("07"));
}

void TestRadioGroups::offsetChangedWhileDownRenumbersOnConnect()
{
    ManualClock clock(start);
    GroupRadio radio(clock);
    const QUuid lamp = radio.attach(Type::Lamp, 1, zoneUid(1));
    radio.attach(Type::Lamp, 2, zoneUid(1));
    radio.assignGroups();
    QCOMPARE(radio.lamp(lamp).group, std::optional<quint8>(1));

    radio.linkUp = false;
    radio.onDisconnected();
    // The new offset is only remembered while the link is down. onConnected() then starts the
    // timer, and its expiry moves the zone from group 1 to group 9.
    radio.setGroupOffset(9);
    QVERIFY(!radio.groupTimer->isActive());
    radio.linkUp = true;
    radio.onConnected();
    QVERIFY(radio.groupTimer->isActive());
    QTRY_COMPARE(radio.lamp(lamp).group, std::optional<quint8>(9));

    // Without a change the numbering in force stays.
    radio.onDisconnected();
    // The change was used up by the previous renumbering, so a plain reconnect does not start the
    // timer and the lamps need not be taught again.
    radio.onConnected();
    QVERIFY(!radio.groupTimer->isActive());
}

void TestRadioGroups::trafficKeepsItsIntervalAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    QTest::addColumn<int>("tag");
    QTest::addColumn<qint64>("earlyMs");
    QTest::addColumn<qint64>("intervalMs");
    // The zone's level is repeated once the lamps' repeat interval (15 s) is over.
    ClockSteps::addRows("group level repeat", [](QTestData &row) {
        // The values follow the column order after stepSeconds, which addRows() has to supply
        // first. The lamp interval must be exceeded: 15000 ms is still too early and 15001 ms is
        // due.
        row << int(MRFRouterRequest::TagLampLevelRepeat) << qint64(15000) << qint64(15001);
    });
    // An assignment is taught again once 600 whole seconds have passed.
    ClockSteps::addRows("group assignment", [](QTestData &row) {
        // Age is counted in whole seconds here: 600999 ms is still 600, while 601000 ms is 601 and
        // therefore past the limit.
        row << int(MRFRouterRequest::TagGroupAssignRepeat) << qint64(600999) << qint64(601000);
    });
}

void TestRadioGroups::trafficKeepsItsIntervalAcrossClockSteps()
{
    QFETCH(int, stepSeconds);
    QFETCH(int, tag);
    QFETCH(qint64, earlyMs);
    QFETCH(qint64, intervalMs);
    ManualClock clock(start);
    GroupRadio radio(clock);
    // Two lamps of one zone at the same power form a uniform group, so a due level repeat is one
    // group command.
    for (quint16 address : {0x20, 0x21})
        radio.setLampPower(radio.attach(Type::Lamp, address, zoneUid(1)), 80);
    radio.assignGroups();
    // The callback does one round of regular work and returns how many requests of the row's tag
    // it queued. The flush produces the assignments, repeatLampPower() the level repeats.
    ClockSteps::keepsItsInterval(clock, stepSeconds, earlyMs, intervalMs, [&] {
        radio.flushPendingOutputs();
        radio.repeatLampPower();
        const int sent = int(radio.withTag(Tag(tag)).size());
        // Needed in every round: a lamp with a command still queued is skipped by the repeat, and
        // leftovers would be counted again in the next round.
        radio.dropQueue();
        return sent;
    });
}

// No GUI is needed, but the application object is, because the tests that wait for the group timer
// run its event loop.
QTEST_GUILESS_MAIN(TestRadioGroups)
#include "tst_radiogroups.moc"
