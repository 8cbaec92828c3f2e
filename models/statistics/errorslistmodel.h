// The errors the client reports to its user until they have been seen: failures the
// communicator reports and errors QML screens log themselves. The newest stays available
// as `lastError` after the user has read them all.
#pragma once

#include "model/result.h"

#include <QAbstractListModel>
#include <QVariant>

#include <vector>

class ErrorsListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY haveUnreadChanged)
    Q_PROPERTY(QVariantList unreadErrors READ unreadErrors NOTIFY unreadErrorsChanged)
    Q_PROPERTY(bool haveUnread READ haveUnread NOTIFY haveUnreadChanged)

public:
    struct ErrorItem
    {
        QString code;
        QString title;
        QString detail;
    };

    enum Roles {
        CodeRole = Qt::UserRole + 1,
        TitleRole,
        DetailRole,
        UnreadRole,
    };

    explicit ErrorsListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariant lastError() const { return m_lastError; }
    // The distinct titles, in order of first appearance, one a line.
    QString summary() const;
    QVariantList unreadErrors() const;
    bool haveUnread() const { return !m_entries.empty(); }

    Q_INVOKABLE void logError(const QString &code, const QString &title, const QString &detail);
    Q_INVOKABLE void logError(const QString &code, const QString &title);
    // Forgets every entry; the last error stays.
    Q_INVOKABLE void readAll();

    // Connected to the communicator's errorsReceived: all errors in one insertion.
    void onErrorsReceived(const std::vector<Model::Result::Error> &errors);

signals:
    void newError();
    void lastErrorChanged();
    void haveUnreadChanged();
    void unreadErrorsChanged();

private:
    void updateLastError();

    QVariant m_lastError;
    std::vector<ErrorItem> m_entries;
};
