// The zones list at the size of a large site: 500 zones with 10 lamps each. One device-state
// update that changes every lamp's power reaches the zones model through the devices
// model's signal, and the model works out each zone's power and announces the rows that
// changed. Beside it, in the same run, a plain loop sums the same device rows' "power" per
// zone into a QHash: the least any code does with that update. The goal: the model takes
// at most twice the loop.
//
// Run: bench_zones_model [repetitions]. Each figure is the median of the repetitions.
#include "fakecommunicator.h"

#include "models/colortheme.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/userslistmodel.h"
#include "models/zoneslistmodel.h"

#include "model/backendmetatypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr int zoneCount = 500;
constexpr int lampsPerZone = 10;
constexpr int lampCount = zoneCount * lampsPerZone;

QUuid zoneUid(int i)
{
    return QUuid(0x20000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}
QUuid lampUid(int i)
{
    return QUuid(0xd0000000u + uint(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
}

// Every lamp's power, each differing from the last set's, so that every zone's mean moves.
std::vector<Model::DeviceState> states(int round)
{
    std::vector<Model::DeviceState> result;
    result.reserve(lampCount);
    for (int i = 0; i < lampCount; ++i)
        result.emplace_back(lampUid(i),
                            QVariantMap{{QStringLiteral("power"), (i + round) % 50 + round % 2 * 50},
                                        {QStringLiteral("level"), i % 100}});
    return result;
}

// The baseline: the same rows' powers summed per zone.
QHash<QUuid, std::pair<int, int>> sumPowers(const std::vector<DevicesListModelBase::Item> &rows)
{
    static const QString power = QStringLiteral("power");
    QHash<QUuid, std::pair<int, int>> sums;
    for (const DevicesListModelBase::Item &row : rows) {
        const auto found = row.deviceState.state.constFind(power);
        if (found == row.deviceState.state.cend())
            continue;
        std::pair<int, int> &sum = sums[row.descriptor.zoneUid];
        sum.first += found->toInt();
        sum.second += 1;
    }
    return sums;
}

} // namespace

int main(int argc, char *argv[])
{
    // The model's image cache folder goes to the test location, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    Model::registerBackendTypes();
    const int repetitions = argc > 1 ? std::max(3, QString::fromLocal8Bit(argv[1]).toInt()) : 41;

    FakeCommunicator comm;
    comm.login();
    HostDevicesListModel gateways(&comm);
    EndDevicesListModel devices(&comm, &gateways);
    UsersListModel users(&comm);
    ColorTheme colors;
    ZonesListModel zones(&comm, &devices, &users, &colors);

    Model::UserInfo admin;
    admin.login = QStringLiteral("admin");
    admin.group = QStringLiteral("admin");
    emit comm.backendUserListReceived({admin});
    std::vector<Model::Zone> zoneList;
    for (int i = 0; i < zoneCount; ++i) {
        Model::Zone zone;
        zone.uid = zoneUid(i);
        zone.name = QStringLiteral("Zone %1").arg(i);
        zoneList.push_back(zone);
    }
    emit comm.zonesReceived(zoneList);
    std::vector<Model::DeviceDescriptor> lamps;
    for (int i = 0; i < lampCount; ++i)
        lamps.emplace_back(QUrl(QStringLiteral("Lamp.qml")), lampUid(i), zoneUid(i / lampsPerZone),
                           1, Model::TypedValue::fromInteger(i % 4096), QVariantMap(), QUuid());
    emit comm.devicesReceived(lamps);
    if (zones.rowCount() != zoneCount || devices.rowCount() != lampCount) {
        std::fprintf(stderr, "unexpected rows: %d zones, %d lamps\n", zones.rowCount(),
                     devices.rowCount());
        return 1;
    }
    int notifications = 0;
    QObject::connect(&zones, &QAbstractItemModel::dataChanged, [&notifications] { ++notifications; });

    std::vector<qint64> modelTimes;
    std::vector<qint64> loopTimes;
    int checksum = 0;
    for (int round = 0; round < repetitions; ++round) {
        {
            // The devices model takes the update unseen; the zones model reacts below.
            const QSignalBlocker blocker(&devices);
            emit comm.devicesStatesReceived(states(round));
        }
        notifications = 0;
        QElapsedTimer timer;
        timer.start();
        emit devices.deviceStatesUpdated({});
        modelTimes.push_back(timer.nsecsElapsed());
        if (notifications != zoneCount)
            std::fprintf(stderr, "round %d: %d rows announced\n", round, notifications);

        timer.restart();
        const QHash<QUuid, std::pair<int, int>> sums = sumPowers(devices.devices());
        loopTimes.push_back(timer.nsecsElapsed());
        checksum += int(sums.size());
    }

    const double model = medianMs(modelTimes);
    const double loop = medianMs(loopTimes);
    std::printf("%d zones, %d lamps; every power changed; median of %d runs; %d cores\n",
                zoneCount, lampCount, repetitions, QThread::idealThreadCount());
    std::printf("  zones model, one device-state update  %8.3f ms\n", model);
    std::printf("  plain loop summing power per zone     %8.3f ms\n", loop);
    std::printf("  model / loop                          %8.2f\n", model / loop);
    std::printf("  goal (<= 2x the loop): %s\n", model <= 2 * loop ? "met" : "NOT met");
    return checksum == repetitions * zoneCount ? 0 : 1;
}
