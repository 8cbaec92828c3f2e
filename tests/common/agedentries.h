// The check that a store which deletes what is older than its retention (the journal, each
// statistics table) deletes only what both clocks call old: the wall clock now, and the
// store's start carried forward on the monotonic count. After the wall clock is set back or
// forward, by an hour or by more than the retention, what was written since stays, what both
// call old goes, and a restart (both clocks agree again) judges by the wall clock.
#pragma once

#include "manualclock.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

#include <chrono>
#include <functional>
#include <vector>

namespace AgedEntries {

// The first time a store still keeps at a given time.
using OldestKept = std::function<QDateTime(const QDateTime &)>;

enum class Step { BackPastTheRetention, BackAnHour, ForwardAnHour, ForwardPastTheRetention };

inline const std::vector<std::pair<const char *, Step>> &steps()
{
    static const std::vector<std::pair<const char *, Step>> all{
            {"clock set back past the retention", Step::BackPastTheRetention},
            {"clock set back an hour", Step::BackAnHour},
            {"clock set forward an hour", Step::ForwardAnHour},
            {"clock set forward past the retention", Step::ForwardPastTheRetention}};
    return all;
}

// One row per step for the store `kind`, the step in the column "step".
inline void addRows(const char *kind, const std::function<void(QTestData &)> &columns = {})
{
    for (const auto &[name, step] : steps()) {
        QTestData &row = QTest::addRow("%s, %s", kind, name) << step;
        if (columns)
            columns(row);
    }
}

// The wall clock's setting for `step` from `now`, where the store keeps from oldestKept(now).
inline QDateTime steppedFrom(const QDateTime &now, Step step, const OldestKept &oldestKept)
{
    // A day past the retention: everything written since the step would be older than it
    // by the clock that was not set.
    const qint64 pastRetentionMs = oldestKept(now).msecsTo(now) + 86'400'000;
    switch (step) {
    case Step::BackPastTheRetention:
        return now.addMSecs(-pastRetentionMs);
    case Step::BackAnHour:
        return now.addSecs(-3600);
    case Step::ForwardAnHour:
        return now.addSecs(3600);
    case Step::ForwardPastTheRetention:
        break;
    }
    return now.addMSecs(pastRetentionMs);
}

struct Entry
{
    QString name;
    QDateTime time;
    bool keptByTheTrim;
    bool keptAfterARestart;
};

// The entries the store holds when it trims, by the clock before the step (`steady`, the
// monotonic count's reading) and after it (`wall`): one old by both clocks, one at the
// earlier of the two cut-offs, one a second past the later cut-off (old by one clock only),
// and one written since the step.
inline std::vector<Entry> entries(const QDateTime &steady, const QDateTime &wall,
                                  const OldestKept &oldestKept)
{
    const bool setBack = wall < steady;
    const QDateTime earlierCutoff = oldestKept(setBack ? wall : steady);
    const QDateTime laterCutoff = oldestKept(setBack ? steady : wall);
    // After a restart the wall clock alone judges: set back, its cut-off is the earlier one.
    return {{QStringLiteral("old by both clocks"), earlierCutoff.addSecs(-1), false, false},
            {QStringLiteral("at the earlier cut-off"), earlierCutoff, true, setBack},
            {QStringLiteral("old by one clock only"), laterCutoff.addSecs(-1), true, setBack},
            {QStringLiteral("written since the step"), wall, true, true}};
}

inline QSet<QString> namesOf(const std::vector<Entry> &entries,
                             bool Entry::*kept = &Entry::keptByTheTrim)
{
    QSet<QString> names;
    for (const Entry &entry : entries) {
        if (entry.*kept)
            names.insert(entry.name);
    }
    return names;
}

} // namespace AgedEntries

Q_DECLARE_METATYPE(AgedEntries::Step)
