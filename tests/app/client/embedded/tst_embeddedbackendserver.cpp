// The client's embedded server instances and their backup archives, from the outside: the
// instances run real servers on temporary folders and free ports, reached by a plain API
// client on loopback; archives are written by the test, damaged ones included.
#include "app/client/embedded/embeddedbackendserver.h"
#include "conversion/jsonapizone.h"
#include "integration/serverinstance.h"

#include "apitestsupport.h"
#include "tarviktest.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <atomic>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace ApiTest;
using namespace Qt::StringLiterals;

namespace {

// The password of "admin" on a fresh data folder. Tests that log in after a first start, an
// emptied site or a loaded archive depend on it.
const QString initialPassword = u"rpjda"_s;
// Starting a server under the sanitizers takes a while; archive tasks restart one.
constexpr int TaskTimeoutMs = 120000;

// The account as the users resource takes it, added or set anew.
QVariantMap account(const QString &login, const QString &group, const QByteArray &password)
{
    // The login serves as the record's id as well, so posting the same login again addresses the
    // same account. The password travels as Base64 text: "secret" is sent as "c2VjcmV0".
    return {{u"type"_s, u"user"_s},
            {u"id"_s, login},
            {u"attributes"_s, QVariantMap{{u"login"_s, login},
                                          {u"group"_s, group},
                                          {u"password"_s, QString::fromLatin1(password.toBase64())},
                                          // Null for an account without limits.
                                          {u"zones_whitelist"_s, QVariant::fromValue(nullptr)},
                                          {u"access_list"_s, QVariant::fromValue(nullptr)}}}};
}

// One logged-in client of an instance's request port.
class Client
{
public:
    // Connects to the request port only; the login is a separate step, so that tests can check
    // refused logins on the same connection.
    explicit Client(quint16 port)
        : m_dealer(m_context, port)
    { }

    // The error code of the login, empty when it was accepted.
    QString login(const QString &user, const QString &password)
    {
        const std::optional<QVariantMap> reply
                = m_dealer.call(loginRequest(user, password, u"en_GB"_s));
        // A missing reply gives a text of its own, since an empty string means that the login was
        // accepted.
        return reply ? errorCode(*reply) : u"no reply"_s;
    }

    QVariantMap call(const QString &method, const QString &link, const QVariant &data = {})
    {
        // A call without a reply gives an empty map, which list() reads as a resource without
        // records.
        return m_dealer.call(request(method, link, data)).value_or(QVariantMap());
    }

    // The values of one attribute of every listed record.
    QStringList list(const QString &resource, const QString &attribute)
    {
        QStringList values;
        for (const QVariant &entity : call(u"GET"_s, resource).value(u"data"_s).toList())
            values.append(entity.toMap().value(u"attributes"_s).toMap().value(attribute).toString());
        // Sorted because the server's order is not what the tests check. Expected lists must be
        // written in QString's order by character code: "Lamp.qml" comes before "LampPro.qml", as
        // '.' sorts before 'P'.
        values.sort();
        return values;
    }

    // Adds the account, or sets its group and password anew; the error code, empty when
    // the server took it.
    QString setAccount(const QString &login, const QString &group, const QByteArray &password)
    {
        return errorCode(call(u"POST"_s, u"users"_s, QVariantList{account(login, group, password)}));
    }
    // Adds one record and gives the id that the server reports for it. The id is null unless
    // exactly one was reported, so callers need only test isNull().
    QUuid add(const QString &resource, const QVariantMap &entity)
    {
        const QStringList ids = reportedIds(call(u"POST"_s, resource, QVariantList{entity}),
                                            u"added"_s);
        return ids.size() == 1 ? QUuid::fromString(ids.first()) : QUuid();
    }

    // A plan part with one zone of that name.
    bool addZone(const QString &name)
    {
        // The part goes first because the zone refers to it by its id. The id is left empty in the
        // request and taken from the reply.
        const QUuid part = add(u"shop_parts"_s, {{u"type"_s, u"shop_part"_s},
                                                 {u"id"_s, QString()},
                                                 {u"attributes"_s, QVariantMap{{u"name"_s, name}}}});
        if (part.isNull())
            return false;
        Model::Zone zone;
        zone.partUid = part;
        zone.name = name;
        // The detour through a JSON document leaves only types that JSON knows, for example text
        // in place of a QUuid, as the values would look after a real transfer.
        const QVariantMap entity
                = QJsonDocument::fromVariant(JsonAPI::Zone::toVariant(zone)).toVariant().toMap();
        return !add(u"zones"_s, entity).isNull();
    }

private:
    // Declared before the dealer, which is built on it: members are constructed in this order and
    // destroyed in the reverse one, so the context outlives its socket.
    zmq::context_t m_context;
    Dealer m_dealer;
};

// Adds an instance on a free port, starts it and puts a plan part with one zone on it;
// the port, or 0 when any step failed.
quint16 startWithZone(EmbeddedBackendServer &server, const QString &name, const QString &folder,
                      const QString &zone)
{
    // 0 can serve as the failure value because addInstance refuses port 0. Callers therefore test
    // the result as a condition before they connect.
    const quint16 port = freePortPair();
    if (!server.addInstance(name, QDir(folder), port))
        return 0;
    // The outcome of the start is not read here: an instance that did not start shows itself as a
    // login that gets no answer.
    server.start(name);
    Client client(port);
    if (!client.login(u"admin"_s, initialPassword).isEmpty() || !client.addZone(zone))
        return 0;
    return port;
}

// Copies files only, so an empty folder is not carried over. QFile::copy does not overwrite, so
// the target must not yet hold a file of the same name; the first failure ends the copy and leaves
// what was copied so far.
bool copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(path, target))
            return false;
    }
    return true;
}

// Path -> digest of every file below the folder, hidden ones included.
QMap<QString, QByteArray> folderDigest(const QString &folder)
{
    // Two maps differ when a file was added, removed or changed, which makes a single comparison
    // enough to show that a folder was left alone. Empty folders do not show, and a file that
    // cannot be opened has no entry.
    QMap<QString, QByteArray> digest;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            digest.insert(QDir(folder).relativeFilePath(path),
                          QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return digest;
}

// One entry for writeArchive. The name is not checked or tidied, so it may climb out of the folder
// or be absolute. With link set, the content is the path the link points to.
struct ArchiveEntry
{
    QString name;
    QByteArray content;
    bool link = false;
};

// An archive of exactly these entries, names written as given.
bool writeArchive(const QString &path, const QList<ArchiveEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ArchiveEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of the external attributes carry the Unix file mode. Octal 0120777 is
        // a symbolic link with full permissions, so the field becomes 0xA1FF0000.
        if (entry.link)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        file.write(entry.content);
        file.close();
        // Asked after close(), because finishing the entry can fail too, after its content was
        // taken.
        if (file.getZipError() != ZIP_OK)
            return false;
    }
    // Closing writes the archive's central directory, so only the error state read afterwards
    // tells whether the archive is complete.
    zip.close();
    return zip.getZipError() == ZIP_OK;
}

// Sorted names, folders included if the archive lists them. An archive that cannot be opened gives
// an empty list, just as an empty one does, so callers check for names they expect.
QStringList archiveEntries(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    QStringList names = zip.getFileNameList();
    names.sort();
    return names;
}

// Gives empty bytes for a file that is missing or unreadable. archiveCaps uses this to show that a
// refused archive left no file; tests that need content check that the result is not empty.
QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces an existing file, since WriteOnly truncates it. The count is compared so that a short
// write counts as a failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The folders that a load leaves beside the data folder while it works.
QStringList leftovers(const QString &parent)
{
    return QDir(parent).entryList({u"*.loading-*"_s, u"*.previous-*"_s},
                                  QDir::Dirs | QDir::Files | QDir::Hidden);
}

} // namespace

// Each test builds its own server object on its own ports, while the temporary folder lives for
// the whole run and is not emptied between tests. Folder names must therefore differ between
// tests, and rows that write to disk put their tag or kind into the name. The site folder is only
// copied from, so its content stays as initTestCase left it.
class tst_EmbeddedBackendServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void answersOnLoopbackOnly();
    void restartsOnTheSameFolder();
    void namesAndIndexesAreExact();
    void refusesAFolderInUse();
    void startFailureLeavesInstanceStopped();
    void takenPortFailsTheStart_data();
    void takenPortFailsTheStart();
    void laterFailureNamesNoEarlierTakenPort();
    void exportThenLoadIntoRunningInstance();
    void loadRacesStart_data();
    void loadRacesStart();
    void presetIndexOutOfRange_data();
    void presetIndexOutOfRange();
    void refusedArchivesLeaveFolder_data();
    void refusedArchivesLeaveFolder();
    void archiveCaps_data();
    void archiveCaps();
    void exportFailuresKeepExistingFile_data();
    void exportFailuresKeepExistingFile();
    void unreadableDataFileFailsExport();
    void emptyPresetOnRunningInstance();
    void loadsKeepTheInstancesOwnAccounts_data();
    void loadsKeepTheInstancesOwnAccounts();
    void demonstrationPreset();
    void answersWhileALoadHoldsTheInstances();

private:
    // A folder below the test's temporary folder, by name.
    QString folder(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    // A stopped server's folder with one zone, "Unchanged".
    QString m_site;
};

// Builds the site that refusedArchivesLeaveFolder copies. The server is local to this function, so
// the instance is gone before a test reads the folder. A failure here keeps the tests from
// running.
void tst_EmbeddedBackendServer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_site = folder(u"site"_s);
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(startWithZone(server, u"site"_s, m_site, u"Unchanged"_s));
}

void tst_EmbeddedBackendServer::answersOnLoopbackOnly()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = freePortPair();
    // addInstance gives the new instance's index, or nothing when it refuses. The 9 stands for
    // "nothing", so both a refusal and a wrong index fail the comparison with 0.
    QCOMPARE(server.addInstance(u"embedded"_s, QDir(folder(u"loopback"_s)), port).value_or(9), 0u);
    QVERIFY(!server.isRunning(u"embedded"_s));
    server.start(u"embedded"_s);
    QVERIFY(server.isRunning(u"embedded"_s));
    QVERIFY(server.isRunning(size_t(0)));

    Client client(port);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());

    // Every other address of this machine, another loopback address among them, is closed.
    QList<QHostAddress> others{QHostAddress(u"127.0.0.2"_s)};
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            others.append(address);
    }
    for (const QHostAddress &address : others) {
        QTcpSocket socket;
        socket.connectToHost(address, port);
        // A refused connection and one that gets no answer within three seconds both count as
        // closed.
        QVERIFY2(!socket.waitForConnected(3000), qPrintable(address.toString()));
    }
}

void tst_EmbeddedBackendServer::restartsOnTheSameFolder()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = freePortPair();
    QVERIFY(server.addInstance(u"embedded"_s, QDir(folder(u"restarts"_s)), port));
    server.start(size_t(0));
    {
        // The block ends this client before the first stop; each round below connects with a new
        // one, as the server behind the old connection is gone.
        Client client(port);
        QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
        QVERIFY(client.addZone(u"Kept"_s));
    }
    // Repeated so that something left behind by one stop, such as a port or the lock file, shows
    // up in the next start.
    for (int round = 0; round < 10; ++round) {
        server.stop(u"embedded"_s);
        QVERIFY(!server.isRunning(u"embedded"_s));
        // Checked right after stop() with no waiting: the folder must already be released when the
        // call returns.
        QVERIFY(!QFile::exists(folder(u"restarts/"_s) + QLatin1String(ServerInstance::LockFileName)));
        // Stopping a stopped instance changes nothing.
        server.stop(size_t(0));
        server.start(u"embedded"_s);
        QVERIFY(server.isRunning(u"embedded"_s));
        // Starting a running one neither.
        server.start(u"embedded"_s);
        QVERIFY(server.isRunning(u"embedded"_s));
        Client client(port);
        QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
        QCOMPARE(client.list(u"zones"_s, u"name"_s), QStringList{u"Kept"_s});
    }
}

void tst_EmbeddedBackendServer::namesAndIndexesAreExact()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = freePortPair();
    // This instance takes port and port + 1. The refused namesake below is offered port + 2, so
    // its name is the only thing that clashes.
    QVERIFY(server.addInstance(u"embedded"_s, QDir(folder(u"names"_s)), port));
    // A taken name, and ports that leave no update port, add nothing.
    QVERIFY(!server.addInstance(u"embedded"_s, QDir(folder(u"other"_s)), port + 2));
    QVERIFY(!server.addInstance(u"top"_s, QDir(folder(u"other"_s)), 65535));
    QVERIFY(!server.addInstance(u"zero"_s, QDir(folder(u"other"_s)), 0));

    // Names are compared with their case, and index 1 lies past the single instance. Neither call
    // may start anything or fall back to the instance that exists.
    server.start(u"Embedded"_s);
    server.start(size_t(1));
    QVERIFY(!server.isRunning(u"embedded"_s));
    QVERIFY(!server.isRunning(u"Embedded"_s));
    QVERIFY(!server.isRunning(size_t(1)));
    // The folder is still missing, which shows that adding an instance does not create it; only a
    // start does.
    QVERIFY(!QFile::exists(folder(u"names"_s)));

    // Removal by a wrong name keeps the instance; by its name, even running, takes it.
    server.start(u"embedded"_s);
    server.removeInstance(u"Embedded"_s);
    QVERIFY(server.isRunning(u"embedded"_s));
    server.removeInstance(u"embedded"_s);
    QVERIFY(!server.isRunning(u"embedded"_s));
    // After the removal the name, the folder and the ports can be used again, and the new instance
    // gets index 0 because the list is empty.
    QCOMPARE(server.addInstance(u"embedded"_s, QDir(folder(u"names"_s)), port).value_or(9), 0u);
}

void tst_EmbeddedBackendServer::refusesAFolderInUse()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(server.addInstance(u"first"_s, QDir(folder(u"shared"_s)), freePortPair()));
    server.start(u"first"_s);
    QVERIFY(server.isRunning(u"first"_s));
    // Chosen while the first holds its ports.
    const quint16 secondPort = freePortPair();
    // Adding accepts a folder that another instance already has. The clash is found only at the
    // start, when the lock is taken.
    QVERIFY(server.addInstance(u"second"_s, QDir(folder(u"shared"_s)), secondPort));

    // An expected message that never comes fails the test, so this checks the logged reason as
    // well as keeping it out of the output. The quotes are optional in the pattern, so it holds
    // however the name is printed.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(u"Embedded backend \"?second\"? could not start: "
                                            "the data folder .*shared is in use"_s));
    server.start(u"second"_s);
    QVERIFY(!server.isRunning(u"second"_s));
    QVERIFY(server.isRunning(u"first"_s));

    // Once the first has let go, the second may have the folder.
    server.stop(u"first"_s);
    server.start(u"second"_s);
    QVERIFY(server.isRunning(u"second"_s));
    Client client(secondPort);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());

    // The lock of a server that died without removing it holds nothing.
    const QString crashed = folder(u"crashed"_s);
    QVERIFY(QDir().mkpath(crashed));
    // The lock names this very machine as its host, so it cannot be passed over as one from
    // elsewhere; it has to be recognised as left behind.
    QVERIFY(writeFile(crashed + u'/' + QLatin1String(ServerInstance::LockFileName),
                      "4194303\ntarvik\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    QVERIFY(server.addInstance(u"after a crash"_s, QDir(crashed), freePortPair()));
    server.start(u"after a crash"_s);
    QVERIFY(server.isRunning(u"after a crash"_s));
}

void tst_EmbeddedBackendServer::startFailureLeavesInstanceStopped()
{
    // A data folder below a plain file can never be made.
    const QString blocker = folder(u"plain-file"_s);
    QVERIFY(writeFile(blocker, "not a folder"));
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(server.addInstance(u"broken"_s, QDir(blocker + u"/data"_s), freePortPair()));
    // The second attempt shows that a failed start leaves the instance in a state from which it
    // can be started, and fail, in the same way again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(u"Embedded backend \"?broken\"? could not start"_s));
        server.start(u"broken"_s);
        QVERIFY(!server.isRunning(u"broken"_s));
    }
}

void tst_EmbeddedBackendServer::takenPortFailsTheStart_data()
{
    // 0 is the request port and 1 the update port: with a pair that begins at 5000, these rows
    // hold 5000 and 5001.
    QTest::addColumn<int>("taken"); // the request port plus this
    QTest::addColumn<bool>("demonstration");
    QTest::addRow("request port") << 0 << false;
    QTest::addRow("update port") << 1 << false;
    // Only the wording of the message differs here: the demonstration server is named instead of
    // the embedded one.
    QTest::addRow("request port, demonstration") << 0 << true;
}

void tst_EmbeddedBackendServer::takenPortFailsTheStart()
{
    QFETCH(int, taken);
    QFETCH(bool, demonstration);
    const quint16 port = freePortPair();
    const int takenPort = port + taken;
    // Another program on one of the instance's ports, as a second demonstration run would be.
    PortHolder holder{quint16(takenPort)};

    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    server.setDemonstration(demonstration);
    // A folder for each row, so that the login after the later, successful start meets a fresh
    // data folder with the initial password.
    const QString data = folder(u"taken-port-%1"_s.arg(QTest::currentDataTag()));
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), port));
    // Both spies are set up before start(), because the signals are counted straight after it,
    // without an event loop in between.
    QSignalSpy started(&server, &EmbeddedBackendServer::instanceStarted);
    QSignalSpy failed(&server, &EmbeddedBackendServer::instanceStartFailure);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(u"Embedded backend \"?embedded\"? could not start: "
                                            "port %1 is taken"_s.arg(takenPort)));
    server.start(u"embedded"_s);
    QVERIFY(!server.isRunning(u"embedded"_s));
    QCOMPARE(started.size(), 0);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), u"embedded"_s);
    // The port reported is the one found taken, not the first of the pair: in the update port row
    // it is port + 1.
    QCOMPARE(failed.first().at(1).toInt(), takenPort);
    QCOMPARE(failed.first().at(2).toString(),
             u"%1 не запущен: порт %2 занят другой программой"_s
                     .arg(demonstration ? u"Демонстрационный сервер"_s : u"Встроенный сервер"_s)
                     .arg(takenPort));
    // A window that was still loading when the signal went takes the message afterwards,
    // once.
    QCOMPARE(server.takeStartFailureMessages(), QStringList{failed.first().at(2).toString()});
    // Taking the messages also clears them, so a second call finds none.
    QCOMPARE(server.takeStartFailureMessages(), QStringList());
    // Nothing of the instance is left: the other port is free again and the folder unlocked.
    QVERIFY(!listensHere(quint16(taken == 0 ? port + 1 : port)));
    QVERIFY(!QFile::exists(data + u'/' + QLatin1String(ServerInstance::LockFileName)));

    // Once the port is free, the next start serves as usual.
    holder.close();
    server.start(u"embedded"_s);
    QVERIFY(server.isRunning(u"embedded"_s));
    // One success in all: the failed attempt sent none. The failure count below stays at 1 for the
    // same reason, so each start reports exactly one outcome.
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().at(0).toString(), u"embedded"_s);
    QCOMPARE(failed.size(), 1);
    Client client(port);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
    // A start of the running instance says so again, for a caller that waits for it.
    server.start(u"embedded"_s);
    QCOMPARE(started.size(), 2);
}

// A failed start names a taken port only when it found that port taken: once the port is
// free, a start that fails for another reason (its folder held by another instance) names none.
void tst_EmbeddedBackendServer::laterFailureNamesNoEarlierTakenPort()
{
    const quint16 port = freePortPair();
    PortHolder holder{port};
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const QString data = folder(u"taken-port-then-folder"_s);
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), port));
    QSignalSpy failed(&server, &EmbeddedBackendServer::instanceStartFailure);
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(u"Embedded backend \"?embedded\"? could not start: "
                                            "port %1 is taken"_s.arg(port)));
    server.start(u"embedded"_s);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(1).toInt(), port);
    holder.close();

    // A second instance of the same server takes over the data folder on ports of its own. The
    // next start of the first one then finds its port free and its folder locked, so only the
    // cause of the failure has changed.
    QVERIFY(server.addInstance(u"holder"_s, QDir(data), freePortPair()));
    server.start(u"holder"_s);
    QVERIFY(server.isRunning(u"holder"_s));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(u"Embedded backend \"?embedded\"? could not start: "
                                            "the data folder .* is in use"_s));
    server.start(u"embedded"_s);
    QVERIFY(!server.isRunning(u"embedded"_s));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.last().at(0).toString(), u"embedded"_s);
    // Port 0 means that no port was to blame, and the message then goes without the part that
    // names one.
    QCOMPARE(failed.last().at(1).toInt(), 0);
    QCOMPARE(failed.last().at(2).toString(), u"Встроенный сервер не запущен"_s);
    const QString portTaken = u"Встроенный сервер не запущен: порт %1 занят другой программой"_s;
    // Nothing took the messages between the two failures, so both are still there, the oldest
    // first.
    QCOMPARE(server.takeStartFailureMessages(),
             (QStringList{portTaken.arg(port), u"Встроенный сервер не запущен"_s}));
}

void tst_EmbeddedBackendServer::exportThenLoadIntoRunningInstance()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    // The source is the first instance and has index 0; the target added further down gets index
    // 1, by which it is loaded.
    const quint16 sourcePort
            = startWithZone(server, u"source"_s, folder(u"export-source"_s), u"Exported"_s);
    QVERIFY(sourcePort);
    {
        Client client(sourcePort);
        QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
        const QVariantMap operatorAccount{
                {u"type"_s, u"user"_s},
                {u"id"_s, u"operator"_s},
                {u"attributes"_s,
                 QVariantMap{{u"login"_s, u"operator"_s},
                             {u"group"_s, u"user"_s},
                             {u"password"_s, QString::fromLatin1(QByteArray("secret").toBase64())}}}};
        QCOMPARE(errorCode(client.call(u"POST"_s, u"users"_s, QVariantList{operatorAccount})),
                 QString());
        // Shows that the operator can log in on the source. Without this, the refused login on the
        // target would not prove that the export left the account out.
        QCOMPARE(Client(sourcePort).login(u"operator"_s, u"secret"_s), QString());
    }

    // The export is a task in the background that reports by signal, so the spy must exist before
    // the task is started.
    QSignalSpy written(&server, &EmbeddedBackendServer::writeToFileSuccess);
    const QString archive = folder(u"export.tkb2"_s);
    server.exportToFile(u"source"_s, archive);
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, TaskTimeoutMs);
    // The signal carries the path as the caller gave it, here without a scheme. The load further
    // down is given a file URL and hands that back.
    QCOMPARE(written.first().first().toUrl(), QUrl(archive));
    // The export of a running instance must leave it running.
    QVERIFY(server.isRunning(u"source"_s));
    const QStringList entries = archiveEntries(archive);
    QVERIFY2(entries.contains(u"backend/storage.sqlite"_s), qPrintable(entries.join(u", ")));
    // The accounts and their password digests never leave the instance.
    QVERIFY2(entries.filter(u"users.sqlite"_s).isEmpty(), qPrintable(entries.join(u", ")));
    QVERIFY(entries.contains(u"db/statistics.sqlite"_s));
    // The lock belongs to the running server. Carried into an archive, it would end up in the
    // folder of another instance.
    QVERIFY(!entries.contains(QLatin1String(ServerInstance::LockFileName)));

    const quint16 targetPort
            = startWithZone(server, u"target"_s, folder(u"export-target"_s), u"Replaced"_s);
    QVERIFY(targetPort);
    // A file URL, as the file dialog gives it.
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    const QString url = QUrl::fromLocalFile(archive).toString();
    server.loadFromFile(size_t(1), url);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TaskTimeoutMs);
    QCOMPARE(loaded.first().first().toUrl(), QUrl(url));
    QVERIFY(server.isRunning(u"target"_s));
    // The load has cleaned up after itself by the time it reports success.
    QVERIFY(leftovers(m_dir.path()).isEmpty());

    Client client(targetPort);
    // The operator exists only on the source, so this login must fail. The same connection is then
    // used for the administrator, whose account the target kept.
    QVERIFY(client.login(u"operator"_s, u"secret"_s) != QString());
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
    QCOMPARE(client.list(u"zones"_s, u"name"_s), QStringList{u"Exported"_s});
}

void tst_EmbeddedBackendServer::loadRacesStart_data()
{
    QTest::addColumn<bool>("loadFirst");
    QTest::addRow("load, then start") << true;
    QTest::addRow("start, then load") << false;
}

// The two calls follow each other without waiting, and both orders must end alike: a running
// instance on the archive's data. An instance that had been left on its own fresh folder would
// list no zone.
void tst_EmbeddedBackendServer::loadRacesStart()
{
    QFETCH(bool, loadFirst);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    // The archive: a stopped instance's folder with one zone.
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(startWithZone(server, u"source"_s, folder(u"race-source-"_s + tag),
                          u"From the archive"_s));
    // Also shows that a stopped instance can be exported, and that the export does not start it,
    // which is checked once the archive is written.
    server.stop(u"source"_s);
    QSignalSpy written(&server, &EmbeddedBackendServer::writeToFileSuccess);
    const QString archive = folder(u"race-"_s + tag + u".tkb2"_s);
    server.exportToFile(u"source"_s, archive);
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, TaskTimeoutMs);
    // The export must leave the source stopped, as it found it.
    QVERIFY(!server.isRunning(u"source"_s));

    const quint16 port = freePortPair();
    QVERIFY(server.addInstance(u"demo"_s, QDir(folder(u"race-demo-"_s + tag)), port));
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    if (loadFirst) {
        server.loadFromFile(u"demo"_s, archive);
        server.start(u"demo"_s);
    } else {
        server.start(u"demo"_s);
        server.loadFromFile(u"demo"_s, archive);
    }
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TaskTimeoutMs);
    QVERIFY(server.isRunning(u"demo"_s));
    Client client(port);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
    QCOMPARE(client.list(u"zones"_s, u"name"_s), QStringList{u"From the archive"_s});
}

void tst_EmbeddedBackendServer::presetIndexOutOfRange_data()
{
    QTest::addColumn<bool>("byName");
    // Not the index itself: the number of presets is known only to the server object, so the test
    // works the index out. A negative value gives -1, and 0 gives the first index past the end.
    QTest::addColumn<int>("offset");
    QTest::addRow("-1 by index") << false << -1;
    QTest::addRow("count by index") << false << 0;
    QTest::addRow("-1 by name") << true << -1;
    QTest::addRow("count by name") << true << 0;
}

void tst_EmbeddedBackendServer::presetIndexOutOfRange()
{
    QFETCH(bool, byName);
    QFETCH(int, offset);
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(server.addInstance(u"embedded"_s, QDir(folder(u"preset-range"_s)), freePortPair()));
    // With the single preset that demonstrationPreset expects, offset 0 gives index 1, one past
    // the only valid index 0.
    const int presetIndex = offset < 0 ? -1 : int(server.presets().size()) + offset;
    QSignalSpy failed(&server, &EmbeddedBackendServer::loadFromFileFailure);
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    if (byName)
        server.loadPreset(u"embedded"_s, presetIndex);
    else
        server.loadPreset(size_t(0), presetIndex);
    // At once, in the calling thread: no task was started.
    QCOMPARE(failed.size(), 1);
    // The URL is empty because no preset, and so no file, belongs to the index.
    QCOMPARE(failed.first().first().toUrl(), QUrl());
    // Gives a task that was started after all a moment to report, so that a late success would be
    // seen.
    QTest::qWait(50);
    QCOMPARE(loaded.size(), 0);
    QVERIFY(!QFile::exists(folder(u"preset-range"_s)));

    // Past the instances, the file forms fail at once too, with the URL they were given.
    QSignalSpy notWritten(&server, &EmbeddedBackendServer::writeToFileFailure);
    // The server has one instance, so index 1 is the first past the end. The path need not exist,
    // as the index is refused before the file matters.
    server.loadFromFile(size_t(1), u"/tmp/x.tkb2"_s);
    server.exportToFile(size_t(1), u"/tmp/x.tkb2"_s);
    // The spy has already counted the preset's failure, so the file's failure is the second.
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.last().first().toUrl(), QUrl(u"/tmp/x.tkb2"_s));
    QCOMPARE(notWritten.size(), 1);
}

void tst_EmbeddedBackendServer::refusedArchivesLeaveFolder_data()
{
    // Names the way the archive is spoilt; the test builds it, because some entries need paths
    // known only there.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("running");
    QTest::addRow("../x entry") << u"climb"_s << false;
    QTest::addRow("../x entry, running") << u"climb"_s << true;
    QTest::addRow("nested climb") << u"nested-climb"_s << false;
    QTest::addRow("absolute entry") << u"absolute"_s << false;
    QTest::addRow("backslash entry") << u"backslash"_s << false;
    QTest::addRow("link entry") << u"link"_s << false;
    QTest::addRow("truncated") << u"truncated"_s << false;
    QTest::addRow("truncated, running") << u"truncated"_s << true;
    QTest::addRow("not an archive") << u"text"_s << false;
    QTest::addRow("missing file") << u"missing"_s << false;
}

void tst_EmbeddedBackendServer::refusedArchivesLeaveFolder()
{
    QFETCH(QString, kind);
    QFETCH(bool, running);
    // Runs of characters other than lower-case letters and digits become one hyphen, since the
    // tags hold slashes and dots: "../x entry, running" turns into "-x-entry-running".
    const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(u"[^a-z0-9]+"_s), u"-"_s);
    const QString parent = folder(u"refused-"_s + tag);
    // The data folder lies one level below the row's own folder, so that an entry named "../x"
    // would land in that folder, where the test looks for it.
    const QString data = parent + u"/data"_s;
    QVERIFY(copyFolder(m_site, data));
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = freePortPair();
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), port));
    // Taken before a possible start, since a running server changes its files. It is compared only
    // in the rows where the instance stays stopped.
    const QMap<QString, QByteArray> before = folderDigest(data);
    // Makes sure that the copy holds a real site; two empty digests would also be equal.
    QVERIFY(before.contains(u"backend/storage.sqlite"_s));
    if (running)
        server.start(u"embedded"_s);

    const QString archive = parent + u"/archive.tkb2"_s;
    const QByteArray payload = "payload";
    if (kind == u"climb")
        QVERIFY(writeArchive(archive, {{u"backend/storage.sqlite"_s, payload}, {u"../x"_s, payload}}));
    else if (kind == u"nested-climb")
        QVERIFY(writeArchive(archive, {{u"backend/../../x"_s, payload}}));
    else if (kind == u"absolute")
        QVERIFY(writeArchive(archive, {{parent + u"/x"_s, payload}}));
    else if (kind == u"backslash")
        QVERIFY(writeArchive(archive, {{u"..\\x"_s, payload}}));
    else if (kind == u"link")
        QVERIFY(writeArchive(archive, {{u"backend/storage.sqlite"_s, parent.toUtf8(), true}}));
    else if (kind == u"text")
        QVERIFY(writeFile(archive, "no archive at all"));
    if (kind == u"truncated") {
        QString reason;
        // Starts from a sound archive written by the program's own writer, so the cut is its only
        // defect. A zip file keeps its directory at the end, which the cut to half its size
        // removes.
        QCOMPARE(BackupArchive::write(archive, QDir(data), {u"backend/storage.sqlite"_s}, &reason),
                 BackupArchive::Outcome::Done);
        QFile file(archive);
        QVERIFY(file.resize(file.size() / 2));
    }

    QSignalSpy failed(&server, &EmbeddedBackendServer::loadFromFileFailure);
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Loading:"_s));
    // A missing file fails when it is opened. The other kinds, plain text and the cut archive
    // included, are reported as failures to extract.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(kind == u"missing" ? u"^Can't open"_s
                                                                : u"^Can't extract"_s));
    server.loadFromFile(u"embedded"_s, archive);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, TaskTimeoutMs);
    QCOMPARE(loaded.size(), 0);
    // A running instance must be running again after the refusal, and a stopped one must not have
    // been started by it.
    QCOMPARE(server.isRunning(u"embedded"_s), running);
    QVERIFY(!QFile::exists(parent + u"/x"_s));
    // One level further up, in case an entry climbed out of more than one folder.
    QVERIFY(!QFile::exists(m_dir.filePath(u"x"_s)));
    QCOMPARE(leftovers(parent), QStringList());
    if (running) {
        Client client(port);
        QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
        // A running server writes as it runs: what it serves shows the folder was kept.
        QCOMPARE(client.list(u"zones"_s, u"name"_s), QStringList{u"Unchanged"_s});
    } else {
        QCOMPARE(folderDigest(data), before);
    }
}

void tst_EmbeddedBackendServer::archiveCaps_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("bytesEach");
    QTest::addColumn<bool>("accepted");
    // Caps of 4 entries and 1000 bytes in all.
    QTest::addRow("entries at the cap") << 4 << 10 << true;
    // Five entries of 10 bytes make 50, far below 1000 bytes, so only the number of entries can
    // cause the refusal.
    QTest::addRow("entries past the cap") << 5 << 10 << false;
    // Two entries of 500 bytes make exactly 1000, which is still allowed; two of 501 make 1002.
    // Two entries stay below the cap of 4, so only the size decides.
    QTest::addRow("size at the cap") << 2 << 500 << true;
    QTest::addRow("size past the cap") << 2 << 501 << false;
}

void tst_EmbeddedBackendServer::archiveCaps()
{
    QFETCH(int, entries);
    QFETCH(int, bytesEach);
    QFETCH(bool, accepted);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    // The caps are set on this server object alone and before the load. They are small so that
    // both sides of each limit can be reached with tiny archives.
    server.setArchiveLimits({4, 1000});
    const QString data = folder(u"caps-"_s + tag);
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), freePortPair()));
    QVERIFY(QDir().mkpath(data));
    // Marks the old folder: it vanishes when the archive replaces the folder and stays when the
    // archive is refused.
    QVERIFY(writeFile(data + u"/old.txt"_s, "old"));
    QList<ArchiveEntry> content;
    // Each entry is filled with a letter of its own: entry 0 with 'a', entry 1 with 'b'. The rows
    // have at least two entries, so entry1.bin can be checked for its 'b's in the accepted ones.
    for (int i = 0; i < entries; ++i)
        content.append({u"files/entry%1.bin"_s.arg(i), QByteArray(bytesEach, char('a' + i))});
    const QString archive = folder(u"caps-"_s + tag + u".tkb2"_s);
    QVERIFY(writeArchive(archive, content));

    QSignalSpy failed(&server, &EmbeddedBackendServer::loadFromFileFailure);
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    server.loadFromFile(u"embedded"_s, archive);
    // Waits for either outcome, so that the wrong one fails at once in the next check instead of
    // running into the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size() + loaded.size(), 1, TaskTimeoutMs);
    QCOMPARE(loaded.size(), accepted ? 1 : 0);
    // Loaded: the folder is the archive's; refused: the old one.
    QCOMPARE(QFile::exists(data + u"/old.txt"_s), !accepted);
    QCOMPARE(fileContent(data + u"/files/entry1.bin"_s),
             accepted ? QByteArray(bytesEach, 'b') : QByteArray());
}

void tst_EmbeddedBackendServer::exportFailuresKeepExistingFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addRow("folder below a plain file") << u"blocker/archive.tkb2"_s;
    QTest::addRow("a folder in the way") << u"folder-in-the-way"_s;
}

void tst_EmbeddedBackendServer::exportFailuresKeepExistingFile()
{
    QFETCH(QString, target);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString base = folder(u"export-failure-"_s + tag);
    // Both obstacles are made in both rows, and the target picks the one that is met: a path that
    // needs a plain file to be a folder, or a path that is itself a folder.
    QVERIFY(QDir().mkpath(base + u"/folder-in-the-way"_s));
    QVERIFY(writeFile(base + u"/blocker"_s, "plain"));
    const QString data = base + u"/data"_s;
    QVERIFY(QDir().mkpath(data));
    // The instance is never started, so this is the only file in its folder and the whole content
    // expected in the archive at the end.
    QVERIFY(writeFile(data + u"/kept.txt"_s, "kept"));

    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), freePortPair()));
    QSignalSpy failed(&server, &EmbeddedBackendServer::writeToFileFailure);
    QSignalSpy written(&server, &EmbeddedBackendServer::writeToFileSuccess);
    const QString path = base + u'/' + target;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Can't open for writing"_s));
    server.exportToFile(u"embedded"_s, path);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, TaskTimeoutMs);
    QCOMPARE(written.size(), 0);
    // The failure names the target that was asked for, so that the window can tell which export
    // went wrong.
    QCOMPARE(failed.first().first().toUrl(), QUrl(path));

    // Over an existing archive an export replaces it whole.
    const QString existing = base + u"/existing.tkb2"_s;
    // The old content is no archive at all, so a list of exactly one entry afterwards shows that
    // the file was replaced and not added to.
    QVERIFY(writeFile(existing, "previous archive"));
    server.exportToFile(u"embedded"_s, existing);
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, TaskTimeoutMs);
    QCOMPARE(archiveEntries(existing), QStringList{u"kept.txt"_s});
}

void tst_EmbeddedBackendServer::unreadableDataFileFailsExport()
{
    // A file that vanishes between the listing and the reading fails as an unreadable one
    // does, for every user, root included.
    const QString data = folder(u"unreadable"_s);
    QVERIFY(QDir().mkpath(data));
    QVERIFY(writeFile(data + u"/present.txt"_s, "present"));
    const QString archive = folder(u"unreadable.tkb2"_s);
    QVERIFY(writeFile(archive, "previous archive"));
    QString reason;
    // Calls the writer directly, because only here can the list name a file that does not exist.
    // The readable file comes first, so the failure strikes when the archive has already been
    // begun.
    QCOMPARE(BackupArchive::write(archive, QDir(data), {u"present.txt"_s, u"gone.txt"_s}, &reason),
             BackupArchive::Outcome::Failed);
    QVERIFY2(reason.contains(u"gone.txt"_s), qPrintable(reason));
    // The earlier archive must survive a failed export byte for byte, so the target may be
    // replaced only once the new archive is complete.
    QCOMPARE(fileContent(archive), QByteArray("previous archive"));
    // The pattern ends in a wildcard to catch a partial file named after the archive; only the
    // archive itself may match.
    QCOMPARE(QDir(m_dir.path()).entryList({u"unreadable.tkb2*"_s}, QDir::Files | QDir::Hidden),
             QStringList{u"unreadable.tkb2"_s});
}

void tst_EmbeddedBackendServer::emptyPresetOnRunningInstance()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = startWithZone(server, u"embedded"_s, folder(u"emptied"_s), u"Forgotten"_s);
    QVERIFY(port);
    // The folder is swapped whole: a file of the old one marks when.
    const QString marker = folder(u"emptied/marker.txt"_s);
    // Written while the server runs. loadEmptyPreset is followed here without a success signal, so
    // the disappearance of this file is what tells that the swap has happened.
    QVERIFY(writeFile(marker, "old folder"));
    // Unknown names and indexes do nothing.
    server.loadEmptyPreset(u"Embedded"_s);
    // The server has one instance, so index 3 names none. Had this call or the one before it
    // emptied the site, the test could not tell, so the two are here to show that they do no harm.
    server.loadEmptyPreset(size_t(3));
    server.loadEmptyPreset(u"embedded"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker), TaskTimeoutMs);
    // The task restarts the instance on the new folder; the state reads as it is, at once.
    QTRY_VERIFY_WITH_TIMEOUT(server.isRunning(u"embedded"_s), TaskTimeoutMs);
    Client client(port);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
    QCOMPARE(client.list(u"zones"_s, u"name"_s), QStringList());
    // The plan part that held the zone must be gone as well, not just the zone.
    QCOMPARE(client.list(u"shop_parts"_s, u"name"_s), QStringList());
}

void tst_EmbeddedBackendServer::loadsKeepTheInstancesOwnAccounts_data()
{
    QTest::addColumn<QString>("load");
    // The zones expected after the load. The preset row leaves it empty and is judged by one known
    // zone name instead, as the preset brings several zones.
    QTest::addColumn<QStringList>("zones");
    QTest::addRow("a backup file") << u"file"_s << QStringList{u"Archived"_s};
    QTest::addRow("a preset of the program") << u"preset"_s << QStringList();
    QTest::addRow("the empty site") << u"empty"_s << QStringList();
}

// A load replaces the site and never its accounts, as a server's restore keeps the server's
// own: an operator added on the site and the administrator's password set anew log in after it
// as before, and the accounts an archive carries stay behind.
void tst_EmbeddedBackendServer::loadsKeepTheInstancesOwnAccounts()
{
    QFETCH(QString, load);
    QFETCH(QStringList, zones);

    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = startWithZone(server, u"site"_s, folder(u"own-accounts-"_s + load),
                                       u"Before the load"_s);
    QVERIFY(port);
    {
        Client client(port);
        QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
        // Both changes are made before the load: an account that a fresh server does not have, and
        // a new password for one that it does have.
        QCOMPARE(client.setAccount(u"operator"_s, u"user"_s, "operator-pass"), QString());
        QCOMPARE(client.setAccount(u"admin"_s, u"admin"_s, "admin-new"), QString());
    }
    // A new client for each login proves the accounts on connections of their own, before the
    // load, so that the same logins afterwards can be compared.
    QCOMPARE(Client(port).login(u"operator"_s, u"operator-pass"_s), QString());
    QCOMPARE(Client(port).login(u"admin"_s, u"admin-new"_s), QString());

    if (load == u"file"_s) {
        // A site whose archive carries an account of its own, and its administrator's first
        // password.
        const QString sourceFolder = folder(u"own-accounts-source"_s);
        const quint16 sourcePort = startWithZone(server, u"source"_s, sourceFolder, u"Archived"_s);
        QVERIFY(sourcePort);
        {
            Client client(sourcePort);
            QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
            QCOMPARE(client.setAccount(u"intruder"_s, u"admin"_s, "intruder-pass"), QString());
        }
        // Stopped before its database files are read, as a running server still writes to them.
        server.stop(u"source"_s);
        QList<ArchiveEntry> entries;
        // The archive is put together by hand because the program's own export leaves the accounts
        // out, and here the load must meet an archive that carries them.
        for (const QString &file : {u"backend/storage.sqlite"_s, u"db/users.sqlite"_s}) {
            const QByteArray content = fileContent(QDir(sourceFolder).filePath(file));
            QVERIFY2(!content.isEmpty(), qPrintable(file));
            entries.append({file, content});
        }
        const QString archive = folder(u"own-accounts.tkb2"_s);
        QVERIFY(writeArchive(archive, entries));
        QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
        server.loadFromFile(u"site"_s, archive);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TaskTimeoutMs);
    } else if (load == u"preset"_s) {
        QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
        server.loadPreset(u"site"_s, 0);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TaskTimeoutMs);
    } else {
        // The folder is swapped whole: a file of the old one marks when.
        const QString marker = QDir(folder(u"own-accounts-"_s + load)).filePath(u"marker.txt"_s);
        // The empty site is awaited by this marker, the other two kinds of load by their success
        // signal.
        QVERIFY(writeFile(marker, "old folder"));
        server.loadEmptyPreset(u"site"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker), TaskTimeoutMs);
    }
    // After the marker has gone, the instance may still be on its way up, so its state is awaited
    // and not just read once.
    QTRY_VERIFY_WITH_TIMEOUT(server.isRunning(u"site"_s), TaskTimeoutMs);
    QVERIFY(leftovers(m_dir.path()).isEmpty());

    // The site is the loaded one; its accounts are those it had.
    Client client(port);
    // The new password still holds, so the administrator's account is the instance's own and not
    // the one from the loaded site.
    QCOMPARE(client.login(u"admin"_s, u"admin-new"_s), QString());
    const QStringList names = client.list(u"zones"_s, u"name"_s);
    if (load == u"preset"_s)
        QVERIFY2(names.contains(u"Сборочный участок"_s), qPrintable(names.join(u", ")));
    else
        QCOMPARE(names, zones);
    // The whole list is compared: no account may be lost, and the archive's "intruder" may not
    // appear.
    QCOMPARE(client.list(u"users"_s, u"login"_s), (QStringList{u"admin"_s, u"operator"_s}));
    QCOMPARE(Client(port).login(u"operator"_s, u"operator-pass"_s), QString());
    // In the file row this is the password of the administrator in the archive. If it were
    // accepted, the load would have brought the archive's accounts along.
    QVERIFY(Client(port).login(u"admin"_s, initialPassword) != QString());
    QVERIFY(Client(port).login(u"intruder"_s, u"intruder-pass"_s) != QString());
}

void tst_EmbeddedBackendServer::demonstrationPreset()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    // Fixes the list at one preset, so index 0 is the demonstration site here and in
    // loadsKeepTheInstancesOwnAccounts.
    QCOMPARE(server.presets(), QStringList{u"Цех Тарвик"_s});
    const quint16 port = freePortPair();
    QVERIFY(server.addInstance(u"embedded"_s, QDir(folder(u"demonstration"_s)), port));
    server.start(u"embedded"_s);
    QSignalSpy loaded(&server, &EmbeddedBackendServer::loadFromFileSuccess);
    server.loadPreset(u"embedded"_s, 0);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TaskTimeoutMs);
    // A preset reports the resource path of its archive, made of the preset's name and ".tkb2".
    // The name holds a space and Cyrillic letters, which the tolerant mode accepts unencoded.
    QCOMPARE(loaded.first().first().toUrl(),
             QUrl(u":/embedded_presets/Цех Тарвик.tkb2"_s, QUrl::TolerantMode));
    QVERIFY(server.isRunning(u"embedded"_s));

    Client client(port);
    QCOMPARE(client.login(u"admin"_s, initialPassword), QString());
    // From here on the expected names are the content of the bundled archive, so a change to the
    // demonstration site has to be followed here.
    QCOMPARE(client.list(u"shop_parts"_s, u"name"_s),
             (QStringList{u"Офис"_s, u"Производственный цех"_s}));
    const QStringList zones = client.list(u"zones"_s, u"name"_s);
    QVERIFY2(zones.contains(u"Сборочный участок"_s), qPrintable(zones.join(u", ")));
    QCOMPARE(zones.size(), 5);
    // Beside the radio stick gateway that every server has.
    QCOMPARE(client.list(u"router_devices"_s, u"url"_s).count(u"DemoRouter.qml"_s), 1);
    // One device of every type the demonstration gateway carries.
    QCOMPARE(client.list(u"devices"_s, u"url"_s),
             (QStringList{u"Beacon.qml"_s, u"Contactor16.qml"_s, u"Dorvin6.qml"_s,
                          u"ElectricMeter.qml"_s, u"ElectricMeter_EKT.qml"_s, u"Lamp.qml"_s,
                          u"LampPro.qml"_s, u"PollingLightSensor.qml"_s,
                          u"PollingTemperatureSensor_BME280.qml"_s}));
    QCOMPARE(client.list(u"buttons"_s, u"name"_s), QStringList{u"Автоматический режим"_s});
    QCOMPARE(client.list(u"schedule_days"_s, u"name"_s), QStringList{u"Рабочий день"_s});
    QCOMPARE(client.list(u"indicators"_s, u"label"_s), QStringList{u"Температура в серверной"_s});
    QCOMPARE(client.list(u"image_items"_s, u"name"_s), QStringList{u"План офиса"_s});

    // The same archive lies in the build tree for the program's demonstration run.
    QCOMPARE(fileContent(QStringLiteral(TARVIK_DEMO_PRESET_FILE)),
             fileContent(u":/embedded_presets/Цех Тарвик.tkb2"_s));
}

namespace {

// Set once the load task has logged that it opens its archive, which it does holding the
// instances' lock.
std::atomic<bool> loadOpensItsArchive{false};
// The handler that was in place before noteLoading, possibly none. noteLoading passes each message
// on to it, so that the test framework still sees the log.
QtMessageHandler testHandler = nullptr;

// Called in the thread that logs, which for a load is not the test's own; hence the flag it sets
// is atomic.
void noteLoading(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(u"Loading:"_s))
        loadOpensItsArchive = true;
    if (testHandler)
        testHandler(type, context, text);
}

} // namespace

// What the window asks (an instance's port, its state and folder, the preset forms by name)
// is answered while a load holds the instances: the archive here is a pipe, in whose opening
// the load waits until the test writes to it.
void tst_EmbeddedBackendServer::answersWhileALoadHoldsTheInstances()
{
    EmbeddedBackendServer server(QCoreApplication::applicationDirPath());
    const quint16 port = freePortPair();
    const QString data = folder(u"held"_s);
    QVERIFY(server.addInstance(u"embedded"_s, QDir(data), port));
    const QString pipe = folder(u"held.tkb2"_s);
    // Opening a pipe for reading blocks until somebody opens it for writing. This holds the load
    // at a known point for as long as the test needs, without timing.
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Cleared before the handler is installed, so that only a message of this load can set it.
    loadOpensItsArchive = false;
    testHandler = qInstallMessageHandler(noteLoading);
    // Puts the former handler back however the test ends, a failed check included.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(testHandler); });

    QSignalSpy failed(&server, &EmbeddedBackendServer::loadFromFileFailure);
    server.loadFromFile(u"embedded"_s, pipe);
    // From here on the load is known to hold the instances and to be on its way into the blocked
    // opening.
    QTRY_VERIFY_WITH_TIMEOUT(loadOpensItsArchive.load(), TaskTimeoutMs);
    // Asked from another thread, so that a call that waits for the load fails the test
    // instead of hanging it.
    auto answers = std::async(std::launch::async, [&server] {
        // Unknown names must be recognised, and the calls return, without waiting for the load
        // either.
        server.loadPreset(u"unknown"_s, 0);
        server.loadEmptyPreset(u"unknown"_s);
        return QVariantList{server.port(u"embedded"_s), server.isRunning(u"embedded"_s),
                            server.isRunning(size_t(0)), server.dataFolder(u"embedded"_s),
                            server.port(u"unknown"_s)};
    });
    // Only noted here and checked after the pipe is opened. The future of std::async waits for its
    // thread when destroyed, so leaving the test now would hang on a call that is waiting for the
    // load.
    const bool answered = answers.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // The load goes on and finds no archive in the pipe.
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    const auto closeWriter = qScopeGuard([writer] { ::close(writer); });
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, TaskTimeoutMs);
    // By now the load has ended and released the instances, so even calls that had waited can
    // finish, and a failure here ends the test cleanly.
    QVERIFY2(answered, "the calls waited for the load");
    const QVariantList values = answers.get();
    QCOMPARE(values.value(0).toInt(), int(port));
    // The instance was added but never started, so both forms, by name and by index, must say that
    // it is not running.
    QCOMPARE(values.value(1).toBool(), false);
    QCOMPARE(values.value(2).toBool(), false);
    QCOMPARE(values.value(3).toString(), QDir(data).absolutePath());
    // An unknown name has port 0, which no instance can have.
    QCOMPARE(values.value(4).toInt(), 0);
}

TARVIK_TEST_MAIN(tst_EmbeddedBackendServer)
#include "tst_embeddedbackendserver.moc"
