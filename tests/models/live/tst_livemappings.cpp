// The Modbus and BACnet mapping editors against a real server with two zones and a button:
// each mapping is read, edited, refused by the server while it conflicts (the edits kept),
// then saved and read back as the server stored it.
#include "liveserver.h"

#include "models/bacnetmappinglistmodel.h"
#include "models/modbusmappinglistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

using Mapping = Model::BacnetMapping;

// The codes of the errors the communicator reported since the spy started.
QStringList errorCodes(const QSignalSpy &errors)
{
    QStringList codes;
    for (const QList<QVariant> &arguments : errors) {
        for (const Model::Result::Error &error :
             arguments.front().value<std::vector<Model::Result::Error>>())
            codes.append(error.code);
    }
    return codes;
}

int rowOf(const BacnetMappingListModel &model, const QUuid &uid, Mapping::EntryType type)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        if (index.data(BacnetMappingListModel::UidRole).toString() == uid.toString()
            && index.data(BacnetMappingListModel::TypeRole).toUInt() == uint(type))
            return row;
    }
    return -1;
}

} // namespace

class tst_LiveMappings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void modbusMapping();
    void bacnetMapping();

private:
    std::unique_ptr<LiveServer> m_server;
    std::unique_ptr<JsonBackendCommunicator> m_comm;
    std::vector<QUuid> m_zones;
    QUuid m_button;
};

void tst_LiveMappings::initTestCase()
{
    qRegisterMetaType<std::vector<Model::Result::Error>>("std::vector<Model::Result::Error>");
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->start());
    m_comm = m_server->connect();
    QVERIFY(m_comm);

    std::vector<QUuid> parts;
    m_comm->addShopParts({Model::ShopPart(QUuid(), QStringLiteral("Floor"))},
                         [&parts](const std::vector<QUuid> &uids) { parts = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(parts.size(), 1u, LiveServer::WaitMs);
    std::vector<Model::Zone> zones(2);
    zones[0].name = QStringLiteral("Hall");
    zones[1].name = QStringLiteral("Office");
    for (Model::Zone &zone : zones)
        zone.partUid = parts.front();
    m_comm->addZones(zones, [this](const std::vector<QUuid> &uids) { m_zones = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(m_zones.size(), 2u, LiveServer::WaitMs);
    Model::Button button;
    button.partUid = parts.front();
    button.name = QStringLiteral("All off");
    std::vector<QUuid> buttons;
    m_comm->addButtons({button}, [&buttons](const std::vector<QUuid> &uids) { buttons = uids; });
    QTRY_COMPARE_WITH_TIMEOUT(buttons.size(), 1u, LiveServer::WaitMs);
    m_button = buttons.front();
}

void tst_LiveMappings::cleanupTestCase()
{
    m_comm.reset();
    m_server.reset();
}

void tst_LiveMappings::modbusMapping()
{
    ModbusMappingListModel model(m_comm.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Every reading tells each setting anew; the rows are made anew only for a map of another
    // length.
    QSignalSpy readings(&model, &ModbusMappingListModel::enabledChanged);
    model.update();
    QTRY_VERIFY_WITH_TIMEOUT(!readings.isEmpty(), LiveServer::WaitMs);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.port(), 502);

    // Two zones on one register: marked here, refused there.
    model.add(5, ModbusMappingListModel::TypeZone, m_zones[0], {});
    model.add(5, ModbusMappingListModel::TypeZone, m_zones[1], {});
    model.add(5, ModbusMappingListModel::TypeButton, m_button, {});
    QVERIFY(model.hasInvalid());
    QSignalSpy saved(&model, &ModbusMappingListModel::saved);
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    model.save();
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), LiveServer::WaitMs);
    QCOMPARE(errorCodes(errors), QStringList{QStringLiteral("modbus_mapping_error")});
    QVERIFY(saved.isEmpty());
    QCOMPARE(model.rowCount(), 3);

    // A port outside its field stays what it was; a valid one goes with the save.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range")));
    model.setPort(70000);
    QCOMPARE(model.port(), 502);
    model.setPort(1502);
    model.change(1, 6, ModbusMappingListModel::TypeZone, m_zones[1], {});
    QVERIFY(!model.hasInvalid());
    const qsizetype read = readings.size();
    model.save();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, LiveServer::WaitMs);
    // Read back from the server after the save.
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() > read, LiveServer::WaitMs);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.port(), 1502);
    QCOMPARE(model.index(1).data(ModbusMappingListModel::AddressRole).toInt(), 6);
    QCOMPARE(model.index(1).data(ModbusMappingListModel::UidRole).toString(),
             m_zones[1].toString());
    QCOMPARE(model.index(2).data(ModbusMappingListModel::TypeRole).toInt(),
             int(ModbusMappingListModel::TypeButton));

    // A second editor reads what the first stored.
    ModbusMappingListModel other(m_comm.get());
    other.update();
    QTRY_COMPARE_WITH_TIMEOUT(other.rowCount(), 3, LiveServer::WaitMs);
    QCOMPARE(other.nextUnusedAddress(ModbusMappingListModel::TypeZone), 7);
}

void tst_LiveMappings::bacnetMapping()
{
    BacnetMappingListModel model(m_comm.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(reset.size(), 1, LiveServer::WaitMs);
    const int hallPower = rowOf(model, m_zones[0], Mapping::EntryZonePower);
    const int officePower = rowOf(model, m_zones[1], Mapping::EntryZonePower);
    QVERIFY(hallPower >= 0);
    QVERIFY(officePower >= 0);
    QVERIFY(rowOf(model, m_button, Mapping::EntryButton) >= 0);
    QCOMPARE(model.index(hallPower).data(BacnetMappingListModel::NameRole).toString().isEmpty(),
             false);
    const uint objectType = model.index(hallPower).data(BacnetMappingListModel::ObjectTypeRole).toUInt();
    QVERIFY(objectType != uint(Mapping::ObjectNone));
    const uint hallInstance
            = model.index(hallPower).data(BacnetMappingListModel::InstanceIdRole).toUInt();

    // The office's power object takes the hall's number: marked, then refused.
    model.setEntry(officePower, {{QStringLiteral("objectType"), objectType},
                                 {QStringLiteral("instanceId"), hallInstance}});
    QVERIFY(model.index(hallPower).data(BacnetMappingListModel::DuplicateRole).toBool());
    QVERIFY(model.index(officePower).data(BacnetMappingListModel::DuplicateRole).toBool());
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    model.save();
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), LiveServer::WaitMs);
    QCOMPARE(errorCodes(errors), QStringList{QStringLiteral("bacnet_mapping_error")});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.index(officePower).data(BacnetMappingListModel::InstanceIdRole).toUInt(),
             hallInstance);

    // A free number and a description: stored and read back.
    const uint freeInstance = hallInstance + 1000;
    model.setEntry(officePower, {{QStringLiteral("instanceId"), freeInstance},
                                 {QStringLiteral("description"), QStringLiteral("Office lights")}});
    QVERIFY(!model.index(hallPower).data(BacnetMappingListModel::DuplicateRole).toBool());
    model.setLocation(QStringLiteral("Building 2"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("out of range")));
    model.setApduRetries(300);
    QSignalSpy saved(&model, &BacnetMappingListModel::saved);
    model.save();
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, LiveServer::WaitMs);
    // The same objects read back: the rows stayed, and those that changed were told.
    QCOMPARE(reset.size(), 1);
    const int office = rowOf(model, m_zones[1], Mapping::EntryZonePower);
    QCOMPARE(model.index(office).data(BacnetMappingListModel::InstanceIdRole).toUInt(),
             freeInstance);
    QCOMPARE(model.index(office).data(BacnetMappingListModel::DescriptionRole).toString(),
             QStringLiteral("Office lights"));
    QCOMPARE(model.location(), QStringLiteral("Building 2"));
    QCOMPARE(model.apduRetries(), 3);

    // Resetting the entries: the server generates them again in their default numbers.
    // Done once the server's generated list is read back, however many times the list was
    // made anew on the way (the save's own reading of the server's mapping among them).
    QSignalSpy resetSaved(&model, &BacnetMappingListModel::saved);
    model.resetEntries();
    QCOMPARE(model.rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(resetSaved.size(), 1, LiveServer::WaitMs);
    QVERIFY(model.rowCount() > 0);
    QCOMPARE(model.index(rowOf(model, m_zones[1], Mapping::EntryZonePower))
                     .data(BacnetMappingListModel::DescriptionRole)
                     .toString()
                     .contains(QStringLiteral("Office lights")),
             false);
}

TARVIK_TEST_MAIN(tst_LiveMappings)
#include "tst_livemappings.moc"
