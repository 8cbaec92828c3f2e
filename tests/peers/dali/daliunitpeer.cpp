/*
 * Plays the unit's end of a line-based JSON link over TCP. onReadyRead takes complete lines from
 * the current client, records each JSON object, gets the answers from the test's script or from
 * busAnswers, and writes them one per line. busAnswers handles the named commands and passes
 * two-byte raw frames to rawAnswer. Both work on the public bus map, so a test can preset ballasts
 * and check afterwards what the commands did to them.
 */
#include "daliunitpeer.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// An invalid `data` leaves the member out altogether, which is how an answer says that nothing
// came back from the bus.
QVariantMap unitAnswer(const QString &command, bool success, const QVariant &data = QVariant())
{
    QVariantMap result{{QStringLiteral("command"), command}, {QStringLiteral("success"), success}};
    if (data.isValid())
        result.insert(QStringLiteral("data"), data);
    return result;
}

// Accepts a list or a single value, so "data": 6 and "data": [6] both give one byte; a missing
// member gives an empty list.
QList<int> dataBytes(const QVariantMap &message)
{
    QList<int> bytes;
    const QVariant data = message.value(QStringLiteral("data"));
    if (data.typeId() == QMetaType::QVariantList) {
        for (const QVariant &value : data.toList())
            bytes.append(value.toInt());
    } else if (data.isValid()) {
        bytes.append(data.toInt());
    }
    return bytes;
}

} // namespace

DaliUnitPeer::DaliUnitPeer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &DaliUnitPeer::onNewConnection);
}

DaliUnitPeer::~DaliUnitPeer()
{
    stop();
}

// With port 0 the port the system chose is read back. m_port survives stop(), so a test can pass
// port() here to restart at the same place.
bool DaliUnitPeer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void DaliUnitPeer::stop()
{
    m_server.close();
    if (m_client) {
        m_client->abort();
        // Deleted later, not at once, because stop() may be called from a messageReceived handler
        // while onReadyRead is still using the socket.
        m_client->deleteLater();
    }
}

bool DaliUnitPeer::isClientConnected() const
{
    // The pointer stays set after the gateway hangs up, so the socket's state has to be checked as
    // well.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void DaliUnitPeer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // The unit serves one gateway; a new connection replaces the old one.
        if (m_client) {
            m_client->abort();
            m_client->deleteLater();
        }
        m_client = socket;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, &DaliUnitPeer::onReadyRead);
        emit clientConnected();
    }
}

void DaliUnitPeer::sendRaw(const QByteArray &bytes)
{
    if (m_client)
        m_client->write(bytes);
}

// The newline ends the message; compact JSON has no line breaks of its own, so each answer stays
// on one line.
void DaliUnitPeer::answer(const QVariantMap &message)
{
    sendRaw(QJsonDocument(QJsonObject::fromVariantMap(message)).toJson(QJsonDocument::Compact)
            + '\n');
}

QList<QVariantMap> DaliUnitPeer::receivedCommands(const QString &command) const
{
    QList<QVariantMap> result;
    for (const QVariantMap &message : received) {
        if (message.value(QStringLiteral("command")).toString() == command)
            result.append(message);
    }
    return result;
}

// The whole list must match in length and order: [7, 5] does not count a message with [7, 5, 0].
int DaliUnitPeer::countRaw(const QList<int> &data) const
{
    const QList<QVariantMap> raw = receivedCommands(QStringLiteral("dali-raw"));
    return int(std::count_if(raw.begin(), raw.end(),
                             [&data](const QVariantMap &m) { return dataBytes(m) == data; }));
}

void DaliUnitPeer::onReadyRead()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    // Data from a connection that has been replaced is ignored.
    if (!socket || socket != m_client)
        return;
    // An incomplete line stays in the socket until its newline arrives; several lines in one chunk
    // are handled in turn.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        const QJsonDocument document = QJsonDocument::fromJson(line);
        // Anything but a JSON object is dropped without being recorded or answered.
        if (!document.isObject())
            continue;
        const QVariantMap message = document.object().toVariantMap();
        // Recorded before the checks for silence and script, so tests see messages that get no
        // answer as well.
        received.append(message);
        emit messageReceived(message);
        if (silent)
            continue;
        const auto scripted = script ? script(message) : std::nullopt;
        // When the script answers, busAnswers does not run, so the ballasts, relay and clock keep
        // their state.
        const QList<QVariantMap> answers = scripted ? *scripted : busAnswers(message);
        for (const QVariantMap &reply : answers)
            answer(reply);
    }
}

QList<QVariantMap> DaliUnitPeer::busAnswers(const QVariantMap &message)
{
    const QString command = message.value(QStringLiteral("command")).toString();
    const QList<int> bytes = dataBytes(message);
    // The first data byte is a DALI address byte with the short address in bits 6..1: 7 is 0000
    // 0111, which gives address 3. Without data it is -1.
    const int address = bytes.isEmpty() ? -1 : (bytes.front() >> 1) & 63;
    // Null when the bus has no ballast at the address. The group and store commands below then
    // change nothing but still report success.
    const auto ballast = [this, address]() -> Ballast * {
        const auto found = bus.find(address);
        return found == bus.end() ? nullptr : &*found;
    };
    if (command == QLatin1String("dali-raw") && bytes.size() == 2)
        return {rawAnswer(bytes[0], bytes[1])};
    if (command == QLatin1String("dali-getgroups")) {
        Ballast *gear = ballast();
        return {unitAnswer(command, true, gear ? QVariant(int(gear->groups)) : QVariant())};
    }
    if (command == QLatin1String("dali-removefromallgroups")) {
        if (Ballast *gear = ballast())
            gear->groups = 0;
        return {unitAnswer(command, true)};
    }
    if (command == QLatin1String("dali-addtogroup") && bytes.size() == 2) {
        // The low four bits of the second byte pick the group: 0x63 sets bit 3 of the mask.
        if (Ballast *gear = ballast())
            gear->groups |= quint16(1u << (bytes[1] & 15));
        return {unitAnswer(command, true)};
    }
    if (command == QLatin1String("dali-storedtr") && bytes.size() == 3) {
        if (Ballast *gear = ballast()) {
            // The bytes are address, value and the opcode that says where the value goes.
            const quint8 value = quint8(bytes[1]);
            switch (bytes[2]) {
            case 42: gear->maxLevel = value; break;
            // The minimum cannot go below what the gear can physically do: value 1 with a physical
            // minimum of 85 stores 85.
            case 43: gear->minLevel = std::max(value, gear->physicalMinimum); break;
            // Each fade opcode replaces its own half and keeps the other: fade 0x07 with value 5
            // becomes 0x57 here, and 0x05 with opcode 47.
            case 46: gear->fade = quint8((gear->fade & 0x0F) | ((value & 0x0F) << 4)); break;
            case 47: gear->fade = quint8((gear->fade & 0xF0) | (value & 0x0F)); break;
            default: break;
            }
        }
        return {unitAnswer(command, true)};
    }
    if (command == QLatin1String("setrelay") || command == QLatin1String("resetrelay")) {
        relayOn = command == QLatin1String("setrelay");
        return {unitAnswer(command, true)};
    }
    if (command == QLatin1String("settime")) {
        clockText = message.value(QStringLiteral("data")).toString();
        return {unitAnswer(command, true)};
    }
    if (command == QLatin1String("gettime"))
        return {unitAnswer(command, true, clockText)};
    if (command == QLatin1String("dali-initialization")) {
        QList<QVariantMap> answers;
        // One feedback message per address comes first and the plain command name last, so the
        // closing answer marks the end.
        for (int found : setupAddresses)
            answers.append(unitAnswer(QStringLiteral("dali-initialization-feedback"), true,
                                      QVariantList{found}));
        answers.append(unitAnswer(command, true));
        return answers;
    }
    if (command == QLatin1String("dali-scanshortaddr")) {
        QList<QVariantMap> answers;
        // The map is ordered by key, so the addresses are reported in ascending order.
        for (auto it = bus.cbegin(); it != bus.cend(); ++it)
            answers.append(unitAnswer(QStringLiteral("dali-scanshortaddr-feedback"), true, it.key()));
        answers.append(unitAnswer(command, true));
        return answers;
    }
    // Reached by unknown commands, and by raw, group and store commands whose data has the wrong
    // number of bytes.
    return {unitAnswer(command, false)};
}

// One forward frame on the bus; the backward frame, if any, is the answer's "data".
QVariantMap DaliUnitPeer::rawAnswer(int addressByte, int opcode)
{
    const QString command = QStringLiteral("dali-raw");
    // Bit 0 of the address byte tells whether the second byte is a light level (0) or a command
    // (1).
    const bool arcPower = (addressByte & 1) == 0;
    QList<Ballast *> targets;
    // Broadcast is tested first because these values also have bit 7 set and would otherwise be
    // taken for group 15.
    if (addressByte == 0xFF || addressByte == 0xFE) {
        for (Ballast &gear : bus)
            targets.append(&gear);
    } else if (addressByte & 0x80) {
        // The group number is in bits 4..1: 0x85 is 1000 0101, a command to group 2.
        const int group = (addressByte >> 1) & 0x0F;
        for (Ballast &gear : bus) {
            if (gear.groups & (1u << group))
                targets.append(&gear);
        }
    } else {
        const auto found = bus.find((addressByte >> 1) & 63);
        if (found != bus.end())
            targets.append(&*found);
    }
    if (arcPower) {
        for (Ballast *gear : targets)
            gear->level = quint8(opcode);
        return unitAnswer(command, true);
    }
    // 0 switches off and 5 goes to the gear's own maximum, so ballasts in one group can end at
    // different levels.
    if (opcode == 0 || opcode == 5) {
        for (Ballast *gear : targets)
            gear->level = opcode == 0 ? 0 : gear->maxLevel;
        return unitAnswer(command, true);
    }
    // Queries have one addressee; no backward frame from an empty address.
    if (targets.size() != 1 || (addressByte & 0x80))
        return unitAnswer(command, true);
    // Exactly one target is left here, addressed by its short address; a group or broadcast query
    // has returned without data, even with a single member.
    const Ballast &gear = *targets.front();
    const bool sensor = gear.deviceType == 10;
    // Stays -1 for an opcode not listed, which then gets no data; 0 is a real value and is sent.
    int value = -1;
    switch (opcode) {
    case 144: value = gear.status; break;
    case 153: value = gear.deviceType; break;
    case 154: value = gear.physicalMinimum; break;
    case 165: value = gear.fade; break;
    case 160: value = sensor ? std::min(gear.lux, 255) : gear.level; break;
    case 161:
        // A sensor reports its lux in three scales, each capped at 255: 1234 lux reads 255 from
        // 160, 123 from 161 and 12 from 162.
        value = sensor ? (gear.lux >= 2550 ? 255 : gear.lux / 10) : gear.maxLevel;
        break;
    case 162: value = sensor ? std::min(gear.lux / 100, 255) : gear.minLevel; break;
    default: break;
    }
    return value < 0 ? unitAnswer(command, true) : unitAnswer(command, true, value);
}
