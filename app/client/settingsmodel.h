// The connected server's settings record for the server settings screens, and server-wide
// maintenance: a backup of the server downloaded into a file, a backup file sent to the
// server to restore it, the reset to factory state. Owns the client's INI store
// ("TarvikDured/frontend.ini"). GUI thread, like the communicator.
#pragma once

#include "app/client/appsettingsproxy.h"
#include "communicator/abstractcontroller.h"
#include "model/settings.h"

#include <QMutex>
#include <QString>
#include <QUrl>
#include <QVariant>

class SettingsModel : public AbstractController
{
    Q_OBJECT
    Q_PROPERTY(QVariant backendSettings READ backendSettings WRITE setBackendSettings
                       NOTIFY backendSettingsChanged)
    // Whether `backendSettings` is what the connected server published: a write is refused
    // until it is.
    Q_PROPERTY(bool backendSettingsReceived READ backendSettingsReceived
                       NOTIFY backendSettingsChanged)
    // Why the connected server cannot restore a backup, as it said; empty while it can, or has
    // not told (an older server, or before its answer).
    Q_PROPERTY(QString restoreUnavailableReason READ restoreUnavailableReason
                       NOTIFY restoreUnavailableReasonChanged)

public:
    explicit SettingsModel(AbstractBackendCommunicator *communicator, QObject *parent = nullptr);

    // The last record the connected server published, as a map with "pwm", "mrf", "lora",
    // "rs485"; the defaults before its first one.
    QVariant backendSettings() const;
    bool backendSettingsReceived() const { return m_settingsReceived; }
    // Sends the record to the server; the property follows the server's next publication,
    // and backendSettingsSaved or backendSettingsRefused follows its answer. Refused, with a
    // warning and backendSettingsRefused, while the connected server's record has not
    // arrived: the value is then an edit of the defaults or of another server's record.
    void setBackendSettings(const QVariant &value);

    AppSettingsProxy *appSettings() { return &m_appSettingsProxy; }
    QString restoreUnavailableReason() const { return m_restoreUnavailableReason; }

signals:
    void backendSettingsChanged();
    // The server took the record of the last setBackendSettings.
    void backendSettingsSaved();
    // The record was not taken, or is not known to be: the server refused it (its reason in
    // `message`), did not answer in time, or the connection went or changed before the answer.
    void backendSettingsRefused(const QString &message);
    // Once per accepted `backup`: whether the archive was written to `fileUrl`; false also
    // when the server's answer did not come, was refused or could not be written.
    void backupFinished(const QUrl &fileUrl, bool written);
    // Once per accepted `restore`, unless `restoreUnanswered` comes instead: whether the
    // server took the file and started the restore; false also when the file could not be
    // read or sent, or the server refused it.
    void restoreFinished(const QUrl &fileUrl, bool started);
    // The file went out to the server, and no answer came in time or before the connection
    // went: the server may be restoring it, or not.
    void restoreUnanswered(const QUrl &fileUrl);
    void restoreUnavailableReasonChanged();

public slots:
    void onSettingsReceived(const Model::Settings &settings);
    // Backs up into a file named after this moment in the download folder; its path when
    // the backup was accepted, otherwise empty.
    QString androidBackup();
    // False at once, asking nothing, for a URL that is no writable local file. The file is
    // replaced only by a complete archive; `backupFinished` tells the outcome.
    bool backup(const QUrl &fileUrl);
    // False at once, sending nothing, for a URL that is no local file, or while the server has
    // said it cannot restore. The file is read off the window's thread, since it may be large
    // or on a slow disk; `restoreFinished` tells the outcome.
    bool restore(const QUrl &fileUrl);
    // Asks the connected server whether it can restore, where the login is an administrator's;
    // it is asked again at each connection.
    void checkRestore();
    void resetSettings();

private:
    void onStatusChanged();

    mutable QMutex m_mutex;
    Model::Settings m_settings;
    bool m_settingsReceived = false;
    AppSettingsProxy m_appSettingsProxy;
    QString m_restoreUnavailableReason;
    // Counts connections: an answer about an earlier one is dropped.
    quint64 m_connection = 0;
};
