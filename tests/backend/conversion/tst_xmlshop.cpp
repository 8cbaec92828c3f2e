#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlshop.h"

using namespace Qt::StringLiterals;

namespace {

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
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(plan, 11));
        QCOMPARE(shop.uid, QUuid(u"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"_s));
        QCOMPARE(shop.factoryName, u"Factory"_s);
        QCOMPARE(shop.terminalName, u"Hall"_s);

        QCOMPARE(shop.parts.size(), 1);
        QCOMPARE(shop.parts.value(partUid).name, u"Floor"_s);

        // The zone's device list moves into the device; unknown uids are ignored.
        QCOMPARE(shop.zones.size(), 1);
        const Model::Zone zone = shop.zones.value(zoneUid);
        QCOMPARE(zone.partUid, partUid);
        QCOMPARE(zone.x, 1.0);
        QCOMPARE(zone.width, 0.0);
        QCOMPARE(zone.height, 100.0);
        QCOMPARE(shop.devices.size(), 2);
        QCOMPARE(shop.devices.value(deviceUid).zoneUid, zoneUid);
        QCOMPARE(shop.devices.value(deviceUid).address.toInteger(), 70000);
        QCOMPARE(shop.devices.value(deviceUid).persistentData, (QVariantMap{{u"mode"_s, 1}}));

        // The single contactor becomes one relay of the 16-relay component.
        const Model::DeviceDescriptor contactor = shop.devices.value(otherDeviceUid);
        QCOMPARE(contactor.url.toString(), u"Contactor16.qml"_s);
        QCOMPARE(contactor.address.toInteger(), 0);
        QCOMPARE(contactor.persistentData, (QVariantMap{{u"contactorAddress"_s, 5},
                                                        {u"switch3"_s, 5},
                                                        {u"polling"_s, true},
                                                        {u"pollingInterval"_s, 2000}}));

        // The part's list wins over the button's own part uid.
        const Model::Button button = shop.buttons.value(buttonUid);
        QCOMPARE(button.partUid, partUid);
        QCOMPARE(button.width, 123.4567);
        QCOMPARE(button.height, 80.0);
        QCOMPARE(button.x, 10.0);
        QVERIFY(button.toggle);
        QCOMPARE(button.offColor, u"#707070"_s);

        // The label became a text indicator on the part that listed it.
        QVERIFY(shop.textLabels.isEmpty());
        QCOMPARE(shop.indicators.size(), 2);
        const Model::Indicator text = shop.indicators.value(labelUid);
        QCOMPARE(text.indicatorType, 0u);
        QCOMPARE(text.label, u"Entrance"_s);
        QCOMPARE(text.partUid, partUid);
        QCOMPARE(text.x, 5.0);
        QCOMPARE(text.width, 30.0);
        QCOMPARE(text.textColor, u"#000000"_s);
        QVERIFY(!text.displayValue);
        const Model::Indicator value = shop.indicators.value(indicatorUid);
        QCOMPARE(value.indicatorType, 1u);
        QCOMPARE(value.textColor, QString());
        QCOMPARE(value.width, 80.0);
        QVERIFY(value.displayValue);
        QCOMPARE(value.displayValue->device, deviceUid);
        QCOMPARE(value.displayValue->property, u"power"_s);

        // The part's background layer became an image item.
        QCOMPARE(shop.imageItems.size(), 1);
        const Model::ImageItem image = shop.imageItems.value(layerUid);
        QCOMPARE(image.partUid, partUid);
        QCOMPARE(image.x, 3.0);
        QCOMPARE(image.width, 200.0);
        QCOMPARE(image.height, 200.0);

        QCOMPARE(shop.actions.size(), 1);
        QCOMPARE(shop.actions.value(actionUid).name, u"Light"_s);
        QCOMPARE(shop.actions.value(actionUid).script, u"run()"_s);

        const Model::ScheduleDay day = shop.scheduleDays.value(dayUid);
        QCOMPARE(day.name, u"Weekdays"_s);
        QCOMPARE(day.daysOfWeek, (QSet<int>{0, 2}));
        QCOMPARE(day.zones, (QSet<QUuid>{zoneUid, QUuid()}));
        QCOMPARE(day.points.size(), size_t(2));
        QCOMPARE(day.points[0].time, QTime(7, 30, 15));
        QCOMPARE(day.points[1].time, QTime(12, 0));
        QCOMPARE(day.points[0].actions.size(), size_t(1));
        const Model::ActionBlueprintInstance &instance = day.points[0].actions.front();
        QCOMPARE(instance.blueprint, blueprintUid);
        QCOMPARE(instance.zones, QSet<QUuid>{zoneUid});
        QCOMPARE(instance.properties.size(), size_t(1));
        QCOMPARE(instance.properties[0].property, u"level"_s);
        QVERIFY(instance.properties[0].node.isNull());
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
        QTest::addRow("older format") << plan << 7 << u"Завод"_s;
        QTest::addRow("no payload") << u""_s << 11 << u"error_factory"_s;
        QTest::addRow("bare element") << u"<shop/>"_s << 8 << u"error_factory"_s;
    }
    void documentsWithoutContent()
    {
        QFETCH(QString, body);
        QFETCH(int, version);
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(body, version));
        QTEST(shop.factoryName, "factory");
        QVERIFY(shop.uid.isNull());
        QVERIFY(shop.zones.isEmpty() && shop.devices.isEmpty() && shop.indicators.isEmpty());
    }

    // Version 8 has no indicator reader: every indicator element reads as the default one.
    void indicatorsOfVersion8()
    {
        const Model::Shop shop = XmlAPI::XmlProtocol::shopFromXml(document(plan, 8));
        QCOMPARE(shop.indicators.size(), 2);
        QVERIFY(shop.indicators.contains(QUuid()));
        QVERIFY(shop.indicators.contains(labelUid));
        // Schedule points of version 8 hold only the older action references.
        QCOMPARE(shop.scheduleDays.value(dayUid).points[0].actions.size(), size_t(0));
    }

    void olderActionReferences_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("instances");
        QTest::addRow("version 9 reads references") << 9 << 2;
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
        if (read.empty())
            return;
        QCOMPARE(read[0].blueprint, actionUid);
        QCOMPARE(read[0].zones, QSet<QUuid>{zoneUid});
        QCOMPARE(read[0].properties.size(), size_t(2));
        QCOMPARE(read[0].properties[0].property, u"a"_s);
        QCOMPARE(read[0].properties[1].value.toDouble(), 1.5);
        QVERIFY(read[1].blueprint.isNull());
    }

    void planPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("width");
        QTest::addRow("uid alone")
                << u"<shop_part uid=\"{10000000-0000-0000-0000-000000000001}\"/>"_s << 0 << 200.0;
        QTest::addRow("lists merge")
                << uR"xml(<shop_part zones='["{20000000-0000-0000-0000-000000000002}","{20000000-0000-0000-0000-000000000002}"]' buttons='["{20000000-0000-0000-0000-000000000002}"]'/>)xml"_s
                << 1 << 200.0;
        QTest::addRow("object, no JSON, number")
                << uR"xml(<shop_part zones='{"a":1}' labels='abc' buttons='[5]' image_layer_width="abc"/>)xml"_s
                << 1 << 0.0;
    }
    void planPart()
    {
        QFETCH(QString, text);
        const auto [part, legacy] = XmlAPI::ShopPart::fromXElement_v8(element(text), 11);
        QVERIFY(part.name.isEmpty());
        QTEST(int(legacy.itemUids.size()), "items");
        QTEST(legacy.imageLayerWidth, "width");
        QCOMPARE(legacy.imageLayerHeight, 200.0);
        QVERIFY(legacy.imageLayer.isNull());
    }
};

TARVIK_TEST_MAIN(TestXmlShop)
#include "tst_xmlshop.moc"
