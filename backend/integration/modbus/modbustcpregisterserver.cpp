/*
 * Serves one set of Modbus tables over TCP, with libmodbus building the answers. A single thread
 * polls the listener, the connections and an eventfd that ends it: readClient appends bytes to a
 * client's buffer, answerPending cuts whole frames out of it, and answer checks, applies and
 * reports each one. The tables are shared with the owner's thread, so the serving thread touches
 * them only under the owner's lock. The constructor makes the tables, listen starts the thread as
 * its last step, and stop joins it before descriptors or tables are released.
 */
#include "integration/modbus/modbustcpregisterserver.h"

#include <QDebug>
#include <QHostAddress>
#include <QMutex>

#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// MBAP header: transaction id, protocol id, length (2 bytes each), unit id.
constexpr int mbapHeaderLength = 7;

// The bytes widen to int before the shift, so the result lies between 0 and 65535: 0x01, 0x2C
// gives 256 + 44 = 300.
int bigEndianWord(const quint8 *bytes)
{
    return (bytes[0] << 8) | bytes[1];
}

// What a request asks for, checked before libmodbus answers it: libmodbus discards whatever is
// still unread on the socket when it refuses a count, which would cost the requests a client
// has already sent behind this one, so counts and lengths are refused here.
struct RequestCheck
{
    // 0 lets the request through to libmodbus; anything else is the Modbus exception code to
    // answer with.
    int exception = 0;
    bool writes = false;
    // Reads leave this and the fields below at their defaults, since only writes are checked
    // further or reported.
    QModbusDataUnit::RegisterType table = QModbusDataUnit::Invalid;
    int address = 0;
    int count = 0;
    // For write-and-read: the read range must lie in the table too, or nothing is written.
    int readAddress = 0;
    // Stays 0 for all but an accepted write-and-read, so it also tells whether there is a read
    // range to test.
    int readCount = 0;
};

// `request` must be padded to the full frame size, because address and count are read before the
// length is known to cover them. Only shape is judged here; a range outside the tables is left for
// libmodbus to refuse.
RequestCheck checkRequest(const quint8 *request, int length)
{
    RequestCheck check;
    const int pduLength = length - mbapHeaderLength; // function code and data
    const quint8 *pdu = request + mbapHeaderLength;
    const int address = bigEndianWord(pdu + 1);
    // Single writes carry their value in these two bytes and a mask write its AND mask, so each
    // case decides whether to test them as a count.
    const int count = bigEndianWord(pdu + 3);
    auto countIn = [&](int lowest, int highest) {
        return count >= lowest && count <= highest;
    };
    auto refuse = [&](int exception) {
        check.exception = exception;
        return check;
    };
    auto writeOf = [&](QModbusDataUnit::RegisterType table, int start, int written) {
        check.writes = true;
        check.table = table;
        check.address = start;
        check.count = written;
        return check;
    };
    switch (pdu[0]) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        if (pduLength != 5 || !countIn(1, MODBUS_MAX_READ_BITS))
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return check;
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        if (pduLength != 5 || !countIn(1, MODBUS_MAX_READ_REGISTERS))
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return check;
    case MODBUS_FC_WRITE_SINGLE_COIL:
        // A single coil is written as 0xFF00 for on or 0 for off; no other value is accepted.
        if (pduLength != 5 || (count != 0 && count != 0xFF00))
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return writeOf(QModbusDataUnit::Coils, address, 1);
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        if (pduLength != 5)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return writeOf(QModbusDataUnit::HoldingRegisters, address, 1);
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
        // The byte count must fit both the frame and the coil count, rounded up to whole bytes: 10
        // coils need (10 + 7) / 8 = 2 bytes, so a PDU of 8.
        if (pduLength < 6 || pduLength != 6 + pdu[5] || !countIn(1, MODBUS_MAX_WRITE_BITS)
            || pdu[5] != (count + 7) / 8) {
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        }
        return writeOf(QModbusDataUnit::Coils, address, count);
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        // Two bytes per register: 3 registers need a byte count of 6 and a PDU of 12.
        if (pduLength < 6 || pduLength != 6 + pdu[5] || !countIn(1, MODBUS_MAX_WRITE_REGISTERS)
            || pdu[5] != 2 * count) {
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        }
        return writeOf(QModbusDataUnit::HoldingRegisters, address, count);
    case MODBUS_FC_MASK_WRITE_REGISTER:
        if (pduLength != 7)
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return writeOf(QModbusDataUnit::HoldingRegisters, address, 1);
    case MODBUS_FC_WRITE_AND_READ_REGISTERS: {
        // The first address and count are the read range here; write address, write count and byte
        // count follow. Writing 2 registers takes a PDU of 10 + 4 = 14 bytes.
        const int writeCount = bigEndianWord(pdu + 7);
        if (pduLength < 10 || pduLength != 10 + pdu[9] || !countIn(1, MODBUS_MAX_WR_READ_REGISTERS)
            || writeCount < 1 || writeCount > MODBUS_MAX_WR_WRITE_REGISTERS
            || pdu[9] != 2 * writeCount) {
            return refuse(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        }
        check.readAddress = address;
        check.readCount = count;
        return writeOf(QModbusDataUnit::HoldingRegisters, bigEndianWord(pdu + 5), writeCount);
    }
    // This also refuses functions that libmodbus would answer by itself, such as the slave id
    // report.
    default:
        return refuse(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    }
}

struct Block
{
    int start = 0;
    int count = 0;

    bool holds(int address, int length) const
    {
        // The sums are made in 64 bits so they cannot overflow. With start 100 and count 10,
        // address 105 holds a length of 5 (110 <= 110) but not 6.
        return address >= start && qint64(address) + length <= qint64(start) + count;
    }
};

// The holding words that a checked write of holding registers would leave from
// `check.address` on, the request's PDU at `pdu`; none when it writes nothing there.
std::vector<quint16> writtenWords(const RequestCheck &check, const quint8 *pdu,
                                  const modbus_mapping_t *tables)
{
    if (check.exception || check.table != QModbusDataUnit::HoldingRegisters)
        return {};
    const int first = check.address - tables->start_registers;
    if (first < 0 || qint64(first) + check.count > tables->nb_registers)
        return {};
    const Block holding{tables->start_registers, tables->nb_registers};
    // libmodbus refuses such a request before writing, so there are no words to ask the owner
    // about.
    if (check.readCount && !holding.holds(check.readAddress, check.readCount))
        return {};
    const quint8 *values = nullptr;
    switch (pdu[0]) {
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        values = pdu + 3;
        break;
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        values = pdu + 6;
        break;
    case MODBUS_FC_WRITE_AND_READ_REGISTERS:
        values = pdu + 10;
        break;
    case MODBUS_FC_MASK_WRITE_REGISTER: {
        // The result depends on the word now in the table, so the caller must hold the lock.
        const quint16 current = tables->tab_registers[first];
        const auto andMask = quint16(bigEndianWord(pdu + 3));
        const auto orMask = quint16(bigEndianWord(pdu + 5));
        // Bits set in the AND mask keep their value, the others come from the OR mask: 0x00FF with
        // masks 0x0FF0 and 0x1001 gives 0x00F0 | 0x1001 = 0x10F1.
        return {quint16((current & andMask) | (orMask & ~andMask))};
    }
    default:
        return {};
    }
    std::vector<quint16> words;
    for (int index = 0; index < check.count; ++index)
        words.push_back(quint16(bigEndianWord(values + 2 * index)));
    return words;
}

// An unknown table gives an empty block, which holds no range of one or more items; setData and
// data rely on that to reject it.
Block blockOf(const modbus_mapping_t *tables, QModbusDataUnit::RegisterType table)
{
    switch (table) {
    case QModbusDataUnit::Coils:
        return {tables->start_bits, tables->nb_bits};
    case QModbusDataUnit::DiscreteInputs:
        return {tables->start_input_bits, tables->nb_input_bits};
    case QModbusDataUnit::HoldingRegisters:
        return {tables->start_registers, tables->nb_registers};
    case QModbusDataUnit::InputRegisters:
        return {tables->start_input_registers, tables->nb_input_registers};
    default:
        return {};
    }
}

// Resetting the caller's variable to -1 makes a repeated close do nothing, and lets serve()
// recognise the clients to remove.
void closeSocket(int &socket)
{
    if (socket >= 0)
        ::close(socket);
    socket = -1;
}

} // namespace

// Nothing closes the socket on destruction: serve() has to close it before it drops the client.
struct ModbusTcpRegisterServer::Client
{
    int socket = -1;
    // Bytes of a request not yet complete.
    std::vector<quint8> pending;
};

ModbusTcpRegisterServer::ModbusTcpRegisterServer(const QModbusDataUnitMap &map, quint8 unitId,
                                                 QMutex &lock, WriteHandler written,
                                                 AfterWrite afterWrite,
                                                 HoldingWriteCheck checkHoldingWrite)
    : m_unitId(unitId)
    , m_lock(lock)
    , m_written(std::move(written))
    , m_afterWrite(std::move(afterWrite))
    , m_checkHoldingWrite(std::move(checkHoldingWrite))
    // The context only frames answers; it never connects or listens itself.
    , m_context(modbus_new_tcp("127.0.0.1", MODBUS_TCP_DEFAULT_PORT))
{
    // A table missing from the map becomes an empty block, so requests for it fail as out of
    // range.
    auto shape = [&](QModbusDataUnit::RegisterType table) {
        const auto block = map.constFind(table);
        return block == map.constEnd() ? Block{}
                                       : Block{block->startAddress(), int(block->valueCount())};
    };
    const Block coils = shape(QModbusDataUnit::Coils);
    const Block discrete = shape(QModbusDataUnit::DiscreteInputs);
    const Block holding = shape(QModbusDataUnit::HoldingRegisters);
    const Block input = shape(QModbusDataUnit::InputRegisters);
    m_tables = modbus_mapping_new_start_address(coils.start, coils.count, discrete.start,
                                                discrete.count, holding.start, holding.count,
                                                input.start, input.count);
}

ModbusTcpRegisterServer::~ModbusTcpRegisterServer()
{
    // The thread must be gone first, since it uses both the context and the tables freed below.
    stop();
    if (m_context) {
        // The context still carries the number of the last client answered, whose descriptor is
        // closed by now.
        modbus_set_socket(m_context, -1);
        modbus_free(m_context);
    }
    if (m_tables)
        modbus_mapping_free(m_tables);
}

bool ModbusTcpRegisterServer::listen(const QString &address, quint16 port, int *error)
{
    // Listening again replaces the earlier listener and thread, whose members are reused below.
    stop();
    // The system's reason, kept before a close can change errno.
    const auto fail = [error](int reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Either pointer is null when libmodbus could not allocate it in the constructor.
    if (!m_context || !m_tables)
        return fail(ENOMEM);
    const QHostAddress host(address);
    sockaddr_storage storage{};
    socklen_t storageLength = 0;
    int family = AF_INET;
    if (host.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        // Qt gives the IPv4 address in host byte order, so it is swapped here; the IPv6 bytes
        // below are already in network order and are copied as they are.
        ipv4->sin_addr.s_addr = htonl(host.toIPv4Address());
        storageLength = sizeof(sockaddr_in);
    } else if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        family = AF_INET6;
        auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
        if (!host.scopeId().isEmpty()) {
            bool numeric = false;
            const uint scope = host.scopeId().toUInt(&numeric);
            // A scope may be an index, such as 2, or an interface name, such as eth0, which the
            // system turns into its index.
            ipv6->sin6_scope_id
                    = numeric ? scope : ::if_nametoindex(host.scopeId().toUtf8().constData());
        }
        storageLength = sizeof(sockaddr_in6);
    } else {
        // Host names end here too, since QHostAddress parses only numeric addresses and resolves
        // nothing.
        return fail(EAFNOSUPPORT);
    }

    m_listener = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return fail(errno);
    const int on = 1;
    // A restart binds the same port again while the old connections wind down.
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // An IPv6 listener takes no IPv4 clients, whatever the system's default is, so the wildcard
    // address means IPv6 alone.
    if (family == AF_INET6)
        ::setsockopt(m_listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    if (::bind(m_listener, reinterpret_cast<const sockaddr *>(&storage), storageLength) != 0
        || ::listen(m_listener, SOMAXCONN) != 0) {
        const int reason = errno;
        closeSocket(m_listener);
        return fail(reason);
    }
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0) {
        const int reason = errno;
        closeSocket(m_listener);
        return fail(reason);
    }
    // Started last, because serve() polls both descriptors from its first turn. The name given
    // next has 15 characters, the most that Linux accepts.
    m_thread = std::thread([this] { serve(); });
    ::pthread_setname_np(m_thread.native_handle(), "ModbusTcpServer");
    return true;
}

void ModbusTcpRegisterServer::stop()
{
    // The write makes the eventfd readable and so ends a poll that has no timeout. With the lock
    // held, the join could wait forever for a thread that is itself waiting for the lock in
    // answer().
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    // Closed only after the join, because the thread polls both until it ends. A second stop()
    // finds nothing left to do.
    closeSocket(m_listener);
    closeSocket(m_wake);
}

bool ModbusTcpRegisterServer::setData(const QModbusDataUnit &unit)
{
    if (!m_tables)
        return false;
    const Block block = blockOf(m_tables, unit.registerType());
    const int count = int(unit.valueCount());
    // Checked before anything is written, so a unit that reaches past the block changes nothing at
    // all.
    if (count == 0 || !block.holds(unit.startAddress(), count))
        return false;
    // Tables are indexed from the block's start: with a block from 100, address 103 is index 3.
    const int first = unit.startAddress() - block.start;
    switch (unit.registerType()) {
    case QModbusDataUnit::Coils:
    case QModbusDataUnit::DiscreteInputs: {
        quint8 *bits = unit.registerType() == QModbusDataUnit::Coils ? m_tables->tab_bits
                                                                     : m_tables->tab_input_bits;
        // libmodbus keeps one byte per bit, so any non-zero value is stored as 1.
        for (int i = 0; i < count; ++i)
            bits[first + i] = unit.value(i) ? 1 : 0;
        break;
    }
    // Only the two word tables get here, as an unknown type has already failed the block test.
    default: {
        quint16 *words = unit.registerType() == QModbusDataUnit::HoldingRegisters
                                 ? m_tables->tab_registers
                                 : m_tables->tab_input_registers;
        for (int i = 0; i < count; ++i)
            words[first + i] = unit.value(i);
        break;
    }
    }
    return true;
}

// The caller presets table, start address and count, and only the values are filled in; on false
// the unit is left as it was.
bool ModbusTcpRegisterServer::data(QModbusDataUnit *unit) const
{
    if (!m_tables || !unit)
        return false;
    const Block block = blockOf(m_tables, unit->registerType());
    const int count = int(unit->valueCount());
    if (count == 0 || !block.holds(unit->startAddress(), count))
        return false;
    const int first = unit->startAddress() - block.start;
    for (int i = 0; i < count; ++i) {
        switch (unit->registerType()) {
        case QModbusDataUnit::Coils:
            unit->setValue(i, m_tables->tab_bits[first + i]);
            break;
        case QModbusDataUnit::DiscreteInputs:
            unit->setValue(i, m_tables->tab_input_bits[first + i]);
            break;
        case QModbusDataUnit::HoldingRegisters:
            unit->setValue(i, m_tables->tab_registers[first + i]);
            break;
        default:
            unit->setValue(i, m_tables->tab_input_registers[first + i]);
            break;
        }
    }
    return true;
}

void ModbusTcpRegisterServer::serve()
{
    std::vector<Client> clients;
    std::vector<pollfd> polled;
    // Refusals are warned about once per stretch of time at the limit.
    bool refusing = false;
    for (;;) {
        polled.clear();
        // The order matters below: index 0 is the wake event, 1 the listener, and client i sits at
        // i + 2.
        polled.push_back({m_wake, POLLIN, 0});
        polled.push_back({m_listener, POLLIN, 0});
        for (const Client &client : clients)
            polled.push_back({client.socket, POLLIN, 0});
        if (::poll(polled.data(), nfds_t(polled.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (polled[0].revents)
            break;
        bool closed = false;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            // Any event counts, not just readable data: after a hang-up or an error it is the read
            // that finds the connection finished.
            if (polled[i + 2].revents && !readClient(clients[i])) {
                closeSocket(clients[i].socket);
                closed = true;
            }
        }
        if (closed) {
            // Erasing waits until the loop is over, since an earlier removal would shift clients
            // against their poll entries. It comes before accepting, so a freed place can be taken
            // in the same turn.
            std::erase_if(clients, [](const Client &client) { return client.socket < 0; });
        }
        if (polled[1].revents & POLLIN) {
            for (;;) {
                const int socket
                        = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (socket < 0)
                    break;
                // The surplus connection is accepted and then closed; left in the queue, it would
                // keep the listener readable and make poll return at once, over and over.
                if (clients.size() >= maximumConnections) {
                    int refused = socket;
                    closeSocket(refused);
                    if (!refusing)
                        qWarning() << "Modbus TCP server refuses connections: it serves"
                                   << maximumConnections << "clients already";
                    refusing = true;
                    continue;
                }
                refusing = false;
                const int on = 1;
                ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                clients.push_back({socket, {}});
            }
        }
    }
    for (Client &client : clients)
        closeSocket(client.socket);
}

bool ModbusTcpRegisterServer::readClient(Client &client)
{
    quint8 chunk[4096];
    // One read per turn keeps a busy client from holding the thread; poll reports the socket again
    // while bytes remain.
    const ssize_t received = ::recv(client.socket, chunk, sizeof chunk, 0);
    if (received == 0)
        return false;
    // These errors only mean there is nothing to read now; any other one ends the connection.
    if (received < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    client.pending.insert(client.pending.end(), chunk, chunk + received);
    return answerPending(client.socket, client.pending);
}

bool ModbusTcpRegisterServer::answerPending(int socket, std::vector<quint8> &pending)
{
    std::size_t used = 0;
    bool keep = true;
    while (keep && pending.size() - used >= std::size_t(mbapHeaderLength)) {
        const quint8 *frame = pending.data() + used;
        // The length counts the unit id and the PDU; anything else is not Modbus TCP.
        const int length = bigEndianWord(frame + 4);
        // The upper bound, 260 - 6 = 254, keeps a frame within the buffer that answer() copies it
        // into; the lower one leaves room for the unit id and a function code.
        if (length < 2 || length > MODBUS_TCP_MAX_ADU_LENGTH - 6)
            return false;
        // Six bytes precede what the length counts: a register read has length 6 and so takes 12
        // bytes.
        const std::size_t size = 6 + std::size_t(length);
        if (pending.size() - used < size)
            break;
        keep = answer(socket, frame, int(size));
        used += size;
    }
    // Erased once after the loop, because `frame` points into the buffer while requests are being
    // answered.
    pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(used));
    return keep;
}

bool ModbusTcpRegisterServer::answer(int socket, const quint8 *frame, int length)
{
    // The frame counts as used and the connection stays open.
    if (frame[mbapHeaderLength - 1] != m_unitId)
        return true;
    // Zero-filled and full-sized, so that libmodbus never reads past what it was given.
    quint8 request[MODBUS_TCP_MAX_ADU_LENGTH] = {};
    std::memcpy(request, frame, std::size_t(length));
    RequestCheck check = checkRequest(request, length);
    if (m_checkHoldingWrite) {
        std::vector<quint16> words;
        {
            // The lock covers only the look at the tables and is released before the owner's check
            // runs.
            QMutexLocker locker(&m_lock);
            words = writtenWords(check, request + mbapHeaderLength, m_tables);
        }
        // There are words only when checkRequest found no fault, so this never replaces an earlier
        // refusal.
        if (!words.empty())
            check.exception = m_checkHoldingWrite(check.address, words);
    }

    bool wrote = false;
    int sent = 0;
    {
        QMutexLocker locker(&m_lock);
        // One context serves all clients, so it is pointed at this connection before each answer.
        modbus_set_socket(m_context, socket);
        if (check.exception) {
            sent = modbus_reply_exception(m_context, request, unsigned(check.exception));
        } else {
            sent = modbus_reply(m_context, request, length, m_tables);
            const Block block = blockOf(m_tables, check.table);
            // Repeats the range test by which libmodbus accepts or refuses the write. The result
            // does not depend on `sent`: the table has changed even if the answer could not be
            // delivered.
            wrote = check.writes && block.holds(check.address, check.count)
                    && (check.readCount == 0 || block.holds(check.readAddress, check.readCount));
            if (wrote && m_written)
                m_written(check.table, check.address, check.count);
        }
    }
    if (wrote && m_afterWrite)
        m_afterWrite();
    // An answer that could not be sent whole leaves the connection out of step: drop it.
    return sent > 0;
}
