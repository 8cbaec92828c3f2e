// The gateways' controller as broker of host ports: the shared USB stick, LoRa modems
// matched by port name or adapter serial, new RS485 host devices, per-thread network
// managers and 16-bit values unique among gateways.
#include "devices/hostdevicescontroller.h"
#include "devices/hostportfactory.h"

#include "devicetestsupport.h"
#include "tarviktest.h"

#include <QNetworkAccessManager>

#include <memory>

// A port that only remembers its configurations.
template<typename Config>
class RecordingPort final : public HostDeviceBase<Config>
{
public:
    QString name() const override { return QStringLiteral("recording"); }
    bool isOpen() const override { return true; }
    bool sendAndWait(const PacketData &, const Config &) override { return true; }
    bool enqueue(const PacketData &, const Config &) override { return true; }

    // Counts configuration changes: applyConfig() is the only place that raises it, so a test can
    // tell whether a port was configured once or repeatedly.
    int restarts = 0;

protected:
    void applyConfig() override { ++restarts; }
};

// Keeps the identifiers and manager pointers it was given but no pointer to the ports it makes. A
// port therefore lives only as long as the controller or a test holds it, which the tests for
// dropped devices depend on.
class RecordingFactory final : public HostPortFactory
{
public:
    std::shared_ptr<HostDeviceBase<MRFRadioConfig>> createUsbStick() override
    {
        ++sticks;
        return std::make_shared<RecordingPort<MRFRadioConfig>>();
    }
    std::shared_ptr<HostDeviceBase<LoRaRadioConfig>> createLoRaModem(const QString &portId) override
    {
        modemPorts << portId;
        return std::make_shared<RecordingPort<LoRaRadioConfig>>();
    }
    std::shared_ptr<HostDeviceBase<RS485RadioConfig>> createRS485HostDevice(
            RS485PortManager *manager, const QString &portId, const RS485RadioConfig &config) override
    {
        rs485Ports << portId;
        managers << manager;
        auto port = std::make_shared<RecordingPort<RS485RadioConfig>>();
        // Only this create function is given a configuration, so the port must receive it here.
        // For the stick and the modems the settings have to be applied after creation.
        port->setConfig(config);
        return port;
    }

    int sticks = 0;
    QStringList modemPorts;
    QStringList rs485Ports;
    QList<RS485PortManager *> managers;
};

class tst_HostDevicesController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void usbStickIsShared();
    void loraModemsByPort_data();
    void loraModemsByPort();
    void droppedModemIsMadeAgainWithNewSettings();
    void rs485HostDeviceIsNewEachTime();
    void networkManagerPerThread();
    void uniqueValues_data();
    void uniqueValues();
    void handlesReleaseOnce();
    void releaseAfterTheControllerIsGone();

private:
    std::unique_ptr<FaultsRegister> faults;
    RecordingFactory factory;
    // Declared after the register and the factory it is built from, so it is destroyed before them
    // even when cleanup() has not run.
    std::unique_ptr<HostDevicesController> controller;
};

void tst_HostDevicesController::init()
{
    // The test framework uses one object for all tests and data rows, so counters and lists would
    // otherwise carry over and the exact counts checked below would fail.
    factory = RecordingFactory();
    faults = std::make_unique<FaultsRegister>();
    // The port manager argument is really the factory's address. It may be compared and passed on
    // but never dereferenced; the RS485 test checks that exactly this pointer reaches the factory.
    controller = std::make_unique<HostDevicesController>(
            faults->journal, faults->storage, nullptr, faults->faults,
            reinterpret_cast<RS485PortManager *>(&factory), &factory);
}

void tst_HostDevicesController::cleanup()
{
    // The controller goes first because it was built with the journal, storage and faults of the
    // register destroyed next.
    controller.reset();
    faults.reset();
}

void tst_HostDevicesController::usbStickIsShared()
{
    MRFRadioConfig first;
    first.channel = 20;
    MRFRadioConfig second;
    second.channel = 25;
    auto stick = controller->getUSBHostDevice(first);
    QVERIFY(stick);
    QCOMPARE(controller->getUSBHostDevice(second), stick);
    // The second request asked for channel 25 but got the existing stick, whose channel stays 20:
    // while a stick is in use, the first caller's settings win.
    QCOMPARE(stick->config().channel, quint8(20));
    QCOMPARE(factory.sticks, 1);

    // This was the last reference held by the test. The next request can only produce a second
    // stick if the controller does not keep the first one alive itself.
    stick.reset();
    const auto fresh = controller->getUSBHostDevice(second);
    QCOMPARE(factory.sticks, 2);
    QCOMPARE(fresh->config().channel, quint8(25));
    // The cast is valid because the factory makes only recording ports. One restart means that the
    // new stick was configured once, directly with channel 25.
    QCOMPARE(static_cast<RecordingPort<MRFRadioConfig> *>(fresh.get())->restarts, 1);
}

void tst_HostDevicesController::loraModemsByPort_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("shared");
    QTest::addRow("same identifier") << "ttyUSB0" << "ttyUSB0" << true;
    QTest::addRow("port name of a serial-bound modem") << "ttyUSB0#A1" << "ttyUSB0" << true;
    QTest::addRow("serial under another name") << "ttyUSB0#A1" << "ttyUSB3#A1" << true;
    // Matching is not symmetric. A modem opened by name alone offers no serial to compare with A1,
    // so a second modem is made, whereas the reverse order two rows up shares one.
    QTest::addRow("serial request of a name-bound modem") << "ttyUSB0" << "ttyUSB0#A1" << false;
    QTest::addRow("other port") << "ttyUSB0" << "ttyUSB1" << false;
    // Both identifiers carry a serial and the port names agree, yet a1 and A1 differ: an equal
    // port name is not enough once both sides name a serial.
    QTest::addRow("letter case counts") << "ttyUSB0#a1" << "ttyUSB0#A1" << false;
}

void tst_HostDevicesController::loraModemsByPort()
{
    QFETCH(QString, existing);
    QFETCH(QString, requested);
    QFETCH(bool, shared);
    LoRaRadioConfig config;
    config.power = 20;
    // Stays referenced to the end of the row, so the second request meets a modem that is still in
    // use.
    const auto first = controller->getLoRaHostDevice(existing, config);
    LoRaRadioConfig other;
    other.power = 14;
    const auto second = controller->getLoRaHostDevice(requested, other);
    QCOMPARE(second == first, shared);
    // A shared modem keeps power 20 from the first request; a separate one takes 14 from its own.
    QCOMPARE(second->config().power, shared ? 20u : 14u);
    QCOMPARE(factory.modemPorts.size(), shared ? 1 : 2);
    QCOMPARE(factory.modemPorts.last(), shared ? existing : requested);
}

void tst_HostDevicesController::droppedModemIsMadeAgainWithNewSettings()
{
    LoRaRadioConfig config;
    config.power = 20;
    auto modem = controller->getLoRaHostDevice(QStringLiteral("ttyUSB0"), config);
    // Must come before the second request: with the old modem still referenced, the same
    // identifier would return it with power 20 instead of 11.
    modem.reset();
    config.power = 11;
    modem = controller->getLoRaHostDevice(QStringLiteral("ttyUSB0"), config);
    QCOMPARE(modem->config().power, 11u);
    QCOMPARE(factory.modemPorts.size(), 2);
}

void tst_HostDevicesController::rs485HostDeviceIsNewEachTime()
{
    RS485RadioConfig config;
    config.speed = 19200;
    const auto one = controller->createRS485HostDevice(QStringLiteral("ttyS0"), config);
    const auto two = controller->createRS485HostDevice(QStringLiteral("ttyS0"), config);
    // Both ports are alive during the comparison, so different addresses cannot hide a reused one,
    // nor equal ones come from freed memory.
    QVERIFY(one && two && one != two);
    QCOMPARE(two->config().speed, 19200u);
    QCOMPARE(factory.managers.at(0), reinterpret_cast<RS485PortManager *>(&factory));
}

void tst_HostDevicesController::networkManagerPerThread()
{
    const auto here = controller->getNetworkAccessManager();
    QCOMPARE(controller->getNetworkAccessManager(), here);
    QCOMPARE(here->thread(), QThread::currentThread());

    std::shared_ptr<QNetworkAccessManager> there;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        there = controller->getNetworkAccessManager();
        QCOMPARE(there->thread(), QThread::currentThread());
        // A QObject should be destroyed in the thread it belongs to, so the last reference is
        // dropped before the lambda ends.
        there.reset(); // dies in its own thread
    }));
    thread->start();
    // Waiting for the thread to finish orders its writes to the captured pointer before the reads
    // below.
    QVERIFY(thread->wait(10000));
    QVERIFY(!there);
    std::unique_ptr<QThread> again(QThread::create([&] {
        // This time the manager outlives its thread, so it can be compared with the one of the
        // test's thread while both exist.
        there = controller->getNetworkAccessManager();
    }));
    again->start();
    QVERIFY(again->wait(10000));
    QVERIFY(there && there != here);
    there.reset();
}

void tst_HostDevicesController::uniqueValues_data()
{
    QTest::addColumn<QList<int>>("reserved");
    QTest::addColumn<int>("preferred");
    QTest::addColumn<int>("expected"); // -1: none
    QTest::addRow("free") << QList<int>{} << 12288 << 12288;
    // 12288 and 12289 are taken, so the search moves upwards to 12290.
    QTest::addRow("next free") << QList<int>{12288, 12289} << 12288 << 12290;
    // After 65535 the 16-bit search continues at 0, which is a valid value and not a sign of
    // failure.
    QTest::addRow("wraps") << QList<int>{65535} << 65535 << 0;
}

void tst_HostDevicesController::uniqueValues()
{
    QFETCH(QList<int>, reserved);
    QFETCH(int, preferred);
    QFETCH(int, expected);
    // Keeps the handles until the row ends; a handle that is destroyed gives its value back, and
    // nothing would be reserved.
    std::vector<UniqueU16Handle> held;
    for (const int value : std::as_const(reserved))
        held.push_back(std::move(*controller->acquireUniqueU16(quint16(value))));
    const auto handle = controller->acquireUniqueU16(quint16(preferred));
    QVERIFY(handle);
    QCOMPARE(int(handle->value()), expected);
}

void tst_HostDevicesController::handlesReleaseOnce()
{
    // Every value but the one below the preferred is held: nothing is left to give.
    std::vector<UniqueU16Handle> held;
    held.reserve(65535);
    // The counter is an int because a 16-bit one would wrap to 0 after 65535 and never reach the
    // limit.
    for (int value = 0; value < 65536; ++value) {
        if (value == 99)
            continue;
        held.push_back(std::move(*controller->acquireUniqueU16(quint16(value))));
    }
    // The result is empty although 99 is free: a search that starts at 100 does not offer the
    // value just below its start. Asking for 99 directly does obtain it.
    QVERIFY(!controller->acquireUniqueU16(100));
    auto last = controller->acquireUniqueU16(99);
    QCOMPARE(int(last->value()), 99);

    // A moved-from handle releases nothing; the moved-to one releases once.
    UniqueU16Handle moved = std::move(held.at(100));
    // Index 100 holds value 101, not 100, because 99 was skipped while filling: indexes 0 to 98
    // match their values, and from index 99 on the value is one higher.
    QVERIFY(!held.at(100).holds());
    held.at(100) = UniqueU16Handle();
    // With 99 now held too, all 65536 values are taken. Had overwriting the moved-from handle
    // released 101, this request would succeed.
    QVERIFY(!controller->acquireUniqueU16(101));
    // Assigning an empty handle releases the value held before, which makes 101 the only free one.
    moved = UniqueU16Handle();
    QCOMPARE(int(controller->acquireUniqueU16(101)->value()), 101);
}

void tst_HostDevicesController::releaseAfterTheControllerIsGone()
{
    auto handle = controller->acquireUniqueU16(7);
    QVERIFY(handle);
    // The handle is deliberately left holding 7, so that its release comes after the controller's
    // destruction.
    controller.reset();
    handle.reset(); // must not touch the destroyed controller
    QVERIFY(!handle);
}

TARVIK_TEST_MAIN(tst_HostDevicesController)
#include "tst_hostdevicescontroller.moc"
