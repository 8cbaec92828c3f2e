// The end-device list at the size of a large site: a publication of 10,000 devices (20
// gateways, 10 types; their states, modes and faults in the client's cache) merged into the
// model, first into an empty model and then again with one device changed. The lists are
// what the communicator's decoder made of the published messages, received untimed before
// the rounds: decoding is the same work whichever way the model merges. Beside it, in
// the same run, a plain QAbstractListModel is reset with the same 10,000 prepared rows: the
// least any list model does to show a new list. Both bare, then both behind a proxy sorting
// on "sort", as the screens show them. The republication is also timed with every row made
// again from the tables (the model's merge without reuse). The goal: a republication merges
// in at most 5 ms and at most 3 times the plain reset; the rest is reported.
//
// Run: bench_devicemodel [repetitions]. Each figure is the median of the repetitions.
#include "fakecommunicator.h"

#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"

#include "conversion/jsonapidevice.h"
#include "model/backendmetatypes.h"
#include "model/jsonapiresponse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr int deviceCount = 10000;
constexpr int gatewayCount = 20;
constexpr int typeCount = 10;

QUuid deviceUid(int i)
{
    return QUuid(0xd0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}
QUuid gatewayUid(int i)
{
    return QUuid(0x9a000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}
QUuid zoneUid(int i)
{
    return QUuid(0x20000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}
QUrl typeUrl(int i)
{
    return QUrl(QStringLiteral("Type%1.qml").arg(i));
}

std::vector<Model::DeviceDescriptor> publication(const QString &changedName)
{
    std::vector<Model::DeviceDescriptor> devices;
    devices.reserve(deviceCount);
    for (int i = 0; i < deviceCount; ++i) {
        QVariantMap data{
                {QStringLiteral("name"), i == 0 ? changedName : QStringLiteral("Device %1").arg(i)},
                {QStringLiteral("pollingInterval"), 60000}};
        devices.emplace_back(typeUrl(i % typeCount), deviceUid(i), zoneUid(i % 50), 1,
                             Model::TypedValue::fromInteger(i % 4096), data,
                             gatewayUid(i % gatewayCount));
    }
    return devices;
}

std::vector<JsonAPI::Entity> entitiesOf(const std::vector<Model::DeviceDescriptor> &devices)
{
    std::vector<JsonAPI::Entity> entities;
    entities.reserve(devices.size());
    for (const Model::DeviceDescriptor &device : devices)
        entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                device, JsonBackendCommunicator::clientVersion())));
    return entities;
}

// The list as the client receives it: published by the server and read by the communicator.
std::vector<Model::DeviceDescriptor> received(FakeCommunicator &comm,
                                              const std::vector<Model::DeviceDescriptor> &devices)
{
    const std::vector<JsonAPI::Entity> entities = entitiesOf(devices);
    std::vector<Model::DeviceDescriptor> decoded;
    const QMetaObject::Connection capture = QObject::connect(
            &comm, &AbstractBackendCommunicator::devicesReceived,
            [&decoded](const std::vector<Model::DeviceDescriptor> &list) { decoded = list; });
    comm.publish("devices", entities);
    QObject::disconnect(capture);
    return decoded;
}

// The site's other tables, fed through the communicator's signals into its cache.
void fillCache(FakeCommunicator &comm)
{
    std::vector<Model::DeviceTypeInfo> types;
    for (int i = 0; i < typeCount; ++i) {
        Model::DeviceTypeInfo type(typeUrl(i));
        type.sortOrder = i;
        type.commonType = QStringLiteral("lamp");
        type.entryString
                = QStringLiteral("{{data.name}}{{^data.name}}Type %1{{/data.name}}: {{address}}")
                          .arg(i);
        types.push_back(type);
    }
    emit comm.devicesTypesReceived(types);
    std::vector<Model::DeviceDescriptor> gateways;
    for (int i = 0; i < gatewayCount; ++i)
        gateways.emplace_back(
                QUrl(QStringLiteral("DemoRouter.qml")), gatewayUid(i), QUuid(), 1,
                Model::TypedValue::fromInteger(0),
                QVariantMap{{QStringLiteral("name"), QStringLiteral("Gateway %1").arg(i)}},
                QUuid());
    emit comm.routerDevicesReceived(gateways);
    std::vector<Model::DeviceState> states;
    std::vector<Model::DeviceMode> modes;
    QMap<QUuid, Model::Fault> faults;
    for (int i = 0; i < deviceCount; ++i) {
        states.emplace_back(deviceUid(i), QVariantMap{{QStringLiteral("level"), i % 100},
                                                      {QStringLiteral("errors"), 0}});
        modes.emplace_back(deviceUid(i),
                           i % 7 == 0 ? Model::DeviceMode::Manual : Model::DeviceMode::Auto);
        faults.insert(deviceUid(i), Model::Fault(deviceUid(i), QDateTime::currentDateTime(),
                                                 i % 13 == 0 ? Model::Fault::FaultCommunication
                                                             : Model::Fault::FaultNone,
                                                 0));
    }
    emit comm.devicesStatesReceived(states);
    emit comm.devicesModesReceived(modes);
    emit comm.faultsReceived(faults);
}

// The baseline: the same rows, shown by a reset.
class PlainListModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex & = QModelIndex()) const override { return int(rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(rows.size()))
            return {};
        const DevicesListModelBase::Item &item = rows[std::size_t(index.row())];
        if (role == DevicesListModelBase::SortRole)
            return item.sort;
        if (role == DevicesListModelBase::UidRole)
            return item.descriptor.uid.toString();
        return {};
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{DevicesListModelBase::UidRole, "uid"}, {DevicesListModelBase::SortRole, "sort"}};
    }
    void reset(const std::vector<DevicesListModelBase::Item> &prepared)
    {
        beginResetModel();
        rows = prepared;
        endResetModel();
    }
    std::vector<DevicesListModelBase::Item> rows;
};

std::unique_ptr<QSortFilterProxyModel> sortingProxy(QAbstractItemModel *source)
{
    auto proxy = std::make_unique<QSortFilterProxyModel>();
    proxy->setSortRole(DevicesListModelBase::SortRole);
    proxy->setDynamicSortFilter(true);
    proxy->setSourceModel(source);
    proxy->sort(0);
    return proxy;
}

// Runs `setup` untimed and `work` timed, `repetitions` times; the median in milliseconds.
double measure(int repetitions, const std::function<void()> &setup,
               const std::function<void()> &work)
{
    std::vector<qint64> times;
    for (int i = 0; i < repetitions; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed());
    }
    return medianMs(times);
}

struct Figures
{
    double first = 0;
    double republication = 0;
    double remade = 0;
    double reset = 0;
};

Figures run(FakeCommunicator &comm, HostDevicesListModel &gateways, bool behindProxy,
            int repetitions)
{
    // Received one after the other, as two publications in a row are.
    const std::vector<Model::DeviceDescriptor> listA
            = received(comm, publication(QStringLiteral("Hall A")));
    const std::vector<Model::DeviceDescriptor> listB
            = received(comm, publication(QStringLiteral("Hall B")));
    if (listA.size() != std::size_t(deviceCount) || listB.size() != std::size_t(deviceCount))
        std::fprintf(stderr, "the publications decoded to %zu and %zu devices\n", listA.size(),
                     listB.size());
    Figures figures;

    std::unique_ptr<EndDevicesListModel> model;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    figures.first = measure(
            repetitions,
            [&] {
                proxy.reset();
                model = std::make_unique<EndDevicesListModel>(&comm, &gateways);
                if (behindProxy)
                    proxy = sortingProxy(model.get());
            },
            [&] { emit comm.devicesReceived(listA); });

    // The lists alternate, so every republication compares fresh maps with the rows.
    bool useB = true;
    figures.republication = measure(
            repetitions, [] {},
            [&] {
                emit comm.devicesReceived(useB ? listB : listA);
                useB = !useB;
            });
    // The same with every row made again from the tables, as a merge without reuse does.
    model->setIncrementalMerges(false);
    figures.remade = measure(
            repetitions, [] {},
            [&] {
                emit comm.devicesReceived(useB ? listB : listA);
                useB = !useB;
            });
    model->setIncrementalMerges(true);
    if (model->rowCount() != deviceCount)
        std::fprintf(stderr, "unexpected row count %d\n", model->rowCount());

    const std::vector<DevicesListModelBase::Item> prepared = model->devices();
    proxy.reset();
    model.reset();
    PlainListModel plain;
    std::unique_ptr<QSortFilterProxyModel> plainProxy;
    if (behindProxy)
        plainProxy = sortingProxy(&plain);
    figures.reset = measure(
            repetitions, [] {}, [&] { plain.reset(prepared); });
    return figures;
}

// The communicator's part, outside the goal: the parsed list read into descriptors, each
// device anew, and as the communicator reads a list after the one before, which compares
// each device with its previous record. The previous list is let go in the round both ways.
struct Reading
{
    double anew = 0;
    double afterPrevious = 0;
};

Reading reading(int repetitions)
{
    const auto parsed = [](const QString &name) {
        return JsonAPI::Response::fromJson(
                       JsonAPI::Response(entitiesOf(publication(name))).toJson())
                .data;
    };
    const std::vector<JsonAPI::Entity> listA = parsed(QStringLiteral("Hall A"));
    const std::vector<JsonAPI::Entity> listB = parsed(QStringLiteral("Hall B"));
    const QVersionNumber &version = JsonBackendCommunicator::clientVersion();
    Reading figures;
    bool useB = true;
    std::vector<Model::DeviceDescriptor> held;
    figures.anew = BenchTiming::medianMs(repetitions, [&] {
        const std::vector<JsonAPI::Entity> &entities = useB ? listB : listA;
        std::vector<Model::DeviceDescriptor> devices;
        devices.reserve(entities.size());
        for (const JsonAPI::Entity &entity : entities)
            devices.push_back(JsonAPI::DeviceDescriptor::fromVariant(entity, version));
        held = std::move(devices);
        useB = !useB;
    });
    held.clear();
    JsonAPI::DeviceDescriptor::ListReader reader;
    reader.read(listA, version);
    useB = true;
    figures.afterPrevious = BenchTiming::medianMs(repetitions, [&] {
        reader.read(useB ? listB : listA, version);
        useB = !useB;
    });
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    const int repetitions = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 21;

    FakeCommunicator comm;
    comm.login();
    HostDevicesListModel gateways(&comm);
    fillCache(comm);

    std::printf("%d devices, %d gateways, %d types; median of %d runs; %d cores\n", deviceCount,
                gatewayCount, typeCount, repetitions, QThread::idealThreadCount());
    for (const bool behindProxy : {false, true}) {
        const Figures figures = run(comm, gateways, behindProxy, repetitions);
        const double ratio = figures.republication / figures.reset;
        std::printf("%s\n", behindProxy ? "behind a proxy sorting on \"sort\":" : "bare:");
        std::printf("  first merge into an empty model  %8.2f ms\n", figures.first);
        std::printf("  republication, one device changed %8.2f ms\n", figures.republication);
        std::printf("  the same, every row made again    %8.2f ms\n", figures.remade);
        std::printf("  plain reset with the same rows    %8.2f ms\n", figures.reset);
        std::printf("  republication / reset             %8.2f\n", ratio);
        if (!behindProxy)
            std::printf("  goal (<= 5 ms and <= 3x the reset): %s\n",
                        figures.republication <= 5.0 && ratio <= 3.0 ? "met" : "NOT met");
    }
    const Reading read = reading(repetitions);
    std::printf("reading the parsed list (the communicator's part, not in the goal):\n");
    std::printf("  each device anew                  %8.2f ms\n", read.anew);
    std::printf("  after the list before             %8.2f ms\n", read.afterPrevious);
    return 0;
}
