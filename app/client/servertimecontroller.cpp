#include "app/client/servertimecontroller.h"

#include "communicator/abstractbackendcommunicator.h"
#include "models/saveanswer.h"

#include <QVariantList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

ServerTimeController::ServerTimeController(AbstractBackendCommunicator *communicator,
                                           QObject *parent)
    : QObject(parent)
    , m_communicator(communicator)
{
    connect(&m_timer, &QTimer::timeout, this, &ServerTimeController::tick);
    connect(this, &ServerTimeController::timeChanged, this,
            &ServerTimeController::updateTimeString);
    connect(m_communicator, &AbstractBackendCommunicator::timeReceived, this,
            &ServerTimeController::onTimeReceived);
    connect(m_communicator, &AbstractBackendCommunicator::systemTimeReceived, this,
            &ServerTimeController::onSystemTimeReceived);
    connect(m_communicator, &AbstractBackendCommunicator::statusChanged, this,
            [this](AbstractBackendCommunicator::Status status) {
                if (status == AbstractBackendCommunicator::Connected || !m_timeInfoReceived)
                    return;
                m_timeInfoReceived = false;
                emit timeInfoChanged();
            });
    // The screen reads a complete map before the server has told anything.
    takeTimeInfo(Model::TimeInfo(QDateTime::currentDateTimeUtc(), u"UTC"_s, false, {}), false);
    m_timer.setInterval(TickIntervalMs);
}

void ServerTimeController::onTimeReceived(const QDateTime &time)
{
    // Restarted, so that the next tick comes a whole second after the server's time.
    m_timer.stop();
    m_time = time;
    emit timeChanged();
    m_timer.start();
}

void ServerTimeController::tick()
{
    m_time = m_time.addSecs(1);
    emit timeChanged();
}

void ServerTimeController::updateTimeString()
{
    m_timeString = m_time.toString(u"HH:mm dd.MM.yyyy"_s);
    emit timeStringChanged();
}

void ServerTimeController::onSystemTimeReceived(const Model::TimeInfo &info)
{
    takeTimeInfo(info, true);
}

void ServerTimeController::takeTimeInfo(const Model::TimeInfo &info, bool received)
{
    QVariantList zones;
    zones.reserve(qsizetype(info.timezonesList.size()));
    for (const QString &zone : info.timezonesList)
        zones.append(zone);
    m_timeInfo = QVariantMap{{u"time"_s, info.time},
                             {u"timezone"_s, info.timezone},
                             {u"ntp"_s, info.ntp},
                             {u"timezonesList"_s, zones}};
    m_timeInfoReceived = received;
    emit timeInfoChanged();
}

void ServerTimeController::setTime(const QDateTime &time, const QString &timezone, bool ntp,
                                   const QJSValue &callback, const QJSValue &refused)
{
    // Every save is answered, one never sent or ended with the client too: a late answer
    // calls no script whose engine is gone.
    const auto call = [](const QJSValue &function) { SaveAnswer::callScript(function); };
    m_communicator->setSystemTime(
            Model::TimeInfo(time, timezone, ntp, {}), [callback, call] { call(callback); },
            [refused, call] { call(refused); });
}

void ServerTimeController::refreshTimeInfo()
{
    // From this thread: the communicator's tables and sockets belong to it.
    m_communicator->getSystemTime();
}
