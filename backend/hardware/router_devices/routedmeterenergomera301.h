// The Energomera CE301/CE303 meter in its IEC 61107 text mode: each request joins the
// addressed sign-on with a read command for one parameter group, closed by a 7-bit block
// check; the reply carries the values in brackets. Plain value; any thread.
#pragma once

#include "hardware/router_devices/routedmeterbase.h"

#include <QList>
#include <QVariantMap>

class RoutedMeterEnergomera301 : public RoutedMeterBase
{
public:
    RoutedMeterEnergomera301(const QByteArray &address, int pollingInterval, int rs485Mode);
    // "rsAddress" (the text's bytes), "pollingInterval", "rs485Mode".
    static RoutedMeterEnergomera301 fromSettings(const QVariantMap &settings);

    QByteArray address() const { return m_address; }
    void setAddress(const QByteArray &address) { m_address = address; }
    int rs485Mode() const { return m_rs485Mode; }
    void setRs485Mode(int mode) { m_rs485Mode = mode; }

    // "/?" + address + "!": what every request of this meter starts with.
    QByteArray requestPrefix() const;
    // Sign-on, SOH "R1" STX command ETX, and the block check.
    static QByteArray buildFrame(const QByteArray &address, const QByteArray &command);
    // The block check from the first SOH or STX to the last ETX matches the byte after it.
    static bool isChecksumValid(const QByteArray &reply);
    // The bracketed values that follow the first "code(" of the reply.
    static QList<double> readValues(const QByteArray &reply, const QByteArray &code);

    std::optional<QVariant> parseReply(RequestType type, const QByteArray &reply) override;
    QByteArray buildRequest(RequestType type) const override;
    RequestType nextRequest(RequestType type) const override;
    RequestType firstRequest() const override;

private:
    QByteArray m_address;
    int m_rs485Mode = 1;
};
