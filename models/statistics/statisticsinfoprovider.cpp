/*
 * Fills two sets of figures by separate paths. The counts are taken from the data cache in
 * recount(), once at construction and again on the cache's change signals, without asking the
 * server. The store's span and sizes come from refresh(), whose reply lands in
 * applyStatisticsInfo(). The two paths share no figures and announce themselves with different
 * signals.
 */
#include "models/statistics/statisticsinfoprovider.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"
#include "model/devicedescriptor.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "models/userslistmodel.h"

#include <QDebug>

#include <algorithm>
#include <vector>

StatisticsInfoProvider::StatisticsInfoProvider(QObject *parent)
    : QObject(parent)
    , m_communicator(ClientContext::communicator())
{
    // Returning here also leaves recount() unconnected, and recount() uses the communicator
    // without a check.
    if (!m_communicator) {
        qWarning() << "StatisticsInfoProvider: no communicator; the figures stay empty";
        return;
    }
    const BackendDataCache &cache = m_communicator->cache();
    connect(&cache, &BackendDataCache::devicesChanged, this, &StatisticsInfoProvider::recount);
    connect(&cache, &BackendDataCache::zonesChanged, this, &StatisticsInfoProvider::recount);
    connect(&cache, &BackendDataCache::shopPartsChanged, this, &StatisticsInfoProvider::recount);
    if (const UsersListModel *users = m_access.users()) {
        // A change of the user list matters to the counts only when it made the access filter
        // stale.
        connect(users, &UsersListModel::usersChanged, this, [this] {
            if (m_access.isStale())
                recount();
        });
    }
    recount();
}

double StatisticsInfoProvider::megabytes(qint64 bytes)
{
    // The integer division drops the rest below 1024 bytes and the factor is 1/1024: 1572864 bytes
    // give 1536, then 1.5; 1023 bytes give 0.
    return double(bytes / 1024) * 0.0009765625;
}

void StatisticsInfoProvider::refresh()
{
    if (!m_communicator)
        return;
    // The reply may come after this object is gone (the engine closed meanwhile).
    QPointer<StatisticsInfoProvider> self(this);
    m_communicator->getStatisticsInfo([self](const Model::StatisticsInfo &info) {
        if (self)
            self->applyStatisticsInfo(info);
    });
}

void StatisticsInfoProvider::applyStatisticsInfo(const Model::StatisticsInfo &info)
{
    // Compared before the early return, so that a refresh that succeeds also clears the reason
    // left by a failed one.
    if (m_failure != info.failure) {
        m_failure = info.failure;
        emit failureChanged();
    }
    // A refresh that failed leaves the figures of the last one that did not.
    if (!info.failure.isEmpty()) {
        qWarning() << "StatisticsInfoProvider: no figures:" << info.failure;
        return;
    }
    m_statisticsStart = info.dataFrom;
    m_statisticsEnd = info.dataTo;
    m_databaseSizeMb = megabytes(info.statisticsSize);
    m_logSizeMb = megabytes(info.logSize);
    m_availableSpaceMb = megabytes(info.availableSize);
    emit statisticsInfoUpdated();
}

void StatisticsInfoProvider::recount()
{
    const BackendDataCache &cache = m_communicator->cache();
    const Model::UserInfo user = m_access.filterUser();
    m_countByUrl.clear();
    m_devicesCount = 0;
    for (const Model::DeviceDescriptor &device : cache.deviceDescriptors()) {
        if (!PlanItems::canSeeDevice(user, device.zoneUid))
            continue;
        ++m_devicesCount;
        const QString url = device.url.toString();
        // Only visible devices get here, so the map's values add up to m_devicesCount; three
        // devices with one URL take its entry from 1 to 3.
        m_countByUrl.insert(url, m_countByUrl.value(url, 0).toInt() + 1);
    }
    const std::vector<Model::Zone> &zones = cache.zones();
    m_zonesCount = int(std::count_if(zones.cbegin(), zones.cend(), [&user](const Model::Zone &zone) {
        return user.canAccessZone(zone.uid);
    }));
    const std::vector<Model::ShopPart> &parts = cache.shopParts();
    m_partsCount = int(std::count_if(parts.cbegin(), parts.cend(), [&user](const Model::ShopPart &part) {
        return user.canAccessZone(part.uid);
    }));
    // Sent last, so that a handler reads counts of the same pass.
    emit shopInfoUpdated();
}
