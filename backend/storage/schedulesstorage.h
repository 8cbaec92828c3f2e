// Keeps the schedule days, one row each with its points, weekdays and zones as JSON, in
// table Schedules of the "storage" database. Owned and called by the schedule controller.
#pragma once

#include "model/scheduleday.h"
#include "storage/sqlstoragebase.h"

#include <QUuid>

#include <vector>

class SchedulesStorage : public SqlStorageBase
{
public:
    explicit SchedulesStorage(DbManager *manager);

    bool createOrUpgrade();

    // Each day with its points in time order; empty, and `ok` false, when the table could not
    // be read.
    std::vector<Model::ScheduleDay> load(bool *ok = nullptr);
    // Each is one statement and reports whether it succeeded.
    bool add(const Model::ScheduleDay &day);
    bool change(const Model::ScheduleDay &day);
    bool remove(const QUuid &uid);
    bool clear();
};
