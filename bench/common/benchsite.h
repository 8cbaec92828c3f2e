// Builds a benchmark's site in a server's data folder through the server's own checked
// operations (the backend state's api operations, and the zones controller's picture upload
// that the API's handler calls), in this process: the records are what a real installation
// stores, without a client, a request or a publication per record. A site of 500 zones and
// 200 tiles takes about a second (each record is its own durable write, as through the API),
// where adding them through the client's API took most of a minute.
//
// With a GUI site (GuiSite), build into the demonstration server's folder while it is
// stopped, so that it opens the records as a store it found at start:
//     BenchSite::PlanPart plan;
//     site.seedBeforeStart([&](const QString &folder) {
//         return BenchSite::buildInFolder(folder, [&](BenchSite::Builder &builder) {
//             plan = BenchSite::addPlanPart(builder, {});
//             return plan.complete();
//         });
//     });
// Every step checks each item's result: a refused item makes it print the refusal and report
// failure, so a benchmark never measures a site that is not the one it describes.
// The instance's thread (the caller's); link the library of the action engine for blueprints.
#pragma once

#include "actions/actionscontroller.h"
#include "model/actionblueprint.h"
#include "model/button.h"
#include "model/devicedescriptor.h"
#include "model/imageitem.h"
#include "model/indicator.h"
#include "model/result.h"
#include "model/shoppart.h"
#include "model/zone.h"
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "state/zonescontroller.h"
#include "storage/systemlogdatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace BenchSite {

// The uids that the checked operation added, one per item; nothing, with the first refusal
// printed, when any item was refused.
inline std::vector<QUuid> addedUids(const std::vector<Model::Result> &results, std::size_t items,
                                    const char *what)
{
    std::vector<QUuid> uids;
    uids.reserve(results.size());
    for (const Model::Result &result : results) {
        if (const auto error = result.error()) {
            std::fprintf(stderr, "%s refused: %s %s\n", what, qPrintable(error->code),
                         qPrintable(error->detail));
            return {};
        }
        uids.push_back(QUuid::fromString(result.value().toString()));
    }
    if (uids.size() != items) {
        std::fprintf(stderr, "%s: %zu results for %zu items\n", what, uids.size(), items);
        return {};
    }
    return uids;
}

// The checked operations of one server instance, each answering the added uids in the order
// of the items (empty when one was refused); `ok` stays false once anything was refused.
class Builder
{
public:
    explicit Builder(BackendState &state)
        : m_state(state)
    { }

    BackendState &state() { return m_state; }
    bool ok() const { return m_ok; }

    std::vector<QUuid> addParts(const std::vector<Model::ShopPart> &parts)
    {
        return check(m_state.apiAddShopParts(parts), parts.size(), "plan parts");
    }
    std::vector<QUuid> addZones(const std::vector<Model::Zone> &zones)
    {
        return check(m_state.apiAddZones(zones), zones.size(), "zones");
    }
    // The picture of an image zone and the zone's record, as the API's upload stores them.
    bool setZoneImage(const Model::Zone &zone, const Model::ImageItem::Image &image)
    {
        if (m_state.zonesController().setZoneImage(zone, image) == ChangeResult::Done)
            return true;
        std::fprintf(stderr, "the picture of zone %s was refused\n", qPrintable(zone.name));
        m_ok = false;
        return false;
    }
    std::vector<QUuid> addButtons(const std::vector<Model::Button> &buttons)
    {
        return check(m_state.apiAddButtons(buttons), buttons.size(), "buttons");
    }
    std::vector<QUuid> addIndicators(const std::vector<Model::Indicator> &indicators)
    {
        return check(m_state.apiAddIndicators(indicators), indicators.size(), "indicators");
    }
    std::vector<QUuid> addImageItems(const std::vector<Model::ImageItem> &items)
    {
        return check(m_state.apiAddImageItems(items), items.size(), "picture tiles");
    }
    std::vector<QUuid> addRouterDevices(const std::vector<Model::DeviceDescriptor> &gateways)
    {
        return check(m_state.apiAddRouterDevices(gateways), gateways.size(), "gateways");
    }
    std::vector<QUuid> addDevices(const std::vector<Model::DeviceDescriptor> &devices)
    {
        return check(m_state.apiAddDevices(devices), devices.size(), "devices");
    }
    std::vector<QUuid> addBlueprints(const std::vector<Model::BlueprintWithDependencies> &blueprints)
    {
        return check(m_state.apiAddBlueprints(blueprints), blueprints.size(), "blueprints");
    }

    // A copy of a stored device of that type (the demonstration site's lamp, say), to add
    // more like it.
    std::optional<Model::DeviceDescriptor> storedDevice(const QString &url) const
    {
        for (const auto &devices : {m_state.endDevicesController().deviceDescriptors(),
                                    m_state.hostDevicesController().deviceDescriptors()}) {
            for (const Model::DeviceDescriptor &device : devices) {
                if (device.url.toString() == url)
                    return device;
            }
        }
        return std::nullopt;
    }

private:
    std::vector<QUuid> check(const std::vector<Model::Result> &results, std::size_t items,
                             const char *what)
    {
        std::vector<QUuid> uids = addedUids(results, items, what);
        if (uids.size() != items)
            m_ok = false;
        return uids;
    }

    BackendState &m_state;
    bool m_ok = true;
};

// Opens a server instance with its action engine (no API) on the folder in this thread,
// runs `build`, lets the queued work of the instance finish (device creations, journal
// writes) and closes it again. True when `build` said so and nothing was refused; the time it
// took is printed, as the benchmarks report their set-up.
inline bool buildInFolder(const QString &folder, const std::function<bool(Builder &)> &build)
{
    QElapsedTimer timer;
    timer.start();
    bool built = false;
    {
        BackendServices services;
        services.actions = actionsServiceFactory();
        BackendManager root(BackendManager::EmbeddedRunMode, folder, 0, {}, Clock::system(),
                            services);
        Builder builder(root.state());
        built = build(builder) && builder.ok();
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        root.journal().waitForWrites();
    }
    std::printf("Built the site in-process through the server's checked operations in %.1f s\n",
                double(timer.elapsed()) / 1000);
    std::fflush(stdout);
    return built;
}

// The site of a real size that the start-up benchmark starts: 5,000 lamps, each on a radio
// address of its own (1, 2, ... in turn on each gateway, as on a real site, where two lamps
// on one address are a fault) on 10 demonstration gateways, 500 zones on one plan part and
// 200 blueprints. The lamps' uids, in the order they were added; none when anything was
// refused.
struct StartupSiteSpec
{
    int gateways = 10;
    int devices = 5000;
    int zones = 500;
    int blueprints = 200;
};

inline std::vector<QUuid> addStartupSite(Builder &builder, const StartupSiteSpec &spec = {})
{
    const std::vector<QUuid> parts = builder.addParts({Model::ShopPart({}, QStringLiteral("Цех"))});
    if (parts.empty())
        return {};
    std::vector<Model::Zone> zones(std::size_t(spec.zones));
    for (int i = 0; i < spec.zones; ++i) {
        zones[std::size_t(i)].partUid = parts.front();
        zones[std::size_t(i)].name = QStringLiteral("Зона %1").arg(i);
    }
    const std::vector<QUuid> zoneUids = builder.addZones(zones);
    std::vector<Model::DeviceDescriptor> gateways(std::size_t(spec.gateways));
    for (Model::DeviceDescriptor &gateway : gateways)
        gateway.url = QUrl(QStringLiteral("DemoRouter.qml"));
    const std::vector<QUuid> gatewayUids = builder.addRouterDevices(gateways);
    if (zoneUids.empty() || gatewayUids.empty())
        return {};
    std::vector<Model::DeviceDescriptor> devices(std::size_t(spec.devices));
    for (int i = 0; i < spec.devices; ++i) {
        Model::DeviceDescriptor &device = devices[std::size_t(i)];
        device.url = QUrl(QStringLiteral("Lamp.qml"));
        device.zoneUid = zoneUids[std::size_t(i) % zoneUids.size()];
        device.radioUid = gatewayUids[std::size_t(i) % gatewayUids.size()];
        device.address = Model::TypedValue::fromInteger(i / int(gatewayUids.size()) + 1);
    }
    std::vector<QUuid> lamps = builder.addDevices(devices);
    std::vector<Model::BlueprintWithDependencies> blueprints(std::size_t(spec.blueprints));
    for (int i = 0; i < spec.blueprints; ++i)
        blueprints[std::size_t(i)].blueprint.name = QStringLiteral("Сценарий %1").arg(i);
    builder.addBlueprints(blueprints);
    return builder.ok() ? lamps : std::vector<QUuid>{};
}

// A plan part of a large site, the one the plan benchmarks show: per ten zones four
// rectangles, three triangles, two dots and one picture, in a grid of `columns`; a lamp in
// every zone of each tenth ten (`manualZones`, which the benchmarks switch to manual mode);
// buttons and indicators in the free corner of each cell, picture tiles below the grid.
// Beside it an empty part.
struct PlanPartSpec
{
    int zones = 500;
    int buttons = 100;
    int indicators = 60;
    int pictureTiles = 40;
    int columns = 28;
    double cellWidth = 144;
    double cellHeight = 128;
    QString name = QStringLiteral("Нагрузка");
    QString emptyName = QStringLiteral("Пусто");
    // Of picture zones and picture tiles; none makes the picture zones plain rectangles and
    // leaves the picture tiles out.
    std::optional<Model::ImageItem::Image> picture;
    // The type of the lamps, copied from a stored device of that type when there is one.
    QString lampUrl = QStringLiteral("Lamp.qml");
};

struct PlanPart
{
    QUuid part;
    QUuid emptyPart;
    std::vector<QUuid> zones;
    std::vector<QUuid> manualZones;
    std::vector<QUuid> lamps;
    std::vector<QUuid> buttons;
    std::vector<QUuid> indicators;
    std::vector<QUuid> pictureTiles;
    bool built = false;

    bool complete() const { return built; }
};

inline PlanPart addPlanPart(Builder &builder, const PlanPartSpec &spec)
{
    PlanPart plan;
    const std::vector<QUuid> parts = builder.addParts(
            {Model::ShopPart({}, spec.name), Model::ShopPart({}, spec.emptyName)});
    if (parts.size() != 2)
        return plan;
    plan.part = parts[0];
    plan.emptyPart = parts[1];
    const QString hash = spec.picture
            ? QString::fromLatin1(Model::imageHash(*spec.picture).toHex())
            : QString();

    std::vector<Model::Zone> zones;
    for (int i = 0; i < spec.zones; ++i) {
        Model::Zone zone;
        zone.partUid = plan.part;
        zone.name = QStringLiteral("Зона %1").arg(i + 1);
        zone.x = 16 + spec.cellWidth * (i % spec.columns);
        zone.y = 16 + spec.cellHeight * (i / spec.columns);
        zone.width = 128;
        zone.height = 112;
        const int kind = i % 10;
        zone.shape = kind < 4 ? Model::ZoneShape::Rect
                : kind < 7    ? Model::ZoneShape::Tri
                : kind < 9    ? Model::ZoneShape::Dot
                : spec.picture ? Model::ZoneShape::Image
                               : Model::ZoneShape::Rect;
        if (zone.shape == Model::ZoneShape::Dot)
            zone.shapeParams = {{QStringLiteral("size"), 48}};
        zones.push_back(zone);
    }
    plan.zones = builder.addZones(zones);
    if (plan.zones.size() != zones.size())
        return plan;

    Model::DeviceDescriptor lamp;
    if (const auto stored = builder.storedDevice(spec.lampUrl))
        lamp = *stored;
    lamp.url = QUrl(spec.lampUrl);
    std::vector<Model::DeviceDescriptor> lamps;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        zones[i].uid = plan.zones[i];
        // A picture zone names its picture once the upload stores it.
        if (zones[i].shape == Model::ZoneShape::Image) {
            zones[i].shapeParams = {{QStringLiteral("hash"), hash}};
            if (!builder.setZoneImage(zones[i], *spec.picture))
                return plan;
        }
        if ((i / 10) % 10 == 0) {
            plan.manualZones.push_back(plan.zones[i]);
            Model::DeviceDescriptor device = lamp;
            device.uid = QUuid();
            device.zoneUid = plan.zones[i];
            device.address = Model::TypedValue::fromInteger(100 + int(i));
            lamps.push_back(device);
        }
    }
    plan.lamps = builder.addDevices(lamps);
    if (plan.lamps.size() != lamps.size())
        return plan;

    std::vector<Model::Button> buttons;
    std::vector<Model::Indicator> indicators;
    for (int i = 0; i < spec.buttons + spec.indicators; ++i) {
        const double x = spec.cellWidth * (i % spec.columns) + 96;
        const double y = spec.cellHeight * (i / spec.columns) + 80;
        if (i < spec.buttons) {
            Model::Button button;
            button.partUid = plan.part;
            button.name = QStringLiteral("Кнопка %1").arg(i + 1);
            button.x = x;
            button.y = y;
            button.width = 48;
            button.height = 48;
            button.onColor = QStringLiteral("#4caf50");
            button.offColor = QStringLiteral("#9e9e9e");
            buttons.push_back(button);
        } else {
            Model::Indicator indicator;
            indicator.partUid = plan.part;
            indicator.label = QStringLiteral("Датчик %1").arg(i - spec.buttons + 1);
            indicator.icon = QStringLiteral("thermostat");
            indicator.x = x;
            indicator.y = y;
            indicator.width = 96;
            indicator.height = 48;
            indicators.push_back(indicator);
        }
    }
    plan.buttons = builder.addButtons(buttons);
    plan.indicators = builder.addIndicators(indicators);
    if (plan.buttons.size() != buttons.size() || plan.indicators.size() != indicators.size())
        return plan;
    if (spec.picture) {
        const int gridRows = (spec.zones + spec.columns - 1) / spec.columns;
        std::vector<Model::ImageItem> items;
        for (int i = 0; i < spec.pictureTiles; ++i) {
            Model::ImageItem item;
            item.partUid = plan.part;
            item.name = QStringLiteral("Картинка %1").arg(i + 1);
            item.x = spec.cellWidth * (i % spec.columns) + 8;
            item.y = spec.cellHeight * (gridRows - 6 + i / spec.columns) + 72;
            item.width = 48;
            item.height = 48;
            item.image = *spec.picture;
            items.push_back(item);
        }
        plan.pictureTiles = builder.addImageItems(items);
        if (plan.pictureTiles.size() != items.size())
            return plan;
    }
    plan.built = builder.ok();
    return plan;
}

} // namespace BenchSite
