/*
 * Manages the end devices and owns a second controller for the gateways they are reached through.
 * Loading first turns old radio rows of the settings into gateway descriptors and loads the
 * gateways, then reads the device types, creates the end devices and drops those outside every
 * zone. End devices find their gateway through getRouter(), which searches the second controller,
 * so that one has to be filled first. Later zone removals repeat the cleanup.
 */
#include "devices/enddevicescontroller.h"

#include "conversion/radiouid.h"
#include "devices/device.h"
#include "devices/devicegateway.h"
#include "devices/devicestatisticssink.h"
#include "devices/enddevicessite.h"
#include "storage/appdirectory.h"

#include <QDebug>
#include <QUrl>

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
    // Both controllers share one store, so a session variable set by a gateway's script can be
    // read by an end device's and the other way round.
    setSessionVariables(&sessionVariableStore);
    hostDevicesController.setSessionVariables(&sessionVariableStore);
    // Queued, so the cleanup runs from this object's event loop and not inside the call that
    // emitted the signal.
    connect(&site, &EndDevicesSite::zonesRemoved, this,
            &EndDevicesController::cleanupDanglingDevices, Qt::QueuedConnection);
}

EndDevicesController::~EndDevicesController()
{
    // Must happen in this body: the destructor of an end device still calls its gateway, while the
    // gateway controller and the variable store are members, which are destroyed before the base
    // class destructor runs.
    releaseAllDevices();
}

QList<QString> EndDevicesController::endDeviceTypeFolders()
{
    // This list is built as an argument for the base class constructor, before any member exists,
    // so it must not depend on member state. The first folder lies in the Qt resources of the
    // program, the others on disk.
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
    // Without old rows the settings are not written at all.
    if (!gateways.isEmpty()) {
        // The rows go only once their gateways are safely stored; otherwise the next
        // start migrates them again.
        if (gatewaysStored) {
            // Only the local copy is emptied here; the stored rows go with storeRadioSettings().
            // If that fails it is logged, and the result of load() does not change.
            for (const RadioRowKind &kind : radioRowKinds())
                kind.resize(settings, 0);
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
    // A failure to store does not stop the load: the chosen devices are still created for this
    // run, and only the return value tells the caller.
    const bool stored = chooseDescriptors(imported, &chosen);
    // The gateways have to be loaded by now, because each end device asks getRouter() for its own
    // during init() and one created earlier would find none.
    createLoadedDevices(chosen);
    completeDescriptorsWithDefaults();
    removeDevicesOutsideZones(true);
    // False when the end devices or the gateways could not be stored; a failed removal of devices
    // outside the zones is only logged.
    return stored && gatewaysStored;
}

std::shared_ptr<DeviceGateway> EndDevicesController::getRouter(const QUuid &uid)
{
    const std::shared_ptr<Device> device = hostDevicesController.getDevice(uid);
    // Casting a null pointer gives null, so the check below covers a missing device as well as one
    // that is not a gateway.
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

// The flag decides how an empty zone set is read. After a load it is ignored, but when zones were
// removed during the run it counts as real, and then every device is listed for removal.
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
        // With zones A and B, a device of zone C is listed. So is one with a null zone uid, unless
        // the set itself holds the null uid.
        if (!zones->contains(device.zoneUid))
            dangling.push_back(device.uid);
    }
    // Removal happens in one call after the loop, so the descriptors are not changed while they
    // are being walked.
    if (!removeDevices(dangling))
        qWarning() << "Devices outside every zone could not be removed";
}

namespace {

// The rows of one kind in the settings, for the kinds' table.
template<auto rows>
size_t countRows(const Model::Settings &settings)
{
    return (settings.*rows).size();
}

// The template argument is a pointer to the list member of the settings, so lists with different
// row types get functions of one signature that fit the same table column. A count of 0, as load()
// passes, empties the list.
template<auto rows>
void resizeRows(Model::Settings &settings, size_t count)
{
    (settings.*rows).resize(count);
}

} // namespace

const std::vector<EndDevicesController::RadioRowKind> &EndDevicesController::radioRowKinds()
{
    using Model::Settings;
    // Built on the first call and shared from then on. Counting, converting and emptying the rows
    // all go through this table, so a further kind of radio needs only its entry here.
    static const std::vector<RadioRowKind> kinds{
            {Model::RadioType::Mrf, QStringLiteral("MRFUSBRouter.qml"), countRows<&Settings::mrf>,
             resizeRows<&Settings::mrf>,
             [](const Settings &settings, size_t i) -> QVariantMap {
                 const Model::MrfSettings &row = settings.mrf.at(i);
                 // Names use the row index and so count from zero: the first row becomes "MRF 0".
                 return {{QStringLiteral("name"), QStringLiteral("MRF %1").arg(i)},
                         {QStringLiteral("address"), int(row.hostAddress)},
                         {QStringLiteral("pan"), int(row.hostPan)},
                         {QStringLiteral("channel"), int(row.hostChannel)},
                         {QStringLiteral("dutyCycle"), int(row.dutyCycle)}};
             }},
            {Model::RadioType::Lora, QStringLiteral("SerialLoRaRouter.qml"),
             countRows<&Settings::lora>, resizeRows<&Settings::lora>,
             [](const Settings &settings, size_t i) -> QVariantMap {
                 const Model::LoraSettings &row = settings.lora.at(i);
                 // Some values change scale on the way: a frequency of 868100000 becomes 868.1, a
                 // bandwidth of 7 becomes 1, a spreading factor of 12 becomes 6 and a coding rate
                 // of 1 becomes 0. The subtractions expect rows with at least 6, 6 and 1. The
                 // group offset has no counterpart in the row and is fixed.
                 return {{QStringLiteral("name"), QStringLiteral("LoRa %1").arg(i)},
                         {QStringLiteral("port"), row.portName},
                         {QStringLiteral("address"), int(row.address)},
                         {QStringLiteral("frequency"), double(row.frequency) / 1000000.0},
                         {QStringLiteral("power"), uint(row.power)},
                         {QStringLiteral("bandwidth"), uint(row.bandwidth - 6)},
                         {QStringLiteral("spreadingFactor"), uint(row.spreadingFactor - 6)},
                         {QStringLiteral("codingRate"), uint(row.codingRate - 1)},
                         {QStringLiteral("dutyCycle"), int(row.dutyCycle)},
                         {QStringLiteral("groupOffset"), 1}};
             }},
            {Model::RadioType::Rs485, QStringLiteral("RS485Router.qml"),
             countRows<&Settings::rs485>, resizeRows<&Settings::rs485>,
             [](const Settings &settings, size_t i) -> QVariantMap {
                 const Model::Rs485Settings &row = settings.rs485.at(i);
                 // The values keep their scale here; the casts only settle which number type each
                 // variant holds, whatever the type of the row's field.
                 return {{QStringLiteral("name"), QStringLiteral("RS485 %1").arg(i)},
                         {QStringLiteral("port"), row.portName},
                         {QStringLiteral("address"), int(row.address)},
                         {QStringLiteral("speed"), uint(row.speed)},
                         {QStringLiteral("replyWaitTime"), uint(row.replyWaitTime)},
                         {QStringLiteral("dataBits"), int(row.dataBits)},
                         {QStringLiteral("stopBits"), int(row.stopBits)},
                         {QStringLiteral("parity"), int(row.parity)},
                         {QStringLiteral("flowControl"), int(row.flowControl)},
                         {QStringLiteral("dutyCycle"), int(row.dutyCycle)}};
             }},
    };
    return kinds;
}

QHash<QUuid, Model::DeviceDescriptor> EndDevicesController::gatewaysFromSettings(
        const Model::Settings &settings)
{
    QHash<QUuid, Model::DeviceDescriptor> gateways;
    const Model::PwmSettings &pwm = settings.pwm;
    for (const RadioRowKind &kind : radioRowKinds()) {
        for (size_t i = 0; i < kind.count(settings); ++i) {
            QVariantMap data = kind.data(settings, i);
            // The power bytes exist once in the settings, not per row, so every gateway gets its
            // own copy of the same six.
            data.insert(QStringLiteral("pwmByte100"), int(pwm.byteFor100Power));
            data.insert(QStringLiteral("pwmByte80"), int(pwm.byteFor80Power));
            data.insert(QStringLiteral("pwmByte60"), int(pwm.byteFor60Power));
            data.insert(QStringLiteral("pwmByte40"), int(pwm.byteFor40Power));
            data.insert(QStringLiteral("pwmByte20"), int(pwm.byteFor20Power));
            data.insert(QStringLiteral("pwmByte0"), int(pwm.byteFor0Power));
            // Made from the kind and the row index alone, so the third LoRa row gets the uid for
            // index 2, whatever the row contains. This is the uid getRouter() searches by, so the
            // order of the rows matters.
            const QUuid uid = Model::makeRadioUid(kind.type, int(i));
            // Only the component url, the uid and the data come from the row; the address is empty
            // and the other two uids are null.
            gateways.insert(uid, Model::DeviceDescriptor(QUrl(kind.url), uid, QUuid(), 1,
                                                         Model::TypedValue(), data, QUuid()));
        }
    }
    return gateways;
}
