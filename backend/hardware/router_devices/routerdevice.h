// The request queue of the radio gateways: requests wait in `pending`, a batch moves to
// `inFlight`, and its head goes to the transport until the transport's host port reports
// the packet as sent. A head that is never confirmed goes out again after each time
// budget and fails after sendAttempts() transmissions of that queued entry (copies that
// share a uid count apart), so the queue moves on. A transport
// is whatever delivers the bytes (a host port, a simulation, a test). Lives in the
// gateway's thread; no lock.
#pragma once

#include "hardware/host_devices/packetdata.h"
#include "hardware/router_devices/mrfrouterrequest.h"
#include "hardware/router_devices/routerdevicebase.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

class QTimer;

template<typename Request, typename Reply>
class RouterDevice : public RouterDeviceBase
{
public:
    // Requests beyond this many waiting are refused with a warning and a fault.
    static constexpr std::size_t pendingLimit = 4096;
    // Transmissions of one head before it fails.
    static constexpr int defaultSendAttempts = 5;

    explicit RouterDevice(QObject *parent = nullptr);
    ~RouterDevice() override;

    // The transport's link to its host port is usable.
    virtual bool isConnected() const = 0;
    // Frames the request and hands the packet (carrying the request's uid) to the port.
    virtual void transmit(const Request &request) = 0;
    // Display name for trace lines.
    virtual QString name() const = 0;
    // Milliseconds allowed per transmission before the head goes out again.
    virtual int timeBudgetMs(const Request &request) = 0;

    // Queue requests; while disconnected they are dropped and pending is emptied.
    virtual void enqueue(const Request &request);
    virtual void enqueue(const std::vector<Request> &requests);
    // Transmits the head of the batch, or fails it once it has used its attempts.
    virtual void sendNext();
    // Forms the next batch when none is in flight; false while disconnected.
    virtual bool processQueue();
    virtual void completeRequest(const Request &request);
    // Reports the request with onRequestFailed, then completes it.
    virtual void failRequest(const Request &request);
    virtual void abortAll();
    virtual void clearQueue();
    virtual void onConnected();
    virtual void onDisconnected();
    // The port reported a packet as sent, or the transport could not hand it over: the
    // request with the packet's uid completes. Late and foreign reports are ignored.
    void onPacketSent(const PacketData &packet);
    // The port confirmed the packet on the wire: as onPacketSent, and a fault the queue
    // raised itself (a give-up, a refusal) is cleared, since sends go through again.
    void confirmSent(const PacketData &packet);

    const std::deque<Request> &pendingRequests() const { return pending; }
    const std::deque<Request> &inFlightRequests() const { return inFlight; }

protected:
    virtual int sendAttempts() const { return defaultSendAttempts; }
    // Default: a warning naming the request (never its bytes) and FaultCommunication on
    // the gateway.
    virtual void onRequestFailed(const Request &request);
    // The radio engine's batch: two of the most urgent class and one more.
    bool processPriorityQueue();
    // Trace lines "TX>>" of transmitted requests; off unless the transport switches
    // them on from its debug variable.
    void setTraceEnabled(bool enabled) { traceEnabled = enabled; }

    std::deque<Request> pending;
    std::deque<Request> inFlight;
    QTimer *sendTimer = nullptr;

private:
    bool acceptPending(std::size_t count);

    void raiseQueueFault();

    bool traceEnabled = false;
    // Transmissions of the entry now at the head of inFlight; reset whenever another
    // entry becomes the head (copies of one request share its uid, so the uid cannot
    // tell them apart).
    int attempts = 0;
    // The gateway's communication fault was raised by the queue, not by the link.
    bool queueFaulted = false;
};

extern template class RouterDevice<MRFRouterRequest, QByteArray>;
