// The largest history query one request may make, so that a single request cannot hold the
// server's database and memory: a range of days per table and a number of rows per reply.
// Plain value; the dispatcher holds one.
#pragma once

#include <QtGlobal>

struct QueryLimits
{
    // Minute entries: a month; hourly aggregates: a year.
    qint64 minuteStatisticsDays = 31;
    qint64 hourlyStatisticsDays = 366;
    // Samples over all series of one reply, and the devices and zones asked for.
    qint64 statisticsRows = 500000;
    qint64 statisticsUids = 10000;
    qint64 journalDays = 366;
    qint64 journalRows = 100000;
    // The fault history: devices asked for, the range, and faults over all of them.
    qint64 faultUids = 10000;
    qint64 faultDays = 366;
    qint64 faultRows = 100000;
};
