// The tarvik program as a user starts it: what its command line does before anything else
// exists, and how a demonstration run ends when the desktop or a user sends it a stop signal.
#include "apitestsupport.h"
#include "childprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

class tst_TarvikProgram : public QObject
{
    Q_OBJECT

private slots:
    void endsBeforeStart_data();
    void endsBeforeStart();
    void signalEndsAsClosingTheWindow_data();
    void signalEndsAsClosingTheWindow();
};

void tst_TarvikProgram::endsBeforeStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port"); // TARVIK_EMBEDDED_PORT; null: not set
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("output");

    QTest::addRow("version") << QStringList{u"--version"_s} << QString() << true << u"5.8.0"_s;
    QTest::addRow("help") << QStringList{u"--help"_s} << QString() << true
                          << u"--preload-demo <file>"_s;
    QTest::addRow("unknown option") << QStringList{u"--sparkle"_s} << QString() << false
                                    << u"sparkle"_s;
    QTest::addRow("missing value") << QStringList{u"--preload-demo"_s} << QString() << false
                                   << u"preload-demo"_s;
    QTest::addRow("port that is none") << QStringList{u"--no-server"_s} << u"http"_s << false
                                       << u"TARVIK_EMBEDDED_PORT must be a port number from 1 to 65534, not \"http\""_s;
    QTest::addRow("port an archive leaves no room for")
            << QStringList{u"--preload-demo"_s, u"a.tkb2"_s} << u"65533"_s << false
            << u"from 1 to 65532"_s;
}

void tst_TarvikProgram::endsBeforeStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, port);
    QFETCH(bool, succeeds);
    QFETCH(QString, output);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    environment.remove(u"TARVIK_EMBEDDED_PORT"_s);
    if (!port.isNull())
        environment.insert(u"TARVIK_EMBEDDED_PORT"_s, port);
    QProcess program;
    TarvikTest::endWithTest(program);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TARVIK_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode() == 0, succeeds);
    const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput()
                                                   + program.readAllStandardError());
    QVERIFY2(printed.contains(output), qPrintable(printed));
    // Nothing of the client's own exists yet.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
}

void tst_TarvikProgram::signalEndsAsClosingTheWindow_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGINT") << SIGINT;
    QTest::addRow("SIGHUP") << SIGHUP;
}

void tst_TarvikProgram::signalEndsAsClosingTheWindow()
{
    QFETCH(int, signalNumber);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("the program's window needs a display: run the test under xvfb-run");

    QTemporaryDir home;
    QTemporaryDir temporary;
    QVERIFY(home.isValid() && temporary.isValid());
    // The owner's alone, as the XDG rules ask: Qt otherwise falls back to one folder in /tmp
    // that every run of the user shares.
    QVERIFY(QDir(home.path()).mkdir(u"runtime"_s));
    QVERIFY(QFile::setPermissions(home.filePath(u"runtime"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home.path() + u"/cache"_s);
    environment.insert(u"XDG_RUNTIME_DIR"_s, home.path() + u"/runtime"_s);
    // The demonstration run's settings and server folders are temporary folders: here, where
    // the test sees what stays behind.
    environment.insert(u"TMPDIR"_s, temporary.path());
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    // Mesa's software driver unloads with the last display, before the leak check at exit,
    // and what it keeps until then shows as unnamed leaks; the screen tests, which keep the
    // driver mapped, check the client's leaks. Here only the way out counts.
    if (environment.contains(u"ASAN_OPTIONS"_s))
        environment.insert(u"ASAN_OPTIONS"_s,
                           environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    // The demonstration server on ports of this run's own, not the fixed ones another run of
    // the suite on this machine may hold: it serves two above the embedded server's.
    const quint16 demoPort = ApiTest::freePortPair();
    environment.insert(u"TARVIK_EMBEDDED_PORT"_s, QString::number(demoPort - 2));
    QProcess program;
    TarvikTest::endWithTest(program);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TARVIK_PROGRAM),
                  {u"--mesa"_s, u"--preload-demo"_s, QStringLiteral(TARVIK_DEMO_PRESET_FILE)});
    QVERIFY2(program.waitForStarted(60000), qPrintable(program.errorString()));

    // Up once the page chosen on connecting to the demonstration server has been drawn.
    QByteArray output;
    const bool up = QTest::qWaitFor(
            [&] {
                output += program.readAll();
                return output.contains("First frame of page")
                        || program.state() == QProcess::NotRunning;
            },
            240000);
    QVERIFY2(up && program.state() == QProcess::Running, output.right(4000).constData());
    QVERIFY(!QDir(temporary.path()).isEmpty());
    // The site shown is the one served on the port given.
    {
        zmq::context_t context;
        ApiTest::Dealer dealer(context, demoPort);
        const std::optional<QVariantMap> login = dealer.call(
                ApiTest::loginRequest(u"admin"_s, u"rpjda"_s, u"ru_RU"_s));
        QVERIFY2(login && !login->contains(u"errors"_s), output.right(4000).constData());
    }

    QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
    QVERIFY(program.waitForFinished(120000));
    output += program.readAll();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, output.right(4000).constData());
    QVERIFY2(program.exitCode() == 0, output.right(4000).constData());
    QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{});
}

QTEST_GUILESS_MAIN(tst_TarvikProgram)
#include "tst_tarvikprogram.moc"
