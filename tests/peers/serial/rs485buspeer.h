// The devices of an RS485 bus as the host sees them through its serial port: every frame
// the host writes is recorded with the line settings it went out with, and a request
// with a scripted answer is answered, possibly in several chunks with silences between
// them, as slow bus devices do.
#pragma once

#include "serialwirepeer.h"

#include <QHash>
#include <QList>

struct BusFrame
{
    QByteArray bytes;
    PeerLineSettings line;
};

class RS485BusPeer final : public SerialWirePeer
{
public:
    RS485BusPeer();
    ~RS485BusPeer() override;

    // The chunks are written in order, gapMs of silence apart, each time the request
    // arrives exactly.
    void setReply(const QByteArray &request, const QList<QByteArray> &chunks, int gapMs = 0);
    QList<BusFrame> frames() const;
    int frameCount() const;
    // Every byte the line carried, in order. Frames are told apart by silence, which a
    // loaded machine can shorten, so checks of sending order read this.
    QByteArray line() const;
    // Whether any frame so far contained the bytes.
    bool received(const QByteArray &bytes) const;

protected:
    void onFrame(const QByteArray &frame) override;

private:
    struct Reply
    {
        QList<QByteArray> chunks;
        int gapMs = 0;
    };

    mutable QMutex mutex;
    QHash<QByteArray, Reply> replies; // guarded by mutex
    QList<BusFrame> log; // guarded by mutex
};
