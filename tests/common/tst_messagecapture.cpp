// The capture of what the process logs (messagecapture.h): it keeps the messages and the
// warnings among them, and a fatal message, after which the process aborts, still reaches
// the log with its text, in a program run here for it.
#include "messagecapture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr char FatalSwitch[] = "--fatal-under-capture";
constexpr char FatalText[] = "the capture's fatal message 7d1c";

} // namespace

class tst_MessageCapture : public QObject
{
    Q_OBJECT

private slots:
    void keepsMessagesAndWarnings();
    void fatalMessageReachesTheLog();
};

void tst_MessageCapture::keepsMessagesAndWarnings()
{
    const MessageCapture capture;
    qDebug("a debug line");
    qWarning("a warning line");
    QCOMPARE(MessageCapture::messages(), QStringList({u"a debug line"_s, u"a warning line"_s}));
    QCOMPARE(MessageCapture::warnings(), QStringList({u"a warning line"_s}));
    QVERIFY(MessageCapture::logged(u"warning"_s));
    MessageCapture::clear();
    QVERIFY(MessageCapture::messages().isEmpty());
}

// A program whose capture takes a fatal message ends with the message's text in its log, not
// with a bare abort that tells nothing of why.
void tst_MessageCapture::fatalMessageReachesTheLog()
{
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FatalSwitch)});
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    const QString log = QString::fromUtf8(program.readAllStandardError()
                                          + program.readAllStandardOutput());
    QVERIFY2(log.contains(QLatin1StringView(FatalText)),
             qPrintable(u"the fatal message is not in the log: "_s + log));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], FatalSwitch) == 0) {
        const MessageCapture capture;
        qFatal("%s", FatalText);
    }
    QCoreApplication app(argc, argv);
    tst_MessageCapture tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_messagecapture.moc"
