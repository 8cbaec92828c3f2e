// A radio gateway engine over a scripted link, for the engine's tests. The link frames a
// packet as 0xA5, the radio address (high byte first) and the payload; it reports every
// transmitted packet as sent, and a field script may answer a request with a reply
// payload, delivered as a queued packet the way a host port delivers it. Time is the
// manual clock's: tests run the timer operations themselves and read which timers the
// engine started (takeStartedTimers stops them, so no real timer fires in a test).
#pragma once

#include "hardware/router_devices/tarvikrouterdevicebase.h"
#include "manualclock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class ScriptedRadio : public TarvikRouterDeviceBase
{
public:
    static constexpr int replyRssi = -70;

    explicit ScriptedRadio(const ManualClock &clock)
    {
        setClock(clock);
        setPowerTable({{0, 0}, {20, 51}, {40, 102}, {60, 153}, {80, 204}, {100, 255}});
        recordReports();
    }

    // The field: the reply payload a request gets, or nothing.
    std::function<std::optional<QByteArray>(const MRFRouterRequest &)> field;
    // Off: packets are never reported as sent, so a batch stays in flight.
    bool confirmSends = true;
    bool linkUp = true;
    std::vector<MRFRouterRequest> transmitted;
    QStringList reports;
    QHash<QUuid, QString> names;

    bool isConnected() const override { return linkUp; }
    QString name() const override { return QStringLiteral("Scripted radio"); }
    int timeBudgetMs(const MRFRouterRequest &) override { return 1600; }
    void configure(const QVariantMap &) override { }

    void transmit(const MRFRouterRequest &request) override
    {
        transmitted.push_back(request);
        if (confirmSends) {
            ++inTransit;
            QMetaObject::invokeMethod(
                    this,
                    [this, id = request.uid] {
                        --inTransit;
                        onPacketSent(PacketData(id, QByteArray()));
                    },
                    Qt::QueuedConnection);
        }
        const std::optional<QByteArray> answer = field ? field(request) : std::nullopt;
        if (answer) {
            ++inTransit;
            QMetaObject::invokeMethod(
                    this,
                    [this, address = request.address, payload = *answer] {
                        --inTransit;
                        parseIncoming(frame(address, payload), replyRssi);
                    },
                    Qt::QueuedConnection);
        }
    }

    std::optional<ReplyMatch> matchesReply(const PacketData &packet) override
    {
        const QByteArray &data = packet.data;
        if (data.size() < 3 || quint8(data.at(0)) != 0xA5)
            return std::nullopt;
        return ReplyMatch{quint16(quint8(data.at(1)) << 8 | quint8(data.at(2))), data.mid(3)};
    }

    static PacketData frame(quint16 address, const QByteArray &payload)
    {
        QByteArray data;
        data.append(char(0xA5));
        data.append(char(address >> 8));
        data.append(char(address & 0xFF));
        data.append(payload);
        return PacketData(QUuid(), data);
    }

    QUuid attach(Device::DeviceType type, const QString &name, quint16 address,
                 const QVariantMap &settings = {})
    {
        Model::DeviceDescriptor descriptor;
        descriptor.uid = QUuid::createUuid();
        descriptor.address = Model::TypedValue::fromInteger(address);
        descriptor.persistentData = settings;
        names.insert(descriptor.uid, name);
        attachDevice(int(type), descriptor);
        return descriptor.uid;
    }

    void reply(quint16 address, const QByteArray &payload) { parseIncoming(frame(address, payload), replyRssi); }

    void linkUpNow()
    {
        linkUp = true;
        onHostAttached();
    }
    void linkDownNow()
    {
        linkUp = false;
        onHostDetached();
    }

    // "name interval" of every engine timer started since the last call; none keeps running.
    QStringList takeStartedTimers()
    {
        holdTimers();
        QStringList started = heldTimers;
        heldTimers.clear();
        return started;
    }

    // Runs the link until nothing is on the way: every batch sent, every answer parsed.
    // The engine's own timers are held first, so none of them fires meanwhile.
    void drain()
    {
        holdTimers();
        // A fired send timer leaves its work as a posted call, so "nothing moving" must
        // hold for a few rounds in a row.
        int idleRounds = 0;
        for (int round = 0; round < 100000 && idleRounds < 3; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            const bool moving = (sendTimer->isActive() && sendTimer->interval() == 0) || inTransit > 0;
            idleRounds = moving ? 0 : idleRounds + 1;
        }
    }

    // "tag@address payload" of each request, then forgotten.
    QStringList takeTransmitted()
    {
        QStringList sent = describe(transmitted);
        transmitted.clear();
        return sent;
    }
    QStringList pendingNow() const { return describe(std::vector<MRFRouterRequest>(pending.begin(), pending.end())); }
    QStringList takeReports()
    {
        QStringList taken = reports;
        reports.clear();
        return taken;
    }

    static QStringList describe(const std::vector<MRFRouterRequest> &requests)
    {
        QStringList lines;
        for (const MRFRouterRequest &r : requests)
            lines.append(QStringLiteral("%1@%2 %3").arg(uint(r.tag)).arg(r.address).arg(QString::fromLatin1(r.payload.toHex())));
        return lines;
    }

    static QString valueText(const QVariant &value)
    {
        if (!value.isValid() || value.isNull())
            return QStringLiteral("null");
        if (value.typeId() == QMetaType::QVariantList) {
            QStringList parts;
            for (const QVariant &item : value.toList())
                parts.append(valueText(item));
            return parts.join(',');
        }
        if (value.typeId() == QMetaType::QVariantMap) {
            QStringList parts;
            const QVariantMap map = value.toMap();
            for (auto it = map.begin(); it != map.end(); ++it)
                parts.append(it.key() + '=' + valueText(it.value()));
            return parts.join(';');
        }
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 10);
        return value.toString();
    }

    using TarvikRouterDeviceBase::flushPendingOutputs;
    using TarvikRouterDeviceBase::flushRelayBlocks;
    using TarvikRouterDeviceBase::pending;
    using TarvikRouterDeviceBase::pollBeacons;
    using TarvikRouterDeviceBase::pollContactSensors;
    using TarvikRouterDeviceBase::pollLampAndRelayStatus;
    using TarvikRouterDeviceBase::pollLightSensors;
    using TarvikRouterDeviceBase::pollMeters;
    using TarvikRouterDeviceBase::pollSwitches;
    using TarvikRouterDeviceBase::pollTempSensors;
    using TarvikRouterDeviceBase::refreshRelayBlocks;
    using TarvikRouterDeviceBase::repeatLampPower;

private:
    void holdTimers()
    {
        for (QTimer *timer : {flushTimer, repeatTimer, statusPollTimer, lightPollTimer,
                              tempPollTimer, contactPollTimer, beaconPollTimer, switchPollTimer,
                              relayFlushTimer, relayRefreshTimer, meterTimer}) {
            if (timer->isActive())
                heldTimers.append(QStringLiteral("%1 %2").arg(timer->objectName()).arg(timer->interval()));
            timer->stop();
        }
    }

    QString nameOf(const QUuid &uid) const { return names.value(uid, QStringLiteral("?")); }

    void recordReports()
    {
        const auto flag = [this](const char *what) {
            return [this, what](const QUuid &uid, bool on) {
                reports.append(QStringLiteral("%1 %2 %3").arg(nameOf(uid), QLatin1String(what)).arg(on ? 1 : 0));
            };
        };
        connect(this, &RouterDeviceBase::incomingDataChanged, this,
                [this](const QUuid &uid, const QString &tag, const QVariant &data) {
                    reports.append(QStringLiteral("%1 data %2 %3").arg(nameOf(uid), tag, valueText(data)));
                });
        connect(this, &RouterDeviceBase::rssiChanged, this, [this](const QUuid &uid, int rssi) {
            reports.append(QStringLiteral("%1 rssi %2").arg(nameOf(uid)).arg(rssi));
        });
        connect(this, &RouterDeviceBase::deviceNoResponse, this, flag("noResponse"));
        connect(this, &RouterDeviceBase::deviceBroken, this, flag("broken"));
        connect(this, &RouterDeviceBase::devicePowerLoss, this, flag("powerLoss"));
        connect(this, &RouterDeviceBase::deviceDuplicate, this, flag("duplicate"));
        connect(this, &RouterDeviceBase::deviceInvalidConfiguration, this, flag("invalid"));
        connect(this, &RouterDeviceBase::deviceCorruptData, this, flag("corrupt"));
        connect(this, &RouterDeviceBase::deviceRouterDisconnected, this, flag("routerDisconnected"));
        connect(this, &RouterDeviceBase::deviceNotSupported, this, [this](const QUuid &uid) {
            reports.append(QStringLiteral("%1 notSupported").arg(nameOf(uid)));
        });
    }

    int inTransit = 0;
    QStringList heldTimers;
};

// Shared by the engine's tests.
namespace RadioTest {

inline const QDateTime start(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The lines that contain one of the parts, in order.
inline QStringList only(const QStringList &lines, const QStringList &parts)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (std::any_of(parts.begin(), parts.end(), [&line](const QString &part) { return line.contains(part); }))
            kept.append(line);
    }
    return kept;
}

inline QStringList only(const QStringList &lines, const QString &part)
{
    return only(lines, QStringList{part});
}

// Three urgent requests that are never confirmed (with confirmSends off): what is queued
// next stays pending.
inline void occupyTheLink(ScriptedRadio &radio)
{
    std::vector<MRFRouterRequest> busy;
    for (quint16 address = 40; address < 43; ++address) {
        busy.emplace_back(address);
        busy.back().tag = MRFRouterRequest::TagLampLevel;
    }
    radio.enqueue(busy);
}

} // namespace RadioTest
