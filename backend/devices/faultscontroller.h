// The faults register of one server instance: keeps the current fault of every
// device, publishes what changed, writes changes to the faults database on a
// ten-second grid of the local clock and answers fault-history queries. Belongs
// to the server instance's thread; addFault, currentFaults and getFaultsHistory
// may be called from any thread.
#pragma once

#include "model/fault.h"
#include "storage/batcher.h"
#include "storage/clock.h"
#include "storage/faultsstorage.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <memory>
#include <vector>

class HeartbeatDatabase;
class Translator;

class FaultsController : public QObject
{
    Q_OBJECT

public:
    FaultsController(const Translator &root, const QDir &dataFolder,
                     const HeartbeatDatabase &heartbeat, QObject *parent = nullptr,
                     const Clock &clock = Clock::system());
    // Pending reports are published once more, and what changed since the last pass is
    // written, stamped with the time of the stop.
    ~FaultsController() override;

    void addFault(const Model::Fault &fault);
    // The instance's clock: fault reports are stamped with it.
    const Clock &clock() const { return timeSource; }
    // Loads the stored faults and publishes them and the code texts; starts the
    // storage passes. Once, before the first report.
    void initialize();
    QHash<QUuid, Model::Fault> currentFaults() const;
    // The faults of the devices in [from, to], with the server's down-times as
    // power-loss records. Empty, and *ok false, when the stored faults could not be read.
    // With a `rowLimit` of zero or more, a store that holds more faults than that for the
    // request is read only up to one fault past it, and those stored faults are returned
    // as they are, without the down-times: more than the limit, for the caller to refuse.
    QHash<QUuid, std::vector<Model::Fault>> getFaultsHistory(const std::vector<QUuid> &uids,
                                                             const QDateTime &from,
                                                             const QDateTime &to,
                                                             bool *ok = nullptr,
                                                             qint64 rowLimit = -1);

    // Writes the entries changed since the last pass, stamped with the pass's time,
    // and arms the next pass; the storage timer (the child QTimer "storeTimer", a
    // precise one) runs it on the grid.
    void storeChanges();
    // The next point of the storage grid strictly after `now`.
    static QDateTime nextStoreTime(const QDateTime &now, int intervalSeconds = 10);

signals:
    void faultsPartialUpdate(const std::vector<Model::Fault> &faults);
    void faultsFullUpdate(const QHash<QUuid, Model::Fault> &faults);
    void faultCodesChanged(const QHash<int, QString> &codes, const QString &locale);

private:
    struct FaultEntry
    {
        Model::Fault stored;
        Model::Fault current;
    };

    void processBatch(const std::vector<Model::Fault> &batch);
    // The storage pass without arming the next one.
    void writeChanges();
    QHash<QUuid, Model::Fault> fullCopy() const;
    QHash<int, QString> translatedFaultCodes(const QString &locale) const;
    void armStoreTimer(const QDateTime &now);
    void onStoreTimer();

    const int storeIntervalSeconds = 10;
    const Translator &root;
    const HeartbeatDatabase &heartbeat;
    const Clock &timeSource;
    FaultsStorage storage;
    std::unique_ptr<Batcher<Model::Fault>> batcher;
    mutable QMutex mutex;
    QHash<QUuid, FaultEntry> faults;
    QSet<QUuid> newUids;
    QTimer storeTimer{this};
    QDateTime nextStoreAt; // the grid point the timer is armed for
};
