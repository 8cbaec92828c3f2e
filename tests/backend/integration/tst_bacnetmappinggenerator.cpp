// The BACnet object map generated from a site: numbering per object type, structured views,
// names in the map's locale, and what survives of a previous map's edits.
#include "integration/bacnet/bacnetapiprovider.h"
#include "integration/bacnet/bacnetmappinggenerator.h"

#include "bacnetrecordingsite.h"

#include <QTest>

using namespace Qt::StringLiterals;
using Mapping = Model::BacnetMapping;
using BacnetTest::RecordingSite;
using BacnetTest::stateField;

namespace {

// Office has the lower uid and is added to the site first, yet the expected lists put Hall ahead
// of it, which shows that zones come out by name.
const QUuid office(u"{20000000-0000-0000-0000-00000000000a}"_s);
const QUuid hall(u"{20000000-0000-0000-0000-00000000000b}"_s);
const QUuid annex(u"{20000000-0000-0000-0000-00000000000c}"_s);
const QUuid light(u"{40000000-0000-0000-0000-000000000001}"_s);
const QUuid lamp(u"{30000000-0000-0000-0000-000000000005}"_s);
const QUuid meter(u"{30000000-0000-0000-0000-000000000009}"_s);
const QUrl lampProType(u"LampPro/LampPro.qml"_s);
const QUrl meterType(u"ElectricMeter/ElectricMeter.qml"_s);

// The part of a map entry that the numbering tests compare. The expected tables fill it by
// position, so the order of the fields must match theirs.
struct Object
{
    Mapping::ObjectType type;
    quint32 instance;
    quint16 units;
    QString name;
    bool operator==(const Object &) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// Object, and frees the returned buffer itself. The name goes in last, so a percent sign and digit
// in it are not taken for a placeholder.
char *toString(const Object &object)
{
    return QTest::toString(u"%1 %2 (%3) %4"_s.arg(int(object.type)).arg(object.instance)
                                   .arg(object.units).arg(object.name));
}

QList<Object> objectsOf(const Mapping &mapping)
{
    QList<Object> objects;
    for (const Mapping::Entry &entry : mapping.entries)
        objects.append({entry.objectType, entry.instanceId, quint16(entry.units), entry.name});
    return objects;
}

// Views as "name number: type/instance/node/relationship, …".
QStringList viewsOf(const Mapping &mapping)
{
    QStringList views;
    for (const Mapping::View &view : mapping.views) {
        QStringList members;
        for (const Mapping::ObjectReference &member : view.members) {
            // Both low and high pack two 32-bit numbers, the first one in the low bits. For
            // 11/3/2/1, low is 11 plus 3 shifted up by 32, and high is 2 and 1 packed likewise.
            // That member of Hall's view is instance 3, the number of Lamp 5's own view.
            members.append(u"%1/%2/%3/%4"_s.arg(member.low & 0xFFFFFFFF).arg(member.low >> 32)
                                   .arg(member.high & 0xFFFFFFFF).arg(member.high >> 32));
        }
        views.append(u"%1 %2: %3"_s.arg(view.name).arg(view.instanceId).arg(members.join(u", "_s)));
    }
    return views;
}

// The site is a public member, so a test can change it between two generate() calls and see what
// the second run makes of the first run's map.
struct Fixture
{
    Fixture()
    {
        site.addZone(office, u"Office"_s);
        site.addZone(hall, u"Hall"_s);
        site.addButton(light, u"Light"_s);
        Model::DeviceTypeInfo lampPro(lampProType);
        lampPro.commonType = u"polling_lamp"_s;
        lampPro.entryString = u"Lamp {{address}}"_s;
        const auto D = Model::TypedValue::Double;
        const auto I = Model::TypedValue::Integer;
        // The six Double fields become AI 0 to 5 and the two Integer fields IV 0 and 1, since
        // numbers are counted per object type.
        lampPro.state = {stateField(u"power"_s, u"power"_s, D),
                         stateField(u"current"_s, u"current"_s, D),
                         stateField(u"voltage"_s, u"voltage"_s, D),
                         stateField(u"powerW"_s, u"powerW"_s, D),
                         stateField(u"energy"_s, u"energy"_s, D),
                         stateField(u"frequency"_s, u"frequency"_s, D),
                         stateField(u"errors"_s, u"errors"_s, I),
                         stateField(u"rssidBm"_s, u"rssidBm"_s, I)};
        site.setType(lampPro);
        site.addDevice(lampProType, lamp, hall, 5, {});
    }

    Mapping generate(const Mapping &previous = {}) const
    {
        return BacnetMappingGenerator(site, previous).mapping();
    }

    RecordingSite site;
};

const auto AV = Mapping::ObjectAnalogValue;
const auto MV = Mapping::ObjectEnumValue;
const auto BV = Mapping::ObjectBinaryValue;
const auto AI = Mapping::ObjectAnalogInput;
const auto IV = Mapping::ObjectIntegerValue;

} // namespace

// The cases build their own sites or entries, so they do not depend on their order. Those up to
// eachDeviceFollowsItsOwnType() run the generator; the later ones call static functions of
// BacnetAPIProvider, which turn state changes into updates and faults into reliabilities.
class tst_BacnetMappingGenerator : public QObject
{
    Q_OBJECT

private slots:
    void firstRunNumbersEveryObjectAndView();
    void secondRunKeepsNumbersAndAddsNewZonesInOrder();
    void emptySiteKeepsOnlyTheSettings();
    void userEditsSurvive();
    void numbersPastTheLastOneReuseFreeOnes();
    void englishWords();
    void electricMeterGetsPhaseObjects();
    void eachDeviceFollowsItsOwnType();
    void zoneValuesAreQueuedWhenTheyChange();
    void propertyValuesTakeArrayElements();
    void faultsMapToReliabilities_data();
    void faultsMapToReliabilities();
};

void tst_BacnetMappingGenerator::firstRunNumbersEveryObjectAndView()
{
    Fixture fixture;
    Mapping previous;
    previous.deviceName = u"Kept"_s;
    previous.port = 47809;
    const Mapping mapping = fixture.generate(previous);
    QCOMPARE(mapping.deviceName, u"Kept"_s);
    QCOMPARE(mapping.port, quint16(47809));
    // Zones come first, then the button, then the device with its fields in the order of its type.
    // The words are Russian because the previous map sets no locale.
    QCOMPARE(objectsOf(mapping),
             (QList<Object>{{AV, 0, 98, u"Hall, мощность"_s},
                            {MV, 0, 95, u"Hall, режим"_s},
                            {AV, 1, 98, u"Office, мощность"_s},
                            {MV, 1, 95, u"Office, режим"_s},
                            {BV, 0, 95, u"Light, вкл"_s},
                            {AI, 0, 98, u"Lamp 5, power"_s},
                            {AI, 1, 3, u"Lamp 5, current"_s},
                            {AI, 2, 5, u"Lamp 5, voltage"_s},
                            {AI, 3, 47, u"Lamp 5, powerW"_s},
                            {AI, 4, 18, u"Lamp 5, energy"_s},
                            {AI, 5, 27, u"Lamp 5, frequency"_s},
                            {IV, 0, 95, u"Lamp 5, errors"_s},
                            {IV, 1, 95, u"Lamp 5, rssidBm"_s}}));
    // The position in this list is the mode's value: zoneValuesAreQueuedWhenTheyChange() expects 0
    // for Auto and 1 for Manual.
    QCOMPARE(mapping.entries[1].enumItems, (QStringList{u"Авто"_s, u"Ручной"_s}));
    // Views count from 1, not from 0. Hall lists its own two objects and then the lamp's view,
    // where the lamp's eight objects are found. Office holds no device, so its list ends after its
    // own two. The button belongs to no view.
    QCOMPARE(viewsOf(mapping),
             (QStringList{u"Hall 1: 3/0/3/4, 5/0/3/4, 11/3/2/1"_s,
                          u"Office 2: 3/1/3/4, 5/1/3/4"_s,
                          u"Lamp 5 3: 1/0/3/1, 1/1/3/1, 1/2/3/1, 1/3/3/1, 1/4/3/1, 1/5/3/1, "
                          "4/0/3/1, 4/1/3/1"_s}));
}

void tst_BacnetMappingGenerator::secondRunKeepsNumbersAndAddsNewZonesInOrder()
{
    Fixture fixture;
    const Mapping first = fixture.generate();
    QCOMPARE(objectsOf(fixture.generate(first)), objectsOf(first));
    QCOMPARE(viewsOf(fixture.generate(first)), viewsOf(first));

    fixture.site.addZone(annex, u"Annex"_s);
    const Mapping second = fixture.generate(first);
    // Annex sorts ahead of Hall, so its objects lead the list, but they take the numbers after the
    // highest in use: 2 after 0 and 1 for both types, and view 4 after 1 to 3.
    QCOMPARE(objectsOf(second).mid(0, 2),
             (QList<Object>{{AV, 2, 98, u"Annex, мощность"_s}, {MV, 2, 95, u"Annex, режим"_s}}));
    QCOMPARE(objectsOf(second).mid(2), objectsOf(first));
    QCOMPARE(viewsOf(second).first(), u"Annex 4: 3/2/3/4, 5/2/3/4"_s);

    // Zone 9 before Zone 10; a vanished zone loses its objects.
    fixture.site.removeZone(annex);
    // Zone 10 is added first and the uids are random, so Zone 9 leads only if digits in names are
    // compared as numbers; a comparison by characters would put 10 first.
    fixture.site.addZone(QUuid::createUuid(), u"Zone 10"_s);
    fixture.site.addZone(QUuid::createUuid(), u"Zone 9"_s);
    const Mapping third = fixture.generate(second);
    QStringList names;
    for (const Mapping::View &view : third.views)
        names.append(view.name);
    QCOMPARE(names, (QStringList{u"Hall"_s, u"Office"_s, u"Zone 9"_s, u"Zone 10"_s, u"Lamp 5"_s}));
}

void tst_BacnetMappingGenerator::emptySiteKeepsOnlyTheSettings()
{
    RecordingSite site;
    Mapping previous;
    previous.location = u"Roof"_s;
    const Mapping mapping = BacnetMappingGenerator(site, previous).mapping();
    QCOMPARE(mapping.location, u"Roof"_s);
    QVERIFY(mapping.entries.empty());
    QVERIFY(mapping.views.empty());
}

void tst_BacnetMappingGenerator::userEditsSurvive()
{
    Fixture fixture;
    // The indices below follow the order checked in firstRunNumbersEveryObjectAndView(): 0 and 1
    // are Hall's power and mode, 5 to 7 the lamp's power, current and voltage. If that order
    // changes, the edits hit other objects.
    Mapping edited = fixture.generate();
    // With the old views gone their numbers cannot be carried over, so the next run counts from 1
    // again, unlike in secondRunKeepsNumbersAndAddsNewZonesInOrder().
    edited.views.clear(); // as received from a client
    edited.entries[0].description = u"Main hall"_s;
    edited.entries[0].multiplier = 2.0;
    // An object switched off with ObjectNone stays in the list with its description, so the next
    // run does not turn it back into an AI.
    edited.entries[5].objectType = Mapping::ObjectNone; // lamp power
    edited.entries[5].description = u"unused"_s;
    edited.entries[6].objectType = IV; // current AI → IV
    edited.entries[6].units = Model::BacnetEngineeringUnits::Units(2);
    edited.entries[7].objectType = Mapping::ObjectEnumInput; // voltage AI → MI: not for a Double
    // Type and number are judged apart: the type falls back to MV while the number 7 is kept.
    edited.entries[1].objectType = AV; // a zone's mode keeps its own type
    edited.entries[1].instanceId = 7;

    // The same uid under a new name: edits are matched by uid, so they stay while the name follows
    // the site. Great hall still sorts ahead of Office, which keeps the indices valid.
    fixture.site.addZone(hall, u"Great hall"_s);
    const Mapping mapping = fixture.generate(edited);
    QCOMPARE(mapping.entries[0].name, u"Great hall, мощность"_s);
    QCOMPARE(mapping.entries[0].description, u"Main hall"_s);
    QCOMPARE(mapping.entries[0].multiplier, 2.0);
    QCOMPARE(mapping.entries[1].objectType, MV);
    QCOMPARE(mapping.entries[1].instanceId, 7u);
    QCOMPARE(mapping.entries[5].objectType, Mapping::ObjectNone);
    QCOMPARE(mapping.entries[5].description, u"unused"_s);
    QCOMPARE(mapping.entries[6].objectType, IV);
    QCOMPARE(quint16(mapping.entries[6].units), quint16(2));
    QCOMPARE(mapping.entries[7].objectType, AI);
    // Views are numbered afresh in output order.
    QStringList numbers;
    for (const Mapping::View &view : mapping.views)
        numbers.append(QString::number(view.instanceId));
    QCOMPARE(numbers, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

void tst_BacnetMappingGenerator::numbersPastTheLastOneReuseFreeOnes()
{
    Fixture fixture;
    Mapping previous = fixture.generate();
    // BACnet instance numbers have 22 bits and the top value, 4194303, is reserved, so this is the
    // last usable one. Counting on from the highest number is no longer possible, and gaps have to
    // be filled.
    previous.entries[0].instanceId = 4194302; // Hall's power
    fixture.site.addZone(annex, u"Annex"_s);
    fixture.site.addZone(QUuid::createUuid(), u"Basement"_s);
    const Mapping mapping = fixture.generate(previous);
    // Annex and Basement take the lowest free AV numbers: 0 (given up by Hall) and 2.
    QCOMPARE(mapping.entries[0].instanceId, 0u);
    // Office still holds AV 1, so the second new zone gets 2. Index 2 is Basement's power, after
    // Annex's power and mode.
    QCOMPARE(mapping.entries[2].instanceId, 2u);
    QVERIFY(mapping.isValid());
}

void tst_BacnetMappingGenerator::englishWords()
{
    Fixture fixture;
    Mapping previous;
    previous.locale = u"en_GB"_s;
    const Mapping mapping = fixture.generate(previous);
    QCOMPARE(mapping.entries[0].name, u"Hall, power"_s);
    QCOMPARE(mapping.entries[1].name, u"Hall, mode"_s);
    QCOMPARE(mapping.entries[1].enumItems, (QStringList{u"Auto"_s, u"Manual"_s}));
    QCOMPARE(mapping.entries[4].name, u"Light, on"_s);
}

void tst_BacnetMappingGenerator::electricMeterGetsPhaseObjects()
{
    RecordingSite site;
    Model::DeviceTypeInfo type(meterType);
    type.commonType = u"polling_rs_electric_meter"_s;
    type.entryString = u"Meter"_s;
    Model::DeviceTypeInfo::Parameter choice = stateField(u"stateEnum"_s, u"State"_s,
                                                         Model::TypedValue::Enum);
    choice.limits = Model::DeviceTypeInfo::Parameter::Limits(
            Model::ValueLimits::fromEnumLimits({u"Off"_s, u"On"_s}), {});
    // The list field becomes three objects, AI 0 to 2, so energy follows as AI 3. It gets units 19
    // here but 18 on the fixture's lamp: units depend on the device type as well as on the field.
    type.state = {choice,
                  stateField(u"voltages"_s, u"U"_s, Model::TypedValue::List),
                  stateField(u"energy"_s, u"E"_s, Model::TypedValue::Double),
                  stateField(u"errors"_s, u"Errors"_s, Model::TypedValue::Integer)};
    site.setType(type);
    site.addDevice(meterType, meter, {}, 1, {});
    const Mapping mapping = BacnetMappingGenerator(site, {}).mapping();
    QCOMPARE(objectsOf(mapping),
             (QList<Object>{{Mapping::ObjectEnumInput, 0, 95, u"Meter, State"_s},
                            {AI, 0, 5, u"Meter, U, 1"_s},
                            {AI, 1, 5, u"Meter, U, 2"_s},
                            {AI, 2, 5, u"Meter, U, 3"_s},
                            {AI, 3, 19, u"Meter, E"_s},
                            {IV, 0, 95, u"Meter, Errors"_s}}));
    QCOMPARE(mapping.entries[0].enumItems, (QStringList{u"Off"_s, u"On"_s}));
    // Names count the elements from 1 and arrayIndex from 0, so the object called U, 3 takes
    // element 2.
    QCOMPARE(mapping.entries[3].arrayIndex, 2);
    QCOMPARE(mapping.entries[3].type, Mapping::EntryDeviceArrayValue);
    // A device in no zone has a view of its own that no other lists.
    QCOMPARE(mapping.views.size(), 1u);
}

void tst_BacnetMappingGenerator::eachDeviceFollowsItsOwnType()
{
    // Devices of two types in turn: each one's name, objects and units come from its type.
    RecordingSite site;
    Model::DeviceTypeInfo lampType(lampProType);
    lampType.commonType = u"polling_lamp"_s;
    lampType.entryString = u"Lamp {{address}}"_s;
    lampType.state = {stateField(u"power"_s, u"power"_s, Model::TypedValue::Double)};
    Model::DeviceTypeInfo meterInfo(meterType);
    meterInfo.commonType = u"polling_rs_electric_meter"_s;
    meterInfo.entryString = u"Meter {{address}}"_s;
    meterInfo.state = {stateField(u"energy"_s, u"energy"_s, Model::TypedValue::Double),
                       stateField(u"errors"_s, u"errors"_s, Model::TypedValue::Integer)};
    site.setType(lampType);
    site.setType(meterInfo);
    // The types alternate, so a name, unit or field carried over from the device before would
    // show. The output goes by name, which puts Lamp 3 ahead of Meter 2.
    site.addDevice(lampProType, QUuid::createUuid(), {}, 1, {});
    site.addDevice(meterType, meter, {}, 2, {});
    site.addDevice(lampProType, lamp, {}, 3, {});
    site.addDevice(meterType, QUuid::createUuid(), {}, 4, {});
    const Mapping mapping = BacnetMappingGenerator(site, {}).mapping();
    QCOMPARE(objectsOf(mapping), (QList<Object>{{AI, 0, 98, u"Lamp 1, power"_s},
                                                {AI, 1, 98, u"Lamp 3, power"_s},
                                                {AI, 2, 19, u"Meter 2, energy"_s},
                                                {IV, 0, 95, u"Meter 2, errors"_s},
                                                {AI, 3, 19, u"Meter 4, energy"_s},
                                                {IV, 1, 95, u"Meter 4, errors"_s}}));
}

void tst_BacnetMappingGenerator::zoneValuesAreQueuedWhenTheyChange()
{
    Fixture fixture;
    const Mapping mapping = fixture.generate();
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    QHash<QUuid, Model::DeviceDescriptor> devices;
    QHash<QUuid, Model::DeviceState> states;
    QHash<QUuid, Model::DeviceMode> modes;
    int power = 0;
    // Three devices in Hall with power 0, 50 and 100 give the average of 50 expected below.
    for (const QUuid &uid : {a, b, c}) {
        devices.insert(uid, Model::DeviceDescriptor(BacnetTest::lampType, uid, hall, 1, {}, {}, {}));
        states.insert(uid, Model::DeviceState(uid, {{u"power"_s, power}}));
        modes.insert(uid, Model::DeviceMode(uid, Model::DeviceMode::Auto));
        power += 50;
    }
    ZoneStateCache before;
    before.rebuild(devices, states, modes);
    // Against an empty old cache the zone values count as changed. The map has objects for Office
    // too, but no device is there, so Hall's power and mode are the two updates.
    auto updates = BacnetAPIProvider::zoneUpdates(mapping.entries, {}, before.items());
    QCOMPARE(updates.size(), 2u);
    QCOMPARE(updates[0].value, QVariant(50));
    QCOMPARE(updates[1].value, QVariant(0));

    modes[b].mode = Model::DeviceMode::Manual;
    ZoneStateCache after;
    after.rebuild(devices, states, modes);
    updates = BacnetAPIProvider::zoneUpdates(mapping.entries, before.items(), after.items());
    QCOMPARE(updates.size(), 1u); // the average stayed 50
    QCOMPARE(updates[0].entry.type, Mapping::EntryZoneMode);
    QCOMPARE(updates[0].value, QVariant(1));
}

void tst_BacnetMappingGenerator::propertyValuesTakeArrayElements()
{
    Mapping::Entry element;
    element.type = Mapping::EntryDeviceArrayValue;
    element.objectType = AI;
    element.uid = meter;
    element.property = u"voltages"_s;
    std::vector<Mapping::Entry> entries;
    // The state holds three elements, so 3 and -1 lie outside it. Such entries are passed over,
    // which leaves three updates for five entries.
    for (int index : {0, 1, 2, 3, -1}) {
        element.arrayIndex = index;
        entries.push_back(element);
    }
    QHash<QUuid, Model::DeviceState> states{
            {meter, Model::DeviceState(meter, {{u"voltages"_s, QVariantList{230.0, 231.5, 229.0}}})}};
    auto updates = BacnetAPIProvider::propertyUpdates(entries, {}, states);
    QCOMPARE(updates.size(), 3u);
    QCOMPARE(updates[1].value, QVariant(231.5));

    // Only the element that changed is queued again.
    QHash<QUuid, Model::DeviceState> next = states;
    // The copy shares its data with states until this write detaches it, so states still holds
    // 231.5 as the old value to compare with.
    next[meter].state[u"voltages"_s] = QVariantList{230.0, 232.0, 229.0};
    updates = BacnetAPIProvider::propertyUpdates(entries, states, next);
    QCOMPARE(updates.size(), 1u);
    QCOMPARE(updates[0].entry.arrayIndex, 1);
    QCOMPARE(updates[0].value, QVariant(232.0));
}

// QTest pairs this slot with faultsMapToReliabilities() by the _data suffix and runs that once per
// row. Faults may share a reliability: 1 and 8 both give 12, 6 and 10 both give 10.
void tst_BacnetMappingGenerator::faultsMapToReliabilities_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<quint32>("reliability");
    QTest::addRow("none") << 0 << 0u;
    QTest::addRow("communication") << 1 << 12u;
    QTest::addRow("power loss") << 2 << 3u;
    QTest::addRow("device") << 3 << 6u;
    QTest::addRow("power usage") << 4 << 2u;
    QTest::addRow("duplicate address") << 6 << 10u;
    QTest::addRow("corrupt data") << 8 << 12u;
    QTest::addRow("disconnected router") << 9 << 7u;
    QTest::addRow("auth") << 10 << 10u;
    QTest::addRow("unknown") << 77 << 8u;
}

void tst_BacnetMappingGenerator::faultsMapToReliabilities()
{
    QFETCH(int, fault);
    QFETCH(quint32, reliability);
    QCOMPARE(BacnetAPIProvider::reliabilityOf(Model::Fault::GeneralFault(fault)), reliability);
}

// The .moc include below is needed because a Q_OBJECT class declared in a .cpp file has its
// meta-object code compiled with that file.
QTEST_MAIN(tst_BacnetMappingGenerator)
#include "tst_bacnetmappinggenerator.moc"
