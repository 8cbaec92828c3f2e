/*
 * Checks the list of node types offered for building blueprints, and runs two standard blueprints
 * against simulated lamps. The list is the static nodes first, then the device entries, then one
 * nested action per blueprint, and the tests cut it apart by those counts. Before each test a
 * devices controller with two lamps is created and an actions controller is built on top of it;
 * afterwards both are torn down in reverse. The faults register and the translator are shared by
 * all tests.
 */
#include "actions/actionnodecatalogue.h"
#include "actions/actionnestedactionnode.h"
#include "actions/actionscontroller.h"

#include "../devices/devicetestsupport.h"
#include "conversion/standardblueprints.h"
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QFile>
#include <QQmlProperty>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>

using Model::ExposedPropertyValue;
using Model::TypedValue;
using namespace Qt::StringLiterals;

namespace {

// The file name of a device type also ends the type id of its catalogue entries, as in
// "device/NodeLamp.qml".
const QUrl lampUrl(u"NodeLamp.qml"_s);
const QUrl lightSensorUrl(u"PollingLightSensor.qml"_s);
// The one zone in which every device here is placed and for which the blueprints are activated.
const QUuid hall = QUuid::fromString(u"{0a000000-0000-0000-0000-00000000000a}"_s);

// The engine's English catalogue, as the server's translator serves it.
class EnglishTranslator final : public Translator
{
public:
    // Must succeed before the translator is used: with nothing loaded, translate() would quietly
    // return the source texts.
    bool load() { return english.load(u":/i18n/tarvik_actions_en.qm"_s); }

    // Only en_GB looks into the loaded catalogue. Another locale, or a text without an entry, gets
    // the source text back, so a missing translation is never visible as an empty name.
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *disambiguation, int n) const override
    {
        if (locale == u"en_GB"_s) {
            const QString text = english.translate(context, sourceText, disambiguation, n);
            if (!text.isEmpty())
                return text;
        }
        // The source texts are Russian and arrive as bytes, hence the decoding as UTF-8.
        return QString::fromUtf8(sourceText);
    }

private:
    QTranslator english;
};

// The server's actions controller on a clock that the test sets.
class ClockedController final : public ActionsController
{
public:
    using ActionsController::ActionsController;
    const Clock &clock() const override { return *serverClock; }
    // Not owned. Whoever points this at a local clock has to point it back before that clock goes
    // out of scope, because the controller lives until cleanup().
    const Clock *serverClock = &Clock::system();
};

// Keeps the order of the list, since the tests compare positions as well as contents.
QStringList typeIds(const std::vector<Model::NodeDescription> &list)
{
    QStringList ids;
    for (const Model::NodeDescription &description : list)
        ids << description.type;
    return ids;
}

// The result points into the list that was passed in and is valid only as long as that list;
// nullptr means that no entry has the type.
const Model::NodeDescription *findType(const std::vector<Model::NodeDescription> &list,
                                       const QString &type)
{
    for (const Model::NodeDescription &description : list)
        if (description.type == type)
            return &description;
    return nullptr;
}

// Reads the lamp's state object by property name, the way QML sees it.
QVariant power(const std::shared_ptr<Device> &device)
{
    return QQmlProperty::read(device->stateData(), u"power"_s);
}

} // namespace

// The node catalogue against real device types and the real blueprint table, and the
// standard blueprints built from the time, nested and device nodes.
class TestActionNodeCatalogue : public QObject
{
    Q_OBJECT

private:
    // Created once for all tests. The controllers made in init() use its storage and journal, so
    // it has to outlive them.
    std::unique_ptr<FaultsRegister> faults;
    EnglishTranslator translator;
    std::unique_ptr<DevicesControllerBase> devices;
    std::unique_ptr<ClockedController> controller;
    std::shared_ptr<Device> automaticLamp; // in the hall
    std::shared_ptr<Device> manualLamp; // in the hall

    // Puts a device with a fresh uid into the hall. The address tells devices of one type apart,
    // so each call within a test passes a different one.
    std::shared_ptr<Device> addDevice(const QUrl &type, int address)
    {
        return devices->createAndRegisterDevice(
                Model::DeviceDescriptor(type, QUuid::createUuid(), hall, 1,
                                        TypedValue::fromInteger(address), {}, QUuid()));
    }

    // What the API serves as "action_nodes".
    std::vector<Model::NodeDescription> catalogue(const QString &locale) const
    {
        return controller->nodeDescriptions(locale);
    }

private slots:
    void initTestCase()
    {
        faults = std::make_unique<FaultsRegister>();
        QVERIFY(translator.load());
    }
    void cleanupTestCase() { faults.reset(); }

    void init()
    {
        // The second resource directory supplies the light sensor. The types are loaded before the
        // first device of such a type is created.
        devices = faults->controller({u":/testdevices"_s, u":/lightsensor"_s});
        devices->loadDeviceTypes();
        automaticLamp = addDevice(lampUrl, 1);
        manualLamp = addDevice(lampUrl, 2);
        QVERIFY(automaticLamp && manualLamp);
        // Blueprints are activated in automatic mode below, so this lamp is the control: its power
        // has to stay 0 while the other one changes.
        manualLamp->setManualMode(true);
        // The controller receives plain pointers to the translator, the devices controller and the
        // journal and owns none of them here.
        controller = std::make_unique<ClockedController>(
                &translator, faults->storage.dbManager(), devices.get(), nullptr, nullptr,
                nullptr, &faults->journal);
        // Fills the blueprint table, from which the nested-action entries come and whose standard
        // blueprints the tests activate.
        controller->loadBlueprints();
    }

    // The actions controller goes first because it was given a plain pointer to the devices
    // controller. The lamps are let go before the controller that created them.
    void cleanup()
    {
        controller.reset();
        automaticLamp.reset();
        manualLamp.reset();
        devices.reset();
    }

    // Pins the number of static nodes and a few positions. Adding, removing or moving a static
    // node means changing these numbers, and a changed count also affects the 79 used as the cut
    // position in the tests below.
    void staticListHasTheEditorsOrder()
    {
        const QStringList ids = typeIds(staticNodeDescriptionList());
        QCOMPARE(ids.size(), 79);
        QCOMPARE(ids.first(), u"type/integer"_s);
        QCOMPARE(ids.at(59), u"timer"_s);
        QCOMPARE(ids.at(62), u"timeops/fromstring"_s);
        QCOMPARE(ids.at(68), u"time_sunset"_s);
        QCOMPARE(ids.last(), u"device_by_type"_s);
        QVERIFY(!ids.contains(u"enum"_s));
        QVERIFY(!ids.contains(u"debug"_s));
        // Every node class answered for its own type id, none fell back to another.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 79);
    }

    void englishCatalogue()
    {
        const std::vector<Model::NodeDescription> list = catalogue(u"en_GB"_s);
        const QStringList ids = typeIds(list);
        QCOMPARE(ids.mid(0, 79), typeIds(staticNodeDescriptionList()));

        // Device families: every output entry before any device-input entry, and those
        // before the single devices; within a family in sort order.
        const QStringList deviceIds = ids.mid(79, ids.size() - 79 - int(controller->blueprints(u"en_GB"_s).size()));
        // What is left after the 79 static entries at the front and the blueprints at the back are
        // the device entries. The family is the part before the first slash:
        // "device_output/NodeLamp.qml" gives "device_output".
        QStringList families;
        for (const QString &id : deviceIds)
            families << id.section(u'/', 0, 0);
        QStringList sorted = families;
        // Sorting by rank and comparing with the original proves that the families are already
        // grouped in this order. A family missing from the list would rank -1 and move to the
        // front, so one that turned up after a known family fails the comparison.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
            const QStringList order{u"device_output"_s, u"device_input"_s, u"device"_s};
            return order.indexOf(a) < order.indexOf(b);
        });
        QCOMPARE(families, sorted);
        QVERIFY(deviceIds.contains(u"device_output/NodeLamp.qml"_s));
        QVERIFY(deviceIds.contains(u"device/PollingLightSensor.qml"_s));
        QVERIFY(deviceIds.indexOf(u"device/PollingLightSensor.qml"_s)
                > deviceIds.indexOf(u"device/NodeLamp.qml"_s)); // sort order 10 after 0

        // One nested-action entry per blueprint, standard ones included.
        const QHash<QUuid, Model::ActionBlueprint> blueprints = controller->blueprints(u"en_GB"_s);
        QVERIFY(blueprints.size() >= 7);
        // The blueprints come from a hash and have no fixed order, so the tail of the list is
        // checked for membership and not for position.
        const QStringList nestedIds = ids.mid(ids.size() - int(blueprints.size()));
        for (const QUuid &uid : blueprints.keys())
            QVERIFY(nestedIds.contains(u"nested_action/"_s + uid.toString()));

        // Texts in English, port names and type ids untouched.
        const Model::NodeDescription *sunset = findType(list, u"time_sunset"_s);
        QVERIFY(sunset);
        QCOMPARE(sunset->name, u"Astronomical time"_s);
        QCOMPARE(sunset->category, u"Time"_s);
        QCOMPARE(sunset->properties.front().name, u"type"_s);
        QCOMPARE(sunset->properties.front().valueLimits.enumItems(),
                 (QStringList{u"Official"_s, u"Civil"_s, u"Nautical"_s, u"Astronomical"_s}));
        QCOMPARE(findType(list, u"timer"_s)->name, u"Timer"_s);
        const Model::NodeDescription *setPower
                = findType(list, u"nested_action/"_s + Model::standardBlueprintUid2().toString());
        // Ends the test before the pointer is used if the entry is not there.
        QVERIFY(setPower);
        QCOMPARE(setPower->category, u"Nested actions"_s);
        QCOMPARE(setPower->inputs.front().description, u"Execute"_s);
    }

    // Every text the catalogue hands to translation (static nodes, the device families and
    // the nested-action entry; a blueprint's own name is the user's) has an English entry, and
    // the English catalogue holds no node text that no node hands over any more: these texts
    // are built from the node tables at run time, where lupdate cannot find them.
    void everyNodeTextHasAnEnglishTranslation()
    {
        QStringList asked;
        // Stands in for the translation: it notes each distinct text and returns it unchanged, so
        // the descriptions are built as usual. The three calls below are made only for this side
        // effect and their results are dropped.
        const NodeTextTranslation record = [&asked](const QString &text) {
            if (!asked.contains(text))
                asked.append(text);
            return text;
        };
        staticNodeDescriptions(record);
        deviceNodeDescriptions(devices.get(), u"en_GB"_s, record);
        // An empty blueprint brings no texts of its own, which leaves those of the nested-action
        // node itself.
        translateNodeDescription(ActionNestedActionNode::nodeDescription(Model::ActionBlueprint()),
                                 record);
        // Without a lower bound, a callback that was never called would leave nothing to look up,
        // and the check for missing texts would pass.
        QVERIFY(asked.size() > 200);
        QStringList missing;
        // Uses a bare QTranslator, because the test's own translator class falls back to the
        // source text and would hide a gap. QTranslator returns an empty string for an unknown
        // text.
        QTranslator english;
        QVERIFY(english.load(u":/i18n/tarvik_actions_en.qm"_s));
        for (const QString &text : std::as_const(asked)) {
            const QByteArray source = text.toUtf8();
            if (english.translate(actionNodeContext, source.constData()).isEmpty())
                missing.append(text);
        }
        // Lists all the gaps before the comparison fails, so one run shows everything that has to
        // be translated.
        for (const QString &text : std::as_const(missing))
            qWarning().noquote() << "No English text for:" << text;
        QCOMPARE(missing.size(), 0);

        // Climbs from this source file's directory to the root of the tree and down to the .ts
        // file. The test therefore needs the source tree at run time, not just the compiled
        // resources.
        QFile source(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath()
                     + u"/../../../backend/actions/translations/tarvik_actions_en.ts"_s);
        QVERIFY2(source.open(QIODevice::ReadOnly), qPrintable(source.fileName()));
        QXmlStreamReader xml(&source);
        QString context;
        QStringList unused;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // In a .ts file the name of a context precedes its messages, so the last name read
            // tells which context a source text belongs to. Texts of other contexts are ignored.
            if (xml.name() == u"name") {
                context = xml.readElementText();
            } else if (xml.name() == u"source" && context == QLatin1String(actionNodeContext)) {
                const QString text = xml.readElementText();
                if (!asked.contains(text))
                    unused.append(text);
            }
        }
        // The loop also ends when the XML is malformed, and the list of unused texts would then be
        // incomplete.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        for (const QString &text : std::as_const(unused))
            qWarning().noquote() << "No node has the text any more:" << text;
        QCOMPARE(unused, QStringList());
    }

    // German has no catalogue here, so the names stay Russian, while the type ids do not depend on
    // the locale.
    void unknownLocaleKeepsTheSourceTexts()
    {
        const std::vector<Model::NodeDescription> list = catalogue(u"de_DE"_s);
        QCOMPARE(findType(list, u"timer"_s)->name, u"Таймер"_s);
        QCOMPARE(typeIds(list).mid(0, 79), typeIds(staticNodeDescriptionList()));
    }

    void newBlueprintAddsANestedEntry()
    {
        const size_t before = catalogue(u"en_GB"_s).size();
        // The entry is looked up by the uid the controller returns. The catalogue must show it at
        // once, without loading the blueprints again.
        const QUuid added = controller->addBlueprint(
                Model::ActionBlueprint(u"Extra"_s, QUuid::createUuid()));
        QVERIFY(!added.isNull());
        const std::vector<Model::NodeDescription> after = catalogue(u"en_GB"_s);
        QCOMPARE(after.size(), before + 1);
        QCOMPARE(findType(after, u"nested_action/"_s + added.toString())->name, u"Extra"_s);
    }

    // The astronomical timer sets the zone's power through its nested set-power node: the
    // power after sunrise by day, the power after sunset by night.
    void astronomicalTimerDrivesSetPower_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("power");
        QTest::addRow("day") << QTime(11, 0) << 30;
        QTest::addRow("night") << QTime(23, 0) << 80;
    }

    void astronomicalTimerDrivesSetPower()
    {
        QFETCH(QTime, time);
        QFETCH(int, power);
        ManualClock clock(QDateTime(QDate(2024, 12, 21), time));
        ManualClock::ReleaseOnExit release{clock};
        // Set before activation, because the blueprint reads the time as soon as it starts.
        controller->serverClock = &clock;
        // The values override two properties the blueprint exposes by name. With 30 for sunrise
        // and 80 for sunset, the resulting power tells which branch was taken.
        const QUuid handle = controller->activate(
                Model::standardBlueprintUid8(), {hall}, ActionsController::Automatic,
                {ExposedPropertyValue(u"sunrisePower"_s, TypedValue::fromInteger(30), std::nullopt),
                 ExposedPropertyValue(u"sunsetPower"_s, TypedValue::fromInteger(80),
                                      std::nullopt)});
        QVERIFY(!handle.isNull());
        // Checked without waiting: the first evaluation has to be finished when activate()
        // returns. The leading colons pick the helper function, as the local variable has the same
        // name.
        QCOMPARE(::power(automaticLamp).toInt(), power);
        QCOMPARE(::power(manualLamp).toInt(), 0); // the instance's mode only
        controller->deactivate(handle);
        // The local clock ends with this function but the controller does not, so it is switched
        // back here.
        controller->serverClock = &Clock::system();
    }

    // The outdoor light sensor blueprint with its default bounds 50 and 200 lx: full power
    // below 50, none above 200, linear between.
    void externalLightSensorSetsPower()
    {
        std::shared_ptr<Device> sensor = addDevice(lightSensorUrl, 7);
        QVERIFY(sensor);
        // Written before activation, so the first evaluation already sees 125 lx. That gives (200
        // - 125) / (200 - 50) = 0.5, hence the power of 50 expected below.
        QVERIFY(sensor->stateData()->write(u"brightness"_s, 125));
        const QUuid handle = controller->activate(
                Model::standardBlueprintUid4(), {hall}, ActionsController::Automatic,
                {ExposedPropertyValue(u"lightSensor"_s, TypedValue::fromDeviceUid(sensor->uid()),
                                      std::nullopt)});
        QVERIFY(!handle.isNull());
        QCOMPARE(::power(automaticLamp).toInt(), 50);
        QVERIFY(sensor->stateData()->write(u"brightness"_s, 40));
        // A change after activation may need the event loop to reach the lamp, so this polls
        // instead of comparing once. 40 lies below the lower bound and gives 100; 250 lies above
        // the upper one and gives 0.
        QTRY_COMPARE(::power(automaticLamp).toInt(), 100);
        QVERIFY(sensor->stateData()->write(u"brightness"_s, 250));
        QTRY_COMPARE(::power(automaticLamp).toInt(), 0);
        QCOMPARE(::power(manualLamp).toInt(), 0);
        controller->deactivate(handle);
    }
};

TARVIK_TEST_MAIN(TestActionNodeCatalogue)
#include "tst_actionnodecatalogue.moc"
