// The end-device and gateway lists fed through the in-process communicator: rows from the
// published descriptors, titles and sort keys from the types' templates, states, modes,
// faults and their texts, power-on hours, the gateway columns of end devices, the fault
// estimate for servers below 4.10.0 on a manual clock, and the QML edits as the requests
// they send.
#include "fakecommunicator.h"
#include "modelnotifications.h"

#include "communicator/clientcontext.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapifault.h"
#include "conversion/jsonapifunctioncall.h"
#include "conversion/jsonapipoweron.h"
#include "conversion/radiouid.h"
#include "models/enddeviceslistmodel.h"
#include "models/hostdeviceslistmodel.h"
#include "models/radiodeviceslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using Roles = DevicesListModelBase::Roles;

namespace {

// Below the 4.10.0 bound under which the models estimate faults themselves. QVersionNumber
// compares segment by segment as numbers, so 4.9.0 comes before 4.10.0, though as text it would
// sort after it.
const QVersionNumber oldServer(4, 9, 0);

// Folds a small number into the first field of the uid and leaves the rest zero, so numberedUid(1)
// is de000001-0000-... and equal numbers give equal uids. The tests keep their numbers apart by
// use: in runStep() devices take 1 and up, gateways 101 and 102, zones 200 plus the device's
// number. A number used for two purposes would make two things one.
QUuid numberedUid(quint32 number)
{
    return QUuid(0xde000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The number is both the uid and the integer address, which is why device(5) has a title ending in
// ": 5" and a sort key with 00005. The zone is null and the version 1. A null radioUid, the
// default, means that the device names no gateway.
Model::DeviceDescriptor device(quint32 number, const QString &url = QStringLiteral("X.qml"),
                               const QVariantMap &data = {}, const QUuid &radioUid = {})
{
    return Model::DeviceDescriptor(QUrl(url), numberedUid(number), QUuid(), 1,
                                   Model::TypedValue::fromInteger(number), data, radioUid);
}

// The descriptors go through the same writer a request would use, so the models parse them rather
// than receive ready objects. The version decides the written form and has to be the one the
// entities are then published with; publishDevices() hands one value to both.
std::vector<JsonAPI::Entity> deviceEntities(const std::vector<Model::DeviceDescriptor> &devices,
                                            const QVersionNumber &version)
{
    std::vector<JsonAPI::Entity> entities;
    for (const Model::DeviceDescriptor &descriptor : devices)
        entities.push_back(JsonAPI::Entity::fromVariant(
                JsonAPI::DeviceDescriptor::toVariant(descriptor, version)));
    return entities;
}

// Serves the record types whose writer takes the record alone. Device descriptors have
// deviceEntities() instead, because their writer needs the server's version as well. The order of
// the records is kept, which the tests on repeated uids in one batch rely on.
template<typename Record, typename Writer>
std::vector<JsonAPI::Entity> entities(const std::vector<Record> &records, Writer writer)
{
    std::vector<JsonAPI::Entity> result;
    for (const Record &record : records)
        result.push_back(JsonAPI::Entity::fromVariant(writer(record)));
    return result;
}

} // namespace

// Qt Test runs each private slot as a test, calling init() before and cleanup() after every data
// row, so no row sees the models, the clock or the connection of another. A slot ending in _data
// fills the table for the slot of the same name. The usual course of a test is to publish entities
// through m_comm, then read roles, notices and signals from the models, or to call an edit and
// take the request it left in m_comm.
class tst_DevicesListModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleAndDefaults_data();
    void titleAndDefaults();
    void dataOutsideTheRows();
    void mergeNotifications();
    void incrementalMergesMatchFullOnes_data();
    void incrementalMergesMatchFullOnes();
    void rowsChangedApartAreToldApart();
    void titlesFollowDescriptorsAndTypes();
    void typeUpdate();
    void radioOfEndDevices();
    void gatewayRetitledByItsType();
    void transportOfTheGateway_data();
    void transportOfTheGateway();
    void gatewayRows();
    void stateAndModeUpdates();
    void faultUpdates();
    void powerOnHours();
    void faultEstimate_data();
    void faultEstimate();
    void estimateFollowsTheServerVersion();

    void addDevice_data();
    void addDevice();
    void addCallback();
    void takenOfNamesWhatTheServerAddedSince_data();
    void takenOfNamesWhatTheServerAddedSince();
    void changeDevice_data();
    void changeDevice();
    void gatewayEditsUseRouterResources();
    void removeAndCall();
    void zoneLookups();
    void gatewayLookups();

private:
    // Goes through index(), so a row that does not exist gives an invalid index, for which data()
    // returns QVariant(false). That reads as 0 in toInt() and "false" in toString() rather than
    // stopping the test, so a check against 0 says little unless the row is known to exist.
    QVariant role(const DevicesListModelBase &model, int row, int role) const
    {
        return model.data(model.index(row, 0), role);
    }
    // The version is used twice: for the form of the descriptors and as the server's version
    // announced with the publication. Passing an older one therefore also turns the models to the
    // behaviour they have for that server.
    void publishDevices(const std::vector<Model::DeviceDescriptor> &devices,
                        const QVersionNumber &version = JsonBackendCommunicator::clientVersion())
    {
        m_comm->publish("devices", deviceEntities(devices, version), version);
    }
    // Gateways travel under resources of their own, "router_devices" here, with
    // "router_device_types" and "router_device_states" in the tests below. Descriptors sent this
    // way make rows in m_gateways and none in m_devices.
    void publishGateways(const std::vector<Model::DeviceDescriptor> &devices)
    {
        m_comm->publish("router_devices",
                        deviceEntities(devices, JsonBackendCommunicator::clientVersion()));
    }
    // The resource name carries the language of the texts. These are the types of end devices; a
    // gateway's type has to be published under "router_device_types/ru_RU" to reach m_gateways.
    void publishTypes(const std::vector<Model::DeviceTypeInfo> &types)
    {
        m_comm->publish("device_types/ru_RU", entities(types, JsonAPI::DeviceTypeInfo::toVariant));
    }
    // An older version here is enough to make the models treat the server as an old one, which
    // faultEstimate() and the "old server" step of runStep() use.
    void publishStates(const std::vector<Model::DeviceState> &states,
                       const QVersionNumber &version = JsonBackendCommunicator::clientVersion())
    {
        m_comm->publish("device_states", entities(states, JsonAPI::DeviceState::toVariant),
                        version);
    }
    // Unlike the other helpers, this one packs the whole hash into one entity. An empty hash still
    // publishes that one entity, which is how the step "faults" without numbers tells the models
    // that no device has a fault.
    void publishFaults(const QHash<QUuid, std::vector<Model::Fault>> &faults)
    {
        m_comm->publish("faults",
                        {JsonAPI::Entity::fromVariant(JsonAPI::Fault::faultsToVariant(faults))});
    }
    // The descriptors a request carries.
    static std::vector<Model::DeviceDescriptor> sent(const FakeCommunicator::Request &request)
    {
        // The request is read back as written for the client's own version. The entities keep
        // their order, so tests may compare by position.
        std::vector<Model::DeviceDescriptor> result;
        for (const JsonAPI::Entity &entity : request.document.data)
            result.push_back(JsonAPI::DeviceDescriptor::fromVariant(
                    entity, JsonBackendCommunicator::clientVersion()));
        return result;
    }
    // An object literal has to come in parentheses, "({url: ...})", or the engine reads the braces
    // as a block. Globals set by one call stay for the next within a test, as addCallback() needs
    // for its list.
    QJSValue js(const QString &code) { return m_engine->evaluate(code); }
    void runStep(const QString &step);

    // Declared in the order of dependence: the context holds a raw pointer to the engine, the
    // models hold the communicator and the clock, and the end devices hold the gateway model.
    // Members are destroyed in reverse order, so even without cleanup() a user would go before
    // what it uses. Keep a new member after the ones it needs.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<ClientContext::Scope> m_context;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeCommunicator> m_comm;
    std::unique_ptr<HostDevicesListModel> m_gateways;
    std::unique_ptr<EndDevicesListModel> m_devices;
    std::unique_ptr<QAbstractItemModelTester> m_gatewayTester;
    std::unique_ptr<QAbstractItemModelTester> m_deviceTester;
};

// Builds the fixture from the bottom up. The testers come last, after the first publication, and
// from then on check every change either model reports during the test.
void tst_DevicesListModel::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    m_context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{nullptr, m_engine.get(), nullptr});
    // The half minute matters to faultEstimate(): an estimate that starts from the slot gives a
    // time counted from 12:00:00, while a row without an estimate gets the evaluation time
    // 12:00:30. At a full minute the two could not be told apart.
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 30)));
    m_comm = std::make_unique<FakeCommunicator>(nullptr, true);
    m_comm->login();
    // Drops whatever the login itself queued, so that take() and the checks for an empty request
    // list see what the models sent and nothing else.
    m_comm->requests.clear();
    m_gateways = std::make_unique<HostDevicesListModel>(m_comm.get(), nullptr, *m_clock);
    // The end devices take the gateway model as their source for the gateway columns: whether the
    // gateway exists, its title and its transport. It has to outlive them.
    m_devices = std::make_unique<EndDevicesListModel>(m_comm.get(), m_gateways.get(), nullptr,
                                                      *m_clock);
    // The server's version arrives with its first publication, as on a real connection:
    // requests are written for it.
    m_comm->publish("settings", {});
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    // The testers listen to the model's signals and check them against its rows, for instance that
    // the row count after an insertion fits the announced range. In QtTest mode a breach is
    // reported as a failure of the running test.
    m_gatewayTester = std::make_unique<QAbstractItemModelTester>(m_gateways.get(), Mode::QtTest);
    m_deviceTester = std::make_unique<QAbstractItemModelTester>(m_devices.get(), Mode::QtTest);
}

// Takes the fixture down in the reverse of the order init() built it. The testers watch the
// models, the devices use the gateways, and both use the communicator and the clock, so another
// order would leave a live object with a dangling pointer.
void tst_DevicesListModel::cleanup()
{
    m_deviceTester.reset();
    m_gatewayTester.reset();
    m_devices.reset();
    m_gateways.reset();
    m_comm.reset();
    m_clock.reset();
    m_context.reset();
    m_engine.reset();
}

// The sort key is the type's order in two digits, the address in five, the title, and a hash of
// the uid, joined by colons. Order 7 and address 5 with the title "Hall & Co [12]: 5" give
// "07:00005:Hall & Co [12]: 5:" and then the hash. The padding makes numbers sort rightly as text:
// 00005 comes before 00042, where "5" would come after "42".
void tst_DevicesListModel::titleAndDefaults_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("entryString"); // empty: no type published
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sortStart");

    QTest::addRow("default template with a name")
            << QVariantMap{{"name", "Hall"}} << QString() << 0 << "(Hall): 5"
            << "00:00005:(Hall): 5:";
    // With no name in the data, the default template falls back on the type's URL.
    QTest::addRow("default template without a name")
            << QVariantMap() << QString() << 0 << "X.qml: 5"
            << "00:00005:X.qml: 5:";
    // Checks two things about the template beside the order. The inverted section would give
    // "Lamp" if the name were absent, and the ampersand has to arrive as it is, although double
    // braces in Mustache escape HTML by default.
    QTest::addRow("type's template and order")
            << QVariantMap{{"name", "Hall & Co"}, {"room", 12}}
            << "{{data.name}}{{^data.name}}Lamp{{/data.name}} [{{data.room}}]: {{address}}" << 7
            << "Hall & Co [12]: 5"
            << "07:00005:Hall & Co [12]: 5:";
    // The section is opened and not closed, so the template cannot be parsed. The title is then
    // empty rather than the raw template, and the sort key keeps both colons around the empty
    // title.
    QTest::addRow("broken template renders empty")
            << QVariantMap{{"name", "Hall"}} << "{{#data.name}}open" << 1 << ""
            << "01:00005::";
}

// Goes over every default a lone row shows before states, modes, faults or hours have come. The
// type, if there is one, is published before the device, so the row is built with its template at
// once instead of being titled again later.
void tst_DevicesListModel::titleAndDefaults()
{
    QFETCH(QVariantMap, data);
    QFETCH(QString, entryString);
    QFETCH(int, sortOrder);
    QFETCH(QString, title);
    QFETCH(QString, sortStart);

    if (!entryString.isEmpty()) {
        Model::DeviceTypeInfo type(QUrl(QStringLiteral("X.qml")));
        type.entryString = entryString;
        type.sortOrder = sortOrder;
        type.commonType = QStringLiteral("lamp");
        // The expected warning has to be announced before anything renders the template. Qt Test
        // then swallows it, and fails the test if it does not come, so this line also checks that
        // the model reports a broken template.
        if (entryString.startsWith(u"{{#"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not render"));
        publishTypes({type});
    }
    const Model::DeviceDescriptor descriptor = device(5, QStringLiteral("X.qml"), data);
    publishDevices({descriptor});
    QCOMPARE(m_devices->rowCount(), 1);
    const DevicesListModelBase &model = *m_devices;
    QCOMPARE(role(model, 0, Roles::PrettyStringRole).toString(), title);
    const QString sort = role(model, 0, Roles::SortRole).toString();
    // The seed is given as 0 so that the value does not depend on the per-process hash seed. The
    // hex text is padded with zeros to eight digits; rightJustified() does not cut, so a longer
    // hash would stay whole. The hash keeps the keys of devices with equal order, address and
    // title apart.
    const QString hash = QString::number(qulonglong(qHash(descriptor.uid, 0)), 16);
    QCOMPARE(sort, sortStart + hash.rightJustified(8, u'0'));
    QCOMPARE(role(model, 0, Roles::CommonTypeRole).toString(),
             entryString.isEmpty() ? QStringLiteral("unknown") : QStringLiteral("lamp"));
    QCOMPARE(role(model, 0, Roles::HasRadioRole).toBool(), true);
    // Its gateway is not there.
    QCOMPARE(role(model, 0, Roles::IsRadioValidRole).toBool(), false);
    QCOMPARE(role(model, 0, Roles::RadioStringRole).toString(), QString());
    QCOMPARE(role(model, 0, Roles::UidRole).toString(), descriptor.uid.toString());
    QCOMPARE(role(model, 0, Roles::AddressRole), QVariant(qlonglong(5)));
    QCOMPARE(role(model, 0, Roles::UrlRole).toString(), QStringLiteral("X.qml"));
    QCOMPARE(role(model, 0, Roles::VersionRole).toInt(), 1);
    QCOMPARE(role(model, 0, Roles::DataRole).toMap(), data);
    QCOMPARE(role(model, 0, Roles::StateRole).toMap(), QVariantMap());
    QCOMPARE(role(model, 0, Roles::ModeRole).toString(), QStringLiteral("auto"));
    QCOMPARE(role(model, 0, Roles::ZoneUidRole).toString(), QUuid().toString());
    QCOMPARE(role(model, 0, Roles::PowerOnHoursRole).toInt(), -1);
    QCOMPARE(role(model, 0, Roles::IsRadioRawRole).toBool(), false);
    QCOMPARE(role(model, 0, Roles::HasCustomRadioRole).toBool(), false);
    QCOMPARE(role(model, 0, Roles::CustomAddressStringRole).toString(), QStringLiteral("Cu/A"));
    QCOMPARE(role(model, 0, Roles::FaultCodeRole).toInt(), 0);
    QCOMPARE(role(model, 0, Roles::FaultDetailRole).toInt(), 0);
    QVERIFY(!role(model, 0, Roles::FaultTimeRole).toDateTime().isValid());
    // Without a published type the row still has type information, holding the default template,
    // so QML can read TypeInfoRole without a check for its presence.
    QCOMPARE(role(model, 0, Roles::TypeInfoRole).toMap().value("entryString").toString(),
             entryString.isEmpty() ? Model::DeviceTypeInfo::defaultEntryString() : entryString);
    // The row as QML reads it.
    QCOMPARE(m_devices->getByUid(descriptor.uid.toString()).value("prettyString").toString(),
             title);
}

// Two different answers are fixed here: an unknown role on a valid row gives an invalid QVariant,
// while an index that fits no row gives QVariant(false), whatever the role asked for.
void tst_DevicesListModel::dataOutsideTheRows()
{
    publishDevices({device(1)});
    publishGateways({device(10, "Gate.qml"), device(11, "Gate.qml")});
    QCOMPARE(m_devices->data(m_devices->index(0, 0), 300), QVariant());
    QCOMPARE(m_devices->data(m_devices->index(-1, 0), Roles::UidRole), QVariant(false));
    QCOMPARE(m_devices->data(QModelIndex(), Roles::UidRole), QVariant(false));
    // An index past this model's rows.
    QCOMPARE(m_devices->data(m_gateways->index(1, 0), Roles::UidRole), QVariant(false));
    // A role added to the model has to be counted here. Qt::UserRole is 256, so UidRole is 257,
    // and the bare numbers in the notices expected further down (262, 270, 276 and so on) count on
    // from it. Inserting a role in the middle shifts them all.
    QCOMPARE(m_devices->roleNames().size(), 25);
    QCOMPARE(m_devices->roleNames().value(Roles::HasRadioRole), QByteArray("hasRadio"));
    QCOMPARE(m_devices->roleNames().value(Qt::UserRole + 1), QByteArray("uid"));
}

// Log lines read as verb, first row, number of rows. Going from 1 2 3 4 5 to 2 4 6: removing row 0
// leaves 2 3 4 5, removing row 1 leaves 2 4 5, removing row 2 leaves 2 4, and 6 goes in at row 2.
// Each row number holds for the list as it stands at that moment, not for the list at the start.
void tst_DevicesListModel::mergeNotifications()
{
    std::vector<Model::DeviceDescriptor> all;
    for (quint32 i = 1; i <= 5; ++i)
        all.push_back(device(i));
    publishDevices(all);
    ModelNotifications log(m_devices.get());
    QSignalSpy updated(m_devices.get(), &DevicesListModelBase::devicesUpdated);
    publishDevices({device(2), device(4), device(6)});
    // The kept devices came as they were: they are not told.
    QCOMPARE(log.lines, (QStringList{"remove 0 1", "remove 1 1", "remove 2 1", "insert 2 1"}));
    // One signal per publication, however many row notices it took.
    QCOMPARE(updated.size(), 1);
    QCOMPARE(m_devices->devices().at(2).descriptor.uid, numberedUid(6));

    // No rows left: no change notice over an empty range.
    log.lines.clear();
    publishDevices({});
    QCOMPARE(log.lines, QStringList{"remove 0 3"});
    QCOMPARE(updated.size(), 2);
}

// One step of a history that both ways of merging see: "devices 1 2n 3z" publishes devices 1
// to 3 (a suffix changes one thing: n the name, which is the title and the sort key, z the
// zone, v the version, g the gateway, t the type, a the address, s and i a room given as
// text and as a number, which QVariant takes as equal), "gateways 1 2", "gateway types",
// "types radio" or "types title", "states 1 3", "modes 2", "faults 2", "fault codes",
// "power 1", "old server", "new server", "disconnect".
void tst_DevicesListModel::runStep(const QString &step)
{
    // A step needs at least one word, because takeFirst() may not be called on an empty list.
    QStringList words = step.split(u' ', Qt::SkipEmptyParts);
    // Steps are told apart by their first word alone. So "gateway types" arrives as "gateway",
    // "fault codes" as "fault" and "old server" as "old", and singular and plural are different
    // commands.
    const QString command = words.takeFirst();
    // Captures the list by reference, so it reads what takeFirst() has left: the arguments without
    // the command. A step without numbers gives an empty vector, and the commands that use it then
    // publish an empty list.
    const auto numbers = [&words] {
        std::vector<quint32> result;
        for (const QString &word : words)
            result.push_back(word.toUInt());
        return result;
    };
    const QUuid gateway1 = numberedUid(101);
    const QUuid gateway2 = numberedUid(102);
    if (command == "devices") {
        std::vector<Model::DeviceDescriptor> list;
        for (const QString &word : std::as_const(words)) {
            // Splits a word such as "2n" into number and suffix. remove() changes the string in
            // place, hence the copy. The length of the number's text tells where the suffix
            // starts: for "2n" that is 1, leaving "n". A leading zero would be lost in the number
            // and put the cut in the wrong place.
            const quint32 number = QString(word).remove(QRegularExpression("[a-z]+$")).toUInt();
            const QString suffix = word.mid(QString::number(number).size());
            // A plain number gives the same descriptor each time, so repeating it in a later step
            // is a republication without change. Every device names gateway1 unless marked g,
            // whether or not that gateway has been published.
            Model::DeviceDescriptor descriptor = device(
                    number, suffix.contains(u't') ? "U.qml" : "T.qml",
                    {{"name", suffix.contains(u'n') ? QStringLiteral("Переименован %1").arg(number)
                                                    : QStringLiteral("Прибор %1").arg(number)}},
                    suffix.contains(u'g') ? gateway2 : gateway1);
            if (suffix.contains(u'z'))
                descriptor.zoneUid = numberedUid(200 + number);
            if (suffix.contains(u'v'))
                descriptor.version = 7;
            if (suffix.contains(u'a'))
                descriptor.address = Model::TypedValue::fromInteger(500 + number);
            if (suffix.contains(u's'))
                descriptor.persistentData.insert("room", QString::number(number));
            if (suffix.contains(u'i'))
                descriptor.persistentData.insert("room", number);
            list.push_back(descriptor);
        }
        publishDevices(list);
    } else if (command == "gateways") {
        std::vector<Model::DeviceDescriptor> list;
        // Numbers are shifted by 100 to match gateway1 and gateway2: "gateways 2" publishes uid
        // 102, the one a device marked g refers to. The type is that of a radio stick, so the
        // transport column of the end devices changes as well as validity and title.
        for (const quint32 number : numbers())
            list.push_back(device(100 + number, "MRFUSBRouter.qml",
                                  {{"name", QStringLiteral("Шлюз %1").arg(number)}}));
        publishGateways(list);
    } else if (command == "gateway") {
        Model::DeviceTypeInfo type(QUrl(QStringLiteral("MRFUSBRouter.qml")));
        type.entryString = QStringLiteral("МРФ {{data.name}}");
        m_comm->publish("router_device_types/ru_RU",
                        entities(std::vector<Model::DeviceTypeInfo>{type},
                                 JsonAPI::DeviceTypeInfo::toVariant));
    } else if (command == "types") {
        Model::DeviceTypeInfo type(QUrl(QStringLiteral("T.qml")));
        // Radio is off unless the word is given. A bare "types" or "types title" therefore makes
        // the devices valid without a gateway, while "types radio" makes them depend on one.
        type.hasRadio = words.contains("radio");
        type.entryString = words.contains("title") ? QStringLiteral("Лампа {{data.name}}")
                                                   : QStringLiteral("{{data.name}}");
        type.sortOrder = words.contains("title") ? 3 : 1;
        publishTypes({type});
    } else if (command == "states") {
        std::vector<Model::DeviceState> states;
        for (const quint32 number : numbers())
            states.emplace_back(numberedUid(number), QVariantMap{{"level", int(number) * 10}});
        publishStates(states);
    } else if (command == "modes") {
        std::vector<Model::DeviceMode> modes;
        for (const quint32 number : numbers())
            modes.emplace_back(numberedUid(number), Model::DeviceMode::Manual);
        m_comm->publish("device_modes", entities(modes, JsonAPI::DeviceMode::toVariant));
    } else if (command == "faults") {
        QHash<QUuid, std::vector<Model::Fault>> faults;
        // Each fault is a power loss with detail 4 at the clock's time. The clock does not move
        // during these steps, so a device named in two "faults" steps gets the same fault both
        // times.
        for (const quint32 number : numbers())
            faults[numberedUid(number)] = {Model::Fault(numberedUid(number), m_clock->now(),
                                                        Model::Fault::FaultPowerLoss, 4)};
        publishFaults(faults);
    } else if (command == "fault") {
        // Code 2 is the power loss that the "faults" step publishes, so the new text shows in rows
        // that have had that step.
        m_comm->publish("fault_codes", {JsonAPI::Entity::fromVariant(JsonAPI::Fault::codesToVariant(
                                               {{2, QStringLiteral("Нет питания")}}))});
    } else if (command == "power") {
        std::vector<Model::DevicePowerOnInfo> infos;
        for (const quint32 number : numbers()) {
            Model::DevicePowerOnInfo info(numberedUid(number));
            info.powerOnHours = 5.5;
            infos.push_back(info);
        }
        m_comm->publish("power_on_statistics",
                        entities(infos, JsonAPI::DevicePowerOnInfo::toVariant));
    } else if (command == "old") {
        // What matters is the version that comes with the publication; the state of device 1, with
        // its 8 errors, is the carrier. "new server" sends the same device's state with no errors
        // under the current version.
        publishStates({{numberedUid(1), {{"errors", 8}}}}, oldServer);
    } else if (command == "new") {
        publishStates({{numberedUid(1), {{"errors", 0}}}});
    } else if (command == "disconnect") {
        m_comm->disconnectFromServer();
    } else {
        // QFAIL returns from this helper and marks the test as failed, but the calling test goes
        // on with its next statement.
        QFAIL(qPrintable("unknown step " + step));
    }
}

// Each row is a history of steps, and the two models are compared after every one of them, not at
// the end alone. Most histories repeat the device list after an update, because the question is
// whether rows that were kept take up what came between two lists as newly made rows do. A new
// role or a new source of row values needs a history here.
void tst_DevicesListModel::incrementalMergesMatchFullOnes_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addRow("insert at the start") << QStringList{"devices 1 2 3", "devices 4 1 2 3"};
    QTest::addRow("insert in the middle") << QStringList{"devices 1 2 3", "devices 1 4 2 3"};
    QTest::addRow("insert at the end") << QStringList{"devices 1 2 3", "devices 1 2 3 4"};
    QTest::addRow("remove") << QStringList{"devices 1 2 3 4", "devices 1 3", "devices 3"};
    // The last step moves every row and renames device 2 at the same time, so a kept row has both
    // a new place and a new title.
    QTest::addRow("reorder") << QStringList{"devices 1 2 3", "devices 3 1 2", "devices 2n 3 1"};
    QTest::addRow("sort key") << QStringList{"devices 1 2 3", "devices 1 2n 3", "devices 1 2 3"};
    QTest::addRow("role values")
            << QStringList{"devices 1 2 3", "devices 1z 2 3v", "devices 1z 2g 3", "devices 1 2 3"};
    // Rows 1 and 3 change alike while 2 and 4 stay, then the other way round. A notice that spans
    // the untouched row between them would differ from the expected ones.
    QTest::addRow("the same roles of rows apart")
            << QStringList{"devices 1 2 3 4", "devices 1z 2 3z 4", "devices 1 2z 3 4z", "devices 1 2 3 4"};
    QTest::addRow("type and address")
            << QStringList{"devices 1 2 3", "devices 1t 2a 3", "devices 1t 2 3a", "devices 3 1 2t",
                           "devices 1 2 3"};
    // Device 1 goes from room "1" to room 1. QVariant's equality converts between text and number
    // and calls these the same, so a merge that compared the data with it would keep the old value
    // and leave QML with the wrong type.
    QTest::addRow("value types") << QStringList{"devices 1s 2 3s", "devices 1i 2 3s",
                                                "devices 1s 2i 3i", "devices 3s 1i 2s",
                                                "devices 1 2 3"};
    // Uid 2 appears twice in one list under different names. A merge that looks rows up by uid
    // finds two candidates, and still has to end with the same rows in the same order as a full
    // rebuild, also when one of the two goes away or they change places.
    QTest::addRow("repeated uids")
            << QStringList{"devices 1 2 2n 3", "devices 1 2 2n 3", "devices 2n 1 2 3",
                           "devices 1 2 3", "devices 1 2n 2 3", "devices 1 2 3"};
    QTest::addRow("empty to full") << QStringList{"devices", "devices 1 2 3"};
    QTest::addRow("full to empty") << QStringList{"devices 1 2 3", "devices", "devices 1 2 3"};
    // Covers gateways that come and go, a device that moves to another title while its gateway is
    // there, and a gateway retitled by its type. "gateways 2" at the end takes away the gateway of
    // devices 1 and 3 and keeps that of device 2.
    QTest::addRow("gateways")
            << QStringList{"devices 1 2g 3", "gateways 1",    "devices 1 2g 3", "gateways 1 2",
                           "devices 1 2g 3n", "gateway types", "devices 1 2g 3n", "gateways 2",
                           "devices 1 2g 3n"};
    QTest::addRow("types")
            << QStringList{"devices 1 2 3", "types radio", "devices 1 2 3", "gateways 1",
                           "types", "devices 1 2 3", "types title", "devices 1 2n 3"};
    QTest::addRow("states") << QStringList{"devices 1 2 3", "states 1 3", "devices 1 2 3n",
                                           "states 2", "devices 1 2 3"};
    QTest::addRow("modes") << QStringList{"devices 1 2 3", "modes 2",  "devices 1 2 3",
                                          "modes 1",       "devices 1 2 3", "modes",
                                          "devices 1 2 3"};
    QTest::addRow("faults") << QStringList{"devices 1 2 3", "faults 2", "devices 1 2 3",
                                           "fault codes", "devices 1 2 3", "faults 1",
                                           "devices 1 2 3", "faults", "devices 1 2 3"};
    QTest::addRow("power-on hours")
            << QStringList{"devices 1 2", "power 1", "devices 1 2", "power 2", "devices 1 2n"};
    QTest::addRow("older server")
            << QStringList{"devices 1 2", "old server", "devices 1 2", "new server",
                           "devices 1 2", "faults 2", "devices 1 2"};
    // Fills the states, modes, faults and hours first, so that the list published after the
    // disconnection shows which of them the rows still have.
    QTest::addRow("lost connection")
            << QStringList{"devices 1 2", "states 1", "modes 2", "faults 1", "power 2",
                           "disconnect", "devices 1 2"};
}

// A republication that keeps rows must leave the rows and tell the views exactly what
// making every row again does, whatever came between the lists. Roles are compared with
// their types, which QVariant's equality does not weigh.
void tst_DevicesListModel::incrementalMergesMatchFullOnes()
{
    QFETCH(QStringList, steps);
    // A second model on the same communicator, clock and gateway model hears every publication
    // that m_devices hears. With incremental merges off it makes all rows anew and serves as the
    // reference.
    EndDevicesListModel full(m_comm.get(), m_gateways.get(), nullptr, *m_clock);
    // Has to come before the first step, or the reference would take the very path it is meant to
    // check.
    full.setIncrementalMerges(false);
    ModelNotifications fullLog(&full);
    ModelNotifications log(m_devices.get());
    QSignalSpy fullUpdates(&full, &DevicesListModelBase::devicesUpdated);
    QSignalSpy updates(m_devices.get(), &DevicesListModelBase::devicesUpdated);
    const QHash<int, QByteArray> roles = full.roleNames();
    for (const QString &step : std::as_const(steps)) {
        runStep(step);
        QCOMPARE(log.lines, fullLog.lines);
        QCOMPARE(updates.size(), fullUpdates.size());
        QCOMPARE(m_devices->rowCount(), full.rowCount());
        for (int row = 0; row < full.rowCount(); ++row) {
            for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
                // The debug text of a QVariant names the type beside the value, so the text "2"
                // and the number 2 give different strings here, while comparing the two variants
                // directly would call them equal.
                if (QDebug::toString(role(*m_devices, row, it.key()))
                    != QDebug::toString(role(full, row, it.key())))
                    QFAIL(qPrintable(QStringLiteral("after \"%1\": row %2, role %3: %4 against %5")
                                             .arg(step)
                                             .arg(row)
                                             .arg(QString::fromUtf8(it.value()))
                                             .arg(QDebug::toString(role(*m_devices, row, it.key())))
                                             .arg(QDebug::toString(role(full, row, it.key())))));
            }
        }
        // Cleared after each step so that a difference in the notices belongs to the step just
        // run. The signal counts are left to add up, since both spies started together.
        log.lines.clear();
        fullLog.lines.clear();
    }
}

// Two devices changed alike with one left as it was between them: each is told of its own row,
// and the one between of nothing, which would redraw it (and empty a field being typed in).
void tst_DevicesListModel::rowsChangedApartAreToldApart()
{
    // Without suffixes the devices have no zone. The second list gives devices 2 and 4, in rows 1
    // and 3, a zone each and repeats the others as they were.
    runStep("devices 1 2 3 4 5");
    ModelNotifications log(m_devices.get());
    runStep("devices 1 2z 3 4z 5");
    QStringList rows;
    // A line reads "change 1 1 [roles]". Fields 0 to 2 are the verb, the row and the count; field
    // 3, compared below, is the list of roles.
    for (const QString &line : std::as_const(log.lines))
        rows << line.section(u' ', 0, 2);
    QCOMPARE(rows.join(QStringLiteral(" | ")), QStringLiteral("change 1 1 | change 3 1"));
    // The same roles changed in both, as the zone names them.
    QCOMPARE(log.lines.at(0).section(u' ', 3), log.lines.at(1).section(u' ', 3));
    QVERIFY(log.lines.at(0).section(u' ', 3).contains(QString::number(Roles::ZoneUidRole)));
}

// A title is made from the descriptor and the type's template, and the sort key contains the
// title. The test changes each source in turn and checks that the rows kept by the model follow.
void tst_DevicesListModel::titlesFollowDescriptorsAndTypes()
{
    publishDevices(
            {device(1, "X.qml", {{"name", "Hall"}}), device(2, "X.qml", {{"name", "Yard"}})});
    // Republished with one name changed: that title alone is new.
    publishDevices(
            {device(1, "X.qml", {{"name", "Hall"}}), device(2, "X.qml", {{"name", "Gate"}})});
    QCOMPARE(m_devices->devices().at(0).prettyString, QStringLiteral("(Hall): 1"));
    QCOMPARE(m_devices->devices().at(1).prettyString, QStringLiteral("(Gate): 2"));
    // The address is part of the title and of the sort key.
    publishDevices(
            {device(1, "X.qml", {{"name", "Hall"}}), device(2, "X.qml", {{"name", "Gate"}})});
    // The list now holds device 1 alone at address 42, so device 2 disappears in the same
    // publication that retitles row 0.
    Model::DeviceDescriptor moved = device(1, "X.qml", {{"name", "Hall"}});
    moved.address = Model::TypedValue::fromInteger(42);
    publishDevices({moved});
    QCOMPARE(m_devices->devices().at(0).prettyString, QStringLiteral("(Hall): 42"));
    QVERIFY(m_devices->devices().at(0).sort.startsWith(u"00:00042:(Hall): 42:"));
    // A new template for the type: the kept rows are titled again.
    Model::DeviceTypeInfo type(QUrl(QStringLiteral("X.qml")));
    type.entryString = QStringLiteral("Lamp {{data.name}}");
    type.sortOrder = 3;
    // Nothing is published for the devices here: the types alone have to bring a new title and
    // sort key, from "00:00042:(Hall): 42:" to "03:00042:Lamp Hall:".
    publishTypes({type});
    QCOMPARE(m_devices->devices().at(0).prettyString, QStringLiteral("Lamp Hall"));
    QVERIFY(m_devices->devices().at(0).sort.startsWith(u"03:00042:Lamp Hall:"));
    // And a republication keeps that title.
    publishDevices({moved});
    QCOMPARE(m_devices->devices().at(0).prettyString, QStringLiteral("Lamp Hall"));
}

// Types may arrive before or after the devices that use them. Before, they are stored for later
// rows; after, the rows of that type are brought up to date.
void tst_DevicesListModel::typeUpdate()
{
    QSignalSpy types(m_devices.get(), &DevicesListModelBase::deviceTypesUpdated);
    ModelNotifications log(m_devices.get());
    // No rows: the types are stored and announced, no change notice.
    Model::DeviceTypeInfo radioless(QUrl(QStringLiteral("Plain.qml")));
    radioless.hasRadio = false;
    radioless.commonType = QStringLiteral("sensor");
    publishTypes({radioless});
    QCOMPARE(types.size(), 1);
    QVERIFY(log.lines.isEmpty());
    QVERIFY(m_devices->deviceTypes().contains(QUrl(QStringLiteral("Plain.qml"))));

    // A device of an unknown type whose gateway is missing becomes valid when its type
    // turns out to need none.
    publishDevices({device(1, "Later.qml", {}, numberedUid(99))});
    QCOMPARE(m_devices->devices().at(0).isRadioValid, false);
    log.lines.clear();
    Model::DeviceTypeInfo later(QUrl(QStringLiteral("Later.qml")));
    later.hasRadio = false;
    later.commonType = QStringLiteral("meter");
    publishTypes({later});
    QCOMPARE(types.size(), 2);
    // One notice covers the roles that depend on the type. The last entry, 270, is the validity of
    // the gateway, which changed as well because the type has no radio.
    QCOMPARE(log.lines, QStringList{"change 0 1 [263,265,266,268,271,274,275,270]"});
    QCOMPARE(m_devices->devices().at(0).isRadioValid, true);
    QCOMPARE(m_devices->devices().at(0).hasRadio, false);
    QCOMPARE(role(*m_devices, 0, Roles::CommonTypeRole).toString(), QStringLiteral("meter"));
    QCOMPARE(m_devices->typeInfoForDevice(numberedUid(1)).commonType, QStringLiteral("meter"));
    // No row has uid 7. The lookup then gives the default type information rather than failing.
    QCOMPARE(m_devices->typeInfoForDevice(numberedUid(7)).commonType, QStringLiteral("unknown"));
}

// A row's gateway columns depend on three things that may arrive in any order: the device's type,
// its descriptor and the gateway's own row. The test goes through the gateway coming, being
// repeated, going away, and being there before the device.
void tst_DevicesListModel::radioOfEndDevices()
{
    const QUuid gateway = numberedUid(100);
    Model::DeviceTypeInfo radioless(QUrl(QStringLiteral("Plain.qml")));
    radioless.hasRadio = false;
    publishTypes({radioless});
    publishDevices({device(1, "X.qml", {}, gateway), device(2, "Plain.qml", {}, numberedUid(7))});
    // A reference to the model's own rows, so the checks below see the result of each later
    // publication, including the last one, where row 0 is another device.
    const std::vector<DevicesListModelBase::Item> &rows = m_devices->devices();
    QCOMPARE(rows.at(0).isRadioValid, false);
    QCOMPARE(rows.at(0).radioString, QString());
    // A type without radio is valid whatever its gateway.
    QCOMPARE(rows.at(1).isRadioValid, true);

    // The gateway row comes later: validity and title follow, each with its own notice.
    ModelNotifications log(m_devices.get());
    publishGateways({device(100, "Gate.qml", {{"name", "North"}})});
    // Row 1 is not told, as its type has no radio. 270 is the validity and 271 the title.
    // "Gate.qml" gives no transport, so there is no third notice for DeviceTypeRole.
    QCOMPARE(log.lines, (QStringList{"change 0 1 [270]", "change 0 1 [271]"}));
    QCOMPARE(rows.at(0).isRadioValid, true);
    QCOMPARE(rows.at(0).radioString, QStringLiteral("(North): 100"));
    QCOMPARE(role(*m_devices, 0, Roles::RadioStringRole).toString(),
             QStringLiteral("(North): 100"));
    // The same gateway list again changes nothing.
    log.lines.clear();
    publishGateways({device(100, "Gate.qml", {{"name", "North"}})});
    QVERIFY(log.lines.isEmpty());
    // Gone again.
    publishGateways({});
    QCOMPARE(log.lines, (QStringList{"change 0 1 [270]", "change 0 1 [271]"}));
    QCOMPARE(rows.at(0).isRadioValid, false);
    // A device published while its gateway exists gets both at once.
    publishGateways({device(100, "Gate.qml", {{"name", "North"}})});
    publishDevices({device(3, "X.qml", {}, gateway)});
    QCOMPARE(rows.at(0).isRadioValid, true);
    QCOMPARE(rows.at(0).radioString, QStringLiteral("(North): 100"));
}

// The gateway's title is copied into the rows of its devices, so a new template for the gateway's
// type has to reach a second model although neither the device list nor the gateway list has
// changed.
void tst_DevicesListModel::gatewayRetitledByItsType()
{
    publishGateways({device(100, "Gate.qml", {{"name", "North"}})});
    publishDevices({device(1, "X.qml", {}, numberedUid(100)), device(2, "X.qml", {}, numberedUid(100))});
    QCOMPARE(role(*m_devices, 0, Roles::RadioStringRole).toString(), QStringLiteral("(North): 100"));

    // The gateway's type gets a new title template; its devices show the new title at once,
    // with a notice of the change.
    Model::DeviceTypeInfo gatewayType(QUrl(QStringLiteral("Gate.qml")));
    gatewayType.entryString = QStringLiteral("Bus {{data.name}}");
    QSignalSpy changed(m_devices.get(), &QAbstractItemModel::dataChanged);
    m_comm->publish("router_device_types/ru_RU",
                    entities(std::vector<Model::DeviceTypeInfo>{gatewayType},
                             JsonAPI::DeviceTypeInfo::toVariant));
    QCOMPARE(m_gateways->devices().at(0).prettyString, QStringLiteral("Bus North"));
    // Both devices hang on the same gateway, so both have to follow. The title is read through the
    // role and from the stored item, to catch one being updated without the other.
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(role(*m_devices, row, Roles::RadioStringRole).toString(),
                 QStringLiteral("Bus North"));
        QCOMPARE(m_devices->devices().at(size_t(row)).radioString, QStringLiteral("Bus North"));
    }
    // The arguments of dataChanged are the first index, the last index and the roles. Asking for a
    // notice that starts at row 0 and names the title role leaves open whether the two rows share
    // one notice or have one each.
    const bool told = std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &args) {
        const QList<int> roles = args.at(2).value<QList<int>>();
        return args.at(0).toModelIndex().row() == 0 && roles.contains(Roles::RadioStringRole);
    });
    QVERIFY(told);
}

// The transport can come from two places. The first three rows have a uid made by makeRadioUid(),
// and their type "Gate.qml" says nothing of the transport, so the uid alone decides. The others
// have an ordinary uid and are told by the file name of the type. Types that fit neither give
// None.
void tst_DevicesListModel::transportOfTheGateway_data()
{
    QTest::addColumn<QUuid>("gatewayUid");
    QTest::addColumn<QString>("gatewayType");
    QTest::addColumn<int>("transport");
    const QUuid plain = numberedUid(100);
    QTest::addRow("settings LoRa") << Model::makeRadioUid(Model::RadioType::Lora, 1)
                                   << "Gate.qml" << int(RadioDevicesListModel::LoRa);
    QTest::addRow("settings MRF") << Model::makeRadioUid(Model::RadioType::Mrf, 0) << "Gate.qml"
                                  << int(RadioDevicesListModel::MRF);
    QTest::addRow("settings RS485") << Model::makeRadioUid(Model::RadioType::Rs485, 2)
                                    << "Gate.qml" << int(RadioDevicesListModel::RS485);
    QTest::addRow("LoRa modem") << plain << "SerialLoRaRouter.qml"
                                << int(RadioDevicesListModel::LoRa);
    QTest::addRow("radio stick") << plain << "MRFUSBRouter.qml" << int(RadioDevicesListModel::MRF);
    QTest::addRow("RS485 port") << plain << "RS485Router.qml" << int(RadioDevicesListModel::RS485);
    QTest::addRow("RS485 over TCP") << plain << "RS485TCPRouter.qml"
                                    << int(RadioDevicesListModel::RS485);
    QTest::addRow("demonstration") << plain << "DemoRouter.qml" << int(RadioDevicesListModel::None);
    QTest::addRow("DALI") << plain << "DaliRouter.qml" << int(RadioDevicesListModel::None);
}

void tst_DevicesListModel::transportOfTheGateway()
{
    QFETCH(QUuid, gatewayUid);
    QFETCH(QString, gatewayType);
    QFETCH(int, transport);
    // The uid is replaced after the descriptor is built, while the address stays 100. Devices
    // refer to the gateway by uid, so they have to name gatewayUid and not numberedUid(100).
    Model::DeviceDescriptor gateway = device(100, gatewayType);
    gateway.uid = gatewayUid;

    // Published while the gateway exists: the row has the transport at once.
    publishGateways({gateway});
    publishDevices({device(1, "X.qml", {}, gatewayUid), device(2, "X.qml")});
    QCOMPARE(role(*m_devices, 0, Roles::DeviceTypeRole).toInt(), transport);
    // Without a gateway, none.
    QCOMPARE(role(*m_devices, 1, Roles::DeviceTypeRole).toInt(), int(RadioDevicesListModel::None));
    QCOMPARE(m_devices->roleNames().value(Roles::DeviceTypeRole), QByteArray("deviceType"));

    // The gateway goes and comes back: the row follows, with a notice of that role alone.
    ModelNotifications log(m_devices.get());
    publishGateways({});
    QCOMPARE(role(*m_devices, 0, Roles::DeviceTypeRole).toInt(), int(RadioDevicesListModel::None));
    publishGateways({gateway});
    QCOMPARE(role(*m_devices, 0, Roles::DeviceTypeRole).toInt(), transport);
    const QString notice = QStringLiteral("change 0 1 [%1]").arg(int(Roles::DeviceTypeRole));
    // Going and coming back are two changes, for instance from LoRa to None and from None to LoRa.
    // For a gateway whose transport is None the value stays the same both times, so no notice of
    // this role is expected.
    QCOMPARE(log.lines.count(notice), transport == RadioDevicesListModel::None ? 0 : 2);
    // Gateways carry no transport of their own.
    QCOMPARE(role(*m_gateways, 0, Roles::DeviceTypeRole).toInt(), int(RadioDevicesListModel::None));
}

// Gateways use the same row type as end devices, but the columns that concern a gateway of their
// own have fixed meanings: the row counts as valid although its radioUid is null, the mode stays
// "auto" and the hours stay -1.
void tst_DevicesListModel::gatewayRows()
{
    Model::DeviceTypeInfo gatewayType(QUrl(QStringLiteral("Gate.qml")));
    gatewayType.hasRadio = false;
    m_comm->publish("router_device_types/ru_RU",
                    entities(std::vector<Model::DeviceTypeInfo>{gatewayType},
                             JsonAPI::DeviceTypeInfo::toVariant));
    publishGateways({device(1, "Gate.qml"), device(2, "Other.qml")});
    m_comm->publish("router_device_states",
                    entities(std::vector<Model::DeviceState>{{numberedUid(1), {{"online", true}}}},
                             JsonAPI::DeviceState::toVariant));
    const DevicesListModelBase &model = *m_gateways;
    QCOMPARE(model.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(role(model, row, Roles::ModeRole).toString(), QStringLiteral("auto"));
        QCOMPARE(role(model, row, Roles::IsRadioValidRole).toBool(), true);
        QCOMPARE(role(model, row, Roles::PowerOnHoursRole).toInt(), -1);
    }
    QCOMPARE(role(model, 0, Roles::StateRole).toMap(), (QVariantMap{{"online", true}}));
    // A type without radio has no gateway title at all; one with radio an empty one.
    QVERIFY(m_gateways->devices().at(0).radioString.isNull());
    QVERIFY(!m_gateways->devices().at(1).radioString.isNull());
    QVERIFY(m_gateways->devices().at(1).radioString.isEmpty());
    // End devices are not gateways.
    QCOMPARE(m_devices->rowCount(), 0);
}

// States and modes differ in when they are announced: a state is told for every row named, also
// when it is the same as before, while a mode is told just for rows where it changed.
void tst_DevicesListModel::stateAndModeUpdates()
{
    publishDevices({device(1), device(2), device(3)});
    ModelNotifications log(m_devices.get());
    QSignalSpy states(m_devices.get(), &DevicesListModelBase::deviceStatesUpdated);
    QSignalSpy modes(m_devices.get(), &DevicesListModelBase::deviceModesUpdated);

    // The later of two states of one uid is stored; the notice comes for every row named.
    publishStates({{numberedUid(3), {{"level", 1}}},
                   {numberedUid(1), {{"level", 5}}},
                   {numberedUid(3), {{"level", 2}}}});
    // Device 3 is named first and twice, yet row 0 is told first and row 2 once: notices go by row
    // order, not by the order of the batch.
    QCOMPARE(log.lines, (QStringList{"change 0 1 [262]", "change 2 1 [262]"}));
    QCOMPARE(role(*m_devices, 2, Roles::StateRole).toMap(), (QVariantMap{{"level", 2}}));
    QCOMPARE(states.size(), 1);
    // The same state again is announced again.
    log.lines.clear();
    publishStates({{numberedUid(1), {{"level", 5}}}});
    QCOMPARE(log.lines, QStringList{"change 0 1 [262]"});
    // Adjacent rows share one notice, whatever the order the batch names them in.
    log.lines.clear();
    publishStates({{numberedUid(2), {{"level", 6}}},
                   {numberedUid(1), {{"level", 7}}},
                   {numberedUid(3), {{"level", 8}}}});
    QCOMPARE(log.lines, QStringList{"change 0 3 [262]"});
    QCOMPARE(role(*m_devices, 1, Roles::StateRole).toMap(), (QVariantMap{{"level", 6}}));

    // Modes: only rows whose mode changed.
    log.lines.clear();
    m_comm->publish(
            "device_modes",
            entities(std::vector<Model::DeviceMode>{{numberedUid(2), Model::DeviceMode::Manual},
                                                    {numberedUid(3), Model::DeviceMode::Auto}},
                     JsonAPI::DeviceMode::toVariant));
    // Device 3 is given Auto, which it already had by default, so row 1 is the only one told.
    QCOMPARE(log.lines, QStringList{"change 1 1 [264]"});
    QCOMPARE(role(*m_devices, 1, Roles::ModeRole).toString(), QStringLiteral("manual"));
    QCOMPARE(modes.size(), 1);
    // A new row takes the known state and mode.
    publishDevices({device(1), device(2), device(3), device(4)});
    publishDevices({device(2)});
    QCOMPARE(role(*m_devices, 0, Roles::ModeRole).toString(), QStringLiteral("manual"));
    // The null uid stands for the devices without a zone here. The list has just shrunk to device
    // 2, which has none, so there is one mode.
    QCOMPARE(m_devices->modesForZone(QUuid()).size(), 1u);
}

void tst_DevicesListModel::faultUpdates()
{
    publishDevices({device(1), device(2)});
    ModelNotifications log(m_devices.get());
    QSignalSpy faults(m_devices.get(), &DevicesListModelBase::deviceFaultsUpdated);
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 0));
    publishFaults({{numberedUid(2),
                    {Model::Fault(numberedUid(2), when, Model::Fault::FaultPowerLoss, 4)}}});
    // Code, its text, detail and time, in one notice for that row.
    QCOMPARE(log.lines, QStringList{"change 1 1 [276,279,277,278]"});
    QCOMPARE(faults.size(), 1);
    QCOMPARE(role(*m_devices, 1, Roles::FaultCodeRole).toInt(), 2);
    QCOMPARE(role(*m_devices, 1, Roles::FaultDetailRole).toInt(), 4);
    QCOMPARE(role(*m_devices, 1, Roles::FaultTimeRole).toDateTime(), when);
    // No texts have been published yet, so this one comes from the client itself.
    QVERIFY(!role(*m_devices, 1, Roles::FaultCodeStringRole).toString().isEmpty());
    // The same fault again: no notice, the signal still.
    log.lines.clear();
    publishFaults({{numberedUid(2),
                    {Model::Fault(numberedUid(2), when, Model::Fault::FaultPowerLoss, 4)}}});
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(faults.size(), 2);
    // New texts: only the row whose text changed.
    m_comm->publish("fault_codes",
                    {JsonAPI::Entity::fromVariant(JsonAPI::Fault::codesToVariant(
                            {{0, QStringLiteral("Норма")}, {2, QStringLiteral("Нет питания")}}))});
    // Row 0 has no fault, but code 0 has a text too, and its text is new. The two rows are
    // adjacent and still get a notice each, unlike the state updates.
    QCOMPARE(log.lines, (QStringList{"change 0 1 [279]", "change 1 1 [279]"}));
    log.lines.clear();
    m_comm->publish("fault_codes",
                    {JsonAPI::Entity::fromVariant(JsonAPI::Fault::codesToVariant(
                            {{0, QStringLiteral("Норма")}, {2, QStringLiteral("Питание")}}))});
    QCOMPARE(log.lines, QStringList{"change 1 1 [279]"});
    QCOMPARE(role(*m_devices, 1, Roles::FaultCodeStringRole).toString(), QStringLiteral("Питание"));
    // Two publications of faults and two of texts: each sends the signal, whether or not a row
    // changed.
    QCOMPARE(faults.size(), 4);
}

// Hours are a floating-point number in the role, with -1 for a device of which none are known. A
// view that tests for "none" has to compare with -1, not with 0, since 0.35 hours would become 0
// as an integer.
void tst_DevicesListModel::powerOnHours()
{
    publishDevices({device(1), device(2)});
    Model::DevicePowerOnInfo info(numberedUid(1));
    info.powerOnHours = 2.9;
    ModelNotifications log(m_devices.get());
    m_comm->publish("power_on_statistics", entities(std::vector<Model::DevicePowerOnInfo>{info},
                                                    JsonAPI::DevicePowerOnInfo::toVariant));
    // The notice spans both rows although the publication names device 1 alone.
    QCOMPARE(log.lines, QStringList{"change 0 2 [272]"});
    // The hours as held, the part of an hour too: twenty minutes of running are no "none".
    QCOMPARE(role(*m_devices, 0, Roles::PowerOnHoursRole).toDouble(), 2.9);
    info.powerOnHours = 0.35;
    m_comm->publish("power_on_statistics", entities(std::vector<Model::DevicePowerOnInfo>{info},
                                                    JsonAPI::DevicePowerOnInfo::toVariant));
    QCOMPARE(role(*m_devices, 0, Roles::PowerOnHoursRole).toDouble(), 0.35);
    // A count past what an int holds comes whole, where it once overflowed the conversion.
    info.powerOnHours = 1e14 + 0.5;
    m_comm->publish("power_on_statistics", entities(std::vector<Model::DevicePowerOnInfo>{info},
                                                    JsonAPI::DevicePowerOnInfo::toVariant));
    QCOMPARE(role(*m_devices, 0, Roles::PowerOnHoursRole).toDouble(), 1e14 + 0.5);
    info.powerOnHours = 2.9;
    m_comm->publish("power_on_statistics", entities(std::vector<Model::DevicePowerOnInfo>{info},
                                                    JsonAPI::DevicePowerOnInfo::toVariant));
    QCOMPARE(role(*m_devices, 1, Roles::PowerOnHoursRole).toInt(), -1);
    // A lost connection keeps the rows' hours until the next descriptor list.
    m_comm->disconnectFromServer();
    QCOMPARE(role(*m_devices, 0, Roles::PowerOnHoursRole).toDouble(), 2.9);
    // The descriptors are the same as before, so this also checks that a kept row takes its hours
    // afresh from what the model knows now, which after the disconnection is nothing.
    publishDevices({device(1), device(2)});
    QCOMPARE(role(*m_devices, 0, Roles::PowerOnHoursRole).toInt(), -1);
}

// Six errors at an interval of 60000 ms go back six minutes from 12:00:00 to 11:54 and count as
// fault code 1. Five go back to 11:55 but leave the code at 0, so the bound lies between five and
// six. Where no estimate can be made, the time is that of the evaluation, 12:00:30.
void tst_DevicesListModel::faultEstimate_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QVersionNumber>("version");
    QTest::addColumn<QVariant>("errors"); // invalid: none in the state
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("code");
    QTest::addColumn<QTime>("since");

    // Evaluated at 12:00:30: the slot starts at 12:00:00 and goes back one interval per error.
    QTest::addRow("6 errors: a fault")
            << "X.qml" << oldServer << QVariant(6) << 60000 << 1 << QTime(11, 54);
    QTest::addRow("5 errors: none yet")
            << "X.qml" << oldServer << QVariant(5) << 60000 << 0 << QTime(11, 55);
    QTest::addRow("no errors") << "X.qml" << oldServer << QVariant() << 60000 << 0
                               << QTime(12, 0, 30);
    QTest::addRow("no polling interval")
            << "X.qml" << oldServer << QVariant(9) << 0 << 0 << QTime(12, 0, 30);
    // The same nine errors give no fault under 4.4.0 and a fault under 4.5.0, so for this type the
    // version decides, apart from the 4.10.0 bound that applies to all.
    QTest::addRow("beacon on a server below 4.5.0")
            << "Beacon.qml" << QVersionNumber(4, 4, 0) << QVariant(9) << 60000 << 0
            << QTime(12, 0, 30);
    QTest::addRow("beacon from 4.5.0") << "Beacon.qml" << QVersionNumber(4, 5, 0) << QVariant(9)
                                       << 60000 << 1 << QTime(11, 51);
}

void tst_DevicesListModel::faultEstimate()
{
    QFETCH(QString, url);
    QFETCH(QVersionNumber, version);
    QFETCH(QVariant, errors);
    QFETCH(int, interval);
    QFETCH(int, code);
    QFETCH(QTime, since);

    const QDate today = m_clock->now().date();
    QVariantMap state;
    if (errors.isValid())
        state.insert("errors", errors);
    // The server's version comes with its first publication.
    publishStates({{numberedUid(1), state}}, version);
    QSignalSpy faults(m_devices.get(), &DevicesListModelBase::deviceFaultsUpdated);
    publishDevices({device(1, url, {{"pollingInterval", interval}})}, version);
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), code);
    QCOMPARE(role(*m_devices, 0, Roles::FaultTimeRole).toDateTime(), QDateTime(today, since));

    // A state update estimates again, at the clock's new time: an estimate's slot moves
    // with it, as does the evaluation time itself.
    m_clock->advance(std::chrono::minutes(10));
    publishStates({{numberedUid(1), state}}, version);
    // One signal in all since the spy was made, counting the device list and the state update
    // together.
    QCOMPARE(faults.size(), 1);
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), code);
    QCOMPARE(role(*m_devices, 0, Roles::FaultTimeRole).toDateTime(),
             QDateTime(today, since).addSecs(600));
}

// The server's version may change under a running client, for instance after a reconnection to
// another server. The rows have to switch between published and estimated faults without a new
// device list.
void tst_DevicesListModel::estimateFollowsTheServerVersion()
{
    // A new server: published faults show, nothing is estimated.
    publishStates({{numberedUid(1), {{"errors", 8}}}, {numberedUid(2), {{"errors", 8}}}});
    publishDevices({device(1, "X.qml", {{"pollingInterval", 60000}}),
                    device(2, "X.qml", {{"pollingInterval", 60000}})});
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), 0);
    publishFaults({{numberedUid(1),
                    {Model::Fault(numberedUid(1), m_clock->now(), Model::Fault::FaultDevice, 0)}}});
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), 3);

    // An older server: every row's state is applied again and its fault estimated.
    QSignalSpy states(m_devices.get(), &DevicesListModelBase::deviceStatesUpdated);
    // The texts are published for their version as much as for their content: any publication from
    // an older server makes the models start estimating. Row 0 then shows the estimated code 1 in
    // place of the published 3.
    m_comm->publish("fault_codes",
                    {JsonAPI::Entity::fromVariant(
                            JsonAPI::Fault::codesToVariant({{1, QStringLiteral("Связь")}}))},
                    oldServer);
    QCOMPARE(states.size(), 1);
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), 1);
    QCOMPARE(role(*m_devices, 1, Roles::FaultCodeRole).toInt(), 1);
    QCOMPARE(role(*m_devices, 1, Roles::FaultCodeStringRole).toString(), QStringLiteral("Связь"));
    // Eight errors at one minute each, counted back from 12:00:00.
    QCOMPARE(role(*m_devices, 1, Roles::FaultTimeRole).toDateTime(),
             QDateTime(m_clock->now().date(), QTime(11, 52)));

    // Back to a new server: the published fault returns; the row without one keeps its
    // estimate.
    m_comm->publish("fault_codes", {JsonAPI::Entity::fromVariant(JsonAPI::Fault::codesToVariant(
                                           {{1, QStringLiteral("Связь")}}))});
    QCOMPARE(role(*m_devices, 0, Roles::FaultCodeRole).toInt(), 3);
    QCOMPARE(role(*m_devices, 1, Roles::FaultCodeRole).toInt(), 1);
}

// ---------------------------------------------------------------------------------------
// Edits

void tst_DevicesListModel::addDevice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("urls");

    QTest::addRow("one object") << "({url: 'Lamp.qml', address: 3, data: {name: 'Hall'}})"
                                << QStringList{"Lamp.qml"};
    QTest::addRow("array: objects only") << "([{url: 'Lamp.qml'}, 5, {url: 'Relay.qml'}])"
                                         << QStringList{"Lamp.qml", "Relay.qml"};
    QTest::addRow("a string") << "('Lamp.qml')" << QStringList();
    QTest::addRow("empty array") << "([])" << QStringList();
}

void tst_DevicesListModel::addDevice()
{
    QFETCH(QString, value);
    QFETCH(QStringList, urls);

    // An undefined callback means that the caller does not want the new uids.
    m_devices->addDevice(js(value), QJSValue());
    // A request goes out even when the value held no device; its document then has no entities.
    // Taking it here would fail if the model kept silent for empty input.
    const FakeCommunicator::Request request = m_comm->take("devices");
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    QStringList sentUrls;
    for (const Model::DeviceDescriptor &descriptor : sent(request))
        sentUrls << descriptor.url.toString();
    QCOMPARE(sentUrls, urls);
    // The details are checked for the single object alone. Its uid is null because the client does
    // not choose one: the server answers with the uids of the new devices.
    if (value.startsWith("({")) {
        const Model::DeviceDescriptor descriptor = sent(request).front();
        QCOMPARE(descriptor.address, Model::TypedValue::fromInteger(3));
        QCOMPARE(descriptor.persistentData, (QVariantMap{{"name", "Hall"}}));
        QVERIFY(descriptor.uid.isNull());
    }
}

// The numbers in "taken" are positions in the batch that the test sends: 0 is at address 3, 1 at
// address 5, 2 at address 6 and 3 again at address 5. All four are lamps in zone 7 on gateway 9.
void tst_DevicesListModel::takenOfNamesWhatTheServerAddedSince_data()
{
    // The rows the server publishes after the send beside the one it held before (a lamp at
    // address 3 of the batch's zone and gateway): number (the uid), type, zone, gateway,
    // address.
    QTest::addColumn<QList<QVariantList>>("added");
    QTest::addColumn<QList<int>>("taken");
    const QString lamp = QStringLiteral("Lamp.qml");
    // The row held before is alike the batch's first entry, and stands for none.
    QTest::addRow("nothing added") << QList<QVariantList>{} << QList<int>{};
    QTest::addRow("one of them") << QList<QVariantList>{{10, lamp, 7, 9, 6}} << QList<int>{2};
    // One new row at address 5 fits entries 1 and 3. It may account for one of them, and the first
    // in the batch is taken; entry 3 is still to be sent.
    QTest::addRow("one of an address listed twice")
            << QList<QVariantList>{{10, lamp, 7, 9, 5}} << QList<int>{1};
    QTest::addRow("both of an address listed twice")
            << QList<QVariantList>{{10, lamp, 7, 9, 5}, {11, lamp, 7, 9, 5}} << QList<int>{1, 3};
    QTest::addRow("a new one beside the one held before")
            << QList<QVariantList>{{10, lamp, 7, 9, 3}} << QList<int>{0};
    QTest::addRow("all of them")
            << QList<QVariantList>{{10, lamp, 7, 9, 3}, {11, lamp, 7, 9, 5}, {12, lamp, 7, 9, 6}, {13, lamp, 7, 9, 5}}
            << QList<int>{0, 1, 2, 3};
    // Two new rows at address 6 meet a single entry for it. The second row has nothing left to
    // stand for and is passed over.
    QTest::addRow("more than listed") << QList<QVariantList>{{10, lamp, 7, 9, 6}, {11, lamp, 7, 9, 6}}
                                      << QList<int>{2};
    QTest::addRow("of another type") << QList<QVariantList>{{10, QStringLiteral("Relay.qml"), 7, 9, 6}}
                                     << QList<int>{};
    QTest::addRow("in another zone") << QList<QVariantList>{{10, lamp, 8, 9, 6}} << QList<int>{};
    QTest::addRow("on another gateway") << QList<QVariantList>{{10, lamp, 7, 8, 6}} << QList<int>{};
    QTest::addRow("at another address") << QList<QVariantList>{{10, lamp, 7, 9, 4}} << QList<int>{};
}

// An addition cut off, unanswered or refused in part is sent again without what the server
// took meanwhile: a row the server holds now and did not hold at the first send, of the same
// type, zone, gateway and address, stands for one device of the batch; a row held before
// stands for none, though it is alike.
void tst_DevicesListModel::takenOfNamesWhatTheServerAddedSince()
{
    QFETCH(QList<QVariantList>, added);
    QFETCH(QList<int>, taken);
    const auto row = [](quint32 number, const QString &url, quint32 zone, quint32 gateway, qint64 address) {
        Model::DeviceDescriptor descriptor = device(number, url, {}, numberedUid(gateway));
        descriptor.zoneUid = numberedUid(zone);
        descriptor.address = Model::TypedValue::fromInteger(address);
        return descriptor;
    };
    const std::vector<Model::DeviceDescriptor> before{row(1, QStringLiteral("Lamp.qml"), 7, 9, 3)};
    publishDevices(before);
    // The reading is taken before the new rows are published, which stands for the moment of the
    // first send. takenOf() later treats rows outside this list as new.
    const QStringList uids = m_devices->uidsRead().toStringList();
    QCOMPARE(uids, QStringList{numberedUid(1).toString()});
    std::vector<Model::DeviceDescriptor> after = before;
    for (const QVariantList &entry : added)
        after.push_back(row(entry.at(0).toUInt(), entry.at(1).toString(), entry.at(2).toUInt(),
                            entry.at(3).toUInt(), entry.at(4).toLongLong()));
    publishDevices(after);
    QCOMPARE(m_devices->rowCount(), int(after.size()));
    const QString batch = QStringLiteral("[{url: 'Lamp.qml', zoneUid: '%1', radioUid: '%2', address: 3},"
                                         " {url: 'Lamp.qml', zoneUid: '%1', radioUid: '%2', address: 5},"
                                         " {url: 'Lamp.qml', zoneUid: '%1', radioUid: '%2', address: 6},"
                                         " {url: 'Lamp.qml', zoneUid: '%1', radioUid: '%2', address: 5}]")
                                  .arg(numberedUid(7).toString(), numberedUid(9).toString());
    // For the row "a new one beside the one held before", uid 1 is in the reading and is passed
    // over, and uid 10, alike in type, zone, gateway and address, takes entry 0.
    QCOMPARE(m_devices->takenOf(js(QStringLiteral("(") + batch + QStringLiteral(")")), uids), taken);
    // While not connected the emptied list is no reading of the server's rows.
    m_comm->disconnectFromServer();
    // Null is told apart from an empty list on purpose: with an empty reading every row that comes
    // later would look new to takenOf(), and rows the server had held before would pass for added
    // ones.
    QVERIFY(m_devices->uidsRead().isNull());
}

void tst_DevicesListModel::addCallback()
{
    m_engine->evaluate("var received = [];");
    // The list of uids is turned to text inside the script, so the comparison below shows that the
    // callback got an array with one string and not a bare string.
    const QJSValue callback = js("(function(uids) { received.push(JSON.stringify(uids)); })");
    m_devices->addDevice(js("({url: 'Lamp.qml', address: 3})"), callback);
    const QUuid added = numberedUid(50);
    m_comm->replyUids(m_comm->take("devices"), {added});
    // At once, before any publication has brought the row.
    QCOMPARE(m_engine->evaluate("received").toVariant().toStringList(),
             QStringList{"[\"" + added.toString() + "\"]"});
    QCOMPARE(m_devices->rowCount(), 0);

    // A refused add and one that times out call nothing.
    m_devices->addDevice(js("({url: 'Lamp.qml'})"), callback);
    m_devices->addDevice(js("({url: 'Lamp.qml'})"), callback);
    m_comm->replyErrors(m_comm->take("devices"), {{"refused", "Refused", ""}});
    m_comm->expire();
    QCOMPARE(m_engine->evaluate("received.length").toInt(), 1);
    // Gateways get theirs the same way.
    m_gateways->addDevice(js("({url: 'Gate.qml'})"), callback);
    m_comm->replyUids(m_comm->take("router_devices"), {numberedUid(51)});
    QCOMPARE(m_engine->evaluate("received.length").toInt(), 2);
}

// An edit names a uid and the fields to change; the model fills in the rest from the row and sends
// the whole descriptor. Each expected value is therefore the stored one with the named fields
// replaced. The stored descriptor is written out again in changeDevice(), and the two have to stay
// equal.
void tst_DevicesListModel::changeDevice_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Model::DeviceDescriptor>("expected");

    const QUuid zone = numberedUid(200);
    const QUuid gateway = numberedUid(100);
    Model::DeviceDescriptor stored(QUrl("Lamp.qml"), numberedUid(1), zone, 2,
                                   Model::TypedValue::fromInteger(7),
                                   {{"name", "Hall"}, {"pollingInterval", 5000}}, gateway);
    const QString uid = stored.uid.toString();

    // The data entries are merged one by one: the polling interval of 5000 is not named in the
    // edit and has to survive it.
    Model::DeviceDescriptor renamed = stored;
    renamed.persistentData["name"] = "Yard";
    QTest::addRow("one data entry") << "({uid: '" + uid + "', data: {name: 'Yard'}})" << renamed;
    // An empty text and an absent field differ: the first sets a null gateway, the second would
    // keep gateway 100.
    Model::DeviceDescriptor detached = stored;
    detached.radioUid = QUuid();
    QTest::addRow("empty radio detaches") << "({uid: '" + uid + "', radioUid: ''})" << detached;
    Model::DeviceDescriptor moved = stored;
    moved.zoneUid = numberedUid(201);
    // The address changes its type from number to text, so the value has to be taken as it comes
    // and not converted to the stored type.
    moved.address = Model::TypedValue::fromString("A-7");
    moved.version = 3;
    QTest::addRow("zone, address and version")
            << "([{uid: '" + uid + "', zoneUid: '" + numberedUid(201).toString()
                       + "', address: 'A-7', version: 3}])"
            << moved;
    // With no row to start from, the fields not named take the defaults of an empty descriptor:
    // version 0 and address 0, not the version 1 that device() gives.
    Model::DeviceDescriptor unknown(QUrl("Relay.qml"), numberedUid(9), QUuid(), 0,
                                    Model::TypedValue::fromInteger(0), {{"name", "New"}}, QUuid());
    QTest::addRow("uid no row has")
            << "({uid: '" + numberedUid(9).toString() + "', url: 'Relay.qml', data: {name: 'New'}})"
            << unknown;
    // The text is no uid and the edit has no other field, so an entirely empty descriptor is sent.
    // The edit is not dropped on the client's side.
    Model::DeviceDescriptor nothing(QUrl(), QUuid(), QUuid(), 0, Model::TypedValue::fromInteger(0),
                                    {}, QUuid());
    QTest::addRow("not a uid") << "({uid: 'Hall'})" << nothing;
}

void tst_DevicesListModel::changeDevice()
{
    QFETCH(QString, value);
    QFETCH(Model::DeviceDescriptor, expected);

    publishGateways({device(100, "Gate.qml")});
    Model::DeviceDescriptor stored(QUrl("Lamp.qml"), numberedUid(1), numberedUid(200), 2,
                                   Model::TypedValue::fromInteger(7),
                                   {{"name", "Hall"}, {"pollingInterval", 5000}}, numberedUid(100));
    publishDevices({stored});
    m_devices->changeDevice(js(value));
    const FakeCommunicator::Request request = m_comm->take("devices");
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::DeviceDescriptor> descriptors = sent(request);
    QCOMPARE(descriptors.size(), 1u);
    QCOMPARE(descriptors.front(), expected);
    // The rows wait for the server.
    QCOMPARE(m_devices->devices().front().descriptor, stored);
}

// The edits are shared with the end devices and differ in the resource they are sent to. The last
// check, that no request is left, shows that nothing went to "devices" by the way.
void tst_DevicesListModel::gatewayEditsUseRouterResources()
{
    // A gateway's password parameter arrives masked; a change of another entry sends the
    // mask back, which the server reads as unchanged.
    const QString mask = JsonAPI::DeviceDescriptor::passwordMask();
    publishGateways({device(1, "Gate.qml", {{"name", "North"}, {"password", mask}})});
    m_gateways->changeDevice(
            js("({uid: '" + numberedUid(1).toString() + "', data: {name: 'South'}})"));
    const std::vector<Model::DeviceDescriptor> changed = sent(m_comm->take("router_devices"));
    QCOMPARE(changed.size(), 1u);
    // The edit names the name alone, yet the mask goes along, because the data is sent whole after
    // merging.
    QCOMPARE(changed.front().persistentData, (QVariantMap{{"name", "South"}, {"password", mask}}));
    m_gateways->removeDevices({numberedUid(1).toString()});
    const FakeCommunicator::Request removal = m_comm->take("router_devices");
    QCOMPARE(removal.document.method, JsonAPI::Request::Delete);
    QCOMPARE(sent(removal).front().uid, numberedUid(1));
    m_gateways->callDeviceFunction({numberedUid(1).toString()}, "scan", {{"channel", 3}});
    const FakeCommunicator::Request call = m_comm->take("router_device_function_call");
    QCOMPARE(call.document.data.size(), 1u);
    QCOMPARE(JsonAPI::DeviceFunctionCall::fromVariant(call.document.data.front()),
             Model::DeviceFunctionCall(numberedUid(1), "scan", {{"channel", 3}}));
    QVERIFY(m_comm->requests.isEmpty());
}

// Removal and function calls pass the uids on without looking them up in the rows: "x" becomes a
// null uid in its place, so the request has as many entities as the caller gave texts.
void tst_DevicesListModel::removeAndCall()
{
    publishDevices({device(1)});
    // Texts that name no row, or no uid, are sent as well.
    m_devices->removeDevices({numberedUid(1).toString(), numberedUid(8).toString(), "x"});
    const FakeCommunicator::Request removal = m_comm->take("devices");
    QCOMPARE(removal.document.method, JsonAPI::Request::Delete);
    QList<QUuid> uids;
    for (const Model::DeviceDescriptor &descriptor : sent(removal))
        uids << descriptor.uid;
    QCOMPARE(uids, (QList<QUuid>{numberedUid(1), numberedUid(8), QUuid()}));
    // An empty list still sends a request, with no entities in it.
    m_devices->removeDevices({});
    QVERIFY(sent(m_comm->take("devices")).empty());
    QVERIFY(m_comm->requests.isEmpty());

    m_devices->callDeviceFunction({numberedUid(1).toString(), numberedUid(2).toString()}, "blink",
                                  {{"times", 2}});
    const FakeCommunicator::Request call = m_comm->take("device_function_call");
    QCOMPARE(call.document.method, JsonAPI::Request::Post);
    // One entity per device, each with the same function and parameters. Device 2 has no row and
    // is called all the same.
    QCOMPARE(call.document.data.size(), 2u);
    QCOMPARE(JsonAPI::DeviceFunctionCall::fromVariant(call.document.data.back()),
             Model::DeviceFunctionCall(numberedUid(2), "blink", {{"times", 2}}));
    // The row stays until the server publishes a list without it.
    QCOMPARE(m_devices->rowCount(), 1);
}

// Lookups answer in the order of the rows. The devices are published as 3, 1, 2, 4 so that this
// order differs from the order of their numbers.
void tst_DevicesListModel::zoneLookups()
{
    const QUuid north = numberedUid(201), south = numberedUid(202);
    auto inZone = [](quint32 number, const QUuid &zone) {
        Model::DeviceDescriptor descriptor = device(number);
        descriptor.zoneUid = zone;
        return descriptor;
    };
    publishDevices({inZone(3, south), inZone(1, north), inZone(2, south), inZone(4, QUuid())});
    QCOMPARE(m_devices->zonesToDevices({south.toString()}),
             (QStringList{numberedUid(3).toString(), numberedUid(2).toString()}));
    QCOMPARE(m_devices->zonesToDevices({numberedUid(203).toString()}), QStringList());
    QCOMPARE(m_devices->zonesToDevices({}), QStringList());
    // Not a uid: matches no row, not the rows without a zone.
    QCOMPARE(m_devices->zonesToDevices({"nonsense"}), QStringList());

    // Devices 3 and 2 share a zone, which has to come once, and device 4 has none, which adds no
    // null uid to the answer. Both lists are sorted first because the order of the zones is not
    // part of what is checked.
    QStringList zones
            = m_devices->devicesToZones({numberedUid(3).toString(), numberedUid(2).toString(),
                                         numberedUid(1).toString(), numberedUid(4).toString()});
    zones.sort();
    QStringList expected{north.toString(), south.toString()};
    expected.sort();
    QCOMPARE(zones, expected);
    QCOMPARE(m_devices->devicesToZones({}), QStringList());
    // No states or modes have been published: a device in the zone counts with its defaults.
    QCOMPARE(m_devices->typeStatesForZone(south).size(), 2u);
    QCOMPARE(m_devices->modesForZone(north).size(), 1u);
}

// What a gateway's removal leaves without it: the devices attached to it, whatever their zone.
void tst_DevicesListModel::gatewayLookups()
{
    const QUuid first = numberedUid(301), second = numberedUid(302);
    auto onGateway = [](quint32 number, const QUuid &gateway, const QUuid &zone) {
        Model::DeviceDescriptor descriptor = device(number);
        descriptor.radioUid = gateway;
        descriptor.zoneUid = zone;
        return descriptor;
    };
    publishDevices({onGateway(3, second, numberedUid(201)), onGateway(1, first, numberedUid(201)),
                    onGateway(2, second, numberedUid(202)), onGateway(4, QUuid(), QUuid())});
    QCOMPARE(m_devices->gatewaysToDevices({second.toString()}),
             (QStringList{numberedUid(3).toString(), numberedUid(2).toString()}));
    // The answer goes by rows, 3, 1, 2, and is not grouped by the gateways in the order asked for.
    QCOMPARE(m_devices->gatewaysToDevices({first.toString(), second.toString()}),
             (QStringList{numberedUid(3).toString(), numberedUid(1).toString(),
                          numberedUid(2).toString()}));
    QCOMPARE(m_devices->gatewaysToDevices({numberedUid(303).toString()}), QStringList());
    QCOMPARE(m_devices->gatewaysToDevices({}), QStringList());
    // Not a uid: matches no row, not the rows without a gateway.
    QCOMPARE(m_devices->gatewaysToDevices({"nonsense"}), QStringList());
    // The zones' lookup reads the zone, not the gateway.
    QCOMPARE(m_devices->zonesToDevices({second.toString()}), QStringList());
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it; without that the meta-object would be undefined at link time and the test slots could
// not be found.
TARVIK_TEST_MAIN(tst_DevicesListModel)
#include "tst_deviceslistmodel.moc"
