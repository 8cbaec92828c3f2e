// The radio gateway of a demonstration site: no hardware behind it, the link always up,
// and the lamps, sensors, beacons, dry-contact modules and meters attached to it answer
// their polls with simulated values computed from the gateway's clock and its own
// random generator (seedable, so a test or a demonstration can replay the same values).
// Every packet is confirmed as sent; kinds whose polls are not simulated (switches,
// binary-frame meters) go through the engine's queue unchanged and, since nothing
// answers them, end as no-response.
//
// Lives in the server instance's thread with the engine's timers; no lock.
#pragma once

#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <QHash>
#include <QRandomGenerator>
#include <QUuid>

class DemoRouterDevice : public TarvikRouterDeviceBase
{
    Q_OBJECT

public:
    // Every simulated answer reports a signal strength between these two.
    static constexpr int strongestRssi = -30;
    static constexpr int weakestRssi = -69;

    explicit DemoRouterDevice(QObject *parent = nullptr);
    ~DemoRouterDevice() override;

    void configure(const QVariantMap &params) override;
    bool isConnected() const override { return true; }
    void transmit(const MRFRouterRequest &request) override;
    QString name() const override;
    int timeBudgetMs(const MRFRouterRequest &request) override;
    std::optional<ReplyMatch> matchesReply(const PacketData &packet) override;

    // Restarts the simulated values' random sequence.
    void seedRandom(quint32 seed) { m_random.seed(seed); }

    // The month's base temperature in °C less one degree per hour away from noon.
    static double baseTemperature(const QDateTime &localTime);
    // Simulated daylight in lux: 0 at midnight, 100000 at noon.
    static double daylight(const QDateTime &localTime);
    // The meter's accumulated energy in kWh, 0 before its first reading.
    double energyTotal(const QUuid &meter) const { return m_energyTotals.value(meter, 0.0); }

protected:
    void flushPendingOutputs() override { }
    void repeatLampPower() override { }
    void flushRelayBlocks() override { }
    void refreshRelayBlocks() override { }
    void pollLightSensors() override;
    void pollTempSensors() override;
    void pollContactSensors() override;
    void pollBeacons() override;
    void pollLampAndRelayStatus() override;
    void pollMercuryMeter(qint64 nowMs, quint16 address, RoutedDevice &device) override;
    void pollEnergomera301Meters(qint64 nowMs, quint16 address, RoutedAddress &node) override;

private:
    struct ZoneLamps
    {
        int count = 0;
        double meanPower = 0; // per cent
    };

    // Runs `answer` for every device of model T due at nowMs (monotonic) and gives the
    // delay until the next one falls due (at most longestPollDelayMs).
    template<typename T>
    qint64 simulatePolls(qint64 nowMs, const std::function<bool(const RoutedDevice &)> &filter,
                         const std::function<void(const RoutedDevice &, quint16)> &answer);
    // rssiChanged and deviceNoResponse(false), the opening of every simulated sensor answer.
    void answerAlive(const QUuid &uid);
    int simulatedRssi();
    void emitRssi(const QUuid &uid);
    ZoneLamps lampsOfZone(const QUuid &zoneUid) const;
    void simulateMeter(qint64 nowMs, RoutedDevice &device);

    QHash<QUuid, double> m_energyTotals;
    QRandomGenerator m_random;
};

// Registers DemoRouterDevice as the QML type of "tarvik.backend" 1.0. Safe to call from any
// thread and more than once.
void registerDemoRouterQmlType();
