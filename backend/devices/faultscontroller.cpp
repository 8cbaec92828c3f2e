#include "devices/faultscontroller.h"

#include "devices/deviceslogging.h"
#include "storage/heartbeatdatabase.h"
#include "storage/translator.h"

#include <algorithm>

namespace {

constexpr quint64 batchIntervalMs = 500;
constexpr qint64 msecsPerDay = 86'400'000;

bool timeBefore(const Model::Fault &fault, const QDateTime &time)
{
    return fault.time < time;
}

} // namespace

FaultsController::FaultsController(const Translator &root, const QDir &dataFolder,
                                   const HeartbeatDatabase &heartbeat, QObject *parent,
                                   const Clock &clock)
    : QObject(parent)
    , root(root)
    , heartbeat(heartbeat)
    , timeSource(clock)
    , storage(dataFolder)
{
    // A coarse timer may fire a few hundred milliseconds before a ten-second grid point.
    storeTimer.setObjectName(QStringLiteral("storeTimer"));
    storeTimer.setTimerType(Qt::PreciseTimer);
    storeTimer.setSingleShot(true);
    connect(&storeTimer, &QTimer::timeout, this, &FaultsController::onStoreTimer);
    batcher = std::make_unique<Batcher<Model::Fault>>(
            batchIntervalMs,
            [this](const std::vector<Model::Fault> &batch) { processBatch(batch); }, clock);
}

FaultsController::~FaultsController()
{
    // The batcher's last cycle still works on the register, so it goes first.
    batcher.reset();
    storeTimer.stop();
    // What changed since the last grid point would otherwise be lost with the stop.
    writeChanges();
}

void FaultsController::addFault(const Model::Fault &fault)
{
    batcher->add(fault);
}

void FaultsController::processBatch(const std::vector<Model::Fault> &batch)
{
    // Only the last report of each device in the batch counts.
    QHash<QUuid, Model::Fault> reduced;
    for (const Model::Fault &fault : batch)
        reduced.insert(fault.byUid, fault);

    std::vector<Model::Fault> changed;
    QHash<QUuid, Model::Fault> full;
    {
        QMutexLocker locker(&mutex);
        for (const Model::Fault &report : std::as_const(reduced)) {
            const auto entry = faults.find(report.byUid);
            if (entry == faults.end()) {
                faults.insert(report.byUid, FaultEntry{report, report});
                newUids.insert(report.byUid);
                changed.push_back(report);
            } else if (!(entry->current == report)) {
                entry->current = report;
                changed.push_back(report);
            }
        }
        full = fullCopy();
    }
    // Emitted outside the lock, so a receiver connected directly may read the register.
    emit faultsFullUpdate(full);
    if (!changed.empty())
        emit faultsPartialUpdate(changed);
}

QHash<QUuid, Model::Fault> FaultsController::fullCopy() const
{
    QHash<QUuid, Model::Fault> copy;
    copy.reserve(faults.size());
    for (auto it = faults.cbegin(); it != faults.cend(); ++it)
        copy.insert(it.key(), it->current);
    return copy;
}

QHash<QUuid, Model::Fault> FaultsController::currentFaults() const
{
    QMutexLocker locker(&mutex);
    return fullCopy();
}

void FaultsController::onStoreTimer()
{
    // Even a precise timer and the clock may disagree by a little: a pass before its
    // grid point would write a row off the grid and then run a second time. A clock set
    // back by more than an interval is no early timer; the pass runs then.
    const QDateTime now = timeSource.now();
    const qint64 early = now.msecsTo(nextStoreAt);
    if (early > 0 && early <= qint64(storeIntervalSeconds) * 1000) {
        storeTimer.start(int(early));
        return;
    }
    storeChanges();
}

void FaultsController::storeChanges()
{
    writeChanges();
    armStoreTimer(timeSource.now());
}

void FaultsController::writeChanges()
{
    const QDateTime now = timeSource.now();
    QMutexLocker locker(&mutex);
    std::vector<Model::Fault> changes;
    for (auto it = faults.cbegin(); it != faults.cend(); ++it) {
        if (newUids.contains(it.key()) || !(it->current == it->stored)) {
            Model::Fault written = it->current;
            written.time = now;
            changes.push_back(written);
        }
    }
    // A pass whose write failed leaves its changes pending for the next one.
    if (changes.empty() || storage.addFaults(changes)) {
        newUids.clear();
        for (FaultEntry &entry : faults)
            entry.stored = entry.current;
    } else {
        qWarning() << "Faults could not be stored," << changes.size()
                   << "changes stay pending for the next pass";
    }
}

QDateTime FaultsController::nextStoreTime(const QDateTime &now, int intervalSeconds)
{
    const quint32 step = quint32(intervalSeconds) * 1000U;
    const quint32 sinceMidnight = quint32(now.time().msecsSinceStartOfDay());
    const quint32 next = (sinceMidnight / step + 1) * step;
    if (next >= msecsPerDay)
        return QDateTime(now.date().addDays(1),
                         QTime::fromMSecsSinceStartOfDay(int(next - msecsPerDay)));
    return QDateTime(now.date(), QTime::fromMSecsSinceStartOfDay(int(next)));
}

void FaultsController::armStoreTimer(const QDateTime &now)
{
    nextStoreAt = nextStoreTime(now, storeIntervalSeconds);
    storeTimer.start(int(qMax<qint64>(0, now.msecsTo(nextStoreAt))));
}

void FaultsController::initialize()
{
    bool read = false;
    const std::vector<Model::Fault> latest = storage.loadLatest(&read);
    if (!read)
        qWarning() << "The stored faults could not be read; every device's fault is stored anew";
    QHash<QUuid, Model::Fault> full;
    {
        QMutexLocker locker(&mutex);
        for (const Model::Fault &fault : latest)
            faults.insert(fault.byUid, FaultEntry{fault, fault});
        full = fullCopy();
    }
    emit faultsFullUpdate(full);
    emit faultsPartialUpdate(latest);

    for (const QString &locale : {QStringLiteral("ru_RU"), QStringLiteral("en_GB")})
        emit faultCodesChanged(translatedFaultCodes(locale), locale);

    armStoreTimer(timeSource.now());
}

QHash<int, QString> FaultsController::translatedFaultCodes(const QString &locale) const
{
    QHash<int, QString> codes = Model::Fault::faultCodeTexts();
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        const QString text
                = root.translate(locale, "Faults", it->toUtf8().constData(), nullptr, -1);
        if (!text.isEmpty())
            *it = text;
    }
    return codes;
}

QHash<QUuid, std::vector<Model::Fault>> FaultsController::getFaultsHistory(
        const std::vector<QUuid> &uids, const QDateTime &from, const QDateTime &to, bool *ok,
        qint64 rowLimit)
{
    if (ok)
        *ok = true;
    qCDebug(lcTarvikDevices) << "faults history request";
    QHash<QUuid, std::vector<Model::Fault>> result;
    // An empty or reversed window holds no history; no store is read for it.
    if (!from.isValid() || !to.isValid() || from >= to) {
        qCDebug(lcTarvikDevices) << "faults history, response" << result.size() << "devices";
        return result;
    }

    const QHash<QUuid, std::vector<Model::Fault>> stored
            = storage.loadFaults(uids, from, to, ok, rowLimit);
    qCDebug(lcTarvikDevices) << "Faults size:" << stored.size();
    if (rowLimit >= 0) {
        qint64 rows = 0;
        for (const std::vector<Model::Fault> &faults : stored)
            rows += qint64(faults.size());
        // The read stopped past the limit: the history is refused, not built.
        if (rows > rowLimit)
            return stored;
    }
    const std::vector<HeartbeatDatabase::TimelinePoint> timeline = heartbeat.getTimeline(from, to);
    qCDebug(lcTarvikDevices) << "Timeline size:" << timeline.size();

    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QUuid &uid = it.key();
        const std::vector<Model::Fault> &records = it.value();
        std::vector<Model::Fault> history;
        if (!records.empty()) {
            for (size_t i = 0; i < timeline.size(); ++i) {
                const HeartbeatDatabase::TimelinePoint &point = timeline[i];
                if (!point.alive) {
                    history.emplace_back(uid, std::max(point.time, from),
                                         Model::Fault::FaultPowerLoss, 0);
                    continue;
                }
                const auto begin
                        = std::lower_bound(records.begin(), records.end(), point.time, timeBefore);
                // Every running period begins with the fault in effect when it came up.
                if (begin != records.begin()
                    && !(begin != records.end() && begin->time == point.time)) {
                    Model::Fault inEffect = *(begin - 1);
                    inEffect.time = point.time;
                    history.push_back(inEffect);
                }
                const auto end = i + 1 == timeline.size()
                                         ? records.end()
                                         : std::lower_bound(begin, records.end(),
                                                            timeline[i + 1].time, timeBefore);
                history.insert(history.end(), begin, end);
            }
        }
        result.insert(uid, history);
    }
    qCDebug(lcTarvikDevices) << "faults history, response" << result.size() << "devices";
    return result;
}
