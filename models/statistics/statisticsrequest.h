// One statistics query of the client, known to its users as `StatisticsProvider::Request`: a
// period, (object uid, statistics type) pairs and a resolution. It asks the server for the
// hourly series and, where the resolution calls for it, the minute series, and joins the two
// replies into one result. GUI thread; replies arrive queued from the communicator.
#pragma once

#include "model/statistics.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <atomic>
#include <utility>
#include <vector>

class AbstractBackendCommunicator;

class StatisticsRequest : public QObject
{
    Q_OBJECT

public:
    using Entities = std::vector<std::pair<QUuid, QString>>;

    // `resolution` holds a `StatisticsProvider::Resolution`: Auto 0, Minute 1, Hour 2. The
    // communicator must outlive the request; nothing is sent before `start`.
    StatisticsRequest(AbstractBackendCommunicator *communicator, const QDateTime &from,
                      const QDateTime &to, const Entities &entities, int resolution);

    // Sends the series requests, the hourly one first.
    void start();
    // Gives the query up: it reports `discarded` at its next `start` or its next own reply
    // and never `received`.
    void discard();
    // Whether it was given up (or has delivered): it delivers nothing more.
    bool givenUp() const { return m_finished.load(); }

    // The joined result; complete once `received` has been emitted.
    const Model::Statistics &statistics() const { return m_statistics; }
    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    const Entities &entities() const { return m_entities; }
    int resolution() const { return m_resolution; }

    // Same period, resolution and entities in the same order; the communicator is not
    // compared.
    bool operator==(const StatisticsRequest &other) const;

    // The series a resolution asks for, in sending order.
    static std::vector<Model::Statistics::Resolution> seriesFor(int resolution,
                                                                const QDateTime &from,
                                                                const QDateTime &to);
    // Joins an hourly result (first) with a minute result (second): a series found in both
    // keeps its hourly samples up to the first minute sample, then every minute sample.
    static Model::Statistics merge(const Model::Statistics &hourly,
                                   const Model::Statistics &minute);

signals:
    // The request touches none of its members after emitting either: the receiver may
    // delete it there.
    void discarded(StatisticsRequest *request);
    void received(StatisticsRequest *request);

private slots:
    void onReplyReceived(const Model::Statistics &data, const QUuid &id);

private:
    QPointer<AbstractBackendCommunicator> m_communicator;
    QDateTime m_from;
    QDateTime m_to;
    Entities m_entities;
    int m_resolution = 0;
    std::atomic<bool> m_finished{false};
    QHash<QUuid, Model::Statistics::Resolution> m_pending;
    Model::Statistics m_statistics;
};
