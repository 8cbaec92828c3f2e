// The Modbus TCP server under `ModbusAPIProvider`: holds the register tables of one register map
// and answers clients with libmodbus from a thread of its own (poll over the listening socket
// and the connections), one complete request at a time per connection, so a slow or silent
// client never holds up the others. Requests for another unit identifier are dropped without
// an answer. Every request is answered while the owner's lock is held, and a client write that
// changed a table is reported to the owner under that same lock, before the next request is
// answered. Built, filled and stopped in the provider's thread; `setData` and `data` run there
// with the owner's lock held.
#pragma once

#include <QModbusDataUnit>
#include <QModbusDataUnitMap>
#include <QString>

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

class QMutex;
struct _modbus;
struct _modbus_mapping_t;

class ModbusTcpRegisterServer
{
public:
    // Connections served at once; a client beyond them is closed as soon as it connects,
    // so no peer can exhaust the server's descriptors or its thread's poll set.
    static constexpr std::size_t maximumConnections = 64;

    // Called in the server's thread with the owner's lock held, after a client write.
    using WriteHandler
            = std::function<void(QModbusDataUnit::RegisterType table, int address, int count)>;
    // Called in the server's thread once the lock is released again after such a write.
    using AfterWrite = std::function<void()>;
    // Called in the server's thread without the lock, before a client write of holding
    // registers inside the table is answered, with the words it would leave from `address`
    // on: the Modbus exception code that refuses it (nothing is written), or 0.
    using HoldingWriteCheck = std::function<int(int address, const std::vector<quint16> &words)>;

    // The tables are zeroed blocks shaped like `map`; the lock guards them.
    ModbusTcpRegisterServer(const QModbusDataUnitMap &map, quint8 unitId, QMutex &lock,
                            WriteHandler written, AfterWrite afterWrite,
                            HoldingWriteCheck checkHoldingWrite = {});
    // Stops serving and closes every connection.
    ~ModbusTcpRegisterServer();
    ModbusTcpRegisterServer(const ModbusTcpRegisterServer &) = delete;
    ModbusTcpRegisterServer &operator=(const ModbusTcpRegisterServer &) = delete;

    // Listens on a numeric address (IPv4 or IPv6) and starts serving; false when the address
    // cannot be bound, with the system's error number in `error`. Call it without holding
    // the lock.
    bool listen(const QString &address, quint16 port, int *error = nullptr);
    // Closes the listening socket and every connection and waits for the server's thread.
    // Call it without holding the lock.
    void stop();

    // With the lock held: write or read a unit that lies wholly inside one table's block.
    bool setData(const QModbusDataUnit &unit);
    bool data(QModbusDataUnit *unit) const;

    // Answers on `socket` every whole request at the front of `pending`, the bytes received on
    // that connection and not answered yet, and leaves the rest there; false when the
    // connection must be closed. The server's thread calls it for each read; call it without
    // holding the lock.
    bool answerPending(int socket, std::vector<quint8> &pending);

private:
    struct Client;

    void serve();
    bool readClient(Client &client);
    bool answer(int socket, const quint8 *frame, int length);

    quint8 m_unitId;
    QMutex &m_lock;
    WriteHandler m_written;
    AfterWrite m_afterWrite;
    HoldingWriteCheck m_checkHoldingWrite;
    _modbus *m_context = nullptr;
    _modbus_mapping_t *m_tables = nullptr;
    int m_listener = -1;
    int m_wake = -1;
    std::thread m_thread;
};
