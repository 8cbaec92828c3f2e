/*
 * Checks how device descriptors, actions, action sequences and schedule days are read from XML
 * elements into model records and written back, with the weight on older forms and malformed
 * input. Reading tests parse a small fixture through element() and pass it either to a named
 * fromXElement reader, which fixes the form, or to serializer().fromXml() with a version, which
 * picks the reader. Writing tests build a model record and inspect the resulting DOM element. The
 * tests share no state beyond the constant uids, so they can run alone or in any order.
 */
#include "tarviktest.h"

#include "conversion/xmlprotocol.h"
#include "conversion/xmlshop.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The fixtures below spell these uids out as text, so a value changed here has to change in the
// XML literals too.
const QUuid zoneUid{u"{20000000-0000-4000-8000-000000000002}"_s};
const QUuid actionUid{u"{90000000-0000-4000-8000-00000000000a}"_s};
const QUuid deviceUid{u"{30000000-0000-4000-8000-000000000003}"_s};

// A text that does not parse only warns and gives a null element, so the reader under test then
// sees no attributes, text or children. The element outlives the local document because QDom
// handles share their nodes by reference count.
QDomElement element(const QString &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        qWarning("fixture does not parse");
    return document.documentElement();
}

// Puts the JSON into the text of a legacy contactor descriptor and returns only the data the
// reader made of it. The JSON goes in unescaped, so it must not contain < or &. Both values go
// through one arg() call, which keeps a percent marker inside the JSON from being replaced by a
// second pass.
QVariantMap contactorData(const QString &json)
{
    const QString text
            = u"<device_descriptor url=\"Contactor.qml\" uid=\"%1\" address=\"40\">%2</device_descriptor>"_s
                      .arg(deviceUid.toString(), json);
    return XmlAPI::DeviceDescriptor::fromXElement_v8(element(text), 11).persistentData;
}

// An invalid time becomes the word null, which keeps it apart from midnight (00:00:00) and from an
// empty string in the comparisons.
QStringList times(const Model::ScheduleDay &day)
{
    QStringList texts;
    for (const Model::ScheduleDayPoint &point : day.points)
        texts.append(point.time.isValid() ? point.time.toString(u"HH:mm:ss"_s) : u"null"_s);
    return texts;
}

} // namespace

class TestXmlActions : public QObject
{
    Q_OBJECT

private slots:
    // The single contactor becomes one relay of the 16-relay component, switched on.
    void legacyContactor_data()
    {
        // QFETCH and QTEST find the columns by these names, and every row has to stream its values
        // in this order and with exactly these types.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariantMap>("data");
        // Address 0 is a real value and is kept as such; only a missing address becomes an invalid
        // QVariant, as in the row "nothing". The index turns into part of the key: switchIndex 3
        // gives switch3 = true, and switchIndex itself is gone.
        QTest::addRow("address 0 drives its relay")
                << u"{\"contactorAddress\": 0, \"switchIndex\": 3}"_s
                << QVariantMap{{u"contactorAddress"_s, 0}, {u"switch3"_s, true}};
        // polling comes back under the name pollingEnabled, pollingInterval keeps its name, and a
        // member the conversion does not know, here name, disappears.
        QTest::addRow("everything kept, the rest dropped")
                << u"{\"contactorAddress\": 5, \"switchIndex\": 3, \"polling\": true, "
                   "\"pollingInterval\": 2000, \"name\": \"x\"}"_s
                << QVariantMap{{u"contactorAddress"_s, 5},
                               {u"switch3"_s, true},
                               {u"pollingEnabled"_s, true},
                               {u"pollingInterval"_s, 2000}};
        // An explicit false has to survive as an entry; leaving the key out would make it look
        // like the rows where polling was not given.
        QTest::addRow("polling off stays off")
                << u"{\"contactorAddress\": 5, \"polling\": false}"_s
                << QVariantMap{{u"contactorAddress"_s, 5},
                               {u"switch1"_s, true},
                               {u"pollingEnabled"_s, false}};
        QTest::addRow("no index is relay 1")
                << u"{\"contactorAddress\": 5}"_s
                << QVariantMap{{u"contactorAddress"_s, 5}, {u"switch1"_s, true}};
        // A JSON null counts as not given, so neither polling key appears, not even with an
        // invalid value.
        QTest::addRow("null polling dropped")
                << u"{\"contactorAddress\": 5, \"polling\": null, \"pollingInterval\": null}"_s
                << QVariantMap{{u"contactorAddress"_s, 5}, {u"switch1"_s, true}};
        // Empty text is no JSON object, yet the result still has two entries: the address key with
        // an invalid QVariant and the default relay. The map comparison fails if the address key
        // is left out.
        QTest::addRow("nothing") << u""_s
                                 << QVariantMap{{u"contactorAddress"_s, QVariant()},
                                                {u"switch1"_s, true}};
        // Relays run from 1 to 16. This row and the next ones take the bounds: 16 gives switch16,
        // while 17 and 0 give no switch key at all.
        QTest::addRow("last relay")
                << u"{\"switchIndex\": 16}"_s
                << QVariantMap{{u"contactorAddress"_s, QVariant()}, {u"switch16"_s, true}};
        QTest::addRow("one past the last relay refused")
                << u"{\"switchIndex\": 17}"_s << QVariantMap{{u"contactorAddress"_s, QVariant()}};
        QTest::addRow("relay 0 refused")
                << u"{\"switchIndex\": 0}"_s << QVariantMap{{u"contactorAddress"_s, QVariant()}};
        // An index that is present but unusable is not replaced by the default: "abc" gives no
        // switch key, whereas an absent index gives switch1.
        QTest::addRow("no number refused") << u"{\"switchIndex\": \"abc\"}"_s
                                           << QVariantMap{{u"contactorAddress"_s, QVariant()}};
    }
    void legacyContactor()
    {
        QFETCH(QString, json);
        QTEST(contactorData(json), "data");
    }

    // A member the shipped type does not declare is never read by the component: the
    // converted contactor carries only what Contactor16.json declares.
    void legacyContactorHoldsDeclaredParameters()
    {
        // Reads the device description from the source tree at run time, relative to this test's
        // directory, so moving either one breaks the lookup.
        QFile file(QFINDTESTDATA("../../../backend/devices/Contactor16/Contactor16.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList declared;
        // Each step of this chain yields an empty value instead of an error when the JSON does not
        // parse or the member is missing, so a changed layout would show up only as an empty list.
        const QJsonArray parameters
                = QJsonDocument::fromJson(file.readAll()).object().value(u"parameters"_s).toArray();
        for (const QJsonValue &parameter : parameters)
            declared.append(parameter.toObject().value(u"identificator"_s).toString());
        // Stops here if the list came out empty or the parameter was renamed, before the loop
        // below blames a converted key.
        QVERIFY(declared.contains(u"pollingEnabled"_s));

        // Sets every member the conversion keeps, and the highest relay, so the key switch16 is
        // looked up among the declared parameters as well.
        const QVariantMap data = contactorData(
                u"{\"contactorAddress\": 5, \"switchIndex\": 16, \"polling\": true, "
                "\"pollingInterval\": 2000}"_s);
        // Checks one direction only: each converted key must be declared, but a declared parameter
        // need not occur in the data. The failing key is printed as the message.
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            QVERIFY2(declared.contains(it.key()), qPrintable(it.key()));
        // Without this the loop would also pass on an empty map.
        QCOMPARE(data.value(u"pollingEnabled"_s), QVariant(true));
    }

    // The conversion replaces the url and the data and leaves the rest of the descriptor as it
    // was. The version attribute, 4, belongs to the device and is carried over; it is independent
    // of the 11 passed to the reader.
    void legacyContactorKeepsIdentity()
    {
        const Model::DeviceDescriptor read = XmlAPI::DeviceDescriptor::fromXElement_v8(
                element(uR"xml(<device_descriptor url="Contactor.qml" uid="{30000000-0000-4000-8000-000000000003}"
                    zone_uid="{20000000-0000-4000-8000-000000000002}" version="4" address="40">{"switchIndex": 2}</device_descriptor>)xml"_s),
                11);
        QCOMPARE(read.url, QUrl(u"Contactor16.qml"_s));
        QCOMPARE(read.uid, deviceUid);
        QCOMPARE(read.zoneUid, zoneUid);
        QCOMPARE(read.version, 4);
        QCOMPARE(read.address.toInteger(), 40);
        QVERIFY(read.radioUid.isNull());
    }

    // Only exactly "Contactor.qml" is the legacy component.
    void otherComponentsUnchanged_data()
    {
        QTest::addColumn<QString>("url");
        // A descriptor that already names the new component is not converted again, so its data
        // stays as stored.
        QTest::addRow("current") << u"Contactor16.qml"_s;
        QTest::addRow("lower case") << u"contactor.qml"_s;
        // The whole url has to match: a file name of Contactor.qml behind a path or a scheme does
        // not trigger the conversion.
        QTest::addRow("behind a path") << u"devices/Contactor.qml"_s;
        QTest::addRow("with a scheme") << u"qrc:Contactor.qml"_s;
    }
    void otherComponentsUnchanged()
    {
        QFETCH(QString, url);
        const Model::DeviceDescriptor read = XmlAPI::DeviceDescriptor::fromXElement_v8(
                element(u"<device_descriptor url=\"%1\">{\"switchIndex\": 3}</device_descriptor>"_s
                                .arg(url)),
                11);
        QCOMPARE(read.url.toString(), url);
        // A surviving switchIndex shows that the data was not touched either. QVariant compares
        // numbers by value, so the int 3 matches whichever numeric type the JSON reader chose. The
        // extra parentheses keep the commas inside the braces from splitting the macro arguments.
        QCOMPARE(read.persistentData, (QVariantMap{{u"switchIndex"_s, 3}}));
    }

    void deviceDescriptorFallbacks_data()
    {
        // The content starts inside the open start tag, so each row brings its own attributes, the
        // closing > and then the element's text.
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<int>("dataSize");
        // An address may exceed 16 bits; 70000 comes back unchanged.
        QTest::addRow("large address") << u"address=\"70000\">{\"a\":1}"_s << qint64(70000) << 1;
        // 3000000000 is above 2147483647, the largest signed 32-bit value, and becomes 0 instead
        // of being wrapped or clamped, although the column itself could hold it.
        QTest::addRow("beyond 32 bits") << u"address=\"3000000000\">"_s << qint64(0) << 0;
        // The text is valid JSON but an array, which gives no data just as text that is no JSON
        // does.
        QTest::addRow("no number") << u"address=\"abc\">[1, 2]"_s << qint64(0) << 0;
        QTest::addRow("no JSON") << u">abc"_s << qint64(0) << 0;
        // The text arrives in three nodes: plain, CDATA, plain. Joined they read {"a":1, "b":2},
        // which has two entries; a reader that took just the first node would see an unfinished
        // object and end up with none.
        QTest::addRow("split text") << u">{\"a\":<![CDATA[1, \"b\"]]>:2}"_s << qint64(0) << 2;
    }
    void deviceDescriptorFallbacks()
    {
        QFETCH(QString, content);
        const Model::DeviceDescriptor read = XmlAPI::DeviceDescriptor::fromXElement_v8(
                element(u"<device_descriptor url=\"Lamp.qml\" %1</device_descriptor>"_s.arg(
                        content)),
                11);
        QTEST(read.address.toInteger(), "address");
        // The column is declared as int, while size() returns a wider type; QTEST needs both sides
        // to have the same type.
        QTEST(int(read.persistentData.size()), "dataSize");
    }

    // The address is written as its integer; empty data as the empty JSON object.
    void deviceDescriptorWriter()
    {
        QDomDocument document;
        // 12.7 is cut to 12, not rounded to 13.
        Model::DeviceDescriptor device(QUrl(u"Lamp.qml"_s), deviceUid, QUuid(), 1,
                                       Model::TypedValue::fromDouble(12.7), {}, zoneUid);
        QDomElement written = XmlAPI::DeviceDescriptor::toXElement(device, document);
        QCOMPARE(written.attribute(u"address"_s), u"12"_s);
        // The JSON is written indented, which puts the two braces of an empty object on separate
        // lines; trimmed() removes the white space around them.
        QCOMPARE(written.text().trimmed(), u"{\n}"_s);
        QVERIFY(!written.hasAttribute(u"radio_uid"_s));
        // A boolean address takes the same integer form, so true is written as 1.
        device.address = Model::TypedValue::fromBool(true);
        written = XmlAPI::DeviceDescriptor::toXElement(device, document);
        QCOMPARE(written.attribute(u"address"_s), u"1"_s);
    }

    void action_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("declarations");
        QTest::addRow("no text")
                << u"<action uid=\"{90000000-0000-4000-8000-00000000000a}\" name=\"A\"/>"_s << u""_s
                << 0;
        // The uid is parsed, not compared as text: without braces and in upper case it still
        // equals actionUid. All rows name this one uid, which lets action() check against a single
        // constant.
        QTest::addRow("upper case, no braces")
                << u"<action uid=\"90000000-0000-4000-8000-00000000000A\" "
                   u"name=\"A\">{\"script\":\"x()\","
                   "\"parametersDeclaration\":[{\"identificator\":\"a\",\"type\":2}]}</action>"_s
                << u"x()"_s << 1;
        // An array has neither member, so script and declarations stay empty while the uid and the
        // name are still taken from the attributes.
        QTest::addRow("array instead of object")
                << u"<action uid=\"{90000000-0000-4000-8000-00000000000a}\" name=\"A\">[1]</action>"_s
                << u""_s << 0;
    }
    void action()
    {
        QFETCH(QString, text);
        const Model::Action read = XmlAPI::Action::fromXElement_v8(element(text), 11);
        QCOMPARE(read.uid, actionUid);
        QCOMPARE(read.name, u"A"_s);
        QTEST(read.script, "script");
        QTEST(int(read.parametersDeclaration.size()), "declarations");
        // None of the rows gives a category, and the reader leaves it empty.
        QVERIFY(read.category.isEmpty());
    }

    // Both members are always written, in key order, and the category is not.
    void actionWriter()
    {
        QDomDocument document;
        const QDomElement written = XmlAPI::Action::toXElement(
                Model::Action(actionUid, u"A"_s, QString(), u"Свет"_s, {}), document);
        // The comparison is exact text. Qt's JSON objects keep their keys sorted, which puts
        // parametersDeclaration before script, and the null script is written as an empty string,
        // not as null. The category passed in above does not show up in the text.
        QCOMPARE(written.text(), u"{\"parametersDeclaration\":[],\"script\":\"\"}"_s);
        QCOMPARE(written.attribute(u"uid"_s), u"{90000000-0000-4000-8000-00000000000a}"_s);
    }

    // Versions 8 and 9 hold script action references, which become blueprint instances; from
    // version 10 on the instances themselves. Each form ignores the other.
    void sequenceForms_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("blueprints");
        // This is the uid in the wrapper's action attribute: the script action's uid becomes the
        // blueprint uid of the converted instance.
        const QString fromWrapper = u"{90000000-0000-4000-8000-00000000000a}"_s;
        const QString fromInstance = u"{b0000000-0000-4000-8000-00000000000b}"_s;
        // A version without a reader gives an empty sequence, not an error.
        QTest::addRow("version 7 has no reader") << 7 << QStringList();
        // The null uid comes from the second wrapper, which sits inside a group and has no
        // attributes. It shows that wrappers are found at any depth and that one without an action
        // is still counted.
        QTest::addRow("version 8") << 8 << QStringList{fromWrapper, QUuid().toString()};
        QTest::addRow("version 9") << 9 << QStringList{fromWrapper, QUuid().toString()};
        QTest::addRow("version 10") << 10 << QStringList{fromInstance, fromInstance};
        QTest::addRow("version 11") << 11 << QStringList{fromInstance, fromInstance};
    }
    void sequenceForms()
    {
        QFETCH(int, version);
        // One fixture holds both forms, each with a second element nested in a group, so the
        // version alone decides which pair is read. The zones attribute is in single quotes
        // because its JSON contains double quotes.
        const QDomElement sequence = element(uR"xml(<action_sequence>
             <action_wrapper action="{90000000-0000-4000-8000-00000000000a}">
              <parameters>{"b":1.5,"a":"x","c":null}</parameters><zones>["{20000000-0000-4000-8000-000000000002}"]</zones>
             </action_wrapper>
             <action_blueprint_instance blueprint="{b0000000-0000-4000-8000-00000000000b}"
                zones='["{20000000-0000-4000-8000-000000000002}","{20000000-0000-4000-8000-000000000002}","abc"]'>
              <property node="{c0000000-0000-4000-8000-00000000000c}" name="level">{"type":"integer","value":40}</property>
              <group><property name="deep"/></group>
             </action_blueprint_instance>
             <group><action_wrapper/><action_blueprint_instance blueprint="{b0000000-0000-4000-8000-00000000000b}"/></group>
            </action_sequence>)xml"_s);
        const XmlAPI::ActionSequence::Record read
                = XmlAPI::ActionSequence::serializer().fromXml(sequence, version);
        QStringList blueprints;
        for (const Model::ActionBlueprintInstance &instance : read)
            blueprints.append(instance.blueprint.toString());
        // Compared before the early return, so that the empty result of version 7 is checked too.
        QTEST(blueprints, "blueprints");
        // front() on an empty sequence is undefined, so version 7 has to leave here.
        if (read.empty())
            return;
        const Model::ActionBlueprintInstance &first = read.front();
        QStringList properties;
        for (const Model::ExposedPropertyValue &value : first.properties) {
            properties.append(value.property);
            // Neither form sets a control on the properties it reads.
            QVERIFY(!value.control);
        }
        if (version < 10) {
            // Sorted by name, addressed by name alone, typed by their JSON values.
            QCOMPARE(properties, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
            QVERIFY(first.properties[0].node.isNull());
            // The indexes follow the sorted names, not the order b, a, c of the fixture: a is the
            // text "x", b the number 1.5 and c the null, which becomes a void value.
            QCOMPARE(first.properties[0].value.type, Model::TypedValue::String);
            QCOMPARE(first.properties[1].value.type, Model::TypedValue::Double);
            QVERIFY(first.properties[2].value.isVoid());
            QCOMPARE(first.zones, QSet<QUuid>{zoneUid});
        } else {
            // Nested properties too, in document order; a zone that is no uid is the null uid.
            QCOMPARE(properties, (QStringList{u"level"_s, u"deep"_s}));
            QCOMPARE(first.properties[0].node, QUuid(u"{c0000000-0000-4000-8000-00000000000c}"_s));
            // Here the value's type is named in the JSON next to the value. The nested property
            // has no text at all and therefore reads as void.
            QCOMPARE(first.properties[0].value.toInteger(), 40);
            QVERIFY(first.properties[1].value.isVoid());
            // Three entries end up as two: the repeated zone collapses in the set and "abc"
            // becomes the null uid. Unlike a schedule day, an instance keeps that null uid.
            QCOMPARE(first.zones, (QSet<QUuid>{zoneUid, QUuid()}));
        }
    }

    void wrapperAndInstanceWriters()
    {
        QDomDocument document;
        // An empty wrapper still gets both children, parameters before zones, holding an empty
        // object and an empty array.
        const QDomElement wrapper
                = XmlAPI::ActionWrapper::toXElement(Model::ActionWrapper(), document);
        QCOMPARE(wrapper.firstChildElement(u"parameters"_s).text(), u"{}"_s);
        QCOMPARE(wrapper.firstChildElement(u"zones"_s).text(), u"[]"_s);
        QCOMPARE(wrapper.firstChildElement().tagName(), u"parameters"_s);
        // A parameters text that is an array and a zones child that is absent both fall back to
        // empty.
        const Model::ActionWrapper bare = XmlAPI::ActionWrapper::fromXElement_v8(
                element(u"<action_wrapper><parameters>[1]</parameters></action_wrapper>"_s), 11);
        QVERIFY(bare.passedParameters.isEmpty());
        QVERIFY(bare.controlledZones.isEmpty());

        const QDomElement instance = XmlAPI::ActionBlueprintInstance::toXElement(
                Model::ActionBlueprintInstance(
                        actionUid,
                        {Model::ExposedPropertyValue(QUuid(), u"v"_s, Model::TypedValue(),
                                                     std::nullopt)},
                        {}),
                document);
        QCOMPARE(instance.attribute(u"zones"_s), u"[]"_s);
        const QDomElement property = instance.firstChildElement(u"property"_s);
        // A null node is written out as the all-zero uid instead of leaving the attribute away,
        // and a void value gives a property without text, the same shape the reader takes for
        // void.
        QCOMPARE(property.attribute(u"node"_s), u"{00000000-0000-0000-0000-000000000000}"_s);
        QCOMPARE(property.text(), QString());
    }

    void schedulePoint_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QTime>("read");
        QTest::addColumn<QString>("written");
        // The fraction is lost on reading, not on writing: 07:30:15.250 is already 07:30:15 in the
        // model.
        QTest::addRow("fraction dropped") << u"07:30:15.250"_s << QTime(7, 30, 15) << u"07:30:15"_s;
        QTest::addRow("no seconds") << u"07:30"_s << QTime(7, 30) << u"07:30:00"_s;
        // A text that is no time reads as an invalid QTime and comes back as an empty string.
        // attribute() returns the same for an absent attribute, so the row does not tell the two
        // apart.
        QTest::addRow("no time") << u"noon"_s << QTime() << u""_s;
        QTest::addRow("empty") << u""_s << QTime() << u""_s;
    }
    void schedulePoint()
    {
        QFETCH(QString, time);
        // The first sequence is empty and the second has an instance, so a reader that merged them
        // would return one action.
        const Model::ScheduleDayPoint point = XmlAPI::ScheduleDayPoint::fromXElement_v8(
                element(u"<schedule_day_point time=\"%1\"><action_sequence/><action_sequence>"
                        "<action_blueprint_instance/></action_sequence></schedule_day_point>"_s.arg(
                                time)),
                11);
        QTEST(point.time, "read");
        QVERIFY(point.actions.empty()); // only the first sequence counts
        QDomDocument document;
        QTEST(XmlAPI::ScheduleDayPoint::toXElement(point, document).attribute(u"time"_s),
              "written");
    }

    // Week days outside Monday (0) to Sunday (6) and null zones never apply: dropped.
    void scheduleDay_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QList<int>>("weekDays");
        QTest::addColumn<int>("zones");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("warnings");
        const QString zone = u"\"{20000000-0000-4000-8000-000000000002}\""_s;
        // The default name stands in only for an absent attribute; name="" in the next row stays
        // empty.
        QTest::addRow("nothing") << u""_s << QList<int>() << 0 << u"Unnamed day"_s << QStringList();
        QTest::addRow("duplicates collapse") << u"name=\"\"><days_of_week>[0,2,2]</days_of_week>"_s
                                             << QList<int>{0, 2} << 0 << u""_s << QStringList();
        // Text that is not a JSON array gives no week days and no warning is expected for it.
        QTest::addRow("no array") << u"><days_of_week>0,2</days_of_week>"_s << QList<int>() << 0
                                  << u"Unnamed day"_s << QStringList();
        QTest::addRow("bounds kept") << u"><days_of_week>[0,6]</days_of_week>"_s << QList<int>{0, 6}
                                     << 0 << u"Unnamed day"_s << QStringList();
        // Of -1, 3 and 7 only 3 remains, with one message for each of the others. The comma ending
        // each fragment keeps 7 from matching the start of a longer number.
        QTest::addRow("one past each bound dropped")
                << u"><days_of_week>[-1,3,7]</days_of_week>"_s << QList<int>{3} << 0
                << u"Unnamed day"_s << QStringList{u"week day -1,"_s, u"week day 7,"_s};
        // "abc" parses to the null uid just like the explicit one, so one zone of three remains.
        // The row asks for a single message covering both.
        QTest::addRow("null zones dropped")
                << u"><zones>[%1,\"abc\",\"{00000000-0000-0000-0000-000000000000}\"]</zones>"_s.arg(
                           zone)
                << QList<int>() << 1 << u"Unnamed day"_s << QStringList{u"names a null zone"_s};
    }
    void scheduleDay()
    {
        QFETCH(QString, content);
        // The messages have to be registered before the reader runs. A registered message that
        // never arrives fails the test, so this also proves that the warning is given. Escaping
        // makes the fragment match literally, anywhere in the message.
        QFETCH(QStringList, warnings);
        // Each dropped entry is logged.
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QRegularExpression::escape(warning)));
        // Empty content closes the element at once; any other content has already opened the body
        // and needs the end tag.
        QString text = u"<schedule_day uid=\"{80000000-0000-4000-8000-000000000009}\" "_s + content;
        text += content.isEmpty() ? u"/>"_s : u"</schedule_day>"_s;
        const Model::ScheduleDay day = XmlAPI::ScheduleDay::fromXElement_v3(element(text), 11);
        QFETCH(QList<int>, weekDays);
        QCOMPARE(day.daysOfWeek, QSet<int>(weekDays.cbegin(), weekDays.cend()));
        QTEST(int(day.zones.size()), "zones");
        QVERIFY(!day.zones.contains(QUuid()));
        QTEST(day.name, "name");
    }

    // Points sort by time, a null time first; versions without a point reader still count them.
    void schedulePoints_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("times");
        // The fixture lists 12:00, a nested 08:00 and a point without a time. All three are found
        // whatever their depth, then sorted.
        QTest::addRow("version 11") << 11 << QStringList{u"null"_s, u"08:00:00"_s, u"12:00:00"_s};
        // Without a point reader each point becomes a default one with a null time, so the count
        // of three is kept while the times are lost.
        QTest::addRow("version 5") << 5 << QStringList{u"null"_s, u"null"_s, u"null"_s};
    }
    void schedulePoints()
    {
        QFETCH(int, version);
        const QDomElement day = element(uR"xml(<schedule_day>
            <schedule_day_point time="12:00"/><group><schedule_day_point time="08:00"/></group>
            <schedule_day_point/></schedule_day>)xml"_s);
        QTEST(times(XmlAPI::ScheduleDay::serializer().fromXml(day, version)), "times");
    }

    // A written day has its week days and zones first, [] when empty.
    void scheduleDayWriter()
    {
        Model::ScheduleDay day;
        day.points = {{QTime(9, 0), {}}};
        QDomDocument document;
        const QDomElement written = XmlAPI::ScheduleDay::toXElement(day, document);
        // Walks the children one after another, so the test holds their order as well as their
        // content.
        QDomElement child = written.firstChildElement();
        QCOMPARE(child.tagName(), u"days_of_week"_s);
        QCOMPARE(child.text(), u"[]"_s);
        child = child.nextSiblingElement();
        QCOMPARE(child.tagName(), u"zones"_s);
        QCOMPARE(child.text(), u"[]"_s);
        QCOMPARE(child.nextSiblingElement().tagName(), u"schedule_day_point"_s);
    }
};

// The class is declared in a source file, so the meta-object code that moc generates for it has to
// be included at the end of this file.
TARVIK_TEST_MAIN(TestXmlActions)
#include "tst_xmlactions.moc"
