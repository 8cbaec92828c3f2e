/*
 * Checks the map conversions of Action, its ParameterDeclaration entries and ActionWrapper, and
 * the step that turns a wrapper into an ActionBlueprintInstance. A declaration consists of a
 * numeric type and a variant holding the data for it, so the tests look at both and at how
 * reading, writing and the constructors keep them in step. Descriptions pass through Qt's
 * translation when read, which one test shows with a small translator of its own. The wrapper
 * tests cover uids in several spellings and the conversion of loosely typed parameters into typed
 * values.
 */
#include "model/action.h"
#include "model/actionblueprintinstance.h"

#include "blueprintcomparison.h"
#include "tarviktest.h"

#include <QJsonDocument>
#include <QTranslator>

#include <limits>

using namespace Model;
using namespace Qt::StringLiterals;

namespace {

// A fixture that does not parse gives an empty map without any message, so a slip in the JSON
// appears as unexpected defaults.
QVariantMap json(const char *text)
{
    return QJsonDocument::fromJson(text).toVariant().toMap();
}

// lowest() is the most negative double, whereas min() would be the smallest positive one. The two
// constants are what the reader uses for a bound that is missing or is no number.
constexpr double lowest = std::numeric_limits<double>::lowest();
constexpr double highest = std::numeric_limits<double>::max();

const QUuid zone1(u"{8459a4b4-3b80-442d-bd20-12fc6e1fd141}"_s);
const QUuid zone2(u"{61c2965f-4b94-482a-a5e4-fb290db9832d}"_s);
const QUuid setPower(u"{00000d9a-0002-0000-0000-000000000002}"_s);

// Stands in for the English catalogue of the default actions.
class DefaultActionsTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Both the context and the source text have to match. The source arrives as UTF-8 bytes
        // and is decoded before comparing, as it holds Cyrillic letters.
        if (qstrcmp(context, "DefaultActions") == 0
            && QString::fromUtf8(sourceText) == u"Задержка, мс"_s)
            return u"Delay, ms"_s;
        // A null string tells Qt that there is no translation here, so the lookup falls back to
        // the source text.
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator() returns false for
    // an empty one. Without this override the QVERIFY around the installation would fail.
    bool isEmpty() const override { return false; }
};

} // namespace

// Only the translation test touches state outside itself, the application's list of translators,
// and it removes its entry again before checking the results.
class tst_ActionMap : public QObject
{
    Q_OBJECT

private slots:
    void declarationConstructors();
    void readDeclaration_data();
    void readDeclaration();
    void writeDeclaration_data();
    void writeDeclaration();
    void declarationDescriptionIsTranslated();
    void actionRoundTrip();
    void actionFromOddMaps();
    void wrapperMap();
    void wrapperToInstance();
    void wrapperParametersInKeyOrder();
};

// The arguments choose the overload, and the overload sets the type: filters give 0, a number 1, a
// text 2, no data 3, a list of types 4, and an explicit quint64 is taken as the type itself.
void tst_ActionMap::declarationConstructors()
{
    const ParameterDeclaration filters(u"sensor"_s, u"Датчик"_s, {u"lux"_s}, {u"address"_s});
    QCOMPARE(filters.type, 0u);
    QCOMPARE(std::get<ParameterDeclaration::DataFilters>(filters.declaration).stateDataFilter,
             QStringList{u"lux"_s});
    QCOMPARE(std::get<ParameterDeclaration::DataFilters>(filters.declaration).persistentDataFilter,
             QStringList{u"address"_s});

    const ParameterDeclaration number(u"power"_s, u"Мощность"_s, 50.0, 0.0, 100.0);
    QCOMPARE(number.type, 1u);
    // std::get throws when the variant holds another alternative, so these lines check the kind of
    // data as well as its value.
    QCOMPARE(std::get<ParameterDeclaration::Number>(number.declaration).maximumValue, 100.0);

    const ParameterDeclaration text(u"name"_s, u"Имя"_s, u"abc"_s);
    QCOMPARE(text.type, 2u);
    QCOMPARE(std::get<ParameterDeclaration::Text>(text.declaration).defaultValue, u"abc"_s);

    const ParameterDeclaration bare(u"zones"_s, u"Зоны"_s);
    QCOMPARE(bare.type, 3u);
    // The types 3 and 7 have no data of their own but hold an empty DataFilters. The alternative
    // held is therefore not enough to recognise type 0; the number has to be looked at.
    QVERIFY(std::holds_alternative<ParameterDeclaration::DataFilters>(bare.declaration));

    // The QStringList is spelled out to select the overload for type filters; the braced lists in
    // the first case go to the one with two filters.
    const ParameterDeclaration types(u"device"_s, u"Устройство"_s, QStringList{u"Lamp"_s});
    QCOMPARE(types.type, 4u);
    QCOMPARE(std::get<ParameterDeclaration::TypeFilter>(types.declaration).typeFilter,
             QStringList{u"Lamp"_s});

    // The cast to quint64 picks the overload that takes the type, as a plain int would first need
    // a conversion.
    const ParameterDeclaration kind(u"k"_s, u"d"_s, quint64(7));
    QCOMPARE(kind.type, 7u);
    QVERIFY(std::get<ParameterDeclaration::DataFilters>(kind.declaration)
                    .stateDataFilter.isEmpty());
}

void tst_ActionMap::readDeclaration_data()
{
    QTest::addColumn<QVariantMap>("map");
    QTest::addColumn<quint64>("type");
    QTest::addColumn<QVariant>("data"); // the fields of the kind, as a list

    // A missing bound means unlimited: the widest range a double can hold is filled in.
    QTest::addRow("number without bounds")
            << json(R"({"identificator": "power", "type": 1, "defaultValue": 40})") << quint64(1)
            << QVariant(QVariantList{40.0, lowest, highest});
    // "7.5" converts and is used. "abc" does not: as the default value it gives 0, as the minimum
    // it gives the lowest double, just as if the key were missing.
    QTest::addRow("number from text") << json(
            R"({"type": 1, "defaultValue": "abc", "minimumValue": "abc", "maximumValue": "7.5"})")
                                      << quint64(1) << QVariant(QVariantList{0.0, lowest, 7.5});
    // Without a type the declaration reads as type 0, so the filters are taken over.
    QTest::addRow("no type reads filters")
            << json(R"({"stateDataFilter": ["lux"], "persistentDataFilter": ["a", "b"]})")
            << quint64(0)
            << QVariant(QVariantList{QStringList{u"lux"_s}, QStringList{u"a"_s, u"b"_s}});
    QTest::addRow("filters missing") << json(R"({"type": 0})") << quint64(0)
                                     << QVariant(QVariantList{QStringList(), QStringList()});
    QTest::addRow("text") << json(R"({"type": 2, "defaultValue": "x"})") << quint64(2)
                          << QVariant(QVariantList{u"x"_s});
    // The type decides which fields are read. Data belonging to other types is dropped, though it
    // is present in the map.
    QTest::addRow("kind 3 ignores data")
            << json(R"({"type": 3, "defaultValue": "x", "stateDataFilter": ["lux"]})") << quint64(3)
            << QVariant(QVariantList{QStringList(), QStringList()});
    QTest::addRow("kind 7 ignores data")
            << json(R"({"type": 7, "typeFilter": ["Lamp"]})") << quint64(7)
            << QVariant(QVariantList{QStringList(), QStringList()});
    QTest::addRow("type filter") << json(R"({"type": 4, "typeFilter": ["Lamp", "Relvo16"]})")
                                 << quint64(4)
                                 << QVariant(QVariantList{QStringList{u"Lamp"_s, u"Relvo16"_s}});
    // Text that is no number converts to 0, which again means filters: the state filter is read
    // and the absent one is empty.
    QTest::addRow("type not a number")
            << json(R"({"type": "one", "stateDataFilter": ["lux"]})") << quint64(0)
            << QVariant(QVariantList{QStringList{u"lux"_s}, QStringList()});
}

void tst_ActionMap::readDeclaration()
{
    QFETCH(QVariantMap, map);
    QFETCH(quint64, type);
    QFETCH(QVariant, data);

    const ParameterDeclaration declaration = ParameterDeclaration::fromVariant(map);
    QCOMPARE(declaration.type, type);
    // The expected fields are a flat list in the order in which the visitor below lists them.
    const QVariantList expected = data.toList();
    QVariantList actual;
    std::visit(
            [&actual](const auto &held) {
                using Held = std::decay_t<decltype(held)>;
                // Turns whichever alternative is held into a list: two entries for filters, three
                // for a number, one for a text or a type filter. The last branch takes what
                // remains, so a further alternative without a typeFilter member would not compile.
                if constexpr (std::is_same_v<Held, ParameterDeclaration::DataFilters>)
                    actual = {held.stateDataFilter, held.persistentDataFilter};
                else if constexpr (std::is_same_v<Held, ParameterDeclaration::Number>)
                    actual = {held.defaultValue, held.minimumValue, held.maximumValue};
                else if constexpr (std::is_same_v<Held, ParameterDeclaration::Text>)
                    actual = {held.defaultValue};
                else
                    actual = {held.typeFilter};
            },
            declaration.declaration);
    // Types 0, 3 and 7 can give the same two empty lists here, so the comparison of the type above
    // is what tells them apart.
    QCOMPARE(actual, expected);
}

void tst_ActionMap::writeDeclaration_data()
{
    QTest::addColumn<ParameterDeclaration>("declaration");
    QTest::addColumn<QByteArray>("expected");

    // JSON objects are written with sorted keys, so the expected texts are alphabetical and can be
    // compared byte for byte.
    QTest::addRow("filters")
            << ParameterDeclaration(u"s"_s, u"d"_s, {u"lux"_s}, {})
            << QByteArray(
                       R"({"description":"d","identificator":"s","persistentDataFilter":[],"stateDataFilter":["lux"],"type":0})");
    // The bounds filled in while reading are written out in full and do not disappear again. They
    // are finite, so JSON can hold them; an infinity would be written as null.
    QTest::addRow("number bounds read back")
            << ParameterDeclaration::fromVariant(json(R"({"identificator": "p", "type": 1})"))
            << QByteArray(
                       R"({"defaultValue":0,"description":"","identificator":"p","maximumValue":1.7976931348623157e+308,"minimumValue":-1.7976931348623157e+308,"type":1})");
    QTest::addRow("text")
            << ParameterDeclaration(u"t"_s, u"d"_s, u"abc"_s)
            << QByteArray(
                       R"({"defaultValue":"abc","description":"d","identificator":"t","type":2})");
    QTest::addRow("kind 3") << ParameterDeclaration(u"z"_s, u"d"_s)
                            << QByteArray(R"({"description":"d","identificator":"z","type":3})");
    // The typeFilter was ignored on reading, so it is not there when the declaration is written
    // again.
    QTest::addRow("kind 7 read") << ParameterDeclaration::fromVariant(
            json(R"({"identificator": "z", "type": 7, "typeFilter": ["Lamp"]})"))
                                 << QByteArray(
                                            R"({"description":"","identificator":"z","type":7})");
    QTest::addRow("type filter")
            << ParameterDeclaration(u"d"_s, u"d"_s, QStringList{u"Lamp"_s})
            << QByteArray(
                       R"({"description":"d","identificator":"d","type":4,"typeFilter":["Lamp"]})");
}

void tst_ActionMap::writeDeclaration()
{
    QFETCH(ParameterDeclaration, declaration);
    QFETCH(QByteArray, expected);

    const QVariant written = declaration.toVariant();
    QCOMPARE(QJsonDocument::fromVariant(written).toJson(QJsonDocument::Compact), expected);
    // The JSON text looks the same for any integer type, so the type inside the variant needs a
    // check of its own; quint64 is the same type as qulonglong.
    QCOMPARE(written.toMap().value(u"type"_s).metaType(), QMetaType::fromType<qulonglong>());
}

void tst_ActionMap::declarationDescriptionIsTranslated()
{
    const QVariantMap map = json(R"({"identificator": "delay", "description": "Задержка, мс",
                                     "type": 1})");
    // With no translator installed the source text comes through unchanged.
    QCOMPARE(ParameterDeclaration::fromVariant(map).description, u"Задержка, мс"_s);

    DefaultActionsTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Both declarations are read while the translator is installed, because that is when the text
    // is looked up.
    const ParameterDeclaration declaration = ParameterDeclaration::fromVariant(map);
    const ParameterDeclaration untranslated
            = ParameterDeclaration::fromVariant(json(R"({"description": "Мощность", "type": 3})"));
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(declaration.description, u"Delay, ms"_s);
    // The translation replaces the source text in the declaration. It is what gets written, even
    // now that the translator is gone.
    QCOMPARE(declaration.toVariant().toMap().value(u"description"_s), QVariant(u"Delay, ms"_s));
    // The translator has no entry for this text, so the original remains.
    QCOMPARE(untranslated.description, u"Мощность"_s);
}

void tst_ActionMap::actionRoundTrip()
{
    // One parameter with data and one without, so both shapes pass through the JSON.
    const Action action(QUuid(u"{00000d9a-0001-0000-0000-000000000001}"_s),
                        u"Установить мощность"_s, u"setPower(params.power)"_s, u"Свет"_s,
                        {ParameterDeclaration(u"power"_s, u"Мощность"_s, 50.0, 0.0, 100.0),
                         ParameterDeclaration(u"zones"_s, u"Зоны"_s)});
    const QVariantMap map = action.toVariant().toMap();
    // The action's uid is written as text in braces, not as a QUuid value.
    QCOMPARE(map.value(u"uid"_s), QVariant(u"{00000d9a-0001-0000-0000-000000000001}"_s));
    QCOMPARE(map.keys(), (QStringList{u"category"_s, u"name"_s, u"parametersDeclaration"_s,
                                      u"script"_s, u"uid"_s}));

    const QVariant stored
            = QJsonDocument::fromJson(QJsonDocument::fromVariant(map).toJson()).toVariant();
    const Action back = Action::fromVariant(stored);
    QCOMPARE(back.uid, action.uid);
    QCOMPARE(back.name, action.name);
    QCOMPARE(back.script, action.script);
    QCOMPARE(back.category, action.category);
    // Checked before indexing; a wrong count ends the test here.
    QCOMPARE(back.parametersDeclaration.size(), 2u);
    QCOMPARE(back.parametersDeclaration[0].identificator, u"power"_s);
    // Also proves that the type survived, since std::get would throw if the declaration had been
    // read as another kind.
    QCOMPARE(std::get<ParameterDeclaration::Number>(back.parametersDeclaration[0].declaration)
                     .defaultValue,
             50.0);
    QCOMPARE(back.parametersDeclaration[1].type, 3u);
}

void tst_ActionMap::actionFromOddMaps()
{
    // An invalid variant reads as an empty action and not as an error.
    const Action empty = Action::fromVariant(QVariant());
    QVERIFY(empty.uid.isNull());
    QVERIFY(empty.parametersDeclaration.empty());

    const Action odd = Action::fromVariant(json(
            R"({"uid": "00000d9a-0001-0000-0000-000000000001", "parametersDeclaration": [5, "x"]})"));
    QCOMPARE(odd.uid, QUuid(u"{00000d9a-0001-0000-0000-000000000001}"_s));
    // The entries 5 and "x" are no maps, yet they are kept as default declarations of type 0, so
    // the number of parameters stays at two.
    QCOMPARE(odd.parametersDeclaration.size(), 2u);
    QCOMPARE(odd.parametersDeclaration[0].type, 0u);
    QVERIFY(odd.parametersDeclaration[1].identificator.isEmpty());
}

void tst_ActionMap::wrapperMap()
{
    const ActionWrapper wrapper = ActionWrapper::fromVariant(json(R"({
        "action": "{00000d9a-0002-0000-0000-000000000002}",
        "controlledZones": ["{8459a4b4-3b80-442d-bd20-12fc6e1fd141}",
                            "8459a4b4-3b80-442d-bd20-12fc6e1fd141"],
        "passedParameters": {"power": 40}})"));
    QCOMPARE(wrapper.action, setPower);
    // The same uid with and without braces counts as one zone.
    QCOMPARE(wrapper.controlledZones, QSet<QUuid>{zone1});
    QCOMPARE(wrapper.passedParameters.value(u"power"_s).toInt(), 40);

    const QVariantMap map = wrapper.toVariant().toMap();
    // A wrapper writes its uids as text, while ActionBlueprintInstance puts a QUuid value into its
    // map.
    QCOMPARE(map.value(u"action"_s), QVariant(setPower.toString(QUuid::WithBraces)));
    QCOMPARE(map.value(u"controlledZones"_s).toStringList(),
             QStringList{zone1.toString(QUuid::WithBraces)});
    QCOMPARE(map.value(u"passedParameters"_s).toMap(), wrapper.passedParameters);

    const ActionWrapper bad = ActionWrapper::fromVariant(
            json(R"({"action": "power", "controlledZones": ["zone one"]})"));
    QVERIFY(bad.action.isNull());
    // A zone that cannot be read is not left out: it stays in the set as a null uid. The
    // unreadable action likewise becomes null.
    QCOMPARE(bad.controlledZones, QSet<QUuid>{QUuid()});
    QVERIFY(bad.passedParameters.isEmpty());
}

void tst_ActionMap::wrapperToInstance()
{
    // As a legacy document hands the wrapper over: the power as an int.
    const QVariantMap map{{u"action"_s, setPower.toString()},
                          {u"controlledZones"_s,
                           QVariantList{zone1.toString(), zone2.toString(QUuid::WithoutBraces)}},
                          {u"passedParameters"_s, QVariantMap{{u"power"_s, 40}}}};

    // The action uid becomes the blueprint, the controlled zones become the zones, and each passed
    // parameter becomes a property.
    const ActionBlueprintInstance instance = ActionWrapper::fromVariant(map).toBlueprintInstance();
    QCOMPARE(instance.blueprint, setPower);
    QCOMPARE(instance.zones, (QSet<QUuid>{zone1, zone2}));
    QCOMPARE(instance.properties.size(), 1u);
    // The parameter name becomes a property without node or control, and the int 40 becomes an
    // Integer value.
    BlueprintComparison::compareValues(
            instance.properties[0],
            ExposedPropertyValue(QUuid(), u"power"_s, TypedValue::fromInteger(40), std::nullopt));
    QCOMPARE(instance.propertyValue(u"power"_s)->value, TypedValue::fromInteger(40));

    QVERIFY(ActionWrapper().toBlueprintInstance().properties.empty());
}

void tst_ActionMap::wrapperParametersInKeyOrder()
{
    ActionWrapper wrapper;
    // Entered as b, a, c, but a QVariantMap iterates in key order, so the properties have to come
    // out as a, b, c.
    wrapper.passedParameters = {{u"b"_s, u"text"_s}, {u"a"_s, 2.5}, {u"c"_s, QStringList{u"x"_s}}};

    const ActionBlueprintInstance instance = wrapper.toBlueprintInstance();
    // The count includes the parameter that cannot be converted, so no name is lost.
    QCOMPARE(instance.properties.size(), 3u);
    QCOMPARE(instance.properties[0].property, u"a"_s);
    QCOMPARE(instance.properties[0].value, TypedValue::fromDouble(2.5));
    QCOMPARE(instance.properties[1].property, u"b"_s);
    QCOMPARE(instance.properties[1].value, TypedValue::fromString(u"text"_s));
    // A value that fits no type is carried along as Void.
    QCOMPARE(instance.properties[2].property, u"c"_s);
    QVERIFY(instance.properties[2].value.isVoid());
}

TARVIK_TEST_MAIN(tst_ActionMap)
#include "tst_actionmap.moc"
