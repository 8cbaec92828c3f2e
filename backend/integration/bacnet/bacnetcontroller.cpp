/*
 * Holds the current object map and hands it to the BACnet device. A map arrives by load(), by
 * delayed regeneration or by changeMapping(), and on success each path runs it through
 * BacnetMappingGenerator before keeping it and passing it to m_provider. m_mutex guards m_mapping
 * and m_loadFailed, which these paths share with the getters. A failed load blocks the other two
 * paths until a later load succeeds.
 */
#include "integration/bacnet/bacnetcontroller.h"

#include "integration/bacnet/bacnetmappinggenerator.h"
#include "integration/bacnet/bacnetsite.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutexLocker>
#include <QNetworkInterface>

BacnetController::BacnetController(BacnetSite &site, DbManager &configuration,
                                   SystemLogDatabase &journal, QObject *parent)
    : QObject(parent)
    , m_site(site)
    , m_journal(journal)
    , m_provider(site, journal)
    , m_storage(&configuration)
{
    m_regenerationTimer.setInterval(RegenerationDelayMs);
    m_regenerationTimer.setSingleShot(true);
    connect(&m_regenerationTimer, &QTimer::timeout, this, [this] { regenerateMapping(); },
            Qt::QueuedConnection);
    // Starting a running timer restarts it, so a burst of changes leads to one regeneration, after
    // the last of them. The queued connections run this from the controller's event loop and not
    // inside the emitter's call.
    const auto restart = [this] { m_regenerationTimer.start(); };
    connect(&site, &BacnetSite::zonesChanged, this, restart, Qt::QueuedConnection);
    connect(&site, &BacnetSite::buttonsChanged, this, restart, Qt::QueuedConnection);
    connect(&site, &BacnetSite::deviceListChanged, this, restart, Qt::QueuedConnection);
}

BacnetController::BacnetController(std::unique_ptr<BacnetSite> site, DbManager &configuration,
                                   SystemLogDatabase &journal, QObject *parent)
    : BacnetController(*site, configuration, journal, parent)
{
    // The object stays at the same address when its ownership moves, so the m_site reference bound
    // by the delegated constructor remains valid. m_ownedSite is declared before m_provider and is
    // therefore destroyed after it.
    m_ownedSite = std::move(site);
}

BacnetController::~BacnetController() = default;

QString BacnetController::normalizedLocale(const QString &locale)
{
    // The test is case-sensitive: "en_US" gives "en_GB", while "EN" or an empty string gives
    // "ru_RU".
    return locale.startsWith(QLatin1String("en")) ? QStringLiteral("en_GB")
                                                  : QStringLiteral("ru_RU");
}

QStringList BacnetController::ipv4Addresses()
{
    QStringList addresses;
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses.append(address.toString());
    }
    return addresses;
}

void BacnetController::regenerateMapping()
{
    QMutexLocker locker(&m_mutex);
    if (m_loadFailed)
        return;
    // The current map is the generator's starting point. The result is not saved here; only
    // changeMapping() calls save().
    m_mapping = BacnetMappingGenerator(m_site, m_mapping).mapping();
    m_provider.applyMapping(m_mapping);
}

void BacnetController::load()
{
    QMutexLocker locker(&m_mutex);
    bool read = false;
    const Model::BacnetMapping stored = m_storage.load(&read);
    m_loadFailed = !read;
    if (!read) {
        qWarning() << "The stored BACnet map could not be read; BACnet stays off and map"
                      " changes are refused";
        // An empty map with the host's addresses still lets clients see the interfaces. It is not
        // given to the provider.
        m_mapping = Model::BacnetMapping();
        m_mapping.availableInterfaces = ipv4Addresses();
        return;
    }
    m_mapping = BacnetMappingGenerator(m_site, stored).mapping();
    m_mapping.availableInterfaces = ipv4Addresses();
    m_provider.applyMapping(m_mapping);
}

bool BacnetController::isLoaded() const
{
    QMutexLocker locker(&m_mutex);
    return !m_loadFailed;
}

Model::BacnetMapping BacnetController::mapping() const
{
    QMutexLocker locker(&m_mutex);
    return m_mapping;
}

ChangeResult BacnetController::changeMapping(const Model::BacnetMapping &mapping)
{
    // A text the device cannot serve or an address it cannot use is refused here too, for
    // callers other than the API's reader: stored, it would be answered otherwise than it
    // reads, or as listening where nothing is heard.
    if (!mapping.isValid() || !mapping.unfitValues.isEmpty()
        || !mapping.unservedTexts().isEmpty() || !mapping.unusableAddresses().isEmpty())
        return ChangeResult::Invalid;
    // The lock is held through generating, saving and applying, so a regeneration cannot slip in
    // between and have its result overwritten by one built earlier.
    QMutexLocker locker(&m_mutex);
    if (m_loadFailed)
        return ChangeResult::Refused;
    Model::BacnetMapping received = mapping;
    received.locale = normalizedLocale(received.locale);
    Model::BacnetMapping next = BacnetMappingGenerator(m_site, received).mapping();
    // Memory, store and device stay in step: a map that could not be stored is not served.
    if (!m_storage.save(next))
        return ChangeResult::Refused;
    m_mapping = std::move(next);
    m_provider.applyMapping(m_mapping);
    return ChangeResult::Done;
}

BacnetServerState BacnetController::serverState() const
{
    BacnetServerState state;
    {
        QMutexLocker locker(&m_mutex);
        state.reported = true;
        state.enabled = m_mapping.enabled;
        if (m_loadFailed) {
            state.servable = false;
            return state;
        }
    }
    // runState() may wait up to 5 s, so the lock is released first. Its result replaces the whole
    // state, which is why `enabled` has to be set again afterwards.
    if (!state.enabled)
        return state;
    // Without the map's lock: the device's thread may be taking the next map meanwhile.
    state = m_provider.runState(5000);
    state.enabled = true;
    return state;
}

BacnetMappingServiceFactory bacnetMappingServiceFactory()
{
    return [](BackendState &state, StatisticsDatabase &, DbManager &configuration,
              SystemLogDatabase &journal) -> std::unique_ptr<BacnetMappingService> {
        // The controller gets no parent, so the returned pointer is its only owner.
        return std::make_unique<BacnetController>(std::make_unique<BackendBacnetSite>(state),
                                                  configuration, journal);
    };
}
