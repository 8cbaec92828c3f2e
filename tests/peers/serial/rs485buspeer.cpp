/*
 * Matches each burst from the host against a table of scripted answers. onFrame() runs on the
 * peer's thread and copies the answer under mutex. It then writes the chunks unlocked, so the test
 * can read the log during the gaps.
 */
#include "rs485buspeer.h"

#include <QThread>

#include <algorithm>

RS485BusPeer::RS485BusPeer()
{
    start();
}

RS485BusPeer::~RS485BusPeer()
{
    stop();
}

void RS485BusPeer::setReply(const QByteArray &request, const QList<QByteArray> &chunks,
                            int gapMs)
{
    QMutexLocker locker(&mutex);
    replies.insert(request, {chunks, gapMs});
}

QList<BusFrame> RS485BusPeer::frames() const
{
    QMutexLocker locker(&mutex);
    return log;
}

int RS485BusPeer::frameCount() const
{
    QMutexLocker locker(&mutex);
    return int(log.size());
}

QByteArray RS485BusPeer::line() const
{
    QMutexLocker locker(&mutex);
    QByteArray bytes;
    for (const BusFrame &frame : log)
        bytes += frame.bytes;
    return bytes;
}

bool RS485BusPeer::received(const QByteArray &bytes) const
{
    QMutexLocker locker(&mutex);
    return std::any_of(log.cbegin(), log.cend(),
                       [&bytes](const BusFrame &frame) { return frame.bytes.contains(bytes); });
}

void RS485BusPeer::onFrame(const QByteArray &frame)
{
    const PeerLineSettings line = lineSettings();
    Reply reply;
    {
        QMutexLocker locker(&mutex);
        log.append({frame, line});
        // An unknown request gives a Reply without chunks, so nothing is written.
        reply = replies.value(frame);
    }
    for (qsizetype i = 0; i < reply.chunks.size(); ++i) {
        // Pauses fall only between chunks: three chunks with gapMs 20 take two pauses, 40 ms.
        if (i > 0 && reply.gapMs > 0)
            QThread::msleep(reply.gapMs);
        write(reply.chunks.at(i));
    }
}
