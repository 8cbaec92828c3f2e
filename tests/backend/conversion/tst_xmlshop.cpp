/*
 * Checks the reading, writing and validation of whole shop plans. Plans come either from literal
 * XML wrapped by document() or from files loaded by fixture(); shopFromXml turns them into a
 * Model::Shop, where the relations that older layouts keep in zones, parts and labels must end up
 * in the records themselves. shopToXml then has to write the current layout, and shopProblems has
 * to report what the tolerant readers would silently replace. The tables state the version with
 * each document because it decides which readers run.
 */
#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlshop.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// These uids are the ones written in the plan below and have to be changed together with it.
const QUuid partUid{u"{10000000-0000-0000-0000-000000000001}"_s};
const QUuid zoneUid{u"{20000000-0000-0000-0000-000000000002}"_s};
const QUuid deviceUid{u"{30000000-0000-0000-0000-000000000003}"_s};
const QUuid otherDeviceUid{u"{30000000-0000-0000-0000-000000000004}"_s};
const QUuid buttonUid{u"{40000000-0000-0000-0000-000000000005}"_s};
const QUuid labelUid{u"{50000000-0000-0000-0000-000000000006}"_s};
const QUuid indicatorUid{u"{60000000-0000-0000-0000-000000000007}"_s};
const QUuid layerUid{u"{70000000-0000-0000-0000-000000000008}"_s};
const QUuid dayUid{u"{80000000-0000-0000-0000-000000000009}"_s};
const QUuid actionUid{u"{90000000-0000-0000-0000-00000000000a}"_s};
const QUuid blueprintUid{u"{a0000000-0000-0000-0000-00000000000b}"_s};

// The body is inserted last, so percent signs in it stay as they are. A body that does not parse
// causes a warning and an empty document, not a failure at this point.
QDomDocument document(const QString &body, int version)
{
    QDomDocument document;
    const bool parsed = bool(document.setContent(
            u"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<root type=\"shop\" timestamp=\"2019-04-01T10:00:00\" version=\"%1\">%2</root>"_s
                    .arg(version)
                    .arg(body)));
    if (!parsed)
        qWarning() << "fixture does not parse";
    return document;
}

// Looks the file up in the legacyxml directory of the test data. An unreadable file gives a
// warning and an empty document; wholeShops notices that through the version, which then reads as
// 0.
QDomDocument fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(u"legacyxml/"_s + name));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        qWarning() << "fixture" << name << "cannot be read";
    return document;
}

// Sends the tree through its text form, so that later checks see what a receiver of the document
// would see.
QDomDocument reparsed(const QDomDocument &document)
{
    QDomDocument parsed;
    parsed.setContent(document.toString(1));
    return parsed;
}

QUuid uid(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

// Gives one line per instance: the blueprint, its properties and the number of zones. An instance
// with level 80 on a node and one zone reads as the uid followed by "node:level=80 1". The prefix
// marks only that a node is set, not which one, and the order of properties is kept and so becomes
// part of the comparison.
QStringList blueprintsOf(const std::vector<Model::ActionBlueprintInstance> &sequence)
{
    QStringList texts;
    for (const Model::ActionBlueprintInstance &instance : sequence) {
        QStringList properties;
        for (const Model::ExposedPropertyValue &value : instance.properties) {
            properties.append(u"%1%2=%3"_s.arg(value.node.isNull() ? QString() : u"node:"_s,
                                               value.property, value.value.toString()));
        }
        // The count is turned into a string first because the form of arg that replaces several
        // markers in one pass takes strings only. In one pass, a percent sign in a property cannot
        // be mistaken for a marker.
        texts.append(u"%1 %2 %3"_s.arg(instance.blueprint.toString(), properties.join(u','),
                                       QString::number(instance.zones.size())));
    }
    return texts;
}

// The returned element holds a reference to its node, so it and its children remain usable after
// the local document is gone.
QDomElement element(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    return document.documentElement();
}

// A plan in the older layout: the part lists its objects and carries an image layer,
// the zone lists its device, the free label is an object of its own.
const QString plan = uR"xml(
<shop uid="{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}" factory_name="Factory" terminal_name="Hall">
 <schedule_day uid="{80000000-0000-0000-0000-000000000009}" name="Weekdays">
  <days_of_week>[0,2,2]</days_of_week>
  <zones>["{20000000-0000-0000-0000-000000000002}","abc"]</zones>
  <schedule_day_point time="12:00:00"><action_sequence/></schedule_day_point>
  <schedule_day_point time="07:30:15.250">
   <action_sequence>
    <action_blueprint_instance blueprint="{a0000000-0000-0000-0000-00000000000b}"
       zones='["{20000000-0000-0000-0000-000000000002}"]'>
     <property node="{00000000-0000-0000-0000-000000000000}" name="level">{"type":"integer","value":40}</property>
    </action_blueprint_instance>
   </action_sequence>
  </schedule_day_point>
 </schedule_day>
 <action uid="90000000-0000-0000-0000-00000000000A" name="Light">{"parametersDeclaration":[],"script":"run()"
}</action>
 <button uid="{40000000-0000-0000-0000-000000000005}" part_uid="{00000000-0000-0000-0000-0000000000ff}"
    name="On" width="123.4567" toggle="2"><position x="10" y="20"/></button>
 <zone uid="{20000000-0000-0000-0000-000000000002}" name="Hall" width="abc">
  <position x="1" y="2"/>["{30000000-0000-0000-0000-000000000003}","{30000000-0000-0000-0000-0000000000ee}",5,"abc"]</zone>
 <text_label uid="{50000000-0000-0000-0000-000000000006}" text="Entrance" width="30" height="10">
  <wrapper><position x="5" y="6"/></wrapper></text_label>
 <shop_part uid="{10000000-0000-0000-0000-000000000001}" name="Floor"
    zones='["{20000000-0000-0000-0000-000000000002}"]'
    labels='["{50000000-0000-0000-0000-000000000006}"]'
    buttons='["{40000000-0000-0000-0000-000000000005}","{40000000-0000-0000-0000-000000000005}"]'
    image_layer="{70000000-0000-0000-0000-000000000008}" image_layer_x="3"/>
 <device_descriptor url="Lamp.qml" uid="{30000000-0000-0000-0000-000000000003}"
    zone_uid="{20000000-0000-0000-0000-0000000000dd}" version="2" address="70000">{"mode": 1}</device_descriptor>
 <device_descriptor url="Contactor.qml" uid="{30000000-0000-0000-0000-000000000004}" address="3000000000">
  {"contactorAddress": 5, "switchIndex": 3, "polling": true, "pollingInterval": 2000, "extra": 1}</device_descriptor>
 <indicator uid="{60000000-0000-0000-0000-000000000007}" indicator_type="1" text_color=""
    value_device="{30000000-0000-0000-0000-000000000003}" value_property="power"/>
</shop>)xml"_s;

} // namespace

class TestXmlShop : public QObject
{
    Q_OBJECT

private slots:
    void planOfTheOlderLayout()
    {
        // The plan uses the older layout under version 11, so the current reader still has to
        // resolve relations kept in lists.
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(plan, 11));
        QCOMPARE(shop.uid, QUuid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s));
        QCOMPARE(shop.factoryName, u"Factory"_s);
        QCOMPARE(shop.terminalName, u"Hall"_s);

        QCOMPARE(shop.parts.size(), 1);
        QCOMPARE(shop.parts.value(partUid).name, u"Floor"_s);

        // The zone's device list moves into the device; unknown uids are ignored.
        QCOMPARE(shop.zones.size(), 1);
        const Model::Zone zone = shop.zones.value(zoneUid);
        // The zone has no part uid of its own; it comes from the "zones" list of the shop part.
        QCOMPARE(zone.partUid, partUid);
        QCOMPARE(zone.x, 1.0);
        // The width "abc" is present but unreadable and gives 0, while the absent height gives the
        // default of 100.
        QCOMPARE(zone.width, 0.0);
        QCOMPARE(zone.height, 100.0);
        // The zone also lists an unknown uid, a number and "abc". None of them may create a
        // device.
        QCOMPARE(shop.devices.size(), 2);
        // The device names another zone, ending in dd, in its own attribute; the list in the zone
        // takes precedence.
        QCOMPARE(shop.devices.value(deviceUid).zoneUid, zoneUid);
        // Device addresses are wider than the 16 bits of the radio host address, so 70000 stays
        // whole.
        QCOMPARE(shop.devices.value(deviceUid).address.toInteger(), 70000);
        QCOMPARE(shop.devices.value(deviceUid).persistentData, (QVariantMap{{u"mode"_s, 1}}));

        // The single contactor becomes one relay of the 16-relay component, switched on.
        const Model::DeviceDescriptor contactor = shop.devices.value(otherDeviceUid);
        QCOMPARE(contactor.url.toString(), u"Contactor16.qml"_s);
        // 3000000000 is above 2147483647, the largest signed 32-bit value, and reads as 0.
        QCOMPARE(contactor.address.toInteger(), 0);
        // The relay index becomes part of the key, so switchIndex 3 turns into "switch3".
        // "polling" is renamed to "pollingEnabled", and the unknown key "extra" is not carried
        // over.
        QCOMPARE(contactor.persistentData, (QVariantMap{{u"contactorAddress"_s, 5},
                                                        {u"switch3"_s, true},
                                                        {u"pollingEnabled"_s, true},
                                                        {u"pollingInterval"_s, 2000}}));

        // The part's list wins over the button's own part uid.
        const Model::Button button = shop.buttons.value(buttonUid);
        QCOMPARE(button.partUid, partUid);
        QCOMPARE(button.width, 123.4567);
        // The button has no height attribute, so this is the default.
        QCOMPARE(button.height, 80.0);
        QCOMPARE(button.x, 10.0);
        // The attribute holds "2"; a number other than 0 and 1 still switches the flag on.
        QVERIFY(button.toggle);
        QCOMPARE(button.offColor, u"#707070"_s);

        // The label became a text indicator on the part that listed it.
        QVERIFY(shop.textLabels.isEmpty());
        // One comes from the indicator element and one from the converted label.
        QCOMPARE(shop.indicators.size(), 2);
        const Model::Indicator text = shop.indicators.value(labelUid);
        QCOMPARE(text.indicatorType, 0u);
        QCOMPARE(text.label, u"Entrance"_s);
        QCOMPARE(text.partUid, partUid);
        // The position of the label sits inside a wrapper element, so it has to be found below the
        // direct children as well.
        QCOMPARE(text.x, 5.0);
        QCOMPARE(text.width, 30.0);
        // The label has no colour attribute, hence the default. The indicator below has an empty
        // one, and that empty text is kept.
        QCOMPARE(text.textColor, u"#000000"_s);
        QVERIFY(!text.displayValue);
        const Model::Indicator value = shop.indicators.value(indicatorUid);
        QCOMPARE(value.indicatorType, 1u);
        QCOMPARE(value.textColor, QString());
        QCOMPARE(value.width, 80.0);
        // Must come before the next two checks, which look into the optional value; QVERIFY leaves
        // the test when it is missing.
        QVERIFY(value.displayValue);
        QCOMPARE(value.displayValue->device, deviceUid);
        QCOMPARE(value.displayValue->property, u"power"_s);

        // The part's background layer became an image item.
        QCOMPARE(shop.imageItems.size(), 1);
        const Model::ImageItem image = shop.imageItems.value(layerUid);
        QCOMPARE(image.partUid, partUid);
        // Only x is given in the part element. The 200 by 200 below are the fallbacks for a layer
        // without a size.
        QCOMPARE(image.x, 3.0);
        QCOMPARE(image.width, 200.0);
        QCOMPARE(image.height, 200.0);

        QCOMPARE(shop.actions.size(), 1);
        // The plan writes this uid without braces and with a capital A; the lookup works because
        // uids are compared as values, not as text.
        QCOMPARE(shop.actions.value(actionUid).name, u"Light"_s);
        QCOMPARE(shop.actions.value(actionUid).script, u"run()"_s);

        const Model::ScheduleDay day = shop.scheduleDays.value(dayUid);
        QCOMPARE(day.name, u"Weekdays"_s);
        // The plan lists day 2 twice, and the set holds it once.
        QCOMPARE(day.daysOfWeek, (QSet<int>{0, 2}));
        // The entry that is no uid would be a null zone: dropped.
        QCOMPARE(day.zones, QSet<QUuid>{zoneUid});
        QCOMPARE(day.points.size(), size_t(2));
        // The plan lists 12:00 first, so the points have been sorted by time. The fraction of a
        // second in 07:30:15.250 is cut off.
        QCOMPARE(day.points[0].time, QTime(7, 30, 15));
        QCOMPARE(day.points[1].time, QTime(12, 0));
        QCOMPARE(day.points[0].actions.size(), size_t(1));
        const Model::ActionBlueprintInstance &instance = day.points[0].actions.front();
        QCOMPARE(instance.blueprint, blueprintUid);
        QCOMPARE(instance.zones, QSet<QUuid>{zoneUid});
        QCOMPARE(instance.properties.size(), size_t(1));
        QCOMPARE(instance.properties[0].property, u"level"_s);
        // A node uid made of zeros is the null uid, which means that the property belongs to no
        // particular node.
        QVERIFY(instance.properties[0].node.isNull());
        // The element text is an object with a type and a value; the record holds the decoded
        // number, not that object.
        QCOMPARE(instance.properties[0].value.toInteger(), 40);
        QVERIFY(!instance.properties[0].control);
    }

    // Below version 8 no shop reader applies; a missing payload or missing attributes read
    // as the reader's fallbacks.
    void documentsWithoutContent_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("factory");
        // No reader runs for version 7, so the name is the default of the record. The rows below
        // do reach a reader, whose own fallback is "error_factory"; the two names tell the cases
        // apart.
        QTest::addRow("older format") << plan << 7 << u"Завод"_s;
        // The reader is called even though there is no shop element and works from its fallbacks.
        QTest::addRow("no payload") << u""_s << 11 << u"error_factory"_s;
        QTest::addRow("bare element") << u"<shop/>"_s << 8 << u"error_factory"_s;
    }
    void documentsWithoutContent()
    {
        QFETCH(QString, body);
        QFETCH(int, version);
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(body, version));
        QTEST(shop.factoryName, "factory");
        // Without a readable uid the shop keeps the null one, which callers can test for.
        QVERIFY(shop.uid.isNull());
        QVERIFY(shop.zones.isEmpty() && shop.devices.isEmpty() && shop.indicators.isEmpty());
    }

    // Version 8 has no indicator reader: every indicator element reads as the default one.
    void indicatorsOfVersion8()
    {
        // The same plan as above, read under the lowest version that has a shop reader.
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(plan, 8));
        QCOMPARE(shop.indicators.size(), 2);
        // The default indicator has the null uid. Several such elements would therefore collapse
        // into one entry.
        QVERIFY(shop.indicators.contains(QUuid()));
        // The label is converted separately from the indicator elements, so it keeps its uid in
        // version 8 too.
        QVERIFY(shop.indicators.contains(labelUid));
        // Schedule points of version 8 hold only the older action references.
        QCOMPARE(shop.scheduleDays.value(dayUid).points[0].actions.size(), size_t(0));
    }

    void olderActionReferences_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("instances");
        // Two, because the wrapper inside the group counts as well as the direct one.
        QTest::addRow("version 9 reads references") << 9 << 2;
        // Version 10 takes blueprint instances instead, and this sequence has none.
        QTest::addRow("version 10 ignores them") << 10 << 0;
    }
    void olderActionReferences()
    {
        QFETCH(int, version);
        const QDomElement sequence = element(uR"xml(<action_sequence>
                 <action_wrapper action="{90000000-0000-0000-0000-00000000000a}">
                  <parameters>{"b":1.5,"a":"x"}</parameters><zones>["{20000000-0000-0000-0000-000000000002}"]</zones>
                 </action_wrapper>
                 <group><action_wrapper/></group>
                </action_sequence>)xml"_s);
        const auto read = XmlAPI::ActionSequence::serializer().fromXml(sequence, version);
        QTEST(int(read.size()), "instances");
        // The checks below index into the result and apply only to the row that reads references.
        if (read.empty())
            return;
        // The uid of the older action takes the place of the blueprint uid, so both forms give the
        // same kind of record.
        QCOMPARE(read[0].blueprint, actionUid);
        QCOMPARE(read[0].zones, QSet<QUuid>{zoneUid});
        QCOMPARE(read[0].properties.size(), size_t(2));
        // The parameters are written with "b" first but arrive in key order, so "a" comes first.
        QCOMPARE(read[0].properties[0].property, u"a"_s);
        QCOMPARE(read[0].properties[1].value.toDouble(), 1.5);
        // A reference without an action attribute is kept as an instance with a null blueprint; it
        // is not skipped.
        QVERIFY(read[1].blueprint.isNull());
    }

    void planPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("width");
        QTest::addRow("uid alone")
                << u"<shop_part uid=\"{10000000-0000-0000-0000-000000000001}\"/>"_s << 0 << 200.0;
        // The same uid appears twice in one list and once in another and still counts once,
        // because the lists are merged into one collection of uids.
        QTest::addRow("lists merge")
                << uR"xml(<shop_part zones='["{20000000-0000-0000-0000-000000000002}","{20000000-0000-0000-0000-000000000002}"]' buttons='["{20000000-0000-0000-0000-000000000002}"]'/>)xml"_s
                << 1 << 200.0;
        // The object and the plain text contribute nothing; "[5]" is the one array and adds one
        // entry although 5 is no uid. The unreadable width becomes 0 instead of the fallback of
        // 200.
        QTest::addRow("object, no JSON, number")
                << uR"xml(<shop_part zones='{"a":1}' labels='abc' buttons='[5]' image_layer_width="abc"/>)xml"_s
                << 1 << 0.0;
    }
    void planPart()
    {
        QFETCH(QString, text);
        // Returns the part together with what older layouts stored in it: the listed item uids and
        // the background layer. The shop reader needs the second half to set the part uid of other
        // records.
        const auto [part, legacy] = XmlAPI::ShopPart::fromXElement_v8(element(text), 11);
        QVERIFY(part.name.isEmpty());
        QTEST(int(legacy.itemUids.size()), "items");
        QTEST(legacy.imageLayerWidth, "width");
        QCOMPARE(legacy.imageLayerHeight, 200.0);
        QVERIFY(legacy.imageLayer.isNull());
    }

    // One plan in the four layouts: relations kept in zone, part and label elements in the
    // older ones, carried by the records themselves in the current one.
    void wholeShops_data()
    {
        // The files describe one plan, so the expectations in wholeShops differ by version only
        // where the format itself differs.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("version");
        QTest::addRow("version 8") << u"shop_v8.xml"_s << 8;
        QTest::addRow("version 9") << u"shop_v9.xml"_s << 9;
        QTest::addRow("version 10") << u"shop_v10.xml"_s << 10;
        QTest::addRow("version 11") << u"shop_v11.xml"_s << 11;
    }
    void wholeShops()
    {
        QFETCH(QString, file);
        QFETCH(int, version);
        const QDomDocument document = fixture(file);
        // Also guards against a file that was not found, whose version would be 0.
        QCOMPARE(XmlAPI::XmlProtocol::documentVersion(document), version);
        // Comes before reading, because the readers replace bad values without a word. An empty
        // list shows that the expectations below rest on real content.
        QCOMPARE(XmlAPI::XmlProtocol::shopProblems(document), QStringList());
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document);

        // The uids are the same in the four files, which lets one set of constants serve each row.
        const QUuid floor1 = uid("{1a000000-0000-4000-8000-000000000001}");
        const QUuid floor2 = uid("{1a000000-0000-4000-8000-000000000002}");
        const QUuid hall = uid("{2a000000-0000-4000-8000-000000000001}");
        const QUuid store = uid("{2a000000-0000-4000-8000-000000000002}");
        const QUuid lamp = uid("{3a000000-0000-4000-8000-000000000001}");
        const QUuid contactor = uid("{3a000000-0000-4000-8000-000000000002}");
        const QUuid meter = uid("{3a000000-0000-4000-8000-000000000003}");
        const QUuid entrance = uid("{5b000000-0000-4000-8000-000000000001}");
        const QUuid power = uid("{6a000000-0000-4000-8000-000000000001}");

        QCOMPARE(shop.uid, uid("{5a0b0000-0000-4000-8000-000000000001}"));
        QCOMPARE(shop.factoryName, u"Завод №2"_s);
        QCOMPARE(shop.terminalName, u"Диспетчерская"_s);
        QCOMPARE(shop.parts.value(floor1).name, u"Этаж 1"_s);
        QCOMPARE(shop.parts.value(floor2).name, u"Этаж 2"_s);

        // Zones on their parts, devices in their zones.
        QCOMPARE(shop.zones.size(), 2);
        QCOMPARE(shop.zones.value(hall).partUid, floor1);
        QCOMPARE(shop.zones.value(store).partUid, floor2);
        QCOMPARE(shop.zones.value(store).height, 120.5);
        QCOMPARE(shop.devices.size(), 3);
        QCOMPARE(shop.devices.value(lamp).zoneUid, hall);
        QCOMPARE(shop.devices.value(contactor).zoneUid, hall);
        QCOMPARE(shop.devices.value(meter).zoneUid, store);
        QCOMPARE(shop.devices.value(lamp).persistentData.value(u"name"_s).toString(), u"Лампа 1"_s);

        // The legacy contactor at bus address 0 drives its relay 2.
        const Model::DeviceDescriptor relay = shop.devices.value(contactor);
        QCOMPARE(relay.url, QUrl(u"Contactor16.qml"_s));
        // The address of the device stays as it is; the bus address of the contactor is a separate
        // entry in its persistent data.
        QCOMPARE(relay.address.toInteger(), 40);
        QCOMPARE(relay.persistentData,
                 (QVariantMap{{u"contactorAddress"_s, 0}, {u"switch2"_s, true}}));

        // The button on the first part starts its blueprint instance.
        const Model::Button button
                = shop.buttons.value(uid("{4a000000-0000-4000-8000-000000000001}"));
        QCOMPARE(button.partUid, floor1);
        QCOMPARE(button.name, u"Свет в холле"_s);
        QVERIFY(button.toggle);
        // Below version 10 the button refers to an action: parameters come in key order, "fade"
        // before "level", and have no node. From version 10 on it holds a blueprint instance,
        // whose properties keep the order of the document and name a node. The trailing 1 is the
        // number of zones in both cases.
        const QStringList pressed
                = version < 10
                          ? QStringList{u"{9a000000-0000-4000-8000-000000000001} fade=True,level=80 1"_s}
                          : QStringList{
                                  u"{b1000000-0000-4000-8000-000000000001} node:level=80,node:fade=True 1"_s};
        QCOMPARE(blueprintsOf(button.blueprints), pressed);

        // The schedule: sorted points, week days and zones.
        QCOMPARE(shop.scheduleDays.size(), 1);
        const Model::ScheduleDay day
                = shop.scheduleDays.value(uid("{8a000000-0000-4000-8000-000000000001}"));
        QCOMPARE(day.name, u"Будни"_s);
        QCOMPARE(day.daysOfWeek, (QSet<int>{0, 1, 2, 3, 4}));
        QCOMPARE(day.zones, QSet<QUuid>{hall});
        QCOMPARE(day.points.size(), size_t(2));
        QCOMPARE(day.points[0].time, QTime(7, 0));
        QCOMPARE(day.points[1].time, QTime(18, 0));
        // The morning point starts the same instance as the button, so the expected text is
        // shared.
        QCOMPARE(blueprintsOf(day.points[0].actions), pressed);
        QCOMPARE(blueprintsOf(day.points[1].actions),
                 QStringList{version < 10
                                     ? u"{9a000000-0000-4000-8000-000000000001} level=0 1"_s
                                     : u"{b1000000-0000-4000-8000-000000000001} node:level=0 1"_s});

        QCOMPARE(shop.actions.size(), 1);
        const Model::Action light
                = shop.actions.value(uid("{9a000000-0000-4000-8000-000000000001}"));
        QCOMPARE(light.script, u"setLevel(level)"_s);
        QCOMPARE(light.parametersDeclaration.size(), size_t(1));
        QCOMPARE(light.parametersDeclaration[0].identificator, u"level"_s);

        // The text label is a text indicator on the first part; the value indicator
        // exists from version 9 on.
        QVERIFY(shop.textLabels.isEmpty());
        // Version 8 cannot hold an indicator element, so its single entry is the converted label.
        QCOMPARE(shop.indicators.size(), version < 9 ? 1 : 2);
        const Model::Indicator text = shop.indicators.value(entrance);
        QCOMPARE(text.indicatorType, 0u);
        QCOMPARE(text.label, u"Вход"_s);
        QCOMPARE(text.partUid, floor1);
        QCOMPARE(QPointF(text.x, text.y), QPointF(15, 230));
        QCOMPARE(text.width, 60.0);
        QCOMPARE(text.textColor, u"#000000"_s);
        QCOMPARE(text.opacity, 1.0);
        // Looking up this uid in version 8 would give a default indicator and fail the checks
        // below.
        if (version >= 9) {
            const Model::Indicator value = shop.indicators.value(power);
            QCOMPARE(value.partUid, floor2);
            QCOMPARE(value.indicatorType, 1u);
            QVERIFY(value.displayValue);
            // The value is dereferenced here, which is valid because the line above has already
            // confirmed that it is set.
            QCOMPARE(*value.displayValue, (Model::Indicator::DisplayValue{lamp, u"power"_s}));
        }

        // The first part's background layer is an image item in the older layouts.
        if (version < 11) {
            QCOMPARE(shop.imageItems.size(), 1);
            const Model::ImageItem image
                    = shop.imageItems.value(uid("{7a000000-0000-4000-8000-000000000001}"));
            QCOMPARE(image.partUid, floor1);
            QCOMPARE(QRectF(image.x, image.y, image.width, image.height), QRectF(5, 6, 800, 600));
            QCOMPARE(image.opacity, 1.0);
        } else {
            // Version 11 keeps no background layer in the part, and this plan has no image item
            // besides it.
            QVERIFY(shop.imageItems.isEmpty());
        }

        // Written again, the plan is in the current layout and reads back the same.
        const QDomDocument written = reparsed(XmlAPI::XmlProtocol::shopToXml(shop));
        // The version written is the current one, whatever version was read.
        QCOMPARE(XmlAPI::XmlProtocol::rootAttribute(written, u"version"_s), u"11"_s);
        QCOMPARE(XmlAPI::XmlProtocol::documentType(written), u"shop"_s);
        const QDomElement payload
                = XmlAPI::XmlProtocol::rootElement(written).firstChildElement(u"shop"_s);
        // Searches at any depth, so a label left inside some other element would be found too.
        QVERIFY(payload.elementsByTagName(u"text_label"_s).isEmpty());
        // In the older layout the text of a zone is its device list. Now the relation is written
        // with the device alone, so the two cannot contradict each other.
        QVERIFY(payload.firstChildElement(u"zone"_s).text().isEmpty());
        QVERIFY(!payload.firstChildElement(u"shop_part"_s).hasAttribute(u"zones"_s));
        QVERIFY(!payload.firstChildElement(u"shop_part"_s).hasAttribute(u"image_layer"_s));
        QCOMPARE(XmlAPI::XmlProtocol::shopProblems(written), QStringList());
        const Model::Shop again = XmlAPI::XmlProtocol::shopFromXml(written);
        // Compares whole records. This holds for the four versions because the first read has
        // already moved the relations into the records.
        QCOMPARE(again.devices, shop.devices);
        QCOMPARE(again.buttons, shop.buttons);
        QCOMPARE(again.scheduleDays, shop.scheduleDays);
        QCOMPARE(again.indicators, shop.indicators);
        QCOMPARE(again.parts, shop.parts);
        QCOMPARE(again.zones.value(hall).partUid, floor1);
        // Image items do not survive writing: versions 8 to 10 read one above, and it is absent
        // from the document read back.
        QVERIFY(again.imageItems.isEmpty());
    }

    // Settings and terminal documents; version rules of whole documents.
    void documents()
    {
        const Model::Shop empty;
        const QDomDocument written = reparsed(XmlAPI::XmlProtocol::shopToXml(empty));
        const QDomElement payload
                = XmlAPI::XmlProtocol::rootElement(written).firstChildElement(u"shop"_s);
        // An untouched record is written with its default names, not with the "error_factory" that
        // a reader uses as its fallback.
        QCOMPARE(payload.attribute(u"factory_name"_s), u"Завод"_s);
        QCOMPARE(payload.attribute(u"terminal_name"_s), u"Терминал"_s);
        QVERIFY(payload.firstChild().isNull());

        Model::Shop named = XmlAPI::XmlProtocol::shopFromXml(fixture(u"shop_v10.xml"_s));
        // The terminal document is made from a full plan but carries just the attributes that
        // identify it, hence the check that its payload has no children.
        const QDomDocument terminal = reparsed(XmlAPI::XmlProtocol::terminalToXml(named));
        QCOMPARE(XmlAPI::XmlProtocol::documentType(terminal), u"terminal"_s);
        QVERIFY(XmlAPI::XmlProtocol::rootElement(terminal)
                        .firstChildElement()
                        .firstChild()
                        .isNull());
        // shopFromXml accepts a terminal document as well and returns a shop with identification
        // and no content.
        const Model::Shop identification = XmlAPI::XmlProtocol::shopFromXml(terminal);
        QCOMPARE(identification.uid, named.uid);
        QCOMPARE(identification.factoryName, named.factoryName);
        QVERIFY(identification.zones.isEmpty() && identification.devices.isEmpty());

        // Version 12 reads like 11; a settings document holds no shop.
        QDomDocument newer = fixture(u"shop_v11.xml"_s);
        // Changes only the version of a valid plan, so a difference in the result could come from
        // nothing but the choice of readers.
        XmlAPI::XmlProtocol::setRootAttribute(newer, u"version"_s, u"12"_s);
        QCOMPARE(XmlAPI::XmlProtocol::shopFromXml(newer).devices,
                 XmlAPI::XmlProtocol::shopFromXml(fixture(u"shop_v11.xml"_s)).devices);
        // The envelope is valid and has version 11, so the shop reader runs, finds no shop element
        // and falls back.
        const Model::Shop fromSettings
                = XmlAPI::XmlProtocol::shopFromXml(XmlAPI::XmlProtocol::settingsToXml({}));
        QCOMPARE(fromSettings.factoryName, u"error_factory"_s);
    }

    // What the hand-over refuses: anything the readers could only replace by a fallback.
    void problems_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("problem");
        // A template with %1 for attributes and %2 for the content of the zone, which is its
        // device list.
        const QString zone = u"<zone uid=\"{20000000-0000-0000-0000-000000000002}\" %1>%2</zone>"_s;
        // An empty device list is a valid one and must not be reported.
        QTest::addRow("clean") << u"<shop>%1</shop>"_s.arg(zone.arg(u"width=\"5\""_s, u"[]"_s))
                               << 11 << u""_s;
        QTest::addRow("older format") << u"<shop/>"_s << 7 << u"format version 7 has no reader"_s;
        // The -1 is a marker: problems() removes the version attribute for this row instead of
        // writing a number.
        QTest::addRow("no version") << u"<shop/>"_s << -1 << u"is no number"_s;
        QTest::addRow("no payload") << u"<settings/>"_s << 11 << u"holds no \"shop\""_s;
        QTest::addRow("number") << u"<shop>%1</shop>"_s.arg(zone.arg(u"width=\"abc\""_s, QString()))
                                << 11 << u"\"width\" holds \"abc\", which is no number"_s;
        QTest::addRow("uid") << u"<shop><button uid=\"{4000-0005}\"/></shop>"_s << 11
                             << u"which is no uid"_s;
        QTest::addRow("no uid") << u"<shop><device_descriptor url=\"Lamp.qml\"/></shop>"_s << 11
                                << u"it has no uid"_s;
        // The text is a proper JSON array, so the complaint is about the entry 5 and not about the
        // form of the list.
        QTest::addRow("device list") << u"<shop>%1</shop>"_s.arg(zone.arg(QString(), u"[5]"_s))
                                     << 11 << u"no device uid"_s;
        QTest::addRow("device data")
                << u"<shop><device_descriptor uid=\"{30000000-0000-0000-0000-000000000003}\">"
                   "{\"a\":</device_descriptor></shop>"_s
                << 11 << u"no JSON object"_s;
        // Relays are numbered from 1 to 16. An index of 0 would otherwise turn into a "switch0"
        // that the 16-relay component does not have.
        QTest::addRow("contactor relay")
                << u"<shop><device_descriptor url=\"Contactor.qml\" "
                   "uid=\"{30000000-0000-0000-0000-000000000003}\">{\"switchIndex\":0}"
                   "</device_descriptor></shop>"_s
                << 11 << u"is no relay of 1 to 16"_s;
        // Above 2147483647. The reader would make 0 of it, as planOfTheOlderLayout shows, and the
        // device would end up at a wrong address.
        QTest::addRow("address")
                << u"<shop><device_descriptor uid=\"{30000000-0000-0000-0000-000000000003}\" "
                   "address=\"3000000000\"/></shop>"_s
                << 11 << u"no 32-bit decimal integer"_s;
        // Under version 8 this element would be read as a default indicator with a null uid,
        // losing its content without notice.
        QTest::addRow("indicator of version 8")
                << u"<shop><indicator uid=\"{60000000-0000-0000-0000-000000000007}\"/></shop>"_s
                << 8 << u"format version 8 cannot hold it"_s;
        QTest::addRow("time")
                << u"<shop><schedule_day uid=\"{80000000-0000-0000-0000-000000000009}\">"
                   "<schedule_day_point time=\"noon\"/></schedule_day></shop>"_s
                << 11 << u"no time of day"_s;
        // Version 10 ignores action references, so accepting the document would leave a button
        // that does nothing.
        QTest::addRow("other sequence form")
                << u"<shop><button uid=\"{40000000-0000-0000-0000-000000000005}\"><action_sequence>"
                   "<action_wrapper/></action_sequence></button></shop>"_s
                << 10 << u"\"action_wrapper\": a document of format version 10 cannot hold it"_s;
        // The JSON itself is sound; it is the type name "colour" that is unknown.
        QTest::addRow("typed value")
                << u"<shop><button uid=\"{40000000-0000-0000-0000-000000000005}\"><action_sequence>"
                   "<action_blueprint_instance><property>{\"type\":\"colour\"}</property>"
                   "</action_blueprint_instance></action_sequence></button></shop>"_s
                << 11 << u"no typed value"_s;
        // The readers take these texts for numbers that no store keeps and no answer carries.
        for (const char *number : {"nan", "NaN", "inf", "-inf", "+inf", "INF"}) {
            // The message differs from the one for "abc": the text does convert to a number, but
            // not to a finite one.
            QTest::addRow("number %s", number)
                    << u"<shop>%1</shop>"_s.arg(zone.arg(u"width=\"%1\""_s.arg(QLatin1String(number)),
                                                         QString()))
                    << 11
                    << u"\"width\" holds \"%1\", which is no finite number"_s.arg(
                               QLatin1String(number));
            // A typed value can carry the same words as a JSON string, so the check has to look
            // inside the decoded property as well as at attributes.
            QTest::addRow("typed value %s", number)
                    << u"<shop><button uid=\"{40000000-0000-0000-0000-000000000005}\">"
                       "<action_sequence><action_blueprint_instance><property name=\"power\">"
                       "{\"type\":\"double\",\"value\":\"%1\"}</property>"
                       "</action_blueprint_instance></action_sequence></button></shop>"_s.arg(
                               QLatin1String(number))
                    << 11 << u"the value of \"power\" is no finite number"_s;
        }
        // The first entry is fine and the second is not, so the check must go through the whole
        // list. The message names the property, not the position in the list.
        QTest::addRow("typed value nan in a list")
                << u"<shop><button uid=\"{40000000-0000-0000-0000-000000000005}\">"
                   "<action_sequence><action_blueprint_instance><property name=\"levels\">"
                   "{\"type\":\"list\",\"value\":[{\"type\":\"double\",\"value\":1},"
                   "{\"type\":\"double\",\"value\":\"nan\"}]}</property>"
                   "</action_blueprint_instance></action_sequence></button></shop>"_s
                << 11 << u"the value of \"levels\" is no finite number"_s;
        // The counterpart to the rows above: an ordinary double passes, so the check does not
        // refuse the type as such.
        QTest::addRow("finite typed value")
                << u"<shop><button uid=\"{40000000-0000-0000-0000-000000000005}\">"
                   "<action_sequence><action_blueprint_instance><property name=\"power\">"
                   "{\"type\":\"double\",\"value\":42.5}</property>"
                   "</action_blueprint_instance></action_sequence></button></shop>"_s
                << 11 << u""_s;
        // The reader would treat the object as an empty list, and the zones would lose their part.
        QTest::addRow("part list")
                << u"<shop><shop_part uid=\"{10000000-0000-0000-0000-000000000001}\" "
                   "zones='{\"a\":1}'/></shop>"_s
                << 11 << u"attribute \"zones\" is no JSON array"_s;
        // Dropped with a warning, not refused.
        QTest::addRow("week day out of range")
                << u"<shop><schedule_day uid=\"{80000000-0000-0000-0000-000000000009}\">"
                   "<days_of_week>[7]</"
                   "days_of_week><zones>[\"{00000000-0000-0000-0000-000000000000}\"]</zones>"
                   "</schedule_day></shop>"_s
                << 11 << u""_s;
    }
    void problems()
    {
        QFETCH(QString, body);
        QFETCH(int, version);
        QFETCH(QString, problem);
        QDomDocument checked = document(body, version);
        // The element shares its node with the document, so removing the attribute through this
        // temporary changes the document being checked.
        if (version < 0)
            XmlAPI::XmlProtocol::rootElement(checked).removeAttribute(u"version"_s);
        const QStringList found = XmlAPI::XmlProtocol::shopProblems(checked);
        // A row without expected text asks for no problems at all and ends here, since the checks
        // below need at least one entry.
        if (problem.isEmpty()) {
            QCOMPARE(found, QStringList());
            return;
        }
        QVERIFY(!found.isEmpty());
        // A document may cause more than one message, so the expected fragment is looked for in
        // all of them; the full list is printed on failure.
        QVERIFY2(found.join(u'\n').contains(problem), qPrintable(found.join(u'\n')));
        // Each problem names where it is.
        if (version >= 8 && !body.startsWith(u"<settings"_s))
            QVERIFY2(found.front().startsWith(u"line "_s), qPrintable(found.front()));
    }

    void settingsProblems_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("problems");
        // The largest values that fit, 255 for a byte and 65535 for a 16-bit word.
        QTest::addRow("clean") << u"byte_full_brightness=\"255\" host_pan=\"65535\""_s << 0;
        // The reader would cut 256 to 0 and turn full brightness into darkness; the check reports
        // it instead.
        QTest::addRow("byte one past") << u"byte_full_brightness=\"256\""_s << 1;
        QTest::addRow("negative") << u"byte_zero_brightness=\"-1\""_s << 1;
        // One above the 16-bit range, which the reader would cut to 0.
        QTest::addRow("word one past") << u"host_address=\"65536\""_s << 1;
        // Problems are counted per attribute, so both are reported and the first does not stop the
        // check. An empty text is no number either.
        QTest::addRow("no number") << u"host_channel=\"12x\" byte_low_brightness=\"\""_s << 2;
    }
    void settingsProblems()
    {
        QFETCH(QString, attributes);
        QDomDocument settings;
        settings.setContent(
                u"<root type=\"settings\" version=\"11\"><settings %1/></root>"_s.arg(attributes));
        // Only the count is compared, so the wording of these messages is free to change.
        QTEST(int(XmlAPI::XmlProtocol::settingsProblems(settings).size()), "problems");
    }
};

// The moc include has to follow the class here too, since the class uses Q_OBJECT in a .cpp file.
TARVIK_TEST_MAIN(TestXmlShop)
#include "tst_xmlshop.moc"
