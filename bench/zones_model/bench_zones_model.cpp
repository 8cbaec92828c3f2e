// The zones list at the size of a large site: 500 zones with 10 lamps each. One device-state
// update that changes every lamp's power reaches the zones model through the devices
// model's signal, and the model works out each zone's power and announces the rows that
// changed. Beside it, in the same run, a plain loop sums the same device rows' "power" per
// zone into a QHash: the least any code does with that update. The goal: the model takes
// at most twice the loop.
// Then zones are added one at a time, as a site built up through the API publishes them: each
// list holds one zone more than the last and reaches a fresh zones model behind the
// screens' proxy sorting on "sort". The time of each list around 100 and around 700 zones is
// printed beside the same step for a plain model that appends one row behind the same
// proxy. Every list is a whole table, which the model compares row by row (it tells only the
// rows and roles that changed), so its time grows with the site; the model is measured
// three ways in the same rounds: counting every table and sort key again (the baseline),
// reusing what did not change, and the latter without the proxy, which leaves the model's
// own work.
// Last, the same zones reach the client as the server paces a site built through its API:
// about 180 whole lists for 500 zones, each a few zones longer; the total time of each way
// is printed beside appending the 500 rows to the plain model.
//
// Run: bench_zones_model [repetitions]. Each figure is the median of the repetitions.
#include "fakecommunicator.h"

#include "models/colortheme.h"
#include "models/qqmlsortfilterproxymodel.h"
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
#include <memory>
#include <numeric>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr int zoneCount = 500;
constexpr int lampsPerZone = 10;
constexpr int lampCount = zoneCount * lampsPerZone;

// Random-looking but repeatable, as the server's random uids are. Uids counted up in their
// first word would sit in one run of a QHash's buckets (Qt's hash of a QUuid xors its words
// and QHash takes its low bits), and every lookup of a missing uid would walk that run.
QUuid scrambledUid(quint64 kind, int i)
{
    const auto mix = [](quint64 x) {
        x += 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    };
    const quint64 high = mix(kind << 32 | quint32(i));
    const quint64 low = mix(high);
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fffu) | 0x4000u),
                 uchar((low >> 56 & 0x3fu) | 0x80u), uchar(low >> 48), uchar(low >> 40),
                 uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8),
                 uchar(low));
}
QUuid zoneUid(int i)
{
    return scrambledUid(1, i);
}
QUuid lampUid(int i)
{
    return scrambledUid(2, i);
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

// The baseline of the build-up: a list that only ever grows by one row at its end.
class AppendingModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex & = QModelIndex()) const override { return int(names.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(names.size()))
            return {};
        return role == ZonesListModel::SortRole ? QVariant(names[std::size_t(index.row())])
                                                : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{ZonesListModel::SortRole, "sort"}};
    }
    void append(const QString &name)
    {
        beginInsertRows({}, int(names.size()), int(names.size()));
        names.push_back(name);
        endInsertRows();
    }
    std::vector<QString> names;
};

std::unique_ptr<qqsfpm::QQmlSortFilterProxyModel> sortingProxy(QAbstractItemModel *source)
{
    auto proxy = std::make_unique<qqsfpm::QQmlSortFilterProxyModel>();
    proxy->classBegin();
    proxy->setSourceModel(source);
    proxy->setSortRoleName(QStringLiteral("sort"));
    proxy->componentComplete();
    return proxy;
}

// Mean milliseconds of the steps first .. last of a build-up.
double meanMs(const std::vector<qint64> &steps, int first, int last)
{
    qint64 sum = 0;
    for (int i = first; i <= last; ++i)
        sum += steps[std::size_t(i)];
    return double(sum) / (last - first + 1) / 1e6;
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

    constexpr int buildUp = 700;
    // The first model leaves: only the fresh ones below see the lists.
    QObject::disconnect(&comm.cache(), nullptr, &zones, nullptr);
    std::vector<QString> names;
    for (int i = 0; i < buildUp; ++i)
        names.push_back(
                QStringLiteral("Zone %1").arg((i * 7919) % buildUp, 4, 10, QLatin1Char('0')));

    // Each way the zones model is measured, in the same rounds: working every table and
    // sort key out again at each list (the baseline), reusing what did not change, and the
    // latter with no view above it, which leaves the model's own work without what its
    // notices cost the proxy.
    struct Way
    {
        const char *name;
        bool incremental;
        bool view;
    };
    const Way ways[] = {{"every table counted again", false, true},
                        {"reusing what did not change", true, true},
                        {"the same, no view above it", true, false}};
    constexpr int wayCount = int(std::size(ways));
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    // The zones model's notices of one list and the rows they name.
    int notices = 0;
    int noticedRows = 0;
    // Hands `lists` to a fresh zones model the way `way` says; the time of each list.
    const auto feed = [&](const Way &way, int lists, const auto &listAt) {
        emit comm.zonesReceived({});
        ZonesListModel fresh(&comm, &devices, &users, &colors);
        fresh.setIncrementalMerges(way.incremental);
        const auto proxy = way.view ? sortingProxy(&fresh) : nullptr;
        QObject::connect(&fresh, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &first, const QModelIndex &last) {
                             ++notices;
                             noticedRows += first.isValid() ? last.row() - first.row() + 1 : 0;
                         });
        std::vector<qint64> steps;
        for (int i = 0; i < lists; ++i) {
            const std::vector<Model::Zone> &list = listAt(i);
            notices = 0;
            noticedRows = 0;
            QElapsedTimer timer;
            timer.start();
            emit comm.zonesReceived(list);
            steps.push_back(timer.nsecsElapsed());
        }
        if (proxy && proxy->rowCount() != fresh.rowCount())
            std::fprintf(stderr, "%s: %d rows above %d\n", way.name, proxy->rowCount(),
                         fresh.rowCount());
        return steps;
    };

    // The build-up, 700 zones one at a time, the zones named so that each sorts among the
    // others rather than last.
    std::vector<Model::Zone> growing;
    for (int i = 0; i < buildUp; ++i) {
        Model::Zone zone;
        zone.uid = zoneUid(1000 + i);
        zone.name = names[std::size_t(i)];
        growing.push_back(zone);
    }
    std::vector<double> zoneSteps100[wayCount];
    std::vector<double> zoneSteps700[wayCount];
    std::vector<double> plainSteps100;
    std::vector<double> plainSteps700;
    int noticesAt700 = 0;
    int noticedRowsAt700 = 0;
    const int rounds = std::max(3, repetitions / 10);
    for (int round = 0; round < rounds; ++round) {
        for (int w = 0; w < wayCount; ++w) {
            std::vector<Model::Zone> list;
            const std::vector<qint64> steps =
                    feed(ways[w], buildUp, [&](int i) -> const std::vector<Model::Zone> & {
                        list.push_back(growing[std::size_t(i)]);
                        return list;
                    });
            zoneSteps100[w].push_back(meanMs(steps, 90, 109));
            zoneSteps700[w].push_back(meanMs(steps, 680, 699));
            noticesAt700 = notices;
            noticedRowsAt700 = noticedRows;
        }
        AppendingModel plain;
        const auto plainProxy = sortingProxy(&plain);
        std::vector<qint64> plainSteps;
        for (int i = 0; i < buildUp; ++i) {
            QElapsedTimer timer;
            timer.start();
            plain.append(names[std::size_t(i)]);
            plainSteps.push_back(timer.nsecsElapsed());
        }
        plainSteps100.push_back(meanMs(plainSteps, 90, 109));
        plainSteps700.push_back(meanMs(plainSteps, 680, 699));
    }
    std::printf("%d zones added one at a time behind a proxy sorting on \"sort\" (%d lamps in "
                "the devices model); median of %d build-ups\n",
                buildUp, lampCount, rounds);
    for (int w = 0; w < wayCount; ++w) {
        std::printf("  zones model, %s:\n", ways[w].name);
        std::printf("    one zone more, at 100              %8.3f ms\n", median(zoneSteps100[w]));
        std::printf("    one zone more, at 700              %8.3f ms\n", median(zoneSteps700[w]));
        std::printf("    700 / 100                          %8.2f\n",
                    median(zoneSteps700[w]) / median(zoneSteps100[w]));
    }
    std::printf("  plain append, at 100                 %8.3f ms\n", median(plainSteps100));
    std::printf("  plain append, at 700                 %8.3f ms\n", median(plainSteps700));
    std::printf("  the zones model's notices of the 700th list: %d, naming %d rows\n",
                noticesAt700, noticedRowsAt700);

    // A site built through the API at the server's pace: its plan snapshots gather the
    // changes of each gap, so 500 zones (with 200 tiles between them) reach the client as
    // about 180 whole zone lists, each a few zones longer than the last. All 180 are taken
    // to be zone lists, the most the zones model can be handed.
    constexpr int pacedZones = 500;
    constexpr int pacedLists = 180;
    std::vector<std::vector<Model::Zone>> pacedSteps(pacedLists);
    for (int step = 1; step <= pacedLists; ++step) {
        const int size = (pacedZones * step + pacedLists - 1) / pacedLists;
        for (int i = 0; i < size; ++i) {
            Model::Zone zone;
            zone.uid = zoneUid(3000 + i);
            zone.name = names[std::size_t(i)];
            pacedSteps[std::size_t(step - 1)].push_back(zone);
        }
    }
    std::vector<double> pacedTotals[wayCount];
    std::vector<double> pacedPlainTotals;
    for (int round = 0; round < rounds; ++round) {
        for (int w = 0; w < wayCount; ++w) {
            const std::vector<qint64> steps =
                    feed(ways[w], pacedLists, [&](int i) -> const std::vector<Model::Zone> & {
                        return pacedSteps[std::size_t(i)];
                    });
            pacedTotals[w].push_back(double(std::accumulate(steps.begin(), steps.end(),
                                                            qint64(0)))
                                     / 1e6);
        }
        AppendingModel plain;
        const auto plainProxy = sortingProxy(&plain);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < pacedZones; ++i)
            plain.append(names[std::size_t(i)]);
        pacedPlainTotals.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("%d zones reaching the client as %d growing lists behind the same proxy; median "
                "of %d builds\n",
                pacedZones, pacedLists, rounds);
    for (int w = 0; w < wayCount; ++w)
        std::printf("  zones model, %-28s %8.3f ms\n", ways[w].name, median(pacedTotals[w]));
    std::printf("  plain append of %d rows              %8.3f ms\n", pacedZones,
                median(pacedPlainTotals));
    return checksum == repetitions * zoneCount ? 0 : 1;
}
