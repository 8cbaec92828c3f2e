// The end devices controller in a server instance's thread: its gateways' controller,
// configuration changes with their journal entries and stored rows, function calls,
// end devices bound to a gateway whose reports become faults and batched states, the
// migration of the settings' radio rows and the removal of devices outside the zones.
#include "conversion/radiouid.h"
#include "devices/devicegateway.h"
#include "devices/devicesessionvariablestorage.h"
#include "devices/enddevice.h"
#include "devices/enddevicescontroller.h"
#include "devices/enddevicessite.h"
#include "storage/dbmanager.h"
#include "storage/devicesstorage.h"

#include "devicetestsupport.h"
#include "stubgateway.h"
#include "tarviktest.h"

#include <QQmlEngine>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A device's type is named by the url of its QML file, so a test that needs a device of an unknown
// type only has to replace the url of a lamp.
const QUrl lampUrl(QStringLiteral("TestLamp.qml"));
const QUrl gatewayUrl(QStringLiteral("StubGateway.qml"));
// The one zone TestSite knows by default. Lamps made with the default argument therefore lie
// inside the known zones and survive the removal that follows a load.
const QUuid hallZone = QUuid::fromString(QStringLiteral("{0e000000-0000-0000-0000-000000000001}"));

// Each call makes a fresh uid, so two lamps with the same address are still different devices. The
// controller replaces this uid in addDevices(), but keeps it for descriptors handed to load().
Model::DeviceDescriptor lamp(int address, const QVariantMap &data = {},
                             const QUuid &radioUid = QUuid(), const QUuid &zone = hallZone)
{
    return Model::DeviceDescriptor(lampUrl, QUuid::createUuid(), zone, 1,
                                   Model::TypedValue::fromInteger(address), data, radioUid);
}

} // namespace

// The settings and zones around the controller, as the server's state gives them.
class TestSite final : public EndDevicesSite
{
public:
    Model::Settings radioSettings() const override { return settings; }
    // Storing succeeds here whatever is given. The counter lets a test tell one write of the
    // settings from several, or from none at a start that had nothing to migrate.
    bool storeRadioSettings(const Model::Settings &stored) override
    {
        settings = stored;
        ++stores;
        return true;
    }
    // No value means that the zones could not be loaded, which is a different answer from an empty
    // set; devicesOutsideTheZones() tests both.
    std::optional<QSet<QUuid>> zoneUids() const override { return zones; }

    Model::Settings settings;
    int stores = 0;
    std::optional<QSet<QUuid>> zones = QSet<QUuid>{hallZone};
};

// One server instance's devices: databases, site and controller, made, loaded and
// destroyed in the server thread.
struct Instance
{
    // Without a folder the instance uses the storage of its own faults register. With one, several
    // instances made in turn on the same folder read each other's rows, which is how the tests
    // imitate a restart of the server.
    explicit Instance(const QString &folder = QString())
        : faults()
    {
        if (!folder.isEmpty())
            storage = std::make_unique<StorageDatabase>(folder);
    }

    // Kept apart from the constructor so that a test can set the site's settings and zones first:
    // the load reads them. The journal and the faults come from the faults register even when the
    // storage is another folder's.
    void start(const QHash<QUuid, Model::DeviceDescriptor> &imported = {})
    {
        // The new controller is built before the assignment destroys an old one. A test that
        // restarts on the same instance resets the controller first, so that two never work on one
        // table.
        controller = std::make_unique<EndDevicesController>(
                faults.journal, storage ? *storage : faults.storage, nullptr, faults.faults,
                site, nullptr, nullptr);
        loaded = controller->load(imported);
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // controller goes before the site, the storage and the faults register it was given.
    FaultsRegister faults;
    std::unique_ptr<StorageDatabase> storage; // another instance's folder, when given
    TestSite site;
    std::unique_ptr<EndDevicesController> controller;
    bool loaded = false;
};

// The tests run in the main thread while the controller lives in the server thread. Whatever
// touches device or gateway objects goes through server.call(), which returns once the functor has
// run there; results that arrive later are awaited with the QTRY macros.
class tst_DevicesController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addedLampKeepsOnlyDeclaredParameters();
    void changeAndRemove();
    void changeOfADeviceWithoutObjectIsRefused();
    void functionCalls_data();
    void functionCalls();
    void failedStoreLeavesMemoryAsItWas();
    void failedLoadRefusesChanges_data();
    void failedLoadRefusesChanges();
    void removedBeforeCreationIsNeverBuilt();
    void endDeviceFollowsItsGateway();
    void stateChangesAreBatched();
    void sessionVariablesAreShared();
    void radioRowsBecomeGatewaysOnce();
    void radioRowsJoinTheStoredGateways();
    void radioRowsLeaveTheStoredGatewayOfTheirUid();
    void gatewaysFromSettings();
    void devicesOutsideTheZones_data();
    void devicesOutsideTheZones();
    void removedZonesTakeTheirDevices();
    void loadFillsInEachTypesDefaults();

private:
    QStringList journal() const;
    // Adds and waits until the objects exist.
    QList<QUuid> add(const std::vector<Model::DeviceDescriptor> &devices);
    // Adds a stub gateway without a zone or an address and returns the uid the controller gave it,
    // or a null uid when it was refused.
    QUuid addGateway();

    ServerThread server;
    // Exists only between init() and cleanup(), so each test function and each data row starts
    // with a new controller.
    std::unique_ptr<Instance> instance;
    // Both lists are filled by slots that run in the test's thread, because the connections name
    // the test object as their context. They need no lock, but they grow only when that thread
    // handles its events.
    std::vector<Model::DeviceState> partialStates;
    std::vector<Model::Fault> faultUpdates;
};

void tst_DevicesController::initTestCase()
{
    // Makes the C++ stub available to QML files that import this module. The registration holds
    // for the whole process, so once before all tests is enough.
    qmlRegisterType<StubGateway>("tarvik.test", 1, 0, "StubGateway");
}

void tst_DevicesController::init()
{
    // The test object outlives the single tests, so records left by the previous one would
    // otherwise be counted in this one.
    partialStates.clear();
    faultUpdates.clear();
    // The instance is made inside the server thread because a QObject belongs to the thread that
    // creates it, and its queued calls and timers are served there.
    server.call([this] {
        instance = std::make_unique<Instance>();
        instance->start();
        // Connected after the load, so only what is announced from here on is collected. The
        // context object makes the delivery queued, from the server thread to the test's.
        connect(instance->controller.get(), &DevicesControllerBase::deviceStatesPartialUpdate,
                this, [this](const std::vector<Model::DeviceState> &states) {
                    partialStates.insert(partialStates.end(), states.begin(), states.end());
                });
        connect(&instance->faults.faults, &FaultsController::faultsPartialUpdate, this,
                [this](const std::vector<Model::Fault> &faults) {
                    faultUpdates.insert(faultUpdates.end(), faults.begin(), faults.end());
                });
    });
    // Checked out here and not in the functor: a failing QVERIFY returns from the function it
    // stands in, which would leave only the lambda and let the test go on.
    QVERIFY(instance->loaded);
}

void tst_DevicesController::cleanup()
{
    // Destroyed in the thread it was made in, as its QObjects require.
    server.call([this] { instance.reset(); });
}

QStringList tst_DevicesController::journal() const
{
    QStringList texts;
    // A window of a day on either side takes in whatever the test has just written. The language
    // asked for decides the texts, which is why the expected entries are in Russian.
    const auto entries = instance->faults.journal.get(
            QStringLiteral("ru_RU"), QDateTime::currentDateTime().addDays(-1),
            QDateTime::currentDateTime().addDays(1));
    for (const Model::LogEntry &entry : entries)
        texts << entry.action;
    return texts;
}

// Returns one uid for each descriptor. A refused device gives a null uid in its place, so the
// positions still match those of the argument.
QList<QUuid> tst_DevicesController::add(const std::vector<Model::DeviceDescriptor> &devices)
{
    QList<QUuid> uids;
    for (const auto &uid : instance->controller->addDevices(devices))
        uids << uid.value_or(QUuid());
    // The creation was queued on the server thread before this call.
    server.call([] { });
    return uids;
}

QUuid tst_DevicesController::addGateway()
{
    HostDevicesController &gateways = instance->controller->hostDevices();
    const auto uids = gateways.addDevices({Model::DeviceDescriptor(
            gatewayUrl, QUuid(), QUuid(), 1, Model::TypedValue(), {}, QUuid())});
    // Waits for the queued creation in the same way as add(), so that the gateway object can be
    // fetched right after.
    server.call([] { });
    return uids.at(0).value_or(QUuid());
}

void tst_DevicesController::addedLampKeepsOnlyDeclaredParameters()
{
    // The lamp's type declares a name but no colour, so the second value has to disappear on the
    // way in.
    const Model::DeviceDescriptor given
            = lamp(7, {{QStringLiteral("name"), QStringLiteral("Hall")},
                       {QStringLiteral("colour"), QStringLiteral("red")}});
    const QList<QUuid> uids = add({given});
    QCOMPARE(uids.size(), 1);
    QVERIFY(!uids.at(0).isNull());
    // The uid sent by the client is not used. The controller gives the device its own, and later
    // calls must use the returned one.
    QVERIFY(uids.at(0) != given.uid);

    // The undeclared colour is dropped, the given name is kept and the missing interval is filled
    // in with the type's default of 15000.
    const QVariantMap expected{{QStringLiteral("name"), QStringLiteral("Hall")},
                               {QStringLiteral("repeatInterval"), 15000}};
    const Model::DeviceDescriptor held = instance->controller->deviceDescriptors().value(uids.at(0));
    QCOMPARE(held.persistentData, expected);
    QVERIFY(!instance->controller->deviceDescriptors().contains(given.uid));

    // What a later start reads back.
    DevicesStorage table(instance->faults.storage.dbManager(), QStringLiteral("Devices"));
    // Read through a separate storage object, so this checks the rows in the database and not the
    // controller's memory.
    const auto stored = table.load();
    QCOMPARE(stored.size(), size_t(1));
    QCOMPARE(stored.at(0).uid, uids.at(0));
    QCOMPARE(stored.at(0).persistentData, expected);

    // The journal names added devices by their addresses, here 7.
    QVERIFY(journal().contains(QStringLiteral("Добавлены устройства [7]")));
    QTRY_VERIFY(instance->controller->deviceStates().contains(uids.at(0)));
    QCOMPARE(instance->controller->deviceModes().value(uids.at(0)).mode, Model::DeviceMode::Auto);
}

void tst_DevicesController::changeAndRemove()
{
    const QUuid uid = add({lamp(7)}).at(0);
    // Holding the pointer keeps the object alive after the controller lets go of it, so the test
    // can still use it while the removal is under way.
    const std::shared_ptr<Device> device = instance->controller->getDevice(uid);
    QVERIFY(device);

    // changeDevice() takes a whole descriptor, not a difference. The test starts from the held one
    // so that the uid, the zone and the other parameters stay as they are.
    Model::DeviceDescriptor changed = instance->controller->deviceDescriptors().value(uid);
    changed.address = Model::TypedValue::fromInteger(8);
    changed.persistentData.insert(QStringLiteral("name"), QStringLiteral("Porch"));
    QCOMPARE(instance->controller->changeDevice(changed), DevicesControllerBase::ChangeResult::Done);
    // Done is answered once the change is accepted; the object in the server thread gets the new
    // address a little later, hence the retry.
    QTRY_COMPARE(server.call([&] { return device->address().toString(); }), QStringLiteral("8"));
    QCOMPARE(server.call([&] { return device->descriptor().persistentData; })
                     .value(QStringLiteral("name"))
                     .toString(),
             QStringLiteral("Porch"));
    QTRY_VERIFY(journal().contains(QStringLiteral("Изменено устройство 7 -> 8")));

    bool announced = false;
    server.call([&] {
        // With the device itself as context the slot runs directly in the server thread while the
        // signal is emitted, so the flag is set before the removal goes on.
        connect(device.get(), &Device::aboutToBeRemoved, device.get(),
                [&announced] { announced = true; });
    });
    // Descriptors and states are gone when removeDevices() returns, and are checked at once. The
    // object is let go later by the server thread, so its absence is awaited.
    QVERIFY(instance->controller->removeDevices({uid}));
    QVERIFY(!instance->controller->deviceDescriptors().contains(uid));
    QVERIFY(!instance->controller->deviceStates().contains(uid));
    QTRY_VERIFY(!instance->controller->getDevice(uid));
    QVERIFY(announced);
    // The entry carries the address at the time of removal, 8, and not the 7 the lamp was added
    // with.
    QVERIFY(journal().contains(QStringLiteral("Удалены устройства [8]")));
    DevicesStorage table(instance->faults.storage.dbManager(), QStringLiteral("Devices"));
    QVERIFY(table.load().empty());

    // Unknown uids change nothing and are not journalled.
    const int entries = journal().size();
    // True means that nothing failed, not that something was removed.
    QVERIFY(instance->controller->removeDevices({QUuid::createUuid()}));
    QCOMPARE(journal().size(), entries);
}

void tst_DevicesController::changeOfADeviceWithoutObjectIsRefused()
{
    // A type nobody knows is not added: stored, it would be answered as added and never
    // built.
    Model::DeviceDescriptor unknown = lamp(3, {{QStringLiteral("extra"), 1}});
    unknown.url = QUrl(QStringLiteral("Nowhere.qml"));
    // QtTest fails a test whose expected message never comes, so this line also checks that the
    // refusal is logged. It has to stand before the call that logs it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no registry knows")));
    // The refusal is told by an empty optional in the device's place.
    QCOMPARE(instance->controller->addDevices({unknown}).at(0), std::nullopt);
    QVERIFY(instance->controller->deviceDescriptors().isEmpty());

    // One stored so (by an older server, or handed over) loads with its data as stored,
    // without an object, and takes no change.
    server.call([this, &unknown] {
        // The replacement is not connected to the lists of states and faults, since only init()
        // does that; this test does not use them.
        instance.reset();
        instance = std::make_unique<Instance>();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unknown device url")));
        // The descriptor enters through the load, which takes it under its own uid although its
        // url is unknown. addDevices() would refuse it, as just shown.
        instance->start({{unknown.uid, unknown}});
    });
    QVERIFY(instance->loaded);
    const QUuid uid = unknown.uid;
    // With no known type there is no list of declared parameters to filter by, so the value
    // survives unchanged and no defaults are added.
    QCOMPARE(instance->controller->deviceDescriptors().value(uid).persistentData,
             (QVariantMap{{QStringLiteral("extra"), 1}}));
    Model::DeviceDescriptor changed = instance->controller->deviceDescriptors().value(uid);
    changed.address = Model::TypedValue::fromInteger(4);
    // The answer differs from that of a failed store: the descriptor is held, but there is no
    // object to take the change. The address therefore stays 3.
    QCOMPARE(instance->controller->changeDevice(changed),
             DevicesControllerBase::ChangeResult::NoDevice);
    QCOMPARE(instance->controller->deviceDescriptors().value(uid).address.toString(),
             QStringLiteral("3"));
    QVERIFY(!instance->controller->deviceStates().contains(uid));
    // Its type stays its own; another unknown one is none it can keep.
    QVERIFY(instance->controller->isKeptType(unknown.url, uid));
    // A known type is accepted for any uid, as the last check shows. An unknown one is accepted
    // only together with the uid of the device that already has it, and an empty url is not
    // accepted even then.
    QVERIFY(!instance->controller->isKeptType(QUrl(QStringLiteral("Elsewhere.qml")), uid));
    QVERIFY(!instance->controller->isKeptType(unknown.url, QUuid::createUuid()));
    QVERIFY(!instance->controller->isKeptType(QUrl(), uid));
    QVERIFY(instance->controller->isKeptType(lampUrl, QUuid::createUuid()));
}

void tst_DevicesController::functionCalls_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("declared") << QByteArray("blink") << true;
    // The name is compared exactly, so a call that differs only in its first letter is refused
    // like an undeclared one.
    QTest::addRow("other letter case") << QByteArray("Blink") << false;
    QTest::addRow("undeclared") << QByteArray("explode") << false;
}

void tst_DevicesController::functionCalls()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, accepted);
    // The lamp gets a name because the journal writes the device as name and address, here 'Hall:
    // 5'.
    const QUuid uid = add({lamp(5, {{QStringLiteral("name"), QStringLiteral("Hall")}})}).at(0);
    const std::shared_ptr<Device> device = instance->controller->getDevice(uid);

    // The result says only whether the call was accepted. An accepted call takes effect later in
    // the server thread.
    QCOMPARE(instance->controller->callDeviceFunction(uid, name, {{QStringLiteral("level"), 70}}),
             accepted);
    const QString entry = QStringLiteral("Выполнение функции '%1' устройства 'Hall: 5'")
                                  .arg(QString::fromUtf8(name));
    // Checked for both outcomes: an accepted call is journalled under its name, and a refused one
    // leaves no entry.
    QCOMPARE(journal().contains(entry), accepted);
    if (accepted) {
        // The level of 70 passed to the function comes back as the lamp's power, which shows that
        // the arguments reached the object as well as the name.
        QTRY_COMPARE(server.call([&] { return device->deviceState().state; })
                             .value(QStringLiteral("power"))
                             .toDouble(),
                     70.0);
    }
    // A declared function does not help when the uid names no device.
    QVERIFY(!instance->controller->callDeviceFunction(QUuid::createUuid(), "blink", {}));
}

void tst_DevicesController::failedStoreLeavesMemoryAsItWas()
{
    const QUuid kept = add({lamp(1)}).at(0);
    // The table goes away under the controller, as with a damaged database file.
    DbManager::Client client = instance->faults.storage.dbManager()->open();
    // From here on every statement on this table fails, while the controller still holds the first
    // lamp in memory.
    QVERIFY(client.exec(QStringLiteral("DROP TABLE Devices"), [](QSqlQuery &) { }));

    const int entries = journal().size();
    // Two lamps are added in one call so that the test sees both refused, each with its own empty
    // result.
    const auto added = instance->controller->addDevices({lamp(2), lamp(3)});
    QCOMPARE(added.size(), size_t(2));
    QVERIFY(!added.at(0).has_value());
    QVERIFY(!added.at(1).has_value());
    QCOMPARE(instance->controller->deviceDescriptors().size(), 1);
    // Nothing was added, so the journal says nothing was.
    QCOMPARE(journal().size(), entries);

    Model::DeviceDescriptor changed = instance->controller->deviceDescriptors().value(kept);
    changed.address = Model::TypedValue::fromInteger(9);
    // The answer names the storage as the cause. The held address is still 1 afterwards, so the
    // new one must not get into memory when its row could not be written.
    QCOMPARE(instance->controller->changeDevice(changed),
             DevicesControllerBase::ChangeResult::StorageFailed);
    QCOMPARE(instance->controller->deviceDescriptors().value(kept).address.toString(),
             QStringLiteral("1"));

    // Here false means that the removal could not be stored. Descriptor and object both stay,
    // otherwise the device would be gone now and back at the next start.
    QVERIFY(!instance->controller->removeDevices({kept}));
    QVERIFY(instance->controller->deviceDescriptors().contains(kept));
    QVERIFY(instance->controller->getDevice(kept));
}

void tst_DevicesController::failedLoadRefusesChanges_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addRow("table unreadable") << QStringLiteral("unreadable");
    QTest::addRow("upgrade failed") << QStringLiteral("not upgraded");
}

void tst_DevicesController::failedLoadRefusesChanges()
{
    QFETCH(QString, fault);
    // Leaves one row in the table, whose survival is counted at the end.
    const QUuid kept = add({lamp(1)}).at(0);
    QVERIFY(!kept.isNull());
    // Only the controller goes; the databases stay open, so that start() loads again from the same
    // storage after the damage done below.
    server.call([this] { instance->controller.reset(); });
    DbManager::Client client = instance->faults.storage.dbManager()->open();
    QString table = QStringLiteral("Devices");
    if (fault == QStringLiteral("unreadable")) {
        // The version row says the table is there, so nothing makes it again.
        table = QStringLiteral("Elsewhere");
        QVERIFY(client.exec(QStringLiteral("ALTER TABLE Devices RENAME TO Elsewhere")));
    } else {
        // An upgrade that cannot write its version is rolled back whole.
        QVERIFY(client.exec(QStringLiteral("DELETE FROM Devices_version_table")));
        // Without its version row the table is taken for one that needs an upgrade. The upgrade
        // has to insert that row, and the trigger aborts the insert.
        QVERIFY(client.exec(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON Devices_version_table BEGIN"
                " SELECT RAISE(ABORT, 'injected failure'); END")));
    }

    server.call([this] { instance->start(); });
    QVERIFY(!instance->loaded);
    // The controller still exists after a failed load and answers calls, but it must not write:
    // its empty memory says nothing about what the table holds.
    QVERIFY(instance->controller->hasFailedToLoad());
    const int entries = journal().size();
    const auto added = instance->controller->addDevices({lamp(2)});
    QVERIFY(!added.at(0).has_value());
    QVERIFY(!instance->controller->removeDevices({kept}));
    Model::DeviceDescriptor changed = lamp(5);
    // The change names the device that really has a row. The test accepts any answer but Done.
    changed.uid = kept;
    QVERIFY(instance->controller->changeDevice(changed)
            != DevicesControllerBase::ChangeResult::Done);
    QCOMPARE(journal().size(), entries);

    // Counted under the table's present name. The lamp stored at the start makes 1; an add that
    // slipped through would make 2 and a removal 0.
    int rows = 0;
    QVERIFY(client.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table),
                        [&rows](QSqlQuery &query) {
                            if (query.next())
                                rows = query.value(0).toInt();
                        }));
    QCOMPARE(rows, 1);
}

void tst_DevicesController::removedBeforeCreationIsNeverBuilt()
{
    // Both changes come in before the server thread gets round to the queued creation.
    const QUuid uid = server.call([this] {
        // Both calls run in one functor, so the server thread cannot handle the queued creation
        // between them. By the time it does, the device is already removed.
        const QUuid added = instance->controller->addDevices({lamp(4)}).at(0).value_or(QUuid());
        instance->controller->removeDevices({added});
        return added;
    });
    QVERIFY(!uid.isNull());
    // The first empty call lets the queued creation run, and the second lets anything run that it
    // queued in turn.
    server.call([] { });
    server.call([] { });
    QVERIFY(!instance->controller->getDevice(uid));
    QVERIFY(!instance->controller->deviceStates().contains(uid));
    QVERIFY(!instance->controller->deviceModes().contains(uid));
    // A device that was never built must not be announced to clients either.
    QVERIFY(std::none_of(partialStates.cbegin(), partialStates.cend(),
                         [&uid](const Model::DeviceState &state) { return state.uid == uid; }));
}

void tst_DevicesController::endDeviceFollowsItsGateway()
{
    const QUuid gatewayUid = addGateway();
    const auto gatewayDevice = instance->controller->hostDevices().getDevice(gatewayUid);
    // The cast gives null when the QML file's root object is not the stub, so the check below also
    // covers a component that loaded as something else.
    auto *gateway = qobject_cast<StubGateway *>(gatewayDevice.get());
    QVERIFY(gateway);
    // The controller keeps a router for each gateway, found by the gateway's uid, and the router
    // points to the very object held by the gateways' controller.
    QCOMPARE(instance->controller->getRouter(gatewayUid)->gatewayObject(),
             static_cast<QObject *>(gateway));
    QVERIFY(!instance->controller->getRouter(QUuid::createUuid()));

    // The radio uid binds a lamp to its gateway, so here it is the gateway's own uid. The address,
    // 4, is what the gateway must receive on attach.
    const QUuid uid = add({lamp(4, {}, gatewayUid)}).at(0);
    const auto device = std::dynamic_pointer_cast<EndDevice>(instance->controller->getDevice(uid));
    QVERIFY(device);
    // Attached at creation, and the lamp sent its power again on attach.
    QTRY_VERIFY(server.call([&] { return gateway->calls; })
                        .contains(QStringLiteral("attach 1 %1").arg(uid.toString())));
    QVERIFY(server.call([&] { return gateway->calls; })
                    .contains(QStringLiteral("power %1 0").arg(uid.toString())));
    QCOMPARE(server.call([&] { return gateway->attached.address.toString(); }), QStringLiteral("4"));

    // A missed reply: the suggested fault reaches the faults register.
    server.call([&] { emit gateway->deviceNoResponse(uid, true); });
    QCOMPARE(server.call([&] { return device->suggestedFault(); }),
             Model::Fault::FaultCommunication);
    // The fault travels on from the device to the register and from there to the test's thread, so
    // unlike the device's own value it has to be awaited.
    QTRY_VERIFY(std::any_of(faultUpdates.begin(), faultUpdates.end(), [&](const Model::Fault &f) {
        return f.byUid == uid && f.errorCode == Model::Fault::FaultCommunication;
    }));
    // A report for another device changes nothing.
    server.call([&] { emit gateway->deviceDuplicate(QUuid::createUuid(), true); });
    QCOMPARE(server.call([&] { return device->duplicate(); }), false);
    // Signal strength proves the device answers.
    server.call([&] { emit gateway->rssiChanged(uid, -70); });
    QCOMPARE(server.call([&] { return device->rssi(); }), -70);
    QCOMPARE(server.call([&] { return device->suggestedFault(); }), Model::Fault::FaultNone);
    // The clearing is announced too, as a record with FaultNone. Without it the register would go
    // on showing the old fault.
    QTRY_VERIFY(std::any_of(faultUpdates.begin(), faultUpdates.end(), [&](const Model::Fault &f) {
        return f.byUid == uid && f.errorCode == Model::Fault::FaultNone;
    }));

    // The gateway goes: the lamp is left without one.
    QVERIFY(instance->controller->hostDevices().removeDevices({gatewayUid}));
    QTRY_COMPARE(server.call([&] { return device->suggestedFault(); }),
                 Model::Fault::FaultNoRouter);
    // Without a gateway there is nothing to send the power through, so the call is refused.
    QVERIFY(!server.call([&] { return device->setLampPower(50); }));
}

void tst_DevicesController::stateChangesAreBatched()
{
    const QUuid gatewayUid = addGateway();
    auto *gateway = qobject_cast<StubGateway *>(
            instance->controller->hostDevices().getDevice(gatewayUid).get());
    const QUuid uid = add({lamp(4, {}, gatewayUid)}).at(0);
    // Drops what the creation of the lamp has announced so far.
    partialStates.clear();

    // Three reports in one turn of the server thread fall into one batch.
    server.call([&] {
        emit gateway->incomingDataChanged(uid, QStringLiteral("power"), 10);
        emit gateway->incomingDataChanged(uid, QStringLiteral("power"), 20);
        emit gateway->incomingDataChanged(uid, QStringLiteral("power"), 40);
    });
    const auto powers = [&] {
        QList<double> seen;
        for (const Model::DeviceState &state : partialStates) {
            // Records with zero power are left out: a late one from the creation of the lamp would
            // otherwise be counted as a second batch.
            if (state.uid == uid && state.state.value(QStringLiteral("power")).toDouble() > 0)
                seen << state.state.value(QStringLiteral("power")).toDouble();
        }
        return seen;
    };
    QTRY_VERIFY(!powers().isEmpty());
    // Waiting on is the point of the test: the first record alone would not show that the powers
    // 10 and 20 were never sent by themselves.
    QTest::qWait(120); // two more batch periods: nothing else may follow
    // One record, with the last values, for the three changes.
    QCOMPARE(powers(), (QList<double>{40.0}));
    // What a client gets on asking must agree with what was announced, so the stored state also
    // has the last value, 40.
    QCOMPARE(instance->controller->deviceStates().value(uid).state.value(QStringLiteral("power")).toDouble(),
             40.0);
}

void tst_DevicesController::sessionVariablesAreShared()
{
    const QUuid gatewayUid = addGateway();
    const QUuid uid = add({lamp(4)}).at(0);
    const auto endVariables = instance->controller->getDevice(uid)->globalVariables();
    QVERIFY(endVariables);
    // The lamp is not bound to this gateway, so the common storage comes from the controller and
    // not from the binding.
    QCOMPARE(instance->controller->hostDevices().getDevice(gatewayUid)->globalVariables(),
             endVariables);
}

// The gateway components are not part of these tests (their native types are not
// registered here): their records are. One warning per gateway built.
static void ignoreUnbuiltGateways(int count)
{
    // Each call covers a single message, so the count must equal the number of such gateways built
    // afterwards. A number too high fails the test, because an expected message that does not come
    // is an error.
    for (int i = 0; i < count; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a type")));
}

// Settings with `rows` rows of every kind of the controller's table.
static Model::Settings rowsOfEveryKind(size_t rows)
{
    Model::Settings settings;
    // Goes through the controller's own table, so a kind added there is covered by these tests
    // without a change here.
    for (const EndDevicesController::RadioRowKind &kind : EndDevicesController::radioRowKinds())
        kind.resize(settings, rows);
    return settings;
}

// The lists of the settings' map that do not hold `rows` rows: a kind of radio row that the
// controller's table leaves out.
static QStringList listsWithout(const Model::Settings &settings, qsizetype rows)
{
    QStringList keys;
    // Starts from the settings' own map and not from the table, so a list the table does not know
    // keeps a size other than `rows` and is returned by its key. After filling with 2 rows, for
    // example, a list left at 0 is named.
    const QVariantMap lists = Model::Settings::toVariant(settings).toMap();
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        if (it->typeId() == QMetaType::QVariantList && it->toList().size() != rows)
            keys << it.key();
    }
    return keys;
}

void tst_DevicesController::radioRowsBecomeGatewaysOnce()
{
    // Lives outside the functors, so the databases in it outlast the first instance and the second
    // finds them.
    QTemporaryDir folder;
    const auto &kinds = EndDevicesController::radioRowKinds();
    Model::Settings settings = rowsOfEveryKind(2);
    QVERIFY2(listsWithout(settings, 2).isEmpty(), qPrintable(listsWithout(settings, 2).join(u' ')));
    // These three values are of different reach: the first belongs to all gateways together, the
    // other two to a single row each. The checks below follow each to the gateways it must reach.
    settings.pwm.byteFor40Power = 90;
    settings.mrf.at(1).hostChannel = 20;
    settings.rs485.at(0).portName = QStringLiteral("ttyS1");
    const int rowCount = int(2 * kinds.size());

    QHash<QUuid, Model::DeviceDescriptor> first;
    int storesAfterFirst = 0;
    Model::Settings storedSettings;
    server.call([&] {
        ignoreUnbuiltGateways(rowCount);
        Instance once(folder.path());
        // Set before start(), because the load reads the settings and turns their rows into
        // gateways.
        once.site.settings = settings;
        once.start();
        first = once.controller->hostDevices().deviceDescriptors();
        storesAfterFirst = once.site.stores;
        storedSettings = once.site.settings;
        once.controller.reset();
    });
    QCOMPARE(first.size(), rowCount);
    for (const EndDevicesController::RadioRowKind &kind : kinds) {
        for (int i = 0; i < 2; ++i) {
            // The uid is made from the kind and the row's index alone, so the same row gives the
            // same uid at every start. That is how a row and its stored gateway are matched.
            const Model::DeviceDescriptor gateway = first.value(Model::makeRadioUid(kind.type, i));
            QVERIFY2(gateway.url == QUrl(kind.url),
                     qPrintable(u"%1 row %2: %3"_s.arg(kind.url).arg(i).arg(gateway.url.toString())));
            // The power byte is one setting for the whole site, so every gateway gets its own copy
            // of the 90.
            QCOMPARE(gateway.persistentData.value(QStringLiteral("pwmByte40")).toInt(), 90);
        }
    }
    const QUuid mrf1 = Model::makeRadioUid(Model::RadioType::Mrf, 1);
    QCOMPARE(first.value(Model::makeRadioUid(Model::RadioType::Mrf, 0))
                     .persistentData.value(QStringLiteral("name"))
                     .toString(),
             QStringLiteral("MRF 0"));
    QCOMPARE(first.value(mrf1).persistentData.value(QStringLiteral("name")).toString(),
             QStringLiteral("MRF 1"));
    // The channel was set in the row with index 1, so it must arrive there; the names also count
    // from zero.
    QCOMPARE(first.value(mrf1).persistentData.value(QStringLiteral("channel")).toInt(), 20);
    const Model::DeviceDescriptor rs485 = first.value(Model::makeRadioUid(Model::RadioType::Rs485, 0));
    QCOMPARE(rs485.persistentData.value(QStringLiteral("name")).toString(), QStringLiteral("RS485 0"));
    QCOMPARE(rs485.persistentData.value(QStringLiteral("port")).toString(), QStringLiteral("ttyS1"));
    // Every kind's rows are gone from the settings, which keep everything else.
    QCOMPARE(storesAfterFirst, 1);
    Model::Settings withoutRows;
    withoutRows.pwm = settings.pwm;
    QCOMPARE(storedSettings, withoutRows);

    // The next start finds no rows and the gateways in storage.
    QHash<QUuid, Model::DeviceDescriptor> second;
    int storesAfterSecond = -1;
    server.call([&] {
        ignoreUnbuiltGateways(rowCount);
        Instance again(folder.path());
        // The second start gets the settings as the first one left them, as a restarted server
        // would.
        again.site.settings = storedSettings;
        again.start();
        second = again.controller->hostDevices().deviceDescriptors();
        storesAfterSecond = again.site.stores;
        again.controller.reset();
    });
    // Nothing to migrate means nothing to write, so the settings are not stored again.
    QCOMPARE(storesAfterSecond, 0);
    QCOMPARE(second, first);
}

// Rows posted in the settings after their gateways were migrated and edited: the next start
// leaves each stored gateway as it was edited, adds the gateway of a row of a new uid and
// takes every row out of the settings.
void tst_DevicesController::radioRowsLeaveTheStoredGatewayOfTheirUid()
{
    QTemporaryDir folder;
    const auto &kinds = EndDevicesController::radioRowKinds();
    QHash<QUuid, Model::DeviceDescriptor> edited;
    server.call([&] {
        ignoreUnbuiltGateways(int(kinds.size()));
        Instance first(folder.path());
        // One row of each kind first, so that the posted settings later hold both a row with a
        // known uid and a row with a new one.
        first.site.settings = rowsOfEveryKind(1);
        first.start();
        const QHash<QUuid, Model::DeviceDescriptor> migrated
                = first.controller->hostDevices().deviceDescriptors();
        first.controller.reset();
        // Renamed and given another port on the gateways tab.
        DevicesStorage table(first.storage->dbManager(), QStringLiteral("HostDevices"));
        // Taken by value, since each record is edited before it is written back. The controller is
        // already gone, so no memory disagrees with the table.
        for (Model::DeviceDescriptor gateway : migrated) {
            gateway.persistentData.insert(QStringLiteral("name"),
                                          u"Edited %1"_s.arg(gateway.url.toString()));
            gateway.persistentData.insert(QStringLiteral("port"), QStringLiteral("ttyUSB7"));
            // Only records that were really written are remembered, so the size check below fails
            // if one change did not reach the table.
            if (table.change(gateway))
                edited.insert(gateway.uid, gateway);
        }
    });
    QCOMPARE(edited.size(), int(kinds.size()));

    // Of the two rows of each kind, the one with index 0 has a stored and edited gateway and the
    // one with index 1 has none.
    const Model::Settings posted = rowsOfEveryKind(2);
    QHash<QUuid, Model::DeviceDescriptor> gateways;
    Model::Settings storedSettings;
    bool loaded = false;
    server.call([&] {
        ignoreUnbuiltGateways(int(2 * kinds.size()));
        Instance next(folder.path());
        next.site.settings = posted;
        next.start();
        loaded = next.loaded;
        gateways = next.controller->hostDevices().deviceDescriptors();
        storedSettings = next.site.settings;
        next.controller.reset();
    });
    QVERIFY(loaded);
    QCOMPARE(gateways.size(), int(2 * kinds.size()));
    const QHash<QUuid, Model::DeviceDescriptor> rows
            = EndDevicesController::gatewaysFromSettings(posted);
    for (const EndDevicesController::RadioRowKind &kind : kinds) {
        const QUuid stored = Model::makeRadioUid(kind.type, 0);
        // The posted row would bring back the original name and port. The edited ones win.
        QCOMPARE(gateways.value(stored).persistentData, edited.value(stored).persistentData);
        // The row's record, with its type's defaults beside it.
        const QUuid added = Model::makeRadioUid(kind.type, 1);
        const QVariantMap row = rows.value(added).persistentData;
        QVERIFY(!row.isEmpty());
        // Only the keys of the row are compared, because the loaded record holds more of them than
        // the row gave.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            QCOMPARE(gateways.value(added).persistentData.value(it.key()), it.value());
    }
    QCOMPARE(storedSettings, Model::Settings());
}

void tst_DevicesController::radioRowsJoinTheStoredGateways()
{
    // A site with gateways added on the gateways tab, one of them live with a lamp on it,
    // whose operator then adds radio rows on the radio page.
    QTemporaryDir folder;
    // These records get random uids, so the migration has no row that matches them and must leave
    // them alone.
    const auto record = [](const QString &url, const QString &name) {
        return Model::DeviceDescriptor(QUrl(url), QUuid::createUuid(), QUuid(), 1,
                                       Model::TypedValue(), {{QStringLiteral("name"), name}},
                                       QUuid());
    };
    const std::vector<Model::DeviceDescriptor> others
            = {record(QStringLiteral("RS485TCPRouter.qml"), QStringLiteral("Line 1")),
               record(QStringLiteral("DaliRouter.qml"), QStringLiteral("DALI hall")),
               record(QStringLiteral("ModbusTCPRouter.qml"), QStringLiteral("Meters")),
               record(QStringLiteral("SecurOSRouter.qml"), QStringLiteral("Cameras"))};
    QUuid live;
    QUuid lampUid;
    QHash<QUuid, Model::DeviceDescriptor> before;
    server.call([&] {
        Instance first(folder.path());
        first.start();
        const auto added = first.controller->hostDevices().addDevices({Model::DeviceDescriptor(
                gatewayUrl, QUuid(), QUuid(), 1, Model::TypedValue(), {}, QUuid())});
        live = added.at(0).value_or(QUuid());
        // The lamp is bound to the live gateway in storage. Only the rows of both are needed here,
        // since the objects that matter are built by the later starts.
        lampUid = first.controller->addDevices({lamp(4, {}, live)}).at(0).value_or(QUuid());
        first.controller.reset();
        // Records of gateway kinds whose components this test does not build.
        DevicesStorage table(first.storage->dbManager(), QStringLiteral("HostDevices"));
        for (const Model::DeviceDescriptor &gateway : others)
            table.add(gateway);
        Instance reading(folder.path());
        // The comparison uses the records as a load gives them and not as they were written,
        // because loading may add the defaults of a type.
        reading.start();
        before = reading.controller->hostDevices().deviceDescriptors();
        reading.controller.reset();
    });
    QVERIFY(!live.isNull());
    QVERIFY(!lampUid.isNull());
    QCOMPARE(before.size(), int(others.size()) + 1);

    Model::Settings rows;
    rows.mrf.resize(1);
    rows.rs485.resize(1);
    rows.rs485.at(0).portName = QStringLiteral("ttyS1");
    const QHash<QUuid, Model::DeviceDescriptor> migrated
            = EndDevicesController::gatewaysFromSettings(rows);
    // The same rows twice: settings that kept their rows (their removal failed) come again.
    for (int start = 0; start < 2; ++start) {
        QHash<QUuid, Model::DeviceDescriptor> gateways;
        Model::DeviceDescriptor lampAfter;
        bool lampHasItsGateway = false;
        bool loaded = false;
        bool attached = false;
        server.call([&] {
            Instance next(folder.path());
            next.site.settings = rows;
            next.start();
            loaded = next.loaded;
            gateways = next.controller->hostDevices().deviceDescriptors();
            lampAfter = next.controller->deviceDescriptors().value(lampUid);
            lampHasItsGateway = next.controller->getRouter(live) != nullptr;
            // Looked at in the same functor as the start, so the gateway and its lamp have to be
            // built and joined by the time the load returns.
            auto *stub = qobject_cast<StubGateway *>(
                    next.controller->hostDevices().getDevice(live).get());
            attached = stub
                    && stub->calls.contains(
                            QStringLiteral("attach 1 %1").arg(lampUid.toString()));
            next.controller.reset();
        });
        QVERIFY(loaded);
        // Every stored gateway is kept as it was, the rows' ones are beside them, each once.
        QCOMPARE(gateways.size(), before.size() + migrated.size());
        for (const Model::DeviceDescriptor &stored : std::as_const(before))
            QCOMPARE(gateways.value(stored.uid), stored);
        for (const Model::DeviceDescriptor &row : migrated) {
            // For the rows' gateways the uid and the url are checked, but not the whole record,
            // which may have gained defaults.
            QVERIFY2(gateways.contains(row.uid), qPrintable(row.url.toString()));
            QCOMPARE(gateways.value(row.uid).url, row.url);
        }
        QCOMPARE(lampAfter.radioUid, live);
        QVERIFY(lampHasItsGateway);
        QVERIFY(attached);
    }
}

void tst_DevicesController::gatewaysFromSettings()
{
    Model::Settings settings;
    // Settings without rows give no gateways, even though the rest of the settings has its values.
    QVERIFY(EndDevicesController::gatewaysFromSettings(settings).isEmpty());
    settings.lora.resize(1);
    settings.lora.at(0).frequency = 434000000;
    settings.lora.at(0).bandwidth = 9;
    settings.lora.at(0).spreadingFactor = 12;
    settings.lora.at(0).codingRate = 4;
    const auto gateways = EndDevicesController::gatewaysFromSettings(settings);
    const QVariantMap data
            = gateways.value(Model::makeRadioUid(Model::RadioType::Lora, 0)).persistentData;
    QCOMPARE(data.value(QStringLiteral("frequency")).metaType(), QMetaType::fromType<double>());
    QCOMPARE(data.value(QStringLiteral("frequency")).toDouble(), 434.0);
    // The gateway's numbers are not those of the row: bandwidth 9 becomes 3, spreading factor 12
    // becomes 6 and coding rate 4 becomes 3. The frequency changes too, from 434000000 to 434.0.
    QCOMPARE(data.value(QStringLiteral("bandwidth")).toUInt(), 3u);
    QCOMPARE(data.value(QStringLiteral("spreadingFactor")).toUInt(), 6u);
    QCOMPARE(data.value(QStringLiteral("codingRate")).toUInt(), 3u);
    QCOMPARE(data.value(QStringLiteral("groupOffset")).toInt(), 1);
    QCOMPARE(data.value(QStringLiteral("name")).toString(), QStringLiteral("LoRa 0"));
}

void tst_DevicesController::devicesOutsideTheZones_data()
{
    QTest::addColumn<bool>("zonesLoaded");
    QTest::addColumn<bool>("zonesEmpty");
    QTest::addColumn<bool>("removed");
    QTest::addRow("zones loaded") << true << false << true;
    // When the zones could not be loaded, no device can be called stray, so nothing is removed.
    // Otherwise one failed read would cost the site its devices.
    QTest::addRow("zone load failed") << false << false << false;
    // An empty set at the start is treated with the same care: it removes nothing either.
    QTest::addRow("no zones at start") << true << true << false;
}

void tst_DevicesController::devicesOutsideTheZones()
{
    QFETCH(bool, zonesLoaded);
    QFETCH(bool, zonesEmpty);
    QFETCH(bool, removed);
    QTemporaryDir folder;
    const Model::DeviceDescriptor inside = lamp(1);
    // One lamp has a zone that does not exist and the next has none at all. Both count as outside
    // and share the same fate in every row.
    const Model::DeviceDescriptor outside = lamp(2, {}, QUuid(), QUuid::createUuid());
    const Model::DeviceDescriptor withoutZone = lamp(3, {}, QUuid(), QUuid());

    QHash<QUuid, Model::DeviceDescriptor> left;
    server.call([&] {
        Instance start(folder.path());
        if (!zonesLoaded)
            start.site.zones.reset();
        else if (zonesEmpty)
            start.site.zones = QSet<QUuid>();
        // Handed over as imported devices, so they keep their uids and can be looked up by them
        // afterwards.
        start.start({{inside.uid, inside}, {outside.uid, outside}, {withoutZone.uid, withoutZone}});
        left = start.controller->deviceDescriptors();
        start.controller.reset();
    });
    QVERIFY(left.contains(inside.uid) || zonesEmpty);
    QCOMPARE(left.contains(outside.uid), !removed);
    QCOMPARE(left.contains(withoutZone.uid), !removed);
}

void tst_DevicesController::removedZonesTakeTheirDevices()
{
    const QUuid uid = add({lamp(1)}).at(0);
    server.call([&] {
        // The set has to change before the signal, because the signal carries no zones and the
        // controller must ask the site for them. Unlike at a start, an empty set now does remove
        // the devices.
        instance->site.zones = QSet<QUuid>();
        emit instance->site.zonesRemoved();
    });
    // The removal is awaited, first of the descriptor and then of the object.
    QTRY_VERIFY(!instance->controller->deviceDescriptors().contains(uid));
    QTRY_VERIFY(!instance->controller->getDevice(uid));
}

void tst_DevicesController::loadFillsInEachTypesDefaults()
{
    // Lamps with and without a stored interval, and devices of a url that names no type,
    // which get nothing: each device gets its own type's defaults, whichever comes first.
    QTemporaryDir folder;
    QHash<QUuid, Model::DeviceDescriptor> imported;
    // Returns the uid so that each group can be checked by itself after the load, when all the
    // devices are mixed in one hash.
    const auto import = [&imported](Model::DeviceDescriptor device) {
        imported.insert(device.uid, device);
        return device.uid;
    };
    QList<QUuid> bare, set, unknown;
    // Three devices of each group go into a hash, whose order is not fixed, so the load meets the
    // types in any sequence. Defaults carried over from one device to the next would show up in
    // one of the groups.
    for (int i = 0; i < 3; ++i) {
        bare.append(import(lamp(10 + i)));
        set.append(import(lamp(20 + i, {{QStringLiteral("repeatInterval"), 500}})));
        Model::DeviceDescriptor stray = lamp(30 + i, {{QStringLiteral("kept"), i}});
        stray.url = QUrl(QStringLiteral("NoSuchType.qml"));
        unknown.append(import(stray));
    }
    QHash<QUuid, Model::DeviceDescriptor> loaded;
    server.call([&] {
        Instance start(folder.path());
        start.start(imported);
        loaded = start.controller->deviceDescriptors();
        start.controller.reset();
    });
    // The descriptor file's defaults as read: no value for the name, a number for the rest.
    const QVariantMap lampDefaults{{QStringLiteral("name"), QVariant()},
                                   {QStringLiteral("repeatInterval"), qlonglong(15000)}};
    for (const QUuid &uid : bare)
        QCOMPARE(loaded.value(uid).persistentData, lampDefaults);
    for (const QUuid &uid : set) {
        // The stored interval of 500 is kept against the default of 15000, and only the missing
        // name is added.
        QCOMPARE(loaded.value(uid).persistentData,
                 (QVariantMap{{QStringLiteral("name"), QVariant()},
                              {QStringLiteral("repeatInterval"), 500}}));
    }
    // No type means no defaults, so the record comes out with exactly the data it went in with.
    for (const QUuid &uid : unknown)
        QCOMPARE(loaded.value(uid).persistentData, imported.value(uid).persistentData);
}

// The moc file is included below because the class with Q_OBJECT is defined in a source file and
// not in a header; without it the signals and slots code would be missing at link time.
TARVIK_TEST_MAIN(tst_DevicesController)
#include "tst_devicescontroller.moc"
