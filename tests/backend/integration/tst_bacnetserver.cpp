// The BACnet/IP device as a building-management system sees it: the mapping controller
// generates and serves the site's map, and an independent BACnet client from the npm registry
// (tests/peers/bacnet) discovers, reads and writes it over loopback.
#include "integration/bacnet/bacnetcontroller.h"
#include "integration/bacnet/bacnetsite.h"

#include "bacnetclient.h"
#include "bacnetrecordingsite.h"
#include "conversion/standardblueprints.h"
#include "sqlitefile.h"
#include "storage/dbmanager.h"
#include "storage/systemlogdatabase.h"

#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;
using Mapping = Model::BacnetMapping;
using BacnetTest::RecordingSite;
using BacnetTest::Runs;

namespace {

const QUuid hall(u"{20000000-0000-0000-0000-000000000001}"_s);
const QUuid office(u"{20000000-0000-0000-0000-000000000002}"_s);
const QUuid lampA(u"{30000000-0000-0000-0000-000000000001}"_s);
const QUuid lampB(u"{30000000-0000-0000-0000-000000000002}"_s);
const QUuid lightButton(u"{40000000-0000-0000-0000-000000000001}"_s);
// The loopback's broadcast address, which a device on 127.0.0.1 hears everyone on.
const QHostAddress everyone(u"127.255.255.255"_s);

class SourceTexts : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

} // namespace

class tst_BacnetServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientDiscoversAndReadsTheDevice();
    void clientWritesZoneModeAndPower();
    void nonFinitePowerIsRefused();
    void deviceFaultShowsAsReliability();
    void propertyValuesFollowTheSiteScaledByTheirMultiplier();
    void timeSynchronizationOnlyWhenAllowed();
    void refusesMapsWithDuplicateInstances();
    void textsServedAsStoredLongerOnesRefused();
    void deviceTextCutToTheLargestAnswer();
    void unreachableInterfaceIsJournalled();
    void disabledMapStopsTheDevice();
    void burstOfChangesRegeneratesOnce();
    void storedMapIsRegeneratedAtLoad();
    void onlyTheFirstProviderServes();
    void refusedStoreWriteKeepsTheServedMap();
    void unreadableStoreIsNotRenumbered();
    void ownBroadcastForwardedBackIsIgnored();
    void broadcastAddressThatIsNoneIsRefused();
    void broadcastAddressOfNoInterfaceIsNotServed();

private:
    // Runs the client with these requests; its results, one per request.
    QJsonArray client(const QJsonArray &requests);
    void serve(bool allowTimeChange = false);
    QStringList bacnetJournal();
    QStringList systemJournal();
    // Binds `listener` to the loopback's broadcast address on the device's port, where the
    // device's I-Am to everyone is heard.
    bool listenToEveryone(QUdpSocket &listener);
    // The map of device 4711 on the loopback and the device's port, with that broadcast address.
    Mapping onLoopback(const QString &broadcast);
    // Whether an I-Am of device 4711 reaches `listener` after the client asks everyone.
    bool answeredToEveryone(QUdpSocket &listener);

    std::unique_ptr<QTemporaryDir> m_dir;
    SourceTexts m_texts;
    std::unique_ptr<SystemLogDatabase> m_journal;
    std::unique_ptr<DbManager> m_db;
    std::unique_ptr<RecordingSite> m_site;
    std::unique_ptr<BacnetController> m_controller;
    quint16 m_port = 0;
};

void tst_BacnetServer::init()
{
    QVERIFY2(BacnetTest::clientInstalled(), BacnetTest::notInstalledMessage);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_journal = std::make_unique<SystemLogDatabase>(m_texts, m_dir->path(), nullptr);
    m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
    m_site = std::make_unique<RecordingSite>();
    m_site->addZone(hall, u"Hall"_s);
    m_site->addZone(office, u"Office"_s);
    m_site->addButton(lightButton, u"Light"_s);
    m_site->addLamp(lampA, hall, 5, 40);
    m_site->addLamp(lampB, hall, 6, 61);
    m_controller = std::make_unique<BacnetController>(*m_site, *m_db, *m_journal);
    m_controller->load();
    m_port = BacnetTest::freeUdpPort();
}

void tst_BacnetServer::cleanup()
{
    m_controller.reset();
    m_site.reset();
    m_journal.reset();
    m_db.reset();
    m_dir.reset();
}

void tst_BacnetServer::serve(bool allowTimeChange)
{
    Mapping map = m_controller->mapping();
    map.enabled = true;
    map.interfaceName = u"127.0.0.1"_s;
    map.port = m_port;
    map.deviceName = u"Tarvik test"_s;
    map.deviceId = 4711;
    map.locale = u"en_US"_s;
    map.allowTimeChange = allowTimeChange;
    const quint64 runs = m_controller->provider().servedRuns();
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY(m_controller->provider().servedRuns() > runs);
}

QJsonArray tst_BacnetServer::client(const QJsonArray &requests)
{
    return BacnetTest::runClient(m_port, requests);
}

QStringList tst_BacnetServer::systemJournal()
{
    m_journal->waitForWrites();
    QStringList texts;
    for (const Model::LogEntry &entry :
         m_journal->get(u"ru_RU"_s, QDateTime::fromMSecsSinceEpoch(0),
                        QDateTime::currentDateTime().addDays(1)))
        texts.append(entry.action);
    return texts;
}

QStringList tst_BacnetServer::bacnetJournal()
{
    m_journal->waitForWrites();
    QStringList texts;
    const auto entries = m_journal->get(u"ru_RU"_s, QDateTime::fromMSecsSinceEpoch(0),
                                        QDateTime::currentDateTime().addDays(1));
    for (const Model::LogEntry &entry : entries) {
        if (entry.username == u"BACnet"_s)
            texts.append(entry.action);
    }
    return texts;
}

void tst_BacnetServer::clientDiscoversAndReadsTheDevice()
{
    serve();
    const QJsonArray results = client(QJsonArray{
            QJsonObject{{u"op"_s, u"whoIs"_s}},
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 8}, {u"instance"_s, 4711},
                        {u"property"_s, 77}},
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 2}, {u"instance"_s, 0},
                        {u"property"_s, 85}},
            QJsonObject{{u"op"_s, u"readMultiple"_s},
                        {u"objects"_s,
                         QJsonArray{QJsonObject{{u"type"_s, 2}, {u"instance"_s, 0},
                                                {u"properties"_s, QJsonArray{77, 117}}},
                                    QJsonObject{{u"type"_s, 19}, {u"instance"_s, 0},
                                                {u"properties"_s, QJsonArray{77, 110}}},
                                    QJsonObject{{u"type"_s, 0}, {u"instance"_s, 0},
                                                {u"properties"_s, QJsonArray{77, 117}}}}}},
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 29}, {u"instance"_s, 1},
                        {u"property"_s, 211}},
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 5}, {u"instance"_s, 9},
                        {u"property"_s, 85}},
    });
    QCOMPARE(results.size(), 6);

    const QJsonObject iAm = results[0].toObject();
    QCOMPARE(iAm[u"deviceId"_s].toInt(), 4711);
    QCOMPARE(iAm[u"maxApdu"_s].toInt(), 1476);
    QCOMPARE(iAm[u"segmentation"_s].toInt(), 3);

    QCOMPARE(results[1][u"values"_s][0][u"value"_s].toString(), u"Tarvik test"_s);
    // The zone's average power: (40 + 61) / 2, halves away from zero.
    QCOMPARE(results[2][u"values"_s][0][u"value"_s].toDouble(), 51.0);

    const QJsonArray objects = results[3][u"values"_s].toArray();
    QCOMPARE(objects.size(), 3);
    const auto property = [&](int object, int index) {
        return objects[object][u"values"_s][index][u"value"_s].toArray();
    };
    QCOMPARE(property(0, 0)[0][u"value"_s].toString(), u"Hall, power"_s);
    QCOMPARE(property(0, 1)[0][u"value"_s].toInt(), 98);
    QCOMPARE(property(1, 0)[0][u"value"_s].toString(), u"Hall, mode"_s);
    const QJsonArray states = property(1, 1);
    QCOMPARE(states.size(), 2);
    QCOMPARE(states[0][u"value"_s].toString(), u"Auto"_s);
    QCOMPARE(states[1][u"value"_s].toString(), u"Manual"_s);
    // The lamps sort by their rendered names, Lamp 5 first.
    QCOMPARE(property(2, 0)[0][u"value"_s].toString(), u"Lamp 5, Power"_s);
    QCOMPARE(property(2, 1)[0][u"value"_s].toInt(), 98);

    // The hall's view lists its two objects and the two lamps' views, each as this device
    // and the object (the client reads the two context-tagged parts one by one).
    const QJsonArray members = results[4][u"values"_s].toArray();
    QList<QPair<int, int>> listed;
    for (qsizetype i = 0; i + 1 < members.size(); i += 2) {
        QCOMPARE(members[i][u"value"_s][u"value"_s][u"instance"_s].toInt(), 4711);
        const QJsonValue object = members[i + 1][u"value"_s][u"value"_s];
        listed.append({object[u"type"_s].toInt(), object[u"instance"_s].toInt()});
    }
    QCOMPARE(listed, (QList<QPair<int, int>>{{2, 0}, {19, 0}, {29, 3}, {29, 4}}));
    // An object the map does not have.
    QVERIFY(results[5][u"error"_s].toString().contains(u"31"_s)
            || results[5][u"error"_s].toString().contains(u"UNKNOWN_OBJECT"_s));
}

void tst_BacnetServer::clientWritesZoneModeAndPower()
{
    serve();
    const QJsonArray results = client(QJsonArray{
            // Multi-state 3 does not exist on a two-state object.
            QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 19}, {u"instance"_s, 0},
                        {u"property"_s, 85}, {u"tag"_s, 2}, {u"value"_s, 3}},
            QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 19}, {u"instance"_s, 0},
                        {u"property"_s, 85}, {u"tag"_s, 2}, {u"value"_s, 2}},
            QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 2}, {u"instance"_s, 1},
                        {u"property"_s, 85}, {u"tag"_s, 4}, {u"value"_s, 250.5},
                        {u"priority"_s, 8}},
            QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 5}, {u"instance"_s, 0},
                        {u"property"_s, 85}, {u"tag"_s, 9}, {u"value"_s, 1}},
            // An input takes no writes.
            QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 0}, {u"instance"_s, 0},
                        {u"property"_s, 85}, {u"tag"_s, 4}, {u"value"_s, 1.0}},
    });
    QCOMPARE(results.size(), 5);
    QVERIFY(results[0].toObject().contains(u"error"_s));
    QCOMPARE(results[1][u"ok"_s].toBool(), true);
    QCOMPARE(results[2][u"ok"_s].toBool(), true);
    QCOMPARE(results[3][u"ok"_s].toBool(), true);
    QVERIFY(results[4].toObject().contains(u"error"_s));

    const Runs runs = m_site->allOneshots();
    QCOMPARE(runs.size(), 2u);
    QCOMPARE(runs[0].size(), 1u);
    QCOMPARE(runs[0][0].blueprint, Model::standardBlueprintUid5());
    QCOMPARE(runs[0][0].zones, QSet<QUuid>{hall});
    // Office's power, taken into 0..100, after switching it to manual.
    QCOMPARE(runs[1].size(), 2u);
    QCOMPARE(runs[1][0].blueprint, Model::standardBlueprintUid5());
    QCOMPARE(runs[1][1].blueprint, Model::standardBlueprintUid2());
    QCOMPARE(runs[1][1].zones, QSet<QUuid>{office});
    QCOMPARE(runs[1][1].properties.at(0).value, Model::TypedValue::fromInteger(100));
    QCOMPARE(m_site->buttonChanges.size(), 1u);
    QCOMPARE(m_site->buttonChanges[0].uid, lightButton);
    QCOMPARE(m_site->buttonChanges[0].state, std::optional<int>(1));

    QCOMPARE(bacnetJournal(),
             (QStringList{u"Перевод зоны 'Hall' в ручной режим"_s,
                          u"Установка мощности в ручном режиме для зоны 'Office' в 100%"_s,
                          u"Активация кнопки 'Light'"_s}));
}

// A REAL can carry NaN and the infinities; such a power is refused with the protocol's
// error and runs nothing, while the largest finite REAL is taken into 0..100 as before.
void tst_BacnetServer::nonFinitePowerIsRefused()
{
    serve();
    const auto power = [](const QJsonValue &value) {
        return QJsonObject{{u"op"_s, u"write"_s}, {u"type"_s, 2}, {u"instance"_s, 1},
                           {u"property"_s, 85}, {u"tag"_s, 4}, {u"value"_s, value},
                           {u"priority"_s, 8}};
    };
    const QJsonArray results = client(QJsonArray{power(u"NaN"_s), power(u"Infinity"_s),
                                                 power(u"-Infinity"_s), power(3.4e38)});
    QCOMPARE(results.size(), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(results[i][u"error"_s].toString(),
                 u"BacnetError Class: PROPERTY (2) Code: VALUE_OUT_OF_RANGE (37)"_s);
    }
    QCOMPARE(results[3][u"ok"_s].toBool(), true);
    const Runs runs = m_site->allOneshots();
    QCOMPARE(runs.size(), 1u);
    QCOMPARE(runs[0].size(), 2u);
    QCOMPARE(runs[0][1].zones, QSet<QUuid>{office});
    QCOMPARE(runs[0][1].properties.at(0).value, Model::TypedValue::fromInteger(100));
    // The refused values were not kept either: the object reads the last sound one.
    const QJsonArray read = client(QJsonArray{QJsonObject{
            {u"op"_s, u"read"_s}, {u"type"_s, 2}, {u"instance"_s, 1}, {u"property"_s, 85}}});
    QCOMPARE(read.size(), 1);
    // JSON writes a NaN or an infinity as null.
    QVERIFY2(read[0][u"values"_s][0][u"value"_s].isDouble(),
             qPrintable(QJsonDocument(read).toJson()));
}

void tst_BacnetServer::deviceFaultShowsAsReliability()
{
    serve();
    const QJsonObject reliability{{u"op"_s, u"read"_s},
                                  {u"type"_s, 0},
                                  {u"instance"_s, 0},
                                  {u"property"_s, 103}};
    QCOMPARE(client({reliability})[0][u"values"_s][0][u"value"_s].toInt(), 0);

    emit m_site->faultsPartialUpdate(
            {Model::Fault(lampA, QDateTime::currentDateTime(), Model::Fault::FaultCommunication, 0)});
    // The slot runs from this thread's event loop; the server thread applies the fault
    // within its next round.
    QTRY_COMPARE(client({reliability})[0][u"values"_s][0][u"value"_s].toInt(), 12);
    const QJsonObject flags{{u"op"_s, u"read"_s},
                            {u"type"_s, 0},
                            {u"instance"_s, 0},
                            {u"property"_s, 111}};
    // Status flags: in-alarm, fault, overridden, out-of-service.
    QCOMPARE(client({flags})[0][u"values"_s][0][u"value"_s][u"value"_s].toArray(),
             (QJsonArray{2}));

    emit m_site->faultsPartialUpdate(
            {Model::Fault(lampA, QDateTime::currentDateTime(), Model::Fault::FaultNone, 0)});
    QTRY_COMPARE(client({reliability})[0][u"values"_s][0][u"value"_s].toInt(), 0);
}

void tst_BacnetServer::propertyValuesFollowTheSiteScaledByTheirMultiplier()
{
    Mapping map = m_controller->mapping();
    const auto lampPower = std::find_if(map.entries.begin(), map.entries.end(), [](const auto &e) {
        return e.uid == lampA && e.property == u"power"_s;
    });
    QVERIFY(lampPower != map.entries.end());
    lampPower->multiplier = 0.5;
    QVERIFY(m_controller->setMapping(map));
    serve();
    const QJsonObject lampA0{{u"op"_s, u"read"_s}, {u"type"_s, 0}, {u"instance"_s, 0},
                             {u"property"_s, 85}};
    const QJsonObject lampB1{{u"op"_s, u"read"_s}, {u"type"_s, 0}, {u"instance"_s, 1},
                             {u"property"_s, 85}};
    QJsonArray results = client({lampA0, lampB1});
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0][u"values"_s][0][u"value"_s].toDouble(), 20.0);
    QCOMPARE(results[1][u"values"_s][0][u"value"_s].toDouble(), 61.0);

    // A new state of the site reaches the objects without a restart.
    const quint64 runs = m_controller->provider().servedRuns();
    QHash<QUuid, Model::DeviceState> states = m_site->deviceStates();
    states[lampA].state[u"power"_s] = 90;
    emit m_site->deviceStatesFullUpdate(states);
    const QJsonObject hallPower{{u"op"_s, u"read"_s}, {u"type"_s, 2}, {u"instance"_s, 0},
                                {u"property"_s, 85}};
    QTRY_COMPARE(client({lampA0})[0][u"values"_s][0][u"value"_s].toDouble(), 45.0);
    // The zone follows too: (90 + 61) / 2 rounded.
    QCOMPARE(client({hallPower})[0][u"values"_s][0][u"value"_s].toDouble(), 76.0);
    QCOMPARE(m_controller->provider().servedRuns(), runs);
}

void tst_BacnetServer::timeSynchronizationOnlyWhenAllowed()
{
    const QJsonObject sync{{u"op"_s, u"timeSync"_s}, {u"time"_s, u"2026-05-04T12:30:45.670"_s}};
    serve(false);
    QCOMPARE(client({sync}).size(), 1);
    // A read after it: the device has handled the request before answering this one.
    client({QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 8}, {u"instance"_s, 4711},
                        {u"property"_s, 77}}});
    QVERIFY(m_site->runner.commands().isEmpty());
    QVERIFY(bacnetJournal().isEmpty());

    serve(true);
    QCOMPARE(client({sync}).size(), 1);
    QTRY_VERIFY(!m_site->runner.commands().isEmpty());
    const auto commands = m_site->runner.commands();
    QStringList lines;
    for (const auto &command : commands)
        lines.append(command.program + u' ' + command.arguments.join(u' '));
    QVERIFY2(lines.contains(u"timedatectl set-ntp false"_s), qPrintable(lines.join(u"; "_s)));
    QVERIFY2(lines.filter(u"2026-05-04 12:30:45"_s).size() == 1, qPrintable(lines.join(u"; "_s)));
    QCOMPARE(bacnetJournal(),
             QStringList{u"Синхронизация времени, целевое время '2026-05-04 12:30:45.670'"_s});

    // A later run that does not allow it takes the service away again.
    serve(false);
    client({sync});
    client({QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 8}, {u"instance"_s, 4711},
                        {u"property"_s, 77}}});
    QCOMPARE(m_site->runner.commands().size(), commands.size());
}

void tst_BacnetServer::refusesMapsWithDuplicateInstances()
{
    Mapping map = m_controller->mapping();
    QVERIFY(map.entries.size() >= 2);
    Mapping duplicate = map;
    duplicate.entries[1].objectType = duplicate.entries[0].objectType;
    duplicate.entries[1].instanceId = duplicate.entries[0].instanceId;
    QVERIFY(!m_controller->setMapping(duplicate));
    QCOMPARE(m_controller->mapping().entries.size(), map.entries.size());
    QCOMPARE(m_controller->mapping().entries[1].objectType, map.entries[1].objectType);

    // Objects left without a type take no part.
    duplicate.entries[0].objectType = Mapping::ObjectNone;
    duplicate.entries[1].objectType = Mapping::ObjectNone;
    QVERIFY(m_controller->setMapping(duplicate));
}

// A description is the operator's: one the device can serve is served as stored, on a later
// object too. A longer one, or a longer name or location, is refused by the controller itself,
// whoever hands it the map, and the device goes on serving what it did.
void tst_BacnetServer::textsServedAsStoredLongerOnesRefused()
{
    serve();
    // The BACnet object types of the kinds the generator makes.
    const QHash<int, int> wireTypes{{Mapping::ObjectAnalogInput, 0},
                                    {Mapping::ObjectAnalogValue, 2},
                                    {Mapping::ObjectBinaryInput, 3},
                                    {Mapping::ObjectBinaryValue, 5},
                                    {Mapping::ObjectEnumInput, 13},
                                    {Mapping::ObjectEnumValue, 19},
                                    {Mapping::ObjectStringValue, 40},
                                    {Mapping::ObjectIntegerValue, 45}};
    Mapping map = m_controller->mapping();
    int last = -1;
    for (int i = 0; i < int(map.entries.size()); ++i) {
        if (wireTypes.contains(map.entries[std::size_t(i)].objectType))
            last = i;
    }
    QVERIFY(last > 0);
    Mapping::Entry &entry = map.entries[std::size_t(last)];
    const QJsonArray readDescription{QJsonObject{{u"op"_s, u"read"_s},
                                                 {u"type"_s, wireTypes.value(entry.objectType)},
                                                 {u"instance"_s, int(entry.instanceId)},
                                                 {u"property"_s, 28}}};
    // 1459 bytes of UTF-8.
    const QString atTheBound = u"Ж"_s.repeated(729) + u"a"_s;
    QCOMPARE(atTheBound.toUtf8().size(), Mapping::MaxServedTextBytes);
    entry.description = atTheBound;
    quint64 runs = m_controller->provider().servedRuns();
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY(m_controller->provider().servedRuns() > runs);
    QJsonArray results
            = BacnetTest::runClient(m_port, readDescription, BacnetTest::Library::BacnetJs);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0][u"values"_s][0][u"value"_s].toString(), atTheBound);

    runs = m_controller->provider().servedRuns();
    const Mapping served = m_controller->mapping();
    Mapping longer = served;
    longer.entries[std::size_t(last)].description = atTheBound + u"a"_s;
    QVERIFY(!m_controller->setMapping(longer));
    longer = served;
    longer.location = atTheBound + u"a"_s;
    QVERIFY(!m_controller->setMapping(longer));
    longer = served;
    longer.deviceName = atTheBound + u"Ж"_s;
    QVERIFY(!m_controller->setMapping(longer));
    QCOMPARE(m_controller->mapping().entries[std::size_t(last)].description, atTheBound);
    QCOMPARE(m_controller->mapping().location, served.location);
    QCOMPARE(m_controller->mapping().deviceName, served.deviceName);
    QCOMPARE(m_controller->provider().servedRuns(), runs);
    results = BacnetTest::runClient(m_port, readDescription, BacnetTest::Library::BacnetJs);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0][u"values"_s][0][u"value"_s].toString(), atTheBound);
}

// A device's text is the device's, not the operator's: served cut to the largest answer, on
// a character's boundary, where it was once cut to a length whose answer did not fit and the
// client got an abort.
void tst_BacnetServer::deviceTextCutToTheLargestAnswer()
{
    const QUrl panelType(u"Panel/Panel.qml"_s);
    Model::DeviceTypeInfo type(panelType);
    type.commonType = u"panel"_s;
    type.entryString = u"Panel {{address}}"_s;
    type.state = {BacnetTest::stateField(u"label"_s, u"Label"_s, Model::TypedValue::String)};
    m_site->setType(type);
    const QUuid panel(u"{30000000-0000-0000-0000-000000000009}"_s);
    // 1459 bytes of UTF-8 up to the last "a", then three more letters.
    const QString served = u"Ж"_s.repeated(729) + u"a"_s;
    m_site->addDevice(panelType, panel, office, 9, {{u"label"_s, served + u"ЖЖЖ"_s}});
    serve();
    const Mapping map = m_controller->mapping();
    const auto label = std::find_if(map.entries.begin(), map.entries.end(), [&](const auto &e) {
        return e.uid == panel && e.property == u"label"_s;
    });
    QVERIFY(label != map.entries.end());
    QCOMPARE(label->objectType, Mapping::ObjectStringValue);
    const QJsonArray results = BacnetTest::runClient(
            m_port,
            {QJsonObject{{u"op"_s, u"read"_s},
                         {u"type"_s, 40},
                         {u"instance"_s, int(label->instanceId)},
                         {u"property"_s, 85}}},
            BacnetTest::Library::BacnetJs);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0][u"values"_s][0][u"value"_s].toString(), served);
}

void tst_BacnetServer::unreachableInterfaceIsJournalled()
{
    Mapping map = m_controller->mapping();
    map.enabled = true;
    map.interfaceName = u"192.0.2.1"_s; // an address this host does not have
    map.port = m_port;
    QVERIFY(m_controller->setMapping(map));
    m_journal->waitForWrites();
    const auto systemEntries = [this] { return systemJournal(); };
    const QString expected =
            u"Не удалось запустить BACnet сервер на интерфейсе '192.0.2.1' с портом '%1'"_s.arg(
                    m_port);
    QTRY_COMPARE(systemEntries().count(expected), 1);

    // The next map starts a server that works.
    serve();
    QCOMPARE(client({QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 8}, {u"instance"_s, 4711},
                                 {u"property"_s, 77}}})[0][u"values"_s][0][u"value"_s]
                     .toString(),
             u"Tarvik test"_s);
    QCOMPARE(systemEntries().count(expected), 1);
}

void tst_BacnetServer::disabledMapStopsTheDevice()
{
    serve();
    QVERIFY(m_controller->provider().isServing());
    Mapping map = m_controller->mapping();
    map.enabled = false;
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY(!m_controller->provider().isServing());
    // The port is free again.
    const auto portFree = [this] {
        QUdpSocket socket;
        return socket.bind(QHostAddress::LocalHost, m_port);
    };
    QTRY_VERIFY(portFree());
}

void tst_BacnetServer::burstOfChangesRegeneratesOnce()
{
    serve();
    QCOMPARE(m_controller->mapping().locale, u"en_GB"_s);
    const quint64 runs = m_controller->provider().servedRuns();
    const QUuid annex = QUuid::createUuid();
    m_site->addZone(annex, u"Annex"_s);
    for (int i = 0; i < 50; ++i)
        emit m_site->zonesChanged();
    QTRY_COMPARE(m_controller->mapping().views.front().name, u"Annex"_s);
    QTRY_COMPARE(m_controller->provider().servedRuns(), runs + 1);
    // The new zone's objects are served under the next free numbers.
    QCOMPARE(m_controller->mapping().entries.front().instanceId, 2u);
    QCOMPARE(client({QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 2}, {u"instance"_s, 2},
                                 {u"property"_s, 77}}})[0][u"values"_s][0][u"value"_s]
                     .toString(),
             u"Annex, power"_s);
    // Still one restart after the client's round trip, which outlasts the timer.
    QCOMPARE(m_controller->provider().servedRuns(), runs + 1);
}

void tst_BacnetServer::storedMapIsRegeneratedAtLoad()
{
    Mapping map = m_controller->mapping();
    map.locale = u"ru"_s;
    map.entries[0].description = u"Main hall"_s;
    map.deviceName = u"Stored"_s;
    QVERIFY(m_controller->setMapping(map));
    QCOMPARE(m_controller->mapping().locale, u"ru_RU"_s);

    m_site->addZone(hall, u"Great hall"_s);
    m_controller.reset();
    m_controller = std::make_unique<BacnetController>(*m_site, *m_db, *m_journal);
    m_controller->load();
    const Mapping loaded = m_controller->mapping();
    QCOMPARE(loaded.deviceName, u"Stored"_s);
    QCOMPARE(loaded.entries[0].name, u"Great hall, мощность"_s);
    QCOMPARE(loaded.entries[0].description, u"Main hall"_s);
    QVERIFY(loaded.availableInterfaces.contains(u"127.0.0.1"_s));
}

void tst_BacnetServer::onlyTheFirstProviderServes()
{
    BacnetController second(*m_site, *m_db, *m_journal);
    QVERIFY(m_controller->provider().isActive());
    QVERIFY(!second.provider().isActive());
    Mapping map = second.mapping();
    map.enabled = true;
    map.interfaceName = u"127.0.0.1"_s;
    map.port = BacnetTest::freeUdpPort();
    QVERIFY(second.setMapping(map));
    serve(); // the first one's run, for the second one's to have had time
    QCOMPARE(second.provider().servedRuns(), 0u);
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress::LocalHost, map.port));
}

// The store refuses the write: the change is reported as failed, and memory and the
// device on the wire keep the map that is stored.
void tst_BacnetServer::refusedStoreWriteKeepsTheServedMap()
{
    serve();
    const SqliteFile file(m_dir->filePath(u"storage.sqlite"_s));
    QVERIFY(file.exec(u"CREATE TRIGGER refuse BEFORE INSERT ON BacnetMappingEntries BEGIN"
                      " SELECT RAISE(ABORT, 'injected failure'); END"_s));
    Mapping renamed = m_controller->mapping();
    renamed.deviceName = u"Not stored"_s;
    renamed.entries[0].instanceId = 77;
    const quint64 runs = m_controller->provider().servedRuns();
    QVERIFY(!m_controller->setMapping(renamed));
    QCOMPARE(m_controller->mapping().deviceName, u"Tarvik test"_s);
    QCOMPARE(m_controller->mapping().entries[0].instanceId, 0u);
    QCOMPARE(m_controller->provider().servedRuns(), runs);

    const QJsonArray results = client(QJsonArray{
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 8}, {u"instance"_s, 4711},
                        {u"property"_s, 77}},
            QJsonObject{{u"op"_s, u"read"_s}, {u"type"_s, 2}, {u"instance"_s, 0},
                        {u"property"_s, 77}}});
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0][u"values"_s][0][u"value"_s].toString(), u"Tarvik test"_s);
    QCOMPARE(results[1][u"values"_s][0][u"value"_s].toString(), u"Hall, power"_s);
}

// A stored map that cannot be read is not numbered afresh and saved over: the numbers
// that building-management systems know come back once the store reads again.
void tst_BacnetServer::unreadableStoreIsNotRenumbered()
{
    Mapping map = m_controller->mapping();
    map.entries[0].instanceId = 77;
    QVERIFY(m_controller->setMapping(map));
    m_controller.reset();

    const SqliteFile file(m_dir->filePath(u"storage.sqlite"_s));
    QVERIFY(file.exec(u"ALTER TABLE BacnetMappingEntries RENAME COLUMN multiplier TO hidden"_s));
    m_controller = std::make_unique<BacnetController>(*m_site, *m_db, *m_journal);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"BACnet map could not be read"_s));
    m_controller->load();
    QVERIFY(!m_controller->isLoaded());
    QVERIFY(m_controller->mapping().entries.empty());
    Mapping fresh = m_controller->mapping();
    fresh.entries = map.entries;
    fresh.entries[0].instanceId = 0;
    QVERIFY(!m_controller->setMapping(fresh));
    // A change of the site does not number a map either.
    m_site->addZone(QUuid::createUuid(), u"Annex"_s);
    QTest::qWait(3 * BacnetController::RegenerationDelayMs);
    QVERIFY(m_controller->mapping().entries.empty());
    QCOMPARE(m_controller->provider().servedRuns(), 0u);

    m_controller.reset();
    QVERIFY(file.exec(u"ALTER TABLE BacnetMappingEntries RENAME COLUMN hidden TO multiplier"_s));
    m_controller = std::make_unique<BacnetController>(*m_site, *m_db, *m_journal);
    m_controller->load();
    QVERIFY(m_controller->isLoaded());
    const Mapping loaded = m_controller->mapping();
    const auto hallPower = std::find_if(loaded.entries.cbegin(), loaded.entries.cend(),
                                        [&](const Mapping::Entry &entry) {
                                            return entry.uid == map.entries[0].uid
                                                    && entry.objectType == map.entries[0].objectType;
                                        });
    QVERIFY(hallPower != loaded.entries.cend());
    QCOMPARE(hallPower->instanceId, 77u);
}

// Behind a NAT router the device knows its global address: a BBMD that forwards the
// device's own broadcast back to it (a Forwarded-NPDU from that address) is not answered,
// while the same service forwarded from anyone else is.
void tst_BacnetServer::ownBroadcastForwardedBackIsIgnored()
{
    Mapping map = m_controller->mapping();
    map.enabled = true;
    map.interfaceName = u"127.0.0.1"_s;
    map.port = m_port;
    map.allowTimeChange = true;
    map.natGlobalIPv4 = u" 127.0.0.9 "_s;
    const quint64 runs = m_controller->provider().servedRuns();
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY(m_controller->provider().servedRuns() > runs);

    // A TimeSynchronization forwarded from `origin`: date and time as application tags.
    const auto forwarded = [](quint32 origin, quint16 port, const QByteArray &dateAndTime) {
        // NPDU version 1 without routing, then the unconfirmed service 6.
        const QByteArray npdu = QByteArray::fromHex("01001006") + dateAndTime;
        QByteArray frame = QByteArray::fromHex("8104");
        const int length = 4 + 6 + int(npdu.size());
        frame.append(char(length >> 8)).append(char(length & 0xFF));
        for (int shift : {24, 16, 8, 0})
            frame.append(char((origin >> shift) & 0xFF));
        frame.append(char(port >> 8)).append(char(port & 0xFF));
        return frame + npdu;
    };
    const quint32 global = QHostAddress(u"127.0.0.9"_s).toIPv4Address();
    QUdpSocket bbmd;
    QVERIFY(bbmd.bind(QHostAddress::LocalHost, 0));
    // 2026-05-04 12:30:45.67 from the device's own global address and port ...
    bbmd.writeDatagram(forwarded(global, m_port, QByteArray::fromHex("a47e050401b40c1e2d43")),
                       QHostAddress::LocalHost, m_port);
    // ... then 2027-06-05 08:09:10.00 from another port of that host.
    bbmd.writeDatagram(forwarded(global, quint16(m_port + 1),
                                 QByteArray::fromHex("a47f060506b408090a00")),
                       QHostAddress::LocalHost, m_port);
    QTRY_VERIFY(!m_site->runner.commands().isEmpty());
    QTRY_COMPARE(bacnetJournal().size(), 1);
    QStringList lines;
    for (const auto &command : m_site->runner.commands())
        lines.append(command.program + u' ' + command.arguments.join(u' '));
    QVERIFY2(lines.filter(u"2027-06-05 08:09:10"_s).size() == 1, qPrintable(lines.join(u"; "_s)));
    QVERIFY2(lines.filter(u"2026-05-04"_s).isEmpty(), qPrintable(lines.join(u"; "_s)));
}

// A Who-Is asked of everyone reaches the device on the broadcast address of its map; one the
// device cannot use is refused by name and the one it serves keeps being answered.
void tst_BacnetServer::broadcastAddressThatIsNoneIsRefused()
{
    // The I-Am to everyone goes to the device's port of the broadcast address: heard there.
    QUdpSocket listener;
    QVERIFY2(listenToEveryone(listener), qPrintable(listener.errorString()));
    Mapping map = onLoopback(everyone.toString());
    quint64 runs = m_controller->provider().servedRuns();
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY_WITH_TIMEOUT(m_controller->provider().servedRuns() > runs, 10000);

    QVERIFY(answeredToEveryone(listener));

    for (const QString &none : {u"192.168.1.2555"_s, u"broadcast"_s, u"127.0.0"_s}) {
        Mapping unusable = m_controller->mapping();
        unusable.broadcastIPv4 = none;
        QVERIFY2(unusable.unusableAddresses() == QStringList{u"broadcast_ipv4"_s}, qPrintable(none));
        runs = m_controller->provider().servedRuns();
        QVERIFY2(!m_controller->setMapping(unusable), qPrintable(none));
        QCOMPARE(m_controller->mapping().broadcastIPv4, everyone.toString());
        QCOMPARE(m_controller->provider().servedRuns(), runs);
    }
    QVERIFY(answeredToEveryone(listener));
}

// A broadcast address that no interface of this computer has (one of a documentation
// network) is taken as the map's, and the device says it does not serve, as it does for an
// interface of another computer: nothing answers in its name, where it would answer only what
// is asked of it directly. The next map with a broadcast address of this computer is answered
// when everyone is asked.
void tst_BacnetServer::broadcastAddressOfNoInterfaceIsNotServed()
{
    QUdpSocket listener;
    QVERIFY2(listenToEveryone(listener), qPrintable(listener.errorString()));
    const QString elsewhere = BacnetTest::broadcastOfNoInterface();
    QVERIFY2(!elsewhere.isEmpty(), "This computer is on every documentation network");
    Mapping map = onLoopback(elsewhere);
    QVERIFY(map.unusableAddresses().isEmpty());
    QVERIFY(m_controller->setMapping(map));
    const BacnetServerState state = m_controller->serverState();
    QVERIFY(state.reported);
    QVERIFY(!state.serving);
    QCOMPARE(state.error, EADDRNOTAVAIL);
    QCOMPARE(state.broadcastEndpoint, u"%1:%2"_s.arg(elsewhere).arg(m_port));
    const QJsonArray asked = client({QJsonObject{{u"op"_s, u"whoIs"_s}}});
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0][u"error"_s].toString(), u"no I-Am"_s);
    const QString journalled = u"BACnet сервер не слышит широковещательные запросы на адресе "
                               "'%1' с портом '%2'"_s.arg(elsewhere).arg(m_port);
    QTRY_COMPARE(systemJournal().count(journalled), 1);

    const quint64 runs = m_controller->provider().servedRuns();
    map.broadcastIPv4 = everyone.toString();
    QVERIFY(m_controller->setMapping(map));
    QTRY_VERIFY_WITH_TIMEOUT(m_controller->provider().servedRuns() > runs, 10000);
    QVERIFY(m_controller->serverState().serving);
    QVERIFY(answeredToEveryone(listener));
}

bool tst_BacnetServer::listenToEveryone(QUdpSocket &listener)
{
    return listener.bind(everyone, m_port,
                         QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
}

Mapping tst_BacnetServer::onLoopback(const QString &broadcast)
{
    Mapping map = m_controller->mapping();
    map.enabled = true;
    map.interfaceName = u"127.0.0.1"_s;
    map.port = m_port;
    map.deviceId = 4711;
    map.broadcastIPv4 = broadcast;
    return map;
}

bool tst_BacnetServer::answeredToEveryone(QUdpSocket &listener)
{
    // An I-Am of device 4711: the unconfirmed service 0 with the object id 8:4711.
    const QByteArray iAm = QByteArray::fromHex("1000c402001267");
    while (listener.hasPendingDatagrams())
        listener.receiveDatagram();
    client(QJsonArray{QJsonObject{{u"op"_s, u"whoIs"_s}, {u"broadcast"_s, true}}});
    return QTest::qWaitFor(
            [&] {
                while (listener.hasPendingDatagrams()) {
                    if (listener.receiveDatagram().data().contains(iAm))
                        return true;
                }
                return false;
            },
            10000);
}

QTEST_MAIN(tst_BacnetServer)
#include "tst_bacnetserver.moc"
