// The plan indicators fed through the in-process communicator: rows under the current
// user's whitelist, their roles and displayed text, indicator state overrides announcing
// only the roles they touch, device values, placement of a new indicator with its callback
// held until its row exists, and the edits as the requests they send.
#include "clientmodelfixture.h"
#include "modelnotifications.h"

#include "communicator/jsonbackendcommunicator.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapidevicetypeinfo.h"
#include "conversion/jsonapiindicator.h"
#include "models/indicatorslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <cmath>
#include <memory>

using Roles = IndicatorsListModel::Roles;

namespace {

// The three uid helpers give each kind of object its own leading value, so an indicator, a part
// and a device with the same small number never share a uid. indicatorUid(5) starts with 1d000005,
// deviceUid(5) with de000005.
QUuid indicatorUid(quint32 number)
{
    return QUuid(0x1d000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid partUid(quint32 number)
{
    return QUuid(0x9a000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid deviceUid(quint32 number)
{
    return QUuid(0xde000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Builds a plain indicator without a display value. The type and opacity stay at the struct's
// defaults, which the tests below see as type 0 and opacity 1. The number goes into both uid and
// label, so a test can expect "Label 1" for indicatorUid(1). The rect is copied field by field
// without normalising, so a negative width or height reaches the record as given.
Model::Indicator indicator(quint32 number, quint32 part = 1,
                           const QRectF &rect = QRectF(0, 0, 100, 100))
{
    Model::Indicator result;
    result.uid = indicatorUid(number);
    result.partUid = partUid(part);
    result.label = QStringLiteral("Label %1").arg(number);
    result.icon = QStringLiteral("bulb");
    result.x = rect.x();
    result.y = rect.y();
    result.width = rect.width();
    result.height = rect.height();
    result.textColor = QStringLiteral("#112233");
    result.iconColor = QStringLiteral("#445566");
    return result;
}

// The display is set whatever the type is. displayedText passes type 0 here to get a text
// indicator that still names a device, which must show its label and not the device's value.
Model::Indicator valueIndicator(quint32 number, quint32 device, const QString &property,
                                uint32_t type = IndicatorsListModel::ValueType)
{
    Model::Indicator result = indicator(number);
    result.indicatorType = type;
    result.displayValue = Model::Indicator::DisplayValue{deviceUid(device), property};
    return result;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and around each row of its data
// table, while one instance of this class serves the whole run. Anything kept in a member
// therefore has to be reset in cleanup(). The communicator, the users and the script engine come
// from the fixture. QObject has to stay the first base, as moc requires.
class tst_IndicatorsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oldNegativeSizesShownAsZero();

    void rolesOfARow();
    void whitelist_data();
    void whitelist();
    void whitelistChangeRefilters();
    void displayedText_data();
    void displayedText();
    void deviceValuesAnnounceTheText();
    void removedDeviceShowsNoValue();
    void unitOfADescription_data();
    void unitOfADescription();
    void stateOverrides();
    void droppedStateUnsetsOnlyWhatWasSet();
    void statesBeforeIndicators();

    void addIndicatorPlacement_data();
    void addIndicatorPlacement();
    void addIndicatorDefaultsAndCallback();
    void changeIndicator_data();
    void changeIndicator();
    void movesAndRemoval();

private:
    // Reads through data() as a view would. A row past the end is a legal argument: rolesOfARow
    // asks for row 2 of a two-row model and expects an invalid variant.
    QVariant role(int row, int role) const
    {
        return m_indicators->data(m_indicators->index(row, 0), role);
    }
    // The records pass through the same JSON conversion that real messages use. A call stands for
    // the server's full list: to add a row, a test publishes the old indicators again together
    // with the new one.
    void publishIndicators(const std::vector<Model::Indicator> &indicators)
    {
        m_comm->publish("indicators", entities(indicators, JsonAPI::Indicator::toVariant));
    }
    // This too is a full list: an indicator left out of it loses its overrides, as
    // droppedStateUnsetsOnlyWhatWasSet checks. A NaN can't travel this way, so stateOverrides
    // calls the model's slot for that case.
    void publishStates(const std::vector<Model::IndicatorState> &states)
    {
        m_comm->publish("indicator_states", entities(states, JsonAPI::IndicatorState::toVariant));
    }
    // The state of a device the server has: its descriptor joins the published devices, of a
    // sensor type whose "reading" names no unit and whose "temperature" is in °C.
    void publishDevice(quint32 device, const QVariantMap &state)
    {
        // The descriptors go out the first time a device number is used, and before its state. A
        // second call for the same device publishes the state alone, which matters to the tests
        // that count change notifications.
        if (!m_devices.contains(device)) {
            m_devices.insert(device);
            publishDevices();
        }
        m_comm->publish("device_states",
                        entities(std::vector<Model::DeviceState>{{deviceUid(device), state}},
                                 JsonAPI::DeviceState::toVariant));
    }
    // Publishes the sensor type and then a descriptor for every number in m_devices. A test can
    // take a number out of the set and call this again to play a server that has removed the
    // device.
    void publishDevices()
    {
        Model::DeviceTypeInfo sensor{QUrl(QStringLiteral("Sensor.qml"))};
        // The unit is read from the description: "Температура, °C" ends in a comma, a space and a
        // unit, while "Показание" has no comma and so gives none.
        for (const auto &[name, description] :
             {std::pair{"reading", "Показание"}, std::pair{"temperature", "Температура, °C"}}) {
            Model::DeviceTypeInfo::Parameter field;
            field.identificator = QString::fromUtf8(name);
            field.description = QString::fromUtf8(description);
            sensor.state.push_back(field);
        }
        m_comm->publish("device_types/ru_RU", entities(std::vector<Model::DeviceTypeInfo>{sensor},
                                                       JsonAPI::DeviceTypeInfo::toVariant));
        std::vector<JsonAPI::Entity> devices;
        // as_const keeps the range loop from detaching the set. A QSet has no defined order, so
        // the descriptors may go out in any order and no test may depend on it.
        for (quint32 number : std::as_const(m_devices)) {
            // The URL is the link between device and type: it must equal the one given to the
            // sensor type above, or the unit of "temperature" could not be found for this device.
            const Model::DeviceDescriptor descriptor(QUrl(QStringLiteral("Sensor.qml")),
                                                     deviceUid(number), QUuid(), 1,
                                                     Model::TypedValue::fromInteger(number), {},
                                                     QUuid());
            devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                    descriptor, JsonBackendCommunicator::clientVersion())));
        }
        m_comm->publish("devices", devices);
    }

    // Declared before the tester that watches it, so that the tester is destroyed first even
    // without cleanup().
    std::unique_ptr<IndicatorsListModel> m_indicators;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // The device numbers the server is said to have. publishDevice() adds to it;
    // removedDeviceShowsNoValue() takes one out by hand.
    QSet<quint32> m_devices;
};

void tst_IndicatorsListModel::init()
{
    // The model needs the communicator and the users at construction, so the client is started
    // first. It is connected last, so that the model and its tester are already in place when the
    // first data arrives.
    startClient();
    m_indicators = std::make_unique<IndicatorsListModel>(m_comm.get(), m_users.get());
    // The tester follows the model's signals and checks that rows and indexes stay consistent
    // through each change. In QtTest mode a broken rule fails the running test, so every test here
    // also checks the model's signalling.
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_indicators.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    connectClient();
}

void tst_IndicatorsListModel::cleanup()
{
    // Without this the next test's publishDevice() would take its device for known and skip the
    // descriptors, although that test starts with a new client.
    m_devices.clear();
    // Teardown runs in the reverse order of init(): the tester refers to the model, and the model
    // was given raw pointers to the communicator and the users that the fixture holds.
    m_tester.reset();
    m_indicators.reset();
    stopClient();
}

void tst_IndicatorsListModel::rolesOfARow()
{
    // The names are compared by position from 257, which is Qt::UserRole + 1. This pins the
    // numbers that the notification tests spell out: "visible" is 260, "opacity" 261, "text" 264,
    // "icon" 265, "textColor" 270 and "iconColor" 271. A role inserted in the middle would shift
    // those after it and break these expectations.
    const QHash<int, QByteArray> names = m_indicators->roleNames();
    const QList<QByteArray> expected{
            "uid",    "partUid", "indicatorType", "visible",     "opacity",
            "defaultOpacity", "label", "text",    "icon",        "x",
            "y",      "width",   "height",        "textColor",   "iconColor",
            "valueDevice", "valueProperty", "sort", "horizontalAlignment"};
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected[i]);

    Model::Indicator full = indicator(1, 1, QRectF(1.5, 2, 30, 40));
    full.opacity = 0.5;
    full.horizontalAlignment = 2;
    // The second indicator names device 7, which is not published here. Its device and property
    // roles come from the indicator's own record, so they are readable all the same.
    publishIndicators({full, valueIndicator(2, 7, QStringLiteral("temperature"))});
    QCOMPARE(m_indicators->rowCount(), 2);
    QCOMPARE(role(0, Roles::UidRole).toString(), indicatorUid(1).toString());
    QCOMPARE(role(0, Roles::PartUidRole).toString(), partUid(1).toString());
    QCOMPARE(role(0, Roles::IndicatorTypeRole).toInt(), 0);
    QCOMPARE(role(0, Roles::VisibleRole).toBool(), true);
    // Without a state override the shown opacity and the default one agree. stateOverrides covers
    // the case where they part.
    QCOMPARE(role(0, Roles::OpacityRole).toDouble(), 0.5);
    QCOMPARE(role(0, Roles::DefaultOpacityRole).toDouble(), 0.5);
    QCOMPARE(role(0, Roles::LabelRole).toString(), QStringLiteral("Label 1"));
    QCOMPARE(role(0, Roles::TextRole).toString(), QStringLiteral("Label 1"));
    QCOMPARE(role(0, Roles::IconRole).toString(), QStringLiteral("bulb"));
    QCOMPARE(role(0, Roles::XRole).toDouble(), 1.5);
    QCOMPARE(role(0, Roles::YRole).toDouble(), 2.0);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 30.0);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 40.0);
    QCOMPARE(role(0, Roles::TextColorRole).value<QColor>(), QColor(0x11, 0x22, 0x33));
    QCOMPARE(role(0, Roles::IconColorRole).value<QColor>(), QColor(0x44, 0x55, 0x66));
    // An indicator without a display gives invalid variants here, not empty strings.
    QVERIFY(!role(0, Roles::ValueDeviceRole).isValid());
    QVERIFY(!role(0, Roles::ValuePropertyRole).isValid());
    // The sort key is the part's uid, a colon and the label, so sorting by it keeps the indicators
    // of one part together and orders them by label within it.
    QCOMPARE(role(0, Roles::SortRole).toString(),
             partUid(1).toString() + QStringLiteral(":Label 1"));
    QCOMPARE(role(0, Roles::HorizontalAlignmentRole).toUInt(), 2u);
    QCOMPARE(role(1, Roles::ValueDeviceRole).toString(), deviceUid(7).toString());
    QCOMPARE(role(1, Roles::ValuePropertyRole).toString(), QStringLiteral("temperature"));
    // Unknown input gives an invalid variant: first a role one past the last, then a row one past
    // the last. An item also reports no child rows, since the list is flat.
    QVERIFY(!role(0, Roles::HorizontalAlignmentRole + 1).isValid());
    QVERIFY(!role(2, Roles::UidRole).isValid());
    QCOMPARE(m_indicators->rowCount(m_indicators->index(0, 0)), 0);
}

void tst_IndicatorsListModel::whitelist_data()
{
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QList<int>>("allowed");
    QTest::addColumn<int>("rows");

    // A user without a whitelist and a user with an empty one are opposite cases: the first sees
    // all 3 indicators, the second none. Treating an empty list as "not set" would show everything
    // to a user who may see nothing.
    QTest::addRow("no whitelist: all") << false << QList<int>() << 3;
    QTest::addRow("one listed") << true << QList<int>{2} << 1;
    QTest::addRow("present but empty: none") << true << QList<int>() << 0;
}

void tst_IndicatorsListModel::whitelist()
{
    QFETCH(bool, restricted);
    QFETCH(QList<int>, allowed);
    QFETCH(int, rows);
    const std::optional<QSet<QUuid>> whitelist = whitelistOf(restricted, allowed, indicatorUid);
    // The whitelist is in force before the indicators arrive, so this covers filtering on arrival.
    // whitelistChangeRefilters covers the other order.
    publishUsers(whitelist);
    publishIndicators({indicator(1), indicator(2), indicator(3)});
    QCOMPARE(m_indicators->rowCount(), rows);
    if (rows == 1)
        QCOMPARE(role(0, Roles::UidRole).toString(), indicatorUid(2).toString());
}

void tst_IndicatorsListModel::whitelistChangeRefilters()
{
    // The indicators are published just once. For both rows to come back when the whitelist is
    // lifted, the model must still be able to reach those it had filtered out.
    publishIndicators({indicator(1), indicator(2)});
    publishUsers(QSet<QUuid>());
    QCOMPARE(m_indicators->rowCount(), 0);
    publishUsers(std::nullopt);
    QCOMPARE(m_indicators->rowCount(), 2);
}

void tst_IndicatorsListModel::displayedText_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QVariant>("value"); // invalid: the device has no such property
    QTest::addColumn<QVariant>("stateText"); // invalid: no override
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("property"); // "reading" when not given

    // A default-constructed QVariant is invalid, which the test reads as "not given" in the value
    // and stateText columns.
    const QVariant none;
    QTest::addRow("value: a number") << 1u << QVariant(21.5) << none << "21.5" << QString();
    QTest::addRow("value: a number in its unit")
            << 1u << QVariant(21.5) << none << "21.5 °C" << QStringLiteral("temperature");
    // Zero is a value like any other: it must not be mistaken for a missing one and lose its text
    // or its unit.
    QTest::addRow("value: zero in its unit")
            << 1u << QVariant(0) << none << "0 °C" << QStringLiteral("temperature");
    QTest::addRow("value: a map takes no unit")
            << 1u << QVariant(QVariantMap{{"a", 1}}) << none << R"({"a":1})"
            << QStringLiteral("temperature");
    QTest::addRow("value: none, and so no unit")
            << 1u << none << none << "" << QStringLiteral("temperature");
    QTest::addRow("value: the state's text takes no unit")
            << 1u << QVariant(21.5) << QVariant(QStringLiteral("Alarm")) << "Alarm"
            << QStringLiteral("temperature");
    QTest::addRow("text type: the label takes no unit")
            << 0u << QVariant(21.5) << none << "Label 1" << QStringLiteral("temperature");
    QTest::addRow("value: a text") << 1u << QVariant(QStringLiteral("open")) << none << "open" << QString();
    QTest::addRow("value: a map as compact JSON")
            << 1u << QVariant(QVariantMap{{"a", 1}, {"b", QStringLiteral("x")}}) << none
            << R"({"a":1,"b":"x"})" << QString();
    QTest::addRow("value: a list as compact JSON")
            << 1u << QVariant(QVariantList{1, 2}) << none << "[1,2]" << QString();
    QTest::addRow("value: unknown property gives empty") << 1u << none << none << "" << QString();
    QTest::addRow("value: the state's text wins")
            << 1u << QVariant(QVariantMap{{"a", 1}}) << QVariant(QStringLiteral("Alarm"))
            << "Alarm" << QString();
    QTest::addRow("text type with a display: the label")
            << 0u << QVariant(21.5) << none << "Label 1" << QString();
    QTest::addRow("text type: the state's text wins")
            << 0u << QVariant(21.5) << QVariant(QStringLiteral("Alarm")) << "Alarm" << QString();
}

void tst_IndicatorsListModel::displayedText()
{
    QFETCH(uint, type);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stateText);
    QFETCH(QString, text);
    QFETCH(QString, property);
    // The default is filled in here, so the rows that don't care about units can leave the column
    // empty and get a property without one.
    if (property.isEmpty())
        property = QStringLiteral("reading");
    // The unrelated entry keeps the device's state from being empty. When the value is invalid,
    // the case is thus a known device that lacks this one property, not a device without any
    // state.
    QVariantMap state{{QStringLiteral("other"), 0}};
    if (value.isValid())
        state.insert(property, value);
    // Device and override are published before the indicator, so the text must be right as soon as
    // the row appears, with no later change to correct it.
    publishDevice(7, state);
    if (stateText.isValid()) {
        Model::IndicatorState override(indicatorUid(1));
        override.text = stateText.toString();
        publishStates({override});
    }
    publishIndicators({valueIndicator(1, 7, property, type)});
    QCOMPARE(role(0, Roles::TextRole).toString(), text);
}

// The server removes a device (its zone went): the cache keeps its last state, and the
// indicator that showed it shows no value from then on, announced once; a later state of the
// other device leaves it so.
void tst_IndicatorsListModel::removedDeviceShowsNoValue()
{
    publishDevice(7, {{QStringLiteral("reading"), 9}});
    publishDevice(8, {{QStringLiteral("reading"), 4}});
    publishIndicators({valueIndicator(1, 7, QStringLiteral("reading")),
                       valueIndicator(2, 8, QStringLiteral("reading"))});
    QCOMPARE(role(0, Roles::TextRole).toString(), QStringLiteral("9"));
    // The log starts after the setup, so the lines compared below belong to the removal alone.
    ModelNotifications log(m_indicators.get());
    // Device 7 leaves the descriptor list while no new state is sent. The single announcement of
    // row 0 with role 264, "text", therefore comes from the device list itself.
    m_devices.remove(7);
    publishDevices();
    QCOMPARE(log.lines, QStringList{"change 0 1 [264]"});
    QCOMPARE(role(0, Roles::TextRole).toString(), QString());
    QCOMPARE(role(1, Roles::TextRole).toString(), QStringLiteral("4"));
    log.lines.clear();
    // Device 8 is still in the set, so this sends its state and no descriptors, and accounts for
    // the first of the two lines expected below.
    publishDevice(8, {{QStringLiteral("reading"), 5}});
    // The state of device 7 is published directly because publishDevice(7) would put the number
    // back into the set and send its descriptor, which would bring the device back. The value 10
    // must not show. The second line for row 1 comes from this update, although it doesn't mention
    // device 8.
    m_comm->publish("device_states",
                    entities(std::vector<Model::DeviceState>{
                                     {deviceUid(7), {{QStringLiteral("reading"), 10}}}},
                             JsonAPI::DeviceState::toVariant));
    QCOMPARE(role(0, Roles::TextRole).toString(), QString());
    // Each state update announces the row of the device that is there, and only that one.
    QCOMPARE(log.lines, (QStringList{"change 1 1 [264]", "change 1 1 [264]"}));
    // The indicators published again: still none.
    publishIndicators({valueIndicator(1, 7, QStringLiteral("reading")),
                       valueIndicator(2, 8, QStringLiteral("reading"))});
    QCOMPARE(role(0, Roles::TextRole).toString(), QString());
    QCOMPARE(role(1, Roles::TextRole).toString(), QStringLiteral("5"));
}

void tst_IndicatorsListModel::unitOfADescription_data()
{
    // The cases pin the rule: the unit is what follows the last comma that has a space after it.
    // "Мощность, сессия, Вт-ч" gives "Вт-ч" and not "сессия, Вт-ч", while the comma in "1,2"
    // doesn't count. With no such comma, or nothing after it, the result is an empty string.
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("unit");
    QTest::addRow("after the comma") << "Температура, °C" << "°C";
    QTest::addRow("after the last comma") << "Сила тока по первой фазе, А" << "А";
    QTest::addRow("of two commas, the last") << "Мощность, сессия, Вт-ч" << "Вт-ч";
    QTest::addRow("none named") << "Missing responses" << "";
    QTest::addRow("a comma without a space") << "Режим 1,2" << "";
    QTest::addRow("nothing after the comma") << "Показание, " << "";
    QTest::addRow("empty") << "" << "";
}

void tst_IndicatorsListModel::unitOfADescription()
{
    QFETCH(QString, description);
    QFETCH(QString, unit);
    QCOMPARE(IndicatorsListModel::unitOf(description), unit);
}

void tst_IndicatorsListModel::deviceValuesAnnounceTheText()
{
    // Neither device is known yet, so a value indicator has an empty text until the state of its
    // device arrives.
    publishIndicators({indicator(1), valueIndicator(2, 7, QStringLiteral("reading")),
                       valueIndicator(3, 8, QStringLiteral("reading"))});
    QCOMPARE(role(1, Roles::TextRole).toString(), QString());
    ModelNotifications log(m_indicators.get());
    // This call publishes types, descriptors and a state, yet one line is expected: the arrival of
    // the descriptors must not be announced as a change of text.
    publishDevice(7, {{QStringLiteral("reading"), 3}});
    // Only the row that shows the device, with "text" alone.
    QCOMPARE(log.lines, QStringList{"change 1 1 [264]"});
    QCOMPARE(role(1, Roles::TextRole).toString(), QStringLiteral("3"));
    // An unchanged value is announced again; the other device's row now too.
    log.lines.clear();
    // The update carries device 8 alone, but row 1 is announced along with row 2: rows whose
    // device has a value are announced on a state update without comparing old and new text.
    publishDevice(8, {{QStringLiteral("reading"), 4}});
    QCOMPARE(log.lines, (QStringList{"change 1 1 [264]", "change 2 1 [264]"}));
    QCOMPARE(role(2, Roles::TextRole).toString(), QStringLiteral("4"));
}

void tst_IndicatorsListModel::stateOverrides()
{
    publishIndicators({indicator(1), indicator(2)});
    ModelNotifications log(m_indicators.get());
    Model::IndicatorState state(indicatorUid(2));
    // The opacity of 0 also hides the indicator, so one field touches two roles: 261 "opacity" and
    // 260 "visible". The icon colour adds 271. The log is compared as text, so the order of the
    // roles counts as well. The default opacity stays at 1, as the override doesn't replace the
    // record's own value.
    state.opacity = 0.0;
    state.iconColor = QStringLiteral("#ff0000");
    publishStates({state});
    QCOMPARE(log.lines, QStringList{"change 1 1 [261,260,271]"});
    QCOMPARE(role(1, Roles::VisibleRole).toBool(), false);
    QCOMPARE(role(1, Roles::OpacityRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::DefaultOpacityRole).toDouble(), 1.0);
    QCOMPARE(role(1, Roles::IconColorRole).value<QColor>(), QColor(Qt::red));
    // The same state again: nothing.
    log.lines.clear();
    publishStates({state});
    QVERIFY(log.lines.isEmpty());
    // Text, text colour and icon set; opacity changed.
    state.opacity = 0.25;
    // The icon colour set earlier is still in this state but hasn't changed, so 271 must be absent
    // from the announcement, while text, text colour and icon add 264, 270 and 265. The opacity of
    // 0.25 makes the indicator visible again.
    state.text = QStringLiteral("Hot");
    state.textColor = QStringLiteral("#00ff00");
    state.icon = QStringLiteral("fire");
    publishStates({state});
    QCOMPARE(log.lines, QStringList{"change 1 1 [261,260,264,270,265]"});
    QCOMPARE(role(1, Roles::TextRole).toString(), QStringLiteral("Hot"));
    QCOMPARE(role(1, Roles::IconRole).toString(), QStringLiteral("fire"));
    QCOMPARE(role(1, Roles::TextColorRole).value<QColor>(), QColor(Qt::green));
    QCOMPARE(role(1, Roles::VisibleRole).toBool(), true);
    // A NaN opacity is never equal, and hides the indicator. JSON carries no NaN: the
    // list goes to the slot itself.
    log.lines.clear();
    state.opacity = std::nan("");
    // The same state is sent twice on purpose. The identical list sent twice above gave nothing
    // the second time; here NaN differs even from itself, so opacity and visibility are announced
    // both times.
    m_indicators->onIndicatorStatesUpdated({state});
    m_indicators->onIndicatorStatesUpdated({state});
    QCOMPARE(log.lines, (QStringList{"change 1 1 [261,260]", "change 1 1 [261,260]"}));
    QCOMPARE(role(1, Roles::VisibleRole).toBool(), false);
}

void tst_IndicatorsListModel::droppedStateUnsetsOnlyWhatWasSet()
{
    publishIndicators({indicator(1), indicator(2)});
    Model::IndicatorState state(indicatorUid(1));
    state.text = QStringLiteral("Hot");
    state.icon = QStringLiteral("fire");
    publishStates({state});
    ModelNotifications log(m_indicators.get());
    // A list without the indicator lifts its overrides: only their roles are announced.
    publishStates({Model::IndicatorState(indicatorUid(2))});
    QCOMPARE(log.lines, QStringList{"change 0 1 [264,265]"});
    QCOMPARE(role(0, Roles::TextRole).toString(), QStringLiteral("Label 1"));
    QCOMPARE(role(0, Roles::IconRole).toString(), QStringLiteral("bulb"));
    log.lines.clear();
    // Nothing is left to lift: indicator 1 lost its overrides with the list before, and the state
    // of indicator 2 never set a field. An empty list must then stay silent.
    publishStates({});
    QVERIFY(log.lines.isEmpty());
}

void tst_IndicatorsListModel::statesBeforeIndicators()
{
    // Reverses the usual order: overrides and device values arrive while there are no rows. They
    // have to be kept and applied when the indicators come, since nothing publishes them a second
    // time.
    Model::IndicatorState state(indicatorUid(1));
    state.text = QStringLiteral("Early");
    publishStates({state});
    publishDevice(7, {{QStringLiteral("reading"), 12}});
    publishIndicators({indicator(1), valueIndicator(2, 7, QStringLiteral("reading"))});
    QCOMPARE(role(0, Roles::TextRole).toString(), QStringLiteral("Early"));
    QCOMPARE(role(1, Roles::TextRole).toString(), QStringLiteral("12"));
}

void tst_IndicatorsListModel::addIndicatorPlacement_data()
{
    QTest::addColumn<QList<QRectF>>("existing");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPointF>("position");

    // The existing indicator ends at x = 3996. A new one 100 wide would end at 3996 + 100 = 4096,
    // which still fits, so it goes beside it at (3996, 0). One 101 wide would end at 4097, so it
    // goes below at (0, 100). Given coordinates are taken as they are, even where they overlap:
    // (5, 6) lies inside the existing rect.
    const QList<QRectF> edge{QRectF(0, 0, 3996, 100)};
    QTest::addRow("empty part") << QList<QRectF>() << "width: 100, height: 100" << QPointF(0, 0);
    QTest::addRow("ends at exactly 4096") << edge << "width: 100, height: 100"
                                          << QPointF(3996, 0);
    QTest::addRow("one past 4096: below") << edge << "width: 101, height: 100"
                                          << QPointF(0, 100);
    QTest::addRow("given x and y") << edge << "width: 100, height: 100, x: 5, y: 6"
                                   << QPointF(5, 6);
}

void tst_IndicatorsListModel::addIndicatorPlacement()
{
    QFETCH(QList<QRectF>, existing);
    QFETCH(QString, value);
    QFETCH(QPointF, position);
    std::vector<Model::Indicator> indicators;
    quint32 number = 1;
    for (const QRectF &rect : existing)
        indicators.push_back(indicator(number++, 1, rect));
    // A huge indicator on another part must not influence the placement; if it did, the empty part
    // would no longer give (0, 0). Its number 50 keeps its uid apart from those counted up from 1.
    indicators.push_back(indicator(50, 2, QRectF(0, 0, 5000, 5000)));
    publishIndicators(indicators);
    // The parentheses make the script engine read the braces as an object and not as a block. The
    // empty QJSValue stands for a call without a callback.
    m_indicators->addIndicator(
            js(QStringLiteral("({partUid: '%1', %2})").arg(partUid(1).toString(), value)),
            QJSValue());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("indicators"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::Indicator> records
            = sentRecords(request, JsonAPI::Indicator::fromVariant);
    QCOMPARE(records.size(), 1u);
    QCOMPARE(QPointF(records[0].x, records[0].y), position);
}

void tst_IndicatorsListModel::addIndicatorDefaultsAndCallback()
{
    // A QObject without a parent that is wrapped by newQObject() would otherwise belong to the
    // script engine, whose garbage collector could delete the model while m_indicators still owns
    // it.
    QJSEngine::setObjectOwnership(m_indicators.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("indicators"),
                                         m_engine->newQObject(m_indicators.get()));
    // Both start values are ones the callback can't produce in the expected run, so null in got
    // means it hasn't run yet, and found can't match by accident.
    js(QStringLiteral("var got = null; var found = -2;"));
    // The callback looks the uid up in the model itself. The row is thus checked at the moment of
    // the call, which is the promise a caller relies on, and not afterwards.
    const QJSValue callback = js(QStringLiteral(
            "(function(uids) { got = uids; found = indicators.getIndexByUid(uids[0]); })"));
    m_indicators->addIndicator(js(QStringLiteral("({partUid: '%1'})").arg(partUid(1).toString())),
                               callback);
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("indicators"));
    const std::vector<Model::Indicator> records
            = sentRecords(request, JsonAPI::Indicator::fromVariant);
    QCOMPARE(records.size(), 1u);
    // The expected record is a default one with just the part and the label filled in. No
    // indicators were published, so the part is empty and the new one is placed at the origin.
    Model::Indicator expected;
    expected.partUid = partUid(1);
    expected.label = QStringLiteral("Индикатор");
    // A missing size, colour or alignment takes the indicator's default.
    QCOMPARE(records[0], expected);

    // The reply alone must not trigger the callback, nor must a list that lacks the new uid.
    // processEvents() lets a queued call run before got is checked, so one made too early would be
    // caught. The second list brings indicator 5 as row 1, and then the callback is due.
    m_comm->replyUids(request, {indicatorUid(5)});
    publishIndicators({indicator(1)});
    QCoreApplication::processEvents();
    QVERIFY(js(QStringLiteral("got === null")).toBool());
    publishIndicators({indicator(1), indicator(5)});
    // The callback may arrive through the event loop, so the check is repeated until it has run or
    // the time is up.
    QTRY_VERIFY(!js(QStringLiteral("got")).isNull());
    QCOMPARE(js(QStringLiteral("got")).toVariant().toStringList(),
             QStringList{indicatorUid(5).toString()});
    QCOMPARE(js(QStringLiteral("found")).toInt(), 1);
}

void tst_IndicatorsListModel::changeIndicator_data()
{
    QTest::addColumn<QString>("value"); // without the uid
    QTest::addColumn<QVariantMap>("expected"); // changed fields

    // The keys in this table are the test's own names for record fields, not the script's. The
    // script's defaultOpacity becomes "opacity", and valueDevice with valueProperty becomes the
    // pair "device" and "property".
    QTest::addRow("geometry after a resize")
            << "x: 5, y: 6, width: 7, height: 8"
            << QVariantMap{{"x", 5.0}, {"y", 6.0}, {"width", 7.0}, {"height", 8.0}};
    QTest::addRow("dialog fields")
            << "indicatorType: 1, label: 'L', icon: 'i', textColor: 'red', iconColor: 'blue',"
               " defaultOpacity: 0.5, horizontalAlignment: 3"
            << QVariantMap{{"indicatorType", 1u}, {"label", "L"}, {"icon", "i"},
                           {"textColor", "red"}, {"iconColor", "blue"}, {"opacity", 0.5},
                           {"horizontalAlignment", 3u}};
    QTest::addRow("display set") << QStringLiteral("valueDevice: '%1', valueProperty: 'p'")
                                            .arg(deviceUid(9).toString())
                                 << QVariantMap{{"device", deviceUid(9)}, {"property", "p"}};
    // These two rows mark a boundary. An empty device together with a property clears the display,
    // while the device without a property changes nothing, so the record goes out as it was.
    QTest::addRow("empty device clears the display")
            << "valueDevice: '', valueProperty: 'p'" << QVariantMap{{"device", QUuid()}};
    QTest::addRow("device alone keeps the display")
            << "valueDevice: ''" << QVariantMap{};
}

void tst_IndicatorsListModel::changeIndicator()
{
    QFETCH(QString, value);
    QFETCH(QVariantMap, expected);
    // The original already has a display on device 7. Without one, a cleared display could not be
    // told from one that was kept.
    const Model::Indicator original = valueIndicator(1, 7, QStringLiteral("reading"));
    publishIndicators({original});
    m_indicators->changeIndicator(
            js(QStringLiteral("({uid: '%1', %2})").arg(indicatorUid(1).toString(), value)));
    const std::vector<Model::Indicator> records = sentRecords(
            m_comm->take(QStringLiteral("indicators")), JsonAPI::Indicator::fromVariant);
    QCOMPARE(records.size(), 1u);
    // The expectation starts from the original, so the fields a row doesn't list are checked too:
    // a change sends the complete record with the old values in it.
    Model::Indicator want = original;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString &key = it.key();
        if (key == u"x") want.x = it->toDouble();
        else if (key == u"y") want.y = it->toDouble();
        else if (key == u"width") want.width = it->toDouble();
        else if (key == u"height") want.height = it->toDouble();
        else if (key == u"indicatorType") want.indicatorType = it->toUInt();
        else if (key == u"label") want.label = it->toString();
        else if (key == u"icon") want.icon = it->toString();
        else if (key == u"textColor") want.textColor = it->toString();
        else if (key == u"iconColor") want.iconColor = it->toString();
        else if (key == u"opacity") want.opacity = it->toDouble();
        else if (key == u"horizontalAlignment") want.horizontalAlignment = it->toUInt();
    }
    // Device and property form one optional field, so they are handled together after the loop,
    // which passes over both keys. A null device means that the display is expected to be gone.
    if (expected.contains(QStringLiteral("device"))) {
        const QUuid device = expected.value(QStringLiteral("device")).toUuid();
        if (device.isNull())
            want.displayValue.reset();
        else
            want.displayValue = Model::Indicator::DisplayValue{
                    device, expected.value(QStringLiteral("property")).toString()};
    }
    QCOMPARE(records[0], want);
}

void tst_IndicatorsListModel::movesAndRemoval()
{
    publishIndicators({indicator(1, 1, QRectF(0, 0, 10, 10)), indicator(2, 1, QRectF(50, 0, 10, 10))});
    // A change without a uid, a change of an unknown uid and a move of an unknown uid are all
    // dropped without a request.
    m_indicators->changeIndicator(js(QStringLiteral("({label: 'x'})")));
    m_indicators->changeIndicator(
            js(QStringLiteral("({uid: '%1', label: 'x'})").arg(indicatorUid(9).toString())));
    m_indicators->moveIndicatorsByOffset({indicatorUid(9).toString()}, 1, 1);
    QVERIFY(m_comm->requests.isEmpty());

    // The uids come out of row order and with 2 named twice. The request holds each indicator
    // once, in row order, and the offset is applied once: indicator 2 goes from x = 50 to 55, not
    // 60. The y of -5 shows that a move may take an indicator above the origin.
    m_indicators->moveIndicatorsByOffset(
            {indicatorUid(2).toString(), indicatorUid(1).toString(), indicatorUid(2).toString()},
            5, -5);
    std::vector<Model::Indicator> records = sentRecords(m_comm->take(QStringLiteral("indicators")),
                                                        JsonAPI::Indicator::fromVariant);
    QCOMPARE(records.size(), 2u);
    QCOMPARE(records[0], indicator(1, 1, QRectF(5, -5, 10, 10)));
    QCOMPARE(records[1], indicator(2, 1, QRectF(55, -5, 10, 10)));

    // An empty list still produces a Delete request, and that request carries no records.
    m_indicators->removeIndicators({});
    FakeCommunicator::Request removal = m_comm->take(QStringLiteral("indicators"));
    QCOMPARE(removal.document.method, JsonAPI::Request::Delete);
    QVERIFY(removal.document.data.empty());
    m_indicators->removeIndicators({indicatorUid(2).toString()});
    records = sentRecords(m_comm->take(QStringLiteral("indicators")),
                          JsonAPI::Indicator::fromVariant);
    QCOMPARE(records.size(), 1u);
    QCOMPARE(records[0].uid, indicatorUid(2));
}

// An indicator stored with a size below 0 before the server refused one is shown as 0 wide or
// high, and a move sends that 0: the server takes it, where it would refuse the old size.
void tst_IndicatorsListModel::oldNegativeSizesShownAsZero()
{
    // Three cases: a height of exactly 0, a width just below it and a height far below it. The
    // other dimension of each indicator has to stay as stored.
    publishIndicators({indicator(1, 1, QRectF(10, 10, 100, 0)),
                       indicator(2, 1, QRectF(100, 10, -0.5, 40)),
                       indicator(3, 1, QRectF(200, 10, 50, -30))});
    QCOMPARE(m_indicators->rowCount(), 3);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::HeightRole).toDouble(), 40.0);
    QCOMPARE(role(2, Roles::WidthRole).toDouble(), 50.0);
    QCOMPARE(role(2, Roles::HeightRole).toDouble(), 0.0);

    m_indicators->moveIndicatorsByOffset({indicatorUid(2).toString(), indicatorUid(3).toString()},
                                         0, 5);
    const std::vector<Model::Indicator> sent = sentRecords(
            m_comm->take(QStringLiteral("indicators")), JsonAPI::Indicator::fromVariant);
    QCOMPARE(sent.size(), 2u);
    // The move adds 5 to y, from 10 to 15, and the record carries the corrected size: the width of
    // -0.5 goes out as 0, and so does the height of -30 in the next record.
    QCOMPARE(sent[0], indicator(2, 1, QRectF(100, 15, 0, 40)));
    QCOMPARE(sent[1], indicator(3, 1, QRectF(200, 15, 50, 0)));
}

// The class with Q_OBJECT is declared in this .cpp, so the output of moc has to be included at the
// end; without it the meta-object of the test class would be undefined at link time.
TARVIK_TEST_MAIN(tst_IndicatorsListModel)
#include "tst_indicatorslistmodel.moc"
