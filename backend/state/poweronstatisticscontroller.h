// The power-on hours of the counted devices (lamps, lamp groups, contactor blocks): one
// record per device, kept in the "poweron_statistics" database, recomputed every 30
// minutes from the zone series of the statistics history, overwritten by operator edits
// (with a journal entry) and created for newly configured devices.
//
// Lives in the server instance's thread, where its timers and the device-list handler run.
// powerOnStatistics and changePowerOnInfo may be called from any thread. The computation
// runs on the instance's thread pool from copies and reads the history through the
// statistics database's own reader connections. Lock order: this controller's mutex, then
// the devices controller's lock.
#pragma once

#include "model/devicedescriptor.h"
#include "model/devicestate.h"
#include "model/statistics.h"
#include "state/changeresult.h"
#include "storage/clock.h"
#include "storage/dbmanager.h"
#include "storage/poweronstatisticsstorage.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <QWaitCondition>

#include <atomic>
#include <optional>
#include <vector>

class DevicesControllerBase;
class QThreadPool;
class StatisticsDatabase;
class SystemLogDatabase;

class PowerOnStatisticsController : public QObject
{
    Q_OBJECT

public:
    static constexpr int PeriodMs = 1800000;
    static constexpr int RetryMs = 10000;

    using Records = QHash<QUuid, Model::DevicePowerOnInfo>;

    // Opens "poweron_statistics" in `dbFolder`; starts nothing. Every argument must outlive
    // the controller.
    PowerOnStatisticsController(const QDir &dbFolder, StatisticsDatabase *statistics,
                                DevicesControllerBase *devices, SystemLogDatabase &journal,
                                QThreadPool &pool, QObject *parent = nullptr,
                                const Clock &clock = Clock::system());
    // Waits for a running computation.
    ~PowerOnStatisticsController() override;

    // Once, after the devices are loaded: drops the rows of devices that are gone (only when
    // the devices were read), reads the records, starts the first computation and the
    // timers. False when the records could not be read or their table not upgraded: then no
    // computation, new record or edit writes over the stored hours.
    bool load();
    bool isLoaded() const;

    Records powerOnStatistics() const;
    // Applies the edits of devices that have a record, all stored in one group. One outcome
    // per edit, in order: NotFound for a uid without a record, Refused for every edit when
    // the group was not stored or the records were not loaded (memory stays as it was).
    std::vector<ChangeResult> changePowerOnInfo(const std::vector<Model::DevicePowerOnInfo> &infos);
    // True when the edit was applied and stored.
    bool changePowerOnInfo(const Model::DevicePowerOnInfo &info);

    // Starts a computation on the pool; false when one is still running or the records
    // were not loaded.
    bool updatePowerOnDataAsync();
    // Blocks until no computation runs.
    void waitForComputation();

    static bool isCounted(const QUrl &url);
    // The new records of every counted device in `descriptors`, from `records` and the
    // history up to `now`. A device whose series could not be read keeps its record, so
    // that the next computation reads the same span again. Touches no controller.
    static Records computePowerOnHours(StatisticsDatabase *statistics, Records records,
                                       const QHash<QUuid, Model::DeviceDescriptor> &descriptors,
                                       const QDateTime &now);

signals:
    void powerOnStatisticsChanged();

private slots:
    void onTimerUpdate();
    void onRetryTimer();
    void onDevicesChanged();

private:
    // The zone's series of the type over [from, to]; none when any of it could not be read.
    static std::optional<std::vector<Model::Statistics::Item>>
    readStatistics(StatisticsDatabase *statistics, const QUuid &zone, const QString &type,
                   const QDateTime &from, const QDateTime &to);
    void compute(const Records &records, const QHash<QUuid, Model::DeviceDescriptor> &descriptors);
    void finishComputation();
    void armRetryTimer();
    // Under the mutex; true when every record was stored.
    bool storeRecords(const QList<Model::DevicePowerOnInfo> &records);
    void removeStaleRecords();
    QDateTime utcNow() const;

    StatisticsDatabase *const statistics;
    DevicesControllerBase *const devices;
    SystemLogDatabase &journal;
    QThreadPool &pool;
    const Clock &clock;
    DbManager database;
    PowerOnStatisticsStorage storage;
    QTimer periodicTimer;
    QTimer retryTimer;
    mutable QMutex mutex;
    Records records;
    bool loaded = false;
    // Uids edited or created while a computation ran: its result must not replace them.
    QSet<QUuid> changedDuringRun;
    std::atomic<bool> running{false};
    QMutex finishMutex;
    QWaitCondition finished;
};
