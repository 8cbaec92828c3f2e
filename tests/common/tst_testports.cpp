// The ports that tests start their servers on (testports.h): two programs that reserve in the
// same lock file never hold the same port, nor does one program twice; a port something
// listens on is passed over, and not kept from others once it is free; the last run of the
// range is handed out too, and a reservation ends with its holder.
#include "testports.h"

#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_TestPorts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdersOfOneFileShareNoPort();
    void oneHolderNeverHandsOutAPortTwice();
    void listenedPortIsPassedOver();
    void reservationEndsWithItsHolder();

private:
    QString lockFile() const { return m_folder.filePath(QStringLiteral("ports.lock")); }
    // The ports [m_first, m_first + Span): reserved for this program in the shared file, so no
    // other test binds them while these cases hand them out from a lock file of their own.
    static constexpr int Span = 8;
    QTemporaryDir m_folder;
    int m_first = 0;
};

void tst_TestPorts::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_first = TestPorts::freePortRun(Span);
    QVERIFY(m_first > 0);
}

void tst_TestPorts::holdersOfOneFileShareNoPort()
{
    // Two programs, as far as the locks go: each its own open file description. Single ports,
    // taken in turn, until the range is spent.
    {
        TestPorts::Reservations one(lockFile());
        TestPorts::Reservations other(lockFile());
        QSet<int> held;
        for (int port = 0; port < Span; ++port) {
            TestPorts::Reservations &holder = port % 2 == 0 ? one : other;
            const int taken = holder.take(1, m_first, m_first + Span);
            QVERIFY2(taken >= m_first && taken < m_first + Span && !held.contains(taken),
                     qPrintable(QStringLiteral("port %1 taken: %2").arg(port).arg(taken)));
            held << taken;
        }
        QCOMPARE(one.take(1, m_first, m_first + Span), 0);
        QCOMPARE(other.take(1, m_first, m_first + Span), 0);
    }
    // A run is held whole, its last port too.
    TestPorts::Reservations one(lockFile());
    TestPorts::Reservations other(lockFile());
    const int pair = one.take(2, m_first, m_first + Span);
    QVERIFY(pair != 0);
    QSet<int> rest;
    for (int taken = other.take(1, m_first, m_first + Span); taken != 0;
         taken = other.take(1, m_first, m_first + Span))
        rest << taken;
    QCOMPARE(rest.size(), Span - 2);
    QVERIFY(!rest.contains(pair) && !rest.contains(pair + 1));
}

void tst_TestPorts::oneHolderNeverHandsOutAPortTwice()
{
    TestPorts::Reservations holder(lockFile());
    QSet<int> held;
    for (int port = 0; port < Span; ++port) {
        const int taken = holder.take(1, m_first, m_first + Span);
        QVERIFY2(taken != 0 && !held.contains(taken), qPrintable(QString::number(taken)));
        held << taken;
    }
    QCOMPARE(holder.take(1, m_first, m_first + Span), 0);
}

void tst_TestPorts::listenedPortIsPassedOver()
{
    // Only the range's last pair is free of listeners: it is found wherever the draw begins.
    std::vector<std::unique_ptr<QTcpServer>> listeners;
    for (int port = m_first; port < m_first + Span - 2; ++port) {
        listeners.push_back(std::make_unique<QTcpServer>());
        QVERIFY2(listeners.back()->listen(QHostAddress::LocalHost, quint16(port)),
                 qPrintable(listeners.back()->errorString()));
    }
    for (int draw = 0; draw < 10; ++draw) {
        TestPorts::Reservations holder(lockFile());
        QCOMPARE(int(holder.take(2, m_first, m_first + Span)), m_first + Span - 2);
    }
    // On IPv6 with IPv4 too, as a server listening on any address does.
    QTcpServer any;
    QVERIFY2(any.listen(QHostAddress::Any, quint16(m_first + Span - 1)), qPrintable(any.errorString()));
    TestPorts::Reservations holder(lockFile());
    QCOMPARE(holder.take(2, m_first, m_first + Span), 0);
    QCOMPARE(holder.take(1, m_first, m_first + Span), quint16(m_first + Span - 2));

    // Passed over, they were not kept: once free, another program gets every one of them.
    listeners.clear();
    any.close();
    TestPorts::Reservations after(lockFile());
    QSet<int> taken;
    for (int port = after.take(1, m_first, m_first + Span); port != 0;
         port = after.take(1, m_first, m_first + Span))
        taken << port;
    QCOMPARE(taken.size(), Span - 1);
    QVERIFY(!taken.contains(m_first + Span - 2));
}

void tst_TestPorts::reservationEndsWithItsHolder()
{
    auto gone = std::make_unique<TestPorts::Reservations>(lockFile());
    QCOMPARE(gone->take(Span, m_first, m_first + Span), quint16(m_first));
    TestPorts::Reservations next(lockFile());
    QCOMPARE(next.take(1, m_first, m_first + Span), 0);
    gone.reset();
    QVERIFY(next.take(Span, m_first, m_first + Span) == quint16(m_first));
}

QTEST_GUILESS_MAIN(tst_TestPorts)
#include "tst_testports.moc"
