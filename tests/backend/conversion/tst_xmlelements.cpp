/*
 * Checks that each kind of XML element survives being written and read again, and which fallbacks
 * the readers use for absent, malformed or out-of-range values. Round trips go through
 * writtenAndRead(), which passes a record through a whole document as text and reads it at the
 * version found there. The small builder functions supply the model records, and shop() combines
 * most of them into one. The remaining tests hand a short XML text to a reader or look at the
 * element a writer produced.
 */
#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlsettings.h"
#include "conversion/xmlshop.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Check = std::function<void()>;

const QUuid partUid{u"{10000000-0000-4000-8000-000000000001}"_s};
const QUuid zoneUid{u"{20000000-0000-4000-8000-000000000002}"_s};
const QUuid otherZoneUid{u"{20000000-0000-4000-8000-000000000003}"_s};
const QUuid deviceUid{u"{30000000-0000-4000-8000-000000000003}"_s};
// Several kinds share this uid. Within a shop each kind has its own map, so equal uids do not
// collide there.
const QUuid itemUid{u"{40000000-0000-4000-8000-000000000004}"_s};
const QUuid blueprintUid{u"{a0000000-0000-4000-8000-00000000000b}"_s};
const QUuid nodeUid{u"{c0000000-0000-4000-8000-00000000000c}"_s};

// The record written into a document of the current version, stored as text as the
// configuration database stores it, parsed again and read at the version it carries.
template<typename T, typename Kind>
T writtenAndRead(const Kind &kind, const T &record)
{
    // createDocument() hands back the document and fills root, to which the record's element must
    // be appended; toXml() only returns the element.
    QDomElement root;
    QDomDocument written = XmlAPI::XmlProtocol::createDocument(u"shop"_s, root);
    root.appendChild(kind.toXml(record, written));
    QDomDocument parsed;
    // The indent adds line breaks between elements, so the readers also have to cope with white
    // space that the writer's DOM did not contain.
    if (!parsed.setContent(written.toString(1)))
        qWarning("the written document does not parse");
    // The version comes from the parsed document, so the test follows the current version without
    // naming it. The record is the first element below the root.
    return kind.fromXml(XmlAPI::XmlProtocol::rootElement(parsed).firstChildElement(),
                        XmlAPI::XmlProtocol::documentVersion(parsed));
}

// A text that does not parse gives a null element without a message; a broken fixture then shows
// up as a reader returning nothing but its defaults.
QDomElement element(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    return document.documentElement();
}

// The four properties cover an integer, a text with characters XML has to escape, a void value and
// a list with typed entries of its own. The level tells instances apart, which lets tests check
// their order.
Model::ActionBlueprintInstance instance(qint64 level)
{
    return Model::ActionBlueprintInstance(
            blueprintUid,
            {Model::ExposedPropertyValue(nodeUid, u"level"_s, Model::TypedValue::fromInteger(level),
                                         std::nullopt),
             Model::ExposedPropertyValue(QUuid(), u"label"_s,
                                         Model::TypedValue::fromString(u"<on & off>"_s),
                                         std::nullopt),
             Model::ExposedPropertyValue(nodeUid, u"nothing"_s, Model::TypedValue(), std::nullopt),
             Model::ExposedPropertyValue(
                     nodeUid, u"target"_s,
                     Model::TypedValue::fromList({Model::TypedValue::fromDouble(0.25),
                                                  Model::TypedValue::fromZoneUid(zoneUid)}),
                     std::nullopt)},
            {zoneUid, otherZoneUid});
}

// The record has to be in the form the reader produces or the round trip cannot compare equal:
// points sorted with the null time first, times in whole seconds, week days within 0 to 6 and no
// null zone.
Model::ScheduleDay scheduleDay()
{
    Model::ScheduleDay day;
    day.uid = itemUid;
    day.name = u"Будни"_s;
    day.points = {{QTime(), {}}, {QTime(7, 30, 15), {instance(80)}}, {QTime(18, 0), {instance(0)}}};
    day.daysOfWeek = {0, 4, 6};
    day.zones = {zoneUid};
    return day;
}

// The category stays empty because it is not written and would be lost on the way. The script
// holds < and &&, which have to be escaped in XML, and the declarations cover a number with
// bounds, a text and a list.
Model::Action action()
{
    return Model::Action(
            itemUid, u"Свет"_s, u"if (level < 3 && on) run();"_s, QString(),
            {Model::ParameterDeclaration(u"level"_s, u"Уровень"_s, 50, 0, 100),
             Model::ParameterDeclaration(u"name"_s, u"Имя"_s, u"Зал"_s),
             Model::ParameterDeclaration(u"lamps"_s, u"Лампы"_s, QStringList{u"Lamp.qml"_s})});
}

Model::Indicator indicator()
{
    Model::Indicator indicator;
    indicator.uid = itemUid;
    indicator.partUid = partUid;
    indicator.indicatorType = 1;
    indicator.label = u"Мощность"_s;
    indicator.icon = u"bolt"_s;
    // Numbers are written with six significant digits, so only values that fit come back equal:
    // 123.457 does, 123.4567 would return as 123.457.
    indicator.x = 123.457;
    indicator.y = -4;
    indicator.width = 90;
    // Small enough to be written with an exponent, so this also covers reading that notation.
    indicator.height = 1.5e-05;
    indicator.textColor = u"#202020"_s;
    // An empty colour must come back empty; the default #000000 is only for an absent attribute.
    indicator.iconColor = QString();
    // Both the device and the property have to be set, since a display value with one part missing
    // does not come back.
    indicator.displayValue = Model::Indicator::DisplayValue{deviceUid, u"power"_s};
    return indicator;
}

Model::Button button()
{
    Model::Button button;
    button.uid = itemUid;
    button.partUid = partUid;
    // The name is stored in an attribute, where the quotes need escaping.
    button.name = u"Свет \"холл\""_s;
    button.x = 40;
    button.y = 30;
    button.width = 1.23457e+06;
    button.height = 60;
    button.offColor = u"#707070"_s;
    button.onColor = u"#FF1010"_s;
    button.toggle = true;
    // The levels 80 and 0 are not in ascending order, so a reader that sorted the instances would
    // be noticed.
    button.blueprints = {instance(80), instance(0)};
    return button;
}

Model::Zone zone()
{
    Model::Zone zone;
    zone.uid = zoneUid;
    zone.partUid = partUid;
    zone.name = u"Холл"_s;
    zone.x = 10;
    zone.y = 20.5;
    zone.width = 300;
    // Zero differs from the height of 100 that a zone without the attribute gets, so a height left
    // out by the writer would show.
    zone.height = 0;
    return zone;
}

Model::Shop shop()
{
    Model::Shop shop;
    shop.uid = itemUid;
    shop.factoryName = u"Завод №2"_s;
    shop.terminalName = QString();
    // In each map the key is the record's own uid; compareShops() relies on this when it looks
    // records up.
    shop.scheduleDays.insert(itemUid, scheduleDay());
    const Model::Action script = action();
    shop.actions.insert(script.uid, script);
    const Model::Button panelButton = button();
    shop.buttons.insert(panelButton.uid, panelButton);
    shop.zones.insert(zoneUid, zone());
    shop.parts.insert(partUid, Model::ShopPart(partUid, u"Этаж 1"_s));
    // The device covers a negative integer address and data that mixes text with a number.
    shop.devices.insert(deviceUid, Model::DeviceDescriptor(
                                           QUrl(u"Lamp.qml"_s), deviceUid, zoneUid, 2,
                                           Model::TypedValue::fromInteger(-12),
                                           {{u"name"_s, u"Лампа"_s}, {u"level"_s, 40}}, QUuid()));
    Model::Indicator value = indicator();
    // The uid is changed before the insert so that key and record agree.
    value.uid = deviceUid;
    shop.indicators.insert(value.uid, value);
    return shop;
}

// A failing QCOMPARE returns only from the function it stands in. The test is marked as failed,
// but the caller carries on with its next statement.
void compareActions(const Model::Action &read, const Model::Action &written)
{
    QCOMPARE(read.toVariant(), written.toVariant());
}

void compareShops(const Model::Shop &read, const Model::Shop &written)
{
    QCOMPARE(read.uid, written.uid);
    QCOMPARE(read.factoryName, written.factoryName);
    QCOMPARE(read.terminalName, written.terminalName);
    QCOMPARE(read.scheduleDays, written.scheduleDays);
    // The keys are compared first. They reveal extra records, and they stop the function before
    // value() below could answer a missing uid with a default record.
    QCOMPARE(read.actions.keys(), written.actions.keys());
    for (const Model::Action &action : written.actions)
        compareActions(read.actions.value(action.uid), action);
    QCOMPARE(read.buttons, written.buttons);
    QCOMPARE(read.zones.keys(), written.zones.keys());
    // Zones are compared by sameContent() one at a time, not as a whole map like the buttons and
    // devices.
    for (const Model::Zone &zone : written.zones)
        QVERIFY(read.zones.value(zone.uid).sameContent(zone));
    // shop() fills neither the text labels nor the image items, so for it these two comparisons
    // check that reading adds none.
    QCOMPARE(read.textLabels, written.textLabels);
    QCOMPARE(read.parts, written.parts);
    QCOMPARE(read.imageItems, written.imageItems);
    QCOMPARE(read.devices, written.devices);
    QCOMPARE(read.indicators, written.indicators);
}

} // namespace

// Lets QtTest store the closures as a column type. The macro has to stand outside any namespace,
// after the alias it names.
Q_DECLARE_METATYPE(Check)

class TestXmlElements : public QObject
{
    Q_OBJECT

private slots:
    // Every kind's writer and its reader for the current version agree on every field the
    // element carries.
    void writtenAtTheCurrentVersionReadsBackEqual_data()
    {
        using namespace XmlAPI;
        // The record types differ from row to row, so each row stores a closure that does its own
        // writing, reading and comparing. Nothing runs while the table is built. The closures
        // capture nothing and build fresh records.
        QTest::addColumn<Check>("check");

        QTest::addRow("settings") << Check([] {
            Model::Settings settings;
            settings.pwm.byteFor100Power = 250;
            settings.pwm.byteFor0Power = 3;
            Model::MrfSettings host;
            // The largest value that fits 16 bits has to come back unchanged.
            host.hostPan = 0xffff;
            host.hostAddress = 12288;
            host.hostChannel = 26;
            settings.mrf = {host};
            QCOMPARE(writtenAndRead(Settings::serializer(), settings), settings);
        });
        QTest::addRow("shop") << Check(
                [] { compareShops(writtenAndRead(Shop::serializer(), shop()), shop()); });
        // First a full shop is written in the terminal form and only the uid and the two names are
        // compared. Then a record holding nothing but those three makes the round trip and has to
        // match as a whole.
        QTest::addRow("terminal") << Check([] {
            Model::Shop identification;
            identification.uid = itemUid;
            identification.factoryName = u"Завод"_s;
            identification.terminalName = u"Пульт"_s;
            const Model::Shop read = writtenAndRead(Shop::terminalSerializer(), shop());
            QCOMPARE(read.uid, itemUid);
            QCOMPARE(read.factoryName, shop().factoryName);
            QCOMPARE(read.terminalName, shop().terminalName);
            compareShops(writtenAndRead(Shop::terminalSerializer(), identification),
                         identification);
        });
        // The record pairs the part with data of older forms. At the current version that second
        // half comes back empty, with a width of 200.
        QTest::addRow("plan part") << Check([] {
            const ShopPart::Record read = writtenAndRead(
                    ShopPart::serializer(),
                    ShopPart::Record{Model::ShopPart(partUid, u"Этаж <1>"_s), ShopPartLegacy()});
            QCOMPARE(read.first, Model::ShopPart(partUid, u"Этаж <1>"_s));
            QVERIFY(read.second.itemUids.isEmpty());
            QVERIFY(read.second.imageLayer.isNull());
            QCOMPARE(read.second.imageLayerWidth, 200.0);
        });
        QTest::addRow("text label") << Check([] {
            const Model::TextLabel label{itemUid,     partUid, u"Вход & выход"_s,
                                         {15, 230.5}, 60,      0.001};
            QCOMPARE(writtenAndRead(TextLabel::serializer(), label), label);
        });
        QTest::addRow("zone") << Check([] {
            const Zone::Record read
                    = writtenAndRead(Zone::serializer(), Zone::Record{zone(), {deviceUid}});
            QVERIFY(read.first.sameContent(zone()));
            QVERIFY(read.second.isEmpty()); // devices name their zone themselves
        });
        QTest::addRow("indicator") << Check([] {
            QCOMPARE(writtenAndRead(Indicator::serializer(), indicator()), indicator());
        });
        // An absent display value has to stay absent instead of returning as one with empty parts.
        QTest::addRow("indicator without value") << Check([] {
            Model::Indicator text = indicator();
            text.indicatorType = 0;
            text.displayValue.reset();
            QCOMPARE(writtenAndRead(Indicator::serializer(), text), text);
        });
        QTest::addRow("button") << Check(
                [] { QCOMPARE(writtenAndRead(Button::serializer(), button()), button()); });
        QTest::addRow("button without blueprints") << Check([] {
            Model::Button plain = button();
            plain.blueprints.clear();
            plain.toggle = false;
            QCOMPARE(writtenAndRead(Button::serializer(), plain), plain);
        });
        QTest::addRow("device descriptor") << Check([] {
            // Taken from shop(), where the device is stored under its own uid; a wrong key would
            // silently give a default device here.
            const Model::DeviceDescriptor device = shop().devices.value(deviceUid);
            QCOMPARE(writtenAndRead(DeviceDescriptor::serializer(), device), device);
        });
        QTest::addRow("position") << Check([] {
            QCOMPARE(writtenAndRead(Position::serializer(), QPointF(-0.5, 1.23457e+06)),
                     QPointF(-0.5, 1.23457e+06));
        });
        QTest::addRow("schedule day") << Check([] {
            QCOMPARE(writtenAndRead(ScheduleDay::serializer(), scheduleDay()), scheduleDay());
        });
        QTest::addRow("action") << Check(
                [] { compareActions(writtenAndRead(Action::serializer(), action()), action()); });
        QTest::addRow("schedule day point") << Check([] {
            // The last whole second of a day, with two instances whose order counts.
            const Model::ScheduleDayPoint point{QTime(23, 59, 59), {instance(1), instance(2)}};
            QCOMPARE(writtenAndRead(ScheduleDayPoint::serializer(), point), point);
        });
        QTest::addRow("action sequence") << Check([] {
            // The levels 3, 1, 2 are in no sorted order, so equality means that the order of
            // writing was kept.
            const ActionSequence::Record sequence{instance(3), instance(1), instance(2)};
            QVERIFY(Model::sameInstances(writtenAndRead(ActionSequence::serializer(), sequence),
                                         sequence));
        });
        // The wrapper can still be written and read on its own at the current version, even though
        // sequences ignore wrappers from version 10 on. The two records are compared through their
        // variant form.
        QTest::addRow("action wrapper") << Check([] {
            Model::ActionWrapper wrapper;
            wrapper.action = itemUid;
            wrapper.controlledZones = {zoneUid, otherZoneUid};
            wrapper.passedParameters = {{u"level"_s, 80}, {u"fade"_s, true}, {u"name"_s, u"<a>"_s}};
            QCOMPARE(writtenAndRead(ActionWrapper::serializer(), wrapper).toVariant(),
                     wrapper.toVariant());
        });
        // sameInstances() compares sequences, so each single instance is put into a list of one.
        QTest::addRow("blueprint instance") << Check([] {
            QVERIFY(Model::sameInstances(
                    {writtenAndRead(ActionBlueprintInstance::serializer(), instance(-7))},
                    {instance(-7)}));
        });
    }
    void writtenAtTheCurrentVersionReadsBackEqual()
    {
        QFETCH(Check, check);
        // A comparison that fails leaves only the closure, but it still marks the current row as
        // failed.
        check();
    }

    // Numbers are written like printf's %g with six significant digits.
    void numberText_data()
    {
        // readBack differs from value where digits are lost: 1234567 is written as 1.23457e+06 and
        // returns as 1234570.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("readBack");
        QTest::addRow("integral") << 80.0 << u"80"_s << 80.0;
        QTest::addRow("fraction") << 12.5 << u"12.5"_s << 12.5;
        QTest::addRow("rounded") << 123.4567 << u"123.457"_s << 123.457;
        QTest::addRow("large") << 1234567.0 << u"1.23457e+06"_s << 1234570.0;
        // The notation changes with the decimal exponent: at -5 it is written with an exponent,
        // while 0.0001 in the next row, at -4, is the smallest power of ten still written plainly.
        QTest::addRow("small") << 0.000012345 << u"1.2345e-05"_s << 0.000012345;
        QTest::addRow("smallest fixed") << 0.0001 << u"0.0001"_s << 0.0001;
    }
    void numberText()
    {
        QFETCH(double, value);
        Model::Zone wide;
        // The width of a zone serves as a sample number; the other attributes play no part in the
        // comparison.
        wide.width = value;
        QDomDocument document;
        const QDomElement written
                = XmlAPI::Zone::serializer().toXml(XmlAPI::Zone::Record{wide, {}}, document);
        QTEST(written.attribute(u"width"_s), "text");
        QTEST(XmlAPI::Zone::fromXElement_v8(written, 11).first.width, "readBack");
    }

    // Fallbacks of the plan elements: a default only for an absent attribute.
    void indicatorAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<uint>("type");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("textColor");
        QTest::addColumn<bool>("displayValue");
        const QString device = u"value_device=\"{30000000-0000-4000-8000-000000000003}\""_s;
        QTest::addRow("nothing") << u""_s << 0u << 80.0 << u"#000000"_s << false;
        // The type is an unsigned 32-bit number and 4294967295 is its largest value. One more
        // gives 0, and so does -1, which would turn into 4294967295 if it were wrapped.
        QTest::addRow("largest type") << u"indicator_type=\"4294967295\""_s << 4294967295u << 80.0
                                      << u"#000000"_s << false;
        QTest::addRow("type one past")
                << u"indicator_type=\"4294967296\""_s << 0u << 80.0 << u"#000000"_s << false;
        QTest::addRow("negative type")
                << u"indicator_type=\"-1\""_s << 0u << 80.0 << u"#000000"_s << false;
        // A width that is present but no number becomes 0; the default of 80 is only for a width
        // that is not there.
        QTest::addRow("width no number")
                << u"width=\"abc\""_s << 0u << 0.0 << u"#000000"_s << false;
        QTest::addRow("empty colour") << u"text_color=\"\""_s << 0u << 80.0 << u""_s << false;
        QTest::addRow("device and property")
                << device + u" value_property=\"power\""_s << 0u << 80.0 << u"#000000"_s << true;
        // A display value needs both a device and a property that is not empty. This row and the
        // next two each lack one of them.
        QTest::addRow("device alone") << device << 0u << 80.0 << u"#000000"_s << false;
        QTest::addRow("empty property")
                << device + u" value_property=\"\""_s << 0u << 80.0 << u"#000000"_s << false;
        QTest::addRow("property alone")
                << u"value_property=\"power\""_s << 0u << 80.0 << u"#000000"_s << false;
    }
    void indicatorAttributes()
    {
        QFETCH(QString, attributes);
        const Model::Indicator read = XmlAPI::Indicator::serializer().fromXml(
                element(u"<indicator %1/>"_s.arg(attributes)), 11);
        QTEST(read.indicatorType, "type");
        QTEST(read.width, "width");
        QTEST(read.textColor, "textColor");
        QTEST(read.displayValue.has_value(), "displayValue");
        // No row sets these attributes, so their defaults are checked every time.
        QCOMPARE(read.iconColor, u"#000000"_s);
        QCOMPARE(read.opacity, 1.0);
        QCOMPARE(read.horizontalAlignment, 0u);
    }

    // A display value missing a part is written whole but does not come back.
    void indicatorWithHalfADisplayValue()
    {
        // With the property cleared, the writer still emits both attributes, one of them empty,
        // and the reader treats that as no display value. Once the value is reset, neither
        // attribute is written.
        Model::Indicator half = indicator();
        half.displayValue->property.clear();
        QDomDocument document;
        const QDomElement written = XmlAPI::Indicator::toXElement(half, document);
        QVERIFY(written.hasAttribute(u"value_device"_s));
        QVERIFY(written.hasAttribute(u"value_property"_s));
        QVERIFY(!XmlAPI::Indicator::fromXElement_v9(written, 11).displayValue);
        half.displayValue.reset();
        const QDomElement without = XmlAPI::Indicator::toXElement(half, document);
        QVERIFY(!without.hasAttribute(u"value_device"_s));
        QVERIFY(!without.hasAttribute(u"value_property"_s));
    }

    void buttonToggle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toggle");
        // The text is read as a number and anything but 0 switches the toggle on. Text that is no
        // number, empty text and a number beyond 32 bits all count as off.
        QTest::addRow("1") << u"1"_s << true;
        QTest::addRow("2") << u"2"_s << true;
        QTest::addRow("0") << u"0"_s << false;
        QTest::addRow("yes") << u"yes"_s << false;
        QTest::addRow("empty") << u""_s << false;
        QTest::addRow("beyond 32 bits") << u"4294967296"_s << false;
    }
    void buttonToggle()
    {
        QFETCH(QString, text);
        const Model::Button read = XmlAPI::Button::fromXElement_v6(
                element(u"<button toggle=\"%1\"/>"_s.arg(text)), 11);
        QTEST(read.toggle, "toggle");
        // The fixture gives only the toggle, so these are the defaults for absent colours and
        // visibility.
        QCOMPARE(read.offColor, u"#707070"_s);
        QCOMPARE(read.onColor, u"#FF1010"_s);
        QVERIFY(read.visible);
    }

    // Children in their order, also without blueprint instances; sequences of versions 6 and 7
    // have no reader.
    void buttonChildren()
    {
        Model::Button plain = button();
        plain.blueprints.clear();
        QDomDocument document;
        const QDomElement written = XmlAPI::Button::toXElement(plain, document);
        // The position comes first, and the action sequence is written even when it holds nothing.
        QCOMPARE(written.firstChildElement().tagName(), u"position"_s);
        QCOMPARE(written.firstChildElement().nextSiblingElement().tagName(), u"action_sequence"_s);

        const QDomElement withSequence = XmlAPI::Button::toXElement(button(), document);
        // The same element gives no instances at version 7 and both at version 10: the button
        // itself is readable at 7, only the sequence inside it is not. The size_t casts match the
        // type that size() returns.
        QCOMPARE(XmlAPI::Button::serializer().fromXml(withSequence, 7).blueprints.size(),
                 size_t(0));
        QCOMPARE(XmlAPI::Button::serializer().fromXml(withSequence, 10).blueprints.size(),
                 size_t(2));
    }

    void zoneAndTextLabelFallbacks()
    {
        const auto [bare, devices] = XmlAPI::Zone::fromXElement_v8(element(u"<zone/>"_s), 11);
        // A zone without attributes has to equal a default-constructed model zone, so the reader's
        // defaults and the model's must be changed together.
        QVERIFY(bare.sameContent(Model::Zone()));
        QVERIFY(devices.isEmpty());

        // Only strings that are uids name devices.
        const auto listed = XmlAPI::Zone::fromXElement_v8(
                element(uR"xml(<zone width="abc"><position x="1" y="2"/>["{30000000-0000-4000-8000-000000000003}","{30000000-0000-4000-8000-000000000004}",5,"abc"]</zone>)xml"_s),
                11);
        // Of the four entries two are uids; 5 is no string and "abc" is no uid. The list is found
        // although a position element stands before it.
        QCOMPARE(listed.second.size(), 2);
        QCOMPARE(listed.first.width, 0.0);
        QCOMPARE(listed.first.x, 1.0);
        // The version-3 form had neither part nor devices.
        const auto older = XmlAPI::Zone::serializer().fromXml(
                element(uR"xml(<zone part_uid="{10000000-0000-4000-8000-000000000001}">["{30000000-0000-4000-8000-000000000003}"]</zone>)xml"_s),
                7);
        // The fixture does name a part and a device, but version 7 comes before the version 8
        // reader, so both are ignored without an error.
        QVERIFY(older.first.partUid.isNull());
        QVERIFY(older.second.isEmpty());

        // A label takes a position at any depth, a zone only a direct child.
        const QString nested = u"<%1><group><position x=\"5\" y=\"6\"/></group></%1>"_s;
        // arg() replaces every %1, so one call names both the start tag and the end tag.
        const Model::TextLabel label
                = XmlAPI::TextLabel::fromXElement_v3(element(nested.arg(u"text_label"_s)), 11);
        QCOMPARE(label.position, QPointF(5, 6));
        QCOMPARE(label.width, 0.0);
        QCOMPARE(label.height, 0.0);
        const auto deepZone = XmlAPI::Zone::fromXElement_v8(element(nested.arg(u"zone"_s)), 11);
        // The nested position is ignored and x keeps its default of 0. The height of 100 is the
        // zone's own default, where a label without the attribute gets 0.
        QCOMPARE(deepZone.first.x, 0.0);
        QCOMPARE(deepZone.first.height, 100.0);
    }

    void positionFallbacks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("position");
        QTest::addRow("nothing") << u"<position/>"_s << QPointF();
        // Coordinates that are no numbers become 0, the same as absent ones.
        QTest::addRow("no numbers") << u"<position x=\"a\" y=\"\"/>"_s << QPointF();
        QTest::addRow("exponent") << u"<position x=\"1.5e+03\" y=\"-2\"/>"_s << QPointF(1500, -2);
    }
    void positionFallbacks()
    {
        QFETCH(QString, text);
        // Version 3 is the first with a position reader. Below it the result is the default point,
        // which only the row with an exponent can tell apart from a position that was read.
        QTEST(XmlAPI::Position::serializer().fromXml(element(text), 3), "position");
        // Older documents have no position reader.
        QCOMPARE(XmlAPI::Position::serializer().fromXml(element(text), 2), QPointF());
    }
};

TARVIK_TEST_MAIN(TestXmlElements)
#include "tst_xmlelements.moc"
