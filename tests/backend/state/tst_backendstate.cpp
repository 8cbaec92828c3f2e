/*
 * Runs a whole server in the test's thread and checks what its state object answers to API calls,
 * which snapshots it emits and what it makes of stored and legacy data at start. Instance builds
 * the server in a folder around fake services and keeps plain pointers to them; Plan then fills it
 * with sample records through the controllers, so it needs a running Instance. The table-driven
 * test runs each row's function on a fresh pair of these and reduces the results to short codes.
 * Tests about restarts end one Instance before they make the next over the same folder, some
 * altering files or tables in between.
 */
#include "state/backendmanager.h"
#include "state/backendstate.h"
#include "storage/configurationdatabase.h"
#include "storage/systemlogdatabase.h"

#include "manualclock.h"
#include "recordingactionsservice.h"
#include "recordingcommandrunner.h"
#include "statetestutils.h"
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Accepts every map unless told otherwise; remembers the last one.
class FakeModbusMapping final : public ModbusMappingService
{
public:
    bool load() override { return true; }
    // Reports the same flag that changeMapping() checks, so a test that clears it gets a service
    // that is consistently without a readable map.
    bool isLoaded() const override { return readable; }
    Model::ModbusMapping mapping() const override { return current; }
    ChangeResult changeMapping(const Model::ModbusMapping &mapping) override
    {
        // Checked before readability: with both flags false the answer is Invalid, not Refused.
        // Either way the remembered map stays as it was.
        if (!accepts)
            return ChangeResult::Invalid;
        // As the real map: one that could not be read is not saved over.
        if (!readable)
            return ChangeResult::Refused;
        current = mapping;
        return ChangeResult::Done;
    }
    bool accepts = true;
    bool readable = true;
    // Public so that a table row can plant a stored map directly, without passing the checks a
    // change through the API goes through.
    Model::ModbusMapping current;
};

class FakeBacnetMapping final : public BacnetMappingService
{
public:
    void load() override { }
    bool isLoaded() const override { return readable; }
    Model::BacnetMapping mapping() const override { return current; }
    ChangeResult changeMapping(const Model::BacnetMapping &mapping) override
    {
        // Returns before anything is assigned, so a refused change leaves the earlier map in
        // place.
        if (!readable)
            return ChangeResult::Refused;
        current = mapping;
        ++applied;
        return ChangeResult::Done;
    }
    bool readable = true;
    int applied = 0;
    Model::BacnetMapping current;
};

// Stands in for the JSON API: it is built before the first snapshots and records the
// names of the snapshot signals in the order they arrive.
class SignalRecorder final : public ApiProvider
{
public:
    explicit SignalRecorder(BackendState &state, QStringList &names)
    {
        // Makes one slot per signal. The inner lambda owns its copy of the name but only refers to
        // the list, which must therefore outlive the connections. It takes no arguments, and Qt
        // lets a slot take fewer than the signal sends, so one form fits signals of every
        // signature.
        auto record = [&names](const QString &name) { return [&names, name] { names.append(name); }; };
        QObject::connect(&state, &BackendState::settingsChanged, &receiver, record(u"settings"_s));
        // This signal comes once per language, so the locale, its second argument, is recorded
        // with the name: "nodes ru_RU" and "nodes en_GB" are two distinct entries.
        QObject::connect(&state, &BackendState::actionNodesChanged, &receiver,
                         [&names](const auto &, const QString &locale) { names.append(u"nodes "_s + locale); });
        QObject::connect(&state, &BackendState::shopPartsChanged, &receiver, record(u"parts"_s));
        QObject::connect(&state, &BackendState::zonesChanged, &receiver, record(u"zones"_s));
        QObject::connect(&state, &BackendState::buttonsChanged, &receiver, record(u"buttons"_s));
        QObject::connect(&state, &BackendState::buttonStatesChanged, &receiver, record(u"buttonStates"_s));
        QObject::connect(&state, &BackendState::indicatorsChanged, &receiver, record(u"indicators"_s));
        QObject::connect(&state, &BackendState::indicatorStatesChanged, &receiver, record(u"indicatorStates"_s));
        QObject::connect(&state, &BackendState::imageItemsChanged, &receiver, record(u"images"_s));
        QObject::connect(&state, &BackendState::view3DItemsChanged, &receiver, record(u"view3d"_s));
        QObject::connect(&state, &BackendState::view3DCameraPointsChanged, &receiver, record(u"cameras"_s));
        QObject::connect(&state, &BackendState::devicesChanged, &receiver, record(u"devices"_s));
        // Recorded with its locale for the same reason as the action nodes.
        QObject::connect(&state, &BackendState::blueprintsChanged, &receiver,
                         [&names](const auto &, const QString &locale) { names.append(u"blueprints "_s + locale); });
        QObject::connect(&state, &BackendState::schedulesChanged, &receiver, record(u"schedules"_s));
        QObject::connect(&state, &BackendState::powerOnStatisticsChanged, &receiver, record(u"powerOn"_s));
        QObject::connect(&state, &BackendState::routerDevicesChanged, &receiver, record(u"gateways"_s));
        QObject::connect(&state, &BackendState::activeActionsChanged, &receiver, record(u"active"_s));
        QObject::connect(&state, &BackendState::zoneStatesChanged, &receiver, record(u"zoneStates"_s));
    }

    // Context object of all the connections above. When the recorder is destroyed they are cut,
    // and nothing is appended to the list any more.
    QObject receiver;
};

// One server instance in the test's thread with a fake action engine, fake map services
// and a recording command runner, on a clock the test moves.
struct Instance
{
    // The fixed default start at noon keeps times derived from it, such as a schedule point 60
    // seconds ahead, on the same day whatever the real time is.
    explicit Instance(const QString &folder, const QDateTime &start = QDateTime(QDate(2026, 12, 16), QTime(12, 0)))
        : clock(start)
    {
        BackendServices services;
        // The factories hand ownership to the server and keep a raw pointer for the test. They
        // capture this, so the Instance must stay at its address for as long as they may be
        // called.
        services.actions = [this](BackendState &, DevicesControllerBase &, ZonesController &,
                                  ButtonsController &, IndicatorsController &, SystemLogDatabase &) {
            auto service = std::make_unique<RecordingActionsService>();
            actions = service.get();
            // The engine starts with one ordinary blueprint and one marked as system. Their uids
            // are kept here because Plan copies them and the rows about system blueprints depend
            // on the difference.
            knownBlueprint = actions->addBlueprint(Model::ActionBlueprint());
            Model::ActionBlueprint standard;
            standard.system = true;
            systemBlueprint = actions->addBlueprint(standard);
            return service;
        };
        services.modbus = [this](BackendState &, StatisticsDatabase &, DbManager &, SystemLogDatabase &) {
            auto service = std::make_unique<FakeModbusMapping>();
            modbus = service.get();
            return service;
        };
        services.bacnet = [this](BackendState &, StatisticsDatabase &, DbManager &, SystemLogDatabase &) {
            auto service = std::make_unique<FakeBacnetMapping>();
            bacnet = service.get();
            return service;
        };
        // Shared, so the test can still read the recorded commands and set the next result after
        // the server has been given the runner.
        services.commands = commands;
        // The recorder is connected while the server is being built, which is how the snapshots
        // sent during the start end up in signalNames.
        const ApiProviderFactory api = [this](BackendState &state, StatisticsDatabase &,
                                              SystemLogDatabase &, AuthController &, quint16) {
            return std::make_unique<SignalRecorder>(state, signalNames);
        };
        // Built in the constructor body, when every member the factories write to is already
        // initialised.
        root = std::make_unique<BackendManager>(BackendManager::EmbeddedRunMode, folder, 0, api,
                                                clock, services);
    }
    ~Instance()
    {
        // The order matters here: the clock is released first and the server torn down after it,
        // while the clock, the runner and the name list all still exist. After the reset the raw
        // service pointers no longer point to anything.
        clock.release();
        root.reset();
    }

    BackendState &state() { return root->state(); }

    QStringList journalTexts()
    {
        // Journal entries may still be waiting to be written. Reading without this wait could miss
        // the newest line and make a test fail now and then.
        root->journal().waitForWrites();
        QStringList texts;
        // The range ends one day after the test's clock, not the real one, so entries stamped by
        // the manual clock are inside it. The locale is fixed, which is why callers compare with
        // Russian texts.
        for (const Model::LogEntry &entry : root->journal().get(
                     u"ru_RU"_s, QDateTime::fromMSecsSinceEpoch(0), clock.now().addDays(1)))
            texts.append(entry.action);
        return texts;
    }

    // Declared before root, and members are destroyed in reverse order, so the clock outlives the
    // server that runs on it.
    ManualClock clock;
    std::shared_ptr<RecordingCommandRunner> commands = std::make_shared<RecordingCommandRunner>();
    // Owned by the server and set by the factories; valid only while root holds it. The two map
    // pointers below follow the same rule.
    RecordingActionsService *actions = nullptr;
    FakeModbusMapping *modbus = nullptr;
    FakeBacnetMapping *bacnet = nullptr;
    QUuid knownBlueprint;
    QUuid systemBlueprint;
    // Grows for as long as the server lives, so a test about the start has to compare it before
    // doing anything that emits further snapshots.
    QStringList signalNames;
    std::unique_ptr<BackendManager> root;
};

// "added", "changed", "deleted", "ok" for an empty result, else the error code.
QString summary(const Model::Result &result)
{
    // The error is looked at first, so a failed result gives its code whatever its key holds.
    if (result.error())
        return result.error()->code;
    if (result.key().isEmpty())
        return u"ok"_s;
    // Keeps only the part of the key before the first slash: a key "added/x" gives "added", and a
    // key without a slash is returned whole.
    return QString::fromLatin1(result.key()).section(u'/', 0, 0);
}

// Keeps one entry per result in the order given, so comparing the list with an expected one checks
// the number of answers and their order as well as their codes.
QStringList summaries(const std::vector<Model::Result> &results)
{
    QStringList list;
    for (const Model::Result &result : results)
        list.append(summary(result));
    return list;
}

// Makes a default record in which only the uid is set. For an existing uid this is enough to
// address the record; for an added one it also means that the plan part is null, which is why such
// rows expect "shop_part_not_found".
template<typename Record>
Record withUid(const QUuid &uid)
{
    Record record;
    record.uid = uid;
    return record;
}

// The records every operation test starts from: one of each kind on one plan part.
struct Plan
{
    // Goes through the controllers, not the API calls under test, so a fault in those calls does
    // not spoil the starting data. The part comes first because the zone, button, indicator, image
    // and camera point all name it.
    explicit Plan(Instance &instance)
    {
        BackendState &state = instance.state();
        part = state.shopPartsController().addParts(Model::ShopPart({}, u"Цех"_s));
        Model::Zone zoneRecord;
        zoneRecord.partUid = part;
        zoneRecord.name = u"Зал"_s;
        zone = state.zonesController().addZone(zoneRecord);
        Model::Button buttonRecord;
        buttonRecord.partUid = part;
        button = state.buttonsController().addButtons(buttonRecord);
        Model::Indicator indicatorRecord;
        indicatorRecord.partUid = part;
        indicator = state.indicatorsController().addIndicators(indicatorRecord);
        day = state.scheduleController().add(Model::ScheduleDay());
        image = state.imageItemsController().addImageItem(imageOn(part, u"png"_s));
        Model::View3DCameraPoint cameraRecord;
        cameraRecord.partUid = part;
        camera = state.view3DCameraPointsController().addCameraPoints(cameraRecord);
        // The blueprints are not added here: the action engine already had them when the server
        // was built, and only their uids are copied.
        blueprint = instance.knownBlueprint;
        systemBlueprint = instance.systemBlueprint;
    }

    // Static so that table rows and other tests can make image items without a Plan. The type is
    // passed on as it is, since some callers want one that is refused.
    static Model::ImageItem imageOn(const QUuid &part, const QString &type)
    {
        Model::ImageItem item;
        item.partUid = part;
        // The bytes are plain text, not a picture, whatever type is given; the tests expect such
        // an item to be accepted as "png".
        item.image = Model::ImageItem::Image("picture", type);
        return item;
    }

    // There is no device and no 3D item among these. Rows that need a device add one themselves,
    // and the 3D item rows use only an unknown uid.
    QUuid part, zone, button, indicator, day, image, camera, blueprint, systemBlueprint;
    // A new random uid for each Plan that is not stored by it, used wherever a row must name
    // something that does not exist.
    const QUuid unknown = QUuid::createUuid();
};

using Operation = std::function<std::vector<Model::Result>(BackendState &, const Plan &)>;

} // namespace

// Lets the function type travel through addColumn and QFETCH. It specialises a Qt template, so it
// has to stand outside the unnamed namespace although the type is defined inside it.
Q_DECLARE_METATYPE(Operation)

class tst_BackendState : public QObject
{
    Q_OBJECT

private slots:
    // The tests share no state: each makes its own temporary folder and server. A slot whose name
    // ends in _data only fills the table for the test of the same name and is called before it.
    void initEmitsSnapshotsInOrder();
    void operationsAnswerPerItem_data();
    void operationsAnswerPerItem();
    void blueprintOperationsRepublish();
    void burstOfPlanChangesGivesFewSnapshotsInOrder();
    void addedDevicesFollowRefusedOnes();
    void deviceParametersOutsideTheirLimitsAreRefused();
    void timeSettingRunsTheClockTool_data();
    void timeSettingRunsTheClockTool();
    void timeSettingReportsFailure();
    void scheduleRunsThroughTheEngine();
    void imageItemFiles();
    void legacyDatabaseTakenOverOnce();
    void nestedLegacyDocumentRefusedAtStart();
    void unreadTablesRefuseChangesAsSuch();
    void legacyPictureKeptWhileItsDocumentsAreAside();
    void legacyPictureKeptWhileItsDatabaseIsAside();
    void legacyPictureLeftInPlaceKeepsImageChangesAccepted();
};

void tst_BackendState::initEmitsSnapshotsInOrder()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    // Compared as a whole, so an extra, repeated or swapped snapshot fails too. The recorder also
    // listens for indicator states and zone states; they are absent from the list, so the start
    // must not send them.
    QCOMPARE(instance.signalNames,
             QStringList({u"settings"_s, u"nodes ru_RU"_s, u"nodes en_GB"_s, u"parts"_s,
                          u"zones"_s, u"buttons"_s, u"buttonStates"_s, u"indicators"_s,
                          u"images"_s, u"view3d"_s, u"cameras"_s, u"devices"_s,
                          u"blueprints ru_RU"_s, u"blueprints en_GB"_s, u"schedules"_s,
                          u"powerOn"_s, u"gateways"_s, u"active"_s}));
    // Each path is given as the failure message, so a failing run says which database was not
    // made.
    for (const QString &file : {u"backend/storage.sqlite"_s, u"backend/heartbeat.sqlite"_s,
                                u"db/systemlog.sqlite"_s, u"db/statistics.sqlite"_s,
                                u"db/users.sqlite"_s})
        QVERIFY2(QFile::exists(dir.filePath(file)), qPrintable(file));
    QVERIFY(QDir(dir.filePath(u"backend/imagelayers"_s)).exists());
    QVERIFY(instance.state().radioStatus().isEmpty());
    // In an empty folder the shop data must equal that of a default-built record.
    QCOMPARE(instance.state().shop().factoryName, Model::Shop().factoryName);
}

// Each row holds a function that makes one API call, in some rows after preparing data, and the
// codes expected back. The functions run later, each on its own new server, so no row sees the
// changes of another.
void tst_BackendState::operationsAnswerPerItem_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("expected");

    // The Operation parameter turns each lambda into the exact type of the column, which the later
    // fetch needs. The name goes through "%s" so that a percent sign in it would not be read as a
    // format.
    const auto row = [](const char *name, Operation operation, const QStringList &expected) {
        QTest::addRow("%s", name) << operation << expected;
    };
    // The refused zone stands between two good ones: the answers must keep the order of the
    // request, and one refusal must not stop the items after it. The same record sent twice is
    // added twice.
    row("add zones", [](BackendState &s, const Plan &p) {
        Model::Zone good;
        good.partUid = p.part;
        Model::Zone stray;
        stray.partUid = p.unknown;
        return s.apiAddZones({good, stray, good});
    }, {u"added"_s, u"shop_part_not_found"_s, u"added"_s});
    // An empty request gives an empty list of answers, not a single "ok".
    row("empty list", [](BackendState &s, const Plan &) { return s.apiChangeZones({}); }, {});
    // The first zone is sent back exactly as stored, and still has to be answered as "changed".
    row("change zones", [](BackendState &s, const Plan &p) {
        return s.apiChangeZones({*s.zonesController().zone(p.zone), withUid<Model::Zone>(p.unknown)});
    }, {u"changed"_s, u"zone_not_found"_s});
    row("remove zones", [](BackendState &s, const Plan &p) {
        return s.apiRemoveZones({withUid<Model::Zone>(p.unknown)});
    }, {u"zone_not_found"_s});
    // The second button carries an unknown uid but no plan part at all; it is the part that is
    // reported, not the uid.
    row("add buttons", [](BackendState &s, const Plan &p) {
        Model::Button good;
        good.partUid = p.part;
        return s.apiAddButtons({good, withUid<Model::Button>(p.unknown)});
    }, {u"added"_s, u"shop_part_not_found"_s});
    row("change buttons", [](BackendState &s, const Plan &p) {
        Model::Button good = *s.buttonsController().button(p.button);
        return s.apiChangeButtons({good, withUid<Model::Button>(p.unknown)});
    }, {u"changed"_s, u"button_not_found"_s});
    row("remove buttons", [](BackendState &s, const Plan &p) {
        return s.apiRemoveButtons({withUid<Model::Button>(p.unknown), withUid<Model::Button>(p.button)});
    }, {u"button_not_found"_s, u"deleted"_s});
    row("button states", [](BackendState &s, const Plan &p) {
        return s.apiChangeButtonStates({Model::ButtonState(p.button, 1), Model::ButtonState(p.unknown, 1)});
    }, {u"changed"_s, u"button_not_found"_s});
    // The refused item comes first here, so a run that gave up at the first error would be
    // noticed.
    row("add indicators", [](BackendState &s, const Plan &p) {
        Model::Indicator good;
        good.partUid = p.part;
        return s.apiAddIndicators({withUid<Model::Indicator>(p.unknown), good});
    }, {u"shop_part_not_found"_s, u"added"_s});
    row("change indicators", [](BackendState &s, const Plan &p) {
        return s.apiChangeIndicators({s.indicatorsController().indicators().value(p.indicator),
                                      withUid<Model::Indicator>(p.unknown)});
    }, {u"changed"_s, u"label_not_found"_s});
    row("remove indicators", [](BackendState &s, const Plan &p) {
        return s.apiRemoveIndicators({withUid<Model::Indicator>(p.unknown),
                                      withUid<Model::Indicator>(p.indicator)});
    }, {u"label_not_found"_s, u"deleted"_s});
    // The day sent has the uid of one already stored. An add is still answered with "added", not
    // as a clash with the existing day.
    row("add schedule days", [](BackendState &s, const Plan &p) {
        return s.apiAddScheduleDays({withUid<Model::ScheduleDay>(p.day)});
    }, {u"added"_s});
    row("change schedule days", [](BackendState &s, const Plan &p) {
        return s.apiChangeScheduleDays({withUid<Model::ScheduleDay>(p.day),
                                        withUid<Model::ScheduleDay>(p.unknown)});
    }, {u"changed"_s, u"day_not_found"_s});
    row("remove schedule days", [](BackendState &s, const Plan &p) {
        return s.apiRemoveScheduleDays({withUid<Model::ScheduleDay>(p.unknown),
                                        withUid<Model::ScheduleDay>(p.day)});
    }, {u"day_not_found"_s, u"deleted"_s});
    // Three outcomes in one request: a usable type, a type that is refused although the part
    // exists, and a usable type on a part that does not exist.
    row("add image items", [](BackendState &s, const Plan &p) {
        return s.apiAddImageItems({Plan::imageOn(p.part, u"png"_s), Plan::imageOn(p.part, u"../x"_s),
                                   Plan::imageOn(p.unknown, u"png"_s)});
    }, {u"added"_s, u"image_item_creation_failed"_s, u"shop_part_not_found"_s});
    // The stray item is a copy of the good one with another uid, so the uid alone can be the
    // reason for its refusal.
    row("change image items", [](BackendState &s, const Plan &p) {
        Model::ImageItem good = Plan::imageOn(p.part, u"png"_s);
        good.uid = p.image;
        Model::ImageItem stray = good;
        stray.uid = p.unknown;
        return s.apiChangeImageItems({good, stray});
    }, {u"changed"_s, u"image_item_not_found"_s});
    row("remove image items", [](BackendState &s, const Plan &p) {
        return s.apiRemoveImageItems({withUid<Model::ImageItem>(p.image),
                                      withUid<Model::ImageItem>(p.unknown)});
    }, {u"deleted"_s, u"image_item_not_found"_s});
    row("change 3D items", [](BackendState &s, const Plan &p) {
        return s.apiChangeView3DItems({withUid<Model::View3DItem>(p.unknown)});
    }, {u"view_3d_item_not_found"_s});
    row("remove 3D items", [](BackendState &s, const Plan &p) {
        return s.apiRemoveView3DItems({withUid<Model::View3DItem>(p.unknown)});
    }, {u"view_3d_item_not_found"_s});
    row("add camera points", [](BackendState &s, const Plan &p) {
        Model::View3DCameraPoint good;
        good.partUid = p.part;
        Model::View3DCameraPoint stray;
        stray.partUid = p.unknown;
        return s.apiAddView3DCameraPoints({good, stray});
    }, {u"added"_s, u"shop_part_not_found"_s});
    row("change camera points", [](BackendState &s, const Plan &p) {
        return s.apiChangeView3DCameraPoints({s.view3DCameraPointsController().cameraPoints().value(p.camera),
                                              withUid<Model::View3DCameraPoint>(p.unknown)});
    }, {u"changed"_s, u"view_3d_camera_point_not_found"_s});
    row("remove camera points", [](BackendState &s, const Plan &p) {
        return s.apiRemoveView3DCameraPoints({withUid<Model::View3DCameraPoint>(p.unknown),
                                              withUid<Model::View3DCameraPoint>(p.camera)});
    }, {u"view_3d_camera_point_not_found"_s, u"deleted"_s});
    row("change devices", [](BackendState &s, const Plan &p) {
        return s.apiChangeDevices({withUid<Model::DeviceDescriptor>(p.unknown)});
    }, {u"device_not_found"_s});
    row("remove devices", [](BackendState &s, const Plan &p) {
        return s.apiRemoveDevices({withUid<Model::DeviceDescriptor>(p.unknown)});
    }, {u"device_not_found"_s});
    row("change gateways", [](BackendState &s, const Plan &p) {
        return s.apiChangeRouterDevices({withUid<Model::DeviceDescriptor>(p.unknown)});
    }, {u"device_not_found"_s});
    row("remove gateways", [](BackendState &s, const Plan &p) {
        return s.apiRemoveRouterDevices({withUid<Model::DeviceDescriptor>(p.unknown)});
    }, {u"device_not_found"_s});
    // Even a blueprint with nothing filled in is accepted, so this row needs nothing from the
    // plan.
    row("add blueprints", [](BackendState &s, const Plan &) {
        return s.apiAddBlueprints({Model::BlueprintWithDependencies()});
    }, {u"added"_s});
    row("change blueprints", [](BackendState &s, const Plan &p) {
        return s.apiChangeBlueprints({withUid<Model::ActionBlueprint>(p.blueprint),
                                      withUid<Model::ActionBlueprint>(p.unknown)});
    }, {u"changed"_s, u"not_found"_s});
    row("remove blueprints", [](BackendState &s, const Plan &p) {
        return s.apiRemoveBlueprints({withUid<Model::ActionBlueprint>(p.unknown),
                                      withUid<Model::ActionBlueprint>(p.blueprint)});
    }, {u"not_found"_s, u"deleted"_s});
    // Covers both directions: the first item changes the system blueprint and arrives without the
    // flag, the second tries to set the flag on an ordinary one. Neither is allowed.
    row("system flag of blueprints", [](BackendState &s, const Plan &p) {
        Model::ActionBlueprint becomesSystem = withUid<Model::ActionBlueprint>(p.blueprint);
        becomesSystem.system = true;
        return s.apiChangeBlueprints({withUid<Model::ActionBlueprint>(p.systemBlueprint),
                                      becomesSystem});
    }, {u"system_blueprint_error"_s, u"system_blueprint_error"_s});
    row("remove a system blueprint", [](BackendState &s, const Plan &p) {
        return s.apiRemoveBlueprints({withUid<Model::ActionBlueprint>(p.systemBlueprint)});
    }, {u"system_blueprint_error"_s});
    // Unlike the rows around it, an unknown uid is answered with "changed" here, not with an
    // error.
    row("active action properties", [](BackendState &s, const Plan &p) {
        return s.apiSetActiveActionProperties({withUid<Model::ActiveAction>(p.unknown)});
    }, {u"changed"_s});
    row("power-on records", [](BackendState &s, const Plan &p) {
        return s.apiChangePowerOnStatistics({Model::DevicePowerOnInfo(p.unknown)});
    }, {u"power_on_statistics_info_not_found"_s});
    row("one-shot run", [](BackendState &s, const Plan &p) {
        return s.apiExecuteOneshot({{Model::ActionBlueprintInstance(p.blueprint, {}, {p.zone})}});
    }, {u"ok"_s});
    // A run with nothing in it still gives one "ok", in contrast to an empty list of zones, which
    // gives no answer at all.
    row("one-shot of nothing", [](BackendState &s, const Plan &) {
        return s.apiExecuteOneshot({});
    }, {u"ok"_s});
    row("one-shot of an unknown blueprint", [](BackendState &s, const Plan &p) {
        return s.apiExecuteOneshot({{Model::ActionBlueprintInstance(p.unknown, {}, {p.zone})}});
    }, {u"not_found"_s});
    row("settings", [](BackendState &s, const Plan &) {
        return s.apiSetSettings(Model::Settings());
    }, {u"ok"_s});
    // The settings differ from the accepted default ones only in unfitValues, so a non-empty list
    // there is enough to have them refused.
    row("settings with unfit values", [](BackendState &s, const Plan &) {
        Model::Settings unfit;
        unfit.unfitValues = QStringList{u"pwm/80"_s};
        return s.apiSetSettings(unfit);
    }, {u"settings_error"_s});
    row("Modbus map", [](BackendState &s, const Plan &) {
        return s.apiSetModbusMapping(Model::ModbusMapping());
    }, {u"ok"_s});
    row("BACnet map", [](BackendState &s, const Plan &) {
        return s.apiSetBacnetMapping(Model::BacnetMapping());
    }, {u"ok"_s});
    // Again only unfitValues differs from the map accepted in the row before.
    row("BACnet map with unfit values", [](BackendState &s, const Plan &) {
        Model::BacnetMapping unfit;
        unfit.unfitValues = QStringList{u"port"_s};
        return s.apiSetBacnetMapping(unfit);
    }, {u"bacnet_mapping_error"_s});

    // What a map serves is a zone, a button or a device the server has; one the stored map
    // already names stays, so a map whose zone went stays editable. The record named comes
    // after one that is there.
    using Modbus = Model::ModbusMapping;
    // Sets nothing but the items and leaves the rest of the map at its defaults, so rows built
    // with it differ only in what they name.
    const auto modbusMap = [](std::vector<Modbus::MapItem> items) {
        Modbus map;
        map.items = std::move(items);
        return map;
    };
    const auto property = [](const QUuid &device) {
        Modbus::PropertyItem item;
        item.uid = device;
        item.property = u"power"_s;
        return item;
    };
    // The helper lambdas are captured by copy because the rows run after this function has
    // returned; captured by reference they would no longer exist by then.
    row("Modbus map of the plan's zone and button", [=](BackendState &s, const Plan &p) {
        return s.apiSetModbusMapping(
                modbusMap({{0, Modbus::ZoneItem(p.zone)}, {0, Modbus::ButtonItem(p.button)}}));
    }, {u"ok"_s});
    // A map is answered as a whole: the good first item gets no answer of its own, and the single
    // result is the error for the second.
    row("Modbus map naming a zone nobody has", [=](BackendState &s, const Plan &p) {
        return s.apiSetModbusMapping(
                modbusMap({{0, Modbus::ZoneItem(p.zone)}, {2, Modbus::ZoneItem(p.unknown)}}));
    }, {u"zone_not_found"_s});
    row("Modbus map naming a button nobody has", [=](BackendState &s, const Plan &p) {
        return s.apiSetModbusMapping(modbusMap(
                {{0, Modbus::ButtonItem(p.button)}, {1, Modbus::ButtonItem(p.unknown)}}));
    }, {u"button_not_found"_s});
    // A lamp of the plan's zone; null when it was not added.
    const auto lamp = [](BackendState &s, const Plan &p) {
        Model::DeviceDescriptor device;
        device.url = QUrl(u"Lamp.qml"_s);
        device.zoneUid = p.zone;
        const std::vector<Model::Result> added = s.apiAddDevices({device});
        // The new device's uid comes back as text in the result. QUuid::fromString gives a null
        // uid for text that is not one, and an unexpected number of answers gives null too.
        return added.size() == 1 ? QUuid::fromString(added.front().value().toString()) : QUuid();
    };
    row("Modbus map of a device the server has", [=](BackendState &s, const Plan &p) {
        return s.apiSetModbusMapping(modbusMap({{0, property(lamp(s, p))}}));
    }, {u"ok"_s});
    row("Modbus map naming a device nobody has", [=](BackendState &s, const Plan &p) {
        return s.apiSetModbusMapping(
                modbusMap({{0, property(lamp(s, p))}, {2, property(p.unknown)}}));
    }, {u"device_not_found"_s});
    row("Modbus map keeping a zone the stored map names", [=](BackendState &s, const Plan &p) {
        // The cast holds because Instance installs this fake. Writing to it directly makes the
        // unknown zone part of the stored map, which a change through the API would have refused.
        static_cast<FakeModbusMapping *>(s.modbusMapping())->current
                = modbusMap({{0, Modbus::ZoneItem(p.unknown)}});
        Modbus map = modbusMap({{0, Modbus::ZoneItem(p.unknown)}, {2, Modbus::ZoneItem(p.zone)}});
        // One more field is changed along with the items, so the row shows a real edit of the map
        // going through while the old zone is still named in it.
        map.deviceId = 9;
        return s.apiSetModbusMapping(map);
    }, {u"ok"_s});

    using Bacnet = Model::BacnetMapping;
    // Gives every entry the same property text, so the rows built with it differ only in entry
    // type and uid.
    const auto bacnetMap = [](const std::vector<std::pair<Bacnet::EntryType, QUuid>> &named) {
        Bacnet map;
        for (const auto &[type, uid] : named) {
            Bacnet::Entry entry;
            entry.type = type;
            entry.uid = uid;
            entry.property = u"power"_s;
            map.entries.push_back(entry);
        }
        return map;
    };
    // The lamp is added before the map is set, because the map may only name devices the server
    // has. The zone and the device are each named by two entry types, which must not count as a
    // conflict.
    row("BACnet map of the plan's zone, button and device", [=](BackendState &s, const Plan &p) {
        const QUuid device = lamp(s, p);
        return s.apiSetBacnetMapping(bacnetMap({{Bacnet::EntryZonePower, p.zone},
                                                {Bacnet::EntryZoneMode, p.zone},
                                                {Bacnet::EntryButton, p.button},
                                                {Bacnet::EntryDevicePropertyValue, device},
                                                {Bacnet::EntryDeviceArrayValue, device}}));
    }, {u"ok"_s});
    // Every entry type, each naming what its kind names.
    const std::pair<Bacnet::EntryType, const char *> bacnetKinds[] = {
            {Bacnet::EntryZonePower, "zone_not_found"},
            {Bacnet::EntryZoneMode, "zone_not_found"},
            {Bacnet::EntryButton, "button_not_found"},
            {Bacnet::EntryDevicePropertyValue, "device_not_found"},
            {Bacnet::EntryDeviceArrayValue, "device_not_found"}};
    for (const auto &kind : bacnetKinds) {
        const Bacnet::EntryType type = kind.first;
        const QString code = QString::fromLatin1(kind.second);
        // Takes the type's name from the enum, which gives for example "BACnet map, EntryButton
        // entry naming nothing", so a failing row tells which type it was.
        const QString name = u"BACnet map, %1 entry naming nothing"_s.arg(
                QString::fromLatin1(QMetaEnum::fromType<Bacnet::EntryType>().valueToKey(type)));
        // The type is copied into each function, so every row keeps the one from its own turn of
        // the loop. The name is needed only during this call, as addRow formats its own copy.
        row(qPrintable(name), [=](BackendState &s, const Plan &p) {
            // The zone in front exists, so the check has to go past the first entry to find the
            // one that names nothing.
            return s.apiSetBacnetMapping(
                    bacnetMap({{Bacnet::EntryZonePower, p.zone}, {type, p.unknown}}));
        }, {code});
    }
    // Works like the Modbus row for a kept zone: the unknown button is planted in the stored map
    // first, and sending it again is then accepted.
    row("BACnet map keeping a button the stored map names", [=](BackendState &s, const Plan &p) {
        static_cast<FakeBacnetMapping *>(s.bacnetMapping())->current
                = bacnetMap({{Bacnet::EntryButton, p.unknown}});
        return s.apiSetBacnetMapping(
                bacnetMap({{Bacnet::EntryButton, p.unknown}, {Bacnet::EntryZonePower, p.zone}}));
    }, {u"ok"_s});
}

void tst_BackendState::operationsAnswerPerItem()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    Instance instance(dir.path());
    // Has to come after the Instance it fills and before the operation, which reads its uids.
    const Plan plan(instance);
    const std::vector<Model::Result> results = operation(instance.state(), plan);
    QCOMPARE(summaries(results), expected);
    // On top of the codes, no error may carry a uid in its own field, and the value of an added
    // record must not be the uid that the plan uses for unknown things.
    for (const Model::Result &result : results) {
        if (result.error())
            QVERIFY(result.error()->uid.isEmpty());
        if (summary(result) == u"added"_s)
            QVERIFY(QUuid::fromString(result.value().toString()) != plan.unknown);
    }
}

void tst_BackendState::blueprintOperationsRepublish()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    // The spies are made after the start, so the snapshots sent while the server was built are not
    // counted.
    QSignalSpy blueprints(&instance.state(), &BackendState::blueprintsChanged);
    QSignalSpy nodes(&instance.state(), &BackendState::actionNodesChanged);
    // The uid is new, so nothing is removed, and still both lists go out again, once per language.
    // The sizes are checked without running the event loop, so the signals have to be sent within
    // the call.
    instance.state().apiRemoveBlueprints({withUid<Model::ActionBlueprint>(QUuid::createUuid())});
    QCOMPARE(blueprints.size(), 2);
    // The second argument of the signal is the locale; Russian comes before English, as at the
    // start.
    QCOMPARE(blueprints.at(0).at(1).toString(), u"ru_RU"_s);
    QCOMPARE(blueprints.at(1).at(1).toString(), u"en_GB"_s);
    QCOMPARE(nodes.size(), 2);
    // A blueprint without a name is named by its uid in braces.
    const QUuid unknown = QUuid::createUuid();
    const auto results = instance.state().apiRemoveBlueprints({withUid<Model::ActionBlueprint>(unknown)});
    QVERIFY(results.front().error()->detail.contains(unknown.toString(QUuid::WithBraces)));
}

// A script that adds a plan part's zones and tiles one request after another: the whole
// tables are not republished once per change, the last snapshot shows every record, and a
// snapshot of another kind never overtakes the plan changes made before it.
void tst_BackendState::burstOfPlanChangesGivesFewSnapshotsInOrder()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    BackendState &state = instance.state();
    const QUuid part = QUuid::fromString(
            state.apiAddShopParts({Model::ShopPart({}, u"Цех"_s)}).front().value().toString());
    // Each entry is the size of the table in one snapshot, so the list shows both how many
    // snapshots there were and how the table grew.
    QList<qsizetype> zoneSnapshots;
    QList<qsizetype> buttonSnapshots;
    // Per devices snapshot: how many zones the last zones snapshot before it had.
    QList<qsizetype> zonesBeforeDevices;
    // Declared after the lists and the server, so it is destroyed before them. That cuts the
    // connections, and signals sent during the teardown cannot reach lists that are gone.
    QObject receiver;
    connect(&state, &BackendState::zonesChanged, &receiver,
            [&](const QHash<QUuid, Model::Zone> &zones) { zoneSnapshots.append(zones.size()); });
    connect(&state, &BackendState::buttonsChanged, &receiver,
            [&](const QHash<QUuid, Model::Button> &buttons) {
                buttonSnapshots.append(buttons.size());
            });
    connect(&state, &BackendState::devicesChanged, &receiver, [&] {
        // The value -1 marks a devices snapshot that came before any zones snapshot; it can never
        // equal the expected count and so fails the check at the end.
        zonesBeforeDevices.append(zoneSnapshots.isEmpty() ? -1 : zoneSnapshots.last());
    });

    // The number of changes of each kind, and so also the number of snapshots that sending one per
    // change would give. The limits at the end are measured against it.
    constexpr int Count = 20;
    QUuid lastZone;
    for (int i = 0; i < Count; ++i) {
        Model::Zone zone;
        zone.partUid = part;
        zone.name = u"Зона %1"_s.arg(i);
        const auto added = state.apiAddZones({zone});
        QCOMPARE(summaries(added), QStringList{u"added"_s});
        lastZone = QUuid::fromString(added.front().value().toString());
        // The first change after a quiet spell goes out at once, without waiting.
        if (i == 0)
            QCOMPARE(zoneSnapshots, QList<qsizetype>{1});
        // Zones and buttons are added in turn, so both tables keep changing throughout the burst
        // instead of one after the other.
        Model::Button button;
        button.partUid = part;
        QCOMPARE(summaries(state.apiAddButtons({button})), QStringList{u"added"_s});
    }
    // The lamp belongs to the zone added last. A devices snapshot that overtook the zones would
    // therefore show a device in a zone the receiver has not heard of.
    Model::DeviceDescriptor lamp;
    lamp.url = QUrl(u"Lamp.qml"_s);
    lamp.zoneUid = lastZone;
    QCOMPARE(summaries(state.apiAddDevices({lamp})), QStringList{u"added"_s});

    // Lets events run until the last snapshot holds all 20 zones, so delayed snapshots can arrive.
    // The limit is only an upper bound; the wait ends as soon as the count is reached.
    QTRY_VERIFY_WITH_TIMEOUT(!zoneSnapshots.isEmpty() && zoneSnapshots.last() == Count, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!buttonSnapshots.isEmpty() && buttonSnapshots.last() == Count,
                             30000);
    QTRY_VERIFY_WITH_TIMEOUT(!zonesBeforeDevices.isEmpty(), 30000);
    // Must be checked after the waits above, or snapshots still on their way would not be counted.
    // The actual number is printed on failure.
    QVERIFY2(zoneSnapshots.size() < Count, qPrintable(QString::number(zoneSnapshots.size())));
    QVERIFY2(buttonSnapshots.size() < Count, qPrintable(QString::number(buttonSnapshots.size())));
    // Every devices snapshot must have been preceded by a zones snapshot with all 20 zones, since
    // the lamp was added after the last of them.
    for (const qsizetype zones : zonesBeforeDevices)
        QCOMPARE(zones, qsizetype(Count));
    // Each snapshot holds at least what the one before it held: none is stale.
    QVERIFY(std::is_sorted(zoneSnapshots.cbegin(), zoneSnapshots.cend()));
}

void tst_BackendState::addedDevicesFollowRefusedOnes()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    const Plan plan(instance);
    Model::DeviceDescriptor inZone;
    inZone.url = QUrl(u"Lamp.qml"_s);
    inZone.zoneUid = plan.zone;
    Model::DeviceDescriptor stray = inZone;
    stray.zoneUid = plan.unknown;
    // The good device is sent first, yet its answer comes last: for devices the refusals come
    // before the additions. Answers to this call cannot be matched to the request by position, as
    // they can for zones.
    const auto results = instance.state().apiAddDevices({inZone, stray});
    QCOMPARE(summaries(results), QStringList({u"zone_not_found"_s, u"added"_s}));
    // With the order changed, the zone's uid in the text is what tells the caller which device was
    // refused.
    QVERIFY(results.front().error()->detail.contains(plan.unknown.toString()));
    const QUuid added = QUuid::fromString(results.back().value().toString());
    QVERIFY(instance.state().endDevicesController().deviceDescriptors().contains(added));
    QCOMPARE(summaries(instance.state().apiRemoveDevices({withUid<Model::DeviceDescriptor>(added)})),
             QStringList({u"deleted"_s}));
}

void tst_BackendState::deviceParametersOutsideTheirLimitsAreRefused()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    const Plan plan(instance);
    // Takes a QVariant so that both numbers and text can be tried. The devices made with it are
    // otherwise the same, so only the interval can decide between them.
    const auto beacon = [&plan](const QVariant &interval) {
        Model::DeviceDescriptor device;
        device.url = QUrl(u"Beacon.qml"_s);
        device.zoneUid = plan.zone;
        device.address = Model::TypedValue::fromInteger(5);
        device.persistentData = {{u"inactivityInterval"_s, interval}};
        return device;
    };
    // The limits are 10 to 3600000: 0 lies below them, 3600001 is one past the upper end, the text
    // is no number, and 10 is the lowest value still accepted.
    const auto results = instance.state().apiAddDevices(
            {beacon(0), beacon(3600001), beacon(u"soon"_s), beacon(10)});
    QCOMPARE(summaries(results), QStringList({u"device_parameter_error"_s,
                                              u"device_parameter_error"_s,
                                              u"device_parameter_error"_s, u"added"_s}));
    QVERIFY(results.front().error()->detail.contains(u"inactivityInterval"_s));
    QVERIFY(results.front().error()->detail.contains(u"10…3600000"_s));
    const QUuid added = QUuid::fromString(results.back().value().toString());
    // The device object may appear later than the answer to the request, so its arrival is waited
    // for and not checked at once.
    QTRY_VERIFY(instance.state().endDevicesController().getDevice(added));

    // A copy of the stored record with one parameter altered, so the refusal that follows is due
    // to that value.
    Model::DeviceDescriptor changed
            = instance.state().endDevicesController().deviceDescriptors().value(added);
    changed.persistentData.insert(u"inactivityInterval"_s, -5);
    QCOMPARE(summaries(instance.state().apiChangeDevices({changed})),
             QStringList({u"device_parameter_error"_s}));
    // A refused change must leave the stored value alone: it is still 10, not -5.
    QCOMPARE(instance.state()
                     .endDevicesController()
                     .deviceDescriptors()
                     .value(added)
                     .persistentData.value(u"inactivityInterval"_s)
                     .toInt(),
             10);
}

void tst_BackendState::timeSettingRunsTheClockTool_data()
{
    QTest::addColumn<bool>("ntp");
    QTest::addColumn<QStringList>("commands");
    // The order of the commands is part of the expectation. timedatectl does not set the time
    // while NTP is on, so switching it off has to come first; when it is wanted on, that comes
    // last, after the time and zone are set.
    QTest::addRow("NTP off") << false
                             << QStringList{u"set-ntp false"_s, u"set-time 2026-03-01 10:20:30"_s,
                                            u"set-timezone Europe/Tallinn"_s};
    QTest::addRow("NTP on") << true
                            << QStringList{u"set-time 2026-03-01 10:20:30"_s,
                                           u"set-timezone Europe/Tallinn"_s, u"set-ntp true"_s};
}

void tst_BackendState::timeSettingRunsTheClockTool()
{
    QFETCH(bool, ntp);
    QFETCH(QStringList, commands);
    QTemporaryDir dir;
    Instance instance(dir.path());
    const Model::TimeInfo time(QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)), u"Europe/Tallinn"_s, ntp);
    QCOMPARE(summaries(instance.state().apiSetTimeDate(time)), QStringList{u"ok"_s});
    QStringList ran;
    // All commands since the server was built are looked at, so one run during the start would
    // fail the test as well.
    for (const RecordingCommandRunner::Command &command : instance.commands->commands()) {
        QCOMPARE(command.program, u"timedatectl"_s);
        // Joining with spaces makes the commands easy to compare but hides where an argument ends:
        // the date and time contain a space of their own, and the comparison would not notice them
        // being passed as two arguments.
        ran.append(command.arguments.join(u' '));
    }
    QCOMPARE(ran, commands);
}

void tst_BackendState::timeSettingReportsFailure()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    // Makes the runner report a failure with an error text; the API has to turn that into a single
    // "system_time_error".
    instance.commands->setResult({true, 1, {}, "Failed to set time"});
    const Model::TimeInfo time(QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30)), u"UTC"_s, false);
    QCOMPARE(summaries(instance.state().apiSetTimeDate(time)), QStringList{u"system_time_error"_s});

    // A zone that is no zone name never reaches the tool.
    instance.commands->setResult({true, 0, {}, {}});
    // The runner keeps the commands of the first half too. Remembering their number lets the loop
    // below look only at what the second request ran.
    const int before = instance.commands->commands().size();
    // With its leading dashes the tool would read this text as an option, not as a zone. The
    // runner now reports success, so the error has to come from the check of the name itself.
    const Model::TimeInfo option(time.time, u"--help"_s, false);
    QCOMPARE(summaries(instance.state().apiSetTimeDate(option)), QStringList{u"system_time_error"_s});
    // Allows other commands to have run, as long as none of them was given this text.
    for (const auto &command : instance.commands->commands().mid(before))
        QVERIFY(!command.arguments.contains(u"--help"_s));
}

void tst_BackendState::scheduleRunsThroughTheEngine()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    const Plan plan(instance);
    Model::ScheduleDay day;
    day.name = u"Среда"_s;
    // Qt counts weekdays from 1 for Monday, the schedule from 0. The default start is a Wednesday,
    // so 3 becomes 2.
    day.daysOfWeek = {instance.clock.now().date().dayOfWeek() - 1};
    day.zones = {plan.zone};
    Model::ScheduleDayPoint point;
    // Sixty seconds after the start, so 12:01:00 with the default clock.
    point.time = instance.clock.now().time().addSecs(60);
    // The action names no zones of its own. The zone expected in the activation below is the one
    // listed by the day.
    point.actions.push_back(Model::ActionBlueprintInstance(plan.blueprint, {}, {}));
    day.points.push_back(point);
    QCOMPARE(summaries(instance.state().apiAddScheduleDays({day})), QStringList{u"added"_s});
    // Lets work queued by the new day finish before the clock starts to move.
    QCoreApplication::processEvents();

    ScheduleController &schedules = instance.state().scheduleController();
    // Six steps of 10 seconds reach the point exactly. The check at the top of each turn covers 0
    // to 50 seconds, so an action that starts early fails the test; the last step arrives at 60.
    for (int step = 0; step < 6; ++step) {
        QVERIFY(instance.actions->activations().isEmpty());
        instance.clock.advance(std::chrono::seconds(10));
        // The test's clock moves only when told, so the check for due points is called by hand
        // after each step.
        schedules.timeChangeCheck();
        QCoreApplication::processEvents();
    }
    // Waits for the action and compares the count, so a point that ran its action twice would be
    // caught if both had arrived by then.
    QTRY_COMPARE(instance.actions->activations().size(), 1);
    const auto activation = instance.actions->activations().constFirst();
    QCOMPARE(activation.uid, plan.blueprint);
    QCOMPARE(activation.zones, QSet<QUuid>{plan.zone});
    QCOMPARE(activation.mode, ActionsService::Automatic);
    // The line quotes the day's name and the time of the point, here 12:01:00.
    QVERIFY(instance.journalTexts().contains(
            u"Достигнута точка расписания 'Среда': %1"_s.arg(point.time.toString(u"HH:mm:ss"_s))));
}

void tst_BackendState::imageItemFiles()
{
    QTemporaryDir dir;
    Instance instance(dir.path());
    const Plan plan(instance);
    const auto results = instance.state().apiAddImageItems(
            {Plan::imageOn(plan.part, u"png"_s), Plan::imageOn(plan.part, u"../x"_s)});
    const QUuid uid = QUuid::fromString(results.front().value().toString());
    // The file is named after the new item's uid, braces included, with the type as its extension.
    QVERIFY(QFile::exists(dir.filePath(u"backend/imagelayers/"_s + uid.toString() + u".png"_s)));
    QCOMPARE(results.back().error()->code, u"image_item_creation_failed"_s);
    QCOMPARE(results.back().error()->detail, u"Не удалось загрузить изображение"_s);
    // The refused type contains a step up to the parent folder, so the folder above the image
    // layers is checked for a stray file.
    QVERIFY(!QFile::exists(dir.filePath(u"backend/x"_s)));
}

void tst_BackendState::legacyDatabaseTakenOverOnce()
{
    QTemporaryDir dir;
    const QUuid part = QUuid::fromString(u"{10000000-0000-0000-0000-000000000001}"_s);
    const QUuid zone = QUuid::fromString(u"{20000000-0000-0000-0000-000000000002}"_s);
    {
        // The inner block closes the legacy database before the server opens the same folder.
        ConfigurationDatabase legacy(dir.filePath(u"backend"_s));
        QVERIFY(legacy.appendToDb(u"Shops"_s, StateTest::legacyShopXml()));
    }
    // QFile makes no folders, so this depends on the block above having made the backend folder.
    QFile settings(dir.filePath(u"backend/settings.xml"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write(StateTest::legacySettingsXml());
    // Puts the buffered text on disk before the server reads it.
    settings.close();
    {
        Instance instance(dir.path());
        // Comparing the whole key list also shows that nothing but the legacy part was taken over.
        QCOMPARE(instance.state().shopPartsController().parts().keys(), QList<QUuid>{part});
        QCOMPARE(instance.state().zonesController().zones().keys(), QList<QUuid>{zone});
        QCOMPARE(instance.state().settings().pwm.byteFor100Power, 200);
        // Both legacy files must be gone after the hand-over, so that the next start has nothing
        // to take over again.
        QVERIFY(!QFile::exists(dir.filePath(u"backend/configuration.sqlite"_s)));
        QVERIFY(!QFile::exists(dir.filePath(u"backend/settings.xml"_s)));
        // Sets a trap for the second start: if the legacy plan were read once more, the removed
        // zone would be back.
        QCOMPARE(summaries(instance.state().apiRemoveZones({withUid<Model::Zone>(zone)})),
                 QStringList{u"deleted"_s});
    }
    // The first server has ended with its block, so this one sees only what was stored. The part
    // and settings remain and the zone stays removed.
    Instance again(dir.path());
    QCOMPARE(again.state().shopPartsController().parts().keys(), QList<QUuid>{part});
    QVERIFY(again.state().zonesController().zones().isEmpty());
    QCOMPARE(again.state().settings().pwm.byteFor100Power, 200);
}

// A plan document nested one level past the bound is refused before it is built: the server
// starts without it, says so in its journal and keeps it aside; the settings come over.
void tst_BackendState::nestedLegacyDocumentRefusedAtStart()
{
    QTemporaryDir dir;
    // No legacy database makes the folder in this test, so it is made here before the files are
    // written.
    QVERIFY(QDir().mkpath(dir.filePath(u"backend"_s)));
    // "root" and "shop" are two of the 65 levels.
    const int nesting = 63;
    // All opening tags are followed by as many closing ones, so the document is well formed and
    // its depth is the only thing that can be held against it.
    const QByteArray shop = StateTest::legacyShopXml(
            QString(u"<x>"_s).repeated(nesting) + QString(u"</x>"_s).repeated(nesting));
    for (const auto &[name, content] : {std::pair{u"backend/shop.xml"_s, shop},
                                        std::pair{u"backend/settings.xml"_s,
                                                  StateTest::legacySettingsXml()}}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    Instance instance(dir.path());
    QVERIFY(instance.state().shopPartsController().parts().isEmpty());
    QVERIFY(instance.state().zonesController().zones().isEmpty());
    // The settings come from a file of their own and must be taken over although the plan was
    // refused.
    QCOMPARE(instance.state().settings().pwm.byteFor100Power, 200);
    QVERIFY(!QFile::exists(dir.filePath(u"backend/shop.xml"_s)));
    QFile kept(dir.filePath(u"backend/shop.xml.unreadable"_s));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The document set aside must match the original byte for byte, so nothing of the refused plan
    // is lost.
    QCOMPARE(kept.readAll(), shop);
    QVERIFY(instance.journalTexts().contains(
            u"Документ устаревшей конфигурации \"%1\" отклонён: вложенность элементов глубже "
            "64 уровней"_s.arg(QDir(dir.filePath(u"backend"_s)).filePath(u"shop.xml"_s))));
}

// Plan records and maps that could not be read at start are still stored: changes to them,
// and records added onto a part, are refused as a failed read, not answered as if the
// records did not exist or as if the store had refused the write.
void tst_BackendState::unreadTablesRefuseChangesAsSuch()
{
    QTemporaryDir dir;
    // The uids are kept outside the block because they are needed for the second server, after the
    // first one and its Plan are gone.
    QUuid part;
    QUuid zone;
    QUuid button;
    QUuid indicator;
    QUuid day;
    QUuid image;
    {
        Instance instance(dir.path());
        const Plan plan(instance);
        part = plan.part;
        zone = plan.zone;
        button = plan.button;
        indicator = plan.indicator;
        day = plan.day;
        image = plan.image;
    }
    // The version rows say the tables exist, so nothing makes them afresh.
    const SqliteFile file(dir.filePath(u"backend/storage.sqlite"_s));
    const QString tables[] = {u"ShopParts"_s, u"Zones"_s,     u"Buttons"_s,
                              u"Indicators"_s, u"Schedules"_s, u"ImageItems"_s};
    // Renaming makes reads of a table such as Zones fail while its rows live on in ZonesAside,
    // where they can be counted afterwards. A single arg() call replaces both occurrences of %1.
    for (const QString &table : tables)
        QVERIFY(file.exec(u"ALTER TABLE %1 RENAME TO %1Aside"_s.arg(table)));

    Instance instance(dir.path());
    BackendState &state = instance.state();
    Model::Zone onPart;
    onPart.partUid = part;
    // The same uid and name as the part Plan stored, so the request is as harmless as it can be
    // and is refused only because the table could not be read.
    const Model::ShopPart storedPart(part, u"Цех"_s);
    // The map services say for themselves that their stored map could not be read.
    instance.modbus->readable = false;
    instance.bacnet->readable = false;
    Model::Button buttonOnPart;
    buttonOnPart.partUid = part;
    Model::Indicator indicatorOnPart;
    indicatorOnPart.partUid = part;
    // All calls are made while this array is filled, from top to bottom and before any answer is
    // checked, so each one meets the same unread tables.
    const std::pair<const char *, std::vector<Model::Result>> answers[] = {
            {"add button", state.apiAddButtons({buttonOnPart})},
            {"add indicator", state.apiAddIndicators({indicatorOnPart})},
            {"add image item", state.apiAddImageItems({Plan::imageOn(part, u"png"_s)})},
            {"add zone", state.apiAddZones({onPart})},
            {"change zone", state.apiChangeZones({withUid<Model::Zone>(zone)})},
            {"remove zone", state.apiRemoveZones({withUid<Model::Zone>(zone)})},
            {"change part", state.apiChangeShopParts({storedPart})},
            {"remove part", state.apiRemoveShopParts({storedPart})},
            {"change button", state.apiChangeButtons({withUid<Model::Button>(button)})},
            {"remove button", state.apiRemoveButtons({withUid<Model::Button>(button)})},
            {"change indicator", state.apiChangeIndicators({withUid<Model::Indicator>(indicator)})},
            {"remove indicator", state.apiRemoveIndicators({withUid<Model::Indicator>(indicator)})},
            {"change day", state.apiChangeScheduleDays({withUid<Model::ScheduleDay>(day)})},
            {"remove day", state.apiRemoveScheduleDays({withUid<Model::ScheduleDay>(day)})},
            {"change image item", state.apiChangeImageItems({withUid<Model::ImageItem>(image)})},
            {"remove image item", state.apiRemoveImageItems({withUid<Model::ImageItem>(image)})},
            {"set Modbus map", state.apiSetModbusMapping(Model::ModbusMapping())},
            {"set BACnet map", state.apiSetBacnetMapping(Model::BacnetMapping())},
    };
    // Every answer that is not a failed read, with what it said instead.
    QStringList misanswered;
    // Wrong answers are collected instead of failing at the first, so one run names every call
    // that answered badly.
    for (const auto &[name, answer] : answers) {
        const QString detail = answer.size() == 1 && answer.front().error()
                ? answer.front().error()->detail
                : QString();
        // The code alone is not enough, since a refused write is a storage error as well. The
        // Russian word for reading in the detail tells the two apart.
        if (summaries(answer) != QStringList{u"storage_error"_s} || !detail.contains(u"прочитать"_s))
            misanswered.append(u"%1: %2 %3"_s.arg(QLatin1String(name),
                                                  summaries(answer).join(u", "_s), detail));
    }
    QVERIFY2(misanswered.isEmpty(), qPrintable(misanswered.join(u'\n')));
    // Plan stored one record of each kind. The single row still in each renamed table shows that
    // the refused calls neither removed nor added anything there.
    for (const QString &table : tables)
        QVERIFY2(file.value(u"SELECT count(*) FROM %1Aside"_s.arg(table)).toInt() == 1,
                 qPrintable(table));
    // The line that says so reads whole in the reader's language, the records' kinds too.
    const std::pair<QString, QString> readers[] = {
            {u"ru_RU"_s,
             u"Сохранённые записи не удалось прочитать [участки плана, зоны, кнопки, индикаторы, "
             "расписания, изображения]: изменения в них отклоняются"_s},
            {u"en_GB"_s,
             u"Stored records could not be read [plan parts, zones, buttons, indicators, "
             "schedules, images]: changes to them are refused"_s}};
    // journalTexts() reads only the Russian journal, so this test waits for the writes itself and
    // then reads the journal once per language.
    instance.root->journal().waitForWrites();
    for (const auto &[locale, line] : readers) {
        QStringList journal;
        for (const Model::LogEntry &entry : instance.root->journal().get(
                     locale, QDateTime::fromMSecsSinceEpoch(0), instance.clock.now().addDays(1)))
            journal.append(entry.action);
        QVERIFY2(journal.contains(line), qPrintable(journal.join(u"\n"_s)));
    }
}

namespace {

// A legacy plan whose second part carries the picture of image layer {7a000000-…-0001}.
const QUuid legacyPicture = QUuid::fromString(u"{7a000000-0000-4000-8000-000000000001}"_s);

// Returns false at the first file that cannot be written. QVERIFY leaves a function with a plain
// return, so it cannot be used in one that returns bool; callers wrap the call in it instead.
bool putLegacyPlanWithPicture(const QDir &backend, const QString &pictureSuffix)
{
    // The image_layer uid is written out in the XML and has to stay equal to legacyPicture, which
    // names the file; otherwise the plan and its picture no longer belong together.
    const QByteArray shop = StateTest::legacyShopXml(
            uR"xml(<shop_part uid="{10000000-0000-0000-0000-000000000003}" name="Annex"
    image_layer="{7a000000-0000-4000-8000-000000000001}"/>)xml"_s);
    const QByteArray picture = "the legacy picture";
    const std::pair<QString, QByteArray> files[] = {
            {u"shop.xml"_s, shop},
            {u"imagelayers/"_s + legacyPicture.toString() + u'.' + pictureSuffix, picture}};
    for (const auto &[name, content] : files) {
        QFile file(backend.filePath(name));
        // The folder is made first, then the file opened, then written, each step only if the one
        // before succeeded. In a new folder this also makes the backend folder. The file is closed
        // at the end of each turn.
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly)
            || file.write(content) != content.size())
            return false;
    }
    return true;
}

} // namespace

// A hand-over whose store failed keeps its documents aside; the picture they name has no
// stored item, and still must outlive the starts that follow while they are kept.
void tst_BackendState::legacyPictureKeptWhileItsDocumentsAreAside()
{
    // Goes through a hand-over that fails, then two normal starts, and looks at the picture only
    // after all of them.
    QTemporaryDir dir;
    // The stores exist first, so that their writes can be made to fail.
    { Instance first(dir.path()); }
    const QDir backend(dir.filePath(u"backend"_s));
    QVERIFY(putLegacyPlanWithPicture(backend, u"png"_s));
    const QString picture = backend.filePath(u"imagelayers/"_s + legacyPicture.toString() + u".png"_s);
    const SqliteFile storage(backend.filePath(u"storage.sqlite"_s));
    // The trigger aborts every insert into the image table, so the legacy item cannot be stored
    // while the rest of the database keeps working.
    QVERIFY(storage.exec(u"CREATE TRIGGER refuse_items BEFORE INSERT ON ImageItems BEGIN"
                         " SELECT RAISE(ABORT, 'injected failure'); END"_s));
    {
        Instance handOver(dir.path());
        QVERIFY(!handOver.state().imageItemsController().imageItem(legacyPicture));
    }
    QVERIFY(QFile::exists(backend.filePath(u"shop.xml.not-stored"_s)));
    // From here on the store works again, so it is not the failing write that protects the picture
    // during the next starts.
    QVERIFY(storage.exec(u"DROP TRIGGER refuse_items"_s));
    // Two starts, because a picture spared by the first could still be removed by the one after
    // it.
    for (int start = 0; start < 2; ++start) {
        Instance next(dir.path());
        // The image table has to be read successfully, or the test would prove little: only with
        // the items known does the picture stand out as belonging to none of them.
        QVERIFY(next.state().imageItemsController().isLoaded());
        QVERIFY(!next.state().imageItemsController().imageItem(legacyPicture));
    }
    QFile kept(picture);
    QVERIFY2(kept.open(QIODevice::ReadOnly), "the picture of the documents aside was deleted");
    QCOMPARE(kept.readAll(), QByteArray("the legacy picture"));
}

// A legacy database whose plan document cannot be read is kept aside whole; the picture of
// that plan may be the only copy of it, and outlives the starts that follow.
void tst_BackendState::legacyPictureKeptWhileItsDatabaseIsAside()
{
    QTemporaryDir dir;
    const QDir backend(dir.filePath(u"backend"_s));
    const QByteArray shop = StateTest::legacyShopXml(
            uR"xml(<shop_part uid="{10000000-0000-0000-0000-000000000003}" name="Annex"
    image_layer="{7a000000-0000-4000-8000-000000000001}"/>)xml"_s);
    {
        ConfigurationDatabase legacy(backend.path());
        // Cut short: no XML any more.
        QVERIFY(legacy.appendToDb(u"Shops"_s, shop.left(shop.size() / 2)));
    }
    const QString picture = backend.filePath(u"imagelayers/"_s + legacyPicture.toString() + u".png"_s);
    QVERIFY(QDir().mkpath(QFileInfo(picture).absolutePath()));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is 18 bytes long and is written without its ending zero. The cast gives both sides
    // of the comparison the same type, which QCOMPARE requires.
    QCOMPARE(file.write("the legacy picture"), qint64(18));
    // Closed before the first server starts, so the picture is complete on disk when the folder is
    // read.
    file.close();

    // The first start sets the legacy database aside; the second finds it already renamed and must
    // spare the picture all the same.
    for (int start = 0; start < 2; ++start) {
        Instance next(dir.path());
        QVERIFY(next.state().imageItemsController().isLoaded());
        QVERIFY(!next.state().imageItemsController().imageItem(legacyPicture));
    }
    // The database is renamed, not copied: the name with the suffix exists and the plain one does
    // not.
    QVERIFY(QFile::exists(backend.filePath(u"configuration.sqlite.unreadable"_s)));
    QVERIFY(!QFile::exists(backend.filePath(u"configuration.sqlite"_s)));
    QFile kept(picture);
    QVERIFY2(kept.open(QIODevice::ReadOnly), "the picture of the database aside was deleted");
    QCOMPARE(kept.readAll(), QByteArray("the legacy picture"));
}

// A legacy picture that cannot be taken over keeps the documents aside, but the stored
// items load: image changes are accepted, and the journal does not say they are refused.
void tst_BackendState::legacyPictureLeftInPlaceKeepsImageChangesAccepted()
{
    QTemporaryDir dir;
    const QDir backend(dir.filePath(u"backend"_s));
    // No picture type of this program: it stays where it is, under its own name.
    QVERIFY(putLegacyPlanWithPicture(backend, u"p_g"_s));
    Instance instance(dir.path());
    BackendState &state = instance.state();
    // Shows that the hand-over really was incomplete, which is the situation the rest of the test
    // is about.
    QVERIFY(QFile::exists(backend.filePath(u"shop.xml.not-stored"_s)));
    const QStringList journal = instance.journalTexts();
    // Both words must be in the same line to count, those for images and for being refused. The
    // line about unread records lists several kinds, so looking for both catches it whatever other
    // kinds it names.
    QVERIFY2(std::none_of(journal.begin(), journal.end(),
                          [](const QString &text) {
                              return text.contains(u"изображения"_s)
                                     && text.contains(u"отклоняются"_s);
                          }),
             qPrintable(journal.join(u"\n"_s)));

    // A part from the legacy plan. The add below succeeds only if that part was taken over
    // although its documents were kept aside.
    const QUuid part = QUuid::fromString(u"{10000000-0000-0000-0000-000000000001}"_s);
    const std::vector<Model::Result> added = state.apiAddImageItems({Plan::imageOn(part, u"png"_s)});
    QCOMPARE(summaries(added), QStringList{u"added"_s});
    // Only the uid, the part and the name are set. The change has to be accepted without any
    // picture data.
    Model::ImageItem changed;
    changed.uid = QUuid::fromString(added.front().value().toString());
    changed.partUid = part;
    changed.name = u"Схема"_s;
    QCOMPARE(summaries(state.apiChangeImageItems({changed})), QStringList{u"changed"_s});
    // The journal is read again because the first list was a copy from before the changes.
    const QStringList after = instance.journalTexts();
    QVERIFY2(std::any_of(after.begin(), after.end(),
                         [](const QString &text) {
                             return text.startsWith(u"Изменено изображение"_s)
                                    && text.contains(u"'Схема'"_s);
                         }),
             qPrintable(after.join(u"\n"_s)));
}

// The test class has Q_OBJECT in a source file, so the output of moc for it must be included here,
// after the class; without it the program would not link.
TARVIK_TEST_MAIN(tst_BackendState)
#include "tst_backendstate.moc"
#include "moc_recordingactionsservice.cpp"
