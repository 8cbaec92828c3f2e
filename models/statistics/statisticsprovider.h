// The QML element that fetches measured statistics of a set of objects over a period: QML
// sets the period, resolution, objects and types, calls `requestStatistics()` and receives
// the result as a variant map (`statisticsReceived`); native users take the same result as
// `Model::Statistics` (`rawStatisticsReceived`). Only the newest query delivers; a query that
// repeats the running one is dropped. GUI thread.
#pragma once

#include "model/statistics.h"
#include "models/statistics/statisticsrequest.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <vector>

class AbstractBackendCommunicator;
class Clock;

class StatisticsProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(int resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(int resolutionSeconds READ resolutionSeconds NOTIFY resolutionSecondsChanged)
    Q_PROPERTY(QStringList objects READ objects WRITE setObjects NOTIFY objectsChanged)
    Q_PROPERTY(QStringList types READ types WRITE setTypes NOTIFY typesChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the last delivered result is incomplete; empty when its query succeeded. Lets a view
    // keep what it shows when a query failed, rather than take the result for an empty period.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)

public:
    using Request = StatisticsRequest;

    enum Resolution {
        Auto = 0,
        Minute = 1,
        Hour = 2,
    };
    Q_ENUM(Resolution)

    // The communicator is the client's, from its context; `clock` (which must outlive the
    // provider) gives "now" for the Auto resolution's step.
    explicit StatisticsProvider(QObject *parent = nullptr);
    StatisticsProvider(QObject *parent, const Clock &clock);
    ~StatisticsProvider() override;

    QDateTime from() const { return m_from; }
    void setFrom(const QDateTime &from);
    QDateTime to() const { return m_to; }
    void setTo(const QDateTime &to);
    int resolution() const { return m_resolution; }
    void setResolution(int resolution);
    // Seconds per sample for the current settings; 0 for a resolution outside the enumeration.
    int resolutionSeconds() const;
    // The uids in braces; a text that is no uid was kept as the null uid.
    QStringList objects() const;
    void setObjects(const QStringList &objects);
    QStringList types() const { return m_types; }
    void setTypes(const QStringList &types);
    bool loading() const { return m_loading; }
    QString failure() const { return m_failure; }

public slots:
    void requestStatistics();

signals:
    void fromChanged();
    void toChanged();
    void resolutionChanged();
    void resolutionSecondsChanged();
    void objectsChanged();
    void typesChanged();
    void statisticsReceived(const QVariant &statistics);
    void rawStatisticsReceived(const Model::Statistics &statistics);
    void loadingChanged();
    void failureChanged();

private slots:
    void onStatisticsReceived(StatisticsProvider::Request *request);
    void onDiscarded(StatisticsProvider::Request *request);

private:
    void deliver(const Model::Statistics &statistics);
    std::unique_ptr<Request> takeRequest(Request *request);

    QPointer<AbstractBackendCommunicator> m_communicator;
    const Clock &m_clock;
    QDateTime m_from;
    QDateTime m_to;
    int m_resolution = Auto;
    std::vector<QUuid> m_objects;
    QStringList m_types;
    bool m_loading = false;
    QString m_failure;
    // In starting order; every one but the last has been discarded. Once the last has
    // delivered and left, those that stay (waiting for their replies) all have.
    std::vector<std::unique_ptr<Request>> m_requests;
};
