// A building-management system writes the register of a zone that a switched-on toggle button
// of the demonstration site holds in automatic mode: the whole server runs, the client is
// libmodbus's own over loopback, and the server's journal and device modes are read back over
// the JSON API.
#include "heldzonesite.h"
#include "libmodbusclient.h"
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
    HeldZoneSite m_site;
    quint16 m_port = 0;
    static constexpr int zoneAddress = 10;
};

void tst_ModbusHeldZone::initTestCase()
{
    QVERIFY(m_site.start());
    // Operators who see the zone and its holding button, the zone alone, and another zone.
    QVERIFY(m_site.addGuard(u"zoneguard"_s, {m_site.zone(), m_site.toggle()}));
    QVERIFY(m_site.addGuard(u"zoneonly"_s, {m_site.zone()}));
    QVERIFY(m_site.addGuard(u"elsewhere"_s, {m_site.otherZone()}));
    m_port = freeLoopbackPort();
    Model::ModbusMapping mapping;
    mapping.enabled = true;
    mapping.port = m_port;
    mapping.bindAddress = u"127.0.0.1"_s;
    mapping.items.emplace_back(zoneAddress, Model::ModbusMapping::ZoneItem(m_site.zone()));
    bool saved = false;
    m_site.comm().setModbusMapping(mapping, [&saved] { saved = true; });
    QTRY_VERIFY(saved);
}

void tst_ModbusHeldZone::cleanupTestCase()
{
    m_site.stop();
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
    QVERIFY(m_site.setToggle(1));
    QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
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
            QVERIFY(m_site.setToggle(0));
        QVERIFY(m_site.markJournal());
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
            QTRY_VERIFY((journal = m_site.journalAdded()).contains(u"не выполнена"_s));
            QVERIFY2(!journal.contains(u"ручного режима"_s), qPrintable(journal));
            QCOMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
            // The refusal names the zone and the button that holds it: read by one who sees
            // both, by no one else.
            QVERIFY2(m_site.journalAddedAs(u"zoneguard"_s).contains(u"не выполнена"_s),
                     qPrintable(m_site.journalAddedAs(u"zoneguard"_s)));
            QVERIFY(!m_site.journalAddedAs(u"zoneonly"_s).contains(u"не выполнена"_s));
            QVERIFY(!m_site.journalAddedAs(u"elsewhere"_s).contains(u"не выполнена"_s));
        } else {
            QVERIFY(write());
            QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Manual));
            QTRY_VERIFY(m_site.journalAdded().contains(u"ручного режима"_s));
            // The write carried out is the zone's: read by those who see it.
            QVERIFY(m_site.journalAddedAs(u"zoneonly"_s).contains(u"ручного режима"_s));
            QVERIFY(!m_site.journalAddedAs(u"elsewhere"_s).contains(u"ручного режима"_s));
        }
    }
    // Back to automatic for the next row.
    QVERIFY(client.writeHolding(zoneAddress, 0));
    QTRY_COMPARE(m_site.lampMode(), std::optional(Model::DeviceMode::Auto));
}

QTEST_MAIN(tst_ModbusHeldZone)
#include "tst_modbusheldzone.moc"
