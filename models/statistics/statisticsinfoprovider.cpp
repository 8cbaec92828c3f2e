#include "models/statistics/statisticsinfoprovider.h"

#include "communicator/abstractbackendcommunicator.h"
#include "communicator/backenddatacache.h"
#include "communicator/clientcontext.h"

#include <QDebug>

StatisticsInfoProvider::StatisticsInfoProvider(QObject *parent)
    : QObject(parent)
    , m_communicator(ClientContext::communicator())
{
    if (!m_communicator) {
        qWarning() << "StatisticsInfoProvider: no communicator; the figures stay empty";
        return;
    }
    const BackendDataCache &cache = m_communicator->cache();
    connect(&cache, &BackendDataCache::devicesChanged, this,
            &StatisticsInfoProvider::onDevicesUpdated);
    connect(&cache, &BackendDataCache::zonesChanged, this, &StatisticsInfoProvider::onZonesUpdated);
    connect(&cache, &BackendDataCache::shopPartsChanged, this,
            &StatisticsInfoProvider::onPartsUpdated);
    onDevicesUpdated(cache.deviceDescriptors());
    onZonesUpdated(cache.zones());
    onPartsUpdated(cache.shopParts());
}

double StatisticsInfoProvider::megabytes(qint64 bytes)
{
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

void StatisticsInfoProvider::onDevicesUpdated(const std::vector<Model::DeviceDescriptor> &devices)
{
    m_countByUrl.clear();
    m_devicesCount = int(devices.size());
    for (const Model::DeviceDescriptor &device : devices) {
        const QString url = device.url.toString();
        m_countByUrl.insert(url, m_countByUrl.value(url, 0).toInt() + 1);
    }
    emit shopInfoUpdated();
}

void StatisticsInfoProvider::onZonesUpdated(const std::vector<Model::Zone> &zones)
{
    m_zonesCount = int(zones.size());
    emit shopInfoUpdated();
}

void StatisticsInfoProvider::onPartsUpdated(const std::vector<Model::ShopPart> &parts)
{
    m_partsCount = int(parts.size());
    emit shopInfoUpdated();
}
