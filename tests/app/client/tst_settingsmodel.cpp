// The server settings and backup controller: the published record and its write through
// the server, the backup written whole or reported as not written whatever ends the request,
// the refusal of targets that cannot be written, restore and factory reset; and the same
// against a real server, whose backup holds its configuration database.
#include "app/client/settingsmodel.h"

#include "app/client/embedded/backuparchive.h"
#include "conversion/jsonapisettings.h"
#include "fakecommunicator.h"
#include "liveserver.h"
#include "messagecapture.h"
#include "pipereleaser.h"
#include "recordingcommandrunner.h"
#include "smallfilesystem.h"
#include "updaterbesideprogram.h"

#include "tarviktest.h"
#include "testwaits.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

Model::Settings changedSettings()
{
    Model::Settings settings;
    settings.pwm.byteFor80Power = 200;
    settings.mrf.push_back(Model::MrfSettings());
    settings.mrf.back().hostChannel = 20;
    return settings;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

KeyValueMessage backupMessage(const QByteArray &data)
{
    KeyValueMessage message("system_backup");
    message.add("filename", "server.tkb2");
    message.add("data", data);
    return message;
}

// Stands in for the controller device's updater, which the server's backup runs: its
// "--make-backup" packs every file of the live server's data folder into the archive, as the
// updater packs an installation's.
class UpdaterStandIn : public RecordingCommandRunner
{
public:
    explicit UpdaterStandIn(const QString &dataFolder)
        : m_dataFolder(dataFolder)
    { }

    CommandResult run(const QString &program, const QStringList &arguments,
                      std::chrono::milliseconds timeout) override
    {
        const CommandResult result = RecordingCommandRunner::run(program, arguments, timeout);
        if (arguments.value(0) != u"--make-backup"_s)
            return result;
        std::vector<QString> files;
        QDirIterator it(m_dataFolder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.push_back(QDir(m_dataFolder).relativeFilePath(it.next()));
        QString reason;
        const bool written = BackupArchive::write(arguments.value(1), QDir(m_dataFolder), files,
                                                  &reason)
                == BackupArchive::Outcome::Done;
        return CommandResult{true, written ? 0 : 1, {}, reason.toUtf8()};
    }

private:
    const QString m_dataFolder;
};

} // namespace

// How the fixture answers the write it took.
using WriteAnswer = std::function<void(FakeCommunicator &, const FakeCommunicator::Request &)>;
Q_DECLARE_METATYPE(WriteAnswer)

class tst_SettingsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultRecordBeforePublication();
    void publicationReplacesRecord();
    void writeGoesToServerOnly();
    void writeNeedsThisServersRecord();
    void writeAnswered_data();
    void writeAnswered();
    void backupWritesArchive();
    void backupRefusesTarget_data();
    void backupRefusesTarget();
    void backupNotWritten_data();
    void backupNotWritten();
    void backupFolderGoneBeforeReply();
    void backupOnAFullDiskIsNotWritten();
    void androidBackupNamedAfterMoment();
    void restoreSendsFile();
    void refusedRestoreIsNoRestore();
    void unansweredRestoreIsNoFailure_data();
    void unansweredRestoreIsNoFailure();
    void restoreRefusedWhereTheServerCannotRestore();
    void restoreStateAskedAtEachConnection_data();
    void restoreStateAskedAtEachConnection();
    void restoreOfUnreadableFileSendsNothing_data();
    void restoreOfUnreadableFileSendsNothing();
    void restoreReadsTheFileOffTheWindowsThread();
    void resetSettings();
    void appSettingsFile();

    void liveServer();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeCommunicator> m_communicator;
    std::unique_ptr<SettingsModel> m_model;
};

void tst_SettingsModel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_communicator = std::make_unique<FakeCommunicator>();
    m_communicator->login();
    m_communicator->requests.clear();
    m_model = std::make_unique<SettingsModel>(m_communicator.get());
}

void tst_SettingsModel::cleanup()
{
    m_model.reset();
    m_communicator.reset();
    m_folder.reset();
}

void tst_SettingsModel::defaultRecordBeforePublication()
{
    const QVariantMap settings = m_model->backendSettings().toMap();
    QCOMPARE(settings.keys(), (QStringList{u"lora"_s, u"mrf"_s, u"pwm"_s, u"rs485"_s}));
    QCOMPARE(m_model->backendSettings(), Model::Settings::toVariant(Model::Settings()));
}

void tst_SettingsModel::publicationReplacesRecord()
{
    QSignalSpy changed(m_model.get(), &SettingsModel::backendSettingsChanged);
    m_communicator->publish("settings", {JsonAPI::Entity::fromVariant(
                                                JsonAPI::Settings::toVariant(changedSettings()))});
    QCOMPARE(changed.size(), 1);
    QCOMPARE(m_model->backendSettings(), Model::Settings::toVariant(changedSettings()));
    QCOMPARE(m_model->property("backendSettings"), Model::Settings::toVariant(changedSettings()));
}

void tst_SettingsModel::writeGoesToServerOnly()
{
    m_communicator->publish("settings", {JsonAPI::Entity::fromVariant(
                                                JsonAPI::Settings::toVariant(Model::Settings()))});
    QSignalSpy changed(m_model.get(), &SettingsModel::backendSettingsChanged);
    QVERIFY(m_model->setProperty("backendSettings", Model::Settings::toVariant(changedSettings())));

    const FakeCommunicator::Request request = m_communicator->take(u"settings"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QCOMPARE(request.document.data.size(), 1u);
    QCOMPARE(JsonAPI::Settings::fromVariant(request.document.data.front()), changedSettings());
    // Shown only once the server publishes it.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(m_model->backendSettings(), Model::Settings::toVariant(Model::Settings()));
}

// The write's outcome is the server's answer: taken, refused with the server's reason,
// unanswered in time, or cut off with the connection; a write refused here is said too.
void tst_SettingsModel::writeAnswered_data()
{
    QTest::addColumn<WriteAnswer>("answer");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("message");

    QTest::addRow("taken") << WriteAnswer([](FakeCommunicator &c, const FakeCommunicator::Request &r) {
        JsonAPI::Response response(
                std::vector<JsonAPI::Entity>{JsonAPI::Entity(u"response"_s, QString())});
        response.serverVersion = JsonBackendCommunicator::clientVersion();
        c.reply(r, response);
    }) << true << QString();
    QTest::addRow("refused") << WriteAnswer([](FakeCommunicator &c, const FakeCommunicator::Request &r) {
        c.replyErrors(r, {{u"store_refused"_s, u"Хранилище отказало в записи"_s, QString()}});
    }) << false << u"Не сохранено: Хранилище отказало в записи"_s;
    QTest::addRow("unanswered")
            << WriteAnswer([](FakeCommunicator &c, const FakeCommunicator::Request &) { c.expire(); })
            << false << u"Не сохранено: Сервер не ответил"_s;
    QTest::addRow("cut off") << WriteAnswer([](FakeCommunicator &c, const FakeCommunicator::Request &) {
        c.disconnectFromServer();
    }) << false << u"Не сохранено: соединение с сервером прервалось"_s;
    // A new connection ends the requests of the last one before it tells its status.
    QTest::addRow("connected anew") << WriteAnswer([](FakeCommunicator &c, const FakeCommunicator::Request &) {
        c.login();
    }) << false << u"Не сохранено: соединение с сервером прервалось"_s;
}

void tst_SettingsModel::writeAnswered()
{
    QFETCH(WriteAnswer, answer);
    QFETCH(bool, taken);
    QFETCH(QString, message);
    QSignalSpy saved(m_model.get(), &SettingsModel::backendSettingsSaved);
    QSignalSpy refused(m_model.get(), &SettingsModel::backendSettingsRefused);
    // Refused here while the server's record has not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused"_s));
    m_model->setBackendSettings(Model::Settings::toVariant(changedSettings()));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.takeFirst().front().toString(),
             u"Не сохранено: настройки сервера ещё не получены"_s);

    m_communicator->publish("settings", {JsonAPI::Entity::fromVariant(
                                                JsonAPI::Settings::toVariant(Model::Settings()))});
    m_model->setBackendSettings(Model::Settings::toVariant(changedSettings()));
    const FakeCommunicator::Request request = m_communicator->take(u"settings"_s);
    QVERIFY(!request.id.isEmpty());
    // Sent is not saved.
    QCOMPARE(saved.size() + refused.size(), 0);
    answer(*m_communicator, request);
    // A request cut off with its connection is released on the next turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(saved.size() + refused.size() > 0, TarvikTest::DefaultWaitMs);
    QCOMPARE(saved.size(), taken ? 1 : 0);
    QCOMPARE(refused.size(), taken ? 0 : 1);
    if (!taken)
        QCOMPARE(refused.front().front().toString(), message);
}

void tst_SettingsModel::writeNeedsThisServersRecord()
{
    const QVariant edited = Model::Settings::toVariant(changedSettings());
    // Before the server published its record the page edits the defaults: saving them
    // would wipe the server's radio rows.
    QVERIFY(!m_model->property("backendSettingsReceived").toBool());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused"_s));
    m_model->setBackendSettings(edited);
    QVERIFY(m_communicator->take(u"settings"_s).id.isEmpty());

    Model::Settings first = changedSettings();
    first.rs485.resize(2);
    m_communicator->publish("settings", {JsonAPI::Entity::fromVariant(
                                                JsonAPI::Settings::toVariant(first))});
    QVERIFY(m_model->property("backendSettingsReceived").toBool());

    // Another server: the page's copy of the first one's record must not reach it.
    QSignalSpy changed(m_model.get(), &SettingsModel::backendSettingsChanged);
    m_communicator->login();
    m_communicator->requests.clear();
    QVERIFY(!changed.isEmpty());
    QVERIFY(!m_model->property("backendSettingsReceived").toBool());
    QCOMPARE(m_model->backendSettings(), Model::Settings::toVariant(Model::Settings()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"refused"_s));
    m_model->setBackendSettings(Model::Settings::toVariant(first));
    QVERIFY(m_communicator->take(u"settings"_s).id.isEmpty());

    m_communicator->publish("settings", {JsonAPI::Entity::fromVariant(
                                                JsonAPI::Settings::toVariant(Model::Settings()))});
    m_model->setBackendSettings(edited);
    const FakeCommunicator::Request request = m_communicator->take(u"settings"_s);
    QCOMPARE(request.document.data.size(), 1u);
    QCOMPARE(JsonAPI::Settings::fromVariant(request.document.data.front()), changedSettings());

    // A model made while connected takes the record the server published already.
    SettingsModel late(m_communicator.get());
    QVERIFY(late.property("backendSettingsReceived").toBool());
    late.setBackendSettings(edited);
    QVERIFY(!m_communicator->take(u"settings"_s).id.isEmpty());
}

void tst_SettingsModel::backupWritesArchive()
{
    const QString target = path(u"site.tkb2"_s);
    QVERIFY(writeFile(target, "older archive, longer than the new one"));
    const QUrl url = QUrl::fromLocalFile(target);
    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);

    QVERIFY(m_model->backup(url));
    const FakeCommunicator::Request request = m_communicator->take(u"system_backup"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Get);
    QCOMPARE(finished.size(), 0);
    m_communicator->replyKeyValue(request, backupMessage("PK archive"));

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{url, true}));
    QCOMPARE(readFile(target), "PK archive"_ba);
    // Nothing of the write is left beside it.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList{u"site.tkb2"_s});
}

void tst_SettingsModel::backupRefusesTarget_data()
{
    QTest::addColumn<QString>("target");

    QTest::addRow("not a local file") << u"https://example.com/site.tkb2"_s;
    QTest::addRow("empty") << QString();
    QTest::addRow("missing folder") << u"file:{folder}/missing/site.tkb2"_s;
    QTest::addRow("a folder") << u"file:{folder}/folder"_s;
}

void tst_SettingsModel::backupRefusesTarget()
{
    QFETCH(QString, target);

    QVERIFY(QDir(m_folder->path()).mkdir(u"folder"_s));
    const QUrl url(target.replace(u"{folder}"_s, m_folder->path()));
    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);
    QVERIFY(!m_model->backup(url));
    QVERIFY(m_communicator->requests.isEmpty());
    QCOMPARE(finished.size(), 0);
}

void tst_SettingsModel::backupNotWritten_data()
{
    QTest::addColumn<QString>("ending");

    QTest::addRow("time-out") << u"time-out"_s;
    QTest::addRow("error reply") << u"error"_s;
    QTest::addRow("connection ended") << u"disconnect"_s;
    QTest::addRow("message without data") << u"corrupt"_s;
}

void tst_SettingsModel::backupNotWritten()
{
    QFETCH(QString, ending);

    const QString target = path(u"site.tkb2"_s);
    QVERIFY(writeFile(target, "kept"));
    const QUrl url = QUrl::fromLocalFile(target);
    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);
    QVERIFY(m_model->backup(url));
    const FakeCommunicator::Request request = m_communicator->take(u"system_backup"_s);
    QVERIFY(!request.id.isEmpty());

    if (ending == u"time-out"_s) {
        m_communicator->expire();
    } else if (ending == u"error"_s) {
        m_communicator->replyErrors(request, {{u"forbidden"_s, u"Forbidden"_s, QString()}});
    } else if (ending == u"disconnect"_s) {
        m_communicator->disconnectFromServer();
    } else {
        KeyValueMessage message("system_backup");
        message.add("filename", "server.tkb2");
        m_communicator->replyKeyValue(request, message);
    }
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
    QCOMPARE(readFile(target), "kept"_ba);
}

void tst_SettingsModel::backupFolderGoneBeforeReply()
{
    QVERIFY(QDir(m_folder->path()).mkdir(u"out"_s));
    const QUrl url = QUrl::fromLocalFile(path(u"out/site.tkb2"_s));
    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);
    QVERIFY(m_model->backup(url));
    QVERIFY(QDir(path(u"out"_s)).removeRecursively());
    m_communicator->replyKeyValue(m_communicator->take(u"system_backup"_s),
                                  backupMessage("PK archive"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
}

// A disk that refuses the archive's bytes only as they are flushed, at the commit: the file
// that was there stays, and the backup is reported as not written.
void tst_SettingsModel::backupOnAFullDiskIsNotWritten()
{
    QVERIFY(QDir(m_folder->path()).mkdir(u"disk"_s));
    SmallFileSystem disk(path(u"disk"_s));
    if (!disk.isMounted())
        QSKIP("no right to mount a small file system here");
    const QString target = path(u"disk/site.tkb2"_s);
    QVERIFY(writeFile(target, "kept"));
    QVERIFY(disk.fill());
    const QUrl url = QUrl::fromLocalFile(target);
    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);
    QVERIFY(m_model->backup(url));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Could not write the backup"_s));
    m_communicator->replyKeyValue(m_communicator->take(u"system_backup"_s),
                                  backupMessage("PK archive"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList{url, false}));
    QCOMPARE(readFile(target), "kept"_ba);
}

void tst_SettingsModel::androidBackupNamedAfterMoment()
{
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const QString returned = m_model->androidBackup();
    const QDateTime after = QDateTime::currentDateTime();

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY2(returned.startsWith(folder + u'/'), qPrintable(returned));
    const QString name = returned.mid(folder.size() + 1);
    const QRegularExpression form(u"^(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\\.tkb2$"_s);
    const QRegularExpressionMatch match = form.match(name);
    QVERIFY2(match.hasMatch(), qPrintable(name));
    const QDateTime named = QDateTime::fromString(match.captured(1), Qt::ISODate);
    QVERIFY(named >= before && named <= after);

    QSignalSpy finished(m_model.get(), &SettingsModel::backupFinished);
    m_communicator->replyKeyValue(m_communicator->take(u"system_backup"_s),
                                  backupMessage("PK archive"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().last().toBool(), true);
    QCOMPARE(readFile(returned), "PK archive"_ba);
    QFile::remove(returned);
}

void tst_SettingsModel::restoreSendsFile()
{
    const QString source = path(u"site.tkb2"_s);
    QVERIFY(writeFile(source, "PK archive bytes"));
    MessageCapture capture;
    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QVERIFY(m_model->restore(QUrl::fromLocalFile(source)));
    // Read off the window's thread, then sent.
    QVERIFY(QTest::qWaitFor([this] { return !m_communicator->requests.isEmpty(); },
                            TarvikTest::DefaultWaitMs));
    const FakeCommunicator::Request request = m_communicator->take(u"system_backup_restore"_s);
    QVERIFY(request.keyValue);
    QVERIFY(request.message.find("data"));
    QCOMPARE(request.message.find("data")->second, "PK archive bytes"_ba);
    // Sent is not started: only the server's acceptance is.
    QCOMPARE(finished.size(), 0);
    QVERIFY(!MessageCapture::logged(u"Backup restored"_s));
    m_communicator->replyUids(request, {});
    QVERIFY(MessageCapture::logged(u"Backup restored"_s));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0], (QVariantList{QUrl::fromLocalFile(source), true}));
}

void tst_SettingsModel::refusedRestoreIsNoRestore()
{
    const QString source = path(u"site.tkb2"_s);
    QVERIFY(writeFile(source, "not an archive"));
    MessageCapture capture;
    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QVERIFY(m_model->restore(QUrl::fromLocalFile(source)));
    QVERIFY(QTest::qWaitFor([this] { return !m_communicator->requests.isEmpty(); },
                            TarvikTest::DefaultWaitMs));
    QCOMPARE(finished.size(), 0);
    m_communicator->replyErrors(m_communicator->take(u"system_backup_restore"_s),
                                {{u"bad_backup"_s, u"Bad backup"_s, QString()}});
    QVERIFY(!MessageCapture::logged(u"Backup restored"_s));
    // One outcome, and it is no start.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0], (QVariantList{QUrl::fromLocalFile(source), false}));
}

void tst_SettingsModel::unansweredRestoreIsNoFailure_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("unknown");
    QTest::addRow("no answer in time") << u"timeout"_s << true;
    QTest::addRow("connection gone after sending") << u"disconnect"_s << true;
    // Never out: no server restores what it never got.
    QTest::addRow("never sent") << u"unsent"_s << false;
}

// A large backup over a slow link is still on its way, or being taken in, when the time runs
// out, and the server goes on to restore it: the station tells that the outcome is unknown,
// never that the restore failed. A file that never went out did fail.
void tst_SettingsModel::unansweredRestoreIsNoFailure()
{
    QFETCH(QString, end);
    QFETCH(bool, unknown);
    const QString source = path(u"site.tkb2"_s);
    QVERIFY(writeFile(source, "PK archive bytes"));
    MessageCapture capture;
    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QSignalSpy unanswered(m_model.get(), &SettingsModel::restoreUnanswered);
    if (end == u"unsent")
        m_communicator->disconnectFromServer();
    QVERIFY(m_model->restore(QUrl::fromLocalFile(source)));
    if (end == u"unsent") {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TarvikTest::DefaultWaitMs);
    } else {
        QVERIFY(QTest::qWaitFor([this] { return !m_communicator->requests.isEmpty(); },
                                TarvikTest::DefaultWaitMs));
        QVERIFY(m_communicator->take(u"system_backup_restore"_s).keyValue);
        QCOMPARE(finished.size() + unanswered.size(), 0);
        if (end == u"timeout")
            m_communicator->expire();
        else
            m_communicator->disconnectFromServer();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size() + unanswered.size(), 1,
                                  TarvikTest::DefaultWaitMs);
    }
    QCOMPARE(unanswered.size(), unknown ? 1 : 0);
    if (unknown) {
        QCOMPARE(unanswered.first().first().toUrl(), QUrl::fromLocalFile(source));
        QVERIFY(finished.isEmpty());
    } else {
        QCOMPARE(finished[0], (QVariantList{QUrl::fromLocalFile(source), false}));
    }
    QVERIFY(!MessageCapture::logged(u"Backup restored"_s));
    // Told once: what ends the request later adds nothing.
    m_communicator->expire();
    QCoreApplication::processEvents();
    QCOMPARE(finished.size() + unanswered.size(), 1);
}

namespace {

// Answers a read of the restore's state as a server would.
void replyRestoreState(FakeCommunicator &communicator, const FakeCommunicator::Request &asked,
                       bool available, const QString &reason)
{
    JsonAPI::Entity state(u"system_backup_restore"_s, u"1"_s);
    state.setAttribute(u"available"_s, available);
    state.setAttribute(u"reason"_s, reason);
    communicator.reply(asked, JsonAPI::Response(state.toVariant()));
}

} // namespace

// A server that says it cannot restore: its reason is the model's, and a restore is refused
// before any file is read or anything sent, until a server that can is connected.
void tst_SettingsModel::restoreRefusedWhereTheServerCannotRestore()
{
    const QString source = path(u"site.tkb2"_s);
    QVERIFY(writeFile(source, "PK archive bytes"));
    QSignalSpy reasons(m_model.get(), &SettingsModel::restoreUnavailableReasonChanged);
    m_model->checkRestore();
    const FakeCommunicator::Request asked = m_communicator->take(u"system_backup_restore"_s);
    QCOMPARE(asked.document.method, JsonAPI::Request::Get);
    replyRestoreState(*m_communicator, asked, false, u"No updater here"_s);
    QCOMPARE(m_model->restoreUnavailableReason(), u"No updater here"_s);
    QCOMPARE(reasons.size(), 1);

    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QTest::ignoreMessage(QtWarningMsg, "Restore refused: No updater here");
    QVERIFY(!m_model->restore(QUrl::fromLocalFile(source)));
    QVERIFY(m_communicator->requests.isEmpty());
    QCOMPARE(finished.size(), 0);

    // A server that can.
    m_model->checkRestore();
    replyRestoreState(*m_communicator, m_communicator->take(u"system_backup_restore"_s), true,
                      QString());
    QCOMPARE(m_model->restoreUnavailableReason(), QString());
    QVERIFY(m_model->restore(QUrl::fromLocalFile(source)));
    QVERIFY(QTest::qWaitFor([this] { return !m_communicator->requests.isEmpty(); },
                            TarvikTest::DefaultWaitMs));
    QVERIFY(m_communicator->take(u"system_backup_restore"_s).keyValue);
}

void tst_SettingsModel::restoreStateAskedAtEachConnection_data()
{
    QTest::addColumn<QVersionNumber>("server");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("asked");

    QTest::addRow("a server that tells") << QVersionNumber(5, 8, 0) << u"admin"_s << true;
    QTest::addRow("a later one") << QVersionNumber(5, 9, 0) << u"admin"_s << true;
    QTest::addRow("one too old to know the read")
            << QVersionNumber(5, 7, 9) << u"admin"_s << false;
    QTest::addRow("a login that may not restore") << QVersionNumber(5, 8, 0) << u"user"_s << false;
}

// What one server said of its restores is forgotten when the connection changes, and the
// next server is asked as it connects, where it is new enough to know the read and the login
// may restore: otherwise the server would answer with an error that the operator is shown.
// Neither a reason without words nor an answer about the connection before is taken as told.
void tst_SettingsModel::restoreStateAskedAtEachConnection()
{
    QFETCH(QVersionNumber, server);
    QFETCH(QString, group);
    QFETCH(bool, asked);

    m_model->checkRestore();
    replyRestoreState(*m_communicator, m_communicator->take(u"system_backup_restore"_s), false,
                      QString());
    QCOMPARE(m_model->restoreUnavailableReason(),
             u"Этот сервер не восстанавливает резервные копии"_s);
    m_model->checkRestore();
    const FakeCommunicator::Request late = m_communicator->take(u"system_backup_restore"_s);
    QVERIFY(!late.id.isEmpty());

    QSignalSpy reasons(m_model.get(), &SettingsModel::restoreUnavailableReasonChanged);
    m_communicator->init(u"127.0.0.1:1"_s, u"admin"_s, u"rpjda"_s);
    QCOMPARE(m_model->restoreUnavailableReason(), QString());
    QCOMPARE(reasons.size(), 1);
    JsonAPI::Entity login(u"auth"_s, u"1"_s);
    login.setAttribute(u"group"_s, group);
    JsonAPI::Response accepted(login.toVariant());
    accepted.serverVersion = server;
    m_communicator->reply(m_communicator->takeLast(u"auth"_s), accepted);
    QCOMPARE(m_communicator->status(), int(AbstractBackendCommunicator::Connected));

    const FakeCommunicator::Request next = m_communicator->take(u"system_backup_restore"_s);
    QCOMPARE(!next.id.isEmpty(), asked);
    replyRestoreState(*m_communicator, late, false, u"About the server before"_s);
    QCOMPARE(m_model->restoreUnavailableReason(), QString());
    if (asked) {
        QCOMPARE(next.document.method, JsonAPI::Request::Get);
        replyRestoreState(*m_communicator, next, false, u"No updater here"_s);
        QCOMPARE(m_model->restoreUnavailableReason(), u"No updater here"_s);
    }
}

// A URL that is no local file is refused at once; a file that turns out unreadable once
// read off the window's thread is reported as not sent.
void tst_SettingsModel::restoreOfUnreadableFileSendsNothing_data()
{
    QTest::addColumn<QString>("url"); // @FOLDER@ stands for the test's folder
    QTest::addColumn<bool>("accepted");
    QTest::addRow("missing file") << "@FOLDER@/missing.tkb2" << true;
    QTest::addRow("a folder") << "@FOLDER@" << true;
    // It opens, and its first read fails (EIO at address 0).
    QTest::addRow("a file that cannot be read") << "file:///proc/self/mem" << true;
    QTest::addRow("not a local file") << "https://example.com/site.tkb2" << false;
    QTest::addRow("no URL") << "" << false;
}

void tst_SettingsModel::restoreOfUnreadableFileSendsNothing()
{
    QFETCH(QString, url);
    QFETCH(bool, accepted);
    const QUrl fileUrl = url.startsWith(u"@FOLDER@"_s)
            ? QUrl::fromLocalFile(url.replace(u"@FOLDER@"_s, m_folder->path()))
            : QUrl(url);
    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Restore refused"_s));
    QCOMPARE(m_model->restore(fileUrl), accepted);
    if (accepted) {
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0], (QVariantList{fileUrl, false}));
    } else {
        QCOMPARE(finished.size(), 0);
    }
    QVERIFY(m_communicator->requests.isEmpty());
}

// A backup file that does not answer at once (a pipe nobody writes yet, as a slow or hung
// disk would) leaves the window's thread free: the restore returns and the window's events
// go on; once the file has been read it is sent whole. The writer gives the file's bytes at
// once only when the window's thread is held in the read, after the fixtures' wait.
void tst_SettingsModel::restoreReadsTheFileOffTheWindowsThread()
{
    const QString source = path(u"slow.tkb2"_s);
    const QByteArray fifo = QFile::encodeName(source);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const TarvikTest::PipeReleaser releaser{fifo};
    const QByteArray bytes("PK slow archive bytes");
    QSemaphore returned;
    std::atomic<bool> heldTheWindow = false;
    std::thread writer([&] {
        if (returned.tryAcquire(1, TarvikTest::DefaultWaitMs))
            return;
        heldTheWindow = true;
        QFile pipe(QString::fromLocal8Bit(fifo));
        if (pipe.open(QIODevice::WriteOnly))
            pipe.write(bytes);
    });
    const auto join = qScopeGuard([&writer] { writer.join(); });

    QSignalSpy finished(m_model.get(), &SettingsModel::restoreFinished);
    QVERIFY(m_model->restore(QUrl::fromLocalFile(source)));
    returned.release();
    QVERIFY2(!heldTheWindow, "the backup file was read in the window's thread");
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(finished.size(), 0);
    QVERIFY(m_communicator->requests.isEmpty());

    // The writer's end opens only while a reader holds the other.
    int end = -1;
    const auto openWriter = [&end, &fifo] {
        if (end < 0)
            end = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        return end >= 0;
    };
    QTRY_VERIFY(openWriter());
    QCOMPARE(::write(end, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(end);
    QVERIFY(QTest::qWaitFor([this] { return !m_communicator->requests.isEmpty(); },
                            TarvikTest::DefaultWaitMs));
    const FakeCommunicator::Request request = m_communicator->take(u"system_backup_restore"_s);
    QVERIFY(request.keyValue);
    QCOMPARE(request.message.find("data")->second, bytes);
    QCOMPARE(finished.size(), 0);
}

void tst_SettingsModel::resetSettings()
{
    m_model->resetSettings();
    const FakeCommunicator::Request request = m_communicator->take(u"system_factory_reset"_s);
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QVERIFY(m_communicator->requests.isEmpty());
}

void tst_SettingsModel::appSettingsFile()
{
    QVERIFY(m_model->appSettings());
    QVERIFY(m_model->appSettings()->settingsFilePath().endsWith(u"/TarvikDured/frontend.ini"_s));
}

void tst_SettingsModel::liveServer()
{
    LiveServer server;
    UpdaterStandIn updater(server.dataFolder());
    server.embedded().setCommandRunner(&updater);
    const UpdaterBesideProgram besideProgram;
    QVERIFY2(besideProgram.present(), qPrintable(besideProgram.problem()));
    QVERIFY(server.start());
    std::unique_ptr<JsonBackendCommunicator> communicator = server.connect();
    QVERIFY(communicator);
    SettingsModel model(communicator.get());
    QSignalSpy changed(&model, &SettingsModel::backendSettingsChanged);

    // The write comes back with the server's next publication.
    Model::Settings written = communicator->cache().settings();
    QVERIFY(written.pwm.byteFor80Power != 200);
    written.pwm.byteFor80Power = 200;
    model.setBackendSettings(Model::Settings::toVariant(written));
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), LiveServer::WaitMs);
    QCOMPARE(Model::Settings::fromVariant(model.backendSettings()).pwm.byteFor80Power, 200);

    // What it shows is the server's record, as a client connecting now receives it.
    std::unique_ptr<JsonBackendCommunicator> other = server.connect();
    QVERIFY(other);
    QCOMPARE(model.backendSettings(), Model::Settings::toVariant(other->cache().settings()));

    QTemporaryDir folder;
    const QUrl url = QUrl::fromLocalFile(folder.filePath(u"live.tkb2"_s));
    QSignalSpy finished(&model, &SettingsModel::backupFinished);
    QVERIFY(model.backup(url));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, LiveServer::WaitMs);
    QCOMPARE(finished.first(), (QVariantList{url, true}));
    QVERIFY(QDir(folder.path()).mkdir(u"extracted"_s));
    QString reason;
    QCOMPARE(BackupArchive::extract(url.toLocalFile(), QDir(folder.filePath(u"extracted"_s)), {},
                                    &reason),
             BackupArchive::Outcome::Done);
    QFile storage(folder.filePath(u"extracted/backend/storage.sqlite"_s));
    QVERIFY(storage.open(QIODevice::ReadOnly));
    QCOMPARE(storage.read(16), "SQLite format 3\0"_ba);
    QVERIFY(!updater.commandLines().filter(u"TarvikUpdater --make-backup"_s).isEmpty());
    server.stop();
}

TARVIK_TEST_MAIN(tst_SettingsModel)
#include "tst_settingsmodel.moc"
