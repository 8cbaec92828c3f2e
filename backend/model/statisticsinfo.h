// How much history the server's statistics store holds and how much room is left
// beside it. Plain value, usable on any thread.
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

namespace Model {

struct StatisticsInfo
{
    bool operator==(const StatisticsInfo &other) const = default;

    // First and last time held; both invalid while the store is empty.
    QDateTime dataFrom;
    QDateTime dataTo;
    // Sizes in bytes: the statistics and journal database files, and the free space of
    // the volume that holds the statistics database.
    qint64 statisticsSize = 0;
    qint64 logSize = 0;
    qint64 availableSize = 0;
    // Why a read brought no figures; empty for figures read. Never sent.
    QString failure;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::StatisticsInfo)
