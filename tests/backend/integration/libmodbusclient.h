// A Modbus TCP client as a building-management system runs it: libmodbus's own, connected
// for one check at a time. Requests block the calling thread; the server answers from its
// own thread.
#pragma once

#include "apitestsupport.h"

#include <QDebug>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <modbus/modbus.h>

#include <cerrno>
#include <optional>

// A loopback port that nothing listens on right now, drawn where the tests beside this one
// draw theirs (below the range outgoing connections take their ports from).
inline quint16 freeLoopbackPort()
{
    return ApiTest::freePortRun(1);
}

class LibmodbusClient
{
public:
    LibmodbusClient(const QString &host, quint16 port, int unitId = 1)
        : m_context(modbus_new_tcp(host.toLatin1().constData(), port))
    {
        if (!m_context)
            return;
        modbus_set_slave(m_context, unitId);
        // Generous: a loaded machine under the sanitizers answers slowly.
        modbus_set_response_timeout(m_context, 5, 0);
        m_connected = modbus_connect(m_context) == 0;
    }
    ~LibmodbusClient()
    {
        if (!m_context)
            return;
        if (m_connected)
            modbus_close(m_context);
        modbus_free(m_context);
    }
    LibmodbusClient(const LibmodbusClient &) = delete;
    LibmodbusClient &operator=(const LibmodbusClient &) = delete;

    bool isConnected() const { return m_connected; }
    // For checks that expect no answer at all.
    void setResponseTimeout(int milliseconds)
    {
        if (m_context)
            modbus_set_response_timeout(m_context, milliseconds / 1000,
                                        (milliseconds % 1000) * 1000);
    }

    std::optional<QList<quint16>> holding(int address, int count)
    {
        return readWords(address, count, modbus_read_registers);
    }
    std::optional<QList<quint16>> input(int address, int count)
    {
        return readWords(address, count, modbus_read_input_registers);
    }
    std::optional<QList<quint16>> coils(int address, int count)
    {
        if (!m_connected)
            return std::nullopt;
        QList<quint8> bits(count);
        if (modbus_read_bits(m_context, address, count, bits.data()) != count)
            return std::nullopt;
        QList<quint16> values;
        for (quint8 bit : bits)
            values << bit;
        return values;
    }
    bool writeHolding(int address, quint16 value)
    {
        return m_connected && modbus_write_register(m_context, address, value) == 1;
    }
    bool writeHoldings(int address, const QList<quint16> &values)
    {
        return m_connected
                && modbus_write_registers(m_context, address, int(values.size()), values.data())
                == values.size();
    }
    bool maskWriteHolding(int address, quint16 andMask, quint16 orMask)
    {
        return m_connected && modbus_mask_write_register(m_context, address, andMask, orMask) == 1;
    }
    // Writes first, then reads, in one request.
    std::optional<QList<quint16>> writeReadHoldings(int writeAddress, const QList<quint16> &values,
                                                    int readAddress, int count)
    {
        if (!m_connected)
            return std::nullopt;
        QList<quint16> words(count);
        if (modbus_write_and_read_registers(m_context, writeAddress, int(values.size()),
                                            values.data(), readAddress, count, words.data())
            != count) {
            return std::nullopt;
        }
        return words;
    }
    bool writeCoil(int address, bool on)
    {
        return m_connected && modbus_write_bit(m_context, address, on ? 1 : 0) == 1;
    }
    // errno of the last failed request (libmodbus reports exceptions as MODBUS_ENOBASE + code).
    static int lastError() { return errno; }

private:
    template<typename Read>
    std::optional<QList<quint16>> readWords(int address, int count, Read read)
    {
        if (!m_connected)
            return std::nullopt;
        QList<quint16> words(count);
        if (read(m_context, address, count, words.data()) != count) {
            qWarning("libmodbus read failed: %s", modbus_strerror(errno));
            return std::nullopt;
        }
        return words;
    }

    modbus_t *m_context = nullptr;
    bool m_connected = false;
};
