// The live server fixture itself (liveserver.h), which the model and screen tests lean on: a
// port of its pair that another program took between the draw and the start sends it to
// another pair, and it still serves; a start that fails for another reason fails at once.
#include "liveserver.h"

#include "tarviktest.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>

class tst_LiveServer : public QObject
{
    Q_OBJECT

private slots:
    void takenPortSendsItToAnotherPair_data();
    void takenPortSendsItToAnotherPair();
    void otherStartFailureIsNoRetry();
};

void tst_LiveServer::takenPortSendsItToAnotherPair_data()
{
    QTest::addColumn<int>("taken"); // the request port plus this
    QTest::addRow("request port") << 0;
    QTest::addRow("update port") << 1;
}

void tst_LiveServer::takenPortSendsItToAnotherPair()
{
    QFETCH(int, taken);

    LiveServer server;
    const quint16 drawn = server.port();
    QTcpServer holder;
    QVERIFY2(holder.listen(QHostAddress::LocalHost, quint16(drawn + taken)),
             qPrintable(holder.errorString()));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("Embedded backend \"?live\"? could not start")));

    QVERIFY(server.start());
    QVERIFY(server.port() != drawn);
    QCOMPARE(server.address(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
    std::unique_ptr<JsonBackendCommunicator> communicator = server.connect();
    QVERIFY(communicator);
    QCOMPARE(communicator->status(), int(AbstractBackendCommunicator::Connected));
    // The other program keeps its port.
    QVERIFY(holder.isListening());
    QCOMPARE(holder.serverPort(), quint16(drawn + taken));
}

void tst_LiveServer::otherStartFailureIsNoRetry()
{
    LiveServer server;
    const quint16 drawn = server.port();
    // A data folder that is a plain file can never be used.
    QFile blocker(server.dataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QVERIFY(blocker.write("not a folder") > 0);
    blocker.close();
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("Embedded backend \"?live\"? could not start")));

    QVERIFY(!server.start());
    QCOMPARE(server.port(), drawn);
    QVERIFY(!server.embedded().isRunning(QStringLiteral("live")));
}

TARVIK_TEST_MAIN(tst_LiveServer)
#include "tst_liveserver.moc"
