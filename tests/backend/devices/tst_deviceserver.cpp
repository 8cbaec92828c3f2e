// The road of a device type through a server instance: the instance's thread owns the
// faults register and a devices controller with its QML engine; the controller loads
// its types from the resources, publishes them per locale and builds a device object
// from a component, whose changes reach observers in other threads.
#include "devices/device.h"
#include "devices/devicescontrollerbase.h"

#include "devicetestsupport.h"
#include "tarviktest.h"

#include <QQmlEngine>

#include <memory>

namespace {

// Types are looked up by their descriptor's url, so this relative url has to equal the one the
// test type publishes; it is used both for searching the published lists and for building devices.
const QUrl probeUrl(QStringLiteral("Probe.qml"));

// Describes a device of the probe type at address 12, the number that the rendered entry names end
// with. Only the uid and the stored data vary between callers; the second id is random and the
// last one is null.
Model::DeviceDescriptor probe(const QUuid &uid, const QVariantMap &data)
{
    return Model::DeviceDescriptor(probeUrl, uid, QUuid::createUuid(), 1,
                                   Model::TypedValue::fromInteger(12), data, QUuid());
}

} // namespace

class tst_DeviceServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void typesArePublishedPerLocale();
    void deviceIsBuiltInTheServerThread();
    void changesReachOtherThreads();
    void entryNameIsRenderedFromTheTemplate();
    void byteUtilitiesServeTheComponent();
    void faultsReachTheRegister();

private:
    // Declared first and so destroyed last: members go in reverse order, and the objects below
    // belong to this thread. They are already null by then, because cleanupTestCase resets them
    // inside the thread.
    ServerThread server;
    // Created, used and destroyed in the server thread only.
    std::unique_ptr<FaultsRegister> faults;
    std::unique_ptr<DevicesControllerBase> controller;
    std::shared_ptr<Device> named;
    std::shared_ptr<Device> unnamed;

    // Filled in this thread from queued signals.
    QHash<QString, std::vector<Model::DeviceTypeInfo>> published;
    QList<QVariantMap> persistentChanges;
    QList<QVariantMap> stateChanges;
    QList<QPair<QString, QVariant>> writes;
    std::vector<Model::Fault> faultUpdates;
};

void tst_DeviceServer::initTestCase()
{
    server.call([this] {
        faults = std::make_unique<FaultsRegister>();
        // Built-in types first, as the server scans them, then the test's own.
        controller = faults->controller(
                {QStringLiteral(":/tarvik/backend/devices/"), QStringLiteral(":/testdevices/")});
        // The signal is emitted in the server thread while the context object lives in the test's
        // thread, so the automatic connection queues the call. The lambda then runs only while the
        // test's event loop runs, and the containers need no lock.
        connect(controller.get(), &DevicesControllerBase::deviceTypesChanged, this,
                [this](const std::vector<Model::DeviceTypeInfo> &types, const QString &locale) {
                    published.insert(locale, types);
                });
        connect(&faults->faults, &FaultsController::faultsPartialUpdate, this,
                [this](const std::vector<Model::Fault> &update) {
                    faultUpdates.insert(faultUpdates.end(), update.begin(), update.end());
                });
        // Loading comes last because the types are announced by signal during it; a connection
        // made afterwards would miss them.
        controller->loadDeviceTypes();
    });
}

void tst_DeviceServer::cleanupTestCase()
{
    // Reverse order of creation, in the thread the objects live in: the devices go before the
    // controller that built them, and the controller before the register it was made from.
    server.call([this] {
        named.reset();
        unnamed.reset();
        controller.reset();
        faults.reset();
    });
}

void tst_DeviceServer::typesArePublishedPerLocale()
{
    // The lists arrive as queued calls, one per locale, so each is waited for separately while the
    // event loop turns.
    QTRY_VERIFY(published.contains(QStringLiteral("ru_RU")));
    QTRY_VERIFY(published.contains(QStringLiteral("en_GB")));

    // A missing type yields a default description instead of a crash. The name comparison then
    // fails and leaves the test function before parameters.at(1) or functions.at(0) is reached.
    const auto find = [](const std::vector<Model::DeviceTypeInfo> &types) {
        for (const Model::DeviceTypeInfo &type : types) {
            if (type.url == probeUrl)
                return type;
        }
        return Model::DeviceTypeInfo();
    };
    const Model::DeviceTypeInfo russian = find(published.value(QStringLiteral("ru_RU")));
    QCOMPARE(russian.name, QStringLiteral("Проба"));
    QCOMPARE(russian.version, 1);
    QCOMPARE(russian.parameters.size(), size_t(2));
    const Model::DeviceTypeInfo english = find(published.value(QStringLiteral("en_GB")));
    QCOMPARE(english.name, QStringLiteral("Probe"));
    QCOMPARE(english.description, QStringLiteral("Device for tests"));
    QCOMPARE(english.parameters.at(1).description, QStringLiteral("Polling interval"));
    QCOMPARE(english.functions.at(0).description, QStringLiteral("Set level"));

    // Queries are answered from any thread once the types are loaded.
    QCOMPARE(controller->getDeviceTypes(QStringLiteral("ru_RU")).size(),
             published.value(QStringLiteral("ru_RU")).size());
    QCOMPARE(controller->getDeviceTypeInfo(probeUrl, QStringLiteral("en_GB")).name,
             QStringLiteral("Probe"));
}

void tst_DeviceServer::deviceIsBuiltInTheServerThread()
{
    // QVERIFY contains a bare return and cannot stand in a lambda that returns bool, so the result
    // is carried out of the server thread and verified here.
    const bool created = server.call([this] {
        named = controller->createDevice(
                probe(QUuid::createUuid(), {{QStringLiteral("name"), QStringLiteral("Hall")},
                                            {QStringLiteral("pollingInterval"), 250}}));
        // Built without stored data, which makes it the counterpart for the defaults: the polling
        // interval and the name must then come from the type.
        unnamed = controller->createDevice(probe(QUuid::createUuid(), {}));
        if (!named || !unnamed)
            return false;
        connect(named.get(), &Device::persistentDataChanged, this,
                [this](const QVariantMap &values) { persistentChanges.append(values); });
        connect(named.get(), &Device::stateDataChanged, this,
                [this](const QVariantMap &values) { stateChanges.append(values); });
        // The device pointer stays unnamed: this lambda runs in the test's thread, where the
        // device must not be touched. Name and value are enough for the checks.
        connect(named.get(), &Device::statePropertyWritten, this,
                [this](Device *, const QString &name, const QVariant &value) {
                    writes.append({name, value});
                });
        return true;
    });
    QVERIFY(created);

    QCOMPARE(named->thread(), &server.thread);
    QCOMPARE(named->stateData()->thread(), &server.thread);
    QCOMPARE(qmlEngine(named.get())->thread(), &server.thread);
    // Stored configuration, applied before the component completed.
    QCOMPARE(server.call([this] { return named->property("pollingAtCompletion").toInt(); }), 250);
    QCOMPARE(server.call([this] { return named->descriptor().persistentData; })
                     .value(QStringLiteral("name"))
                     .toString(),
             QStringLiteral("Hall"));
    // With no stored interval the component completes with 1000, whereas the named device had its
    // 250 in place by then.
    QCOMPARE(server.call([this] { return unnamed->property("pollingAtCompletion").toInt(); }),
             1000);
}

void tst_DeviceServer::changesReachOtherThreads()
{
    // The device comes from deviceIsBuiltInTheServerThread, which Qt Test runs earlier because
    // slots run in declaration order. Started alone, this function fails here instead of
    // dereferencing null.
    QVERIFY(named);
    persistentChanges.clear();
    stateChanges.clear();
    writes.clear();

    // All three changes are made in one visit to the server thread. The first touches stored
    // configuration, the other two touch state, and each kind is reported by its own signal.
    server.call([this] {
        named->persistentData()->setProperty("pollingInterval", 500);
        named->stateData()->write(QStringLiteral("power"), 60);
        named->invokeFunction("setLevel", {{QStringLiteral("level"), 80}});
    });

    QTRY_VERIFY(!persistentChanges.isEmpty());
    QCOMPARE(persistentChanges.last().value(QStringLiteral("pollingInterval")).toInt(), 500);
    // The channels were not touched above, yet they are expected in the same map: the signal
    // carries other stored values beside the changed one.
    QCOMPARE(persistentChanges.last().value(QStringLiteral("channels")).toList(),
             (QVariantList{1, 2}));

    // The direct write, then the function's write, which ran later in the server thread.
    QTRY_COMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0), (QPair<QString, QVariant>(QStringLiteral("power"), 60)));
    QCOMPARE(writes.at(1), (QPair<QString, QVariant>(QStringLiteral("power"), 80)));
    // Only the newest map is compared, so it does not matter whether 60 and 80 were announced
    // separately or together.
    QTRY_COMPARE(stateChanges.last().value(QStringLiteral("power")).toInt(), 80);
    QCOMPARE(stateChanges.last().value(QStringLiteral("on")).toBool(), true);
    QCOMPARE(server.call([this] { return named->deviceState().state; })
                     .value(QStringLiteral("power"))
                     .toInt(),
             80);
}

void tst_DeviceServer::entryNameIsRenderedFromTheTemplate()
{
    QVERIFY(named && unnamed);
    // The names are rendered in the server thread, and only finished strings cross over.
    const QStringList names = server.call([this] {
        return QStringList{named->prettyName(QStringLiteral("ru_RU")),
                           named->prettyName(QStringLiteral("en_GB")),
                           unnamed->prettyName(QStringLiteral("ru_RU")),
                           unnamed->prettyName(QStringLiteral("en_GB")), unnamed->prettyName()};
    });
    // A stored name wins in both locales, hence Hall twice. Without one the type's name for the
    // locale is used, and a call without a locale gives the Russian form. The 12 is the address
    // from probe().
    QCOMPARE(names, (QStringList{QStringLiteral("Hall: 12"), QStringLiteral("Hall: 12"),
                                 QStringLiteral("Проба: 12"), QStringLiteral("Probe: 12"),
                                 QStringLiteral("Проба: 12")}));
}

void tst_DeviceServer::byteUtilitiesServeTheComponent()
{
    QVERIFY(named);
    // The property is declared by the component, so it is read by name. Comparing lists checks the
    // order of the two bytes as well as their values.
    QCOMPARE(server.call([this] { return named->property("checksum").toList(); }),
             (QVariantList{75, 55}));
}

void tst_DeviceServer::faultsReachTheRegister()
{
    QVERIFY(named);
    // The uid is fetched in the same call that logs the fault, so the device is read only in its
    // own thread.
    const QUuid uid = server.call([this] {
        named->logFault(Model::Fault::FaultPowerLoss, 2);
        return named->uid();
    });
    // The list has been collecting since initTestCase and is not cleared anywhere, so a count of
    // one also covers the test functions before this one.
    QTRY_COMPARE(faultUpdates.size(), size_t(1));
    QCOMPARE(faultUpdates.at(0).byUid, uid);
    QCOMPARE(faultUpdates.at(0).errorCode, Model::Fault::FaultPowerLoss);
    QCOMPARE(faultUpdates.at(0).detailCode, 2);
}

TARVIK_TEST_MAIN(tst_DeviceServer)
#include "tst_deviceserver.moc"
