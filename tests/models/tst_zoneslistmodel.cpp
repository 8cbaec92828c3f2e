// The zones list fed through the in-process communicator: rows from the published zones
// under the current user's whitelist, their roles, the merge, part and schedule names and
// the sort key; power, manual mode, faults and zone states from the device rows and the
// data cache, with the roles each update announces; the edits as the requests they send;
// zone images fetched once per digest, checked, and kept in the tests' cache folder.
#include "clientmodelfixture.h"
#include "heldopens.h"
#include "manualclock.h"
#include "modelnotifications.h"

#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapischeduleday.h"
#include "conversion/jsonapizone.h"
#include "models/colortheme.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/zoneslistmodel.h"

#include "pipereleaser.h"
#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Roles = ZonesListModel::Roles;

namespace {

QUuid zoneUid(quint32 number)
{
    return QUuid(0x20000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid partUid(quint32 number)
{
    return QUuid(0x9a000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid deviceUid(quint32 number)
{
    return QUuid(0xde000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

Model::Zone zone(quint32 number, quint32 part = 1, const QString &name = QString(),
                 const QRectF &rect = QRectF(0, 0, 100, 100))
{
    Model::Zone zone;
    zone.uid = zoneUid(number);
    zone.partUid = partUid(part);
    zone.name = name.isEmpty() ? QStringLiteral("Zone %1").arg(number) : name;
    zone.x = rect.x();
    zone.y = rect.y();
    zone.width = rect.width();
    zone.height = rect.height();
    return zone;
}

QByteArray digestOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

Model::Zone imageZone(quint32 number, const QString &hash)
{
    Model::Zone result = zone(number);
    result.shape = Model::ZoneShape::Image;
    result.shapeParams.insert(QStringLiteral("hash"), hash);
    return result;
}

// A lamp of a zone, with its power when given.
struct Lamp
{
    quint32 number;
    quint32 zone;
    QVariant power; // invalid: no "power" in the state
};

} // namespace

class tst_ZonesListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oldNegativeSizesShownAsZero();

    void rolesOfARow();
    void dataAndFlagsOutsideTheRows();
    void mergeNotifications();
    void incrementalMergesMatchFullOnes_data();
    void incrementalMergesMatchFullOnes();
    void whitelist_data();
    void whitelist();
    void whitelistChangeRefilters();
    void partNames();
    void partRenameRetitlesItsZonesOfSharedNames();
    void titlesNameThePartWhereNamesAreShared();
    void sortKeys_data();
    void sortKeys();
    void partsAndSchedulesBeforeZones();
    void scheduleNames();

    void power_data();
    void power();
    void powerNotifications();
    void manualMode();
    void faults();
    void zoneStates();
    void themeSwitchRecoloursTheRowsItColours();

    void addZonePlacement_data();
    void addZonePlacement();
    void addZoneCallbackWaitsForTheRow();
    void geometryNameAndMoves();
    void changeZone_data();
    void changeZone();
    void changeZoneUploadsAnImage();
    void unreadableImageIsRefused_data();
    void unreadableImageIsRefused();
    void imageIsReadOffTheWindowsThread();
    void lastPictureChosenWinsAndEditsStay();
    void removeZones();

    void imageFetchedOnceAndCached();
    void imageWithWrongBytesIsDiscarded();
    void imageThatCannotBeStoredIsNotShown();
    void imageIsStoredOffTheWindowsThread();
    void cachedImages_data();
    void cachedImages();
    void hashParameterMustBeADigest_data();
    void hashParameterMustBeADigest();
    void symbolicLinkInTheCacheIsNotFollowed();

    void qmlSingleton();

private:
    QVariant role(int row, int role) const { return m_zones->data(m_zones->index(row, 0), role); }
    void publishZones(const std::vector<Model::Zone> &zones)
    {
        m_comm->publish("zones", entities(zones, JsonAPI::Zone::toVariant));
    }
    void publishSchedules(const std::vector<Model::ScheduleDay> &days)
    {
        m_comm->publish("schedules", entities(days, JsonAPI::ScheduleDay::toVariant));
    }
    void publishZoneStates(const std::vector<Model::ZoneState> &states)
    {
        m_comm->publish("zone_states", entities(states, JsonAPI::ZoneState::toVariant));
    }
    // Lamps as devices of their zones, then their states.
    void publishLamps(const std::vector<Lamp> &lamps)
    {
        std::vector<Model::DeviceDescriptor> devices;
        for (const Lamp &lamp : lamps)
            devices.emplace_back(QUrl(QStringLiteral("Lamp.qml")), deviceUid(lamp.number),
                                 zoneUid(lamp.zone), 1,
                                 Model::TypedValue::fromInteger(lamp.number), QVariantMap(),
                                 QUuid());
        std::vector<JsonAPI::Entity> list;
        for (const Model::DeviceDescriptor &device : devices)
            list.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                    device, JsonBackendCommunicator::clientVersion())));
        m_comm->publish("devices", list);
        publishPowers(lamps);
    }
    void publishPowers(const std::vector<Lamp> &lamps)
    {
        std::vector<Model::DeviceState> states;
        for (const Lamp &lamp : lamps) {
            QVariantMap state{{QStringLiteral("level"), 1}};
            if (lamp.power.isValid())
                state.insert(QStringLiteral("power"), lamp.power);
            states.emplace_back(deviceUid(lamp.number), state);
        }
        m_comm->publish("device_states", entities(states, JsonAPI::DeviceState::toVariant));
    }
    void publishModes(const std::vector<Model::DeviceMode> &modes)
    {
        m_comm->publish("device_modes", entities(modes, JsonAPI::DeviceMode::toVariant));
    }
    void publishFault(quint32 device, Model::Fault::GeneralFault code)
    {
        const QDateTime when(QDate(2024, 3, 1), QTime(9, 0));
        m_comm->publish("faults", {JsonAPI::Entity::fromVariant(JsonAPI::Fault::faultsToVariant(
                                          {{deviceUid(device),
                                            {Model::Fault(deviceUid(device), when, code, 0)}}}))});
    }
    // The zone and image of a "zone_image" upload.
    static Model::Zone uploadedZone(const FakeCommunicator::Request &request)
    {
        const KeyValueMessage::Pair *pair = request.message.find("zone");
        if (!pair)
            return {};
        return JsonAPI::Zone::fromVariant(
                JsonAPI::Entity::fromVariant(QJsonDocument::fromJson(pair->second).toVariant()));
    }
    QList<FakeCommunicator::Request> imageRequests() const
    {
        QList<FakeCommunicator::Request> result;
        for (const FakeCommunicator::Request &request : m_comm->requests) {
            if (request.resource() == QStringLiteral("zone_image") && !request.keyValue)
                result << request;
        }
        return result;
    }
    void replyImage(const FakeCommunicator::Request &request, const QByteArray &data)
    {
        KeyValueMessage message("zone_image");
        message.add("image", data);
        message.add("format", "png");
        m_comm->requests.removeIf([&request](const FakeCommunicator::Request &pending) {
            return pending.id == request.id;
        });
        m_comm->replyKeyValue(request, message);
    }
    QString cacheFile(const QByteArray &digest) const
    {
        return QDir(cacheFolder()).filePath(QString::fromLatin1(digest.toHex()));
    }
    static QString cacheFolder()
    {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                .filePath(QStringLiteral("zone_images"));
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void runStep(const QString &step);
    // A new zones model over the same communicator, as at a restart.
    void remakeModel()
    {
        m_tester.reset();
        m_zones.reset();
        m_zones = std::make_unique<ZonesListModel>(m_comm.get(), m_devices.get(), m_users.get(),
                                                   &m_colors, nullptr, *m_clock);
        m_tester = std::make_unique<QAbstractItemModelTester>(
                m_zones.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    ColorTheme m_colors;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<ZonesListModel> m_zones;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ZonesListModel::init()
{
    QDir(cacheFolder()).removeRecursively();
    startClient();
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get());
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get());
    remakeModel();
    connectClient();
}

void tst_ZonesListModel::cleanup()
{
    m_tester.reset();
    m_zones.reset();
    m_devices.reset();
    m_gateways.reset();
    m_clock.reset();
    stopClient();
    QDir(cacheFolder()).removeRecursively();
}

void tst_ZonesListModel::rolesOfARow()
{
    QCOMPARE(m_zones->rowCount(), 0);
    const QHash<int, QByteArray> names = m_zones->roleNames();
    const QList<QByteArray> expected{
            "uid", "name", "scheduleName", "x", "y", "width", "height", "partUid",
            "partName", "sort", "manual", "power", "erroredDevicesCount", "color",
            "statusText", "hasCustomColor", "shape", "textShape", "shapeParameters",
            "labelGeometry", "infoGeometry", "faultsPosition", "maxTextSize", "imageUrl",
            "hasPower", "title"};
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected[i]);

    Model::Zone full = zone(1, 1, QStringLiteral("Hall"), QRectF(10.5, 20, 300, 40));
    full.shape = Model::ZoneShape::Dot;
    full.textShape = Model::ZoneTextShape::Hidden;
    full.shapeParams = {{QStringLiteral("rotation"), 15}};
    full.textLabelGeometry = QRectF(1, 2, 3, 4);
    full.textInfoGeometry = QRectF(5, 6, 7, 8);
    full.maxTextSize = 22;
    full.faultsPos = QPointF(9, 10);
    publishParts({{partUid(1), QStringLiteral("Ground floor")}});
    publishZones({full, zone(2)});
    QCOMPARE(m_zones->rowCount(), 2);

    QCOMPARE(role(0, Roles::UidRole).toString(), zoneUid(1).toString());
    QCOMPARE(role(0, Roles::NameRole).toString(), QStringLiteral("Hall"));
    QCOMPARE(role(0, Roles::ScheduleNameRole).toStringList(), QStringList());
    QCOMPARE(role(0, Roles::XRole).toDouble(), 10.5);
    QCOMPARE(role(0, Roles::YRole).toDouble(), 20.0);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 300.0);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 40.0);
    QCOMPARE(role(0, Roles::PartUidRole).toString(), partUid(1).toString());
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Ground floor"));
    QCOMPARE(role(0, Roles::ManualRole).toBool(), false);
    QCOMPARE(role(0, Roles::PowerRole).toInt(), 100);
    QCOMPARE(role(0, Roles::ErroredDevicesCountRole).toInt(), 0);
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), m_colors.brightnessToColor(100));
    QCOMPARE(role(0, Roles::StatusTextRole).toString(), QStringLiteral("100%"));
    QCOMPARE(role(0, Roles::HasCustomColorRole).toBool(), false);
    QCOMPARE(role(0, Roles::ShapeRole).toInt(), int(ZonesListModel::ShapeDot));
    QCOMPARE(role(0, Roles::TextShapeRole).toInt(), int(ZonesListModel::TextHidden));
    QCOMPARE(role(0, Roles::ShapeParametersRole).toMap(), full.shapeParams);
    QCOMPARE(role(0, Roles::LabelGeometryRole).toRectF(), QRectF(1, 2, 3, 4));
    QCOMPARE(role(0, Roles::InfoGeometryRole).toRectF(), QRectF(5, 6, 7, 8));
    QCOMPARE(role(0, Roles::FaultsPositionRole).toPointF(), QPointF(9, 10));
    QCOMPARE(role(0, Roles::MaxTextSizeRole).toInt(), 22);
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    QCOMPARE(role(0, Roles::HasPowerRole).toBool(), false);
    // The only zone named so: its name alone.
    QCOMPARE(role(0, Roles::TitleRole).toString(), QStringLiteral("Hall"));
    QVERIFY(!role(0, Roles::TitleRole + 1).isValid());

    // The base's lookups by the braced uid text.
    QCOMPARE(m_zones->getIndexByUid(zoneUid(2).toString()), 1);
    QCOMPARE(m_zones->getByUid(zoneUid(1).toString()).value("name").toString(),
             QStringLiteral("Hall"));
    QCOMPARE(m_zones->getIndexByUid(zoneUid(3).toString()), -1);
}

void tst_ZonesListModel::dataAndFlagsOutsideTheRows()
{
    publishZones({zone(1)});
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QCOMPARE(m_zones->flags(m_zones->index(0, 0)), flags);
    // The root is no item.
    QCOMPARE(m_zones->flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!role(1, Roles::NameRole).isValid());
    QVERIFY(!m_zones->data(QModelIndex(), Roles::NameRole).isValid());
    // An index of another model, at a row this one has.
    HostDevicesListModel other(m_comm.get());
    QVERIFY(!m_zones->data(other.index(0, 0), Roles::NameRole).isValid());
}

void tst_ZonesListModel::mergeNotifications()
{
    publishZones({zone(1), zone(2), zone(3)});
    ModelNotifications log(m_zones.get());
    // One gone, one new, one renamed: removed, the renamed one told of what it shows anew,
    // the new one appended; the unchanged zone and the status tables, which changed nothing,
    // tell nothing.
    publishZones({zone(4), zone(3, 1, QStringLiteral("Renamed")), zone(1)});
    QCOMPARE(log.lines, (QStringList{"remove 1 1", "change 1 1 [258,266,282]", "insert 2 1"}));
    QCOMPARE(m_zones->getIndexByUid(zoneUid(1).toString()), 0);
    QCOMPARE(m_zones->getIndexByUid(zoneUid(3).toString()), 1);
    QCOMPARE(m_zones->getIndexByUid(zoneUid(4).toString()), 2);
    QCOMPARE(role(1, Roles::NameRole).toString(), QStringLiteral("Renamed"));

    // An empty list removes every row and announces no change over no rows.
    log.lines.clear();
    publishZones({});
    QCOMPARE(log.lines, QStringList{"remove 0 3"});
}

// One step of a history, as the table below writes it:
// "zones 1 2n 3p": a zone list; suffix n renames the zone, p puts it in part 2, g moves it.
// "parts Hall Yard": parts 1 and 2 with these names ("-" leaves a part out).
// "lamps 1:1:50 2:2:-": lamp, its zone and power ("-": no power), then their states;
// "devices 1:2" the same lamps' descriptors alone; "powers 1:1:30" their states alone.
// "modes 1 3": those lamps manual, the rest automatic; "fault 2": lamp 2 in fault.
// "states 1:red:- 2:-:Busy": zone states with a colour or a text ("-": none).
// "whitelist 1 3" or "whitelist": the current user sees those zones, or every zone.
// "reconnect": the connection drops and the client logs in to another server.
void tst_ZonesListModel::runStep(const QString &step)
{
    QStringList words = step.split(u' ', Qt::SkipEmptyParts);
    const QString command = words.takeFirst();
    const auto lamps = [&words] {
        std::vector<Lamp> result;
        for (const QString &word : std::as_const(words)) {
            const QStringList fields = word.split(u':');
            result.push_back({fields[0].toUInt(), fields[1].toUInt(),
                              fields.size() < 3 || fields[2] == u"-"
                                      ? QVariant()
                                      : QVariant(fields[2].toInt())});
        }
        return result;
    };
    if (command == u"zones") {
        std::vector<Model::Zone> list;
        for (const QString &word : std::as_const(words)) {
            const quint32 number = QString(word).remove(QRegularExpression("[a-z]+$")).toUInt();
            const QString suffix = word.mid(QString::number(number).size());
            Model::Zone record = zone(number, suffix.contains(u'p') ? 2 : 1,
                                      suffix.contains(u'n')
                                              ? QStringLiteral("Переименована %1").arg(number)
                                              : QString());
            if (suffix.contains(u'g'))
                record.x = 250;
            list.push_back(record);
        }
        publishZones(list);
    } else if (command == u"parts") {
        std::vector<Model::ShopPart> parts;
        for (int i = 0; i < words.size(); ++i) {
            if (words[i] == u"-")
                continue;
            Model::ShopPart part;
            part.uid = partUid(quint32(i + 1));
            part.name = words[i];
            parts.push_back(part);
        }
        publishParts(parts);
    } else if (command == u"lamps") {
        publishLamps(lamps());
    } else if (command == u"devices") {
        std::vector<JsonAPI::Entity> list;
        for (const Lamp &lamp : lamps()) {
            const Model::DeviceDescriptor device(QUrl(QStringLiteral("Lamp.qml")),
                                                 deviceUid(lamp.number), zoneUid(lamp.zone), 1,
                                                 Model::TypedValue::fromInteger(lamp.number),
                                                 QVariantMap(), QUuid());
            list.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                    device, JsonBackendCommunicator::clientVersion())));
        }
        m_comm->publish("devices", list);
    } else if (command == u"powers") {
        publishPowers(lamps());
    } else if (command == u"modes") {
        std::vector<Model::DeviceMode> modes;
        for (const DevicesListModelBase::Item &device : m_devices->devices())
            modes.emplace_back(device.descriptor.uid, Model::DeviceMode::Auto);
        for (const QString &word : std::as_const(words))
            modes.emplace_back(deviceUid(word.toUInt()), Model::DeviceMode::Manual);
        publishModes(modes);
    } else if (command == u"fault") {
        publishFault(words[0].toUInt(), Model::Fault::FaultPowerLoss);
    } else if (command == u"states") {
        std::vector<Model::ZoneState> states;
        for (const QString &word : std::as_const(words)) {
            const QStringList fields = word.split(u':');
            Model::ZoneState state(zoneUid(fields[0].toUInt()));
            if (fields[1] != u"-")
                state.color = fields[1];
            if (fields[2] != u"-")
                state.statusText = fields[2];
            states.push_back(state);
        }
        publishZoneStates(states);
    } else if (command == u"whitelist") {
        QList<int> numbers;
        for (const QString &word : std::as_const(words))
            numbers << word.toInt();
        publishUsers(whitelistOf(!numbers.isEmpty(), numbers, zoneUid));
    } else if (command == u"reconnect") {
        m_comm->disconnectFromServer();
        connectClient();
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

void tst_ZonesListModel::incrementalMergesMatchFullOnes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addRow("zones added one at a time")
            << QStringList{"zones 3", "zones 3 1", "zones 3 1 2", "zones 3 1 2 4"};
    QTest::addRow("zones added several at a time")
            << QStringList{"zones", "zones 1 2", "zones 1 2 3 4 5", "zones 1 2 3 4 5 6"};
    QTest::addRow("zones removed")
            << QStringList{"zones 1 2 3 4 5", "zones 2 3 5", "zones 5", "zones", "zones 1"};
    QTest::addRow("zones renamed, moved and put in another part")
            << QStringList{"parts Hall Yard", "zones 1 2 3", "zones 1n 2 3p", "zones 1n 2g 3",
                           "zones 1 2 3"};
    QTest::addRow("zones reordered")
            << QStringList{"zones 1 2 3", "zones 3 1 2", "zones 2n 3 1 4", "zones 4 3"};
    QTest::addRow("repeated uids")
            << QStringList{"zones 1 2 2n 3", "zones 1 2 2n 3", "zones 2n 1 2 3", "zones 1 2 3"};
    QTest::addRow("part names widen and narrow the sort key")
            << QStringList{"zones 1 2p 3", "parts Hall Yard", "zones 1 2p 3 4",
                           "parts Hall Courtyard", "zones 1 2p 3 4", "parts - Yard",
                           "zones 1 2p 3 4p", "parts Hall Courtyard", "zones 1 3",
                           "zones 1 2p 3"};
    QTest::addRow("device powers")
            << QStringList{"zones 1 2", "lamps 1:1:50 2:1:30 3:2:-", "zones 1 2 3",
                           "powers 1:1:80 2:1:30 3:2:20", "zones 1 2 3", "powers 1:1:-",
                           "zones 3 2 1"};
    QTest::addRow("devices moved to other zones")
            << QStringList{"zones 1 2 3", "lamps 1:1:50 2:2:30", "modes 1", "zones 1 2 3",
                           "devices 1:2 2:3", "zones 1 2 3", "devices 1:3", "zones 1 2 3 4"};
    QTest::addRow("manual mode")
            << QStringList{"zones 1 2", "lamps 1:1:50 2:2:50", "modes 2", "zones 1 2 3",
                           "modes 1 2", "zones 1 2 3", "modes", "zones 2 3"};
    QTest::addRow("faults")
            << QStringList{"zones 1 2", "lamps 1:1:50 2:2:50", "fault 2", "zones 1 2 3",
                           "zones 2 3"};
    QTest::addRow("zone states")
            << QStringList{"zones 1 2", "states 1:red:- 2:-:Занята", "zones 1 2 3",
                           "states 1:blue:Свободна 3:red:-", "zones 3 2 1", "states", "zones 1 2"};
    QTest::addRow("whitelist")
            << QStringList{"zones 1 2 3 4", "whitelist 2 3", "zones 1 2 3 4 5", "whitelist",
                           "zones 1 2 3 4 5"};
    QTest::addRow("a list from another server")
            << QStringList{"parts Hall Yard", "zones 1 2p 3", "lamps 1:1:40 2:2:60", "modes 2",
                           "states 1:red:-",  "reconnect",    "zones 4 2",  "lamps 3:4:10",
                           "zones 4 2 5",     "parts Склад",  "zones 4 2 5"};
}

// Whatever came between two zone lists, reusing what did not change must give the rows and
// the notifications that working every row out again gives.
void tst_ZonesListModel::incrementalMergesMatchFullOnes()
{
    QFETCH(QStringList, steps);
    ZonesListModel full(m_comm.get(), m_devices.get(), m_users.get(), &m_colors, nullptr, *m_clock);
    full.setIncrementalMerges(false);
    ModelNotifications fullLog(&full);
    ModelNotifications log(m_zones.get());
    const QHash<int, QByteArray> roles = full.roleNames();
    for (const QString &step : std::as_const(steps)) {
        runStep(step);
        QCOMPARE(log.lines, fullLog.lines);
        QCOMPARE(m_zones->rowCount(), full.rowCount());
        for (int row = 0; row < full.rowCount(); ++row) {
            for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
                const QVariant fast = role(row, it.key());
                const QVariant plain = full.data(full.index(row, 0), it.key());
                if (fast != plain)
                    QFAIL(qPrintable(QStringLiteral("after \"%1\": row %2, role %3: %4 against %5")
                                             .arg(step)
                                             .arg(row)
                                             .arg(QString::fromUtf8(it.value()))
                                             .arg(QDebug::toString(fast))
                                             .arg(QDebug::toString(plain))));
            }
        }
        log.lines.clear();
        fullLog.lines.clear();
    }
}

void tst_ZonesListModel::whitelist_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QList<int>>("allowed"); // zone numbers
    QTest::addColumn<QStringList>("names");

    QTest::addRow("no whitelist: every zone")
            << false << QList<int>() << QStringList{"Zone 1", "Zone 2", "Zone 3"};
    QTest::addRow("two of three: list order") << true << QList<int>{3, 1}
                                              << QStringList{"Zone 1", "Zone 3"};
    QTest::addRow("an unknown zone only") << true << QList<int>{9} << QStringList();
    QTest::addRow("empty: none") << true << QList<int>() << QStringList();
}

void tst_ZonesListModel::whitelist()
{
    QFETCH(bool, restricted);
    QFETCH(QList<int>, allowed);
    QFETCH(QStringList, names);
    const std::optional<QSet<QUuid>> whitelist = whitelistOf(restricted, allowed, zoneUid);
    publishUsers(whitelist);
    publishZones({zone(1), zone(2), zone(3)});
    QStringList shown;
    for (int row = 0; row < m_zones->rowCount(); ++row)
        shown << role(row, Roles::NameRole).toString();
    QCOMPARE(shown, names);
}

void tst_ZonesListModel::whitelistChangeRefilters()
{
    publishZones({zone(1), zone(2), zone(3)});
    QCOMPARE(m_zones->rowCount(), 3);
    m_comm->requests.clear();
    // The user's whitelist comes later: the rows follow at once, without a zone list.
    publishUsers(QSet<QUuid>{zoneUid(2)});
    QCOMPARE(m_zones->rowCount(), 1);
    QCOMPARE(role(0, Roles::UidRole).toString(), zoneUid(2).toString());
    // The same whitelist again changes nothing.
    ModelNotifications log(m_zones.get());
    publishUsers(QSet<QUuid>{zoneUid(2)});
    QVERIFY(log.lines.isEmpty());
    // Lifting it shows every zone again.
    publishUsers(std::nullopt);
    QCOMPARE(m_zones->rowCount(), 3);
    // A hidden zone takes no part in what follows: its lamps change nothing.
    publishUsers(QSet<QUuid>{zoneUid(1)});
    publishLamps({{1, 2, 10}});
    QCOMPARE(m_zones->rowCount(), 1);
    QCOMPARE(role(0, Roles::PowerRole).toInt(), 100);
}

// Two zones of one name on two parts are titled with their parts, and the others by name
// alone; a rename that ends the sharing tells the row it did not touch as well.
void tst_ZonesListModel::titlesNameThePartWhereNamesAreShared()
{
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Yard")}});
    publishZones({zone(1, 1, QStringLiteral("Store")), zone(2, 2, QStringLiteral("Store")),
                  zone(3, 1, QStringLiteral("Office"))});
    QStringList titles;
    for (int row = 0; row < m_zones->rowCount(); ++row)
        titles << role(row, Roles::TitleRole).toString();
    titles.sort();
    QCOMPARE(titles, (QStringList{"Office", "Store (Hall)", "Store (Yard)"}));

    ModelNotifications log(m_zones.get());
    publishZones({zone(1, 1, QStringLiteral("Store")), zone(2, 2, QStringLiteral("Shed")),
                  zone(3, 1, QStringLiteral("Office"))});
    for (int row = 0; row < m_zones->rowCount(); ++row) {
        QCOMPARE(role(row, Roles::TitleRole).toString(), role(row, Roles::NameRole).toString());
    }
    // The renamed zone tells what it shows anew, the other store its title alone; the
    // office, whose title stays, nothing.
    const QString title = QString::number(int(Roles::TitleRole));
    QCOMPARE(log.lines, (QStringList{QStringLiteral("change 1 1 [258,266,%1]").arg(title),
                                     QStringLiteral("change 0 1 [%1]").arg(title)}));
}

void tst_ZonesListModel::partNames()
{
    // Zones before their part: the default part name, then the part's own.
    publishZones({zone(1, 1), zone(2, 2)});
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Объект"));
    QCOMPARE(role(0, Roles::PartNameRole).toString(), Model::ShopPart().name);
    ModelNotifications log(m_zones.get());
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Hall")}});
    QCOMPARE(log.lines, (QStringList{"change 0 1 [265,266]", "change 1 1 [265,266]"}));
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Hall"));
    QCOMPARE(role(1, Roles::PartNameRole).toString(), QStringLiteral("Hall"));
    // The same parts again: no zone is told; one part renamed: its zone alone.
    log.lines.clear();
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Hall")}});
    QCOMPARE(log.lines, QStringList());
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Yard")}});
    QCOMPARE(log.lines, QStringList{"change 1 1 [265,266]"});

    // Two parts named alike: the keys differ in their second field, so a sort on them
    // keeps each part's zones together.
    publishZones({zone(1, 1, QStringLiteral("B")), zone(2, 2, QStringLiteral("A")),
                  zone(3, 1, QStringLiteral("C")), zone(4, 2, QStringLiteral("D"))});
    QStringList keys;
    for (int row = 0; row < m_zones->rowCount(); ++row)
        keys << role(row, Roles::SortRole).toString();
    QVERIFY(keys[0].section(u':', 1, 1) != keys[1].section(u':', 1, 1));
    QCOMPARE(keys[0].section(u':', 1, 1), keys[2].section(u':', 1, 1));
    QCOMPARE(keys[1].section(u':', 1, 1), keys[3].section(u':', 1, 1));
    QStringList sorted = keys;
    sorted.sort();
    const auto part = [](const QString &key) { return key.section(u':', 1, 1); };
    QCOMPARE(part(sorted[0]), part(sorted[1]));
    QCOMPARE(part(sorted[2]), part(sorted[3]));

    // A part that vanishes gives its zones the default name again.
    publishParts({{partUid(2), QStringLiteral("Yard")}});
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Объект"));
    QCOMPARE(role(1, Roles::PartNameRole).toString(), QStringLiteral("Yard"));
    // A later part of the same uid wins.
    publishParts({{partUid(1), QStringLiteral("Old")}, {partUid(1), QStringLiteral("New")}});
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("New"));
}

// Two zones of one name are told apart by their parts' names: a part renamed tells its zone's
// title too, and only that zone's.
void tst_ZonesListModel::partRenameRetitlesItsZonesOfSharedNames()
{
    publishZones({zone(1, 1, QStringLiteral("Склад")), zone(2, 2, QStringLiteral("Склад")),
                  zone(3, 2, QStringLiteral("Касса"))});
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Yard")}});
    QVERIFY(role(1, Roles::TitleRole).toString().contains(QStringLiteral("Yard")));
    ModelNotifications log(m_zones.get());
    publishParts({{partUid(1), QStringLiteral("Hall")}, {partUid(2), QStringLiteral("Двор")}});
    const QString title = QString::number(int(Roles::TitleRole));
    // The zone of a name of its own keeps its title: its part name alone is told.
    QCOMPARE(log.lines, (QStringList{QStringLiteral("change 1 1 [265,266,%1]").arg(title),
                                     QStringLiteral("change 2 1 [265,266]")}));
    QVERIFY2(role(1, Roles::TitleRole).toString().contains(QStringLiteral("Двор")),
             qPrintable(role(1, Roles::TitleRole).toString()));
    QCOMPARE(role(2, Roles::TitleRole).toString(), QStringLiteral("Касса"));
}

void tst_ZonesListModel::sortKeys_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qsizetype>("width");
    QTest::addColumn<QString>("start");

    QTest::addRow("longest part name: no padding") << "Hall" << "Lamp 1" << qsizetype(4) << "Hall:";
    QTest::addRow("shorter part name padded") << "Hal" << "x" << qsizetype(6) << "Hal###:";
    QTest::addRow("empty part name: all padding") << "" << "x" << qsizetype(3) << "###:";
    QTest::addRow("no rows are wider") << "" << "x" << qsizetype(0) << ":";
    // One substitution pass: placeholders in names stay text.
    QTest::addRow("placeholders in names") << "%4" << "%2%3" << qsizetype(2) << "%4:";
}

void tst_ZonesListModel::sortKeys()
{
    QFETCH(QString, part);
    QFETCH(QString, name);
    QFETCH(qsizetype, width);
    QFETCH(QString, start);
    ZonesListModel::ZoneModelItem row;
    row.zone = zone(7, 3, name);
    row.partName = part;
    const QString key = ZonesListModel::sortKey(row, width);
    const QString partHash = QString::number(qHash(partUid(3), 0), 16).rightJustified(8, u'0');
    const QString uidHash = QString::number(qHash(zoneUid(7), 0), 16).rightJustified(8, u'0');
    QCOMPARE(key, start + partHash + u':' + name + u':' + uidHash);
    QVERIFY(partHash.size() >= 8);
    QCOMPARE(partHash, partHash.toLower());
}

void tst_ZonesListModel::partsAndSchedulesBeforeZones()
{
    ModelNotifications log(m_zones.get());
    publishParts({{partUid(1), QStringLiteral("Hall")}});
    Model::ScheduleDay day;
    day.uid = QUuid::createUuid();
    day.name = QStringLiteral("Weekdays");
    day.zones = {zoneUid(1)};
    publishSchedules({day});
    publishZoneStates({Model::ZoneState(zoneUid(1))});
    // Nothing to announce over no rows.
    QVERIFY2(log.lines.isEmpty(), qPrintable(log.lines.join(u'\n')));
    publishZones({zone(1)});
    // The tables were kept: the new row takes them.
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Hall"));
    QCOMPARE(role(0, Roles::ScheduleNameRole).toStringList(), QStringList{"Weekdays"});
}

void tst_ZonesListModel::scheduleNames()
{
    publishZones({zone(1), zone(2), zone(3)});
    ModelNotifications log(m_zones.get());
    const auto day = [](const QString &name, const QSet<QUuid> &zones) {
        Model::ScheduleDay result;
        result.uid = QUuid::createUuid();
        result.name = name;
        result.zones = zones;
        return result;
    };
    const std::vector<Model::ScheduleDay> days{day(QStringLiteral("Weekdays"), {zoneUid(1), zoneUid(2)}),
                                               day(QStringLiteral("Weekend"), {zoneUid(1)}),
                                               day(QStringLiteral("Weekdays"), {zoneUid(1)}),
                                               day(QStringLiteral("weekdays"), {zoneUid(2)})};
    publishSchedules(days);
    // The zones whose names changed, each alone; the third has none still.
    QCOMPARE(log.lines, (QStringList{"change 0 1 [259]", "change 1 1 [259]"}));
    // The same schedules again (another schedule's save): no zone is told.
    log.lines.clear();
    publishSchedules(days);
    QCOMPARE(log.lines, QStringList());
    // In list order, a repeated name once, case counting.
    QCOMPARE(role(0, Roles::ScheduleNameRole).toStringList(),
             (QStringList{"Weekdays", "Weekend"}));
    QCOMPARE(role(1, Roles::ScheduleNameRole).toStringList(),
             (QStringList{"Weekdays", "weekdays"}));
    QCOMPARE(role(2, Roles::ScheduleNameRole).toStringList(), QStringList());
    // The sort keys do not depend on schedules.
    const QString sort = role(0, Roles::SortRole).toString();
    publishSchedules({});
    QCOMPARE(role(0, Roles::ScheduleNameRole).toStringList(), QStringList());
    QCOMPARE(role(0, Roles::SortRole).toString(), sort);
    // The last zone alone joins a day: it alone is told.
    log.lines.clear();
    publishSchedules({day(QStringLiteral("Night"), {zoneUid(3)})});
    QCOMPARE(log.lines, QStringList{"change 2 1 [259]"});
    QCOMPARE(role(2, Roles::ScheduleNameRole).toStringList(), QStringList{"Night"});
}

void tst_ZonesListModel::power_data()
{
    QTest::addColumn<QVariantList>("powers"); // of the zone's lamps; invalid: no "power"
    QTest::addColumn<int>("power");
    // Whether the zone has something to switch: some device reports a power.
    QTest::addColumn<bool>("hasPower");

    QTest::addRow("no lamps") << QVariantList() << 100 << false;
    QTest::addRow("lamps without power") << QVariantList{QVariant(), QVariant()} << 100 << false;
    QTest::addRow("one lamp") << QVariantList{40} << 40 << true;
    QTest::addRow("33 and 34, truncated") << QVariantList{33, 34} << 33 << true;
    QTest::addRow("a lamp without power does not count") << QVariantList{50, QVariant()} << 50
                                                         << true;
    QTest::addRow("off") << QVariantList{0, 0} << 0 << true;
    QTest::addRow("decimal text") << QVariantList{QStringLiteral("60"), 20} << 40 << true;
    QTest::addRow("text that is no number counts as 0") << QVariantList{QStringLiteral("x"), 90}
                                                        << 45 << true;
    QTest::addRow("three lamps") << QVariantList{1, 1, 2} << 1 << true;
}

void tst_ZonesListModel::power()
{
    QFETCH(QVariantList, powers);
    QFETCH(int, power);
    QFETCH(bool, hasPower);
    publishZones({zone(1), zone(2)});
    std::vector<Lamp> lamps;
    for (int i = 0; i < powers.size(); ++i)
        lamps.push_back({quint32(i + 1), 1, powers[i]});
    lamps.push_back({99, 2, 70}); // another zone's lamp
    ModelNotifications log(m_zones.get());
    publishLamps(lamps);
    QCOMPARE(role(0, Roles::PowerRole).toInt(), power);
    QCOMPARE(role(0, Roles::HasPowerRole).toBool(), hasPower);
    QCOMPARE(role(1, Roles::HasPowerRole).toBool(), true);
    // The change of whether a zone has a power is announced with its role.
    QVERIFY2(!log.lines.filter(QRegularExpression(QStringLiteral("^change 1 1 \\[.*281\\]$"))).isEmpty(),
             qPrintable(log.lines.join(QStringLiteral("; "))));
    QCOMPARE(role(0, Roles::StatusTextRole).toString(), QString::number(power) + u'%');
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), m_colors.brightnessToColor(power));
    QCOMPARE(role(1, Roles::PowerRole).toInt(), 70);
    // A new zone list keeps the figures; rows keep their places.
    publishZones({zone(2), zone(1)});
    QCOMPARE(role(0, Roles::UidRole).toString(), zoneUid(1).toString());
    QCOMPARE(role(0, Roles::PowerRole).toInt(), power);
    QCOMPARE(role(0, Roles::HasPowerRole).toBool(), hasPower);
    // Its lamps gone, a zone has nothing to switch again.
    publishLamps({{99, 2, 70}});
    QCOMPARE(role(0, Roles::HasPowerRole).toBool(), false);
    QCOMPARE(role(1, Roles::HasPowerRole).toBool(), true);
}

void tst_ZonesListModel::powerNotifications()
{
    publishZones({zone(1), zone(2), zone(3), zone(4)});
    // Zone 2 has a text and a colour; zone 3 a colour only; zone 4 a text only.
    Model::ZoneState colorOnly(zoneUid(3));
    colorOnly.color = QStringLiteral("#0000ff");
    Model::ZoneState textOnly(zoneUid(4));
    textOnly.statusText = QStringLiteral("Cleaning");
    Model::ZoneState both(zoneUid(2));
    both.color = QStringLiteral("#00ff00");
    both.statusText = QStringLiteral("On");
    publishZoneStates({both, colorOnly, textOnly});
    publishLamps({{1, 1, 50}, {2, 2, 50}, {3, 3, 50}, {4, 4, 50}});
    ModelNotifications log(m_zones.get());
    publishPowers({{1, 1, 60}, {2, 2, 60}, {3, 3, 60}, {4, 4, 60}});
    QCOMPARE(log.lines, (QStringList{"change 0 1 [268,270,271]", "change 1 1 [268]",
                                     "change 2 1 [268,271]", "change 3 1 [268,270]"}));
    // The same powers again: nothing.
    log.lines.clear();
    publishPowers({{1, 1, 60}, {2, 2, 60}, {3, 3, 60}, {4, 4, 60}});
    QVERIFY(log.lines.isEmpty());
    // One zone changes.
    publishPowers({{1, 1, 60}, {2, 2, 60}, {3, 3, 61}, {4, 4, 60}});
    QCOMPARE(log.lines, QStringList{"change 2 1 [268,271]"});
    QCOMPARE(role(2, Roles::ColorRole).value<QColor>(), QColor(0, 0, 255));
    QCOMPARE(role(3, Roles::StatusTextRole).toString(), QStringLiteral("Cleaning"));
}

void tst_ZonesListModel::manualMode()
{
    publishZones({zone(1), zone(2)});
    publishLamps({{1, 1, 50}, {2, 1, 50}, {3, 2, 50}});
    ModelNotifications log(m_zones.get());
    publishModes({{deviceUid(2), Model::DeviceMode::Manual}});
    // Only the zone whose mode changed.
    QCOMPARE(log.lines, QStringList{"change 0 1 [267]"});
    QCOMPARE(role(0, Roles::ManualRole).toBool(), true);
    QCOMPARE(role(1, Roles::ManualRole).toBool(), false);
    // Nothing changed: no row is told.
    log.lines.clear();
    publishModes({{deviceUid(2), Model::DeviceMode::Manual}});
    QCOMPARE(log.lines, QStringList());
    // Both change: each row is told.
    publishModes({{deviceUid(2), Model::DeviceMode::Auto}, {deviceUid(3), Model::DeviceMode::Manual}});
    QCOMPARE(log.lines, (QStringList{"change 0 1 [267]", "change 1 1 [267]"}));
    QCOMPARE(role(0, Roles::ManualRole).toBool(), false);
    QCOMPARE(role(1, Roles::ManualRole).toBool(), true);
}

void tst_ZonesListModel::faults()
{
    publishZones({zone(1), zone(2)});
    publishLamps({{1, 1, 50}, {2, 1, 50}, {3, 2, 50}});
    ModelNotifications log(m_zones.get());
    publishFault(1, Model::Fault::FaultPowerLoss);
    QCOMPARE(log.lines, QStringList{"change 0 1 [269]"});
    publishFault(2, Model::Fault::FaultCommunication);
    QCOMPARE(role(0, Roles::ErroredDevicesCountRole).toInt(), 2);
    QCOMPARE(role(1, Roles::ErroredDevicesCountRole).toInt(), 0);
    // One clears: the row is announced with 1.
    log.lines.clear();
    publishFault(1, Model::Fault::FaultNone);
    QCOMPARE(log.lines, QStringList{"change 0 1 [269]"});
    QCOMPARE(role(0, Roles::ErroredDevicesCountRole).toInt(), 1);
}

void tst_ZonesListModel::zoneStates()
{
    publishZones({zone(1), zone(2)});
    publishLamps({{1, 1, 40}});
    ModelNotifications log(m_zones.get());
    Model::ZoneState red(zoneUid(1));
    red.color = QStringLiteral("#ff0000");
    publishZoneStates({red});
    QCOMPARE(log.lines, QStringList{"change 0 1 [270,272]"});
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(role(0, Roles::HasCustomColorRole).toBool(), true);
    QCOMPARE(role(0, Roles::StatusTextRole).toString(), QStringLiteral("40%"));

    // The same colour again: no row is told.
    log.lines.clear();
    publishZoneStates({red});
    QCOMPARE(log.lines, QStringList());

    // Another colour, and a text present but empty.
    log.lines.clear();
    Model::ZoneState blue(zoneUid(1));
    blue.color = QStringLiteral("blue");
    blue.statusText = QString();
    publishZoneStates({blue});
    QCOMPARE(log.lines, QStringList{"change 0 1 [270,272,271]"});
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), QColor(Qt::blue));
    QVERIFY(role(0, Roles::StatusTextRole).isValid());
    QCOMPARE(role(0, Roles::StatusTextRole).toString(), QString());

    // A colour text that does not parse: still custom, an invalid colour.
    Model::ZoneState bad(zoneUid(2));
    bad.color = QStringLiteral("no colour");
    publishZoneStates({blue, bad});
    QCOMPARE(role(1, Roles::HasCustomColorRole).toBool(), true);
    QVERIFY(!role(1, Roles::ColorRole).value<QColor>().isValid());

    // Without a colour the power decides again.
    log.lines.clear();
    publishZoneStates({});
    QCOMPARE(log.lines, (QStringList{"change 0 1 [270,272,271]", "change 1 1 [270,272]"}));
    QCOMPARE(role(0, Roles::HasCustomColorRole).toBool(), false);
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), m_colors.brightnessToColor(40));
    QCOMPARE(role(0, Roles::StatusTextRole).toString(), QStringLiteral("40%"));

    // A new zone list takes the states of the data cache.
    publishZoneStates({red});
    publishZones({zone(3), zone(1)});
    const int row = m_zones->getIndexByUid(zoneUid(3).toString());
    QCOMPARE(row, 1);
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(role(row, Roles::HasCustomColorRole).toBool(), false);
}

// Dark or light, a zone the power colours (an off one most of all) takes the theme's colour at
// once, without a change of its own: every such row is told, a zone of a colour of its own is
// not.
void tst_ZonesListModel::themeSwitchRecoloursTheRowsItColours()
{
    publishZones({zone(1), zone(2), zone(3), zone(4)});
    publishLamps({{1, 1, 0}, {2, 2, 60}, {3, 3, 0}, {4, 4, 0}});
    Model::ZoneState custom(zoneUid(3));
    custom.color = QStringLiteral("#0000ff");
    publishZoneStates({custom});
    QCOMPARE(m_colors.theme(), ColorTheme::ThemeLight);
    const QColor offLight = m_colors.brightnessToColor(0);
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), offLight);

    ModelNotifications log(m_zones.get());
    m_colors.setTheme(ColorTheme::ThemeDark);
    const QColor offDark = m_colors.brightnessToColor(0);
    QVERIFY(offDark != offLight);
    QCOMPARE(log.lines, (QStringList{"change 0 1 [270]", "change 1 1 [270]", "change 3 1 [270]"}));
    QCOMPARE(role(0, Roles::ColorRole).value<QColor>(), offDark);
    QCOMPARE(role(3, Roles::ColorRole).value<QColor>(), offDark);
    QCOMPARE(role(1, Roles::ColorRole).value<QColor>(), m_colors.brightnessToColor(60));
    QCOMPARE(role(2, Roles::ColorRole).value<QColor>(), QColor(0, 0, 255));

    // The same theme again changes nothing, and tells nothing.
    log.lines.clear();
    m_colors.setTheme(ColorTheme::ThemeDark);
    QCOMPARE(log.lines, QStringList());
    m_colors.setTheme(ColorTheme::ThemeLight);
    QCOMPARE(log.lines, (QStringList{"change 0 1 [270]", "change 1 1 [270]", "change 3 1 [270]"}));
    QCOMPARE(role(3, Roles::ColorRole).value<QColor>(), offLight);
}

void tst_ZonesListModel::addZonePlacement_data()
{
    QTest::addColumn<QList<QRectF>>("existing"); // the part's zones
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPointF>("position");

    const QList<QRectF> span{QRectF(0, 100, 2000, 50), QRectF(2000, 0, 2000, 300)};
    QTest::addRow("no zones on the part") << QList<QRectF>() << "width: 96, height: 50"
                                          << QPointF(0, 0);
    QTest::addRow("fits at 4096: to the right, bottom-aligned")
            << span << "width: 96, height: 50" << QPointF(4000, 250);
    QTest::addRow("one past 4096: below, at the left edge")
            << span << "width: 97, height: 50" << QPointF(0, 300);
    QTest::addRow("x without y: placed automatically")
            << span << "width: 96, height: 50, x: 7" << QPointF(4000, 250);
    QTest::addRow("x and y given") << span << "width: 96, height: 50, x: 7, y: -3"
                                   << QPointF(7, -3);
    QTest::addRow("union starts away from the origin")
            << QList<QRectF>{QRectF(500, 500, 100, 100)} << "width: 10, height: 30"
            << QPointF(600, 570);
}

void tst_ZonesListModel::addZonePlacement()
{
    QFETCH(QList<QRectF>, existing);
    QFETCH(QString, value);
    QFETCH(QPointF, position);
    std::vector<Model::Zone> zones;
    quint32 number = 1;
    for (const QRectF &rect : existing)
        zones.push_back(zone(number++, 1, QString(), rect));
    // Zones of another part do not count; those the whitelist hides do.
    zones.push_back(zone(50, 2, QString(), QRectF(0, 0, 5000, 5000)));
    publishUsers(QSet<QUuid>{zoneUid(50)});
    publishZones(zones);

    m_zones->addZone(m_engine->evaluate(
                             QStringLiteral("({partUid: '%1', %2})").arg(partUid(1).toString(), value)),
                     QJSValue());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("zones"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::Zone> sent = sentRecords(request, JsonAPI::Zone::fromVariant);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(QPointF(sent[0].x, sent[0].y), position);
    QCOMPARE(sent[0].partUid, partUid(1));
    QVERIFY(sent[0].uid.isNull());
    QCOMPARE(sent[0].height, 50.0 - (value.contains(u"height: 30") ? 20 : 0));
    QCOMPARE(sent[0].maxTextSize, 14);
    QCOMPARE(int(sent[0].shape), int(ZonesListModel::ShapeRectangle));
    // Only the request: no row until the server publishes.
    QCOMPARE(m_zones->rowCount(), 1);
}

void tst_ZonesListModel::addZoneCallbackWaitsForTheRow()
{
    publishZones({zone(1)});
    // The script engine must not take the model over.
    QJSEngine::setObjectOwnership(m_zones.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("zones"),
                                         m_engine->newQObject(m_zones.get()));
    m_engine->evaluate(QStringLiteral("var got = null; var found = -2;"));
    const QJSValue callback = m_engine->evaluate(QStringLiteral(
            "(function(uids) { got = uids; found = zones.getIndexByUid(uids[0]); })"));
    m_zones->addZone(m_engine->evaluate(QStringLiteral("({partUid: '%1', width: 10, height: 10})")
                                                .arg(partUid(1).toString())),
                     callback);
    // The reply names the new zone; its row does not exist yet.
    m_comm->replyUids(m_comm->take(QStringLiteral("zones")), {zoneUid(2)});
    QCoreApplication::processEvents();
    QVERIFY(m_engine->evaluate(QStringLiteral("got")).isNull());
    // Another list without it: its row is still missing, the callback waits.
    publishZones({zone(1)});
    QCoreApplication::processEvents();
    QVERIFY(m_engine->evaluate(QStringLiteral("got === null")).toBool());
    publishZones({zone(1), zone(2)});
    QTRY_VERIFY(!m_engine->evaluate(QStringLiteral("got")).isNull());
    QCOMPARE(m_engine->evaluate(QStringLiteral("got")).toVariant().toStringList(),
             QStringList{zoneUid(2).toString()});
    QCOMPARE(m_engine->evaluate(QStringLiteral("found")).toInt(), 1);
    // Called once only.
    m_engine->evaluate(QStringLiteral("got = 'done'"));
    publishZones({zone(1), zone(2)});
    QCoreApplication::processEvents();
    QCOMPARE(m_engine->evaluate(QStringLiteral("got")).toString(), QStringLiteral("done"));
}

void tst_ZonesListModel::geometryNameAndMoves()
{
    publishZones({zone(1, 1, QStringLiteral("A"), QRectF(10, 10, 50, 50)),
                  zone(2, 1, QStringLiteral("B"), QRectF(100, 10, 50, 50)),
                  zone(3, 1, QStringLiteral("C"), QRectF(200, 10, 50, 50))});

    // Braces or none, the row is found; a uid without a row sends nothing.
    m_zones->changeZoneGeometry(zoneUid(2).toString(QUuid::WithoutBraces), -5, 6, 7, 8);
    std::vector<Model::Zone> sent
            = sentRecords(m_comm->take(QStringLiteral("zones")), JsonAPI::Zone::fromVariant);
    QCOMPARE(sent.size(), 1u);
    QVERIFY(sent[0].sameContent(zone(2, 1, QStringLiteral("B"), QRectF(-5, 6, 7, 8))));
    m_zones->changeZoneGeometry(zoneUid(9).toString(), 1, 2, 3, 4);
    m_zones->changeZoneGeometry(QStringLiteral("not a uid"), 1, 2, 3, 4);
    m_zones->changeZoneName(zoneUid(9).toString(), QStringLiteral("X"));
    QVERIFY(m_comm->requests.isEmpty());

    // The name as given, also empty.
    m_zones->changeZoneName(zoneUid(1).toString(), QStringLiteral("  "));
    m_zones->changeZoneName(zoneUid(1).toString(), QString());
    QCOMPARE(sentRecords(m_comm->take(QStringLiteral("zones")), JsonAPI::Zone::fromVariant)[0].name,
             QStringLiteral("  "));
    QCOMPARE(sentRecords(m_comm->take(QStringLiteral("zones")), JsonAPI::Zone::fromVariant)[0].name,
             QString());

    // Moves: rows in row order, unknown texts ignored, negative places sent as they are.
    m_zones->moveZonesByOffset({zoneUid(3).toString(), QStringLiteral("junk"),
                                zoneUid(1).toString(QUuid::WithoutBraces)},
                               -20, 2.5);
    sent = sentRecords(m_comm->take(QStringLiteral("zones")), JsonAPI::Zone::fromVariant);
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].uid, zoneUid(1));
    QCOMPARE(QPointF(sent[0].x, sent[0].y), QPointF(-10, 12.5));
    QCOMPARE(sent[1].uid, zoneUid(3));
    QCOMPARE(QPointF(sent[1].x, sent[1].y), QPointF(180, 12.5));
    QCOMPARE(sent[1].name, QStringLiteral("C"));
    m_zones->moveZonesByOffset({}, 1, 1);
    m_zones->moveZonesByOffset({zoneUid(9).toString()}, 1, 1);
    QVERIFY(m_comm->requests.isEmpty());
    // The rows stay until the server publishes.
    QCOMPARE(role(0, Roles::XRole).toDouble(), 10.0);
}

void tst_ZonesListModel::changeZone_data()
{
    QTest::addColumn<QVariantMap>("item");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    QTest::addRow("x") << QVariantMap{{"x", 12.5}} << "x" << QVariant(12.5);
    QTest::addRow("y from text") << QVariantMap{{"y", "7"}} << "y" << QVariant(7.0);
    QTest::addRow("width") << QVariantMap{{"width", 33}} << "width" << QVariant(33.0);
    QTest::addRow("height") << QVariantMap{{"height", 44}} << "height" << QVariant(44.0);
    QTest::addRow("name") << QVariantMap{{"name", "New"}} << "name" << QVariant("New");
    QTest::addRow("shape") << QVariantMap{{"shape", 2}} << "shape" << QVariant(2);
    QTest::addRow("shape parameters replace the map")
            << QVariantMap{{"shapeParameters", QVariantMap{{"size", 3}}}} << "shapeParameters"
            << QVariant(QVariantMap{{"size", 3}});
    QTest::addRow("text shape") << QVariantMap{{"textShape", 1}} << "textShape" << QVariant(1);
    QTest::addRow("label geometry") << QVariantMap{{"labelGeometry", QRectF(1, 2, 3, 4)}}
                                    << "labelGeometry" << QVariant(QRectF(1, 2, 3, 4));
    QTest::addRow("info geometry") << QVariantMap{{"infoGeometry", QRectF(5, 6, 7, 8)}}
                                   << "infoGeometry" << QVariant(QRectF(5, 6, 7, 8));
    QTest::addRow("maximum text size") << QVariantMap{{"maxTextSize", 30}} << "maxTextSize"
                                       << QVariant(30);
    QTest::addRow("faults position") << QVariantMap{{"faultsPosition", QPointF(3, 4)}}
                                     << "faultsPosition" << QVariant(QPointF(3, 4));
    QTest::addRow("a known part") << QVariantMap{{"partUid", partUid(2).toString()}} << "partUid"
                                  << QVariant(partUid(2));
    QTest::addRow("an unknown part keeps the old one, the rest goes")
            << QVariantMap{{"partUid", partUid(7).toString()}, {"name", "Kept"}} << "partUid"
            << QVariant(partUid(1));
    QTest::addRow("other keys are ignored") << QVariantMap{{"power", 3}, {"uid", "x"}} << "name"
                                            << QVariant("Zone 1");
    // Without "imagePath" an image zone is an ordinary change.
    QTest::addRow("image shape without a file")
            << QVariantMap{{"shape", 4}, {"shapeParameters", QVariantMap{{"hash", "ab"}}}}
            << "shapeParameters" << QVariant(QVariantMap{{"hash", "ab"}});
}

void tst_ZonesListModel::changeZone()
{
    QFETCH(QVariantMap, item);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    publishParts({{partUid(1), QStringLiteral("One")}, {partUid(2), QStringLiteral("Two")}});
    Model::Zone before = zone(1);
    before.shapeParams = {{QStringLiteral("rotation"), 90}};
    publishZones({before});
    m_zones->changeZone(zoneUid(1).toString(), item);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("zones"));
    QVERIFY(m_comm->requests.isEmpty());
    const std::vector<Model::Zone> sent = sentRecords(request, JsonAPI::Zone::fromVariant);
    QCOMPARE(sent.size(), 1u);
    const Model::Zone &after = sent[0];
    const QVariantMap fields{
            {"x", after.x},
            {"y", after.y},
            {"width", after.width},
            {"height", after.height},
            {"name", after.name},
            {"shape", int(after.shape)},
            {"shapeParameters", after.shapeParams},
            {"textShape", int(after.textShape)},
            {"labelGeometry", after.textLabelGeometry},
            {"infoGeometry", after.textInfoGeometry},
            {"maxTextSize", after.maxTextSize},
            {"faultsPosition", after.faultsPos},
            {"partUid", after.partUid},
    };
    QCOMPARE(fields.value(field), value);
    // Everything the item does not name stays.
    if (!item.contains("name"))
        QCOMPARE(after.name, before.name);
    else
        QCOMPARE(after.name, item.value("name").toString());
    if (!item.contains("shapeParameters"))
        QCOMPARE(after.shapeParams, before.shapeParams);
    if (!item.contains("x"))
        QCOMPARE(after.x, before.x);
    QCOMPARE(after.uid, before.uid);
    // Unknown zones send nothing.
    m_zones->changeZone(zoneUid(9).toString(), item);
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ZonesListModel::changeZoneUploadsAnImage()
{
    publishZones({zone(1)});
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("plan.png"));
    const QByteArray bytes("\x89PNG\r\n\x1a\n not really a picture", 30);
    writeFile(png, bytes);

    m_zones->changeZone(zoneUid(1).toString(),
                        {{"shape", int(ZonesListModel::ShapeImage)},
                         {"name", "Pictured"},
                         {"imagePath", QUrl::fromLocalFile(png).toString()}});
    // One upload with the zone, and no zone change beside it, once the file is read off the
    // window's thread.
    QTRY_COMPARE_WITH_TIMEOUT(m_comm->requests.size(), 1, 30000);
    const FakeCommunicator::Request upload = m_comm->take(QStringLiteral("zone_image"));
    QVERIFY(upload.keyValue);
    QCOMPARE(upload.message.find("image")->second, bytes);
    QCOMPARE(upload.message.find("format")->second, QByteArray("png"));
    const Model::Zone sent = uploadedZone(upload);
    QCOMPARE(sent.uid, zoneUid(1));
    QCOMPARE(sent.name, QStringLiteral("Pictured"));
    QCOMPARE(int(sent.shape), int(ZonesListModel::ShapeImage));
    QCOMPARE(sent.shapeParams.value("hash").toString(), QString::fromLatin1(digestOf(bytes).toHex()));

    // "imagePath" on a zone that is no image shape is ignored.
    m_zones->changeZone(zoneUid(1).toString(),
                        {{"shape", 0}, {"imagePath", QUrl::fromLocalFile(png).toString()}});
    QCOMPARE(m_comm->take(QStringLiteral("zones")).document.method, JsonAPI::Request::Post);
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ZonesListModel::unreadableImageIsRefused_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder; a null name gives no file URL
    QTest::addColumn<QByteArray>("content"); // null: no such file

    QTest::addRow("missing file") << "plan.png" << QByteArray();
    QTest::addRow("empty file") << "plan.png" << QByteArray("");
    QTest::addRow("a folder") << "folder.png" << QByteArray();
    QTest::addRow("no file URL") << QString() << QByteArray();
}

void tst_ZonesListModel::unreadableImageIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    publishZones({zone(1)});
    QTemporaryDir folder;
    QString url = QStringLiteral("https://example.com/plan.png");
    if (!name.isNull()) {
        const QString path = folder.filePath(name);
        if (name.startsWith(u"folder"))
            QVERIFY(QDir(folder.path()).mkdir(name));
        else if (!content.isNull())
            writeFile(path, content);
        url = QUrl::fromLocalFile(path).toString();
    }
    QSignalSpy errors(m_comm.get(), &AbstractBackendCommunicator::errorsReceived);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("image_unreadable"));
    m_zones->changeZone(zoneUid(1).toString(),
                        {{"shape", int(ZonesListModel::ShapeImage)}, {"imagePath", url}});
    // The stored picture stays: nothing goes to the server, and the operator is told.
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 1, 30000);
    QVERIFY(m_comm->requests.isEmpty());
    const auto reported = errors.first().first().value<std::vector<Model::Result::Error>>();
    QCOMPARE(reported.size(), std::size_t(1));
    QCOMPARE(reported.front().code, QStringLiteral("image_unreadable"));
    QVERIFY(!reported.front().detail.isEmpty());
}

// A picture file that does not answer at once (a pipe nobody writes yet, as a slow or hung
// disk would) must not hold up the window: the change returns, and the upload goes once
// the picture has been read.
void tst_ZonesListModel::imageIsReadOffTheWindowsThread()
{
    publishZones({zone(1)});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow.png"));
    const QByteArray fifo = QFile::encodeName(path);
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    int writer = -1;
    // Whatever the outcome, no reader is left waiting on the pipe at exit.
    const auto release = qScopeGuard([&writer, &fifo] {
        if (writer >= 0)
            ::close(writer);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && QThreadPool::globalInstance()->activeThreadCount() > 0) {
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            QThread::yieldCurrentThread();
        }
    });
    m_zones->changeZone(zoneUid(1).toString(), {{"shape", int(ZonesListModel::ShapeImage)},
                                                {"imagePath", QUrl::fromLocalFile(path).toString()}});
    QVERIFY(m_comm->requests.isEmpty());

    // The writer's end opens only while a reader holds the other.
    const auto openWriter = [&writer, &fifo] {
        if (writer < 0)
            writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        return writer >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(openWriter(), 30000);
    const QByteArray bytes("slow zone picture");
    QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    ::close(writer);
    writer = -1;
    QTRY_COMPARE_WITH_TIMEOUT(m_comm->requests.size(), 1, 30000);
    const FakeCommunicator::Request upload = m_comm->take(QStringLiteral("zone_image"));
    QVERIFY(upload.keyValue);
    QCOMPARE(upload.message.find("image")->second, bytes);
}

// A picture that takes its time to read uploads the zone as it is when the read ends, with
// the edits made meanwhile; of two pictures chosen one after the other the later wins, even
// when the earlier one's read ends last.
void tst_ZonesListModel::lastPictureChosenWinsAndEditsStay()
{
    publishZones({zone(1)});
    QTemporaryDir folder;
    const QString slowPath = folder.filePath(QStringLiteral("slow.png"));
    const QByteArray fifo = QFile::encodeName(slowPath);
    const TarvikTest::PipeReleaser releaser{fifo};
    const auto pickSlow = [&] {
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        m_zones->changeZone(zoneUid(1).toString(),
                            {{"shape", int(ZonesListModel::ShapeImage)},
                             {"imagePath", QUrl::fromLocalFile(slowPath).toString()}});
    };
    // The writer's end opens only while a reader holds the other.
    const auto answer = [&fifo](const QByteArray &bytes) {
        int writer = -1;
        // Opened once: the wait evaluates its condition again at its end.
        const auto openWriter = [&writer, &fifo] {
            if (writer < 0)
                writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            return writer >= 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(openWriter(), 30000);
        QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(writer);
        QVERIFY(::unlink(fifo.constData()) == 0);
    };
    const auto uploads = [this] {
        return int(std::count_if(m_comm->requests.cbegin(), m_comm->requests.cend(),
                                 [](const FakeCommunicator::Request &request) {
                                     return request.resource() == QStringLiteral("zone_image")
                                             && request.keyValue;
                                 }));
    };

    // Renamed while the picture is read: the upload keeps the new name.
    pickSlow();
    if (QTest::currentTestFailed())
        return;
    Model::Zone renamed = zone(1);
    renamed.name = QStringLiteral("Renamed meanwhile");
    publishZones({renamed});
    answer("slow zone picture");
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 30000);
    FakeCommunicator::Request upload = m_comm->take(QStringLiteral("zone_image"));
    QCOMPARE(upload.message.find("image")->second, QByteArray("slow zone picture"));
    QCOMPARE(uploadedZone(upload).name, QStringLiteral("Renamed meanwhile"));
    QCOMPARE(uploadedZone(upload).shape, Model::ZoneShape::Image);

    // A slow picture, then a quick one: the quick one goes, the slow one never after it.
    pickSlow();
    if (QTest::currentTestFailed())
        return;
    const QString quickPath = folder.filePath(QStringLiteral("quick.png"));
    writeFile(quickPath, "quick zone picture");
    m_zones->changeZone(zoneUid(1).toString(),
                        {{"shape", int(ZonesListModel::ShapeImage)},
                         {"imagePath", QUrl::fromLocalFile(quickPath).toString()}});
    QTRY_COMPARE_WITH_TIMEOUT(uploads(), 1, 30000);
    upload = m_comm->take(QStringLiteral("zone_image"));
    QCOMPARE(upload.message.find("image")->second, QByteArray("quick zone picture"));
    answer("late zone picture");
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 30000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(uploads(), 0);
}

void tst_ZonesListModel::removeZones()
{
    m_zones->removeZones({zoneUid(1).toString(), QStringLiteral("junk"),
                          zoneUid(2).toString(QUuid::WithoutBraces)});
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("zones"));
    QCOMPARE(request.document.method, JsonAPI::Request::Delete);
    QCOMPARE(request.document.data.size(), 3u);
    QCOMPARE(QUuid::fromString(request.document.data[0].id), zoneUid(1));
    QVERIFY(QUuid::fromString(request.document.data[1].id).isNull());
    QCOMPARE(QUuid::fromString(request.document.data[2].id), zoneUid(2));
}

void tst_ZonesListModel::imageFetchedOnceAndCached()
{
    const QByteArray bytes("picture bytes");
    const QByteArray digest = digestOf(bytes);
    const QString hash = QString::fromLatin1(digest.toHex());
    publishZones({imageZone(1, hash), zone(2), imageZone(3, hash)});
    // Two rows show it: one request, by the digest's hexadecimal text.
    QList<FakeCommunicator::Request> requests = imageRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].document.method, JsonAPI::Request::Get);
    QCOMPARE(requests[0].document.id.value_or(QString()), hash);
    // Until it is answered a new list asks nothing more.
    publishZones({imageZone(1, hash), zone(2), imageZone(3, hash)});
    QCOMPARE(imageRequests().size(), 1);

    // Stored off the window's thread.
    ModelNotifications log(m_zones.get());
    replyImage(requests[0], bytes);
    const QString path = cacheFile(digest);
    QTRY_COMPARE(log.lines, (QStringList{"change 0 1 [280]", "change 2 1 [280]"}));
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(path));
    QCOMPARE(role(2, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(path));
    QCOMPARE(role(1, Roles::ImageUrlRole).toUrl(), QUrl());
    QCOMPARE(m_zones->imageCacheFolder(), cacheFolder());

    // A restart takes the file without asking, once it is checked off the window's thread,
    // and keeps it in use.
    remakeModel();
    publishZones({imageZone(1, hash)});
    QTRY_COMPARE_WITH_TIMEOUT(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(path),
                              30000);
    QVERIFY(imageRequests().isEmpty());
    // Its time stamp is refreshed at the model's end, although it was 40 days old.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(m_clock->now().addDays(-40), QFileDevice::FileModificationTime));
    file.close();
    m_clock->advance(std::chrono::hours(1));
    remakeModel();
    QCOMPARE(QFileInfo(path).lastModified(), m_clock->now());
}

void tst_ZonesListModel::imageWithWrongBytesIsDiscarded()
{
    const QByteArray bytes("the real picture");
    const QString hash = QString::fromLatin1(digestOf(bytes).toHex());
    publishZones({imageZone(1, hash)});
    QCOMPARE(imageRequests().size(), 1);

    // Other bytes: no file, no URL.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("other bytes"));
    replyImage(imageRequests()[0], QByteArray("a forged picture"));
    QVERIFY(!QFileInfo::exists(cacheFile(digestOf(bytes))));
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    // The next list asks again; a failed answer (no data) frees the digest as well.
    publishZones({imageZone(1, hash)});
    QCOMPARE(imageRequests().size(), 1);
    replyImage(imageRequests()[0], QByteArray());
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    publishZones({imageZone(1, hash)});
    QCOMPARE(imageRequests().size(), 1);
    replyImage(imageRequests()[0], bytes);
    QTRY_COMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(digestOf(bytes))));
}

// A picture that cannot be stored (a folder stands in its file's place) is not shown, and
// is not asked for again at once, which would meet the same disk; the next list asks again.
void tst_ZonesListModel::imageThatCannotBeStoredIsNotShown()
{
    const QByteArray bytes("the real picture");
    const QByteArray digest = digestOf(bytes);
    const QString hash = QString::fromLatin1(digest.toHex());
    QVERIFY(QDir().mkpath(cacheFile(digest)));
    remakeModel();
    publishZones({imageZone(1, hash)});
    QCOMPARE(imageRequests().size(), 1);
    ModelNotifications log(m_zones.get());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was not stored: .*directory"));
    replyImage(imageRequests()[0], bytes);
    // Once the store has ended and its report has come through the event loop.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TarvikTest::DefaultWaitMs));
    QCoreApplication::processEvents();
    QCOMPARE(log.lines, QStringList());
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    QVERIFY(imageRequests().isEmpty());
    QVERIFY(QFileInfo(cacheFile(digest)).isDir());
    publishZones({imageZone(1, hash)});
    QCOMPARE(imageRequests().size(), 1);
}

// A cache folder whose files do not answer at once (each open held, as a slow or hung disk
// holds it) leaves the window's thread free when a picture arrives: the row shows it once the
// disk has taken it. The hold is let go once the arrival was handled, or, when the window's
// thread is held in the write, after the fixtures' wait.
void tst_ZonesListModel::imageIsStoredOffTheWindowsThread()
{
    const QByteArray bytes("a picture for a slow disk");
    const QByteArray digest = digestOf(bytes);
    publishZones({imageZone(1, QString::fromLatin1(digest.toHex()))});
    QCOMPARE(imageRequests().size(), 1);
    HeldOpens held(cacheFolder());
    if (!held.isActive())
        QSKIP("no right to watch file access here");
    ReleaseUnlessReturned watch(held);

    replyImage(imageRequests()[0], bytes);
    QVERIFY2(watch.returned(), "the picture was written in the window's thread");
    QTRY_VERIFY(held.heldCount() > 0);
    bool answered = false;
    QTimer::singleShot(0, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    // Nothing asked again while it is being stored.
    publishZones({imageZone(1, QString::fromLatin1(digest.toHex()))});
    QVERIFY(imageRequests().isEmpty());

    held.release();
    QTRY_COMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(digest)));
    QCOMPARE(readFile(cacheFile(digest)), bytes);
}

void tst_ZonesListModel::cachedImages_data()
{
    QTest::addColumn<QByteArray>("onDisk");
    QTest::addColumn<bool>("asks");

    QTest::addRow("intact file: used without a request") << QByteArray("the picture") << false;
    QTest::addRow("damaged file of the same size") << QByteArray("tha picture") << true;
    QTest::addRow("shorter file") << QByteArray("the pict") << true;
    QTest::addRow("empty file") << QByteArray() << true;
}

void tst_ZonesListModel::cachedImages()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, asks);
    const QByteArray bytes("the picture");
    const QByteArray digest = digestOf(bytes);
    const QString path = cacheFile(digest);
    writeFile(path, onDisk);
    remakeModel(); // finds the file at its start
    publishZones({imageZone(1, QString::fromLatin1(digest.toHex()))});
    // The file is checked off the window's thread; its outcome follows.
    if (!asks) {
        QTRY_COMPARE_WITH_TIMEOUT(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(path),
                                  30000);
        QVERIFY(imageRequests().isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!imageRequests().isEmpty(), 30000);
    const QList<FakeCommunicator::Request> requests = imageRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    replyImage(requests[0], bytes);
    QTRY_COMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(path));
    QCOMPARE(readFile(path), bytes);
}

void tst_ZonesListModel::hashParameterMustBeADigest_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<QString>("hash");
    const QString good = QString::fromLatin1(digestOf("x").toHex());
    QTest::addRow("upper case") << 4 << good.toUpper();
    QTest::addRow("63 characters") << 4 << good.left(63);
    QTest::addRow("65 characters") << 4 << good + u'0';
    QTest::addRow("not hexadecimal") << 4 << QString(good).replace(0, 1, u'g');
    QTest::addRow("a path") << 4 << QStringLiteral("../../../../etc/passwd").leftJustified(64, u'a');
    QTest::addRow("empty") << 4 << QString();
    QTest::addRow("a good digest on a rectangle") << 0 << good;
}

void tst_ZonesListModel::hashParameterMustBeADigest()
{
    QFETCH(int, shape);
    QFETCH(QString, hash);
    Model::Zone bad = imageZone(1, hash);
    bad.shape = Model::ZoneShape(shape);
    publishZones({bad});
    QCOMPARE(m_zones->rowCount(), 1);
    QVERIFY(imageRequests().isEmpty());
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    QCOMPARE(QDir(cacheFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void tst_ZonesListModel::symbolicLinkInTheCacheIsNotFollowed()
{
    const QByteArray bytes("linked picture");
    const QByteArray digest = digestOf(bytes);
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    writeFile(target, bytes);
    QDir().mkpath(cacheFolder());
    QVERIFY(QFile::link(target, cacheFile(digest)));
    remakeModel();
    publishZones({imageZone(1, QString::fromLatin1(digest.toHex()))});
    // Not trusted though its target holds the right bytes.
    QCOMPARE(imageRequests().size(), 1);
    QCOMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl());
    // The download replaces the link; the target stays as it was.
    writeFile(target, QByteArray("other"));
    replyImage(imageRequests()[0], bytes);
    QTRY_COMPARE(role(0, Roles::ImageUrlRole).toUrl(), QUrl::fromLocalFile(cacheFile(digest)));
    QVERIFY(!QFileInfo(cacheFile(digest)).isSymLink());
    QCOMPARE(readFile(cacheFile(digest)), bytes);
    QCOMPARE(readFile(target), QByteArray("other"));
}

void tst_ZonesListModel::qmlSingleton()
{
    ZonesListModel::registerQmlSingleton(m_zones.get());
    publishZones({zone(1), zone(2)});
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nimport ZonesListModel 1.0\n"
                      "QtObject {\n"
                      "  property int image: ZonesListModel.ShapeImage\n"
                      "  property int hidden: ZonesListModel.TextHidden\n"
                      "  property int index: ZonesListModel.getIndexByUid('"
                              + zoneUid(2).toString().toLatin1()
                              + "')\n"
                                "}\n",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QCOMPARE(object->property("image").toInt(), 4);
    QCOMPARE(object->property("hidden").toInt(), 2);
    QCOMPARE(object->property("index").toInt(), 1);
    object.reset();
    // The engine does not own the model.
    m_engine.reset();
    QCOMPARE(m_zones->rowCount(), 2);
}

// A zone stored with a size below 0 before the server refused one is shown as 0 wide or high,
// and a move sends that 0: the server takes it, where it would refuse the old size.
void tst_ZonesListModel::oldNegativeSizesShownAsZero()
{
    Model::Zone sound = zone(1, 1, QStringLiteral("A"), QRectF(10, 10, 0, 50));
    sound.textLabelGeometry = QRectF(1, 2, 30, 0);
    Model::Zone old = zone(2, 1, QStringLiteral("B"), QRectF(100, 10, -30, -0.5));
    old.textLabelGeometry = QRectF(3, 4, -10, 5);
    old.textInfoGeometry = QRectF(-2, -3, 6, -1);
    publishZones({sound, old});
    QCOMPARE(m_zones->rowCount(), 2);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(0, Roles::LabelGeometryRole).toRectF(), QRectF(1, 2, 30, 0));
    QCOMPARE(role(1, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::HeightRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::LabelGeometryRole).toRectF(), QRectF(3, 4, 0, 5));
    QCOMPARE(role(1, Roles::InfoGeometryRole).toRectF(), QRectF(-2, -3, 6, 0));

    m_zones->moveZonesByOffset({zoneUid(1).toString(), zoneUid(2).toString()}, 5, 0);
    const std::vector<Model::Zone> sent
            = sentRecords(m_comm->take(QStringLiteral("zones")), JsonAPI::Zone::fromVariant);
    QCOMPARE(sent.size(), 2u);
    sound.x += 5;
    QVERIFY(sent[0].sameContent(sound));
    Model::Zone shown = zone(2, 1, QStringLiteral("B"), QRectF(105, 10, 0, 0));
    shown.textLabelGeometry = QRectF(3, 4, 0, 5);
    shown.textInfoGeometry = QRectF(-2, -3, 6, 0);
    QVERIFY(sent[1].sameContent(shown));
}

TARVIK_TEST_MAIN(tst_ZonesListModel)
#include "tst_zoneslistmodel.moc"
