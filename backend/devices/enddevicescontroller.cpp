#include "devices/enddevicescontroller.h"

#include "conversion/radiouid.h"
#include "devices/device.h"
#include "devices/devicegateway.h"
#include "devices/devicestatisticssink.h"
#include "devices/enddevicessite.h"
#include "storage/appdirectory.h"

#include <QDebug>

EndDevicesController::EndDevicesController(SystemLogDatabase &systemLog,
                                           StorageDatabase &storageDatabase,
                                           DeviceStatisticsSink *statisticsCollector,
                                           FaultsController &faultsController,
                                           EndDevicesSite &site, RS485PortManager *portManager,
                                           HostPortFactory *portFactory, QObject *parent)
    : DevicesControllerBase(QStringLiteral("Devices"), endDeviceTypeFolders(), systemLog,
                            storageDatabase, statisticsCollector, faultsController, parent)
    , hostDevicesController(systemLog, storageDatabase, statisticsCollector, faultsController,
                            portManager, portFactory)
    , site(site)
{
    setSessionVariables(&sessionVariableStore);
    hostDevicesController.setSessionVariables(&sessionVariableStore);
    connect(&site, &EndDevicesSite::zonesRemoved, this,
            &EndDevicesController::cleanupDanglingDevices, Qt::QueuedConnection);
}

EndDevicesController::~EndDevicesController()
{
    releaseAllDevices();
}

QList<QString> EndDevicesController::endDeviceTypeFolders()
{
    return {QStringLiteral(":/tarvik/backend/devices/"),
            AppDirectory(QStringLiteral("devices"), AppDirectory::ProgramLocation)
                    .dataDir()
                    .absolutePath(),
            QStringLiteral("/opt/tarvik/devices")};
}

bool EndDevicesController::load(const QHash<QUuid, Model::DeviceDescriptor> &imported)
{
    Model::Settings settings = site.radioSettings();
    const QHash<QUuid, Model::DeviceDescriptor> gateways = gatewaysFromSettings(settings);
    // The rows' gateways join those added since, which stay.
    const bool gatewaysStored = hostDevicesController.loadBesideStored(gateways);
    if (!gateways.isEmpty()) {
        // The rows go only once their gateways are safely stored; otherwise the next
        // start migrates them again.
        if (gatewaysStored) {
            settings.mrf.clear();
            settings.lora.clear();
            settings.rs485.clear();
            if (!site.storeRadioSettings(settings))
                qWarning() << "The migrated radio rows could not be removed from the settings";
        } else {
            qWarning() << "The gateways of the radio settings could not be stored; the "
                          "settings keep their radio rows";
        }
    }

    loadDeviceTypes();
    if (DeviceStatisticsSink *collector = statisticsCollector())
        collector->registerDevices(getDeviceTypes(defaultLocale()));
    std::vector<Model::DeviceDescriptor> chosen;
    const bool stored = chooseDescriptors(imported, &chosen);
    createLoadedDevices(chosen);
    completeDescriptorsWithDefaults();
    removeDevicesOutsideZones(true);
    return stored && gatewaysStored;
}

std::shared_ptr<DeviceGateway> EndDevicesController::getRouter(const QUuid &uid)
{
    const std::shared_ptr<Device> device = hostDevicesController.getDevice(uid);
    auto *gateway = dynamic_cast<DeviceGateway *>(device.get());
    if (!gateway)
        return nullptr;
    // Shares ownership of the gateway object with its controller.
    return std::shared_ptr<DeviceGateway>(device, gateway);
}

void EndDevicesController::cleanupDanglingDevices()
{
    removeDevicesOutsideZones(false);
}

void EndDevicesController::removeDevicesOutsideZones(bool afterLoad)
{
    const std::optional<QSet<QUuid>> zones = site.zoneUids();
    // A zone table that failed to load, or one that came up empty at start, says nothing
    // about where devices belong: removing them then would lose the configuration.
    if (!zones || (afterLoad && zones->isEmpty()))
        return;
    const QHash<QUuid, Model::DeviceDescriptor> devices = deviceDescriptors();
    std::vector<QUuid> dangling;
    for (const Model::DeviceDescriptor &device : devices) {
        if (!zones->contains(device.zoneUid))
            dangling.push_back(device.uid);
    }
    if (!removeDevices(dangling))
        qWarning() << "Devices outside every zone could not be removed";
}

QHash<QUuid, Model::DeviceDescriptor> EndDevicesController::gatewaysFromSettings(
        const Model::Settings &settings)
{
    QHash<QUuid, Model::DeviceDescriptor> gateways;
    const Model::PwmSettings &pwm = settings.pwm;
    const auto withPowerTable = [&pwm](QVariantMap data) {
        data.insert(QStringLiteral("pwmByte100"), int(pwm.byteFor100Power));
        data.insert(QStringLiteral("pwmByte80"), int(pwm.byteFor80Power));
        data.insert(QStringLiteral("pwmByte60"), int(pwm.byteFor60Power));
        data.insert(QStringLiteral("pwmByte40"), int(pwm.byteFor40Power));
        data.insert(QStringLiteral("pwmByte20"), int(pwm.byteFor20Power));
        data.insert(QStringLiteral("pwmByte0"), int(pwm.byteFor0Power));
        return data;
    };
    const auto add = [&gateways](const QString &url, Model::RadioType kind, int index,
                                 const QVariantMap &data) {
        const QUuid uid = Model::makeRadioUid(kind, index);
        gateways.insert(uid, Model::DeviceDescriptor(QUrl(url), uid, QUuid(), 1,
                                                     Model::TypedValue(), data, QUuid()));
    };

    for (size_t i = 0; i < settings.mrf.size(); ++i) {
        const Model::MrfSettings &row = settings.mrf.at(i);
        add(QStringLiteral("MRFUSBRouter.qml"), Model::RadioType::Mrf, int(i),
            withPowerTable({{QStringLiteral("name"), QStringLiteral("MRF %1").arg(i)},
                            {QStringLiteral("address"), int(row.hostAddress)},
                            {QStringLiteral("pan"), int(row.hostPan)},
                            {QStringLiteral("channel"), int(row.hostChannel)},
                            {QStringLiteral("dutyCycle"), int(row.dutyCycle)}}));
    }
    for (size_t i = 0; i < settings.lora.size(); ++i) {
        const Model::LoraSettings &row = settings.lora.at(i);
        add(QStringLiteral("SerialLoRaRouter.qml"), Model::RadioType::Lora, int(i),
            withPowerTable({{QStringLiteral("name"), QStringLiteral("LoRa %1").arg(i)},
                            {QStringLiteral("port"), row.portName},
                            {QStringLiteral("address"), int(row.address)},
                            {QStringLiteral("frequency"), double(row.frequency) / 1000000.0},
                            {QStringLiteral("power"), uint(row.power)},
                            {QStringLiteral("bandwidth"), uint(row.bandwidth - 6)},
                            {QStringLiteral("spreadingFactor"), uint(row.spreadingFactor - 6)},
                            {QStringLiteral("codingRate"), uint(row.codingRate - 1)},
                            {QStringLiteral("dutyCycle"), int(row.dutyCycle)},
                            {QStringLiteral("groupOffset"), 1}}));
    }
    for (size_t i = 0; i < settings.rs485.size(); ++i) {
        const Model::Rs485Settings &row = settings.rs485.at(i);
        add(QStringLiteral("RS485Router.qml"), Model::RadioType::Rs485, int(i),
            withPowerTable({{QStringLiteral("name"), QStringLiteral("RS485 %1").arg(i)},
                            {QStringLiteral("port"), row.portName},
                            {QStringLiteral("address"), int(row.address)},
                            {QStringLiteral("speed"), uint(row.speed)},
                            {QStringLiteral("replyWaitTime"), uint(row.replyWaitTime)},
                            {QStringLiteral("dataBits"), int(row.dataBits)},
                            {QStringLiteral("stopBits"), int(row.stopBits)},
                            {QStringLiteral("parity"), int(row.parity)},
                            {QStringLiteral("flowControl"), int(row.flowControl)},
                            {QStringLiteral("dutyCycle"), int(row.dutyCycle)}}));
    }
    return gateways;
}
