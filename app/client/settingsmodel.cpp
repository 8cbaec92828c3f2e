#include "app/client/settingsmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "storage/atomicfile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The outcome of one backup, reported exactly once: as written when the archive arrived and
// was saved, otherwise as not written when the last copy of the communicator's callback
// goes, which is how a request that times out, is refused or is aborted ends.
class BackupOutcome
{
public:
    BackupOutcome(SettingsModel *model, const QUrl &fileUrl)
        : m_model(model)
        , m_fileUrl(fileUrl)
    { }
    ~BackupOutcome() { report(false); }
    BackupOutcome(const BackupOutcome &) = delete;
    BackupOutcome &operator=(const BackupOutcome &) = delete;

    void report(bool written)
    {
        if (m_reported)
            return;
        m_reported = true;
        if (m_model)
            emit m_model->backupFinished(m_fileUrl, written);
    }

private:
    QPointer<SettingsModel> m_model;
    const QUrl m_fileUrl;
    bool m_reported = false;
};

// The local path of a URL whose file may be created or replaced; empty otherwise. The
// archive is written beside its target first, so the folder must be writable too.
QString writableLocalFile(const QUrl &fileUrl)
{
    if (!fileUrl.isLocalFile())
        return {};
    const QString path = fileUrl.toLocalFile();
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return {};
    if (file.exists() && (!file.isFile() || !file.isWritable()))
        return {};
    return path;
}

bool writeBackupFile(const QString &path, const QByteArray &data)
{
    QString reason;
    if (AtomicFile::write(path, data, &reason))
        return true;
    qWarning().noquote() << "Could not write the backup to" << path << ":" << reason;
    return false;
}

// A backup file's whole content, or why it could not be read. Pool side: touches only the
// file.
struct BackupRead
{
    QByteArray archive;
    QString error; // empty once read
};

BackupRead readBackupFile(const QString &path)
{
    BackupRead read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = file.errorString();
        return read;
    }
    read.archive = file.readAll();
    // A read that stops short would send the server part of an archive.
    if (file.error() != QFileDevice::NoError) {
        read.error = file.errorString();
        read.archive.clear();
    }
    return read;
}

} // namespace

SettingsModel::SettingsModel(AbstractBackendCommunicator *communicator, QObject *parent)
    : AbstractController(communicator, parent)
    , m_appSettingsProxy(u"TarvikDured"_s, u"frontend.ini"_s)
{
    connect(m_communicator, &AbstractBackendCommunicator::settingsReceived, this,
            &SettingsModel::onSettingsReceived);
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
            &SettingsModel::onStatusChanged);
    if (m_communicator->cache().hasSettings()) {
        m_settings = m_communicator->cache().settings();
        m_settingsReceived = true;
    }
}

void SettingsModel::onStatusChanged()
{
    if (m_communicator->status() == AbstractBackendCommunicator::Connected
        || (!m_settingsReceived && m_settings == Model::Settings()))
        return;
    // The screens' copies follow: an edit of the last server's record must not reach the
    // next one.
    {
        QMutexLocker locker(&m_mutex);
        m_settings = Model::Settings();
        m_settingsReceived = false;
    }
    emit backendSettingsChanged();
}

QVariant SettingsModel::backendSettings() const
{
    QMutexLocker locker(&m_mutex);
    return Model::Settings::toVariant(m_settings);
}

void SettingsModel::setBackendSettings(const QVariant &value)
{
    if (!m_settingsReceived) {
        qWarning() << "Server settings refused: the connected server's settings have not"
                      " arrived yet";
        return;
    }
    m_communicator->setSettings(Model::Settings::fromVariant(value));
}

void SettingsModel::onSettingsReceived(const Model::Settings &settings)
{
    {
        QMutexLocker locker(&m_mutex);
        m_settings = settings;
        m_settingsReceived = true;
    }
    emit backendSettingsChanged();
}

QString SettingsModel::androidBackup()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QDir().mkpath(folder);
    const QString path = folder + u'/'
            + QDateTime::currentDateTime().toString(Qt::ISODate) + u".tkb2"_s;
    return backup(QUrl::fromLocalFile(path)) ? path : QString();
}

bool SettingsModel::backup(const QUrl &fileUrl)
{
    const QString path = writableLocalFile(fileUrl);
    if (path.isEmpty()) {
        qWarning() << "Backup refused: no writable local file at" << fileUrl;
        return false;
    }
    auto outcome = std::make_shared<BackupOutcome>(this, fileUrl);
    m_communicator->getBackup([outcome, path](const QString &, const QByteArray &data) {
        outcome->report(writeBackupFile(path, data));
    });
    return true;
}

bool SettingsModel::restore(const QUrl &fileUrl)
{
    const QString path = fileUrl.isLocalFile() ? fileUrl.toLocalFile() : QString();
    if (path.isEmpty()) {
        qWarning() << "Restore refused: no local file at" << fileUrl;
        return false;
    }
    // Its child: a read that ends after the model has gone sends nothing.
    auto *watcher = new QFutureWatcher<BackupRead>(this);
    connect(watcher, &QFutureWatcher<BackupRead>::finished, this, [this, watcher, fileUrl, path] {
        watcher->deleteLater();
        const BackupRead read = watcher->result();
        if (!read.error.isEmpty()) {
            qWarning().noquote() << "Restore refused: the backup" << path
                                 << "cannot be read:" << read.error;
            emit restoreStarted(fileUrl, false);
            return;
        }
        m_communicator->restoreBackup(read.archive, [] { qDebug("Backup restored"); });
        emit restoreStarted(fileUrl, true);
    });
    watcher->setFuture(QtConcurrent::run(&readBackupFile, path));
    return true;
}

void SettingsModel::resetSettings()
{
    m_communicator->factoryReset();
}
