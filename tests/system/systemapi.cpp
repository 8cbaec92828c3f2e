// The server's system resources with the host's programs as stubs first on PATH and a
// temporary system root: the real process runner runs them, for the dispatcher's host and
// for the server state that sets the clock. Nothing here reaches this machine's clock,
// services or files outside the test root.
#include "api/server/jsonapidispatcher.h"
#include "state/authcontroller.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/usersdatabase.h"

#include "apitestsupport.h"
#include "manualclock.h"
#include "stubcommands.h"
#include "systemtestroot.h"
#include "tarviktest.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

using namespace ApiTest;
using namespace std::chrono_literals;

namespace {

QVariantMap replyDocument(const JsonAPIDispatcher::Reply &reply)
{
    return QJsonDocument::fromJson(reply.bytes).toVariant().toMap();
}

QVariantMap timeEntity(const QString &time, const QString &zone, bool ntp)
{
    return {{"type", "time_info"},
            {"id", "1"},
            {"attributes", QVariantMap{{"time", time}, {"timezone", zone}, {"ntp", ntp}}}};
}

// What lies in a folder outside the test root, to show that it did not change.
QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestSystemApi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void timeReadFromTheHost();
    void timeSetInOrder();
    void restoreHandsOver();
    void hangingToolFailsInItsTime();

private:
    JsonAPIDispatcher::Reply admin(const QString &method, const QString &link,
                                   const QVariant &data = {})
    {
        return m_dispatcher->handleRequest(request(method, link, data), QByteArray("admin"));
    }

    SystemTestRoot m_root;
    StubCommands m_stubs{m_root.path("/stub-bin")};
    QTemporaryDir m_folder;
    ManualClock m_clock{QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC)};
    std::unique_ptr<BackendManager> m_server;
    std::unique_ptr<JsonAPIDispatcher> m_dispatcher;
    QTemporaryDir m_temporary;
    QByteArray m_temporaryBefore;
    QStringList m_temporaryListingBefore;
    bool m_installationBefore = false;
};

void TestSystemApi::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // A temporary folder of this program's own: in the shared one, a backup that a test running
    // beside it writes (the server's "tarvik_backup_…" folders) looked like one left by this one.
    QVERIFY(m_temporary.isValid());
    m_temporaryBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    QCOMPARE(QDir::tempPath(), m_temporary.path());
    m_temporaryListingBefore = listing(QDir::tempPath());
    m_installationBefore = QFileInfo::exists("/opt/tarvik");
    // No runner given: the state runs real programs, which are the stubs.
    m_server = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, m_folder.path(), 0,
                                                ApiProviderFactory(), Clock::system());
    m_dispatcher = std::make_unique<JsonAPIDispatcher>(m_server->state(), m_server->statistics(),
                                                       m_server->journal(), m_server->auth(), m_clock);
    m_dispatcher->setHost(std::make_unique<HostSystem>(nullptr, m_root.root(),
                                                       Processes::Timeouts{1500ms, 5000ms}));
    QCOMPARE(errorCode(replyDocument(m_dispatcher->handleRequest(
                     loginRequest("admin", "rpjda", "en_GB"), QByteArray("admin")))),
             QString());
}

void TestSystemApi::init()
{
    m_stubs.reset();
}

void TestSystemApi::cleanupTestCase()
{
    m_dispatcher.reset();
    m_server.reset();
    // Whatever the resources did, they did below the test root.
    QCOMPARE(QFileInfo::exists("/opt/tarvik"), m_installationBefore);
    QStringList temporaryAfter = listing(QDir::tempPath());
    if (m_temporaryBefore.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_temporaryBefore);
    QCOMPARE(temporaryAfter.filter(".tkb2"), m_temporaryListingBefore.filter(".tkb2"));
    QCOMPARE(temporaryAfter.filter("tarvik_backup"),
             m_temporaryListingBefore.filter("tarvik_backup"));
}

void TestSystemApi::timeReadFromTheHost()
{
    m_stubs.setOutput("timedatectl.show",
                      "Timezone=Europe/Moscow\nNTP=yes\nTimeUSec=Wed 2024-05-01 13:20:30 MSK\n");
    m_stubs.setOutput("timedatectl.list-timezones", "Europe/Kaliningrad\nEurope/Moscow\nUTC\n");
    const QVariantMap document = replyDocument(admin("GET", "system_time"));
    const QVariantList list = document.value("data").toList();
    QCOMPARE(list.size(), 1);
    const QVariantMap attributes = list[0].toMap().value("attributes").toMap();
    QCOMPARE(list[0].toMap().value("type"), "time_info");
    QCOMPARE(attributes.value("ntp"), true);
    QCOMPARE(attributes.value("timezones_list").toStringList(),
             (QStringList{"Europe/Kaliningrad", "Europe/Moscow", "UTC"}));
    QCOMPARE(QDateTime::fromString(attributes.value("time").toString(), Qt::ISODate), m_clock.now());
    QCOMPARE(m_stubs.log(), (QStringList{"timedatectl show --all", "timedatectl list-timezones"}));
}

void TestSystemApi::timeSetInOrder()
{
    const QVariantMap document = replyDocument(
            admin("POST", "system_time", timeEntity("2024-06-01T08:00:00", "Europe/Moscow", false)));
    QCOMPARE(errorCode(document), QString());
    QCOMPARE(m_stubs.log(), (QStringList{"timedatectl set-ntp false",
                                         "timedatectl set-time 2024-06-01 08:00:00",
                                         "timedatectl set-timezone Europe/Moscow"}));

    // A failing clock tool is reported as such.
    m_stubs.clearLog();
    m_stubs.setExitCode("timedatectl.set-timezone", 1);
    QCOMPARE(errorCode(replyDocument(admin("POST", "system_time",
                                           timeEntity("2024-06-01T08:00:00", "Europe/Moscow", false)))),
             "system_time_error");
}

void TestSystemApi::restoreHandsOver()
{
    const QByteArray archive("TKB2 archive\x00\xff", 14);
    const QVariantMap upload{
            {"type", "binary_wrapper"}, {"id", ""}, {"attributes", QVariantMap{{"data", archive}}}};
    // A restore is handed over only where the controller device's updater is.
    QVERIFY(m_root.write("/opt/tarvik/TarvikUpdater", "#"));
    const auto removeUpdater = qScopeGuard([this] { QFile::remove(m_root.path("/opt/tarvik/TarvikUpdater")); });
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(errorCode(replyDocument(admin("POST", "system_backup_restore", upload))), QString());
    // Answered before the service starts.
    QCOMPARE(m_stubs.log(), QStringList());

    const QString file = m_root.path("/tmp/backup_restore_2024-05-01T10:20:30Z.tkb2");
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), archive);
    QCOMPARE(m_root.read("/opt/tarvik/.updater-args"),
             "UPDATER_CMD=--restore-backup\nUPDATER_PATH=" + file.toUtf8());
    QTRY_COMPARE(m_stubs.log(), QStringList{"systemctl start TarvikUpdater"});
    // Half a second after the request, less the time the request itself took.
    QVERIFY2(timer.elapsed() >= 400, qPrintable(QString::number(timer.elapsed())));
}

void TestSystemApi::hangingToolFailsInItsTime()
{
    m_stubs.setHanging("timedatectl", true);
    QElapsedTimer timer;
    timer.start();
    QFuture<JsonAPIDispatcher::Reply> hanging = QtConcurrent::run([this] {
        return m_dispatcher->handleRequest(request("GET", "system_time"), QByteArray("admin"));
    });
    QTRY_COMPARE(m_stubs.log(), QStringList{"timedatectl show --all"});
    // Other requests are answered while the clock tool hangs.
    const QVariantMap settings = replyDocument(admin("GET", "settings"));
    QCOMPARE(dataEntity(settings).value("type"), "settings");
    const QVariantList users = replyDocument(admin("GET", "users")).value("data").toList();
    QVERIFY(!users.isEmpty());
    QVERIFY(!hanging.isFinished());

    hanging.waitForFinished();
    const QVariantMap document = replyDocument(hanging.result());
    QCOMPARE(errorCode(document), "system_time_error");
    QCOMPARE(errorTitle(document), "Could not read the system time");
    QCOMPARE(document.value("errors").toList().value(0).toMap().value("detail"),
             "timedatectl: time-out");
    // Stopped at its bound (1.5 s), not after the stub's minute; nothing else was tried.
    QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(m_stubs.log(), QStringList{"timedatectl show --all"});
}

TARVIK_TEST_MAIN(TestSystemApi)

#include "systemapi.moc"
