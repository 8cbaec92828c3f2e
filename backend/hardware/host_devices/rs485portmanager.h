// Drives the serial ports of all RS485 buses of one server instance: one worker with its
// own thread per port id in use, shared by every host device that names the port and
// counted by use. Each packet carries its sender's line settings and reply wait, so
// senders with different settings share a bus packet by packet. The manager moves bytes
// only; its signals name the port id and the sender's id, and come from the workers'
// threads (portOpened also from acquirePort's caller). All public operations may be
// called from any thread.
#pragma once

#include "model/rs485portsettings.h"
#include "storage/clock.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QUuid>

#include <memory>
#include <vector>

struct SerialPortId;
class RS485PortWorker;

// One packet waiting for its turn on a bus.
struct RS485QueuedPacket
{
    bool hasData() const { return !data.isEmpty(); }

    QUuid sourceId; // the packet's id or the sending host device's id
    QByteArray data; // check sum included
    int waitMs = 0; // how long the line is watched for a reply after this packet
    bool replyExpected = false;
    // The reply is a frame ending with its CRC-16: it is collected until the check fits
    // (or the reply window passes), whatever pauses the line makes inside it.
    bool checkedReply = false;
    RS485PortSettings settings;
};

class RS485PortManager : public QObject
{
    Q_OBJECT

public:
    // A line that never falls silent gives at most this much per reply; the rest is read
    // as the next pass's input.
    static constexpr qsizetype maximumReplyBytes = 1024;

    // The clock counts the workers' long waits (the retry after a missing or unopenable
    // port, the least time between two reopens); line silences use the wall clock.
    explicit RS485PortManager(QObject *parent = nullptr, const Clock &clock = Clock::system());
    ~RS485PortManager() override;

    // Returns the port's new use count; the first user's settings open the port.
    int acquirePort(const QString &portId, const RS485PortSettings &settings);
    // Remaining use count; 0 when the worker was stopped; -1 when no worker serves the id.
    int releasePort(const QString &portId);
    int portUseCount(const QString &portId);

    // Where a packet joins the port's queue: at the back; at the back, then waiting as
    // enqueueAndWait does; or ahead of every packet still waiting.
    enum class Placement { Back, BackAndWait, Front };
    // False, queueing nothing, when no worker serves the id.
    bool submit(const QString &portId, RS485QueuedPacket packet, Placement placement);
    bool enqueue(const QString &portId, const QUuid &sourceId, const QByteArray &data,
                 int waitMs, bool replyExpected, const RS485PortSettings &settings);
    // As enqueue, then waits until the worker handled a packet or left its port, at most
    // 5000 ms. Further callers for the same port wait behind it.
    bool enqueueAndWait(const QString &portId, const QUuid &sourceId, const QByteArray &data,
                        int waitMs, bool replyExpected, const RS485PortSettings &settings);

signals:
    void portOpened(const QString &name);
    void portClosed(const QString &name);
    void dataSent(const QString &name, const QUuid &sourceId, const QByteArray &data,
                  bool replyExpected);
    void dataReceived(const QString &name, const QUuid &sourceId, const QByteArray &data);
    void dataNotReceived(const QString &name, const QUuid &sourceId,
                         const QByteArray &requestData);

private:
    // Under mutex.
    RS485PortWorker *findWorker(const SerialPortId &id) const;


    // Order: mutex, then a worker's enqueue mutex, then its queue mutex; or mutex, then a
    // worker's state mutex.
    QMutex mutex;
    std::vector<std::unique_ptr<RS485PortWorker>> workers; // guarded by mutex
    const bool debug;
    const Clock &clock;
};
