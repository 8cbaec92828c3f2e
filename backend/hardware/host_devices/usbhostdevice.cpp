#include "hardware/host_devices/usbhostdevice.h"

#include "hardware/host_devices/mrfpacket.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Held by the port object that drives the stick, from its construction to its
// destruction: two workers talking to one stick would interleave their reports.
QMutex stickLock;

constexpr int stickReplyMs = 100;
constexpr int frameReadMs = 30;
constexpr int listenBaseMs = 30;
constexpr int maximumRawFrame = 128;

QByteArray littleEndianBytes(quint16 value)
{
    QByteArray bytes;
    bytes += char(value & 0xff);
    bytes += char(value >> 8);
    return bytes;
}

} // namespace

USBHostDevice::USBHostDevice(QObject *parent, HidBus &bus, const Clock &clock)
    : HostDeviceBase<MRFRadioConfig>(parent)
    , bus(bus)
    , clock(clock)
    , debug(qEnvironmentVariableIntValue("TARVIK_MRF_DEBUG") != 0)
{
    thread.setObjectName(u"USB radio stick"_s);
    if (!stickLock.tryLock())
        return;
    if (!thread.isRunning()) {
        connect(&thread, &QThread::started, this, &USBHostDevice::workLoop,
                Qt::DirectConnection);
        connect(&thread, &QThread::finished, this, &USBHostDevice::startWorkThread,
                Qt::QueuedConnection);
        thread.start(QThread::InheritPriority);
    }
    ownsStick = true;
}

USBHostDevice::~USBHostDevice()
{
    destroying = true;
    disconnect(&thread, &QThread::finished, this, &USBHostDevice::startWorkThread);
    if (thread.isRunning()) {
        requestLeave();
        thread.wait();
    }
    if (ownsStick) {
        ownsStick = false;
        stickLock.unlock();
    }
    QMutexLocker locker(&queueMutex);
    queue.clear();
}

QString USBHostDevice::name() const
{
    return u"USB device"_s;
}

bool USBHostDevice::isOpen() const
{
    return attached.load();
}

bool USBHostDevice::sendAndWait(const PacketData &packet, const MRFRadioConfig &config)
{
    // Nothing is queued for a missing stick, so the caller must not take it as sent.
    if (!attached)
        return false;
    QMutexLocker locker(&queueMutex);
    if (queue.size() >= maximumQueued)
        return false;
    const quint64 ticket = ++lastQueuedTicket;
    queue.push_back({packet, config, ticket});
    // Woken by every transmission and by the end of a run: only this packet's own
    // transmission counts as sent.
    const QDeadlineTimer deadline(sendWaitMs);
    while (lastSentTicket < ticket && attached && !deadline.hasExpired())
        sentCondition.wait(&queueMutex, deadline);
    return lastSentTicket >= ticket;
}

bool USBHostDevice::enqueue(const PacketData &packet, const MRFRadioConfig &config)
{
    if (!attached)
        return false;
    QMutexLocker locker(&queueMutex);
    if (queue.size() >= maximumQueued)
        return false;
    queue.push_back({packet, config, ++lastQueuedTicket});
    return true;
}

int USBHostDevice::rssiToDbm(quint8 rssi)
{
    return int(double(rssi) * 0.2 - 88.0);
}

int USBHostDevice::listenWindowMs(RadioDutyCycle::DutyCycle dutyCycle)
{
    return int(listenBaseMs * RadioDutyCycle::pauseFactor(dutyCycle));
}

void USBHostDevice::applyConfig()
{
    requestLeave();
}

void USBHostDevice::requestLeave()
{
    leaveRequested = true;
    clock.wakeSleepers();
    wakeAll();
}

void USBHostDevice::startWorkThread()
{
    if (destroying)
        return;
    leaveRequested = false;
    thread.start(QThread::InheritPriority);
}

void USBHostDevice::closeStick()
{
    hidDevice.reset();
}

void USBHostDevice::workLoop()
{
    qDebug() << "USB RX thread started";
    MRFRadioConfig current = config();
    const auto reconnectWait = [this] {
        clock.sleepFor(std::chrono::milliseconds(reconnectMs), leaveRequested);
    };

    while (!leaving()) {
        hidDevice = bus.open(vendorId, productId);
        if (!hidDevice) {
            reconnectWait();
            continue;
        }
        const int version = ReadVersion();
        if (version < 2) {
            if (version >= 0)
                qDebug() << "USB MRF unsupported device version";
            closeStick();
            reconnectWait();
            continue;
        }
        if (SetMode(1) && WriteHostConfig(current)) {
            attached = true;
            emit deviceAttached(this);
            break;
        }
        // A stick that refuses its set-up would refuse it again at once: restarting the
        // run without a pause would spin on it.
        qWarning() << "USB stick refused its mode or configuration; next try in"
                   << reconnectMs << "ms";
        attached = false;
        closeStick();
        reconnectWait();
    }

    while (true) {
        if (leaving()) {
            attached = false;
            closeStick();
            break;
        }
        if (!hidDevice) {
            attached = false;
            break;
        }

        std::optional<MRFQueuedPacket> entry;
        {
            QMutexLocker locker(&queueMutex);
            if (!queue.empty()) {
                entry = std::move(queue.front());
                queue.pop_front();
            }
        }

        if (entry) {
            // The stick keeps its addresses for filtering off; only a new channel needs
            // the radio to be set up again.
            if (entry->config.channel != current.channel)
                WriteHostConfig(entry->config);
            current = entry->config;
            const QByteArray &data = entry->packet.data;
            if (!data.isEmpty()) {
                if (debug)
                    qDebug().noquote() << u"MRF TX>> %1"_s.arg(QString::fromLatin1(data.toHex()));
                if (!SendRawCommand(data)) {
                    {
                        QMutexLocker locker(&queueMutex);
                        sentCondition.wakeAll();
                    }
                    closeStick();
                    attached = false;
                    break;
                }
            }
            {
                QMutexLocker locker(&queueMutex);
                lastSentTicket = std::max(lastSentTicket, entry->ticket);
                sentCondition.wakeAll();
            }
            emit packetSent(entry->packet);
        }

        const bool transmitted = entry && !entry->packet.data.isEmpty();
        if (current.dutyCycle == RadioDutyCycle::Duty100 && transmitted
            && !entry->packet.replyExpected)
            continue;

        const QDeadlineTimer deadline(listenWindowMs(current.dutyCycle), Qt::CoarseTimer);
        const QUuid id = entry ? entry->packet.id : uid();
        bool accepted = false;
        do {
            const QByteArray frame = readFrame();
            if (!frame.isEmpty() && filterAndReport(frame, current, id))
                accepted = true;
        } while (!deadline.hasExpired() && !leaving() && hidDevice);

        if (transmitted && entry->packet.replyExpected && !accepted)
            emit packetTimedOut(entry->packet);
    }

    attached = false;
    emit deviceDetached(this);
    {
        QMutexLocker locker(&queueMutex);
        sentCondition.wakeAll();
    }
    qDebug() << "USB RX thread stopped";
    thread.quit();
}

int USBHostDevice::readReport(QByteArray &report, int timeoutMs)
{
    if (!hidDevice)
        return -1;
    report.resize(reportSize);
    report.fill(0);
    const int count = hidDevice->read(report.data(), reportSize, timeoutMs);
    if (count < 0) {
        // A stick that was pulled out fails every read at once; reading on would keep the
        // worker spinning until the next transmission, so the run ends here instead.
        qWarning() << "USB stick read failed, closing it";
        closeStick();
    }
    return count;
}

QByteArray USBHostDevice::readFrame()
{
    QByteArray frame;
    int pending = 0;
    QByteArray report;
    while (true) {
        if (readReport(report, frameReadMs) < reportSize)
            return {};
        const int first = quint8(report.at(0));
        if (first != 0) {
            // A new frame while one is pending: the rest of the old one is lost.
            frame.clear();
            pending = first;
        } else if (pending == 0) {
            return frame;
        }
        const int take = std::min(pending, reportSize - 1);
        frame += report.mid(1, take);
        pending -= take;
        if (pending == 0)
            return frame;
    }
}

bool USBHostDevice::filterAndReport(const QByteArray &frame, const MRFRadioConfig &current,
                                    const QUuid &id)
{
    const MRFPacket packet = MRFPacket::fromByteArray(frame);
    if (!packet.isValid() || !packet.crcValid)
        return false;
    if (!current.promiscuous) {
        static const QByteArray broadcast("\xff\xff", 2);
        const bool forUs = packet.destMac == current.mac
                || packet.destMac == littleEndianBytes(current.address)
                || packet.destMac == broadcast;
        const bool panFits = packet.destPan == broadcast
                || (packet.destPan.size() >= 2
                    && (quint8(packet.destPan.at(0)) | quint8(packet.destPan.at(1)) << 8)
                            == current.pan);
        if (!forUs || !panFits)
            return false;
    }
    if (debug)
        qDebug().noquote() << u"MRF RX<< %1"_s.arg(QString::fromLatin1(frame.toHex()));
    emit packetReceived(PacketData(id, frame), rssiToDbm(packet.rssi));
    return true;
}

bool USBHostDevice::SetMode(quint8 mode)
{
    const QByteArray command{"\x00\x0c", 2};
    const int written = hidDevice ? hidDevice->write(command + char(mode)) : -1;
    if (written < 3) {
        qWarning() << "SetMode: Hid write failed!" << written << "bytes written instead of 3";
        return false;
    }
    QByteArray reply;
    if (readReport(reply, stickReplyMs) < reportSize)
        return false;
    const qsizetype zero = reply.indexOf('\0');
    if (zero < 0)
        return false;
    const quint8 echoed = zero + 1 < reply.size() ? quint8(reply.at(zero + 1)) : 0;
    return echoed == mode;
}

bool USBHostDevice::WriteShort(quint8 address, quint8 value)
{
    QByteArray command{"\x00\x07", 2};
    command += char(address);
    command += char(value);
    const int written = hidDevice ? hidDevice->write(command) : -1;
    if (written == 4)
        return true;
    qWarning() << "WriteShort: Hid write failed," << written << "bytes written instead of" << 4;
    return false;
}

bool USBHostDevice::SendRawCommand(const QByteArray &frame)
{
    if (frame.size() > maximumRawFrame) {
        qWarning() << "Command length > 128! Ignoring";
        return true;
    }
    for (qsizetype offset = 0; offset < frame.size(); offset += chunkSize) {
        const QByteArray chunk = frame.mid(offset, chunkSize);
        QByteArray report{"\x00\x05", 2};
        report += char(offset & 0xff);
        report += char(chunk.size());
        report += chunk;
        report.append(reportSize - report.size(), '\0');
        const int written = hidDevice ? hidDevice->write(report) : -1;
        if (written < reportSize) {
            qWarning() << "SendRawCommand: Hid write failed!" << written
                       << "bytes written instead of 64";
            return false;
        }
    }
    const int written = hidDevice ? hidDevice->write(QByteArray("\x00\x06", 2)) : -1;
    if (written < 2) {
        qWarning() << "SendRawCommand: Hid write failed!" << written << "bytes written instead of 2";
        return false;
    }
    return true;
}

int USBHostDevice::ReadVersion()
{
    const int written = hidDevice ? hidDevice->write(QByteArray("\x00\x0b", 2)) : -1;
    if (written < 2) {
        qWarning() << "ReadVersion: Hid write failed!" << written << "bytes written instead of 2";
        return -1;
    }
    QByteArray reply;
    if (readReport(reply, stickReplyMs) < reportSize)
        return 0;
    static const QRegularExpression pattern(u"ver (\\d+)"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(reply));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int version = match.captured(1).toInt(&ok);
    return ok ? version : 0;
}

bool USBHostDevice::WriteHostConfig(const MRFRadioConfig &config)
{
    qDebug() << "Writing USB-host config" << config.toJson();
    MRFRadioConfig normalised = config;
    normalised.mac = config.mac.left(8);
    normalised.mac.append(8 - normalised.mac.size(), '\0');
    QByteArray report{"\x00\x02", 2};
    report += normalised.toHostConfig();
    report.append(reportSize - report.size(), '\0');
    const int written = hidDevice ? hidDevice->write(report) : -1;
    if (written < reportSize) {
        qWarning() << "WriteHostConfig: Hid write failed!" << written
                   << "bytes written instead of 64";
        return false;
    }
    // The radio needs a moment after a new configuration before it takes register writes.
    QThread::msleep(stickReplyMs);
    // The radio's own address filter knows one identity only; the port filters instead.
    return WriteShort(0x00, 0x01);
}

QString GPIOHostDevice::name() const
{
    return u"GPIO stub"_s;
}
