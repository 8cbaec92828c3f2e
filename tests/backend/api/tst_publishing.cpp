// Publishing of the server state's changes: which topics a change goes out under, and what a
// client that subscribes later gets at once. A provider of its own on fresh ports per case,
// so that no earlier case's replayed message is in the way; its slots are called as the
// state's signals would call them.
#include "api/server/jsonapiprovider.h"
#include "devices/enddevicescontroller.h"
#include "devices/faultscontroller.h"
#include "devices/hostdevicescontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include "apitestsupport.h"
#include "manualclock.h"
#include "tarviktest.h"

#include <QTemporaryDir>

using namespace ApiTest;

namespace {

// The updates a subscriber has got so far. Collecting never blocks, so that the provider's
// thread (this one) keeps serving subscriptions while a test waits.
struct Received
{
    explicit Received(zmq::context_t &context, quint16 updatePort,
                      const QList<QByteArray> &topics)
        : subscriber(context, updatePort, topics)
    { }

    qsizetype collect()
    {
        while (const auto update = subscriber.receiveDocument(0))
            updates.append(*update);
        return updates.size();
    }

    QStringList topics()
    {
        collect();
        QStringList names;
        for (const auto &[topic, document] : updates)
            names.append(QString::fromUtf8(topic));
        names.sort();
        return names;
    }

    Subscriber subscriber;
    QList<std::pair<QByteArray, QVariantMap>> updates;
};

QStringList entityIds(const QVariantMap &document)
{
    QStringList ids;
    for (const QVariant &entity : document.value("data").toList())
        ids.append(entity.toMap().value("id").toString());
    ids.sort();
    return ids;
}

Model::DeviceState deviceState(int number)
{
    return Model::DeviceState(QUuid(quint32(number), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40),
                              {{"power", number}});
}

// The topics a subscriber has got so far, whatever the number of payload frames.
struct TopicLog
{
    TopicLog(zmq::context_t &context, quint16 updatePort, const QList<QByteArray> &topics)
        : subscriber(context, updatePort, topics)
    { }
    QStringList collect()
    {
        while (const auto frames = subscriber.receive(0)) {
            received.append(QString::fromUtf8(frames->value(0)));
            QByteArray text;
            for (qsizetype i = 3; i < frames->size(); ++i)
                text += qUncompress(frames->at(i));
            texts.append(text);
        }
        return received;
    }
    Subscriber subscriber;
    QStringList received;
    QList<QByteArray> texts; // the payloads of each, uncompressed and joined
};

// The golden table of what each state signal publishes: the topics sent to current
// subscribers, and the topics whose replayed message a later subscriber gets (with a text
// that the replay must hold, for the signals that only store).
struct SignalTopics
{
    const char *signal;
    std::function<void(BackendState &)> emitSignal;
    QStringList sent;
    QStringList stored;
    QString storedMarker;
};

const QUuid marker = QUuid::fromString(QStringLiteral("{5e000000-0000-4000-8000-0000000000aa}"));

const std::vector<SignalTopics> &signalTopics()
{
    using Devices = DevicesControllerBase;
    static const std::vector<SignalTopics> rows{
            {"deviceStatesFullUpdate of the end devices",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.endDevicesController())
                         .deviceStatesFullUpdate({{marker, Model::DeviceState(marker, {})}});
             },
             {}, {"device_states"}, marker.toString(QUuid::WithoutBraces)},
            {"deviceStatesPartialUpdate of the end devices",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.endDevicesController())
                         .deviceStatesPartialUpdate({Model::DeviceState(marker, {})});
             },
             {"device_states"}, {}, {}},
            {"buttonStatesChanged",
             [](BackendState &state) { emit state.buttonStatesChanged({}); },
             {"button_states"}, {"button_states"}, {}},
            {"deviceModesFullUpdate of the end devices",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.endDevicesController()).deviceModesFullUpdate({});
             },
             {"device_modes"}, {"device_modes"}, {}},
            {"deviceTypesChanged, Russian",
             [](BackendState &state) { emit state.deviceTypesChanged({}, "ru_RU"); },
             {"device_types", "device_types/ru_RU"}, {"device_types", "device_types/ru_RU"}, {}},
            {"deviceTypesChanged, English",
             [](BackendState &state) { emit state.deviceTypesChanged({}, "en_GB"); },
             {"device_types/en_GB"}, {"device_types/en_GB"}, {}},
            {"settingsChanged", [](BackendState &state) { emit state.settingsChanged({}); },
             {"settings"}, {"settings"}, {}},
            {"blueprintsChanged",
             [](BackendState &state) { emit state.blueprintsChanged({}, "ru_RU"); },
             {"blueprints/ru_RU"}, {"blueprints/ru_RU"}, {}},
            {"actionNodesChanged",
             [](BackendState &state) { emit state.actionNodesChanged({}, "en_GB"); },
             {"action_nodes/en_GB"}, {"action_nodes/en_GB"}, {}},
            {"shopPartsChanged", [](BackendState &state) { emit state.shopPartsChanged({}); },
             {"shop_parts"}, {"shop_parts"}, {}},
            {"zonesChanged", [](BackendState &state) { emit state.zonesChanged({}); },
             {"zones"}, {"zones"}, {}},
            {"buttonsChanged", [](BackendState &state) { emit state.buttonsChanged({}); },
             {"buttons"}, {"buttons"}, {}},
            {"indicatorsChanged", [](BackendState &state) { emit state.indicatorsChanged({}); },
             {"indicators"}, {"indicators"}, {}},
            {"indicatorStatesChanged",
             [](BackendState &state) { emit state.indicatorStatesChanged({}); },
             {"indicator_states"}, {"indicator_states"}, {}},
            {"devicesChanged", [](BackendState &state) { emit state.devicesChanged({}); },
             {"devices"}, {"devices"}, {}},
            {"schedulesChanged", [](BackendState &state) { emit state.schedulesChanged({}); },
             {"schedules"}, {"schedules"}, {}},
            {"imageItemsChanged", [](BackendState &state) { emit state.imageItemsChanged({}); },
             {"image_items"}, {"image_items"}, {}},
            {"view3DItemsChanged", [](BackendState &state) { emit state.view3DItemsChanged({}); },
             {"view_3d_bundle"}, {"view_3d_bundle"}, {}},
            {"powerOnStatisticsChanged",
             [](BackendState &state) { emit state.powerOnStatisticsChanged({}); },
             {"power_on_statistics"}, {"power_on_statistics"}, {}},
            {"view3DCameraPointsChanged",
             [](BackendState &state) { emit state.view3DCameraPointsChanged({}); },
             {"view_3d_camera_points"}, {"view_3d_camera_points"}, {}},
            {"faultsFullUpdate",
             [](BackendState &state) {
                 Model::Fault fault(marker, {}, Model::Fault::FaultDevice, 0);
                 emit state.faultsController().faultsFullUpdate({{marker, fault}});
             },
             {}, {"faults"}, marker.toString(QUuid::WithoutBraces)},
            {"faultsPartialUpdate",
             [](BackendState &state) {
                 emit state.faultsController().faultsPartialUpdate(
                         {Model::Fault(marker, {}, Model::Fault::FaultDevice, 0)});
             },
             {"faults"}, {}, {}},
            {"faultCodesChanged, Russian",
             [](BackendState &state) { emit state.faultsController().faultCodesChanged({}, "ru_RU"); },
             {"fault_codes", "fault_codes/ru_RU"}, {"fault_codes", "fault_codes/ru_RU"}, {}},
            {"faultCodesChanged, English",
             [](BackendState &state) { emit state.faultsController().faultCodesChanged({}, "en_GB"); },
             {"fault_codes/en_GB"}, {"fault_codes/en_GB"}, {}},
            {"deviceStatesFullUpdate of the gateways",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.hostDevicesController())
                         .deviceStatesFullUpdate({{marker, Model::DeviceState(marker, {})}});
             },
             {}, {"router_device_states"}, marker.toString(QUuid::WithoutBraces)},
            {"deviceStatesPartialUpdate of the gateways",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.hostDevicesController())
                         .deviceStatesPartialUpdate({Model::DeviceState(marker, {})});
             },
             {"router_device_states"}, {}, {}},
            {"deviceTypesChanged of the gateways",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.hostDevicesController())
                         .deviceTypesChanged({}, "ru_RU");
             },
             {"router_device_types/ru_RU"}, {"router_device_types/ru_RU"}, {}},
            {"routerDevicesChanged",
             [](BackendState &state) { emit state.routerDevicesChanged({}); },
             {"router_devices"}, {"router_devices"}, {}},
            {"activeActionsChanged",
             [](BackendState &state) { emit state.activeActionsChanged({}); },
             {"active_actions"}, {"active_actions"}, {}},
            {"zoneStatesChanged", [](BackendState &state) { emit state.zoneStatesChanged({}); },
             {"zone_states"}, {"zone_states"}, {}},
            // Connected to nothing: these never publish.
            {"shopChanged", [](BackendState &state) { emit state.shopChanged({}); }, {}, {}, {}},
            {"deviceModesPartialUpdate of the end devices",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.endDevicesController()).deviceModesPartialUpdate({});
             },
             {}, {}, {}},
            {"deviceModesFullUpdate of the gateways",
             [](BackendState &state) {
                 emit static_cast<Devices &>(state.hostDevicesController()).deviceModesFullUpdate({});
             },
             {}, {}, {}},
    };
    return rows;
}

QList<QByteArray> everyTopic()
{
    QSet<QByteArray> topics;
    for (const SignalTopics &row : signalTopics()) {
        for (const QString &topic : row.sent + row.stored)
            topics.insert(topic.toUtf8());
    }
    for (const char *other : {"device_types/ru_RU", "action_nodes/ru_RU", "blueprints/en_GB",
                              "router_device_types/en_GB", "router_device_modes"})
        topics.insert(other);
    return QList<QByteArray>(topics.cbegin(), topics.cend());
}

} // namespace

class TestPublishing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void localeTopics_data();
    void localeTopics();
    void laterSubscriberGetsFullDeviceStates();
    void emptyCollectionIsReplayed();
    void faultsReplayTheFullState();
    void signalsPublishTheirTopics_data();
    void signalsPublishTheirTopics();
    void lastChangeOfABurstGoesOutAtShutdown();

private:
    // For the cases that call the provider's slots themselves. The site's own devices go on
    // reporting as time passes (a device that no gateway reaches turns faulty after a while),
    // and a full state of theirs arriving beside the case's would stand in for it.
    void detachFromTheSite();

    QTemporaryDir m_folder;
    std::unique_ptr<BackendManager> m_root;
    std::unique_ptr<JsonAPIProvider> m_provider;
    zmq::context_t m_context;
};

void TestPublishing::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, m_folder.path(), 0,
                                              ApiProviderFactory(), Clock::system());
    // The site's USB router finds no hardware here and reports its fault once, soon after the
    // start: a fault sent to a case's subscribers beside what the case made. The cases start
    // once it is in. With a router at hand nothing is reported, and they start after the wait.
    QTest::qWaitFor([this] { return !m_root->state().faultsController().currentFaults().isEmpty(); },
                    60000);
    QCoreApplication::sendPostedEvents();
}

void TestPublishing::init()
{
    m_provider = std::make_unique<JsonAPIProvider>(m_root->state(), m_root->statistics(),
                                                   m_root->journal(), m_root->auth(),
                                                   freePortPair());
    QTRY_VERIFY(m_provider->communicator().isBound());
}

void TestPublishing::detachFromTheSite()
{
    BackendState &state = m_root->state();
    for (QObject *sender : std::initializer_list<QObject *>{
                 &state, &state.endDevicesController(), &state.hostDevicesController(),
                 &state.faultsController()})
        QObject::disconnect(sender, nullptr, m_provider.get(), nullptr);
    // What they sent before is handled now, ahead of the case's own state.
    QCoreApplication::sendPostedEvents(m_provider.get());
}

void TestPublishing::cleanup()
{
    m_provider.reset();
}

void TestPublishing::cleanupTestCase()
{
    m_root.reset();
}

void TestPublishing::localeTopics_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("topics");
    QTest::addRow("Russian") << "ru_RU" << QStringList{"device_types", "device_types/ru_RU"};
    QTest::addRow("English") << "en_GB" << QStringList{"device_types/en_GB"};
    // Locale names are compared as written.
    QTest::addRow("capitals") << "RU_ru" << QStringList{"device_types/RU_ru"};
}

void TestPublishing::localeTopics()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, topics);
    Model::DeviceTypeInfo type;
    type.name = "Lamp.qml";
    m_provider->publishDeviceTypes({type}, locale);
    m_provider->publishBlueprints({}, locale);

    Received received(m_context, m_provider->communicator().updatePort(),
                      {"device_types", "device_types/" + locale.toUtf8(),
                       "blueprints/" + locale.toUtf8(), "blueprints"});
    QStringList expected = topics;
    expected.append("blueprints/" + locale);
    expected.sort();
    QTRY_COMPARE(received.topics(), expected);
    for (const auto &[topic, document] : received.updates) {
        if (topic.startsWith("device_types"))
            QCOMPARE(entityIds(document).size(), 1);
    }
}

void TestPublishing::laterSubscriberGetsFullDeviceStates()
{
    detachFromTheSite();
    // Updates carry the changed states only; the full state follows each batch.
    m_provider->publishDeviceStates({deviceState(2)});
    m_provider->setDeviceStatesCache({{deviceState(1).uid, deviceState(1)},
                                      {deviceState(2).uid, deviceState(2)},
                                      {deviceState(3).uid, deviceState(3)}});
    Received received(m_context, m_provider->communicator().updatePort(), {"device_states"});
    QTRY_COMPARE(received.collect(), 1);
    QCOMPARE(entityIds(received.updates.first().second).size(), 3);

    // A later partial update reaches the subscriber as it is.
    m_provider->publishDeviceStates({deviceState(3)});
    QTRY_COMPARE(received.collect(), 2);
    QCOMPARE(entityIds(received.updates.last().second),
             QStringList{deviceState(3).uid.toString()});
}

void TestPublishing::emptyCollectionIsReplayed()
{
    detachFromTheSite();
    m_provider->publishZones({});
    Received received(m_context, m_provider->communicator().updatePort(), {"zones"});
    QTRY_COMPARE(received.collect(), 1);
    const QVariant data = received.updates.first().second.value("data");
    QCOMPARE(data.typeId(), QMetaType::QVariantList);
    QVERIFY(data.toList().isEmpty());
}

void TestPublishing::faultsReplayTheFullState()
{
    detachFromTheSite();
    Model::Fault first;
    first.byUid = deviceState(1).uid;
    first.errorCode = Model::Fault::codeFromInt(3);
    Model::Fault second = first;
    second.byUid = deviceState(2).uid;
    m_provider->setFaultsCache({{first.byUid, first}, {second.byUid, second}});
    m_provider->publishFaults({second});
    Received received(m_context, m_provider->communicator().updatePort(), {"faults"});
    QTRY_COMPARE(received.collect(), 1);
    const QVariantMap entity = received.updates.first().second.value("data").toMap();
    QCOMPARE(entity.value("type").toString(), "faults");
    QCOMPARE(entity.value("attributes").toMap().value("by_uid").toMap().size(), 2);
}

void TestPublishing::signalsPublishTheirTopics_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < signalTopics().size(); ++i)
        QTest::addRow("%s", signalTopics()[i].signal) << int(i);
}

void TestPublishing::signalsPublishTheirTopics()
{
    QFETCH(int, row);
    const SignalTopics &expected = signalTopics()[size_t(row)];
    const quint16 updatePort = m_provider->communicator().updatePort();
    TopicLog early(m_context, updatePort, everyTopic());
    // What the provider published at its start reaches the subscriber first: wait until
    // nothing more comes.
    qsizetype seen = -1;
    while (seen != early.collect().size()) {
        seen = early.received.size();
        QTest::qWait(100);
    }
    const qsizetype before = early.received.size();

    expected.emitSignal(m_root->state());
    QStringList sent = expected.sent;
    sent.sort();
    const auto sentSince = [&] {
        QStringList topics = early.collect().mid(before);
        topics.sort();
        return topics;
    };
    QTRY_COMPARE(sentSince(), sent);
    // Negative check: nothing else follows.
    QTest::qWait(100);
    QCOMPARE(sentSince(), sent);

    // The provider answers subscriptions in this thread: collected without blocking.
    for (const QString &topic : expected.stored) {
        TopicLog late(m_context, updatePort, {topic.toUtf8()});
        QTRY_VERIFY2(!late.collect().isEmpty(), qPrintable(topic));
        QCOMPARE(late.received.first(), topic);
        if (!expected.storedMarker.isEmpty())
            QVERIFY2(late.texts.first().contains(expected.storedMarker.toUtf8()),
                     late.texts.first().constData());
    }
}

void TestPublishing::lastChangeOfABurstGoesOutAtShutdown()
{
    // A clock that stands still holds the pacing gap open however long the case runs, and
    // this thread's loop, which the gap's timer needs, does not run between the second
    // change and the shutdown: that change is still pending when the instance goes.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    auto root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, folder.path(),
                                                 freePortPair(), jsonApiProviderFactory(), clock);
    auto *provider = dynamic_cast<JsonAPIProvider *>(root->apiProvider());
    QVERIFY(provider);
    QTRY_VERIFY_WITH_TIMEOUT(provider->communicator().isBound(), 30000);
    Received received(m_context, provider->communicator().updatePort(), {"zones"});
    // The start's snapshot, replayed on subscribing, tells that the subscription is in.
    QTRY_VERIFY_WITH_TIMEOUT(received.collect() >= 1, 30000);

    BackendState &state = root->state();
    const auto added = state.apiAddShopParts({Model::ShopPart({}, QStringLiteral("Цех"))});
    const QUuid part = QUuid::fromString(added.front().value().toString());
    QStringList zones;
    for (int i = 0; i < 2; ++i) {
        Model::Zone zone;
        zone.partUid = part;
        zone.name = QStringLiteral("Зона %1").arg(i);
        const auto result = state.apiAddZones({zone});
        QVERIFY(!result.front().error());
        zones.append(QUuid::fromString(result.front().value().toString())
                             .toString());
    }
    zones.sort();
    root.reset();

    // The shutdown is over: whatever is coming is already on its way.
    const auto lastZones = [&received] {
        received.collect();
        return entityIds(received.updates.last().second);
    };
    QTRY_COMPARE_WITH_TIMEOUT(lastZones(), zones, 30000);
}

TARVIK_TEST_MAIN(TestPublishing)
#include "tst_publishing.moc"
