// The radio engine for links where one frame is expensive (LoRa, RS485): every zone of
// at least two lamps gets a radio group number, the lamps (and relay switches) are
// taught their group, and a flush or periodic repeat that gives all lamps of a zone one
// level sends one group command instead of one command per lamp. The numbering is
// recomputed 50 ms after the last change of the set of lamps, of the group offset, or
// an operator's request. Abstract: the transports add the link.
//
// Lives in the server instance's thread with the engine's timers; no lock.
#pragma once

#include "hardware/router_devices/tarvikrouterdevicebase.h"

#include <QList>
#include <QUuid>

#include <optional>

class TarvikGroupRouterDeviceBase : public TarvikRouterDeviceBase
{
    Q_OBJECT

public:
    // Group numbers stay below this; it is also the group byte of "no group".
    static constexpr quint8 groupLimit = 255;
    // A renumbering waits this long for the last of a burst of changes.
    static constexpr int groupSettleMs = 50;
    // Assignments of one numbering per device, at least this far apart.
    static constexpr int maximumAssignAttempts = 4;
    static constexpr qint64 assignRetrySecs = 600;

    struct ZoneGroup
    {
        QUuid zoneUid;
        int lampCount = 1;
    };

    explicit TarvikGroupRouterDeviceBase(QObject *parent = nullptr);
    ~TarvikGroupRouterDeviceBase() override;

    void attachDevice(int deviceType, const Model::DeviceDescriptor &descriptor) override;
    void detachDevice(const QUuid &uid) override;
    // Renumbers when the group offset changed while the link was down; otherwise the
    // numbering in force stays.
    void onConnected() override;
    void onDisconnected() override;

    // The first zone's group number; a change renumbers now when connected, else once
    // the link is up.
    virtual void setGroupOffset(quint8 offset);
    quint8 groupOffset() const { return m_groupOffset; }
    // Renumbers the groups (when connected) and teaches them to the lamps again.
    Q_INVOKABLE void reassignGroups();

    // Zones by lamp count (largest first), then by zone uid; position i is group
    // offset + i.
    const QList<ZoneGroup> &zoneGroups() const { return zoneTable; }
    // Runs the renumbering now (the group timer's work).
    void assignGroups();

protected:
    void flushPendingOutputs() override;
    void repeatLampPower() override;
    QByteArray lampStatusPayload() const override;

    QTimer *groupTimer = nullptr;

private:
    // The group number of zone table position i; none for a position at or beyond the
    // group limit, whose lamps have no group and get commands of their own.
    std::optional<quint8> groupAt(qsizetype position) const;
    void enqueueGroupAssignments();

    QList<ZoneGroup> zoneTable;
    quint8 m_groupOffset = 1;
    // The offset changed while the link was down.
    bool offsetPending = false;
};
