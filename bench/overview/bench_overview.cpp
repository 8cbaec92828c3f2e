// The overview tab's light-level count and meters column at the size of a large site: a small
// Qt harness on the demonstration site (GuiSite: the client as the program runs it, under Xvfb
// with Mesa). Through the API it adds five demonstration gateways with 1,000 lamps and 10
// electricity meters each, beside the site's own devices. Then, in each round, one batch of
// state changes (every lamp at a new power, every meter with new readings) reaches the client
// as a publication does, through its communicator, cache and devicesListModel, three times:
// with no overview column shown, with the light distribution column and with the meters
// column. The meters column's update is what the batch costs with the column beyond what it
// costs without; the light-level count is one call of the column's count right after a batch.
// Beside them, in the same run, a plain C++ loop reads the same lamps' states from
// devicesListModel and counts their levels: the least any code does to count them.
// Goal: the count and the meters column's update each at most 20 times the plain read.
// Run: xvfb-run -a -s "-screen 0 1920x1080x24" bench/overview/bench_overview [rounds, 7]
#include "benchtiming.h"
#include "guisite.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int GatewayCount = 5;
constexpr int LampsPerGateway = 1000;
constexpr int MetersPerGateway = 10;

const QStringList lampKinds{u"polling_lamp"_s, u"lamp_group"_s, u"polling_contactor"_s};
const QString meterKind = u"polling_rs_electric_meter"_s;

QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

double ratio(double value, double base)
{
    return base > 0 ? value / base : 0;
}

class Harness
{
public:
    bool build();
    bool show();
    bool round(int index);
    void report(int rounds) const;

    GuiSite site;

private:
    template<typename Add>
    std::vector<QUuid> waitAdded(Add add);
    std::optional<Model::DeviceDescriptor> descriptor(const QString &url);
    void findRows();
    std::vector<Model::DeviceState> batch(int index);
    bool showMode(const QString &mode);
    qint64 sendBatch(int index);
    int plainRead(qint64 &elapsed);

    QQuickWindow *m_window = nullptr;
    std::vector<int> m_lampRows;
    std::vector<int> m_meterRows;
    std::vector<qint64> m_plain;
    std::vector<qint64> m_count;
    std::vector<qint64> m_batchAlone;
    std::vector<qint64> m_batchLights;
    std::vector<qint64> m_batchMeters;
};

template<typename Add>
std::vector<QUuid> Harness::waitAdded(Add add)
{
    std::vector<QUuid> uids;
    bool done = false;
    add([&](const std::vector<QUuid> &added) {
        uids = added;
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done; }, GuiSite::WaitMs))
        return {};
    return uids;
}

// A copy: the cache replaces its lists with each publication.
std::optional<Model::DeviceDescriptor> Harness::descriptor(const QString &url)
{
    const auto &cache = site.communicator().cache();
    for (const auto *list : {&cache.deviceDescriptors(), &cache.routerDevices()}) {
        const auto found = std::find_if(list->begin(), list->end(), [&url](const auto &device) {
            return device.url.toString() == url;
        });
        if (found != list->end())
            return *found;
    }
    return std::nullopt;
}

bool Harness::build()
{
    AbstractBackendCommunicator &api = site.communicator();
    const std::optional<Model::DeviceDescriptor> gatewayTemplate = descriptor(u"DemoRouter.qml"_s);
    const std::optional<Model::DeviceDescriptor> lampTemplate = descriptor(u"Lamp.qml"_s);
    const std::optional<Model::DeviceDescriptor> meterTemplate = descriptor(u"ElectricMeter.qml"_s);
    if (!gatewayTemplate || !lampTemplate || !meterTemplate) {
        std::fprintf(stderr, "The demonstration site lacks a gateway, lamp or meter to copy\n");
        return false;
    }
    std::vector<Model::DeviceDescriptor> gateways;
    for (int g = 0; g < GatewayCount; ++g) {
        Model::DeviceDescriptor gateway = *gatewayTemplate;
        gateway.uid = QUuid();
        gateway.persistentData.insert(u"name"_s, u"Демо-шлюз нагрузки %1"_s.arg(g + 1));
        gateways.push_back(gateway);
    }
    const std::vector<QUuid> gatewayUids
            = waitAdded([&](auto done) { api.addRouterDevices(gateways, done); });
    if (gatewayUids.size() != gateways.size()) {
        std::fprintf(stderr, "The gateways were not added\n");
        return false;
    }
    // A zone of its own for each gateway's devices, beside the site's zones on their part.
    const auto &siteZones = api.cache().zones();
    const auto lampZone = std::find_if(siteZones.begin(), siteZones.end(), [&](const auto &zone) {
        return zone.uid == lampTemplate->zoneUid;
    });
    if (lampZone == siteZones.end()) {
        std::fprintf(stderr, "The site's lamp has no zone to copy\n");
        return false;
    }
    std::vector<Model::Zone> zones;
    for (int g = 0; g < GatewayCount; ++g) {
        Model::Zone zone = *lampZone;
        zone.uid = QUuid();
        zone.name = u"Нагрузка %1"_s.arg(g + 1);
        zone.x = 4000 + 200 * g;
        zone.y = 4000;
        zones.push_back(zone);
    }
    const std::vector<QUuid> zoneUids = waitAdded([&](auto done) { api.addZones(zones, done); });
    if (zoneUids.size() != zones.size()) {
        std::fprintf(stderr, "The zones were not added\n");
        return false;
    }
    EndDevicesListModel &devices = site.shell().models()->devices;
    const int before = devices.rowCount();
    const Model::DeviceDescriptor lamp = *lampTemplate;
    const Model::DeviceDescriptor meter = *meterTemplate;
    for (int g = 0; g < GatewayCount; ++g) {
        std::vector<Model::DeviceDescriptor> attached;
        for (int i = 0; i < LampsPerGateway; ++i) {
            Model::DeviceDescriptor device = lamp;
            device.uid = QUuid();
            device.zoneUid = zoneUids[std::size_t(g)];
            device.radioUid = gatewayUids[std::size_t(g)];
            device.address = Model::TypedValue::fromInteger(1000 + i);
            attached.push_back(device);
        }
        for (int m = 0; m < MetersPerGateway; ++m) {
            Model::DeviceDescriptor device = meter;
            device.uid = QUuid();
            device.zoneUid = zoneUids[std::size_t(g)];
            device.radioUid = gatewayUids[std::size_t(g)];
            device.address = Model::TypedValue::fromInteger(100 + m);
            device.persistentData.insert(u"rsAddress"_s, m + 1);
            attached.push_back(device);
        }
        if (waitAdded([&](auto done) { api.addDevices(attached, done); }).size()
            != attached.size()) {
            std::fprintf(stderr, "The devices of gateway %d were not added\n", g + 1);
            return false;
        }
    }
    const int added = GatewayCount * (LampsPerGateway + MetersPerGateway);
    if (!GuiSite::waitForRows(devices, before + added)) {
        std::fprintf(stderr, "The client shows %d devices, not %d\n", devices.rowCount(),
                     before + added);
        return false;
    }
    findRows();
    return true;
}

// The rows the overview's columns keep: lamps, lamp groups and contactors; meters.
void Harness::findRows()
{
    const EndDevicesListModel &devices = site.shell().models()->devices;
    const int typeRole = devices.roleNames().key("commonType");
    m_lampRows.clear();
    m_meterRows.clear();
    for (int row = 0; row < devices.rowCount(); ++row) {
        const QString type = devices.index(row, 0).data(typeRole).toString();
        if (lampKinds.contains(type))
            m_lampRows.push_back(row);
        else if (type == meterKind)
            m_meterRows.push_back(row);
    }
}

// Every lamp at another power and every meter with other readings than in the round before.
std::vector<Model::DeviceState> Harness::batch(int index)
{
    const auto &devices = site.shell().models()->devices.devices();
    const auto &states = site.communicator().cache().deviceStates();
    std::vector<Model::DeviceState> result;
    result.reserve(m_lampRows.size() + m_meterRows.size());
    for (std::size_t i = 0; i < m_lampRows.size(); ++i) {
        const QUuid &uid = devices[std::size_t(m_lampRows[i])].descriptor.uid;
        QVariantMap state = states.value(uid).state;
        state.insert(u"power"_s, double((int(i) * 7 + index * 13) % 101) + 0.4);
        result.emplace_back(uid, state);
    }
    for (std::size_t i = 0; i < m_meterRows.size(); ++i) {
        const QUuid &uid = devices[std::size_t(m_meterRows[i])].descriptor.uid;
        QVariantMap state = states.value(uid).state;
        const double step = index + double(i) / 100;
        state.insert(u"errors"_s, 0);
        state.insert(u"energy"_s, 1000.25 + index);
        state.insert(u"powers"_s, QVariantList{1200 + step, 1300 + step, 1400 + step});
        state.insert(u"voltages"_s, QVariantList{229.5 + step, 230.5 + step, 231.5 + step});
        state.insert(u"amperages"_s, QVariantList{5.25 + step, 5.5 + step, 5.75 + step});
        state.insert(u"cosines"_s, QVariantList{0.91, 0.92, 0.93});
        result.emplace_back(uid, state);
    }
    return result;
}

bool Harness::show()
{
    const QUrl host = QUrl::fromLocalFile(u"" TARVIK_BENCH_QML_DIR "/OverviewHost.qml"_s);
    {
        QQmlComponent component(site.shell().engine(), host);
        if (!component.isReady()) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return false;
        }
    }
    m_window = site.showWindow(host);
    return m_window != nullptr;
}

// Shows the column of `mode` alone ("" for none) and waits until it has drawn.
bool Harness::showMode(const QString &mode)
{
    m_window->setProperty("mode", mode);
    const bool ready = QTest::qWaitFor(
            [&] {
                if (mode == u"lights"_s)
                    return m_window->property("lights").value<QQuickItem *>() != nullptr;
                if (mode == u"meters"_s)
                    return m_window->property("meterBlocks").toInt() == int(m_meterRows.size());
                return m_window->property("lights").value<QQuickItem *>() == nullptr
                       && m_window->property("meters").value<QQuickItem *>() == nullptr;
            },
            GuiSite::WaitMs);
    qint64 swaps = 0;
    const auto connection = QObject::connect(m_window, &QQuickWindow::frameSwapped, m_window,
                                             [&swaps] { ++swaps; });
    // A mode that changes nothing on screen would draw no frame of its own.
    m_window->update();
    const bool drawn = QTest::qWaitFor([&swaps] { return swaps > 0; }, GuiSite::WaitMs);
    QObject::disconnect(connection);
    // Whatever the site published meanwhile is taken in before the timed batch.
    QTest::qWait(50);
    if (!ready || !drawn)
        std::fprintf(stderr, "The mode \"%s\" %s (%d meter blocks of %zu)\n", qPrintable(mode),
                     ready ? "drew no frame" : "did not come",
                     m_window->property("meterBlocks").toInt(), m_meterRows.size());
    return ready && drawn;
}

// One batch through the client's receiving path, as a publication of device states arrives.
qint64 Harness::sendBatch(int index)
{
    const std::vector<Model::DeviceState> states = batch(index);
    QElapsedTimer timer;
    timer.start();
    emit site.communicator().devicesStatesReceived(states);
    return timer.nsecsElapsed();
}

// The baseline: every lamp row's state read from the model in C++ and its level counted.
int Harness::plainRead(qint64 &elapsed)
{
    const EndDevicesListModel &devices = site.shell().models()->devices;
    const int stateRole = devices.roleNames().key("state");
    const QString power = u"power"_s;
    std::array<int, 256> levels{};
    QElapsedTimer timer;
    timer.start();
    for (const int row : m_lampRows) {
        const QVariantMap state = devices.index(row, 0).data(stateRole).toMap();
        const auto found = state.constFind(power);
        if (found == state.cend())
            continue;
        ++levels[std::size_t(std::clamp(int(std::floor(found->toDouble())), 0, 255))];
    }
    elapsed = timer.nsecsElapsed();
    int counted = 0;
    for (const int level : levels)
        counted += level;
    return counted;
}

bool Harness::round(int index)
{
    // The same batch index three times: each column meets the same change from the same states.
    if (!showMode(QString()))
        return false;
    sendBatch(3 * index);
    m_batchAlone.push_back(sendBatch(3 * index + 1));

    if (!showMode(u"lights"_s))
        return false;
    sendBatch(3 * index);
    m_batchLights.push_back(sendBatch(3 * index + 1));
    // Read right after the batch, so that both counts see the same states.
    qint64 plain = 0;
    const int read = plainRead(plain);
    m_plain.push_back(plain);
    auto *lights = m_window->property("lights").value<QQuickItem *>();
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(lights, "updatePie", Q_ARG(QVariant, QVariant()));
    m_count.push_back(timer.nsecsElapsed());
    auto *pie = lights->property("pieModel").value<QAbstractItemModel *>();
    const int countRole = pie->roleNames().key("count");
    int counted = 0;
    for (int row = 0; row < pie->rowCount(); ++row)
        counted += pie->index(row, 0).data(countRole).toInt();
    if (counted != read) {
        std::fprintf(stderr, "round %d: the ring counts %d lamps, the plain read %d\n", index,
                     counted, read);
        return false;
    }

    if (!showMode(u"meters"_s))
        return false;
    sendBatch(3 * index);
    m_batchMeters.push_back(sendBatch(3 * index + 1));
    // The meters' texts must show the batch, or the time measured no update.
    auto *meters = m_window->property("meters").value<QQuickItem *>();
    QQuickItem *energyRow = meters ? findNamed(meters, u"meterRow_energy"_s) : nullptr;
    QQuickItem *energy = energyRow ? findNamed(energyRow, u"meterValue"_s) : nullptr;
    const QString expected = QString::number(1000.25 + 3 * index + 1) + u' ';
    if (!energy || !energy->property("text").toString().startsWith(expected)) {
        std::fprintf(stderr, "round %d: a meter shows \"%s\", not %s\n", index,
                     energy ? qPrintable(energy->property("text").toString()) : "nothing",
                     qPrintable(expected));
        return false;
    }
    return true;
}

void Harness::report(int rounds) const
{
    using BenchTiming::medianMs;
    const double plain = medianMs(m_plain);
    const double count = medianMs(m_count);
    const double alone = medianMs(m_batchAlone);
    const double lights = medianMs(m_batchLights);
    const double meters = medianMs(m_batchMeters);
    const double metersUpdate = std::max(0.0, meters - alone);
    std::printf("cores %d; %zu lamp rows and %zu meters in devicesListModel (%d and %d of them "
                "on %d added demonstration gateways); median of %d rounds\n",
                QThread::idealThreadCount(), m_lampRows.size(), m_meterRows.size(),
                GatewayCount * LampsPerGateway, GatewayCount * MetersPerGateway, GatewayCount,
                rounds);
    std::printf("  plain read of the lamps' states from devicesListModel (C++)  %9.3f ms\n", plain);
    std::printf("  light-level count of the distribution column             %9.3f ms  x%.1f\n",
                count, ratio(count, plain));
    std::printf("  batch of state changes, no column shown                  %9.3f ms\n", alone);
    std::printf("  the same with the light distribution column              %9.3f ms  (+%.3f ms)\n",
                lights, std::max(0.0, lights - alone));
    std::printf("  the same with the meters column                          %9.3f ms\n", meters);
    std::printf("  meters column's update (the difference)                  %9.3f ms  x%.1f\n",
                metersUpdate, ratio(metersUpdate, plain));
    std::printf("  goal (<= 20x the plain read): count %s, meters column %s\n",
                count <= 20 * plain ? "met" : "NOT met",
                metersUpdate <= 20 * plain ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    if (!GuiSite::prepareProcess())
        return 1;
    QApplication app(argc, argv);
    GuiSite::configureApplication();
    // The site's traffic would drown the figures.
    QLoggingCategory::setFilterRules(u"*.debug=false\nzmqAComm.*=false"_s);
    const int rounds = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    Harness harness;
    if (!harness.site.window() || !harness.site.waitConnected()) {
        std::fprintf(stderr, "The demonstration site did not start\n");
        return 1;
    }
    QElapsedTimer building;
    building.start();
    if (!harness.build())
        return 1;
    std::printf("Added the gateways, lamps and meters through the API in %.1f s\n",
                double(building.elapsed()) / 1000);
    std::fflush(stdout);
    if (!harness.show()) {
        std::fprintf(stderr, "The overview columns did not load\n");
        return 1;
    }
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer round;
        round.start();
        if (!harness.round(i))
            return 1;
        std::fprintf(stderr, "round %d of %d: %.1f s\n", i + 1, rounds,
                     double(round.elapsed()) / 1000);
    }
    harness.report(rounds);
    std::fflush(stdout);
    harness.site.shutDown();
    return 0;
}
