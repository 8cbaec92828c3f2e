// The Modbus TCP register server against libmodbus clients: no more connections than its
// limit are served at once, a client past the limit is closed at once while the others
// keep being answered, and a freed place serves the next client.
#include "integration/modbus/modbustcpregisterserver.h"

#include "libmodbusclient.h"
#include "tarviktest.h"

#include <QMutex>
#include <QRegularExpression>

#include <memory>
#include <vector>

class tst_ModbusTcpConnections : public QObject
{
    Q_OBJECT

private slots:
    void connectionsBeyondTheLimitAreClosed();
};

void tst_ModbusTcpConnections::connectionsBeyondTheLimitAreClosed()
{
    QMutex lock;
    QModbusDataUnitMap map;
    map.insert(QModbusDataUnit::HoldingRegisters,
               QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 4));
    ModbusTcpRegisterServer server(map, 1, lock, {}, {});
    {
        QMutexLocker locker(&lock);
        QVERIFY(server.setData(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 2,
                                               QList<quint16>{77})));
    }
    const quint16 port = freeLoopbackPort();
    QVERIFY(server.listen(QStringLiteral("127.0.0.1"), port));

    // Up to the limit every client is served.
    std::vector<std::unique_ptr<LibmodbusClient>> clients;
    for (std::size_t i = 0; i < ModbusTcpRegisterServer::maximumConnections; ++i) {
        clients.push_back(std::make_unique<LibmodbusClient>(QStringLiteral("127.0.0.1"), port));
        QVERIFY(clients.back()->isConnected());
        QCOMPARE(clients.back()->holding(2, 1), std::optional<QList<quint16>>(QList<quint16>{77}));
    }

    // One past it: the connection is closed without an answer; the others go on.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refuses connections"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("libmodbus read failed"));
    LibmodbusClient refused(QStringLiteral("127.0.0.1"), port);
    refused.setResponseTimeout(500);
    QCOMPARE(refused.holding(2, 1), std::nullopt);
    QCOMPARE(clients.front()->holding(2, 1), std::optional<QList<quint16>>(QList<quint16>{77}));

    // A client that leaves frees its place.
    clients.pop_back();
    std::optional<QList<quint16>> answered;
    for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
        LibmodbusClient next(QStringLiteral("127.0.0.1"), port);
        next.setResponseTimeout(500);
        answered = next.holding(2, 1);
        if (!answered)
            QTest::qWait(20);
    }
    QCOMPARE(answered, std::optional<QList<quint16>>(QList<quint16>{77}));
    server.stop();
}

TARVIK_TEST_MAIN(tst_ModbusTcpConnections)
#include "tst_modbustcpconnections.moc"
