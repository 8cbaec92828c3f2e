#include "app/client/settingsmodel.h"

#include "communicator/abstractbackendcommunicator.h"
#include "models/saveanswer.h"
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

// The outcome of one backup or restore, reported exactly once: as done when the server's
// answer came and was taken, as unknown where the request went out and no answer came (a
// restore), otherwise as not done when the last copy of the communicator's callback goes,
// which is how a request that times out, is refused or is aborted ends.
class OnceOutcome
{
public:
    using Signal = void (SettingsModel::*)(const QUrl &fileUrl, bool done);
    using UnknownSignal = void (SettingsModel::*)(const QUrl &fileUrl);

    OnceOutcome(SettingsModel *model, Signal signal, const QUrl &fileUrl,
                UnknownSignal unknown = nullptr)
        : m_model(model)
        , m_signal(signal)
        , m_unknown(unknown)
        , m_fileUrl(fileUrl)
    { }
    ~OnceOutcome() { report(false); }
    OnceOutcome(const OnceOutcome &) = delete;
    OnceOutcome &operator=(const OnceOutcome &) = delete;

    void report(bool done)
    {
        if (m_reported)
            return;
        m_reported = true;
        if (m_model)
            emit(m_model->*m_signal)(m_fileUrl, done);
    }
    void reportUnknown()
    {
        if (m_reported || !m_unknown)
            return;
        m_reported = true;
        if (m_model)
            emit(m_model->*m_unknown)(m_fileUrl);
    }

private:
    QPointer<SettingsModel> m_model;
    const Signal m_signal;
    const UnknownSignal m_unknown;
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
    // What one server said of its restores says nothing of the next one's.
    ++m_connection;
    if (!m_restoreUnavailableReason.isEmpty()) {
        m_restoreUnavailableReason.clear();
        emit restoreUnavailableReasonChanged();
    }
    if (m_communicator->status() == AbstractBackendCommunicator::Connected)
        checkRestore();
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
        emit backendSettingsRefused(SaveAnswer::notYetReceived());
        return;
    }
    QPointer<SettingsModel> self(this);
    m_communicator->setSettings(Model::Settings::fromVariant(value),
                                SaveAnswer::told(*m_communicator, [self](const QString &refusal) {
                                    if (!self)
                                        return;
                                    if (refusal.isEmpty())
                                        emit self->backendSettingsSaved();
                                    else
                                        emit self->backendSettingsRefused(refusal);
                                }));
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
    auto outcome = std::make_shared<OnceOutcome>(this, &SettingsModel::backupFinished, fileUrl);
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
    if (!m_restoreUnavailableReason.isEmpty()) {
        qWarning().noquote() << "Restore refused:" << m_restoreUnavailableReason;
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
            emit restoreFinished(fileUrl, false);
            return;
        }
        // Started once the server has taken it, and only then.
        auto outcome = std::make_shared<OnceOutcome>(this, &SettingsModel::restoreFinished, fileUrl,
                                                     &SettingsModel::restoreUnanswered);
        m_communicator->restoreBackup(
                read.archive,
                [outcome] {
                    qDebug("Backup restored");
                    outcome->report(true);
                },
                [outcome, path] {
                    qWarning().noquote() << "The server did not answer the restore of" << path
                                         << "in time: it may be restoring it";
                    outcome->reportUnknown();
                });
    });
    watcher->setFuture(QtConcurrent::run(&readBackupFile, path));
    return true;
}

void SettingsModel::checkRestore()
{
    // Restores are the administrators' alone: anyone else would be refused the read, and
    // shown that refusal at each connection.
    if (m_communicator->userGroup() != u"admin"_s)
        return;
    QPointer<SettingsModel> self(this);
    m_communicator->getRestoreState(
            [self, connection = m_connection](bool available, const QString &reason) {
                if (!self || connection != self->m_connection)
                    return;
                const QString why = available ? QString()
                        : reason.isEmpty()
                        ? tr("Этот сервер не восстанавливает резервные копии")
                        : reason;
                if (why == self->m_restoreUnavailableReason)
                    return;
                self->m_restoreUnavailableReason = why;
                emit self->restoreUnavailableReasonChanged();
            });
}

void SettingsModel::resetSettings()
{
    m_communicator->factoryReset();
}
