// The BACnet/IP device's protocol handling: takes one received UDP datagram, checks and
// decodes its BVLC, NPDU and APDU layers and answers the services this device offers
// (ReadProperty, ReadPropertyMultiple, WriteProperty, WritePropertyMultiple, Who-Is,
// Who-Has and, when offered, TimeSynchronization) from its object database. Other confirmed
// services are rejected, other unconfirmed ones ignored, malformed frames dropped or
// rejected. Owns no socket: the datalink sends what it returns. Not thread-safe: used by
// the BACnet server thread only.
#pragma once

#include "integration/bacnet/bacnetobjects.h"

#include <functional>
#include <optional>
#include <utility>

namespace Bacnet {

struct Datagram
{
    // For broadcasts the datalink chooses the address and port.
    bool broadcast = false;
    quint32 address = 0; // IPv4, host order
    quint16 port = 0;
    QByteArray data;
};

class Device
{
public:
    explicit Device(ObjectDatabase &objects)
        : m_objects(objects)
    { }

    // Called for a valid TimeSynchronization while it is set; the values are as received.
    std::function<void(const Date &date, const Time &time)> timeSynchronization;

    // The frames to send in answer to one datagram received from `address`:`port`.
    std::vector<Datagram> handle(const QByteArray &datagram, quint32 address, quint16 port);
    // An I-Am of this device for everyone on the network.
    Datagram iAmBroadcast() const;
    // The device's address as seen from beyond a NAT router: a Forwarded-NPDU that a BBMD
    // sends back from this address is the device's own broadcast and is not answered.
    void setGlobalAddress(quint32 address, quint16 port);

private:
    struct Route
    {
        bool remote = false;
        quint16 network = 0;
        QByteArray mac;
    };

    std::vector<Datagram> handleNpdu(const char *data, qsizetype size, bool broadcast,
                                     quint32 address, quint16 port);
    std::optional<QByteArray> confirmed(const char *data, qsizetype size);
    void unconfirmed(const char *data, qsizetype size, bool broadcast, const Route &route,
                     quint32 address, quint16 port, std::vector<Datagram> &out);

    QByteArray readProperty(quint8 invokeId, Reader &request, qsizetype maxApdu);
    QByteArray readPropertyMultiple(quint8 invokeId, Reader &request, qsizetype maxApdu);
    QByteArray writeProperty(quint8 invokeId, Reader &request);
    QByteArray writePropertyMultiple(quint8 invokeId, Reader &request);

    QByteArray iAm() const;
    static QByteArray frame(quint8 function, const Route &route, const QByteArray &apdu);

    ObjectDatabase &m_objects;
    std::optional<std::pair<quint32, quint16>> m_globalAddress;
};

} // namespace Bacnet
