// The BACnet mapping editor through the in-process communicator: readings taken only under
// the model's own request id, the duplicate marks over (object type, instance) as entries
// are edited, settings outside their fields refused, saving and resetting (a refused save
// keeps the edits and announces nothing, a confirmed one reads back and announces `saved` only
// where the server's device serves the mapping, the reason where it does not),
// and a confirmation after the model is gone; unsaved edits kept over a reading (the server's
// change told, its mapping taken on request), dropped for another server and by a reload; an
// entry found by its key after a reading moved it.
#include "clientmodelfixture.h"
#include "modelnotifications.h"
#include "rangedsetting.h"

#include "conversion/attributereader.h"
#include "conversion/jsonapibacnetmapping.h"
#include "models/bacnetmappinglistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

using Mapping = Model::BacnetMapping;

QUuid numberedUid(quint32 number)
{
    return QUuid(0xbac00000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

Mapping::Entry entry(Mapping::ObjectType objectType, quint32 instance, quint32 number)
{
    Mapping::Entry result;
    result.type = Mapping::EntryDevicePropertyValue;
    result.objectType = objectType;
    result.instanceId = instance;
    result.units = Model::BacnetEngineeringUnits::UNITS_PERCENT;
    result.name = QStringLiteral("Entry %1").arg(number);
    result.uid = numberedUid(number);
    result.property = QStringLiteral("power");
    return result;
}

// Two analog inputs 7, two disabled entries at 0, an analog value 7.
Mapping serverMapping()
{
    Mapping mapping;
    mapping.enabled = true;
    mapping.deviceName = QStringLiteral("Hall");
    mapping.deviceId = 4001;
    mapping.interfaceName = QStringLiteral("eth0");
    mapping.port = 47809;
    mapping.apduTimeout = 3000;
    mapping.apduRetries = 5;
    mapping.location = QStringLiteral("Floor 2");
    mapping.allowTimeChange = true;
    mapping.locale = QStringLiteral("en_US");
    mapping.availableInterfaces = {QStringLiteral("eth0"), QStringLiteral("lo")};
    mapping.entries = {entry(Mapping::ObjectAnalogInput, 7, 1),
                       entry(Mapping::ObjectAnalogInput, 7, 2), entry(Mapping::ObjectNone, 0, 3),
                       entry(Mapping::ObjectNone, 0, 4), entry(Mapping::ObjectAnalogValue, 7, 5)};
    return mapping;
}

JsonAPI::Response mappingReply(const Mapping &mapping)
{
    JsonAPI::Response response(std::vector<JsonAPI::Entity>{
            JsonAPI::Entity::fromVariant(JsonAPI::BacnetMapping::toVariant(mapping))});
    response.serverVersion = JsonBackendCommunicator::clientVersion();
    return response;
}

QList<bool> duplicates(const BacnetMappingListModel &model)
{
    QList<bool> result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row).data(BacnetMappingListModel::DuplicateRole).toBool());
    return result;
}

using Signal = void (BacnetMappingListModel::*)();
const std::pair<const char *, Signal> settingSignals[] = {
        {"availableInterfacesChanged", &BacnetMappingListModel::availableInterfacesChanged},
        {"enabledChanged", &BacnetMappingListModel::enabledChanged},
        {"deviceNameChanged", &BacnetMappingListModel::deviceNameChanged},
        {"deviceIdChanged", &BacnetMappingListModel::deviceIdChanged},
        {"interfaceNameChanged", &BacnetMappingListModel::interfaceNameChanged},
        {"portChanged", &BacnetMappingListModel::portChanged},
        {"natGlobalIPv4Changed", &BacnetMappingListModel::natGlobalIPv4Changed},
        {"broadcastIPv4Changed", &BacnetMappingListModel::broadcastIPv4Changed},
        {"apduTimeoutChanged", &BacnetMappingListModel::apduTimeoutChanged},
        {"apduRetriesChanged", &BacnetMappingListModel::apduRetriesChanged},
        {"localeChanged", &BacnetMappingListModel::localeChanged},
        {"locationChanged", &BacnetMappingListModel::locationChanged},
        {"allowTimeChangeChanged", &BacnetMappingListModel::allowTimeChangeChanged}};

} // namespace

class tst_BacnetMappingListModel : public QObject, private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readingUnderItsOwnIdOnly();
    void duplicatesFollowEdits();
    void setEntryAnnouncesItsRoles_data();
    void setEntryAnnouncesItsRoles();
    void settingsOutsideTheirFieldsRefused_data();
    void settingsOutsideTheirFieldsRefused();
    void saveSendsEverythingAndReadsBack();
    void savedOnlyWhereTheDeviceServesTheMapping();
    void saveWhoseReadBackFailsIsToldAsSaved_data();
    void saveWhoseReadBackFailsIsToldAsSaved();
    void saveRefusedOrUnansweredTold_data();
    void saveRefusedOrUnansweredTold();
    void saveWhoseFirstReadFailsSendsNothing_data();
    void saveWhoseFirstReadFailsSendsNothing();
    void resetEntriesEmptiesUntilTheServerAnswers();
    void confirmationAfterTheModelIsGone();
    void readingKeepsEdits_data();
    void readingKeepsEdits();
    void undoneEditIsNoEdit();
    void saveFindsAnotherStationsChange();
    void clashOfAnEarlierReadingToldOnSave();
    void saveReadingOfALostConnectionSendsNothing();
    void editWhileSavingStaysAnEdit();
    void anotherServerReplacesEdits();
    void serverChosenWhileConnectingIsAnotherServer();
    void savedOnlyFromTheConnectedServersMapping();
    void reloadReplacesEdits();
    void entryFoundByItsKey();
    void readingOfTheSameObjectsKeepsTheRows();

private:
    // The model reads the server's mapping.
    void readServerMapping(const Mapping &mapping = serverMapping());
    // Answers the reading that a save makes first with what the server holds; false when
    // the save made none.
    bool answerSaveRead(const Mapping &mapping = serverMapping())
    {
        const FakeCommunicator::Request read = m_comm->take(QStringLiteral("bacnet_mapping"));
        if (read.id.isEmpty() || read.document.method != JsonAPI::Request::Get)
            return false;
        m_comm->reply(read, mappingReply(mapping));
        return true;
    }

    std::unique_ptr<BacnetMappingListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_BacnetMappingListModel::init()
{
    startClient();
    connectClient();
    m_model = std::make_unique<BacnetMappingListModel>(m_comm.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void tst_BacnetMappingListModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    stopClient();
}

void tst_BacnetMappingListModel::readServerMapping(const Mapping &mapping)
{
    m_model->refresh();
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(request.document.method, JsonAPI::Request::Get);
    m_comm->reply(request, mappingReply(mapping));
}

void tst_BacnetMappingListModel::readingUnderItsOwnIdOnly()
{
    // Another editor on the same communicator asks first; its reading is not this model's.
    BacnetMappingListModel other(m_comm.get());
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy enabled(m_model.get(), &BacnetMappingListModel::enabledChanged);
    other.refresh();
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(serverMapping()));
    QCOMPARE(other.rowCount(), 5);
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(reset.isEmpty());
    QVERIFY(enabled.isEmpty());
    QCOMPARE(m_model->deviceName(), QStringLiteral("Tarvik Dured BACnet API"));
    QCOMPARE(m_model->port(), 47808);

    QStringList order;
    for (const auto &[name, signal] : settingSignals) {
        connect(m_model.get(), signal, this,
                [&order, name = name] { order.append(QString::fromLatin1(name)); });
    }
    readServerMapping();
    QCOMPARE(reset.size(), 1);
    QStringList expected;
    for (const auto &entry : settingSignals)
        expected.append(QString::fromLatin1(entry.first));
    QCOMPARE(order, expected);
    QCOMPARE(m_model->rowCount(), 5);
    QVERIFY(m_model->enabled());
    QCOMPARE(m_model->deviceName(), QStringLiteral("Hall"));
    QCOMPARE(m_model->deviceId(), 4001);
    QCOMPARE(m_model->interfaceName(), QStringLiteral("eth0"));
    QCOMPARE(m_model->port(), 47809);
    QCOMPARE(m_model->apduTimeout(), 3000);
    QCOMPARE(m_model->apduRetries(), 5);
    QCOMPARE(m_model->location(), QStringLiteral("Floor 2"));
    QVERIFY(m_model->allowTimeChange());
    QCOMPARE(m_model->locale(), QStringLiteral("en_US"));
    QCOMPARE(m_model->availableInterfaces(), (QStringList{"eth0", "lo"}));

    const QModelIndex first = m_model->index(0);
    QCOMPARE(first.data(BacnetMappingListModel::TypeRole).toUInt(),
             uint(Mapping::EntryDevicePropertyValue));
    QCOMPARE(first.data(BacnetMappingListModel::ObjectTypeRole).toUInt(),
             uint(Mapping::ObjectAnalogInput));
    QCOMPARE(first.data(BacnetMappingListModel::InstanceIdRole).toUInt(), 7u);
    QCOMPARE(first.data(BacnetMappingListModel::UnitsRole).toInt(),
             int(Model::BacnetEngineeringUnits::UNITS_PERCENT));
    QCOMPARE(first.data(BacnetMappingListModel::NameRole).toString(), QStringLiteral("Entry 1"));
    QCOMPARE(first.data(BacnetMappingListModel::UidRole).toString(), numberedUid(1).toString());
    QCOMPARE(first.data(BacnetMappingListModel::PropertyRole).toString(), QStringLiteral("power"));
    QCOMPARE(first.data(BacnetMappingListModel::MultiplierRole).toDouble(), 1.0);
    QCOMPARE(first.data(BacnetMappingListModel::KeyRole).toString(),
             numberedUid(1).toString() + QStringLiteral("|property|power"));
    QVERIFY(!first.data(Qt::UserRole + 14).isValid());
}

void tst_BacnetMappingListModel::duplicatesFollowEdits()
{
    readServerMapping();
    // Disabled entries count too: the server ignores them, the editor marks them.
    QCOMPARE(duplicates(*m_model), (QList<bool>{true, true, true, true, false}));

    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setEntry(0, {{QStringLiteral("instanceId"), 8}});
    QCOMPARE(duplicates(*m_model), (QList<bool>{false, false, true, true, false}));
    // The entry's field, then the marks of the rows whose marks changed (the entry's and the
    // one it clashed with), each alone.
    QCOMPARE(dataChanged.size(), 3);
    QCOMPARE(dataChanged[0][0].toModelIndex().row(), 0);
    QCOMPARE(dataChanged[0][1].toModelIndex().row(), 0);
    QCOMPARE(dataChanged[0][2].value<QList<int>>(), QList<int>{259});
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(dataChanged[row + 1][0].toModelIndex().row(), row);
        QCOMPARE(dataChanged[row + 1][1].toModelIndex().row(), row);
        QCOMPARE(dataChanged[row + 1][2].value<QList<int>>(), QList<int>{268});
    }

    // Same instance, other object type: no clash; the same type again: both marked.
    m_model->setEntry(4, {{QStringLiteral("objectType"), uint(Mapping::ObjectAnalogInput)}});
    QCOMPARE(duplicates(*m_model), (QList<bool>{false, true, true, true, true}));

    dataChanged.clear();
    m_model->setEntry(5, {{QStringLiteral("instanceId"), 1}});
    m_model->setEntry(-1, {{QStringLiteral("instanceId"), 1}});
    QVERIFY(dataChanged.isEmpty());
}

void tst_BacnetMappingListModel::setEntryAnnouncesItsRoles_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QList<int>>("roles");
    // The rows told of their duplicate marks after the entry's own notice.
    QTest::addColumn<QList<int>>("marks");

    QTest::addRow("nothing") << QVariantMap() << QList<int>() << QList<int>();
    QTest::addRow("the description: no mark changes")
            << QVariantMap{{"description", "Hall power"}} << QList<int>{262} << QList<int>();
    QTest::addRow("instance and object type, in the table's order")
            << QVariantMap{{"instanceId", 9}, {"objectType", 3}} << QList<int>{258, 259}
            << QList<int>{2, 3};
    QTest::addRow("all four and an ignored key")
            << QVariantMap{{"multiplier", 0.1},
                           {"description", "Hall power"},
                           {"objectType", 4},
                           {"instanceId", 9},
                           {"name", "ignored"}}
            << QList<int>{258, 262, 266, 259} << QList<int>{2, 3};
    // The entry leaves the object it shared with the next for the last entry's: its own mark
    // stays, the two others change.
    QTest::addRow("the last entry's object: its mark told too")
            << QVariantMap{{"objectType", uint(Mapping::ObjectAnalogValue)}, {"instanceId", 7}}
            << QList<int>{258, 259} << QList<int>{3, 4};
}

void tst_BacnetMappingListModel::setEntryAnnouncesItsRoles()
{
    QFETCH(QVariantMap, values);
    QFETCH(QList<int>, roles);
    QFETCH(QList<int>, marks);

    readServerMapping();
    QSignalSpy dataChanged(m_model.get(), &QAbstractItemModel::dataChanged);
    m_model->setEntry(2, values);
    if (roles.isEmpty()) {
        QVERIFY(dataChanged.isEmpty());
        return;
    }
    QCOMPARE(dataChanged.size(), 1 + marks.size());
    QCOMPARE(dataChanged[0][0].toModelIndex().row(), 2);
    QCOMPARE(dataChanged[0][2].value<QList<int>>(), roles);
    for (qsizetype at = 0; at < marks.size(); ++at) {
        QCOMPARE(dataChanged[at + 1][0].toModelIndex().row(), marks[at]);
        QCOMPARE(dataChanged[at + 1][1].toModelIndex().row(), marks[at]);
        QCOMPARE(dataChanged[at + 1][2].value<QList<int>>(), QList<int>{268});
    }

    const QModelIndex row = m_model->index(2);
    QCOMPARE(row.data(BacnetMappingListModel::NameRole).toString(), QStringLiteral("Entry 3"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int role = m_model->roleNames().key(it.key().toLatin1(), -1);
        if (it.key() != QStringLiteral("name"))
            QCOMPARE(row.data(role).toString(), it.value().toString());
    }
}

void tst_BacnetMappingListModel::settingsOutsideTheirFieldsRefused_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");

    QTest::addRow("port 70000 keeps 47808") << QByteArray("port") << 70000 << 47808;
    QTest::addRow("port 65536 keeps 47808") << QByteArray("port") << 65536 << 47808;
    QTest::addRow("port -1 keeps 47808") << QByteArray("port") << -1 << 47808;
    QTest::addRow("port 65535") << QByteArray("port") << 65535 << 65535;
    QTest::addRow("APDU time-out 65536 keeps 2000") << QByteArray("apduTimeout") << 65536 << 2000;
    QTest::addRow("APDU time-out 65535") << QByteArray("apduTimeout") << 65535 << 65535;
    QTest::addRow("APDU time-out -1 keeps 2000") << QByteArray("apduTimeout") << -1 << 2000;
    QTest::addRow("APDU retries 300 keeps 3") << QByteArray("apduRetries") << 300 << 3;
    QTest::addRow("APDU retries 256 keeps 3") << QByteArray("apduRetries") << 256 << 3;
    QTest::addRow("APDU retries 255") << QByteArray("apduRetries") << 255 << 255;
    QTest::addRow("APDU retries 0") << QByteArray("apduRetries") << 0 << 0;
    QTest::addRow("device id -1 keeps 12345") << QByteArray("deviceId") << -1 << 12345;
    QTest::addRow("device id 4194303 keeps 12345") << QByteArray("deviceId") << 4194303 << 12345;
    QTest::addRow("device id 4194302") << QByteArray("deviceId") << 4194302 << 4194302;
}

void tst_BacnetMappingListModel::settingsOutsideTheirFieldsRefused()
{
    QFETCH(QByteArray, property);
    QFETCH(int, value);
    QFETCH(int, stored);

    readServerMapping(Mapping());
    writeRangedSetting(m_model.get(), property, value, stored);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(Mapping()));
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    const QVariantMap sentValues{{"port", sent.port},
                                 {"apduTimeout", sent.apduTimeout},
                                 {"apduRetries", sent.apduRetries},
                                 {"deviceId", sent.deviceId}};
    QCOMPARE(sentValues.value(QString::fromLatin1(property)).toInt(), stored);
    // The server's reader of changes takes the map as sent, every number of it.
    const JsonAPI::AttributeRefusals refused
            = JsonAPI::checkEntity(JsonAPI::BacnetMapping::changeRules(),
                                   request.document.data.at(0), JsonAPI::ReadMode::Change);
    QVERIFY2(refused.empty(), qPrintable(JsonAPI::describe(refused)));
}

void tst_BacnetMappingListModel::saveSendsEverythingAndReadsBack()
{
    readServerMapping();
    m_model->setEntry(1, {{QStringLiteral("instanceId"), 8},
                          {QStringLiteral("description"), QStringLiteral("Lamp power")}});
    m_model->setLocation(QStringLiteral("Roof"));

    // Refused: no confirmation, no reading follows, the edits stay.
    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    m_model->save();
    QVERIFY(answerSaveRead());
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    m_comm->replyErrors(request, {{QStringLiteral("bacnet_mapping_error"),
                                   QStringLiteral("Duplicate objects"), QString()}});
    QVERIFY(m_comm->requests.isEmpty());
    QVERIFY(saved.isEmpty());
    QCOMPARE(m_model->location(), QStringLiteral("Roof"));
    QCOMPARE(m_model->index(1).data(BacnetMappingListModel::InstanceIdRole).toUInt(), 8u);

    m_model->save();
    QVERIFY(answerSaveRead());
    request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.location, QStringLiteral("Roof"));
    QCOMPARE(sent.deviceName, QStringLiteral("Hall"));
    QCOMPARE(sent.entries.size(), 5u);
    QCOMPARE(sent.entries[1].instanceId, 8u);
    QCOMPARE(sent.entries[1].description, QStringLiteral("Lamp power"));
    QCOMPARE(sent.entries[1].uid, numberedUid(2));
    // Sent is not yet saved: the confirmation waits for the server.
    QVERIFY(saved.isEmpty());

    // Taken is not yet served: the reading that follows tells.
    m_comm->replyUids(request, {});
    QVERIFY(saved.isEmpty());
    const FakeCommunicator::Request reread = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(reread.document.method, JsonAPI::Request::Get);
    Mapping stored = sent;
    stored.entries[1].instanceId = 11;
    m_comm->reply(reread, mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(m_model->index(1).data(BacnetMappingListModel::InstanceIdRole).toUInt(), 11u);
}

// A mapping the server took but whose device cannot serve it is no "saved": the reading's
// reason comes instead, and stays the model's until a reading finds it served or off. The
// state the server told is never sent back with a mapping.
void tst_BacnetMappingListModel::savedOnlyWhereTheDeviceServesTheMapping()
{
    Mapping notServed = serverMapping();
    notServed.enabled = true;
    notServed.serverState = {true, false, QStringLiteral("Port 47808 is held")};
    readServerMapping(notServed);
    QCOMPARE(m_model->serverError(), QStringLiteral("Port 47808 is held"));

    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    QSignalSpy notServedSaves(m_model.get(), &BacnetMappingListModel::savedNotServed);
    QSignalSpy errorChanges(m_model.get(), &BacnetMappingListModel::serverErrorChanged);
    m_model->setPort(47809);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(notServed));
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const QVariantMap attributes = request.document.entity().attributes;
    QVERIFY(!attributes.contains(QStringLiteral("listening")));
    QVERIFY(!attributes.contains(QStringLiteral("listen_error")));
    m_comm->replyUids(request, {});
    Mapping stored = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    stored.serverState = {true, false, QStringLiteral("Port 47809 is held")};
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QVERIFY(saved.isEmpty());
    QCOMPARE(notServedSaves.size(), 1);
    QCOMPARE(notServedSaves.at(0).at(0).toString(), QStringLiteral("Port 47809 is held"));
    QCOMPARE(m_model->serverError(), QStringLiteral("Port 47809 is held"));
    QCOMPARE(errorChanges.size(), 1);
    QCOMPARE(m_model->port(), 47809);
    QVERIFY(!m_model->hasEdits());

    // Saved again once the port is free: served, and the reason goes, whatever text the
    // server leaves beside it.
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(stored));
    request = m_comm->take(QStringLiteral("bacnet_mapping"));
    m_comm->replyUids(request, {});
    stored.serverState = {true, true, QStringLiteral("Port 47809 was held")};
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(notServedSaves.size(), 1);
    QCOMPARE(m_model->serverError(), QString());

    // Off is no failure, whatever the server says of its device.
    m_model->setEnabled(false);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(stored));
    request = m_comm->take(QStringLiteral("bacnet_mapping"));
    m_comm->replyUids(request, {});
    stored.enabled = false;
    stored.serverState = {true, false, QStringLiteral("Not started")};
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(m_model->serverError(), QString());
    // A reading the page makes by itself tells it too, without a save to announce.
    stored.enabled = true;
    readServerMapping(stored);
    QCOMPARE(m_model->serverError(), QStringLiteral("Not started"));
    QCOMPARE(saved.size(), 2);
    QCOMPARE(notServedSaves.size(), 1);
}

void tst_BacnetMappingListModel::saveWhoseReadBackFailsIsToldAsSaved_data()
{
    readingsThatFailData();
}

// The server took the mapping; the reading that follows brings none back. The station says
// it was saved and could not be read back, neither "saved" (served) nor nothing at all; the
// mapping sent is what the server holds, so the page has no edits left.
void tst_BacnetMappingListModel::saveWhoseReadBackFailsIsToldAsSaved()
{
    QFETCH(QString, readBack);
    readServerMapping();
    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    QSignalSpy notServed(m_model.get(), &BacnetMappingListModel::savedNotServed);
    QSignalSpy notReadBack(m_model.get(), &BacnetMappingListModel::savedNotReadBack);
    m_model->setPort(47809);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead());
    m_comm->replyUids(m_comm->take(QStringLiteral("bacnet_mapping")), {});
    QVERIFY(notReadBack.isEmpty());
    const FakeCommunicator::Request reread = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(reread.document.method, JsonAPI::Request::Get);
    failReading(*m_comm, reread, readBack);
    QCOMPARE(notReadBack.size(), 1);
    QVERIFY(saved.isEmpty());
    QVERIFY(notServed.isEmpty());
    QCOMPARE(m_model->port(), 47809);
    QVERIFY(!m_model->hasEdits());

    // A reading back that comes says as before, and no more of the one that did not.
    Mapping stored = serverMapping();
    stored.port = 47809;
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(stored));
    m_comm->replyUids(m_comm->take(QStringLiteral("bacnet_mapping")), {});
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(notReadBack.size(), 1);
}

void tst_BacnetMappingListModel::saveRefusedOrUnansweredTold_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<int>("saves");
    QTest::addRow("stored") << QStringLiteral("stored") << 0 << 1;
    QTest::addRow("refused") << QStringLiteral("refused") << 1 << 0;
    QTest::addRow("no answer in time") << QStringLiteral("expired") << 1 << 0;
}

// The page that waits for a save's end learns of a refusal and of a save the server left
// unanswered, as of a stored one: neither ends without a word.
void tst_BacnetMappingListModel::saveRefusedOrUnansweredTold()
{
    QFETCH(QString, answer);
    QFETCH(int, refusals);
    QFETCH(int, saves);
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    QSignalSpy refused(m_model.get(), &BacnetMappingListModel::saveRefused);
    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    if (answer == QStringLiteral("stored")) {
        m_comm->replyUids(request, {});
        // Stored is said once the reading back shows what the server holds.
        QVERIFY(saved.isEmpty());
        Mapping stored = serverMapping();
        stored.location = QStringLiteral("Roof");
        m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    } else if (answer == QStringLiteral("refused"))
        m_comm->replyErrors(request, {{QStringLiteral("bacnet_mapping_error"),
                                       QStringLiteral("Duplicate objects"), QString()}});
    else
        m_comm->expire();
    QCOMPARE(refused.size(), refusals);
    QCOMPARE(saved.size(), saves);
    QCOMPARE(m_model->hasEdits(), refusals > 0);
}

void tst_BacnetMappingListModel::saveWhoseFirstReadFailsSendsNothing_data()
{
    readingsThatFailData();
}

// The save's first reading brings no mapping: the copy alone is not sent, since it could undo
// another station's save, and the page waiting for the save's end learns that it did not go.
void tst_BacnetMappingListModel::saveWhoseFirstReadFailsSendsNothing()
{
    QFETCH(QString, readBack);
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    QSignalSpy refused(m_model.get(), &BacnetMappingListModel::saveRefused);
    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    QVERIFY(m_model->save());
    const FakeCommunicator::Request read = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(read.document.method, JsonAPI::Request::Get);
    failReading(*m_comm, read, readBack);
    QCOMPARE(refused.size(), 1);
    QVERIFY(saved.isEmpty());
    QVERIFY(m_comm->take(QStringLiteral("bacnet_mapping")).id.isEmpty());
    QVERIFY(m_model->hasEdits());
    QCOMPARE(m_model->location(), QStringLiteral("Roof"));
    // The next save goes as any.
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.location, QStringLiteral("Roof"));
}

void tst_BacnetMappingListModel::resetEntriesEmptiesUntilTheServerAnswers()
{
    readServerMapping();
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_model->resetEntries();
    QCOMPARE(reset.size(), 1);
    QCOMPARE(m_model->rowCount(), 0);
    // An object the server made meanwhile goes as well.
    Mapping grown = serverMapping();
    grown.entries.push_back(grown.entries.back());
    grown.entries.back().uid = numberedUid(9);
    QVERIFY(answerSaveRead(grown));
    FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QVERIFY(sent.entries.empty());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(sent.deviceName, QStringLiteral("Hall"));
    // A failed save leaves the list empty; the next confirmed one reads the generated list.
    QSignalSpy saved(m_model.get(), &BacnetMappingListModel::saved);
    m_comm->replyErrors(request, {{QStringLiteral("internal"), QStringLiteral("Failed"), QString()}});
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(saved.isEmpty());

    m_model->save();
    QVERIFY(answerSaveRead());
    m_comm->replyUids(m_comm->take(QStringLiteral("bacnet_mapping")), {});
    QVERIFY(saved.isEmpty());
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(serverMapping()));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(m_model->rowCount(), 5);
}

void tst_BacnetMappingListModel::confirmationAfterTheModelIsGone()
{
    readServerMapping();
    m_model->save();
    m_tester.reset();
    m_model.reset();
    // Under the sanitizers a completion that touched the model would fail here.
    m_comm->replyUids(m_comm->take(QStringLiteral("bacnet_mapping")), {});
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_BacnetMappingListModel::readingKeepsEdits_data()
{
    QTest::addColumn<bool>("entryEdited");
    QTest::addColumn<QString>("server");

    for (const bool entry : {false, true}) {
        const char *edit = entry ? "an object" : "a setting";
        QTest::addRow("%s, the server's mapping as it was", edit) << entry << u"same"_s;
        QTest::addRow("%s, the server's mapping changed elsewhere", edit) << entry << u"elsewhere"_s;
        QTest::addRow("%s, the server's mapping changed there too", edit) << entry << u"there"_s;
    }
}

// An edit of a setting or of an object, then a reading. What the server changed elsewhere
// (the device name) is taken in beside the edit; where it changed the edited setting or
// object the edit stays, and the model says so. The save sends the edits on the server's
// mapping, or the page's button takes the server's.
void tst_BacnetMappingListModel::readingKeepsEdits()
{
    QFETCH(bool, entryEdited);
    QFETCH(QString, server);

    readServerMapping();
    QVERIFY(!m_model->hasEdits());
    QSignalSpy edits(m_model.get(), &BacnetMappingListModel::hasEditsChanged);
    if (entryEdited)
        m_model->setEntry(1, {{QStringLiteral("instanceId"), 8}});
    else
        m_model->setLocation(QStringLiteral("Roof"));
    QVERIFY(m_model->hasEdits());
    QCOMPARE(edits.size(), 1);

    Mapping stored = serverMapping();
    // What the server fills in for the editor is no change of the mapping.
    stored.availableInterfaces = {QStringLiteral("eth1")};
    if (server == u"elsewhere")
        stored.deviceName = QStringLiteral("Annex");
    else if (server == u"there" && entryEdited)
        stored.entries[1].instanceId = 9;
    else if (server == u"there")
        stored.location = QStringLiteral("Basement");
    const bool clash = server == u"there";
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy told(m_model.get(), &BacnetMappingListModel::serverChangedChanged);
    readServerMapping(stored);
    // The same objects: the rows stay, whatever changed in them.
    QVERIFY(reset.isEmpty());
    QVERIFY(m_model->hasEdits());
    QCOMPARE(m_model->serverChanged(), clash);
    QCOMPARE(told.size(), clash ? 1 : 0);
    QCOMPARE(m_model->location(), entryEdited ? stored.location : QStringLiteral("Roof"));
    QCOMPARE(m_model->index(1).data(BacnetMappingListModel::InstanceIdRole).toUInt(),
             entryEdited ? 8u : 7u);
    QCOMPARE(m_model->deviceName(), stored.deviceName);
    QCOMPARE(m_model->availableInterfaces(), QStringList{QStringLiteral("eth1")});

    // Saved now, the edits go to the server on its mapping, told where they go over its
    // change.
    QSignalSpy over(m_model.get(), &BacnetMappingListModel::savedOverOtherStation);
    m_model->save();
    QVERIFY(answerSaveRead(stored));
    QCOMPARE(over.size(), clash ? 1 : 0);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.location, m_model->location());
    QCOMPARE(sent.entries.at(1).instanceId, entryEdited ? 8u : 7u);
    QCOMPARE(sent.deviceName, stored.deviceName);

    // Or the server's mapping is taken instead: the same objects, so the rows stay.
    reset.clear();
    m_model->takeServerMapping();
    QVERIFY(reset.isEmpty());
    QVERIFY(!m_model->hasEdits());
    QVERIFY(!m_model->serverChanged());
    QCOMPARE(m_model->location(), stored.location);
    QCOMPARE(m_model->index(1).data(BacnetMappingListModel::InstanceIdRole).toUInt(),
             stored.entries[1].instanceId);
    QCOMPARE(m_model->deviceName(), stored.deviceName);
}

// Another station saved the mapping after this copy's reading, and no reading since brought
// it: the save's own reading takes in its device name, keeps the location typed here over
// its location, and says so.
void tst_BacnetMappingListModel::saveFindsAnotherStationsChange()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    Mapping latest = serverMapping();
    latest.deviceName = QStringLiteral("Annex");
    latest.location = QStringLiteral("Basement");
    QSignalSpy over(m_model.get(), &BacnetMappingListModel::savedOverOtherStation);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(latest));
    QCOMPARE(over.size(), 1);
    // The page names the field of the clash.
    QCOMPARE(over.at(0).at(0).toStringList(), QStringList{QStringLiteral("location")});
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.location, QStringLiteral("Roof"));
    QCOMPARE(sent.deviceName, QStringLiteral("Annex"));
    QCOMPARE(m_model->deviceName(), QStringLiteral("Annex"));
}

// A reading found another station's location over the one typed here, and the page names
// the field; the save's own reading finds nothing new, and still says that the edit goes
// over that change, naming it.
void tst_BacnetMappingListModel::clashOfAnEarlierReadingToldOnSave()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    Mapping latest = serverMapping();
    latest.location = QStringLiteral("Basement");
    QSignalSpy named(m_model.get(), &BacnetMappingListModel::clashesChanged);
    readServerMapping(latest);
    QVERIFY(m_model->serverChanged());
    QCOMPARE(m_model->clashes(), QStringList{QStringLiteral("location")});
    QCOMPARE(named.size(), 1);
    QSignalSpy over(m_model.get(), &BacnetMappingListModel::savedOverOtherStation);
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(latest));
    QCOMPARE(over.size(), 1);
    QCOMPARE(over.at(0).at(0).toStringList(), QStringList{QStringLiteral("location")});
    QCOMPARE(sentRecords(m_comm->take(QStringLiteral("bacnet_mapping")), JsonAPI::BacnetMapping::fromVariant)
                     .at(0)
                     .location,
             QStringLiteral("Roof"));
}

// The connection went while the save waited for its reading: the reading of the old
// connection sends nothing.
void tst_BacnetMappingListModel::saveReadingOfALostConnectionSendsNothing()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    QVERIFY(m_model->save());
    const FakeCommunicator::Request read = m_comm->take(QStringLiteral("bacnet_mapping"));
    QCOMPARE(read.document.method, JsonAPI::Request::Get);
    m_comm->disconnectFromServer();
    m_comm->login();
    m_comm->requests.clear();
    m_comm->reply(read, mappingReply(serverMapping()));
    QVERIFY(m_comm->take(QStringLiteral("bacnet_mapping")).id.isEmpty());

    // Nor is a reset that waited then carried over to the next save: that one sends the
    // objects.
    readServerMapping();
    QVERIFY(m_model->resetEntries());
    m_comm->disconnectFromServer();
    m_comm->login();
    m_comm->requests.clear();
    readServerMapping();
    m_model->takeServerMapping();
    QCOMPARE(m_model->rowCount(), 5);
    m_model->setLocation(QStringLiteral("Roof"));
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    const Mapping sent = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.entries.size(), 5u);
}

void tst_BacnetMappingListModel::undoneEditIsNoEdit()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    m_model->setEntry(1, {{QStringLiteral("instanceId"), 8}});
    QVERIFY(m_model->hasEdits());
    m_model->setLocation(QStringLiteral("Floor 2"));
    QVERIFY(m_model->hasEdits());
    m_model->setEntry(1, {{QStringLiteral("instanceId"), 7}});
    QVERIFY(!m_model->hasEdits());
    Mapping server = serverMapping();
    server.deviceName = QStringLiteral("Annex");
    readServerMapping(server);
    QCOMPARE(m_model->deviceName(), QStringLiteral("Annex"));
    QVERIFY(!m_model->serverChanged());
}

void tst_BacnetMappingListModel::editWhileSavingStaysAnEdit()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    m_model->save();
    QVERIFY(answerSaveRead());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("bacnet_mapping"));
    m_model->setLocation(QStringLiteral("Attic"));
    m_comm->replyUids(request, {});
    QVERIFY(m_model->hasEdits());
    // The server holds what was sent; the edit made since stays, and nothing is to be told.
    Mapping stored = sentRecords(request, JsonAPI::BacnetMapping::fromVariant).at(0);
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QCOMPARE(m_model->location(), QStringLiteral("Attic"));
    QVERIFY(!m_model->serverChanged());

    // Once saved as it stands, the next reading shows the server's.
    m_model->save();
    QVERIFY(answerSaveRead(stored));
    m_comm->replyUids(m_comm->take(QStringLiteral("bacnet_mapping")), {});
    QVERIFY(!m_model->hasEdits());
    stored.location = QStringLiteral("Attic");
    stored.entries[0].name = QStringLiteral("Named by the server");
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(stored));
    QCOMPARE(m_model->index(0).data(BacnetMappingListModel::NameRole).toString(),
             QStringLiteral("Named by the server"));
}

void tst_BacnetMappingListModel::anotherServerReplacesEdits()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    m_comm->setAddress(QStringLiteral("tcp://192.0.2.7:8888"));
    QVERIFY(!m_model->hasEdits());
    Mapping other = serverMapping();
    other.location = QStringLiteral("Other site");
    readServerMapping(other);
    QCOMPARE(m_model->location(), QStringLiteral("Other site"));
    QVERIFY(!m_model->serverChanged());
}

// The connection made anew and, while it is still being made, another server chosen: the
// status stays "Connecting" and the address property is not the way it is set, yet the copy of
// the first server goes, and a late reading of it brings nothing back. A connection of the new
// server that drops and comes back is no other server: the edits made since stay.
void tst_BacnetMappingListModel::serverChosenWhileConnectingIsAnotherServer()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    m_comm->init(m_comm->address(), u"admin"_s, u"rpjda"_s);
    QCOMPARE(m_comm->status(), AbstractBackendCommunicator::Connecting);
    QCOMPARE(m_model->location(), QStringLiteral("Roof"));
    QVERIFY(m_model->hasEdits());
    m_model->refresh();
    const FakeCommunicator::Request late = m_comm->take(QStringLiteral("bacnet_mapping"));

    m_comm->login(u"admin"_s, u"admin"_s, u"127.0.0.1:2"_s);
    QCOMPARE(m_comm->status(), AbstractBackendCommunicator::Connected);
    QVERIFY(!m_model->hasEdits());
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->location(), Mapping().location);
    m_comm->reply(late, mappingReply(serverMapping()));
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(!m_model->received());

    Mapping other = serverMapping();
    other.deviceName = QStringLiteral("Other site");
    other.entries.resize(2);
    m_comm->requests.clear();
    readServerMapping(other);
    QVERIFY(m_model->received());
    QCOMPARE(m_model->rowCount(), 2);
    m_model->setLocation(QStringLiteral("Cellar"));
    m_comm->disconnectFromServer();
    m_comm->login(u"admin"_s, u"admin"_s, u"127.0.0.1:2"_s);
    QCOMPARE(m_model->location(), QStringLiteral("Cellar"));
    m_comm->requests.clear();
    readServerMapping(other);
    QCOMPARE(m_model->location(), QStringLiteral("Cellar"));
    QCOMPARE(m_model->deviceName(), QStringLiteral("Other site"));
    QVERIFY(m_model->hasEdits());
}

void tst_BacnetMappingListModel::savedOnlyFromTheConnectedServersMapping()
{
    const QRegularExpression refused(QStringLiteral("not (saved|reset)"));
    // Before the first reading the copy is the default record: saving it, or resetting its
    // objects, would give the server another device and no objects.
    QVERIFY(!m_model->received());
    m_model->setLocation(QStringLiteral("Roof"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->save());
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->resetEntries());
    QVERIFY(m_comm->take(QStringLiteral("bacnet_mapping")).id.isEmpty());

    QSignalSpy received(m_model.get(), &BacnetMappingListModel::receivedChanged);
    readServerMapping();
    QVERIFY(m_model->received());
    QCOMPARE(received.size(), 1);
    QCOMPARE(m_model->rowCount(), 5);
    // The edit of the default record went with it.
    QCOMPARE(m_model->location(), QStringLiteral("Floor 2"));
    QVERIFY(!m_model->hasEdits());

    // A lost connection: the edits stay on screen, but nothing is saved until the server
    // has been read again.
    m_model->setLocation(QStringLiteral("Cellar"));
    m_comm->disconnectFromServer();
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->location(), QStringLiteral("Cellar"));
    m_comm->login();
    m_comm->requests.clear();
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->save());
    QVERIFY(m_comm->take(QStringLiteral("bacnet_mapping")).id.isEmpty());
    readServerMapping();
    QVERIFY(m_model->received());
    QCOMPARE(m_model->location(), QStringLiteral("Cellar"));
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead());
    const Mapping resent = sentRecords(m_comm->take(QStringLiteral("bacnet_mapping")),
                                       JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(resent.location, QStringLiteral("Cellar"));
    QCOMPARE(resent.deviceName, QStringLiteral("Hall"));

    // Another server: the last one's copy goes from the screen, a reading of the last server
    // that answers late does not bring it back, and nothing is saved.
    m_model->setLocation(QStringLiteral("Roof"));
    m_model->refresh();
    const FakeCommunicator::Request late = m_comm->take(QStringLiteral("bacnet_mapping"));
    m_comm->setAddress(QStringLiteral("tcp://192.0.2.7:8888"));
    QVERIFY(!m_model->received());
    QCOMPARE(m_model->rowCount(), 0);
    QCOMPARE(m_model->deviceName(), Mapping().deviceName);
    QCOMPARE(m_model->location(), Mapping().location);
    m_comm->reply(late, mappingReply(serverMapping()));
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(!m_model->received());
    QTest::ignoreMessage(QtWarningMsg, refused);
    QVERIFY(!m_model->save());
    QVERIFY(m_comm->take(QStringLiteral("bacnet_mapping")).id.isEmpty());

    // Its own reading: what is saved is an edit of it.
    Mapping other = serverMapping();
    other.deviceName = QStringLiteral("Other site");
    other.entries.resize(2);
    readServerMapping(other);
    QVERIFY(m_model->received());
    m_model->setLocation(QStringLiteral("Cellar"));
    QVERIFY(m_model->save());
    QVERIFY(answerSaveRead(other));
    Mapping sent = sentRecords(m_comm->take(QStringLiteral("bacnet_mapping")),
                               JsonAPI::BacnetMapping::fromVariant).at(0);
    QCOMPARE(sent.deviceName, QStringLiteral("Other site"));
    QCOMPARE(sent.entries.size(), 2u);
    QCOMPARE(sent.location, QStringLiteral("Cellar"));
}

void tst_BacnetMappingListModel::reloadReplacesEdits()
{
    readServerMapping();
    m_model->setLocation(QStringLiteral("Roof"));
    m_model->reload();
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(serverMapping()));
    QCOMPARE(m_model->location(), QStringLiteral("Floor 2"));
    QVERIFY(!m_model->hasEdits());
    // Only that reading: the next one keeps edits again.
    m_model->setLocation(QStringLiteral("Roof"));
    readServerMapping();
    QCOMPARE(m_model->location(), QStringLiteral("Roof"));
}

void tst_BacnetMappingListModel::entryFoundByItsKey()
{
    readServerMapping();
    const QString key = m_model->index(1).data(BacnetMappingListModel::KeyRole).toString();
    QCOMPARE(m_model->rowOfKey(key), 1);
    Mapping reversed = serverMapping();
    std::reverse(reversed.entries.begin(), reversed.entries.end());
    readServerMapping(reversed);
    QCOMPARE(m_model->rowOfKey(key), 3);
    QCOMPARE(m_model->index(3).data(BacnetMappingListModel::UidRole).toString(),
             numberedUid(2).toString());
    // An element of an array is an entry of its own.
    Mapping element = serverMapping();
    element.entries[1].type = Mapping::EntryDeviceArrayValue;
    element.entries[1].arrayIndex = 2;
    m_model->reload();
    m_comm->reply(m_comm->take(QStringLiteral("bacnet_mapping")), mappingReply(element));
    QCOMPARE(m_model->rowOfKey(key), -1);
    QCOMPARE(m_model->rowOfKey(m_model->index(1).data(BacnetMappingListModel::KeyRole).toString()), 1);
    QCOMPARE(m_model->rowOfKey(QString()), -1);
}

// A reading of the same objects (the one that follows every save, an object another station
// changed) keeps the rows: made anew they would all stand at the list's top until laid out
// again, and a click meanwhile would open another object than the one under the pointer. The
// rows that changed are told, and the rows whose duplicate marks changed are told of them;
// other objects, or the same ones in another order, are a new list.
void tst_BacnetMappingListModel::readingOfTheSameObjectsKeepsTheRows()
{
    readServerMapping();
    ModelNotifications notifications(m_model.get());
    readServerMapping();
    QCOMPARE(notifications.lines, QStringList());

    Mapping changed = serverMapping();
    changed.entries[3].description = QStringLiteral("Boiler");
    readServerMapping(changed);
    QCOMPARE(notifications.lines, QStringList{QStringLiteral("change 3 1 []")});
    QCOMPARE(m_model->index(3).data(BacnetMappingListModel::DescriptionRole).toString(),
             QStringLiteral("Boiler"));

    // The last row turned into the first two's object: its own mark changes with it, theirs
    // stay.
    notifications.lines.clear();
    changed.entries[4].objectType = Mapping::ObjectAnalogInput;
    readServerMapping(changed);
    QCOMPARE(notifications.lines, QStringList{QStringLiteral("change 4 1 []")});
    QCOMPARE(::duplicates(*m_model), (QList<bool>{true, true, true, true, true}));
    QVERIFY(!m_model->hasEdits());

    // The fourth row becomes an object of its own: the third, left alone, is told of its mark.
    notifications.lines.clear();
    changed.entries[3].objectType = Mapping::ObjectAnalogValue;
    changed.entries[3].instanceId = 9;
    readServerMapping(changed);
    QCOMPARE(notifications.lines,
             (QStringList{QStringLiteral("change 3 1 []"),
                          QStringLiteral("change 2 1 [%1]").arg(int(BacnetMappingListModel::DuplicateRole))}));
    QCOMPARE(::duplicates(*m_model), (QList<bool>{true, true, false, false, true}));

    notifications.lines.clear();
    Mapping fewer = changed;
    fewer.entries.pop_back();
    readServerMapping(fewer);
    QCOMPARE(notifications.lines, QStringList{QStringLiteral("reset")});
    QCOMPARE(m_model->rowCount(), 4);

    notifications.lines.clear();
    Mapping reordered = fewer;
    std::swap(reordered.entries[0], reordered.entries[1]);
    readServerMapping(reordered);
    QCOMPARE(notifications.lines, QStringList{QStringLiteral("reset")});
    QCOMPARE(m_model->index(0).data(BacnetMappingListModel::NameRole).toString(),
             QStringLiteral("Entry 2"));
}

TARVIK_TEST_MAIN(tst_BacnetMappingListModel)
#include "tst_bacnetmappinglistmodel.moc"
