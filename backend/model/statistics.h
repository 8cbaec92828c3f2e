// The answer to one statistics query: per entity and kind of statistics, a series of
// samples over a period. Plain value, usable on any thread.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <vector>

namespace Model {

struct Statistics
{
    struct Sample
    {
        Sample() = default;
        Sample(const QDateTime &time, const QVariantList &values)
            : time(time)
            , values(values)
        { }

        bool operator==(const Sample &other) const = default;

        QDateTime time;
        QVariantList values; // one per name of the series' schema, in its order
    };

    struct Item
    {
        bool operator==(const Item &other) const = default;

        QUuid uid; // the device or zone of the series
        QString type; // the kind of statistics
        QStringList schema; // names of the values every sample carries
        std::vector<Sample> values;
    };

    bool operator==(const Statistics &other) const = default;

    std::vector<Item> items;
    QDateTime from;
    QDateTime to;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Statistics)
