/*
 * Keeps the last status reply and hands out single records of it as maps. Replies come by signal,
 * whoever asked for them, and replace the stored list whole. The timer only sends requests, so
 * statusFor answers from the previous reply until the next one arrives, also while the timer is
 * stopped.
 */
#include "models/radiostatusprovider.h"

#include "communicator/abstractbackendcommunicator.h"

#include <QVariantMap>

#include <algorithm>

RadioStatusProvider::RadioStatusProvider(AbstractBackendCommunicator *communicator, QObject *parent)
    : QObject(parent)
    , m_communicator(communicator)
{
    m_timer.setInterval(DefaultInterval);
    connect(&m_timer, &QTimer::timeout, this, &RadioStatusProvider::update);
    connect(communicator, &AbstractBackendCommunicator::radioStatusReceived, this,
            &RadioStatusProvider::onStatusUpdated);
}

void RadioStatusProvider::setRunning(bool running)
{
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    emit runningChanged();
}

void RadioStatusProvider::setInterval(int interval)
{
    // Raised before the comparison, so writing 20 while the period is already 100 changes nothing
    // and emits nothing.
    interval = std::max(interval, MinimumInterval);
    if (interval == m_timer.interval())
        return;
    m_timer.setInterval(interval);
    emit intervalChanged();
}

QVariant RadioStatusProvider::statusFor(const QString &deviceType, int index) const
{
    const Model::RadioType type = Model::radioTypeFromString(deviceType);
    const auto found = std::find_if(
            m_status.begin(), m_status.end(), [type, index](const Model::RadioStatus &status) {
                return status.deviceType == type && status.deviceIndex == index;
            });
    const Model::RadioStatus status
            = found != m_status.end() ? *found : Model::RadioStatus(type, index, false, 0, 0, 0);
    return QVariantMap{
            {QStringLiteral("deviceType"), Model::radioTypeToString(status.deviceType)},
            {QStringLiteral("deviceIndex"), uint(status.deviceIndex)},
            {QStringLiteral("working"), status.deviceOpen},
            {QStringLiteral("lowPriorityLatency"), uint(status.lowQueueLatency)},
            {QStringLiteral("normalPriorityLatency"), uint(status.normalQueueLatency)},
            {QStringLiteral("highPriorityLatency"), uint(status.highQueueLatency)},
    };
}

// The first request goes out one full period after the start; a caller that needs figures sooner
// also calls update().
void RadioStatusProvider::start(int interval)
{
    // The period changes without intervalChanged, as a start is no setting of it.
    m_timer.start(std::max(interval, MinimumInterval));
    emit runningChanged();
}

void RadioStatusProvider::stop()
{
    m_timer.stop();
    emit runningChanged();
}

void RadioStatusProvider::update()
{
    m_communicator->getRadioStatus();
}

void RadioStatusProvider::onStatusUpdated(const std::vector<Model::RadioStatus> &status)
{
    // Replaced, not merged: a gateway missing from the new reply reads as closed in statusFor
    // instead of keeping its old figures.
    m_status = status;
    emit radioStatusChanged();
}
