// The Modbus TCP server end to end: a map set through the controller, served on a loopback
// port and driven by libmodbus's client; the installation behind it is a site of the test's
// own that records what client writes ask for.
#include "integration/modbus/modbuscontroller.h"
#include "integration/modbus/modbussite.h"

#include "conversion/standardblueprints.h"
#include "storage/dbmanager.h"
#include "storage/modbusmappingstorage.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include "libmodbusclient.h"
#include "sqlitefile.h"
#include "tarviktest.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThreadPool>

using namespace Qt::StringLiterals;
using Model::ModbusMapping;
using Words = QList<quint16>;
using Sequences = std::vector<std::vector<Model::ActionBlueprintInstance>>;

namespace {

// Returns the source text unchanged for every locale. The journal texts that the tests compare are
// therefore the source strings themselves, and no translation files are needed.
class SourceTexts : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

// The installation as the server sees it; the provider reads it from its own thread.
class RecordingSite : public ModbusSite
{
public:
    // Types are given out for one locale only. A caller asking in another language gets an empty
    // list and would not learn how the properties are declared.
    std::vector<Model::DeviceTypeInfo> deviceTypes(const QString &locale) const override
    {
        QMutexLocker locker(&m_mutex);
        return locale == u"ru_RU"_s ? m_types : std::vector<Model::DeviceTypeInfo>{};
    }
    // Each getter returns a copy taken under the lock, so the provider's thread never holds a
    // reference into data that the test thread is replacing.
    QHash<QUuid, Model::DeviceDescriptor> devices() const override { return get(m_devices); }
    QHash<QUuid, Model::DeviceState> deviceStates() const override { return get(m_states); }
    QHash<QUuid, Model::DeviceMode> deviceModes() const override { return get(m_modes); }
    QHash<QUuid, Model::ButtonState> buttonStates() const override { return get(m_buttons); }

    // The request is recorded and nothing else happens: no device changes its state or mode. A
    // test that needs the site to obey a write has to call setState() and setMode() itself.
    void executeOneshot(const Sequences &sequences) override
    {
        QMutexLocker locker(&m_mutex);
        m_oneshots.push_back(sequences);
    }
    void changeButtonStates(const std::vector<Model::ButtonState> &states) override
    {
        QMutexLocker locker(&m_mutex);
        m_buttonChanges.push_back(states);
    }

    // The value is stored before the signal goes out, so a receiver that asks the site again finds
    // the new data. The lock is already released by then; QMutex is not recursive, and a directly
    // connected receiver calling a getter would otherwise deadlock.
    void setTypes(const std::vector<Model::DeviceTypeInfo> &types)
    {
        set(m_types, types);
        emit deviceTypesChanged(types, u"ru_RU"_s);
    }
    void setDevices(const QHash<QUuid, Model::DeviceDescriptor> &devices)
    {
        set(m_devices, devices);
        emit devicesChanged(devices);
    }
    // Replaces the whole state of the device: properties absent from `state` are gone afterwards.
    // Reading, changing and storing the map take the lock separately, so setters must be called
    // from one thread, as the tests do.
    void setState(const QUuid &device, const QVariantMap &state)
    {
        auto states = get(m_states);
        states.insert(device, Model::DeviceState(device, state));
        set(m_states, states);
        emit deviceStatesFullUpdate(states);
    }
    void setMode(const QUuid &device, Model::DeviceMode::Mode mode)
    {
        auto modes = get(m_modes);
        modes.insert(device, Model::DeviceMode(device, mode));
        set(m_modes, modes);
        emit deviceModesFullUpdate(modes);
    }
    // With std::nullopt the button stays in the map as an entry without a state, which is not the
    // same as a button missing from the map.
    void setButton(const QUuid &button, std::optional<int> state)
    {
        auto buttons = get(m_buttons);
        Model::ButtonState value(button);
        value.state = state;
        buttons.insert(button, value);
        set(m_buttons, buttons);
        emit buttonStatesChanged(buttons);
    }

    // Returns a copy, so a test can index the result while the provider's thread adds further
    // calls. Each entry is one executeOneshot() call, and entries keep the order of the calls.
    std::vector<Sequences> oneshots() const { return get(m_oneshots); }
    std::vector<std::vector<Model::ButtonState>> buttonChanges() const
    {
        return get(m_buttonChanges);
    }

private:
    // The returned copy is made before the locker is destroyed, so the copying itself is covered
    // by the lock.
    template<typename T>
    T get(const T &value) const
    {
        QMutexLocker locker(&m_mutex);
        return value;
    }
    template<typename T>
    void set(T &target, const T &value)
    {
        QMutexLocker locker(&m_mutex);
        target = value;
    }

    // Mutable because the const getters lock it too. It guards every member below it.
    mutable QMutex m_mutex;
    std::vector<Model::DeviceTypeInfo> m_types;
    QHash<QUuid, Model::DeviceDescriptor> m_devices;
    QHash<QUuid, Model::DeviceState> m_states;
    QHash<QUuid, Model::DeviceMode> m_modes;
    QHash<QUuid, Model::ButtonState> m_buttons;
    std::vector<Sequences> m_oneshots;
    std::vector<std::vector<Model::ButtonState>> m_buttonChanges;
};

// Version 5 uids are computed from the name, so they are the same in every run and differ from
// each other by name.
const QUuid zoneA = QUuid::createUuidV5(QUuid(), u"zone A"_s);
const QUuid zoneB = QUuid::createUuidV5(QUuid(), u"zone B"_s);
const QUuid lamp1 = QUuid::createUuidV5(QUuid(), u"lamp 1"_s);
const QUuid lamp2 = QUuid::createUuidV5(QUuid(), u"lamp 2"_s);
const QUuid meter = QUuid::createUuidV5(QUuid(), u"meter"_s);
const QUuid buttonOn = QUuid::createUuidV5(QUuid(), u"button on"_s);
const QUuid buttonOff = QUuid::createUuidV5(QUuid(), u"button off"_s);
// Mapped to a coil by siteMap() but given no state in init(), so its coil starts at 0 without a
// known button state behind it.
const QUuid buttonUnknown = QUuid::createUuidV5(QUuid(), u"button unknown"_s);

// Declares a state property by name and limits. The limits carry the type that the server uses for
// conversion; a property left undeclared is treated as a double.
Model::DeviceTypeInfo::Parameter stateField(const QString &name, const Model::ValueLimits &limits)
{
    Model::DeviceTypeInfo::Parameter field;
    field.identificator = name;
    field.limits = Model::DeviceTypeInfo::Parameter::Limits(limits, {});
    return field;
}

// The defaults mean no scaling and the first element. The index matters only for list properties
// such as "flags".
ModbusMapping::PropertyItem meterProperty(const QString &name, ModbusMapping::NumberCast cast,
                                     double multiplier = 1.0, int arrayIndex = 0)
{
    ModbusMapping::PropertyItem item;
    item.uid = meter;
    item.property = name;
    item.conversion = {cast, multiplier};
    item.arrayIndex = arrayIndex;
    return item;
}

} // namespace

// Each test starts from the site built in init(), sets a map with apply(), and then talks to the
// server through a client of its own. Changes go in two directions: the site's signals must reach
// the registers, and client writes must arrive at the site as recorded calls and in the journal.
// The server works in other threads, so expected changes are awaited with QTRY_COMPARE. Checks
// that nothing happened first wait a short time.
class tst_ModbusServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void servesZonesPropertiesAndButtons();
    void registersFollowTheSite();
    void zoneWriteSetsManualLevel();
    void zoneWriteAutomaticClampsTheLevel();
    void writeOfTwoZonesAppliesBoth();
    void ownRefreshIsNoClientWrite();
    void gapRegistersChangeNothing();
    void nonFiniteWordsReachNoRegisterAClientMayWrite_data();
    void nonFiniteWordsReachNoRegisterAClientMayWrite();
    void coilWritePressesButton();
    void maskAndWriteReadReachTheZone();
    void otherUnitIdsGetNoAnswer_data();
    void otherUnitIdsGetNoAnswer();
    void framesSplitOrJoinedInSegments();
    void refusedMapKeepsThePreviousOne_data();
    void refusedMapKeepsThePreviousOne();
    void acceptedEdgeMaps_data();
    void acceptedEdgeMaps();
    void tablesSpanningEveryAddress();
    void disablingStopsAndEnablingRefills();
    void restartDropsConnectedClients();
    void portInUseServesNoClient();
    void serverThatCannotListenSaysWhy_data();
    void serverThatCannotListenSaysWhy();
    void loadServesOnlyAServableStoredMap();
    void unreadableStoredMapServesNothing_data();
    void unreadableStoredMapServesNothing();

private:
    ModbusMapping siteMap() const;
    // Sets the map and waits until the provider has (re)started with it.
    bool apply(const ModbusMapping &mapping);
    // Waits until the provider's thread has taken every change the site sent before. Client
    // requests are answered in the server's own thread, so a register a client wrote can
    // read back before the provider has seen the site's latest state.
    void settle()
    {
        // The empty functor is queued behind the changes already posted to that thread, and the
        // call returns once it has run. The provider must live in another thread, because a
        // blocking call into the caller's own thread deadlocks.
        QMetaObject::invokeMethod(&m_controller->provider(), [] {}, Qt::BlockingQueuedConnection);
    }
    // Each call opens a new connection. Tests that follow one connection across a restart have to
    // keep the returned pointer.
    std::unique_ptr<LibmodbusClient> client() const
    {
        return std::make_unique<LibmodbusClient>(u"127.0.0.1"_s, m_port);
    }
    std::vector<Model::LogEntry> modbusEntries();
    int systemEntries(const QString &text);
    // The system entries of the journal whose text begins with `prefix`.
    QStringList systemEntriesStartingWith(const QString &prefix);
    void makeController();

    std::unique_ptr<QTemporaryDir> m_dir;
    SourceTexts m_texts;
    // Declared before the journal, which receives a pointer to it, so the pool is destroyed after
    // the journal.
    QThreadPool m_pool;
    std::unique_ptr<SystemLogDatabase> m_journal;
    std::unique_ptr<DbManager> m_db;
    std::unique_ptr<RecordingSite> m_site;
    std::unique_ptr<ModbusController> m_controller;
    quint16 m_port = 0;
    // One entry for each serverStateChanged signal of the current controller, in order. Both the
    // count and the values are used: apply() waits for the list to grow, and tests read the last
    // value or compare the whole list.
    QList<bool> m_serverStates;
};

void tst_ModbusServer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_journal = std::make_unique<SystemLogDatabase>(m_texts, m_dir->path(), &m_pool);
    m_db = std::make_unique<DbManager>(QDir(m_dir->path()), u"storage"_s, DbManager::Wal);
    m_site = std::make_unique<RecordingSite>();
    // The port is chosen once per test and reused by siteMap(), client() and the checks for a
    // closed port, so all of them mean the same endpoint.
    m_port = freeLoopbackPort();

    Model::DeviceTypeInfo lamp(QUrl(u"Lamp/Lamp.qml"_s));
    lamp.state = {stateField(u"power"_s, Model::ValueLimits::fromIntegerLimits(0, 100))};
    Model::DeviceTypeInfo meterType(QUrl(u"Meter/Meter.qml"_s));
    // "extra" appears in the meter's state below but is left out here on purpose, to cover a
    // property that the type does not declare.
    meterType.state = {
            stateField(u"energy"_s, Model::ValueLimits(Model::TypedValue::Double)),
            stateField(u"count"_s, Model::ValueLimits(Model::TypedValue::Integer)),
            stateField(u"flags"_s, Model::ValueLimits::fromListLimits(Model::TypedValue::Bool, 0, 8)),
            stateField(u"name"_s, Model::ValueLimits(Model::TypedValue::String)),
    };
    m_site->setTypes({lamp, meterType});
    QHash<QUuid, Model::DeviceDescriptor> devices;
    devices.insert(lamp1, Model::DeviceDescriptor(lamp.url, lamp1, zoneA, 1, {}, {}, {}));
    devices.insert(lamp2, Model::DeviceDescriptor(lamp.url, lamp2, zoneA, 1, {}, {}, {}));
    // The meter has the null uid as its zone, so it counts towards neither zone A nor zone B.
    devices.insert(meter, Model::DeviceDescriptor(meterType.url, meter, {}, 1, {}, {}, {}));
    m_site->setDevices(devices);
    m_site->setState(lamp1, {{u"power"_s, 30}});
    m_site->setState(lamp2, {{u"power"_s, 61}});
    m_site->setMode(lamp1, Model::DeviceMode::Auto);
    m_site->setMode(lamp2, Model::DeviceMode::Auto);
    // 70000 does not fit into 16 bits, so the same count can show clamping, scaling and the wider
    // casts. "name" holds digits to show that a string is not converted even then.
    m_site->setState(meter, {{u"energy"_s, 1234.5},
                             {u"count"_s, 70000},
                             {u"flags"_s, QVariantList{false, true}},
                             {u"name"_s, u"12"_s},
                             {u"extra"_s, 2.5}});
    m_site->setButton(buttonOn, 1);
    m_site->setButton(buttonOff, 0);
    // Comes last because the controller takes references to the site, the database and the
    // journal, and finds the site already filled.
    makeController();
}

// The old controller is destroyed before the new one is built, so two servers never compete for
// the port. The database, journal and site stay, so calling this again within a test acts like a
// program restart with the same stored data.
void tst_ModbusServer::makeController()
{
    m_controller.reset();
    m_serverStates.clear();
    m_controller = std::make_unique<ModbusController>(*m_site, *m_db, *m_journal);
    // The queued connection runs the lambda in the test's thread, so m_serverStates needs no lock.
    // Entries therefore appear only while the event loop runs, as in qWait() or QTRY_COMPARE.
    connect(&m_controller->provider(), &ModbusAPIProvider::serverStateChanged, this,
            [this](bool listening) { m_serverStates << listening; }, Qt::QueuedConnection);
}

// The controller goes first because it refers to the other objects and runs the server. The
// directory goes last, after the journal and the database that keep their files in it.
void tst_ModbusServer::cleanup()
{
    m_controller.reset();
    m_site.reset();
    m_journal.reset();
    m_db.reset();
    m_dir.reset();
}

ModbusMapping tst_ModbusServer::siteMap() const
{
    ModbusMapping mapping;
    mapping.enabled = true;
    mapping.port = m_port;
    mapping.bindAddress = u"127.0.0.1"_s;
    // Zones go to holding registers, properties to input registers and buttons to coils, three
    // tables with separate addresses. Property addresses follow the width of the cast: float64
    // takes 100 to 103, so float32 can start at 104 and int64 at 106. Register 11 between the
    // zones belongs to no item.
    mapping.items = {
            {10, ModbusMapping::ZoneItem(zoneA)},
            {12, ModbusMapping::ZoneItem(zoneB)},
            {100, meterProperty(u"energy"_s, ModbusMapping::CastToFloat64)},
            {104, meterProperty(u"energy"_s, ModbusMapping::CastToFloat32, 2.0)},
            {106, meterProperty(u"count"_s, ModbusMapping::CastToInt64)},
            {110, meterProperty(u"count"_s, ModbusMapping::CastToInt32)},
            {112, meterProperty(u"count"_s, ModbusMapping::CastToUInt32)},
            {114, meterProperty(u"count"_s, ModbusMapping::CastToInt16, 0.001)},
            {115, meterProperty(u"count"_s, ModbusMapping::CastToUInt16)},
            {116, meterProperty(u"flags"_s, ModbusMapping::CastToUInt16, 1.0, 1)},
            {117, meterProperty(u"extra"_s, ModbusMapping::CastToInt16)},
            {118, meterProperty(u"name"_s, ModbusMapping::CastToUInt16)},
            {5, ModbusMapping::ButtonItem(buttonOn)},
            {6, ModbusMapping::ButtonItem(buttonOff)},
            {7, ModbusMapping::ButtonItem(buttonUnknown)},
    };
    return mapping;
}

// Returns false if the map is refused or no state is reported within five seconds. True means that
// the provider reported some state, not that it listens: a disabled map or an occupied port also
// gives true, so tests check m_serverStates.last() as well.
bool tst_ModbusServer::apply(const ModbusMapping &mapping)
{
    // Counted before the map is set, so the wait ends on a state reported for this map and not on
    // one received earlier.
    const qsizetype before = m_serverStates.size();
    if (!m_controller->setMapping(mapping))
        return false;
    return QTest::qWaitFor([&] { return m_serverStates.size() > before; }, 5000);
}

std::vector<Model::LogEntry> tst_ModbusServer::modbusEntries()
{
    // Entries may still be on their way to the database, so pending writes are finished before
    // reading. The window of a day on either side takes in whatever the test wrote.
    m_journal->waitForWrites();
    return m_journal->get(u"ru_RU"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                          QDateTime::currentDateTimeUtc().addDays(1), u"Modbus"_s);
}

int tst_ModbusServer::systemEntries(const QString &text)
{
    m_journal->waitForWrites();
    const auto entries = m_journal->get(u"ru_RU"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                                        QDateTime::currentDateTimeUtc().addDays(1));
    // The text must match as a whole, and entries of client actions, which have the cause User,
    // are left out.
    return int(std::count_if(entries.begin(), entries.end(), [&](const Model::LogEntry &entry) {
        return entry.cause == Model::LogEntry::System && entry.action == text;
    }));
}

QStringList tst_ModbusServer::systemEntriesStartingWith(const QString &prefix)
{
    m_journal->waitForWrites();
    QStringList texts;
    for (const Model::LogEntry &entry :
         m_journal->get(u"ru_RU"_s, QDateTime::currentDateTimeUtc().addDays(-1),
                        QDateTime::currentDateTimeUtc().addDays(1))) {
        if (entry.cause == Model::LogEntry::System && entry.action.startsWith(prefix))
            texts << entry.action;
    }
    return texts;
}

void tst_ModbusServer::servesZonesPropertiesAndButtons()
{
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), true);
    // An accepted map leaves exactly one entry in the journal. Other tests rely on this count to
    // tell accepted maps from refused ones.
    QCOMPARE(systemEntries(u"Изменены настройки Modbus"_s), 1);
    auto modbus = client();
    QVERIFY(modbus->isConnected());
    // Lamps at 30 and 61, automatic: 45.5 rounds to 46. Zone B has no device: 0.
    QCOMPARE(modbus->holding(10, 3), Words({0x002E, 0x0000, 0x0000}));
    QCOMPARE(modbus->input(100, 4), Words({0x4093, 0x4A00, 0x0000, 0x0000})); // 1234.5
    QCOMPARE(modbus->input(104, 2), Words({0x451A, 0x5000})); // 2469.0f
    QCOMPARE(modbus->input(106, 4), Words({0x0000, 0x0000, 0x0001, 0x1170})); // 70000
    QCOMPARE(modbus->input(110, 2), Words({0x0001, 0x1170}));
    QCOMPARE(modbus->input(112, 2), Words({0x0001, 0x1170}));
    QCOMPARE(modbus->input(114, 1), Words({0x0046})); // 70000 * 0.001
    QCOMPARE(modbus->input(115, 1), Words({0xFFFF})); // clamped
    QCOMPARE(modbus->input(116, 1), Words({0x0001})); // flags[1]
    QCOMPARE(modbus->input(117, 1), Words({0x0003})); // undeclared: a double, 2.5 rounds to 3
    QCOMPARE(modbus->input(118, 1), Words({0x0000})); // a string is not shown
    QCOMPARE(modbus->coils(5, 3), Words({1, 0, 0}));
    // Outside the served blocks the server answers with an exception.
    QVERIFY(!modbus->holding(13, 1));
    // The last property is the single register 118, so 119 is the first address past the input
    // block. Holding registers likewise end at 12.
    QVERIFY(!modbus->input(119, 1));
}

void tst_ModbusServer::registersFollowTheSite()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // One manual lamp turns the whole zone manual: the average of 46 (0x2E) stays and the high
    // byte becomes 0xFF.
    m_site->setMode(lamp1, Model::DeviceMode::Manual);
    QTRY_COMPARE(modbus->holding(10, 1), Words({0xFF2E}));
    // The average is now (30 + 30) / 2, or 30, which is 0x1E; the mode set above stays.
    m_site->setState(lamp2, {{u"power"_s, 30}});
    QTRY_COMPARE(modbus->holding(10, 1), Words({0xFF1E}));
    // This replaces the meter's whole state with "count" alone, so "energy" disappears at the same
    // time. That is what the check of registers 100 to 103 relies on.
    m_site->setState(meter, {{u"count"_s, -2}});
    QTRY_COMPARE(modbus->input(110, 2), Words({0xFFFF, 0xFFFE}));
    // A property missing from the state reads as 0.
    QCOMPARE(modbus->input(100, 4), Words({0, 0, 0, 0}));
    m_site->setButton(buttonUnknown, 1);
    m_site->setButton(buttonOn, 0);
    QTRY_COMPARE(modbus->coils(5, 3), Words({0, 0, 1}));
    // Registers changed by the site must not be taken for client writes, which would send the
    // site's own values back to it as commands.
    QVERIFY(m_site->oneshots().empty());
    QVERIFY(m_site->buttonChanges().empty());
    QVERIFY(modbusEntries().empty());
}

// A word with a high byte set asks for manual mode at the level in the low byte: 0xFF32 is manual
// at 0x32, or 50.
void tst_ModbusServer::zoneWriteSetsManualLevel()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    QVERIFY(modbus->writeHolding(10, 0xFF32));
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(1));
    const Sequences sequences = m_site->oneshots().front();
    // The whole request is one sequence of two steps for the same zone: a blueprint without
    // properties, then one that carries the power. Their order is part of what is checked.
    QCOMPARE(sequences.size(), std::size_t(1));
    const auto &sequence = sequences.front();
    QCOMPARE(sequence.size(), std::size_t(2));
    QCOMPARE(sequence.at(0).blueprint, Model::standardBlueprintUid5());
    QVERIFY(sequence.at(0).properties.empty());
    QCOMPARE(sequence.at(0).zones, QSet<QUuid>{zoneA});
    QCOMPARE(sequence.at(1).blueprint, Model::standardBlueprintUid2());
    QCOMPARE(sequence.at(1).zones, QSet<QUuid>{zoneA});
    const auto power = sequence.at(1).propertyValue(u"power"_s);
    QVERIFY(power);
    QCOMPARE(power->value, Model::TypedValue::fromInteger(50));

    const auto entries = modbusEntries();
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(entries.front().cause, Model::LogEntry::User);
    QCOMPARE(entries.front().action, u"Установка ручного режима зоны (50%)"_s);

    // The zone now is manual at 50: the same word again changes nothing.
    m_site->setState(lamp1, {{u"power"_s, 50}});
    m_site->setState(lamp2, {{u"power"_s, 50}});
    m_site->setMode(lamp1, Model::DeviceMode::Manual);
    // The register already holds 0xFF32 from the client's own write, so reading it cannot show
    // that the provider knows the new site state. Without this wait the repeated word could be
    // compared with the old state and trigger a second request.
    settle();
    QCOMPARE(modbus->holding(10, 1), Words({0xFF32}));
    QVERIFY(modbus->writeHolding(10, 0xFF32));
    QVERIFY(modbus->writeHolding(10, 0xFF32));
    // Gives an unwanted request time to arrive; checking at once would pass even if one were on
    // its way.
    QTest::qWait(50);
    QCOMPARE(m_site->oneshots().size(), std::size_t(1));
    QCOMPARE(modbusEntries().size(), std::size_t(1));
}

void tst_ModbusServer::zoneWriteAutomaticClampsTheLevel()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // The high byte of 0x00C8 is 0, so this asks for automatic mode, and the sequence has one step
    // instead of two. The level in the low byte, 200, does not make it manual.
    QVERIFY(modbus->writeHolding(10, 0x00C8));
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(1));
    const auto sequence = m_site->oneshots().front().front();
    QCOMPARE(sequence.size(), std::size_t(1));
    QCOMPARE(sequence.front().blueprint, Model::standardBlueprintUid3());
    QCOMPARE(sequence.front().zones, QSet<QUuid>{zoneA});
    QCOMPARE(modbusEntries().front().action, u"Перевод зоны в автоматический режим"_s);
    // Nothing on the site changed: the written word stays until the next refresh.
    QCOMPARE(modbus->holding(10, 1), Words({0x00C8}));

    // A written manual level above 100 asks for 100.
    QVERIFY(modbus->writeHolding(12, 0xFFC8));
    // 0xFFC8 is manual with 200 in the low byte, and the power passed on is limited to 100.
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(2));
    const auto manual = m_site->oneshots().back().front();
    QCOMPARE(manual.at(1).propertyValue(u"power"_s)->value, Model::TypedValue::fromInteger(100));
    QCOMPARE(manual.at(1).zones, QSet<QUuid>{zoneB});
}

void tst_ModbusServer::writeOfTwoZonesAppliesBoth()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // One request covers both zones and the unused register between them. It must produce two
    // separate calls, zone A (10) first and then zone B (0x14, or 20), and nothing for register
    // 11.
    QVERIFY(modbus->writeHoldings(10, {0xFF0A, 0x0000, 0xFF14}));
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(2));
    const auto calls = m_site->oneshots();
    QCOMPARE(calls.at(0).front().front().zones, QSet<QUuid>{zoneA});
    QCOMPARE(calls.at(1).front().front().zones, QSet<QUuid>{zoneB});
    QCOMPARE(calls.at(1).front().at(1).propertyValue(u"power"_s)->value,
             Model::TypedValue::fromInteger(20));
    QCOMPARE(modbusEntries().size(), std::size_t(2));
}

void tst_ModbusServer::ownRefreshIsNoClientWrite()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // The registers are first brought to non-zero values, so that the later return to 0 is a real
    // rewrite by the server and not a value that was there from the start.
    m_site->setMode(lamp1, Model::DeviceMode::Manual);
    m_site->setButton(buttonUnknown, 1);
    QTRY_COMPARE(modbus->holding(10, 1), Words({0xFF2E}));
    QTRY_COMPARE(modbus->coils(7, 1), Words({1}));
    // The zone loses its devices and the button its state: the registers follow, and no
    // change is asked of the site for the server's own rewrites.
    m_site->setDevices({});
    m_site->setButton(buttonUnknown, std::nullopt);
    QTRY_COMPARE(modbus->holding(10, 1), Words({0x0000}));
    // The button's state reaches the registers apart from the zone's.
    QTRY_COMPARE(modbus->coils(7, 1), Words({0})); // an unset state shows 0
    QTest::qWait(50);
    QVERIFY(m_site->oneshots().empty());
    QVERIFY(m_site->buttonChanges().empty());
    QVERIFY(modbusEntries().empty());
}

void tst_ModbusServer::gapRegistersChangeNothing()
{
    ModbusMapping mapping = siteMap();
    // Zones at 5 and 20 are served as one block of 16 registers. The 14 registers between them can
    // be read and written but stand for no zone.
    mapping.items = {{5, ModbusMapping::ZoneItem(zoneA)}, {20, ModbusMapping::ZoneItem(zoneB)}};
    QVERIFY(apply(mapping));
    auto modbus = client();
    QCOMPARE(modbus->holding(5, 16), Words({0x002E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QVERIFY(modbus->writeHolding(6, 0xFF32));
    // The register keeps the word it was given, yet no zone is behind it, so the site must not be
    // asked for anything.
    QCOMPARE(modbus->holding(6, 1), Words({0xFF32}));
    QTest::qWait(50);
    QVERIFY(m_site->oneshots().empty());
    QVERIFY(!modbus->coils(5, 1)); // no button items: no coil block
}

// Every register a client may write is a 16-bit zone word or a button coil: the words of
// a NaN or an infinity written over a floating-point property's input registers find no
// holding register there and are refused with the protocol's exception; the property still
// reads its device's value and nothing runs.
void tst_ModbusServer::nonFiniteWordsReachNoRegisterAClientMayWrite_data()
{
    // Each row holds the bits of a non-finite number and the address of a property with the
    // matching width: two words at 104 for float32, four at 100 for float64.
    QTest::addColumn<int>("address");
    QTest::addColumn<Words>("words");
    QTest::addRow("float NaN") << 104 << Words({0x7FC0, 0x0000});
    QTest::addRow("float +inf") << 104 << Words({0x7F80, 0x0000});
    QTest::addRow("float -inf") << 104 << Words({0xFF80, 0x0000});
    QTest::addRow("double NaN") << 100 << Words({0x7FF8, 0x0000, 0x0000, 0x0000});
}

void tst_ModbusServer::nonFiniteWordsReachNoRegisterAClientMayWrite()
{
    QFETCH(int, address);
    QFETCH(Words, words);
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // Taken from the input registers before the write, so the later comparison shows that the
    // refused words left no trace in them.
    const auto before = modbus->input(address, int(words.size()));
    QVERIFY(before);
    // This request addresses holding registers, a table that siteMap() fills from 10 to 12 only.
    // Addresses 100 and 104 exist just as input registers, hence the refusal.
    QVERIFY(!modbus->writeHoldings(address, words));
    // libmodbus reports a protocol exception as MODBUS_ENOBASE plus the exception code. The exact
    // code separates a refusal by the server from a timeout or a dropped connection.
    QCOMPARE(LibmodbusClient::lastError(), int(MODBUS_ENOBASE + MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS));
    QCOMPARE(modbus->input(address, int(words.size())), before);
    // The connection still serves, and the zone words are as they were.
    QCOMPARE(modbus->holding(10, 1), Words({0x002E}));
    QVERIFY(m_site->oneshots().empty());
}

void tst_ModbusServer::coilWritePressesButton()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // A coil of 0 may mean released or not known. With no known state to compare against, the
    // write goes through to the site.
    QVERIFY(modbus->writeCoil(7, true)); // no state known yet: applied
    QTRY_COMPARE(m_site->buttonChanges().size(), std::size_t(1));
    const auto pressed = m_site->buttonChanges().front();
    QCOMPARE(pressed.size(), std::size_t(1));
    QCOMPARE(pressed.front().uid, buttonUnknown);
    QCOMPARE(pressed.front().state, std::optional<int>(1));
    QVERIFY(!pressed.front().visible);
    const auto entries = modbusEntries();
    QCOMPARE(entries.size(), std::size_t(1));
    QCOMPARE(entries.front().action, u"Изменение состояния кнопок"_s);

    // Writes that match the known state are dropped: button 5 is at 1 and button 6 at 0 since
    // init(). The count below must therefore stay at 1.
    QVERIFY(modbus->writeCoil(5, true)); // already pressed: nothing happens
    QVERIFY(modbus->writeCoil(6, false)); // already released
    QTest::qWait(50);
    QCOMPARE(m_site->buttonChanges().size(), std::size_t(1));

    // The recorded press never changed the site, so button 5 is still at 1 there and writing 0 is
    // a real change.
    QVERIFY(modbus->writeCoil(5, false));
    QTRY_COMPARE(m_site->buttonChanges().size(), std::size_t(2));
    QCOMPARE(m_site->buttonChanges().back().front().uid, buttonOn);
    QCOMPARE(m_site->buttonChanges().back().front().state, std::optional<int>(0));
}

void tst_ModbusServer::maskAndWriteReadReachTheZone()
{
    QVERIFY(apply(siteMap()));
    auto modbus = client();
    // (0x002E AND 0) OR 0xFF32: manual at 50.
    QVERIFY(modbus->maskWriteHolding(10, 0x0000, 0xFF32));
    // The server has to work out the resulting word before it is treated like an ordinary write.
    // The request carries only the two masks, and the zone must still receive a level of 50.
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(1));
    QCOMPARE(m_site->oneshots().back().front().at(1).zones, QSet<QUuid>{zoneA});
    QCOMPARE(m_site->oneshots().back().front().at(1).propertyValue(u"power"_s)->value,
             Model::TypedValue::fromInteger(50));
    // The write comes first and the read sees it.
    QCOMPARE(modbus->writeReadHoldings(12, {0xFF14}, 10, 3), Words({0xFF32, 0x0000, 0xFF14}));
    // Only register 12 was written here, so one more call for zone B is expected; register 10 was
    // merely read.
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(2));
    QCOMPARE(m_site->oneshots().back().front().at(1).zones, QSet<QUuid>{zoneB});
    QCOMPARE(m_site->oneshots().back().front().at(1).propertyValue(u"power"_s)->value,
             Model::TypedValue::fromInteger(20));
    // A write-and-read whose read lies outside the block writes nothing.
    QVERIFY(!modbus->writeReadHoldings(10, {0x0000}, 13, 1));
    // The request asked for register 10 to become 0 and to read register 13, which is not served.
    // The old word shows that the read range is checked before anything is written.
    QCOMPARE(modbus->holding(10, 1), Words({0xFF32}));
    QTest::qWait(50);
    QCOMPARE(m_site->oneshots().size(), std::size_t(2));
    QCOMPARE(modbusEntries().size(), std::size_t(2));
}

void tst_ModbusServer::otherUnitIdsGetNoAnswer_data()
{
    // The server in this test has unit id 7. The rows cover an ordinary foreign id and the two ids
    // that could be mistaken for "any server".
    QTest::addColumn<int>("unitId");
    QTest::newRow("another server") << 1;
    QTest::newRow("broadcast") << 0;
    QTest::newRow("255") << 255;
}

void tst_ModbusServer::otherUnitIdsGetNoAnswer()
{
    QFETCH(int, unitId);
    ModbusMapping mapping = siteMap();
    mapping.deviceId = 7;
    QVERIFY(apply(mapping));
    LibmodbusClient ours(u"127.0.0.1"_s, m_port, 7);
    QCOMPARE(ours.holding(10, 1), Words({0x002E}));

    LibmodbusClient other(u"127.0.0.1"_s, m_port, unitId);
    QVERIFY(other.isConnected());
    // No answer is expected, so each of the three requests below runs into the timeout. A short
    // one keeps the test quick.
    other.setResponseTimeout(200);
    QVERIFY(!other.holding(10, 1));
    QVERIFY(!other.writeHolding(10, 0xFF32));
    QVERIFY(!other.writeCoil(7, true));
    // Nothing was written, and the server still answers its own unit id.
    QCOMPARE(ours.holding(10, 1), Words({0x002E}));
    QCOMPARE(ours.coils(7, 1), Words({0}));
    QVERIFY(m_site->oneshots().empty());
    QVERIFY(m_site->buttonChanges().empty());
}

void tst_ModbusServer::framesSplitOrJoinedInSegments()
{
    using Bytes = QByteArray;
    QVERIFY(apply(siteMap()));
    QTcpSocket raw;
    // Sends small writes at once instead of collecting them, so the two halves of a request can
    // really arrive apart.
    raw.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    raw.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(raw.waitForConnected(2000));
    auto frame = [](quint8 transaction, const Bytes &pdu) {
        // Builds a Modbus TCP frame: two bytes of transaction id, two zero bytes for the protocol,
        // two bytes of length, the unit id, then the PDU. The length counts the unit id as well,
        // hence size + 1. Only the low bytes of the id and the length are filled, which is enough
        // for the short frames used here.
        return Bytes("\x00", 1) + char(transaction) + Bytes("\x00\x00\x00", 3)
                + char(pdu.size() + 1) + char(1) + pdu;
    };
    // TCP does not keep frame borders, so bytes are collected until the expected number has
    // arrived or two seconds pass in silence. On a timeout the shorter result makes the comparison
    // fail.
    auto answers = [&](qsizetype size) {
        Bytes received;
        while (received.size() < size && raw.waitForReadyRead(2000))
            received += raw.readAll();
        return received;
    };

    // Half a request waits for its rest without holding up another client.
    const Bytes readZone = frame(1, Bytes("\x03\x00\x0A\x00\x01", 5));
    // The frame has 12 bytes, 7 of header and 5 of PDU. Cutting after 9 leaves the function code
    // and half of the address in the first part.
    raw.write(readZone.left(9));
    QVERIFY(raw.waitForBytesWritten(2000));
    QTest::qWait(20);
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
    raw.write(readZone.mid(9));
    // The answer is 7 bytes of header and 4 of PDU: function 3, a byte count of 2 and the zone
    // word 0x002E.
    QCOMPARE(answers(11), frame(1, Bytes("\x03\x02\x00\x2E", 4)));

    // Several requests in one segment are answered in order; a refused count or an unknown
    // function costs nothing of the requests behind it.
    raw.write(frame(2, Bytes("\x03\x00\x0A\x00\x00", 5)) + frame(3, Bytes("\x41", 1))
              + frame(4, Bytes("\x04\x00\x68\x00\x02", 5))
              + frame(5, Bytes("\x10\x00\x0A\x00\x02\x02\xFF\x32", 8)));
    // An exception answers with the function code plus 0x80 and a reason. Frame 2 asks for zero
    // registers and gets reason 3; frame 3 uses function 0x41 and gets reason 1; frame 5 names two
    // registers but brings two bytes where four are needed, again reason 3. Frame 4 in between is
    // valid and returns 2469.0f.
    const Bytes expected = frame(2, Bytes("\x83\x03", 2)) + frame(3, Bytes("\xC1\x01", 2))
            + frame(4, Bytes("\x04\x04\x45\x1A\x50\x00", 6))
            + frame(5, Bytes("\x90\x03", 2));
    QCOMPARE(answers(expected.size()), expected);
    QTest::qWait(50);
    // The refused write carried 0xFF32 for zone A; it must be dropped as a whole, not applied for
    // the one register it contained.
    QVERIFY(m_site->oneshots().empty());
}

void tst_ModbusServer::refusedMapKeepsThePreviousOne_data()
{
    // Each row is a kind of change and its argument in one string, which the test splits at the
    // space.
    QTest::addColumn<QString>("change");
    QTest::newRow("two zones at 10") << u"zone 10"_s;
    QTest::newRow("zone past the last register") << u"zone 65536"_s;
    QTest::newRow("negative address") << u"button -1"_s;
    // A float64 takes four registers, so from 65533 it would need 65536, one past the last
    // address. At 65532 it just fits, as acceptedEdgeMaps() shows.
    QTest::newRow("float64 runs past the end") << u"float64 65533"_s;
    QTest::newRow("float32 and int16 overlap") << u"overlap"_s;
    QTest::newRow("port 0") << u"port 0"_s;
    QTest::newRow("port 70000") << u"port 70000"_s;
    QTest::newRow("unit id 300") << u"unit 300"_s;
    QTest::newRow("host name") << u"bind localhost"_s;
}

void tst_ModbusServer::refusedMapKeepsThePreviousOne()
{
    QFETCH(QString, change);
    QVERIFY(apply(siteMap()));
    const ModbusMapping before = m_controller->mapping();

    ModbusMapping refused = siteMap();
    const QString what = change.section(u' ', 0, 0);
    // The rows "overlap" and "bind localhost" have no number. toInt() gives 0 for them, and their
    // branches do not use it.
    const int number = change.section(u' ', 1, 1).toInt();
    if (what == u"zone"_s)
        refused.items.emplace_back(number, ModbusMapping::ZoneItem(zoneB));
    else if (what == u"button"_s)
        refused.items.emplace_back(number, ModbusMapping::ButtonItem(buttonOn));
    else if (what == u"float64"_s)
        refused.items.emplace_back(number, meterProperty(u"energy"_s, ModbusMapping::CastToFloat64));
    else if (what == u"overlap"_s)
        refused.items.emplace_back(101, meterProperty(u"count"_s, ModbusMapping::CastToInt16));
    else if (what == u"port"_s)
        refused.port = number;
    else if (what == u"unit"_s)
        refused.deviceId = number;
    else
        refused.bindAddress = change.section(u' ', 1, 1);
    // Every refused map also gets this item, which is valid on its own. If register 200 were
    // served afterwards, the map would have been applied in part.
    refused.items.emplace_back(200, ModbusMapping::ZoneItem(zoneB));

    const qsizetype starts = m_serverStates.size();
    QVERIFY(!m_controller->setMapping(refused));
    QCOMPARE(m_controller->mapping().items.size(), before.items.size());
    QCOMPARE(m_controller->mapping().port, before.port);
    QCOMPARE(m_controller->mapping().deviceId, before.deviceId);
    QCOMPARE(m_controller->mapping().bindAddress, before.bindAddress);
    // Read through a separate storage object, this shows that the refused map did not reach the
    // database either.
    QCOMPARE(ModbusMappingStorage(m_db.get()).load().items.size(), before.items.size());
    QCOMPARE(systemEntries(u"Изменены настройки Modbus"_s), 1);
    // The previous map keeps serving, without a restart.
    auto modbus = client();
    QVERIFY(modbus->isConnected());
    QCOMPARE(modbus->holding(10, 1), Words({0x002E}));
    QVERIFY(!modbus->holding(200, 1));
    QTest::qWait(20);
    // A restart would add an entry to the list. The short wait before this runs the event loop, so
    // a queued signal would have been delivered by now.
    QCOMPARE(m_serverStates.size(), starts);
}

void tst_ModbusServer::acceptedEdgeMaps_data()
{
    QTest::addColumn<int>("zoneAddress");
    QTest::addColumn<int>("propertyAddress");
    QTest::addColumn<int>("cast");
    // Allowed because a zone is a holding register and a property an input register, so equal
    // numbers do not overlap.
    QTest::newRow("zone and property share an address")
            << 10 << 10 << int(ModbusMapping::CastToInt16);
    QTest::newRow("float64 ends at the last register")
            << 10 << 65532 << int(ModbusMapping::CastToFloat64);
    QTest::newRow("int16 at the last register") << 65535 << 65535 << int(ModbusMapping::CastToInt16);
}

// Items at the first and the last address make blocks of 65536 entries, one more than a
// 16-bit count holds: every address of each table is served.
void tst_ModbusServer::tablesSpanningEveryAddress()
{
    ModbusMapping mapping = siteMap();
    mapping.items = {{0, ModbusMapping::ZoneItem(zoneA)},
                     {65535, ModbusMapping::ZoneItem(zoneB)},
                     {0, meterProperty(u"count"_s, ModbusMapping::CastToInt16, 0.0001)},
                     {65535, meterProperty(u"count"_s, ModbusMapping::CastToUInt16)},
                     {0, ModbusMapping::ButtonItem(buttonOn)},
                     {65535, ModbusMapping::ButtonItem(buttonOff)}};
    QVERIFY(apply(mapping));
    auto modbus = client();
    QCOMPARE(modbus->holding(0, 1), Words({0x002E}));
    QCOMPARE(modbus->holding(65535, 1), Words({0x0000}));
    // These addresses lie in the middle of the block, where no item is mapped; they are served and
    // read 0.
    QCOMPARE(modbus->holding(32768, 2), Words({0x0000, 0x0000}));
    QCOMPARE(modbus->input(0, 1), Words({0x0007}));
    QCOMPARE(modbus->input(65535, 1), Words({0xFFFF}));
    QCOMPARE(modbus->coils(0, 1), Words({1}));
    QCOMPARE(modbus->coils(65535, 1), Words({0}));
    // A write to the very last address must find zone B and not wrap round to zone A at address 0.
    QVERIFY(modbus->writeHolding(65535, 0xFF32));
    QTRY_COMPARE(m_site->oneshots().size(), std::size_t(1));
    QCOMPARE(m_site->oneshots().front().front().at(0).zones, QSet<QUuid>{zoneB});
}

void tst_ModbusServer::acceptedEdgeMaps()
{
    QFETCH(int, zoneAddress);
    QFETCH(int, propertyAddress);
    QFETCH(int, cast);
    ModbusMapping mapping = siteMap();
    mapping.items = {{zoneAddress, ModbusMapping::ZoneItem(zoneA)},
                     {propertyAddress,
                      meterProperty(u"count"_s, ModbusMapping::NumberCast(cast), 0.0001)}};
    QVERIFY(apply(mapping));
    auto modbus = client();
    QCOMPARE(modbus->holding(zoneAddress, 1), Words({0x002E}));
    // The number of registers to read follows the cast: one for int16, and four for the float64
    // row.
    const auto words = modbus->input(propertyAddress, cast == ModbusMapping::CastToInt16 ? 1 : 4);
    QVERIFY(words);
    // 70000 * 0.0001 is 7, which is the word 7 under int16 and begins with 0x401C as a double.
    // Only the first word is compared, so a rounding error in the lowest bits of the product does
    // not matter.
    QCOMPARE(words->first(), cast == ModbusMapping::CastToInt16 ? quint16(7) : quint16(0x401C));
}

void tst_ModbusServer::disablingStopsAndEnablingRefills()
{
    QVERIFY(apply(siteMap()));
    ModbusMapping off = siteMap();
    off.enabled = false;
    QVERIFY(apply(off));
    QCOMPARE(m_serverStates.last(), false);
    QVERIFY(!ApiTest::listensHere(m_port));
    // Turning the server off is an accepted change like any other, so the journal now has two
    // entries.
    QCOMPARE(systemEntries(u"Изменены настройки Modbus"_s), 2);

    // Changes while stopped reach a new server through its start.
    m_site->setMode(lamp2, Model::DeviceMode::Manual);
    // The new server must be filled from the site as it is at the start: lamp 2 became manual
    // while nothing was listening, so the zone word is 0xFF2E.
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), true);
    auto modbus = client();
    QCOMPARE(modbus->holding(10, 1), Words({0xFF2E}));
}

void tst_ModbusServer::restartDropsConnectedClients()
{
    QVERIFY(apply(siteMap()));
    auto before = client();
    QCOMPARE(before->holding(10, 1), Words({0x002E}));
    // Setting an identical map still restarts the server, which makes this a restart without any
    // change in what is served.
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), true);
    before->setResponseTimeout(500);
    QVERIFY(!before->holding(10, 1));
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
}

void tst_ModbusServer::portInUseServesNoClient()
{
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost, m_port));
    // apply() succeeds although the port is taken: the map itself is valid and gets accepted, and
    // the provider reports that it does not listen.
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), false);
    // With the occupant gone, nothing may answer on the port. The server does not try again by
    // itself; it takes a new map to make it bind.
    occupant.close();
    QVERIFY(!ApiTest::listensHere(m_port));
    // The next map binds again.
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), true);
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
}

void tst_ModbusServer::serverThatCannotListenSaysWhy_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("portHeld");
    QTest::addRow("port held by another program") << u"127.0.0.1"_s << true;
    // An address of the range kept for documentation, which no interface of this host has.
    QTest::addRow("address not on this host") << u"192.0.2.1"_s << false;
}

// A map the server took but cannot serve where it was told: the log and the journal say where
// it does not listen and why, once per start; a start that listens again adds nothing.
void tst_ModbusServer::serverThatCannotListenSaysWhy()
{
    QFETCH(QString, address);
    QFETCH(bool, portHeld);
    QTcpServer occupant;
    if (portHeld)
        QVERIFY(occupant.listen(QHostAddress::LocalHost, m_port));
    ModbusMapping mapping = siteMap();
    mapping.bindAddress = address;
    const QString endpoint = u"%1:%2"_s.arg(address).arg(m_port);
    const QString prefix = u"Сервер Modbus TCP не принимает подключения на %1: "_s.arg(endpoint);
    // Must be registered before the map is applied, because Qt Test matches messages as they come
    // and fails the test if this one does not. The endpoint is escaped since its dots are special
    // in a pattern, and the closing ".+" demands a reason after the colon.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^The Modbus TCP server cannot listen on "_s
                                            + QRegularExpression::escape(endpoint) + u": .+"_s));
    QVERIFY(apply(mapping));
    QCOMPARE(m_serverStates.last(), false);
    const QStringList said = systemEntriesStartingWith(prefix);
    // One start that fails gives one entry, even if the address could have been tried more than
    // once.
    QCOMPARE(said.size(), 1);
    // Why follows the place.
    QVERIFY2(said.front().size() > prefix.size(), qPrintable(said.front()));

    occupant.close();
    QVERIFY(apply(siteMap()));
    QCOMPARE(m_serverStates.last(), true);
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
    // The shorter prefix without the endpoint counts such entries for any address, so the total of
    // 1 shows that the successful start added none.
    QCOMPARE(systemEntriesStartingWith(u"Сервер Modbus TCP не принимает подключения"_s).size(), 1);
}

void tst_ModbusServer::loadServesOnlyAServableStoredMap()
{
    // Off by default: nothing stored, nothing served.
    QVERIFY(m_controller->load());
    // With nothing stored, loading still succeeds and the provider reports once that it does not
    // listen.
    QTRY_COMPARE(m_serverStates, QList<bool>{false});
    QVERIFY(!m_controller->mapping().enabled);

    ModbusMapping stored = siteMap();
    stored.items.emplace_back(10, ModbusMapping::ZoneItem(zoneB));
    // Saved through the storage directly, since the controller would refuse a map with two zones
    // at register 10.
    QVERIFY(ModbusMappingStorage(m_db.get()).save(stored));
    makeController();
    QVERIFY(!m_controller->load());
    // The map is not served, but the controller still shows it with all its items, so it can be
    // looked at and corrected.
    QCOMPARE(m_controller->mapping().items.size(), stored.items.size());
    QTest::qWait(50);
    // No state at all is reported, not even false: the provider was not started with this map.
    QVERIFY(m_serverStates.isEmpty());
    QVERIFY(!ApiTest::listensHere(m_port));
    QCOMPARE(systemEntries(u"Изменены настройки Modbus"_s), 0);

    QVERIFY(ModbusMappingStorage(m_db.get()).save(siteMap()));
    makeController();
    QVERIFY(m_controller->load());
    QTRY_COMPARE(m_serverStates, QList<bool>{true});
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
}

void tst_ModbusServer::unreadableStoredMapServesNothing_data()
{
    // The table of the stored map that cannot be read, and its column made to fail.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // Each row breaks a different table of the stored map, so a failure in any one part must stop
    // the whole map from being used.
    QTest::addRow("settings") << u"ModbusMappingStatus"_s << u"bind_address"_s;
    QTest::addRow("zones") << u"ModbusMappingZone"_s << u"uid"_s;
    QTest::addRow("properties") << u"ModbusMappingDeviceProperty"_s << u"property"_s;
    QTest::addRow("buttons") << u"ModbusMappingButton"_s << u"uid"_s;
}

void tst_ModbusServer::unreadableStoredMapServesNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QVERIFY(ModbusMappingStorage(m_db.get()).save(siteMap()));
    const SqliteFile file(m_db->filePath());
    // The count is kept for later, and must be above 0 so that there is a row whose reading can
    // fail.
    const int rows = file.value(u"SELECT count(*) FROM %1"_s.arg(table)).toInt();
    QVERIFY(rows > 0);
    // The original data moves to a column named "kept", which leaves the old name free and lets
    // the test restore everything at the end.
    QVERIFY(file.exec(u"ALTER TABLE %1 RENAME COLUMN %2 TO kept"_s.arg(table, column)));
    // The replacement column is computed when it is read, and json() raises an error on text that
    // is not JSON. Queries that name the column therefore fail, while the table and its rows stay
    // in place.
    QVERIFY(file.exec(u"ALTER TABLE %1 ADD COLUMN %2 TEXT GENERATED ALWAYS AS"
                      " (json('not json')) VIRTUAL"_s.arg(table, column)));

    makeController();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Can not execute sql"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Modbus map could not be read"_s));
    QVERIFY(!m_controller->load());
    QVERIFY(!m_controller->isLoaded());
    // Nothing of a map read in part is served or shown.
    QVERIFY(m_controller->mapping().items.empty());
    QVERIFY(!m_controller->mapping().enabled);

    // The settings shown, posted back with one change, would store the map without the
    // items that could not be read.
    ModbusMapping edited = m_controller->mapping();
    edited.deviceId = 3;
    // Until a load succeeds, every new map is refused, including the complete and valid one on the
    // next line. Saving could otherwise overwrite stored items that merely could not be read.
    QVERIFY(!m_controller->setMapping(edited));
    QVERIFY(!m_controller->setMapping(siteMap()));
    // The same number of rows as before shows that neither refused map touched the stored one.
    QCOMPARE(file.value(u"SELECT count(*) FROM %1"_s.arg(table)).toInt(), rows);
    QCOMPARE(systemEntries(u"Изменены настройки Modbus"_s), 0);
    QVERIFY(m_serverStates.isEmpty());
    QVERIFY(!ApiTest::listensHere(m_port));

    // Readable again, the whole map serves.
    QVERIFY(file.exec(u"ALTER TABLE %1 DROP COLUMN %2"_s.arg(table, column)));
    // The failing column has to be dropped first, since the original cannot take its name back
    // while that name is in use.
    QVERIFY(file.exec(u"ALTER TABLE %1 RENAME COLUMN kept TO %2"_s.arg(table, column)));
    makeController();
    QVERIFY(m_controller->load());
    QVERIFY(m_controller->isLoaded());
    // All items are back, so the failed load and the two refused maps have cost nothing of the
    // stored data.
    QCOMPARE(m_controller->mapping().items.size(), siteMap().items.size());
    QTRY_COMPARE(m_serverStates, QList<bool>{true});
    QCOMPARE(client()->holding(10, 1), Words({0x002E}));
}

TARVIK_TEST_MAIN(tst_ModbusServer)
#include "tst_modbusserver.moc"
