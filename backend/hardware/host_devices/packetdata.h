// One unit of traffic between a radio gateway and its host port: the bytes, the gateway
// request they belong to, and whether an answer is awaited. A plain value that travels
// in queued signals between the ports' worker threads and the gateways.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QUuid>

struct PacketData
{
    PacketData() = default;
    // A packet built this way awaits a reply.
    PacketData(const QUuid &id, const QByteArray &data)
        : id(id)
        , data(data)
        , replyExpected(true)
    { }
    PacketData(const QUuid &id, const QByteArray &data, bool replyExpected)
        : id(id)
        , data(data)
        , replyExpected(replyExpected)
    { }

    bool operator==(const PacketData &other) const = default;

    bool isValid() const { return !data.isEmpty(); }

    QUuid id; // null when the bytes belong to no request
    QByteArray data;
    bool replyExpected = false;
};

Q_DECLARE_METATYPE(PacketData)
