#include "hardware/host_devices/rs485radioconfig.h"
#include "hardware/host_devices/serialline_p.h"
#include "hardware/host_devices/serialportid.h"
#include "model/rs485portsettings.h"

#include "clocksteps.h"
#include "pseudoterminal.h"
#include "tarviktest.h"

#include <QSerialPort>

using namespace Qt::StringLiterals;

namespace {

RS485PortSettings line(int baudRate, QSerialPort::DataBits dataBits, QSerialPort::Parity parity,
                       QSerialPort::StopBits stopBits)
{
    RS485PortSettings settings;
    settings.baudRate = baudRate;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    return settings;
}

SerialPortInfo port(const QString &name, const QString &serialNumber = {})
{
    return {name, u"/dev/"_s + name, serialNumber};
}

void listPorts(const QList<SerialPortInfo> &ports)
{
    SerialPortEnumerator::setLister([ports] { return ports; });
}

} // namespace

Q_DECLARE_METATYPE(RS485PortSettings)

class tst_SerialPorts : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void choicesMapToTheSerialPortValues_data();
    void choicesMapToTheSerialPortValues();
    void unknownChoiceKeepsTheDefault();
    void radioConfigLineSettings();
    void choiceTexts();
    void characterTime_data();
    void characterTime();
    void toggledDiffersEverywhere_data();
    void toggledDiffersEverywhere();
    void fromPortReadsTheOpenPort();

    void parseIds_data();
    void parseIds();
    void resolveIds_data();
    void resolveIds();
    void offeredIds();
    void emptyListerRestoresTheSystemList();
    void resolvedPseudoTerminalOpens();

    void clockLimitKeepsItsLengthAcrossClockSteps_data();
    void clockLimitKeepsItsLengthAcrossClockSteps();
};

void tst_SerialPorts::cleanup()
{
    SerialPortEnumerator::setLister({});
}

void tst_SerialPorts::choicesMapToTheSerialPortValues_data()
{
    QTest::addColumn<RS485PortSettings::DataBits>("dataBits");
    QTest::addColumn<RS485PortSettings::StopBits>("stopBits");
    QTest::addColumn<RS485PortSettings::Parity>("parity");
    QTest::addColumn<RS485PortSettings::FlowControl>("flowControl");
    QTest::addColumn<RS485PortSettings>("expected");

    using S = RS485PortSettings;
    QTest::addRow("value 0 everywhere")
            << S::DataBits8 << S::StopBits1 << S::ParityNone << S::ControlNone
            << line(1200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop);

    RS485PortSettings seven = line(1200, QSerialPort::Data7, QSerialPort::EvenParity,
                                   QSerialPort::OneAndHalfStop);
    seven.flowControl = QSerialPort::HardwareControl;
    QTest::addRow("7, 1.5, even, hardware")
            << S::DataBits7 << S::StopBits1andHalf << S::ParityEven << S::ControlHardware
            << seven;

    RS485PortSettings six
            = line(1200, QSerialPort::Data6, QSerialPort::OddParity, QSerialPort::TwoStop);
    six.flowControl = QSerialPort::SoftwareControl;
    QTest::addRow("6, 2, odd, software")
            << S::DataBits6 << S::StopBits2 << S::ParityOdd << S::ControlSoftware << six;

    QTest::addRow("5, space") << S::DataBits5 << S::StopBits1 << S::ParitySpace << S::ControlNone
                              << line(1200, QSerialPort::Data5, QSerialPort::SpaceParity,
                                      QSerialPort::OneStop);
    QTest::addRow("mark") << S::DataBits8 << S::StopBits1 << S::ParityMark << S::ControlNone
                          << line(1200, QSerialPort::Data8, QSerialPort::MarkParity,
                                  QSerialPort::OneStop);
}

void tst_SerialPorts::choicesMapToTheSerialPortValues()
{
    QFETCH(RS485PortSettings::DataBits, dataBits);
    QFETCH(RS485PortSettings::StopBits, stopBits);
    QFETCH(RS485PortSettings::Parity, parity);
    QFETCH(RS485PortSettings::FlowControl, flowControl);
    QFETCH(RS485PortSettings, expected);

    const RS485PortSettings settings(1200, dataBits, stopBits, parity, flowControl, 0, 2);
    QCOMPARE(settings, expected);
}

void tst_SerialPorts::unknownChoiceKeepsTheDefault()
{
    const RS485PortSettings settings(
            57600, RS485PortSettings::DataBits(7), RS485PortSettings::StopBits(3),
            RS485PortSettings::Parity(-1), RS485PortSettings::FlowControl(9), 5, 8);

    QCOMPARE(settings.baudRate, 57600);
    QCOMPARE(settings.dataBits, QSerialPort::Data8);
    QCOMPARE(settings.stopBits, QSerialPort::OneStop);
    QCOMPARE(settings.parity, QSerialPort::NoParity);
    QCOMPARE(settings.flowControl, QSerialPort::NoFlowControl);
    QCOMPARE(settings.delayAfterReceive, 5);
    QCOMPARE(settings.packetPartWaitTime, 8);
}

void tst_SerialPorts::radioConfigLineSettings()
{
    QCOMPARE(RS485RadioConfig().toPortSettings(), RS485PortSettings());
    QCOMPARE(RS485PortSettings(),
             line(9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop));

    RS485RadioConfig config;
    config.speed = 38400;
    config.dataBits = RS485PortSettings::DataBits7;
    config.stopBits = RS485PortSettings::StopBits2;
    config.parity = RS485PortSettings::ParityEven;
    config.flowControl = RS485PortSettings::ControlSoftware;
    config.delayAfterReceive = 12;
    config.packetPartWaitTime = 6;
    RS485PortSettings expected
            = line(38400, QSerialPort::Data7, QSerialPort::EvenParity, QSerialPort::TwoStop);
    expected.flowControl = QSerialPort::SoftwareControl;
    expected.delayAfterReceive = 12;
    expected.packetPartWaitTime = 6;

    QCOMPARE(config.toPortSettings(), expected);
}

void tst_SerialPorts::choiceTexts()
{
    using S = RS485PortSettings;
    for (const S::DataBits value : {S::DataBits8, S::DataBits7, S::DataBits6, S::DataBits5})
        QCOMPARE(S::dataBitsFromString(S::toString(value).toUpper()), value);
    for (const S::StopBits value : {S::StopBits1, S::StopBits1andHalf, S::StopBits2})
        QCOMPARE(S::stopBitsFromString(S::toString(value)), value);
    for (const S::Parity value :
         {S::ParityNone, S::ParityEven, S::ParityOdd, S::ParitySpace, S::ParityMark})
        QCOMPARE(S::parityFromString(S::toString(value)), value);
    for (const S::FlowControl value : {S::ControlNone, S::ControlHardware, S::ControlSoftware})
        QCOMPARE(S::flowControlFromString(S::toString(value)), value);

    QCOMPARE(S::toString(S::DataBits5), u"5bits"_s);
    QCOMPARE(S::toString(S::StopBits1andHalf), u"1.5stop"_s);
    QCOMPARE(S::toString(S::ParitySpace), u"space"_s);
    QCOMPARE(S::toString(S::ControlHardware), u"hardware"_s);
    QCOMPARE(S::stopBitsFromString(u"1.5"_s), S::StopBits1);
    QCOMPARE(S::parityFromString(u" odd"_s), S::ParityNone);
}

void tst_SerialPorts::characterTime_data()
{
    QTest::addColumn<RS485PortSettings>("settings");
    QTest::addColumn<double>("milliseconds");

    // Every bit period of the character counts: start bit, data bits, parity, stop bits.
    QTest::addRow("9600 8N1: 10 bits")
            << line(9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop)
            << 10 * 1000.0 / 9600;
    QTest::addRow("115200 8N1: 10 bits")
            << line(115200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop)
            << 10 * 1000.0 / 115200;
    QTest::addRow("9600 8E1: 11 bits")
            << line(9600, QSerialPort::Data8, QSerialPort::EvenParity, QSerialPort::OneStop)
            << 11 * 1000.0 / 9600;
    QTest::addRow("9600 8E2: 12 bits")
            << line(9600, QSerialPort::Data8, QSerialPort::EvenParity, QSerialPort::TwoStop)
            << 12 * 1000.0 / 9600;
    QTest::addRow("9600 7E1: 10 bits")
            << line(9600, QSerialPort::Data7, QSerialPort::EvenParity, QSerialPort::OneStop)
            << 10 * 1000.0 / 9600;
    QTest::addRow("4800 5N1.5: 7.5 bits")
            << line(4800, QSerialPort::Data5, QSerialPort::NoParity, QSerialPort::OneAndHalfStop)
            << 7.5 * 1000.0 / 4800;
    QTest::addRow("no speed") << line(0, QSerialPort::Data8, QSerialPort::NoParity,
                                      QSerialPort::OneStop)
                              << 0.0;
    QTest::addRow("negative speed") << line(-9600, QSerialPort::Data8, QSerialPort::NoParity,
                                            QSerialPort::OneStop)
                                    << 0.0;
}

void tst_SerialPorts::characterTime()
{
    QFETCH(RS485PortSettings, settings);
    QFETCH(double, milliseconds);

    QCOMPARE(settings.byteDurationMs(), milliseconds);
}

void tst_SerialPorts::toggledDiffersEverywhere_data()
{
    QTest::addColumn<RS485PortSettings>("settings");
    QTest::addColumn<RS485PortSettings>("expected");

    RS485PortSettings toggledDefaults
            = line(4800, QSerialPort::Data7, QSerialPort::OddParity, QSerialPort::TwoStop);
    toggledDefaults.flowControl = QSerialPort::SoftwareControl;
    QTest::addRow("defaults") << RS485PortSettings() << toggledDefaults;

    RS485PortSettings busy = toggledDefaults;
    busy.delayAfterReceive = 40;
    busy.packetPartWaitTime = 9;
    QTest::addRow("toggled values") << busy << RS485PortSettings();

    RS485PortSettings other
            = line(19200, QSerialPort::Data5, QSerialPort::MarkParity, QSerialPort::OneStop);
    other.flowControl = QSerialPort::HardwareControl;
    QTest::addRow("other values") << other << toggledDefaults;
}

void tst_SerialPorts::toggledDiffersEverywhere()
{
    QFETCH(RS485PortSettings, settings);
    QFETCH(RS485PortSettings, expected);

    const RS485PortSettings toggled = settings.toggled();
    QCOMPARE(toggled, expected);
    QVERIFY(toggled.baudRate != settings.baudRate);
    QVERIFY(toggled.dataBits != settings.dataBits);
    QVERIFY(toggled.stopBits != settings.stopBits);
    QVERIFY(toggled.parity != settings.parity);
    QVERIFY(toggled.flowControl != settings.flowControl);
}

void tst_SerialPorts::fromPortReadsTheOpenPort()
{
    PseudoTerminal terminal;
    QVERIFY(terminal.isValid());
    QSerialPort serial;
    serial.setPortName(terminal.followerPath());
    QVERIFY2(serial.open(QIODevice::ReadWrite), qPrintable(serial.errorString()));
    // A pseudo-terminal refuses other character sizes and parity; it keeps the rest.
    QVERIFY(serial.setBaudRate(19200));
    QVERIFY(serial.setStopBits(QSerialPort::TwoStop));
    QVERIFY(serial.setFlowControl(QSerialPort::SoftwareControl));

    RS485PortSettings expected
            = line(19200, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::TwoStop);
    expected.flowControl = QSerialPort::SoftwareControl;
    expected.delayAfterReceive = 3;
    expected.packetPartWaitTime = 4;
    QCOMPARE(RS485PortSettings::fromPort(serial, 3, 4), expected);
}

void tst_SerialPorts::parseIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("serialNumber");

    QTest::addRow("name") << u"COM3"_s << u"COM3"_s << QString();
    QTest::addRow("name and serial") << u"COM3#A5069RR4"_s << u"COM3"_s << u"A5069RR4"_s;
    QTest::addRow("empty serial") << u"COM3#"_s << u"COM3"_s << QString();
    QTest::addRow("serial only") << u"#A5069RR4"_s << QString() << u"A5069RR4"_s;
    QTest::addRow("third part ignored") << u"COM3#A5069RR4#x"_s << u"COM3"_s << u"A5069RR4"_s;
    QTest::addRow("empty") << QString() << QString() << QString();
    QTest::addRow("unix name") << u"ttyUSB0#FT1X"_s << u"ttyUSB0"_s << u"FT1X"_s;
}

void tst_SerialPorts::parseIds()
{
    QFETCH(QString, id);
    QFETCH(QString, portName);
    QFETCH(QString, serialNumber);

    const SerialPortId parsed = parseSerialPortId(id);
    QCOMPARE(parsed.portName, portName);
    QCOMPARE(parsed.serialNumber, serialNumber);
}

void tst_SerialPorts::resolveIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("resolved"); // port name; empty: none

    QTest::addRow("adapter renamed") << u"COM3#A5069RR4"_s << u"COM7"_s;
    QTest::addRow("serial only") << u"#A5069RR4"_s << u"COM7"_s;
    QTest::addRow("first of two with that serial") << u"COM9#TWIN"_s << u"COM8"_s;
    QTest::addRow("serial gone, name present") << u"COM1#GONE"_s << QString();
    QTest::addRow("serial compared case-sensitively") << u"COM7#a5069rr4"_s << QString();
    QTest::addRow("by name") << u"COM1"_s << u"COM1"_s;
    QTest::addRow("by name with serial") << u"COM7"_s << u"COM7"_s;
    QTest::addRow("name absent") << u"COM3"_s << QString();
    QTest::addRow("empty id") << QString() << QString();
}

void tst_SerialPorts::resolveIds()
{
    QFETCH(QString, id);
    QFETCH(QString, resolved);

    listPorts({port(u"COM1"_s), port(u"COM7"_s, u"A5069RR4"_s), port(u"COM8"_s, u"TWIN"_s),
               port(u"COM9"_s, u"TWIN"_s)});
    const SerialPortInfo info = findSerialPortInfo(parseSerialPortId(id));

    QCOMPARE(info.portName, resolved);
    QCOMPARE(info.isNull(), resolved.isEmpty());
    if (!resolved.isEmpty())
        QCOMPARE(info.systemLocation, u"/dev/"_s + resolved);
}

void tst_SerialPorts::offeredIds()
{
    listPorts({port(u"COM1"_s), port(u"COM4"_s, u"A5069RR4"_s)});
    QCOMPARE(availableSerialPortIds(), (QStringList{u"COM1"_s, u"COM4"_s, u"COM4#A5069RR4"_s}));

    listPorts({});
    QCOMPARE(availableSerialPortIds(), QStringList());
}

void tst_SerialPorts::emptyListerRestoresTheSystemList()
{
    listPorts({port(u"FAKE0"_s)});
    const SerialPortEnumerator::Lister previous = SerialPortEnumerator::setLister({});

    QVERIFY(previous);
    QCOMPARE(previous(), QList<SerialPortInfo>{port(u"FAKE0"_s)});
    QCOMPARE(SerialPortEnumerator::availablePorts(), SerialPortEnumerator::systemPorts());
    QVERIFY(!availableSerialPortIds().contains(u"FAKE0"_s));
}

// Pseudo-terminals are not in the system's list; through the seam an id names one, and
// what it resolves to is a port that opens and carries bytes.
void tst_SerialPorts::resolvedPseudoTerminalOpens()
{
    PseudoTerminal terminal;
    QVERIFY(terminal.isValid());
    listPorts({port(u"ttyS9"_s),
               {terminal.followerName(), terminal.followerPath(), u"PTY0001"_s}});

    const SerialPortInfo info = findSerialPortInfo(parseSerialPortId(u"ttyUSB3#PTY0001"_s));
    QCOMPARE(info.systemLocation, terminal.followerPath());

    QSerialPort serial;
    serial.setPortName(info.systemLocation);
    QVERIFY2(serial.open(QIODevice::ReadWrite), qPrintable(serial.errorString()));
    const QByteArray frame = QByteArray::fromHex("3000123401");
    QVERIFY(terminal.writeToFollower(frame));
    QByteArray received;
    QTRY_VERIFY((received += serial.readAll()).size() >= frame.size());
    QCOMPARE(received, frame);
}

void tst_SerialPorts::clockLimitKeepsItsLengthAcrossClockSteps_data()
{
    QTest::addColumn<int>("stepSeconds");
    ClockSteps::addRows("a wait of 1 s");
}

void tst_SerialPorts::clockLimitKeepsItsLengthAcrossClockSteps()
{
    // The long waits of the modem dialogue end when their time has passed on the clock's
    // monotonic count, whatever the station's clock was set to meanwhile.
    QFETCH(int, stepSeconds);
    ManualClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    const SerialLine::WaitLimit limit = SerialLine::WaitLimit::onClock(clock, 1000);
    clock.set(clock.now().addSecs(stepSeconds));
    QVERIFY(!limit.hasExpired());
    clock.advance(std::chrono::milliseconds(999));
    QVERIFY(!limit.hasExpired());
    clock.advance(std::chrono::milliseconds(1));
    QVERIFY(limit.hasExpired());
}

TARVIK_TEST_MAIN(tst_SerialPorts)
#include "tst_serialports.moc"
