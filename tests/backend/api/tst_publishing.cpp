// Publishing of the server state's changes: which topics a change goes out under, and what a
// client that subscribes later gets at once. A provider of its own on fresh ports per case,
// so that no earlier case's replayed message is in the way; its slots are called as the
// state's signals would call them.
#include "api/server/jsonapiprovider.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"

#include "apitestsupport.h"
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

private:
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
}

void TestPublishing::init()
{
    m_provider = std::make_unique<JsonAPIProvider>(m_root->state(), m_root->statistics(),
                                                   m_root->journal(), m_root->auth(),
                                                   freePortPair());
    QTRY_VERIFY(m_provider->communicator().isBound());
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
    m_provider->publishZones({});
    Received received(m_context, m_provider->communicator().updatePort(), {"zones"});
    QTRY_COMPARE(received.collect(), 1);
    const QVariant data = received.updates.first().second.value("data");
    QCOMPARE(data.typeId(), QMetaType::QVariantList);
    QVERIFY(data.toList().isEmpty());
}

void TestPublishing::faultsReplayTheFullState()
{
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

TARVIK_TEST_MAIN(TestPublishing)
#include "tst_publishing.moc"
