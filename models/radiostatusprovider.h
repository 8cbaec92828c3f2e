// QML singleton "RadioStatusProvider": polls the server for the status of the radio and bus
// gateways on a timer (1000 ms, stopped at start) and answers the status of one gateway by
// its kind's text and index. It keeps the last reply and nothing else; the reply it shares
// with the gateway list model, so a poll by either updates both. GUI thread.
#pragma once

#include "model/radiostatus.h"

#include <QObject>
#include <QTimer>
#include <QVariant>

#include <vector>

class AbstractBackendCommunicator;

class RadioStatusProvider : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)

public:
    static constexpr int DefaultInterval = 1000;
    // Shorter periods, 0 among them, are raised to this: they would poll the server on
    // nearly every pass of the event loop.
    static constexpr int MinimumInterval = 100;

    explicit RadioStatusProvider(AbstractBackendCommunicator *communicator,
                                 QObject *parent = nullptr);

    bool running() const { return m_timer.isActive(); }
    // Starts (or restarts) with the current period, or stops; notifies on every write.
    void setRunning(bool running);
    int interval() const { return m_timer.interval(); }
    // A running timer restarts with the new period.
    void setInterval(int interval);

    // {"deviceType", "deviceIndex", "working", "lowPriorityLatency",
    // "normalPriorityLatency", "highPriorityLatency"} of the first record of that gateway in
    // the last reply; a closed gateway with no latency when the reply does not name it.
    Q_INVOKABLE QVariant statusFor(const QString &deviceType, int index) const;
    Q_INVOKABLE void start(int interval = DefaultInterval);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void update();

    const std::vector<Model::RadioStatus> &status() const { return m_status; }

public slots:
    void onStatusUpdated(const std::vector<Model::RadioStatus> &status);

signals:
    void runningChanged();
    void intervalChanged();
    void radioStatusChanged();

private:
    AbstractBackendCommunicator *m_communicator;
    QTimer m_timer;
    std::vector<Model::RadioStatus> m_status;
};
