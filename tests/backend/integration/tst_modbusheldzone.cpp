// A building-management system writes the register of a zone that a switched-on toggle button
// of the demonstration site holds in automatic mode: the whole server runs, the client is
// libmodbus's own over loopback, and the server's journal and device modes are read back over
// the JSON API.
#include "libmodbusclient.h"
#include "liveserver.h"
#include "testwaits.h"

#include "integration/modbus/modbusregistercodecs.h"
#include "model/modbusmapping.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_ModbusHeldZone : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void writeOfAHeldZoneIsRefused_data();
    void writeOfAHeldZoneIsRefused();

private:
    QStringList journalSince(const QDateTime &from);
    std::optional<Model::DeviceMode::Mode> lampMode() const;
    bool setToggle(int state);

    std::unique_ptr<LiveServer> m_server;
    std::unique_ptr<JsonBackendCommunicator> m_comm;
    QUuid m_zone;
    QUuid m_lamp;
    QUuid m_toggle;
    quint16 m_port = 0;
    static constexpr int zoneAddress = 10;
};

void tst_ModbusHeldZone::initTestCase()
{
    m_server = std::make_unique<LiveServer>();
    QVERIFY(m_server->loadArchive(u":/embedded_presets/Цех Тарвик.tkb2"_s));
    QVERIFY(m_server->start());
    m_comm = m_server->connect();
    QVERIFY(m_comm);
    for (const Model::Zone &zone : m_comm->cache().zones()) {
        if (zone.name == u"Сборочный участок"_s)
            m_zone = zone.uid;
    }
    QVERIFY(!m_zone.isNull());
    for (const Model::Button &button : m_comm->cache().buttons()) {
        if (button.toggle && button.name == u"Автоматический режим"_s)
            m_toggle = button.uid;
    }
    QVERIFY2(!m_toggle.isNull(), "the site has no toggle button for automatic mode");
    for (const Model::DeviceDescriptor &device : m_comm->cache().deviceDescriptors()) {
        if (device.zoneUid == m_zone && device.url.fileName() == u"Lamp.qml"_s)
            m_lamp = device.uid;
    }
    QVERIFY2(!m_lamp.isNull(), "the zone has no lamp");

    m_port = freeLoopbackPort();
    Model::ModbusMapping mapping;
    mapping.enabled = true;
    mapping.port = m_port;
    mapping.bindAddress = u"127.0.0.1"_s;
    mapping.items.emplace_back(zoneAddress, Model::ModbusMapping::ZoneItem(m_zone));
    bool saved = false;
    m_comm->setModbusMapping(mapping, [&saved] { saved = true; });
    QTRY_VERIFY(saved);
}

void tst_ModbusHeldZone::cleanupTestCase()
{
    m_comm.reset();
    m_server.reset();
}

QStringList tst_ModbusHeldZone::journalSince(const QDateTime &from)
{
    const QUuid request = QUuid::createUuid();
    QStringList texts;
    bool answered = false;
    const QMetaObject::Connection connection = connect(
            m_comm.get(), &AbstractBackendCommunicator::logReceived, this,
            [&](const std::vector<Model::LogEntry> &log, const QUuid &requestId) {
                if (requestId != request)
                    return;
                for (const Model::LogEntry &entry : log)
                    texts << entry.action;
                answered = true;
            });
    m_comm->getLog(from, QDateTime::currentDateTimeUtc().addSecs(60), request);
    QTest::qWaitFor([&] { return answered; }, LiveServer::WaitMs);
    disconnect(connection);
    if (!answered)
        QTest::qFail("the journal was not answered", __FILE__, __LINE__);
    return texts;
}

std::optional<Model::DeviceMode::Mode> tst_ModbusHeldZone::lampMode() const
{
    const auto modes = m_comm->cache().deviceModes();
    const auto mode = modes.constFind(m_lamp);
    if (mode == modes.cend())
        return std::nullopt;
    return mode->mode;
}

bool tst_ModbusHeldZone::setToggle(int state)
{
    m_comm->changeButtonStates({Model::ButtonState(m_toggle, state)});
    return QTest::qWaitFor(
            [&] {
                const auto states = m_comm->cache().buttonStates();
                const auto found = states.constFind(m_toggle);
                return found != states.cend() && found->state == state;
            },
            LiveServer::WaitMs);
}

void tst_ModbusHeldZone::writeOfAHeldZoneIsRefused_data()
{
    QTest::addColumn<int>("functionCode");
    QTest::newRow("write single register") << MODBUS_FC_WRITE_SINGLE_REGISTER;
    QTest::newRow("write multiple registers") << MODBUS_FC_WRITE_MULTIPLE_REGISTERS;
    QTest::newRow("mask write register") << MODBUS_FC_MASK_WRITE_REGISTER;
    QTest::newRow("write and read registers") << MODBUS_FC_WRITE_AND_READ_REGISTERS;
}

// Held, the write is answered with an exception, the register and the lamp keep their state
// and the journal says the command was not carried out, with no line that it was; released,
// the same write sets the zone to manual.
void tst_ModbusHeldZone::writeOfAHeldZoneIsRefused()
{
    QFETCH(int, functionCode);
    QVERIFY(setToggle(1));
    QTRY_COMPARE(lampMode(), std::optional(Model::DeviceMode::Auto));
    LibmodbusClient client(u"127.0.0.1"_s, m_port);
    QVERIFY(client.isConnected());
    std::optional<QList<quint16>> before;
    QTRY_VERIFY((before = client.holding(zoneAddress, 1))
                && !ModbusRegisters::zoneStateFromRegister(before->at(0)).manual);

    // Manual at 80 %.
    const quint16 manual = 0x100 | 80;
    const auto write = [&] {
        switch (functionCode) {
        case MODBUS_FC_WRITE_SINGLE_REGISTER:
            return client.writeHolding(zoneAddress, manual);
        case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
            return client.writeHoldings(zoneAddress, {manual});
        case MODBUS_FC_MASK_WRITE_REGISTER:
            return client.maskWriteHolding(zoneAddress, 0, manual);
        default:
            return client.writeReadHoldings(zoneAddress, {manual}, zoneAddress, 1).has_value();
        }
    };
    for (const bool held : {true, false}) {
        if (!held)
            QVERIFY(setToggle(0));
        // The journal is read by whole days: only what the write added counts.
        const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-1);
        const qsizetype earlier = journalSince(from).size();
        const auto added = [&] { return journalSince(from).mid(earlier).join(u"\n"_s); };
        if (held) {
            QVERIFY2(!write(), "a write the server does not carry out is acknowledged");
            QCOMPARE(LibmodbusClient::lastError(),
                     int(MODBUS_ENOBASE + MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE));
            // The server's own refresh may move the level meanwhile, never to manual.
            const std::optional<QList<quint16>> after = client.holding(zoneAddress, 1);
            QVERIFY(after);
            QVERIFY2(!ModbusRegisters::zoneStateFromRegister(after->at(0)).manual,
                     qPrintable(QString::number(after->at(0), 16)));
            QString journal;
            QTRY_VERIFY((journal = added()).contains(u"не выполнена"_s));
            QVERIFY2(!journal.contains(u"ручного режима"_s), qPrintable(journal));
            QCOMPARE(lampMode(), std::optional(Model::DeviceMode::Auto));
        } else {
            QVERIFY(write());
            QTRY_COMPARE(lampMode(), std::optional(Model::DeviceMode::Manual));
            QTRY_VERIFY(added().contains(u"ручного режима"_s));
        }
    }
    // Back to automatic for the next row.
    QVERIFY(client.writeHolding(zoneAddress, 0));
    QTRY_COMPARE(lampMode(), std::optional(Model::DeviceMode::Auto));
}

QTEST_MAIN(tst_ModbusHeldZone)
#include "tst_modbusheldzone.moc"
