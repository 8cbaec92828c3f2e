// Length-prefixed list of key/value byte strings, first key "topic", for
// content a JSON document cannot carry (images, archives, meshes).
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

class KeyValueMessage
{
public:
    using Pair = std::pair<QByteArray, QByteArray>;

    KeyValueMessage() = default;
    explicit KeyValueMessage(const QByteArray &topic);

    void add(QByteArrayView key, QByteArrayView value);
    const Pair *find(QByteArrayView key) const;

    QByteArray toByteArray() const;
    // Never fails: a truncated input keeps every pair read before the shortage. With
    // `complete` given, a shortage is not logged but reported there, for a caller that
    // limits what a peer's input may write to the log.
    static KeyValueMessage fromByteArray(const QByteArray &bytes, bool *complete = nullptr);

    bool operator==(const KeyValueMessage &other) const = default;

    std::vector<Pair> pairs;
};
