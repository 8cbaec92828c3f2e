#include "hardware/router_devices/rs485/tcp/rs485tcprouterdevice.h"

#include "hardware/router_devices/rs485/tcp/rs485tcpanswer.h"

#include "devices/hostdevicescontroller.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace {

// The reconnect timer looks at the clock at least this often, so a clock moved by
// hand is followed promptly.
constexpr int reconnectTickMs = 50;

bool debugFromEnvironment()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("TARVIK_RS485_TCP_DEBUG", &ok);
    return ok && value != 0;
}

int dataBitsOf(RS485PortSettings::DataBits index)
{
    switch (index) {
    case RS485PortSettings::DataBits7:
        return 7;
    case RS485PortSettings::DataBits6:
        return 6;
    case RS485PortSettings::DataBits5:
        return 5;
    default:
        return 8;
    }
}

QString parityOf(RS485PortSettings::Parity index)
{
    switch (index) {
    case RS485PortSettings::ParityEven:
        return QStringLiteral("even");
    case RS485PortSettings::ParityOdd:
        return QStringLiteral("odd");
    case RS485PortSettings::ParitySpace:
        return QStringLiteral("space");
    case RS485PortSettings::ParityMark:
        return QStringLiteral("mark");
    default:
        return QStringLiteral("none");
    }
}

double stopBitsOf(RS485PortSettings::StopBits index)
{
    switch (index) {
    case RS485PortSettings::StopBits1andHalf:
        return 1.5;
    case RS485PortSettings::StopBits2:
        return 2;
    default:
        return 1;
    }
}

} // namespace

void registerRS485TCPRouterQmlType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qmlRegisterType<RS485TCPRouterDevice>("tarvik.backend", 1, 0, "RS485TCPRouterDevice");
    });
}

RS485TCPRouterDevice::RS485TCPRouterDevice(QObject *parent)
    : RS485RouterDeviceBase(parent)
    , m_debug(debugFromEnvironment())
{
    // A longer line is refused anyway; this keeps the socket from buffering more.
    socket.setReadBufferSize(2 * maximumLineBytes);
    reconnectTimer.setObjectName(QStringLiteral("reconnectTimer"));
    reconnectTimer.setSingleShot(true);
    connect(&socket, &QAbstractSocket::stateChanged, this, &RS485TCPRouterDevice::onStateChanged);
    connect(&socket, &QIODevice::readyRead, this, &RS485TCPRouterDevice::onDataReadyToRead);
    connect(&reconnectTimer, &QTimer::timeout, this, &RS485TCPRouterDevice::onReconnectTick);
}

RS485TCPRouterDevice::~RS485TCPRouterDevice()
{
    disconnect(&reconnectTimer, nullptr, this, nullptr);
    reconnectTimer.stop();
    disconnect(&socket, nullptr, this, nullptr);
    socket.abort();
    lease.reset();
}

std::optional<quint16> RS485TCPRouterDevice::converterId() const
{
    if (lease && lease->holds())
        return lease->value();
    return std::nullopt;
}

QString RS485TCPRouterDevice::name() const
{
    return QStringLiteral("RS485-TCP (%1:%2)").arg(m_host).arg(m_port);
}

void RS485TCPRouterDevice::configure(const QVariantMap &parameters)
{
    config = configFromParameters(parameters);
    const QUrl url = QUrl::fromUserInput(parameters.value(QStringLiteral("networkAddress")).toString(),
                                         QString());
    m_host = url.host(QUrl::FullyDecoded);
    m_port = quint16(url.port(defaultPort));
    retryCount = 0;
    setImmediateRepeat(parameters.value(QStringLiteral("immediateRepeat"), true).toBool());
    readPowerTable(parameters);

    lease.reset();
    const auto preferred = quint16(parameters.value(QStringLiteral("address"), defaultAddress).toUInt());
    if (HostDevicesController *controller = hostDevicesController()) {
        if (std::optional<UniqueU16Handle> handle = controller->acquireUniqueU16(preferred))
            lease.emplace(std::move(*handle));
    }

    onHostDetached();
    // Aborting a connected socket reports the loss through onStateChanged.
    socket.abort();
    if (socket.state() == QAbstractSocket::UnconnectedState)
        connectToConverter();
}

void RS485TCPRouterDevice::connectToConverter()
{
    if (socket.state() != QAbstractSocket::UnconnectedState || m_host.isEmpty())
        return;
    reconnectTimer.stop();
    reconnectDue.reset();
    socket.connectToHost(m_host, m_port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void RS485TCPRouterDevice::reconnect()
{
    connectToConverter();
}

void RS485TCPRouterDevice::startReconnectWait(int delayMs)
{
    m_lastDelayMs = delayMs;
    reconnectDue = monotonicNowMs() + delayMs;
    reconnectTimer.start(std::min(delayMs, reconnectTickMs));
}

void RS485TCPRouterDevice::onReconnectTick()
{
    if (!reconnectDue)
        return;
    const qint64 remaining = *reconnectDue - monotonicNowMs();
    if (remaining > 0) {
        reconnectTimer.start(int(std::min<qint64>(remaining, reconnectTickMs)));
        return;
    }
    reconnectDue.reset();
    reconnect();
}

void RS485TCPRouterDevice::onStateChanged(QAbstractSocket::SocketState state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState: {
        const int delay = retryCount * retryStepMs;
        if (m_debug)
            qDebug() << name() << "Unconnected, reconnect in" << delay << "ms";
        startReconnectWait(delay);
        if (retryCount < maximumRetries)
            ++retryCount;
        if (m_connected) {
            m_connected = false;
            onHostDetached();
        }
        break;
    }
    case QAbstractSocket::ConnectedState:
        if (m_debug)
            qDebug() << name() << "Connected";
        m_connected = true;
        retryCount = 0;
        onHostAttached();
        break;
    case QAbstractSocket::HostLookupState:
        if (m_debug)
            qDebug() << name() << "Lookup";
        break;
    case QAbstractSocket::ConnectingState:
        if (m_debug)
            qDebug() << name() << "Connecting";
        break;
    case QAbstractSocket::BoundState:
        if (m_debug)
            qDebug() << name() << "Bound";
        break;
    case QAbstractSocket::ListeningState:
        if (m_debug)
            qDebug() << name() << "Listening";
        break;
    case QAbstractSocket::ClosingState:
        if (m_debug)
            qDebug() << name() << "Closing";
        break;
    }
}

QByteArray RS485TCPRouterDevice::commandLine(const PacketData &packet) const
{
    QJsonArray data;
    for (const char byte : packet.data)
        data.append(int(quint8(byte)));
    QJsonObject command{
            {QStringLiteral("command"), QStringLiteral("rs485-raw")},
            {QStringLiteral("data"), data},
            {QStringLiteral("data_bits"), dataBitsOf(config.dataBits)},
            {QStringLiteral("parity"), parityOf(config.parity)},
            {QStringLiteral("speed"), qint64(config.speed)},
            {QStringLiteral("stop_bits"), stopBitsOf(config.stopBits)},
            {QStringLiteral("timeout"), packet.replyExpected ? qint64(config.replyWaitTime) : 0},
    };
    if (const std::optional<quint16> id = converterId())
        command.insert(QStringLiteral("id"), int(*id));
    // QJsonObject keeps its keys sorted, which is the order the converter expects.
    return QJsonDocument(command).toJson(QJsonDocument::Compact);
}

QByteArray RS485TCPRouterDevice::traceLine(const PacketData &packet,
                                           const MRFRouterRequest &request) const
{
    if (request.payload == traceablePayload(request))
        return commandLine(packet);
    // Only raw meter frames carry a password, and they go out as their payload.
    return commandLine(PacketData(packet.id, traceablePayload(request), packet.replyExpected));
}

void RS485TCPRouterDevice::transmit(const MRFRouterRequest &request)
{
    const PacketData packet = buildPacket(request, config.address);
    if (socket.state() != QAbstractSocket::ConnectedState) {
        onPacketSent(packet);
        return;
    }
    const QByteArray line = commandLine(packet);
    const bool written = socket.write(line) == line.size() && socket.write("\n", 1) == 1;
    inFlightPacket = packet;
    if (m_debug)
        qDebug().noquote() << name() << "TX>>" << QString::fromUtf8(traceLine(packet, request));
    if (!written) {
        qWarning().noquote() << name() << "could not write to the converter:"
                             << socket.errorString();
        socket.disconnectFromHost();
        onPacketSent(packet);
        inFlightPacket = PacketData();
        if (socket.state() == QAbstractSocket::UnconnectedState && !m_host.isEmpty())
            connectToConverter();
    }
}

void RS485TCPRouterDevice::onDataReadyToRead()
{
    while (socket.canReadLine()) {
        const QByteArray raw = socket.readLine(maximumLineBytes + 2);
        if (!raw.endsWith('\n')) {
            qCritical().noquote() << name() << "closes the connection: the converter sent a line"
                                  << "longer than" << maximumLineBytes << "bytes";
            socket.abort();
            return;
        }
        handleLine(raw.trimmed());
        if (socket.state() != QAbstractSocket::ConnectedState)
            return;
    }
    if (socket.bytesAvailable() > maximumLineBytes) {
        qCritical().noquote() << name() << "closes the connection: the converter sent a line"
                              << "longer than" << maximumLineBytes << "bytes";
        socket.abort();
    }
}

void RS485TCPRouterDevice::handleLine(const QByteArray &line)
{
    if (m_debug)
        qDebug().noquote() << name() << "RX<<" << QString::fromUtf8(line);
    const std::optional<RS485TCPAnswer> answer = parseRS485TCPAnswer(line, converterId().value_or(0));
    if (!answer)
        return;
    const PacketData answered = inFlightPacket;
    inFlightPacket = PacketData();
    confirmSent(answered);
    if (!answer->success)
        return;
    parseIncoming(PacketData(answered.id, answer->data, true), 0);
}
