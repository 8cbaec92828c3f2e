// Owns the server instance's BACnet object map: loads it from the configuration store at
// start, regenerates it 100 ms after the last change of zones, buttons or devices, checks,
// regenerates and stores the maps clients send, and hands every new map to the BACnet/IP
// device. Lives in the server instance's thread (the regeneration runs there); `mapping`
// and `setMapping` may be called from any thread, and none of them waits for the device's
// restart.
#pragma once

#include "integration/bacnet/bacnetapiprovider.h"
#include "state/mappingservices.h"
#include "storage/bacnetstorage.h"

#include <QMutex>
#include <QObject>
#include <QTimer>

#include <memory>

class BacnetSite;
class DbManager;
class SystemLogDatabase;

class BacnetController : public QObject, public BacnetMappingService
{
    Q_OBJECT

public:
    static constexpr int RegenerationDelayMs = 100;

    // The site, store and journal must outlive the controller.
    BacnetController(BacnetSite &site, DbManager &configuration, SystemLogDatabase &journal,
                     QObject *parent = nullptr);
    // Keeps the site for its own lifetime.
    BacnetController(std::unique_ptr<BacnetSite> site, DbManager &configuration,
                     SystemLogDatabase &journal, QObject *parent = nullptr);
    ~BacnetController() override;

    // A map that could not be read is neither served nor numbered afresh: the stored
    // numbers are what building-management systems know. Changes are then refused until a
    // load succeeds.
    void load() override;
    bool isLoaded() const override;
    Model::BacnetMapping mapping() const override;
    // Memory, store and device unchanged unless Done: Invalid for an invalid map, one with
    // unfit values, a text the device cannot serve (unservedTexts) or an address it cannot
    // use (unusableAddresses), Refused when the store refused it or the stored map could
    // not be read.
    ChangeResult changeMapping(const Model::BacnetMapping &mapping) override;
    // Waits up to 5 s for the device to have tried the current map.
    BacnetServerState serverState() const override;

    BacnetAPIProvider &provider() { return m_provider; }

    // "en…" becomes "en_GB", anything else "ru_RU".
    static QString normalizedLocale(const QString &locale);
    // The text form of every IPv4 address of the host, loopback included.
    static QStringList ipv4Addresses();

private:
    void regenerateMapping();

    std::unique_ptr<BacnetSite> m_ownedSite;
    BacnetSite &m_site;
    SystemLogDatabase &m_journal;
    BacnetAPIProvider m_provider;
    BacnetStorage m_storage;
    QTimer m_regenerationTimer;
    mutable QMutex m_mutex;
    Model::BacnetMapping m_mapping;
    bool m_loadFailed = false;
};

// Builds the controller of a server state, with the state's own site.
BacnetMappingServiceFactory bacnetMappingServiceFactory();
