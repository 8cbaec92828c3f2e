// The Energomera CE102/CE307 meter in its binary protocol: SLIP-stuffed messages with a
// 16-bit meter address, a command code and a CRC-8 (polynomial 0xB5). The single-phase
// model reads the energy only; the meter keeps the average power between two energy
// readings for it. Plain value; any thread.
#pragma once

#include "hardware/router_devices/routedmeterbase.h"

#include <QVariantList>
#include <QVariantMap>

class Clock;

// Polynomial 0xB5, initial value 0, most significant bit first, no final exclusive-or.
quint8 crc8Energomera(QByteArrayView bytes);

class RoutedMeterEnergomera307 : public RoutedMeterBase
{
public:
    // The rate of energy is timed on the clock, which must outlive the meter.
    RoutedMeterEnergomera307(quint16 address, int pollingInterval, int rs485Mode,
                             bool threePhase, const Clock *clock = nullptr);
    // "rsAddress" (decimal text, low 16 bits), "pollingInterval", "rs485Mode", "model"
    // (1 is the single-phase model).
    static RoutedMeterEnergomera307 fromSettings(const QVariantMap &settings,
                                                 const Clock *clock = nullptr);

    quint16 address() const { return m_address; }
    void setAddress(quint16 address) { m_address = address; }
    int rs485Mode() const { return m_rs485Mode; }
    void setRs485Mode(int mode) { m_rs485Mode = mode; }
    bool isThreePhase() const { return m_threePhase; }
    double lastEnergy() const { return m_lastEnergy; } // kWh
    double averagePower() const { return m_averagePower; } // W

    static QByteArray buildFrame(quint16 destination, quint16 source, quint16 command,
                                 const QByteArray &data);
    static QByteArray escape(const QByteArray &bytes);
    static QByteArray unescape(const QByteArray &bytes);
    // The meter's address, low byte first, escaped.
    QByteArray framedAddress() const;
    // The checked body (start byte through CRC) of a reply from this meter.
    std::optional<QByteArray> unframe(const QByteArray &reply) const;

    // The reply's command code decides; the value is a map with "type" and, mostly, "data".
    std::optional<QVariant> parseReply(RequestType type, const QByteArray &reply) override;
    QByteArray buildRequest(RequestType type) const override;
    RequestType nextRequest(RequestType type) const override;
    RequestType firstRequest() const override;

private:
    void takeEnergy(double energy);

    quint16 m_address = 0;
    int m_rs485Mode = 1;
    bool m_threePhase = true;
    QVariantList m_lastPowers;
    double m_lastEnergy = 0;
    std::optional<qint64> m_lastEnergyTime; // monotonic ms
    double m_averagePower = 0;
    const Clock *m_clock = nullptr;
};
