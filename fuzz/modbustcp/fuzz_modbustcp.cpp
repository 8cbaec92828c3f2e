// The bytes a client sends to the Modbus TCP server, as the server's thread takes them off a
// connection: MBAP frames, whole or split across reads, checked and answered by libmodbus
// from the register tables. Input: one byte whose low six bits give the size of each read
// less one, then the bytes received.
#include "fuzzentries.h"

#include "integration/modbus/modbustcpregisterserver.h"

#include <QMutex>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr quint8 unitId = 1;

const QModbusDataUnitMap &registerMap()
{
    static const QModbusDataUnitMap map{
            {QModbusDataUnit::Coils, QModbusDataUnit(QModbusDataUnit::Coils, 0, 100)},
            {QModbusDataUnit::DiscreteInputs,
             QModbusDataUnit(QModbusDataUnit::DiscreteInputs, 0, 100)},
            {QModbusDataUnit::HoldingRegisters,
             QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 200)},
            {QModbusDataUnit::InputRegisters,
             QModbusDataUnit(QModbusDataUnit::InputRegisters, 100, 100)},
    };
    return map;
}

// The connection the answers go out on; the other end is emptied after every input, so the
// answers of one input never fill the buffer for the next.
struct Connection
{
    Connection() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends); }
    ~Connection()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    void drain() const
    {
        char buffer[4096];
        while (::read(ends[1], buffer, sizeof buffer) > 0) {
        }
    }
    int ends[2] = {-1, -1};
};

} // namespace

int fuzzModbusTcp(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const Connection connection;
    QMutex lock;
    const QModbusDataUnitMap &map = registerMap();
    // A fresh server for every input: a write of one input must not change what the next reads.
    ModbusTcpRegisterServer server(
            map, unitId, lock,
            [&map](QModbusDataUnit::RegisterType table, int address, int count) {
                // A write is reported only for a range that lies in its table.
                const QModbusDataUnit block = map.value(table);
                TARVIK_FUZZ_CHECK(block.isValid() && count >= 1);
                TARVIK_FUZZ_CHECK(address >= block.startAddress()
                                  && address + count
                                          <= block.startAddress() + int(block.valueCount()));
            },
            {});
    const size_t readSize = size_t(data[0] & 0x3F) + 1;
    std::vector<quint8> pending;
    for (size_t at = 1; at < size; at += readSize) {
        const size_t end = std::min(size, at + readSize);
        pending.insert(pending.end(), data + at, data + end);
        if (!server.answerPending(connection.ends[0], pending))
            break;
        // Whatever is left is the start of one request, shorter than the longest frame.
        TARVIK_FUZZ_CHECK(pending.size() < 260);
    }
    connection.drain();
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzModbusTcp)
