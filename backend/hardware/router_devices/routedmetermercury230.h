// The Mercury 230 three-phase meter on an RS485 bus: short addressed binary messages
// closed by CRC-16/MODBUS, low byte first; each cycle first opens the access channel
// with the meter's password. The password goes on the bus only inside that request and
// is never written to a log. Plain value; any thread.
#pragma once

#include "hardware/router_devices/routedmeterbase.h"

#include <QVariantMap>

class RoutedMeterMercury230 : public RoutedMeterBase
{
public:
    static constexpr qsizetype passwordSize = 6;
    // Completes a password shorter than six bytes.
    static constexpr char passwordFiller = 0x01;

    RoutedMeterMercury230(quint8 address, const QByteArray &password, int pollingInterval);
    // "rsAddress" (low 8 bits), "password" (a list of byte values), "pollingInterval".
    static RoutedMeterMercury230 fromSettings(const QVariantMap &settings);

    quint8 address() const { return m_address; }
    void setAddress(quint8 address) { m_address = address; }
    QByteArray password() const { return m_password; }
    void setPassword(const QByteArray &password) { m_password = password; }

    // At least 3 bytes, from this meter's address, with a correct check value.
    bool isReplyValid(const QByteArray &reply) const;
    // Exactly 4 bytes with the status byte 0.
    static bool isAuthReplyOk(const QByteArray &reply);

    std::optional<QVariant> parseReply(RequestType type, const QByteArray &reply) override;
    QByteArray buildRequest(RequestType type) const override;
    RequestType nextRequest(RequestType type) const override;
    RequestType firstRequest() const override;

private:
    quint8 m_address = 0;
    QByteArray m_password;
};
