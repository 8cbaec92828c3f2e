/*
 * Keeps a displayed clock running by counting seconds in the GUI thread, while pool tasks run the
 * programs that query or set the system's time. Each task holds its own reference to the shared
 * host and hands its result to the host's relay; this object's fields are touched only by the
 * posted functions, not by the tasks themselves. Destruction detaches the relay, since tasks may
 * still be running then.
 */
#include "app/client/clienttimecontroller.h"

#include "app/client/guithreadrelay.h"
#include "app/client/programpool.h"
#include "system/processes.h"
#include "system/timedatecontroller.h"

#include <QDebug>
#include <QThreadPool>
#include <QTimeZone>

#include <atomic>
#include <optional>

using namespace Qt::StringLiterals;

struct ClientTimeController::Host
{
    Host(std::shared_ptr<CommandRunner> commands, QObject *receiver)
        : processes(std::move(commands))
        , timedate(processes)
        , relay(receiver)
    { }

    // Has to be declared before `timedate`, which is constructed from it: members are initialised
    // in the order of declaration.
    Processes processes;
    TimedateController timedate;
    // Read by refresh tasks, written by the availability task.
    std::atomic<bool> available = false;
    GuiThreadRelay relay;
};

ClientTimeController::ClientTimeController(QObject *parent,
                                           std::shared_ptr<CommandRunner> commands)
    : QObject(parent)
    , m_host(std::make_shared<Host>(std::move(commands), this))
{
    const QDateTime now = QDateTime::currentDateTime();
    m_timeInfo = localTimeInfo(now);
    m_time = now;
    refreshTimeInfo();

    connect(&m_tickTimer, &QTimer::timeout, this, &ClientTimeController::tick);
    m_tickTimer.start(TickIntervalMs);

    pool()->start([host = m_host, this] {
        // `which` exits with 0 only when it finds the program on the search path.
        const bool available = host->processes.execute(u"which"_s, {u"timedatectl"_s}) == 0;
        host->available = available;
        host->relay.post([this, available] {
            m_available = available;
            emit availableChanged();
        });
    });
}

ClientTimeController::~ClientTimeController()
{
    // Posted functions hold a plain pointer to this object, so the relay is cut off before the
    // members go. The host lives on until the last task drops its reference.
    m_host->relay.detach();
}

QThreadPool *ClientTimeController::pool()
{
    // Room for a held availability check, refresh and set at once, and one more.
    return programPool(u"ClientTimeController"_s, 4);
}

QString ClientTimeController::timeString() const
{
    return m_time.toString(u"HH:mm dd.MM.yyyy"_s);
}

QVariantMap ClientTimeController::localTimeInfo(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The offset's integer division drops part hours toward zero: +05:30 is 19800 seconds and
    // gives 5, -03:30 gives -3.
    return {{u"time"_s, local.time().toString(Qt::ISODate)},
            {u"date"_s, local.date().toString(Qt::ISODate)},
            {u"datetime"_s, QDateTime(local.date(), local.time()).toString(Qt::ISODate)},
            // Text, not bytes: QML would see a byte array as an ArrayBuffer.
            {u"timezone"_s, QString::fromUtf8(QTimeZone::systemTimeZoneId())},
            {u"timezoneString"_s, QString()},
            {u"timezonesList"_s, QVariantList()},
            {u"timezoneOffset"_s, int(zone.offsetFromUtc(now) / 3600)},
            {u"ntp"_s, false}};
}

void ClientTimeController::refreshTimeInfo()
{
    QTimer::singleShot(RefreshDelay, this, &ClientTimeController::startRefresh);
}

void ClientTimeController::startRefresh()
{
    pool()->start([host = m_host, this] {
        const QDateTime now = QDateTime::currentDateTime();
        std::optional<QVariant> map;
        // While the flag is false, because the tool is absent or the check has not ended yet, the
        // map stays empty: the refresh then corrects the clock and leaves the time information as
        // it was.
        if (host->available)
            map = host->timedate.timeInfoMap(now);
        host->relay.post([this, now, map] {
            m_time = now;
            if (map) {
                m_timeInfo = *map;
                m_timeInfoReceived = true;
            }
            emit timeInfoChanged();
        });
    });
}

void ClientTimeController::tick()
{
    // Counts on without asking the system, so a change of the system's clock shows only after a
    // refresh.
    m_time = m_time.addSecs(1);
    emit timeChanged();
    emit timeStringChanged();
}

void ClientTimeController::setTime(const QDateTime &time, const QString &timezone, bool ntp,
                                   const QJSValue &callback)
{
    const quint64 key = m_nextCallback++;
    if (callback.isCallable())
        m_callbacks.insert(key, callback);
    const Model::TimeInfo info(time, timezone, ntp);
    pool()->start([host = m_host, this, info, key] {
        // In the order that keeps a synchronising clock from taking the new time back.
        const QStringList failed = host->timedate.setTimeDate(info);
        if (!failed.isEmpty())
            qWarning().noquote() << "Setting the time failed at:" << failed.join(u", "_s);
        host->relay.post([this, key, failed, info] {
            // Taken in either outcome, so a failure leaves no callback behind. A key without a
            // stored callback yields an undefined value, which is not callable.
            const QJSValue callback = m_callbacks.take(key);
            if (!failed.isEmpty())
                emit setTimeFailed(TimedateController::failureTexts(failed, info).join(u"; "_s));
            else if (callback.isCallable())
                callback.call();
        });
    });
}
