/*
 * Checks how DeviceTypeInfo is built from JSON descriptors, translated, turned into the map for
 * clients and asked for default values. Descriptors come from fixture files under devicetypes or
 * from inline JSON, and both pass through json() into a QVariantMap for fromDescriptorFile(). A
 * translation is applied afterwards and changes the finished object in place, so a test that
 * compares both languages reads the main file twice. Slots with a _data partner run once per row
 * of its table. The tests share no mutable state, but a broken or missing fixture aborts the whole
 * program instead of failing one test.
 */
#include "model/devicetypeinfo.h"

#include "tarviktest.h"

#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;
using Model::DeviceTypeInfo;
using Model::TypedValue;
using Model::ValueLimits;

namespace {

// Takes UTF-8 text, as fromJson() requires, so the Cyrillic in the inline fixtures relies on this
// source being stored as UTF-8.
QVariantMap json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Without this check a typo in a fixture would give an empty map, and the tests that expect
    // fallback values could pass for the wrong reason.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", qPrintable(error.errorString()));
    // A document whose root is an array gives an empty map here, so fixtures need an object at the
    // root.
    return document.toVariant().toMap();
}

QVariantMap descriptorFile(const QString &name)
{
    // QFINDTESTDATA gives an empty path when it finds nothing; open() then fails and the message
    // below names the fixture.
    const QString path = QFINDTESTDATA(u"devicetypes/"_s + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return json(file.readAll());
}

// As the devices controller does it: the Russian type from the main file, each further
// language a copy with its translation file applied.
DeviceTypeInfo translated(const QString &type)
{
    // The main file has to be read first, because applyTranslation() only modifies an existing
    // object. Both files are found by type name: Lamp needs Lamp.json and Lamp_en.json.
    DeviceTypeInfo info = DeviceTypeInfo::fromDescriptorFile(descriptorFile(type + u".json"_s));
    DeviceTypeInfo::applyTranslation(info, descriptorFile(type + u"_en.json"_s));
    return info;
}

// Looks an entry up by identificator, so a test need not depend on the order in the file; the
// first match wins. The result refers into the given vector, so pass one that outlives it, not a
// temporary.
const DeviceTypeInfo::Parameter &entry(const std::vector<DeviceTypeInfo::Parameter> &entries,
                                       const QString &identificator)
{
    for (const auto &entry : entries) {
        if (entry.identificator == identificator)
            return entry;
    }
    // qFatal() does not return, which is why no return statement follows.
    qFatal("no entry %s", qPrintable(identificator));
}

// Gives one text per entry in list order. An entry without a description adds an empty string
// instead of being skipped, so a missing text shows up as a difference and does not shift the
// others.
QStringList descriptions(const QVariantList &entries)
{
    QStringList texts;
    for (const QVariant &entry : entries)
        texts.append(entry.toMap().value(u"description"_s).toString());
    return texts;
}

// The exact key set expected in the client map, neither more nor less. A key added to or removed
// from toVariant() has to be changed here too; the order is free, as both sides are sorted before
// the comparison.
const QStringList clientMapKeys{u"url"_s,
                                u"version"_s,
                                u"sortOrder"_s,
                                u"addressDefinition"_s,
                                u"name"_s,
                                u"subNames"_s,
                                u"description"_s,
                                u"tags"_s,
                                u"commonType"_s,
                                u"locale"_s,
                                u"entryString"_s,
                                u"parameters"_s,
                                u"state"_s,
                                u"functions"_s,
                                u"statistics"_s,
                                u"hasRadio"_s,
                                u"radioWhitelist"_s,
                                u"addressExtensions"_s};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order of
// declaration. A slot named like another plus _data is not a test of its own but fills the table
// for that other one, so the two must be renamed together.
class tst_DeviceTypeDescriptorFile : public QObject
{
    Q_OBJECT

private slots:
    void readsLamp();
    void translatesLamp();
    void clientMapInBothLanguages_data();
    void clientMapInBothLanguages();
    void clientMapReadsBack();
    void translatesChoicesDefaultsFunctionsAndModels();
    void absentKeys();
    void addressDefinition_data();
    void addressDefinition();
    void unconvertibleValues();
    void translationWithoutLocaleOrEntryString();
    void translationLeavesMismatchedItems_data();
    void translationLeavesMismatchedItems();
    void translationDefaults_data();
    void translationDefaults();
    void translatedStatisticsNeedsSameNameAndText();
    void knownType_data();
    void knownType();
    void defaultValues();
};

void tst_DeviceTypeDescriptorFile::readsLamp()
{
    const DeviceTypeInfo lamp = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"Lamp.json"_s));
    QCOMPARE(lamp.url, QUrl(u"Lamp.qml"_s));
    QCOMPARE(lamp.version, 1);
    QCOMPARE(lamp.sortOrder, 0);
    // This range is also the fallback that absentKeys() expects without the key. The DALI row of
    // addressDefinition_data() covers a range that can only come from the descriptor.
    QCOMPARE(lamp.addressDefinition, ValueLimits::fromIntegerLimits(0, 65534));
    QCOMPARE(lamp.name, u"Светильник"_s);
    QCOMPARE(lamp.subNames.size(), 3);
    QCOMPARE(lamp.description, u"Управляемый, диммируемый светильник"_s);
    QCOMPARE(lamp.tags, QStringList{u"tile"_s});
    QCOMPARE(lamp.commonType, u"polling_lamp"_s);
    QCOMPARE(lamp.locale, u"ru_RU"_s);
    QCOMPARE(lamp.entryString,
             u"{{data.name}}{{^data.name}}Светильник{{/data.name}}: {{address}}"_s);
    QVERIFY(lamp.hasRadio);
    // The outer parentheses keep the commas between the braces from being taken as further macro
    // arguments. As a set, the list may be reordered in the fixture without breaking the test.
    QCOMPARE(lamp.radioWhitelist,
             (QSet<QString>{u"SerialLoRaRouter.qml"_s, u"MRFUSBRouter.qml"_s, u"RS485Router.qml"_s,
                            u"DemoRouter.qml"_s, u"RS485TCPRouter.qml"_s}));
    QVERIFY(lamp.addressExtensions.isEmpty());
    QVERIFY(lamp.functions.empty());

    // The std::vector members have an unsigned size, hence 3u, while the Qt lists above have a
    // signed one. The size is checked before indexing because a failed QCOMPARE leaves the
    // function.
    QCOMPARE(lamp.parameters.size(), 3u);
    const auto &repeat = lamp.parameters[0];
    QCOMPARE(repeat.identificator, u"repeatInterval"_s);
    // The upper bound does not fit in 32 bits, hence the LL suffix. The input hint is part of the
    // limits, not of the parameter, so it is set on the expected value before comparing.
    ValueLimits interval = ValueLimits::fromIntegerLimits(1000, 9007199254740991LL);
    interval.setInputHint(Model::InputHint::IntervalMs);
    QCOMPARE(repeat.limits.definition, interval);
    QCOMPARE(repeat.limits.defaultValue, TypedValue::fromInteger(15000));
    // Indexing instead of calling entry() also pins that parameters keep the order of the file.
    QCOMPARE(lamp.parameters[1].identificator, u"useSwitch"_s);
    QCOMPARE(lamp.parameters[2].identificator, u"pollingEnabled"_s);
    for (const auto &parameter : lamp.parameters) {
        QCOMPARE(parameter.access, DeviceTypeInfo::Access::InOut);
        QCOMPARE(parameter.visibility.op, DeviceTypeInfo::VisibilityCondition::Op::None);
    }

    QCOMPARE(lamp.state.size(), 3u);
    // The numeric kind matters as well as the value: the first state entry has double limits and a
    // double default, the third integer limits.
    QCOMPARE(lamp.state[0].limits.definition, ValueLimits::fromDoubleLimits(0, 100));
    QCOMPARE(lamp.state[0].limits.defaultValue, TypedValue::fromDouble(100));
    QCOMPARE(lamp.state[0].access, DeviceTypeInfo::Access::InOut);
    QCOMPARE(lamp.state[1].access, DeviceTypeInfo::Access::Out);
    QCOMPARE(lamp.state[2].limits.definition, ValueLimits::fromIntegerLimits(-200, 200));

    QCOMPARE(lamp.statistics.group, DeviceTypeInfo::Statistics::Group::Zone);
    QCOMPARE(lamp.statistics.interface, QUrl(u"Lamp.qml"_s));
    QCOMPARE(lamp.statistics.fields.size(), 1u);
    QCOMPARE(lamp.statistics.fields[0].name, u"power"_s);
    QCOMPARE(lamp.statistics.fields[0].description, u"Мощность, %"_s);
    // The type of a statistics field is plain text, unlike the typed limits of parameters and
    // state.
    QCOMPARE(lamp.statistics.fields[0].type, u"int"_s);
    QCOMPARE(lamp.statistics.fields[0].intervalStrategy,
             DeviceTypeInfo::Statistics::IntervalStrategy::Average);
}

void tst_DeviceTypeDescriptorFile::translatesLamp()
{
    // Read separately from the translated object, so the comparisons below have a copy that no
    // translation has touched.
    const DeviceTypeInfo russian
            = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"Lamp.json"_s));
    const DeviceTypeInfo english = translated(u"Lamp"_s);

    QCOMPARE(english.name, u"Lamp"_s);
    QCOMPARE(english.description, u"Controllable, dimmable lamp"_s);
    QCOMPARE(english.locale, u"en_GB"_s);
    QCOMPARE(english.entryString, u"{{data.name}}{{^data.name}}Lamp{{/data.name}}: {{address}}"_s);
    QCOMPARE(entry(english.parameters, u"repeatInterval"_s).description,
             u"Control repeat interval"_s);
    QCOMPARE(entry(english.state, u"rssidBm"_s).description, u"Signal level, dBm"_s);
    QCOMPARE(english.statistics.fields[0].description, u"Power, %"_s);

    // Everything but the texts stays as the main file has it.
    QCOMPARE(english.url, russian.url);
    QCOMPARE(english.version, russian.version);
    QCOMPARE(english.addressDefinition, russian.addressDefinition);
    QCOMPARE(english.radioWhitelist, russian.radioWhitelist);
    QCOMPARE(english.tags, russian.tags);
    QCOMPARE(english.commonType, russian.commonType);
    // Must come before the loop: it keeps the index within both vectors, and it shows that the
    // translation neither added nor dropped a parameter.
    QCOMPARE(english.parameters.size(), russian.parameters.size());
    for (size_t i = 0; i < english.parameters.size(); ++i) {
        QCOMPARE(english.parameters[i].limits.definition, russian.parameters[i].limits.definition);
        QCOMPARE(english.parameters[i].limits.defaultValue,
                 russian.parameters[i].limits.defaultValue);
    }
    QCOMPARE(english.statistics.group, russian.statistics.group);
    QCOMPARE(english.statistics.fields[0].type, russian.statistics.fields[0].type);
    // Holds for Lamp because its parameter defaults are a number and two booleans. Text defaults
    // may differ by language, as the greeting of DaliLamp does.
    QCOMPARE(DeviceTypeInfo::defaultParameterValues(english),
             DeviceTypeInfo::defaultParameterValues(russian));
}

// Each row streams its values in the order of the columns. The functionTexts column is flat: a
// function's description is followed by those of its parameters, so the single DaliLamp function
// with one parameter gives two texts. The entryFallback column holds the text an entry shows when
// data.name is empty.
void tst_DeviceTypeDescriptorFile::clientMapInBothLanguages_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameterTexts");
    QTest::addColumn<QStringList>("stateTexts");
    QTest::addColumn<QStringList>("functionTexts");
    QTest::addColumn<QString>("statisticsText");
    QTest::addColumn<QStringList>("subNames");
    QTest::addColumn<QString>("entryFallback");

    QTest::addRow("Lamp ru_RU") << u"Lamp"_s << false << u"ru_RU"_s << u"Светильник"_s
                                << QStringList{u"Интервал повтора управления"_s,
                                               u"Использовать выключатель"_s, u"Опрос включен"_s}
                                << QStringList{u"Мощность"_s, u"Ошибки"_s,
                                               u"Уровень сигнала, дБм"_s}
                                << QStringList() << u"Мощность, %"_s
                                << QStringList{u"СВ-1"_s, u"СВ-2"_s, u"СВ-3"_s} << u"Светильник"_s;
    // The sub-names stay the same in both Lamp rows, while the DaliLamp rows expect translated
    // ones.
    QTest::addRow("Lamp en_GB") << u"Lamp"_s << true << u"en_GB"_s << u"Lamp"_s
                                << QStringList{u"Control repeat interval"_s,
                                               u"Use the wall switch"_s, u"Polling enabled"_s}
                                << QStringList{u"Power"_s, u"Errors"_s, u"Signal level, dBm"_s}
                                << QStringList() << u"Power, %"_s
                                << QStringList{u"СВ-1"_s, u"СВ-2"_s, u"СВ-3"_s} << u"Lamp"_s;
    QTest::addRow("DaliLamp ru_RU")
            << u"DaliLamp"_s << false << u"ru_RU"_s << u"Светильник DALI"_s
            << QStringList{u"Линия шины"_s, u"Кривая диммирования"_s, u"Подпись"_s}
            << QStringList{u"Уровни"_s} << QStringList{u"Мигнуть"_s, u"Число миганий"_s}
            << u"Мощность, %"_s << QStringList{u"ДАЛИ-40"_s, u"ДАЛИ-60"_s} << u"Светильник DALI"_s;
    QTest::addRow("DaliLamp en_GB")
            << u"DaliLamp"_s << true << u"en_GB"_s << u"DALI lamp"_s
            << QStringList{u"Bus line"_s, u"Dimming curve"_s, u"Caption"_s}
            << QStringList{u"Levels"_s} << QStringList{u"Blink"_s, u"Number of blinks"_s}
            << u"Power, %"_s << QStringList{u"DALI-40"_s, u"DALI-60"_s} << u"DALI lamp"_s;
}

void tst_DeviceTypeDescriptorFile::clientMapInBothLanguages()
{
    // QFETCH finds a column by the variable name and checks its type, so both must match the
    // addColumn() calls.
    QFETCH(QString, type);
    QFETCH(bool, english);
    QFETCH(QString, locale);
    QFETCH(QString, name);
    QFETCH(QStringList, parameterTexts);
    QFETCH(QStringList, stateTexts);
    QFETCH(QStringList, functionTexts);
    QFETCH(QString, statisticsText);
    QFETCH(QStringList, subNames);
    QFETCH(QString, entryFallback);

    const DeviceTypeInfo info
            = english ? translated(type)
                      : DeviceTypeInfo::fromDescriptorFile(descriptorFile(type + u".json"_s));
    const QVariant variant = DeviceTypeInfo::toVariant(info);
    // Checked before toMap(), which would turn a variant of an unsuitable type into an empty map
    // and hide the cause.
    QCOMPARE(variant.metaType(), QMetaType::fromType<QVariantMap>());
    const QVariantMap map = variant.toMap();

    QStringList keys = map.keys();
    QStringList expectedKeys = clientMapKeys;
    keys.sort();
    // The map returns its keys sorted already, but the expected list is written in descriptor
    // order and needs sorting to be comparable.
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);

    QCOMPARE(map.value(u"locale"_s).toString(), locale);
    QCOMPARE(map.value(u"name"_s).toString(), name);
    QCOMPARE(map.value(u"subNames"_s).toStringList(), subNames);
    QCOMPARE(descriptions(map.value(u"parameters"_s).toList()), parameterTexts);
    QCOMPARE(descriptions(map.value(u"state"_s).toList()), stateTexts);
    // Rebuilds the flat form of the functionTexts column. For DaliLamp in English this gives
    // Blink, then Number of blinks; for Lamp the list stays empty.
    QStringList functions;
    for (const QVariant &function : map.value(u"functions"_s).toList()) {
        functions.append(function.toMap().value(u"description"_s).toString());
        functions.append(descriptions(function.toMap().value(u"parameters"_s).toList()));
    }
    QCOMPARE(functions, functionTexts);
    const QVariantList fields = map.value(u"statistics"_s).toMap().value(u"fields"_s).toList();
    // Only the first field is compared here; the second one of DaliLamp is checked in
    // translatesChoicesDefaultsFunctionsAndModels().
    QCOMPARE(fields.front().toMap().value(u"description"_s).toString(), statisticsText);
    // arg() replaces only %1 and leaves the double braces alone. With the fallback Lamp the result
    // is {{data.name}}{{^data.name}}Lamp{{/data.name}}: {{address}}.
    QCOMPARE(map.value(u"entryString"_s).toString(),
             u"{{data.name}}{{^data.name}}%1{{/data.name}}: {{address}}"_s.arg(entryFallback));
    QCOMPARE(map.value(u"hasRadio"_s), QVariant(true));
    QCOMPARE(map.value(u"url"_s).toString(), type + u".qml"_s);
}

// Guards the round trip from object to client map and back: whatever toVariant() writes,
// fromDescriptorFile() must understand. DaliLamp is used since it has what Lamp lacks, such as a
// function, a choice, a visibility condition and an address extension.
void tst_DeviceTypeDescriptorFile::clientMapReadsBack()
{
    const DeviceTypeInfo dali = translated(u"DaliLamp"_s);
    const QVariantMap map = DeviceTypeInfo::toVariant(dali).toMap();

    // The set collapses the repeated gateway and the list follows the set's order.
    QCOMPARE(dali.radioWhitelist, QSet<QString>{u"DaliRouter.qml"_s});
    QCOMPARE(map.value(u"radioWhitelist"_s).toStringList(), QStringList{u"DaliRouter.qml"_s});
    QCOMPARE(map.value(u"addressDefinition"_s).toMap().value(u"type"_s), QVariant(u"integer"_s));
    QCOMPARE(map.value(u"addressDefinition"_s).toMap().value(u"max"_s).toLongLong(), 63);

    // The client map has the form of a main descriptor.
    const DeviceTypeInfo again = DeviceTypeInfo::fromDescriptorFile(
            QJsonDocument::fromVariant(map).toVariant().toMap());
    // The map went through QJsonDocument first, which reduces it to what JSON can hold; a string
    // list, for example, comes back as a list of variants. A value that survives only as a C++
    // type would be lost on the way and noticed here.
    QCOMPARE(again.url, dali.url);
    QCOMPARE(again.version, dali.version);
    // Compared with a literal, not with dali.sortOrder: if reading lost the value, both objects
    // would hold 0 and still be equal. The address extensions and the function default below are
    // literals for the same effect.
    QCOMPARE(again.sortOrder, 3);
    QCOMPARE(again.addressDefinition, dali.addressDefinition);
    QCOMPARE(again.name, dali.name);
    QCOMPARE(again.subNames, dali.subNames);
    QCOMPARE(again.locale, dali.locale);
    QCOMPARE(again.entryString, dali.entryString);
    QCOMPARE(again.radioWhitelist, dali.radioWhitelist);
    QCOMPARE(again.addressExtensions, QSet<QString>{u"busLine"_s});
    QCOMPARE(again.statistics, dali.statistics);
    // The sizes must agree before the loop indexes both vectors.
    QCOMPARE(again.parameters.size(), dali.parameters.size());
    for (size_t i = 0; i < dali.parameters.size(); ++i) {
        QCOMPARE(again.parameters[i].description, dali.parameters[i].description);
        QCOMPARE(again.parameters[i].limits.definition, dali.parameters[i].limits.definition);
        QCOMPARE(again.parameters[i].limits.defaultValue, dali.parameters[i].limits.defaultValue);
        QCOMPARE(again.parameters[i].visibility.op, dali.parameters[i].visibility.op);
    }
    QCOMPARE(again.functions.size(), 1u);
    QCOMPARE(again.functions[0].parameters[0].limits.defaultValue, TypedValue::fromInteger(3));
}

void tst_DeviceTypeDescriptorFile::translatesChoicesDefaultsFunctionsAndModels()
{
    const DeviceTypeInfo dali = translated(u"DaliLamp"_s);

    const auto &curve = entry(dali.parameters, u"curve"_s);
    // The translated items replace the texts only. The default is stored as an enum value, not as
    // text, so it remains 1 after the translation.
    QCOMPARE(curve.limits.definition.enumItems(), (QStringList{u"Logarithmic"_s, u"Linear"_s}));
    QCOMPARE(curve.limits.defaultValue, TypedValue::fromEnum(Model::EnumValue(1)));
    // A string default is text shown to people, so it is translated, while the visibility
    // condition of the same parameter stays in force.
    QCOMPARE(entry(dali.parameters, u"greeting"_s).limits.defaultValue,
             TypedValue::fromString(u"Hello"_s));
    QCOMPARE(entry(dali.parameters, u"greeting"_s).visibility.op,
             DeviceTypeInfo::VisibilityCondition::Op::Equal);
    QCOMPARE(entry(dali.parameters, u"busLine"_s).limits.definition,
             ValueLimits::fromIntegerLimits(0, 3));
    // Translation elements are merged into the existing parameters and not appended; otherwise
    // there would be more than three.
    QCOMPARE(dali.parameters.size(), 3u);

    QCOMPARE(dali.subNames, (QStringList{u"DALI-40"_s, u"DALI-60"_s}));
    QCOMPARE(dali.functions[0].description, u"Blink"_s);
    QCOMPARE(dali.functions[0].parameters[0].description, u"Number of blinks"_s);
    QCOMPARE(dali.functions[0].parameters[0].limits.definition,
             ValueLimits::fromIntegerLimits(1, 10));

    // The url of this type is DaliLamp.qml, so this value shows that an interface given in the
    // descriptor is kept and not replaced by the url.
    QCOMPARE(dali.statistics.interface, QUrl(u"Lamp.qml"_s));
    QCOMPARE(dali.statistics.group, DeviceTypeInfo::Statistics::Group::Zone);
    QCOMPARE(dali.statistics.fields[1].description, u"Energy, Wh"_s);
    QCOMPARE(dali.statistics.fields[1].intervalStrategy,
             DeviceTypeInfo::Statistics::IntervalStrategy::Latest);
    // The limits nest: the inner ones, 0 to 254, apply to each element and the outer numbers to
    // the list.
    QCOMPARE(entry(dali.state, u"levels"_s).limits.definition,
             ValueLimits::fromListLimits(ValueLimits::fromIntegerLimits(0, 254), 0, 2147483647));
}

void tst_DeviceTypeDescriptorFile::absentKeys()
{
    // An empty descriptor is valid input and must give a usable object with these fallbacks.
    // Together, version 0 and the common type unknown make it a type that isKnownType() rejects.
    const DeviceTypeInfo type = DeviceTypeInfo::fromDescriptorFile({});
    QVERIFY(type.url.isEmpty());
    QCOMPARE(type.version, 0);
    QCOMPARE(type.sortOrder, 0);
    QCOMPARE(type.addressDefinition, ValueLimits::fromIntegerLimits(0, 65534));
    QCOMPARE(type.name, QString());
    QCOMPARE(type.description, QString());
    QCOMPARE(type.commonType, u"unknown"_s);
    QCOMPARE(type.locale, QString());
    // Only the main descriptor falls back to this string. A translation without the key leaves the
    // entry string empty, see translationWithoutLocaleOrEntryString().
    QCOMPARE(type.entryString, DeviceTypeInfo::defaultEntryString());
    QVERIFY(type.hasRadio);
    QVERIFY(type.radioWhitelist.isEmpty());
    QVERIFY(type.parameters.empty());
    QCOMPARE(type.statistics.group, DeviceTypeInfo::Statistics::Group::None);

    // An empty interface counts as not given and takes the url of the type, here Beacon.qml. The
    // false for hasRadio must be read explicitly, since the fallback is true.
    const DeviceTypeInfo withUrl = DeviceTypeInfo::fromDescriptorFile(
            json(R"({"url": "Beacon.qml", "statistics": {"interface": ""}, "hasRadio": false})"));
    QCOMPARE(withUrl.statistics.interface, QUrl(u"Beacon.qml"_s));
    QVERIFY(!withUrl.hasRadio);
}

void tst_DeviceTypeDescriptorFile::addressDefinition_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<ValueLimits>("expected");

    QTest::addRow("absent") << QByteArray("{}") << ValueLimits::fromIntegerLimits(0, 65534);
    // A present but empty object differs from an absent key: it gives void limits, not the range 0
    // to 65534.
    QTest::addRow("empty object") << QByteArray(R"({"addressDefinition": {}})")
                                  << ValueLimits(TypedValue::Void);
    QTest::addRow("DALI") << QByteArray(
            R"({"addressDefinition": {"type": "integer", "min": 0, "max": 63}})")
                          << ValueLimits::fromIntegerLimits(0, 63);
    // The validator key is ignored, so the expected pattern is empty; only regex sets one, as the
    // next row shows. Without maxLength the upper length is 2147483647, with it 15.
    QTest::addRow("validator is no limits key")
            << QByteArray(R"({"addressDefinition": {"type": "string", "validator": "^x$"}})")
            << ValueLimits::fromStringLimits(0, 2147483647, QString());
    QTest::addRow("string with regex") << QByteArray(
            R"({"addressDefinition": {"type": "string", "regex": "^x$", "maxLength": 15}})")
                                       << ValueLimits::fromStringLimits(0, 15, u"^x$"_s);
}

void tst_DeviceTypeDescriptorFile::addressDefinition()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(ValueLimits, expected);
    QCOMPARE(DeviceTypeInfo::fromDescriptorFile(json(descriptor)).addressDefinition, expected);
}

void tst_DeviceTypeDescriptorFile::unconvertibleValues()
{
    // Each value has a type its key cannot use. Such a value falls back to zero or an empty
    // container, and the valid name between them is still read, so one bad key does not discard
    // the descriptor.
    const DeviceTypeInfo type = DeviceTypeInfo::fromDescriptorFile(
            json(R"({"version": "new", "sortOrder": [1], "tags": 5, "name": "Имя",
                     "radioWhitelist": {"a": 1}, "parameters": [{"identificator": ""}, 7]})"));
    QCOMPARE(type.version, 0);
    QCOMPARE(type.sortOrder, 0);
    QVERIFY(type.tags.isEmpty());
    QVERIFY(type.radioWhitelist.isEmpty());
    QCOMPARE(type.name, u"Имя"_s);
    // Entries without identificator, even ones that are no object, keep their place.
    QCOMPARE(type.parameters.size(), 2u);
}

void tst_DeviceTypeDescriptorFile::translationWithoutLocaleOrEntryString()
{
    DeviceTypeInfo lamp = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"Lamp.json"_s));
    // This translation carries nothing but a description, so every other check shows what an
    // absent key does.
    DeviceTypeInfo::applyTranslation(lamp, json(R"({"description": "Lamp"})"));
    QCOMPARE(lamp.name, u"Светильник"_s);
    QCOMPARE(lamp.description, u"Lamp"_s);
    // Locale and entry string are overwritten even when the translation lacks them, whereas name,
    // sub-names and the nested descriptions keep the Russian text. A translation file therefore
    // has to contain both keys.
    QCOMPARE(lamp.locale, QString());
    QCOMPARE(lamp.entryString, QString());
    QCOMPARE(lamp.subNames.size(), 3);
    QCOMPARE(lamp.parameters[0].description, u"Интервал повтора управления"_s);
    QCOMPARE(lamp.statistics.fields[0].description, u"Мощность, %"_s);
}

void tst_DeviceTypeDescriptorFile::translationLeavesMismatchedItems_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QStringList>("items");

    const QStringList russian{u"Логарифмическая"_s, u"Линейная"_s};
    // Items are taken only if the element also names the matching type and has as many items as
    // the main file. Here the type is missing, so two otherwise fitting items are ignored.
    QTest::addRow("items without type")
            << QByteArray(R"({"identificator": "curve", "items": ["Log", "Lin"]})") << russian;
    // Three items against two in the main file: taking them would change which values are valid,
    // so the Russian ones stay.
    QTest::addRow("other count") << QByteArray(R"({"identificator": "curve", "type": "choice",
                                                   "items": ["Log", "Lin", "Step"]})")
                                 << russian;
    QTest::addRow("other type") << QByteArray(R"({"identificator": "curve", "type": "int"})")
                                << russian;
    // The items are accepted, but the input hint beside them is not: the expected limits are built
    // from the items alone.
    QTest::addRow("same count") << QByteArray(R"({"identificator": "curve", "type": "choice",
                                                  "items": ["Log", "Lin"], "inputHint": "password"})")
                                << QStringList{u"Log"_s, u"Lin"_s};
}

void tst_DeviceTypeDescriptorFile::translationLeavesMismatchedItems()
{
    QFETCH(QByteArray, element);
    QFETCH(QStringList, items);

    DeviceTypeInfo dali = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"DaliLamp.json"_s));
    // Wraps the element of the row as the only entry of a parameters list, the form a translation
    // file has.
    const QVariantMap translation{{u"parameters"_s, QVariantList{json(element)}}};
    DeviceTypeInfo::applyTranslation(dali, translation);
    const auto &curve = entry(dali.parameters, u"curve"_s);
    QCOMPARE(curve.limits.definition, ValueLimits::fromEnumLimits(items));
    QCOMPARE(curve.limits.defaultValue, TypedValue::fromEnum(Model::EnumValue(1)));
    // No row gives a description, and that must not clear the existing one, even where the items
    // are replaced.
    QCOMPARE(curve.description, u"Кривая диммирования"_s);
}

void tst_DeviceTypeDescriptorFile::translationDefaults_data()
{
    QTest::addColumn<QByteArray>("translation");
    QTest::addColumn<TypedValue>("greeting");
    QTest::addColumn<TypedValue>("items");

    const TypedValue privet = TypedValue::fromString(u"Привет"_s);
    // This letter is the Cyrillic one, as in the main descriptor of the test; the list default row
    // uses the Latin letter that looks the same.
    const TypedValue list = TypedValue::fromList({TypedValue::fromString(u"а"_s)});
    // An empty string counts as no translation, so a translation cannot blank out a default.
    QTest::addRow("empty string default") << QByteArray(
            R"({"parameters": [{"identificator": "greeting", "type": "string", "def": ""}]})")
                                          << privet << list;
    QTest::addRow("no default") << QByteArray(
            R"({"parameters": [{"identificator": "greeting", "type": "string"}]})")
                                << privet << list;
    // The value is converted to the type of the parameter: the number 5 becomes the string 5.
    QTest::addRow("numeric default as text") << QByteArray(
            R"({"parameters": [{"identificator": "greeting", "type": "string", "def": 5}]})")
                                             << TypedValue::fromString(u"5"_s) << list;
    // For parameters with the same identificator the elements are applied in turn, so Hello
    // replaces Hi. Statistics fields behave differently: there the first match decides.
    QTest::addRow("later element wins") << QByteArray(
            R"({"parameters": [{"identificator": "greeting", "type": "string", "def": "Hi"},
                                             {"identificator": "greeting", "type": "string", "def": "Hello"}]})")
                                        << TypedValue::fromString(u"Hello"_s) << list;
    // Like the empty string, an empty list leaves the main default in place.
    QTest::addRow("empty list default") << QByteArray(
            R"({"parameters": [{"identificator": "items", "type": "array", "def": []}]})")
                                        << privet << list;
    // Unlike choice items, a list default may change its length: one item in the main file, two
    // here.
    QTest::addRow("list default") << QByteArray(
            R"({"parameters": [{"identificator": "items", "type": "array", "def": ["a", "b"]}]})")
                                  << privet
                                  << TypedValue::fromList({TypedValue::fromString(u"a"_s),
                                                           TypedValue::fromString(u"b"_s)});
}

void tst_DeviceTypeDescriptorFile::translationDefaults()
{
    QFETCH(QByteArray, translation);
    QFETCH(TypedValue, greeting);
    QFETCH(TypedValue, items);

    // Both parameters are in every run, so each row also shows that the one it does not mention
    // keeps its default.
    DeviceTypeInfo type = DeviceTypeInfo::fromDescriptorFile(json(R"({"parameters": [
            {"identificator": "greeting", "type": "string", "def": "Привет"},
            {"identificator": "items", "type": "array", "def": ["а"],
             "element": {"type": "string"}}]})"));
    DeviceTypeInfo::applyTranslation(type, json(translation));
    QCOMPARE(type.parameters[0].limits.defaultValue, greeting);
    QCOMPARE(type.parameters[1].limits.defaultValue, items);
    // The translations name the type array without an element, and the element type from the main
    // file must survive that.
    QCOMPARE(type.parameters[1].limits.definition.listLimits().listType, TypedValue::String);
}

void tst_DeviceTypeDescriptorFile::translatedStatisticsNeedsSameNameAndText()
{
    DeviceTypeInfo dali = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"DaliLamp.json"_s));
    // Names match by exact case, and the first match decides even if its text is empty. For power,
    // the entry Power is passed over, the next one has no text, and the third is not looked at, so
    // the Russian text stays. For power_accum, Energy is taken; its type and strategy are ignored,
    // as are group and interface.
    DeviceTypeInfo::applyTranslation(dali, json(R"({"statistics": {"group": "none",
            "interface": "Other.qml", "fields": [
                {"name": "Power", "description": "Wrong case"},
                {"name": "power", "description": ""},
                {"name": "power", "description": "Second match ignored"},
                {"name": "power_accum", "description": "Energy", "type": "bool",
                 "intervalStrategy": "max"},
                {"name": "power_accum", "description": "Later one ignored"}]}})"));
    QCOMPARE(dali.statistics.fields[0].description, u"Мощность, %"_s);
    QCOMPARE(dali.statistics.fields[1].description, u"Energy"_s);
    QCOMPARE(dali.statistics.fields[1].type, u"double"_s);
    QCOMPARE(dali.statistics.fields[1].intervalStrategy,
             DeviceTypeInfo::Statistics::IntervalStrategy::Latest);
    QCOMPARE(dali.statistics.group, DeviceTypeInfo::Statistics::Group::Zone);
    QCOMPARE(dali.statistics.interface, QUrl(u"Lamp.qml"_s));
}

void tst_DeviceTypeDescriptorFile::knownType_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("commonType");
    QTest::addColumn<bool>("known");

    // A type is known when its version is above zero and its common type is not unknown. Each
    // rejected row breaks just one of the two conditions.
    QTest::addRow("version 0") << 0 << u"polling_lamp"_s << false;
    QTest::addRow("negative version") << -1 << u"polling_lamp"_s << false;
    QTest::addRow("unknown") << 3 << u"unknown"_s << false;
    // The comparison is case-sensitive, so this spelling counts as an ordinary common type.
    QTest::addRow("Unknown") << 1 << u"Unknown"_s << true;
    QTest::addRow("known") << 1 << u"beacon"_s << true;
}

void tst_DeviceTypeDescriptorFile::knownType()
{
    QFETCH(int, version);
    QFETCH(QString, commonType);
    QFETCH(bool, known);

    // Starts from a constructed object instead of a descriptor, so the result depends on the two
    // fetched values and not on parsing.
    DeviceTypeInfo type(QUrl(u"X.qml"_s), version);
    type.commonType = commonType;
    QCOMPARE(DeviceTypeInfo::isKnownType(type), known);
    QVERIFY(!DeviceTypeInfo::isKnownType(DeviceTypeInfo()));
}

void tst_DeviceTypeDescriptorFile::defaultValues()
{
    const DeviceTypeInfo lamp = DeviceTypeInfo::fromDescriptorFile(descriptorFile(u"Lamp.json"_s));
    const QVariantMap parameters = DeviceTypeInfo::defaultParameterValues(lamp);
    // Keyed by identificator and sorted by the map, so the order written here need not follow the
    // fixture.
    QCOMPARE(parameters, (QVariantMap{{u"pollingEnabled"_s, false},
                                      {u"repeatInterval"_s, qlonglong(15000)},
                                      {u"useSwitch"_s, false}}));
    // Checked separately because comparing variants treats equal numbers of different integer
    // types as equal, so the comparison above would also accept an int.
    QCOMPARE(parameters.value(u"repeatInterval"_s).metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(DeviceTypeInfo::defaultStateValues(lamp), (QVariantMap{{u"power"_s, 100.0},
                                                                    {u"errors"_s, qlonglong(0)},
                                                                    {u"rssidBm"_s, qlonglong(0)}}));

    // Four parameters give three keys, because mode occurs twice and the later one wins: the
    // result is the integer 7, not the choice value 1.
    const DeviceTypeInfo mixed = DeviceTypeInfo::fromDescriptorFile(json(R"({"parameters": [
            {"identificator": "label", "type": "string"},
            {"identificator": "mode", "type": "choice", "items": ["a", "b"], "def": 1},
            {"identificator": "target", "type": "device"},
            {"identificator": "mode", "type": "int", "def": 7}]})"));
    const QVariantMap defaults = DeviceTypeInfo::defaultParameterValues(mixed);
    QCOMPARE(defaults.size(), 3);
    // Needed because value() also returns a null variant for a missing key; only contains() tells
    // a parameter without default from one that was dropped.
    QVERIFY(defaults.contains(u"label"_s));
    // In Qt 6 a variant holding a null QString is not null itself, so a parameter without default
    // must yield a variant with no value at all.
    QVERIFY(defaults.value(u"label"_s).isNull());
    QVERIFY(defaults.value(u"target"_s).isNull());
    QCOMPARE(defaults.value(u"mode"_s), QVariant(qlonglong(7)));
}

// The .moc file included after this line supplies the meta-object for a Q_OBJECT class defined in
// a .cpp file; without it the program would not link.
TARVIK_TEST_MAIN(tst_DeviceTypeDescriptorFile)
#include "tst_devicetypedescriptorfile.moc"
