/*
 * Runs the server program as a separate process and judges it from outside, by its output, exit
 * code, TCP ports and the files it leaves. A Run starts the program in its constructor and gathers
 * its text; tests that expect a server poll that text for "Server started" before they go on, then
 * end the process by a signal and check the exit code. Tests of refused input wait for the process
 * to end by itself and look for the reason in the text. Data folders lie in a temporary folder of
 * the test's own, so no test depends on another.
 */
#include "childprocess.h"
#include "smallfilesystem.h"
#include "sqlitefile.h"
#include "tarviktest.h"
#include "testports.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

const QString program = QStringLiteral(TARVIK_BACKEND_PROGRAM);

// A port whose successor is free too, as the server binds both: reserved for this program
// (testports.h), below the ports that outgoing connections are given.
quint16 freePortPair()
{
    return TestPorts::freePortPair();
}

// The program's combined output so far.
struct Run
{
    // Returns without waiting for the start: the caller polls output() or calls finish(). The
    // channels are merged so that messages on standard error are found in output() as well.
    explicit Run(const QStringList &arguments)
    {
        TarvikTest::endWithTest(process);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
    }
    // Also reached when a failed check leaves the test function early. The tests declare their
    // QTemporaryDir before the Run, so the process has ended before the folder it writes to is
    // removed.
    ~Run()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // readAll() empties the process's buffer, so the text is kept in a member and each call
    // returns everything since the start. A test that read from the process directly would take
    // that text away from later checks.
    QString output()
    {
        text += QString::fromUtf8(process.readAll());
        return text;
    }
    // Gives false after a minute, and also when QProcess already knows that the process ended; so
    // call it right after the signal or the start, before an event loop can run.
    bool finish()
    {
        return process.waitForFinished(60000);
    }

    QProcess process;
    QString text;
};

} // namespace

class tst_TarvikBackend : public QObject
{
    Q_OBJECT

private slots:
    void startsAndStopsOnSignal_data();
    void startsAndStopsOnSignal();
    void answersHelpAndVersion_data();
    void answersHelpAndVersion();
    void refusesUnusableInput_data();
    void refusesUnusableInput();
    void refusesAFolderInUse();
    void namesWhyAFolderCannotBeLocked_data();
    void namesWhyAFolderCannotBeLocked();
};

void tst_TarvikBackend::startsAndStopsOnSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QStringList>("extraArguments");
    QTest::addRow("SIGTERM") << SIGTERM << QStringList();
    QTest::addRow("SIGINT, loopback only") << SIGINT
                                           << QStringList{u"--bind"_s, u"127.0.0.1"_s};
}

// The data folder is only named here, not made: the server has to create it.
void tst_TarvikBackend::startsAndStopsOnSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(QStringList, extraArguments);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"data"_s);
    const quint16 port = freePortPair();
    QVERIFY(port != 0);
    Run run(QStringList{u"--data-dir"_s, folder, u"--port"_s, QString::number(port)}
            + extraArguments);
    QVERIFY(run.process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(run.output().contains(u"Server started"_s), 60000);
    QVERIFY(run.output().contains(u"Data folder: "_s + folder));
    // Stand-alone log lines: "[dd.MM.yyyy HH:mm:ss.zzz][X] text".
    QVERIFY(QRegularExpression(u"\\[\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]\\[I\\]"_s)
                    .match(run.output())
                    .hasMatch());
    // Checked on the instance's pool after the start: the key derivation may take seconds
    // under a sanitizer on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(run.output().contains(u"initial password"_s), 60000);
    for (const QString &file : {u"backend/storage.sqlite"_s, u"backend/heartbeat.sqlite"_s,
                                u"db/systemlog.sqlite"_s, u"db/statistics.sqlite"_s,
                                u"db/users.sqlite"_s})
        QVERIFY2(QFile::exists(folder + u'/' + file), qPrintable(file));
    // The server takes a pair of ports: started with 5000, it must accept on 5000 and on 5001.
    for (quint16 bound : {port, quint16(port + 1)}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, bound);
        QVERIFY2(socket.waitForConnected(5000), qPrintable(QString::number(bound)));
    }

    // Sent with kill() because QProcess has no call for SIGINT; terminate() would send SIGTERM in
    // both rows.
    QCOMPARE(::kill(pid_t(run.process.processId()), signalNumber), 0);
    QVERIFY(run.finish());
    // A process that died of the signal itself would give CrashExit. NormalExit shows that the
    // program caught the signal and left by its own path, and only then does the exit code mean
    // something.
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(run.process.exitCode() == 0, qPrintable(run.output()));
    QVERIFY(run.output().contains(u"Server stopped"_s));
    // Read after the process has ended, so nothing writes to the database any more. The join
    // counts log rows, not distinct texts: the same warning logged twice would give 2.
    const QVariant warnings = SqliteFile(folder + u"/db/systemlog.sqlite"_s)
                                      .value(u"SELECT count(*) FROM Log JOIN LogEntries ON "
                                             "LogEntries.id = Log.entry_id WHERE "
                                             "LogEntries.text LIKE '%начальный пароль%'"_s);
    QCOMPARE(warnings.toInt(), 1);

    // The next start on the same folder finds what the first one left.
    Run again({u"--data-dir"_s, folder, u"--port"_s, QString::number(port)});
    // Uses the same port too, so the first server must have released both the folder and its
    // ports.
    QTRY_VERIFY_WITH_TIMEOUT(again.output().contains(u"Server started"_s), 60000);
    again.process.terminate();
    QVERIFY(again.finish());
    QCOMPARE(again.process.exitCode(), 0);
}

void tst_TarvikBackend::answersHelpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // The version is written out, so this row has to change together with the program's version.
    QTest::addRow("version") << u"--version"_s << u"tarvik-backend 5.8.0"_s;
    QTest::addRow("help") << u"--help"_s << u"--data-dir <DIR>"_s;
}

void tst_TarvikBackend::answersHelpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    // Neither a folder nor a port is given: the option must be answered and the program must end
    // by itself. A server that started instead would make finish() run out of time.
    Run run({option});
    QVERIFY(run.finish());
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(run.output().contains(expected), qPrintable(run.output()));
}

void tst_TarvikBackend::refusesUnusableInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // "{file}" stands for a plain file whose path is known only once the test has made its
    // temporary folder; the test puts the path in.
    QTest::addRow("folder is a file") << QStringList{u"--data-dir"_s, u"{file}"_s}
                                      << u"cannot use the data folder"_s;
    QTest::addRow("folder below a file") << QStringList{u"--data-dir"_s, u"{file}/data"_s}
                                         << u"cannot use the data folder"_s;
    // 65535 is a port number in itself, but the server also needs the next one, and 65536 does not
    // exist.
    QTest::addRow("port out of range") << QStringList{u"--port"_s, u"65535"_s}
                                       << u"port must be a number"_s;
    QTest::addRow("port not a number") << QStringList{u"--port"_s, u"http"_s}
                                       << u"port must be a number"_s;
    QTest::addRow("unknown option") << QStringList{u"--frobnicate"_s} << u"frobnicate"_s;
    QTest::addRow("bind to a name") << QStringList{u"--bind"_s, u"example.org"_s}
                                    << u"bind address must be * or an IP address"_s;
}

void tst_TarvikBackend::refusesUnusableInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plain-file"_s);
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    for (QString &argument : arguments)
        argument.replace(u"{file}"_s, file);
    // Rows about another option get a usable folder, so the refusal cannot come from the folder
    // and the program's default folder is left alone.
    if (!arguments.contains(u"--data-dir"_s))
        arguments << u"--data-dir"_s << dir.filePath(u"data"_s);
    Run run(arguments);
    QVERIFY(run.finish());
    QVERIFY(run.process.exitCode() != 0);
    QVERIFY2(run.output().contains(message), qPrintable(run.output()));
    QVERIFY(!run.output().contains(u"Server started"_s));
}

void tst_TarvikBackend::refusesAFolderInUse()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"data"_s);
    const quint16 port = freePortPair();
    Run first({u"--data-dir"_s, folder, u"--port"_s, QString::number(port)});
    QTRY_VERIFY_WITH_TIMEOUT(first.output().contains(u"Server started"_s), 60000);

    // Another port, the same databases: the second server must not open them.
    const quint16 otherPort = freePortPair();
    Run second({u"--data-dir"_s, folder, u"--port"_s, QString::number(otherPort)});
    QVERIFY(second.finish());
    QVERIFY(second.process.exitCode() != 0);
    QVERIFY2(second.output().contains(u"is in use by"_s), qPrintable(second.output()));
    // The message must name the process that holds the folder, so that an operator can find it.
    QVERIFY(second.output().contains(QString::number(first.process.processId())));
    QVERIFY(!second.output().contains(u"Server started"_s));

    // The first runs on, and once it has ended the folder is free again.
    first.process.terminate();
    QVERIFY(first.finish());
    QCOMPARE(first.process.exitCode(), 0);
    Run third({u"--data-dir"_s, folder, u"--port"_s, QString::number(port)});
    QTRY_VERIFY_WITH_TIMEOUT(third.output().contains(u"Server started"_s), 60000);
    third.process.terminate();
    QVERIFY(third.finish());
    QCOMPARE(third.process.exitCode(), 0);
}

void tst_TarvikBackend::namesWhyAFolderCannotBeLocked_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("cause");
    QTest::addRow("no space left") << true << u"No space left on device"_s;
    QTest::addRow("read-only") << false << u"Read-only file system"_s;
}

void tst_TarvikBackend::namesWhyAFolderCannotBeLocked()
{
    QFETCH(bool, full);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(u"volume"_s);
    QVERIFY(QDir().mkpath(mountPoint));
    // Declared between dir and run: at the end the server process goes first, then the volume,
    // then the folder that holds the mount point.
    SmallFileSystem volume(mountPoint);
    if (!volume.isMounted())
        QSKIP("mounting a file system needs root");
    const QString folder = mountPoint + u"/data"_s;
    // Made while the volume can still be written to, so that the failure comes from locking the
    // folder and not from creating it.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(full ? volume.fill() : volume.makeReadOnly());

    Run run({u"--data-dir"_s, folder, u"--port"_s, QString::number(freePortPair())});
    QVERIFY(run.finish());
    QVERIFY(run.process.exitCode() != 0);
    // The system's own cause, not a hint at another server.
    QVERIFY2(run.output().contains(cause), qPrintable(run.output()));
    QVERIFY(!run.output().contains(u"Server started"_s));
}

TARVIK_TEST_MAIN(tst_TarvikBackend)
#include "tst_tarvikbackend.moc"
