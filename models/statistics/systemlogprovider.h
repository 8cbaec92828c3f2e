// The journal of one time range, fetched from the server on request and shown to QML as
// rows. Only the answer to the newest request reaches the rows, whichever arrives first;
// rows that an answer holds again stay in place, only what changed is removed and inserted.
// A newest request that fails empties them and says why until the next answer. GUI thread.
#pragma once

#include "model/logentry.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPointer>
#include <QUuid>

#include <vector>

class AbstractBackendCommunicator;

class SystemLogProvider : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged)
    // The newest request is under way.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the newest request that ended brought no journal; empty once one did.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    enum Cause {
        User = Model::LogEntry::User,
        System = Model::LogEntry::System,
        Schedule = Model::LogEntry::Schedule,
    };
    Q_ENUM(Cause)

    enum Roles {
        TimeRole = Qt::UserRole + 1,
        CauseRole,
        UsernameRole,
        ActionRole,
        TimeStringRole,
    };

    // The communicator is the client's, from its context.
    explicit SystemLogProvider(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QDateTime from() const { return m_from; }
    void setFrom(const QDateTime &from);
    QDateTime to() const { return m_to; }
    void setTo(const QDateTime &to);
    bool loading() const { return m_loading; }
    QString failure() const { return m_failure; }

    // Asks for the journal between from and to; the rows change when the answer arrives.
    Q_INVOKABLE void update();

signals:
    void fromChanged();
    void toChanged();
    void loadingChanged();
    void failureChanged();

private slots:
    void updateLog(const std::vector<Model::LogEntry> &entries, const QUuid &id);
    void onLogFailed(const QUuid &id, const QString &reason);

private:
    QDateTime m_from;
    QDateTime m_to;
    QPointer<AbstractBackendCommunicator> m_communicator;
    std::vector<Model::LogEntry> m_entries;
    QUuid m_requestId;
    bool m_loading = false;
    QString m_failure;

    // Ends the newest request's wait with its rows and its failure (empty for an answer).
    void finish(const std::vector<Model::LogEntry> &entries, const QString &failure);
    // The rows become `entries`; those kept at either end keep their indexes.
    void replaceRows(const std::vector<Model::LogEntry> &entries);
};
