/*
 * Checks the record that describes a type of device: its defaults, how its constructor completes
 * the statistics part, what statistics equality looks at, and its passage through hashes and
 * variants. The defaults matter beyond construction, because a hash lookup with an unknown url
 * returns a default record, so defaultType and lookupByUrl rest on the same values. The slots
 * share no state, and the one that looks types up by name registers the meta types itself.
 */
#include "model/devicemetatypes.h"
#include "model/devicetypeinfo.h"

#include "tarviktest.h"

#include <QHash>

using namespace Qt::StringLiterals;
using Model::DeviceTypeInfo;

// The macro specialises a Qt template, so it stands at global scope with the full type name, ahead
// of the first use of Statistics as a column type.
Q_DECLARE_METATYPE(Model::DeviceTypeInfo::Statistics)

class tst_DeviceTypeInfo : public QObject
{
    Q_OBJECT

private slots:
    void defaultType();
    void constructorFillsStatisticsInterface_data();
    void constructorFillsStatisticsInterface();
    void statisticsEquality_data();
    void statisticsEquality();
    void lookupByUrl();
    void nestedDefaults();
    void travelsInVariant();
};

void tst_DeviceTypeInfo::defaultType()
{
    const DeviceTypeInfo type;
    QVERIFY(type.url.isEmpty());
    QCOMPARE(type.version, 0);
    QCOMPARE(type.sortOrder, 0);
    QCOMPARE(type.addressDefinition.type, Model::TypedValue::Integer);
    // A default address is an integer from 0 to 65534, with both ends really set, as hasLimits()
    // confirms.
    QCOMPARE(type.addressDefinition.integerLimits().min, 0);
    QCOMPARE(type.addressDefinition.integerLimits().max, 65534);
    QVERIFY(type.addressDefinition.hasLimits());
    QCOMPARE(type.name, u"No name"_s);
    QCOMPARE(type.description, u"No description"_s);
    QCOMPARE(type.commonType, u"unknown"_s);
    QCOMPARE(type.locale, u"ru_RU"_s);
    // In mustache syntax this prints the name in parentheses if there is one and the url
    // otherwise. With name "Hall" and address 5 it reads "(Hall): 5"; without a name, "Lamp.qml:
    // 5".
    QCOMPARE(
            type.entryString,
            u"{{#data.name}}({{.}}){{/data.name}}{{^data.name}}{{url}}{{/data.name}}: {{address}}"_s);
    QVERIFY(type.hasRadio);
    QVERIFY(type.radioWhitelist.isEmpty());
    QVERIFY(type.addressExtensions.isEmpty());
    QVERIFY(type.subNames.isEmpty());
    QVERIFY(type.tags.isEmpty());
    QVERIFY(type.parameters.empty());
    QVERIFY(type.state.empty());
    QVERIFY(type.functions.empty());
    // The url is empty, so the interface stays empty too.
    QVERIFY(type.statistics.interface.isEmpty());
    QCOMPARE(type.statistics.group, DeviceTypeInfo::Statistics::Group::None);
    QVERIFY(type.statistics.fields.empty());
}

// An empty interface takes the type's own url, while a given one is kept, so DaliLamp.qml can
// report under the interface of Lamp.qml. With both empty there is nothing to fill in.
void tst_DeviceTypeInfo::constructorFillsStatisticsInterface_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("interface");
    QTest::addColumn<QUrl>("expected");

    QTest::addRow("own url") << QUrl(u"Lamp.qml"_s) << QUrl() << QUrl(u"Lamp.qml"_s);
    QTest::addRow("other interface kept")
            << QUrl(u"DaliLamp.qml"_s) << QUrl(u"Lamp.qml"_s) << QUrl(u"Lamp.qml"_s);
    QTest::addRow("no url") << QUrl() << QUrl() << QUrl();
}

void tst_DeviceTypeInfo::constructorFillsStatisticsInterface()
{
    QFETCH(QUrl, url);
    QFETCH(QUrl, interface);
    QFETCH(QUrl, expected);

    DeviceTypeInfo::Statistics statistics;
    statistics.interface = interface;
    // Zone differs from the default None, which shows that filling in the interface leaves the
    // rest of the statistics alone.
    statistics.group = DeviceTypeInfo::Statistics::Group::Zone;
    // The arguments are matched by position, so they differ from each other or from the defaults:
    // version 1 against sort order 2, a void address against the integer one, and false for
    // hasRadio, which is true by default.
    const DeviceTypeInfo type(url, 1, 2, Model::ValueLimits(Model::TypedValue::Void), u"Имя"_s, {},
                              u"Описание"_s, {u"tile"_s}, u"polling_lamp"_s, u"ru_RU"_s,
                              u"{{address}}"_s, {}, {}, {}, statistics, false,
                              {u"DaliRouter.qml"_s}, {u"busLine"_s});
    QCOMPARE(type.statistics.interface, expected);
    QCOMPARE(type.statistics.group, DeviceTypeInfo::Statistics::Group::Zone);
    // The remaining arguments land in their own fields despite the different order.
    QCOMPARE(type.version, 1);
    QCOMPARE(type.sortOrder, 2);
    QVERIFY(type.addressDefinition.isVoid());
    QVERIFY(!type.hasRadio);
    QCOMPARE(type.radioWhitelist, QSet<QString>{u"DaliRouter.qml"_s});
    QCOMPARE(type.addressExtensions, QSet<QString>{u"busLine"_s});
    QCOMPARE(type.entryString, u"{{address}}"_s);
}

void tst_DeviceTypeInfo::statisticsEquality_data()
{
    using Statistics = DeviceTypeInfo::Statistics;
    using Strategy = Statistics::IntervalStrategy;
    QTest::addColumn<Statistics>("a");
    QTest::addColumn<Statistics>("b");
    QTest::addColumn<bool>("equal");

    const Statistics::Field power{u"power"_s, u"Мощность"_s, u"int"_s, Strategy::Average};
    const Statistics::Field energy{u"power_accum"_s, u"Энергия"_s, u"double"_s, Strategy::Latest};
    // The order of the fields, power before energy, is part of the value, as the reordered row
    // shows.
    const Statistics base{QUrl(u"Lamp.qml"_s), Statistics::Group::Zone, {power, energy}};

    QTest::addRow("same") << base << base << true;
    Statistics other = base;
    other.fields = {energy, power};
    QTest::addRow("fields reordered") << base << other << false;
    // Goes back to base before another change, so that a row differs in one respect and a failure
    // points at that one.
    other = base;
    other.fields.pop_back();
    QTest::addRow("field missing") << base << other << false;
    other = base;
    // Index 1 is energy, whose strategy changes from Latest to Max while its name, description and
    // type stay.
    other.fields[1].intervalStrategy = Strategy::Max;
    QTest::addRow("strategy differs") << base << other << false;
    other = base;
    other.fields[0].description = u"Power"_s;
    QTest::addRow("description differs") << base << other << false;
    other = base;
    other.group = Statistics::Group::None;
    QTest::addRow("group differs") << base << other << false;
    other = base;
    other.interface = QUrl(u"DaliLamp.qml"_s);
    QTest::addRow("interface differs") << base << other << false;
}

void tst_DeviceTypeInfo::statisticsEquality()
{
    QFETCH(DeviceTypeInfo::Statistics, a);
    QFETCH(DeviceTypeInfo::Statistics, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void tst_DeviceTypeInfo::lookupByUrl()
{
    QHash<QUrl, DeviceTypeInfo> types;
    // The short constructor takes the url and the version and leaves the other fields at their
    // defaults, so the name is set afterwards.
    DeviceTypeInfo lamp(QUrl(u"Lamp.qml"_s), 1);
    lamp.name = u"Светильник"_s;
    types.insert(lamp.url, lamp);

    QCOMPARE(types.value(QUrl(u"Lamp.qml"_s)).name, u"Светильник"_s);
    // QHash::value() returns a default record for an unknown key and inserts nothing. The caller
    // sees a miss by the empty url, not by the name, which reads "No name".
    const DeviceTypeInfo missing = types.value(QUrl(u"Beacon.qml"_s));
    QVERIFY(missing.url.isEmpty());
    QCOMPARE(missing.name, u"No name"_s);
    QCOMPARE(missing.version, 0);
    QCOMPARE(missing.commonType, u"unknown"_s);
    QCOMPARE(missing.addressDefinition.integerLimits().max, 65534);
}

void tst_DeviceTypeInfo::nestedDefaults()
{
    const DeviceTypeInfo::Parameter parameter;
    QCOMPARE(parameter.access, DeviceTypeInfo::Access::InOut);
    QCOMPARE(parameter.visibility.op, DeviceTypeInfo::VisibilityCondition::Op::None);
    QVERIFY(parameter.visibility.property.isEmpty());
    QVERIFY(!parameter.visibility.value.isValid());
    // A parameter starts with void limits and a void default value, unlike the address definition
    // of a type, which starts as a limited integer.
    QVERIFY(parameter.limits.definition.isVoid());
    QVERIFY(!parameter.limits.definition.hasLimits());
    QVERIFY(parameter.limits.defaultValue.isVoid());

    // The allowed range and the default value are separate: here 0 to 10, with 3 as the default.
    const DeviceTypeInfo::Parameter::Limits limits(Model::ValueLimits::fromIntegerLimits(0, 10),
                                                   Model::TypedValue::fromInteger(3));
    QCOMPARE(limits.definition.integerLimits().max, 10);
    QCOMPARE(limits.defaultValue, Model::TypedValue::fromInteger(3));

    const DeviceTypeInfo::VisibilityCondition condition(
            u"control"_s, DeviceTypeInfo::VisibilityCondition::Op::Equal, true);
    QCOMPARE(condition.property, u"control"_s);
    QCOMPARE(condition.op, DeviceTypeInfo::VisibilityCondition::Op::Equal);
    QCOMPARE(condition.value, QVariant(true));

    // Average applies unless a field asks for something else, so a running total has to name
    // Latest itself, as the energy field above does.
    QCOMPARE(DeviceTypeInfo::Statistics::Field().intervalStrategy,
             DeviceTypeInfo::Statistics::IntervalStrategy::Average);
}

void tst_DeviceTypeInfo::travelsInVariant()
{
    // Comes first because the two fromName lookups succeed for registered names only.
    Model::registerDeviceMetaTypes();
    QVERIFY(QMetaType::fromName("Model::DeviceTypeInfo").isValid());
    QVERIFY(QMetaType::fromName("std::vector<Model::DeviceTypeInfo>").isValid());
    QCOMPARE(QMetaType::fromType<Model::DeviceTypeInfo>().name(), "Model::DeviceTypeInfo");
    QCOMPARE(QMetaType::fromType<std::vector<Model::DeviceTypeInfo>>().name(),
             "std::vector<Model::DeviceTypeInfo>");

    DeviceTypeInfo lamp(QUrl(u"Lamp.qml"_s), 1);
    const QVariant variant = QVariant::fromValue(std::vector<DeviceTypeInfo>{lamp});
    const auto types = variant.value<std::vector<DeviceTypeInfo>>();
    // Checked before front(), which is undefined on an empty vector; a failed conversion would
    // give exactly that.
    QCOMPARE(types.size(), 1u);
    QCOMPARE(types.front().url, QUrl(u"Lamp.qml"_s));
}

TARVIK_TEST_MAIN(tst_DeviceTypeInfo)
#include "tst_devicetypeinfo.moc"
