#include "hardware/router_devices/routerdevice.h"

#include "model/fault.h"

#include <QDebug>
#include <QTimer>

template<typename Request, typename Reply>
RouterDevice<Request, Reply>::RouterDevice(QObject *parent)
    : RouterDeviceBase(parent)
    , sendTimer(new QTimer(this))
{
    sendTimer->setSingleShot(true);
    // Queued: the next transmission leaves the current call (a completion inside
    // transmit, a batch just formed) before it starts.
    QObject::connect(sendTimer, &QTimer::timeout, this, [this] { sendNext(); },
                     Qt::QueuedConnection);
    QObject::connect(this, &RouterDeviceBase::connected, this, [this] { onConnected(); },
                     Qt::DirectConnection);
    QObject::connect(this, &RouterDeviceBase::disconnected, this, [this] { onDisconnected(); },
                     Qt::DirectConnection);
}

template<typename Request, typename Reply>
RouterDevice<Request, Reply>::~RouterDevice()
{
    sendTimer->stop();
    QObject::disconnect(sendTimer, nullptr, this, nullptr);
}

template<typename Request, typename Reply>
bool RouterDevice<Request, Reply>::acceptPending(std::size_t count)
{
    if (pending.size() + count <= pendingLimit)
        return true;
    qWarning().noquote() << name() << "refuses" << count << "requests: the queue already holds"
                         << pending.size();
    raiseQueueFault();
    return false;
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::raiseQueueFault()
{
    queueFaulted = true;
    logFault(Model::Fault::FaultCommunication, 0);
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::enqueue(const Request &request)
{
    if (!isConnected()) {
        abortAll();
        return;
    }
    if (!acceptPending(1))
        return;
    pending.push_back(request);
    processQueue();
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::enqueue(const std::vector<Request> &requests)
{
    if (!isConnected()) {
        abortAll();
        return;
    }
    if (requests.empty() || !acceptPending(requests.size()))
        return;
    pending.insert(pending.end(), requests.begin(), requests.end());
    processQueue();
}

template<typename Request, typename Reply>
bool RouterDevice<Request, Reply>::processQueue()
{
    if (!isConnected()) {
        abortAll();
        return false;
    }
    if (!inFlight.empty() || pending.empty())
        return true;
    inFlight.push_back(std::move(pending.front()));
    pending.pop_front();
    attempts = 0;
    sendTimer->start(0);
    return true;
}

template<typename Request, typename Reply>
bool RouterDevice<Request, Reply>::processPriorityQueue()
{
    if (!isConnected()) {
        abortAll();
        return false;
    }
    if (!inFlight.empty() || pending.empty())
        return true;
    takePriorityBatch(pending, inFlight);
    attempts = 0;
    sendTimer->start(0);
    return true;
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::sendNext()
{
    if (inFlight.empty())
        return;
    // A copy: a completion that runs inside transmit may remove the head.
    const Request head = inFlight.front();
    if (attempts >= sendAttempts()) {
        failRequest(head);
        return;
    }
    ++attempts;
    sendTimer->start(timeBudgetMs(head));
    if (traceEnabled) {
        qDebug().noquote() << name() << "TX>>" << head.address << uint(head.tag)
                           << traceablePayload(head).toHex(' ');
    }
    transmit(head);
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::onPacketSent(const PacketData &packet)
{
    for (const Request &request : inFlight) {
        if (request.uid == packet.id) {
            // A copy: completion erases the entry.
            const Request found = request;
            completeRequest(found);
            return;
        }
    }
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::confirmSent(const PacketData &packet)
{
    if (queueFaulted && isConnected()) {
        queueFaulted = false;
        logFault(Model::Fault::FaultNone, 0);
    }
    onPacketSent(packet);
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::completeRequest(const Request &request)
{
    if (request.callback)
        request.callback();
    // The head leaves with the request: the next head has all its attempts.
    if (!inFlight.empty() && inFlight.front().uid == request.uid)
        attempts = 0;
    std::erase_if(inFlight, [&request](const Request &r) { return r.uid == request.uid; });
    if (!inFlight.empty())
        sendTimer->start(0);
    else
        processQueue();
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::failRequest(const Request &request)
{
    onRequestFailed(request);
    completeRequest(request);
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::onRequestFailed(const Request &request)
{
    qWarning().noquote() << name() << "gave up the request" << request.uid.toString()
                         << "to address" << request.address << "with tag" << uint(request.tag)
                         << "after" << sendAttempts() << "unconfirmed transmissions";
    raiseQueueFault();
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::abortAll()
{
    clearQueue();
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::clearQueue()
{
    pending.clear();
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::onConnected()
{
}

template<typename Request, typename Reply>
void RouterDevice<Request, Reply>::onDisconnected()
{
    abortAll();
}

template class RouterDevice<MRFRouterRequest, QByteArray>;
