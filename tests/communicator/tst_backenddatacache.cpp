// The client's data cache, fed through the communicator's receive signals as the topic
// decoders feed it: replaced kinds, uid tables, merged states, faults that updates never
// remove, and the reset when the connection falls back.
#include "communicator/backenddatacache.h"

#include "manualclock.h"
#include "testcommunicator.h"

#include "tarviktest.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTranslator>

#include <functional>
#include <memory>

namespace {

// One kind of the cache: how the communicator announces two records of it (or its empty
// value), the cache signal that follows, and how many records the cache holds.
struct Kind
{
    // Names the data row in everyKindStoresAndAnnounces and appears in the failure messages of
    // resetFollowsTheStatus.
    QString name;
    // Emits the receive signal on the given communicator: two records for `empty` false, an empty
    // container or value for true. Where records carry a uid, each call draws fresh ones, so a
    // second call never hits the keys of the first.
    std::function<void(AbstractBackendCommunicator &, bool empty)> receive;
    // Bare method name without a parameter list, because spyOn compares it with
    // QMetaMethod::name().
    QByteArray signal;
    // Reads the cache anew on each call, so the same Kind can be checked before and after an
    // update.
    std::function<qsizetype(const BackendDataCache &)> stored;
    // Merged kinds keep what an update does not name; replaced kinds take the update whole.
    bool merged = false;
    // Records after a reset: -1 leaves the kind as it was.
    qsizetype afterReset = 0;
};

// Builds the payload for the signals that carry a std::vector: two default records, or none.
template<typename Record>
std::vector<Record> twoOrNone(bool empty)
{
    if (empty)
        return {};
    std::vector<Record> records(2);
    // Decided at compile time for each Record, so types without a `uid` member still compile. The
    // uids must differ: two records sharing one would collapse into a single entry in a table
    // keyed by uid, and the expected count of 2 would fail.
    if constexpr (requires(Record record) { record.uid; }) {
        for (Record &record : records)
            record.uid = QUuid::createUuid();
    }
    return records;
}

// Builds the table that drives both everyKindStoresAndAnnounces and resetFollowsTheStatus. A kind
// added here is covered by both, but the second one also has its size and its announcement totals
// written out as numbers, which must grow with the list.
QList<Kind> cacheKinds()
{
    using C = AbstractBackendCommunicator;
    using Cache = BackendDataCache;
    QList<Kind> kinds;
    // Covers kinds whose signal carries a std::vector of records. Record appears in no parameter
    // and cannot be deduced, hence the explicit `list.operator()<...>` calls below. `afterReset`
    // is left at its default of 0, so a kind with another value has to be adjusted after the call.
    const auto list = [&kinds]<typename Record>(const char *name, auto signal, const char *changed,
                                                auto getter, bool merged = false) {
        // The stored lambdas capture `signal` and `getter` by value because they outlive this
        // call. Only `kinds` is held by reference, and it is used just while the list is being
        // built.
        kinds.append({QString::fromLatin1(name),
                      [signal](C &communicator, bool empty) {
                          emit(communicator.*signal)(twoOrNone<Record>(empty));
                      },
                      changed,
                      [getter](const Cache &cache) { return qsizetype((cache.*getter)().size()); },
                      merged});
    };
    list.operator()<Model::ButtonState>("button states", &C::buttonStateListReceived,
                                        "buttonStatesChanged", &Cache::buttonStates);
    list.operator()<Model::UserInfo>("users", &C::backendUserListReceived, "usersChanged",
                                     &Cache::users);
    // The last argument marks the kind as merged: a batch touches only the uids it names. Gateway
    // states further down are the other list kind with this rule.
    list.operator()<Model::DeviceState>("device states", &C::devicesStatesReceived,
                                        "devicesStatesChanged", &Cache::deviceStates, true);
    list.operator()<Model::DeviceTypeInfo>("device types", &C::devicesTypesReceived,
                                           "devicesTypesChanged", &Cache::deviceTypes);
    list.operator()<Model::DeviceMode>("device modes", &C::devicesModesReceived,
                                       "devicesModesChanged", &Cache::deviceModes);
    list.operator()<Model::NodeDescription>("action nodes", &C::actionNodesReceived,
                                            "actionNodesChanged", &Cache::actionNodes);
    list.operator()<Model::ShopPart>("shop parts", &C::shopPartsReceived, "shopPartsChanged",
                                     &Cache::shopParts);
    list.operator()<Model::Zone>("zones", &C::zonesReceived, "zonesChanged", &Cache::zones);
    list.operator()<Model::Button>("buttons", &C::buttonsReceived, "buttonsChanged",
                                   &Cache::buttons);
    list.operator()<Model::Indicator>("indicators", &C::indicatorsReceived, "indicatorsChanged",
                                      &Cache::indicators);
    list.operator()<Model::IndicatorState>("indicator states", &C::indicatorStatesReceived,
                                           "indicatorStatesChanged", &Cache::indicatorStates);
    list.operator()<Model::DeviceDescriptor>("devices", &C::devicesReceived, "devicesChanged",
                                             &Cache::deviceDescriptors);
    list.operator()<Model::ActionBlueprint>("blueprints", &C::blueprintsReceived,
                                            "blueprintsChanged", &Cache::blueprints);
    list.operator()<Model::ScheduleDay>("schedule days", &C::schedulesReceived,
                                        "schedulesChanged", &Cache::scheduleDays);
    list.operator()<Model::ImageItem>("image items", &C::imageItemsReceived, "imageItemsChanged",
                                      &Cache::imageItems);
    list.operator()<Model::DevicePowerOnInfo>("power-on statistics",
                                              &C::powerOnStatisticsReceived,
                                              "powerOnStatisticsChanged",
                                              &Cache::powerOnStatistics);
    list.operator()<Model::View3DCameraPoint>("camera points", &C::view3DCameraPointsReceived,
                                              "view3DCameraPointsChanged",
                                              &Cache::view3DCameraPoints);
    // Camera points survive a reset. This line changes whichever kind was appended last, so it has
    // to stay directly behind the camera points entry; a kind inserted between them would take the
    // -1 instead.
    kinds.last().afterReset = -1;
    list.operator()<Model::DeviceTypeInfo>("gateway types", &C::routerDevicesTypesReceived,
                                           "routerDevicesTypesChanged", &Cache::routerDeviceTypes);
    list.operator()<Model::DeviceDescriptor>("gateways", &C::routerDevicesReceived,
                                             "routerDevicesChanged", &Cache::routerDevices);
    list.operator()<Model::DeviceState>("gateway states", &C::routerDevicesStatesReceived,
                                        "routerDevicesStatesChanged", &Cache::routerDeviceStates,
                                        true);
    list.operator()<Model::ActiveAction>("active actions", &C::activeActionsReceived,
                                         "activeActionsChanged", &Cache::activeActions);
    list.operator()<Model::ZoneState>("zone states", &C::zoneStatesReceived, "zoneStatesChanged",
                                      &Cache::zoneStates);

    // Written out by hand because the signal carries a QMap and not a vector. The keys are random,
    // so a repeated receive adds two more entries, as the merged flag expects.
    kinds.append({"faults",
                  [](C &communicator, bool empty) {
                      QMap<QUuid, Model::Fault> faults;
                      if (!empty) {
                          faults.insert(QUuid::createUuid(), Model::Fault());
                          faults.insert(QUuid::createUuid(), Model::Fault());
                      }
                      emit communicator.faultsReceived(faults);
                  },
                  "faultsChanged", [](const Cache &cache) { return cache.faults().size(); }, true});
    // The codes 0 and 1 are the same on each receive, and the kind is replaced whole, so a repeat
    // still leaves 2. After a reset the table is not empty but holds the 11 default texts that
    // defaultFaultTexts checks one by one. `false` is spelled out only to reach the `afterReset`
    // position behind it.
    kinds.append({"fault codes",
                  [](C &communicator, bool empty) {
                      QHash<int, QString> codes;
                      if (!empty)
                          codes = {{0, "fine"}, {1, "broken"}};
                      emit communicator.faultCodesReceived(codes);
                  },
                  "faultCodesChanged", [](const Cache &cache) { return cache.faultCodes().size(); },
                  false, 11});
    // The single-value kinds count their list members, or 1 for a value set.
    kinds.append({"3D bundle",
                  [](C &communicator, bool empty) {
                      Model::View3DBundle bundle;
                      if (!empty)
                          bundle.items.resize(2);
                      emit communicator.view3DBundleReceived(bundle);
                  },
                  "view3DBundleChanged",
                  [](const Cache &cache) { return qsizetype(cache.view3DBundle().items.size()); }});
    // One list member stands in for the whole settings value: two elements when filled, none in a
    // default-constructed Settings.
    kinds.append({"settings",
                  [](C &communicator, bool empty) {
                      Model::Settings settings;
                      if (!empty)
                          settings.mrf.resize(2);
                      emit communicator.settingsReceived(settings);
                  },
                  "settingsChanged",
                  [](const Cache &cache) { return qsizetype(cache.settings().mrf.size()); }});
    kinds.append({"system time",
                  [](C &communicator, bool empty) {
                      Model::TimeInfo info;
                      if (!empty)
                          info.timezonesList = {"Europe/Berlin", "UTC"};
                      emit communicator.systemTimeReceived(info);
                  },
                  "systemTimeChanged",
                  [](const Cache &cache) { return qsizetype(cache.timeInfo().timezonesList.size()); }});
    // A time has no members to count, so a set one is reported as 2 and a null one as 0. That lets
    // it pass through the same checks as the kinds that receive two records.
    kinds.append({"server time",
                  [](C &communicator, bool empty) {
                      emit communicator.timeReceived(
                              empty ? QDateTime() : QDateTime::currentDateTimeUtc());
                  },
                  "timeChanged",
                  [](const Cache &cache) { return qsizetype(cache.time().isNull() ? 0 : 2); }});
    return kinds;
}

// Finds a signal by name at run time, since the cache's signals have different signatures and
// could not share one typed pointer field in Kind.
std::unique_ptr<QSignalSpy> spyOn(const QObject *object, const QByteArray &name)
{
    const QMetaObject *meta = object->metaObject();
    // Starting at methodOffset() limits the search to methods declared by the object's own class;
    // inherited signals such as destroyed() are not found.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == name)
            return std::make_unique<QSignalSpy>(object, method);
    }
    // A misspelt name aborts the whole test run instead of failing one row. qFatal does not
    // return, so no return value is needed after it.
    qFatal("no signal %s", name.constData());
}

Model::DeviceState deviceState(const QUuid &uid, const QVariantMap &state)
{
    return Model::DeviceState(uid, state);
}

} // namespace

// Lets a Kind travel through QTest's data table, from addColumn to QFETCH. The macro has to stand
// outside the namespace and before the first use of the type.
Q_DECLARE_METATYPE(Kind)

class TestBackendDataCache : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around each test function and again around each data row, so
    // every row starts with a fresh communicator and an unfilled cache.
    void init();
    void cleanup();

    void everyKindStoresAndAnnounces_data();
    void everyKindStoresAndAnnounces();
    void uidTablesKeepTheLaterRecord();
    void stateBatchReplacesWholeStates_data();
    void stateBatchReplacesWholeStates();
    void faultsAreNeverRemovedByAnUpdate();
    void resetFollowsTheStatus();
    void defaultFaultTexts_data();
    void defaultFaultTexts();
    void timesBeforeAnyReply();

private:
    // Declared before the communicator, which is constructed on a reference to it: members are
    // destroyed in reverse order, so the clock goes last here just as in cleanup().
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TestCommunicator> m_communicator;
};

void TestBackendDataCache::init()
{
    m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    m_clock->release(); // the communicator's send retries return at once
    m_communicator = std::make_unique<TestCommunicator>(nullptr, *m_clock);
}

void TestBackendDataCache::cleanup()
{
    // The communicator goes first, while the clock it was given still exists.
    m_communicator.reset();
    m_clock.reset();
}

void TestBackendDataCache::everyKindStoresAndAnnounces_data()
{
    QTest::addColumn<Kind>("kind");
    for (const Kind &kind : cacheKinds())
        QTest::addRow("%s", qPrintable(kind.name)) << kind;
}

void TestBackendDataCache::everyKindStoresAndAnnounces()
{
    QFETCH(Kind, kind);
    const BackendDataCache &cache = m_communicator->cache();
    // The spy has to exist before the first receive, or that announcement would be missed and the
    // counts below would be one short.
    const auto spy = spyOn(&cache, kind.signal);

    kind.receive(*m_communicator, false);
    QCOMPARE(kind.stored(cache), 2);
    QCOMPARE(spy->size(), 1);

    // Nothing is compared: a repeat is announced again, and merged kinds add to their table.
    kind.receive(*m_communicator, false);
    QCOMPARE(spy->size(), 2);
    // For a merged kind the second receive brings two new keys, giving 2 + 2 = 4. A replaced kind
    // holds just the latest two.
    QCOMPARE(kind.stored(cache), kind.merged ? 4 : 2);

    // An empty update empties a replaced kind and is still announced.
    kind.receive(*m_communicator, true);
    QCOMPARE(spy->size(), 3);
    // An empty update names no key, so the merged table stays at 4.
    QCOMPARE(kind.stored(cache), kind.merged ? 4 : 0);
}

void TestBackendDataCache::uidTablesKeepTheLaterRecord()
{
    const QUuid uid = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // Three records for two uids: `uid` arrives with 0 and later with 1, so the table ends with
    // two entries and `uid` at 1.
    emit m_communicator->buttonStateListReceived(
            {Model::ButtonState(uid, 0), Model::ButtonState(other, 1), Model::ButtonState(uid, 1)});
    emit m_communicator->devicesModesReceived({Model::DeviceMode(uid, Model::DeviceMode::Manual),
                                               Model::DeviceMode(uid, Model::DeviceMode::Auto)});
    const BackendDataCache &cache = m_communicator->cache();
    QCOMPARE(cache.buttonStates().size(), 2);
    QCOMPARE(cache.buttonStates().value(uid).state, std::optional<int>(1));
    QCOMPARE(cache.deviceModes().size(), 1);
    QCOMPARE(cache.deviceModes().value(uid).mode, Model::DeviceMode::Auto);

    // A new list rebuilds the table: uids it leaves out are gone.
    emit m_communicator->buttonStateListReceived({Model::ButtonState(other, 0)});
    // `uid` was in the table a moment ago and is absent from this list, so only `other` may be
    // left.
    QCOMPARE(cache.buttonStates().keys(), QList<QUuid>{other});
}

void TestBackendDataCache::stateBatchReplacesWholeStates_data()
{
    QTest::addColumn<bool>("gateways");
    QTest::addRow("devices") << false;
    QTest::addRow("gateways") << true;
}

void TestBackendDataCache::stateBatchReplacesWholeStates()
{
    QFETCH(bool, gateways);
    const BackendDataCache &cache = m_communicator->cache();
    // Both state tables are held to the same rule, so one test body serves both; the data row
    // picks the signal here and the matching getter and cache signal below.
    const auto receive = [&](const std::vector<Model::DeviceState> &states) {
        if (gateways)
            emit m_communicator->routerDevicesStatesReceived(states);
        else
            emit m_communicator->devicesStatesReceived(states);
    };
    // Returns a copy of the table as it is at the time of the call, so it must be called again
    // after each receive.
    const auto stored = [&] { return gateways ? cache.routerDeviceStates() : cache.deviceStates(); };
    const auto spy = spyOn(&cache, gateways ? "routerDevicesStatesChanged" : "devicesStatesChanged");

    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Two keys for `a` make a merge visible: were the later batch merged key by key, "power" would
    // survive in it.
    receive({deviceState(a, {{"power", 1}, {"level", 50}}), deviceState(b, {{"power", 0}})});
    // The same uid twice in one batch: the record with level 80 comes later and wins over 70.
    const std::vector<Model::DeviceState> batch{deviceState(a, {{"level", 70}}),
                                                deviceState(a, {{"level", 80}})};
    receive(batch);

    QCOMPARE(stored().size(), 2);
    QCOMPARE(stored().value(a).state, (QVariantMap{{"level", 80}})); // not merged key by key
    // `b` is not named in the second batch and keeps its state, which is what sets this kind apart
    // from a replaced one.
    QCOMPARE(stored().value(b).state, (QVariantMap{{"power", 0}}));
    // One announcement per batch, not per record: two receives, two signals.
    QCOMPARE(spy->size(), 2);
    // The first signal argument is the full table after the update. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the template type.
    QCOMPARE((spy->last().at(0).value<QHash<QUuid, Model::DeviceState>>()), stored());
    // `changed` is the batch as received, duplicates included.
    QCOMPARE(spy->last().at(1).value<std::vector<Model::DeviceState>>(), batch);
}

void TestBackendDataCache::faultsAreNeverRemovedByAnUpdate()
{
    const BackendDataCache &cache = m_communicator->cache();
    const auto spy = spyOn(&cache, "faultsChanged");
    const QUuid broken = QUuid::createUuid();
    const QUuid healed = QUuid::createUuid();
    const Model::Fault communication(broken, {}, Model::Fault::FaultCommunication, 0);
    const Model::Fault none(healed, {}, Model::Fault::FaultNone, 0);

    emit m_communicator->faultsReceived({{broken, communication}});
    emit m_communicator->faultsReceived({{healed, none}});
    // A code 0 entry is stored like any other, and the earlier key stays.
    QCOMPARE(cache.faults().size(), 2);
    QCOMPARE(cache.faults().value(healed).errorCode, Model::Fault::FaultNone);

    // An empty update leaves both entries in place and is announced all the same, with the full
    // table first and an empty map of changes second.
    emit m_communicator->faultsReceived({});
    QCOMPARE(cache.faults().size(), 2);
    QCOMPARE(spy->size(), 3);
    QCOMPARE((spy->last().at(0).value<QMap<QUuid, Model::Fault>>()), cache.faults());
    QVERIFY((spy->last().at(1).value<QMap<QUuid, Model::Fault>>().isEmpty()));

    // A fault ends by being overwritten with FaultNone under the same key. The entry remains, so
    // code that reads this table must look at errorCode and not at whether the key exists.
    const Model::Fault fixed(broken, {}, Model::Fault::FaultNone, 0);
    emit m_communicator->faultsReceived({{broken, fixed}});
    QCOMPARE(cache.faults().size(), 2);
    QCOMPARE(cache.faults().value(broken).errorCode, Model::Fault::FaultNone);
}

void TestBackendDataCache::resetFollowsTheStatus()
{
    const BackendDataCache &cache = m_communicator->cache();
    const QList<Kind> kinds = cacheKinds();
    // Pins the list size that the totals 27 and 54 below rest on: 28 kinds, less the camera points
    // that a reset leaves alone.
    QCOMPARE(kinds.size(), 28);
    // The connection is brought up before the tables are filled, because entering Connecting
    // resets the cache and would wipe records received earlier.
    m_communicator->setStatus(AbstractBackendCommunicator::Connecting);
    m_communicator->setStatus(AbstractBackendCommunicator::Connected);
    for (const Kind &kind : kinds)
        kind.receive(*m_communicator, false);

    // Created after the filling, so the counts start at zero and include only what the status
    // changes cause. The order matches `kinds`, and the loop below relies on that to pair them by
    // index.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const Kind &kind : kinds)
        spies.push_back(spyOn(&cache, kind.signal));
    // Sums over all spies since their creation. Nothing is cleared between steps, so the totals
    // are cumulative.
    const auto announced = [&] {
        int count = 0;
        for (const auto &spy : spies)
            count += spy->size();
        return count;
    };

    struct Step
    {
        AbstractBackendCommunicator::Status status;
        // Running total after this step, not the number of signals the step adds: 27, then 27 + 0,
        // then 27 + 27 = 54.
        int announced;
    };
    // Connecting after Connected resets 27 kinds; a status change to Connected leaves all;
    // Disconnected resets them again.
    const Step steps[] = {{AbstractBackendCommunicator::Connecting, 27},
                          {AbstractBackendCommunicator::Connected, 27},
                          {AbstractBackendCommunicator::Disconnected, 54}};
    for (const Step &step : steps) {
        m_communicator->setStatus(step.status);
        QCOMPARE(announced(), step.announced);
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            const Kind &kind = kinds[i];
            // Camera points keep the two records received above, fault codes go from 2 to the 11
            // defaults, and the others drop to 0. Nothing is received between the steps, so the
            // same values hold after all three.
            const qsizetype expected = kind.afterReset < 0 ? 2 : kind.afterReset;
            QVERIFY2(kind.stored(cache) == expected, qPrintable(kind.name));
            // A kind that the reset leaves alone must also stay silent, not merely keep its
            // records.
            if (kind.afterReset < 0)
                QVERIFY2(spies[size_t(i)]->isEmpty(), qPrintable(kind.name));
        }
    }
    // The reset's state tables were announced with empty `all` and `changed`.
    const auto deviceStates = spyOn(&cache, "devicesStatesChanged");
    // The tables have been empty since the Disconnected step, yet this reset announces them once
    // more: a reset does not check whether there was anything to drop.
    m_communicator->setStatus(AbstractBackendCommunicator::Connecting);
    QCOMPARE(deviceStates->size(), 1);
    QVERIFY((deviceStates->first().at(0).value<QHash<QUuid, Model::DeviceState>>().isEmpty()));
    QVERIFY(deviceStates->first().at(1).value<std::vector<Model::DeviceState>>().empty());
}

void TestBackendDataCache::defaultFaultTexts_data()
{
    // False runs without a translator, so the Russian source texts are expected; true loads the
    // English catalogue first.
    QTest::addColumn<bool>("english");
    // The position in the list is the fault code, starting with 0 for normal operation, so the
    // order of the texts matters.
    QTest::addColumn<QStringList>("texts");

    QTest::addRow("source texts")
            << false
            << QStringList{"Нормальная работа", "Ошибка связи", "Потеря питания",
                           "Неисправность устройства", "Ненормированное потребление",
                           "Некорректная конфигурация", "Повторный адрес", "Не выбран шлюз",
                           "Поврежденный ответ", "Шлюз отключен", "Ошибка авторизации"};
    // The client's own catalogue, whose text for a missing gateway differs from the server's.
    QTest::addRow("English catalogue")
            << true
            << QStringList{"Normal operation", "Communication error", "Power loss",
                           "Device failure", "Irregular power usage", "Invalid configuration",
                           "Duplicate address", "No gateway", "Corrupt response",
                           "Gateway disconnected", "Authorization error"};
}

void TestBackendDataCache::defaultFaultTexts()
{
    QFETCH(bool, english);
    QFETCH(QStringList, texts);

    QTranslator translator;
    if (english) {
        // The catalogue has to be installed before the status change below, because the texts are
        // produced during the reset.
        QVERIFY(translator.load(u":/i18n/tarvik_communicator_en.qm"_qs));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    const BackendDataCache &cache = m_communicator->cache();
    // Holds only because init() made a new communicator for this row; any earlier reset would have
    // filled the table.
    QVERIFY(cache.faultCodes().isEmpty()); // none before the first reset
    m_communicator->setStatus(AbstractBackendCommunicator::Connecting);
    // The catalogue is needed only while the reset runs. The comparisons below still expect
    // English after its removal, so the cache must hold finished strings and not translate on
    // reading.
    if (english)
        QCoreApplication::removeTranslator(&translator);

    // Together with the loop this demands exactly the codes 0 to 10: a missing, shifted or
    // additional code fails.
    QCOMPARE(cache.faultCodes().size(), texts.size());
    for (int code = 0; code < texts.size(); ++code)
        QCOMPARE(cache.faultCodes().value(code), texts[code]);
}

void TestBackendDataCache::timesBeforeAnyReply()
{
    const BackendDataCache &cache = m_communicator->cache();
    // The server time stays null until a reply arrives, whereas the system time below starts with
    // usable defaults: zone UTC, ntp off, no list of zones and a valid time. A reader can
    // therefore detect a missing reply from time(), but not from the validity of timeInfo().time.
    QVERIFY(cache.time().isNull());
    QCOMPARE(cache.timeInfo().timezone, QStringLiteral("UTC"));
    QVERIFY(!cache.timeInfo().ntp);
    QVERIFY(cache.timeInfo().timezonesList.empty());
    QVERIFY(cache.timeInfo().time.isValid());
}

TARVIK_TEST_MAIN(TestBackendDataCache)
#include "tst_backenddatacache.moc"
