/*
 * Exercises Device both on its own and through the controller that creates it, using the QML
 * component types found under :/testdevices. One fault register serves the whole run, while init
 * takes a new controller from it before each test and data row, so devices never carry over from
 * one test to the next. Many tests create a device from probeDescriptor, act on it natively or
 * through its script functions, then read back properties and recorded signals. Effects that must
 * be immediate are compared directly; those that pass through the event loop are awaited with the
 * QTRY macros, and the difference is part of what is tested.
 */
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "devices/devicestatistics.h"

#include "devicetestsupport.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

namespace {

const QUrl probeUrl(QStringLiteral("Probe.qml"));
// The three ids differ in their first group, so a mix-up of device, zone and gateway shows up as a
// failed comparison.
const QUuid deviceUid = QUuid::fromString(QStringLiteral("{0d000000-0000-0000-0000-000000000001}"));
const QUuid zoneUid = QUuid::fromString(QStringLiteral("{0e000000-0000-0000-0000-000000000001}"));
const QUuid gatewayUid
        = QUuid::fromString(QStringLiteral("{0f000000-0000-0000-0000-000000000001}"));

// Gives a version 1 Probe at the integer address 12. The data map is the stored persistent
// configuration; left empty, the component's own defaults stand. The gateway id passed last is
// read back from the device as radioUid.
Model::DeviceDescriptor probeDescriptor(const QVariantMap &data = {})
{
    return Model::DeviceDescriptor(probeUrl, deviceUid, zoneUid, 1,
                                   Model::TypedValue::fromInteger(12), data, gatewayUid);
}

} // namespace

// A target for script callbacks that counts its calls.
class Counter : public QObject
{
    Q_OBJECT

public:
    int calls = 0;
    // Must be invokable, since the script callback reaches it by name through the meta-object.
    Q_INVOKABLE void tick() { ++calls; }
};

// A slot ending in _data supplies the rows for the test of the same name, and init and cleanup run
// around every row, so each row also starts with a new controller.
class tst_Device : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void freshDevice();
    void initAppliesTheStoredConfigurationBeforeCompletion();
    void initSignalsOnlyWhatDiffers();
    void secondInitChangesNothing();
    void persistentChangesAreSignalled();
    void stateWritesAndChangesAreSignalled();
    void propertyObjectsAreReplaced();
    void nativeSetters();
    void prettyName_data();
    void prettyName();
    void prettyNameOfAnUnknownType();
    void faultsReachTheRegister();
    void faultBeforeInitIsOnlyRecorded();
    void faultsFromScripts_data();
    void faultsFromScripts();
    void faultsAreStampedByTheInstanceClock();
    void repeatingTimers();
    void repeatIntervalFloor_data();
    void repeatIntervalFloor();
    void delayedCalls();
    void delayedCallDiesWithTheDevice();
    void functionsAreCalledQueued();
    void controllerSignalsReachTheDevice();
    void creationFailures_data();
    void creationFailures();
    void statisticsWithoutCollectorAreOnlyMentioned();

private:
    QJSValue counterCallback(Device &device, Counter &counter);

    // Declared before the controller, which is obtained from it, so that on destruction the
    // register goes last.
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<DevicesControllerBase> controller;
};

// One register for the whole run: stopping one waits for its batch cycle.
void tst_Device::initTestCase()
{
    faults = std::make_unique<FaultsRegister>();
}

void tst_Device::cleanupTestCase()
{
    // The last cleanup has already dropped the controller, so nothing taken from the register by
    // the fixture is left when it stops.
    faults.reset();
}

void tst_Device::init()
{
    controller = faults->controller({QStringLiteral(":/testdevices")});
    // Types have to be loaded before a test creates devices; the check below then proves that
    // Probe was found. If it fails, Qt Test does not run the test function, which would otherwise
    // fail in less obvious ways.
    controller->loadDeviceTypes();
    QVERIFY(controller->getDeviceTypeInfo(probeUrl, QStringLiteral("ru_RU")).version == 1);
}

void tst_Device::cleanup()
{
    // Devices held in a test's local variables are destroyed when the test returns, which is
    // before this runs, so the controller outlives them.
    controller.reset();
}

// A script function that calls the counter, made in the device's own engine.
QJSValue tst_Device::counterCallback(Device &device, Counter &counter)
{
    QJSEngine *engine = qjsEngine(&device);
    // A Device constructed directly in C++ belongs to no engine. The undefined value returned then
    // cannot be called, so the counter would stay at zero and the waiting test would time out.
    if (!engine)
        return {};
    // Counters live on the test's stack and have no parent. Without this the engine would take
    // ownership when wrapping one, and its garbage collector could try to delete a stack object.
    QQmlEngine::setObjectOwnership(&counter, QQmlEngine::CppOwnership);
    // The outer function is called once per counter and returns a closure over it. Callbacks for
    // different counters in the same engine therefore stay independent, and no global name has to
    // be registered.
    const QJSValue factory = engine->evaluate(
            QStringLiteral("(function(target) { return function() { target.tick() } })"));
    return factory.call({engine->newQObject(&counter)});
}

// Pins the defaults that hold before init. Other tests depend on them: initSignalsOnlyWhatDiffers
// passes these same values to show that they raise no signal.
void tst_Device::freshDevice()
{
    Device device;
    QCOMPARE(device.objectName(), QStringLiteral("QML Device object"));
    QCOMPARE(device.property("uid").toString(),
             QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    QCOMPARE(device.version(), 0);
    QCOMPARE(device.address(), Model::TypedValue::fromInteger(0));
    // Read through the property system, the address is a plain number and not a wrapped
    // TypedValue.
    QCOMPARE(device.property("address"), QVariant(qint64(0)));
    QCOMPARE(device.manualMode(), false);
    QCOMPARE(device.getCurrentFaultCode(), Model::Fault::FaultNone);
    QCOMPARE(device.getCurrentFaultDetail(), 0);
    // The three property objects exist from construction, so callers may use them before init; the
    // controller and the global variables do not.
    QVERIFY(device.persistentData());
    QVERIFY(device.stateData());
    QVERIFY(device.functions());
    QVERIFY(!device.globalVariables());
    QVERIFY(!device.controller());
    // Without a controller there is no type to render with.
    QCOMPARE(device.prettyName(), QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
}

void tst_Device::initAppliesTheStoredConfigurationBeforeCompletion()
{
    // The stored map mixes three cases: values the component accepts (name, pollingInterval), a
    // value that must not win (model stays 7 instead of becoming 99) and a key the component does
    // not declare, which must not turn up in the descriptor.
    const auto device = controller->createDevice(
            probeDescriptor({{QStringLiteral("name"), QStringLiteral("Hall")},
                             {QStringLiteral("pollingInterval"), 250},
                             {QStringLiteral("model"), 99},
                             {QStringLiteral("notDeclared"), 1}}));
    QVERIFY(device);

    QCOMPARE(device->uid(), deviceUid);
    QCOMPARE(device->property("uid").toString(), deviceUid.toString(QUuid::WithBraces));
    QCOMPARE(device->property("zoneUid").toString(), zoneUid.toString(QUuid::WithBraces));
    QCOMPARE(device->property("radioUid").toString(), gatewayUid.toString(QUuid::WithBraces));
    QCOMPARE(device->url(), probeUrl);
    QCOMPARE(device->version(), 1);
    QCOMPARE(device->address(), Model::TypedValue::fromInteger(12));
    QCOMPARE(device->controller(), controller.get());
    // The completion handler already saw the stored interval.
    QCOMPARE(device->property("pollingAtCompletion").toInt(), 250);

    const Model::DeviceDescriptor descriptor = device->descriptor();
    QCOMPARE(descriptor.url, probeUrl);
    QCOMPARE(descriptor.uid, deviceUid);
    QCOMPARE(descriptor.zoneUid, zoneUid);
    QCOMPARE(descriptor.radioUid, gatewayUid);
    // The descriptor reports the values the device now holds, not the map it was given: channels
    // was never stored, yet it comes back with its default of 1 and 2.
    QCOMPARE(descriptor.persistentData,
             (QVariantMap{{QStringLiteral("name"), QStringLiteral("Hall")},
                          {QStringLiteral("pollingInterval"), 250},
                          {QStringLiteral("channels"), QVariantList{1, 2}},
                          {QStringLiteral("model"), 7}}));

    const Model::DeviceState state = device->deviceState();
    QCOMPARE(state.uid, deviceUid);
    // No state was stored, so these are the component's starting values.
    QCOMPARE(state.state, (QVariantMap{{QStringLiteral("power"), 0},
                                       {QStringLiteral("on"), false},
                                       {QStringLiteral("temperature"), 0.0}}));
}

void tst_Device::initSignalsOnlyWhatDiffers()
{
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/testdevices/Probe/Probe.qml")));
    // Creation is split by hand so that the spies can be attached after the object exists but
    // before init runs; createDevice would return only when the signals had already passed. The
    // object is declared after the engine and the component, so it is destroyed before both.
    std::unique_ptr<QObject> object(component.beginCreate(engine.rootContext()));
    auto *device = qobject_cast<Device *>(object.get());
    QVERIFY2(device, qPrintable(component.errorString()));

    QSignalSpy uid(device, &Device::uidChanged);
    QSignalSpy zone(device, &Device::zoneUidChanged);
    QSignalSpy address(device, &Device::addressChanged);
    QSignalSpy version(device, &Device::versionChanged);
    QSignalSpy radio(device, &Device::radioUidChanged);
    QSignalSpy persistent(device, &Device::persistentDataChanged);
    QSignalSpy state(device, &Device::stateDataChanged);
    QSignalSpy written(device, &Device::statePropertyWritten);

    // Everything but the zone and the name equals what the device already holds.
    device->init(controller.get(), &faults->faults,
                 {{QStringLiteral("name"), QStringLiteral("Hall")}},
                 {{QStringLiteral("power"), 40}, {QStringLiteral("model"), 1}}, probeUrl, QUuid(),
                 zoneUid, 0, Model::TypedValue::fromInteger(0), QUuid());
    // Completion comes after init, the same order in which a controller-made device sees its
    // stored configuration in the completion handler.
    component.completeCreate();

    QCOMPARE(uid.size(), 0);
    QCOMPARE(zone.size(), 1);
    QCOMPARE(address.size(), 0);
    QCOMPARE(version.size(), 0);
    QCOMPARE(radio.size(), 0);

    // The name's own change, then the full map once more.
    QVERIFY(persistent.size() >= 2);
    QCOMPARE(persistent.first().at(0).toMap().value(QStringLiteral("name")).toString(),
             QStringLiteral("Hall"));
    // The closing signal carries every persistent value, so the polling interval appears with its
    // default of 1000 although only the name was passed.
    const QVariantMap full = persistent.last().at(0).toMap();
    QCOMPARE(full.value(QStringLiteral("name")).toString(), QStringLiteral("Hall"));
    QCOMPARE(full.value(QStringLiteral("pollingInterval")).toInt(), 1000);

    // The stored power changes the state (power, then the handler's "on") before its
    // write is announced; "model" names no state value and is skipped.
    QCOMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).value<Device *>(), device);
    QCOMPARE(written.at(0).at(1).toString(), QStringLiteral("power"));
    QCOMPARE(written.at(0).at(2).toInt(), 40);
    // Only a lower bound is checked, because the last map is what counts: a power of 40 has made
    // the component's handler switch "on" to true by then.
    QVERIFY(state.size() >= 1);
    QCOMPARE(state.last().at(0).toMap().value(QStringLiteral("on")).toBool(), true);
}

void tst_Device::secondInitChangesNothing()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    QSignalSpy any(device.get(), &Device::uidChanged);
    QSignalSpy persistent(device.get(), &Device::persistentDataChanged);

    // Serves only as a controller with a different address, so that a replaced controller pointer
    // would be noticed.
    const auto other = faults->controller({});
    // An expected message that never arrives fails the test, so this also requires the warning.
    // The pattern is anchored at both ends and names the url of the refused call, not that of the
    // device.
    QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression(QStringLiteral(
                    "^Unexpected extra initialization of device QUrl\\(\"Other.qml\"\\)$")));
    // Controller, url, ids, version, address and name all differ from what the device holds, so a
    // value that slipped through would show in the comparisons below.
    device->init(other.get(), nullptr, {{QStringLiteral("name"), QStringLiteral("X")}}, {},
                 QUrl(QStringLiteral("Other.qml")), QUuid::createUuid(), QUuid(), 5,
                 Model::TypedValue::fromString(QStringLiteral("a")), QUuid());

    QCOMPARE(any.size(), 0);
    QCOMPARE(persistent.size(), 0);
    QCOMPARE(device->controller(), controller.get());
    QCOMPARE(device->url(), probeUrl);
    QCOMPARE(device->version(), 1);
    QCOMPARE(device->persistentData()->property("name").toString(), QString());
}

void tst_Device::persistentChangesAreSignalled()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    QSignalSpy persistent(device.get(), &Device::persistentDataChanged);

    // A single property write gives one signal, and that signal carries the whole map: channels is
    // present although only the name changed.
    device->persistentData()->setProperty("name", QStringLiteral("Stairs"));
    QCOMPARE(persistent.size(), 1);
    const QVariantMap map = persistent.at(0).at(0).toMap();
    QCOMPARE(map.value(QStringLiteral("name")).toString(), QStringLiteral("Stairs"));
    QCOMPARE(map.value(QStringLiteral("channels")).toList(), (QVariantList{1, 2}));

    // Applying a map reaches the same property object and raises the same signal. Only the last
    // emission is checked, so the number of signals for an applied map is left open.
    device->applyPersistentData({{QStringLiteral("pollingInterval"), 500}});
    QCOMPARE(device->descriptor().persistentData.value(QStringLiteral("pollingInterval")).toInt(),
             500);
    QCOMPARE(persistent.last().at(0).toMap().value(QStringLiteral("pollingInterval")).toInt(), 500);
}

void tst_Device::stateWritesAndChangesAreSignalled()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    DeviceProperties *state = device->stateData();

    // Both signals append to one list, because two separate spies could not show their relative
    // order. A state change adds "changed"; the announcement of a write adds the property's name.
    QStringList order;
    connect(device.get(), &Device::stateDataChanged, this,
            [&](const QVariantMap &) { order.append(QStringLiteral("changed")); });
    connect(device.get(), &Device::statePropertyWritten, this,
            [&](Device *, const QString &name, const QVariant &) { order.append(name); });
    QSignalSpy changed(device.get(), &Device::stateDataChanged);

    QVERIFY(state->write(QStringLiteral("power"), 50));
    // power, then "on" through the component's handler, then the announcement.
    QCOMPARE(order, (QStringList{QStringLiteral("changed"), QStringLiteral("changed"),
                                 QStringLiteral("power")}));
    QCOMPARE(changed.last().at(0).toMap(), (QVariantMap{{QStringLiteral("power"), 50},
                                                        {QStringLiteral("on"), true},
                                                        {QStringLiteral("temperature"), 0.0}}));

    order.clear();
    // Writing the value already held changes nothing but is still announced, so listeners of
    // statePropertyWritten see repeated commands.
    QVERIFY(state->write(QStringLiteral("power"), 50));
    QCOMPARE(order, QStringList{QStringLiteral("power")});

    order.clear();
    // The silent variant is the opposite case: the value changes and no write is announced.
    QVERIFY(state->writeSilent(QStringLiteral("temperature"), 21.5));
    QCOMPARE(order, QStringList{QStringLiteral("changed")});

    order.clear();
    // A plain property assignment also counts as a change only; the announcement belongs to write
    // and to applied maps.
    state->setProperty("temperature", 22.0);
    QCOMPARE(order, QStringList{QStringLiteral("changed")});

    order.clear();
    // Applied state behaves like write, with the change first and the announcement second.
    // Temperature sets off no further change, unlike power, which also moves "on".
    device->applyStateData({{QStringLiteral("temperature"), 23.0}});
    QCOMPARE(order, (QStringList{QStringLiteral("changed"), QStringLiteral("temperature")}));
}

void tst_Device::propertyObjectsAreReplaced()
{
    Device device;
    QSignalSpy objectChanged(&device, &Device::stateDataObjectChanged);
    QSignalSpy changed(&device, &Device::stateDataChanged);
    QSignalSpy written(&device, &Device::statePropertyWritten);

    // A QPointer becomes null when its object is deleted, which is how this test observes
    // ownership.
    QPointer<DeviceProperties> first = device.stateData();
    // Setting the object already in place must do nothing. Treated as a replacement, it would
    // delete the very object the device is meant to keep.
    device.setStateData(first);
    QCOMPARE(objectChanged.size(), 0);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import tarvik.backend 1.0\nDeviceProperties { property int level: 0 }",
                      QUrl(QStringLiteral("qrc:/replace/State.qml")));
    // The component hands the new object to the caller, and setStateData passes it on to the
    // device, which deletes it when it is replaced in turn.
    auto *second = qobject_cast<DeviceProperties *>(component.create());
    QVERIFY2(second, qPrintable(component.errorString()));
    QPointer<DeviceProperties> watched = second;

    device.setStateData(second);
    // The old object is gone as soon as the setter returns, so a raw pointer obtained earlier from
    // stateData must not be kept across a replacement.
    QVERIFY(first.isNull());
    QCOMPARE(objectChanged.size(), 1);
    // The replacement is connected to the device's signals: raising level from 0 to 3 gives one
    // change and one announced write.
    QVERIFY(second->write(QStringLiteral("level"), 3));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(written.size(), 1);

    // Null is accepted: the previous object is deleted, the change is signalled, and the device
    // state then reads as an empty map.
    device.setStateData(nullptr);
    QVERIFY(watched.isNull());
    QCOMPARE(objectChanged.size(), 2);
    QVERIFY(!device.stateData());
    QCOMPARE(device.deviceState().state, QVariantMap());

    // The functions object and the persistent data follow the same rule: the old object is deleted
    // at once and one signal is emitted.
    QSignalSpy functionsChanged(&device, &Device::functionsObjectChanged);
    QPointer<QObject> functions = device.functions();
    device.setFunctions(new QObject);
    QVERIFY(functions.isNull());
    QCOMPARE(functionsChanged.size(), 1);

    QSignalSpy persistentObjectChanged(&device, &Device::persistentDataObjectChanged);
    QPointer<QObject> persistent = device.persistentData();
    device.setPersistentData(nullptr);
    QVERIFY(persistent.isNull());
    QCOMPARE(persistentObjectChanged.size(), 1);
    QCOMPARE(device.descriptor().persistentData, QVariantMap());
}

void tst_Device::nativeSetters()
{
    Device device;
    QSignalSpy address(&device, &Device::addressChanged);
    QSignalSpy radio(&device, &Device::radioUidChanged);
    QSignalSpy mode(&device, &Device::manualModeChanged);

    // Text assigned through the property system becomes a text address, and assigning the same
    // text again stays silent.
    device.setProperty("address", QStringLiteral("A1"));
    QCOMPARE(device.address(), Model::TypedValue::fromString(QStringLiteral("A1")));
    QCOMPARE(address.size(), 1);
    device.setProperty("address", QStringLiteral("A1"));
    QCOMPARE(address.size(), 1);
    // The integer 0 of a fresh device and the text "0" are different addresses.
    device.setProperty("address", QStringLiteral("0"));
    QCOMPARE(address.size(), 2);

    device.setProperty("radioUid", gatewayUid.toString());
    QCOMPARE(device.radioUid(), gatewayUid);
    QCOMPARE(radio.size(), 1);
    // Text that is no uuid is stored as the null id. Going from the gateway id to null is a
    // change; the second bad text also yields null, so the count stays at 2.
    device.setProperty("radioUid", QStringLiteral("not a uuid"));
    QCOMPARE(device.radioUid(), QUuid());
    QCOMPARE(radio.size(), 2);
    device.setProperty("radioUid", QStringLiteral("still not"));
    QCOMPARE(radio.size(), 2);

    device.setProperty("manualMode", true);
    device.setProperty("manualMode", true);
    // Two assignments of true give one signal, for the step from false to true.
    QCOMPARE(mode.size(), 1);

    QSignalSpy uid(&device, &Device::uidChanged);
    // Only the uid and url are seen to be taken here, and without a uid signal. The descriptor
    // names a zone and a gateway too, yet both stay null on the device and have to be set
    // separately.
    device.setDescriptor(probeDescriptor());
    QCOMPARE(uid.size(), 0);
    QCOMPARE(device.uid(), deviceUid);
    QCOMPARE(device.url(), probeUrl);
    QCOMPARE(device.zoneUid(), QUuid());
    QCOMPARE(device.radioUid(), QUuid());
    // The device already holds this id from the descriptor, so setting it again as text is no
    // change.
    device.setUid(deviceUid.toString());
    QCOMPARE(uid.size(), 0);
    device.setZoneUid(zoneUid.toString());
    QCOMPARE(device.zoneUid(), zoneUid);
}

void tst_Device::prettyName_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    // The non-Latin letters and the ampersand have to come through unchanged, with no escaping.
    const QVariantMap named{{QStringLiteral("name"), QStringLiteral("Холл & лестница")}};
    // The expected text is a title, a colon and the address. A name set by the user is the title
    // in every locale; without one, the type's description in the requested locale is used.
    QTest::addRow("ru without name") << QVariantMap() << "ru_RU" << QStringLiteral("Проба: 12");
    QTest::addRow("en without name") << QVariantMap() << "en_GB" << QStringLiteral("Probe: 12");
    QTest::addRow("ru with name") << named << "ru_RU" << QStringLiteral("Холл & лестница: 12");
    QTest::addRow("en with name") << named << "en_GB" << QStringLiteral("Холл & лестница: 12");
    // An empty expectation marks the row in which either description is acceptable, since the type
    // offers none for this locale.
    QTest::addRow("other locale uses a description of the type")
            << QVariantMap() << "de_DE" << QString();
}

void tst_Device::prettyName()
{
    QFETCH(QVariantMap, data);
    QFETCH(QString, locale);
    QFETCH(QString, expected);

    const auto device = controller->createDevice(probeDescriptor(data));
    QVERIFY(device);
    const QString name = device->prettyName(locale);
    if (expected.isEmpty())
        QVERIFY(name == QStringLiteral("Проба: 12") || name == QStringLiteral("Probe: 12"));
    else
        QCOMPARE(name, expected);
    // Called without an argument, the function has to use the Russian locale, whatever locale the
    // row asks for.
    QCOMPARE(device->prettyName(), device->prettyName(QStringLiteral("ru_RU")));
}

void tst_Device::prettyNameOfAnUnknownType()
{
    Device device;
    // The device is initialized by hand because createDevice refuses a url without a type. With no
    // description to use, the url itself becomes the title, and address 7 gives "Gone.qml: 7".
    device.init(controller.get(), &faults->faults, {}, {}, QUrl(QStringLiteral("Gone.qml")),
                deviceUid, QUuid(), 1, Model::TypedValue::fromInteger(7), QUuid());
    QCOMPARE(device.prettyName(), QStringLiteral("Gone.qml: 7"));
}

void tst_Device::faultsReachTheRegister()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    // Declared before the receiver, so the connection is cut while the vector it fills still
    // exists.
    std::vector<Model::Fault> published;
    // The connection ends with this test; the register serves the whole run.
    QObject receiver;
    // One update may hold several faults, so they are appended, and the tests below index them in
    // order of arrival.
    connect(&faults->faults, &FaultsController::faultsPartialUpdate, &receiver,
            [&](const std::vector<Model::Fault> &update) {
                published.insert(published.end(), update.begin(), update.end());
            });

    device->logFault(Model::Fault::FaultCommunication, 4);
    // The device's own record is up to date when logFault returns, whereas publication by the
    // register comes later and has to be awaited.
    QCOMPARE(device->getCurrentFaultCode(), Model::Fault::FaultCommunication);
    QCOMPARE(device->getCurrentFaultDetail(), 4);
    QCOMPARE(device->currentFault().byUid, deviceUid);
    QVERIFY(device->currentFault().time.isValid());
    QTRY_COMPARE(published.size(), size_t(1));
    QCOMPARE(published.at(0).byUid, deviceUid);
    QCOMPARE(published.at(0).errorCode, Model::Fault::FaultCommunication);
    QCOMPARE(published.at(0).detailCode, 4);

    // Components report through the script name of the code.
    QMetaObject::invokeMethod(device.get(), "logFault",
                              Q_ARG(Model::Fault::GeneralFault, Model::Fault::FaultNone),
                              Q_ARG(int, 0));
    // Clearing a fault is published like any other report. The vector still holds the first entry,
    // so the new one is at index 1.
    QTRY_COMPARE(published.size(), size_t(2));
    QCOMPARE(published.at(1).errorCode, Model::Fault::FaultNone);
}

void tst_Device::faultBeforeInitIsOnlyRecorded()
{
    Device device;
    // No register has been passed to the device yet, so the call must get by without one and still
    // keep the code and the detail.
    device.logFault(Model::Fault::FaultDevice, 2);
    QCOMPARE(device.getCurrentFaultCode(), Model::Fault::FaultDevice);
    QCOMPARE(device.getCurrentFaultDetail(), 2);
}

// Components name the codes through the module's Fault element; a number that names
// no code is refused and leaves the current fault as it was.
void tst_Device::faultsFromScripts_data()
{
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("code");

    // Here the component's function picks the code itself and takes only the detail; the rows
    // below pass the code as a number.
    QTest::addRow("by name") << QByteArray("reportFault") << QVariantMap{{u"detail"_qs, 3}}
                             << true << int(Model::Fault::FaultCommunication);
    // The rows probe both ends of the valid range, FaultNone and FaultAuth, and the numbers just
    // outside it. For refused rows the code serves only to build the expected warning.
    const auto number = [](const char *name, int code, bool accepted) {
        QTest::addRow("%s", name) << QByteArray("reportCode")
                                  << QVariantMap{{u"code"_qs, code}, {u"detail"_qs, 3}}
                                  << accepted << code;
    };
    number("first code", Model::Fault::FaultNone, true);
    number("last code", Model::Fault::FaultAuth, true);
    number("past the last code", Model::Fault::FaultAuth + 1, false);
    number("negative", -1, false);
    number("large", 100000, false);
}

void tst_Device::faultsFromScripts()
{
    QFETCH(QByteArray, function);
    QFETCH(QVariantMap, arguments);
    QFETCH(bool, accepted);
    QFETCH(int, code);

    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    // Starts from a fault with detail 9, while the scripts report detail 3, so an untouched fault
    // can be told from an overwritten one.
    device->logFault(Model::Fault::FaultDevice, 9);
    if (!accepted) {
        // Has to be set up before the call, since the warning appears only when the queued script
        // runs. The space after the number keeps it from matching the beginning of a longer one.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("unknown fault code %1 ").arg(code)));
    }
    // The result tells only that the function was found and queued, so it is true even for a code
    // that is refused later.
    QVERIFY(device->invokeFunction(function, arguments));
    // Calls run in order: once the next one has run, so has the fault report.
    QVERIFY(device->invokeFunction("setLevel", {{QStringLiteral("level"), 30}}));
    QTRY_COMPARE(device->stateData()->property("power").toInt(), 30);

    if (accepted) {
        QCOMPARE(int(device->getCurrentFaultCode()), code);
        QCOMPARE(device->getCurrentFaultDetail(), 3);
    } else {
        QCOMPARE(device->getCurrentFaultCode(), Model::Fault::FaultDevice);
        QCOMPARE(device->getCurrentFaultDetail(), 9);
    }
}

void tst_Device::faultsAreStampedByTheInstanceClock()
{
    // A time far from the wall clock, in the hour that repeats in autumn.
    const QDateTime time(QDate(2024, 10, 27), QTime(2, 30, 15, 250));
    // Locals are destroyed in reverse order: the device and controller first, then the release of
    // the clock, then the register, then the clock. The clock is thus released before the register
    // stops, and it outlives everything that reads it.
    ManualClock clock(time);
    FaultsRegister faultsOnClock(clock);
    ManualClock::ReleaseOnExit release{clock};
    const auto onClock = faultsOnClock.controller({QStringLiteral(":/testdevices")});
    onClock->loadDeviceTypes();
    const auto device = onClock->createDevice(probeDescriptor());
    QVERIFY(device);

    device->logFault(Model::Fault::FaultCommunication, 1);
    // Exact equality is possible because this clock moves only when the test advances it.
    QCOMPARE(device->currentFault().time, time);
    clock.advance(std::chrono::milliseconds(1500));
    QVERIFY(device->invokeFunction("reportFault", {{QStringLiteral("detail"), 2}}));
    QTRY_COMPARE(device->getCurrentFaultDetail(), 2);
    // The advance of 1500 ms takes the stamp from 02:30:15.250 to 02:30:16.750, even though the
    // fault was raised by a queued script call.
    QCOMPARE(device->currentFault().time, time.addMSecs(1500));
}

void tst_Device::repeatingTimers()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    Counter first;
    Counter second;

    device->repeat(QStringLiteral("poll"), counterCallback(*device, first), 5);
    QTRY_VERIFY(first.calls >= 2);

    // Starting a timer under a name already in use replaces the old one, so only the second
    // callback may tick from here on.
    device->repeat(QStringLiteral("poll"), counterCallback(*device, second), 5);
    // No events are processed between the replacement and this reading, so the count is final if
    // the first timer is really gone.
    const int firstCalls = first.calls;
    QTRY_VERIFY(second.calls >= 2);
    QCOMPARE(first.calls, firstCalls);

    device->stop(QStringLiteral("poll"));
    // Stopping a name that has no timer must do nothing.
    device->stop(QStringLiteral("never started"));
    const int secondCalls = second.calls;
    // A marker timer started after the stop fires after any tick the stopped timer
    // could still have had.
    Counter marker;
    device->repeat(QStringLiteral("marker"), counterCallback(*device, marker), 20);
    QTRY_VERIFY(marker.calls >= 2);
    QCOMPARE(second.calls, secondCalls);

    // Something that is no function is called harmlessly.
    device->repeat(QStringLiteral("junk"), QJSValue(5), 1);
    // Waiting for the marker to reach four ticks keeps the event loop running while the junk timer
    // is active.
    QTRY_VERIFY(marker.calls >= 4);
}

void tst_Device::repeatIntervalFloor_data()
{
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("expected");
    // The rows are derived from the constant, so they stay right if the floor changes. They cover
    // its immediate neighbours: one below is raised to it, one above passes unchanged.
    const int floor = Device::minimumRepeatMs;
    QTest::addRow("negative") << -5 << floor;
    QTest::addRow("zero") << 0 << floor;
    QTest::addRow("below the floor") << floor - 1 << floor;
    QTest::addRow("at the floor") << floor << floor;
    QTest::addRow("above the floor") << floor + 1 << floor + 1;
}

void tst_Device::repeatIntervalFloor()
{
    QFETCH(int, interval);
    QFETCH(int, expected);
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    Counter counter;
    device->repeat(QStringLiteral("poll"), counterCallback(*device, counter), interval);
    // repeatInterval gives the interval in effect, not the one requested: a request of -5 reads
    // back as the floor. It gives -1 once no timer has that name.
    QCOMPARE(device->repeatInterval(QStringLiteral("poll")), expected);
    QTRY_VERIFY(counter.calls >= 1);
    device->stop(QStringLiteral("poll"));
    QCOMPARE(device->repeatInterval(QStringLiteral("poll")), -1);
}

void tst_Device::delayedCalls()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    Counter counter;

    // A delay of zero or less runs the callback before delayed returns, so the count is checked
    // without waiting.
    device->delayed(counterCallback(*device, counter), 0);
    QCOMPARE(counter.calls, 1);
    device->delayed(counterCallback(*device, counter), -5);
    QCOMPARE(counter.calls, 2);

    device->delayed(counterCallback(*device, counter), 10);
    // A positive delay must not run the callback inside the call; the count reaches 3 only once
    // the event loop has run.
    QCOMPARE(counter.calls, 2);
    QTRY_COMPARE(counter.calls, 3);
}

void tst_Device::delayedCallDiesWithTheDevice()
{
    auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    Counter counter;
    Counter marker;
    // Made while the first device still exists but called after it is gone, so the script engine
    // has to outlive that device.
    const QJSValue markerCallback = counterCallback(*device, marker);

    device->delayed(counterCallback(*device, counter), 10);
    // Destroys the device while its 10 ms call is still pending, which must cancel the call.
    device.reset();
    // A later call made elsewhere shows that the event loop ran past the delay.
    const auto other = controller->createDevice(probeDescriptor());
    other->delayed(markerCallback, 50);
    QTRY_COMPARE(marker.calls, 1);
    QCOMPARE(counter.calls, 0);
}

void tst_Device::functionsAreCalledQueued()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);

    QVERIFY(device->invokeFunction("setLevel", {{QStringLiteral("level"), 30}}));
    // Still 0 right after the call: the script function runs later from the event loop, so callers
    // must not expect its effect on return.
    QCOMPARE(device->stateData()->property("power").toInt(), 0);
    QTRY_COMPARE(device->stateData()->property("power").toInt(), 30);
    // The named arguments reach the script function together as one map.
    QCOMPARE(device->property("lastCall").toMap(), (QVariantMap{{QStringLiteral("level"), 30}}));

    // From here on any warning fails the test: an unknown function, or a missing functions object,
    // is reported by the false result alone.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(!device->invokeFunction("noSuchFunction", {}));
    device->setFunctions(nullptr);
    QVERIFY(!device->invokeFunction("setLevel", {}));
}

void tst_Device::controllerSignalsReachTheDevice()
{
    const auto device = controller->createDevice(probeDescriptor());
    QVERIFY(device);
    QSignalSpy initialized(device.get(), &Device::allDevicesInitialized);
    QSignalSpy removed(device.get(), &Device::aboutToBeRemoved);

    // The device hears of this only through the event loop, so a handler never runs inside the
    // controller's own emit.
    emit controller->devicesUpdated();
    QCOMPARE(initialized.size(), 0); // queued
    QTRY_COMPARE(initialized.size(), 1);

    // The removal notice, in contrast, is delivered before the call returns, which lets components
    // react while the device still exists.
    device->notifyAboutToBeRemoved();
    QCOMPARE(removed.size(), 1);
}

void tst_Device::creationFailures_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("warning");

    // The rows fail at successive stages: no type is known for the url, the component does not
    // compile, and the component compiles but its root object is no Device.
    QTest::addRow("unknown url") << QUrl(QStringLiteral("Missing.qml"))
                                 << "^QUrl\\(\"Missing.qml\"\\) Unknown device url$";
    QTest::addRow("component with errors")
            << QUrl(QStringLiteral("Broken.qml")) << "^QUrl\\(\"Broken.qml\"\\) .*NoSuchType.*";
    // The pattern is left open at its end, so further text after the message is allowed.
    QTest::addRow("root is no device")
            << QUrl(QStringLiteral("NotDevice.qml"))
            << "^QUrl\\(\"NotDevice.qml\"\\) Could not begin to create device";
}

void tst_Device::creationFailures()
{
    QFETCH(QUrl, url);
    QFETCH(QString, warning);

    // Only the url differs from a descriptor that works, so the failure can have no other cause.
    Model::DeviceDescriptor descriptor = probeDescriptor();
    descriptor.url = url;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    // Failure is reported as a null device together with the expected warning.
    QVERIFY(!controller->createDevice(descriptor));
    // The controller goes on creating devices of working types.
    QVERIFY(controller->createDevice(probeDescriptor()));
}

void tst_Device::statisticsWithoutCollectorAreOnlyMentioned()
{
    Device device;
    device.setAddress(Model::TypedValue::fromInteger(42));
    DeviceStatistics statistics(&device);
    // A plain string has to match the whole message, which fixes the format as well: the address
    // 42 as bare text, and the value as compact JSON.
    QTest::ignoreMessage(QtDebugMsg, R"(Ignoring statistics for 42 with value {"power":12})");
    statistics.log(QVariantMap{{QStringLiteral("power"), 12}});
}

// The moc include after this line is needed because Counter and tst_Device declare Q_OBJECT in a
// source file rather than in a header.
TARVIK_TEST_MAIN(tst_Device)
#include "tst_device.moc"
