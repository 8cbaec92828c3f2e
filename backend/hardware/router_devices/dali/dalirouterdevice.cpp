// The connection, the line protocol, the request queue and the service commands of the
// DALI gateway. Lamps, levels, sensors and attachment are in dalilamps.cpp.
#include "hardware/router_devices/dali/dalirouterdevice.h"

#include "hardware/router_devices/dali/dalianswer.h"

#include "devices/deviceproperties.h"
#include "storage/clock.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <utility>

#include <QQmlEngine>

#include <algorithm>
#include <climits>
#include <mutex>

namespace {

QTimer *makeDaliTimer(QObject *owner, const char *name, int intervalMs, bool singleShot)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

void registerDaliRouterQmlType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<DaliRouterDevice>("tarvik.backend", 1, 0, "DaliRouterDevice");
    });
}

DaliRouterDevice::DaliRouterDevice(QObject *parent)
    : RouterDeviceBase(parent)
    , m_socket(new QTcpSocket(this))
{
    m_debug = qEnvironmentVariableIsSet("TARVIK_DALI_ETH_DEBUG")
              && qEnvironmentVariableIntValue("TARVIK_DALI_ETH_DEBUG") == 1;
    m_reconnectTimer = makeDaliTimer(this, "reconnectTimer", 0, false);
    m_retryTimer = makeDaliTimer(this, "retryTimer", 200, true);
    m_lampInitTimer = makeDaliTimer(this, "lampInitializationTimer", 100, true);
    m_replyTimer = makeDaliTimer(this, "replyTimer", 3000, true);
    m_levelTimerA = makeDaliTimer(this, "levelTimerA", 30, true);
    m_levelTimerB = makeDaliTimer(this, "levelTimerB", 500, true);
    m_levelTimerC = makeDaliTimer(this, "levelTimerC", 10000, false);
    m_lampServiceTimer = makeDaliTimer(this, "lampServiceTimer", 1000, false);
    m_sensorTimer = makeDaliTimer(this, "sensorTimer", 1000, true);
    m_keepAliveTimer = makeDaliTimer(this, "keepAliveTimer", 5000, false);
}

DaliRouterDevice::~DaliRouterDevice()
{
    disconnect(m_reconnectTimer, nullptr, this, nullptr);
    // No status, fault or handler may run from the teardown.
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    m_queue.clear();
}

void DaliRouterDevice::init(DevicesControllerBase *controller, FaultsController *faultsController,
                            const QVariantMap &persistentValues, const QVariantMap &stateValues,
                            const QUrl &url, const QUuid &uid, const QUuid &zoneUid, int version,
                            const Model::TypedValue &address, const QUuid &radioUid)
{
    RouterDeviceBase::init(controller, faultsController, persistentValues, stateValues, url, uid,
                           zoneUid, version, address, radioUid);
    connect(m_socket, &QTcpSocket::readyRead, this, &DaliRouterDevice::onReadyRead,
            Qt::UniqueConnection);
    connect(m_socket, &QTcpSocket::disconnected, this, &DaliRouterDevice::onDisconnected,
            Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::connected, this, &DaliRouterDevice::onConnected,
            Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DaliRouterDevice::onSocketError,
            Qt::QueuedConnection);
    connect(m_reconnectTimer, &QTimer::timeout, this, &DaliRouterDevice::reconnect,
            Qt::QueuedConnection);
    connect(m_retryTimer, &QTimer::timeout, this, &DaliRouterDevice::resendHead,
            Qt::QueuedConnection);
    connect(m_lampInitTimer, &QTimer::timeout, this, &DaliRouterDevice::initializeLamps,
            Qt::QueuedConnection);
    connect(m_replyTimer, &QTimer::timeout, this, &DaliRouterDevice::onReplyTimeout);
    for (QTimer *timer : {m_levelTimerA, m_levelTimerB}) {
        connect(timer, &QTimer::timeout, this, &DaliRouterDevice::updateLampLevels,
                Qt::QueuedConnection);
        connect(timer, &QTimer::timeout, m_levelTimerC, qOverload<>(&QTimer::start));
    }
    connect(m_levelTimerC, &QTimer::timeout, this, &DaliRouterDevice::updateLampLevels,
            Qt::QueuedConnection);
    connect(m_lampServiceTimer, &QTimer::timeout, this, &DaliRouterDevice::serviceLamps);
    connect(m_sensorTimer, &QTimer::timeout, this,
            &DaliRouterDevice::onLuxSensorRequestTimerTimeout);
    connect(m_keepAliveTimer, &QTimer::timeout, this, &DaliRouterDevice::requestTime);
}

void DaliRouterDevice::configure(const QVariantMap &params)
{
    const QString text = params.value(QStringLiteral("networkAddress")).toString().trimmed();
    // A bare host or host:port as users type it, read as the authority of a URL.
    const QUrl parsed(QStringLiteral("tcp://") + text);
    m_networkAddress = text.isEmpty() ? QString() : parsed.host(QUrl::FullyDecoded);
    m_port = text.isEmpty() || !parsed.isValid() ? defaultPort : parsed.port(defaultPort);
    m_reconnectAttempts = 0;
    m_socket->abort();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_networkAddress, quint16(m_port));
}

QString DaliRouterDevice::name() const
{
    return QStringLiteral("DALI Eth (%1)").arg(m_networkAddress);
}

bool DaliRouterDevice::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}


void DaliRouterDevice::writeState(const QString &name, const QVariant &value)
{
    if (DeviceProperties *state = stateData())
        state->write(name, value);
}

QVariant DaliRouterDevice::readState(const QString &name) const
{
    DeviceProperties *state = stateData();
    return state ? readQmlProperty(state, name) : QVariant();
}

void DaliRouterDevice::setStatus(Status status)
{
    m_status = status;
    writeState(QStringLiteral("status"), int(status));
}

// ---- connection ----

void DaliRouterDevice::reconnect()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->connectToHost(m_networkAddress, quint16(m_port));
}

void DaliRouterDevice::onSocketError()
{
    if (m_debug)
        qDebug().noquote() << name() << "Network error" << m_socket->errorString();
    onDisconnected();
}

void DaliRouterDevice::onDisconnected()
{
    if (m_debug && m_status != StatusDisconnected)
        qDebug().noquote() << name() << "Disconnected";
    logFault(Model::Fault::FaultCommunication, 0);
    abortAll();
    m_unansweredSends.clear();
    setStatus(StatusDisconnected);
    m_levelTimerC->stop();
    m_lampServiceTimer->stop();
    m_sensorTimer->stop();
    m_keepAliveTimer->stop();
    m_reconnectTimer->start(reconnectStepMs * m_reconnectAttempts);
    if (m_reconnectAttempts < maxReconnectAttempts)
        ++m_reconnectAttempts;
    notifyRouterDisconnected(true);
}

void DaliRouterDevice::dropWhileDisconnected()
{
    // The loss was already handled and a reconnection is planned: running the handling
    // again per dropped request would only push the next attempt further away.
    if (m_status == StatusDisconnected && m_reconnectTimer->isActive())
        return;
    onDisconnected();
}

void DaliRouterDevice::notifyRouterDisconnected(bool disconnected)
{
    // Slots may re-bind devices: walk copies.
    const QHash<int, RoutedDaliLamp> lamps = m_lamps;
    for (const RoutedDaliLamp &lamp : lamps) {
        for (const QUuid &uid : lamp.devices)
            emit deviceRouterDisconnected(uid, disconnected);
    }
    const QHash<int, RoutedDaliSensor> sensors = m_sensors;
    for (const RoutedDaliSensor &sensor : sensors) {
        for (const QUuid &uid : sensor.devices)
            emit deviceRouterDisconnected(uid, disconnected);
    }
}

void DaliRouterDevice::onConnected()
{
    if (m_debug)
        qDebug().noquote() << name() << "Connected";
    logFault(Model::Fault::FaultNone, 0);
    m_queueFaulted = false;
    // One short line waits for the answer to the last: nothing to gain from coalescing.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    abortAll();
    m_unansweredSends.clear();
    setStatus(StatusInitialization);
    m_reconnectAttempts = 0;
    m_reconnectTimer->stop();
    findBallasts();
    m_lampInitTimer->start(100);
    m_keepAliveTimer->start(5000);
    m_sensorTimer->start(100);
    notifyRouterDisconnected(false);
}

void DaliRouterDevice::onReadyRead()
{
    while (m_socket->canReadLine()) {
        const QByteArray line = m_socket->readLine().trimmed();
        if (m_debug)
            qDebug().noquote() << name() << "RX<<" << QString::fromUtf8(line);
        const std::optional<QVariantMap> answer = parseDaliAnswerLine(line);
        if (!answer)
            continue;
        handleAnswer(*answer);
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    if (m_socket->bytesAvailable() > maxLineLength) {
        qWarning().noquote() << name() << "closes the connection: the unit sent a line longer than"
                             << maxLineLength << "bytes";
        m_socket->abort();
    }
}

// ---- queue ----

void DaliRouterDevice::enqueue(const DaliRouterRequest &request)
{
    if (!isConnected()) {
        dropWhileDisconnected();
        return;
    }
    if (m_queue.size() >= queueLimit) {
        qWarning().noquote() << name() << "refuses a request: the queue holds" << m_queue.size()
                             << "requests";
        logFault(Model::Fault::FaultCommunication, 0);
        m_queueFaulted = true;
        return;
    }
    m_queue.push_back(request);
    if (m_queue.size() == 1)
        transmit();
}

void DaliRouterDevice::enqueueStatus(Status status)
{
    enqueue(DaliRouterRequest::fromSendHandler([this, status] { setStatus(status); }));
}

void DaliRouterDevice::transmit()
{
    if (m_queue.empty())
        return;
    if (!isConnected()) {
        dropWhileDisconnected();
        return;
    }
    // Handlers may enqueue or abort: work on a copy, never on a reference into the queue.
    const DaliRouterRequest head = m_queue.front();
    if (head.message.isEmpty()) {
        for (const auto &handler : head.onSend)
            handler();
        m_replyTimer->stop();
        sendNext();
        return;
    }
    // Answers carry only their command name, so an answer the unit still owes a timed-out
    // send of the same name could not be told from this request's own: this one waits
    // until that answer is no longer expected, and each answer then has one owner.
    const qint64 owedMs = owedAnswerWaitMs(head.replyCommands);
    if (owedMs > 0) {
        m_replyTimer->stop();
        m_headHeld = true;
        m_retryTimer->start(int(std::min<qint64>(owedMs, INT_MAX)));
        return;
    }
    m_headHeld = false;
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(head.message))
                                    .toJson(QJsonDocument::Compact);
    if (m_debug)
        qDebug().noquote() << name() << head.kind << ">>" << QString::fromUtf8(json);
    m_replyTimer->start(head.timeoutMs);
    m_keepAliveTimer->start(5000);
    m_socket->write(json + '\n');
    for (const auto &handler : head.onSend)
        handler();
}

void DaliRouterDevice::sendNext()
{
    if (m_queue.empty())
        return;
    m_queue.pop_front();
    if (!m_queue.empty())
        transmit();
}

void DaliRouterDevice::resendHead()
{
    if (!m_queue.empty())
        transmit();
}

qint64 DaliRouterDevice::owedAnswerWaitMs(const QSet<QString> &replyCommands)
{
    std::erase_if(m_unansweredSends,
                  [](const DaliOwedAnswer &send) { return send.expires.hasExpired(); });
    qint64 wait = 0;
    for (const DaliOwedAnswer &send : m_unansweredSends) {
        if (send.replyCommands.intersects(replyCommands))
            wait = std::max(wait, send.expires.remainingTime());
    }
    return wait;
}

void DaliRouterDevice::handleAnswer(const QVariantMap &answer)
{
    // Only an answer still owed is late: the expired sends are forgotten first.
    std::erase_if(m_unansweredSends,
                  [](const DaliOwedAnswer &send) { return send.expires.hasExpired(); });
    // A head that waits for an owed answer is not on the wire yet: nothing answers it.
    const QSet<QString> *onWire = m_headHeld || m_queue.empty() ? nullptr
                                                                 : &m_queue.front().replyCommands;
    const DaliAnswerMatch match = matchDaliAnswer(answer, m_unansweredSends, onWire);
    if (match.owner == DaliAnswerMatch::OwedSend) {
        m_unansweredSends.erase(m_unansweredSends.begin(),
                                m_unansweredSends.begin() + qsizetype(match.settledSends));
        return;
    }
    if (match.owner != DaliAnswerMatch::Head)
        return;
    // The unit answers again: a unit that stopped answering while its link stayed up filled
    // the queue, and it is not faulty any more.
    if (std::exchange(m_queueFaulted, false))
        logFault(Model::Fault::FaultNone, 0);
    const bool success = match.success;
    m_replyTimer->stop();
    DaliRouterRequest &head = m_queue.front();
    if (success) {
        if (head.onReply.isEmpty()) {
            sendNext();
            return;
        }
        const auto handlers = head.onReply;
        const int timeoutMs = head.timeoutMs;
        bool finished = true;
        for (const auto &handler : handlers)
            finished = handler(answer) && finished;
        if (finished)
            sendNext();
        else if (!m_queue.empty())
            m_replyTimer->start(timeoutMs);
        return;
    }
    if (head.retries > 0) {
        --head.retries;
        m_retryTimer->start(head.retryDelayMs);
        return;
    }
    const auto handlers = head.onFailure;
    for (const auto &handler : handlers)
        handler(answer);
    sendNext();
}

void DaliRouterDevice::onReplyTimeout()
{
    if (m_queue.empty())
        return;
    DaliRouterRequest &head = m_queue.front();
    // A late answer to a resent message answers the resend just as well.
    if (head.retries > 0) {
        --head.retries;
        transmit();
        return;
    }
    // The queue moves on; an answer the unit still owes this message must not be taken
    // for the answer of the next request of the same name.
    if (!head.message.isEmpty())
        m_unansweredSends.push_back({head.replyCommands, QDeadlineTimer(head.timeoutMs)});
    const auto handlers = head.onFailure;
    for (const auto &handler : handlers)
        handler({});
    sendNext();
}

void DaliRouterDevice::abortAll()
{
    m_headHeld = false;
    // Failure handlers may enqueue again; they land in the emptied queue's successor.
    std::deque<DaliRouterRequest> aborted;
    aborted.swap(m_queue);
    for (const DaliRouterRequest &request : aborted) {
        for (const auto &handler : request.onFailure)
            handler({});
    }
}

bool DaliRouterDevice::hasQueuedKind(int kind) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [kind](const DaliRouterRequest &r) { return r.kind == kind; });
}

bool DaliRouterDevice::hasQueuedKindFor(int kind, int address) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [kind, address](const DaliRouterRequest &r) {
        return r.kind == kind && r.targetsShortAddress(address);
    });
}

bool DaliRouterDevice::hasQueuedMessage(const QVariantMap &message) const
{
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&message](const DaliRouterRequest &r) { return r.message == message; });
}

// ---- service commands ----

void DaliRouterDevice::setRelay(bool on)
{
    enqueue(DaliRouterRequest(on ? QStringLiteral("setrelay") : QStringLiteral("resetrelay")));
}

void DaliRouterDevice::setRelvo16(const QUuid &, bool on)
{
    setRelay(on);
}

void DaliRouterDevice::setTime(const QDateTime &time)
{
    enqueue(DaliRouterRequest(QStringLiteral("settime"))
                    .setData(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
}

void DaliRouterDevice::requestTime()
{
    enqueue(DaliRouterRequest(QStringLiteral("gettime")).setRetries(0));
}

void DaliRouterDevice::forceAllOff()
{
    enqueue(DaliRouterRequest(QStringLiteral("dali-raw")).appendByte(255).appendByte(0));
}

void DaliRouterDevice::forceAllMax()
{
    enqueue(DaliRouterRequest(QStringLiteral("dali-raw")).appendByte(255).appendByte(5));
}

void DaliRouterDevice::reinitialize()
{
    if (!isConnected() || m_status <= StatusDaliLampTest)
        return;
    abortAll();
    setStatus(StatusInitialization);
    findBallasts();
    m_lampInitTimer->start(100);
}

void DaliRouterDevice::startDaliAddressSetup()
{
    const bool idle = m_status == StatusLampControl || m_status == StatusReady;
    if (m_addressSetupRunning || !idle)
        return;
    m_addressSetupRunning = true;
    writeState(QStringLiteral("availableBallasts"), QVariantList());
    enqueueStatus(StatusDaliSetup);
    const QString final = QStringLiteral("dali-initialization");
    enqueue(DaliRouterRequest(final)
                    .setReplyCommands({final, QStringLiteral("dali-initialization-feedback")})
                    .setTimeout(15000)
                    .setRetries(0)
                    .addReplyHandler([this, final](const QVariantMap &answer) {
                        if (answer.value(QStringLiteral("command")).toString() != final) {
                            QVariantList found =
                                    readState(QStringLiteral("availableBallasts")).toList();
                            if (const std::optional<uint> address = daliFoundBallastAddress(answer))
                                found.append(*address);
                            writeState(QStringLiteral("availableBallasts"), found);
                            return false;
                        }
                        m_addressSetupRunning = false;
                        m_lampInitTimer->start(100);
                        return true;
                    })
                    .addFailureHandler([this](const QVariantMap &) {
                        m_addressSetupRunning = false;
                        m_lampInitTimer->start(100);
                    }));
    enqueueStatus(StatusReady);
}

void DaliRouterDevice::startDaliAddressTest()
{
    const bool idle = m_status == StatusLampControl || m_status == StatusReady;
    if (m_addressTestRunning || !idle)
        return;
    m_addressTestRunning = true;
    enqueueStatus(StatusDaliLampTest);
    const QString final = QStringLiteral("dali-scanshortaddr");
    enqueue(DaliRouterRequest(final)
                    .setReplyCommands({final, QStringLiteral("dali-scanshortaddr-feedback")})
                    .setTimeout(10000)
                    .setRetries(0)
                    .addReplyHandler([this, final](const QVariantMap &answer) {
                        if (answer.value(QStringLiteral("command")).toString() != final) {
                            writeState(QStringLiteral("daliAddressTestCurrent"),
                                       daliTestedShortAddress(answer));
                            return false;
                        }
                        m_addressTestRunning = false;
                        writeState(QStringLiteral("daliAddressTestCurrent"), -1);
                        return true;
                    })
                    .addFailureHandler([this](const QVariantMap &) {
                        m_addressTestRunning = false;
                    }));
    enqueueStatus(StatusReady);
}
