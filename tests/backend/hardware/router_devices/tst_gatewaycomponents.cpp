// The shipped gateway components hand their settings to the native gateway's configure
// as one complete map, shortly after creation and once per burst of changes. The native
// types are replaced by recording ones under the same QML names, so nothing reaches
// hardware or the network.
#include "hardware/router_devices/dali/dalirouterdevice.h"
#include "hardware/router_devices/demo/demorouterdevice.h"
#include "hardware/router_devices/lora/seriallorarouterdevice.h"
#include "hardware/router_devices/modbus/rtu/modbusrturouterdevice.h"
#include "hardware/router_devices/modbus/tcp/modbustcprouterdevice.h"
#include "hardware/router_devices/mrf/mrfusbrouterdevice.h"
#include "hardware/router_devices/rest/securos/securosrouterdevice.h"
#include "hardware/router_devices/rs485/serial/rs485serialrouterdevice.h"
#include "hardware/router_devices/rs485/tcp/rs485tcprouterdevice.h"

#include "componentfixture.h"
#include "tarviktest.h"

#include <QQmlEngine>

namespace {

// Received settings by gateway object, oldest first. It is global because the QML engine creates
// the gateways, which leaves no way to hand each one a list of its own.
QHash<const QObject *, QList<QVariantMap>> configureCalls;

// Has no `Q_OBJECT`, since moc does not support class templates. The meta-object is inherited from
// `Native`, so QML sees the same properties and signals as on the real type.
template<typename Native>
class Recording : public Native
{
public:
    using Native::Native;
    // Drops the entry with its object; otherwise a later gateway allocated at the same address
    // would start with the calls of the old one.
    ~Recording() override { configureCalls.remove(this); }
    // Does not call the base version, so the settings end here and the native side stays
    // unconfigured.
    void configure(const QVariantMap &params) override { configureCalls[this].append(params); }
};

// The name must be exactly the one the components use for the native type, since QML finds the
// type by module, version and name.
template<typename Native>
void registerRecording(const char *name)
{
    qmlRegisterType<Recording<Native>>("tarvik.backend", 1, 0, name);
}

// Settings shared by the first four rows of the table. The levels are percentages of 255, for
// example 80 % gives 204 and 20 % gives 51.
QVariantMap pwmDefaults()
{
    return {{"immediateRepeat", true}, {"pwmByte100", 255}, {"pwmByte80", 204},
            {"pwmByte60", 153},        {"pwmByte40", 102},  {"pwmByte20", 51},
            {"pwmByte0", 0}};
}

// Works on its own copy of the first map. Where both maps hold a key, the value from `more` wins.
QVariantMap with(QVariantMap map, const QVariantMap &more)
{
    map.insert(more);
    return map;
}

} // namespace

class tst_GatewayComponents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configuredWithEveryDeclaredSetting_data();
    void configuredWithEveryDeclaredSetting();
    void oneEditIsOneConfiguration();
    void storedPasswordIsPublishedMasked();

private:
    QList<QVariantMap> calls(const QUuid &uid)
    {
        // The pointer converts to the same `QObject` address that the recorder used as key. A
        // gateway that has not been configured yet gives an empty list, so wait for the size
        // before using `first()` or `last()`.
        return configureCalls.value(fixture->controller.hostDevices().getDevice(uid).get());
    }

    std::unique_ptr<ComponentFixture> fixture;
};

// Runs once, before the first fixture loads a component. A gateway added to the table needs its
// native type registered here too: `calls()` sees only `Recording` objects and would otherwise
// stay empty until the wait times out.
void tst_GatewayComponents::initTestCase()
{
    registerRecording<MRFUSBRouterDevice>("MRFUSBRouterDevice");
    registerRecording<SerialLoRaRouterDevice>("SerialLoRaRouterDevice");
    registerRecording<RS485SerialRouterDevice>("RS485SerialRouterDevice");
    registerRecording<RS485TCPRouterDevice>("RS485TCPRouterDevice");
    registerRecording<DemoRouterDevice>("DemoRouterDevice");
    registerRecording<DaliRouterDevice>("DaliRouterDevice");
    registerRecording<ModbusRTURouterDevice>("ModbusRTURouterDevice");
    registerRecording<ModbusTCPRouterDevice>("ModbusTCPRouterDevice");
    registerRecording<SecurOSRouterDevice>("SecurOSRouterDevice");
}

void tst_GatewayComponents::init()
{
    fixture = std::make_unique<ComponentFixture>();
    QVERIFY(fixture->loaded);
}

void tst_GatewayComponents::cleanup()
{
    // Ends the life of the gateways made through this fixture; as each one is destroyed, it takes
    // its entry out of `configureCalls`.
    fixture.reset();
}

// Each row names a component and the full map it must pass when created without any settings, so
// the values are the defaults. The maps are compared for equality, so an extra key fails just as a
// missing one does.
void tst_GatewayComponents::configuredWithEveryDeclaredSetting_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("MRF") << QStringLiteral("MRFUSBRouter.qml")
                         << with(pwmDefaults(), {{"name", QString()}, {"address", 12288},
                                                 {"pan", 0}, {"channel", 15}, {"dutyCycle", 0}});
    QTest::newRow("LoRa") << QStringLiteral("SerialLoRaRouter.qml")
                          << with(pwmDefaults(),
                                  {{"name", QString()}, {"port", QString()}, {"address", 12288},
                                   {"frequency", 434.0}, {"power", 20}, {"bandwidth", 1},
                                   {"spreadingFactor", 2}, {"codingRate", 3}, {"dutyCycle", 0},
                                   {"groupOffset", 1}});
    // Unlike the two radio rows above, the duty cycle defaults to 1 here, not 0.
    QTest::newRow("RS-485 serial")
            << QStringLiteral("RS485Router.qml")
            << with(pwmDefaults(),
                    {{"name", QString()}, {"port", QString()}, {"address", 12288},
                     {"speed", 9600}, {"replyWaitTime", 50}, {"packetPartWaitTime", 2},
                     {"dataBits", 0}, {"stopBits", 0}, {"parity", 0}, {"flowControl", 0},
                     {"dutyCycle", 1}});
    // The TCP adapter keeps its display name in the record only.
    QTest::newRow("RS-485 TCP")
            << QStringLiteral("RS485TCPRouter.qml")
            << with(pwmDefaults(),
                    {{"networkAddress", QString()}, {"address", 12288}, {"speed", 9600},
                     {"replyWaitTime", 50}, {"dataBits", 0}, {"stopBits", 0}, {"parity", 0}});
    QTest::newRow("demo") << QStringLiteral("DemoRouter.qml") << QVariantMap{{"name", QString()}};
    QTest::newRow("DALI") << QStringLiteral("DaliRouter.qml")
                          << QVariantMap{{"name", QString()}, {"networkAddress", QString()}};
    // The serial line settings belong to this row only; of the numbers, the TCP row below shares
    // just the timeout and the retries.
    QTest::newRow("Modbus RTU")
            << QStringLiteral("ModbusRTURouter.qml")
            << QVariantMap{{"name", QString()},   {"port", QString()},    {"speed", 9600},
                           {"dataBits", 0},       {"stopBits", 0},        {"parity", 0},
                           {"interframeDelay", -1}, {"turnaroundDelay", 100}, {"timeout", 1000},
                           {"retries", 3}};
    QTest::newRow("Modbus TCP") << QStringLiteral("ModbusTCPRouter.qml")
                                << QVariantMap{{"name", QString()},
                                               {"networkAddress", QString()},
                                               {"timeout", 1000},
                                               {"retries", 3}};
    // Login and password are passed on even when empty, so the native side can count on the keys
    // being there.
    QTest::newRow("SecurOS") << QStringLiteral("SecurOSRouter.qml")
                             << QVariantMap{{"name", QString()},   {"networkAddress", QString()},
                                            {"httpPort", 8888},    {"wsPort", 8080},
                                            {"useHttps", false},   {"login", QString()},
                                            {"password", QString()}};
}

void tst_GatewayComponents::configuredWithEveryDeclaredSetting()
{
    QFETCH(QString, url);
    QFETCH(QVariantMap, expected);

    const QUuid uid = fixture->addGateway(url);
    // A null id means that the gateway was not added; without this check the failure would show
    // only as a timeout below.
    QVERIFY(!uid.isNull());
    // The call arrives through the event loop, not within `addGateway()`, so the test has to wait
    // for it. This also guards the `first()` that follows.
    QTRY_COMPARE(calls(uid).size(), 1);
    QCOMPARE(calls(uid).first(), expected);
    // The descriptor offers exactly what the component declares (the TCP adapter's name
    // aside, which only the record keeps).
    QStringList declared = expected.keys();
    QStringList offered;
    for (const auto &parameter :
         fixture->controller.hostDevices()
                 .getDeviceTypeInfo(QUrl(url), QStringLiteral("ru_RU"))
                 .parameters)
        offered << parameter.identificator;
    // Here the two lists differ on purpose: the name is offered as a parameter but is not among
    // the settings handed over.
    if (url == u"RS485TCPRouter.qml")
        declared << QStringLiteral("name");
    // Sorting makes the order irrelevant, while a parameter that is missing, added or listed twice
    // still fails the comparison.
    declared.sort();
    offered.sort();
    QCOMPARE(offered, declared);
    // Lets the event loop run on, because a surplus second call could arrive after the first
    // comparison has already succeeded.
    QTest::qWait(50);
    QCOMPARE(calls(uid).size(), 1);
}

void tst_GatewayComponents::oneEditIsOneConfiguration()
{
    const QUuid uid = fixture->addGateway(QStringLiteral("MRFUSBRouter.qml"));
    // Waits for the initial configuration first; an edit made earlier could merge with it and the
    // count would prove nothing.
    QTRY_COMPARE(calls(uid).size(), 1);
    // A copy of the stored descriptor; editing it has no effect until it goes back through
    // `changeDevice()`.
    Model::DeviceDescriptor changed = fixture->controller.hostDevices().deviceDescriptors().value(uid);
    // Two settings are changed, from 15 to 20 and from 0 to 7, because a single one could not show
    // that changes are gathered. One call per setting would bring the total to 3 instead of 2.
    changed.persistentData.insert(QStringLiteral("channel"), 20);
    changed.persistentData.insert(QStringLiteral("pan"), 7);
    QCOMPARE(fixture->controller.hostDevices().changeDevice(changed),
             DevicesControllerBase::ChangeResult::Done);
    QTRY_COMPARE(calls(uid).size(), 2);
    QCOMPARE(calls(uid).last().value("channel").toInt(), 20);
    QCOMPARE(calls(uid).last().value("pan").toInt(), 7);
    // The address was not edited but must still be present, as each call carries the full set and
    // not just the differences.
    QCOMPARE(calls(uid).last().value("address").toInt(), 12288);
    // The comparison with 2 above succeeds as soon as that size is reached, so a third call would
    // be noticed only after this pause.
    QTest::qWait(50);
    QCOMPARE(calls(uid).size(), 2);
}

void tst_GatewayComponents::storedPasswordIsPublishedMasked()
{
    // The password is kept as given for the login; its descriptor marks it for masking.
    const QUuid uid = fixture->addGateway(QStringLiteral("SecurOSRouter.qml"),
                                          {{"login", "operator"}, {"password", "s3cret"}});
    QTRY_COMPARE(calls(uid).size(), 1);
    // The native gateway gets the plain text. Masking is a hint in the descriptor and does not
    // alter the value.
    QCOMPARE(calls(uid).first().value("password").toString(), QStringLiteral("s3cret"));
    const auto type = fixture->controller.hostDevices().getDeviceTypeInfo(
            QUrl(QStringLiteral("SecurOSRouter.qml")), QStringLiteral("ru_RU"));
    // Starts as false and turns true only for a parameter that has both the identifier and the
    // hint, so a type without a password parameter fails as well.
    bool masked = false;
    for (const auto &parameter : type.parameters)
        masked |= parameter.identificator == u"password"
                && parameter.limits.definition.inputHint == Model::InputHint::Password;
    QVERIFY(masked);
    // The same rule for a type that is not a gateway; its description is requested from the
    // controller itself rather than from `hostDevices()`.
    const auto meter = fixture->controller.getDeviceTypeInfo(
            QUrl(QStringLiteral("ElectricMeter.qml")), QStringLiteral("ru_RU"));
    // Must be cleared, because the loop only ever sets it and the result for the gateway would
    // otherwise carry over to the meter.
    masked = false;
    for (const auto &parameter : meter.parameters)
        masked |= parameter.identificator == u"password"
                && parameter.limits.definition.inputHint == Model::InputHint::Password;
    QVERIFY(masked);
}

TARVIK_TEST_MAIN(tst_GatewayComponents)
#include "tst_gatewaycomponents.moc"
