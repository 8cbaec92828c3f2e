/*
 * Checks the JSON descriptors of devices and gateways that are built into the program as Qt
 * resources. Each type has a Russian main file and an English overlay beside it, named with the
 * suffix _en. Some tests walk both resource folders and apply one rule to the files they find,
 * while others compare single types or rendered entry names with tables written out here.
 * Descriptors are read either as plain JSON maps, to judge the text as it stands, or through
 * Model::DeviceTypeInfo, to judge what the program makes of it. Adding a type means adding its row
 * and raising the fixed counts.
 */
#include "conversion/mustachetemplate.h"
#include "model/devicetypeinfo.h"
#include "storage/filemanager.h"

#include "englishspelling.h"
#include "tarviktest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Both paths end in a slash because relative file paths are appended to them directly.
const QString devicesFolder = QStringLiteral(":/tarvik/backend/devices/");
const QString routersFolder = QStringLiteral(":/tarvik/backend/hardware/router_devices/");

// The whitelist of types that work over radio as well as RS-485: the members of radioOnly and
// rs485 together. Whitelists are compared as sets, so the order here does not matter.
const QStringList allRadios{QStringLiteral("SerialLoRaRouter.qml"),
                            QStringLiteral("MRFUSBRouter.qml"), QStringLiteral("RS485Router.qml"),
                            QStringLiteral("DemoRouter.qml"), QStringLiteral("RS485TCPRouter.qml")};
const QStringList radioOnly{QStringLiteral("SerialLoRaRouter.qml"),
                            QStringLiteral("MRFUSBRouter.qml"), QStringLiteral("DemoRouter.qml")};
const QStringList rs485{QStringLiteral("RS485Router.qml"), QStringLiteral("RS485TCPRouter.qml")};

// Writes to error only on failure and does not clear it on success, so a caller passes an empty
// string or reuses one it has just checked. An empty map alone does not signal failure, as an
// empty JSON object gives the same.
QVariantMap readJson(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open");
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A document that parses but holds an array is rejected too. Its parse error then reads "no
    // error occurred", which is still a non-empty text, so callers checking isEmpty() notice the
    // failure.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        *error = parseError.errorString();
        return {};
    }
    return document.object().toVariantMap();
}

// An address form in its map form; "default" for the absent key.
QVariant integerAddress(int min, int max)
{
    return QVariantMap{{QStringLiteral("type"), QStringLiteral("integer")},
                       {QStringLiteral("min"), min},
                       {QStringLiteral("max"), max}};
}

// This text only marks the case in the table; shippedTypes compares against it and then expects
// the model's own default definition.
const QVariant defaultAddress = QStringLiteral("default");
// An empty map is different from the default: it stands for a type that takes no address, such as
// the RS-485 variants, which are told apart by a bus address among their extensions.
const QVariant noAddress = QVariantMap();

} // namespace

class tst_DescriptorCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void everyDescriptorParses();
    void everyIntervalHasAnUpperBound();
    void shippedTypes_data();
    void shippedTypes();
    void entryNames_data();
    void entryNames();
    void englishTextsAreSpelt();
    void unnamedDeviceIsTitledByItsType();
    void englishTypesShowEnglishTexts_data();
    void englishTypesShowEnglishTexts();

private:
    void addDevice(const QString &folder, const QString &url, const QString &russian,
                   const QString &english, const QString &commonType, int sortOrder,
                   const QVariant &address, const QStringList &extensions,
                   const QStringList &gateways);
    void addGateway(const QString &folder, const QString &url, const QString &russian,
                    const QString &english, const QString &commonType, const QStringList &tags,
                    int sortOrder, const QStringList &extensions);
};

// The pattern *.json matches main files and overlays alike, so the suffix decides which locale a
// file has to state. An overlay saved with the wrong locale fails here, as does a file that is not
// a JSON object.
void tst_DescriptorCatalogue::everyDescriptorParses()
{
    // The total of 54 guards the walk itself: if a folder were missing from the resources, the
    // loop would run over nothing and the checks inside it would pass unnoticed.
    int files = 0;
    for (const QString &folder : {devicesFolder, routersFolder}) {
        for (const QString &relative :
             FileManager::findFiles(QDir(folder), {QStringLiteral("*.json")})) {
            QString error;
            const QVariantMap map = readJson(folder + relative, &error);
            QVERIFY2(error.isEmpty(), qPrintable(relative + QStringLiteral(": ") + error));
            const QString locale = map.value(QStringLiteral("locale")).toString();
            QCOMPARE(locale, relative.endsWith(QStringLiteral("_en.json"))
                                     ? QStringLiteral("en_GB")
                                     : QStringLiteral("ru_RU"));
            ++files;
        }
    }
    // Every type has its Russian main file and its English overlay.
    QCOMPARE(files, 2 * (18 + 9));
}

// An interval without "max" reaches the forms as 2^53 - 1 milliseconds, a bound nobody reads,
// and past the 32-bit milliseconds a device keeps its intervals in; every shipped interval
// states its own.
void tst_DescriptorCatalogue::everyIntervalHasAnUpperBound()
{
    int intervals = 0;
    for (const QString &folder : {devicesFolder, routersFolder}) {
        for (const QString &relative :
             FileManager::findFiles(QDir(folder), {QStringLiteral("*.json")})) {
            // Limits are judged in the main files only, so each interval is counted once.
            if (relative.endsWith(QStringLiteral("_en.json")))
                continue;
            QString error;
            const QVariantMap map = readJson(folder + relative, &error);
            QVERIFY2(error.isEmpty(), qPrintable(relative + QStringLiteral(": ") + error));
            // Function arguments are not walked here; only these two lists are searched for
            // intervals.
            for (const QString &list : {QStringLiteral("parameters"), QStringLiteral("state")}) {
                for (const QVariant &element : map.value(list).toList()) {
                    const QVariantMap entry = element.toMap();
                    if (entry.value(QStringLiteral("inputHint")).toString()
                        != QStringLiteral("interval_ms"))
                        continue;
                    ++intervals;
                    const QString name = relative + QLatin1Char(' ')
                            + entry.value(QStringLiteral("identificator")).toString();
                    // Presence is tested separately because a missing "max" would read as 0 below
                    // and pass the range check whenever "min" is 0 or absent.
                    QVERIFY2(entry.contains(QStringLiteral("max")),
                             qPrintable(name + QStringLiteral(" has no \"max\"")));
                    const qlonglong max = entry.value(QStringLiteral("max")).toLongLong();
                    // The ceiling is 2147483647 ms, a little under 25 days. A missing "min" reads
                    // as 0, so a negative maximum fails then as well.
                    QVERIFY2(max >= entry.value(QStringLiteral("min")).toLongLong()
                                     && max <= std::numeric_limits<qint32>::max(),
                             qPrintable(name + QStringLiteral(": ") + QString::number(max)));
                }
            }
        }
    }
    // Without this, a renamed hint would leave nothing to check and the test would still pass.
    QVERIFY(intervals > 0);
}

// Adds one row named after the type's url. The values must follow the order of the addColumn calls
// in shippedTypes_data, because Qt Test matches them by position. The tag "tile" and hasRadio =
// true are the same for each device and so are not parameters.
void tst_DescriptorCatalogue::addDevice(const QString &folder, const QString &url,
                                        const QString &russian, const QString &english,
                                        const QString &commonType, int sortOrder,
                                        const QVariant &address, const QStringList &extensions,
                                        const QStringList &gateways)
{
    QTest::addRow("%s", qPrintable(url))
            << devicesFolder + folder << url << russian << english << commonType << sortOrder
            << address << extensions << gateways << QStringList{QStringLiteral("tile")} << true;
}

// The gateway counterpart fills the same columns, but with no address, an empty gateway list and
// hasRadio = false. Tags are a parameter here because the DALI gateway has one and the others have
// none.
void tst_DescriptorCatalogue::addGateway(const QString &folder, const QString &url,
                                         const QString &russian, const QString &english,
                                         const QString &commonType, const QStringList &tags,
                                         int sortOrder, const QStringList &extensions)
{
    QTest::addRow("%s", qPrintable(url))
            << routersFolder + folder << url << russian << english << commonType << sortOrder
            << noAddress << extensions << QStringList() << tags << false;
}

// The expected properties are written out by hand instead of being read from the descriptors, so
// an accidental edit of a shipped file shows up as a difference. The folder is given apart from
// the url because the two names can differ.
void tst_DescriptorCatalogue::shippedTypes_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("commonType");
    QTest::addColumn<int>("sortOrder");
    QTest::addColumn<QVariant>("address");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QStringList>("gateways");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("hasRadio");

    // Several types share these common types; a lamp of any model, for instance, is expected to
    // report the same one.
    const QString lamp = QStringLiteral("polling_lamp");
    const QString lux = QStringLiteral("polling_light_sensor");
    const QString contactor = QStringLiteral("polling_contactor");
    const QString meter = QStringLiteral("polling_rs_electric_meter");
    const QString contact = QStringLiteral("sensor_contact");
    const QStringList rsAddress{QStringLiteral("rsAddress")};

    addDevice("Lamp", "Lamp.qml", "Светильник", "Lamp", lamp, 0, defaultAddress, {}, allRadios);
    // The whitelist is spelt out because it is allRadios without MRFUSBRouter.qml.
    addDevice("LampPro", "LampPro.qml", "Светильник G2", "Lamp G2", lamp, 0, defaultAddress, {},
              {"SerialLoRaRouter.qml", "RS485Router.qml", "DemoRouter.qml", "RS485TCPRouter.qml"});
    // A DALI bus has 64 short addresses, 0 to 63, which is why the default address form does not
    // fit.
    addDevice("DaliLamp", "DaliLamp.qml", "DALI Светильник", "DALI Lamp", lamp, 1,
              integerAddress(0, 63), {}, {"DaliRouter.qml"});
    addDevice("ModbusRegister", "ModbusRegister.qml", "Modbus регистр", "Modbus register",
              "modbus_generic_register", 1, integerAddress(0, 255), {"startAddress", "name"},
              {"ModbusTCPRouter.qml", "ModbusRTURouter.qml"});
    // The folder is SecurOS but the files in it are named after SecurOSCamera, so the path cannot
    // be derived from the url alone.
    addDevice("SecurOS", "SecurOSCamera.qml", "Камера SecurOS", "Camera SecurOS", "camera_alarm", 1,
              QVariantMap{{QStringLiteral("type"), QStringLiteral("string")}}, {"cameraId", "name"},
              {"SecurOSRouter.qml"});
    addDevice("PollingLightSensor", "PollingLightSensor.qml", "Датчик освещенности", "Lux sensor",
              lux, 10, defaultAddress, {}, allRadios);
    addDevice("Dali1LightSensor", "Dali1LightSensor.qml", "DALI1 Датчик освещенности",
              "DALI1 Lux sensor", lux, 11, defaultAddress, {}, {"DaliRouter.qml"});
    addDevice("Contactor16", "Contactor16.qml", "Релейный блок", "Relay unit", contactor, 20,
              defaultAddress, {}, radioOnly);
    // The RAW variants sit directly on an RS-485 line: they have no address of their own, and the
    // bus address extension takes its place. Their whitelist holds only the two RS-485 gateways,
    // while the plain variants are limited to radio ones.
    addDevice("Contactor16_RAW", "Contactor16_RAW.qml", "Релейный блок (RS-485)",
              "Relay unit (RS-485)", contactor, 21, noAddress, {"contactorAddress"}, rs485);
    addDevice("ElectricMeter", "ElectricMeter.qml", "Электросчетчик Меркурий",
              "Electric meter 'Mercury'", meter, 30, defaultAddress, rsAddress, radioOnly);
    addDevice("ElectricMeter_RAW", "ElectricMeter_RAW.qml", "Электросчетчик Меркурий (RS-485)",
              "Electric meter 'Mercury' (RS-485)", meter, 31, noAddress, rsAddress, rs485);
    addDevice("ElectricMeter_EKT", "ElectricMeter_EKT.qml", "Электросчетчик Энергомера",
              "Electric meter 'Energomera'", meter, 32, defaultAddress, rsAddress, radioOnly);
    addDevice("ElectricMeter_EKT_RAW", "ElectricMeter_EKT_RAW.qml",
              "Электросчетчик Энергомера (RS-485)", "Electric meter 'Energomera' (RS-485)", meter,
              33, noAddress, rsAddress, rs485);
    addDevice("Beacon", "Beacon.qml", "Маяк", "Beacon", "beacon", 40, defaultAddress, {},
              allRadios);
    addDevice("Dorvin6", "Dorvin6.qml", "Датчик сухого контакта", "Dry contact sensor", contact, 50,
              defaultAddress, {}, radioOnly);
    addDevice("Dorvin6_RAW", "Dorvin6_RAW.qml", "Датчик сухого контакта (RS-485)",
              "Dry contact sensor (RS-485)", contact, 51, noAddress, {"contactAddress"}, rs485);
    addDevice("PollingTemperatureSensor_BME280", "PollingTemperatureSensor_BME280.qml",
              "Датчик температуры", "Temperature sensor", "polling_temp_pressure_humidity_sensor",
              61, defaultAddress, {}, allRadios);
    // This whitelist is allRadios without the demo gateway.
    addDevice(
            "NorvelSwitch", "NorvelSwitch.qml", "Светильник Switch", "Lamp Switch", lamp, 101,
            defaultAddress, {},
            {"SerialLoRaRouter.qml", "MRFUSBRouter.qml", "RS485Router.qml", "RS485TCPRouter.qml"});

    const QString host = QStringLiteral("host_device");
    addGateway("mrf", "MRFUSBRouter.qml", "MRF Шлюз (USB)", "MRF Gateway (USB)", host, {}, 0,
               {"address", "name"});
    addGateway("lora", "SerialLoRaRouter.qml", "LoRa Шлюз (Serial/USB)",
               "LoRa Gateway (Serial/USB)", host, {}, 1, {"port", "address", "name"});
    addGateway("rs485/serial", "RS485Router.qml", "RS485 Шлюз (Serial/USB)",
               "RS485 Gateway (Serial/USB)", host, {}, 2, {"port", "address", "name"});
    // DALI is the exception among the gateways: it has its own common type, carries the tag "tile"
    // and has no "name" extension.
    addGateway("dali", "DaliRouter.qml", "DALI Шлюз", "DALI Gateway", "dali_router", {"tile"}, 8,
               {"networkAddress"});
    // The TCP adapter has a network address where the serial gateways have a port.
    addGateway("rs485/tcp", "RS485TCPRouter.qml", "RS485 Шлюз (TCP/IP)", "RS485 Gateway (TCP/IP)",
               host, {}, 9, {"networkAddress", "address", "name"});
    addGateway("modbus/tcp", "ModbusTCPRouter.qml", "Modbus TCP Шлюз", "Modbus TCP Gateway", host,
               {}, 10, {"networkAddress", "name"});
    addGateway("modbus/rtu", "ModbusRTURouter.qml", "Modbus RTU Шлюз (Serial/USB)",
               "Modbus RTU Gateway (Serial/USB)", host, {}, 11, {"port", "name"});
    addGateway("rest/securos", "SecurOSRouter.qml", "SecurOS REST Шлюз", "SecurOS REST Gateway",
               host, {}, 20, {"networkAddress", "name", "httpPort", "wsPort"});
    addGateway("demo", "DemoRouter.qml", "Демонстрационный Шлюз", "Demo Gateway", host, {}, 99,
               {"name"});
}

// First checks the Russian main file as the model reads it, then lays the English overlay on the
// same object and checks that the name changed while the url stayed.
void tst_DescriptorCatalogue::shippedTypes()
{
    QFETCH(QString, folder);
    QFETCH(QString, url);
    QFETCH(QString, russian);
    QFETCH(QString, english);
    QFETCH(QString, commonType);
    QFETCH(int, sortOrder);
    QFETCH(QVariant, address);
    QFETCH(QStringList, extensions);
    QFETCH(QStringList, gateways);
    QFETCH(QStringList, tags);
    QFETCH(bool, hasRadio);

    // Dropping the four characters of ".qml" leaves the stem shared by both files: Lamp.qml in
    // folder Lamp leads to Lamp/Lamp.json and Lamp/Lamp_en.json.
    const QString base = folder + QLatin1Char('/') + url.chopped(4);
    QString error;
    const QVariantMap main = readJson(base + QStringLiteral(".json"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariantMap overlay = readJson(base + QStringLiteral("_en.json"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    Model::DeviceTypeInfo info = Model::DeviceTypeInfo::fromDescriptorFile(main);
    QCOMPARE(info.url, QUrl(url));
    QCOMPARE(info.version, 1);
    QCOMPARE(info.sortOrder, sortOrder);
    QCOMPARE(info.name, russian);
    QCOMPARE(info.commonType, commonType);
    QVERIFY(Model::DeviceTypeInfo::isKnownType(info));
    // Tags are compared as a list, so their order counts, unlike the extensions and gateways
    // below.
    QCOMPARE(info.tags, tags);
    QCOMPARE(info.hasRadio, hasRadio);
    QCOMPARE(info.addressExtensions, QSet<QString>(extensions.cbegin(), extensions.cend()));
    QCOMPARE(info.radioWhitelist, QSet<QString>(gateways.cbegin(), gateways.cend()));
    // The address column has three forms: the marker text for the default definition, a map of
    // type "string", and any other map, including the empty one for no address, which is turned
    // into limits by the model itself.
    if (address == defaultAddress) {
        QVERIFY(info.addressDefinition == Model::DeviceTypeInfo::defaultAddressDefinition());
    } else if (address.toMap().value(QStringLiteral("type")).toString() == u"string") {
        // The camera's file also names a "validator", which address forms do not read:
        // the address is any text.
        QVERIFY(info.addressDefinition == Model::ValueLimits(Model::StringLimits()));
    } else {
        QVERIFY(info.addressDefinition == Model::ValueLimits::fromVariant(address));
    }
    QVERIFY(!info.description.isEmpty());
    QVERIFY(!info.entryString.isEmpty());

    // The translation changes info in place, so the Russian expectations have to be checked before
    // this point.
    Model::DeviceTypeInfo::applyTranslation(info, overlay);
    QCOMPARE(info.locale, QStringLiteral("en_GB"));
    QCOMPARE(info.name, english);
    QCOMPARE(info.url, QUrl(url));
    QVERIFY(!info.description.isEmpty());
    QVERIFY(!info.entryString.isEmpty());
}

// Each row renders the entry template of one file with a small set of device data. The 5 in the
// expected texts is the device address that entryNames supplies; types that have no address leave
// it out.
void tst_DescriptorCatalogue::entryNames_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("expected");

    const QString relay = devicesFolder + QStringLiteral("Contactor16/Contactor16");
    // switch2 is present but false and must not be listed, and the fields not given count as off.
    // With 1, 10 and 16 chosen, a template that printed digits wrongly or confused 1 with 10 would
    // be caught.
    const QVariantMap switches{{QStringLiteral("contactorAddress"), 3},
                               {QStringLiteral("switch1"), true},
                               {QStringLiteral("switch2"), false},
                               {QStringLiteral("switch10"), true},
                               {QStringLiteral("switch16"), true}};
    // The bus address and the chosen inputs or relays in words, each by its own number, and
    // "none" only while none of them is chosen.
    QTest::addRow("relay unit lists its selected relays")
            << relay + ".json" << switches
            << QStringLiteral("Релейный блок: 5, адрес на шине 3, реле: 1 10 16");
    QTest::addRow("relay unit in English")
            << relay + "_en.json" << switches
            << QStringLiteral("Relay unit: 5, bus address 3, relays: 1 10 16");
    // A single choice at the very end checks that the word for "none" depends on all the relays
    // and not just on the first ones.
    QTest::addRow("relay unit, the last relay alone")
            << relay + "_en.json"
            << QVariantMap{{QStringLiteral("contactorAddress"), 3}, {QStringLiteral("switch16"), true}}
            << QStringLiteral("Relay unit: 5, bus address 3, relays: 16");
    QTest::addRow("relay unit without relays")
            << relay + ".json" << QVariantMap{{QStringLiteral("contactorAddress"), 1}}
            << QStringLiteral("Релейный блок: 5, адрес на шине 1, реле: нет");
    // The data is the same as for the plain relay unit, but the text has no "5": the context still
    // contains the address, and the template does not print it.
    QTest::addRow("RS-485 relay unit has no address")
            << devicesFolder + "Contactor16_RAW/Contactor16_RAW.json" << switches
            << QStringLiteral("Релейный блок (RS-485): адрес на шине 3, реле: 1 10 16");
    QTest::addRow("RS-485 relay unit without relays, in English")
            << devicesFolder + "Contactor16_RAW/Contactor16_RAW_en.json"
            << QVariantMap{{QStringLiteral("contactorAddress"), 1}}
            << QStringLiteral("Relay unit (RS-485): bus address 1, relays: none");
    // A name given to the device replaces the type's name in the title; the next row shows the
    // fallback when there is none.
    QTest::addRow("named lamp") << devicesFolder + "Lamp/Lamp.json"
                                << QVariantMap{{QStringLiteral("name"), QStringLiteral("Холл")}}
                                << QStringLiteral("Холл: 5");
    QTest::addRow("unnamed lamp") << devicesFolder + "Lamp/Lamp_en.json" << QVariantMap()
                                  << QStringLiteral("Lamp: 5");
    // Only the stem is kept, so that rows can add ".json" or "_en.json" to it.
    const QString sensor = devicesFolder + QStringLiteral("Dorvin6/Dorvin6");
    QTest::addRow("contact sensor, the last input alone")
            << sensor + "_en.json"
            << QVariantMap{{QStringLiteral("contactAddress"), 2}, {QStringLiteral("input6"), true}}
            << QStringLiteral("Dry contact sensor: 5, bus address 2, inputs: 6");
    QTest::addRow("contact sensor without inputs")
            << sensor + ".json" << QVariantMap{{QStringLiteral("contactAddress"), 1}}
            << QStringLiteral("Датчик сухого контакта: 5, адрес на шине 1, входы: нет");
    QTest::addRow("contact sensor without inputs, in English")
            << sensor + "_en.json" << QVariantMap{{QStringLiteral("contactAddress"), 1}}
            << QStringLiteral("Dry contact sensor: 5, bus address 1, inputs: none");
    // With all six inputs set the list must end without a trailing space, since the texts are
    // compared exactly.
    QTest::addRow("contact sensor with every input")
            << sensor + ".json"
            << QVariantMap{{QStringLiteral("contactAddress"), 7}, {QStringLiteral("input1"), true},
                           {QStringLiteral("input2"), true}, {QStringLiteral("input3"), true},
                           {QStringLiteral("input4"), true}, {QStringLiteral("input5"), true},
                           {QStringLiteral("input6"), true}}
            << QStringLiteral("Датчик сухого контакта: 5, адрес на шине 7, входы: 1 2 3 4 5 6");
    QTest::addRow("RS-485 contact sensor, the first input alone")
            << devicesFolder + "Dorvin6_RAW/Dorvin6_RAW.json"
            << QVariantMap{{QStringLiteral("contactAddress"), 2}, {QStringLiteral("input1"), true}}
            << QStringLiteral("Датчик сухого контакта (RS-485): адрес на шине 2, входы: 1");
    QTest::addRow("RS-485 contact sensor without inputs, in English")
            << devicesFolder + "Dorvin6_RAW/Dorvin6_RAW_en.json"
            << QVariantMap{{QStringLiteral("contactAddress"), 4}}
            << QStringLiteral("Dry contact sensor (RS-485): bus address 4, inputs: none");
    // Two addresses meet here: 5 is the device address from the context, and 17 is the meter's
    // address on the bus from its data.
    QTest::addRow("meter") << devicesFolder + "ElectricMeter/ElectricMeter.json"
                           << QVariantMap{{QStringLiteral("rsAddress"), 17}}
                           << QStringLiteral("Электросчетчик Меркурий: 5, адрес на шине 17");
    // The order of the parts belongs to each template: English puts the network address first,
    // while the Russian text in the next row puts it last.
    QTest::addRow("RS-485 TCP gateway")
            << routersFolder + "rs485/tcp/RS485TCPRouter_en.json"
            << QVariantMap{{QStringLiteral("networkAddress"), QStringLiteral("10.0.0.7:4001")},
                           {QStringLiteral("speed"), 9600},
                           {QStringLiteral("address"), 12288}}
            << QStringLiteral("RS-485 TCP (10.0.0.7:4001; 9600 baud; 12288)");
    // Every gateway that names its line speed writes the unit apart from the number.
    QTest::addRow("RS-485 TCP gateway, in Russian")
            << routersFolder + "rs485/tcp/RS485TCPRouter.json"
            << QVariantMap{{QStringLiteral("networkAddress"), QStringLiteral("10.0.0.7:4001")},
                           {QStringLiteral("speed"), 19200},
                           {QStringLiteral("address"), 12288}}
            << QStringLiteral("RS-485 TCP (19200 baud; 12288; 10.0.0.7:4001)");
    QTest::addRow("RS-485 gateway")
            << routersFolder + "rs485/serial/RS485Router.json"
            << QVariantMap{{QStringLiteral("port"), QStringLiteral("ttyS1")},
                           {QStringLiteral("speed"), 9600},
                           {QStringLiteral("address"), 7}}
            << QStringLiteral("RS-485 (9600 baud; 7; ttyS1)");
    QTest::addRow("RS-485 gateway, in English")
            << routersFolder + "rs485/serial/RS485Router_en.json"
            << QVariantMap{{QStringLiteral("port"), QStringLiteral("ttyS1")},
                           {QStringLiteral("speed"), 9600},
                           {QStringLiteral("address"), 7}}
            << QStringLiteral("RS-485 (ttyS1; 9600 baud; 7)");
    // Here the port comes first in Russian as well, unlike in the RS-485 gateway's Russian text,
    // and no address follows the speed.
    QTest::addRow("Modbus RTU gateway")
            << routersFolder + "modbus/rtu/ModbusRTURouter.json"
            << QVariantMap{{QStringLiteral("port"), QStringLiteral("ttyS2")},
                           {QStringLiteral("speed"), 115200}}
            << QStringLiteral("Modbus RTU (ttyS2; 115200 baud)");
    QTest::addRow("Modbus RTU gateway, in English")
            << routersFolder + "modbus/rtu/ModbusRTURouter_en.json"
            << QVariantMap{{QStringLiteral("port"), QStringLiteral("ttyS2")},
                           {QStringLiteral("speed"), 4800}}
            << QStringLiteral("Modbus RTU (ttyS2; 4800 baud)");
    QTest::addRow("Modbus register") << devicesFolder + "ModbusRegister/ModbusRegister_en.json"
                                     << QVariantMap{{QStringLiteral("startAddress"), 40001}}
                                     << QStringLiteral("Modbus register: 5, register 40001");
    // The bus address is given as text to keep its leading zero; as a number it would be shown as
    // 123.
    QTest::addRow("Energomera meter on RS-485 has no gateway address")
            << devicesFolder + "ElectricMeter_EKT_RAW/ElectricMeter_EKT_RAW.json"
            << QVariantMap{{QStringLiteral("rsAddress"), QStringLiteral("0123")}}
            << QStringLiteral("Электросчетчик Энергомера (RS-485): адрес на шине 0123");
    QTest::addRow("gateway") << routersFolder + "mrf/MRFUSBRouter_en.json"
                             << QVariantMap{{QStringLiteral("channel"), 15},
                                            {QStringLiteral("address"), 12288}}
                             << QStringLiteral("MRF (Ch: 15; Addr: 12288)");
}

// Renders the template straight from the JSON file, without the model, so an overlay is tested by
// its own entryString and not by one inherited from the main file.
void tst_DescriptorCatalogue::entryNames()
{
    QFETCH(QString, descriptor);
    QFETCH(QVariantMap, data);
    QFETCH(QString, expected);

    QString error;
    const QVariantMap file = readJson(descriptor, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Templates see two top-level names: the device address, fixed at 5, and the row's fields
    // nested under "data".
    const QVariantMap context{{QStringLiteral("address"), 5}, {QStringLiteral("data"), data}};
    QCOMPARE(Model::renderMustache(file.value(QStringLiteral("entryString")).toString(), context),
             expected);
}

namespace {

// The texts of a descriptor that a person reads, each with where it stands: the type's name,
// description, sub names and entry template, and the descriptions and choices of its
// parameters, state fields, functions with their arguments, and statistics fields.
QList<std::pair<QString, QString>> readTexts(const QVariantMap &descriptor)
{
    QList<std::pair<QString, QString>> texts;
    // A value may be one text or a list of texts, as with "subNames" and "items", and each list
    // item is recorded under the same place. A missing key gives an invalid variant and adds
    // nothing, so callers need not test for it.
    const auto take = [&texts](const QString &where, const QVariant &value) {
        if (value.typeId() == QMetaType::QString)
            texts.append({where, value.toString()});
        for (const QVariant &item : value.toList())
            texts.append({where, item.toString()});
    };
    for (const char *key : {"name", "description", "subNames", "entryString"})
        take(QString::fromLatin1(key), descriptor.value(QString::fromLatin1(key)));
    // A std::function rather than a plain lambda, because it calls itself through its own name for
    // the arguments of a function.
    const std::function<void(const QString &, const QVariantList &)> fields =
            [&](const QString &list, const QVariantList &entries) {
                for (const QVariant &element : entries) {
                    const QVariantMap entry = element.toMap();
                    // The place grows with each level, so an argument is reported as "functions",
                    // then the function, then the argument. Entries without an "identificator" are
                    // shown by their "name".
                    const QString where = list + QLatin1Char(' ')
                            + entry.value(QStringLiteral("identificator"),
                                          entry.value(QStringLiteral("name")))
                                      .toString();
                    take(where, entry.value(QStringLiteral("description")));
                    take(where, entry.value(QStringLiteral("items")));
                    // An entry without "parameters" yields an empty list, which ends the
                    // recursion.
                    fields(where, entry.value(QStringLiteral("parameters")).toList());
                }
            };
    for (const char *list : {"parameters", "state", "functions"})
        fields(QString::fromLatin1(list), descriptor.value(QString::fromLatin1(list)).toList());
    // Statistics are a map with the entries under "fields", not a list like the other three, and
    // so need a call of their own.
    fields(QStringLiteral("statistics"), descriptor.value(QStringLiteral("statistics")).toMap()
                                                 .value(QStringLiteral("fields")).toList());
    return texts;
}

} // namespace

// Every English text of the devices and gateways is spelt as a word list has it: a person
// reads them on the device pages, the cards and the editors' choices.
void tst_DescriptorCatalogue::englishTextsAreSpelt()
{
    // Checked first, so that a word list that did not load is reported as that and not as a set of
    // spelling faults.
    QVERIFY2(EnglishSpelling::loadError().isEmpty(), qPrintable(EnglishSpelling::loadError()));
    // Faults are collected across the files and reported together, so one run shows the whole list
    // of words to correct. An unreadable file still stops the test at once.
    QStringList faults;
    int read = 0;
    for (const QString &folder : {devicesFolder, routersFolder}) {
        for (const QString &relative :
             FileManager::findFiles(QDir(folder), {QStringLiteral("*_en.json")})) {
            QString error;
            const QVariantMap map = readJson(folder + relative, &error);
            QVERIFY2(error.isEmpty(), qPrintable(relative + QStringLiteral(": ") + error));
            for (const auto &[where, text] : readTexts(map)) {
                ++read;
                const QStringList unknown = EnglishSpelling::unknownWords(text);
                // The texts are passed to one arg call, which fills the places in a single pass;
                // with chained calls a "%1" inside a descriptor text could be taken for a place to
                // fill.
                if (!unknown.isEmpty())
                    faults.append(QStringLiteral("%1, %2: \"%3\" in \"%4\"")
                                          .arg(relative, where,
                                               unknown.join(QStringLiteral("\", \"")), text));
            }
        }
    }
    // Guards against a walk that finds few texts, for example after a key was renamed, and would
    // then pass with nothing left to judge.
    QVERIFY(read > 100);
    // A failed comparison of lists does not print each entry, so the faults are written out one by
    // one before it.
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QCOMPARE(faults, QStringList());
}

// A device without a name of its own is titled by its type: the entry template's fallback is
// the type's name, or the first words of it ("Lamp" of "Lamp G2"), quotes aside, in both
// languages.
void tst_DescriptorCatalogue::unnamedDeviceIsTitledByItsType()
{
    // Only the devices folder is walked; gateway entries such as "MRF (Ch: 15; Addr: 12288)" do
    // not begin with the type's name and are not held to this rule.
    QStringList faults;
    int devices = 0;
    for (const QString &relative :
         FileManager::findFiles(QDir(devicesFolder), {QStringLiteral("*.json")})) {
        QString error;
        const QVariantMap map = readJson(devicesFolder + relative, &error);
        QVERIFY2(error.isEmpty(), qPrintable(relative + QStringLiteral(": ") + error));
        const QVariantMap context{{QStringLiteral("address"), 5},
                                  {QStringLiteral("data"), QVariantMap()}};
        // With empty data the template has to use its fallback title. The part before the first ":
        // " is kept, so "Lamp: 5" gives "Lamp" and the address or bus address after it is dropped.
        const QString title = Model::renderMustache(
                map.value(QStringLiteral("entryString")).toString(), context)
                                      .section(QStringLiteral(": "), 0, 0);
        // Quotes are removed from the name alone, so "Electric meter 'Mercury'" is compared as
        // Electric meter Mercury; the title has to be free of them already.
        const QString name = map.value(QStringLiteral("name")).toString().remove(u'\'');
        ++devices;
        // The added space makes the match end at a word: "Lamp" is accepted for "Lamp G2", but
        // "Lam" would not be. The test for an empty title catches the case where both texts are
        // empty and would otherwise count as equal.
        if (title.isEmpty() || (name != title && !name.startsWith(title + u' ')))
            faults.append(QStringLiteral("%1: titled \"%2\", named \"%3\"")
                                  .arg(relative, title, name));
    }
    // Both language files of the 18 devices must have been visited, 36 in all; this number rises
    // by two with each new device.
    QCOMPARE(devices, 2 * 18);
    for (const QString &fault : std::as_const(faults))
        qWarning().noquote() << fault;
    QCOMPARE(faults, QStringList());
}

namespace {

// One character from U+0400 to U+04FF is enough, so a single Cyrillic letter that looks Latin
// inside an English word is found too.
bool hasCyrillic(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() >= 0x0400 && c.unicode() <= 0x04ff;
    });
}

} // namespace

// A row per declared field (parameter, state field, function argument) of every shipped type
// whose Russian texts an English reader would otherwise see: its description or its choices.
void tst_DescriptorCatalogue::englishTypesShowEnglishTexts_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<QString>("field");
    int rows = 0;
    int choices = 0;
    for (const QString &folder : {devicesFolder, routersFolder}) {
        for (const QString &relative :
             FileManager::findFiles(QDir(folder), {QStringLiteral("*.json")})) {
            if (relative.endsWith(QStringLiteral("_en.json")))
                continue;
            QString error;
            const QVariantMap map = readJson(folder + relative, &error);
            QVERIFY2(error.isEmpty(), qPrintable(relative + QStringLiteral(": ") + error));
            // Read through the model and not as raw JSON, because the test looks at the parsed
            // limits and their enum items.
            const Model::DeviceTypeInfo type = Model::DeviceTypeInfo::fromDescriptorFile(map);
            // Adds a row only for a field with Russian text in its description or its choices; one
            // that is already neutral, such as a list of plain numbers, needs no translation. The
            // item list is asked for only when the field is an enum.
            const auto add = [&](const QString &where, const Model::DeviceTypeInfo::Parameter &entry) {
                const QStringList items = entry.limits.definition.type == Model::TypedValue::Enum
                        ? entry.limits.definition.enumItems()
                        : QStringList();
                const bool russianChoice = std::any_of(items.cbegin(), items.cend(), hasCyrillic);
                if (!hasCyrillic(entry.description) && !russianChoice)
                    return;
                // Counts fields whose choices contain Russian, not the single items, so a field
                // with five Russian items adds one.
                choices += russianChoice ? 1 : 0;
                ++rows;
                // The place is stored as words separated by spaces, and the test splits it again
                // at those spaces, so an identifier must not contain one.
                QTest::addRow("%s %s", qPrintable(relative), qPrintable(where))
                        << folder + relative << where;
            };
            for (const auto &entry : type.parameters)
                add(u"parameters "_s + entry.identificator, entry);
            for (const auto &entry : type.state)
                add(u"state "_s + entry.identificator, entry);
            // A function argument needs three words, "functions", the function and the argument,
            // since two functions may have arguments of the same name.
            for (const auto &function : type.functions) {
                for (const auto &entry : function.parameters)
                    add(u"functions "_s + function.identificator + u' ' + entry.identificator,
                        entry);
            }
        }
    }
    // The parity and flow control of the RS-485 gateways, the meters' models and states, the
    // register orders and the rest: a choice the walk above dropped would pass unseen.
    QCOMPARE(choices, 15);
    // A counted choice also adds a row, so rows can never be fewer than choices; being strictly
    // more shows that fields with only a Russian description were found too.
    QVERIFY(rows > choices);
}

// The type as the server hands it to an English client (the main file with its English file
// laid over it): the field's description and every item of a choice read in English, in the
// Russian file's number and order of items.
void tst_DescriptorCatalogue::englishTypesShowEnglishTexts()
{
    QFETCH(QString, descriptor);
    QFETCH(QString, field);

    QString error;
    const QVariantMap main = readJson(descriptor, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QString englishPath = descriptor;
    // Replaces the five characters of ".json" at the end, so Lamp/Lamp.json becomes
    // Lamp/Lamp_en.json.
    englishPath.replace(englishPath.size() - 5, 5, u"_en.json"_s);
    const QVariantMap english = readJson(englishPath, &error);
    QVERIFY2(error.isEmpty(), qPrintable(englishPath + u": "_s + error));

    const Model::DeviceTypeInfo russian = Model::DeviceTypeInfo::fromDescriptorFile(main);
    // The overlay is applied to a copy, which keeps the untranslated type at hand for the
    // comparisons below.
    Model::DeviceTypeInfo translated = russian;
    Model::DeviceTypeInfo::applyTranslation(translated, english);

    const QStringList path = field.split(u' ');
    // Finds the field named by the row in either version of the type. The last word is the field's
    // identifier in both the two-word and the three-word form. The pointer leads into the lists of
    // the type passed in, so it is taken only after the translation has been applied and holds
    // while that type is left unchanged.
    const auto find = [&path](const Model::DeviceTypeInfo &type)
            -> const Model::DeviceTypeInfo::Parameter * {
        const std::vector<Model::DeviceTypeInfo::Parameter> *entries = nullptr;
        if (path[0] == u"parameters"_s)
            entries = &type.parameters;
        else if (path[0] == u"state"_s)
            entries = &type.state;
        else {
            // The middle word picks the function. If none matches, entries stays null and the
            // lookup reports that nothing was found.
            for (const auto &function : type.functions) {
                if (function.identificator == path[1])
                    entries = &function.parameters;
            }
        }
        if (!entries)
            return nullptr;
        for (const auto &entry : *entries) {
            if (entry.identificator == path.last())
                return &entry;
        }
        return nullptr;
    };
    const Model::DeviceTypeInfo::Parameter *before = find(russian);
    const Model::DeviceTypeInfo::Parameter *after = find(translated);
    // A null in after alone would mean that the translation dropped or renamed the field.
    QVERIFY(before && after);
    QVERIFY2(!hasCyrillic(after->description), qPrintable(after->description));
    // A translation may change texts only: the kind of value and its input hint must come through
    // as they were.
    QCOMPARE(after->limits.definition.type, before->limits.definition.type);
    QCOMPARE(after->limits.definition.inputHint, before->limits.definition.inputHint);
    // Fields that are not a choice are finished here, as they have no items to compare.
    if (before->limits.definition.type != Model::TypedValue::Enum)
        return;
    const QStringList items = after->limits.definition.enumItems();
    // A shorter or longer English list would leave choices without a counterpart. Sizes are
    // compared first, so an empty translated list cannot slip through the loop below.
    QCOMPARE(items.size(), before->limits.definition.enumItems().size());
    for (const QString &item : items)
        QVERIFY2(!hasCyrillic(item), qPrintable(items.join(u", "_s)));
}

// The test class is declared in a source file and not a header, so the moc output has to be
// included here for its slots to be known to Qt.
TARVIK_TEST_MAIN(tst_DescriptorCatalogue)
#include "tst_descriptorcatalogue.moc"
