// The figures of the statistics overview's "system info" block: how many plan parts, zones
// and devices of the client's data cache the logged-in user may see (kept current without
// any request, and counted again when the whitelist changes), and the
// span and sizes of the server's statistics store, fetched when QML calls `refresh()`.
// GUI thread.
#pragma once

#include "model/statisticsinfo.h"
#include "models/planitems.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantMap>


class AbstractBackendCommunicator;

class StatisticsInfoProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int devicesCount READ devicesCount NOTIFY shopInfoUpdated)
    Q_PROPERTY(int partsCount READ partsCount NOTIFY shopInfoUpdated)
    Q_PROPERTY(int zonesCount READ zonesCount NOTIFY shopInfoUpdated)
    Q_PROPERTY(QVariantMap countByUrl READ countByUrl NOTIFY shopInfoUpdated)
    Q_PROPERTY(QDateTime statisticsStart READ statisticsStart NOTIFY statisticsInfoUpdated)
    Q_PROPERTY(QDateTime statisticsEnd READ statisticsEnd NOTIFY statisticsInfoUpdated)
    Q_PROPERTY(double databaseSizeMb READ databaseSizeMb NOTIFY statisticsInfoUpdated)
    Q_PROPERTY(double logSizeMb READ logSizeMb NOTIFY statisticsInfoUpdated)
    Q_PROPERTY(double availableSpaceMb READ availableSpaceMb NOTIFY statisticsInfoUpdated)
    // Why the last refresh brought no figures (those shown are then of an earlier one);
    // empty once one did.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    // The communicator is the client's, from its context.
    explicit StatisticsInfoProvider(QObject *parent = nullptr);

    int devicesCount() const { return m_devicesCount; }
    int partsCount() const { return m_partsCount; }
    int zonesCount() const { return m_zonesCount; }
    QVariantMap countByUrl() const { return m_countByUrl; }
    QDateTime statisticsStart() const { return m_statisticsStart; }
    QDateTime statisticsEnd() const { return m_statisticsEnd; }
    double databaseSizeMb() const { return m_databaseSizeMb; }
    double logSizeMb() const { return m_logSizeMb; }
    double availableSpaceMb() const { return m_availableSpaceMb; }
    QString failure() const { return m_failure; }

    // Asks the server for the statistics store's figures; they change when it answers.
    Q_INVOKABLE void refresh();

    // Megabytes of 1024 × 1024 bytes; the part below one KiB is dropped first.
    static double megabytes(qint64 bytes);

signals:
    void shopInfoUpdated() const;
    void statisticsInfoUpdated() const;
    void failureChanged() const;

private:
    // Counts the cache's lists again, through the user's whitelist.
    void recount();
    void applyStatisticsInfo(const Model::StatisticsInfo &info);

    QPointer<AbstractBackendCommunicator> m_communicator;
    PlanItems::AccessFilter m_access;
    int m_devicesCount = 0;
    int m_partsCount = 0;
    int m_zonesCount = 0;
    QVariantMap m_countByUrl;
    QDateTime m_statisticsStart;
    QDateTime m_statisticsEnd;
    double m_databaseSizeMb = 0;
    double m_logSizeMb = 0;
    double m_availableSpaceMb = 0;
    QString m_failure;
};
