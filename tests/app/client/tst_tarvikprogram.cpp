// The tarvik program as a user starts it: what its command line does before anything else
// exists.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_TarvikProgram : public QObject
{
    Q_OBJECT

private slots:
    void endsBeforeStart_data();
    void endsBeforeStart();
};

void tst_TarvikProgram::endsBeforeStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QString>("output");

    QTest::addRow("version") << QStringList{u"--version"_s} << true << u"5.8.0"_s;
    QTest::addRow("help") << QStringList{u"--help"_s} << true << u"--preload-demo <file>"_s;
    QTest::addRow("unknown option") << QStringList{u"--sparkle"_s} << false << u"sparkle"_s;
    QTest::addRow("missing value") << QStringList{u"--preload-demo"_s} << false
                                   << u"preload-demo"_s;
}

void tst_TarvikProgram::endsBeforeStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, succeeds);
    QFETCH(QString, output);

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.path() + u"/data"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/config"_s);
    QProcess program;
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

QTEST_GUILESS_MAIN(tst_TarvikProgram)
#include "tst_tarvikprogram.moc"
