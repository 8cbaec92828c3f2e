// Hands a gateway's per-device reports to the end devices bound to it. Every report
// signal carries the device's uid first; connected to every bound device, each report
// would call every device of the gateway, and binding n devices (each binding raises
// reports for the devices that share its address) would cost n² calls or more. Here
// the gateway has one connection per report signal, and a table by uid picks the
// devices the report is for, in the order they were bound.
//
// A child of the gateway object, so it lives in the gateway's thread and ends with it,
// as connections to the gateway would. Devices in another thread get their reports
// queued, as an automatic connection would give them; the table has its own lock for
// that case (a device's thread is taken when it binds: end devices are not moved). A
// device is held until it leaves or is destroyed (EndDevice does both).
#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVarLengthArray>
#include <QVariant>

class EndDevice;
class QThread;

class GatewayReports : public QObject
{
    Q_OBJECT

public:
    // The one of the gateway object, made and connected on first use.
    static GatewayReports *of(QObject *gateway);
    // The one of the gateway object; null when none was made.
    static GatewayReports *find(QObject *gateway);

    // The device gets the reports of its uid from now on; a device bound already stays
    // bound once.
    void add(EndDevice *device);
    void remove(EndDevice *device);
    // The device's uid changed: its reports follow it.
    void rekey(EndDevice *device);

private slots:
    void onIncomingDataChanged(const QUuid &uid, const QString &tag, const QVariant &data);
    void onRssiChanged(const QUuid &uid, int rssi);
    void onNoResponse(const QUuid &uid, bool on);
    void onBroken(const QUuid &uid, bool on);
    void onPowerLoss(const QUuid &uid, bool on);
    void onDuplicate(const QUuid &uid, bool on);
    void onInvalidConfiguration(const QUuid &uid, bool on);
    void onCorruptData(const QUuid &uid, bool on);
    void onRouterDisconnected(const QUuid &uid, bool on);
    void onAboutToBeRemoved();

private:
    explicit GatewayReports(QObject *gateway);

    struct Binding
    {
        EndDevice *device = nullptr;
        quint64 serial = 0; // order of binding; a device bound again gets a new one
        // The device's thread when it was bound: end devices stay in their
        // controller's thread, and a report compares it without reaching into the
        // device's own data.
        QThread *thread = nullptr;
    };
    // Held in the table's own nodes: a report for the usual single device reads no
    // further memory before it calls the device.
    using Bindings = QVarLengthArray<Binding, 1>;

    // The devices bound under the uid when the report came, each called if still bound
    // under the same binding (a report's handlers may unbind or re-bind devices).
    template<typename Call>
    void deliver(const QUuid &uid, const Call &call);
    template<typename Call>
    void deliverTo(const Binding *targets, qsizetype count, const Call &call);
    bool stillBoundLocked(const Binding &binding) const;
    // Takes the device's binding out of the uid's list.
    void unlistLocked(const QUuid &uid, EndDevice *device);

    mutable QMutex mutex;
    QHash<QUuid, Bindings> byUid;
    struct Entry
    {
        QUuid uid;
        quint64 serial = 0;
        QThread *thread = nullptr;
    };
    QHash<EndDevice *, Entry> bound;
    quint64 nextSerial = 0;
};
