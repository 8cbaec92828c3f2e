/*
 * Accumulates switched-on hours per device by walking the samples of its zone's history series and
 * adding the time between neighbouring samples that are both above zero. A pass copies the records
 * under `mutex`, computes on a pool thread without the lock, then merges its result back under the
 * lock, leaving alone the uids in `changedDuringRun`. The atomic `running` admits one pass at a
 * time, and `finishMutex` with `finished` lets the destructor wait for it. The `loaded` flag gates
 * each path that writes hours, so it has to be settled by `load` before edits, new records or
 * passes can take effect.
 */
#include "state/poweronstatisticscontroller.h"

#include "devices/device.h"
#include "devices/devicescontrollerbase.h"
#include "storage/journalscope.h"
#include "storage/statisticsdatabase.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Reads older than this are never needed: the series start here for devices never counted.
constexpr int HistoryYears = 5;
// A gap before the first minute value longer than this is filled from the aggregate rows.
constexpr qint64 MinuteGapSeconds = 120;

// Matching is by the exact URL, so a path or prefix in front of the file name makes a device
// uncounted. The set is built on the first call, which C++ makes safe to race between the pool
// thread and the controller's own.
const QSet<QUrl> &countedDeviceUrls()
{
    static const QSet<QUrl> urls{QUrl(u"Lamp.qml"_s), QUrl(u"LampGroup.qml"_s),
                                 QUrl(u"Contactor16.qml"_s)};
    return urls;
}

// One series as read from `start` up to the pass's `now`. It serves each device of the same zone
// and type whose `lastUpdate` is not before `start`.
struct SeriesCacheEntry
{
    QDateTime start;
    // None when the series could not be read.
    std::optional<std::vector<Model::Statistics::Item>> items;
};

} // namespace

// `database` is declared before `storage`, which takes its address, and that order must stay. The
// timers are children of this object so that they follow it if it is moved to another thread.
PowerOnStatisticsController::PowerOnStatisticsController(const QDir &dbFolder,
                                                         StatisticsDatabase *statistics,
                                                         DevicesControllerBase *devices,
                                                         SystemLogDatabase &journal,
                                                         QThreadPool &pool, QObject *parent,
                                                         const Clock &clock)
    : QObject(parent)
    , statistics(statistics)
    , devices(devices)
    , journal(journal)
    , pool(pool)
    , clock(clock)
    , database(dbFolder, u"poweron_statistics"_s, DbManager::Wal)
    , storage(&database)
    , periodicTimer(this)
    , retryTimer(this)
{
    periodicTimer.setObjectName(u"powerOnPeriodicTimer"_s);
    retryTimer.setObjectName(u"powerOnRetryTimer"_s);
}

PowerOnStatisticsController::~PowerOnStatisticsController()
{
    // The computation swaps its result into this object and emits from it.
    waitForComputation();
}

QDateTime PowerOnStatisticsController::utcNow() const
{
    return clock.now().toUTC();
}

bool PowerOnStatisticsController::isCounted(const QUrl &url)
{
    return countedDeviceUrls().contains(url);
}

bool PowerOnStatisticsController::load()
{
    {
        // The lock covers clean-up, reading and the `loaded` flag together, so another thread sees
        // either no records yet or the finished state. Stale rows go first, so that they do not
        // enter `records`.
        QMutexLocker locker(&mutex);
        // A devices table that could not be read says nothing about which devices are gone.
        if (devices && !devices->hasFailedToLoad())
            removeStaleRecords();
        records.clear();
        bool read = false;
        for (const Model::DevicePowerOnInfo &info : storage.load(&read))
            records.insert(info.uid, info);
        // A computation from records that were not read would start every device afresh and
        // write over the hours stored, operators' edits among them.
        loaded = read && storage.isWritable();
        if (!loaded)
            qWarning() << "The power-on statistics could not be loaded; they are not updated";
    }
    // Called after the block above has released `mutex`: the method locks it again through
    // `isLoaded`, and the mutex is not recursive.
    updatePowerOnDataAsync();

    // The periodic tick goes to the slot that arms the retry timer when no pass could start; the
    // retry tick goes to the slot that tries once and arms nothing. A refused periodic tick is
    // thus followed by one more attempt after `RetryMs`.
    connect(&periodicTimer, &QTimer::timeout, this, &PowerOnStatisticsController::onRetryTimer,
            Qt::QueuedConnection);
    connect(&retryTimer, &QTimer::timeout, this, &PowerOnStatisticsController::onTimerUpdate,
            Qt::QueuedConnection);
    // Queued, so the handler runs later in this object's thread and not inside the devices
    // controller's emit, where that controller's lock might be held.
    if (devices) {
        connect(devices, &DevicesControllerBase::devicesUpdated, this,
                &PowerOnStatisticsController::onDevicesChanged, Qt::QueuedConnection);
    }
    periodicTimer.setInterval(PeriodMs);
    periodicTimer.setSingleShot(false);
    periodicTimer.setTimerType(Qt::VeryCoarseTimer);
    periodicTimer.start();
    retryTimer.setInterval(RetryMs);
    retryTimer.setSingleShot(true);

    emit powerOnStatisticsChanged();
    return isLoaded();
}

bool PowerOnStatisticsController::isLoaded() const
{
    QMutexLocker locker(&mutex);
    return loaded;
}

// Needs `mutex` held, and `devices` present with its table read: with an empty device list each
// stored row would count as stale and be deleted.
void PowerOnStatisticsController::removeStaleRecords()
{
    const QHash<QUuid, Model::DeviceDescriptor> configured = devices
            ? devices->deviceDescriptors()
            : QHash<QUuid, Model::DeviceDescriptor>();
    QList<QUuid> stale;
    for (const Model::DevicePowerOnInfo &info : storage.load()) {
        if (!configured.contains(info.uid))
            stale.append(info.uid);
    }
    if (stale.isEmpty())
        return;
    // One transaction for all the rows, so a failure midway leaves no half-cleaned table. Rows
    // that stay are tried again at the next `load`.
    DbManager::Transaction transaction(storage.client());
    for (const QUuid &uid : std::as_const(stale))
        storage.remove(uid);
    if (!transaction.finish())
        qWarning() << "The power-on rows of removed devices could not be deleted";
}

PowerOnStatisticsController::Records PowerOnStatisticsController::powerOnStatistics() const
{
    QMutexLocker locker(&mutex);
    return records;
}

bool PowerOnStatisticsController::storeRecords(const QList<Model::DevicePowerOnInfo> &stored)
{
    DbManager::Transaction transaction(storage.client());
    for (const Model::DevicePowerOnInfo &info : stored)
        storage.save(info);
    const bool written = transaction.finish();
    if (!written)
        qWarning() << "The power-on statistics could not be stored";
    return written;
}

// Works in three steps: edit a copy, store the changed records as one group, then replace
// `records`. A uid given twice is applied twice, the later edit winning. The journal entry, the
// signal and the new pass come after the lock is released, as `updatePowerOnDataAsync` takes it
// again.
std::vector<ChangeResult> PowerOnStatisticsController::changePowerOnInfo(
        const std::vector<Model::DevicePowerOnInfo> &infos)
{
    std::vector<ChangeResult> outcomes;
    outcomes.reserve(infos.size());
    std::vector<JournalScope::Named> lines;
    {
        QMutexLocker locker(&mutex);
        // Records that were not read say nothing about which devices have one.
        if (!loaded)
            return std::vector<ChangeResult>(infos.size(), ChangeResult::Refused);
        const QDateTime now = utcNow();
        const QHash<QUuid, Model::DeviceDescriptor> descriptors = devices
                ? devices->deviceDescriptors()
                : QHash<QUuid, Model::DeviceDescriptor>();
        // The edits go to a copy first: memory takes them only once they are stored.
        Records edited = records;
        QList<Model::DevicePowerOnInfo> changed;
        for (const Model::DevicePowerOnInfo &info : infos) {
            auto record = edited.find(info.uid);
            if (record == edited.end()) {
                outcomes.push_back(ChangeResult::NotFound);
                continue;
            }
            outcomes.push_back(ChangeResult::Done);
            *record = info;
            // A time in the future would make the next passes skip samples until the clock caught
            // up with it, so it is cut back to now. An invalid time would instead restart the
            // count from the five-year limit.
            if (!record->lastUpdate.isValid() || record->lastUpdate > now)
                record->lastUpdate = now;
            // Written as a negated comparison so that NaN, which fails every comparison, becomes
            // zero as well as negative hours.
            if (!(record->powerOnHours >= 0.0))
                record->powerOnHours = 0.0;
            changed.append(*record);
            // The stored descriptor holds the address the device object was given; the
            // object itself is only read in its own thread.
            const bool hasDevice = devices && devices->getDevice(info.uid);
            const QString address = hasDevice && descriptors.contains(info.uid)
                    ? descriptors.value(info.uid).address.toString()
                    : u"?"_s;
            // Every digit of the whole hours: six would journal a million as "1e+06".
            lines.push_back(
                    {{descriptors.value(info.uid).zoneUid},
                     u"%1 = %2"_s.arg(address, QString::number(record->powerOnHours, 'g', 15))});
        }
        // On failure the NotFound outcomes keep their meaning; those already marked Done turn into
        // Refused, and `records` has not been touched.
        if (!storeRecords(changed)) {
            for (ChangeResult &outcome : outcomes) {
                if (outcome == ChangeResult::Done)
                    outcome = ChangeResult::Refused;
            }
            return outcomes;
        }
        records = edited;
        // Marked under the same lock as the swap of `records`, so a finishing pass sees the new
        // value and its mark together. With no pass running no mark is needed: the next one copies
        // the edited record.
        if (running.load()) {
            for (const Model::DevicePowerOnInfo &info : std::as_const(changed))
                changedDuringRun.insert(info.uid);
        }
    }
    journal.logSystem(
            QStringLiteral(QT_TRANSLATE_NOOP("SystemMessage",
                                             "Установлены данные по наработке для устройств [%1]")),
            {JournalScope::joined(lines)}, JournalScope::listing(0, lines));
    emit powerOnStatisticsChanged();
    // A pass already running began from the values before the edit and will leave these records
    // out, so another is tried after `RetryMs` to count on from them.
    if (!updatePowerOnDataAsync())
        armRetryTimer();
    return outcomes;
}

bool PowerOnStatisticsController::changePowerOnInfo(const Model::DevicePowerOnInfo &info)
{
    return changePowerOnInfo(std::vector<Model::DevicePowerOnInfo>{info}).front()
           == ChangeResult::Done;
}

// A QTimer may be started only in its own thread, while edits can arrive from others; those post
// the start to this object's event loop. Starting a timer that is already active begins its wait
// anew.
void PowerOnStatisticsController::armRetryTimer()
{
    if (QThread::currentThread() == thread()) {
        retryTimer.start(RetryMs);
        return;
    }
    QMetaObject::invokeMethod(this, [this] { retryTimer.start(RetryMs); }, Qt::QueuedConnection);
}

bool PowerOnStatisticsController::updatePowerOnDataAsync()
{
    // The order matters: `running` is set only once the records are known to be loaded, since a
    // flag set without a pass behind it would block later passes and hang `waitForComputation`.
    if (!isLoaded() || running.exchange(true))
        return false;
    QMutexLocker locker(&mutex);
    const QHash<QUuid, Model::DeviceDescriptor> descriptors = devices
            ? devices->deviceDescriptors()
            : QHash<QUuid, Model::DeviceDescriptor>();
    const Records copy = records;
    // An edit that slipped in after `running` was set but before the lock was taken is already in
    // the copy, so its mark can go.
    changedDuringRun.clear();
    // The task owns its copies and touches shared state only in `compute` after locking.
    // Exceptions are stopped here because `finishComputation` must run on each path: otherwise
    // `running` would stay set and the destructor would wait for ever.
    pool.start([this, copy, descriptors] {
        try {
            compute(copy, descriptors);
        } catch (const std::exception &error) {
            qWarning() << "The power-on hours could not be computed:" << error.what();
        } catch (...) {
            qWarning() << "The power-on hours could not be computed";
        }
        finishComputation();
    });
    return true;
}

void PowerOnStatisticsController::compute(const Records &copy,
                                          const QHash<QUuid, Model::DeviceDescriptor> &descriptors)
{
    // Runs without the mutex, so reading a long history does not hold up edits or readers.
    Records result = computePowerOnHours(statistics, copy, descriptors, utcNow());
    {
        QMutexLocker locker(&mutex);
        // Edits and new records made while this ran are newer than what it computed from.
        for (const QUuid &uid : std::as_const(changedDuringRun)) {
            const auto current = records.constFind(uid);
            if (current != records.cend())
                result.insert(uid, *current);
        }
        changedDuringRun.clear();
        // The result holds just the counted devices that were configured when the pass began, plus
        // the marked records, so others drop out of memory here. Their rows are not deleted by
        // this store step; `removeStaleRecords` does that at the next `load`.
        records = result;
        storeRecords(result.values());
    }
    emit powerOnStatisticsChanged();
}

void PowerOnStatisticsController::finishComputation()
{
    // The flag changes under `finishMutex`. Otherwise a waiter could see it set, miss the wake-up
    // before it begins to wait, and sleep on.
    QMutexLocker locker(&finishMutex);
    running.store(false);
    finished.wakeAll();
}

void PowerOnStatisticsController::waitForComputation()
{
    QMutexLocker locker(&finishMutex);
    while (running.load())
        finished.wait(&finishMutex);
}

void PowerOnStatisticsController::onTimerUpdate()
{
    updatePowerOnDataAsync();
}

void PowerOnStatisticsController::onRetryTimer()
{
    if (!updatePowerOnDataAsync())
        retryTimer.start(RetryMs);
}

void PowerOnStatisticsController::onDevicesChanged()
{
    const Records current = powerOnStatistics();
    const QHash<QUuid, Model::DeviceDescriptor> descriptors = devices
            ? devices->deviceDescriptors()
            : QHash<QUuid, Model::DeviceDescriptor>();
    QList<Model::DevicePowerOnInfo> created;
    const QDateTime now = utcNow();
    for (const Model::DeviceDescriptor &descriptor : descriptors) {
        if (!isCounted(descriptor.url) || current.contains(descriptor.uid))
            continue;
        // Counting starts from now with zero hours. A record without a time would make the next
        // pass read back to the five-year limit.
        Model::DevicePowerOnInfo info(descriptor.uid);
        info.lastUpdate = now;
        created.append(info);
    }
    if (created.isEmpty())
        return;
    {
        QMutexLocker locker(&mutex);
        // Records that were not read may well exist: a new one would replace them.
        if (!loaded)
            return;
        for (const Model::DevicePowerOnInfo &info : std::as_const(created)) {
            records.insert(info.uid, info);
            // The running pass copied `records` before this one existed, so without the mark its
            // result would drop or replace it.
            if (running.load())
                changedDuringRun.insert(info.uid);
        }
        storeRecords(created);
    }
    emit powerOnStatisticsChanged();
}

// Minute values are read over the whole span first, and hourly ones fill only the part before
// them. With `from` at 10:00 and the first minute sample at 10:01:30 the gap is 90 seconds and
// minutes alone are returned. With the first at 13:00 the gap is 10800 seconds, so hourly rows for
// 10:00 to 13:00 are put in front.
std::optional<std::vector<Model::Statistics::Item>> PowerOnStatisticsController::readStatistics(
        StatisticsDatabase *statistics, const QUuid &zone, const QString &type,
        const QDateTime &from, const QDateTime &to)
{
    // Either read missing would make the other's samples look like the whole span, and the
    // span they leave out would be passed over for good.
    bool read = false;
    std::vector<Model::Statistics::Item> minutes
            = statistics->get(zone, type, from, to, StatisticsDatabase::Minute, &read).items;
    if (!read)
        return std::nullopt;
    // With no minute samples `first` stays at `to`, so the hourly read covers the whole span.
    QDateTime first = to;
    if (!minutes.empty() && !minutes.front().values.empty())
        first = minutes.front().values.front().time();
    if (from.secsTo(first) <= MinuteGapSeconds)
        return minutes;
    std::vector<Model::Statistics::Item> items
            = statistics->get(zone, type, from, first, StatisticsDatabase::Hourly, &read).items;
    if (!read)
        return std::nullopt;
    // Hourly items must come first, because the caller walks the samples in time order. A sample
    // present in both reads is counted once, as the caller skips one that does not advance the
    // time.
    items.insert(items.end(), minutes.begin(), minutes.end());
    return items;
}

PowerOnStatisticsController::Records PowerOnStatisticsController::computePowerOnHours(
        StatisticsDatabase *statistics, Records records,
        const QHash<QUuid, Model::DeviceDescriptor> &descriptors, const QDateTime &now)
{
    const QDateTime floor = now.addYears(-HistoryYears);
    Records result;
    QHash<QByteArray, SeriesCacheEntry> cache;
    QSet<QByteArray> unread;
    for (const Model::DeviceDescriptor &descriptor : descriptors) {
        if (!isCounted(descriptor.url))
            continue;
        Model::DevicePowerOnInfo record = records.value(descriptor.uid,
                                                        Model::DevicePowerOnInfo(descriptor.uid));
        if (!record.lastUpdate.isValid())
            record.lastUpdate = floor;
        const QString type = descriptor.url.toString();
        // The uid always takes 16 bytes, so zone and type cannot run together into an equal key
        // for two different series.
        const QByteArray key = descriptor.zoneUid.toRfc4122() + type.toUtf8();
        auto cached = cache.find(key);
        // A later device may need an earlier start than the cached read. With records at 12:00,
        // 10:00 and 11:00 in one zone and type, the first two each read the history, the second
        // replacing the entry, and the third uses the read from 10:00.
        if (cached == cache.end() || record.lastUpdate < cached->start) {
            SeriesCacheEntry entry;
            entry.start = record.lastUpdate;
            entry.items = statistics ? readStatistics(statistics, descriptor.zoneUid, type,
                                                      record.lastUpdate, now)
                                     : std::vector<Model::Statistics::Item>();
            if (!entry.items)
                unread.insert(key);
            cached = cache.insert(key, entry);
        }
        // The record goes into the result with its time unmoved, since leaving it out would drop
        // it from memory when the result is swapped in.
        if (!cached->items) {
            result.insert(descriptor.uid, record);
            continue;
        }

        // Nothing is added for the first sample, which has no predecessor here. With `lastUpdate`
        // 11:59 and samples 12:00 = 1, 12:01 = 2 and 12:02 = 0, only 12:00 to 12:01 counts: 60 /
        // 3600, about 0.0167 hours.
        int previous = 0;
        // Counted in UTC milliseconds; the last sample's local time is made once at the end.
        const qint64 start = record.lastUpdate.toMSecsSinceEpoch();
        qint64 last = start;
        for (const Model::Statistics::Item &item : std::as_const(*cached->items)) {
            for (const Model::Statistics::SampleRef sample : item.values) {
                bool ok = false;
                int value = sample.valueCount() == 0 ? 0 : sample.value(0).toInt(&ok);
                if (!ok) {
                    qWarning() << "Can't convert powerOn statistics value to int!";
                    value = 0;
                }
                if (!sample.hasTime())
                    continue;
                // Skips samples at or before the record's own start, which a shared cache entry
                // may hold, and those less than a full second after the last one. Neither moves
                // `last` or `previous`.
                const qint64 seconds = (sample.msecs - last) / 1000;
                if (seconds <= 0)
                    continue;
                if (previous > 0 && value > 0)
                    record.powerOnHours += double(seconds) / 3600.0;
                last = sample.msecs;
                previous = value;
            }
        }
        // With no usable sample the time stays, so the next pass covers the span again, including
        // values that are written late.
        if (last != start)
            record.lastUpdate = QDateTime::fromMSecsSinceEpoch(last);
        result.insert(descriptor.uid, record);
    }
    if (!unread.isEmpty()) {
        qWarning().noquote() << u"The power-on hours of %1 statistics series were not counted:"
                                " the series could not be read, and their span is read again"
                                " at the next pass"_s.arg(unread.size());
    }
    return result;
}
