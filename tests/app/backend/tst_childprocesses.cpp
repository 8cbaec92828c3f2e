// The headless program that a test starts through the fixture (tests/common/childprocess.h)
// ends with the test's process, however the test ends: an abort (a failed check that aborts,
// a crash), the immediate exit of a sanitizer's report, and CTest's kill at the time limit.
// The test that starts the program is this executable run again as a helper, which starts the
// server, waits until it listens, tells its process id and ends that way.
#include "childprocess.h"
#include "tarviktest.h"
#include "testports.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 60000;
const char *const HelperSwitch = "--start-backend-and-end";

// A port whose successor is free too, as the server binds both: reserved for this program
// (testports.h), below the ports that outgoing connections are given.
quint16 freePortPair()
{
    return TestPorts::freePortPair();
}

// Whether the process still runs: a zombie that nobody reaps (the process it was handed to
// when its parent died need not reap) has ended all the same.
bool running(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName > 0 && afterName + 2 < line.size() && line.at(afterName + 2) != 'Z';
}

// The helper: starts the server as screen tests start their second server (its standard error
// the helper's, which is the test's), tells its process id once it listens, and ends as `how`
// says, leaving the server to the fixture.
int startBackendAndEnd(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray how = argv[2];
    const QString folder = QString::fromLocal8Bit(argv[3]);
    const quint16 port = QByteArray(argv[4]).toUShort();
    QProcess backend;
    TarvikTest::endWithTest(backend);
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.setStandardOutputFile(QProcess::nullDevice());
    backend.start(QStringLiteral(TARVIK_BACKEND_PROGRAM),
                  {u"--data-dir"_s, folder, u"--port"_s, QString::number(port), u"--bind"_s,
                   u"127.0.0.1"_s});
    if (!backend.waitForStarted(WaitMs)) {
        std::fprintf(stderr, "helper: the server did not start\n");
        return 2;
    }
    QElapsedTimer waited;
    waited.start();
    bool listening = false;
    while (!listening && backend.state() == QProcess::Running && waited.elapsed() < WaitMs) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        listening = probe.waitForConnected(1000);
        if (!listening)
            backend.waitForFinished(200);
    }
    if (!listening) {
        std::fprintf(stderr, "helper: the server never listened on port %u\n", port);
        return 3;
    }
    std::printf("%lld\n", static_cast<long long>(backend.processId()));
    std::fflush(stdout);
    if (how == "abort") {
        // No core file for an end on purpose.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::abort();
    }
    if (how == "exit")
        _exit(1); // as a sanitizer ends after its report: no destructor, no exit handler
    if (how == "killed")
        raise(SIGKILL);
    return 4;
}

} // namespace

class tst_ChildProcesses : public QObject
{
    Q_OBJECT

private slots:
    void serverEndsWithTheTest_data();
    void serverEndsWithTheTest();
};

void tst_ChildProcesses::serverEndsWithTheTest_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("abort") << u"abort"_s;
    QTest::addRow("sanitizer's exit") << u"exit"_s;
    QTest::addRow("killed at the time limit") << u"killed"_s;
}

void tst_ChildProcesses::serverEndsWithTheTest()
{
    QFETCH(QString, how);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const quint16 port = freePortPair();
    QVERIFY(port != 0);

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(HelperSwitch), how, folder.path(), QString::number(port)});
    QVERIFY2(helper.waitForFinished(2 * WaitMs), "the helper did not end");
    QCOMPARE(helper.exitStatus(), how == u"exit"_s ? QProcess::NormalExit : QProcess::CrashExit);
    bool read = false;
    const qint64 server = helper.readAllStandardOutput().trimmed().toLongLong(&read);
    QVERIFY2(read && server > 0, "the helper told no server");

    QElapsedTimer waited;
    waited.start();
    const bool ended = QTest::qWaitFor([server] { return !running(server); }, WaitMs);
    // A server the fixture left behind must not outlive this test too.
    if (!ended)
        kill(pid_t(server), SIGKILL);
    QVERIFY2(ended, qPrintable(u"the server (process %1) still ran %2 ms after its test ended"_s
                                       .arg(server)
                                       .arg(waited.elapsed())));
}

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], HelperSwitch) == 0)
        return startBackendAndEnd(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tarvik-test"));
    Model::registerBackendTypes();
    tst_ChildProcesses tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_childprocesses.moc"
