/*
 * Packs an ordered list of byte-string pairs as length, key, length, value, with neither a pair
 * count nor an end mark, so the reader goes on until the bytes run out.
 */
#include "keyvaluemessage.h"

#include "byteconsumer.h"

#include <QtEndian>

namespace {

void appendLength(QByteArray &out, qsizetype size)
{
    char bytes[4];
    qToLittleEndian<quint32>(quint32(size), bytes);
    out.append(bytes, 4);
}

} // namespace

KeyValueMessage::KeyValueMessage(const QByteArray &topic)
{
    pairs.emplace_back(QByteArrayLiteral("topic"), topic);
}

void KeyValueMessage::add(QByteArrayView key, QByteArrayView value)
{
    pairs.emplace_back(key.toByteArray(), value.toByteArray());
}

const KeyValueMessage::Pair *KeyValueMessage::find(QByteArrayView key) const
{
    // The first match wins: add() does not look for duplicates. The pointer goes into pairs, so a
    // later add() can invalidate it.
    for (const Pair &pair : pairs) {
        if (QByteArrayView(pair.first) == key)
            return &pair;
    }
    return nullptr;
}

QByteArray KeyValueMessage::toByteArray() const
{
    qsizetype total = 0;
    // The 8 is two four-byte lengths: key "topic" with a three-byte value takes 8 + 5 + 3 = 16
    // bytes.
    for (const Pair &pair : pairs)
        total += 8 + pair.first.size() + pair.second.size();
    QByteArray out;
    out.reserve(total);
    for (const Pair &pair : pairs) {
        appendLength(out, pair.first.size());
        out.append(pair.first);
        appendLength(out, pair.second.size());
        out.append(pair.second);
    }
    return out;
}

KeyValueMessage KeyValueMessage::fromByteArray(const QByteArray &bytes, bool *complete)
{
    KeyValueMessage message;
    if (complete)
        *complete = true;
    // The loop below reads a pair before it tests for the end, so empty input has to leave here.
    if (bytes.isEmpty())
        return message;
    ByteConsumer consumer(bytes, complete ? ByteConsumer::Quiet : ByteConsumer::Warn);
    do {
        QByteArray key = consumer.readBytes(consumer.readLength());
        QByteArray value = consumer.readBytes(consumer.readLength());
        // Appended before the failure test, so the pair in which the input ran short is kept as
        // well.
        message.pairs.emplace_back(std::move(key), std::move(value));
    } while (!consumer.atEnd() && !consumer.failed());
    if (complete)
        *complete = !consumer.failed();
    return message;
}
